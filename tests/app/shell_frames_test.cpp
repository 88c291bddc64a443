// The shell's frames with a real window and device (offscreen): loop and paint frames,
// pause and minimising, a new top process, the frame skip, and a replay's frames.
#include <cstdlib>

#include "app/frame.h"
#include "app/main_window.h"
#include "app/replay.h"
#include "menu/widgets.h"
#include "olib/time_utils.h"
#include "olib/timer_callbacks.h"
#include "platform/input/key_codes.h"
#include "tests/app/shell_device_fixture.h"
#include "tests/menu/fake_input.h"

namespace shell_device_test {

TEST_F(ShellDeviceTest, LoopFramesUpdateAndDrawWhilePaintFramesAdvanceNothing) {
    CountingProcess script("Script");
    const uint32_t frames = frameCounter, draws = drawCounter;
    RunFrameGuarded(true);
    RunFrameGuarded(true);
    RunFrameGuarded(false);
    EXPECT_EQ(frameCounter - frames, 3u);
    EXPECT_EQ(drawCounter - draws, 3u);
    ASSERT_EQ(script.steps.size(), 3u);
    EXPECT_GT(script.steps[0], 0.0);  // a loop frame never advances by exactly 0
    EXPECT_GE(script.steps[1], kMinFrameStep);
    EXPECT_LE(script.steps[1], kMaxFrameStep);
    EXPECT_EQ(script.steps[2], 0.0);
}

TEST_F(ShellDeviceTest, APausedGameUpdatesWithZeroAndAMinimisedWindowRunsNoFrame) {
    CountingProcess script("Script");
    g_shell.paused = 1;
    RunFrameGuarded(true);
    ASSERT_EQ(script.steps.size(), 1u);
    EXPECT_EQ(script.steps[0], 0.0);
    // A single step: one frame of 1/30 s, then paused again.
    g_shell.paused = 0;
    g_shell.singleStep = 1;
    RunFrameGuarded(true);
    ASSERT_EQ(script.steps.size(), 2u);
    EXPECT_DOUBLE_EQ(script.steps[1], kSingleStep);
    EXPECT_EQ(g_shell.paused, 1);
    EXPECT_EQ(g_shell.singleStep, 0);

    g_shell.paused = 0;
    pw::ShowWindow(g_main_window, pw::kSwShowMinimized);
    const uint32_t frames = frameCounter;
    RunFrameGuarded(true);
    EXPECT_EQ(frameCounter, frames);
    EXPECT_EQ(script.steps.size(), 2u);
}

TEST_F(ShellDeviceTest, ANewTopUpdatesAgainWithZeroAndFrameAgainRunsTwice) {
    CountingProcess script("Script");
    script.push_on_update = true;
    RunFrameGuarded(true);
    ASSERT_TRUE(script.pushed);
    ASSERT_EQ(script.pushed->steps.size(), 1u);
    EXPECT_EQ(script.pushed->steps[0], 0.0);

    const uint32_t frames = frameCounter;
    g_shell.frameAgain = 1;
    RunFrameGuarded(true);
    EXPECT_EQ(frameCounter - frames, 2u);
    EXPECT_EQ(g_shell.frameAgain, 0);
}

// A script's request for frames that start with a fresh clock reaches the shell through
// its services and raises the count to at least what was asked.
TEST_F(ShellDeviceTest, TheServicesRaiseTheFramesThatStartWithAFreshClock) {
    ASSERT_NE(shell_services, nullptr);
    shell_services->RaiseForcedFrames(2);
    EXPECT_EQ(g_shell.forcedFrames, 2);
    g_shell.forcedFrames = 5;
    shell_services->RaiseForcedFrames(2);
    EXPECT_EQ(g_shell.forcedFrames, 5);
}

TEST_F(ShellDeviceTest, TheServicesSetTheFrameSkipHalvesApart) {
    ASSERT_NE(shell_services, nullptr);
    shell_services->SetFrameSkip(1, 1);
    EXPECT_EQ(g_shell.skipDraw, 1);
    EXPECT_EQ(g_shell.frameAgain, 1);
    EXPECT_EQ(shell_services->FrameSkip(), 1);
    shell_services->SetFrameSkip(0, -1);
    EXPECT_EQ(g_shell.skipDraw, 0);
    EXPECT_EQ(g_shell.frameAgain, 1);
    g_shell.frameAgain = 0;
}

TEST_F(ShellDeviceTest, SkipDrawEndsTheFrameAfterTheUpdates) {
    CountingProcess script("Script");
    g_shell.skipDraw = 1;
    const uint32_t frames = frameCounter, draws = drawCounter;
    RunFrameGuarded(true);
    EXPECT_EQ(frameCounter - frames, 1u);
    EXPECT_EQ(drawCounter, draws);
    EXPECT_EQ(g_shell.skipDraw, 0);
}

// A widget that counts the key presses it is offered.
class PressCounter : public menu2::CWidget {
public:
    void Draw(bool) override {}
    uint32_t Input(const menu2::input_event_t& e, uint32_t) override {
        if (e.id != menu2::kInputPointerMove && (e.flags & menu2::kEventPressed)) ++presses;
        return 0;
    }
    int presses = 0;
};

// Starts a replay that draws nothing and has no lines of its own.
void StartBareReplay() {
    const std::string path = ::testing::TempDir() + "shell_nodraw_replay.txt";
    std::ofstream(path) << "nodraw\n";
    setenv("QUENLOW_REPLAY", path.c_str(), 1);
    ASSERT_TRUE(StartReplayFromEnvironment());
    unsetenv("QUENLOW_REPLAY");
}

// A replay that draws no pictures still answers the menus it opens: a menu made while
// drawing is off hears the keys.
TEST_F(ShellDeviceTest, AMenuHearsKeysWhileAReplayDrawsNothing) {
    StartBareReplay();
    menu_test::FakeInput input;
    const auto menu = std::make_shared<PressCounter>();
    RunFrameGuarded(true);
    input.Key(platform::input::dik::kReturn, true);
    RunFrameGuarded(true);
    StopReplay();
    EXPECT_EQ(menu->presses, 1);
}

// During a replay the timed callbacks (and the sound timers beside them) run once a
// frame by the replay's clock, not by how fast the frames come.
TEST_F(ShellDeviceTest, DuringAReplayTheTimersRunOnceAFrame) {
    StartBareReplay();
    int runs = 0;
    const uint32_t id =
        RegisterTimerCallback([](uint32_t, void* count) { ++*static_cast<int*>(count); }, &runs);
    for (int frame = 0; frame < 3; ++frame) RunFrameGuarded(true);
    StopReplay();
    UnregisterTimerCallback(id);
    EXPECT_EQ(runs, 3);
}

// A paint message during a replay adds no frame: the script's frame numbers and the
// clock stay the loop's, however often the system asks for a picture.
TEST_F(ShellDeviceTest, DuringAReplayAPaintAddsNoFrame) {
    StartBareReplay();
    CountingProcess script("Script");
    RunFrameGuarded(true);
    const uint32_t frames = frameCounter;
    const double clock = GetTimeSeconds();
    RunFrameGuarded(false);
    EXPECT_EQ(frameCounter, frames);
    EXPECT_EQ(GetTimeSeconds(), clock);
    EXPECT_EQ(script.steps.size(), 1u);
    StopReplay();
}

}  // namespace shell_device_test
