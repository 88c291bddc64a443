// The replay script: what a script says reaches the keyboard on the frames it names,
// and faulty scripts are refused with the line that is wrong.
#include "app/replay.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/sound_link.h"
#include "engine/process.h"
#include "olib/log.h"
#include "olib/time_utils.h"
#include "platform/input/fake_input.h"
#include "platform/window/keys.h"
#include "platform/window/windowing.h"
#include "scenario/scene_services.h"
#include "sound/direct_sound.h"
#include "sound/ds_sound.h"
#include "tests/support/injected_keys.h"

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
    const std::array<std::pair<const char*, const char*>, 18> cases{{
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
        {"stage", "stage takes"},
        {"wait", "wait takes"},
        {"wait 0 process Camp", "at least one frame"},
        {"wait 10 process", "wait takes"},
        {"wait process Camp Title", "one name"},
        {"5 draw", "on or off"},
        {"5 draw yes", "on or off"},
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

TEST(ReplayScript, LinesAfterAWaitCountFromTheFrameItIsMetOn) {
    replay_script_t script;
    std::string error;
    ASSERT_TRUE(
        ParseReplay("3 press a\nstage camp\nwait 90 process Camp\n2 press b 4\n1 shot c.png\n"
                    "wait log the  door opened\n5 end\n",
                    &script, &error))
        << error;
    ASSERT_EQ(script.waits.size(), 2u);
    EXPECT_TRUE(script.waits[0].process);
    EXPECT_EQ(script.waits[0].what, "Camp");
    EXPECT_EQ(script.waits[0].stage, "camp");
    EXPECT_EQ(script.waits[0].within, 90u);
    EXPECT_FALSE(script.waits[1].process);
    EXPECT_EQ(script.waits[1].what, "the door opened") << "words joined by one space";
    EXPECT_EQ(script.waits[1].within, 3600u);
    ASSERT_EQ(script.keys.size(), 4u);
    EXPECT_EQ(script.keys[2].segment, 1u);
    EXPECT_EQ(script.keys[2].frame, 2u);
    EXPECT_EQ(script.shots[0].segment, 1u);
    EXPECT_EQ(script.end_segment, 2u);
    // A wait starts after the last line before it, the releases included.
    EXPECT_EQ(script.segment_last, (std::vector<uint32_t>{5, 6, 5}));
}

// Runs a script from its text with the results going to the test's temporary folder.
class ReplayWaits : public ::testing::Test {
protected:
    void Start(const std::string& text) {
        const std::string path = ::testing::TempDir() + "replay_waits.txt";
        std::ofstream(path) << text;
        setenv("QUENLOW_REPLAY", path.c_str(), 1);
        setenv("QUENLOW_REPLAY_OUT", ::testing::TempDir().c_str(), 1);
        ASSERT_TRUE(StartReplayFromEnvironment());
        unsetenv("QUENLOW_REPLAY");
        unsetenv("QUENLOW_REPLAY_OUT");
        for (int flag : {3, 4, 5}) systemFlags[flag] = false;
    }
    void TearDown() override { StopReplay(); }
    // The frame's input and its draw; true when the replay asks to close.
    bool Frame(uint32_t frame) {
        ReplayBeforePoll(frame);
        return ReplayAfterDraw(nullptr, frame);
    }
};

TEST_F(ReplayWaits, TheLinesAfterAWaitPlayFromTheFrameItIsMet) {
    Start(
        "2 flag 3 1\nstage camp\nwait 10 process Camp\n3 flag 4 1\nstage door\n"
        "wait 20 log the door opened\n2 flag 5 1\n4 end\n");
    std::unique_ptr<CProcess> camp;
    for (uint32_t frame = 1; frame <= 10; ++frame) {
        if (frame == 5) camp = std::make_unique<CProcess>("Camp");
        // Written while the camp's lines still play: it counts for the next wait.
        if (frame == 6) WriteLogLine("the door opened at last");
        EXPECT_FALSE(Frame(frame)) << frame;
        EXPECT_EQ(systemFlags[3], frame >= 2) << frame;
        EXPECT_EQ(systemFlags[4], frame >= 7) << frame << ": the camp was on top at frame 5";
        EXPECT_EQ(systemFlags[5], frame >= 9) << frame << ": the log wait starts after frame 7";
    }
    EXPECT_TRUE(Frame(11)) << "the end, four frames after the log wait was met";
    EXPECT_FALSE(ReplayFailed());
}

// A long replay draws only where its pictures need it: "draw" lines switch the
// frames' drawing from their frame on, counted from the wait before them like keys.
TEST_F(ReplayWaits, DrawLinesSwitchDrawingFromTheirFrameOn) {
    Start("nodraw\n3 draw on\nwait 10 log the door opened\n2 draw off\n");
    std::vector<bool> drawn;
    for (uint32_t frame = 1; frame <= 8; ++frame) {
        if (frame == 5) WriteLogLine("the door opened");
        ReplayBeforePoll(frame);
        drawn.push_back(ReplayDraws());
        ReplayAfterDraw(nullptr, frame);
    }
    // Off from the start, on at 3; the wait is met at frame 5 (its frame 1), off two frames later.
    EXPECT_EQ(drawn, (std::vector<bool>{false, false, true, true, true, false, false, false}));
}

// A replay's input is its script's alone: the real keyboard's held keys read as not
// held until the replay ends.
TEST_F(ReplayWaits, TheRealKeyboardsHeldKeysAreNotHeardDuringAReplay) {
    namespace pw = platform::window;
    constexpr uint16_t kShift = 0x10;
    ASSERT_TRUE(pw::StartWindowing());
    SDL_SetModState(KMOD_LSHIFT);  // the keyboard holds Shift
    EXPECT_TRUE(pw::IsKeyHeld(kShift));
    Start("5 end\n");
    EXPECT_FALSE(pw::IsKeyHeld(kShift));
    StopReplay();
    EXPECT_TRUE(pw::IsKeyHeld(kShift));
    SDL_SetModState(KMOD_NONE);
    pw::StopWindowing();
}

// The script's own keys are held keys too (a screen that asks whether Control is
// held hears the script's), a key with two scan codes held while either is; at the
// end of the replay the keyboard's state counts again.
TEST_F(ReplayWaits, TheScriptsKeysAreHeldKeys) {
    namespace pw = platform::window;
    constexpr uint16_t kControl = 0x11, kShift = 0x10, kEscape = 0x1B;
    Start(
        "1 down control\n2 press escape\n2 down shift\n3 down 0x36\n4 up shift\n5 up 0x36\n"
        "6 up control\n");
    struct held_t {
        bool control, escape, shift;
    };
    const std::vector<std::pair<uint32_t, held_t>> frames = {
        {1, {true, false, false}}, {2, {true, true, true}},   {3, {true, true, true}},
        {4, {true, false, true}},  {5, {true, false, false}}, {6, {false, false, false}}};
    for (const auto& [frame, held] : frames) {
        EXPECT_FALSE(Frame(frame));
        EXPECT_EQ(pw::IsKeyHeld(kControl), held.control) << frame;
        EXPECT_EQ(pw::IsKeyHeld(kEscape), held.escape) << frame;
        EXPECT_EQ(pw::IsKeyHeld(kShift), held.shift) << frame;
    }
    StopReplay();
    pw::InjectKeyHeld('A', true);  // a test's own state is not the replay's to clear
    Start("1 down control\n");
    EXPECT_FALSE(Frame(1));
    StopReplay();
    EXPECT_TRUE(pw::IsKeyHeld('A'));
    EXPECT_FALSE(pw::IsKeyHeld(kControl)) << "the replay's Control is let go with it";
    testing_support::ClearInjectedKeys();
}

// A replay's sounds play by its clock, a frame's worth a frame, however fast the
// frames come: what has finished playing is the same on any machine.
TEST_F(ReplayWaits, TheSoundsPlayByTheReplaysClock) {
    Start("nodraw\n");
    StartSoundDevice();
    platform::sound::WaveFormat format;
    format.format_tag = platform::sound::kFormatPcm;
    format.channels = 2;
    format.samples_per_sec = 44100;
    format.avg_bytes_per_sec = 44100 * 4;
    format.block_align = 4;
    format.bits_per_sample = 16;
    std::shared_ptr<DSSound> sound;
    ASSERT_EQ(DirectSound::CreateBuffer(&sound, 0, format, nullptr, 2 * 44100 * 4), 0u);
    sound->Play(0);
    for (int frame = 0; frame < 30; ++frame) ReplayAdvanceClock();
    uint32_t at = 0;
    sound->GetPlayPosition(&at);
    EXPECT_EQ(at, 44100u * 4 / 2) << "half a second after thirty frames";
    sound->Release();
    sound.reset();
    StopSoundDevice();
}

TEST_F(ReplayWaits, AWaitNotMetInTimeStopsTheReplayNamingTheFrameStageAndTopProcess) {
    Start("stage camp\nwait 5 process Camp\n1 flag 3 1\n");
    CProcess battle("Battle");
    ::testing::internal::CaptureStderr();
    for (uint32_t frame = 1; frame <= 5; ++frame) EXPECT_FALSE(Frame(frame)) << frame;
    EXPECT_FALSE(ReplayFailed());
    EXPECT_TRUE(Frame(6)) << "the window is asked to close once";
    EXPECT_FALSE(Frame(7));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ReplayFailed());
    EXPECT_FALSE(systemFlags[3]);
    for (const char* part : {"frame 6", "stage \"camp\" not reached", "the process \"Camp\" on top",
                             "the process on top is \"Battle\""})
        EXPECT_NE(said.find(part), std::string::npos) << part << " in: " << said;
}

TEST_F(ReplayWaits, AKeyThatWouldReachAnotherProcessStopsTheReplay) {
    Start("stage camp\nwait process Camp\n1 press a\n3 press b\n");
    auto camp = std::make_unique<CProcess>("Camp");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(Frame(1));
    EXPECT_FALSE(ReplayFailed()) << "the camp is on top for the first key";
    camp.reset();
    CProcess battle("Battle");
    EXPECT_FALSE(Frame(2));
    EXPECT_TRUE(Frame(3)) << "stopped: the window is asked to close";
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ReplayFailed());
    EXPECT_NE(said.find("frame 3: stage \"camp\": a key meant for the process \"Camp\"; the process on top "
                        "is \"Battle\""),
              std::string::npos)
        << said;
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
