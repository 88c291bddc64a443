// Native windows that another program destroys under us: an X client's
// XDestroyWindow (`xdotool windowclose`, a window manager's "kill" of a window). The
// X server then answers every use of the window with an error, and Xlib's default
// handler ends the program on the spot, from inside whatever call met it, so that
// the program's own shut-down never runs and its exit handlers tear down objects
// that are still in use.
//
// The layer watches the X window of every SDL window it makes, through the desktop's
// interface (desktop/desktop.h; only the X11 desktop names windows another program can
// destroy): its DestroyNotify, and the errors that name it (the X11 desktop's handler
// passes them here), mark it lost and are not errors of the program. A display whose connection was lost
// (`xkill`, the server gone) loses every window on it. The loops see the loss: a modal loop in the window
// ends with its cancel answer, and the window's record gets kWmClose, which its procedure takes as a close
// that asks nothing (NativeWindowLost).
#include "platform/window/native_loss.h"

#include <SDL.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/window/desktop/desktop.h"
#include "platform/window/window_internal.h"

namespace platform::window {

namespace {

struct watched_t {
    SDL_Window* native = nullptr;  // null once the layer destroyed it itself
    desktop::native_t x;
    bool lost = false;
    bool told = false;  // its loss was passed on to the loops
};

// The error handler runs on whichever thread met the error inside Xlib.
std::mutex g_mutex;
std::vector<watched_t> g_watched;
// The desktop the video started on: its connections may outlive the video.
const desktop::desktop_t* g_desktop = nullptr;

// Marks the watched window with that X id lost; false when it is none of ours.
bool MarkLost(unsigned long x_window) {
    std::lock_guard lock(g_mutex);
    for (watched_t& w : g_watched) {
        if (w.x.id != x_window) continue;
        w.lost = true;
        return true;
    }
    return false;
}

// A window on a display whose connection is gone is lost with it.
void NoteLostDisplays() {
    if (!detail::VideoDesktop().ConnectionLost()) return;
    for (watched_t& w : g_watched)
        if (detail::VideoDesktop().ConnectionLost(w.x.connection)) w.lost = true;
}

watched_t* Find(SDL_Window* native) {
    for (watched_t& w : g_watched)
        if (w.native == native) return &w;
    return nullptr;
}

}  // namespace

namespace detail {

const desktop::desktop_t& VideoDesktop() {
    return g_desktop ? *g_desktop : desktop::Desktop();
}

void WatchNativeLoss() {
    g_desktop = &desktop::Desktop();
    g_desktop->WatchLoss(MarkLost);
}

void WatchNative(SDL_Window* native) {
    const desktop::native_t x = VideoDesktop().NativeOf(native);
    if (!x) return;
    VideoDesktop().WatchConnection(x.connection);
    std::lock_guard lock(g_mutex);
    g_watched.push_back({native, x});
}

void ForgetNative(SDL_Window* native) {
    std::lock_guard lock(g_mutex);
    NoteLostDisplays();
    // SDL hides a window before destroying it and waits for the window system to report
    // it unmapped, which it never does for a window that is gone (nor on a display whose
    // connection is lost): the report it waits for is put in its way.
    if (const watched_t* w = Find(native); w && w->lost) VideoDesktop().PutBackUnmapped(w->x);
    // A lost window's id stays watched: errors of the calls that destroy what is left
    // of it arrive later.
    std::erase_if(g_watched, [native](const watched_t& w) { return w.native == native && !w.lost; });
    for (watched_t& w : g_watched)
        if (w.native == native) w.native = nullptr;
}

void SettleNativeLoss() {
    std::vector<void*> displays;
    {
        std::lock_guard lock(g_mutex);
        for (const watched_t& w : g_watched)
            if (w.lost && std::find(displays.begin(), displays.end(), w.x.connection) == displays.end())
                displays.push_back(w.x.connection);
    }
    // SDL puts the default handler back before it closes the display, and the close
    // would meet the errors of the last calls on a lost window there.
    for (void* display : displays) VideoDesktop().Sync(display);
    // SDL wakes its event wait, when another thread posts, with an event sent to a
    // window of the game's over a connection of its own, which the game cannot reach;
    // one sent to the lost window before its loss was seen leaves an error there, met
    // only when SDL closes that connection, under Xlib's handler, which ends the
    // process. After a loss SDL's video stays open to the end of the process, which
    // closes the connections unread.
    static bool kept_open = false;
    if (!displays.empty() && !kept_open && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) kept_open = true;
}

void ForgetAllNatives() {
    std::lock_guard lock(g_mutex);
    g_watched.clear();
}

bool NativeLost(SDL_Window* native) {
    if (!native) return false;
    std::lock_guard lock(g_mutex);
    NoteLostDisplays();
    const watched_t* w = Find(native);
    return w && w->lost;
}

bool ConfirmNative(SDL_Window* native) {
    desktop::native_t x;
    {
        std::lock_guard lock(g_mutex);
        NoteLostDisplays();
        const watched_t* w = Find(native);
        if (!w) return true;  // no X window: nothing destroys it under us
        if (w->lost) return false;
        x = w->x;
    }
    // One round trip; a window that is gone is lost.
    if (!VideoDesktop().WindowExists(x)) MarkLost(x.id);
    return !NativeLost(native);
}

bool NoteNativeEvent(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT) return false;
    if (const unsigned long x_window = VideoDesktop().DestroyedWindow(event.syswm.msg)) MarkLost(x_window);
    return true;
}

bool PollNativeEvent(SDL_Event* event) {
    if (!VideoDesktop().ConnectionLost()) return SDL_PollEvent(event) == 1;
    return SDL_PeepEvents(event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1;
}

void PumpNativeEvents() {
    if (!VideoDesktop().ConnectionLost()) SDL_PumpEvents();
}

void WaitNativeEvent(int timeout_ms) {
    if (!VideoDesktop().ConnectionLost())
        SDL_WaitEventTimeout(nullptr, timeout_ms);
    else
        SDL_Delay(static_cast<uint32_t>(std::max(0, timeout_ms)));
}

std::vector<SDL_Window*> TakeNewlyLost() {
    std::vector<SDL_Window*> out;
    std::lock_guard lock(g_mutex);
    NoteLostDisplays();
    for (watched_t& w : g_watched) {
        if (!w.lost || w.told || !w.native) continue;
        w.told = true;
        out.push_back(w.native);
    }
    return out;
}

}  // namespace detail

}  // namespace platform::window
