// Where windows stand on the screen: their rectangles and moves, and the frames a window
// manager puts around them kept on the screen's free area. Main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/window/window.h"

namespace platform::window {

Rect GetWindowRect(Window* window);  // on the screen
Rect GetClientRect(Window* window);  // (0, 0, width, height)
inline constexpr uint32_t kSwpNoSize = 0x0001;
inline constexpr uint32_t kSwpNoMove = 0x0002;
inline constexpr uint32_t kSwpNoZOrder = 0x0004;
inline constexpr uint32_t kSwpNoActivate = 0x0010;
inline constexpr uint32_t kSwpFrameChanged = 0x0020;
bool SetWindowPos(Window* window, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags);
void SetTopmost(Window* window, bool topmost);
// The window rectangle for a client rectangle: unchanged here, the window manager
// draws the frame outside it. Always true.
bool AdjustWindowRect(Rect* rect, uint32_t style, bool has_menu, uint32_t ex_style, uint32_t dpi);
// 96 × the display's scale.
uint32_t WindowDpi(Window* window);

namespace detail {

// Where the native window's inside stands on the screen, as the window system has it
// now (a round trip for an X window: SDL's own figure misses a window manager's moves
// of the frame, such as its putting a window back after full screen).
bool NativeScreenOrigin(SDL_Window* native, int* x, int* y);
// A captioned window shown once (its frame known) is kept where its frame stands on
// the screen's free area; one too large for it keeps its top left corner there.
void KeepFrameOnFreeArea(Window* window);
// The screen's free area (the display's bounds less panels and docks) less the
// window's frame: where the inside of a window may stand with its frame on the
// screen. The frame is known once a window manager has framed the window.
SDL_Rect ClientRoom(SDL_Window* native);
// Before a captioned window is first shown: asks the window manager for the frame it
// will put around the window and moves the window so that, mapped, its inside stands
// at its placement with the frame on the screen's free area. A compositor that places
// windows itself takes no move once a window is mapped. Nothing when the manager does
// not tell its frame in time (the move after showing then places the window).
void PlaceBeforeShowing(Window* window);
// Keeps on the screen's free area the frame of each window that regained its frame
// (a switch back from full screen), once the window manager has framed it.
void KeepRegainedFramesOnFreeArea();

}  // namespace detail
}  // namespace platform::window
