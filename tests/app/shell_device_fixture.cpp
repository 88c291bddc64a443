/*
 * Builds the whole shell anew for each test and takes it apart afterwards. SetUp resets the shared
 * globals, then makes the window, the device on it and the overlay, each needing the one before;
 * TearDown undoes these in reverse and resets the globals again.
 */
#include "tests/app/shell_device_fixture.h"

#include "app/frame.h"
#include "app/presentation.h"
#include "app/settings.h"
#include "app/shell_services_impl.h"
#include "app/version_info.h"
#include "app/window_placement.h"
#include "engine/script/text_input_request.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "platform/window/overlay/dialogs.h"
#include "platform/window/windowing.h"

namespace shell_device_test {

void ShellDeviceTest::SetUp() {
    InstallVersionInfo();
    InstallFileIdTables();
    ResetLogPathForTests();
    settings::ResetSettingsToDefaults();
    g_shell = ShellState{};
    lastFrameTime = 0.0;
    pw::ResetMessageQueue();
    // Answers each dialog at once with its default, so no test blocks; tests of drawn dialogs
    // clear this hook.
    pw::SetDialogAnswerHook([](const pw::DialogRequest& r) { return r.default_result; });
    // A failed ASSERT returns from SetUp: GoogleTest skips the test body but still runs TearDown.
    ASSERT_TRUE(pw::StartWindowing());
    InstallShellServices();
    g_d3d_app = D3DApplication::Create();
    ASSERT_TRUE(g_d3d_app);
    PrepareScreenSettings();
    g_main_window = CreateMainWindow();
    ASSERT_NE(g_main_window, nullptr);
    ApplyWindowMode(g_present_template.windowed ? 0 : 1);
    ASSERT_TRUE(d3d::Succeeded(
        g_d3d_app->SetDevice(&g_present_template, d3d::DeviceType::Hal, pw::NativeWindow(g_main_window))));
    // Needs the size SetDevice settled on: 1920x1200 gives scale 1.5 and 60-row bars.
    ComputeLetterbox(g_d3d_app->present.back_buffer_width, g_d3d_app->present.back_buffer_height);
    g_shell.deviceReady = true;
    g_shell.loopStarted = true;
    ASSERT_TRUE(pw::AttachOverlay(g_main_window));
    pw::ValidateWindow(g_main_window);
}

void ShellDeviceTest::TearDown() {
    // Test hooks capture locals by reference, already gone here.
    pw::SetOverlayFrameHook({});
    waiting_dialogs_.reset();
    pw::SetProgramIcon({});
    quenlow::script::ResetTextInputRequests();
    pw::DetachOverlay(g_main_window);
    // Released before the window whose native handle it was given.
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

}  // namespace shell_device_test
