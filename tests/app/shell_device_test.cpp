// The shell with a real window and device (offscreen): frames, pause and
// minimising, the screen-mode switch and its failure, the process pass, a failed
// present, and the menus and dialogs drawn in the window (driven by SDL events the
// test pushes, as a person's mouse and keys would arrive).
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "app/about_dialog.h"
#include "app/debug_overlay.h"
#include "app/desktop_dpi.h"
#include "app/disguise.h"
#include "app/frame.h"
#include "app/launcher.h"
#include "app/login_params.h"
#include "app/main_window.h"
#include "app/memo.h"
#include "app/presentation.h"
#include "app/program_icon.h"
#include "app/replay.h"
#include "app/screen_page.h"
#include "app/settings.h"
#include "app/settings_pages.h"
#include "app/settings_sheet.h"
#include "app/shell_services_impl.h"
#include "app/shell_state.h"
#include "app/system_script_link.h"
#include "app/ui_text.h"
#include "app/update_check.h"
#include "app/version_info.h"
#include "app/window_placement.h"
#include "engine/process.h"
#include "engine/script/text_input_request.h"
#include "graphics/d3d_app.h"
#include "menu/widgets.h"
#include "olib/dpi.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "olib/system_report.h"
#include "olib/time_utils.h"
#include "olib/timer_callbacks.h"
#include "platform/d3d/image.h"
#include "platform/input/key_codes.h"
#include "platform/input/sdl_events.h"
#include "platform/os/files.h"
#include "platform/os/system_info.h"
#include "platform/text/font.h"
#include "platform/window/menu.h"
#include "platform/window/message_queue.h"
#include "platform/window/messages.h"
#include "platform/window/overlay/dialog_page.h"
#include "platform/window/overlay/dialogs.h"
#include "platform/window/overlay/overlay.h"
#include "platform/window/window.h"
#include "platform/window/window_internal.h"
#include "platform/window/windowing.h"
#include "scenario/windows/variable_viewer.h"
#include "sound/direct_sound.h"
#include "tests/app/posted_messages.h"
#include "tests/app/screen_page_alone.h"
#include "tests/graphics/d3d/device_probe.h"
#include "tests/graphics/golden.h"
#include "tests/menu/fake_input.h"
#include "tests/support/log_capture.h"
#include "tests/support/sandbox.h"
#include "tests/support/scoped_env.h"

namespace shell_device_test {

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
        ASSERT_TRUE(pw::AttachOverlay(g_main_window));
        pw::ValidateWindow(g_main_window);
    }
    void TearDown() override {
        pw::SetOverlayFrameHook({});
        waiting_dialogs_.reset();
        pw::SetProgramIcon({});
        quenlow::script::ResetTextInputRequests();
        pw::DetachOverlay(g_main_window);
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
    // The sample game's icon in this run's program folder, as a player's has it.
    void CopySampleIcon() {
        std::ifstream in(std::string(QUENLOW_SAMPLE_GAME) + "/bmp/icon.png", std::ios::binary);
        sandbox_.WriteFile("program/bmp/icon.png", std::string(std::istreambuf_iterator<char>(in), {}));
    }
    // Dialogs wait for input as with a display, until the test ends.
    void DialogsWait() { waiting_dialogs_.emplace("QUENLOW_DIALOGS_WAIT", "1"); }
    std::optional<testing_support::ScopedEnv> waiting_dialogs_;
    static std::vector<pw::Message> Drain() { return testing_support::DrainPosted(); }

    // SDL events aimed at the main window, as a person's input arrives.
    static uint32_t WindowId() {
        return SDL_GetWindowID(static_cast<SDL_Window*>(pw::NativeWindow(g_main_window)));
    }
    static void PushMouse(uint32_t type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = WindowId();
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.windowID = WindowId();
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    static void Click(const pw::Rect& r) {
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        PushMouse(SDL_MOUSEMOTION, x, y);
        PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
        PushMouse(SDL_MOUSEBUTTONUP, x, y);
    }
    // A key at the game's window, or at the window of that id.
    static void PushKey(SDL_Scancode code, bool down, uint32_t window_id = 0, uint16_t mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = window_id ? window_id : WindowId();
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = code;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    static void PushText(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = WindowId();
        SDL_strlcpy(e.text.text, text, sizeof(e.text.text));
        SDL_PushEvent(&e);
    }
    // The colour of a back-buffer pixel as 0xRRGGBB; the device's back buffer keeps
    // its rows top first.
    static uint32_t Pixel(int x, int y) {
        uint8_t rgba[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return (uint32_t{rgba[0]} << 16) | (uint32_t{rgba[1]} << 8) | rgba[2];
    }
    // The message of that kind the window was posted, dispatched; false when none.
    bool DispatchPosted(uint32_t message) {
        for (const pw::Message& m : Drain()) {
            if (m.message != message) continue;
            pw::DispatchMessage(m);
            return true;
        }
        return false;
    }
    static std::vector<uint32_t> PostedCommands() { return testing_support::PostedCommands(); }
    // The overlay drawn alone over a black picture, as the back buffer holds it.
    // The window's overlay drawn over a game picture of one colour.
    static d3d::ArgbImage OverlayPicture(uint32_t ground = 0xff000000u) {
        d3d::Device* device = g_d3d_app->device.get();
        device->Clear(0, nullptr, d3d::kClearTarget, ground, 1.0f, 0);
        pw::DrawOverlay(g_main_window);
        std::shared_ptr<d3d::Surface> back;
        device->GetRenderTarget(0, &back);
        d3d::ArgbImage image;
        d3d::ReadSurfacePixels(back.get(), &image);
        return image;
    }

    // The next modal loop's picture at its fourth frame into `image`, then Escape.
    static void PictureAtTheFourthFrameThenEscape(d3d::ArgbImage* image) {
        pw::SetOverlayFrameHook([image](int frame) {
            if (frame == 4) {
                *image = OverlayPicture();
                PushKey(SDL_SCANCODE_ESCAPE, true);
                PushKey(SDL_SCANCODE_ESCAPE, false);
            }
            if (frame == 300) PushKey(SDL_SCANCODE_ESCAPE, true);  // never waits for ever
        });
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

// Message 0x417 through the dialog's answer hook: OK hands the typed text back to
// the script in Shift-JIS, Cancel leaves the request unaccepted.
TEST_F(ShellDeviceTest, AScriptsTextRequestIsAnsweredOrCancelled) {
    namespace script = quenlow::script;
    struct case_t {
        int answer;
        const char* typed;
        bool accepted;
        const char* text;
    };
    const case_t cases[] = {{pw::kIdOk, "勇者ヨシヒコ", true, "勇者ヨシヒコ"},
                            {pw::kIdCancel, "typed", false, "もとの名前"}};
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.typed);
        script::StartTextInputRequest(AnsiFromUtf8("名前を入力してください"), AnsiFromUtf8("もとの名前"));
        pw::SetDialogAnswerHook([&](pw::DialogRequest& r) {
            EXPECT_EQ(r.resource, 118);
            EXPECT_EQ(r.owner, g_main_window);
            EXPECT_EQ(r.text, "名前を入力してください");
            EXPECT_TRUE(r.edit);
            EXPECT_EQ(r.edit_text, "もとの名前");
            EXPECT_EQ(g_shell.dialogMode, 1);
            r.edit_text = c.typed;
            return c.answer;
        });
        ASSERT_TRUE(DispatchPosted(kMsgInputText));
        std::shared_ptr<script::INPUTTEXTINFO> request = script::TakePendingTextInput();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->state, 3);
        EXPECT_EQ(request->accepted, c.accepted);
        EXPECT_EQ(request->text, AnsiFromUtf8(c.text));
        EXPECT_EQ(g_shell.dialogMode, 0);
    }
}

// The same dialog drawn in the game's window and answered with the keyboard, and
// with a click on its Cancel button.
TEST_F(ShellDeviceTest, TheTextDialogIsDrawnInTheWindowAndAnsweredByKeysOrMouse) {
    namespace script = quenlow::script;
    pw::SetDialogAnswerHook({});
    DialogsWait();

    script::StartTextInputRequest(AnsiFromUtf8("名前"), "");
    pw::SetOverlayFrameHook([](int frame) {
        if (frame == 3) PushText("hero");
        if (frame == 6) PushKey(SDL_SCANCODE_RETURN, true);
        if (frame == 300) PushKey(SDL_SCANCODE_ESCAPE, true);  // never waits for ever
    });
    ASSERT_TRUE(DispatchPosted(kMsgInputText));
    // Enter is let go once the dialog has gone, so the game hears it; a while later
    // the next dialog opens, and no held Enter repeats into it.
    PushKey(SDL_SCANCODE_RETURN, false);
    Drain();
    SDL_Delay(400);
    auto request = script::TakePendingTextInput();
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->accepted);
    EXPECT_EQ(request->text, "hero");
    pw::Rect edit;
    ASSERT_TRUE(pw::OverlayItemRect("edit", &edit));
    // Centred on the window.
    EXPECT_LT(std::abs((edit.left + edit.right) / 2 - 640), 80);
    EXPECT_LT(std::abs((edit.top + edit.bottom) / 2 - 360), 80);

    script::StartTextInputRequest(AnsiFromUtf8("名前"), "old");
    pw::SetOverlayFrameHook([](int frame) {
        pw::Rect cancel;
        if (frame == 3 && pw::OverlayItemRect("button:2", &cancel)) Click(cancel);
        if (frame == 300) PushKey(SDL_SCANCODE_ESCAPE, true);
    });
    ASSERT_TRUE(DispatchPosted(kMsgInputText));
    request = script::TakePendingTextInput();
    ASSERT_TRUE(request);
    EXPECT_FALSE(request->accepted);
    EXPECT_EQ(request->text, "old");
    PushKey(SDL_SCANCODE_ESCAPE, false);
}

// Ctrl+C and Ctrl+X in the text dialog's field put its selected text on the desktop's
// clipboard (SDL's), which another program pastes from; the cut leaves the field empty.
TEST_F(ShellDeviceTest, CopyAndCutInTheTextDialogReachTheClipboard) {
    namespace script = quenlow::script;
    pw::SetDialogAnswerHook({});
    DialogsWait();
    const struct {
        const char* name;
        SDL_Scancode key;
        const char* left;  // what the field holds when Enter accepts it
    } cases[] = {{"勇者ヨシヒコ", SDL_SCANCODE_C, "勇者ヨシヒコ"}, {"cave bat", SDL_SCANCODE_X, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_SetClipboardText("before");
        script::StartTextInputRequest(AnsiFromUtf8("名前"), AnsiFromUtf8(c.name));
        const SDL_Scancode key = c.key;
        pw::SetOverlayFrameHook([key](int frame) {
            // Ctrl held over two presses: A selects the whole field, then the copy or cut.
            if (frame == 3) SDL_SetModState(KMOD_LCTRL);
            const SDL_Scancode press = frame == 3 ? SDL_SCANCODE_A : frame == 5 ? key : SDL_SCANCODE_UNKNOWN;
            if (press != SDL_SCANCODE_UNKNOWN) {
                PushKey(press, true, 0, KMOD_LCTRL);
                PushKey(press, false, 0, KMOD_LCTRL);
            }
            if (frame == 7) SDL_SetModState(KMOD_NONE);
            if (frame == 9) PushKey(SDL_SCANCODE_RETURN, true);
            if (frame == 300) PushKey(SDL_SCANCODE_ESCAPE, true);  // never waits for ever
        });
        ASSERT_TRUE(DispatchPosted(kMsgInputText));
        SDL_SetModState(KMOD_NONE);
        PushKey(SDL_SCANCODE_RETURN, false);
        Drain();
        const auto request = script::TakePendingTextInput();
        ASSERT_TRUE(request);
        EXPECT_TRUE(request->accepted);
        EXPECT_EQ(request->text, AnsiFromUtf8(c.left));
        char* clipboard = SDL_GetClipboardText();
        EXPECT_STREQ(clipboard, c.name);
        SDL_free(clipboard);
    }
}

// An edit with a limit takes that many characters and no more, whether they come one
// by one or in one piece (an input method's word); the text then goes back as typed. A
// text given longer than the limit stays as it was given, and takes nothing more.
TEST_F(ShellDeviceTest, AnEditWithALimitTakesNoMoreCharactersThanItsLimit) {
    pw::SetDialogAnswerHook({});
    DialogsWait();
    struct case_t {
        int32_t limit;
        const char* given;
        std::vector<const char*> typed;  // one text event a frame
        const char* kept;
    };
    const case_t cases[] = {
        {3, "", {"abcdef"}, "abc"},        {3, "", {"a", "b", "c", "d"}, "abc"},
        {2, "", {"勇者ヨシヒコ"}, "勇者"}, {4, "", {"ab", "勇者ヨシ"}, "ab勇者"},
        {3, "ab", {"cd"}, "abc"},          {3, "abcdef", {"g"}, "abcdef"},
        {0, "", {"abcdef"}, "abcdef"},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.kept);
        pw::DialogRequest dialog;
        dialog.resource = 118;
        dialog.owner = g_main_window;
        dialog.caption = "limit";
        dialog.text = "名前";
        dialog.buttons = {{pw::kIdOk, "OK"}, {pw::kIdCancel, "キャンセル"}};
        dialog.default_result = pw::kIdOk;
        dialog.cancel_result = pw::kIdCancel;
        dialog.edit = true;
        dialog.edit_text = c.given;
        dialog.edit_limit = c.limit;
        const size_t pieces = c.typed.size();
        pw::SetOverlayFrameHook([&](int frame) {
            if (frame >= 3 && static_cast<size_t>(frame - 3) < pieces) PushText(c.typed[frame - 3]);
            if (static_cast<size_t>(frame) == 3 + pieces + 2) PushKey(SDL_SCANCODE_RETURN, true);
            if (frame == 300) PushKey(SDL_SCANCODE_ESCAPE, true);  // never waits for ever
        });
        EXPECT_EQ(pw::ShowEditDialog(dialog), pw::kIdOk);
        PushKey(SDL_SCANCODE_RETURN, false);
        Drain();
        EXPECT_EQ(dialog.edit_text, c.kept);
    }
    pw::SetOverlayFrameHook({});
}

// A page's edit with a limit takes that many characters and no more (the alpha of
// the message window takes three digits: a fourth is refused, not read as 1234); an
// edit that takes only some texts refuses the rest as they are typed.
TEST_F(ShellDeviceTest, APagesEditTakesNoMoreCharactersThanItsLimitAndNoneItRefuses) {
    DialogsWait();
    struct case_t {
        int32_t limit;
        std::vector<const char*> typed;  // one text event a frame
        const char* kept;
        bool digits_only = false;  // the edit takes only digits
    };
    // A refused character is taken back at once, so the next ones are typed as if it
    // had never come.
    const case_t cases[] = {{3, {"1", "2", "3", "4"}, "123"}, {3, {"12345"}, "123"},
                            {2, {"勇者ヨシ"}, "勇者"},        {0, {"12345"}, "12345"},
                            {3, {"1", "a", "2"}, "12", true}, {0, {"x", "7"}, "7", true}};
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.kept);
        pw::DialogPage page(0, {});
        page.Add(7, pw::EditControl("##limited", c.limit));
        if (c.digits_only)
            page.find(7)->accepts = [](const std::string& t) {
                return t.find_first_not_of("0123456789") == std::string::npos;
            };
        int frames = 0, typed_at = -1;
        pw::SetOverlayFrameHook([&](int) {
            ++frames;
            pw::Rect r;
            if (typed_at < 0 && frames >= 3 && pw::OverlayItemRect("page:7", &r)) {
                Click(r);
                typed_at = frames + 2;
            } else if (typed_at >= 0 && frames >= typed_at &&
                       static_cast<size_t>(frames - typed_at) < c.typed.size()) {
                PushText(c.typed[static_cast<size_t>(frames - typed_at)]);
            } else if (typed_at >= 0 && static_cast<size_t>(frames - typed_at) == c.typed.size() + 2) {
                // Enter ends the edit (Escape there would take the typing back).
                PushKey(SDL_SCANCODE_RETURN, true);
                PushKey(SDL_SCANCODE_RETURN, false);
            } else if (typed_at >= 0 && static_cast<size_t>(frames - typed_at) == c.typed.size() + 4) {
                PushKey(SDL_SCANCODE_ESCAPE, true);
                PushKey(SDL_SCANCODE_ESCAPE, false);
            }
            if (frames == 300) PushKey(SDL_SCANCODE_ESCAPE, true);  // never waits for ever
        });
        pw::RunDialogPage(page, {}, g_main_window);
        Drain();
        EXPECT_EQ(page.Text(7), c.kept);
    }
    pw::SetOverlayFrameHook({});
}

// The menu bar appears over the picture while the mouse rests on the top edge; a
// click on a title opens the menu loop, which prepares the menu and posts the
// command of the item clicked.
TEST_F(ShellDeviceTest, TheMenuBarShowsAtTheTopEdgeAndItsItemsPostTheirCommands) {
    d3d::Device* device = g_d3d_app->device.get();
    PushMouse(SDL_MOUSEMOTION, 300, 600);
    Drain();
    device->Clear(0, nullptr, d3d::kClearTarget, 0xff000000u, 1.0f, 0);
    pw::DrawOverlay(g_main_window);
    EXPECT_EQ(Pixel(300, 4), 0x000000u);  // the whole picture is the game's

    PushMouse(SDL_MOUSEMOTION, 300, 3);
    Drain();
    device->Clear(0, nullptr, d3d::kClearTarget, 0xff000000u, 1.0f, 0);
    pw::DrawOverlay(g_main_window);
    EXPECT_NE(Pixel(1200, 4), 0x000000u);  // the bar's background
    EXPECT_EQ(Pixel(300, 400), 0x000000u);
    pw::Rect title;
    ASSERT_TRUE(pw::OverlayItemRect("menu:設定(C)", &title));
    EXPECT_LT(title.top, 4);

    Click(title);
    Drain();
    pw::DrawOverlay(g_main_window);
    const uint32_t paused_before = g_shell.paused;
    bool paused_in_loop = false;
    pw::SetOverlayFrameHook([&](int frame) {
        paused_in_loop |= g_shell.paused != 0;
        pw::Rect item;
        if (frame == 4 && pw::OverlayItemRect("cmd:41012", &item)) Click(item);
        if (frame == 300) PushKey(SDL_SCANCODE_ESCAPE, true);
    });
    ASSERT_TRUE(DispatchPosted(pw::kWmSysCommand));
    EXPECT_TRUE(paused_in_loop);
    EXPECT_EQ(g_shell.paused, paused_before);
    EXPECT_EQ(PostedCommands(), std::vector<uint32_t>{kCommandSettingsSheet});
    // The menu was prepared by the window before it showed.
    EXPECT_EQ(MenuBar()->FindItem(kCommandScreenMode)->text, "フルスクリーンにする\tAlt+Enter");
}

// The default item of a menu (the newest save's) is drawn in bold: the same text
// lights more pixels than in a plain item.
TEST_F(ShellDeviceTest, AMenusDefaultItemIsDrawnBold) {
    pw::Menu menu;
    menu.AppendItem(40200, "2026/12/16 10:00 森の空き地");
    menu.AppendItem(40201, "2026/12/16 10:00 森の空き地");
    menu.AppendItem(40202, "データ無し");
    menu.EnableItem(40202, false);
    ASSERT_TRUE(menu.SetDefaultItem(40201, true));
    d3d::ArgbImage image;
    pw::Rect plain{}, bold{}, last{};
    pw::SetOverlayFrameHook([&](int frame) {
        if (frame == 4) {
            image = OverlayPicture();
            EXPECT_TRUE(pw::OverlayItemRect("cmd:40200", &plain));
            EXPECT_TRUE(pw::OverlayItemRect("cmd:40201", &bold));
            EXPECT_TRUE(pw::OverlayItemRect("cmd:40202", &last));
            Click(bold);
        }
        if (frame == 300) PushKey(SDL_SCANCODE_ESCAPE, true);  // never waits for ever
    });
    // Bold or not, the item is chosen as any other.
    EXPECT_EQ(pw::TrackPopupMenu(g_main_window, &menu, 200, 100), 40201u);
    Drain();
    ASSERT_GT(image.width, 0u);
    ASSERT_GT(bold.bottom, bold.top);
    auto red = [&](int x, int y) {
        return (image.pixels[static_cast<size_t>(y) * image.width + static_cast<size_t>(x)] >> 16) & 0xffu;
    };
    auto lit = [&](const pw::Rect& r) {
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) count += red(x, y) > 128;
        return count;
    };
    ASSERT_GT(lit(plain), 50);  // the rectangles hold the texts
    EXPECT_GT(lit(bold), lit(plain) * 5 / 4) << lit(bold) << " against " << lit(plain);
    // The pop-up, from a little above its first item to a little below its last.
    d3d::ArgbImage popup;
    const int left = std::max(plain.left - 8, 0), top = std::max(plain.top - 8, 0);
    popup.width = static_cast<uint32_t>(plain.right + 8 - left);
    popup.height = static_cast<uint32_t>(last.bottom + 8 - top);
    for (uint32_t y = 0; y < popup.height; ++y)
        for (uint32_t x = 0; x < popup.width; ++x)
            popup.pixels.push_back(image.pixels[(y + static_cast<uint32_t>(top)) * image.width + x +
                                                static_cast<uint32_t>(left)]);
    EXPECT_TRUE(graphics_test::MatchesGolden(popup, "menu_default_item.png", 24, 40));
}

// In full screen the mouse on the top row opens the pop-up menu (command 41041),
// which reaches every command of the menu bar.
TEST_F(ShellDeviceTest, TheFullScreenPopUpReachesTheMenuBarsCommands) {
    g_shell.windowed = false;
    pw::SendMessage(g_main_window, pw::kWmMouseMove, 0, pw::MakePointLParam(500, 0));
    pw::SetOverlayFrameHook([&](int frame) {
        pw::Rect r;
        if (frame == 3 && pw::OverlayItemRect("menu:設定(C)", &r))
            PushMouse(SDL_MOUSEMOTION, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        if (frame == 12 && pw::OverlayItemRect("cmd:41012", &r)) Click(r);
        if (frame == 300) PushKey(SDL_SCANCODE_ESCAPE, true);
    });
    ASSERT_TRUE(DispatchPosted(pw::kWmCommand));
    g_shell.windowed = true;
    EXPECT_EQ(PostedCommands(), std::vector<uint32_t>{kCommandSettingsSheet});
}

// The full-screen pop-up closes with Escape, as a desktop's menus do, and with
// Alt+Enter, which then reaches the window as that key (its accelerator switches the
// screen mode) as it does with no menu open.
TEST_F(ShellDeviceTest, EscapeClosesTheFullScreenPopUpAndAltEnterGoesThrough) {
    const struct {
        const char* what;
        SDL_Scancode key;
        uint16_t mod;
        bool passed_on;
    } cases[] = {{"Escape", SDL_SCANCODE_ESCAPE, KMOD_NONE, false},
                 {"Alt+Enter", SDL_SCANCODE_RETURN, KMOD_LALT, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Drain();
        g_shell.windowed = false;
        int last_frame = 0;
        pw::SetOverlayFrameHook([&](int frame) {
            last_frame = frame;
            if (frame == 3) {
                SDL_SetModState(static_cast<SDL_Keymod>(c.mod));
                PushKey(c.key, true, 0, c.mod);
            }
            if (frame == 300) Click({0, 690, 20, 710});  // beside the menu: never waits for ever
        });
        pw::SendMessage(g_main_window, pw::kWmMouseMove, 0, pw::MakePointLParam(500, 0));
        ASSERT_TRUE(DispatchPosted(pw::kWmCommand));
        pw::SetOverlayFrameHook({});
        PushKey(c.key, false, 0, c.mod);
        SDL_SetModState(KMOD_NONE);
        g_shell.windowed = true;
        EXPECT_LT(last_frame, 100) << "the menu stayed open";
        bool alt_enter = false;
        for (const pw::Message& m : Drain())
            if (m.message == pw::kWmSysKeyDown && m.wparam == 0x0D && (m.lparam & (1 << 29)) != 0)
                alt_enter = true;
        EXPECT_EQ(alt_enter, c.passed_on);
    }
}

// A pop-up opened at a pointer off the picture (in the bar above a letterboxed full
// screen, or past its corner) stands whole on the picture.
TEST_F(ShellDeviceTest, APopUpAtAPointerOffThePictureStandsWholeOnIt) {
    pw::Menu menu;
    menu.AppendItem(40200, "ファイル(&F)");
    menu.AppendItem(40201, "表示(&V)");
    menu.AppendItem(40202, "戻る(&R)");
    const struct { int32_t x, y; } points[] = {{-30, 100}, {200, -40}, {5000, 5000}};
    for (const auto& at : points) {
        SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
        pw::Rect first{}, last{};
        uint32_t width = 0, height = 0;
        pw::SetOverlayFrameHook([&](int frame) {
            if (frame == 4) {
                const d3d::ArgbImage image = OverlayPicture();
                width = image.width;
                height = image.height;
                EXPECT_TRUE(pw::OverlayItemRect("cmd:40200", &first));
                EXPECT_TRUE(pw::OverlayItemRect("cmd:40202", &last));
                Click(last);
            }
            if (frame == 300) PushKey(SDL_SCANCODE_ESCAPE, true);  // never waits for ever
        });
        EXPECT_EQ(pw::TrackPopupMenu(g_main_window, &menu, at.x, at.y), 40202u);
        Drain();
        ASSERT_GT(width, 0u);
        EXPECT_GE(first.top, 0);
        EXPECT_GE(first.left, 0);
        EXPECT_LE(last.bottom, static_cast<int32_t>(height));
        EXPECT_LE(last.right, static_cast<int32_t>(width));
    }
}

// The keyboard in the dialogs drawn in the window: Enter presses the framed button
// (a box's default, the launcher's Start), Tab and Shift+Tab (and a box's arrow keys)
// move the focus over the buttons, the space bar presses the focused one, and Enter
// then presses the focused button.
TEST_F(ShellDeviceTest, EnterPressesTheFramedButtonAndTabAndSpaceMoveAndPress) {
    pw::SetDialogAnswerHook({});
    DialogsWait();
    // With `alt_first` the first key comes with Alt held: Alt+Enter is the window's.
    const auto keys = [](std::vector<SDL_Scancode> presses, bool shift = false, bool alt_first = false) {
        pw::SetOverlayFrameHook([presses, shift, alt_first](int frame) {
            // A key every other frame from frame 3, each down and up within the frame.
            const size_t i = static_cast<size_t>(frame - 3) / 2;
            if (frame >= 3 && frame % 2 == 1 && i < presses.size()) {
                if (shift) SDL_SetModState(KMOD_LSHIFT);
                const uint16_t mod = alt_first && i == 0 ? KMOD_LALT : KMOD_NONE;
                PushKey(presses[i], true, 0, mod);
                PushKey(presses[i], false, 0, mod);
            }
            if (frame == 300) PushKey(SDL_SCANCODE_ESCAPE, true);  // never waits for ever
        });
    };
    const struct {
        std::vector<SDL_Scancode> presses;
        bool shift;
        int launcher;
    } launcher_cases[] = {
        {{SDL_SCANCODE_RETURN}, false, kLauncherStart},
        {{SDL_SCANCODE_TAB, SDL_SCANCODE_TAB, SDL_SCANCODE_RETURN},
         false,
         kLauncherQuit},  // Start, then Quit
        {{SDL_SCANCODE_TAB, SDL_SCANCODE_SPACE}, false, kLauncherStart},
        {{SDL_SCANCODE_TAB, SDL_SCANCODE_SPACE}, true, kLauncherQuit},  // Shift+Tab: the last one
    };
    for (const auto& c : launcher_cases) {
        keys(c.presses, c.shift);
        EXPECT_EQ(RunLauncher(g_main_window), c.launcher) << c.presses.size() << " " << c.shift;
        SDL_SetModState(KMOD_NONE);
        PushKey(SDL_SCANCODE_ESCAPE, false);
    }
    // A question whose default is No.
    const struct {
        std::vector<SDL_Scancode> presses;
        int answer;
        bool alt_first = false;
    } box_cases[] = {
        {{SDL_SCANCODE_RETURN}, pw::kIdNo},
        {{SDL_SCANCODE_LEFT, SDL_SCANCODE_RETURN}, pw::kIdYes},
        {{SDL_SCANCODE_TAB, SDL_SCANCODE_SPACE}, pw::kIdYes},  // round from the last button
        {{SDL_SCANCODE_SPACE}, pw::kIdNo},
        {{SDL_SCANCODE_RETURN, SDL_SCANCODE_LEFT, SDL_SCANCODE_RETURN}, pw::kIdYes, true},
    };
    for (const auto& c : box_cases) {
        keys(c.presses, false, c.alt_first);
        EXPECT_EQ(pw::MessageBox(g_main_window, "Go on?", "Question", pw::kMbYesNo | pw::kMbDefButton2),
                  c.answer)
            << c.presses.size();
        PushKey(SDL_SCANCODE_ESCAPE, false);
    }
}

// A page is worked with the keys alone: Tab reaches its sliders and lists too, a focused
// slider moves as a track bar does and a focused list changes its choice, and in the
// settings sheet Ctrl+Tab and Ctrl+Page Down go to the next tab (with Shift, or Page Up,
// the one before), round.
TEST_F(ShellDeviceTest, APageAndTheSheetsTabsAreWorkedWithTheKeysAlone) {
    pw::SetDialogAnswerHook({});
    DialogsWait();
    struct press_t {
        SDL_Scancode code;
        uint16_t mod = KMOD_NONE;
    };
    // One press a frame from frame 3 (down and up), then Escape.
    const auto keys = [](std::vector<press_t> presses) {
        auto frames = std::make_shared<int>(0);
        pw::SetOverlayFrameHook([presses, frames](int) {
            const int frame = ++*frames;
            const size_t i = static_cast<size_t>(frame - 3) / 2;
            // Quick, as a program types: the modifiers are let go within the frame too.
            if (frame >= 3 && frame % 2 == 1 && i < presses.size()) {
                PushKey(presses[i].code, true, 0, presses[i].mod);
                PushKey(presses[i].code, false, 0, presses[i].mod);
            }
            if (frame == 3 + 2 * static_cast<int>(presses.size()) + 2 || frame == 300) {
                PushKey(SDL_SCANCODE_ESCAPE, true);
                PushKey(SDL_SCANCODE_ESCAPE, false);
            }
        });
    };
    const SDL_Scancode tab = SDL_SCANCODE_TAB;
    const struct {
        std::vector<press_t> presses;
        int value, selection;
        bool checked;
    } page_cases[] = {
        {{{tab}, {SDL_SCANCODE_RIGHT}, {SDL_SCANCODE_UP}}, 42, 0, false},
        {{{tab}, {SDL_SCANCODE_LEFT}, {SDL_SCANCODE_DOWN}, {SDL_SCANCODE_PAGEDOWN}}, 30, 0, false},
        {{{tab}, {SDL_SCANCODE_PAGEUP}, {SDL_SCANCODE_END}, {SDL_SCANCODE_RIGHT}}, 50, 0, false},
        {{{tab}, {SDL_SCANCODE_HOME}, {SDL_SCANCODE_LEFT}}, 10, 0, false},
        {{{tab}, {tab}, {SDL_SCANCODE_DOWN}, {SDL_SCANCODE_DOWN}}, 40, 2, false},
        {{{tab}, {tab}, {SDL_SCANCODE_END}, {SDL_SCANCODE_UP}}, 40, 1, false},
        {{{tab}, {tab}, {SDL_SCANCODE_UP}, {SDL_SCANCODE_HOME}}, 40, 0, false},
        {{{tab}, {tab}, {tab}, {SDL_SCANCODE_SPACE}}, 40, 0, true},
        // A list or a slider not focused hears no arrow; Ctrl+Tab moves no focus.
        {{{SDL_SCANCODE_RIGHT}, {tab, KMOD_LCTRL}, {SDL_SCANCODE_DOWN}}, 40, 0, false},
    };
    for (const auto& c : page_cases) {
        SCOPED_TRACE(c.presses.size());
        pw::DialogPage page(0, {});
        page.Add(1, pw::SliderControl("##level", 10, 50));
        page.SetValue(1, 40);
        page.Add(2, pw::DropDownControl("##kind"));
        page.SetEntries(2, {"one", "two", "three"});
        page.Select(2, 0);
        page.Add(3, pw::CheckBoxControl("sure"));
        std::vector<int> told;
        pw::PageEvents events;
        events.command = [&](pw::DialogPage&, int id) { told.push_back(id); };
        keys(c.presses);
        pw::RunDialogPage(page, events, g_main_window);
        Drain();
        EXPECT_EQ(page.Value(1), c.value);
        EXPECT_EQ(page.Selection(2), c.selection);
        EXPECT_EQ(page.IsChecked(3), c.checked);
        // Each change is told to the page, as a click's would be.
        const auto told_of = [&](int id) { return std::find(told.begin(), told.end(), id) != told.end(); };
        EXPECT_EQ(told_of(1), c.value != 40);
        EXPECT_EQ(told_of(2), c.selection != 0);
    }
    // The sheet opened at its first tab, "サウンド"; the tab it was left on is the one
    // it opens at next time.
    const press_t next{tab, KMOD_LCTRL}, before{tab, KMOD_LCTRL | KMOD_LSHIFT};
    const press_t page_down{SDL_SCANCODE_PAGEDOWN, KMOD_LCTRL}, page_up{SDL_SCANCODE_PAGEUP, KMOD_LCTRL};
    const struct {
        std::vector<press_t> presses;
        int page;
    } sheet_cases[] = {
        {{next}, 119},                  // "メッセージ"
        {{page_down, page_down}, 131},  // "ボイス"
        {{before}, 117},                // round to "動作環境"
        {{page_up, page_up}, 115},
        {{next, next, before}, 119},
    };
    for (const auto& c : sheet_cases) {
        SCOPED_TRACE(c.page);
        keys(c.presses);
        OpenSettingsSheet(41012);
        pw::SetOverlayFrameHook({});
        Drain();
        int opened = 0;
        pw::SetDialogPageHook(
            [&](pw::DialogPage& p, const std::function<void(int)>&) { opened = p.resource(); });
        OpenSettingsSheet(1337);  // not a page's command: the tab kept
        pw::SetDialogPageHook({});
        EXPECT_EQ(opened, c.page);
    }
}

// A key whose press a box or a menu took is theirs to its release, also when the release
// comes after they closed: Enter held on a box's Yes, and Alt+Enter that closes the
// full-screen pop-up, send the window neither their repeats nor their releases and the
// game's keyboard reads them as up; pressed again, the key is the window's and the game's.
TEST_F(ShellDeviceTest, AKeyABoxOrAMenuTookIsTheirsToItsRelease) {
    pw::SetDialogAnswerHook({});
    DialogsWait();
    const auto key_messages = [] {
        std::vector<uint32_t> out;
        for (const pw::Message& m : Drain())
            if (m.message >= pw::kWmKeyDown && m.message <= pw::kWmSysKeyUp && m.wparam == 0x0D)
                out.push_back(m.message);
        return out;
    };
    const auto repeat_and_release = [](uint16_t mod) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = WindowId();
        e.key.state = SDL_PRESSED;
        e.key.repeat = 1;
        e.key.keysym.scancode = SDL_SCANCODE_RETURN;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
        PushKey(SDL_SCANCODE_RETURN, false, 0, mod);
    };
    // The box: Left to Yes, then Enter goes down and stays down past the box's end.
    pw::SetOverlayFrameHook([](int frame) {
        if (frame == 3) PushKey(SDL_SCANCODE_LEFT, true), PushKey(SDL_SCANCODE_LEFT, false);
        if (frame == 5) PushKey(SDL_SCANCODE_RETURN, true);
        if (frame == 300) PushKey(SDL_SCANCODE_ESCAPE, true);  // never waits for ever
    });
    EXPECT_EQ(pw::MessageBox(g_main_window, "戻しますか？", "Question", pw::kMbYesNo | pw::kMbDefButton2),
              pw::kIdYes);
    pw::SetOverlayFrameHook({});
    EXPECT_TRUE(platform::input::IsKeyTaken(SDL_SCANCODE_RETURN));
    repeat_and_release(KMOD_NONE);
    EXPECT_EQ(key_messages(), std::vector<uint32_t>{}) << "the box's Enter reached the window";
    EXPECT_FALSE(platform::input::IsKeyTaken(SDL_SCANCODE_RETURN));
    PushKey(SDL_SCANCODE_RETURN, true);
    PushKey(SDL_SCANCODE_RETURN, false);
    EXPECT_EQ(key_messages(), (std::vector<uint32_t>{pw::kWmKeyDown, pw::kWmKeyUp}));

    // The full-screen pop-up: its Alt+Enter goes on as the window's key, and no more of it.
    g_shell.windowed = false;
    pw::SetOverlayFrameHook([](int frame) {
        if (frame == 3) {
            SDL_SetModState(KMOD_LALT);
            PushKey(SDL_SCANCODE_RETURN, true, 0, KMOD_LALT);
        }
        if (frame == 300) Click({0, 690, 20, 710});  // beside the menu: never waits for ever
    });
    pw::SendMessage(g_main_window, pw::kWmMouseMove, 0, pw::MakePointLParam(500, 0));
    ASSERT_TRUE(DispatchPosted(pw::kWmCommand));
    pw::SetOverlayFrameHook({});
    g_shell.windowed = true;
    EXPECT_EQ(key_messages(), std::vector<uint32_t>{pw::kWmSysKeyDown});
    EXPECT_TRUE(platform::input::IsKeyTaken(SDL_SCANCODE_RETURN));
    repeat_and_release(KMOD_LALT);
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(key_messages(), std::vector<uint32_t>{}) << "the pop-up's Alt+Enter reached the window again";
    EXPECT_FALSE(platform::input::IsKeyTaken(SDL_SCANCODE_RETURN));
}

// The pages drawn in the game's window: the sound, message and other pages of the sheet, the
// screen page, the launcher and the update's progress, each closed with Escape, and
// the editor disguise.
TEST_F(ShellDeviceTest, TheSettingsPagesAreDrawnInTheWindow) {
    DialogsWait();
    settings::TextSpeed = 12;  // the sample text stands complete
    const struct {
        const char* golden;
        std::function<void()> open;
        SDL_Scancode close_key = SDL_SCANCODE_ESCAPE;
    } cases[] = {
        {"settings_sound_page.png", [] { OpenSettingsSheet(41012); }},
        {"settings_message_page.png", [] { OpenSettingsSheet(41013); }},
        {"settings_other_page.png", [] { OpenSettingsSheet(41014); }},
        {"settings_screen_page.png", [] { testing_support::ShowScreenSettingsPage(g_main_window); }},
        // The launcher on its news tab (no web engine on this display: the tab is empty):
        // Escape quits it.
        {"launcher.png", [] { EXPECT_EQ(RunLauncher(g_main_window), kLauncherQuit); }},
        // The update's progress, part way through its second file.
        {"update_progress.png",
         [] {
             pw::DialogPage page = UpdateProgressPage();
             ShowUpdateProgress(page, UpdateProgressText("setup_102.exe", 1536000, 4096000, 687), 687);
             pw::PageTabs caption;
             caption.caption = "Game ver.1.02  をダウンロードしています...";
             pw::RunPageInWindow(page, {}, g_main_window, &caption);
         }},
        // The editor disguise with the run's memo; F1, and Yes, go back.
        {"editor_disguise.png",
         [] {
             pw::SetDialogAnswerHook([](pw::DialogRequest&) { return pw::kIdYes; });
             g_memo = {};
             SaveMemo("To do:\r\n- feed the cat\r\n- 買い物");
             settings::WindowDisguiseType = 2;
             g_shell.windowed = 1;
             BeginDisguise();
             EXPECT_FALSE(DisguiseActive());
             pw::SetDialogAnswerHook({});
             g_memo = {};
         },
         SDL_SCANCODE_F1},
    };
    for (const auto& c : cases) {
        d3d::ArgbImage image;
        pw::SetOverlayFrameHook([&](int frame) {
            if (frame == 4) {
                image = OverlayPicture();
                PushKey(c.close_key, true);
                PushKey(c.close_key, false);
            }
            if (frame == 300) PushKey(SDL_SCANCODE_ESCAPE, true);  // never waits for ever
        });
        c.open();
        ASSERT_GT(image.width, 0u) << c.golden;
        EXPECT_TRUE(graphics_test::MatchesGolden(image, c.golden, 24, image.width * image.height / 200))
            << c.golden;
        EXPECT_EQ(g_shell.dialogMode, 0);
    }
}

// The system information page of a machine given to it: the processor, its clock, the
// memory and the system, the drive of the temporary files with its label and sizes,
// the video card with its driver's version, and "none" for the sound card and its
// version, of which nothing is known.
TEST_F(ShellDeviceTest, TheSystemInformationPageShowsTheMachineAndNoneForWhatIsNotKnown) {
    DialogsWait();
    constexpr uint64_t kGB = uint64_t{1} << 30;
    system_facts_t facts;
    facts.cpu.hasCpuid = true;
    std::memcpy(facts.cpu.vendor, "GenuineIntel", 13);
    facts.cpu.leaf1Edx = 1u << 4;  // a time-stamp counter: the clock was measured
    facts.cpu.extMax = 0x80000004u;
    facts.cpu.brand = "Intel(R) Core(TM) i5-4590 CPU @ 3.30GHz";
    facts.cpu.clock = 329987;
    facts.osProperties = {{"Caption", "Debian GNU/Linux 12 (bookworm)"}, {"OSArchitecture", "x86_64"}};
    facts.memory.totalPhys = 8 * kGB;
    facts.drives = {
        {2, platform::os::kDriveFixed, 100 * kGB, 40 * kGB + kGB / 2, "/", "ext4", true, false, false},
        {3, platform::os::kDriveRamDisk, 2 * kGB, 2 * kGB - kGB / 4, "/tmp", "tmpfs", false, true, false}};
    SystemReport report{};
    BuildSystemReport(facts, report);
    machine_reader_t machine;
    machine.report = [&report] { return &report; };
    machine.drive = [&facts](int letter) {
        DriveInfo info(-1);  // none of this machine's own
        for (const system_drive_fact_t& d : facts.drives)
            if (d.drive == letter) {
                info.type = d.type;
                info.totalBytes = d.totalBytes;
                info.freeBytes = d.freeBytes;
                info.volumeLabel = d.label;
                info.fileSystemName = d.fileSystem;
            }
        return info;
    };
    std::snprintf(g_d3d_app->identifier.description, sizeof g_d3d_app->identifier.description, "%s",
                  "Mesa Intel(R) HD Graphics 4600 (HSW GT2)");
    g_d3d_app->identifier.driver_version = uint64_t{23} << 48 | uint64_t{2} << 32 | uint64_t{1} << 16;
    const std::vector<sound_driver_info_t> saved_sound = sound_driver_list;
    sound_driver_list.clear();

    d3d::ArgbImage image;
    PictureAtTheFourthFrameThenEscape(&image);
    sheet_page_t page = MakeSystemInfoPage(machine);
    pw::PageTabs caption;
    caption.caption = "環境設定";
    pw::RunDialogPage(page.page, page.events, g_main_window, &caption);
    sound_driver_list = saved_sound;
    ASSERT_GT(image.width, 0u);
    // Few pixels may differ: a "none" is a word.
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "system_information_page.png", 24, 40));
}

// The detail view shows the whole log of this run over the page, grey on a dark
// ground in the fixed-pitch face, read only.
TEST_F(ShellDeviceTest, TheSystemInformationDetailShowsTheLogGreyOnDark) {
    DialogsWait();
    // No balloon opens over the box the mouse clicked.
    pw::SetPageBalloonSource([] { return pw::page_balloons_t{false, 500}; });
    {
        const std::string path = platform::os::NativePath(platform::os::Utf8FromWide(GetLogPath()));
        ASSERT_TRUE(platform::os::CreateFolders(path.substr(0, path.rfind('/'))));
        std::ofstream log(path, std::ios::binary | std::ios::trunc);
        log << "[Information]\r\nCPU     : Intel(R) Core(TM) i5-4590\r\nMemory  : 8.00GB\r\n"
            << AnsiFromUtf8("動作環境の記録") << "\r\n";
    }
    d3d::ArgbImage image;
    int frames = 0, clicked_at = -1;
    pw::SetOverlayFrameHook([&](int) {
        ++frames;
        pw::Rect r;
        if (clicked_at < 0 && frames >= 3 && pw::OverlayItemRect("page:1228", &r)) {
            Click(r);
            clicked_at = frames;
        } else if (clicked_at >= 0 && frames == clicked_at + 4) {
            image = OverlayPicture();
            PushKey(SDL_SCANCODE_ESCAPE, true);
            PushKey(SDL_SCANCODE_ESCAPE, false);
        }
        if (frames == 300) PushKey(SDL_SCANCODE_ESCAPE, true);  // never waits for ever
    });
    sheet_page_t page = MakeSystemInfoPage();
    pw::PageTabs caption;
    caption.caption = "環境設定";
    pw::RunDialogPage(page.page, page.events, g_main_window, &caption);
    pw::SetOverlayFrameHook({});
    pw::SetPageBalloonSource({});
    EXPECT_TRUE(page.page.IsChecked(1228));
    EXPECT_NE(page.page.Text(1230).find("動作環境の記録"), std::string::npos);
    ASSERT_GT(image.width, 0u);
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "system_information_detail.png", 24, 40));
}

// The about box shows the program's icon (the sample's picture) and beside it centres
// each line of its text: the product and version, the copyright, and the name logged
// in under.
TEST_F(ShellDeviceTest, TheAboutBoxShowsTheIconAndCentresItsLines) {
    InstallProgramIcon();  // no picture in the program folder: no icon
    EXPECT_TRUE(pw::ProgramIcon().argb.empty());
    CopySampleIcon();
    InstallProgramIcon();
    ASSERT_EQ(pw::ProgramIcon().width, 32u) << "the sample's icon is missing";
    pw::SetDialogAnswerHook({});
    DialogsWait();
    SetLoginParams({{"nickname", "abc"}});
    d3d::ArgbImage image;
    PictureAtTheFourthFrameThenEscape(&image);
    ShowAbout(g_main_window);
    pw::SetOverlayFrameHook({});
    SetLoginParams({});
    Drain();
    pw::Rect icon;
    ASSERT_TRUE(pw::OverlayItemRect("picture", &icon));
    EXPECT_EQ(icon.width(), 32);  // its own size at 100 %
    EXPECT_EQ(icon.height(), 32);
    ASSERT_GT(image.width, 0u);
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "about_box.png", 24, 40));
}

// The memo's box shows every letter its text holds, those the game's own texts never
// use too (Greek with the tonos, as another editor saved it), each from a face that
// has it: none is drawn as the stand-in.
TEST_F(ShellDeviceTest, TheMemosBoxShowsEveryLetterItsTextHolds) {
    DialogsWait();
    d3d::ArgbImage image;
    PictureAtTheFourthFrameThenEscape(&image);
    pw::DialogPage page(123, {});
    page.Add(1300, pw::TextBoxControl()).text =
        "\xCE\xAC\xCE\xAD\xCE\xAE\xCE\xAF \xCF\x8C\xCF\x8D\xCF\x8E \xC5\x81\xC3\xB3"
        "d\xC5\xBA";
    page.SetFillsWindow(true);
    page.SetCloseButton(false);
    pw::RunDialogPage(page, {}, g_main_window);
    pw::SetOverlayFrameHook({});
    ASSERT_GT(image.width, 0u);
    EXPECT_TRUE(
        graphics_test::MatchesGolden(graphics_test::Crop(image, 0, 0, 240, 40), "memo_letters.png", 24, 20));
}

// On a screen scaled past 100 % (here the desktop's 150 %) the icon grows to a square
// as high as the text and the button beside it.
TEST_F(ShellDeviceTest, TheAboutBoxIconFillsTheBoxsHeightWhenTheScreenIsScaled) {
    CopySampleIcon();
    InstallProgramIcon();
    const DpiProvider before = SetDpiProvider(nullptr);
    InstallDesktopDpi();
    const testing_support::ScopedEnv scale("GDK_DPI_SCALE", "1.5");
    pw::SetDialogAnswerHook({});
    DialogsWait();
    d3d::ArgbImage image;
    PictureAtTheFourthFrameThenEscape(&image);
    ShowAbout(g_main_window);
    pw::SetOverlayFrameHook({});
    SetDpiProvider(before);
    Drain();
    pw::Rect icon, text, button;
    ASSERT_TRUE(pw::OverlayItemRect("picture", &icon));
    ASSERT_TRUE(pw::OverlayItemRect("text", &text));
    ASSERT_TRUE(pw::OverlayItemRect("button:" + std::to_string(pw::kIdOk), &button));
    EXPECT_EQ(icon.width(), icon.height());
    EXPECT_GT(icon.height(), 32);
    EXPECT_EQ(icon.top, text.top);
    EXPECT_NEAR(icon.bottom, button.bottom, 1);
    EXPECT_LT(icon.right, text.left);
    ASSERT_GT(image.width, 0u);
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "about_box_scaled.png", 24, 40));
}

// A page's slow work waits for its first frame: `shown` comes once, after a frame has
// been drawn; a page answered without a window hears it right after init.
TEST_F(ShellDeviceTest, APageHearsItIsShownOnceAfterItsFirstFrame) {
    DialogsWait();
    std::vector<std::string> heard;
    pw::PageEvents events;
    events.init = [&](pw::DialogPage&) { heard.push_back("init"); };
    events.tick = [&](pw::DialogPage&) {
        if (heard.back() != "tick") heard.push_back("tick");
    };
    events.shown = [&](pw::DialogPage&) { heard.push_back("shown"); };
    events.destroy = [&](pw::DialogPage&) { heard.push_back("destroy"); };
    pw::SetOverlayFrameHook([&](int frame) {
        if (frame == 3 || frame == 300) {
            PushKey(SDL_SCANCODE_ESCAPE, true);
            PushKey(SDL_SCANCODE_ESCAPE, false);
        }
    });
    pw::DialogPage drawn = UpdateProgressPage();
    pw::RunDialogPage(drawn, events, g_main_window);
    EXPECT_EQ(heard, (std::vector<std::string>{"init", "tick", "shown", "tick", "destroy"}));

    heard.clear();
    pw::SetDialogPageHook(
        [&](pw::DialogPage&, const std::function<void(int)>&) { heard.push_back("answered"); });
    pw::DialogPage answered = UpdateProgressPage();
    pw::RunDialogPage(answered, events, g_main_window);
    pw::SetDialogPageHook({});
    EXPECT_EQ(heard, (std::vector<std::string>{"init", "shown", "answered", "destroy"}));
}

// A short click on another tab of the settings sheet (the pointer moved there, down
// and up, all within one frame) shows that tab's page, also with the pointer coming
// from a control of the page.
TEST_F(ShellDeviceTest, AShortClickOnASettingsTabShowsItsPage) {
    DialogsWait();
    int stage = 0, target = -1;
    pw::SetOverlayFrameHook([&](int frame) {
        pw::Rect r;
        if (stage == 0 && frame == 2 && pw::OverlayItemRect("button:close", &r))
            PushMouse(SDL_MOUSEMOTION, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        if (stage == 0 && frame == 4) {
            target = 1;  // "メッセージ", beside the sound page the sheet opened at
            if (pw::OverlayItemRect("tab:" + std::to_string(target), &r)) Click(r);
            stage = 1;
        }
        // Closed some frames later, on whichever page then shows.
        if ((stage == 1 && frame == 30) || frame == 300) {
            PushKey(SDL_SCANCODE_ESCAPE, true);
            PushKey(SDL_SCANCODE_ESCAPE, false);
            stage = 2;
        }
    });
    OpenSettingsSheet(41012);
    ASSERT_GE(target, 0);
    pw::SetOverlayFrameHook({});
    // The sheet kept the clicked tab: opened without a page's command, it shows that page.
    int shown = 0;
    pw::SetDialogPageHook(
        [&](pw::DialogPage& page, const std::function<void(int)>&) { shown = page.resource(); });
    OpenSettingsSheet(1337);
    pw::SetDialogPageHook({});
    EXPECT_EQ(shown, 119);
    EXPECT_EQ(g_shell.dialogMode, 0);
}

// Before the game's window exists the launcher has a window of its own: it fits the
// screen's free area, centred.
TEST_F(ShellDeviceTest, TheLauncherOnItsOwnFitsTheScreenCentred) {
    DialogsWait();
    SDL_Rect area{}, placed{};
    pw::SetOverlayFrameHook([&](int frame) {
        SDL_Window* own = SDL_GL_GetCurrentWindow();
        if (frame == 4 && own) {
            SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(own)), &area);
            SDL_GetWindowPosition(own, &placed.x, &placed.y);
            SDL_GetWindowSize(own, &placed.w, &placed.h);
            PushKey(SDL_SCANCODE_ESCAPE, true, SDL_GetWindowID(own));
            PushKey(SDL_SCANCODE_ESCAPE, false, SDL_GetWindowID(own));
        }
        if (frame == 300 && own) PushKey(SDL_SCANCODE_ESCAPE, true, SDL_GetWindowID(own));
    });
    EXPECT_EQ(RunLauncher(nullptr), kLauncherQuit);
    ASSERT_GT(area.w, 0);
    EXPECT_GE(placed.x, area.x);
    EXPECT_GE(placed.y, area.y);
    EXPECT_LE(placed.x + placed.w, area.x + area.w);
    EXPECT_LE(placed.y + placed.h, area.y + area.h);
    EXPECT_LE(std::abs((placed.x - area.x) - (area.x + area.w - placed.x - placed.w)), 1);
    EXPECT_LE(std::abs((placed.y - area.y) - (area.y + area.h - placed.y - placed.h)), 1);
}

// The sheet hides the game's picture under it: nothing of a bright picture (a notice
// behind it) shows through its rows.
TEST_F(ShellDeviceTest, TheSettingsSheetHidesThePictureUnderIt) {
    DialogsWait();
    d3d::ArgbImage over_black, over_white;
    pw::SetOverlayFrameHook([&](int frame) {
        if (frame == 4) {
            over_black = OverlayPicture(0xff000000u);
            over_white = OverlayPicture(0xffffffffu);
            PushKey(SDL_SCANCODE_ESCAPE, true);
            PushKey(SDL_SCANCODE_ESCAPE, false);
        }
        if (frame == 300) PushKey(SDL_SCANCODE_ESCAPE, true);  // never waits for ever
    });
    OpenSettingsSheet(41012);
    ASSERT_GT(over_black.width, 0u);
    ASSERT_EQ(over_black.pixels.size(), over_white.pixels.size());
    // The sheet stands centred, at most 680 x 600; its rounded corners are left out.
    const uint32_t w = std::min(over_black.width, 680u), h = std::min(over_black.height, 600u);
    const uint32_t left = (over_black.width - w) / 2, top = (over_black.height - h) / 2;
    uint32_t differing = 0;
    for (uint32_t y = top + 8; y + 8 < top + h; ++y)
        for (uint32_t x = left + 8; x + 8 < left + w; ++x)
            differing +=
                over_black.pixels[y * over_black.width + x] != over_white.pixels[y * over_black.width + x];
    EXPECT_EQ(differing, 0u);
}

// A page's button whose handler asks a question: the question box runs its own frames,
// so the handler hears of the click only after the page's frame ended. The page stands
// still behind the box: a click on it does nothing, Escape answers the box (No) and
// leaves the page open; asked again and answered Yes, the page is reset.
TEST_F(ShellDeviceTest, APagesResetButtonAsksOverThePageAndResets) {
    pw::SetDialogAnswerHook({});
    DialogsWait();
    settings::VoicePower = 1;
    int frames = 0, step = 0, at = 0;
    d3d::ArgbImage asking;
    const auto press = [](SDL_Scancode key) {
        PushKey(key, true);
        PushKey(key, false);
    };
    pw::SetOverlayFrameHook([&](int) {
        ++frames;
        pw::Rect r;
        const bool settled = frames >= at + 4;
        if ((step == 0 || step == 3) && settled && pw::OverlayItemRect("page:1248", &r)) {
            Click(r);  // the reset button
            at = frames;
            ++step;
        } else if (step == 1 && settled && pw::OverlayItemRect("page:1231", &r)) {
            Click(r);  // the master mute, under the box
            at = frames;
            step = 2;
        } else if (step == 2 && settled) {
            asking = OverlayPicture();
            press(SDL_SCANCODE_ESCAPE);
            at = frames;
            step = 3;
            EXPECT_EQ(settings::MasterMute, 0);
        } else if (step == 4 && settled && pw::OverlayItemRect("button:" + std::to_string(pw::kIdYes), &r)) {
            EXPECT_EQ(settings::VoicePower, 1);  // the first question was answered No
            Click(r);
            at = frames;
            step = 5;
        } else if (step == 5 && settings::VoicePower == 0) {
            press(SDL_SCANCODE_ESCAPE);
            step = 6;
        }
        if (frames == 600) PushKey(SDL_SCANCODE_ESCAPE, true);  // never waits for ever
    });
    OpenSettingsSheet(41012);
    EXPECT_EQ(step, 6);
    EXPECT_EQ(settings::VoicePower, 0);
    EXPECT_EQ(settings::MasterMute, 0);
    EXPECT_EQ(g_shell.dialogMode, 0);
    ASSERT_GT(asking.width, 0u);
    EXPECT_TRUE(graphics_test::MatchesGolden(asking, "settings_reset_question.png", 24,
                                             asking.width * asking.height / 200));
}

// A dialog in a window of its own (one opened before the game's window exists, or
// without an owner) shares the game's glyph atlas; closing it must not leave the game's
// pages drawing their text from its texture.
TEST_F(ShellDeviceTest, AfterADialogInItsOwnWindowClosesThePagesTextIsDrawnAsBefore) {
    DialogsWait();
    const auto close_at_frame_4 = [](int frame) {
        if (frame == 4) {
            PushKey(SDL_SCANCODE_ESCAPE, true);
            PushKey(SDL_SCANCODE_ESCAPE, false);
        }
        if (frame == 300) PushKey(SDL_SCANCODE_ESCAPE, true);  // never waits for ever
    };
    pw::SetOverlayFrameHook(close_at_frame_4);
    OpenSettingsSheet(41012);  // the game's window has uploaded the atlas
    pw::SetOverlayFrameHook([](int frame) {
        if (frame == 4) {
            // The dialog's own window is the one its frames draw in.
            const uint32_t own = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
            ASSERT_NE(own, WindowId());
            PushKey(SDL_SCANCODE_ESCAPE, true, own);
            PushKey(SDL_SCANCODE_ESCAPE, false, own);
        }
        if (frame == 300) PushKey(SDL_SCANCODE_ESCAPE, true);  // never waits for ever
    });
    pw::DialogPage own_page(1, {});
    own_page.Add(10, pw::LabelControl("別の窓"));
    pw::RunPageInWindow(own_page, {}, nullptr, nullptr);

    d3d::ArgbImage image;
    PictureAtTheFourthFrameThenEscape(&image);
    OpenSettingsSheet(41012);
    ASSERT_GT(image.width, 0u);
    EXPECT_TRUE(
        graphics_test::MatchesGolden(image, "settings_sound_page.png", 24, image.width * image.height / 200));
}

// A control with a font of its own is drawn in that face and size from the frame after
// it was first asked for.
TEST_F(ShellDeviceTest, AControlsOwnFontIsDrawnInItsSize) {
    DialogsWait();
    platform::text::FontSpec spec;
    spec.face = "IPAGothic";
    spec.height = -24;
    const std::shared_ptr<platform::text::Font> face = platform::text::Font::Open(spec);
    ASSERT_TRUE(face);
    pw::DialogPage page(129, {});
    page.Add(1, pw::LabelControl("1280 x  720"));
    pw::PageControl& large = page.Add(2, pw::LabelControl("1280 x  720"));
    large.font_file = face->file();
    large.font_size = 24.0f;
    pw::Rect plain{}, own{};
    pw::SetOverlayFrameHook([&](int frame) {
        if (frame == 4) {
            ASSERT_TRUE(pw::OverlayItemRect("page:1", &plain));
            ASSERT_TRUE(pw::OverlayItemRect("page:2", &own));
            PushKey(SDL_SCANCODE_ESCAPE, true);
            PushKey(SDL_SCANCODE_ESCAPE, false);
        }
        if (frame == 300) PushKey(SDL_SCANCODE_ESCAPE, true);  // never waits for ever
    });
    pw::RunPageInWindow(page, {}, g_main_window, nullptr);
    EXPECT_GT(own.bottom - own.top, (plain.bottom - plain.top) * 3 / 2);
    EXPECT_GT(own.right - own.left, (plain.right - plain.left) * 3 / 2);
}

// Shift+I's overlay: the frame rate and the screen in green over a black shadow at
// the top-left of the design area.
TEST_F(ShellDeviceTest, TheFrameRateOverlayIsDrawnTopLeft) {
    d3d::Device* device = g_d3d_app->device.get();
    fps = 240;
    fpsWindowLength = 4.0;
    device->Clear(0, nullptr, d3d::kClearTarget, 0xff000000u, 1.0f, 0);
    DrawDebugOverlay();  // off: nothing
    g_shell.debugOverlay = true;
    device->BeginScene();
    DrawDebugOverlay();
    device->EndScene();
    std::shared_ptr<d3d::Surface> back;
    device->GetRenderTarget(0, &back);
    d3d::ArgbImage image;
    d3d::ReadSurfacePixels(back.get(), &image);
    ASSERT_GE(image.width, 240u);
    d3d::ArgbImage corner;
    // The first line, "FPS=60.00"; the last one follows the mouse.
    corner.width = 120;
    corner.height = 17;
    for (uint32_t y = 0; y < corner.height; ++y)
        for (uint32_t x = 0; x < corner.width; ++x)
            corner.pixels.push_back(image.pixels[(y + static_cast<uint32_t>(g_letterbox.top)) * image.width +
                                                 x + static_cast<uint32_t>(g_letterbox.left)]);
    ReleaseDebugOverlayFont();
    EXPECT_TRUE(graphics_test::MatchesGolden(corner, "debug_overlay.png", 24, 40));
}

// The developer's variable viewer: a list window over the game whose rows are asked
// for every frame it is drawn; closing it takes it away.
TEST_F(ShellDeviceTest, TheVariableViewerListsItsRowsOverTheGame) {
    InstallSystemScriptLink();
    quenlow::scenario::variable_viewer_link_t& link = quenlow::scenario::VariableViewerLink();
    int asked = 0;
    ASSERT_TRUE(link.show(
        "Value List", {{"No.", 15.0f}, {"Name", 120.0f}, {"Dec", 40.0f}, {"Hex", 80.0f}, {"Comment", 200.0f}},
        [&asked] {
            ++asked;
            return std::vector<std::vector<std::string>>{{"0", "Gold", "120", "00000078", "money"},
                                                         {"1", "MazeID", "-1", "ffffffff", "the dungeon"}};
        },
        [] {}));
    const d3d::ArgbImage image = OverlayPicture();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(
        graphics_test::MatchesGolden(image, "variable_viewer.png", 24, image.width * image.height / 200));
    link.close();
    EXPECT_FALSE(pw::ListPanelShown(g_main_window));
    link = {};
}

}  // namespace shell_device_test
