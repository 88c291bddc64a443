// The system menu: the small top-level menu the player opens from anywhere (F6, the
// pad's menu button, the menu bar, the message window's menu button) with saving,
// loading, the window mode, the settings, returning to the title, quitting and
// going back. Its items carry their command as data; a disabled entry carries 0 and
// buzzes when chosen. The save and load screens it opens stack above it.
#pragma once

#include <functional>
#include <memory>

#include "system/toplevel.h"

namespace quenlow::system {

// Commands of the entries.
inline constexpr int32_t kSystemMenuSave = 1, kSystemMenuLoad = 2, kSystemMenuBack = 3,
                         kSystemMenuWindowMode = 4, kSystemMenuSettings = 5, kSystemMenuTitle = 6,
                         kSystemMenuQuit = 7;
// Window commands and messages it posts.
inline constexpr uint32_t kCommandBackToTitle = 41002, kCommandWindowMode = 41004, kCommandSettings = 41012;
inline constexpr uint32_t kMessageCommand = 0x0111, kMessageClose = 0x0010, kMessageMouseMove = 0x0200;

// What the system menu needs of the save and load screens: making one (nested, in
// save or load mode) to push above the menu. Filled by the screens at start-up;
// while empty both entries stay grey.
struct slot_screen_link_t {
    std::function<std::shared_ptr<toplevel_menu_t>(bool save)> make_nested;
};
slot_screen_link_t& SlotScreenLink();

class system_menu_t : public toplevel_menu_ex {
public:
    system_menu_t();
    // Adds the entries; call once after attach.
    void setup();
    void on_select(menu2::CMenu2& menu, bool decided, const int32_t* cursor_row) override;
    bool on_message(window_handle_t window, uint32_t message, uintptr_t wparam, intptr_t lparam) override;

    // The window-mode entry's text for the current mode.
    static const char* WindowModeText();
};

}  // namespace quenlow::system
