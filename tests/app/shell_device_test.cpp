// The shell with a real window and device (offscreen): frames, pause and
// minimising, the screen-mode switch and its failure, the process pass.
#include <gtest/gtest.h>

#include "app/frame.h"
#include "app/main_window.h"
#include "app/presentation.h"
#include "app/settings.h"
#include "app/shell_services_impl.h"
#include "app/shell_state.h"
#include "app/version_info.h"
#include "app/window_placement.h"
#include "engine/process.h"
#include "graphics/d3d_app.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "platform/window/dialogs.h"
#include "platform/window/message_queue.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "tests/support/sandbox.h"

namespace {

using namespace quenlow::app;
namespace pw = platform::window;

class CountingProcess : public CProcess {
public:
    explicit CountingProcess(std::string name) : CProcess(std::move(name)) {}
    int32_t Update(double step) override {
        steps.push_back(step);
        if (push_on_update && !pushed) pushed = std::make_unique<CountingProcess>("Camp");
        return 1;
    }
    std::vector<double> steps;
    bool push_on_update = false;
    std::unique_ptr<CountingProcess> pushed;
};

class ShellDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallVersionInfo();
        InstallFileIdTables();
        ResetLogPathForTests();
        settings::ResetSettingsToDefaults();
        g_shell = ShellState{};
        lastFrameTime = 0.0;
        pw::ResetMessageQueue();
        pw::SetDialogAnswerHook([](const pw::DialogRequest& r) { return r.default_result; });
        ASSERT_TRUE(pw::StartWindowing());
        InstallShellServices();
        g_d3d_app = D3DApplication::Create();
        ASSERT_TRUE(g_d3d_app);
        PrepareScreenSettings();
        g_main_window = CreateMainWindow();
        ASSERT_NE(g_main_window, nullptr);
        ApplyWindowMode(g_present_template.windowed ? 0 : 1);
        ASSERT_TRUE(d3d::Succeeded(g_d3d_app->SetDevice(&g_present_template, d3d::DeviceType::Hal,
                                                        pw::NativeWindow(g_main_window))));
        ComputeLetterbox(g_d3d_app->present.back_buffer_width, g_d3d_app->present.back_buffer_height);
        g_shell.deviceReady = true;
        g_shell.loopStarted = true;
        pw::ValidateWindow(g_main_window);
    }
    void TearDown() override {
        g_d3d_app.reset();
        pw::DestroyWindow(g_main_window);
        g_main_window = nullptr;
        ReleaseMainWindowClass();
        RemoveShellServices();
        pw::StopWindowing();
        pw::SetDialogAnswerHook({});
        g_shell = ShellState{};
        settings::ResetSettingsToDefaults();
        ResetLogPathForTests();
    }
    std::vector<pw::Message> Drain() {
        std::vector<pw::Message> out;
        pw::Message m;
        while (pw::PeekMessage(&m, true)) {
            if (m.message == pw::kWmPaint) {
                pw::ValidateWindow(m.window);
                continue;
            }
            out.push_back(m);
        }
        return out;
    }

    testing_support::Sandbox sandbox_;
};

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

TEST_F(ShellDeviceTest, SkipDrawEndsTheFrameAfterTheUpdates) {
    CountingProcess script("Script");
    g_shell.skipDraw = 1;
    const uint32_t frames = frameCounter, draws = drawCounter;
    RunFrameGuarded(true);
    EXPECT_EQ(frameCounter - frames, 1u);
    EXPECT_EQ(drawCounter, draws);
    EXPECT_EQ(g_shell.skipDraw, 0);
}

TEST_F(ShellDeviceTest, TheScreenModeSwitchesBothWays) {
    ASSERT_TRUE(g_shell.windowed);
    ASSERT_TRUE(ToggleScreenMode(1));
    EXPECT_FALSE(g_shell.windowed);
    EXPECT_EQ(g_d3d_app->present.windowed, 0);
    EXPECT_EQ(pw::GetMenu(g_main_window), nullptr);
    EXPECT_NE(pw::GetExStyle(g_main_window) & pw::kWsExTopmost, 0u);
    // The input devices are reacquired a little later.
    bool reacquire = false;
    for (const pw::Message& m : Drain()) reacquire |= m.message == kMsgReacquireInput;
    EXPECT_EQ(reacquire, false);  // no input object in this test

    SwitchScreenMode();
    EXPECT_TRUE(g_shell.windowed);
    EXPECT_EQ(g_d3d_app->present.windowed, 1);
    EXPECT_EQ(pw::GetMenu(g_main_window), MenuBar());
    EXPECT_EQ(g_shell.modeRequest, 0);
}

TEST_F(ShellDeviceTest, ALostDeviceRefusesTheSwitchAndSkipsFrames) {
    CountingProcess script("Script");
    g_d3d_app->device->LoseForTesting();
    EXPECT_FALSE(ToggleScreenMode(1));
    EXPECT_TRUE(g_shell.windowed);
    const uint32_t frames = frameCounter;
    RunFrameGuarded(true);
    EXPECT_EQ(frameCounter, frames);
    // Once it can be reset, the next frame resets it in the current mode and goes on.
    g_d3d_app->device->RegainForTesting();
    RunFrameGuarded(true);
    EXPECT_EQ(frameCounter - frames, 1u);
    EXPECT_EQ(g_d3d_app->device->TestCooperativeLevel(), d3d::kOk);
}

TEST_F(ShellDeviceTest, AFailedSwitchIsRetriedInTheOtherModeAndReported) {
    // The previous frame's switch to full screen failed.
    g_shell.modeRequest = 1;
    RunFrameGuarded(true);
    EXPECT_EQ(g_shell.modeRequest, 0);
    EXPECT_TRUE(g_shell.windowed);
    std::vector<pw::Message> reports;
    for (const pw::Message& m : Drain())
        if (m.message == kMsgModeSwitchFailed) reports.push_back(m);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].lparam, 0);  // the dialog tells of the full-screen switch
    // Its "quit" answer ends the game.
    pw::SetDialogAnswerHook([](const pw::DialogRequest& r) {
        EXPECT_EQ(r.resource, 112);
        EXPECT_NE(r.text.find("フルスクリーンモードへの切り替えに失敗しました。"), std::string::npos);
        return pw::kIdNo;
    });
    pw::DispatchMessage(reports[0]);
    bool quits = false;
    for (const pw::Message& m : Drain()) quits |= m.message == kMsgQuitNow;
    EXPECT_TRUE(quits);
}

TEST_F(ShellDeviceTest, TheLetterboxCentresTheDesignArea) {
    ComputeLetterbox(1920, 1200);
    EXPECT_DOUBLE_EQ(g_ui_scale, 1.5);
    EXPECT_EQ(g_letterbox.left, 0);
    EXPECT_EQ(g_letterbox.top, 60);
    EXPECT_EQ(g_letterbox.right, 1920);
    EXPECT_EQ(g_letterbox.bottom, 1140);
    ComputeLetterbox(1000, 720);
    EXPECT_EQ(g_letterbox.left, 0);
    EXPECT_EQ(g_letterbox.right, 1000);
    EXPECT_EQ(g_letterbox.top, (720 - 562) / 2);
}

}  // namespace
