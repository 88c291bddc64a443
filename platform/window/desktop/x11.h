// The game's own calls to the X window system (with tray_x11.h; the web engine's module
// makes its own, to embed its pages): the X display and window under an SDL window, that window's place on
// the screen and its icon, X errors met inside a scope, the game's handler for the errors of its windows'
// loss, and the end of a display's connection.
//
// X errors are handled in scopes, as SDL's own X11 code does: a scope syncs (earlier
// errors go to whoever handled them before), puts its own handler in, and on leaving
// syncs again and puts the previous one back. Besides the scopes the game keeps one
// handler of its own for the whole process, since SDL's and the GL driver's calls on a
// window destroyed by another program meet errors anywhere: it takes the errors that
// name a watched resource, on whichever connection met them; passes over the other
// errors of a window or drawable that does not exist (BadWindow, BadDrawable) on a game
// display, and on every other one once the toolkit has its handler in (that handler,
// like Xlib's, would end the process), telling each request and id once in the log
// unless the id is a watched window known to be gone; and gives the rest of a game
// display's errors to the handler found before it (SDL's), those of another display to
// the handler the toolkit put in (SDL's while there is none). A library that installs its own handlers
// at its start is followed by `KeepHandlers`, which puts the game's back.
//
// Xlib's names stay in this folder (x11.cpp, tray_x11.cpp, and web_engine/ for the
// module's own): callers hold the display as an opaque pointer, and the window layer
// outside this folder asks through the desktop's interface (desktop.h, whose X11
// answers are x11_desktop.cpp's). Main thread only, except that the handlers run on whichever thread
// met the error.
#pragma once

#include <cstdint>

#include "platform/window/desktop/desktop.h"

struct SDL_Window;
struct SDL_SysWMmsg;
struct _XDisplay;

namespace platform::window::x11 {

using display_t = _XDisplay;

// ---- displays and windows ----------------------------------------------------------------------
// SDL's current video driver is X11.
bool VideoIsX11();

// The X display and window under an SDL window; empty for another video driver.
struct native_t {
    display_t* display = nullptr;
    unsigned long window = 0;
    explicit operator bool() const { return display && window; }
};
native_t NativeOf(SDL_Window* window);
// The X window whose destruction the window system's event reports; 0 for any other event.
unsigned long DestroyedWindow(const SDL_SysWMmsg* message);

// A connection of its own to the default display (the tray's); null when none. Its
// loss, too, ends the game as a close does.
display_t* OpenDisplay();
void CloseDisplay(display_t* display);
// An X display can be reached at $DISPLAY (a connection opened and closed at once,
// before any video runs).
bool DisplayReachable();
// The dots per inch the desktop has chosen for its fonts and scaling: the resource
// "Xft.dpi" of the display at $DISPLAY (the root window's resource database, as the
// desktop's settings keep it), read over a connection opened and closed at once; 0
// when no display answers or the resource is not set or no number above 0.
double ResourceDpi();

// Where the window's inside stands on the screen now (a round trip: SDL's own figure
// misses a window manager's moves of the frame); false when it cannot be told.
bool ScreenOrigin(const native_t& window, int* x, int* y);
// Where the frame a window manager put the window in (the window's top-level ancestor
// below the root) stands on the screen; false when the window is not in one (a manager
// that does not reparent) or the server cannot tell.
bool FrameOrigin(const native_t& window, int* x, int* y);
// The frame a window manager will put around the window, asked of it before the
// window is mapped (_NET_REQUEST_FRAME_EXTENTS), so that the window can be mapped where
// its inside is to stand: a compositor that places windows itself ignores moves after
// mapping. Waits for the answer however slow the manager is, as long as it runs
// (`wait_ms` bounds only the wait on one that never answers); false at once when no
// manager runs or it does not offer the request, and when it leaves unanswered.
using frame_extents_t = desktop::frame_extents_t;
bool FrameExtentsBeforeMapping(const native_t& window, frame_extents_t* extents, int wait_ms);
// A window manager runs that tells no frames (weston's for its X server): it takes a
// window's place from where the window was made, and no move once it is shown.
bool ManagerPlacesWhereMade(const native_t& window);
// The window still exists (a round trip; its error stays inside this call).
bool WindowExists(const native_t& window);
// The window manager's icon of the window goes (SDL can only set one).
void ClearIcon(const native_t& window);
// Puts a report that the window was unmapped at the head of its display's queue: SDL
// waits for one when it hides a window, which never comes for a window that is gone.
void PutBackUnmapped(const native_t& window);
// Waits until the server has taken every request sent so far, and their errors.
void Sync(display_t* display);

// ---- errors in a scope -------------------------------------------------------------------------
// While it lives, the errors of its display are counted instead of handled; errors of
// another display go to the handler that was in force. Scopes nest.
class error_scope_t {
public:
    explicit error_scope_t(display_t* display);
    ~error_scope_t();
    error_scope_t(const error_scope_t&) = delete;
    error_scope_t& operator=(const error_scope_t&) = delete;
    // Syncs and answers the errors counted since the scope began.
    int Errors();

private:
    friend struct scope_access_t;
    display_t* display_;
    int errors_ = 0;
    error_scope_t* outer_;
    void* previous_;  // the handler in force before the scope
};

// ---- the game's handlers -----------------------------------------------------------------------
// Told of an error that names a resource (a window, a drawable, an extension's
// resource such as a GL drawable) of a game display; true when it was the loss of a
// watched window and so no error of the program.
using lost_resource_t = bool (*)(unsigned long resource);
// Puts the game's error and connection-loss handlers in force for the whole process,
// the first time with the filter; again (filter null: the one given before) after a
// library replaced them. Handlers found in their place then serve the displays that
// are not the game's.
void KeepHandlers(lost_resource_t filter);
// A display whose errors the game handles (SDL's); its connection's loss ends the game.
void AddGameDisplay(display_t* display);
// A display of a library (the web toolkit's) whose connection's loss, too, ends the
// game as a close does instead of ending the process on the spot.
void EndOnLoss(display_t* display);
// The connection of a display named above was lost (the server went away, or another
// program had the server close it): from then on every call on it returns at once.
bool DisplayLost();
bool DisplayLost(display_t* display);
// What runs when the connection lost is one nobody named here (a library's own, such as
// SDL's second one) while a game display exists: Xlib lets the program go no further,
// so `end` must end it (`first`: no loss was met before, on any connection).
void SetUnknownLossEnd(void (*end)(bool first));
// While set, `end` runs on every connection's loss (none is left for the game to close
// itself in order): before the game's window exists, where the loops of dialogs and of
// the web toolkit would go on over a gone connection, whose calls answer with whatever
// their replies' memory held.
void EndAtOnceOnLoss(bool at_once);

}  // namespace platform::window::x11
