// The desktop beneath SDL's windows, as the window layer asks it: where its window
// manager puts windows and the frames it puts around them, the windows another program
// destroys under the game and the loss of the connection to its server, the
// notification area's icons, and whether a page of the web engine can be shown in a
// window of the game's. One table per video driver, as SDL's own drivers stand behind
// one: `Desktop()` answers the current driver's.
//
// The answers of this base are those of a desktop known only through SDL, which is all
// the Wayland driver's session tells (its compositor places windows itself, SDL's
// windows there go without the desktop's frames, and neither the tray nor the web
// engine's pages run there), and all there is under the offscreen and dummy drivers.
// The X11 desktop (x11_desktop.h) answers from its server. Main thread only, except
// where a function says otherwise.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_SysWMmsg;

namespace platform::window::desktop {

// A native window as the desktop's server names it: the connection it was made on and
// its id there; empty where the desktop names none.
struct native_t {
    void* connection = nullptr;
    unsigned long id = 0;
    explicit operator bool() const { return connection && id; }
};

// The frame a window manager puts around a window, in pixels on each side.
struct frame_extents_t {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// An icon in the desktop's notification area, drawn and heard by the window layer's
// icons (tray.h).
class tray_icon_t {
public:
    // The icon's pixels for a square of that side, ARGB row by row (empty: nothing to
    // draw), asked for whenever the area shows the icon at a new size.
    using square_t = std::function<std::vector<uint32_t>(unsigned side)>;
    // What the area did, as Pump reads it.
    enum class event_t {
        LeftUp,            // the first button was released over the icon
        RightUp,           // the third button
        AreaLost,          // the area went away; the icon waits for the next one
        AreaLostRedocked,  // the area went away and another had taken its place already
        Docked,            // a new area announced itself and took the icon in
    };
    virtual ~tray_icon_t() = default;
    // Asks the area that holds icons now to take the icon in; false when no area runs
    // or the request could not reach it.
    virtual bool Dock() = 0;
    // Reads what the area did since the last call, without waiting.
    virtual std::vector<event_t> Pump() = 0;
};

class desktop_t {
public:
    virtual ~desktop_t() = default;

    // ---- where windows stand ---------------------------------------------------------------
    // The window manager takes a window's place only from where the window was made and
    // takes no move once it is shown, nor a move or resize asked before it is first
    // shown (weston's for its X server): a window that is to stand elsewhere is made
    // anew there.
    virtual bool ManagerPlacesWhereMade(SDL_Window* native) const;
    // Where the window's inside stands on the screen now; false when it cannot be told.
    // Here SDL's own figure.
    virtual bool ScreenOrigin(SDL_Window* native, int* x, int* y) const;
    // Where the frame a window manager put the window in stands on the screen; false
    // when it is in none or that cannot be told.
    virtual bool FrameOrigin(SDL_Window* native, int* x, int* y) const;
    // The frame the window manager will put around the window, asked before the window
    // is first shown: waits for the manager's answer however slow it is, `wait_ms` at
    // most for one that never answers; false at once where no manager runs or it offers
    // no such answer.
    virtual bool FrameBeforeMapping(SDL_Window* native, frame_extents_t* extents, int wait_ms) const;
    // The server can tell where the pointer is now (a button's event may carry a stale
    // place).
    virtual bool TellsPointer() const;
    // The desktop's icon of the window goes (SDL can only set one).
    virtual void ClearIcon(SDL_Window* native) const;
    // The dots per inch the desktop has chosen for its fonts; 0 when it says none.
    virtual double FontDpi() const;

    // ---- the keyboard ------------------------------------------------------------------------
    // What the layout in force types without a modifier on a key of the digit row (an
    // SDL scan code from SDL_SCANCODE_1 to SDL_SCANCODE_0), which SDL reports as the
    // digits on every layout; 0 where the desktop cannot say (then SDL's word holds).
    virtual char32_t DigitRowCharacter(int sdl_scancode) const;
    // Lets go of what the keyboard's questions kept (the video stops).
    virtual void ForgetKeyboard() const;

    // ---- windows destroyed under the game, and the connection's loss ------------------------
    // Once the video runs: the desktop's windows and its server's errors are watched from
    // now on, and the errors that name a resource go to `lost` (which may run on any
    // thread; true when it was the loss of a watched window).
    using lost_resource_t = bool (*)(unsigned long resource);
    virtual void WatchLoss(lost_resource_t lost) const;
    // What ends the game when a connection nobody closes in order is lost (`first`: no
    // loss was met before), and whether every loss ends it at once (`at_once`: before the
    // game's window exists, when no loop is left to close in order).
    virtual void EndOnConnectionLoss(void (*end)(bool first), bool at_once) const;
    // The server's name of an SDL window; empty where another program cannot destroy it.
    virtual native_t NativeOf(SDL_Window* native) const;
    // The connection of a window of the game's: its loss ends the game as a close does.
    virtual void WatchConnection(void* connection) const;
    // The window whose destruction the server's event (SDL_SYSWMEVENT) reports; 0 for
    // any other event.
    virtual unsigned long DestroyedWindow(const SDL_SysWMmsg* message) const;
    // The window still exists (a round trip).
    virtual bool WindowExists(const native_t& native) const;
    // Puts a report that the window was unmapped in SDL's way: it waits for one when it
    // hides a window, which never comes for a window that is gone.
    virtual void PutBackUnmapped(const native_t& native) const;
    // Waits until the server has taken every request sent on the connection, and their
    // errors.
    virtual void Sync(void* connection) const;
    // A connection of the game's or of a library it named was lost; from then on every
    // call on it returns at once. Any thread.
    virtual bool ConnectionLost() const;
    virtual bool ConnectionLost(void* connection) const;

    // ---- the notification area and pages ---------------------------------------------------
    // An icon of the notification area with its tip, not yet docked; null where the
    // desktop has no area the player sees.
    virtual std::unique_ptr<tray_icon_t> OpenTrayIcon(std::string tip, tray_icon_t::square_t square) const;
    // The web engine's toolkit can start on this desktop and take the game's windows as
    // its pages' parents.
    virtual bool HostsPages() const;
    // The toolkit started with its own connection to the server and put its handlers
    // in: that connection's loss, too, ends the game as a close does, and the game's
    // handlers go back in force.
    virtual void KeepToolkitConnection(void* connection) const;
};

// The desktop of SDL's current video driver (this base's answers while none runs).
const desktop_t& Desktop();

}  // namespace platform::window::desktop
