/*
 * Gives the HUD its scale and view rectangle, and makes pictures placed in layout units and
 * registered with the core for drawing.
 */
#include "battle/hud/screen_layout.h"

#include "engine/core.h"
#include "graphics/draw_device.h"
#include "graphics/settings.h"
#include "menu/widget/image.h"
#include "olib/float_utils.h"

namespace quenlow::Interface {

double ui_scale() {
    return static_cast<double>(graphic::settings::screen_scale);
}

// Without a draw device the size follows from the scale alone: 1.5 gives 1920 x 1080.
platform::d3d::Rect view_rect() {
    if (graphic::draw_device) return graphic::draw_device->design_area_rect();
    const double s = ui_scale();
    return {0, 0, float_to_i32(1280.0 * s), float_to_i32(720.0 * s)};
}

std::shared_ptr<widget::image_box_t> make_centre_picture(core::core_t& core, int32_t image, int32_t order) {
    auto picture = std::make_shared<widget::image_box_t>(image, platform::d3d::Vector2{640, 360}, 0.0, 1.0f);
    picture->set_priority(order, 0.0f);
    core.draw_nodes.add(std::static_pointer_cast<draw::node_t>(picture));
    return picture;
}

}  // namespace quenlow::Interface
