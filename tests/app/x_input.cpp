/*
 * Sets up a virtual X screen for tests and acts on it: it starts the X server and window manager
 * as child processes, plays small managers and a tray inside the test program, and sends keys and
 * clicks as a person would. VirtualDisplay::Start comes first, since the name it returns is what
 * the other Start and Open methods connect to, over a connection of their own. Calls that take a
 * window's name look it up afresh in MappedWindows, which sees through a manager's frame to the
 * program's window. PlacingManager answers X events on its own thread and shares its records with
 * the test under a mutex. The X error handler set here holds for the whole process, so a request
 * about a window that has just gone fails without ending the test.
 */
#include "tests/app/x_input.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/d3d/image.h"

extern char** environ;

namespace x_input {

// An empty picture writes nothing, so a file already at the path stays as it was.
void KeepPicture(const platform::d3d::ArgbImage& picture, const std::string& path) {
    if (picture.pixels.empty()) return;
    const std::vector<uint8_t> bytes = platform::d3d::EncodeBmp(picture, false);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

namespace {

// Starts the program args[0] with its output dropped; its process id, 0 when it cannot start.
// A pass_fd of 0 or more is handed to the program as its descriptor 3.
pid_t SpawnQuietly(std::vector<std::string> args, std::vector<std::string> env, int pass_fd = -1) {
    // The pointers lead into the strings of args and env, which are this function's own copies and
    // must stay untouched until posix_spawn has returned. Both arrays end with a null pointer, as
    // exec expects.
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The copy made by dup2 does not inherit close-on-exec, so descriptor 3 stays open in the
    // program while the close-on-exec original closes there.
    if (pass_fd >= 0) posix_spawn_file_actions_adddup2(&actions, pass_fd, 3);
    pid_t pid = 0;
    // posix_spawn returns an error number instead of setting errno, and the pid has a meaning only
    // when that number is 0.
    const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started ? pid : 0;
}

}  // namespace

VirtualDisplay::~VirtualDisplay() {
    Stop();
}

// The waitpid blocks until the server has ended and reaps it. Setting pid_ to 0 makes a second
// call, such as the destructor's after an explicit Stop, do nothing; kill with a pid of 0 would
// signal the test's own process group.
void VirtualDisplay::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
}

// When the server starts but gives no number in time, the result is empty while pid_ stays set, so
// Stop or the destructor still ends the process.
std::string VirtualDisplay::Start(int width, int height) {
    // The server picks a free display number itself and writes it to the pipe once it
    // takes connections: two test programs starting at once cannot take one number,
    // and no client connects before the server is up.
    int fds[2];
    // Close-on-exec keeps both ends out of other programs started from this process; the server
    // gets its end through the dup2 in SpawnQuietly. A read end that is itself number 3 does no
    // harm, as the dup2 replaces it in the child only.
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    if (fds[1] == 3) {  // a dup2 onto itself would keep close-on-exec
        // The 10 is the lowest number the duplicate may get, so it cannot be 3 again.
        const int moved = fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
        close(fds[1]);
        fds[1] = moved;
    }
    std::vector<std::string> args = {kServer, "-displayfd", "3", "-screen", "0",
                                     std::to_string(width) + "x" + std::to_string(height) + "x24",
                                     "-nolisten", "tcp",
                                     // Without it the server starts over when its last client leaves (a
                                     // one-shot tool such as setxkbmap), dropping that client's settings and
                                     // refusing the connections made meanwhile.
                                     "-noreset"};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    // The whole environment goes along, DISPLAY included.
    pid_ = SpawnQuietly(args, env, fds[1]);
    // With this copy closed the server holds the write end alone, so its early exit shows up as
    // end of file in the loop below instead of a wait of 90 seconds.
    close(fds[1]);
    std::string number;
    if (pid_ > 0) {
        // A machine loaded many times over can take far longer than an idle one.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        // The number may arrive in pieces, so the loop reads on to the newline: a "9" whose "1\n"
        // is still to come must not pass for the whole number. Each round waits only for what is
        // left of the one deadline.
        while (number.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{fds[0], POLLIN, 0};
            // The time left is tested before poll, because a negative timeout would make poll wait
            // without end.
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            char buffer[16];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            number.append(buffer, static_cast<size_t>(n));
        }
    }
    close(fds[0]);
    const size_t end = number.find('\n');
    // "91\n" has its newline at 2 and gives ":91". No newline (time ran out, or the server ended)
    // or nothing before it gives the empty name.
    if (end == std::string::npos || end == 0) return {};
    return ":" + number.substr(0, end);
}

// The guard covers a manager that was not started, and the waitpid keeps an ended one from staying
// behind as a zombie.
WindowManager::~WindowManager() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

namespace {

// Whether the root window carries the property (the window manager sets it).
bool RootHas(Display* display, const char* name) {
    // With True the atom is looked up and not created: a name nobody has interned cannot be a
    // property of any window, so the answer is already no.
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    // A missing property is no failure for Xlib: the call still returns Success and leaves the
    // type None, hence both tests. One unit of data is asked for and its value is not looked at.
    const bool found =
        XGetWindowProperty(display, DefaultRootWindow(display), atom, 0, 1, False, AnyPropertyType, &type,
                           &format, &count, &after, &value) == Success &&
        type != None;
    if (value) XFree(value);
    return found;
}

// The manager has finished starting: it announces itself (the supporting check) as it
// takes the screen, and only later, its screen set up, publishes the work area. A
// window that asks to be mapped between the two is never managed by openbox, and
// SDL then waits for ever for the window to be mapped.
bool ManagerReady(Display* display) {
    return RootHas(display, "_NET_SUPPORTING_WM_CHECK") && RootHas(display, "_NET_WORKAREA");
}

}  // namespace

// A false result can leave the process running, when its display cannot be opened or it is not
// ready within 60 seconds; pid_ is kept, so the destructor ends it.
bool WindowManager::Start(const std::string& display) {
    // The inherited DISPLAY is left out before the new one is added, since with two entries a
    // lookup would commonly find the first, the screen the tests themselves run on. The test's own
    // environment is not changed.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
    env.push_back("DISPLAY=" + display);
    pid_ = SpawnQuietly({kProgram, "--sm-disable"}, env);
    if (pid_ <= 0) return false;
    // Every window a test opens must find the manager ready (a loaded machine may take
    // seconds to start it).
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Asked once before the loop, so a manager that is already ready costs no sleep.
    bool ready = ManagerReady(connection);
    while (!ready && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ready = ManagerReady(connection);
    }
    XCloseDisplay(connection);
    return ready;
}

// ---- a manager that takes no moves after mapping -------------------------------------------------

namespace {

// Format 32 means an array of C longs to Xlib, even where a long has 64 bits, so the values must
// not be handed over as 32-bit integers.
void SetCardinals(Display* display, Window window, const char* name, std::vector<long> values) {
    XChangeProperty(display, window, XInternAtom(display, name, False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
}

// The order is left, right, top, bottom; XPerson::Framed reads the top as element 2. No frame is
// drawn: the window is only told of one.
void SetFrameExtents(Display* display, Window window) {
    SetCardinals(display, window, "_NET_FRAME_EXTENTS",
                 {PlacingManager::kFrameLeft, PlacingManager::kFrameRight, PlacingManager::kFrameTop,
                  PlacingManager::kFrameBottom});
}

}  // namespace

// Run looks at stop_ once a round and sleeps at most 20 ms when idle, so the join is short. It
// must come before the members go, as the thread uses them.
PlacingManager::~PlacingManager() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

// The connection is prepared on the caller's thread and then handed to Run, which alone uses and
// closes it from there on. A false result leaves no thread behind.
bool PlacingManager::Start(const std::string& display, kind_t kind) {
    kind_ = kind;
    // Must be in place before the root's events are asked for: a refused redirection arrives as an
    // X error, and Xlib's default handler would exit the program.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection) return false;
    const Window root = DefaultRootWindow(connection);
    // Another manager holds the redirection already: the request fails.
    XSelectInput(connection, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(connection, False);
    XWindowAttributes attributes{};
    XGetWindowAttributes(connection, root, &attributes);
    // As the error itself is swallowed, the refusal is read from the mask this connection really
    // holds on the root.
    if ((attributes.your_event_mask & SubstructureRedirectMask) == 0) {
        XCloseDisplay(connection);
        return false;
    }
    // A window of one pixel outside the screen, never mapped. The root names it and it names
    // itself, which lets a client tell a living manager from a property left over by one that has
    // gone.
    const Window check = XCreateSimpleWindow(connection, root, -10, -10, 1, 1, 0, 0, 0);
    for (const Window w : {root, check})
        XChangeProperty(connection, w, XInternAtom(connection, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW,
                        32, PropModeReplace, reinterpret_cast<const unsigned char*>(&check), 1);
    // The order counts: a manager that does not tell frames offers only the first entry, the
    // check.
    const Atom supported[] = {XInternAtom(connection, "_NET_SUPPORTING_WM_CHECK", False),
                              XInternAtom(connection, "_NET_FRAME_EXTENTS", False),
                              XInternAtom(connection, "_NET_REQUEST_FRAME_EXTENTS", False),
                              XInternAtom(connection, "_NET_WORKAREA", False)};
    // Weston's tells neither the frame's extents nor the work area.
    const int offered = kind == kind_t::kTellsFrames ? 4 : 1;
    XChangeProperty(connection, root, XInternAtom(connection, "_NET_SUPPORTED", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(supported), offered);
    // ManagerReady asks for this property as well as the check, so it holds for this kind and
    // stays false for a manager that publishes no work area.
    if (kind == kind_t::kTellsFrames)
        SetCardinals(connection, root, "_NET_WORKAREA", {0, 0, attributes.width, attributes.height});
    // The announcements are on the server before Start returns, so a program started afterwards
    // finds them.
    XSync(connection, False);
    thread_ = std::thread([this, connection] { Run(connection); });
    return true;
}

// Returns a copy made under the lock, because Run may add to the list at the same moment. The list
// is a record of mappings: a window that closes stays in it, and one mapped twice is in it twice.
std::vector<PlacingManager::mapped_t> PlacingManager::Mapped() const {
    std::lock_guard lock(mutex_);
    return mapped_;
}

std::vector<PlacingManager::move_t> PlacingManager::RefusedMoves() const {
    std::lock_guard lock(mutex_);
    return refused_moves_;
}

// Leaves the request in move_ for Run to carry out, since the connection belongs to that thread,
// and polls for the answer. The window is found by its exact size. False means that no mapped
// window had that size or that Run did not answer within 30 seconds. There is one slot for
// requests and this method empties it, so calls must come one at a time.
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
    // Withdraws the request, so that Run does not move a window after the caller has been told it
    // failed.
    std::lock_guard lock(mutex_);
    move_.reset();
    return false;
}

// The manager's loop: each round carries out a waiting move, then handles one event, or sleeps
// briefly when there is none. X calls on this connection belong to this thread alone.
void PlacingManager::Run(Display* display) {
    const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom full_screen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    XWindowAttributes screen{};
    XGetWindowAttributes(display, DefaultRootWindow(display), &screen);
    // The windows on show now, used by this thread only and so without a lock; the member mapped_
    // is the lasting record for the test.
    std::vector<Window> mapped;
    // Where each window in full screen stood before.
    std::map<Window, XWindowAttributes> before_full_screen;
    const auto is_mapped = [&](Window w) {
        return std::find(mapped.begin(), mapped.end(), w) != mapped.end();
    };
    while (!stop_) {
        {
            std::lock_guard lock(mutex_);
            // A request that is done stays in the slot until MoveMapped collects it, and must not
            // be carried out again meanwhile.
            if (move_ && !move_->done) {
                for (const Window w : mapped) {
                    XWindowAttributes a{};
                    if (XGetWindowAttributes(display, w, &a) && a.width == move_->width &&
                        a.height == move_->height) {
                        // The manager's own requests are not redirected back to it, so this move
                        // takes effect where a mapped program's own request would be refused
                        // below.
                        XMoveWindow(display, w, move_->x, move_->y);
                        move_->moved = true;
                        break;
                    }
                }
                // The server has handled the move before it is reported done, so a test that asks
                // for the window's place next sees the new one.
                XSync(display, False);
                move_->done = true;
            }
        }
        // XPending comes first because events may already sit in Xlib's queue, where poll on the
        // socket would not see them. The 20 ms limit brings the loop back to stop_ and move_ on a
        // quiet display.
        if (XPending(display) == 0) {
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, 20);
            continue;
        }
        XEvent event{};
        XNextEvent(display, &event);
        switch (event.type) {
            // A program's request to show a window comes here instead of taking effect, so the
            // window appears only through the XMapWindow below. A window at 100, 80 is moved to
            // 100 + kFrameLeft, 80 + kFrameTop first, and that place is what gets recorded.
            case MapRequest: {
                const Window w = event.xmaprequest.window;
                XWindowAttributes a{};
                if (XGetWindowAttributes(display, w, &a)) {
                    // Set before the mapping, so the program can read the extents by the time its
                    // window shows.
                    if (kind_ == kind_t::kTellsFrames) SetFrameExtents(display, w);
                    // Where a frame standing where the window stood holds its inside.
                    XMoveWindow(display, w, a.x + kFrameLeft, a.y + kFrameTop);
                    std::lock_guard lock(mutex_);
                    mapped_.push_back({a.x + kFrameLeft, a.y + kFrameTop, a.width, a.height});
                }
                XMapWindow(display, w);
                // A repeated request for a window already on show must not list it twice.
                if (!is_mapped(w)) mapped.push_back(w);
                break;
            }
            // Requests to move, resize or restack end here too. They are passed on as asked, apart
            // from the place, which depends on the kind of manager and on whether the window is
            // mapped.
            case ConfigureRequest: {
                const XConfigureRequestEvent& e = event.xconfigurerequest;
                // The fields are copied whether asked for or not; XConfigureWindow reads just
                // those whose bits are in the mask.
                XWindowChanges changes{};
                changes.x = e.x;
                changes.y = e.y;
                changes.width = e.width;
                changes.height = e.height;
                changes.border_width = e.border_width;
                changes.sibling = e.above;
                changes.stack_mode = e.detail;
                unsigned long mask = e.value_mask;
                // Before mapping, this kind puts the window at its own corner. A request for the
                // size alone is moved too, as both place bits are added to the mask.
                if (kind_ == kind_t::kPlacesWhereMade && !is_mapped(e.window) &&
                    (mask & (CWX | CWY | CWWidth | CWHeight))) {
                    changes.x = changes.y = kOwnCorner;
                    mask |= CWX | CWY;
                }
                // Once mapped, a window keeps its place: from a request for x, y and width only
                // the width goes through.
                if (is_mapped(e.window) && (mask & (CWX | CWY))) {
                    mask &= ~static_cast<unsigned long>(CWX | CWY);
                    // A move asks for the frame's place (the window's, less the frame): one
                    // to where the frame stands moves nothing.
                    XWindowAttributes a{};
                    // The test reads e.value_mask, since mask has just lost its place bits. For a
                    // window at x = 100 + kFrameLeft, a request for x = 100 is where the frame
                    // stands and is not recorded; x = 120 is, together with the 100 it stayed at.
                    if (XGetWindowAttributes(display, e.window, &a) &&
                        (((e.value_mask & CWX) && e.x != a.x - kFrameLeft) ||
                         ((e.value_mask & CWY) && e.y != a.y - kFrameTop))) {
                        std::lock_guard lock(mutex_);
                        refused_moves_.push_back({e.x, e.y, a.x - kFrameLeft, a.y - kFrameTop});
                    }
                }
                // A request for the place alone has an empty mask by now and is dropped.
                if (mask) XConfigureWindow(display, e.window, static_cast<unsigned>(mask), &changes);
                break;
            }
            case ClientMessage: {
                const XClientMessageEvent& m = event.xclient;
                // A program may ask for the extents before its window is mapped; the answer is the
                // property itself.
                if (m.message_type == request && kind_ == kind_t::kTellsFrames)
                    SetFrameExtents(display, m.window);
                // One state message can name two properties, so full screen may stand in either
                // slot.
                const bool about_full_screen =
                    m.message_type == state && (static_cast<Atom>(m.data.l[1]) == full_screen ||
                                                static_cast<Atom>(m.data.l[2]) == full_screen);
                // The other kinds leave requests for full screen unanswered, as this kind does for
                // a window that is not mapped.
                if (kind_ != kind_t::kPlacesWhereMade || !about_full_screen || !is_mapped(m.window)) break;
                // The action: 0 off, 1 on, 2 the other way.
                const auto held = before_full_screen.find(m.window);
                // An entry in before_full_screen means the window is in full screen now. Action 2
                // therefore turns it on without an entry and off with one.
                const bool on = m.data.l[0] == 1 || (m.data.l[0] == 2 && held == before_full_screen.end());
                // A second "on" changes nothing; otherwise the saved place would be overwritten
                // with the full-screen one and the way back lost.
                if (on && held == before_full_screen.end()) {
                    XWindowAttributes a{};
                    if (!XGetWindowAttributes(display, m.window, &a)) break;
                    before_full_screen[m.window] = a;
                    XChangeProperty(display, m.window, state, XA_ATOM, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(&full_screen), 1);
                    XMoveResizeWindow(display, m.window, 0, 0, static_cast<unsigned>(screen.width),
                                      static_cast<unsigned>(screen.height));
                } else if (!on && held != before_full_screen.end()) {
                    // Copied out first, because erasing the entry ends the life of what held
                    // points to.
                    const XWindowAttributes a = held->second;
                    before_full_screen.erase(held);
                    XDeleteProperty(display, m.window, state);
                    // The size comes back exactly but the place does not: a window saved at x =
                    // 100 returns to 100 - kBackFromFullScreenShift, and y is shifted by the same
                    // amount.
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
                // An unmapped window counts as new at its next MapRequest. Its saved place goes
                // only when it is destroyed, after which the server may give the id to another
                // window.
                mapped.erase(std::remove(mapped.begin(), mapped.end(), w), mapped.end());
                if (event.type == DestroyNotify) before_full_screen.erase(w);
                break;
            }
            default:
                break;
        }
        XFlush(display);
    }
    XCloseDisplay(display);
}

XPerson::~XPerson() {
    Close();
}

// Gives the first picture in the property, which may hold several sizes one after the other. No
// such window, no icon or malformed data gives an empty picture.
platform::d3d::ArgbImage XPerson::WindowIcon(const std::string& name) {
    platform::d3d::ArgbImage icon;
    const unsigned long window = WindowId(name);
    if (!window) return icon;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is counted in units of 32 bits: an icon of 128 x 128 takes 2 + 16384 = 16386 of
    // the 65536 asked for. One cut off by this limit fails the size check below and comes back
    // empty.
    if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_ICON", False), 0, 1 << 16, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) != Success ||
        !data) {
        return icon;
    }
    // Format 32 comes as longs: width, height, then the pixels as ARGB.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    // The count is compared with 2 before 2 is taken from it, as the unsigned difference would
    // otherwise wrap to a huge number. A 16 x 16 icon needs at least 258 values.
    if (format == 32 && count >= 2 && values[0] > 0 && values[1] > 0 && count - 2 >= values[0] * values[1]) {
        icon.width = static_cast<uint32_t>(values[0]);
        icon.height = static_cast<uint32_t>(values[1]);
        for (unsigned long i = 0; i < values[0] * values[1]; ++i)
            icon.pixels.push_back(static_cast<uint32_t>(values[2 + i]));
    }
    XFree(data);
    return icon;
}

// Replaces the whole resource text on the root window. Xlib gives a program the text as it stood
// when its connection opened, so set it before starting the program meant to read it.
void XPerson::SetResources(const std::string& text) {
    if (!display_) return;
    XChangeProperty(display_, DefaultRootWindow(display_), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    XSync(display_, False);
}

// The pointer is cleared so that the destructor can follow an explicit Close.
void XPerson::Close() {
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
}

bool XPerson::Open(const std::string& display) {
    // A window may go between listing it and asking about it: the call fails, and the
    // default handler would end the whole test program.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    display_ = XOpenDisplay(display.c_str());
    if (!display_) return false;
    int event = 0, error = 0, major = 0, minor = 0;
    // Keys, clicks and pointer moves go through the XTest extension, so a server without it counts
    // as a failure although the connection is open; Close or the destructor ends it.
    return XTestQueryExtension(display_, &event, &error, &major, &minor);
}

// Turns the key's X name into the code of a key on the server's present layout; false, with
// nothing sent, when the name is unknown or no key carries it. No modifier is pressed along with
// it, so on a usual layout "a" and "A" are the same key.
bool XPerson::Key(const std::string& key, bool down) {
    const KeySym sym = XStringToKeysym(key.c_str());
    if (sym == NoSymbol) return false;
    const KeyCode code = XKeysymToKeycode(display_, sym);
    if (code == 0) return false;
    // The server stamps a synthesized key with the time it handles it, and the game's
    // toolkit reads a release followed within 2 ms by a press of the same key as the
    // key's own repeat: the release is dropped and the press is no press. A loaded
    // server that handles an Up and the next Down in one go would stamp them alike, so
    // a press waits until the key's last release (handled by the time XSync returned)
    // is older than that, as a finger's is.
    constexpr auto kReleaseToPress = std::chrono::milliseconds(20);
    // Only a press waits, and only for its own key: with a release noted at 100 ms, a press at 105
    // ms is held back to 120 ms, while one at 130 ms goes out at once.
    if (const auto released = released_.find(code); down && released != released_.end())
        std::this_thread::sleep_until(released->second + kReleaseToPress);
    XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
    XSync(display_, False);
    if (!down) released_[code] = std::chrono::steady_clock::now();
    return true;
}

KeyWitness::~KeyWitness() {
    if (display_) XCloseDisplay(display_);
}

// Shows a small window, gives it the keyboard and from then on receives what is typed. False when
// the display does not open or the window is not shown within 30 seconds.
bool KeyWitness::Start(const std::string& display) {
    display_ = XOpenDisplay(display.c_str());
    if (!display_) return false;
    const Window root = DefaultRootWindow(display_);
    window_ = XCreateSimpleWindow(display_, root, 0, 0, 16, 16, 0, 0, 0);
    // The events are chosen before the mapping, or the MapNotify awaited below could be missed.
    XSelectInput(display_, window_, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    XMapWindow(display_, window_);
    // The keyboard can go only to a window that is shown.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (XEvent e; std::chrono::steady_clock::now() < deadline;) {
        // XNextEvent blocks when nothing has come, so it is called only with an event pending;
        // otherwise the deadline would not hold.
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
    return false;
}

// The count is the total since Start, not the number of new events: with 2 heard earlier and a
// count of 4, it waits for 2 more. When the time runs out the list is shorter, so the caller must
// check its size.
std::vector<KeyWitness::key_event_t> KeyWitness::Events(size_t count, int limit_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    while (display_ && heard_.size() < count && std::chrono::steady_clock::now() < deadline) {
        if (!XPending(display_)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        XEvent e;
        XNextEvent(display_, &e);
        // The time is the server's own stamp in milliseconds, not the moment the event was read
        // here.
        if (e.type == KeyPress || e.type == KeyRelease) heard_.push_back({e.xkey.time, e.type == KeyPress});
    }
    return heard_;
}

bool XPerson::Down(const std::string& key) {
    return Key(key, true);
}
bool XPerson::Up(const std::string& key) {
    return Key(key, false);
}

// When the press fails nothing was sent, so there is no key to let go.
bool XPerson::Tap(const std::string& key, int hold_ms) {
    if (!Down(key)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms));
    return Up(key);
}

// Counts the pixels in which red, green or blue differ by more than the tolerance; alpha is not
// compared. With a tolerance of 32, 100 against 132 passes and 100 against 133 counts. Pictures of
// different sizes give the largest size_t, which exceeds any sensible limit.
size_t PixelsOff(const platform::d3d::ArgbImage& a, const platform::d3d::ArgbImage& b, int tolerance) {
    if (a.width != b.width || a.height != b.height) return ~size_t{0};
    size_t off = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((a.pixels[i] >> shift) & 0xFF) -
                         static_cast<int>((b.pixels[i] >> shift) & 0xFF)) > tolerance) {
                // One channel is enough; leaving the loop keeps a pixel from being counted up to
                // three times.
                ++off;
                break;
            }
    return off;
}

// The place is counted from the screen's top left corner; -1 stands for the screen the pointer is
// on.
void XPerson::MoveTo(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XSync(display_, False);
}

bool XPerson::PointerAt(int* x, int* y) {
    if (!display_) return false;
    Window root = 0, child = 0;
    int wx = 0, wy = 0;
    unsigned mask = 0;
    return XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, x, y, &wx, &wy, &mask) == True;
}

// Clicks wherever the pointer stands, so MoveTo comes first. The button is held for 60 ms, with a
// sync after each half, so press and release reach the server as separate moments.
void XPerson::Click(int button) {
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), True, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), False, CurrentTime);
    XSync(display_, False);
}

namespace {

// Both windows are kept because they serve different ends: stacking concerns the top-level frame,
// while the keyboard and messages go to the program's own window.
struct named_window_t {
    Window window;  // the program's own window
    Window frame;   // the top-level window holding it: a window manager's frame, or itself
    std::string name;
};

// The window's name; false when it has none.
bool NameOf(Display* display, Window window, std::string* name) {
    // Reads the WM_NAME property and keeps its bytes as they are, without converting the encoding,
    // so a name matches only byte for byte.
    XTextProperty text{};
    if (!XGetWMName(display, window, &text) || !text.value) return false;
    *name = std::string(reinterpret_cast<const char*>(text.value), text.nitems);
    XFree(text.value);
    return true;
}

// The program's window below a window manager's frame: the one the manager marked
// with WM_STATE (a window embedded elsewhere, a tray icon, has none); 0 when none.
Window ClientWithin(Display* display, Window window, Atom wm_state) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    // A length of 0 fetches no data: the type alone tells whether the property is there.
    const bool managed = XGetWindowProperty(display, window, wm_state, 0, 0, False, AnyPropertyType, &type,
                                            &format, &count, &after, &value) == Success &&
                         type != None;
    if (value) XFree(value);
    if (managed) return window;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &n)) return 0;
    Window found = 0;
    // Searches depth first and stops at the first marked window.
    for (unsigned i = 0; i < n && found == 0; ++i) found = ClientWithin(display, children[i], wm_state);
    if (children) XFree(children);
    return found;
}

// The named window a top-level window stands for: itself, or the program's window
// a window manager's frame holds; 0 when it has no name.
Window NamedWithin(Display* display, Window window, std::string* name) {
    // The window's own name is tried first, so without a manager the search below is not needed.
    // If the WM_STATE atom does not exist, no manager has marked a window yet.
    if (NameOf(display, window, name)) return window;
    const Atom wm_state = XInternAtom(display, "WM_STATE", True);
    if (wm_state == None) return 0;
    const Window client = ClientWithin(display, window, wm_state);
    return client != 0 && NameOf(display, client, name) ? client : 0;
}

// The mapped top-level windows with a name, the topmost first (the tree lists them
// bottom to top).
std::vector<named_window_t> MappedWindows(Display* display) {
    std::vector<named_window_t> windows;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return windows;
    // Counting down this way works for an unsigned index: a count of 3 visits 2, 1, 0, and a count
    // of 0 visits nothing.
    for (unsigned i = count; i-- > 0;) {
        XWindowAttributes attributes{};
        // A window that went after the tree was read fails here and is passed over.
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        std::string name;
        if (const Window named = NamedWithin(display, children[i], &name); named != 0)
            windows.push_back({named, children[i], name});
    }
    if (children) XFree(children);
    return windows;
}

}  // namespace

std::vector<std::string> XPerson::WindowNames() {
    std::vector<std::string> names;
    for (const named_window_t& w : MappedWindows(display_)) names.push_back(w.name);
    return names;
}

// Of several windows with the name the topmost is taken. The frame is raised but the keyboard goes
// to the window inside it.
bool XPerson::Focus(const std::string& name) {
    for (const named_window_t& w : MappedWindows(display_))
        if (w.name == name) {
            XRaiseWindow(display_, w.frame);
            XSetInputFocus(display_, w.window, RevertToParent, CurrentTime);
            XSync(display_, False);
            return true;
        }
    return false;
}

// Sends the message a manager sends for the close button, leaving it to the program whether and
// when to close. True means the request was sent, not that the window has gone.
bool XPerson::AskToClose(const std::string& name) {
    for (const named_window_t& w : MappedWindows(display_))
        if (w.name == name) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = w.window;
            e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
            e.xclient.format = 32;
            e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
            e.xclient.data.l[1] = CurrentTime;
            // With an empty event mask the message goes to the client that created the window,
            // whatever events it has asked for.
            XSendEvent(display_, w.window, False, NoEventMask, &e);
            XSync(display_, False);
            return true;
        }
    return false;
}

// Removes the window from outside, without asking the program, whose connection lives on.
bool XPerson::DestroyWindow(const std::string& name) {
    const unsigned long window = WindowId(name);
    if (window != 0) DestroyWindowById(window);
    return window != 0;
}

// No window has the id 0, so 0 can stand for "none". The id still fits after the window changes
// its name.
unsigned long XPerson::WindowId(const std::string& name) {
    for (const named_window_t& w : MappedWindows(display_))
        if (w.name == name) return w.window;
    return 0;
}

void XPerson::DestroyWindowById(unsigned long window) {
    XDestroyWindow(display_, window);
    XSync(display_, False);
}

// The server cuts the connection of the program owning the window, so its other windows on that
// connection go as well.
bool XPerson::KillClient(const std::string& name) {
    for (const named_window_t& w : MappedWindows(display_))
        if (w.name == name) {
            XKillClient(display_, w.window);
            XSync(display_, False);
            return true;
        }
    return false;
}

bool XPerson::WindowRect(const std::string& name, int* x, int* y, int* width, int* height) {
    for (const named_window_t& w : MappedWindows(display_)) {
        XWindowAttributes attributes{};
        if (w.name != name || !XGetWindowAttributes(display_, w.window, &attributes)) continue;
        // On the screen: a window manager's frame holds the window at its own place.
        Window child = 0;
        // With a frame at 100, 80 holding the window at 4, 24 inside it, the result is 104, 104,
        // where the attributes alone would say 4, 24.
        if (!XTranslateCoordinates(display_, w.window, DefaultRootWindow(display_), 0, 0, x, y, &child))
            continue;
        *width = attributes.width;
        *height = attributes.height;
        return true;
    }
    return false;
}

// Works on top-level windows and needs no name. Under a manager that draws frames, the keyboard
// goes to the frame found there, not to the window inside it.
bool XPerson::FocusAt(int x, int y) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return false;
    bool found = false;
    for (unsigned i = count; i-- > 0 && !found;) {
        XWindowAttributes a{};
        // The right and lower edges are outside: a window at x = 10 with a width of 5 covers 10 to
        // 14.
        if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable || x < a.x ||
            y < a.y || x >= a.x + a.width || y >= a.y + a.height)
            continue;
        XRaiseWindow(display_, children[i]);
        XSetInputFocus(display_, children[i], RevertToParent, CurrentTime);
        XSync(display_, False);
        found = true;
    }
    if (children) XFree(children);
    return found;
}

// Finds the topmost visible window that bypasses the window manager (override_redirect), as menus
// and tooltips do. The one given as except is passed over, and so is anything under 8 pixels in
// either direction.
bool XPerson::PopupRect(unsigned long except, int* x, int* y, int* width, int* height) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return false;
    bool found = false;
    for (unsigned i = count; i-- > 0 && !found;) {
        XWindowAttributes a{};
        if (children[i] == except || !XGetWindowAttributes(display_, children[i], &a) ||
            a.map_state != IsViewable || !a.override_redirect || a.width < 8 || a.height < 8)
            continue;
        *x = a.x;
        *y = a.y;
        *width = a.width;
        *height = a.height;
        found = true;
    }
    if (children) XFree(children);
    return found;
}

namespace {

// The windows below `top`, all levels.
void Descendants(Display* display, Window top, std::vector<Window>& out) {
    // Goes depth first, a parent before its children, and leaves out `top` itself. A window that
    // has gone meanwhile adds nothing.
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, top, &root, &parent, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) {
        out.push_back(children[i]);
        Descendants(display, children[i], out);
    }
    if (children) XFree(children);
}

}  // namespace

// Counts the visible windows at all depths. -1 means there is no window of that name, 0 that it
// has nothing visible inside.
int XPerson::ChildWindows(const std::string& name) {
    for (const named_window_t& w : MappedWindows(display_))
        if (w.name == name) {
            std::vector<Window> below;
            Descendants(display_, w.window, below);
            int mapped = 0;
            for (Window c : below) {
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(display_, c, &attributes) && attributes.map_state == IsViewable)
                    ++mapped;
            }
            return mapped;
        }
    return -1;
}

// Unlike ChildWindows it looks one level down only. The places are relative to the named window,
// and the list runs from the bottom window to the top.
std::vector<XPerson::child_rect_t> XPerson::ChildRects(const std::string& name) {
    std::vector<child_rect_t> rects;
    for (const named_window_t& w : MappedWindows(display_)) {
        if (w.name != name) continue;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, w.window, &root, &parent, &children, &count)) break;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable)
                rects.push_back({a.x, a.y, a.width, a.height});
        }
        if (children) XFree(children);
        break;
    }
    return rects;
}

// True only for a window below the named one; the keyboard on the named window itself is
// FocusIsOn's case.
bool XPerson::FocusIsInside(const std::string& name) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    for (const named_window_t& w : MappedWindows(display_))
        if (w.name == name) {
            std::vector<Window> below;
            Descendants(display_, w.window, below);
            return std::find(below.begin(), below.end(), focus) != below.end();
        }
    return false;
}

bool XPerson::FocusIsOn(const std::string& name) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    for (const named_window_t& w : MappedWindows(display_))
        if (w.name == name) return focus == w.window;
    return false;
}

bool XPerson::Framed(const std::string& name) {
    for (const named_window_t& w : MappedWindows(display_)) {
        if (w.name != name) continue;
        // Leaves the list empty when the property is missing or not made of 32-bit values, so the
        // checks below need no separate failure case.
        const auto property = [&](const char* atom_name, std::vector<long>& out) {
            out.clear();
            const Atom atom = XInternAtom(display_, atom_name, True);
            if (atom == None) return;
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* value = nullptr;
            if (XGetWindowProperty(display_, w.window, atom, 0, 64, False, AnyPropertyType, &type, &format,
                                   &count, &after, &value) == Success &&
                value && format == 32)
                out.assign(reinterpret_cast<long*>(value), reinterpret_cast<long*>(value) + count);
            if (value) XFree(value);
        };
        std::vector<long> extents, state;
        property("_NET_FRAME_EXTENTS", extents);
        property("_NET_WM_STATE", state);
        const Atom above = XInternAtom(display_, "_NET_WM_STATE_ABOVE", True);
        // Extents of 1, 1, 20, 5 have a top of 20 and count as framed, unless the window is kept
        // above others; all zeros do not. If the "above" atom does not exist it is 0, which is no
        // state's atom, so that half of the test passes.
        return extents.size() == 4 && extents[2] > 0 &&
               std::find(state.begin(), state.end(), static_cast<long>(above)) == state.end();
    }
    return false;
}

// The same sign WindowManager::Start waits for, so a manager that is still starting does not count
// yet.
bool XPerson::WindowManagerRunning() {
    return ManagerReady(display_);
}

namespace {

// The window's pixels (a root window: the screen) as ARGB; empty on failure.
platform::d3d::ArgbImage WindowPicture(Display* display, Window window) {
    platform::d3d::ArgbImage image;
    if (!display) return image;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return image;
    // For a window that is not visible the server answers with an error, which the handler
    // swallows, and the null image becomes an empty picture.
    XImage* shot = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                             static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!shot) return image;
    image.width = static_cast<uint32_t>(shot->width);
    image.height = static_cast<uint32_t>(shot->height);
    image.pixels.resize(size_t{image.width} * image.height);
    // The low 24 bits are taken as red, green and blue, which fits the 24-bit screen
    // VirtualDisplay asks for. The top byte is set to opaque, as X gives it no meaning: 0x404850
    // becomes 0xFF404850.
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x)
            image.pixels[size_t{y} * image.width + x] =
                0xFF000000u | (XGetPixel(shot, static_cast<int>(x), static_cast<int>(y)) & 0xFFFFFFu);
    XDestroyImage(shot);
    return image;
}

}  // namespace

platform::d3d::ArgbImage XPerson::Screen() {
    return display_ ? WindowPicture(display_, DefaultRootWindow(display_)) : platform::d3d::ArgbImage{};
}

TestTray::~TestTray() {
    Stop();
}

// Becomes the display's tray by owning the selection that tray icons look for. False when another
// tray owns it already; the connection then stays open until Stop.
bool TestTray::Start(const std::string& display) {
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    display_ = XOpenDisplay(display.c_str());
    if (!display_) return false;
    const int screen = DefaultScreen(display_);
    const Window root = RootWindow(display_, screen);
    // Each screen has a selection of its own: for screen 0 it is _NET_SYSTEM_TRAY_S0.
    const Atom selection =
        XInternAtom(display_, ("_NET_SYSTEM_TRAY_S" + std::to_string(screen)).c_str(), False);
    if (XGetSelectionOwner(display_, selection) != None) return false;
    // The slot sits in the bottom right corner with its far edges on the screen's, so Picture
    // finds it wholly inside.
    x_ = DisplayWidth(display_, screen) - kSlot;
    y_ = DisplayHeight(display_, screen) - kSlot;
    XSetWindowAttributes attributes{};
    // Keeps a window manager from framing or moving the tray, as IconCentre and Picture rely on x_
    // and y_ staying true.
    attributes.override_redirect = True;
    attributes.background_pixel = 0x404850;
    attributes.event_mask = SubstructureNotifyMask;
    window_ = XCreateWindow(display_, root, x_, y_, kSlot, kSlot, 0, CopyFromParent, InputOutput,
                            CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XMapRaised(display_, window_);
    XSetSelectionOwner(display_, selection, window_, CurrentTime);
    // Icons already waiting for an area hear of this one on the root window.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = root;
    e.xclient.message_type = XInternAtom(display_, "MANAGER", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = static_cast<long>(selection);
    e.xclient.data.l[2] = static_cast<long>(window_);
    XSendEvent(display_, root, False, StructureNotifyMask, &e);
    XSync(display_, False);
    // Asks the server who owns the selection now, since the request to take it reports nothing by
    // itself.
    return XGetSelectionOwner(display_, selection) == window_;
}

// Closing the connection destroys the tray's window and with it gives up the selection. The
// cleared pointer makes the methods that ask the server return early.
void TestTray::Stop() {
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
    window_ = 0;
}

// Waits for an icon's request to dock, takes the icon into the slot and returns its window, or 0
// when the time runs out. It handles one request per call; later ones stay queued for the next.
unsigned long TestTray::WaitForDock(int limit_ms) {
    if (!display_) return 0;
    const Atom opcode = XInternAtom(display_, "_NET_SYSTEM_TRAY_OPCODE", False);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        while (XPending(display_)) {
            XEvent e;
            XNextEvent(display_, &e);
            // In a tray message the second value is the action, 0 being the request to dock, and
            // the third is the icon's window. Other events are dropped.
            if (e.type != ClientMessage || e.xclient.message_type != opcode || e.xclient.data.l[1] != 0)
                continue;
            const Window icon = static_cast<Window>(e.xclient.data.l[2]);
            int width = kIconSize, height = kIconSize;
            // With by_hints_ the icon gets the size it asks for: its base size, else its least
            // size, else 1 x 1. Without it the size is kIconSize.
            if (by_hints_) {
                XSizeHints hints{};
                long supplied = 0;
                width = height = 1;
                if (XGetWMNormalHints(display_, icon, &hints, &supplied)) {
                    if (hints.flags & PBaseSize) {
                        width = hints.base_width, height = hints.base_height;
                    } else if (hints.flags & PMinSize) {
                        width = hints.min_width, height = hints.min_height;
                    }
                }
                // X refuses a window without width or height, so a hint of 0 becomes 1, and one
                // larger than the slot is cut to it.
                width = std::clamp(width, 1, static_cast<int>(kSlot));
                height = std::clamp(height, 1, static_cast<int>(kSlot));
            }
            // Centres the icon: one 10 pixels narrower than the slot starts at 5. It is moved into
            // the slot before it is mapped, so it does not show up elsewhere first.
            XReparentWindow(display_, icon, window_, (kSlot - width) / 2, (kSlot - height) / 2);
            XResizeWindow(display_, icon, static_cast<unsigned>(width), static_cast<unsigned>(height));
            XMapRaised(display_, icon);
            XSync(display_, False);
            return icon;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

// Asks the server for the present size, which the program may have changed since docking. False
// also when the icon has gone.
bool TestTray::IconSize(unsigned long icon, int* width, int* height) {
    if (!display_) return false;
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (!XGetGeometry(display_, icon, &root, &x, &y, &w, &h, &border, &depth)) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

// Counts the windows now inside the tray's, so an icon its program has destroyed drops out by
// itself.
int TestTray::IconCount() {
    if (!display_) return 0;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, window_, &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    return static_cast<int>(count);
}

void TestTray::IconCentre(int* x, int* y) const {
    *x = x_ + kSlot / 2;
    *y = y_ + kSlot / 2;
}

platform::d3d::ArgbImage TestTray::Picture() {
    if (!display_) return {};
    // What the screen shows there, the icon's own window included.
    platform::d3d::ArgbImage screen = WindowPicture(display_, DefaultRootWindow(display_));
    platform::d3d::ArgbImage out;
    // This also catches a failed shot, whose width and height are 0, before its pixels are
    // indexed.
    if (screen.width < static_cast<uint32_t>(x_ + kSlot) || screen.height < static_cast<uint32_t>(y_ + kSlot))
        return out;
    out.width = out.height = kSlot;
    for (int y = 0; y < kSlot; ++y)
        for (int x = 0; x < kSlot; ++x)
            out.pixels.push_back(
                screen.pixels[static_cast<size_t>(y_ + y) * screen.width + static_cast<size_t>(x_ + x)]);
    return out;
}

namespace {
void (*g_connection_loss)() = nullptr;
// When this returns Xlib ends the process, so a handler that wants something else must not return.
int OnConnectionLoss(Display*) {
    if (g_connection_loss) g_connection_loss();
    return 0;
}
}  // namespace

// Holds for every connection in the process. The handler is stored before Xlib can call the
// wrapper; with null a lost connection simply ends the process.
void SetConnectionLossHandler(void (*handler)()) {
    g_connection_loss = handler;
    XSetIOErrorHandler(OnConnectionLoss);
}

}  // namespace x_input

// The test files of this folder are compiled in batches: Xlib's macros end here, before
// the next file of a batch (GoogleTest has its own None and Bool).
#undef None
#undef Bool
#undef Status
#undef True
#undef False
#undef Success
