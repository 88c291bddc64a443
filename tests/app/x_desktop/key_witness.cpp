/*
 * Start opens a watched connection, maps a small window and gives it the keyboard once the server
 * reports it mapped. Events then drains that connection's queue into heard_, which keeps growing
 * across calls. Both poll XPending with 5 ms sleeps, since XNextEvent on an empty queue would
 * block past their deadlines.
 */
#include "tests/app/x_desktop/key_witness.h"

#include <X11/Xlib.h>

#include <chrono>
#include <thread>

#include "tests/app/x_desktop/errors.h"

namespace x_input {

KeyWitness::~KeyWitness() {
    CloseWatched(display_);
}

bool KeyWitness::Start(const std::string& display) {
    display_ = OpenWatched(display, "the key witness");
    if (!display_) return false;
    const Window root = DefaultRootWindow(display_);
    window_ = XCreateSimpleWindow(display_, root, 0, 0, 16, 16, 0, 0, 0);
    XSelectInput(display_, window_, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    XMapWindow(display_, window_);
    // The keyboard can go only to a window that is shown.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (XEvent e; std::chrono::steady_clock::now() < deadline;) {
        if (!XPending(display_)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        XNextEvent(display_, &e);
        if (e.type != MapNotify) continue;
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        XSync(display_, False);
        return true;
    }
    // The connection stays open after a timeout; the destructor closes it.
    return false;
}

// `count` is a total over all calls: once two events are heard, a `count` of 4 waits for two more.
// At the limit it returns what it has.
std::vector<KeyWitness::key_event_t> KeyWitness::Events(size_t count, int limit_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    while (display_ && heard_.size() < count && std::chrono::steady_clock::now() < deadline) {
        if (!XPending(display_)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        XEvent e;
        XNextEvent(display_, &e);
        if (e.type == KeyPress || e.type == KeyRelease) heard_.push_back({e.xkey.time, e.type == KeyPress});
    }
    return heard_;
}

}  // namespace x_input
