/*
 * Works out the geometry of a scroll bar and of a pulsing cursor bar, and draws both. The scroll
 * bar is computed as if vertical; a cached matrix turns it for the horizontal case, both for its
 * quads and for its hit rectangles. Hit tests compute their rectangle afresh from value, page and
 * length, while drawing uses the quads of the last layout, so a change of those fields needs the
 * dirty flag set to become visible. The cursor takes its pulse from a timer moved by Advance and
 * started again by Reset.
 */
#include "menu/bar_appearances.h"

#include <algorithm>
#include <cmath>

#include "graphics/d3d_app.h"
#include "menu/draw_scopes.h"
#include "menu/pixel_rounding.h"
#include "olib/float_utils.h"

namespace menu2 {

namespace {

constexpr float kHalfPi = 1.57079632679489661923f;

// The right and bottom edges are outside, so a point on the border of two adjoining areas belongs
// to just one.
bool Inside(const d3d::Vector2& p, const float r[4]) {
    return p.x >= r[0] && p.y >= r[1] && p.x < r[2] && p.y < r[3];
}

}  // namespace

// ---- scroll bar -------------------------------------------------------------------------------------------

bool CScrollBarAppearance::HitThumb(const d3d::Vector2& p, const DrawParam& param) {
    float r[4];
    GetThumbRect(param, r);
    return Inside(p, r);
}
bool CScrollBarAppearance::HitBar(const d3d::Vector2& p, const DrawParam& param) {
    float r[4];
    GetBarRect(param, r);
    return Inside(p, r);
}
bool CScrollBarAppearance::HitBeforeThumb(const d3d::Vector2& p, const DrawParam& param) {
    float r[4];
    GetBeforeThumbRect(param, r);
    return Inside(p, r);
}
bool CScrollBarAppearance::HitAfterThumb(const d3d::Vector2& p, const DrawParam& param) {
    float r[4];
    GetAfterThumbRect(param, r);
    return Inside(p, r);
}

CStandardScrollBarAppearance::CStandardScrollBarAppearance(int32_t o, float len, int32_t x, int32_t y,
                                                           const float anchors[4])
    : orientation(o), length(len), position_x(x), position_y(y) {
    anchor_left = anchors[0];
    anchor_top = anchors[1];
    anchor_right = anchors[2];
    anchor_bottom = anchors[3];
    value = std::clamp(value, minimum, maximum);
    quads.picture = GetFramePicture(4);
}

float CStandardScrollBarAppearance::PictureWidth() const {
    // The fallback of 16 keeps the hit areas a usable size when the picture couldn't be loaded.
    return quads.picture ? static_cast<float>(quads.picture->image_width) : 16.0f;
}

float CStandardScrollBarAppearance::PictureHeight() const {
    return quads.picture ? static_cast<float>(quads.picture->image_height) : 16.0f;
}

float CStandardScrollBarAppearance::ThumbOffset() const {
    // The owner keeps minimum and maximum apart.
    return static_cast<float>(value - minimum) * (length - length * page) /
           static_cast<float>(maximum - minimum);
}

// Cached until matrix_dirty is set, so changing the orientation after the first use needs that
// flag too.
const d3d::Matrix& CStandardScrollBarAppearance::Orientation() {
    // The quarter turn maps (0, 10) to (10, 0), so distance down the bar becomes distance to the
    // right.
    if (matrix_dirty) {
        if (orientation == 1)
            d3d::MatrixRotationZ(&orientation_matrix_, -kHalfPi);
        else
            d3d::MatrixIdentity(&orientation_matrix_);
        matrix_dirty = 0;
    }
    return orientation_matrix_;
}

void CStandardScrollBarAppearance::Strip(const DrawParam& param, float top, float bottom, float out[4]) {
    const float hw = PictureWidth() / 2;
    d3d::Matrix m;
    // The bar is turned first, then scaled and moved by the parameter.
    d3d::MatrixMultiply(&m, Orientation(), param.Matrix());
    d3d::Vector3 a{-hw * anchor_left, top, 0}, b{hw * anchor_right, bottom, 0};
    d3d::Vec3TransformCoord(&a, a, m);
    d3d::Vec3TransformCoord(&b, b, m);
    // The turn can swap which corner is smaller: (-8, 0) and (8, 200) become (0, 8) and (200, -8),
    // and sorting gives the box 0, -8, 200, 8.
    out[0] = std::min(a.x, b.x);
    out[1] = std::min(a.y, b.y);
    out[2] = std::max(a.x, b.x);
    out[3] = std::max(a.y, b.y);
}

void CStandardScrollBarAppearance::GetThumbRect(const DrawParam& param, float out[4]) {
    const float hh = PictureHeight() / 2, o = ThumbOffset();
    Strip(param, o - hh * anchor_top, o + ThumbLength() + hh * anchor_bottom, out);
}

void CStandardScrollBarAppearance::GetBarRect(const DrawParam& param, float out[4]) {
    const float hh = PictureHeight() / 2;
    Strip(param, -hh * anchor_top, length + hh * anchor_bottom, out);
}

void CStandardScrollBarAppearance::GetBeforeThumbRect(const DrawParam& param, float out[4]) {
    const float hh = PictureHeight() / 2;
    // Ends where the thumb rectangle begins, just as the area after the thumb starts where it
    // ends. The three together cover the bar rectangle without gap or overlap.
    Strip(param, -hh * anchor_top, ThumbOffset() - hh * anchor_top, out);
}

void CStandardScrollBarAppearance::GetAfterThumbRect(const DrawParam& param, float out[4]) {
    const float hh = PictureHeight() / 2;
    Strip(param, ThumbOffset() + ThumbLength() + hh * anchor_bottom, length + hh * anchor_bottom, out);
}

void CStandardScrollBarAppearance::Layout() {
    dirty = 0;
    // The batch has room for three quads and Add doesn't check, so the count must return to zero
    // before each layout.
    quads.count = 0;
    if (!quads.picture || !quads.picture->texture) return;
    const float PW = PictureWidth(), PH = PictureHeight();
    // The drawn strip is half the picture wide, so a quarter to the left centres it on the
    // position.
    const float x0 = static_cast<float>(position_x) - Trunc(PW / 4);
    const float o = ThumbOffset(), tl = ThumbLength();
    const auto add = [&](float y_offset, float width, float height, float ou, float ov, float su, float sv) {
        const float left = Trunc(x0 + 0.5f), top = Trunc(static_cast<float>(position_y) + y_offset + 0.5f);
        quads.Add().Set(left - 0.5f, top - 0.5f, Snap(left + width), Snap(top + height), ou, ov, ou + su,
                        ov + sv);
    };
    float t = 0;
    // A thumb that rounds to no pixels gets no middle piece; its two end caps then meet.
    if (tl > 0 && Trunc(tl + 0.5f) > 0) {
        t = Trunc(tl + 0.5f);
        // The middle shows one texel per pixel up to a limit and is stretched beyond it. With a
        // picture 64 high the limit is 29 texels: a 10 pixel thumb shows 10, a 100 pixel thumb
        // stretches 29.
        add(o, PW / 2, t, 0.5f, 1 / PH, 0.5f, std::min(Trunc(PH / 2 - 2.5f) / PH, t / PH) + 1 / PH);
    }
    add(o - PH / 4, PW / 2, PH / 4, 0, 0, 0.5f, 0.25f);
    add(o + t, PW / 2, PH / 4, 0, 0.25f, 0.5f, 0.25f);
    const d3d::Matrix& m = Orientation();
    // Turning the corners alone is enough, since drawing the batch rebuilds the vertex positions
    // from them.
    if (orientation == 1)
        for (size_t i = 0; i < quads.count; ++i)
            for (d3d::Vector3& p : quads.quads[i].positions) d3d::Vec3TransformCoord(&p, p, m);
}

void CStandardScrollBarAppearance::Draw(const DrawParam& param) {
    if (dirty) Layout();
    quads.Draw(param, param.alpha);
}

// ---- cursor bar
// ---------------------------------------------------------------------------------------------

CStandardCursorAppearance::CStandardCursorAppearance() {
    Reset();
}

void CStandardCursorAppearance::Layout() {
    dirty = 0;
    // Width 100 gives a right edge of 99.5, so with the left edge at -0.5 the bar covers pixels 0
    // to 99.
    const float r = Trunc(size.width + 0.5f) - 0.5f, b = Trunc(size.height + 0.5f) - 0.5f;
    positions[0] = {-0.5f, -0.5f, 0};
    positions[1] = {r, -0.5f, 0};
    positions[2] = {r, b, 0};
    positions[3] = {-0.5f, b, 0};
}

void CStandardCursorAppearance::Reset() {
    // The cosine is 1 at zero, so the pulse starts again at full strength.
    timer = 0;
    for (uint32_t& c : corner_colours) c = StateColour();
}

void CStandardCursorAppearance::Draw(const DrawParam& param) {
    const uint32_t colour = StateColour();
    const uint32_t A = colour >> 24;
    // States whose colour has zero alpha, as 1 and 2 have by default, draw nothing.
    if (param.alpha <= 0 || A == 0) return;
    if (dirty) Layout();
    // A steady cursor keeps the colours stored by the last Reset, so a change of state shows only
    // after another Reset.
    if (!steady) {
        // The absolute cosine fades to nothing at a timer of about 0.785 and is back at the
        // state's full alpha at about 1.571.
        const double pulse = static_cast<double>(A) / 255.0 * std::fabs(std::cos(2.0 * timer)) * 255.0 + 0.5;
        const auto a = static_cast<uint32_t>(std::clamp(float_to_i32(pulse), 0, 255));
        for (uint32_t& c : corner_colours) c = (a << 24) | (colour & 0x00FFFFFFu);
    }
    if ((corner_colours[0] >> 24) == 0) return;
    d3d::Device* device = D3DDevice();
    if (!device) return;
    // The member order has to match the vertex format set below: position, rhw and colour, with no
    // texture coordinates.
    struct vertex_t {
        float x, y, z, rhw;
        uint32_t colour;
    } v[4];
    for (int i = 0; i < 4; ++i) {
        d3d::Vector3 p = positions[i];
        if (!param.IsIdentity()) d3d::Vec3TransformCoord(&p, p, param.Matrix());
        v[i] = {p.x, p.y, p.z, 1.0f, ScaleAlpha(corner_colours[i], param.alpha)};
    }
    // Only the destination factor is set here; the source factor and the blend switch are whatever
    // the device already has.
    rs_scope_t blend(d3d::rs::kDestBlend, dest_blend);
    fvf_scope_t fvf(0x44);
    texture_scope_t texture(nullptr);
    device->DrawPrimitiveUP(d3d::Primitive::TriangleFan, 2, v, sizeof(vertex_t));
}

}  // namespace menu2
