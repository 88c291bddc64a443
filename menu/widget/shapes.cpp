/*
 * Draws the flat boxes, gauges, fades, frames and balloon boxes of the menus. The work is split in
 * two: prepare turns a node's rectangle into cached geometry when a change counter has moved, and
 * draw uses that cache, so prepare has to run first. Boxes, gauges and fades keep node-space
 * points and apply the context's matrix while drawing. Frames and balloons cache a pixel rectangle
 * through pixel_rect_t instead, so a new scale or translation makes them rebuild too. Opacity is
 * combined with the context's at draw time and needs no rebuild.
 */
#include "menu/widget/shapes.h"

#include <algorithm>
#include <cmath>

#include "engine/balloon.h"
#include "graphics/d3d_app.h"
#include "menu/bokeh.h"
#include "menu/draw/helpers.h"
#include "menu/draw_scopes.h"
#include "menu/frame_appearance.h"
#include "olib/float_utils.h"

namespace quenlow::widget {

namespace d3d = platform::d3d;

namespace {

// Transforms node-space positions into snapped, half-pixel-offset screen vertices.
template <size_t N>
void make_vertices(const draw::context_t& context, const d3d::Vector3 (&in)[N],
                   graphic::flat_vertex_t (&out)[N]) {
    // The shared identity matrix is recognised by its address, not its contents; an equal matrix
    // stored elsewhere just takes the slower path. A null matrix means no transform.
    const bool identity = !context.matrix || context.matrix == draw::identity_matrix();
    for (size_t i = 0; i < N; ++i) {
        d3d::Vector3 p = in[i];
        if (!identity) d3d::Vec3TransformCoord(&p, in[i], *context.matrix);
        // Snapping has to sit between the transform and the half-pixel shift below: rounding after
        // the shift would undo it.
        if (context.point) {
            p.x = round_half_even_f(p.x);
            p.y = round_half_even_f(p.y);
        }
        // The colour is left at 0, which is fully transparent, so callers must fill it in before
        // drawing.
        out[i] = {p.x, p.y, p.z, 1.0f, 0};
    }
    graphic::half_pixel_offset(out, N);
}

// A fan of n triangles reads n + 2 vertices from v, so 2 triangles need 4 vertices and 4 need 6.
// Without a device the call does nothing.
void draw_fan(graphic::flat_vertex_t* v, uint32_t triangles) {
    d3d::Device* device = D3DDevice();
    if (!device) return;
    menu2::fvf_scope_t fvf(d3d::fvf::kXyzRhw | d3d::fvf::kDiffuse);
    menu2::texture_scope_t texture(nullptr);
    device->DrawPrimitiveUP(d3d::Primitive::TriangleFan, triangles, v, sizeof(graphic::flat_vertex_t));
}

}  // namespace

void draw_solid_quad(const draw::context_t& context, const d3d::Vector3 corners[4], uint32_t color,
                     double alpha) {
    const uint32_t c = graphic::scale_alpha(context, color, alpha);
    if ((c >> 24) == 0) return;
    const d3d::Vector3 in[4] = {corners[0], corners[1], corners[2], corners[3]};
    graphic::flat_vertex_t v[4];
    make_vertices(context, in, v);
    for (auto& vertex : v) vertex.color = c;
    draw_fan(v, 2);
}

void draw_gradation_fan(const draw::context_t& context, const d3d::Vector3 positions[6], uint32_t first,
                        uint32_t second, double alpha) {
    const uint32_t a = graphic::scale_alpha(context, first, alpha);
    const uint32_t b = graphic::scale_alpha(context, second, alpha);
    // One visible colour is enough to need the fan, since the band still fades from or to it; both
    // must be transparent to skip it.
    if ((a >> 24) == 0 && (b >> 24) == 0) return;
    const d3d::Vector3 in[6] = {positions[0], positions[1], positions[2],
                                positions[3], positions[4], positions[5]};
    graphic::flat_vertex_t v[6];
    make_vertices(context, in, v);
    // Triangles 0-1-2 and 0-2-3 use the first colour alone and fill the plain part. Triangles
    // 0-3-4 and 0-4-5 run from the edge P0-P3 to the edge P4-P5, so interpolation across them
    // makes the fade.
    for (int i = 0; i < 6; ++i) v[i].color = i < 4 ? a : b;
    draw_fan(v, 4);
}

// ---- solid box and gauge ------------------------------------------------------------------------------

void solid_box_t::prepare(const draw::context_t&) {
    if (!built_layout_.moved(layout_counter)) return;
    const rect_t& r = rect;
    corners[0] = {r.left, r.top, 0};
    corners[1] = {r.right, r.top, 0};
    corners[2] = {r.right, r.bottom, 0};
    corners[3] = {r.left, r.bottom, 0};
}

void solid_gauge_t::prepare(const draw::context_t&) {
    // Both counters are asked before the test, so a layout change cannot short-circuit the content
    // check.
    const bool layout = built_layout_.moved(layout_counter);
    const bool content = built_content_.moved(content_counter);
    if (!layout && !content) return;
    const rect_t& r = rect;
    const double k = gauge_ratio(value, minimum, maximum);
    float L = r.left, T = r.top, R = r.right, B = r.bottom;
    // An empty gauge collapses to its top-left point, a quad with no area. A ratio of 1 or more
    // falls through both branches and keeps the full rectangle.
    if (k <= 0) {
        R = L;
        B = T;
    } else if (k < 1) {
        switch (direction) {
            case dir_up:
                // The edge opposite the fill direction stays fixed and the other moves. With T =
                // 0, B = 100 and k = 0.25, T becomes 100 + (0 - 100) * 0.25 = 75, so the lowest
                // quarter is filled.
                T = static_cast<float>(B + (T - B) * k);
                break;
            case dir_right:
                R = static_cast<float>(L + (R - L) * k);
                break;
            case dir_down:
                B = static_cast<float>(T + (B - T) * k);
                break;
            case dir_left:
                L = static_cast<float>(R + (L - R) * k);
                break;
        }
    }
    corners[0] = {L, T, 0};
    corners[1] = {R, T, 0};
    corners[2] = {R, B, 0};
    corners[3] = {L, B, 0};
}

// ---- gradation box ------------------------------------------------------------------------------------

gradation_box_t::gradation_box_t(const rect_t& r, directional_t dir, uint32_t first, uint32_t second,
                                 double a, float band_width)
    : first_color(first), second_color(second), band(band_width) {
    rect = r;
    direction = dir;
    alpha = a;
}

void gradation_box_t::prepare(const draw::context_t&) {
    // band is read only on a rebuild, so changing it shows once the layout counter moves. The two
    // colours and alpha are read in draw and take effect at once.
    if (!built_layout_.moved(layout_counter)) return;
    const float L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    const bool nan = std::isnan(band);
    // The band runs inward from the edge; a reversed rectangle turns its sense.
    const auto cut = [&](float edge, float far) {
        // With the cut at the far edge the plain part has no area and the fade spans the whole
        // box.
        if (nan) return far;
        const float c = edge + (far >= edge ? band : -band);
        // The clamp keeps the cut inside the box. For edge 0 and far 100, a band of 20 cuts at 20
        // and one of 150 at 100; for edge 100 and far 0, a band of 20 cuts at 80.
        return std::clamp(c, std::min(edge, far), std::max(edge, far));
    };
    switch (direction) {
        case dir_up: {
            const float c = cut(T, B);
            // In each case the points follow the fan's order: P0 to P3 are the plain part, with P0
            // and P3 on the cut line, and P4 and P5 lie on the faded edge.
            const d3d::Vector3 p[6] = {{R, c, 0}, {R, B, 0}, {L, B, 0}, {L, c, 0}, {L, T, 0}, {R, T, 0}};
            std::copy(p, p + 6, positions);
            break;
        }
        case dir_right: {
            const float c = cut(R, L);
            const d3d::Vector3 p[6] = {{c, B, 0}, {L, B, 0}, {L, T, 0}, {c, T, 0}, {R, T, 0}, {R, B, 0}};
            std::copy(p, p + 6, positions);
            break;
        }
        case dir_down: {
            const float c = cut(B, T);
            const d3d::Vector3 p[6] = {{L, c, 0}, {L, T, 0}, {R, T, 0}, {R, c, 0}, {R, B, 0}, {L, B, 0}};
            std::copy(p, p + 6, positions);
            break;
        }
        case dir_left: {
            const float c = cut(L, R);
            const d3d::Vector3 p[6] = {{c, T, 0}, {R, T, 0}, {R, B, 0}, {c, B, 0}, {L, B, 0}, {L, T, 0}};
            std::copy(p, p + 6, positions);
            break;
        }
    }
}

void gradation_box_t::draw(const draw::context_t& context) {
    draw_gradation_fan(context, positions, first_color, second_color, alpha);
}

// ---- frame and balloon boxes --------------------------------------------------------------------------

bool pixel_rect_t::follow(const draw::context_t& context) {
    d3d::Vector3 s{1, 1, 1}, t{0, 0, 0};
    d3d::Quaternion q;
    if (context.matrix && context.matrix != draw::identity_matrix() &&
        !d3d::MatrixDecompose(&s, &q, &t, *context.matrix))
        return false;
    // The stored values start as NaN, which equals nothing, so the first successful call reports a
    // change. A matrix that does not decompose keeps the previous values and reports none.
    if (s.x == scale.x && s.y == scale.y && s.z == scale.z && t.x == translation.x && t.y == translation.y &&
        t.z == translation.z)
        return false;
    scale = s;
    translation = t;
    return true;
}

void pixel_rect_t::build(const rect_t& r) {
    // NaN is still stored if no matrix has decomposed yet; the rectangle is then built unscaled
    // and unmoved.
    const float sx = std::isnan(scale.x) ? 1.0f : scale.x, sy = std::isnan(scale.y) ? 1.0f : scale.y;
    const float tx = std::isnan(translation.x) ? 0.0f : translation.x;
    const float ty = std::isnan(translation.y) ? 0.0f : translation.y;
    // The size is rounded from the scaled extent, not from two rounded edges, so it does not
    // flicker by a pixel as the box moves. With left 10, right 31, scale 1.5 and translation 0.25,
    // the width is 31.5, rounded to the even 32, and x is 15.25, rounded to 15.
    width = round_half_even_f((r.right - r.left) * sx);
    height = round_half_even_f((r.bottom - r.top) * sy);
    x = round_half_even_f(sx * r.left + tx);
    y = round_half_even_f(sy * r.top + ty);
}

std::shared_ptr<menu2::CStandardFrameAppearance> make_frame_appearance() {
    return std::make_shared<menu2::CStandardFrameAppearance>();
}

frame_box_t::frame_box_t(const rect_t& r) : appearance(make_frame_appearance()) {
    rect = r;
    if (game_scene_flag) appearance->blurred_backdrop = 1;
}

frame_box_t::~frame_box_t() = default;

void frame_box_t::prepare(const draw::context_t& context) {
    // A changed transform does not touch layout_counter, so the built mark is reset to force the
    // rebuild below.
    if (pixels.follow(context)) built_layout_.reset();
    if (!built_layout_.moved(layout_counter)) return;
    pixels.build(rect);
    if (appearance) appearance->SetSize({pixels.width, pixels.height});
}

void frame_box_t::draw(const draw::context_t& context) {
    const double a = std::min(alpha * context.alpha, 1.0);
    if (a <= 0 || !appearance) return;
    appearance->SetAlpha(static_cast<float>(a));
    menu2::menu_draw_state_scope_t scope(false);
    // Layout is put off until a visible draw, so size changes made while the frame is transparent
    // cost no layout here.
    if (appearance->dirty) appearance->Layout();
    menu2::DrawParam param;
    param.SetPosition(pixels.x, pixels.y);
    appearance->Draw(param);
}

balloon_box_t::balloon_box_t(const rect_t& r) {
    rect = r;
    // The balloon starts empty at the origin; prepare gives it its size and anchor. The hidden
    // flag stays set except during this box's own draw.
    balloon = CBalloon::CreateCustom(0, 0, 0, 0, nullptr, 0,
                                     CBalloon::kCentredOnAnchor | CBalloon::kNotClamped | CBalloon::kHidden);
}

// Defined here, where CBalloon and bokeh_t are complete types, because the unique_ptr members need
// them to delete their objects.
balloon_box_t::~balloon_box_t() = default;

balloon_box_t* balloon_box_t::set_backdrop(bool on) {
    if (backdrop_on != on) {
        backdrop_on = on;
        // The counter moves so that prepare computes backdrop_rect, which it does only while the
        // backdrop is on. The backdrop object itself is made on the first visible draw.
        ++layout_counter;
        if (!on) backdrop.reset();
    }
    return this;
}

void balloon_box_t::prepare(const draw::context_t& context) {
    if (pixels.follow(context)) built_layout_.reset();
    if (!built_layout_.moved(layout_counter)) return;
    pixels.build(rect);
    const float cx = round_half_even_f(pixels.width * 0.5f + pixels.x);
    const float cy = round_half_even_f(pixels.height * 0.5f + pixels.y);
    if (balloon) {
        CBalloon& b = *balloon;
        b.content_width = static_cast<int32_t>(pixels.width);
        b.content_height = static_cast<int32_t>(pixels.height);
        b.anchor_x = static_cast<int32_t>(cx);
        b.anchor_y = static_cast<int32_t>(cy);
        const int32_t tw = b.tile_width(), th = b.tile_height();
        b.left = 0;
        b.top = 0;
        // The outer size is the content plus a border tile on both sides: content 200 with tiles
        // of 16 gives 232. Place comes last because size and anchor must be set by then.
        b.right = b.content_width + 2 * tw;
        b.bottom = b.content_height + ((b.flags & CBalloon::kCentredOnAnchor) ? 2 : 3) * th;
        b.Place();
    }
    if (backdrop_on) {
        // The half extent reaches 12 pixels past the content and is truncated, so the rectangle
        // stays symmetric about the centre. A width of 200 centred at 640 gives 528 to 752.
        const auto hw = static_cast<int32_t>(pixels.width * 0.5f + 12);
        const auto hh = static_cast<int32_t>(pixels.height * 0.5f + 12);
        const auto x = static_cast<int32_t>(cx), y = static_cast<int32_t>(cy);
        backdrop_rect[0] = x - hw;
        backdrop_rect[1] = y - hh;
        backdrop_rect[2] = x + hw;
        backdrop_rect[3] = y + hh;
    }
}

void balloon_box_t::draw(const draw::context_t& context) {
    const double a = std::min(alpha * context.alpha, 1.0);
    if (a <= 0 || !balloon) return;
    if (backdrop_on) {
        if (!backdrop) backdrop = std::make_unique<menu2::bokeh_t>();
        backdrop->Draw(backdrop_rect, static_cast<float>(a));
    }
    // Drawn here only: hidden again so that the frame's balloon pass skips it.
    balloon->flags &= ~CBalloon::kHidden;
    // Opacity goes into the top byte over white, leaving the balloon's colours unchanged: 0.5
    // gives 127, so the tint is 0x7FFFFFFF.
    balloon->tint = (static_cast<uint32_t>(a * 255) << 24) | 0xFFFFFFu;
    balloon->Draw();
    balloon->flags |= CBalloon::kHidden;
}

}  // namespace quenlow::widget
