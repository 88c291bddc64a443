// The screen disguise: F1 hides the game behind a harmless-looking screen and asks
// before it comes back.
//
// While a disguise is active the game is paused, silent (master volume at silence,
// music paused) and its window's title is the disguise's; the frame shows what the
// disguise draws, and closing the window asks the disguise first. Ending it puts
// title, volume and music back as they were.
//
// Kinds ("WindowDisguiseType" in a window, "FullScreenDisguiseType" in full screen):
// 0 none, 1 black screen, 2 the text editor (editor_disguise.h, where someone can use
// it), 3 the window hidden behind an icon in the desktop's notification area
// (hide_disguise_t, where an area answers); every other value, and a kind that cannot
// start, gives the black screen.
//
// While a disguise is active the main window lets it see every message first
// (FilterMessage), so that the notification area's icon speaks to it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/window.h"

namespace platform::d3d {
class Device;
}

namespace quenlow::app {

class disguise_t {
public:
    // Silences the game, gives the window the icon (0: the disguises' icon 102) and,
    // with a title, shows it in the window's title bar.
    explicit disguise_t(const char* title, int icon = 0);
    virtual ~disguise_t();
    disguise_t(const disguise_t&) = delete;
    disguise_t& operator=(const disguise_t&) = delete;

    // Whether going back or quitting asks the player first.
    virtual bool NeedsConfirmation() const { return true; }
    // 1 stay disguised, 0 go back (ConfirmRestore) or quit (ConfirmQuit).
    virtual int ConfirmRestore(platform::window::Window* owner, const char* caption);
    virtual int ConfirmQuit(platform::window::Window* owner, const char* caption);
    // Draws the disguise's frame; true when the picture is to be presented.
    virtual bool DrawFrame(platform::d3d::Device* device);
    // The window's size changed.
    virtual void OnResize() {}
    // How the full-screen window shows itself when it loses the focus.
    virtual int DeactivateShowCommand(int show_command) const { return show_command; }
    // Sees every message of the main window first: 0 consumes it, 1 lets it pass.
    virtual intptr_t FilterMessage(platform::window::Window* window, uint32_t message, uintptr_t wparam,
                                   intptr_t lparam);

    const std::string& title() const { return title_; }

protected:
    // Asks the disguise's question (Yes 6, No 7; No is the default).
    int Ask(platform::window::Window* owner, const char* text, const char* caption);

private:
    std::string title_;
    bool has_title_ = false;
    std::string saved_title_;
    int32_t saved_master_ = 0;
    bool has_icon_ = false;
    platform::window::IconPicture saved_icon_;
};

// The black screen: an empty title, a black picture.
class black_disguise_t final : public disguise_t {
public:
    black_disguise_t() : disguise_t("") {}
};

// The window hidden, an icon in the notification area in its place: a left click on
// the icon asks to go back, a right click opens its menu (元に戻す, 終了). It cannot
// start where no area answers (`shown()` false), and the black screen stands in.
// When the area goes away, the icon goes into the next one that starts; when none
// comes within a few seconds, the disguise ends and the window shows again.
class hide_disguise_t final : public disguise_t {
public:
    hide_disguise_t();
    ~hide_disguise_t() override;

    bool shown() const { return tray_shown_; }
    bool NeedsConfirmation() const override { return !(window_hidden_ && was_full_screen_); }
    int DeactivateShowCommand(int) const override;
    intptr_t FilterMessage(platform::window::Window* window, uint32_t message, uintptr_t wparam,
                           intptr_t lparam) override;

private:
    void OnRightClick();
    bool tray_shown_ = false;
    int32_t depth_ = 0;  // of FilterMessage: the menu's loop runs inside it
    bool window_hidden_ = false;
    bool was_full_screen_ = false;
};

// The icon's message to the main window, its id, and how long the window stays hidden
// without a notification area.
inline constexpr uint32_t kMsgTrayIcon = 0x40b;
inline constexpr uint32_t kTrayIconId = 1;
inline constexpr uint32_t kTrayLostTimerId = 0x7E01;
inline constexpr uint32_t kTrayLostWaitMs = 5000;

// The active disguise or null.
disguise_t* ActiveDisguise();
// Window commands 41027 and 41032: asks to go back when one is active, otherwise
// starts the chosen kind. True when a disguise started or ended.
bool BeginDisguise();
// Ends the active disguise at once (no question).
void EndDisguise();
// The kind the settings choose for the current screen mode.
int32_t ChosenDisguiseKind();

}  // namespace quenlow::app
