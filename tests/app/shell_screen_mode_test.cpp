// The shell's screen-mode switch with a real window and device (offscreen): both ways,
// on a lost device, its failure and a refused reset, the letterbox, a failed present.
#include "app/frame.h"
#include "app/main_window.h"
#include "app/window_placement.h"
#include "platform/window/overlay/dialogs.h"
#include "platform/window/window_internal.h"
#include "tests/app/shell_device_fixture.h"
#include "tests/graphics/d3d/device_probe.h"
#include "tests/support/log_capture.h"

namespace shell_device_test {

TEST_F(ShellDeviceTest, TheScreenModeSwitchesBothWays) {
    ASSERT_TRUE(g_shell.windowed);
    ASSERT_TRUE(ToggleScreenMode(1));
    EXPECT_FALSE(g_shell.windowed);
    EXPECT_EQ(g_d3d_app->present.windowed, 0);
    EXPECT_EQ(pw::GetMenu(g_main_window), nullptr);
    EXPECT_NE(g_main_window->ex_style & pw::kWsExTopmost, 0u);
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
    d3d::LoseDevice(*g_d3d_app->device);
    EXPECT_FALSE(ToggleScreenMode(1));
    EXPECT_TRUE(g_shell.windowed);
    const uint32_t frames = frameCounter;
    RunFrameGuarded(true);
    EXPECT_EQ(frameCounter, frames);
    // Once it can be reset, the next frame resets it in the current mode and goes on.
    d3d::RegainDevice(*g_d3d_app->device);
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

// A switch whose reset the device refuses: the game is back in a window at the next
// frame with one line in the log and the notice posted once; refused in both modes
// too, the frames stop trying (nothing fills the log) until a switch asked for anew
// succeeds. Never a frame after frame of resets.
TEST_F(ShellDeviceTest, ARefusedResetLeavesTheGameWindowedWithOneLineAndOneNotice) {
    CountingProcess script("Script");
    const struct {
        int refused;
        size_t reset_lines;
        bool draws;
    } cases[] = {
        {1, 1, true},      // the full-screen mode alone is refused
        {1000, 2, false},  // every reset is refused
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        Drain();
        testing_support::LogCapture log;
        d3d::FailResets(*g_d3d_app->device, c.refused);
        SwitchScreenMode();
        const uint32_t drawn = drawCounter;
        for (int i = 0; i < 30; ++i) RunFrameGuarded(true);
        EXPECT_TRUE(g_shell.windowed);
        EXPECT_EQ(g_present_template.windowed, 1);
        EXPECT_EQ(g_shell.modeRequest, 0);
        EXPECT_EQ(log.count("D3DApplication::Reset: "), c.reset_lines) << log.text();
        EXPECT_EQ(log.count("CheckDevice: "), c.draws ? 0u : 1u);
        EXPECT_FALSE(log.contains("Present")) << log.text();
        std::vector<pw::Message> notices;
        for (const pw::Message& m : Drain())
            if (m.message == kMsgModeSwitchFailed) notices.push_back(m);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].lparam, 0);  // it tells of the full-screen switch
        EXPECT_EQ(drawCounter != drawn, c.draws);
        EXPECT_EQ(g_d3d_app->device->TestCooperativeLevel() == d3d::kOk, c.draws);

        // The notice's "resume" keeps the game going; once the device can be reset,
        // the switch asked for again succeeds and the frames draw.
        pw::SetDialogAnswerHook([](const pw::DialogRequest&) { return 1; });
        pw::DispatchMessage(notices[0]);
        d3d::FailResets(*g_d3d_app->device, 0);
        if (!c.draws) {
            ASSERT_TRUE(ToggleScreenMode(0));
            const uint32_t before = drawCounter;
            RunFrameGuarded(true);
            EXPECT_EQ(drawCounter - before, 1u);
        }
        EXPECT_EQ(g_d3d_app->device->TestCooperativeLevel(), d3d::kOk);
        EXPECT_EQ(g_shell.modeRequest, 0);
    }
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

TEST_F(ShellDeviceTest, AnInternalDriverErrorOnPresentResetsTheDevice) {
    int resets = 0;
    ASSERT_TRUE(g_d3d_app->AddResetCallback([](int, int, uintptr_t user) { ++*reinterpret_cast<int*>(user); },
                                            reinterpret_cast<uintptr_t>(&resets)));
    testing_support::LogCapture log;
    constexpr uint32_t kDriverInternalError = 0x88760827u;
    HandlePresentResult(kDriverInternalError);
    EXPECT_GT(resets, 0);
    EXPECT_TRUE(log.contains("D3DApplication::Present: "));
    EXPECT_FALSE(log.contains("D3D_Present"));
    EXPECT_EQ(g_d3d_app->device->TestCooperativeLevel(), d3d::kOk);

    resets = 0;
    log.clear();
    HandlePresentResult(E_FAIL);
    EXPECT_EQ(resets, 0);
    EXPECT_TRUE(log.contains("D3DApplication::Present: "));
    EXPECT_TRUE(log.contains("D3D_Present "));
    log.clear();
    HandlePresentResult(S_OK);
    EXPECT_EQ(log.text(), "");
}

}  // namespace shell_device_test
