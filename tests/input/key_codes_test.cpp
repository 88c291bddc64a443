// The two key-code spaces: SDL keys as scan codes and as virtual keys, the key
// message bits, and SDL events turned into key messages and raw mouse reports.
#include "platform/input/key_codes.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <ostream>

#include "engine/inputter.h"
#include "platform/input/sdl_events.h"

namespace key_codes_test {

namespace in = platform::input;

// The code as the layer takes it (an int): a value outside SDL's enumeration must
// not be made an SDL_Scancode.
struct scan_case {
    int sdl;
    // Zero means that the key has no scan code.
    uint8_t scan;
};
std::ostream& operator<<(std::ostream& out, const scan_case& c) {
    return out << "sdl " << c.sdl << " scan " << static_cast<int>(c.scan);
}

class ScanCodeTable : public ::testing::TestWithParam<scan_case> {};

TEST_P(ScanCodeTable, KeepsTheKeyboardsNumbers) {
    const int sdl = GetParam().sdl;
    // The name lookup in the failure message needs a real SDL_Scancode. The table also holds -5
    // and SDL_NUM_SCANCODES, which get an empty name instead.
    const bool named = sdl >= 0 && sdl < SDL_NUM_SCANCODES;
    EXPECT_EQ(in::ScanCodeFromSdl(sdl), GetParam().scan)
        << (named ? SDL_GetScancodeName(static_cast<SDL_Scancode>(sdl)) : "");
}

// An extended key has its plain partner's code plus 0x80: Return is 0x1C and keypad Enter 0x9C,
// keypad 8 is 0x48 and Up 0xC8. Losing that bit would turn an arrow into a keypad key, and the
// direction rules treat those two groups differently.
INSTANTIATE_TEST_SUITE_P(ExtendedAndPlainKeys, ScanCodeTable,
                         ::testing::Values(
                             // The extended keys: the 0xE0-prefixed ones sit at 0x80 and above.
                             scan_case{SDL_SCANCODE_KP_ENTER, 0x9C}, scan_case{SDL_SCANCODE_UP, 0xC8},
                             scan_case{SDL_SCANCODE_DOWN, 0xD0}, scan_case{SDL_SCANCODE_LEFT, 0xCB},
                             scan_case{SDL_SCANCODE_RIGHT, 0xCD}, scan_case{SDL_SCANCODE_HOME, 0xC7},
                             scan_case{SDL_SCANCODE_END, 0xCF}, scan_case{SDL_SCANCODE_PAGEUP, 0xC9},
                             scan_case{SDL_SCANCODE_PAGEDOWN, 0xD1}, scan_case{SDL_SCANCODE_INSERT, 0xD2},
                             scan_case{SDL_SCANCODE_DELETE, 0xD3}, scan_case{SDL_SCANCODE_RCTRL, 0x9D},
                             scan_case{SDL_SCANCODE_RALT, 0xB8}, scan_case{SDL_SCANCODE_KP_DIVIDE, 0xB5},
                             scan_case{SDL_SCANCODE_PRINTSCREEN, 0xB7}, scan_case{SDL_SCANCODE_PAUSE, 0xC5},
                             scan_case{SDL_SCANCODE_LGUI, 0xDB}, scan_case{SDL_SCANCODE_RGUI, 0xDC},
                             scan_case{SDL_SCANCODE_APPLICATION, 0xDD},
                             // Plain keys, the keypad (which the direction keys use) and the Japanese keys.
                             scan_case{SDL_SCANCODE_ESCAPE, 0x01}, scan_case{SDL_SCANCODE_1, 0x02},
                             scan_case{SDL_SCANCODE_0, 0x0B}, scan_case{SDL_SCANCODE_BACKSPACE, 0x0E},
                             scan_case{SDL_SCANCODE_Q, 0x10}, scan_case{SDL_SCANCODE_RETURN, 0x1C},
                             scan_case{SDL_SCANCODE_LCTRL, 0x1D}, scan_case{SDL_SCANCODE_A, 0x1E},
                             scan_case{SDL_SCANCODE_LSHIFT, 0x2A}, scan_case{SDL_SCANCODE_Z, 0x2C},
                             scan_case{SDL_SCANCODE_M, 0x32}, scan_case{SDL_SCANCODE_RSHIFT, 0x36},
                             scan_case{SDL_SCANCODE_LALT, 0x38}, scan_case{SDL_SCANCODE_SPACE, 0x39},
                             scan_case{SDL_SCANCODE_F1, 0x3B}, scan_case{SDL_SCANCODE_F10, 0x44},
                             scan_case{SDL_SCANCODE_F11, 0x57}, scan_case{SDL_SCANCODE_F12, 0x58},
                             scan_case{SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, scan_case{SDL_SCANCODE_KP_7, 0x47},
                             scan_case{SDL_SCANCODE_KP_8, 0x48}, scan_case{SDL_SCANCODE_KP_9, 0x49},
                             scan_case{SDL_SCANCODE_KP_4, 0x4B}, scan_case{SDL_SCANCODE_KP_6, 0x4D},
                             scan_case{SDL_SCANCODE_KP_1, 0x4F}, scan_case{SDL_SCANCODE_KP_2, 0x50},
                             scan_case{SDL_SCANCODE_KP_3, 0x51}, scan_case{SDL_SCANCODE_KP_0, 0x52},
                             scan_case{SDL_SCANCODE_INTERNATIONAL1, 0x73},
                             scan_case{SDL_SCANCODE_INTERNATIONAL3, 0x7D},
                             scan_case{SDL_SCANCODE_INTERNATIONAL4, 0x79},
                             scan_case{SDL_SCANCODE_INTERNATIONAL5, 0x7B},
                             // Keys without a code, and values outside SDL's range.
                             scan_case{SDL_SCANCODE_F20, 0}, scan_case{SDL_SCANCODE_UNKNOWN, 0},
                             scan_case{-5, 0}, scan_case{SDL_NUM_SCANCODES, 0}));

TEST(ScanCodes, ModifierPairsAreTheEnginesOtherSides) {
    // The engine pairs left and right modifiers by their codes; the table must agree.
    const std::pair<SDL_Scancode, SDL_Scancode> pairs[] = {{SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL},
                                                           {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT},
                                                           {SDL_SCANCODE_LALT, SDL_SCANCODE_RALT},
                                                           {SDL_SCANCODE_LGUI, SDL_SCANCODE_RGUI}};
    // Each pair is checked both ways. Flipping the 0x80 bit would do for Control (0x1D and 0x9D)
    // and Alt (0x38 and 0xB8), but not for Shift (0x2A and 0x36) or the GUI keys (0xDB and 0xDC),
    // so those need pairs of their own.
    for (const auto& [left, right] : pairs) {
        EXPECT_EQ(quenlow::inputter::other_side_key(in::ScanCodeFromSdl(left)), in::ScanCodeFromSdl(right));
        EXPECT_EQ(quenlow::inputter::other_side_key(in::ScanCodeFromSdl(right)), in::ScanCodeFromSdl(left));
    }
}

// A case carries both the physical position and the layout's key code, because the virtual key can
// depend on either one.
struct vk_case {
    SDL_Scancode sdl;
    SDL_Keycode key;
    uint8_t vk;
};
std::ostream& operator<<(std::ostream& out, const vk_case& c) {
    return out << "sdl " << static_cast<int>(c.sdl) << " key " << c.key << " vk " << static_cast<int>(c.vk);
}

class VirtualKeyTable : public ::testing::TestWithParam<vk_case> {};

TEST_P(VirtualKeyTable, GivesTheMessagesCode) {
    EXPECT_EQ(in::VirtualKeyFromSdl(GetParam().sdl, GetParam().key), GetParam().vk)
        << SDL_GetScancodeName(GetParam().sdl);
}

// The letter cases set the two inputs against each other: the Q position with key code a gives
// 'A', as on a French layout. The 1 position gives '1' even when the layout puts an ampersand
// there. Function keys count up from F1 at 0x70, so F20 is 0x70 + 19 = 0x83; it has a virtual key
// although the scan-code table above gives it 0. An unknown key gives 0.
INSTANTIATE_TEST_SUITE_P(
    Keys, VirtualKeyTable,
    ::testing::Values(
        vk_case{SDL_SCANCODE_UP, SDLK_UP, 0x26}, vk_case{SDL_SCANCODE_DOWN, SDLK_DOWN, 0x28},
        vk_case{SDL_SCANCODE_LEFT, SDLK_LEFT, 0x25}, vk_case{SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0x27},
        // Both Enter keys are VK_RETURN; the extended flag tells them apart.
        vk_case{SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0x0D}, vk_case{SDL_SCANCODE_RETURN, SDLK_RETURN, 0x0D},
        // Modifiers report their generic codes.
        vk_case{SDL_SCANCODE_RCTRL, SDLK_RCTRL, 0x11}, vk_case{SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0x10},
        vk_case{SDL_SCANCODE_RALT, SDLK_RALT, 0x12}, vk_case{SDL_SCANCODE_LGUI, SDLK_LGUI, 0x5B},
        vk_case{SDL_SCANCODE_PAUSE, SDLK_PAUSE, 0x13},
        vk_case{SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, 0x2C}, vk_case{SDL_SCANCODE_F1, SDLK_F1, 0x70},
        vk_case{SDL_SCANCODE_F12, SDLK_F12, 0x7B}, vk_case{SDL_SCANCODE_SPACE, SDLK_SPACE, 0x20},
        vk_case{SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0x1B}, vk_case{SDL_SCANCODE_KP_1, SDLK_KP_1, 0x61},
        vk_case{SDL_SCANCODE_KP_0, SDLK_KP_0, 0x60}, vk_case{SDL_SCANCODE_DELETE, SDLK_DELETE, 0x2E},
        vk_case{SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, 0xBA},
        // Letters follow the layout's key code; digits of the main block too, and
        // by position where the layout gives another character.
        vk_case{SDL_SCANCODE_Q, SDLK_a, 'A'}, vk_case{SDL_SCANCODE_A, SDLK_a, 'A'},
        vk_case{SDL_SCANCODE_1, SDLK_1, '1'}, vk_case{SDL_SCANCODE_1, SDLK_AMPERSAND, '1'},
        vk_case{SDL_SCANCODE_F20, SDLK_F20, 0x83}, vk_case{SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0}));

// The expected value packs the repeat count into the low 16 bits, the scan code without its 0x80
// bit from bit 16, the extended flag at bit 24, and the previous and releasing states in the top
// two bits.
struct lparam_case {
    uint8_t scan;
    bool releasing;
    uint32_t lparam;
};
std::ostream& operator<<(std::ostream& out, const lparam_case& c) {
    return out << "scan " << static_cast<int>(c.scan) << (c.releasing ? " up" : " down");
}

class KeyMessageBits : public ::testing::TestWithParam<lparam_case> {};

TEST_P(KeyMessageBits, CarryTheScanCodeAndTheExtendedFlag) {
    const lparam_case& c = GetParam();
    // The releasing flag is passed twice because a key going up was necessarily down before. That
    // sets both top bits, so the key-up cases start with 0xC. The repeat count of 1 is the 0001 at
    // the low end.
    EXPECT_EQ(in::KeyMessageLParam(c.scan, 1, false, c.releasing, c.releasing), c.lparam);
}

// For Up, 0xC8 splits into 0x48 and the extended flag: 0x00480000 + 0x01000000 + 1 = 0x01480001.
// Pause and Num Lock break this rule. Pause has the 0x80 bit but is sent as plain 0x45, and Num
// Lock lacks the bit but is sent as extended 0x45, so a conversion that just tests the bit gets
// both wrong.
INSTANTIATE_TEST_SUITE_P(Keys, KeyMessageBits,
                         ::testing::Values(lparam_case{0xC8, false, 0x01480001u},   // Up: extended 0x48
                                           lparam_case{0x48, false, 0x00480001u},   // keypad 8: plain 0x48
                                           lparam_case{0x9C, false, 0x011C0001u},   // keypad Enter
                                           lparam_case{0x1C, true, 0xC01C0001u},    // Return going up
                                           lparam_case{0xC5, false, 0x00450001u},   // Pause: 0x45, plain
                                           lparam_case{0x45, false, 0x01450001u},   // Num Lock: extended
                                           lparam_case{0x9D, true, 0xC11D0001u}));  // right Control up

// Builds a key event with the fields not named here zeroed. The repeat argument defaults to 0,
// meaning a first press.
SDL_Event KeyEvent(Uint32 type, SDL_Scancode scancode, SDL_Keycode key, Uint16 mod, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

TEST(KeyMessages, FromSdlKeyEvents) {
    // One message is reused throughout, so each conversion is asserted before its fields are read;
    // otherwise a failed call could be judged by the values of the last one.
    in::key_message_t m;
    ASSERT_TRUE(in::KeyMessageFromEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_UP, SDLK_UP, 0), &m));
    EXPECT_EQ(m.message, in::kMessageKeyDown);
    EXPECT_EQ(m.wparam, in::vk::kUp);
    EXPECT_EQ(m.lparam, 0x01480001u);

    ASSERT_TRUE(in::KeyMessageFromEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_UP, SDLK_UP, 0, 1), &m));
    EXPECT_EQ(m.lparam & (1u << 30), 1u << 30) << "a repeated key was down before";

    // Alt+F4 and F10 are system keys.
    ASSERT_TRUE(in::KeyMessageFromEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT), &m));
    EXPECT_EQ(m.message, in::kMessageSysKeyDown);
    // Bit 29 says that Alt is held. It comes from the event's modifier state, not from a separate
    // Alt key event.
    EXPECT_EQ(m.lparam & (1u << 29), 1u << 29);
    // F10 is sent as a system key with no modifier at all, and its release has to match.
    ASSERT_TRUE(in::KeyMessageFromEvent(KeyEvent(SDL_KEYUP, SDL_SCANCODE_F10, SDLK_F10, 0), &m));
    EXPECT_EQ(m.message, in::kMessageSysKeyUp);

    ASSERT_TRUE(in::KeyMessageFromEvent(KeyEvent(SDL_KEYUP, SDL_SCANCODE_SPACE, SDLK_SPACE, 0), &m));
    EXPECT_EQ(m.message, in::kMessageKeyUp);
    // Space is 0x39 with no extended flag, and going up sets the top two bits: 0xC0000000 +
    // 0x00390000 + 1.
    EXPECT_EQ(m.lparam, 0xC0390001u);

    // A key that maps to no code makes no message, and neither does an event that is not a key
    // event. Callers have to test the result before using the message.
    EXPECT_FALSE(in::KeyMessageFromEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0), &m));
    SDL_Event other{};
    other.type = SDL_MOUSEMOTION;
    EXPECT_FALSE(in::KeyMessageFromEvent(other, &m));
}

TEST(RawMouseReports, FromSdlMouseEvents) {
    in::raw_mouse_report_t r;
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = 5;
    e.motion.yrel = -3;
    ASSERT_TRUE(in::RawMouseReportFromEvent(e, &r));
    EXPECT_EQ(r.dx, 5);
    EXPECT_EQ(r.dy, -3);
    // Plain movement must carry no button flag, or it would read as a click or a wheel turn.
    EXPECT_EQ(r.button_flags, 0);

    // SDL numbers the right button 3; the report puts it second.
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    ASSERT_TRUE(in::RawMouseReportFromEvent(e, &r));
    // The report's button index starts at 0, so SDL's right button, 3, becomes index 1.
    EXPECT_EQ(r.button_flags, in::RawButtonDownFlag(1));
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_X2;
    ASSERT_TRUE(in::RawMouseReportFromEvent(e, &r));
    // SDL numbers this second extra button 5, which becomes index 4.
    EXPECT_EQ(r.button_flags, in::RawButtonUpFlag(4));

    struct wheel_case {
        Sint32 y;
        float precise;
        Uint32 direction;
        int16_t delta;
    };
    // The delta is the precise amount times 120, so half a click gives 60 even though the
    // whole-click field y is 0. A flipped direction reverses the sign. When the precise field is 0
    // the whole clicks are used instead, 1 * 120 in the last case.
    const wheel_case wheels[] = {{1, 1.0f, SDL_MOUSEWHEEL_NORMAL, 120},
                                 {-2, -2.0f, SDL_MOUSEWHEEL_NORMAL, -240},
                                 {1, 1.0f, SDL_MOUSEWHEEL_FLIPPED, -120},
                                 {0, 0.5f, SDL_MOUSEWHEEL_NORMAL, 60},
                                 {1, 0.0f, SDL_MOUSEWHEEL_NORMAL, 120}};  // no precise value
    for (const wheel_case& w : wheels) {
        // The event is cleared each time so that no field of the previous case, or of the button
        // events before the loop, leaks into this one.
        e = SDL_Event{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = w.y;
        e.wheel.preciseY = w.precise;
        e.wheel.direction = w.direction;
        ASSERT_TRUE(in::RawMouseReportFromEvent(e, &r)) << w.y;
        EXPECT_EQ(r.button_flags, in::kRawWheel);
        EXPECT_EQ(r.wheel_delta, w.delta) << w.y << " " << w.precise;
    }
    // Here y and preciseY both stay 0. A sideways turn must be refused, not reported as a wheel
    // movement of 0.
    e = SDL_Event{};
    e.type = SDL_MOUSEWHEEL;  // horizontal only
    e.wheel.x = 1;
    EXPECT_FALSE(in::RawMouseReportFromEvent(e, &r));
}

}  // namespace
