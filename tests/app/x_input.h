// A person at a virtual X display: key presses and pointer moves and clicks sent as
// synthesized device events (XTest), so that the game hears them through its window
// system exactly as it hears a keyboard and a mouse, and pictures of the screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d/pixels.h"

struct _XDisplay;

namespace x_input {

// A virtual X display (Xvfb) of its own, on a free display number; stopped when
// destroyed.
class VirtualDisplay {
public:
    static constexpr const char* kServer = "/usr/bin/Xvfb";
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    // Starts the server with one screen of that size; the display's name (":91"),
    // empty when it did not start.
    std::string Start(int width, int height);

private:
    int pid_ = 0;
};

// A window manager (openbox) on a display, for runs where windows get frames as on a
// desktop; stopped when destroyed.
class WindowManager {
public:
    static constexpr const char* kProgram = "/usr/bin/openbox";
    WindowManager() = default;
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    // Starts it on the display (":91"); false when it cannot start.
    bool Start(const std::string& display);

private:
    int pid_ = 0;
};

class XPerson {
public:
    XPerson() = default;
    ~XPerson();
    XPerson(const XPerson&) = delete;
    XPerson& operator=(const XPerson&) = delete;

    // Connects to the display (":91"); false when it cannot be reached or has no XTest.
    bool Open(const std::string& display);
    // A key by its X name ("Return", "Escape", "F6", "Down", "y"): down, held for
    // `hold_ms`, up. False for a name X does not know.
    bool Tap(const std::string& key, int hold_ms = 60);
    bool Down(const std::string& key);
    bool Up(const std::string& key);
    // The pointer to screen pixel (x, y), and a click of a button (1 left, 3 right).
    void MoveTo(int x, int y);
    void Click(int button = 1);
    // The names of the top-level windows that are mapped (what a person sees open),
    // the topmost first.
    std::vector<std::string> WindowNames();
    // Gives the keyboard to the topmost mapped window of that name, as a window
    // manager does to the window a person clicked; false when there is none.
    bool Focus(const std::string& name);
    // Where the topmost mapped window of that name stands on the screen; false when none.
    bool WindowRect(const std::string& name, int* x, int* y, int* width, int* height);
    // How many windows stand inside the topmost mapped window of that name (a page's
    // hosted view is one); -1 when there is no such window.
    int ChildWindows(const std::string& name);
    // The keyboard is held by a window inside the topmost mapped window of that name
    // (not by that window itself).
    bool FocusIsInside(const std::string& name);
    // A window manager has taken the display (it names its check window on the root).
    bool WindowManagerRunning();
    // The whole screen as ARGB; empty on failure or before Open.
    platform::d3d::ArgbImage Screen();

private:
    bool Key(const std::string& key, bool down);
    _XDisplay* display_ = nullptr;
};

}  // namespace x_input
