#include "platform/window/placement.h"

#include <SDL.h>

#include <algorithm>

#include "platform/window/desktop/desktop.h"
#include "platform/window/messages.h"
#include "platform/window/native_loss.h"
#include "platform/window/window_internal.h"
#include "platform/window/windowing.h"

namespace platform::window {

namespace {

// How long a window that regained its frame waits for the window manager to frame
// it; without one it never is.
constexpr uint32_t kFrameWaitMs = 3000;
// A window about to be shown waits for the window manager to tell its frame, however
// busy the manager is; this long only for one that offers to tell it and never does
// (hung, it would not show the window either).
constexpr int kFrameAskMs = 20000;

// The screen's free area of the window's display (its bounds less panels and docks);
// false when the display does not tell it.
bool FreeArea(SDL_Window* native, SDL_Rect* area) {
    *area = {0, 0, 0, 0};
    const int display = SDL_GetWindowDisplayIndex(native);
    return SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, area) == 0;
}

// Where a window's inside may stand in `area` with a frame of these widths around it.
SDL_Rect InsideFrame(const SDL_Rect& area, int left, int top, int right, int bottom) {
    return {area.x + left, area.y + top, std::max(1, area.w - left - right),
            std::max(1, area.h - top - bottom)};
}

// Moves the placement into the room, keeping its size; one too large for it keeps its
// top left corner there.
void KeepInRoom(Rect& p, const SDL_Rect& room) {
    const int32_t w = p.width(), h = p.height();
    const int32_t left = std::max(room.x, std::min(p.left, room.x + room.w - w));
    const int32_t top = std::max(room.y, std::min(p.top, room.y + room.h - h));
    p = {left, top, left + w, top + h};
}

}  // namespace

namespace detail {

bool NativeScreenOrigin(SDL_Window* native, int* x, int* y) {
    if (!native) return false;
    if (!NativeLost(native)) return desktop::Desktop().ScreenOrigin(native, x, y);
    SDL_GetWindowPosition(native, x, y);
    return true;
}

void KeepFrameOnFreeArea(Window* window) {
    if (!window->native || !window->shown_once || (window->style & kWsPopup)) return;
    KeepInRoom(window->placement, detail::ClientRoom(window->native));
}

void PlaceBeforeShowing(Window* window) {
    if (!window->native || window->shown_once || (window->style & kWsPopup) || NativeLost(window->native))
        return;
    desktop::frame_extents_t frame;
    if (!desktop::Desktop().FrameBeforeMapping(window->native, &frame, kFrameAskMs)) return;
    SDL_Rect area;
    if (!FreeArea(window->native, &area)) return;
    Rect& p = window->placement;
    KeepInRoom(p, InsideFrame(area, frame.left, frame.top, frame.right, frame.bottom));
    // Not shown yet, SDL knows no frame and moves the window itself: the manager will
    // put the frame where the window stands.
    SDL_SetWindowPosition(window->native, p.left - frame.left, p.top - frame.top);
}

SDL_Rect ClientRoom(SDL_Window* native) {
    SDL_Rect area;
    if (!FreeArea(native, &area)) {
        area = {0, 0, 0, 0};
        SDL_GetWindowSize(native, &area.w, &area.h);
    }
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(native, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    return InsideFrame(area, left, top, right, bottom);
}

void KeepRegainedFramesOnFreeArea() {
    for (const auto& w : Windows()) {
        if (!w->alive || w->framed_at == 0 || !w->native) continue;
        // The window manager frames the window, and may put it back where it stood
        // before full screen, in its own time; a move asked before the frame was known
        // placed the frame where the inside was meant to stand, a title bar too high.
        // Until the wait is over, a window whose frame is known is kept where it was
        // asked to stand (its frame on the free area): each round trip through full
        // screen would otherwise move it down by its title bar.
        if (SDL_GetTicks() - w->framed_at > kFrameWaitMs) {
            w->framed_at = 0;
            continue;
        }
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(w->native, &top, &left, &bottom, &right) != 0 || top <= 0) continue;
        int x = 0, y = 0;
        if (!NativeScreenOrigin(w->native, &x, &y)) continue;
        KeepFrameOnFreeArea(w.get());
        if (w->placement.left == x && w->placement.top == y) continue;
        // A move asks for the frame's place; a window manager may take a frame asked
        // to stand where the inside stands now as no move at all: a step aside first.
        if (w->placement.left - left == x && w->placement.top - top == y)
            SDL_SetWindowPosition(w->native, w->placement.left + 1, w->placement.top + 1);
        SDL_SetWindowPosition(w->native, w->placement.left, w->placement.top);
    }
}

}  // namespace detail

Rect GetWindowRect(Window* window) {
    if (!IsWindow(window)) return {};
    if (!window->native) return window->placement;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window->native, &x, &y);
    SDL_GetWindowSize(window->native, &w, &h);
    return {x, y, x + w, y + h};
}

Rect GetClientRect(Window* window) {
    const Rect r = GetWindowRect(window);
    return {0, 0, r.width(), r.height()};
}

bool SetWindowPos(Window* window, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags) {
    if (!IsWindow(window)) return false;
    Rect& p = window->placement;
    if (!(flags & kSwpNoSize)) {
        p.right = p.left + width;
        p.bottom = p.top + height;
        if (window->native) SDL_SetWindowSize(window->native, std::max(1, width), std::max(1, height));
    }
    if (!(flags & kSwpNoMove)) {
        const int32_t w = p.width(), h = p.height();
        p = {x, y, x + w, y + h};
        detail::KeepFrameOnFreeArea(window);
        if (window->native) SDL_SetWindowPosition(window->native, p.left, p.top);
    }
    if (flags & kSwpFrameChanged) window->needs_paint = true;
    return true;
}

void SetTopmost(Window* window, bool topmost) {
    if (!IsWindow(window)) return;
    window->ex_style = topmost ? (window->ex_style | kWsExTopmost) : (window->ex_style & ~kWsExTopmost);
    if (window->native) SDL_SetWindowAlwaysOnTop(window->native, topmost ? SDL_TRUE : SDL_FALSE);
}

bool AdjustWindowRect(Rect* rect, uint32_t, bool, uint32_t, uint32_t) {
    (void)rect;
    return true;
}

uint32_t WindowDpi(Window*) {
    // The window manager scales whole windows; the game lays out in pixels.
    return 96;
}

}  // namespace platform::window
