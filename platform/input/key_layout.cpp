/*
 * Finds keys by the character they print, asking the layout through system() and turning to the US
 * table where that gives no match. The table also backs the default layout_character(), so a
 * system that doesn't override it yields US letters in both directions.
 */
#include "platform/input/key_layout.h"

#include <cctype>

#include "platform/input/input_system.h"
#include "platform/os/text.h"

namespace platform::input {

namespace {

// The main block of a US keyboard by scan code, from 0x02 ("1") to 0x35 ("/").
constexpr char kUsMainBlock[] =
    "\0\0"
    "1234567890-=\0\0"
    "qwertyuiop[]\0\0"
    "asdfghjkl;'`\0\\"
    "zxcvbnm,./";
constexpr uint8_t kFirstMain = 0x02, kLastMain = 0x35;

bool IsMainBlock(uint8_t scan_code) {
    return scan_code >= kFirstMain && scan_code <= kLastMain;
}

char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Upper case of the letters a layout prints on its main block (Latin-1, Greek, Cyrillic).
char32_t Upper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    // 0x3C2, the final sigma, is left alone because no capital letter lies 0x20 below it.
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

}  // namespace

char UsLetterOfScanCode(uint8_t scan_code) {
    return IsMainBlock(scan_code) ? kUsMainBlock[scan_code] : '\0';
}

uint8_t ScanCodeOfLetter(char letter) {
    const char wanted = Lower(letter);
    // Keys that print nothing also report 0, so without this test a null letter would match one of
    // them.
    if (wanted == '\0') return 0;
    for (uint8_t k = kFirstMain; k <= kLastMain; ++k)
        if (system().layout_character(k) == static_cast<char32_t>(static_cast<unsigned char>(wanted)))
            return k;
    for (uint8_t k = kFirstMain; k <= kLastMain; ++k)
        if (kUsMainBlock[k] == wanted) return k;
    return 0;
}

std::string KeyLetterName(uint8_t scan_code) {
    if (!IsMainBlock(scan_code)) return {};
    const char32_t c = system().layout_character(scan_code);
    // Drops the 0 of an unknown layout, control characters and values past Unicode's end before
    // the conversion.
    if (c < 0x20 || c == 0x7F || c > 0x10FFFF) return {};
    return platform::os::Utf8FromWide(std::wstring(1, static_cast<wchar_t>(Upper(c))));
}

}  // namespace platform::input
