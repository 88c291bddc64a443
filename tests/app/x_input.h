// A person at a virtual X display: key presses and pointer moves and clicks sent as
// synthesized device events (XTest), so that the game hears them through its window
// system exactly as it hears a keyboard and a mouse, and pictures of the screen.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/d3d/pixels.h"

struct _XDisplay;

namespace x_input {

// How many pixels of two pictures of one size differ by more than `tolerance` in a
// channel; the largest count there is when their sizes differ (nothing alike).
size_t PixelsOff(const platform::d3d::ArgbImage& a, const platform::d3d::ArgbImage& b, int tolerance = 24);

// Writes the picture as a BMP file at `path` (beside the test program), to be looked at.
void KeepPicture(const platform::d3d::ArgbImage& picture, const std::string& path);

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
    // Ends the server (the display's connections end with it).
    void Stop();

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

// A stand-in for a compositor that places windows itself and takes no move once a
// window is mapped (as the X servers of Wayland compositors do): it draws no frames,
// but maps each window as a frame put where the window stood would hold it (kFrame's
// width right and below), answers the request for the frame's extents, and takes
// sizes but no positions from a mapped window. Runs on a thread of its own, on a
// connection of its own; stopped when destroyed.
class PlacingManager {
public:
    static constexpr int kFrameLeft = 3, kFrameRight = 3, kFrameTop = 27, kFrameBottom = 3;
    // Where weston's puts a window moved or resized before it is mapped.
    static constexpr int kOwnCorner = 32;
    // How far up and left of where it stood weston's puts a window back from full screen.
    static constexpr int kBackFromFullScreenShift = 32;
    enum class kind_t {
        kTellsFrames,
        // As weston's for its X server: it tells no frame's extents, and takes a window's
        // place from where it was made: a window moved or resized before mapping gets its
        // size but stands at the manager's own corner (kOwnCorner, kOwnCorner). It takes
        // windows to full screen, and puts one back kBackFromFullScreenShift up and left of
        // where it stood.
        kPlacesWhereMade,
    };
    PlacingManager() = default;
    ~PlacingManager();
    PlacingManager(const PlacingManager&) = delete;
    PlacingManager& operator=(const PlacingManager&) = delete;
    // Takes the display's windows; false when it cannot connect or another manager runs.
    bool Start(const std::string& display, kind_t kind = kind_t::kTellsFrames);
    // Moves asked for by windows it had mapped (and refused): where to and from, as
    // places of the frame.
    struct move_t {
        int to_x, to_y, from_x, from_y;
    };
    std::vector<move_t> RefusedMoves() const;
    // Where it mapped windows of that size, their insides' top left corners, in order.
    struct mapped_t {
        int x, y, width, height;
    };
    std::vector<mapped_t> Mapped() const;
    // Moves the mapped window of that size so that its inside stands at (x, y), as a
    // person dragging its frame does; false when none is mapped or it was not moved in
    // time.
    bool MoveMapped(int width, int height, int x, int y);

private:
    struct move_request_t {
        int width, height, x, y;
        bool done = false, moved = false;
    };
    void Run(_XDisplay* display);
    kind_t kind_ = kind_t::kTellsFrames;
    std::optional<move_request_t> move_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<mapped_t> mapped_;
    std::vector<move_t> refused_moves_;
};

// The desktop's notification area, played by the test: it owns the screen's tray
// selection, announces itself, and takes in the icons that ask to dock (XEmbed),
// each at 32 × 32 in a row at the screen's bottom right. Its end (Stop or the
// destructor) closes its connection, so its window and the icons in it go.
class TestTray {
public:
    static constexpr int kSlot = 40, kIconSize = 32;
    TestTray() = default;
    ~TestTray();
    TestTray(const TestTray&) = delete;
    TestTray& operator=(const TestTray&) = delete;

    // Takes the selection on the display; false when it cannot connect or another owns it.
    bool Start(const std::string& display);
    void Stop();
    // Waits up to `limit_ms` for a dock request and takes the icon in; the icon's
    // window, 0 when none asked.
    unsigned long WaitForDock(int limit_ms);
    // From now on icons are sized as an embedding socket sizes them, by what their size
    // hints ask for (the base size, else the least size; one pixel when they ask for
    // nothing), not at kIconSize.
    void SizeIconsByTheirHints() { by_hints_ = true; }
    // The icon window's size now; false when it has none.
    bool IconSize(unsigned long icon, int* width, int* height);
    // The icons docked in the area now.
    int IconCount();
    // The middle of the area's first slot on the screen.
    void IconCentre(int* x, int* y) const;
    // The area as the screen shows it (ARGB, kSlot × kSlot).
    platform::d3d::ArgbImage Picture();

private:
    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    int x_ = 0, y_ = 0;
    bool by_hints_ = false;
};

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
    // Where the mapped windows right inside the topmost mapped window of that name stand
    // in it (left, top, width, height); empty when there is none.
    struct child_rect_t {
        int left = 0, top = 0, width = 0, height = 0;
    };
    std::vector<child_rect_t> ChildRects(const std::string& name);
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

// A small window of its own that holds the keyboard and keeps the server's stamp of
// each key event it is sent: what a program on the display sees of XPerson's keys.
class KeyWitness {
public:
    struct key_event_t {
        unsigned long time;  // the server's, in ms
        bool press;
    };
    KeyWitness() = default;
    ~KeyWitness();
    KeyWitness(const KeyWitness&) = delete;
    KeyWitness& operator=(const KeyWitness&) = delete;
    // Shows the window on the display (":91") and gives it the keyboard; false when it cannot.
    bool Start(const std::string& display);
    // The key events heard so far, oldest first, once `count` have come or after `limit_ms`.
    std::vector<key_event_t> Events(size_t count, int limit_ms);

private:
    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    std::vector<key_event_t> heard_;
};

// Puts an X connection-loss handler in force for the process, as a library's would be
// before the game's came in; `handler` must end the process.
void SetConnectionLossHandler(void (*handler)());

}  // namespace x_input
