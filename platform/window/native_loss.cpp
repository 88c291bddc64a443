// Native windows that another program destroys under us: an X client's
// XDestroyWindow (`xdotool windowclose`, a window manager's "kill" of a window). The
// X server then answers every use of the window with an error, and Xlib's default
// handler ends the program on the spot, from inside whatever call met it, so that
// the program's own shut-down never runs and its exit handlers tear down objects
// that are still in use.
//
// The layer watches the X window of every SDL window it makes: its DestroyNotify,
// and the errors that name it (BadWindow, BadDrawable, and the GLX errors of its
// drawable), mark it lost and are not errors of the program. The loops see the
// loss: a modal loop in the window ends with its cancel answer, and the window's
// record gets kWmClose, which its procedure takes as a close that asks nothing
// (NativeWindowLost). Every other X error goes to the handler that was there before.
//
// Xlib's names (Window, Bool, None) stay in this file.
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/window/window_internal.h"

namespace platform::window {

namespace {

struct watched_t {
    SDL_Window* native = nullptr;  // null once the layer destroyed it itself
    Display* display = nullptr;
    unsigned long x_window = 0;
    bool lost = false;
    bool told = false;  // its loss was passed on to the loops
};

// The error handler runs on whichever thread met the error inside Xlib.
std::mutex g_mutex;
std::vector<watched_t> g_watched;
bool g_handler_installed = false;
int (*g_previous_handler)(Display*, XErrorEvent*) = nullptr;

// Marks the watched window with that X id lost; false when it is none of ours.
bool MarkLost(unsigned long x_window) {
    std::lock_guard lock(g_mutex);
    for (watched_t& w : g_watched) {
        if (w.x_window != x_window) continue;
        w.lost = true;
        return true;
    }
    return false;
}

int OnXError(Display* display, XErrorEvent* error) {
    const bool names_a_window = error->error_code == BadWindow || error->error_code == BadDrawable ||
                                error->error_code >= FirstExtensionError;
    if (names_a_window && MarkLost(error->resourceid)) return 0;
    return g_previous_handler ? g_previous_handler(display, error) : 0;
}

watched_t* Find(SDL_Window* native) {
    for (watched_t& w : g_watched)
        if (w.native == native) return &w;
    return nullptr;
}

}  // namespace

namespace detail {

void WatchNativeLoss() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || SDL_strcmp(driver, "x11") != 0) return;
    // The events of the X windows themselves, for their DestroyNotify.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    if (g_handler_installed) return;
    g_previous_handler = XSetErrorHandler(OnXError);
    g_handler_installed = true;
}

void WatchNative(SDL_Window* native) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!native || !SDL_GetWindowWMInfo(native, &info) || info.subsystem != SDL_SYSWM_X11) return;
    std::lock_guard lock(g_mutex);
    g_watched.push_back({native, info.info.x11.display, info.info.x11.window});
}

void ForgetNative(SDL_Window* native) {
    std::lock_guard lock(g_mutex);
    if (const watched_t* w = Find(native); w && w->lost) {
        // SDL hides a window before destroying it and waits for the window system to
        // report it unmapped, which it never does for a window that is gone: the
        // report it waits for is put in its way.
        XEvent unmapped{};
        unmapped.xunmap.type = UnmapNotify;
        unmapped.xunmap.display = w->display;
        unmapped.xunmap.event = w->x_window;
        unmapped.xunmap.window = w->x_window;
        XPutBackEvent(w->display, &unmapped);
    }
    // A lost window's id stays watched: errors of the calls that destroy what is left
    // of it arrive later.
    std::erase_if(g_watched, [native](const watched_t& w) { return w.native == native && !w.lost; });
    for (watched_t& w : g_watched)
        if (w.native == native) w.native = nullptr;
}

void SettleNativeLoss() {
    std::vector<Display*> displays;
    {
        std::lock_guard lock(g_mutex);
        for (const watched_t& w : g_watched)
            if (w.lost && std::find(displays.begin(), displays.end(), w.display) == displays.end())
                displays.push_back(w.display);
    }
    // SDL puts the default handler back before it closes the display, and the close
    // would meet the errors of the last calls on a lost window there.
    for (Display* display : displays) XSync(display, False);
}

bool NativeScreenOrigin(SDL_Window* native, int* x, int* y) {
    Display* display = nullptr;
    unsigned long x_window = 0;
    {
        std::lock_guard lock(g_mutex);
        if (const watched_t* w = Find(native); w && !w->lost) {
            display = w->display;
            x_window = w->x_window;
        }
    }
    if (display == nullptr) {
        if (!native) return false;
        SDL_GetWindowPosition(native, x, y);
        return true;
    }
    ::Window child = 0;
    return XTranslateCoordinates(display, x_window, DefaultRootWindow(display), 0, 0, x, y, &child) != 0;
}

bool NativeLost(SDL_Window* native) {
    if (!native) return false;
    std::lock_guard lock(g_mutex);
    const watched_t* w = Find(native);
    return w && w->lost;
}

bool ConfirmNative(SDL_Window* native) {
    Display* display = nullptr;
    unsigned long x_window = 0;
    {
        std::lock_guard lock(g_mutex);
        const watched_t* w = Find(native);
        if (!w) return true;  // no X window: nothing destroys it under us
        if (w->lost) return false;
        display = w->display;
        x_window = w->x_window;
    }
    // One round trip; the error of a window that is gone marks it lost.
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(display, x_window, &root, &x, &y, &width, &height, &border, &depth)) MarkLost(x_window);
    return !NativeLost(native);
}

bool NoteNativeEvent(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT) return false;
    const SDL_SysWMmsg* message = event.syswm.msg;
    if (message && message->subsystem == SDL_SYSWM_X11 && message->msg.x11.event.type == DestroyNotify)
        MarkLost(message->msg.x11.event.xdestroywindow.window);
    return true;
}

std::vector<SDL_Window*> TakeNewlyLost() {
    std::vector<SDL_Window*> out;
    std::lock_guard lock(g_mutex);
    for (watched_t& w : g_watched) {
        if (!w.lost || w.told || !w.native) continue;
        w.told = true;
        out.push_back(w.native);
    }
    return out;
}

}  // namespace detail

}  // namespace platform::window
