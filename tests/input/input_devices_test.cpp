// The input object over the fake input system: devices, polls, repeat times, the
// pad in both layouts, failures and the pad settings at start-up.
#include "app/input_devices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/settings.h"
#include "graphics/input_direction.h"
#include "olib/registry_settings.h"
#include "platform/input/key_codes.h"
#include "platform/os/registry.h"
#include "tests/input/fake_joystick.h"
#include "tests/input/input_fixture.h"
#include "tests/support/sandbox.h"

namespace input_devices_test {

namespace in = platform::input;
using input_testing::InputTest;
using quenlow::app::input_devices_t;
using quenlow::app::stick_t;

// ---- lifetime --------------------------------------------------------------------------------------

TEST_F(InputTest, InitializeMakesTheObjectAndReleaseEndsIt) {
    // The fixture's start leaves change_counter at 1, so code that compares counters can't assume
    // a fresh object stands at 0.
    Start();
    EXPECT_EQ(DIApplication::current, input_devices_t::Get());
    EXPECT_EQ(devices().change_counter, 1u);
    EXPECT_TRUE(fake_.state().raw_mouse_registered);
    EXPECT_TRUE(fake_.state().keyboard_acquired);

    // Release clears both ways of reaching the object, DIApplication::current and Get(), gives up
    // the mouse registration and the keyboard, and stops the input system exactly once.
    input_devices_t::Release();
    EXPECT_EQ(DIApplication::current, nullptr);
    EXPECT_EQ(input_devices_t::Get(), nullptr);
    EXPECT_FALSE(fake_.state().raw_mouse_registered);
    EXPECT_FALSE(fake_.state().keyboard_acquired);
    EXPECT_EQ(fake_.state().stops, 1);
}

TEST_F(InputTest, AFailedStartLeavesNoObject) {
    // The result is planted before Initialize runs, since the start happens inside that call. The
    // test calls Initialize itself rather than the fixture's Start() so that it can compare the
    // returned code.
    fake_.state().start_result = in::kNotInitialized;
    EXPECT_EQ(input_devices_t::Initialize(), in::kNotInitialized);
    EXPECT_EQ(input_devices_t::Get(), nullptr);
    EXPECT_EQ(DIApplication::current, nullptr);
    EXPECT_TRUE(Logged("DIApplication::Initialize: "));
}

TEST_F(InputTest, PollCountSkipsZero) {
    Start();
    // One more step from 0xFFFFFFFF wraps a 32-bit counter to 0. The poll must leave 1 instead, so
    // 0 is never the number of a finished poll.
    devices().change_counter = 0xFFFFFFFFu;
    devices().Poll(7);
    EXPECT_EQ(devices().change_counter, 1u);
}

// ---- keyboard -------------------------------------------------------------------------------------------

TEST_F(InputTest, RepeatTimesFollowTheSystemSettings) {
    struct repeat_case {
        uint32_t delay, speed;
        double expected_delay, expected_interval;
    };
    // The delay is (setting + 1) * 0.25 s, so setting 1 gives 0.5 s. The interval runs from 0.48 s
    // at speed 0 down to 0.04 s at speed 31. The last row is cut to delay 3 and speed 31 and so
    // gives the same times as the row before it.
    const repeat_case cases[] = {
        {0, 0, 0.25, 0.48}, {1, 31, 0.5, 0.04}, {3, 31, 1.0, 0.04}, {9, 99, 1.0, 0.04},  // clamped
    };
    for (const repeat_case& c : cases) {
        // The setting has to be in place before Start(), which takes the times over. Each round
        // starts again, so a second start must replace the times of the first.
        fake_.state().repeat = {c.delay, c.speed};
        Start();
        EXPECT_DOUBLE_EQ(state().repeat_delay, c.expected_delay) << c.delay;
        EXPECT_DOUBLE_EQ(state().repeat_interval, c.expected_interval) << c.speed;
    }
}

TEST_F(InputTest, KeyFiresOnPressThenAfterTheDelayThenEveryInterval) {
    Start();  // delay 0.5 s, interval 0.04 s
    fake_.set_key(in::dik::kUp, true);
    // A step of 0 shows that the first firing comes from the press itself and needs no time to
    // pass.
    Frame(0.0);
    EXPECT_TRUE(devices().IsKeyTriggered(in::dik::kUp));
    EXPECT_TRUE(state().key_fires(in::dik::kUp));

    // Frames of 1/64 s for 2 s: the first repeat falls due at 0.5 s, then at the first
    // frame at least 0.04 s after the last one.
    std::vector<int> fired;
    // 1/64 s is exact in binary, so 32 frames add up to exactly 0.5 s and the expected frame
    // numbers don't depend on rounding.
    for (int frame = 1; frame <= 128; ++frame) {
        Frame(1.0 / 64.0);
        // IsKeyTriggered holds just for the poll that first sees the key down. Repeats show in
        // key_fires alone, so code that wants auto-repeat must ask key_fires.
        EXPECT_FALSE(devices().IsKeyTriggered(in::dik::kUp));
        if (state().key_fires(in::dik::kUp)) fired.push_back(frame);
    }
    // Two frames are 0.03125 s, short of 0.04 s, and three are 0.046875 s, so a repeat comes every
    // third frame: 32, 35, up to 128. The surplus isn't carried over; if it were, some gaps would
    // shrink to two frames.
    std::vector<int> expected;
    for (int frame = 32; frame <= 128; frame += 3) expected.push_back(frame);
    EXPECT_EQ(fired, expected);

    fake_.set_key(in::dik::kUp, false);
    Frame(1.0 / 64.0);
    // A released key goes back to exactly 0.0, so the next press starts with the full delay again.
    EXPECT_EQ(state().key_repeat[in::dik::kUp], 0.0);
}

TEST_F(InputTest, AStoppedInputClockDoesNotRepeat) {
    Start();
    fake_.set_key(in::dik::kReturn, true);
    Frame(0.0);
    EXPECT_TRUE(state().key_fires(in::dik::kReturn));
    // Half of the 0.5 s delay is used up here. The hundred polls that follow add no time, so a
    // repeat that counted polls instead of seconds would fire and fail the test.
    Frame(0.25);
    for (int i = 0; i < 100; ++i) {
        Frame(0.0);  // paused: the frame's step is 0
        EXPECT_FALSE(state().key_fires(in::dik::kReturn));
    }
}

TEST_F(InputTest, AnotherActiveWindowReadsAllUpAndHeldKeysFireAgainAfter) {
    Start();
    fake_.set_key(in::dik::kSpace, true);
    fake_.connect_gamepad(0);
    fake_.gamepad(0).buttons = in::kPadA;
    devices().SetPadDevice(shell_.window, nullptr, -1);
    Frame(0.1);
    // These asserts make sure the key and the button really read as held first; otherwise the
    // checks for "all up" below would pass without proving anything.
    ASSERT_TRUE(devices().IsKeyDown(in::dik::kSpace));
    ASSERT_TRUE(devices().IsPadButtonDown(0));

    // Only the window's active flag changes. The fake still holds the key and the button down, so
    // the "up" readings must come from the poll clearing its own state.
    shell_.active = false;
    Frame(0.1);
    EXPECT_FALSE(devices().IsKeyDown(in::dik::kSpace));
    EXPECT_FALSE(devices().IsPadButtonDown(0));
    EXPECT_FALSE(state().key_fires(in::dik::kSpace));
    EXPECT_EQ(state().xinput.bits, 0u);

    shell_.active = true;
    Frame(0.1);
    // A press is "down now, up at the last poll". The inactive poll cleared the state, so input
    // that was held all along counts as newly pressed once the window is active again.
    EXPECT_TRUE(devices().IsKeyTriggered(in::dik::kSpace));
    EXPECT_TRUE(devices().IsPadButtonTriggered(0));
}

TEST_F(InputTest, APollThatFindsTheKeyboardLostAcquiresItAgain) {
    Start();
    fake_.set_key(in::dik::kEscape, true);
    // One poll reports the keyboard as lost. The same Poll call must acquire it again and read it,
    // because the key is expected down at once and not a frame later.
    fake_.state().lost_polls = 1;
    EXPECT_EQ(devices().Poll(7), in::kOk);
    EXPECT_TRUE(devices().IsKeyDown(in::dik::kEscape));
}

TEST_F(InputTest, AFailingKeyboardIsLoggedAndDoesNotHoldBackThePad) {
    Start();
    fake_.connect_gamepad(0);
    devices().SetPadDevice(nullptr, nullptr, -1);
    fake_.gamepad(0).buttons = in::kPadB;
    fake_.set_key(in::dik::kEscape, true);
    fake_.state().keyboard_state_result = in::kFail;
    // Poll returns the keyboard's error but still reads the pad in the same call. A caller must
    // therefore not take a failed result to mean that no device has new state.
    EXPECT_EQ(devices().Poll(7), in::kFail);
    EXPECT_FALSE(devices().IsKeyDown(in::dik::kEscape));
    EXPECT_TRUE(devices().IsPadButtonDown(1));
    EXPECT_TRUE(Logged("DIApplication::Poll: "));

    // Another application holding the keyboard is expected and not logged.
    log_.clear();
    fake_.state().keyboard_state_result = in::kAccessDenied;
    // Poll turns the denied access into kOk, unlike SetAcquire, which hands kAccessDenied back to
    // its caller and merely keeps it out of the log.
    EXPECT_EQ(devices().Poll(7), in::kOk);
    EXPECT_FALSE(Logged("DIApplication::Poll"));
}

// ---- acquiring -----------------------------------------------------------------------------------------

TEST_F(InputTest, AcquiringRetriesLostInputABoundedNumberOfTimes) {
    Start();
    // Everything is let go first, so that the acquire below has real work to do and its calls can
    // be counted.
    ASSERT_EQ(devices().SetAcquire(quenlow::app::kAcquireAll, false), in::kOk);

    // Three lost attempts and one that succeeds make the 4 calls expected below. The call count is
    // set to 0 because starting and releasing may have added to it.
    fake_.state().lost_acquires = 3;
    fake_.state().acquire_calls = 0;
    EXPECT_EQ(devices().SetAcquire(quenlow::app::kAcquireKeyboard, true), in::kOk);
    EXPECT_EQ(fake_.state().acquire_calls, 4);
    EXPECT_TRUE(fake_.state().keyboard_acquired);

    devices().SetAcquire(quenlow::app::kAcquireKeyboard, false);
    // With more losses than attempts allowed, the loop must end at its bound and return the last
    // error. The two halves of this test hold as long as kAcquireAttempts lies between 4 and 1000.
    fake_.state().lost_acquires = 1000;
    fake_.state().acquire_calls = 0;
    EXPECT_EQ(devices().SetAcquire(quenlow::app::kAcquireKeyboard, true), in::kInputLost);
    EXPECT_EQ(fake_.state().acquire_calls, quenlow::app::kAcquireAttempts);
    EXPECT_TRUE(Logged("DIApplication::SetAcquire: "));
}

TEST_F(InputTest, AccessDeniedWhileAcquiringIsNotLogged) {
    Start();
    devices().SetAcquire(quenlow::app::kAcquireAll, false);
    log_.clear();
    fake_.state().acquire_result = in::kAccessDenied;
    EXPECT_EQ(devices().SetAcquire(quenlow::app::kAcquireAll, true), in::kAccessDenied);
    EXPECT_FALSE(Logged("SetAcquire"));
}

TEST_F(InputTest, KeyboardCreationFailureIsLoggedAndLeavesNoKeyboard) {
    // The start goes on without a keyboard: its bit stays out of state().devices, and polling then
    // reads its keys as up even though the fake holds one down.
    fake_.state().keyboard_create_result = in::kOutOfMemory;
    Start();
    EXPECT_FALSE(devices().HasKeyboard());
    EXPECT_EQ(state().devices & kInputKeyboard, 0u);
    EXPECT_TRUE(Logged("DIApplication::SetKeyboardDevice: "));
    fake_.set_key(in::dik::kUp, true);
    devices().Poll(7);
    EXPECT_FALSE(devices().IsKeyDown(in::dik::kUp));
}

// ---- mouse
// ---------------------------------------------------------------------------------------------------

TEST_F(InputTest, MouseWheelSettingsFollowTheMouse) {
    Start();
    EXPECT_EQ(state().wheel_step, 120);
    // The notch is half a step, 120 / 2 = 60, and the start value is one less, 59. With a step of
    // 0, as further down, the start value stays 0 and doesn't become -1.
    EXPECT_EQ(state().wheel_notch, 60);
    EXPECT_EQ(state().wheel_start, 59);
    EXPECT_EQ(state().mouse_caps.axes, 3u);
    // The low byte holds the type, 0x12, and the next byte the subtype, 0x01. The pad's 0x215 is
    // built the same way and is logged as 0x15, sub 0x02.
    EXPECT_EQ(state().mouse_caps.dev_type, 0x112u);

    fake_.state().mouse = {2, false, false};
    Start();
    EXPECT_EQ(state().wheel_step, 0);
    EXPECT_EQ(state().wheel_notch, 0);
    EXPECT_EQ(state().wheel_start, 0);
}

TEST_F(InputTest, RawReportsAddUpUntilThePoll) {
    Start();
    // Reports are collected between polls and handed over by the next one: two moves of (3, -2)
    // come out as dx 6 and dy -4.
    in::raw_mouse_report_t move{3, -2, 0, 0};
    EXPECT_EQ(devices().HandleRawInput(&move), 1);
    devices().HandleRawInput(&move);
    in::raw_mouse_report_t wheel{0, 0, in::kRawWheel, 120};
    devices().HandleRawInput(&wheel);
    in::raw_mouse_report_t press{0, 0, in::RawButtonDownFlag(0), 0};
    devices().HandleRawInput(&press);
    EXPECT_EQ(devices().input_changed, 1);
    // A null report is answered with 1 like any other and adds nothing, as the totals after the
    // poll show.
    EXPECT_EQ(devices().HandleRawInput(nullptr), 1);

    devices().Poll(7);
    EXPECT_EQ(state().mouse.dx, 6);
    EXPECT_EQ(state().mouse.dy, -4);
    EXPECT_EQ(state().mouse.wheel, 120);
    EXPECT_TRUE(state().mouse_triggered(0));

    // Movement counts once; the button stays held.
    devices().Poll(7);
    EXPECT_EQ(state().mouse.dx, 0);
    EXPECT_EQ(state().mouse.wheel, 0);
    EXPECT_TRUE(state().mouse_down(0));
    EXPECT_FALSE(state().mouse_triggered(0));

    // The flag is cleared by hand so that the effect of the next report can be seen by itself.
    // Only a real change of a button may set it again, and a release counts as one.
    devices().input_changed = 0;
    in::raw_mouse_report_t again{0, 0, in::RawButtonDownFlag(0), 0};
    devices().HandleRawInput(&again);
    EXPECT_EQ(devices().input_changed, 0) << "a button already down changes nothing";
    in::raw_mouse_report_t release{0, 0, in::RawButtonUpFlag(0), 0};
    devices().HandleRawInput(&release);
    EXPECT_EQ(devices().input_changed, 1);
}

TEST_F(InputTest, SwappedButtonsReportTheRawLeftButtonAsButtonOne) {
    // Raw reports name the physical button, so the swap has to be applied by the input object. It
    // is set before Start(), where the mouse is described.
    fake_.state().mouse.swap_buttons = true;
    Start();
    in::raw_mouse_report_t press{0, 0, in::RawButtonDownFlag(0), 0};
    devices().HandleRawInput(&press);
    devices().Poll(7);
    EXPECT_FALSE(state().mouse_down(0));
    EXPECT_TRUE(state().mouse_down(1));
}

TEST_F(InputTest, RefreshReadsTheButtonsAndPolls) {
    Start();
    // The counter is read after the start because it isn't 0 by then; the refresh must add exactly
    // one poll to it.
    const uint32_t polls = devices().change_counter;
    // Buttons 1 and 4 are down without any raw report having arrived, so Refresh can learn of them
    // only by asking the system. The second Refresh finds the same buttons and must leave
    // input_changed alone.
    fake_.state().mouse_buttons = {false, true, false, false, true};
    devices().Refresh();
    EXPECT_EQ(devices().input_changed, 1);
    EXPECT_EQ(devices().change_counter, polls + 1);
    EXPECT_TRUE(state().mouse_down(1));
    EXPECT_TRUE(state().mouse_down(4));
    EXPECT_FALSE(state().mouse_down(0));

    devices().input_changed = 0;
    devices().Refresh();
    EXPECT_EQ(devices().input_changed, 0) << "nothing changed";
}

TEST_F(InputTest, AFailedMouseRegistrationIsLoggedAndLeavesNoMouse) {
    fake_.state().raw_mouse_error = 5;
    Start();
    EXPECT_TRUE(Logged("DIApplication::SetMouseDevice: 5"));
    EXPECT_EQ(state().devices & kInputMouse, 0u);
    // The report carries both a movement and a press, and neither may reach the state when the
    // registration has failed.
    in::raw_mouse_report_t press{7, 0, in::RawButtonDownFlag(0), 0};
    devices().HandleRawInput(&press);
    devices().Poll(7);
    EXPECT_FALSE(state().mouse_down(0));
    EXPECT_EQ(state().mouse.dx, 0);
}

// ---- pad arithmetic
// -------------------------------------------------------------------------------------------------

TEST(PadArithmetic, CombineStick) {
    struct combine_case {
        stick_t a, b;
        int32_t min, max;
        stick_t expected;
    };
    // Each axis is decided alone. If one side is deflected past a third of the range, it is taken;
    // if both are, the result is their average, cut towards zero: (999 - 1000) / 2 gives 0. With a
    // limit of 1000 the threshold is 333, so a y of 200 gives way to 1000.
    const combine_case cases[] = {
        // XInput range: stick at rest, D-pad right: the D-pad wins.
        {{0, 0}, {32767, 0}, -32768, 32767, {32767, 0}},
        // Stick fully left, D-pad right: both deflected, the average truncated.
        {{-32768, 0}, {32767, 0}, -32768, 32767, {0, 0}},
        // A third of the range (truncated) is not yet deflected.
        {{10922, -10922}, {0, 0}, -32768, 32767, {0, 0}},
        {{10923, -10923}, {0, 0}, -32768, 32767, {10923, -10923}},
        {{1000, 200}, {1000, 1000}, -1000, 1000, {1000, 1000}},
        {{999, -999}, {-1000, 0}, -1000, 1000, {0, -999}},
    };
    for (const combine_case& c : cases) {
        const stick_t got = quenlow::app::CombineStick(c.a, c.b, c.min, c.max);
        EXPECT_EQ(got, c.expected) << c.a.x << "," << c.a.y << " + " << c.b.x << "," << c.b.y;
    }
}

TEST(PadArithmetic, HatAsAStick) {
    struct hat_case {
        uint32_t pov;
        stick_t expected;
    };
    // A hat angle is in hundredths of a degree, clockwise from up, and y grows downwards, so 0
    // gives y = -1000. Diagonals lie on the circle: 1000 * sin 45° = 707.1, cut to 707. The value
    // 0x0000FFFF must read as centred just like kPovCentred.
    const hat_case cases[] = {
        {0, {0, -1000}},     {9000, {1000, 0}},    {18000, {0, 1000}},        {27000, {-1000, 0}},
        {4500, {707, -707}}, {22500, {-707, 707}}, {in::kPovCentred, {0, 0}}, {0x0000FFFFu, {0, 0}},
    };
    for (const hat_case& c : cases)
        EXPECT_EQ(quenlow::app::HatStick(c.pov, -1000, 1000), c.expected) << c.pov;
}

TEST(PadArithmetic, GamepadInTheJoystickLayout) {
    in::gamepad_t g;
    g.thumb_lx = -32768;
    g.thumb_ly = 32767;  // up
    g.thumb_rx = 32767;
    g.thumb_ry = -32768;  // down
    g.left_trigger = 255;
    g.buttons = in::kPadA | in::kPadStart | in::kPadRightThumb | in::kPadDpadUp | in::kPadDpadRight;
    PadState pad;
    // The gamepad's y axis points up and the joystick layout's points down, so both y values
    // change sign on the way: thumb_ly 32767 becomes -1000. The D-pad isn't merged in here: hat_x
    // is 1000 while stick_x stays -1000.
    quenlow::app::GamepadToPadState(g, {-32768, 32767}, -1000, 1000, &pad);
    EXPECT_EQ(pad.joy.x, -1000);
    EXPECT_EQ(pad.joy.y, -1000);
    EXPECT_EQ(pad.joy.rx, 1000);
    EXPECT_EQ(pad.joy.ry, 1000);
    // Both triggers share the z axis. A full left trigger gives 1000, a full right one -1000, and
    // equal pulls cancel to 0, so z alone can't tell "both held" from "none held".
    EXPECT_EQ(pad.joy.z, 1000);
    EXPECT_EQ(pad.joy.pov[0], 4500u);
    EXPECT_EQ(pad.joy.pov[1], in::kPovCentred);
    EXPECT_EQ(pad.stick_x, -1000);
    EXPECT_EQ(pad.stick_y, -1000);
    EXPECT_EQ(pad.hat_x, 1000);
    EXPECT_EQ(pad.hat_y, -1000);
    // The order of the pad buttons is fixed here: A is 0, Start is 7 and the right thumb is 9.
    // Held buttons are marked with 0x80, not 1.
    const uint8_t expected_buttons[10] = {0x80, 0, 0, 0, 0, 0, 0, 0x80, 0, 0x80};
    for (int b = 0; b < 10; ++b) EXPECT_EQ(pad.joy.buttons[b], expected_buttons[b]) << b;

    g = in::gamepad_t{};
    g.right_trigger = 255;
    g.buttons = in::kPadDpadLeft | in::kPadDpadRight | in::kPadDpadDown | in::kPadB | in::kPadBack;
    // The same PadState is passed again with the first result still in it, so button 0 reading 0
    // proves that old values are overwritten.
    quenlow::app::GamepadToPadState(g, {0, 0}, -1000, 1000, &pad);
    EXPECT_EQ(pad.joy.z, -1000);
    EXPECT_EQ(pad.joy.pov[0], 18000u) << "left and right cancel";
    EXPECT_EQ(pad.joy.buttons[1], 0x80);
    EXPECT_EQ(pad.joy.buttons[6], 0x80);
    EXPECT_EQ(pad.joy.buttons[0], 0);

    g = in::gamepad_t{};
    g.left_trigger = g.right_trigger = 200;
    quenlow::app::GamepadToPadState(g, {0, 0}, -1000, 1000, &pad);
    EXPECT_EQ(pad.joy.z, 0);
    EXPECT_EQ(pad.joy.pov[0], in::kPovCentred);
}

// ---- XInput pads
// -----------------------------------------------------------------------------------------------------

TEST_F(InputTest, TheFirstConnectedXInputUserIsChosen) {
    Start();
    // Users 0 and 1 are left unconnected, so the search started by index -1 has to go past them.
    fake_.connect_gamepad(2);
    EXPECT_EQ(devices().SetPadDevice(shell_.window, nullptr, -1), in::kOk);
    ASSERT_TRUE(state().has_xinput);
    EXPECT_EQ(state().xinput.user_index, 2u);
    EXPECT_EQ(state().pad_caps.dev_type, 0x215u);
    EXPECT_EQ(state().pad_caps.flags & in::kCapsAttached, in::kCapsAttached);
    EXPECT_EQ(state().pad_buttons, 10u);
    EXPECT_EQ(state().pad_min, -1000);
    EXPECT_EQ(state().pad_max, 1000);
    EXPECT_TRUE(Logged("XInput user index: 2"));
    EXPECT_TRUE(Logged("Device Type: game pad (0x15, sub:0x02)"));
    EXPECT_TRUE(Logged("Axes: 5"));
    EXPECT_TRUE(Logged("Buttons: 10"));
    EXPECT_TRUE(Logged("POVs: 1"));
}

TEST_F(InputTest, AChosenXInputUserIsKeptWhenUnplugged) {
    Start();
    fake_.connect_gamepad(0);
    // User 0 is connected, yet the explicit index 3 is kept and no other pad is taken in its
    // place. That lets the pad work as soon as it is plugged in, with no second SetPadDevice.
    EXPECT_EQ(devices().SetPadDevice(shell_.window, nullptr, 3), in::kOk);
    EXPECT_EQ(state().xinput.user_index, 3u);
    EXPECT_EQ(state().pad_caps.flags & in::kCapsAttached, 0u);
    EXPECT_TRUE(Logged("Unconnected."));
    // A disconnected pad reads as nothing held, without an error.
    EXPECT_FALSE(in::Failed(devices().Poll(7)));
    EXPECT_FALSE(Logged("DIApplication::Poll"));
    EXPECT_FALSE(devices().IsPadButtonDown(0));
    fake_.connect_gamepad(3);
    fake_.gamepad(3).buttons = in::kPadY;
    devices().Poll(7);
    EXPECT_TRUE(devices().IsPadButtonTriggered(3));
}

TEST_F(InputTest, XInputStickMergesTheDpad) {
    Start();
    fake_.connect_gamepad(0);
    devices().SetPadDevice(nullptr, nullptr, 0);
    struct merge_case {
        int16_t lx, ly;
        uint16_t dpad;
        int32_t x, y;          // the XInput stick, y up
        int32_t pad_x, pad_y;  // the pad state's stick, y down
    };
    // In the second row, (-32768 + 32767) / 2 is cut to 0. In the fourth, no D-pad button is held
    // and the stick passes unchanged; CombineStick would have turned the small 5000 into 0. Its
    // pad value is (5000 + 32768) * 2000 / 65535 - 1000 = 152, with the fraction dropped.
    const merge_case cases[] = {
        {0, 0, in::kPadDpadRight, 32767, 0, 1000, 0},
        {-32768, 0, in::kPadDpadRight, 0, 0, 0, 0},
        {0, 0, in::kPadDpadUp, 0, 32767, 0, -1000},
        {5000, -30000, 0, 5000, -30000, 152, 915},
        {0, 0, in::kPadDpadUp | in::kPadDpadDown, 0, 0, 0, 0},
    };
    for (const merge_case& c : cases) {
        fake_.gamepad(0) = in::gamepad_t{};
        fake_.gamepad(0).thumb_lx = c.lx;
        fake_.gamepad(0).thumb_ly = c.ly;
        fake_.gamepad(0).buttons = c.dpad;
        devices().Poll(7);
        EXPECT_EQ(state().xinput.stick_x, c.x) << c.lx << " " << c.dpad;
        EXPECT_EQ(state().xinput.stick_y, c.y) << c.ly << " " << c.dpad;
        EXPECT_EQ(state().pad.stick_x, c.pad_x) << c.lx << " " << c.dpad;
        EXPECT_EQ(state().pad.stick_y, c.pad_y) << c.ly << " " << c.dpad;
    }
}

TEST_F(InputTest, TriggersPastThirtyCountAsHeld) {
    Start();
    fake_.connect_gamepad(0);
    devices().SetPadDevice(nullptr, nullptr, -1);
    struct trigger_case {
        uint8_t left, right;
        uint32_t held;
    };
    // The threshold is strict: 30 is still released and 31 is held. Bit 0 stands for the left
    // trigger and bit 1 for the right, so both together give 3.
    const trigger_case cases[] = {{30, 0, 0}, {31, 0, 1}, {0, 255, 2}, {200, 31, 3}};
    for (const trigger_case& c : cases) {
        fake_.gamepad(0).left_trigger = c.left;
        fake_.gamepad(0).right_trigger = c.right;
        devices().Poll(7);
        EXPECT_EQ(devices().GetPadTriggers(), c.held) << int(c.left) << " " << int(c.right);
    }
}

TEST_F(InputTest, XInputButtonBitsRepeat) {
    Start();
    fake_.connect_gamepad(0);
    devices().SetPadDevice(nullptr, nullptr, -1);
    fake_.gamepad(0).buttons = in::kPadX;
    Frame(0.0);
    // The sign of a repeat value carries the meaning: negative in a frame where the input fires,
    // positive while it is held and waiting. The two steps of 0.25 s below add up to the 0.5 s
    // delay, so the value turns negative again.
    EXPECT_LT(state().xinput.repeat[14], 0.0);  // X is bit 14
    EXPECT_TRUE(state().pad_fires(2));          // and pad button 2
    Frame(0.25);
    EXPECT_GT(state().xinput.repeat[14], 0.0);
    Frame(0.25);
    EXPECT_LT(state().xinput.repeat[14], 0.0);
}

TEST_F(InputTest, WithoutAnyPadNoDevicesIsLogged) {
    Start();
    // Having no pad at all isn't an error for SetPadDevice, whereas SetPadRange fails because
    // there is no joystick to set.
    EXPECT_EQ(devices().SetPadDevice(nullptr, nullptr, -1), in::kOk);
    EXPECT_TRUE(Logged("no devices."));
    EXPECT_FALSE(state().has_xinput);
    EXPECT_FALSE(devices().HasJoystick());
    EXPECT_EQ(devices().SetPadRange(), in::kFail);
    devices().Poll(7);
    EXPECT_FALSE(devices().IsPadButtonDown(0));
    EXPECT_EQ(devices().GetPadTriggers(), 0u);
}

// ---- joystick pads
// --------------------------------------------------------------------------------------------------------

TEST_F(InputTest, TheJoystickAttachedFirstIsChosenAndDescribed) {
    Start();
    // The id is set within the same statement because the returned reference doesn't outlive the
    // next addition. "First" stands second in the list but has the lower id, 1 against 5, so list
    // order can't be what decides.
    testing_support::AddFakeJoystick(fake_, "Second", 0x22, 4, 12, 1).info.joystick_id = 5;
    testing_support::AddFakeJoystick(fake_, "First", 0x11, 6, 16, 1).info.joystick_id = 1;
    EXPECT_EQ(devices().SetPadDevice(shell_.window, nullptr, -1), in::kOk);
    ASSERT_TRUE(devices().HasJoystick());
    EXPECT_FALSE(state().has_xinput);
    EXPECT_EQ(state().pad_buttons, 16u);
    EXPECT_TRUE(Logged("Device Name: First(First)"));
    EXPECT_TRUE(Logged("Device Type: game pad (0x15, sub:0x02)"));
    EXPECT_TRUE(Logged("Axes: 6"));
    EXPECT_TRUE(Logged("Buttons: 16"));
    EXPECT_TRUE(Logged("Firmware Revision: 0"));
    EXPECT_TRUE(Logged("Driver Version: 0"));
    // The fake's axes begin at 0..65535, so finding -1000..1000 on all six proves that each range
    // was set on the chosen device.
    for (int a = 0; a < 6; ++a) {
        EXPECT_EQ(fake_.state().joysticks[1].ranges[a].first, -1000) << a;
        EXPECT_EQ(fake_.state().joysticks[1].ranges[a].second, 1000) << a;
    }
    EXPECT_EQ(fake_.state().joysticks[0].ranges[0].first, 0) << "the other one is untouched";
    EXPECT_EQ(state().pad_min, -1000);
    EXPECT_TRUE(fake_.state().joysticks[1].acquired);
}

TEST_F(InputTest, AJoystickByItsInstance) {
    Start();
    testing_support::AddFakeJoystick(fake_, "Pad", 0x33, 2, 4, 0);
    in::guid_t wanted;
    // AddFakeJoystick fills all the id's bytes with its tag, so this filled id matches the
    // joystick above.
    wanted.bytes.fill(0x33);
    EXPECT_EQ(devices().SetPadDevice(nullptr, &wanted, -1), in::kOk);
    EXPECT_TRUE(devices().HasJoystick());

    in::guid_t missing;
    missing.bytes.fill(0x44);
    // A request for an unknown joystick doesn't keep the old one: the joystick chosen before is
    // gone after the failure.
    EXPECT_TRUE(in::Failed(devices().SetPadDevice(nullptr, &missing, -1)));
    EXPECT_FALSE(devices().HasJoystick());
    EXPECT_TRUE(Logged("DIApplication::SetPadDevice: "));
}

TEST_F(InputTest, AFailedRangeIsLoggedAndPutBack) {
    Start();
    testing_support::AddFakeJoystick(fake_, "Pad", 0x55, 3, 4, 0).set_range_result = in::kFail;
    devices().SetPadDevice(nullptr, nullptr, -1);
    EXPECT_TRUE(Logged("DIApplication::SetPadRange: "));
    // The range reads as it did before the attempt, and pad_max stays 0, so the state doesn't
    // claim a range that the device never took.
    EXPECT_EQ(fake_.state().joysticks[0].ranges[0].second, 65535);
    EXPECT_EQ(state().pad_max, 0);
}

TEST_F(InputTest, JoystickHatMergesIntoTheStick) {
    Start();
    testing_support::AddFakeJoystick(fake_, "Pad", 0x66, 2, 8, 1);
    devices().SetPadDevice(nullptr, nullptr, -1);
    // This reference points into the fake's vector, so no further joystick may be added while it
    // is in use.
    in::joy_state_t& joy = fake_.state().joysticks[0].state;

    joy.pov[0] = 9000;
    devices().Poll(7);
    EXPECT_EQ(state().pad.hat_x, 1000);
    EXPECT_EQ(state().pad.hat_y, 0);
    EXPECT_EQ(state().pad.stick_x, 1000);

    joy.x = -1000;  // stick left, hat right: the average
    devices().Poll(7);
    EXPECT_EQ(state().pad.stick_x, 0);

    // With the hat centred, the x of -1000 set earlier shows through again. The y of 400 is beyond
    // a third of 1000, so it counts as deflected by itself.
    joy.pov[0] = in::kPovCentred;
    joy.y = 400;
    devices().Poll(7);
    EXPECT_EQ(state().pad.hat_x, 0);
    EXPECT_EQ(state().pad.stick_x, -1000);
    EXPECT_EQ(state().pad.stick_y, 400);

    joy.buttons[7] = 0x80;
    devices().Poll(7);
    EXPECT_TRUE(devices().IsPadButtonTriggered(7));

    // A failing read clears the state.
    fake_.state().joysticks[0].state_result = in::kFail;
    devices().Poll(7);
    EXPECT_FALSE(devices().IsPadButtonDown(7));
    // joy.x is still -1000 in the fake, so the 0 shows that the failed read cleared the sticks
    // along with the buttons.
    EXPECT_EQ(state().pad.stick_x, 0);
}

// ---- stick repeat
// -------------------------------------------------------------------------------------------------------------

TEST_F(InputTest, StickDirectionsRepeatLikeKeys) {
    Start();
    testing_support::AddFakeJoystick(fake_, "Pad", 0x77, 2, 4, 0);
    devices().SetPadDevice(nullptr, nullptr, -1);
    in::joy_state_t& joy = fake_.state().joysticks[0].state;

    // A direction counts as held from half of the range on, 500 included. In stick_repeat the
    // first index is the axis, 0 for x and 1 for y; the second is the side, 0 for negative and 1
    // for positive.
    joy.x = 499;  // below the threshold
    Frame(0.0);
    EXPECT_EQ(state().stick_repeat[0][1], 0.0);
    joy.x = 500;
    Frame(0.0);
    EXPECT_LT(state().stick_repeat[0][1], 0.0);
    Frame(0.1);
    EXPECT_GT(state().stick_repeat[0][1], 0.0);
    Frame(0.5);
    EXPECT_LT(state().stick_repeat[0][1], 0.0) << "repeat after the delay";

    // Rolled straight over to the other side: the new side fires at once.
    joy.x = -1000;
    // A step of 0.01 s is shorter than both the delay and the interval, so this firing can only be
    // a fresh press of the left side.
    Frame(0.01);
    EXPECT_LT(state().stick_repeat[0][0], 0.0);
    EXPECT_EQ(state().stick_repeat[0][1], 0.0);

    joy.x = 0;
    joy.y = -800;  // up
    Frame(0.01);
    EXPECT_LT(state().stick_repeat[1][0], 0.0);
    EXPECT_EQ(state().stick_repeat[0][0], 0.0);
}

// ---- start-up with the pad settings
// -------------------------------------------------------------------------------------------

class InputStartTest : public InputTest {
protected:
    // The settings and the factory pointer are globals that outlast a test, so they are reset
    // after the base set-up and again at tear-down. Otherwise the result could depend on the order
    // of the tests.
    void SetUp() override {
        InputTest::SetUp();
        quenlow::app::settings::ResetSettingsToDefaults();
        input_info::input_inf_t::make = nullptr;
    }
    void TearDown() override {
        quenlow::app::settings::ResetSettingsToDefaults();
        input_info::input_inf_t::make = nullptr;
        // Starting input copies the wheel setting into this global, so it has to be put back to 1
        // for the tests that follow.
        input_info::wheel_enable = 1;
        InputTest::TearDown();
    }
    // A failed ASSERT leaves just this helper and the calling test runs on, so a failure here can
    // be followed by others that it caused.
    void Store(const char* name, const std::vector<uint8_t>& bytes, uint32_t type) {
        ASSERT_EQ(WriteRegistryValue(kRegCurrentUser, "main", name, type, bytes.data(),
                                     static_cast<uint32_t>(bytes.size())),
                  1);
    }
    void StoreDword(const char* name, uint32_t value) {
        ASSERT_EQ(WriteRegistryDword(value, "main", name), 1);
    }
    // Reads the pad settings from the registry and starts input as start-up does.
    void StartFromRegistry() {
        // The settings must be read before the start, which picks the pad from them. Tests
        // therefore store their values before calling this.
        quenlow::app::settings::ReadPadSettings();
        EXPECT_EQ(input_devices_t::Start(shell_.window), in::kOk);
    }

    testing_support::Sandbox sandbox_;
};

TEST_F(InputStartTest, StartsEveryDeviceAndInstallsTheDirectionRecord) {
    fake_.connect_gamepad(1);
    // This is set directly and not through the registry. It is still 0 after the start, so reading
    // the pad settings doesn't touch it.
    quenlow::app::settings::WheelEnable = 0;
    StartFromRegistry();
    ASSERT_NE(input_devices_t::Get(), nullptr);
    EXPECT_EQ(state().devices, kInputKeyboard | kInputMouse | kInputPad);
    EXPECT_EQ(state().xinput.user_index, 1u);
    // The factory is asserted first because the next line calls it. The cast gives null if the
    // record made is of another type.
    ASSERT_TRUE(input_info::input_inf_t::make);
    EXPECT_NE(dynamic_cast<input_info::input_direction_t*>(input_info::input_inf_t::make().get()), nullptr);
    EXPECT_EQ(input_info::wheel_enable, 0);
}

TEST_F(InputStartTest, PadDisabledSetsNoPad) {
    fake_.connect_gamepad(0);
    StoreDword("PadEnable", 0);
    StartFromRegistry();
    EXPECT_EQ(state().devices & kInputPad, 0u);
    EXPECT_FALSE(state().has_xinput);
}

TEST_F(InputStartTest, AStoredXInputPortIsUsed) {
    fake_.connect_gamepad(0);
    StoreDword("PadState", 1);
    // Four bytes are read as a little-endian port number, here 2. User 0 is the one connected, so
    // getting user 2 shows that the stored port beats the automatic choice.
    Store("PadIdentity", {2, 0, 0, 0}, platform::os::kRegBinary);
    StartFromRegistry();
    EXPECT_TRUE(state().has_xinput);
    EXPECT_EQ(state().xinput.user_index, 2u);
}

TEST_F(InputStartTest, AStoredJoystickIsUsed) {
    // A connected gamepad is present on purpose: the stored joystick must win over it.
    fake_.connect_gamepad(0);
    testing_support::AddFakeJoystick(fake_, "Stick", 0x5A, 2, 4, 0);
    StoreDword("PadState", 1);
    Store("PadIdentity", std::vector<uint8_t>(16, 0x5A), platform::os::kRegBinary);
    StartFromRegistry();
    EXPECT_TRUE(devices().HasJoystick());
    EXPECT_FALSE(state().has_xinput);
}

TEST_F(InputStartTest, AnUnusableIdentityFallsBackToTheAutomaticChoice) {
    struct identity_case {
        uint32_t pad_state;
        std::vector<uint8_t> identity;
    };
    // Only user 3 is connected, so reaching it means the automatic choice was made. The last row
    // would give user 2 if its identity were used in spite of PadState 0.
    const identity_case cases[] = {
        {1, std::vector<uint8_t>(16, 0x99)},  // a joystick that is not attached
        {1, std::vector<uint8_t>(8, 0x01)},   // neither 4 nor 16 bytes
        {0, {2, 0, 0, 0}},                    // automatic choice asked for
    };
    for (const identity_case& c : cases) {
        fake_.connect_gamepad(3);
        StoreDword("PadState", c.pad_state);
        Store("PadIdentity", c.identity, platform::os::kRegBinary);
        StartFromRegistry();
        EXPECT_TRUE(state().has_xinput) << c.identity.size();
        EXPECT_EQ(state().xinput.user_index, 3u) << c.identity.size();
    }
}

TEST(PadIdentity, KindsByStoredSize) {
    std::array<uint8_t, 16> stored{};
    stored[0] = 3;
    // Kind 0 is the automatic choice, whatever bytes are stored. Once a stored pad is asked for,
    // the size decides: 4 bytes give a port, kind 2; 16 give a joystick id, kind 3; sizes such as
    // 0 or 8 give kind 1.
    EXPECT_EQ(quenlow::app::PadIdentityOf(false, stored, 4).kind, 0);
    EXPECT_EQ(quenlow::app::PadIdentityOf(true, stored, 0).kind, 1);
    EXPECT_EQ(quenlow::app::PadIdentityOf(true, stored, 8).kind, 1);
    const auto port = quenlow::app::PadIdentityOf(true, stored, 4);
    EXPECT_EQ(port.kind, 2);
    EXPECT_EQ(port.index, 3);
    const auto joystick = quenlow::app::PadIdentityOf(true, stored, 16);
    EXPECT_EQ(joystick.kind, 3);
    EXPECT_EQ(joystick.value, stored);
}

}  // namespace input_devices_test
