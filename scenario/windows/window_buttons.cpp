/*
 * Builds, animates, draws and operates the message window's buttons around one shared g_bar.
 * CreateWindowButtons copies the frame sprite once per button and derives the rectangles and the
 * row's side of the screen, on which hovering, hiding, input and drawing all rely.
 * HandleButtonInput either moves the pointer for the pad and keys or follows a mouse press, and
 * hands a decided button to RunButtonCommand, which acts through SystemMenuLink, the backlog or
 * the mode toggles. A hover or a new press counts only while IsMessageWindowActive holds and the
 * row is at least 0.9 visible. The last part leads the wait mark through its begin, loop and end
 * animations by end callbacks.
 */
#include "scenario/windows/window_buttons.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/process.h"
#include "graphics/di_application.h"
#include "graphics/input_state.h"
#include "graphics/shell_services.h"
#include "graphics/sprite.h"
#include "menu/menu2.h"
#include "menu/settings.h"
#include "olib/registry_settings.h"
#include "scenario/layers/scene_screen.h"
#include "scenario/layers/scene_settings.h"
#include "scenario/layers/scene_state.h"
#include "scenario/windows/backlog.h"
#include "scenario/windows/message_window.h"
#include "scenario/windows/script_window.h"

namespace quenlow::scenario {

namespace window_buttons_local {

// Indexed by button_index_t, so the order here must stay that of the enum: PlayAnimation builds
// the animation name from it.
constexpr const char* kButtonNames[kButtonCount] = {"SKIP", "AUTO",  "LOG",  "MENU",
                                                    "SAVE", "QSAVE", "LOAD", "QLOAD"};
// Indexed by window_button_t::state. Pressed (2) and held on (3) share one look, so a running mode
// shows its button as pushed in.
constexpr const char* kStateSuffix[4] = {"ENABLE", "OVER", "DOWN", "DOWN"};
// The quick commands use these first numbers as they are, which is slot 0 in the link's numbering.
constexpr uint32_t kSaveFirst = 40400, kLoadFirst = 40200;
// DirectInput keys of the row's navigation.
constexpr uint32_t kKeyEscape = 0x01, kKeyBackspace = 0x0E, kKeyReturn = 0x1C, kKeyPad4 = 0x4B,
                   kKeyPad6 = 0x4D, kKeyPadEnter = 0x9C, kKeyLeft = 0xCB, kKeyRight = 0xCD;
// Passed to GetKeyCustom for the player's own key; ReadCommand takes a result of 0 as no key
// assigned.
constexpr int kRoleDecide = 4, kRoleCancel = 5;

// The only copy of the row's state. ButtonBar() hands out a reference to it, so callers see and
// can change the live values.
button_bar_t g_bar;

enum class mode_t { none, autom, skip };
struct mode_mark_t {
    // Outlives the mode itself: when PlayModeMarkEnd runs, the mode's flag is already off, and
    // this tells which end animation belongs to it.
    mode_t shown = mode_t::none;  // the mode whose begin animation was shown
};
mode_mark_t g_mark;

// The key repeat of the row's commands: the first press acts, then the input layer's
// delay and interval.
struct repeat_t {
    // 0 while no command is held; any other value is the command whose repeat is being timed.
    int command = 0;
    // What is left until the held command acts again, in the unit of ReadCommand's `step`.
    double timer = 0.0;
};
repeat_t g_repeat;

// Flags 4 (skip refused) and 8 (input locked) live in their own fields.
bool Flag(int n) {
    const scene_state_t& s = SceneState();
    if (n == 4) return s.skip_disabled != 0;
    if (n == 8) return s.input_locked != 0;
    return s.system_flags[n] != 0;
}

// The condition shared by all buttons: the script process is on top and no system, save or load
// menu covers it. A save_load_menu_open entry that is not installed counts as no menu open.
bool Base() {
    const CProcess* top = GetTopProcess();
    const system_menu_link_t& link = SystemMenuLink();
    return top && top->name == "Script" && !SceneState().system_menu_open &&
           !(link.save_load_menu_open && link.save_load_menu_open());
}

bool CanToggleMenu() {
    const system_menu_link_t& link = SystemMenuLink();
    return link.can_toggle_system_menu && link.can_toggle_system_menu();
}

bool ChoiceMenuShown() {
    return SceneState().choice_active != 0;
}

bool LinksOnScreen() {
    return SceneState().links_active != 0;
}

bool ScriptWindowShown() {
    return !AreAllScriptWindowsHidden();
}

// A scale of zero or less falls back to 1.0, so the pointer margins computed from it never shrink
// to nothing or turn negative.
double Scale() {
    return scene_screen.scale > 0.0 ? scene_screen.scale : 1.0;
}

// Joins name and state: button 5 in state 2 plays "QSAVE_DOWN", or "QSAVE_DISABLE" when it is
// disabled, whatever its state. The state is kept meanwhile and shows again once the button is
// enabled.
void PlayAnimation(window_button_t& b, int32_t index) {
    if (!b.sprite) return;
    char name[32];
    std::snprintf(name, sizeof name, "%s_%s", kButtonNames[index],
                  b.enabled ? kStateSuffix[b.state] : "DISABLE");
    b.sprite->SetAnimation(name, 25, 0.0);
}

// The screen rectangle of the sprite's current frame, as its drawing places it.
d3d::Rect FrameRect(const ISprite& s) {
    // Starts inside out so that the first matching part sets all four edges. If no part belongs to
    // the frame, left stays above right and the check after the loop returns the "unknown"
    // rectangle that rect_known() tests for.
    d3d::Rect r{INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};
    if (!s.data) return d3d::Rect{0x7FFFFFFF, 0, 0, 0};
    for (const SpritePart& part : s.data->parts) {
        if (part.frame != s.frame) continue;
        const float w = static_cast<float>(part.source.right - part.source.left);
        const float h = static_cast<float>(part.source.bottom - part.source.top);
        const float dx = static_cast<float>(part.offset_x), dy = static_cast<float>(part.offset_y);
        // Offset and position are cut to whole pixels separately, not as a sum: offset 3 at scale
        // 1.5 and x 100.7 gives 4 + 100 = 104, where the sum 105.2 would give 105.
        r.left = std::min(r.left, static_cast<int32_t>(std::trunc(dx * s.scale_x) + std::trunc(s.x)));
        r.top = std::min(r.top, static_cast<int32_t>(std::trunc(dy * s.scale_y) + std::trunc(s.y)));
        r.right = std::max(r.right, static_cast<int32_t>(std::trunc((dx + w) * s.scale_x) + std::trunc(s.x)));
        r.bottom =
            std::max(r.bottom, static_cast<int32_t>(std::trunc((dy + h) * s.scale_y) + std::trunc(s.y)));
    }
    if (r.left > r.right) return d3d::Rect{0x7FFFFFFF, 0, 0, 0};
    return r;
}

// The right and bottom edges are outside, so a pointer on the border of two touching buttons hits
// just one of them.
bool Inside(const d3d::Rect& r, int32_t x, int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void PlaySound(const char* name) {
    PlayWindowSound(name);
}

struct centre_t {
    int32_t x, y;
};
centre_t Centre(const d3d::Rect& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The negative sides are the left and right of the screen, where the row runs from top to bottom.
bool Vertical() {
    return g_bar.side == -1 || g_bar.side == -2;
}

// The button nearest beyond `from` along the bar in direction `dir`, from the far end
// of the bar when none lies that way (`wrapped`).
int32_t NextAlong(int32_t from, int dir, bool& wrapped) {
    const centre_t c = Centre(g_bar.buttons[from].rect);
    const int32_t at = Vertical() ? c.y : c.x;
    // With centres at 100, 140 and 180, going right from 100 finds 140 in the first pass. From 180
    // nothing lies further right, so the second pass measures from the far left and returns 100
    // with `wrapped` set. The result is -1 when no other button has a known rectangle.
    for (int pass = 0; pass < 2; ++pass) {
        int32_t best = -1, best_d = INT_MAX;
        for (int32_t i = 0; i < kButtonCount; ++i) {
            const window_button_t& b = g_bar.buttons[i];
            if (i == from || !b.rect_known()) continue;
            const centre_t bc = Centre(b.rect);
            const int32_t p = Vertical() ? bc.y : bc.x;
            // The second pass measures from beyond the far end.
            const int32_t origin = pass == 0 ? at : (dir > 0 ? INT_MIN / 2 : INT_MAX / 2);
            // Multiplying by `dir` makes distances in the walking direction positive, so one
            // comparison serves both ways. The origins of the second pass are halved limits
            // because a full INT_MIN or INT_MAX would overflow in this subtraction.
            const int32_t d = (p - origin) * dir;
            if (d > 0 && d < best_d) {
                best_d = d;
                best = i;
            }
        }
        if (best >= 0) {
            wrapped = pass == 1;
            return best;
        }
    }
    return -1;
}

// The frame's command of the row: 1 left, 2 right, 3 decide, 4 cancel; through the
// key repeat.
int ReadCommand(const DIApplicationState& in, double step) {
    // The stick counts from 90 % of its range, 900 for a pad_max of 1000. The floor of 1 matters
    // when pad_max is 0: a threshold of 0 would read a centred stick as "left".
    const int32_t threshold = std::max(1, in.pad_max * 9 / 10);
    const uint32_t decide = GetKeyCustom(kRoleDecide), cancel = GetKeyCustom(kRoleCancel);
    int command = 0;
    // The first match wins, so a held direction hides a decide or cancel pressed in the same
    // frame. Directions test for a held key and therefore repeat; decide and cancel test for the
    // trigger.
    if (in.key_down(kKeyLeft) || in.key_down(kKeyPad4) || in.pad.joy.x <= -threshold)
        command = 1;
    else if (in.key_down(kKeyRight) || in.key_down(kKeyPad6) || in.pad.joy.x >= threshold)
        command = 2;
    else if (in.key_triggered(kKeyReturn) || in.key_triggered(kKeyPadEnter) ||
             (decide && in.key_triggered(decide)) || in.pad_triggered(0) || in.pad_triggered(3))
        command = 3;
    else if (in.key_triggered(kKeyEscape) || in.key_triggered(kKeyBackspace) ||
             (cancel && in.key_triggered(cancel)) || in.pad_triggered(1) || in.pad_triggered(2))
        command = 4;
    // Letting go clears the repeat, so the same command pressed again acts at once instead of
    // waiting for the rest of the delay.
    if (command == 0) {
        g_repeat = {};
        return 0;
    }
    // A changed command acts immediately and starts its own delay, also when the player goes from
    // left to right without letting go.
    if (command != g_repeat.command) {
        g_repeat = {command, in.repeat_delay};
        return command;
    }
    g_repeat.timer -= step;
    if (g_repeat.timer > 0.0) return 0;
    // Added to the remainder rather than set, so overshooting a repeat by part of a frame does not
    // slow the following ones down.
    g_repeat.timer += in.repeat_interval;
    return command;
}

}  // namespace window_buttons_local

using namespace window_buttons_local;

// The static is made on the first call, so the link can be filled in at start-up regardless of the
// order in which globals are initialised.
system_menu_link_t& SystemMenuLink() {
    static system_menu_link_t link;
    return link;
}

button_bar_t& ButtonBar() {
    return g_bar;
}

bool IsMessageWindowActive() {
    // The backlog is asked as well because it covers the page without changing the window's own
    // state; the row must not react underneath it.
    const MessageWindow& w = CurrentWindow();
    return w.state == 2 && w.frame_made && w.line_index > 0 && SceneState().message_fade == 0.0 &&
           !GetBacklog().IsOpen();
}

bool IsButtonEnabled(int32_t index) {
    const scene_state_t& s = SceneState();
    const bool base = Base();
    const bool backlog = GetBacklog().IsOpen();
    const system_menu_link_t& link = SystemMenuLink();
    switch (index) {
        case kSkip:
            // A requested skip keeps its button enabled whatever else applies, so the player can
            // still switch it off. Auto does the same with its mode.
            return s.skip_requested || (base && !Flag(8) && !Flag(4) && !backlog && !ScriptWindowShown());
        case kAuto:
            return s.auto_mode || (base && !Flag(8) && !backlog && !ScriptWindowShown());
        case kLog:
            // Unlike skip and auto this does not ask whether the backlog is open, only whether it
            // has entries to show.
            return base && !Flag(8) && !Flag(5) && !GetBacklog().entries().empty();
        case kMenu:
            return base && CanToggleMenu();
        case kSave:
            // An entry missing from the link disables its button here, so a click does not get as
            // far as the null checks in RunButtonCommand.
            return base && CanToggleMenu() && Flag(1) && link.open_save_menu;
        case kQuickSave:
            // The quick commands do not ask CanToggleMenu, as they open no menu from here; they
            // need just the flag and the installed command.
            return base && Flag(1) && link.save_load_command;
        case kLoad:
            return base && CanToggleMenu() && Flag(0) && link.open_load_menu;
        case kQuickLoad:
            return base && Flag(0) && link.save_load_command && link.quick_save_exists &&
                   link.quick_save_exists();
        case 9:
            return base && !Flag(8) && !backlog && !ScriptWindowShown() && !LinksOnScreen();
        default:
            return false;
    }
}

void UpdateButtonEnables() {
    for (int32_t i = 0; i < kButtonCount; ++i) {
        window_button_t& b = g_bar.buttons[i];
        const bool enabled = IsButtonEnabled(i);
        if (enabled == b.enabled) continue;
        b.enabled = enabled;
        PlayAnimation(b, i);
        // One button per call: if three change together, three calls bring them up to date, the
        // lowest index first. Until its turn a button keeps its old `enabled`, which hovering and
        // clicking go by.
        return;
    }
}

// Returns true just when the state changed. An unchanged state leaves the running animation alone,
// which is why hovering can call this every frame without restarting it or repeating the sound.
bool SetButtonState(int32_t index, int32_t state) {
    if (index < 0 || index >= kButtonCount || state < 0 || state > 3) return false;
    window_button_t& b = g_bar.buttons[index];
    if (b.state == state) return false;
    b.state = state;
    PlayAnimation(b, index);
    // The hover sound is left out for disabled buttons, during skipping, and for the auto button
    // while its mode runs.
    if (state == 1 && b.enabled && !SkipEffective() && !(index == kAuto && SceneState().auto_mode))
        PlaySound("se004");
    return true;
}

int32_t UpdateButtonHover(int32_t x, int32_t y, bool force) {
    (void)force;  // the pointer counts whether the mouse or the pad moved it
    // Leaves all states as they are when the row cannot be used; a button hovered before stays in
    // that state until a later call gets past this line.
    if (!IsMessageWindowActive() || g_bar.visibility < 0.9) return kNoButton;
    int32_t hovered = kNoButton;
    for (int32_t i = 0; i < kButtonCount; ++i) {
        window_button_t& b = g_bar.buttons[i];
        const bool over = b.enabled && b.rect_known() && Inside(b.rect, x, y);
        if (over && hovered == kNoButton) hovered = i;
        // A pressed button keeps state 2 whatever the pointer does; the press is ended by
        // HandleButtonInput alone. A running mode then overrides this with 3, and once the mode is
        // off the next call returns the button to 0 or 1.
        int32_t state = b.state == 2 ? 2 : (over ? 1 : 0);
        if ((i == kSkip && SkipEffective()) || (i == kAuto && SceneState().auto_mode)) state = 3;
        SetButtonState(i, state);
    }
    return hovered;
}

// `press` tells opening (true) from closing (false) and matters for the log and the menu only. The
// result says whether the command was carried out; cases that break off end in the refusal sound
// at the bottom.
bool RunButtonCommand(int32_t code, bool press) {
    const system_menu_link_t& link = SystemMenuLink();
    switch (code) {
        case kSkip:
        case kAuto: {
            if (code == kSkip)
                ToggleSkipMode();
            else
                ToggleAutoMode();
            float x = 0, y = 0;
            bool inside = false;
            if (app::shell_services) app::shell_services->GetClientCursor(&x, &y, &inside);
            // Refreshes the states at once, so that the button shows the mode just switched on or
            // off without waiting for the next input pass.
            UpdateButtonHover(static_cast<int32_t>(x), static_cast<int32_t>(y), false);
            PlaySound("se001");
            return true;
        }
        case kLog:
            if (press) {
                if (!GetBacklog().IsOpen() && BacklogMayOpen()) {
                    GetBacklog().Open(false);
                    PlaySound("se001");
                    return true;
                }
            } else if (GetBacklog().IsOpen()) {
                GetBacklog().Close();
                PlaySound("se002");
                return true;
            }
            PlaySound("se003");
            return false;
        case kMenu:
            if (press) {
                if (link.toggle_system_menu && CanToggleMenu() && link.toggle_system_menu()) {
                    PlaySound("se001");
                    return true;
                }
                PlaySound("se003");
                return false;
            }
            PlaySound("se002");
            if (link.toggle_system_menu && link.toggle_system_menu()) return true;
            PlaySound("se003");
            return false;
        case kSave:
        case kLoad: {
            void (*open)() = code == kSave ? link.open_save_menu : link.open_load_menu;
            if (!open) break;
            PlaySound("se001");
            open();
            return true;
        }
        case kQuickSave:
            if (!link.save_load_command) break;
            // The link's command decides the result; no sound is played from here. Quick save goes
            // ahead without a question (-1), while quick load asks first (1).
            return link.save_load_command(kSaveFirst, -1);
        case kQuickLoad:
            if (!link.save_load_command) break;
            return link.save_load_command(kLoadFirst, 1);
        case 9:
            if (!skip_ahead_command) break;
            skip_ahead_command();
            PlaySound("se001");
            return true;
        default:
            break;
    }
    PlaySound("se003");
    return false;
}

// ---- the row -----------------------------------------------------------------------------------------

void CreateWindowButtons(const std::shared_ptr<ISprite>& frame) {
    // Clears the old row first, so a null frame amounts to removing the buttons, and no press or
    // hover state carries over to the new ones.
    DestroyWindowButtons();
    if (!frame) return;
    d3d::Rect bar{INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};
    bool any = false;
    for (int32_t i = 0; i < kButtonCount; ++i) {
        window_button_t& b = g_bar.buttons[i];
        b.sprite = frame->Copy();
        if (!b.sprite) continue;
        b.sprite->flags |= sprite_flag::kVisible;
        // Drawn by the scene alone, not by the frame's pass over sprites nobody drew.
        b.sprite->suspended = 1;
        b.enabled = IsButtonEnabled(i);
        // Must come before FrameRect: the rectangle is measured from the frame of the animation
        // chosen here.
        PlayAnimation(b, i);
        b.rect = FrameRect(*b.sprite);
        if (!b.rect_known()) continue;
        any = true;
        bar.left = std::min(bar.left, b.rect.left);
        bar.top = std::min(bar.top, b.rect.top);
        bar.right = std::max(bar.right, b.rect.right);
        bar.bottom = std::max(bar.bottom, b.rect.bottom);
    }
    // Without a measured button the bar keeps its defaults, side 0 and fully visible.
    if (!any) return;
    g_bar.rect = bar;
    const scene_screen_t& sc = scene_screen;
    const centre_t c = Centre(bar);
    // A row taller than wide belongs to the left or right, otherwise to the top or bottom, by the
    // half its centre lies in. On a 1280x720 screen a bar from (100,680) to (900,710) has its
    // centre at y 695; 1390 is not below 720, so the side is 2, the bottom.
    if (bar.bottom - bar.top > bar.right - bar.left)
        g_bar.side = c.x * 2 > sc.client_width ? -1 : -2;
    else
        g_bar.side = c.y * 2 < sc.client_height ? 1 : 2;
    // With auto-hide the row starts slid out and comes in when the pointer gets near.
    g_bar.visibility = settings::msg_btn_auto_hide ? 0.0 : 1.0;
}

void DestroyWindowButtons() {
    // Replacing the whole struct lets go of the sprite copies and also forgets the pressed button
    // and who moved the pointer last.
    g_bar = button_bar_t{};
    g_repeat = {};
}

void UpdateButtonAutoHide(int32_t x, int32_t y, double step) {
    if (!settings::msg_btn_auto_hide) {
        g_bar.visibility = 1.0;
        return;
    }
    const scene_screen_t& sc = scene_screen;
    // At scale 1.5 the zone is 24 pixels wider than the bar on each side, and a gap of up to 48
    // pixels to the screen edge counts as touching it.
    const int32_t widen = static_cast<int32_t>(16 * Scale()), near = static_cast<int32_t>(32 * Scale());
    d3d::Rect zone{g_bar.rect.left - widen, g_bar.rect.top - widen, g_bar.rect.right + widen,
                   g_bar.rect.bottom + widen};
    // A bar close to its edge of the screen reaches out to it.
    switch (g_bar.side) {
        case -2:
            // Opening the zone without limit means a pointer pushed right to the edge, or beyond
            // it, still calls the row in. The other three edges stay bounded.
            if (g_bar.rect.left - sc.left <= near) zone.left = INT_MIN;
            break;
        case -1:
            if (sc.right - g_bar.rect.right <= near) zone.right = INT_MAX;
            break;
        case 1:
            if (g_bar.rect.top - sc.top <= near) zone.top = INT_MIN;
            break;
        case 2:
            if (sc.bottom - g_bar.rect.bottom <= near) zone.bottom = INT_MAX;
            break;
        default:
            break;
    }
    // A full slide takes 0.2 of the unit of `step`: a step of 1/60 moves the visibility by 1/12.
    // Turning back midway continues from the current value, so the row does not jump.
    const double change = step / 0.2;
    g_bar.visibility = Inside(zone, x, y) ? std::min(1.0, g_bar.visibility + change)
                                          : std::max(0.0, g_bar.visibility - change);
}

void MoveCursorOffButtons() {
    if (!IsMessageWindowActive() || ChoiceMenuShown() || !app::shell_services) return;
    float fx = 0, fy = 0;
    bool inside = false;
    app::shell_services->GetClientCursor(&fx, &fy, &inside);
    const int32_t x = static_cast<int32_t>(fx), y = static_cast<int32_t>(fy);
    const int32_t gap = static_cast<int32_t>(24 * Scale()), near = static_cast<int32_t>(32 * Scale());
    // Moves the pointer away from the screen edge the row sits at, along one axis only. For a
    // bottom row it ends 24 scaled pixels above the button it was on; a pointer not over an
    // enabled button stays where it is.
    for (const window_button_t& b : g_bar.buttons) {
        if (!b.enabled || !b.rect_known() || !Inside(b.rect, x, y)) continue;
        int32_t tx = x, ty = y;
        switch (g_bar.side) {
            case 1:
                ty = b.rect.bottom + gap;
                break;
            case 2:
                ty = b.rect.top - gap;
                break;
            case -2:
                tx = b.rect.right + gap;
                break;
            case -1:
                tx = b.rect.left - gap;
                break;
            default:
                ty = scene_screen.bottom - b.rect.bottom <= near ? b.rect.top - gap : b.rect.bottom + gap;
                break;
        }
        MovePointerTo(tx, ty);
        return;
    }
}

void HandleButtonInput(bool& consumed, int32_t x, int32_t y) {
    const DIApplicationState* in = DIApplication::current ? DIApplication::current->DeviceState() : nullptr;
    if (!in) return;
    const scene_state_t& s = SceneState();
    // 1 to 4: the pad and the keys walk along the row.
    if (!consumed && !s.system_menu_open && s.page_wait && !s.auto_mode && !SkipEffective() &&
        IsMessageWindowActive() && !ChoiceMenuShown() && !LinksOnScreen()) {
        // The fixed step takes this to run once per frame at 60 frames a second; the key repeat is
        // timed by it.
        int command = ReadCommand(*in, 1.0 / 60.0);
        // Decide and cancel need a row the player can see. Left and right still pass, since moving
        // the pointer onto the hidden row is what makes it slide in.
        if (g_bar.visibility < 0.9 && command >= 3) command = 0;
        if (command != 0) {
            const int32_t hovered = UpdateButtonHover(x, y, true);
            int32_t target = -1;
            bool wrapped = false;
            // With nothing hovered, left and right do the same: they go to the button whose centre
            // is nearest. Squared distances are enough to compare.
            if (hovered == kNoButton) {
                if (command <= 2) {
                    int32_t best_d = INT_MAX;
                    for (int32_t i = 0; i < kButtonCount; ++i) {
                        const window_button_t& b = g_bar.buttons[i];
                        if (!b.rect_known()) continue;
                        const centre_t c = Centre(b.rect);
                        const int32_t d = (c.x - x) * (c.x - x) + (c.y - y) * (c.y - y);
                        if (d < best_d) {
                            best_d = d;
                            target = i;
                        }
                    }
                }
            } else if (command == 4) {
                MoveCursorOffButtons();
                PlaySound("se002");
                consumed = true;
            } else if (command == 3) {
                // Decide works on the row only if the pad or keys brought the pointer there. With
                // the mouse resting on a button, the key is not consumed and remains for the code
                // after this.
                if (g_bar.pad_driven) {
                    if (g_bar.buttons[hovered].enabled) {
                        RunButtonCommand(hovered, true);
                        MoveCursorOffButtons();
                    } else {
                        PlaySound("se003");
                    }
                    consumed = true;
                }
            } else {
                target = NextAlong(hovered, command == 1 ? -1 : 1, wrapped);
            }
            if (target >= 0) {
                const centre_t c = Centre(g_bar.buttons[target].rect);
                // When the pointer already stands on the target, nothing is consumed, so the input
                // is not swallowed without an effect.
                if (c.x != x || c.y != y) {
                    MovePointerTo(c.x, c.y, wrapped);
                    g_bar.pad_driven = true;
                    consumed = true;
                }
            }
        }
    }
    // 5: the mouse.
    if (consumed) {
        // Whatever consumed the input, before this call or above, also cancels a mouse press in
        // progress: the button goes up and its command does not run.
        if (g_bar.pressed >= 0) SetButtonState(g_bar.pressed, 0);
        g_bar.pressed = -1;
        return;
    }
    // The pointer's hover (and the running modes' buttons held down).
    if (g_bar.pressed < 0) UpdateButtonHover(x, y, false);
    if (in->mouse_triggered(0)) {
        // Any left click hands control back to the mouse, even one beside the row; decide then no
        // longer triggers the button under the pointer.
        g_bar.pad_driven = false;
        for (int32_t i = 0; i < kButtonCount; ++i) {
            const window_button_t& b = g_bar.buttons[i];
            if (!b.rect_known() || !Inside(b.rect, x, y) || g_bar.visibility < 0.9 ||
                !IsMessageWindowActive())
                continue;
            if (b.enabled) {
                g_bar.pressed = i;
                SetButtonState(i, 2);
            } else {
                PlaySound("se003");
            }
            // A click on a disabled button is consumed too, after its refusal sound, so it does
            // not also act on the page behind. A click beside the buttons falls through
            // unconsumed.
            consumed = true;
            return;
        }
        return;
    }
    if (g_bar.pressed < 0) return;
    const int32_t pressed = g_bar.pressed;
    const bool over = Inside(g_bar.buttons[pressed].rect, x, y);
    if (in->mouse_down(0)) {
        // Dragging off the button gives the press up for good; coming back with the mouse still
        // held does not take it up again.
        if (!over) {
            SetButtonState(pressed, 0);
            g_bar.pressed = -1;
        }
        consumed = true;
        return;
    }
    // The press is ended before the command runs, because skip and auto call UpdateButtonHover
    // from RunButtonCommand, and that would keep a button still in state 2 pressed.
    g_bar.pressed = -1;
    SetButtonState(pressed, over ? 1 : 0);
    if (over) {
        RunButtonCommand(pressed, true);
        consumed = true;
    }
}

void DrawWindowButtons(double opacity) {
    const double v = g_bar.visibility;
    // The row fades as it slides: opacity 1 at visibility 0.5 gives alpha 127. At 0 nothing is
    // drawn.
    const double alpha = std::clamp(opacity * v * 255.0, 0.0, 255.0);
    if (alpha <= 0.0) return;
    // The row slides towards its side of the screen by its extent.
    float dx = 0, dy = 0;
    const float away = static_cast<float>(1.0 - v);
    switch (g_bar.side) {
        case -2:
            dx = -static_cast<float>(g_bar.rect.right) * away;
            break;
        case -1:
            dx = static_cast<float>(scene_screen.client_width - g_bar.rect.left) * away;
            break;
        case 1:
            dy = -static_cast<float>(g_bar.rect.bottom) * away;
            break;
        case 2:
            // The offset is the distance that takes the bar just off the screen, times the hidden
            // part. With the bar's top at 680 of 720 and visibility 0.25 that is 40 * 0.75 = 30
            // pixels down.
            dy = static_cast<float>(scene_screen.client_height - g_bar.rect.top) * away;
            break;
        default:
            break;
    }
    for (int32_t i = kButtonCount - 1; i >= 0; --i) {
        ISprite* sprite = g_bar.buttons[i].sprite.get();
        if (!sprite) continue;
        const float x = sprite->x, y = sprite->y;
        // Shifted for this one draw and put back afterwards; otherwise the offset would add up
        // from frame to frame.
        sprite->x += std::trunc(dx);
        sprite->y += std::trunc(dy);
        sprite->colour = (sprite->colour & 0xFFFFFFu) | static_cast<uint32_t>(alpha) << 24;
        sprite->Draw(true);
        sprite->x = x;
        sprite->y = y;
        // Refreshed only with the row fully in place; during a slide the last rectangle stays, so
        // hit tests and the auto-hide zone refer to the resting position.
        if (v >= 1.0) g_bar.buttons[i].rect = FrameRect(*sprite);
    }
}

// ---- the wait mark's mode animations ----------------------------------------------------------------

namespace window_buttons_local {

// Runs when a begin or end animation is over and starts the one named by `user`. That is the
// address of a string literal, which lives as long as the program. The callback is cleared first
// so the following animation does not end up here again.
int ContinueWithLoop(ISprite* sprite, double, uintptr_t user) {
    sprite->end_callback = nullptr;
    sprite->SetAnimation(reinterpret_cast<const char*>(user), 25, 0.0);
    return 0;
}

bool MarkUsable(ISprite* mark) {
    return mark && (mark->flags & sprite_flag::kVisible) && mark->data;
}

}  // namespace window_buttons_local

void UpdateModeMark() {
    if (SceneState().auto_mode || SkipEffective())
        PlayModeMarkBegin();
    else
        PlayModeMarkEnd();
}

void PlayModeMarkBegin() {
    ISprite* mark = WaitMarkSprite();
    if (!MarkUsable(mark)) return;
    const std::string& now = mark->animation_name;
    const bool autom = SceneState().auto_mode != 0;
    // Calls that find the right loop or either begin animation playing change nothing, so this may
    // run repeatedly. If the mode changes during a begin animation, that one plays out and a later
    // call starts the other.
    if (now == (autom ? "AUTO" : "SKIP") || now == "AUTO_BEGIN" || now == "SKIP_BEGIN") return;
    g_mark.shown = autom ? mode_t::autom : mode_t::skip;
    mark->SetAnimation(autom ? "AUTO_BEGIN" : "SKIP_BEGIN", 9, 0.0);
    mark->end_callback = &ContinueWithLoop;
    mark->end_user = reinterpret_cast<uintptr_t>(autom ? "AUTO" : "SKIP");
}

void PlayModeMarkEnd() {
    ISprite* mark = WaitMarkSprite();
    if (!MarkUsable(mark)) return;
    const std::string& now = mark->animation_name;
    // Chosen by the remembered mode, as the flags no longer tell which one has just ended.
    const char* end = g_mark.shown == mode_t::autom ? "AUTO_END" : "SKIP_END";
    if (now == end || now == "STANDARD") return;
    // A mark that is playing leaves through the end animation, and a begin animation cut short
    // here no longer leads into its loop. A mark that stands still goes straight to "STANDARD".
    if (!now.empty() && (mark->flags & sprite_flag::kPlaying)) {
        mark->SetAnimation(end, 9, 0.0);
        mark->end_callback = &ContinueWithLoop;
        mark->end_user = reinterpret_cast<uintptr_t>("STANDARD");
    } else {
        mark->end_callback = nullptr;
        mark->SetAnimation("STANDARD", 25, 0.0);
    }
}

}  // namespace quenlow::scenario
