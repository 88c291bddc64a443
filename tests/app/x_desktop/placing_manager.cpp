/*
 * Plays a window manager on a connection of its own. Start claims the root window's redirection,
 * advertises the manager in root properties and hands the connection to a thread, where Run
 * answers map, configure and full-screen requests until stop_ is set. The caller's thread and Run
 * share mapped_, refused_moves_ and move_ under mutex_; kind_ is set before the thread starts and
 * only read after that. MoveMapped does not touch the connection: it leaves a request in move_ and
 * polls until Run marks it done.
 */
#include "tests/app/x_desktop/placing_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>

#include "tests/app/x_desktop/errors.h"

namespace x_input {

namespace {

// Xlib takes 32-bit property data as an array of long, even where a long has 64 bits, hence the
// element type.
void SetCardinals(Display* display, Window window, const char* name, std::vector<long> values) {
    XChangeProperty(display, window, XInternAtom(display, name, False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
}

void SetFrameExtents(Display* display, Window window) {
    SetCardinals(display, window, "_NET_FRAME_EXTENTS",
                 {PlacingManager::kFrameLeft, PlacingManager::kFrameRight, PlacingManager::kFrameTop,
                  PlacingManager::kFrameBottom});
}

}  // namespace

// Run looks at stop_ on each pass and waits for events at most 20 ms at a time, so the join is
// short. Run closes the connection itself before it returns.
PlacingManager::~PlacingManager() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

bool PlacingManager::Start(const std::string& display, kind_t kind) {
    kind_ = kind;
    Display* connection = OpenWatched(display, "the placing manager");
    if (!connection) return false;
    const Window root = DefaultRootWindow(connection);
    {
        // Another manager holds the redirection already: the request fails.
        expected_errors_t taken(connection, {BadAccess});
        // The server lets one client at a time hold the redirection. With it, other clients' map
        // and configure requests arrive here as events instead of being carried out; the notify
        // mask brings the unmaps and destroys that Run follows.
        XSelectInput(connection, root, SubstructureRedirectMask | SubstructureNotifyMask);
    }
    XWindowAttributes attributes{};
    XGetWindowAttributes(connection, root, &attributes);
    // The server's own record of this connection's mask tells whether the claim was granted: after
    // a refusal the bit is missing.
    if ((attributes.your_event_mask & SubstructureRedirectMask) == 0) {
        CloseWatched(connection);
        return false;
    }
    // Stands outside the screen and is never mapped. The root and the window itself both name it,
    // which is how clients tell a running manager from a property left behind.
    const Window check = XCreateSimpleWindow(connection, root, -10, -10, 1, 1, 0, 0, 0);
    for (const Window w : {root, check})
        XChangeProperty(connection, w, XInternAtom(connection, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW,
                        32, PropModeReplace, reinterpret_cast<const unsigned char*>(&check), 1);
    const Atom supported[] = {XInternAtom(connection, "_NET_SUPPORTING_WM_CHECK", False),
                              XInternAtom(connection, "_NET_FRAME_EXTENTS", False),
                              XInternAtom(connection, "_NET_REQUEST_FRAME_EXTENTS", False),
                              XInternAtom(connection, "_NET_WORKAREA", False)};
    // Weston's tells neither the frame's extents nor the work area.
    const int offered = kind == kind_t::kTellsFrames ? 4 : 1;
    XChangeProperty(connection, root, XInternAtom(connection, "_NET_SUPPORTED", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(supported), offered);
    if (kind == kind_t::kTellsFrames)
        SetCardinals(connection, root, "_NET_WORKAREA", {0, 0, attributes.width, attributes.height});
    // The properties are on the server before Start returns, so a program started next finds them.
    // From here on only the thread uses the connection.
    XSync(connection, False);
    thread_ = std::thread([this, connection] { Run(connection); });
    return true;
}

std::vector<PlacingManager::mapped_t> PlacingManager::Mapped() const {
    std::lock_guard lock(mutex_);
    return mapped_;
}

std::vector<PlacingManager::move_t> PlacingManager::RefusedMoves() const {
    std::lock_guard lock(mutex_);
    return refused_moves_;
}

// Calls must not overlap, since move_ holds a single request and is emptied at the end of each
// call.
bool PlacingManager::MoveMapped(int width, int height, int x, int y) {
    {
        std::lock_guard lock(mutex_);
        move_ = move_request_t{width, height, x, y};
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard lock(mutex_);
            if (move_->done) {
                const bool moved = move_->moved;
                move_.reset();
                return moved;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Withdraws the request after the time limit, so that Run does not carry it out later.
    std::lock_guard lock(mutex_);
    move_.reset();
    return false;
}

void PlacingManager::Run(Display* display) {
    const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom full_screen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    XWindowAttributes screen{};
    XGetWindowAttributes(display, DefaultRootWindow(display), &screen);
    // The windows mapped at this moment, known to this thread alone. The member mapped_ is a log
    // instead: it gains an entry at a mapping and loses none when a window goes.
    std::vector<Window> mapped;
    // Where each window in full screen stood before.
    std::map<Window, XWindowAttributes> before_full_screen;
    const auto is_mapped = [&](Window w) {
        return std::find(mapped.begin(), mapped.end(), w) != mapped.end();
    };
    // The windows it manages are their programs' to destroy at any time.
    auto racing = std::make_unique<expected_errors_t>(display);
    while (!stop_) {
        {
            std::lock_guard lock(mutex_);
            if (move_ && !move_->done) {
                // The window mapped earliest wins when several have the wanted size. The position
                // goes straight to the window, with no frame added, because the request names the
                // place of its inside.
                for (const Window w : mapped) {
                    XWindowAttributes a{};
                    if (XGetWindowAttributes(display, w, &a) && a.width == move_->width &&
                        a.height == move_->height) {
                        XMoveWindow(display, w, move_->x, move_->y);
                        move_->moved = true;
                        break;
                    }
                }
                // Waits until the server has carried out the move, so the caller sees the window
                // in its new place. The request is done even when no window matched; moved then
                // stays false.
                XSync(display, False);
                move_->done = true;
            }
        }
        // Events Xlib has already read would not wake poll, so it is used only when the queue is
        // empty. The 20 ms limit bounds how late stop_ and a new move_ are noticed.
        if (XPending(display) == 0) {
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, 20);
            continue;
        }
        XEvent event{};
        XNextEvent(display, &event);
        switch (event.type) {
            case MapRequest: {
                const Window w = event.xmaprequest.window;
                XWindowAttributes a{};
                if (XGetWindowAttributes(display, w, &a)) {
                    if (kind_ == kind_t::kTellsFrames) SetFrameExtents(display, w);
                    // Where a frame standing where the window stood holds its inside.
                    XMoveWindow(display, w, a.x + kFrameLeft, a.y + kFrameTop);
                    // The log keeps the inside's corner: a window that stood at (100, 50) is
                    // entered at (103, 77), 3 right for the left border and 27 down for the title
                    // bar.
                    std::lock_guard lock(mutex_);
                    mapped_.push_back({a.x + kFrameLeft, a.y + kFrameTop, a.width, a.height});
                }
                // A redirected window stays hidden until the manager maps it. A repeated request
                // adds no second entry to the list.
                XMapWindow(display, w);
                if (!is_mapped(w)) mapped.push_back(w);
                break;
            }
            case ConfigureRequest: {
                const XConfigureRequestEvent& e = event.xconfigurerequest;
                XWindowChanges changes{};
                changes.x = e.x;
                changes.y = e.y;
                changes.width = e.width;
                changes.height = e.height;
                changes.border_width = e.border_width;
                changes.sibling = e.above;
                changes.stack_mode = e.detail;
                unsigned long mask = e.value_mask;
                // A resize alone is enough to lose the position. A window made at (200, 100) and
                // resized before mapping goes to (32, 32), and its map request then puts the
                // inside at (35, 59).
                if (kind_ == kind_t::kPlacesWhereMade && !is_mapped(e.window) &&
                    (mask & (CWX | CWY | CWWidth | CWHeight))) {
                    changes.x = changes.y = kOwnCorner;
                    mask |= CWX | CWY;
                }
                // Only the position is struck out; size, border and stacking changes still go
                // through. With the inside at (103, 77) the frame stands at (100, 50): asking for
                // (100, 50) records nothing, asking for (120, 50) records a refused move from
                // (100, 50).
                if (is_mapped(e.window) && (mask & (CWX | CWY))) {
                    mask &= ~static_cast<unsigned long>(CWX | CWY);
                    // A move asks for the frame's place (the window's, less the frame): one
                    // to where the frame stands moves nothing.
                    XWindowAttributes a{};
                    if (XGetWindowAttributes(display, e.window, &a) &&
                        (((e.value_mask & CWX) && e.x != a.x - kFrameLeft) ||
                         ((e.value_mask & CWY) && e.y != a.y - kFrameTop))) {
                        std::lock_guard lock(mutex_);
                        refused_moves_.push_back({e.x, e.y, a.x - kFrameLeft, a.y - kFrameTop});
                    }
                }
                // A pure move of a mapped window leaves the mask empty, and nothing is sent.
                if (mask) XConfigureWindow(display, e.window, static_cast<unsigned>(mask), &changes);
                break;
            }
            case ClientMessage: {
                const XClientMessageEvent& m = event.xclient;
                if (m.message_type == request && kind_ == kind_t::kTellsFrames)
                    SetFrameExtents(display, m.window);
                // One message can change two states, so full screen may be named in either slot.
                const bool about_full_screen =
                    m.message_type == state && (static_cast<Atom>(m.data.l[1]) == full_screen ||
                                                static_cast<Atom>(m.data.l[2]) == full_screen);
                if (kind_ != kind_t::kPlacesWhereMade || !about_full_screen || !is_mapped(m.window)) break;
                // The action: 0 off, 1 on, 2 the other way.
                const auto held = before_full_screen.find(m.window);
                // The toggle means on only while no earlier place is stored for the window.
                const bool on = m.data.l[0] == 1 || (m.data.l[0] == 2 && held == before_full_screen.end());
                // A second "on" changes nothing. Otherwise the full-screen geometry would
                // overwrite the stored one, and the way back would be lost.
                if (on && held == before_full_screen.end()) {
                    XWindowAttributes a{};
                    if (!XGetWindowAttributes(display, m.window, &a)) break;
                    before_full_screen[m.window] = a;
                    XChangeProperty(display, m.window, state, XA_ATOM, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(&full_screen), 1);
                    XMoveResizeWindow(display, m.window, 0, 0, static_cast<unsigned>(screen.width),
                                      static_cast<unsigned>(screen.height));
                } else if (!on && held != before_full_screen.end()) {
                    // Copied first, because the erase ends the entry that held points to.
                    const XWindowAttributes a = held->second;
                    before_full_screen.erase(held);
                    XDeleteProperty(display, m.window, state);
                    // A window that stood at (200, 100) comes back at (168, 68) in its old size.
                    XMoveResizeWindow(display, m.window, a.x - kBackFromFullScreenShift,
                                      a.y - kBackFromFullScreenShift, static_cast<unsigned>(a.width),
                                      static_cast<unsigned>(a.height));
                }
                break;
            }
            case UnmapNotify:
            case DestroyNotify: {
                const Window w =
                    event.type == UnmapNotify ? event.xunmap.window : event.xdestroywindow.window;
                mapped.erase(std::remove(mapped.begin(), mapped.end(), w), mapped.end());
                // A window that is merely unmapped keeps its stored place, as it may be mapped
                // again and leave full screen then.
                if (event.type == DestroyNotify) before_full_screen.erase(w);
                break;
            }
            default:
                break;
        }
        XFlush(display);
    }
    // The error watch was made for this connection, so it ends before the connection closes.
    racing.reset();
    CloseWatched(display);
}
}  // namespace x_input
