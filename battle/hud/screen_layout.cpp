#include "battle/hud/screen_layout.h"

#include "graphics/draw_device.h"
#include "graphics/settings.h"
#include "olib/float_utils.h"

namespace quenlow::Interface {

double ui_scale() {
    return static_cast<double>(graphic::settings::screen_scale);
}

platform::d3d::Rect view_rect() {
    if (graphic::draw_device) return graphic::draw_device->viewport_rect();
    const double s = ui_scale();
    return {0, 0, float_to_i32(1280.0 * s), float_to_i32(720.0 * s)};
}

}  // namespace quenlow::Interface
