// The top-level menus and their overlay: the system menu, the in-game message boxes
// and the save and load screens appear over whatever the game shows.
//
// While at least one top-level menu is open, the "SystemMenu" process (`toplevel_t`)
// sits on the process stack: it draws a darkened, blurred snapshot of the screen as
// it was when the first menu opened, suspends the script windows, balloons, sprites
// and other list menus, and hands the window messages and a per-frame tick (0x450)
// to the open menus' handlers. `toplevel_menus` owns the open menus, newest first;
// every menu holds the overlay and the shared caller object, so the overlay and the
// caller end with the last menu, restoring what was suspended and telling the scene
// cores that the menus closed.
//
// A menu is made with make_shared, then `attach`ed (its list menu and handler are
// bound to its weak self), then pushed with `PushToplevelMenu`. Handlers and choices
// may open and close menus, and disconnect handlers, at any time. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/process.h"

class CBalloon;
class ISprite;

namespace menu2 {
class CMenu2;
}
namespace quenlow::scenario {
class ScriptWindow;
}

namespace quenlow::system {

// Private messages of the main window.
inline constexpr uint32_t kMessageToplevelTick = 0x450;
inline constexpr uint32_t kMessageRefreshWindowMode = 0x455;
inline constexpr uint32_t kMessageNativeAnswer = 0x456;

// What the top-level menus need of the application shell; installed at start-up,
// fakes in tests. Empty entries do nothing (or answer false and 0).
struct toplevel_shell_t {
    // Posts a message to the main window.
    std::function<void(uint32_t message, uintptr_t wparam, intptr_t lparam)> post;
    // Removes the queued keyboard and mouse messages of the main window.
    std::function<void()> flush_input;
    std::function<bool()> windowed;
    // The platform's own message box over the main window, with the frames paused.
    std::function<int(const std::string& text, const std::string& caption, uint32_t type)> native_box;
    // Greys or enables the close item of the main window's system menu.
    std::function<void(bool enabled)> enable_close_item;
    // Makes the window vanish at once (windowed mode, before a quit waits for a voice).
    std::function<void()> hide_window;
    // Tears the scene down and runs the start-up script's "restart" label.
    std::function<void()> restart_scenario;
    // The mouse pointer in client pixels.
    std::function<void(int32_t* x, int32_t* y)> client_cursor;
};
toplevel_shell_t& ToplevelShell();

// The screen size and layout scale the menus are laid out for.
struct toplevel_screen_t {
    int32_t width = 1280, height = 720;
    double layout_scale() const;
    // A design size of `units` in pixels: units × 1.25 × layout scale, plus a half, truncated.
    int32_t units(double units) const;
};
toplevel_screen_t ToplevelScreen();

class toplevel_menu_t;

class toplevel_t : public CProcess, public std::enable_shared_from_this<toplevel_t> {
public:
    using handler_t = std::function<bool(window_handle_t, uint32_t, uintptr_t, intptr_t)>;
    struct connection_t {
        std::weak_ptr<toplevel_t> overlay;
        int32_t key = 0;
    };

    // The live overlay, made (with its snapshot and suspensions) when none lives.
    static std::shared_ptr<toplevel_t> instance();
    // The live overlay or null.
    static std::shared_ptr<toplevel_t> live();

    toplevel_t();
    ~toplevel_t() override;

    // ---- handlers -----------------------------------------------------------------------
    // Newer handlers get smaller keys and are called first; an empty one is not stored.
    std::unique_ptr<connection_t> connect(handler_t handler);
    static void disconnect(std::unique_ptr<connection_t>& connection);
    // Calls the handlers newest first; false as soon as one answers false.
    bool dispatch(window_handle_t window, uint32_t message, uintptr_t wparam, intptr_t lparam);
    size_t handler_entries() const { return handlers_.size(); }

    // ---- process ----------------------------------------------------------------------------
    int32_t Update(double step) override;
    int32_t Draw() override;
    int32_t OnWindowMessage(window_handle_t window, uint32_t message, uintptr_t wparam,
                            intptr_t lparam) override;

    bool has_background() const { return background_ != nullptr; }
    int32_t background_width() const { return background_width_; }
    int32_t background_height() const { return background_height_; }
    // The blur offset of the background's passes, in pixels.
    static float blur_offset(const toplevel_screen_t& screen);

private:
    struct window_state_t;
    struct background_t;
    void capture_screen();
    // The snapshot's blurred passes over the current target, under the overlay's states.
    void draw_blurred(const toplevel_screen_t& screen);
    // Draws the blurred picture once into a texture of the screen's size.
    void compose_backdrop(const toplevel_screen_t& screen);
    void suspend_window(scenario::ScriptWindow* window);
    void restore_windows();

    int32_t key_counter_ = 0;
    std::map<int32_t, handler_t> handlers_;
    std::unique_ptr<background_t> background_;
    int32_t background_width_ = 0, background_height_ = 0;
    scenario::ScriptWindow* active_window_ = nullptr;
    std::map<scenario::ScriptWindow*, std::unique_ptr<window_state_t>> windows_;
    std::shared_ptr<menu2::CMenu2> focus_holder_;
    std::map<CBalloon*, bool> balloons_;
    std::map<std::weak_ptr<ISprite>, std::pair<bool, bool>, std::owner_less<std::weak_ptr<ISprite>>> sprites_;
};

class toplevel_menu_t : public std::enable_shared_from_this<toplevel_menu_t> {
public:
    // The caller object shared by every open menu; its end tells the listeners that
    // the menus closed.
    class caller_t {
    public:
        static std::shared_ptr<caller_t> acquire();
        static std::shared_ptr<caller_t> live();
        caller_t() = default;
        ~caller_t();
        caller_t(const caller_t&) = delete;
        caller_t& operator=(const caller_t&) = delete;
        uint8_t interrupted = 0;
    };

    explicit toplevel_menu_t(bool nested);
    virtual ~toplevel_menu_t();
    toplevel_menu_t(const toplevel_menu_t&) = delete;
    toplevel_menu_t& operator=(const toplevel_menu_t&) = delete;

    // Binds the list menu's choices to this menu; call once after make_shared.
    virtual void attach();
    // Leaves the deque (which may destroy the menu: touch nothing after the call).
    virtual void close(bool interrupted);
    virtual void on_select(menu2::CMenu2& menu, bool decided, const int32_t* cursor_row) = 0;

    bool nested() const { return nested_ != 0; }
    bool interrupted() const { return interrupted_ != 0; }
    menu2::CMenu2& list() { return *list_; }
    const std::shared_ptr<menu2::CMenu2>& list_handle() const { return list_; }

protected:
    std::shared_ptr<caller_t> caller_;
    uint8_t nested_ = 0;
    std::shared_ptr<toplevel_t> overlay_;
    std::shared_ptr<menu2::CMenu2> list_;
    uint8_t interrupted_ = 0;
};

// A top-level menu that also sees the window messages.
class toplevel_menu_ex : public toplevel_menu_t {
public:
    explicit toplevel_menu_ex(bool nested);
    ~toplevel_menu_ex() override;
    void attach() override;
    virtual bool on_message(window_handle_t window, uint32_t message, uintptr_t wparam, intptr_t lparam) = 0;

protected:
    std::unique_ptr<toplevel_t::connection_t> connection_;
};

// The count of open top-level menus (the shell greys its menu bar by it).
inline int32_t openTopLevelMenus = 0;

// The open menus, newest first; the deque owns them.
std::deque<std::shared_ptr<toplevel_menu_t>>& ToplevelMenus();

// Pushes a menu at the front; null does nothing.
void PushToplevelMenu(std::shared_ptr<toplevel_menu_t> menu);
// Makes the live caller object end as interrupted.
void MarkToplevelInterrupted();
// Re-polls the input and drops the queued keyboard and mouse messages, so that the
// key or click that made a choice reaches nothing else.
void FlushChoiceInput();
// Plays a system sound once at the sound-effect volume ("se001", "se002", "se003").
void PlayMenuSound(const char* name);

}  // namespace quenlow::system
