// Where the HUD lies on the back buffer: the shell's screen scale of the 1280 × 720
// layout and the letterboxed rectangle that layout fills. Main thread only.
#pragma once

#include "platform/d3d/types.h"

namespace quenlow::Interface {

// Device pixels per layout unit.
double ui_scale();
// The letterbox rectangle in back-buffer pixels (the device's viewport; without a
// draw device the scaled layout at the origin).
platform::d3d::Rect view_rect();

}  // namespace quenlow::Interface
