// Text conversions of the platform layer.
//
// The game keeps narrow text in Shift-JIS (code page 932) and wide text in wchar_t;
// the platform's own calls take UTF-8. Every conversion between code pages goes
// through here (iconv), so that the code page names live in one place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::os {

// Code page numbers as the game passes them.
inline constexpr uint32_t kCodePageAcp = 0;        // the process's ANSI code page (932 here)
inline constexpr uint32_t kCodePageThreadAcp = 3;  // the thread's ANSI code page (932 here)
inline constexpr uint32_t kCodePageShiftJis = 932;
inline constexpr uint32_t kCodePageUtf8 = 65001;

// Converts multibyte text of a code page to wide text. Returns false (and leaves
// `out` empty) when the code page is unknown or the text does not convert;
// `unknown_code_page` is then set when the code page itself was the reason.
bool MultiByteToWide(uint32_t code_page, std::string_view text, std::wstring& out,
                     bool* unknown_code_page = nullptr);
// Converts wide text to a code page. Characters the code page lacks fail the call.
bool WideToMultiByte(uint32_t code_page, std::wstring_view text, std::string& out,
                     bool* unknown_code_page = nullptr);

// UTF-8 <-> wide, for handing paths and names to the platform. Invalid input
// sequences become U+FFFD rather than failing.
std::string Utf8FromWide(std::wstring_view text);
std::wstring WideFromUtf8(std::string_view text);

// Shift-JIS lead byte test (0x81-0x9F, 0xE0-0xFC).
inline bool IsShiftJisLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Whether two Shift-JIS texts (paths, names) are equal without regard to the case of
// their ASCII letters. A two-byte character compares byte for byte: its trail byte may
// look like a letter ("\x83\x41" and "\x83\x61" are two katakana), and folding it would
// take two names for one.
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

}  // namespace platform::os
