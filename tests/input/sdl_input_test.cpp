// The SDL back end: its unit conversions, one headless run of the real facility and
// the keys its event loop notes between two reads.
#include "platform/input/sdl_input.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/input/sdl_events.h"

namespace sdl_input_test {

namespace in = platform::input;

// A key event as SDL reports it.
SDL_Event KeyEvent(uint32_t type, SDL_Scancode code, bool repeat = false, uint16_t mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    return e;
}

TEST(SdlConversions, AxisEndsAndCentreMeetTheRange) {
    struct axis_case {
        int16_t value;
        int32_t min, max, expected;
    };
    const axis_case cases[] = {
        {-32768, -1000, 1000, -1000}, {32767, -1000, 1000, 1000}, {0, -1000, 1000, 0},
        {-32768, 0, 65535, 0},        {32767, 0, 65535, 65535},   {16384, -1000, 1000, 500},
    };
    for (const axis_case& c : cases)
        EXPECT_EQ(in::ScaleJoystickAxis(c.value, c.min, c.max), c.expected) << c.value << " " << c.min;
}

TEST(SdlConversions, HatBitsBecomeAngles) {
    struct hat_case {
        uint8_t hat;
        uint32_t pov;
    };
    const hat_case cases[] = {
        {SDL_HAT_CENTERED, in::kPovCentred},
        {SDL_HAT_UP, 0},
        {SDL_HAT_RIGHTUP, 4500},
        {SDL_HAT_RIGHT, 9000},
        {SDL_HAT_RIGHTDOWN, 13500},
        {SDL_HAT_DOWN, 18000},
        {SDL_HAT_LEFTDOWN, 22500},
        {SDL_HAT_LEFT, 27000},
        {SDL_HAT_LEFTUP, 31500},
        {SDL_HAT_UP | SDL_HAT_DOWN, in::kPovCentred},
    };
    for (const hat_case& c : cases) EXPECT_EQ(in::PovFromHat(c.hat), c.pov) << int(c.hat);
}

TEST(SdlConversions, TriggersAndUpwardSticks) {
    EXPECT_EQ(in::TriggerFromAxis(0), 0);
    EXPECT_EQ(in::TriggerFromAxis(-100), 0);
    EXPECT_EQ(in::TriggerFromAxis(32767), 255);
    EXPECT_EQ(in::TriggerFromAxis(16384), 128);
    EXPECT_EQ(in::UpFromDownAxis(-32768), 32767);
    EXPECT_EQ(in::UpFromDownAxis(32767), -32767);
    EXPECT_EQ(in::UpFromDownAxis(0), 0);
}

// The real facility runs headless: no pad is required, an empty port is reported as
// not connected and the keyboard delivers an all-up state.
TEST(SdlInputSystem, StartsHeadlessAndReportsEmptyPorts) {
    in::sdl_input_system_t system;
    ASSERT_EQ(system.start(), in::kOk);
    in::gamepad_caps_t caps;
    for (uint32_t port = 0; port < in::kGamepadPorts; ++port) {
        const uint32_t answer = system.gamepad_caps(port, &caps);
        EXPECT_TRUE(answer == 0 || answer == in::kDeviceNotConnected) << answer;
        EXPECT_EQ(caps.type, in::kGamepadType);
    }
    EXPECT_EQ(system.gamepad_caps(4, &caps), in::kInvalidArg);
    in::gamepad_t pad;
    EXPECT_EQ(system.gamepad_state(7, &pad), in::kInvalidArg);

    std::unique_ptr<in::keyboard_i> keyboard;
    ASSERT_EQ(system.create_keyboard(&keyboard), in::kOk);
    std::array<uint8_t, 256> keys;
    EXPECT_EQ(keyboard->get_state(&keys), in::kNotAcquired);
    EXPECT_EQ(keyboard->acquire(), in::kOk);
    EXPECT_EQ(keyboard->poll(), in::kOk);
    EXPECT_EQ(keyboard->get_state(&keys), in::kOk);

    in::guid_t nobody;
    nobody.bytes.fill(0xEE);
    std::unique_ptr<in::joystick_i> joystick;
    EXPECT_TRUE(in::Failed(system.create_joystick(nobody, &joystick)));
    EXPECT_EQ(joystick, nullptr);
    system.stop();
    EXPECT_EQ(system.gamepad_state(0, &pad), in::kDeviceNotConnected);
}

// The keyboard of a started input system, acquired.
class SdlKeyboard : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(system.start(), in::kOk);
        ASSERT_EQ(system.create_keyboard(&keyboard), in::kOk);
        ASSERT_EQ(keyboard->acquire(), in::kOk);
    }
    void TearDown() override { system.stop(); }
    in::sdl_input_system_t system;
    std::unique_ptr<in::keyboard_i> keyboard;
};

// A key pressed and let go between two reads of the keyboard reads as held at the next
// read only, so that a quick tap is not lost; a key repeat adds no press.
TEST_F(SdlKeyboard, AKeyTappedBetweenReadsCountsOnce) {
    const auto note = [](uint32_t type, SDL_Scancode code, bool repeat) {
        in::NoteKeyEvent(KeyEvent(type, code, repeat));
    };
    note(SDL_KEYDOWN, SDL_SCANCODE_RETURN, false);
    note(SDL_KEYUP, SDL_SCANCODE_RETURN, false);
    note(SDL_KEYDOWN, SDL_SCANCODE_A, true);
    std::array<uint8_t, 256> keys;
    ASSERT_EQ(keyboard->get_state(&keys), in::kOk);
    EXPECT_EQ(keys[0x1C], 0x80);  // Return
    EXPECT_EQ(keys[0x1E], 0);     // A: only a repeat
    ASSERT_EQ(keyboard->get_state(&keys), in::kOk);
    EXPECT_EQ(keys[0x1C], 0);
}

// Two presses of a key between two reads (two taps 12 ms apart in one frame, or a
// held key let go and pressed again) are two presses: the key reads down, then up,
// then down again, so that a menu reading each poll's new presses moves twice.
TEST_F(SdlKeyboard, TwoPressesOfAKeyBetweenReadsReadAsTwoPresses) {
    const auto note = [](uint32_t type) { in::NoteKeyEvent(KeyEvent(type, SDL_SCANCODE_DOWN)); };
    constexpr size_t kDown = 0xD0;
    const auto reads = [&](int count) {
        std::vector<int> out;
        std::array<uint8_t, 256> keys;
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(keyboard->get_state(&keys), in::kOk);
            out.push_back(keys[kDown] ? 1 : 0);
        }
        return out;
    };
    for (int k = 0; k < 2; ++k) note(SDL_KEYDOWN), note(SDL_KEYUP);
    EXPECT_EQ(reads(5), (std::vector<int>{1, 0, 1, 0, 0}));
    // Three taps: three presses.
    for (int k = 0; k < 3; ++k) note(SDL_KEYDOWN), note(SDL_KEYUP);
    EXPECT_EQ(reads(6), (std::vector<int>{1, 0, 1, 0, 1, 0}));
}

// A key pressed with Alt held is the window's (Alt+Enter switches the screen): the
// game's keyboard does not read it, nor while it stays down; pressed again alone it
// reads as usual. Alt itself still reads.
TEST_F(SdlKeyboard, AKeyPressedWithAltIsNotTheGames) {
    const auto note = [](uint32_t type, SDL_Scancode code, uint16_t mod) {
        in::NoteKeyEvent(KeyEvent(type, code, false, mod));
    };
    std::array<uint8_t, 256> keys;
    note(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT);
    note(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT);
    EXPECT_TRUE(in::IsKeyTaken(SDL_SCANCODE_RETURN));
    EXPECT_FALSE(in::IsKeyTaken(SDL_SCANCODE_LALT));
    ASSERT_EQ(keyboard->get_state(&keys), in::kOk);
    EXPECT_EQ(keys[0x1C], 0);     // Return
    EXPECT_EQ(keys[0x38], 0x80);  // left Alt
    note(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_LALT);
    note(SDL_KEYUP, SDL_SCANCODE_LALT, 0);
    EXPECT_FALSE(in::IsKeyTaken(SDL_SCANCODE_RETURN));
    note(SDL_KEYDOWN, SDL_SCANCODE_RETURN, 0);
    ASSERT_EQ(keyboard->get_state(&keys), in::kOk);
    EXPECT_EQ(keys[0x1C], 0x80);
}

// A key whose press a box or a menu took (their own loops) is theirs until it is up:
// its repeats and its release, which may come in the window's loop once they are gone,
// go to no window, and it reads as no press; a key they saw go up is free again, and
// a key pressed in the window's loop is the game's.
TEST_F(SdlKeyboard, AKeyABoxTookIsTheirsToItsRelease) {
    in::NoteTakenKeyEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN));
    EXPECT_TRUE(in::IsKeyTaken(SDL_SCANCODE_RETURN));
    EXPECT_FALSE(in::NoteKeyEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN, true)));
    EXPECT_TRUE(in::IsKeyTaken(SDL_SCANCODE_RETURN));
    EXPECT_FALSE(in::NoteKeyEvent(KeyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN)));
    EXPECT_FALSE(in::IsKeyTaken(SDL_SCANCODE_RETURN));
    std::array<uint8_t, 256> keys;
    ASSERT_EQ(keyboard->get_state(&keys), in::kOk);
    EXPECT_EQ(keys[0x1C], 0);
    // Pressed and let go inside the loop: nothing is left taken.
    in::NoteTakenKeyEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
    in::NoteTakenKeyEvent(KeyEvent(SDL_KEYUP, SDL_SCANCODE_SPACE));
    EXPECT_FALSE(in::IsKeyTaken(SDL_SCANCODE_SPACE));
    // A repeat in the loop of a key held from before takes nothing.
    in::NoteTakenKeyEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_DOWN, true));
    EXPECT_FALSE(in::IsKeyTaken(SDL_SCANCODE_DOWN));
    // Pressed again in the window's loop, Enter is the game's.
    EXPECT_TRUE(in::NoteKeyEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN)));
    ASSERT_EQ(keyboard->get_state(&keys), in::kOk);
    EXPECT_EQ(keys[0x1C], 0x80);
    EXPECT_TRUE(in::NoteKeyEvent(KeyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN)));
    // A taken key that SDL holds up (its release went past every loop) is forgotten at
    // the next read.
    in::NoteTakenKeyEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A));
    ASSERT_EQ(keyboard->get_state(&keys), in::kOk);
    EXPECT_FALSE(in::IsKeyTaken(SDL_SCANCODE_A));
}

}  // namespace sdl_input_test
