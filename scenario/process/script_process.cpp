#include "scenario/process/script_process.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "effects/runtime/effect.h"
#include "effects/runtime/effect_view.h"
#include "effects/runtime/scene_link.h"
#include "engine/script/LuaScript.h"
#include "engine/script/script_events.h"
#include "engine/script/script_name.h"
#include "graphics/di_application.h"
#include "graphics/input_state.h"
#include "graphics/shell_services.h"
#include "menu/settings.h"
#include "olib/float_utils.h"
#include "olib/registry_settings.h"
#include "olib/time_utils.h"
#include "platform/window/messages.h"
#include "scenario/layers/scene_draw.h"
#include "scenario/layers/scene_layer.h"
#include "scenario/layers/scene_settings.h"
#include "scenario/layers/scene_state.h"
#include "scenario/message/message_page.h"
#include "scenario/message/read_marks.h"
#include "scenario/message/speaker_voices.h"
#include "scenario/windows/backlog.h"
#include "scenario/windows/message_window.h"
#include "scenario/windows/script_window.h"
#include "scenario/windows/variable_viewer.h"
#include "scenario/windows/window_buttons.h"

namespace quenlow::scenario {

namespace script_process_local {

namespace pw = platform::window;

constexpr uint32_t kSceneEffectGroups = 0x80000000u;

// DirectInput key codes.
constexpr uint32_t kKeyEscape = 0x01, kKeyBackspace = 0x0E, kKeyReturn = 0x1C, kKeySpace = 0x39,
                   kKeyPad8 = 0x48, kKeyPad4 = 0x4B, kKeyPad6 = 0x4D, kKeyPad2 = 0x50, kKeyPadEnter = 0x9C,
                   kKeyUp = 0xC8, kKeyLeft = 0xCB, kKeyRight = 0xCD, kKeyDown = 0xD0;
// Windows virtual keys of the messages the scene takes.
constexpr uintptr_t kVkReturn = 0x0D, kVkEscape = 0x1B, kVkSpace = 0x20, kVkLeft = 0x25, kVkUp = 0x26,
                    kVkRight = 0x27, kVkDown = 0x28;
// Key-configuration roles.
constexpr int kRoleNext = 1, kRoleDecide = 4, kRoleCancel = 5, kRoleSkip = 6;
constexpr uint32_t kKeyLeftControl = 0x1D, kKeyRightControl = 0x9D;

bool IsScene(const CProcess* p) {
    return p->name == "Script" || p->name == "SystemMenu";
}

// What the frame's input says, read once.
struct frame_input_t {
    const DIApplicationState* state = nullptr;
    int32_t threshold = 1;

    bool pressed(uint32_t key) const { return state && state->key_triggered(key); }
    bool held(uint32_t key) const { return state && state->key_down(key); }
    bool custom_pressed(int role) const {
        const uint32_t key = GetKeyCustom(role);
        return key != 0 && pressed(key);
    }
    bool pad_pressed(uint32_t button) const { return state && state->pad_triggered(button); }
    bool mouse_pressed(uint32_t button) const { return state && state->mouse_triggered(button); }
    int32_t axis_x() const { return state ? state->pad.joy.x : 0; }
    int32_t axis_y() const { return state ? state->pad.joy.y : 0; }
};

frame_input_t ReadInput() {
    frame_input_t in;
    if (DIApplication::current) in.state = DIApplication::current->DeviceState();
    if (in.state) in.threshold = std::max(1, in.state->pad_max * 9 / 10);
    return in;
}

int32_t WheelRest() {
    const DIApplicationState* state =
        DIApplication::current ? DIApplication::current->DeviceState() : nullptr;
    return state ? state->wheel_start : 0;
}

bool AnyHeldForRelease(const frame_input_t& in) {
    for (uint32_t key : {kKeyLeft, kKeyPad4, kKeyRight, kKeyPad6, kKeyUp, kKeyPad8, kKeyDown, kKeyPad2})
        if (in.held(key)) return true;
    if (in.pressed(kKeyReturn) || in.pressed(kKeyPadEnter) || in.custom_pressed(kRoleDecide) ||
        in.pressed(kKeyEscape) || in.pressed(kKeyBackspace) || in.custom_pressed(kRoleCancel))
        return true;
    if (std::abs(in.axis_x()) >= in.threshold || std::abs(in.axis_y()) >= in.threshold) return true;
    for (uint32_t button = 0; button < 4; ++button)
        if (in.pad_pressed(button)) return true;
    return false;
}

// Skip mode, Control (unless the scripts turned it off or it is held over from
// before), the skip key of the key configuration or the pad's button 2; never while
// input is locked or skipping is refused, nor while the game waits in the background.
bool IsSkipKeyHeld(const frame_input_t& in, scene_state_t& s) {
    bool control = in.held(kKeyLeftControl) || in.held(kKeyRightControl);
    if (s.system_flags[24]) {
        if (!control) s.system_flags[24] = 0;
        control = false;
    }
    const bool active = !app::shell_services || app::shell_services->IsMainWindowActive();
    if (!active && app::pause_while_inactive) return false;
    if (s.input_locked || s.skip_disabled) return false;
    if (s.skip_requested) return true;
    if (control && !s.system_flags[20] && active) return true;
    return in.custom_pressed(kRoleSkip) || (in.state && in.state->pad_down(2));
}

// The timed wait is cut short.
void CutTimedWait(scene_state_t& s) {
    s.timed_wait_until = 0.0;
    if (s.timed_wait_state == 1) s.timed_wait_state = -1;
}

void EndPageWait(scene_state_t& s) {
    s.page_wait = 0;
    s.auto_wait_ms = 0;
    CutTimedWait(s);
}

// The page is over: the window's next text starts a new page, and the windows hide
// until it comes.
void EndPage(scene_state_t& s) {
    CurrentWindow().line_index = -1;
    EndPageWait(s);
    HideMessageWindow(true);
}

// An advance on a waiting page: a hidden window shows again, a typed page ends, and
// a page still typing shows the rest at once.
void AdvancePage(scene_state_t& s, bool wheel) {
    if (CurrentWindow().state != 2) {
        ShowMessageWindow();
        ShowWaitMark(true);
        SetPageFullyTyped(true);
    } else if (AllPiecesStarted()) {
        EndPage(s);
    } else {
        FinishTyping();
        if (wheel) s.advance_carry = true;
    }
}

void SkipAndAutoOff(scene_state_t& s) {
    s.skip_requested = 0;
    s.auto_mode = 0;
    app::skip_mode = 0;
}

// The pad as keys for the links: Return for buttons 0 and 3, Space for button 1, the
// arrows for the stick; a held input repeats after the first-repeat delay, then at the
// repeat interval.
struct pad_keys_t {
    uintptr_t last = 0;
    double timer = 0.0;
    bool first = false;
};
pad_keys_t g_pad_keys;

void PadToLinkKeys(const frame_input_t& in, double step) {
    pad_keys_t& p = g_pad_keys;
    p.timer = std::max(0.0, p.timer - step);
    uintptr_t key = 0;
    if (in.pad_pressed(0) || in.pad_pressed(3))
        key = kVkReturn;
    else if (in.pad_pressed(1))
        key = kVkSpace;
    else if (in.axis_y() <= -in.threshold)
        key = kVkUp;
    else if (in.axis_y() >= in.threshold)
        key = kVkDown;
    else if (in.axis_x() <= -in.threshold)
        key = kVkLeft;
    else if (in.axis_x() >= in.threshold)
        key = kVkRight;
    const bool changed = key != p.last;
    if (changed) {
        p.timer = 0.0;
        p.first = true;
    }
    if (key != 0 && (changed || p.timer == 0.0) && app::shell_services) {
        app::shell_services->PostMainWindowMessage(pw::kWmKeyDown, key, p.first ? 0x4001 : 1);
        const double delay = in.state ? (p.first ? in.state->repeat_delay : in.state->repeat_interval) : 0.0;
        p.timer = delay;
        p.first = false;
    }
    p.last = key;
}

// Steps 21: true when the script may step this frame.
bool WaitsAllowStep(scene_state_t& s, uint32_t step_ms) {
    const bool skipping = SkipEffective();
    // Auto mode waits for the page's voices to end.
    if (s.auto_mode && s.auto_wait_ms != 0) {
        if (AnyVoicePlaying()) return false;
        StopAllVoices();
    }
    if (skipping) {
        s.auto_wait_ms = 0;
        CutTimedWait(s);
    } else if (s.auto_wait_ms > step_ms) {
        s.auto_wait_ms -= step_ms;
        return false;
    } else if (s.auto_wait_ms != 0) {
        s.page_wait = 0;
        s.auto_wait_ms = 0;
        Window(s.two_window_mode ? 1 - CurrentWindowIndex() : CurrentWindowIndex()).line_index = -1;
    }
    if (s.timed_wait_until != 0.0) {
        if (GetTimeSeconds() < s.timed_wait_until) return false;
        s.timed_wait_until = 0.0;
        s.timed_wait_state = 0;
    }
    if (s.page_wait) {
        if (s.auto_mode) {
            s.page_wait = 0;
            s.auto_wait_ms = static_cast<uint32_t>(std::max(0, settings::msg_auto_interval));
            PlayModeMarkBegin();
            return false;
        }
        if (!skipping) return false;
        // Skipping closes the backlog first, then ends a waiting page as an advance would.
        if (GetBacklog().IsOpen()) {
            GetBacklog().Close();
            return false;
        }
        EndPage(s);
        if (settings::voice_skip && AnyVoicePlaying()) StopAllVoices();
    }
    SaveReadMarksIfChanged();
    return true;
}

// Steps 22 to 25: run after the script step, when the process may be gone already.
void AfterScriptStep(double step) {
    scene_state_t& s = SceneState();
    StepSceneLayers(step);
    D3D_SetRenderTarget(nullptr);
    if (SceneHooks().snapshot_readiness) SceneHooks().snapshot_readiness();
    UpdateBackVoiceChannels(step);
    const CProcess* top = GetTopProcess();
    if (top && !IsScene(top)) {
        // The script started the battle or the camp: the scene is cleared (the camp
        // keeps the layers) and waits until the inputs held now are released.
        if (top->name != "Camp") RemoveLayers(nullptr);
        s.input_release_wait = 1;
    }
    if (s.restart_requested) {
        s.restart_requested = 0;
        if (SceneHooks().restart) SceneHooks().restart();
    }
}

class scene_player_t : public script::scene_player_i {
public:
    void create_script_process() override { processes_.push_back(std::make_unique<CScriptProcess>()); }
    // Frames and their processes come and go in one order, so a popped frame's process
    // is the newest. It is the top one unless a menu opened by the frame covers it (the
    // title's Continue opens the load screen and returns): then the menu stays and the
    // frame's process still goes, or it would stay on top of the title for good.
    void release_process(CProcess* process) override {
        auto it =
            std::find_if(processes_.begin(), processes_.end(),
                         [process](const std::unique_ptr<CScriptProcess>& p) { return p.get() == process; });
        if (it != processes_.end())
            processes_.erase(it);
        else if (!processes_.empty())
            processes_.pop_back();
    }
    bool call_script(const char* path, const char* label) override {
        return PushScriptFrame(path, label, ": CallScript:");
    }
    void clear_auto_mode() override { SceneState().auto_mode = 0; }
    void toggle_skip_mode() override { ToggleSkipMode(); }
    void clear() { processes_.clear(); }

private:
    std::vector<std::unique_ptr<CScriptProcess>> processes_;
};

scene_player_t& ScenePlayer() {
    static scene_player_t player;
    return player;
}

}  // namespace script_process_local

using namespace script_process_local;

scene_hooks_t& SceneHooks() {
    static scene_hooks_t hooks{&RunScript, nullptr, nullptr, nullptr, nullptr};
    return hooks;
}

uint32_t StepMilliseconds(double step) {
    if (!(step > 0.0)) return 0;
    return std::max<uint32_t>(1, float_to_u32(step * 1000.0));
}

CScriptProcess::CScriptProcess() : CProcess("Script") {}

int32_t CScriptProcess::Update(double step) {
    scene_state_t& s = SceneState();
    const scene_hooks_t& hooks = SceneHooks();
    const frame_input_t in = ReadInput();
    bool used = false;

    // 1. Cooldowns.
    if (s.input_cooldown > 0.0) {
        s.input_cooldown -= step;
        used = true;
    }
    if (s.click_cooldown > 0.0) s.click_cooldown -= step;
    // 2. The wheel.
    if (menu2::settings::wheel_enable && in.state && in.state->wheel_notch > 0) {
        if (s.input_locked || used || s.system_menu_open)
            s.wheel_accumulator = in.state->wheel_start;
        else
            s.wheel_accumulator += in.state->mouse.wheel;
    }
    // 3. The scene's effects advance alone.
    EffectView::Refresh();
    effects::RunEffectLightStep();
    const uint32_t saved_mask = EffectRunMask;
    EffectRunMask = kSceneEffectGroups;
    CEffect::UpdateAll(step);
    EffectRunMask = saved_mask;
    // 4. The step in milliseconds.
    const uint32_t step_ms = StepMilliseconds(step);
    // 5. A dialog of the program holds input, waits and the script.
    if (hooks.dialog_active && hooks.dialog_active()) {
        AfterScriptStep(step);
        return 1;
    }
    // 6. The developer's variable viewer opens on its word.
    UpdateVariableViewer();
    // 8. The first active process beneath that is neither a scene nor the system menu.
    const std::vector<CProcess*> stack = ProcessStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        CProcess* p = *it;
        if (!p->active) break;
        if (IsScene(p)) continue;
        p->Update(step);
        break;
    }
    // 9. The figures' reactions.
    if (hooks.figure_reactions) {
        float fx = 0.0f, fy = 0.0f;
        bool inside = false;
        if (app::shell_services) app::shell_services->GetClientCursor(&fx, &fy, &inside);
        static float last_x = 0.0f, last_y = 0.0f;
        const bool moved = fx != last_x || fy != last_y;
        last_x = fx, last_y = fy;
        const bool active =
            moved || in.mouse_pressed(0) || in.mouse_pressed(1) || in.axis_x() != 0 || in.axis_y() != 0;
        hooks.figure_reactions(step, fx, fy, active, in.mouse_pressed(0));
    }
    // 10. While links are on screen the pad speaks as keys to the main window.
    if (s.links_active) PadToLinkKeys(in, step);
    // 11, 12. Skip mode: the pad's button 3 toggles it; skipping turns auto mode off.
    if (!used && !s.system_menu_open && in.pad_pressed(3)) {
        // As the SKIP button does: an unread page is skipped only where the settings allow.
        ToggleSkipMode();
        used = true;
    }
    // 12. Whether the scene skips this frame.
    const bool skipping = IsSkipKeyHeld(in, s);
    if (skipping != SkipEffective()) used = true;
    app::skip_mode = skipping ? 1 : 0;
    if (SkipEffective()) {
        if (s.auto_mode) used = true;
        s.auto_mode = 0;
        s.message_fade = 0.0;
    } else {
        s.message_fade = std::max(0.0, s.message_fade - step);
    }
    // 14. After another process covered the scene, input waits for every release.
    if (s.input_release_wait && !AnyHeldForRelease(in)) s.input_release_wait = 0;
    const bool blocked = s.input_release_wait != 0;
    // 15. The backlog's input comes first; while it is open the scene stands still.
    CBacklog& backlog = GetBacklog();
    float cx = 0.0f, cy = 0.0f;
    bool inside = false;
    if (app::shell_services) app::shell_services->GetClientCursor(&cx, &cy, &inside);
    const auto cursor_x = static_cast<int32_t>(cx), cursor_y = static_cast<int32_t>(cy);
    UpdateButtonAutoHide(cursor_x, cursor_y, step);
    if (!blocked) {
        backlog.HandleInput(cursor_x, cursor_y, step, used);
        if (!s.input_locked) HandleButtonInput(used, cursor_x, cursor_y);
    }
    if (backlog.lock_time > 0.0) used = true;
    // 16. Cancel.
    const bool cancel = (in.mouse_pressed(1) && inside) || in.pressed(kKeyEscape) ||
                        in.pressed(kKeyBackspace) || in.pressed(kKeySpace) ||
                        in.custom_pressed(kRoleCancel) || in.pad_pressed(1) || in.pad_pressed(2);
    if (!blocked && !s.input_locked && s.page_wait && !cancel_label.empty() && cancel && !used) {
        cancel_input = 1;
        PlayWindowSound("se002");
        used = true;
        s.page_wait = 0;
        s.wheel_accumulator = WheelRest();
        if (DIApplication::current) DIApplication::current->Refresh();
    }
    // 17. The stick latch.
    bool stick_advance = false;
    if (in.axis_y() < in.threshold) {
        s.stick_latch = true;
    } else if (s.stick_latch) {
        s.stick_latch = false;
        stick_advance = true;
    }
    // 18. Advance.
    if (!blocked && !s.input_locked && !used && !s.system_menu_open && !backlog.IsOpen()) {
        const int32_t half_notch = in.state ? in.state->wheel_notch / 2 : 0;
        const bool wheel = in.state && in.state->wheel_notch > 0 && s.wheel_accumulator < -half_notch &&
                           s.click_cooldown <= 0.0;
        const bool hidden = CurrentWindow().state != 2;
        const bool advance = wheel || stick_advance || s.advance_carry || in.mouse_pressed(0) ||
                             (hidden && (in.pressed(kKeyEscape) || in.pressed(kKeyBackspace) ||
                                         in.custom_pressed(kRoleCancel))) ||
                             in.pressed(kKeyReturn) || in.pressed(kKeyPadEnter) ||
                             in.custom_pressed(kRoleDecide) || in.pressed(kKeyDown) || in.pressed(kKeyPad2) ||
                             in.custom_pressed(kRoleNext) || in.pad_pressed(0) || in.pad_pressed(3);
        if (advance) {
            MoveCursorOffButtons();
            s.advance_carry = false;
            if (s.page_wait) AdvancePage(s, wheel);
            // "MsgSkipLowCancel" lets skip and auto run on over a choice only.
            if (!(settings::msg_skip_low_cancel && s.choice_active)) SkipAndAutoOff(s);
            used = true;
            s.wheel_accumulator = WheelRest();
            if (s.timed_wait_state == 1 && s.timed_wait_until != 0.0) CutTimedWait(s);
        }
    }
    // 19. The typing clock: the pieces whose time has come are drawn into the page.
    MessagePage().typing_clock += step;
    if (AnyPiecePending() && PrepareMessageTextLayers()) {
        DrawDuePieces();
        FinishMessageTextLayers();
    }
    const bool typed = !AnyPiecePending();
    SetPageFullyTyped(typed);
    if (typed && s.page_wait) ShowWaitMark(true);
    // 20. Hiding the windows while the page waits.
    const bool hide = in.pressed(kKeyEscape) || in.pressed(kKeySpace) || in.custom_pressed(kRoleCancel) ||
                      in.pad_pressed(1) || in.mouse_pressed(1);
    if (!blocked && !s.input_locked && !used && !s.system_menu_open &&
        (CurrentWindow().line_index > 0 || backlog.IsOpen()) && hide && cancel_label.empty()) {
        if (backlog.IsOpen()) {
            backlog.Cancel();
        } else if (s.page_wait) {
            if (CurrentWindow().state == 2) {
                HideMessageWindow(false);
                ShowWaitMark(false);
            } else {
                ShowMessageWindow();
                ShowWaitMark(true);
            }
            if (settings::voice_skip && AnyVoicePlaying()) StopAllVoices();
        }
        SkipAndAutoOff(s);
        used = true;
    }
    // 21. Waits.
    if (SkipEffective()) Curtain().wait = 0.0;
    Curtain().wait = std::max(0.0, Curtain().wait - step);
    if (s.input_locked || s.skip_disabled) SkipAndAutoOff(s);
    bool step_script = Curtain().wait == 0.0 && s.script_hold_count == 0 && !s.system_menu_open &&
                       !backlog.IsOpen() && AreAllScriptWindowsHidden();
    if (step_script) step_script = WaitsAllowStep(s, step_ms);
    // 22. The script step. The step may end this frame and release this process:
    // nothing below touches its members.
    if (step_script && !(hooks.hold_script && hooks.hold_script()) && hooks.run_script) hooks.run_script();
    AfterScriptStep(step);
    return 1;
}

int32_t CScriptProcess::Draw() {
    D3D_SetRenderTarget(nullptr);
    DrawScene(1.0f);
    RunPeriodicCapture();
    GetBacklog().Draw();
    UpdateButtonEnables();
    UpdateModeMark();
    DrawMessageWindows();
    return 1;
}

int32_t CScriptProcess::OnWindowMessage(window_handle_t, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
    const scene_hooks_t& hooks = SceneHooks();
    if (hooks.paused && hooks.paused()) return 1;
    scene_state_t& s = SceneState();
    const bool to_links = s.links_active && hooks.link_message && !GetBacklog().IsOpen();
    switch (msg) {
        case pw::kWmMouseWheel: {
            s.message_wheel += static_cast<int16_t>((wparam >> 16) & 0xFFFF);
            if (s.message_wheel < -119) {
                if (app::shell_services)
                    app::shell_services->PostMainWindowMessage(pw::kWmKeyDown, kVkDown, 0);
                s.message_wheel = -((-s.message_wheel) % 120);
            } else if (s.message_wheel > 119) {
                if (app::shell_services) app::shell_services->PostMainWindowMessage(pw::kWmKeyDown, kVkUp, 0);
                s.message_wheel %= 120;
            }
            return 0;
        }
        case pw::kWmMouseMove:
        case pw::kWmLButtonDown:
        case pw::kWmRButtonDown:
            if (to_links) hooks.link_message(msg, wparam, lparam);
            return 0;
        case pw::kWmKeyDown:
            if (s.input_locked) return 0;
            if (to_links && hooks.link_message(msg, wparam, lparam) == 0) return 0;
            switch (wparam) {
                case kVkReturn:
                case kVkEscape:
                case kVkSpace:
                case kVkLeft:
                case kVkUp:
                case kVkRight:
                case kVkDown:
                    return 0;
                default:
                    return 1;
            }
        default:
            return 1;
    }
}

void InstallScenePlayer() {
    script::scene_player = &ScenePlayer();
}

void ReleaseScriptProcesses() {
    ScenePlayer().clear();
}

bool AdvExecScript(const char* script, const char* label) {
    StartScriptEngine();
    SceneState().wheel_accumulator = WheelRest();
    const char* name = script ? script : GetScriptFrameName(0);
    if (!name) return false;
    const std::string path = script::script_path_of(name);
    return ExecScript(path.c_str(), label);
}

bool AdvCallScript(const char* script, const char* label) {
    StartScriptEngine();
    SceneState().wheel_accumulator = WheelRest();
    const char* name = script ? script : GetScriptFrameName(0);
    if (!name) return false;
    const std::string path = script::script_path_of(name);
    return PushScriptFrame(path.c_str(), label, ": CallScript:");
}

}  // namespace quenlow::scenario
