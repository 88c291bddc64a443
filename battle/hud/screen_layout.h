// Where the HUD lies on the back buffer: the shell's screen scale of the 1280 × 720
// layout and the letterboxed rectangle that layout fills. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/d3d/types.h"

namespace quenlow::core {
class core_t;
}
namespace quenlow::widget {
class image_box_t;
}

namespace quenlow::Interface {

// Device pixels per layout unit.
double ui_scale();
// The letterbox rectangle in back-buffer pixels (the device's viewport; without a
// draw device the scaled layout at the origin).
platform::d3d::Rect view_rect();
// A transparent picture of the image table at the layout's centre (640, 360), drawn
// by the core at the draw-order key while the caller holds it.
std::shared_ptr<widget::image_box_t> make_centre_picture(core::core_t& core, int32_t image, int32_t order);

}  // namespace quenlow::Interface
