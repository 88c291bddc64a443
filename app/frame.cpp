#include "app/frame.h"

#include <algorithm>
#include <cfenv>
#include <list>
#include <mutex>
#include <string>
#include <utility>

#include "app/cursor.h"
#include "app/debug_overlay.h"
#include "app/disguise.h"
#include "app/input_link.h"
#include "app/main_window.h"
#include "app/replay.h"
#include "app/settings.h"
#include "app/shell_state.h"
#include "app/sound_link.h"
#include "app/window_placement.h"
#include "engine/balloon.h"
#include "engine/process.h"
#include "engine/script/LuaScript.h"
#include "engine/script/fpu_precision.h"
#include "graphics/d3d_app.h"
#include "graphics/d3d_plane.h"
#include "graphics/di_application.h"
#include "graphics/render_scopes.h"
#include "graphics/shell_services.h"
#include "graphics/sprite.h"
#include "menu/widgets.h"
#include "olib/float_utils.h"
#include "olib/log.h"
#include "olib/time_utils.h"
#include "olib/timer_callbacks.h"
#include "olib/trace.h"
#include "platform/os/clock.h"
#include "platform/window/message_queue.h"
#include "platform/window/messages.h"
#include "platform/window/monitors.h"
#include "platform/window/overlay/overlay.h"
#include "platform/window/windowing.h"
#include "scenario/scene_services.h"
#include "system/system_services.h"

namespace quenlow::app {

namespace pw = platform::window;

double lastFrameTime = 0.0;
uint32_t frameCounter = 0;
uint32_t drawCounter = 0;
double fpsWindowStart = 0.0;
int32_t framesThisWindow = 0;
int32_t fps = 0;
double fpsWindowLength = 0.0;
uint32_t g_close_after_frames = 0;
bool g_uncapped_frames = false;

namespace frame_local {

// The window closes at the run's own request; nobody is asked.
void CloseWithoutAsking() {
    g_close_without_asking = true;
    pw::PostMessage(g_main_window, pw::kWmClose, 0, 0);
}

// Once the game has drawn this many frames with nothing traced, it says so: someone
// driving it from outside can then tell a key it ignored from one it has not read yet.
constexpr unsigned kQuietFramesTraced = 60;

void TraceQuietFrames() {
    if (!TraceEnabled()) return;
    static unsigned seen = 0, quiet = 0;
    if (const unsigned written = TraceLinesWritten(); written != seen) {
        seen = written;
        quiet = 0;
    }
    if (++quiet != kQuietFramesTraced) return;
    WriteTraceLine("%u frames drawn since the last change", kQuietFramesTraced);
    seen = TraceLinesWritten();
}

// The driver lost its footing during a present; the device is reset.
constexpr HRESULT kDriverInternalError = 0x88760827u;

// Step 33, into a window that still exists: one destroyed from outside shows nothing
// more (its close is on the way), and a picture shown into it would be read past the
// renderer's buffers.
void PresentFrame(d3d::Device* device) {
    if (!pw::ConfirmNativeWindow(g_main_window)) return;
    HandlePresentResult(device->Present(nullptr, nullptr, nullptr, nullptr));
}

struct toplevel_entry_t {
    ToplevelDrawCallback callback;
    void* user;
    int32_t priority;
};

std::list<toplevel_entry_t>& ToplevelDraws() {
    static std::list<toplevel_entry_t> list;
    return list;
}

bool ClockResets(const ShellState& shell) {
    return lastFrameTime == 0.0 || shell.running == 0 || shell.paused != 0;
}

bool ScriptFrameExists() {
    const ScriptEngine* engine = GetScriptEngine();
    return engine && !engine->frames.empty();
}

void EndScene(d3d::Device* device) {
    const HRESULT r = device->EndScene();
    if (d3d::Failed(r)) WriteLogLine("D3D_EndScene %s", HResultText(r));
}

// Step 8: a lost device ends the frame; one that can be reset, or a pending failed
// mode switch, is reset in the chosen mode. False when the frame ends here.
bool CheckDevice(d3d::Device* device);

}  // namespace frame_local

using namespace frame_local;

// ---- the frame clock ----------------------------------------------------------------------------

double MeasureFrameStep(ShellState& shell, bool from_loop, const std::function<double()>& now_fn,
                        const std::function<void()>& sleep_1ms, double* now_out) {
    double now = now_fn();
    if (shell.forcedFrames >= 1) {
        if (from_loop) --shell.forcedFrames;
        lastFrameTime = now;
    } else if (ClockResets(shell)) {
        lastFrameTime = now;
    }
    double step = now - lastFrameTime;
    if (step < kMinFrameStep && sleep_1ms) {
        sleep_1ms();
        now = now_fn();
        if (ClockResets(shell)) lastFrameTime = now;
        step = now - lastFrameTime;
    }
    lastFrameTime = now;
    if (step > 0.0) {
        if (step > kMaxFrameStep) step = kMaxFrameStep;
        if (step <= kMinFrameStep) step = kMinFrameStep;
    }
    if (now_out) *now_out = now;
    return step;
}

std::function<void()> ShortFrameSleep() {
    if (g_uncapped_frames || ReplayActive()) return {};
    return [] { platform::os::SleepMilliseconds(1); };
}

double AdjustFrameStep(ShellState& shell, double step, bool from_loop) {
    if (from_loop && step <= 0.0) step = kSmallestPositiveStep;
    if (shell.dialogMode != 0 || shell.paused != 0 || !from_loop) step = 0.0;
    if (shell.singleStep) {
        shell.paused = 1;
        step = kSingleStep;
    }
    return step;
}

// ---- the frame ---------------------------------------------------------------------------------------

namespace frame_local {

// Set when the device could be reset in neither mode: each frame would only fail the
// same way again, so none tries until a switch is asked for anew.
bool g_reset_given_up = false;

// The overlay drew over the last frame: a menu or a box stood there, over the black
// bars too, where the game draws nothing.
bool g_overlay_drawn = false;

// The black bars around the design area are cleared, as a frame without the overlay
// left them: whatever the overlay drew over them goes with it.
void ClearLetterboxBars(d3d::Device* device) {
    const int32_t w = static_cast<int32_t>(g_d3d_app->present.back_buffer_width);
    const int32_t h = static_cast<int32_t>(g_d3d_app->present.back_buffer_height);
    const LetterboxRect& box = g_letterbox;
    const d3d::Rect bars[] = {{0, 0, w, box.top},
                              {0, box.bottom, w, h},
                              {0, box.top, box.left, box.bottom},
                              {box.right, box.top, w, box.bottom}};
    d3d::Viewport kept{};
    device->GetViewport(&kept);
    uint32_t scissor = 0;
    device->GetRenderState(d3d::rs::kScissorTestEnable, &scissor);
    device->SetRenderState(d3d::rs::kScissorTestEnable, 0);
    d3d::Viewport whole = kept;
    whole.x = 0;
    whole.y = 0;
    whole.width = static_cast<uint32_t>(w);
    whole.height = static_cast<uint32_t>(h);
    device->SetViewport(whole);
    device->Clear(4, bars, d3d::kClearTarget, 0xff000000u, 1.0f, 0);
    device->SetViewport(kept);
    device->SetRenderState(d3d::rs::kScissorTestEnable, scissor);
}

bool CheckDevice(d3d::Device* device) {
    const HRESULT cooperative = device->TestCooperativeLevel();
    if (d3d::Succeeded(cooperative) && g_shell.modeRequest == 0) {
        g_reset_given_up = false;
        return true;
    }
    if (cooperative == d3d::kDeviceLost) return false;
    if (g_reset_given_up && g_shell.modeRequest == 0) return false;
    const int request = g_shell.modeRequest;
    const int target = request == -1 ? 1 : request == 1 ? 0 : (g_shell.windowed ? 0 : 1);
    const bool switched = ToggleScreenMode(target);
    if (shell_services) shell_services->SetCursorKind(4);
    if (request != 0) {
        g_shell.modeRequest = 0;
        pw::PostMessage(g_main_window, kMsgModeSwitchFailed, 0, target);
    }
    if (!switched && g_shell.modeRequest == 0 && !g_reset_given_up) {
        g_reset_given_up = true;
        WriteLogLine(
            "CheckDevice: the device cannot be reset; nothing is drawn until the screen mode is switched");
    }
    // A device left unreset shows nothing: the frame ends before it draws.
    return d3d::Succeeded(device->TestCooperativeLevel());
}

}  // namespace frame_local

void RunFrameGuarded(bool from_loop) {
    // Doubles are computed in SSE registers here; the guard also covers x87 code in libraries.
    script::scoped_fpu_precision_t precision;
    RunFrame(from_loop);
    if (g_shell.frameAgain) {
        g_shell.frameAgain = 0;
        RunFrame(from_loop);
    }
}

void RunFrame(bool from_loop) {
    // A replay's frames are the loop's alone: a paint message, which comes whenever
    // the system sends it, must not add an update, a step of the clock or a frame
    // number to the script's.
    if (!from_loop && ReplayActive()) return;
    std::string top_name = TopProcessName();
    if (g_shell.paused == 0 && DisguiseActive()) g_shell.paused = 1;
    double now = 0.0;
    double step = MeasureFrameStep(
        g_shell, from_loop, [] { return GetRealTimeSeconds(); }, ShortFrameSleep(), &now);

    d3d::Device* device = D3DDevice();
    if (!device || pw::IsMinimized(g_main_window) || !pw::IsVisible(g_main_window)) return;
    step = AdjustFrameStep(g_shell, step, from_loop);
    if (ReplayActive()) {
        step = kReplayStep;
        ReplayAdvanceClock();
        // The timers (sound fades, sounds that free themselves) keep the replay's
        // clock too: once a frame, never by how fast the frames come.
        RunTimers();
    }
    if (!CheckDevice(device)) return;
    device = D3DDevice();
    if (!device) return;

    if (DIApplication::current) DIApplication::current->input_clock += step;
    if (from_loop) {
        ReplayBeforePoll(frameCounter + 1);
        PollInputDevices();
        constexpr uint32_t kSystemMenuButton = 9;
        if (PadButtonTriggered(kSystemMenuButton))
            pw::PostMessage(g_main_window, pw::kWmCommand, kCommandSystemMenu, 0);
    }
    ISprite::AdvanceAll(step);
    D3DPlane::UpdateAll(step);
    CMenu::UpdateAll(step);
    menu2::CWidgets::GetInstance().Update(step);
    device->BeginScene();

    ++frameCounter;
    {
        script::scoped_fpu_precision_t precision;
        UpdateProcessStack(step, std::move(top_name));
    }

    if (g_shell.skipDraw || !ReplayDraws()) {
        // A replay without pictures still answers the menus it opens.
        if (!ReplayDraws()) menu2::CWidgets::GetInstance().PassUndrawn();
        g_shell.skipDraw = 0;
        EndScene(device);
        if (ReplayAfterDraw(nullptr, frameCounter)) CloseWithoutAsking();
        return;
    }
    if (disguise_t* disguise = ActiveDisguise()) {
        // The disguise decides what is shown; the game's picture never is.
        const bool present = disguise->DrawFrame(device);
        g_overlay_drawn = pw::DrawOverlay(g_main_window);
        if (ReplayAfterDraw(device, frameCounter)) CloseWithoutAsking();
        EndScene(device);
        if (present) PresentFrame(device);
        if (from_loop) PaceFrame();
        return;
    }
    ++drawCounter;
    CBalloon::ClearDrawnFlags();
    if (std::exchange(g_overlay_drawn, false)) ClearLetterboxBars(device);
    DrawTopProcess(ScriptFrameExists());

    namespace rs = d3d::rs;
    device->SetSamplerState(0, d3d::ss::kMinFilter, d3d::filter::kLinear);
    device->SetSamplerState(0, d3d::ss::kMagFilter, d3d::filter::kLinear);
    device->SetRenderState(rs::kZWriteEnable, 0);
    device->SetRenderState(rs::kZEnable, 0);
    device->SetRenderState(rs::kFogEnable, 0);
    device->SetRenderState(rs::kAlphaBlendEnable, 1);
    device->SetRenderState(rs::kSrcBlend, d3d::blend::kSrcAlpha);
    device->SetRenderState(rs::kDestBlend, d3d::blend::kInvSrcAlpha);
    {
        std::lock_guard lock(GraphicsLock());
        device->SetRenderState(rs::kAlphaBlendEnable, 1);
        device->SetRenderState(rs::kSrcBlend, d3d::blend::kSrcAlpha);
        device->SetRenderState(rs::kDestBlend, d3d::blend::kInvSrcAlpha);
        D3DPlane::DrawAll();
    }
    ISprite::DrawUndrawn();
    CMenu::DrawAll();
    menu2::CWidgets::GetInstance().DrawAll();
    CBalloon::DrawAll();
    if (!ToplevelDraws().empty() && system::openTopLevelMenus == 0) DrawToplevelCallbacks();
    if (saveSnapshotPending) TakeSaveSnapshot();
    g_shell.singleStep = 0;

    DrawDebugOverlay();
    if (fpsWindowStart == 0.0) fpsWindowStart = now;
    if (now - fpsWindowStart > 1.0) {
        fps = framesThisWindow;
        framesThisWindow = 1;
        fpsWindowLength = now - fpsWindowStart;
        fpsWindowStart = now;
    } else {
        ++framesThisWindow;
    }

    RunCursorFrame(step);

    // The window's own menus and dialogs are drawn over the finished picture.
    g_overlay_drawn = pw::DrawOverlay(g_main_window);
    if (ReplayAfterDraw(device, frameCounter)) CloseWithoutAsking();
    EndScene(device);
    PresentFrame(device);
    TraceQuietFrames();
    if (from_loop) PaceFrame();
}

void HandlePresentResult(HRESULT result) {
    if (d3d::Succeeded(result)) return;
    LogGraphicsFailure("D3DApplication::Present", result);
    if (result == kDriverInternalError) {
        if (g_d3d_app) g_d3d_app->Reset(&g_present_template);
        return;
    }
    WriteLogLine("D3D_Present %s", HResultText(result));
}

// ---- frame pacing --------------------------------------------------------------------------------------

double frame_pacer_t::Wait(double now, double period) {
    if (period <= 0.0) return 0.0;
    // Behind by more than a frame (a slow frame, a pause): start afresh from now
    // rather than running a burst of frames to catch up.
    if (next_ == 0.0 || now - next_ > period) next_ = now;
    next_ += period;
    return next_ > now ? next_ - now : 0.0;
}

double frame_pacer_t::WaitUnlessPresentWaited(double now, double period) {
    const double since = now - last_end_;
    const double wait =
        period > 0.0 && last_end_ != 0.0 && since >= 0.0 && since < period * 0.5 ? period - since : 0.0;
    last_end_ = now + wait;
    return wait;
}

bool PresentationIsSynchronised() {
    // Headless drivers present at once whatever the swap interval asks.
    return settings::Vsync != 0 && !pw::IsHeadless();
}

void RunTimers() {
    const double now = GetTimeSeconds();
    RunDueTimerCallbacks(now);
    RunSoundTimers(float_to_u64(now * 1000.0));
}

void PaceFrame() {
    static frame_pacer_t pacer;
    if (g_uncapped_frames) return;
    const double period = 1.0 / pw::DisplayRefreshRate(g_main_window);
    const double now = GetRealTimeSeconds();
    const double wait =
        PresentationIsSynchronised() ? pacer.WaitUnlessPresentWaited(now, period) : pacer.Wait(now, period);
    if (wait > 0.0) platform::os::SleepMilliseconds(static_cast<uint32_t>(wait * 1000.0));
}

int RunMessageLoop() {
    // The support library's 10 ms callbacks run from the loop's timer.
    const uintptr_t timer = pw::SetTimer(nullptr, 0, 10, [](pw::Window*, uint32_t, uintptr_t, uint32_t) {
        if (!ReplayActive()) RunTimers();
    });
    bool close_requested = false;
    int result = 0;
    for (;;) {
        pw::Message message;
        if (g_shell.paused == 0 && !pw::PeekMessage(&message, false)) {
            RunFrameGuarded(true);
            if (g_close_after_frames != 0 && !close_requested && frameCounter >= g_close_after_frames) {
                close_requested = true;
                CloseWithoutAsking();
            }
            continue;
        }
        const int got = pw::GetMessage(&message);
        if (got == 0 || got == -1) {
            result = got == 0 ? static_cast<int>(message.wparam) : -1;
            break;
        }
        if (!pw::TranslateAccelerator(message.window, MainAccelerators(), message))
            pw::DispatchMessage(message);
        if (TakeInputChanged()) RunFrameGuarded(true);
    }
    pw::KillTimer(nullptr, timer);
    return result;
}

// ---- top-level draw callbacks ---------------------------------------------------------------------------

void RegisterToplevelDraw(ToplevelDrawCallback callback, void* user, int32_t priority) {
    auto& list = ToplevelDraws();
    auto after = std::find_if(list.begin(), list.end(),
                              [priority](const toplevel_entry_t& e) { return e.priority > priority; });
    list.insert(after, {callback, user, priority});
}

bool UnregisterToplevelDraw(ToplevelDrawCallback callback, void* user) {
    for (toplevel_entry_t& entry : ToplevelDraws()) {
        if (entry.callback == callback && entry.user == user) {
            entry.callback = nullptr;
            return true;
        }
    }
    return false;
}

void DrawToplevelCallbacks() {
    auto& list = ToplevelDraws();
    for (auto it = list.begin(); it != list.end();) {
        if (!it->callback) {
            it = list.erase(it);
            continue;
        }
        // A callback that unregisters itself only marks its entry; it goes on the next walk.
        it->callback(it->user);
        ++it;
    }
}

// ---- shader predicates
// -------------------------------------------------------------------------------------

bool VertexShadersUsable() {
    return settings::ShaderEnable && graphic::shader_switch && g_d3d_app &&
           g_d3d_app->caps.vertex_shader_version >= d3d::VertexShaderVersion(2, 0);
}

bool PixelShadersUsable() {
    return settings::ShaderEnable && graphic::shader_switch && g_d3d_app &&
           g_d3d_app->caps.pixel_shader_version >= d3d::PixelShaderVersion(2, 0);
}

}  // namespace quenlow::app
