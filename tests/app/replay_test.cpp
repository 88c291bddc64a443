// The replay script: what a script says reaches the keyboard on the frames it names,
// and faulty scripts are refused with the line that is wrong.
#include "app/replay.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <string>

#include "olib/time_utils.h"
#include "platform/input/fake_input.h"

namespace quenlow::app {
namespace replay_test {

TEST(ReplayScript, ParsesKeysShotsSeedAndEnd) {
    replay_script_t script;
    std::string error;
    ASSERT_TRUE(
        ParseReplay("# a walk\nseed 42\nnodraw\n10 press right 3\n5 down z\n  \n7 up z  # release\n"
                    "20 shot first.png\n30 end\n",
                    &script, &error))
        << error;
    EXPECT_EQ(script.seed, 42u);
    EXPECT_FALSE(script.draw);
    // In frame order; a press is a down and an up `n` frames later.
    ASSERT_EQ(script.keys.size(), 4u);
    const std::array<replay_script_t::key_t, 4> expected{
        {{5, 0x2C, true}, {7, 0x2C, false}, {10, 0xCD, true}, {13, 0xCD, false}}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(script.keys[i].frame, expected[i].frame) << i;
        EXPECT_EQ(script.keys[i].code, expected[i].code) << i;
        EXPECT_EQ(script.keys[i].down, expected[i].down) << i;
    }
    ASSERT_EQ(script.shots.size(), 1u);
    EXPECT_EQ(script.shots[0].frame, 20u);
    EXPECT_EQ(script.shots[0].name, "first.png");
    EXPECT_EQ(script.end_frame, 30u);
}

TEST(ReplayScript, KeyMessagesAreEventsOfTheirVirtualKey) {
    replay_script_t script;
    std::string error;
    ASSERT_TRUE(ParseReplay("5 vkey down\n6 vkey return\n7 vkey 0x21\n8 command 41020\n", &script, &error))
        << error;
    ASSERT_EQ(script.events.size(), 4u);
    const uint32_t keys[] = {40, 13, 0x21};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(script.events[i].key) << i;
        EXPECT_EQ(script.events[i].value, keys[i]) << i;
    }
    EXPECT_FALSE(script.events[3].key);
    EXPECT_TRUE(script.events[3].command);
}

TEST(ReplayScript, KeyNames) {
    const std::array<std::pair<const char*, int>, 9> cases{{{"up", 0xC8},
                                                            {"return", 0x1C},
                                                            {"a", 0x1E},
                                                            {"m", 0x32},
                                                            {"1", 0x02},
                                                            {"0", 0x0B},
                                                            {"f1", 0x3B},
                                                            {"0x9c", 0x9C},
                                                            {"nosuchkey", -1}}};
    for (const auto& [name, code] : cases) {
        const auto got = ReplayKeyCode(name);
        if (code < 0) {
            EXPECT_FALSE(got.has_value()) << name;
        } else {
            ASSERT_TRUE(got.has_value()) << name;
            EXPECT_EQ(*got, code) << name;
        }
    }
}

TEST(ReplayScript, RefusesFaultyLinesNamingThem) {
    const std::array<std::pair<const char*, const char*>, 11> cases{{
        {"0 down z", "line 1:"},
        {"\n5 jump", "line 2:"},
        {"5 down nokey", "unknown key"},
        {"5 press z 0", "at least one frame"},
        {"4294967295 press z 2", "after the last frame"},
        {"5 shot ../out.png", "plain file name"},
        {"5 shot a/b.png", "plain file name"},
        {"seed x", "seed"},
        {"5 vkey", "virtual key"},
        {"5 vkey 0", "virtual key"},
        {"5 vkey nokey", "virtual key"},
    }};
    for (const auto& [text, what] : cases) {
        replay_script_t script;
        script.end_frame = 99;
        std::string error;
        EXPECT_FALSE(ParseReplay(text, &script, &error)) << text;
        EXPECT_NE(error.find(what), std::string::npos) << text << " -> " << error;
        EXPECT_EQ(script.end_frame, 99u) << "a refused script leaves the output alone";
    }
}

TEST(ReplayClock, TheGameClockMovesByTheFixedStepOnceAFrameAndGoesOnAfterTheEnd) {
    const std::string path = ::testing::TempDir() + "replay_clock.txt";
    {
        std::ofstream out(path);
        out << "seed 3\n5 end\n";
    }
    setenv("QUENLOW_REPLAY", path.c_str(), 1);
    ASSERT_TRUE(StartReplayFromEnvironment());
    unsetenv("QUENLOW_REPLAY");
    const double start = GetTimeSeconds();
    EXPECT_EQ(GetTimeSeconds(), start) << "no frame, no time: however long the machine takes";
    ReplayAdvanceClock();
    ReplayAdvanceClock();
    EXPECT_DOUBLE_EQ(GetTimeSeconds(), start + 2 * kReplayStep);
    const double at_end = GetTimeSeconds();
    StopReplay();
    EXPECT_GE(GetTimeSeconds(), at_end);
    ReplayAdvanceClock();  // no replay any more: nothing jumps
    EXPECT_LT(GetTimeSeconds(), at_end + kReplayStep);
}

}  // namespace replay_test
}  // namespace quenlow::app
