// Xlib's names (Window, Bool, None) stay in this file.
#include "platform/window/desktop/x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/os/debug_output.h"

namespace platform::window::x11 {

using error_handler_t = int (*)(Display*, XErrorEvent*);
using io_handler_t = int (*)(Display*);

struct scope_access_t {
    static display_t* display(const error_scope_t& s) { return s.display_; }
    static error_scope_t* outer(const error_scope_t& s) { return s.outer_; }
    static void count(error_scope_t& s) { ++s.errors_; }
};

namespace {

// The handlers run on whichever thread met the error inside Xlib.
std::mutex g_mutex;
std::vector<Display*> g_game_displays;  // errors and loss handled by the game
std::vector<Display*> g_loss_displays;  // loss handled by the game (the game's included)
std::vector<Display*> g_lost;
std::atomic<bool> g_any_lost{false};

lost_resource_t g_filter = nullptr;
bool g_installed = false;
// The error handler in force before the game's first one (SDL's, which ends in
// Xlib's), for the game's displays; the one a library put in since, for the rest.
error_handler_t g_before = nullptr;
error_handler_t g_library = nullptr;
io_handler_t g_io_before = nullptr;
void (*g_unknown_end)(bool first) = nullptr;
std::atomic<bool> g_end_at_once{false};

// The innermost scope; scopes live on the main thread.
error_scope_t* g_innermost = nullptr;

bool Listed(const std::vector<Display*>& list, Display* display) {
    return std::find(list.begin(), list.end(), display) != list.end();
}

// The gone-window errors told so far, by request code and resource: each is told once
// (a loop of calls on one window would fill the log), up to a bound.
std::vector<std::pair<int, unsigned long>> g_told;  // under g_mutex
constexpr size_t kMostTold = 64;

void TellGone(const XErrorEvent& error) {
    const std::pair<int, unsigned long> key{error.request_code, error.resourceid};
    size_t told = 0;
    {
        std::lock_guard lock(g_mutex);
        if (g_told.size() > kMostTold || std::find(g_told.begin(), g_told.end(), key) != g_told.end()) return;
        g_told.push_back(key);
        told = g_told.size();
    }
    if (told > kMostTold) {
        os::DebugOutput("X11: more calls met windows that do not exist; no more are told\n");
        return;
    }
    char line[160];
    std::snprintf(
        line, sizeof line, "X11: %s from request %d.%d on 0x%lx, which does not exist; passed over\n",
        error.error_code == BadWindow ? "BadWindow" : "BadDrawable", key.first, error.minor_code, key.second);
    os::DebugOutput(line);
}

int OnScopedError(Display* display, XErrorEvent* error);

int OnError(Display* display, XErrorEvent* error) {
    bool game = false;
    {
        std::lock_guard lock(g_mutex);
        game = Listed(g_game_displays, display);
    }
    // A watched window's loss is taken whichever connection met it (X ids are unique on
    // the server): SDL's calls may meet it on a connection not yet listed as the game's.
    const bool names_a_resource = error->error_code == BadWindow || error->error_code == BadDrawable ||
                                  error->error_code >= FirstExtensionError;
    if (names_a_resource && g_filter && g_filter(error->resourceid)) return 0;
    // A window destroyed by another program is met by SDL's calls on windows around it
    // (its frame, a parent) and by the toolkit's on the launcher's, before the loss is
    // seen; Xlib's default handler and the toolkit's would end the process there, with
    // nothing saved. The loss itself is found by its events. An id that is not known to
    // be gone may as well be a wrong one in the game's own calls: each is told once.
    const bool gone = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (gone && (game || g_library)) {
        TellGone(*error);
        return 0;
    }
    if (game) return g_before ? g_before(display, error) : 0;
    if (g_library) return g_library(display, error);
    return g_before ? g_before(display, error) : 0;
}

int OnScopedError(Display* display, XErrorEvent* error) {
    for (error_scope_t* s = g_innermost; s; s = scope_access_t::outer(*s))
        if (scope_access_t::display(*s) == display) {
            scope_access_t::count(*s);
            return 0;
        }
    return OnError(display, error);
}

// Xlib ends the process when this returns, unless the display's exit handler
// (OnConnectionEnd) is ours: then the call that met the loss returns, and so does
// every later call on that display.
int OnConnectionLost(Display* display) {
    bool ours = false, game = false;
    {
        std::lock_guard lock(g_mutex);
        ours = Listed(g_loss_displays, display);
        game = !g_game_displays.empty();
        if (ours && !Listed(g_lost, display)) g_lost.push_back(display);
    }
    // Where the program cannot close itself in order (a connection nobody named here, or
    // any while the end is asked for at once), the end ends it from here.
    if (g_unknown_end && ((!ours && game) || g_end_at_once)) {
        const bool first = !g_any_lost.exchange(true);
        if (first) os::DebugOutput("X11: the display's connection was lost\n");
        g_unknown_end(first);
    }
    if (!ours) return g_io_before ? g_io_before(display) : 0;
    if (!g_any_lost.exchange(true))
        os::DebugOutput("X11: the display's connection was lost; the game ends as a close does\n");
    return 0;
}

void OnConnectionEnd(Display*, void*) {}

void WatchLoss(Display* display) {
    std::lock_guard lock(g_mutex);
    if (Listed(g_loss_displays, display)) return;
    g_loss_displays.push_back(display);
    XSetIOErrorExitHandler(display, OnConnectionEnd, nullptr);
}

}  // namespace

// ---- displays and windows ----------------------------------------------------------------------

bool VideoIsX11() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "x11") == 0;
}

native_t NativeOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    return {info.info.x11.display, info.info.x11.window};
}

unsigned long DestroyedWindow(const SDL_SysWMmsg* message) {
    if (!message || message->subsystem != SDL_SYSWM_X11 || message->msg.x11.event.type != DestroyNotify)
        return 0;
    return message->msg.x11.event.xdestroywindow.window;
}

bool DisplayReachable() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}

double ResourceDpi() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return 0.0;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 0.0;
    double dpi = 0.0;
    // The database as the server held it when the connection was made: the desktop's
    // settings at this moment.
    if (const char* resources = XResourceManagerString(display)) {
        XrmInitialize();
        if (XrmDatabase database = XrmGetStringDatabase(resources)) {
            char* type = nullptr;
            XrmValue value{};
            if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
                const std::string_view text(value.addr, strnlen(value.addr, value.size));
                const size_t start = text.find_first_not_of(" \t");
                double parsed = 0.0;
                if (start != std::string_view::npos) {
                    const auto [end, error] =
                        std::from_chars(text.data() + start, text.data() + text.size(), parsed);
                    if (error == std::errc() && std::isfinite(parsed) && parsed > 0.0) dpi = parsed;
                }
            }
            XrmDestroyDatabase(database);
        }
    }
    XCloseDisplay(display);
    return dpi;
}

display_t* OpenDisplay() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    // The server gone ends the game as a close does, whichever connection meets it first.
    WatchLoss(display);
    return display;
}

void CloseDisplay(display_t* display) {
    if (!display) return;
    {
        // A later connection may get the same address.
        std::lock_guard lock(g_mutex);
        std::erase(g_loss_displays, display);
        std::erase(g_lost, display);
    }
    XCloseDisplay(display);
}

bool ScreenOrigin(const native_t& window, int* x, int* y) {
    if (!window || DisplayLost(window.display)) return false;
    ::Window child = 0;
    return XTranslateCoordinates(window.display, window.window, DefaultRootWindow(window.display), 0, 0, x, y,
                                 &child) != 0;
}

bool FrameOrigin(const native_t& window, int* x, int* y) {
    if (!window || DisplayLost(window.display)) return false;
    error_scope_t scope(window.display);
    const ::Window root = DefaultRootWindow(window.display);
    ::Window at = window.window, top = 0;
    // A few steps at most: a manager's frame, perhaps inside a window of its own.
    for (int step = 0; step < 8 && at != root; ++step) {
        ::Window root_back = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(window.display, at, &root_back, &parent, &children, &count)) return false;
        if (children) XFree(children);
        top = at;
        at = parent;
    }
    if (at != root || top == window.window || top == 0) return false;
    ::Window child = 0;
    return XTranslateCoordinates(window.display, top, root, 0, 0, x, y, &child) != 0 && scope.Errors() == 0;
}

namespace {

// The four numbers of the window's _NET_FRAME_EXTENTS; false while it has none.
bool ReadFrameExtents(const native_t& window, Atom property, frame_extents_t* out) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(window.display, window.window, property, 0, 4, False, XA_CARDINAL,
                                          &type, &format, &count, &after, &data);
    const bool found = status == Success && type == XA_CARDINAL && format == 32 && count == 4 && data;
    if (found) {
        const auto* values = reinterpret_cast<const long*>(data);
        *out = {static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
                static_cast<int>(values[3])};
    }
    if (data) XFree(data);
    return found;
}

// The window manager lists the request among the ones it supports.
bool OffersFrameRequest(display_t* display, Atom request) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status =
        XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_SUPPORTED", False),
                           0, 4096, False, XA_ATOM, &type, &format, &count, &after, &data);
    bool offered = false;
    if (status == Success && type == XA_ATOM && format == 32 && data) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !offered; ++i) offered = atoms[i] == request;
    }
    if (data) XFree(data);
    return offered;
}

// The window a running manager names on the root (_NET_SUPPORTING_WM_CHECK) and that
// names itself in turn; 0 when none runs (a manager that left may leave the root's
// property behind, naming a window that is gone).
::Window ManagerCheckWindow(display_t* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const auto named = [display, check](::Window on) -> ::Window {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const int status = XGetWindowProperty(display, on, check, 0, 1, False, XA_WINDOW, &type, &format,
                                              &count, &after, &data);
        ::Window found = 0;
        if (status == Success && type == XA_WINDOW && format == 32 && count == 1 && data)
            found = *reinterpret_cast<const ::Window*>(data);
        if (data) XFree(data);
        return found;
    };
    error_scope_t scope(display);
    const ::Window manager = named(DefaultRootWindow(display));
    const bool runs = manager != 0 && named(manager) == manager;
    return runs && scope.Errors() == 0 ? manager : 0;
}

// What tells the waiting for a frame that something changed: the window's
// _NET_FRAME_EXTENTS set, or the manager's check window gone.
struct frame_news_t {
    ::Window window, manager;
    Atom property;
};

Bool IsFrameNews(Display*, XEvent* event, XPointer news_pointer) {
    const auto* news = reinterpret_cast<const frame_news_t*>(news_pointer);
    if (event->type == PropertyNotify)
        return event->xproperty.window == news->window && event->xproperty.atom == news->property;
    return event->type == DestroyNotify && event->xdestroywindow.window == news->manager;
}

}  // namespace

bool FrameExtentsBeforeMapping(const native_t& window, frame_extents_t* extents, int wait_ms) {
    if (!window || !extents || DisplayLost(window.display)) return false;
    error_scope_t scope(window.display);
    Display* display = window.display;
    const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    const Atom property = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    // No manager, or one that does not answer the question: nothing to wait for.
    if (!OffersFrameRequest(display, request)) return false;
    const ::Window manager = ManagerCheckWindow(display);
    if (manager == 0) return false;
    // Told of the answer and of the manager's leaving; the masks SDL chose stay.
    XWindowAttributes own{};
    if (XGetWindowAttributes(display, window.window, &own))
        XSelectInput(display, window.window, own.your_event_mask | PropertyChangeMask);
    XSelectInput(display, manager, StructureNotifyMask);
    XEvent ask{};
    ask.xclient.type = ClientMessage;
    ask.xclient.window = window.window;
    ask.xclient.message_type = request;
    ask.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &ask);
    XFlush(display);
    // The answer is a property on the window, however late it comes; the wait ends
    // sooner only when the manager leaves. The news taken from the queue is SDL's too:
    // the last of it goes back.
    frame_news_t news{window.window, manager, property};
    XEvent last{};
    bool taken = false;
    const Uint64 until = SDL_GetTicks64() + static_cast<Uint64>(std::max(wait_ms, 0));
    bool answered = false;
    for (;;) {
        answered = ReadFrameExtents(window, property, extents);
        if (answered || DisplayLost(display) || ManagerCheckWindow(display) != manager) break;
        XEvent event{};
        bool news_came = false;
        while (!news_came && !DisplayLost(display)) {
            if (XCheckIfEvent(display, &event, IsFrameNews, reinterpret_cast<XPointer>(&news))) {
                news_came = true;
                if (event.type == PropertyNotify) last = event, taken = true;
                break;
            }
            const Uint64 now = SDL_GetTicks64();
            if (now >= until) break;
            // Sleeps until the server sends something, then reads it into the queue.
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(std::min<Uint64>(until - now, 1000)));
            XEventsQueued(display, QueuedAfterReading);
        }
        if (!news_came) break;
    }
    if (!DisplayLost(display)) {
        XSelectInput(display, manager, NoEventMask);
        if (taken) XPutBackEvent(display, &last);
    }
    return answered && scope.Errors() == 0;
}

bool ManagerPlacesWhereMade(const native_t& window) {
    if (!window || DisplayLost(window.display)) return false;
    error_scope_t scope(window.display);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(window.display, DefaultRootWindow(window.display),
                                          XInternAtom(window.display, "_NET_SUPPORTING_WM_CHECK", False), 0,
                                          1, False, XA_WINDOW, &type, &format, &count, &after, &data);
    const bool managed = status == Success && type == XA_WINDOW && count == 1 && data;
    if (data) XFree(data);
    return managed &&
           !OffersFrameRequest(window.display,
                               XInternAtom(window.display, "_NET_REQUEST_FRAME_EXTENTS", False)) &&
           scope.Errors() == 0;
}

bool WindowExists(const native_t& window) {
    if (!window || DisplayLost(window.display)) return false;
    error_scope_t scope(window.display);
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    const bool answered =
        XGetGeometry(window.display, window.window, &root, &x, &y, &width, &height, &border, &depth) != 0;
    return answered && scope.Errors() == 0 && !DisplayLost(window.display);
}

void ClearIcon(const native_t& window) {
    if (!window || DisplayLost(window.display)) return;
    XDeleteProperty(window.display, window.window, XInternAtom(window.display, "_NET_WM_ICON", False));
    XFlush(window.display);
}

void PutBackUnmapped(const native_t& window) {
    if (!window) return;
    XEvent unmapped{};
    unmapped.xunmap.type = UnmapNotify;
    unmapped.xunmap.display = window.display;
    unmapped.xunmap.event = window.window;
    unmapped.xunmap.window = window.window;
    XPutBackEvent(window.display, &unmapped);
}

void Sync(display_t* display) {
    if (display && !DisplayLost(display)) XSync(display, False);
}

// ---- errors in a scope -------------------------------------------------------------------------

error_scope_t::error_scope_t(display_t* display) : display_(display), outer_(g_innermost) {
    // Errors of earlier calls are not this scope's.
    if (display_ && !DisplayLost(display_)) XSync(display_, False);
    previous_ = reinterpret_cast<void*>(XSetErrorHandler(OnScopedError));
    g_innermost = this;
}

error_scope_t::~error_scope_t() {
    if (display_ && !DisplayLost(display_)) XSync(display_, False);
    g_innermost = outer_;
    XSetErrorHandler(reinterpret_cast<error_handler_t>(previous_));
}

int error_scope_t::Errors() {
    if (display_ && !DisplayLost(display_)) XSync(display_, False);
    return errors_;
}

// ---- the game's handlers -----------------------------------------------------------------------

void KeepHandlers(lost_resource_t filter) {
    if (filter) g_filter = filter;
    const error_handler_t found = XSetErrorHandler(OnError);
    const io_handler_t io_found = XSetIOErrorHandler(OnConnectionLost);
    if (!g_installed) {
        g_before = found;
        g_io_before = io_found;
        g_installed = true;
        return;
    }
    // A library's own, for its own displays.
    if (found != OnError && found != OnScopedError) g_library = found;
}

void AddGameDisplay(display_t* display) {
    if (!display) return;
    {
        std::lock_guard lock(g_mutex);
        if (!Listed(g_game_displays, display)) g_game_displays.push_back(display);
    }
    WatchLoss(display);
}

void EndOnLoss(display_t* display) {
    if (display) WatchLoss(display);
}

bool DisplayLost() {
    return g_any_lost.load();
}

void SetUnknownLossEnd(void (*end)(bool first)) {
    g_unknown_end = end;
}

void EndAtOnceOnLoss(bool at_once) {
    g_end_at_once = at_once;
}

bool DisplayLost(display_t* display) {
    if (!g_any_lost.load()) return false;
    std::lock_guard lock(g_mutex);
    return Listed(g_lost, display);
}

}  // namespace platform::window::x11
