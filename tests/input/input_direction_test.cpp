// The direction record of the scene cores: key and stick directions with their press
// and repeat events, the direction-key overrides, triggers, wheel notches and cursor,
// fed by the input object over the fake input system.
#include "graphics/input_direction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <ostream>
#include <vector>

#include "platform/input/key_codes.h"
#include "tests/input/fake_joystick.h"
#include "tests/input/input_fixture.h"

namespace input_direction_test {

namespace in = platform::input;
namespace dik = platform::input::dik;
using input_info::tracker_t;
using input_testing::InputTest;

// Scan codes, used as indexes into the 256-byte key state. None of these letters steers by
// default; the override tests below hand them to the direction maps in groups of four.
constexpr uint8_t kW = 0x11, kA = 0x1E, kS = 0x1F, kD = 0x20;
constexpr uint8_t kQ = 0x10, kE = 0x12, kC = 0x2E, kZ = 0x2C;
constexpr uint8_t kI = 0x17, kJ = 0x24, kK = 0x25, kL = 0x26;

// Builds a key-state snapshot indexed by scan code, where 0x80 marks a key as down. The array
// starts zeroed, so a key not listed is up, and an empty list gives the all-up snapshot used as
// the previous reading.
std::array<uint8_t, 256> Keys(std::initializer_list<uint8_t> down) {
    std::array<uint8_t, 256> keys{};
    for (uint8_t k : down) keys[k] = 0x80;
    return keys;
}

// Direction of a fresh tracker for keys pressed now and up before.
tracker_t KeyDirection(std::initializer_list<uint8_t> down) {
    // The rule compares a current record with a previous one. The previous one here has no key
    // down, so a direction that is found counts as a fresh press. The last three numbers are the
    // time, the repeat delay and the repeat interval in seconds. The returned bool is dropped, as
    // callers read dir8, which is -1 when no direction was found.
    tracker_t t;
    input_info::ApplyKeyRule(t, input_info::MakeKeyRecord(Keys(down)), input_info::MakeKeyRecord(Keys({})),
                             0.0, 0.5, 0.04);
    return t;
}

// ---- keys ------------------------------------------------------------------------------------------------

struct key_case {
    std::vector<uint8_t> down;
    // dir8 counts eighths of a turn clockwise from up, 0 to 7, and dir4 uses the same numbers but
    // takes just 0, 2, 4 and 6. In both, -1 means no direction.
    int32_t dir8, dir4;
};
// Lets a failing case show its scan codes in decimal. Without the cast a uint8_t would be streamed
// as a character.
std::ostream& operator<<(std::ostream& out, const key_case& c) {
    out << "keys";
    for (uint8_t k : c.down) out << " " << static_cast<int>(k);
    return out;
}

class KeyDirections : public ::testing::TestWithParam<key_case> {};

TEST_P(KeyDirections, FromArrowsAndKeypad) {
    const key_case& c = GetParam();
    std::array<uint8_t, 256> keys{};
    for (uint8_t k : c.down) keys[k] = 0x80;
    tracker_t t;
    const bool found = input_info::ApplyKeyRule(t, input_info::MakeKeyRecord(keys),
                                                input_info::MakeKeyRecord(Keys({})), 0.0, 0.5, 0.04);
    // The table has no separate field for failure: an expected dir8 of -1 also means that the rule
    // must return false.
    EXPECT_EQ(found, c.dir8 >= 0);
    EXPECT_EQ(t.dir8, c.dir8);
    EXPECT_EQ(t.dir4, c.dir4);
    if (found) {
        EXPECT_EQ(t.source, input_info::kSourceKeys);
        EXPECT_EQ(t.event, input_info::kEventPressed);
        EXPECT_FLOAT_EQ(t.magnitude, 1.0f);
        // The angle is in radians clockwise from up, so direction 6 (left) gives 6 * pi / 4, about
        // 4.71.
        EXPECT_FLOAT_EQ(t.angle, static_cast<float>(c.dir8) * std::numbers::pi_v<float> / 4.0f);
    } else {
        // When no direction is found, the tracker must read as empty, with no source and no event
        // left in it.
        EXPECT_EQ(t.source, input_info::kSourceNone);
        EXPECT_EQ(t.event, input_info::kEventNone);
    }
}

// The two key groups fold a diagonal into dir4 differently. Arrow diagonals go to the vertical:
// Up+Right is 1 and becomes 0, Down+Right is 3 and becomes 4. Keypad diagonals go one step
// clockwise: 9 is 1 and becomes 2, 1 is 5 and becomes 6, 7 wraps from 7 to 0. A live arrow
// direction wins over the keypad, so 9 with Up gives 0. The last case shows that W means nothing
// without an override.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyDirections,
    ::testing::Values(key_case{{dik::kUp}, 0, 0}, key_case{{dik::kUp, dik::kRight}, 1, 0},
                      key_case{{dik::kRight}, 2, 2}, key_case{{dik::kDown, dik::kRight}, 3, 4},
                      key_case{{dik::kDown}, 4, 4}, key_case{{dik::kDown, dik::kLeft}, 5, 4},
                      key_case{{dik::kLeft}, 6, 6}, key_case{{dik::kUp, dik::kLeft}, 7, 0},
                      // Opposites cancel each other only.
                      key_case{{dik::kRight, dik::kLeft}, -1, -1}, key_case{{dik::kUp, dik::kDown}, -1, -1},
                      key_case{{dik::kUp, dik::kDown, dik::kLeft}, 6, 6},
                      // The keypad counts alone and one key at a time.
                      key_case{{dik::kNumpad9}, 1, 2}, key_case{{dik::kNumpad3}, 3, 4},
                      key_case{{dik::kNumpad1}, 5, 6}, key_case{{dik::kNumpad7}, 7, 0},
                      key_case{{dik::kNumpad8}, 0, 0}, key_case{{dik::kNumpad6}, 2, 2},
                      key_case{{dik::kNumpad2}, 4, 4}, key_case{{dik::kNumpad4}, 6, 6},
                      key_case{{dik::kNumpad9, dik::kNumpad3}, -1, -1},
                      key_case{{dik::kNumpad9, dik::kUp}, 0, 0},
                      // Cancelled arrows leave the keypad alone.
                      key_case{{dik::kLeft, dik::kRight, dik::kNumpad9}, 1, 2}, key_case{{kW}, -1, -1}));

// KeyDirection is given no key map, so the rule finds the overrides in state shared by the whole
// program. The tests change that state through owner numbers, and the fixture holds the key sets
// those entries refer to.
class DirectionOverrides : public ::testing::Test {
protected:
    // Takes out what the owners of these tests left.
    void TearDown() override {
        // An entry left behind would change the arrows and keypad for later tests. Removing an
        // absent entry just returns false, so the loop can try each owner in both maps whatever
        // the test inserted.
        for (const uint32_t owner : {5u, 9u, 12u})
            for (const auto map :
                 {input_info::direction_map_t::orthogonal, input_info::direction_map_t::diagonal})
                input_info::RemoveDirectionKeys(map, owner);
    }
    // The order of the four keys matters. In an orthogonal set the second key is up and the third
    // is right, as W gives 0 and W+D gives 1 below.
    std::shared_ptr<const input_info::direction_keys_t> wasd =
        std::make_shared<const input_info::direction_keys_t>(input_info::direction_keys_t{kA, kW, kD, kS});
    // In a diagonal set the first key is up-left (Q gives 7) and the third is down-right (C gives
    // 3).
    std::shared_ptr<const input_info::direction_keys_t> qezc =
        std::make_shared<const input_info::direction_keys_t>(input_info::direction_keys_t{kQ, kE, kC, kZ});
    std::shared_ptr<const input_info::direction_keys_t> ijkl =
        std::make_shared<const input_info::direction_keys_t>(input_info::direction_keys_t{kJ, kI, kL, kK});
};

TEST_F(DirectionOverrides, OrthogonalKeysReplaceTheArrows) {
    input_info::InsertDirectionKeys(input_info::direction_map_t::orthogonal, 5, wasd);
    EXPECT_EQ(KeyDirection({kW}).dir8, 0);
    EXPECT_EQ(KeyDirection({kW, kD}).dir8, 1);
    // An override replaces the arrows instead of adding to them, so Up is dead while W is in
    // force.
    EXPECT_EQ(KeyDirection({dik::kUp}).dir8, -1);
    // Without diagonal keys the keypad still serves.
    EXPECT_EQ(KeyDirection({dik::kNumpad8}).dir8, 0);
    EXPECT_EQ(KeyDirection({dik::kNumpad9}).dir8, 1);
}

// The keypad serves until both maps have an entry. Here the diagonal set takes over the diagonals,
// so the keypad's straight keys go silent along with its corner keys.
TEST_F(DirectionOverrides, BothMapsReplaceTheKeypad) {
    input_info::InsertDirectionKeys(input_info::direction_map_t::orthogonal, 5, wasd);
    input_info::InsertDirectionKeys(input_info::direction_map_t::diagonal, 5, qezc);
    EXPECT_EQ(KeyDirection({kQ}).dir8, 7);
    EXPECT_EQ(KeyDirection({kC}).dir8, 3);
    EXPECT_EQ(KeyDirection({kC}).dir4, 4);
    EXPECT_EQ(KeyDirection({kW}).dir8, 0);
    EXPECT_EQ(KeyDirection({kQ, kW}).dir8, 0) << "a held orthogonal key silences the diagonals";
    EXPECT_EQ(KeyDirection({dik::kNumpad8}).dir8, -1);
    EXPECT_EQ(KeyDirection({dik::kNumpad9}).dir8, -1);
}

// Entries are ranked by owner number and the highest one is used whole, without merging: while
// owner 9 is in, W from owner 5 gives nothing.
TEST_F(DirectionOverrides, TheHighestLiveOwnerIsInForce) {
    input_info::InsertDirectionKeys(input_info::direction_map_t::orthogonal, 5, wasd);
    input_info::InsertDirectionKeys(input_info::direction_map_t::orthogonal, 9, ijkl);
    EXPECT_EQ(KeyDirection({kI}).dir8, 0);
    EXPECT_EQ(KeyDirection({kW}).dir8, -1);

    EXPECT_TRUE(input_info::RemoveDirectionKeys(input_info::direction_map_t::orthogonal, 9));
    // The first call already took the entry out, so the second reports false. The next line does
    // too, because owner 5 was put into the orthogonal map and the two maps are kept apart.
    EXPECT_FALSE(input_info::RemoveDirectionKeys(input_info::direction_map_t::orthogonal, 9));
    EXPECT_FALSE(input_info::RemoveDirectionKeys(input_info::direction_map_t::diagonal, 5));
    EXPECT_EQ(KeyDirection({kW}).dir8, 0);

    // An owner gone without removing its entry no longer counts.
    input_info::InsertDirectionKeys(input_info::direction_map_t::orthogonal, 12, ijkl);
    // The fixture's pointer is what keeps this key set alive, so the map must not extend its life.
    // After the reset owner 12 still ranks highest by number, yet it is passed over and owner 5
    // applies again.
    ijkl.reset();
    EXPECT_EQ(KeyDirection({kW}).dir8, 0);

    // With owner 5 gone no live entry remains, and the arrows return even though owner 12's entry
    // was never removed.
    EXPECT_TRUE(input_info::RemoveDirectionKeys(input_info::direction_map_t::orthogonal, 5));
    EXPECT_EQ(KeyDirection({dik::kUp}).dir8, 0);
}

// ---- sticks
// -------------------------------------------------------------------------------------------------

struct stick_case {
    double degrees;  // clockwise from up
    float magnitude;
    int32_t dir8, dir4;
};
std::ostream& operator<<(std::ostream& out, const stick_case& c) {
    return out << c.degrees << " degrees, " << c.magnitude;
}

class StickDirections : public ::testing::TestWithParam<stick_case> {};

TEST_P(StickDirections, BySector) {
    const stick_case& c = GetParam();
    // Degrees run clockwise from up, so sine gives x and cosine gives y, the reverse of the usual
    // convention: 90 degrees becomes x = 1, y = 0, which is right.
    const double a = c.degrees * std::numbers::pi / 180.0;
    const float x = static_cast<float>(std::sin(a)) * c.magnitude;
    const float y = static_cast<float>(std::cos(a)) * c.magnitude;
    tracker_t t;
    // The two zeros after x and y are the previous stick reading, here at rest.
    const bool found = input_info::ApplyStickRule(t, x, y, 0.0f, 0.0f, 0.0, 0.5, 0.04);
    EXPECT_EQ(found, c.dir8 >= 0) << c.degrees;
    EXPECT_EQ(t.dir8, c.dir8) << c.degrees;
    EXPECT_EQ(t.dir4, c.dir4) << c.degrees;
    if (found) {
        EXPECT_EQ(t.source, input_info::kSourceStick);
        EXPECT_NEAR(t.magnitude, c.magnitude, 1e-6);
        // The angle must be brought into one turn from 0 up to, but not including, 2 pi. The -12.5
        // degree case has to come back as 347.5 degrees, about 6.07 radians.
        EXPECT_GE(t.angle, 0.0f);
        EXPECT_LT(t.angle, 2.0f * std::numbers::pi_v<float>);
    }
}

// A dir8 sector is 45 degrees wide and centred on its direction, and a border belongs to the next
// sector clockwise: 21.5 is still 0, 22.5 is already 1, and 337.5 wraps to 0. The dir4 sectors are
// 90 degrees wide under the same border rule, so 43 gives 0 and 45 gives 2, while 225 gives 6.
INSTANTIATE_TEST_SUITE_P(Table, StickDirections,
                         ::testing::Values(stick_case{0.0, 0.5f, 0, 0}, stick_case{21.5, 0.8f, 0, 0},
                                           stick_case{22.5, 0.8f, 1, 0}, stick_case{43.0, 1.0f, 1, 0},
                                           stick_case{45.0, 1.0f, 1, 2}, stick_case{90.0, 0.5f, 2, 2},
                                           stick_case{180.0, 0.5f, 4, 4}, stick_case{225.0, 0.7f, 5, 6},
                                           stick_case{270.0, 1.0f, 6, 6}, stick_case{329.0, 0.6f, 7, 0},
                                           stick_case{337.5, 1.0f, 0, 0}, stick_case{-12.5, 0.9f, 0, 0},
                                           // Inside the dead zone of 0.4.
                                           stick_case{10.0, 0.39f, -1, -1}, stick_case{90.0, 0.0f, -1, -1}));

TEST(StickRule, DeadZoneAndNaN) {
    tracker_t t;
    // The dead zone applies to the length of the push, not to each axis: 0.3 and 0.2 give about
    // 0.36, below 0.4.
    EXPECT_FALSE(input_info::ApplyStickRule(t, 0.3f, 0.2f, 0.0f, 0.0f, 0.0, 0.5, 0.04));
    // One NaN axis rejects the reading even with the other fully pushed. The good reading that
    // follows on the same tracker shows that no NaN is left behind.
    EXPECT_FALSE(input_info::ApplyStickRule(t, NAN, 1.0f, 0.0f, 0.0f, 0.0, 0.5, 0.04));
    EXPECT_EQ(t.source, input_info::kSourceNone);
    EXPECT_EQ(t.magnitude, 0.0f);
    ASSERT_TRUE(input_info::ApplyStickRule(t, 0.0f, 0.5f, 0.0f, 0.0f, 0.0, 0.5, 0.04));
    EXPECT_EQ(t.dir8, 0);
}

TEST(StickRule, TurningWithoutReleasingIsNoNewPress) {
    tracker_t t;
    ASSERT_TRUE(input_info::ApplyStickRule(t, 0.0f, 1.0f, 0.0f, 0.0f, 0.0, 0.5, 0.04));
    EXPECT_EQ(t.event, input_info::kEventPressed);
    // The previous reading (0, 1) was already outside the dead zone, so the turn from 0 to 2
    // counts as held.
    ASSERT_TRUE(input_info::ApplyStickRule(t, 1.0f, 0.0f, 0.0f, 1.0f, 0.1, 0.5, 0.04));
    EXPECT_EQ(t.dir8, 2);
    EXPECT_EQ(t.event, input_info::kEventHeld);
    // The event depends on the previous reading passed in, not on what the tracker saw last. A
    // push of 0.3 is inside the dead zone, so this is a new press although the direction is still
    // 2.
    ASSERT_TRUE(input_info::ApplyStickRule(t, 1.0f, 0.0f, 0.3f, 0.0f, 0.2, 0.5, 0.04));
    EXPECT_EQ(t.event, input_info::kEventPressed) << "the previous reading was in the dead zone";
}

// ---- the record over the input object
// ----------------------------------------------------------------------------------

class DirectionRecordTest : public InputTest {
protected:
    void SetUp() override {
        // The base class hooks the debug output first, so that what Start writes is captured too.
        InputTest::SetUp();
        Start();
    }
    void TearDown() override {
        // The wheel switch is a global and one test turns it off, so it is put back on after each
        // test.
        input_info::wheel_enable = 1;
        InputTest::TearDown();
    }
    // A poll and an update at the given program time.
    void Step(double at) {
        // The record reads this clock through its callback during update, so the time has to be
        // set first. The poll comes before the update because the record works from the state the
        // poll fetched.
        now = at;
        devices().Poll(7);
        record.update();
    }
    void UseGamepad() {
        // The pad is connected before it is selected, so that it is there when SetPadDevice looks
        // for index 0. The joystick tests pass -1 instead.
        fake_.connect_gamepad(0);
        devices().SetPadDevice(nullptr, nullptr, 0);
    }
    void Wheel(int16_t delta) {
        in::raw_mouse_report_t r{0, 0, in::kRawWheel, delta};
        devices().HandleRawInput(&r);
    }

    double now = 0.0;
    // The callback reads the member on each call, so a test moves the record's time by assigning
    // to it.
    input_info::input_direction_t record{[this] { return now; }};
};

TEST_F(DirectionRecordTest, StartsWithNothing) {
    // NaN and infinity stand for "no value" here: an infinite next_repeat means that no repeat can
    // fall due. NaN never equals itself, which is why the angle is checked with isnan.
    for (const tracker_t* t : {&record.combined, &record.keys, &record.stick, &record.right_stick}) {
        EXPECT_EQ(t->source, -1);
        EXPECT_EQ(t->dir8, -1);
        EXPECT_EQ(t->event, 0);
        EXPECT_TRUE(std::isnan(t->angle));
        EXPECT_TRUE(std::isinf(t->next_repeat));
    }
    EXPECT_EQ(record.trigger_state, -1);
    EXPECT_EQ(record.wheel_position, std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(std::isnan(record.cursor.x));
}

TEST_F(DirectionRecordTest, HeldKeyPressesThenRepeatsOnTheProgramClock) {
    // Repeat delay 0.5 s, interval 0.04 s (the fake keyboard's settings).
    fake_.set_key(dik::kRight, true);
    struct moment {
        double at;
        int32_t event;
    };
    // The first repeat is due at 10.0 + 0.5 = 10.5 and needs a time strictly past that, so 10.5 is
    // held and 10.51 repeats. Each later one is due 0.04 after the update that reported the last,
    // not on a fixed grid: 10.51 makes it 10.55, so 10.54 is held and 10.56 repeats; that makes it
    // 10.60, so 10.59 is held and 10.61 repeats.
    const moment moments[] = {
        {10.0, input_info::kEventPressed}, {10.25, input_info::kEventHeld},
        {10.5, input_info::kEventHeld},    {10.51, input_info::kEventRepeat},
        {10.54, input_info::kEventHeld},   {10.56, input_info::kEventRepeat},
        {10.59, input_info::kEventHeld},   {10.61, input_info::kEventRepeat},
        {10.62, input_info::kEventHeld},
    };
    for (const moment& m : moments) {
        Step(m.at);
        EXPECT_EQ(record.keys.event, m.event) << m.at;
        EXPECT_EQ(record.keys.dir8, 2) << m.at;
        EXPECT_EQ(record.keys.source, input_info::kSourceKeys);
    }
    fake_.set_key(dik::kRight, false);
    Step(10.7);
    EXPECT_EQ(record.keys.event, input_info::kEventNone);
    EXPECT_EQ(record.keys.source, input_info::kSourceNone);
    // One update with the key up is enough to end the hold, so this is a press and not a late
    // repeat.
    fake_.set_key(dik::kRight, true);
    Step(10.71);
    EXPECT_EQ(record.keys.event, input_info::kEventPressed);
}

TEST_F(DirectionRecordTest, SwitchingFromArrowsToTheKeypadIsANewPress) {
    fake_.set_key(dik::kUp, true);
    Step(1.0);
    Step(1.1);
    EXPECT_EQ(record.keys.event, input_info::kEventHeld);
    // Both changes fall between two polls, so no update sees an empty keyboard. It is still a
    // press, unlike a stick that turns without being released.
    fake_.set_key(dik::kUp, false);
    fake_.set_key(dik::kNumpad3, true);
    Step(1.2);
    EXPECT_EQ(record.keys.dir8, 3);
    EXPECT_EQ(record.keys.event, input_info::kEventPressed);
}

TEST_F(DirectionRecordTest, SticksOfBothPadKindsPointUpWhenPushedUp) {
    UseGamepad();
    fake_.gamepad(0).thumb_ly = 32767;
    Step(1.0);
    EXPECT_EQ(record.stick.dir8, 0);
    EXPECT_EQ(record.stick.event, input_info::kEventPressed);
    EXPECT_NEAR(record.stick.magnitude, 1.0f, 1e-6);

    // Clearing the pad first makes sure that the direction comes from the D-pad and not from the
    // stick still pushed up.
    fake_.gamepad(0) = in::gamepad_t{};
    fake_.gamepad(0).buttons = in::kPadDpadLeft;
    Step(1.1);
    EXPECT_EQ(record.stick.dir8, 6) << "the D-pad moves the stick";

    // A joystick reports y growing downwards.
    fake_.connect_gamepad(0, false);
    // A negative y is a push up on a joystick, the opposite sign to the pad's, and both must end
    // as direction 0. This joystick leaves the right-stick tracker empty.
    testing_support::AddFakeJoystick(fake_, "Stick", 0x42, 2, 4, 0).state.y = -1000;
    devices().SetPadDevice(nullptr, nullptr, -1);
    ASSERT_TRUE(devices().HasJoystick());
    Step(1.2);
    EXPECT_EQ(record.stick.dir8, 0);
    EXPECT_EQ(record.right_stick.source, input_info::kSourceNone);
}

TEST_F(DirectionRecordTest, RightStickOfAnXInputPad) {
    UseGamepad();
    fake_.gamepad(0).thumb_ry = 32767;
    Step(1.0);
    EXPECT_EQ(record.right_stick.dir8, 0);
    EXPECT_EQ(record.right_stick.event, input_info::kEventPressed);
    fake_.gamepad(0).thumb_ry = 0;
    fake_.gamepad(0).thumb_rx = -32768;
    Step(1.1);
    EXPECT_EQ(record.right_stick.dir8, 6);
    EXPECT_EQ(record.stick.source, input_info::kSourceNone);
}

TEST_F(DirectionRecordTest, Triggers) {
    UseGamepad();
    struct trigger_case {
        uint8_t left, right;
        int32_t state;
        float value;
    };
    // The value is (left - right) / 255, so two full triggers cancel to 0. The state switches on
    // between 20 / 255, about 0.078, and 26 / 255, about 0.102, for either sign. Below that point
    // the value is still reported while the state stays -1.
    const trigger_case cases[] = {
        {255, 255, -1, 0.0f},        {255, 0, 2, 1.0f},          {0, 255, 2, -1.0f},
        {20, 0, -1, 20.0f / 255.0f}, {26, 0, 2, 26.0f / 255.0f},
    };
    for (const trigger_case& c : cases) {
        fake_.gamepad(0).left_trigger = c.left;
        fake_.gamepad(0).right_trigger = c.right;
        Step(1.0);
        EXPECT_EQ(record.trigger_state, c.state) << int(c.left) << " " << int(c.right);
        EXPECT_FLOAT_EQ(record.trigger_value, c.value) << int(c.left) << " " << int(c.right);
    }
    // Without an XInput pad the triggers are off.
    fake_.connect_gamepad(0, false);
    testing_support::AddFakeJoystick(fake_, "Stick", 0x42, 2, 4, 0);
    devices().SetPadDevice(nullptr, nullptr, -1);
    ASSERT_TRUE(devices().HasJoystick());
    Step(2.0);
    // The last pad case left state 2 and a value of 26 / 255, so these lines check that both are
    // cleared when the pad goes.
    EXPECT_EQ(record.trigger_state, -1);
    EXPECT_EQ(record.trigger_value, 0.0f);
}

// The device in use keeps the combined direction for as long as it gives one. The other takes over
// when the first falls silent, and then holds it under the same rule.
TEST_F(DirectionRecordTest, CombinedDirectionFollowsTheDeviceUsedLast) {
    UseGamepad();
    fake_.set_key(dik::kUp, true);
    Step(1.0);
    EXPECT_EQ(record.combined.source, input_info::kSourceKeys);
    EXPECT_EQ(record.combined.dir8, 0);

    fake_.gamepad(0).thumb_lx = 32767;  // stick right while the key is held
    Step(1.1);
    EXPECT_EQ(record.combined.source, input_info::kSourceKeys);
    EXPECT_EQ(record.combined.dir8, 0);

    fake_.set_key(dik::kUp, false);
    Step(1.2);
    EXPECT_EQ(record.combined.source, input_info::kSourceStick);
    EXPECT_EQ(record.combined.dir8, 2);

    fake_.set_key(dik::kDown, true);  // the stick was used last, so it stays first
    Step(1.3);
    EXPECT_EQ(record.combined.source, input_info::kSourceStick);
    EXPECT_EQ(record.combined.dir8, 2);

    // The Down key has been held since the step before, so it takes over as soon as the stick is
    // centred.
    fake_.gamepad(0).thumb_lx = 0;
    Step(1.4);
    EXPECT_EQ(record.combined.source, input_info::kSourceKeys);
    EXPECT_EQ(record.combined.dir8, 4);

    fake_.set_key(dik::kDown, false);
    Step(1.5);
    EXPECT_EQ(record.combined.source, input_info::kSourceNone);
    EXPECT_EQ(record.combined.event, input_info::kEventNone);
}

TEST_F(DirectionRecordTest, WheelClicksBecomeNotches) {
    struct wheel_step {
        std::vector<int16_t> deltas;  // reports before one poll
        int32_t notches;
    };
    // Notches are a running count, and 120 units make one. What is short of a click is carried
    // between polls: three reports of 30 leave the count at 3, and the fourth completes 120 and
    // makes it 4. The empty last step shows that a poll without movement adds nothing.
    const wheel_step steps[] = {
        {{120}, 1}, {{120}, 2}, {{-120}, 1}, {{240}, 3},  // two clicks in one poll count twice
        {{30}, 3},  {{30}, 3},  {{30}, 3},   {{30}, 4},   // a smooth wheel adds up to a click
        {{}, 4},
    };
    int64_t total = 0;
    for (const wheel_step& s : steps) {
        for (int16_t d : s.deltas) {
            Wheel(d);
            total += d;
        }
        Step(1.0);
        EXPECT_EQ(record.wheel_notches, s.notches);
    }
    // The total keeps the raw units, 480 after the whole table, while the notches count full
    // clicks.
    EXPECT_EQ(record.wheel_total, total);

    // An update without a new poll does not count the same movement again.
    Wheel(120);
    Step(1.0);
    // Step has already polled and updated once, which took the count to 5. This second update sees
    // the same poll and must leave it there.
    record.update();
    EXPECT_EQ(record.wheel_notches, 5);
}

TEST_F(DirectionRecordTest, WheelOffOrWithoutAWheelCountsNothing) {
    input_info::wheel_enable = 0;
    Wheel(120);
    Step(1.0);
    EXPECT_EQ(record.wheel_notches, 0);
    EXPECT_EQ(record.wheel_total, 0);

    // The switch goes back on so that the mouse is what stops the count this time. Start runs
    // again after the fake mouse is changed, to set the mouse device anew.
    input_info::wheel_enable = 1;
    fake_.state().mouse = {3, false, false};
    Start();
    Wheel(120);
    Step(2.0);
    EXPECT_EQ(record.wheel_notches, 0);
}

TEST_F(DirectionRecordTest, CursorMovesRaiseTheChangeCount) {
    shell_.cursor_x = 10.0f;
    shell_.cursor_y = 20.0f;
    shell_.cursor_inside = true;
    // The count is compared with its starting value. The cursor begins as NaN, so the first real
    // position already counts as a change.
    const int32_t changes = record.cursor_changes;
    Step(1.0);
    // The record adds half a unit to each shell coordinate, so 10 becomes 10.5.
    EXPECT_FLOAT_EQ(record.cursor.x, 10.5f);
    EXPECT_FLOAT_EQ(record.cursor.y, 20.5f);
    EXPECT_TRUE(record.cursor.inside);
    EXPECT_EQ(record.cursor_changes, changes + 1);

    Step(1.1);  // standing still
    EXPECT_EQ(record.cursor_changes, changes + 1);

    // Position and inside flag change together here, and the update counts them as one change.
    shell_.cursor_x = 11.0f;
    shell_.cursor_inside = false;
    Step(1.2);
    EXPECT_FLOAT_EQ(record.cursor.x, 11.5f);
    EXPECT_FALSE(record.cursor.inside);
    EXPECT_EQ(record.cursor_changes, changes + 2);
}

TEST_F(DirectionRecordTest, UpdateCountersSkipZero) {
    const int32_t starts = record.update_starts, ends = record.update_ends;
    Step(1.0);
    EXPECT_EQ(record.update_starts, starts + 1);
    EXPECT_EQ(record.update_ends, ends + 1);
    // From -1 the next step would give 0, which the counters pass over, so both must land on 1.
    record.update_starts = -1;
    record.update_ends = -1;
    Step(1.1);
    EXPECT_EQ(record.update_starts, 1);
    EXPECT_EQ(record.update_ends, 1);
}

TEST_F(DirectionRecordTest, WithoutAnInputObjectNothingIsHeld) {
    fake_.set_key(dik::kUp, true);
    Step(1.0);
    ASSERT_EQ(record.keys.dir8, 0);
    quenlow::app::input_devices_t::Release();
    // Step would poll through the released object, so the clock and the update are driven by hand.
    // The Up key is still down in the fake system; the record must clear its trackers all the
    // same.
    now = 1.1;
    record.update();
    EXPECT_EQ(record.keys.source, input_info::kSourceNone);
    EXPECT_EQ(record.combined.source, input_info::kSourceNone);
    EXPECT_EQ(record.trigger_state, -1);
}

}  // namespace input_direction_test
