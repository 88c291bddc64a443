// The picture in the window: the size of the picture drawn into a window (the device's
// back buffer), where it stands inside a window of another shape, and the pointer's
// positions mapped into it. Main thread only.
#pragma once

#include <cstdint>

#include "platform/window/window.h"

namespace platform::window {

// The size of the picture drawn into the window (the device's back buffer; 0 × 0: the
// window's own size). A window of another shape shows it whole, centred between black
// bars, and every pointer position of the window (its mouse messages, the client
// cursor, client points) is in the picture's pixels: a point in a bar lies outside
// the picture.
void SetPictureSize(Window* window, int32_t width, int32_t height);

namespace detail {

// A point of the window's inside (its own pixels) to the picture's pixel under it,
// and back: the picture stands fitted in the window (platform/d3d/picture_fit.h).
void WindowToPicture(Window* window, int32_t* x, int32_t* y);
void PictureToWindow(Window* window, int32_t* x, int32_t* y);

}  // namespace detail
}  // namespace platform::window
