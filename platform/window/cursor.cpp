/*
 * Shows or hides SDL's cursor, and reads, moves and converts positions between the screen, a
 * window and the window's picture. The cursor calls do nothing or return false while video is not
 * running, and the window calls return false for a window that is gone. In unattended runs the
 * mouse counts as resting at screen (0, 0) and is not warped, so results do not depend on the real
 * pointer.
 */
#include "platform/window/cursor.h"

#include <SDL.h>

#include "platform/window/picture.h"
#include "platform/window/window_internal.h"
#include "platform/window/windowing.h"

namespace platform::window {

namespace {

bool VideoRuns() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

SDL_Window* Native(Window* window) {
    return IsWindow(window) ? window->native.get() : nullptr;
}

}  // namespace

void SetSystemCursor(SystemCursor cursor) {
    if (!VideoRuns()) return;
    if (cursor == SystemCursor::Arrow) {
        // The default cursor is put back before showing, since SDL may still hold another shape
        // set elsewhere.
        if (SDL_Cursor* arrow = SDL_GetDefaultCursor()) SDL_SetCursor(arrow);
        SDL_ShowCursor(SDL_ENABLE);
    } else {
        SDL_ShowCursor(SDL_DISABLE);
    }
}

bool GetCursorScreenPos(int32_t* x, int32_t* y) {
    if (!VideoRuns()) return false;
    int mx = 0, my = 0;
    if (!Unattended()) SDL_GetGlobalMouseState(&mx, &my);
    if (x) *x = mx;
    if (y) *y = my;
    return true;
}

namespace {
uint32_t g_program_moves = 0;
}

uint32_t CursorMovesByProgram() {
    return g_program_moves;
}

void SetCursorScreenPos(int32_t x, int32_t y) {
    if (!VideoRuns()) return;
    // Counted before the unattended return and whatever the warp gives, so the number tells
    // requests, not moves that succeeded.
    ++g_program_moves;
    if (Unattended()) return;
    if (SDL_WarpMouseGlobal(x, y) == 0) return;
    // Drivers that cannot move the cursor on the screen may still move it in the focused window.
    if (SDL_Window* focus = SDL_GetMouseFocus()) {
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(focus, &wx, &wy);
        // This call takes window coordinates: screen (300, 200) with the window at (100, 50)
        // becomes (200, 150).
        SDL_WarpMouseInWindow(focus, x - wx, y - wy);
    }
}

bool GetCursorClientPos(Window* window, int32_t* x, int32_t* y) {
    if (!IsWindow(window) || !window->native || !WindowingStarted()) return false;
    int mx = 0, my = 0;
    if (Unattended()) {
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(window->native, &wx, &wy);
        // Screen (0, 0) seen from the window: one standing at (100, 50) gives (-100, -50).
        mx = -wx;
        my = -wy;
    } else if (SDL_GetMouseFocus() == window->native) {
        // With the mouse focus here SDL's figures are already relative to the window, so no window
        // position is subtracted.
        SDL_GetMouseState(&mx, &my);
    } else {
        int wx = 0, wy = 0;
        SDL_GetGlobalMouseState(&mx, &my);
        SDL_GetWindowPosition(window->native, &wx, &wy);
        mx -= wx;
        my -= wy;
    }
    int32_t px = mx, py = my;
    detail::WindowToPicture(window, &px, &py);
    if (x) *x = px;
    if (y) *y = py;
    return true;
}

bool ClientToScreen(Window* window, int32_t* x, int32_t* y) {
    SDL_Window* native = Native(window);
    if (!native) return false;
    // The picture's mapping comes first and the window's place second; ScreenToClient undoes them
    // in the reverse order.
    if (x && y) detail::PictureToWindow(window, x, y);
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(native, &wx, &wy);
    if (x) *x += wx;
    if (y) *y += wy;
    return true;
}

bool ScreenToClient(Window* window, int32_t* x, int32_t* y) {
    SDL_Window* native = Native(window);
    if (!native) return false;
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(native, &wx, &wy);
    if (x) *x -= wx;
    if (y) *y -= wy;
    if (x && y) detail::WindowToPicture(window, x, y);
    return true;
}

}  // namespace platform::window
