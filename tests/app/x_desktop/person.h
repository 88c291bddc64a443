// A person at a virtual X display: key presses and pointer moves and clicks sent as
// synthesized device events (XTest), so that the game hears them through its window
// system exactly as it hears a keyboard and a mouse, and pictures of the screen.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "platform/d3d/pixels.h"

struct _XDisplay;

namespace x_input {

class XPerson {
public:
    XPerson() = default;
    ~XPerson();
    XPerson(const XPerson&) = delete;
    XPerson& operator=(const XPerson&) = delete;

    // Connects to the display (":91"); false when it cannot be reached or has no XTest.
    bool Open(const std::string& display);
    // Disconnects (before the display's server ends: Xlib ends a program whose
    // connection breaks).
    void Close();
    // A key by its X name ("Return", "Escape", "F6", "Down", "y"): down, held for
    // `hold_ms`, up. False for a name X does not know. A key goes down again only some
    // milliseconds after it went up, as a finger's does (see Key).
    bool Tap(const std::string& key, int hold_ms = 60);
    bool Down(const std::string& key);
    bool Up(const std::string& key);
    // The pointer to screen pixel (x, y), and a click of a button (1 left, 3 right).
    void MoveTo(int x, int y);
    void Click(int button = 1);
    // Where the pointer stands on the screen; false when it cannot be asked.
    bool PointerAt(int* x, int* y);
    // The names of the top-level windows that are mapped (what a person sees open),
    // the topmost first.
    std::vector<std::string> WindowNames();
    // Gives the keyboard to the topmost mapped window of that name, as a window
    // manager does to the window a person clicked; false when there is none.
    bool Focus(const std::string& name);
    // Destroys the topmost mapped window of that name from outside, as a window
    // manager's kill or `xdotool windowclose` does; false when there is none.
    bool DestroyWindow(const std::string& name);
    // The topmost mapped window of that name (0: none), and that window destroyed from
    // outside later, whatever its name and whether it is shown then.
    unsigned long WindowId(const std::string& name);
    void DestroyWindowById(unsigned long window);
    // Has the server close the connection of the program that made the topmost mapped
    // window of that name, as `xkill -id` does; false when there is none.
    bool KillClient(const std::string& name);
    // Asks the topmost mapped window of that name to close, as a window manager does
    // for a click on its close button (WM_DELETE_WINDOW); false when there is none.
    bool AskToClose(const std::string& name);
    // Gives the keyboard to the topmost mapped window at the screen point (one whose
    // name is not known); false when there is none.
    bool FocusAt(int x, int y);
    // Where the topmost mapped window of that name stands on the screen; false when none.
    bool WindowRect(const std::string& name, int* x, int* y, int* width, int* height);
    // Where the topmost mapped window that no window manager frames (a pop-up menu)
    // stands, other than `except`; false when none.
    bool PopupRect(unsigned long except, int* x, int* y, int* width, int* height);
    // How many windows stand inside the topmost mapped window of that name (a page's
    // hosted view is one); -1 when there is no such window.
    int ChildWindows(const std::string& name);
    // The keyboard is held by a window inside the topmost mapped window of that name
    // (not by that window itself).
    bool FocusIsInside(const std::string& name);
    // The keyboard is held by the topmost mapped window of that name itself.
    bool FocusIsOn(const std::string& name);
    // A window manager has taken the display (it names its check window on the root).
    bool WindowManagerRunning();
    // The window manager frames the topmost mapped window of that name with a title
    // bar (its frame extents have a top) and keeps it in the usual stacking (not
    // above every other window).
    bool Framed(const std::string& name);
    // The whole screen as ARGB; empty on failure or before Open.
    platform::d3d::ArgbImage Screen();
    // The icon the topmost mapped window of that name shows the desktop (its first
    // picture of _NET_WM_ICON); empty when none.
    platform::d3d::ArgbImage WindowIcon(const std::string& name);
    // Puts the desktop's resources ("Xft.dpi:\t144\n"), as a desktop's settings do with
    // xrdb, into the root window's database; programs that connect later read them.
    void SetResources(const std::string& text);

private:
    bool Key(const std::string& key, bool down);
    _XDisplay* display_ = nullptr;
    // When each key (by key code) was last let go, as the server had it by then.
    std::map<unsigned, std::chrono::steady_clock::time_point> released_;
};

}  // namespace x_input
