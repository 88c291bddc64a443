/*
 * Maps keys between SDL scan codes, keyboard scan codes and virtual keys, and packs the bits of
 * key messages. One table, kKeys, feeds the mappings: lookups by SDL code go through arrays built
 * from it on first use, while lookups by scan code search its rows in order. Row order therefore
 * matters where keys share a scan code, and 0 stands for "no code" throughout. KeyMessageLParam()
 * works from the scan code alone, without the table.
 */
#include "platform/input/key_codes.h"

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>

#include <array>

namespace platform::input {

namespace {

// One key in its three numberings. Scan codes and virtual keys may repeat across rows, so a new
// row for a code already listed belongs after the key that the reverse searches should return.
struct key_row_t {
    SDL_Scancode sdl;
    uint8_t scan;  // 0: no scan code
    uint8_t vk;    // 0: no virtual key
};

// US-layout keys; the Japanese keys keep the codes of a JIS keyboard.
constexpr key_row_t kKeys[] = {
    {SDL_SCANCODE_A, 0x1E, 'A'},
    {SDL_SCANCODE_B, 0x30, 'B'},
    {SDL_SCANCODE_C, 0x2E, 'C'},
    {SDL_SCANCODE_D, 0x20, 'D'},
    {SDL_SCANCODE_E, 0x12, 'E'},
    {SDL_SCANCODE_F, 0x21, 'F'},
    {SDL_SCANCODE_G, 0x22, 'G'},
    {SDL_SCANCODE_H, 0x23, 'H'},
    {SDL_SCANCODE_I, 0x17, 'I'},
    {SDL_SCANCODE_J, 0x24, 'J'},
    {SDL_SCANCODE_K, 0x25, 'K'},
    {SDL_SCANCODE_L, 0x26, 'L'},
    {SDL_SCANCODE_M, 0x32, 'M'},
    {SDL_SCANCODE_N, 0x31, 'N'},
    {SDL_SCANCODE_O, 0x18, 'O'},
    {SDL_SCANCODE_P, 0x19, 'P'},
    {SDL_SCANCODE_Q, 0x10, 'Q'},
    {SDL_SCANCODE_R, 0x13, 'R'},
    {SDL_SCANCODE_S, 0x1F, 'S'},
    {SDL_SCANCODE_T, 0x14, 'T'},
    {SDL_SCANCODE_U, 0x16, 'U'},
    {SDL_SCANCODE_V, 0x2F, 'V'},
    {SDL_SCANCODE_W, 0x11, 'W'},
    {SDL_SCANCODE_X, 0x2D, 'X'},
    {SDL_SCANCODE_Y, 0x15, 'Y'},
    {SDL_SCANCODE_Z, 0x2C, 'Z'},
    {SDL_SCANCODE_1, 0x02, '1'},
    {SDL_SCANCODE_2, 0x03, '2'},
    {SDL_SCANCODE_3, 0x04, '3'},
    {SDL_SCANCODE_4, 0x05, '4'},
    {SDL_SCANCODE_5, 0x06, '5'},
    {SDL_SCANCODE_6, 0x07, '6'},
    {SDL_SCANCODE_7, 0x08, '7'},
    {SDL_SCANCODE_8, 0x09, '8'},
    {SDL_SCANCODE_9, 0x0A, '9'},
    {SDL_SCANCODE_0, 0x0B, '0'},
    {SDL_SCANCODE_RETURN, 0x1C, 0x0D},
    {SDL_SCANCODE_ESCAPE, 0x01, 0x1B},
    {SDL_SCANCODE_BACKSPACE, 0x0E, 0x08},
    {SDL_SCANCODE_TAB, 0x0F, 0x09},
    {SDL_SCANCODE_SPACE, 0x39, 0x20},
    {SDL_SCANCODE_MINUS, 0x0C, 0xBD},
    {SDL_SCANCODE_EQUALS, 0x0D, 0xBB},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, 0xDB},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, 0xDD},
    {SDL_SCANCODE_BACKSLASH, 0x2B, 0xDC},
    {SDL_SCANCODE_NONUSHASH, 0x2B, 0xDC},
    {SDL_SCANCODE_SEMICOLON, 0x27, 0xBA},
    {SDL_SCANCODE_APOSTROPHE, 0x28, 0xDE},
    {SDL_SCANCODE_GRAVE, 0x29, 0xC0},
    {SDL_SCANCODE_COMMA, 0x33, 0xBC},
    {SDL_SCANCODE_PERIOD, 0x34, 0xBE},
    {SDL_SCANCODE_SLASH, 0x35, 0xBF},
    {SDL_SCANCODE_CAPSLOCK, 0x3A, 0x14},
    {SDL_SCANCODE_F1, 0x3B, 0x70},
    {SDL_SCANCODE_F2, 0x3C, 0x71},
    {SDL_SCANCODE_F3, 0x3D, 0x72},
    {SDL_SCANCODE_F4, 0x3E, 0x73},
    {SDL_SCANCODE_F5, 0x3F, 0x74},
    {SDL_SCANCODE_F6, 0x40, 0x75},
    {SDL_SCANCODE_F7, 0x41, 0x76},
    {SDL_SCANCODE_F8, 0x42, 0x77},
    {SDL_SCANCODE_F9, 0x43, 0x78},
    {SDL_SCANCODE_F10, 0x44, 0x79},
    {SDL_SCANCODE_F11, 0x57, 0x7A},
    {SDL_SCANCODE_F12, 0x58, 0x7B},
    {SDL_SCANCODE_F13, 0x64, 0x7C},
    {SDL_SCANCODE_F14, 0x65, 0x7D},
    {SDL_SCANCODE_F15, 0x66, 0x7E},
    {SDL_SCANCODE_F16, 0x00, 0x7F},
    {SDL_SCANCODE_F17, 0x00, 0x80},
    {SDL_SCANCODE_F18, 0x00, 0x81},
    {SDL_SCANCODE_F19, 0x00, 0x82},
    {SDL_SCANCODE_F20, 0x00, 0x83},
    {SDL_SCANCODE_F21, 0x00, 0x84},
    {SDL_SCANCODE_F22, 0x00, 0x85},
    {SDL_SCANCODE_F23, 0x00, 0x86},
    {SDL_SCANCODE_F24, 0x00, 0x87},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7, 0x2C},
    {SDL_SCANCODE_SYSREQ, 0xB7, 0x2C},
    {SDL_SCANCODE_SCROLLLOCK, 0x46, 0x91},
    {SDL_SCANCODE_PAUSE, 0xC5, 0x13},
    {SDL_SCANCODE_INSERT, 0xD2, 0x2D},
    {SDL_SCANCODE_HOME, 0xC7, 0x24},
    {SDL_SCANCODE_PAGEUP, 0xC9, 0x21},
    {SDL_SCANCODE_DELETE, 0xD3, 0x2E},
    {SDL_SCANCODE_END, 0xCF, 0x23},
    {SDL_SCANCODE_PAGEDOWN, 0xD1, 0x22},
    {SDL_SCANCODE_RIGHT, 0xCD, 0x27},
    {SDL_SCANCODE_LEFT, 0xCB, 0x25},
    {SDL_SCANCODE_DOWN, 0xD0, 0x28},
    {SDL_SCANCODE_UP, 0xC8, 0x26},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, 0x90},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5, 0x6F},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, 0x6A},
    {SDL_SCANCODE_KP_MINUS, 0x4A, 0x6D},
    {SDL_SCANCODE_KP_PLUS, 0x4E, 0x6B},
    {SDL_SCANCODE_KP_ENTER, 0x9C, 0x0D},
    {SDL_SCANCODE_KP_1, 0x4F, 0x61},
    {SDL_SCANCODE_KP_2, 0x50, 0x62},
    {SDL_SCANCODE_KP_3, 0x51, 0x63},
    {SDL_SCANCODE_KP_4, 0x4B, 0x64},
    {SDL_SCANCODE_KP_5, 0x4C, 0x65},
    {SDL_SCANCODE_KP_6, 0x4D, 0x66},
    {SDL_SCANCODE_KP_7, 0x47, 0x67},
    {SDL_SCANCODE_KP_8, 0x48, 0x68},
    {SDL_SCANCODE_KP_9, 0x49, 0x69},
    {SDL_SCANCODE_KP_0, 0x52, 0x60},
    {SDL_SCANCODE_KP_PERIOD, 0x53, 0x6E},
    {SDL_SCANCODE_KP_EQUALS, 0x8D, 0x92},
    {SDL_SCANCODE_KP_COMMA, 0xB3, 0xC2},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, 0xE2},
    {SDL_SCANCODE_APPLICATION, 0xDD, 0x5D},
    {SDL_SCANCODE_POWER, 0xDE, 0x00},
    {SDL_SCANCODE_SLEEP, 0xDF, 0x5F},
    {SDL_SCANCODE_EXECUTE, 0x00, 0x2B},
    {SDL_SCANCODE_HELP, 0x00, 0x2F},
    {SDL_SCANCODE_SELECT, 0x00, 0x29},
    {SDL_SCANCODE_CLEAR, 0x00, 0x0C},
    {SDL_SCANCODE_STOP, 0x95, 0x00},
    {SDL_SCANCODE_INTERNATIONAL1, 0x73, 0xE2},  // Ro
    {SDL_SCANCODE_INTERNATIONAL2, 0x70, 0x15},  // Katakana/Hiragana
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D, 0xDC},  // Yen
    {SDL_SCANCODE_INTERNATIONAL4, 0x79, 0x1C},  // Henkan
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B, 0x1D},  // Muhenkan
    {SDL_SCANCODE_LANG5, 0x94, 0x19},           // Zenkaku/Hankaku
    {SDL_SCANCODE_LCTRL, 0x1D, 0x11},
    {SDL_SCANCODE_LSHIFT, 0x2A, 0x10},
    {SDL_SCANCODE_LALT, 0x38, 0x12},
    {SDL_SCANCODE_LGUI, 0xDB, 0x5B},
    {SDL_SCANCODE_RCTRL, 0x9D, 0x11},
    {SDL_SCANCODE_RSHIFT, 0x36, 0x10},
    {SDL_SCANCODE_RALT, 0xB8, 0x12},
    {SDL_SCANCODE_RGUI, 0xDC, 0x5C},
    {SDL_SCANCODE_MUTE, 0xA0, 0xAD},
    {SDL_SCANCODE_VOLUMEUP, 0xB0, 0xAF},
    {SDL_SCANCODE_VOLUMEDOWN, 0xAE, 0xAE},
    {SDL_SCANCODE_AUDIONEXT, 0x99, 0xB0},
    {SDL_SCANCODE_AUDIOPREV, 0x90, 0xB1},
    {SDL_SCANCODE_AUDIOSTOP, 0xA4, 0xB2},
    {SDL_SCANCODE_AUDIOPLAY, 0xA2, 0xB3},
    {SDL_SCANCODE_AUDIOMUTE, 0xA0, 0xAD},
    {SDL_SCANCODE_MEDIASELECT, 0xED, 0xB5},
    {SDL_SCANCODE_MAIL, 0xEC, 0xB4},
    {SDL_SCANCODE_CALCULATOR, 0xA1, 0xB7},
    {SDL_SCANCODE_COMPUTER, 0xEB, 0xB6},
    {SDL_SCANCODE_WWW, 0xB2, 0xAC},
    {SDL_SCANCODE_AC_SEARCH, 0xE5, 0xAA},
    {SDL_SCANCODE_AC_HOME, 0xB2, 0xAC},
    {SDL_SCANCODE_AC_BACK, 0xEA, 0xA6},
    {SDL_SCANCODE_AC_FORWARD, 0xE9, 0xA7},
    {SDL_SCANCODE_AC_STOP, 0xE8, 0xA9},
    {SDL_SCANCODE_AC_REFRESH, 0xE7, 0xA8},
    {SDL_SCANCODE_AC_BOOKMARKS, 0xE6, 0xAB},
};

// Both arrays start zeroed, so an SDL code that has no row in kKeys reads as 0, the same answer as
// a row that lists 0.
struct key_tables_t {
    std::array<uint8_t, SDL_NUM_SCANCODES> scan{};
    std::array<uint8_t, SDL_NUM_SCANCODES> vk{};
};

// Builds the arrays on the first call and returns the same object afterwards. Callers must
// range-check the SDL code first, since the arrays are indexed without a check.
const key_tables_t& tables() {
    static const key_tables_t made = [] {
        key_tables_t t;
        for (const key_row_t& row : kKeys) {
            t.scan[row.sdl] = row.scan;
            t.vk[row.sdl] = row.vk;
        }
        return t;
    }();
    return made;
}

// Excludes 0, SDL's unknown key, and keeps the index inside the arrays, which have
// SDL_NUM_SCANCODES elements.
bool in_range(int sdl_scancode) {
    return sdl_scancode > 0 && sdl_scancode < SDL_NUM_SCANCODES;
}

// Relies on SDL numbering the keypad keys from divide to period consecutively, with the digits
// between them; keypad equals and comma fall outside this range.
bool is_keypad(int sdl_scancode) {
    return sdl_scancode >= SDL_SCANCODE_KP_DIVIDE && sdl_scancode <= SDL_SCANCODE_KP_PERIOD;
}

}  // namespace

uint8_t ScanCodeFromSdl(int sdl_scancode) {
    return in_range(sdl_scancode) ? tables().scan[sdl_scancode] : 0;
}

int SdlScanCodeOfScanCode(uint8_t scan_code) {
    // Rows without a scan code hold 0, so without this test a search for 0 would return the first
    // of them, F16.
    if (scan_code == 0) return 0;
    // The first match wins: 0x2B gives the backslash key, not the non-US hash key listed after it,
    // and 0xB2 gives WWW rather than AC_HOME.
    for (const key_row_t& row : kKeys)
        if (row.scan == scan_code) return row.sdl;
    return 0;
}

uint8_t VirtualKeyFromSdl(int sdl_scancode, int sdl_keycode) {
    // The layout's letter comes before the key's place: on a German keyboard the key in the US Y
    // position has the key code 'z', so the result is 'Z' (0x5A) and not the table's 'Y' (0x59).
    if (sdl_keycode >= SDLK_a && sdl_keycode <= SDLK_z)
        return static_cast<uint8_t>('A' + (sdl_keycode - SDLK_a));
    // A keypad key keeps its own virtual key even if its key code is a digit: keypad 1 gives 0x61
    // from the table, not '1' (0x31).
    if (sdl_keycode >= SDLK_0 && sdl_keycode <= SDLK_9 && !is_keypad(sdl_scancode))
        return static_cast<uint8_t>('0' + (sdl_keycode - SDLK_0));
    // Digit keys whose layout prints something else end up here too: on a French keyboard the 1
    // key has the key code '&' and still gives '1'.
    return in_range(sdl_scancode) ? tables().vk[sdl_scancode] : 0;
}

uint8_t VirtualKeyFromScanCode(uint8_t scan_code) {
    if (scan_code == 0) return 0;
    // Different scan codes may share an answer: 0x1C and 0x9C both give 0x0D, so the result can't
    // be turned back into one scan code.
    for (const key_row_t& row : kKeys)
        if (row.scan == scan_code && row.vk != 0) return row.vk;
    return 0;
}

bool IsExtendedScanCode(uint8_t scan_code) {
    // Num Lock and Pause both carry 0x45 in the message's scan code bits, so the extended flag is
    // what tells them apart: set for Num Lock, clear for Pause.
    if (scan_code == 0x45) return true;  // Num Lock
    return scan_code >= 0x80 && scan_code != dik::kPause;
}

// Releasing the right arrow (0xCD) with repeat 1 and no Alt gives 0xC14D0001: count 1, scan code
// 0x4D from bit 16, the extended flag in bit 24, and bits 30 and 31 for a key that was down and is
// going up.
uint32_t KeyMessageLParam(uint8_t scan_code, uint16_t repeat, bool alt_down, bool was_down, bool releasing) {
    // Pause is sent as E1 1D 45 and reported with the scan code 0x45.
    const uint32_t low_scan = scan_code == dik::kPause ? 0x45u : (scan_code & 0x7Fu);
    // The count is 16 bits wide, so it fills bits 0 to 15 and cannot spill into the scan code
    // above it.
    uint32_t lparam = repeat;
    lparam |= low_scan << 16;
    if (IsExtendedScanCode(scan_code)) lparam |= 1u << 24;
    if (alt_down) lparam |= 1u << 29;
    if (was_down) lparam |= 1u << 30;
    if (releasing) lparam |= 1u << 31;
    return lparam;
}

}  // namespace platform::input
