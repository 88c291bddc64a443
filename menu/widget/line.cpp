/*
 * Draws a line as a strip of three bands, an opaque core between two fading rims, computed on the
 * CPU in screen space. The widget transforms and optionally rounds its end points, then hands them
 * to the drawer, which skips drawing while the device is reported lost.
 */
#include "menu/widget/line.h"

#include <cmath>

#include "graphics/d3d_app.h"
#include "graphics/draw_device.h"
#include "menu/draw/helpers.h"
#include "menu/draw_scopes.h"
#include "olib/float_utils.h"

namespace quenlow::widget {

namespace d3d = platform::d3d;

aa_line_drawer_t::aa_line_drawer_t() : points(2) {
    // The callback captures this, so the object must stay at its address and the destructor must
    // unregister it. Without a draw device the id stays -1.
    if (graphic::draw_device)
        reset_id_ = graphic::draw_device->add_reset_callback([this](bool lost) { lost_ = lost; });
}

aa_line_drawer_t::~aa_line_drawer_t() {
    if (reset_id_ >= 0 && graphic::draw_device) graphic::draw_device->remove_reset_callback(reset_id_);
}

void aa_line_drawer_t::draw(const d3d::Vector2& a, const d3d::Vector2& b, uint32_t color) const {
    d3d::Device* device = D3DDevice();
    if (!device || lost_) return;
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Written this way, the test stops NaN as well as zero length before the division below.
    if (!(length > 0)) return;
    // The unit normal, and the distances of the inner (opaque) and outer (clear) rims.
    const float nx = -dy / length, ny = dx / length;
    const float half = width_ * 0.5f;
    // Width 3 gives inner 1 and outer 2; width 1 gives 0 and 1, leaving no opaque core.
    const float inner = half > 0.5f ? half - 0.5f : 0.0f, outer = half + 0.5f;
    // The rims keep the line's red, green and blue, so the fade changes only opacity.
    const uint32_t clear = color & 0x00FFFFFFu;
    const float offsets[4] = {-outer, -inner, inner, outer};
    const uint32_t colors[4] = {clear, color, color, clear};
    graphic::flat_vertex_t v[8];
    for (int i = 0; i < 4; ++i) {
        const float ox = nx * offsets[i], oy = ny * offsets[i];
        v[2 * i] = {a.x + ox, a.y + oy, 0.0f, 1.0f, colors[i]};
        v[2 * i + 1] = {b.x + ox, b.y + oy, 0.0f, 1.0f, colors[i]};
    }
    menu2::rs_scope_t blend(d3d::rs::kAlphaBlendEnable, 1);
    menu2::fvf_scope_t fvf(d3d::fvf::kXyzRhw | d3d::fvf::kDiffuse);
    menu2::texture_scope_t texture(nullptr);
    device->DrawPrimitiveUP(d3d::Primitive::TriangleStrip, 6, v, sizeof(graphic::flat_vertex_t));
}

line_segment_t::line_segment_t(const d3d::Vector2& a, const d3d::Vector2& b, uint32_t c, float w,
                               double a_value)
    : width(w), point_a(a), point_b(b) {
    color = c;
    alpha = a_value;
}

void line_segment_t::draw(const draw::context_t& context) {
    if (!(context.alpha > 0) || !(alpha > 0)) return;
    const uint32_t c = graphic::scale_alpha(context, color, alpha);
    if ((c >> 24) == 0) return;
    points.resize(2);
    points[0] = graphic::transform_point(context, point_a);
    points[1] = graphic::transform_point(context, point_b);
    // The width is passed on untransformed, so a zoomed panel moves the end points but does not
    // thicken the line.
    set_width(width);
    if (context.point)
        for (d3d::Vector2& p : points) p = {round_half_even_f(p.x), round_half_even_f(p.y)};
    // The qualified name is required, because this class's own draw hides the drawer's.
    aa_line_drawer_t::draw(points[0], points[1], c);
}

}  // namespace quenlow::widget
