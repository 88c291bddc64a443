/*
 * Loads one picture, lays its source rectangle out as a quad and draws it with vertices already in
 * screen space. Construction finds the texture and the local rectangle; prepare turns that
 * rectangle into screen corners once the layout counter has moved, and draw applies the context's
 * matrix, alpha and rounding, so prepare has to come first. The gauge has its own prepare, which
 * also cuts corners and texture coordinates by its value, and shares the same draw. Corners run
 * top left, top right, bottom right, bottom left.
 */
#include "menu/widget/image.h"

#include <cmath>

#include "graphics/d3d_app.h"
#include "graphics/d3d_texture.h"
#include "graphics/shared_values.h"
#include "menu/data/image_table.h"
#include "menu/draw_scopes.h"
#include "olib/file_ids.h"
#include "olib/float_utils.h"

namespace quenlow::widget {

namespace d3d = platform::d3d;

namespace detail {

template <class W>
image_box_t<W>::image_box_t(const imageinf_t* record, const d3d::Vector2& at, double a, float s) {
    this->position = at;
    this->scale = {s, s};
    this->alpha = a;
    // Draw takes positions from the corners and computes its own colour, so only u and v, filled
    // in by layout_image, matter here.
    for (auto& v : vertices) v = {0, 0, 0, 1.0f, 0xFFFFFFFFu, 0, 0};
    load_image(record);
}

template <class W>
image_box_t<W>::~image_box_t() = default;

// A null record or an unresolved path returns before layout_image, leaving the texture null and
// the texture coordinates at 0.
template <class W>
void image_box_t<W>::load_image(const imageinf_t* record) {
    if (!record) return;
    const image_picture_t picture = image_picture(*record);
    const char* path = GetDataPathA(g_data_file_table, picture.file_id, picture.name.c_str());
    if (!path) return;
    texture = std::make_shared<graphic::file_texture_t>(path);
    layout_image(*record);
}

template <class W>
void image_box_t<W>::layout_image(const imageinf_t& record) {
    ++this->layout_counter;
    if (!texture->loaded()) texture->load();
    const D3DTexture* t = texture->texture();
    const float pw = t ? static_cast<float>(t->image_width) : 0,
                ph = t ? static_cast<float>(t->image_height) : 0;
    const image_rect_t src = image_source_rect(record, pw, ph);
    const float ax = image_anchor_x(record), ay = image_anchor_y(record);
    // The source's size is kept and shifted by the anchor: an anchor x of -50 with a source 100
    // wide spans -50 to 50, centred on the position.
    local = {ax, ay, ax + (src.right - src.left), ay + (src.bottom - src.top)};
    // Coordinates over the padded texture.
    const float tw = t && t->width ? static_cast<float>(t->width) : 1,
                th = t && t->height ? static_cast<float>(t->height) : 1;
    // The divisor is the texture's size, not the image's: a source edge at 100 in a texture 128
    // wide gives 0.78125.
    const float ul = src.left / tw, ur = src.right / tw, vt = src.top / th, vb = src.bottom / th;
    vertices[0].u = ul, vertices[0].v = vt;
    vertices[1].u = ur, vertices[1].v = vt;
    vertices[2].u = ur, vertices[2].v = vb;
    vertices[3].u = ul, vertices[3].v = vb;
}

template <class W>
void image_box_t<W>::build_screen() {
    const auto& p = this->position;
    const auto& s = this->scale;
    screen = {local.left * s.x + p.x, local.top * s.y + p.y, local.right * s.x + p.x,
              local.bottom * s.y + p.y};
    corners[0] = {screen.left, screen.top, 0};
    corners[1] = {screen.right, screen.top, 0};
    corners[2] = {screen.right, screen.bottom, 0};
    corners[3] = {screen.left, screen.bottom, 0};
}

template <class W>
void image_box_t<W>::prepare(const draw::context_t&) {
    if (built_layout_.moved(this->layout_counter)) build_screen();
}

template <class W>
void image_box_t<W>::draw(const draw::context_t& context) {
    const uint32_t c = graphic::scale_alpha(context, this->color, this->alpha);
    if ((c >> 24) == 0) return;
    d3d::Device* device = D3DDevice();
    if (!device) return;
    std::unique_ptr<graphic::filter_scope_t> linear;
    if (this->scale.x != 1.0f || this->scale.y != 1.0f) linear = std::make_unique<graphic::filter_scope_t>(2);
    const bool identity = !context.matrix || context.matrix == draw::identity_matrix();
    graphic::flat_tex_vertex_t v[4];
    for (int i = 0; i < 4; ++i) {
        d3d::Vector3 p = corners[i];
        if (!identity) d3d::Vec3TransformCoord(&p, corners[i], *context.matrix);
        // Snapping follows the transform, since only then are the corners in final pixels, and
        // precedes the half-pixel offset, which it would otherwise disturb.
        if (this->round && context.point) {
            p.x = round_half_even_f(p.x);
            p.y = round_half_even_f(p.y);
        }
        v[i] = {p.x, p.y, p.z, 1.0f, c, vertices[i].u, vertices[i].v};
    }
    graphic::half_pixel_offset(v, 4);
    menu2::fvf_scope_t fvf(d3d::fvf::kXyzRhw | d3d::fvf::kDiffuse | d3d::fvf::Tex(1));
    menu2::texture_scope_t saved(nullptr);
    graphic::bind_texture(0, texture);
    device->DrawPrimitiveUP(d3d::Primitive::TriangleFan, 2, v, sizeof(graphic::flat_tex_vertex_t));
}

// The member definitions live in this source file, so a widget type used as W needs its
// instantiation here to link.
template class image_box_t<widget::image_box_t>;
template class image_box_t<widget::image_gauge_t>;

}  // namespace detail

image_box_t::image_box_t(int32_t image_id, const d3d::Vector2& at, double a, float s)
    : detail::image_box_t<image_box_t>(find_imageinf(image_id), at, a, s) {}

namespace {
// The record of an inline source lives as a temporary until the base is built.
const imageinf_t* record_address(const imageinf_t& record) {
    return &record;
}
}  // namespace

// The record's address holds only until the base constructor returns; the base reads it there and
// stores no pointer to it.
image_box_t::image_box_t(const image_file_t& file, const d3d::Vector2& at, double a, float s)
    : detail::image_box_t<image_box_t>(record_address(inline_imageinf(file.name)), at, a, s) {}

image_gauge_t::image_gauge_t(int32_t image_id, directional_t dir, const d3d::Vector2& at, float s, double a)
    : detail::image_box_t<image_gauge_t>(find_imageinf(image_id), at, a, s) {
    // prepare overwrites the vertices with cut coordinates, so the whole ones are kept here;
    // cutting an already cut set would shrink the picture further at each change.
    direction = dir;
    full_uv[0] = vertices[0].u;
    full_uv[1] = vertices[0].v;
    full_uv[2] = vertices[2].u;
    full_uv[3] = vertices[2].v;
}

void image_gauge_t::prepare(const draw::context_t&) {
    if (built_layout_.moved(layout_counter)) {
        // build_screen restores the uncut corners, so the content mark is reset to make the cut
        // below run again even for an unchanged value.
        build_screen();
        built_content_.reset();
    }
    if (!built_content_.moved(content_counter)) return;
    const double k = gauge_ratio(value, minimum, maximum);
    float L = screen.left, T = screen.top, R = screen.right, B = screen.bottom;
    float ul = full_uv[0], vt = full_uv[1], ur = full_uv[2], vb = full_uv[3];
    // The quad collapses onto its top left corner and covers nothing. From 1 upwards neither
    // branch runs and the picture stays whole.
    if (k <= 0) {
        R = L;
        B = T;
        ur = ul;
        vb = vt;
    } else if (k < 1) {
        // The named edge moves and its texture coordinate with it: the picture is cut.
        const auto f = static_cast<float>(k);
        // With L = 100, R = 300, u from 0 to 0.5 and k = 0.25, dir_right moves R to 150 and ur to
        // 0.125. dir_up holds the bottom edge: T = 100 and B = 200 give T = 175.
        switch (direction) {
            case dir_up:
                T = B + (T - B) * f, vt = vb + (vt - vb) * f;
                break;
            case dir_right:
                R = L + (R - L) * f, ur = ul + (ur - ul) * f;
                break;
            case dir_down:
                B = T + (B - T) * f, vb = vt + (vb - vt) * f;
                break;
            case dir_left:
                L = R + (L - R) * f, ul = ur + (ul - ur) * f;
                break;
        }
    }
    corners[0] = {L, T, 0};
    corners[1] = {R, T, 0};
    corners[2] = {R, B, 0};
    corners[3] = {L, B, 0};
    vertices[0].u = ul, vertices[0].v = vt;
    vertices[1].u = ur, vertices[1].v = vt;
    vertices[2].u = ur, vertices[2].v = vb;
    vertices[3].u = ul, vertices[3].v = vb;
}

}  // namespace quenlow::widget
