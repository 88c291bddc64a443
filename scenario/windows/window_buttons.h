// The message window's button row: skip, auto, log, system menu, save, quick save,
// load and quick load, cut from the lower window's frame sprite ("%s_%s" of the
// button's name and its state: ENABLE, OVER, DOWN, DISABLE). Every frame the scene
// brings one button's enabled state up to date, hovers the one under the pointer,
// lets the pad and keys walk along the row and runs what a click decides. With
// "MsgBtnAutoHide" the row slides out of the screen while the pointer is away.
//
// The wait mark's mode animations (AUTO, SKIP with their begin and end) follow the
// reading modes from here too.
//
// The system menu and the save and load menus belong to a higher part of the
// program: it installs `SystemMenuLink` at start-up; an empty entry counts as "not
// possible" (the button stays disabled). Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/d3d/types.h"

class ISprite;

namespace quenlow::scenario {

struct system_menu_link_t {
    bool (*can_toggle_system_menu)() = nullptr;
    // Opens the system menu when closed (true when it opened), closes it when open.
    bool (*toggle_system_menu)() = nullptr;
    bool (*save_load_menu_open)() = nullptr;
    void (*open_save_menu)() = nullptr;
    void (*open_load_menu)() = nullptr;
    // A save or load command (40400 + slot saves, 40200 + slot loads) with its mode:
    // -1 without a question, 1 asking first.
    bool (*save_load_command)(uint32_t command, int32_t mode) = nullptr;
    bool (*quick_save_exists)() = nullptr;
};
system_menu_link_t& SystemMenuLink();

inline constexpr int32_t kButtonCount = 8;
inline constexpr int32_t kNoButton = 8;
enum button_index_t : int32_t { kSkip, kAuto, kLog, kMenu, kSave, kQuickSave, kLoad, kQuickLoad };

struct window_button_t {
    std::shared_ptr<ISprite> sprite;
    bool enabled = false;
    int32_t state = 0;  // 0 normal, 1 hovered, 2 pressed, 3 held on (a mode that runs)
    platform::d3d::Rect rect{0x7FFFFFFF, 0, 0, 0};
    bool rect_known() const { return rect.left != 0x7FFFFFFF; }
};

struct button_bar_t {
    window_button_t buttons[kButtonCount];
    platform::d3d::Rect rect{0, 0, 0, 0};  // the union of the buttons
    int32_t side = 0;                      // -2 left, -1 right, 1 top, 2 bottom of the screen
    double visibility = 1.0;               // 0 slid out .. 1 in place
    int32_t pressed = -1;                  // the button the left mouse button went down on
    bool pad_driven = false;               // the pad or keys moved the pointer last
};
button_bar_t& ButtonBar();

// The page is on screen, fully faded in, and no backlog view covers it.
bool IsMessageWindowActive();

// ---- states ----------------------------------------------------------------------------------------
// Index 0..7 the buttons; 9 the fast-forward command.
bool IsButtonEnabled(int32_t index);
// Brings the first button whose enabled state is out of date up to date.
void UpdateButtonEnables();
bool SetButtonState(int32_t index, int32_t state);
// The hovered button, or kNoButton.
int32_t UpdateButtonHover(int32_t x, int32_t y, bool force);
bool RunButtonCommand(int32_t code, bool press);
// Command 9: skip ahead to the next decision; false when it may not run now
// (installed with the fast-forward).
inline bool (*skip_ahead_command)() = nullptr;

// ---- the row ---------------------------------------------------------------------------------------
// Cuts the buttons from the lower window's frame sprite; a null frame removes them.
void CreateWindowButtons(const std::shared_ptr<ISprite>& frame);
void DestroyWindowButtons();
void UpdateButtonAutoHide(int32_t x, int32_t y, double step);
void MoveCursorOffButtons();
// The frame's pad, key and mouse input on the row; sets `consumed` when it acted.
void HandleButtonInput(bool& consumed, int32_t x, int32_t y);
// The buttons, the last first, at the given opacity (0..1) of the windows.
void DrawWindowButtons(double opacity);

// ---- the wait mark's mode animations ----------------------------------------------------------
void UpdateModeMark();
void PlayModeMarkBegin();
void PlayModeMarkEnd();

}  // namespace quenlow::scenario
