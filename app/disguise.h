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
// it); 3, a tray icon, has no tray here and, like every other value and a kind that
// cannot start, gives the black screen.
#pragma once

#include <cstdint>
#include <string>

namespace platform::window {
class Window;
}
namespace platform::d3d {
class Device;
}

namespace quenlow::app {

class disguise_t {
public:
    // Silences the game and, with a title, shows it in the window's title bar.
    explicit disguise_t(const char* title);
    virtual ~disguise_t();
    disguise_t(const disguise_t&) = delete;
    disguise_t& operator=(const disguise_t&) = delete;

    // 1 stay disguised, 0 go back (ConfirmRestore) or quit (ConfirmQuit).
    virtual int ConfirmRestore(platform::window::Window* owner, const char* caption);
    virtual int ConfirmQuit(platform::window::Window* owner, const char* caption);
    // Draws the disguise's frame; true when the picture is to be presented.
    virtual bool DrawFrame(platform::d3d::Device* device);
    // The window's size changed.
    virtual void OnResize() {}

    const std::string& title() const { return title_; }

protected:
    // Asks the disguise's question (Yes 6, No 7; No is the default).
    int Ask(platform::window::Window* owner, const char* text, const char* caption);

private:
    std::string title_;
    bool has_title_ = false;
    std::string saved_title_;
    int32_t saved_master_ = 0;
};

// The black screen: an empty title, a black picture.
class black_disguise_t final : public disguise_t {
public:
    black_disguise_t() : disguise_t("") {}
};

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
