/*
 * Draws a line of text at whole-pixel positions, with an optional shadow or outline behind it, and
 * measures text in design units. The widget takes its face from a cache shared by the live text
 * widgets, keyed by pixel height, face and style. The prepare pass derives the height from the
 * current matrix, fetches the font and turns the measured text and alignment into a pixel offset;
 * the draw pass adds that offset to the transformed position. Because fonts are shared, flags,
 * default colour and icon sheet are borrowed for one call and put back afterwards.
 */
#include "menu/widget/font_text.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "graphics/d3d_font.h"
#include "graphics/font_icons.h"
#include "graphics/settings.h"
#include "menu/data/image_table.h"
#include "menu/draw/font_calls.h"
#include "menu/draw/helpers.h"
#include "menu/draw_scopes.h"
#include "menu/widget/text_width.h"
#include "olib/file_ids.h"
#include "olib/float_utils.h"
#include "platform/os/c_numbers.h"

namespace quenlow::widget {

namespace d3d = platform::d3d;

namespace {

// A set of edge samples: offsets at a 24-pixel font, and the alpha factor.
struct edge_set_t {
    std::vector<FontOffset> samples;
    float factor = 1;
    double exponent = 1;
    // The offsets scaled for the two most recent size keys.
    struct scaled_t {
        // A key of -1 marks an empty slot: keys come from absolute font heights, so they are never
        // negative.
        int32_t key = -1;
        std::vector<FontOffset> offsets;
    } recent[2];
};

// The more samples overlap, the higher the exponent, so the edge of translucent text fades faster
// than the text itself: 5 samples give about 1.5, 16 give exactly 2.
edge_set_t make_set(std::vector<FontOffset> samples, float factor) {
    edge_set_t s;
    s.exponent = std::pow(static_cast<double>(samples.size()), 0.25);
    s.samples = std::move(samples);
    s.factor = factor;
    return s;
}

const std::vector<FontOffset>& small_outline() {
    static const std::vector<FontOffset> set = {
        {0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-0.71f, -0.71f}, {0.71f, -0.71f}, {-0.71f, 0.71f}, {0.71f, 0.71f}};
    return set;
}

// Rings of samples from radius 5/3 out to 4, about 75° apart on the first ring.
std::vector<FontOffset> ring_samples() {
    std::vector<FontOffset> out;
    // rho is the ring's radius and sigma the arc length between neighbours on it. Both grow per
    // ring, so the outer rings are sparser for their length: the four rings get 8, 10, 12 and 13
    // samples, 43 in all. The first count is 10.472 / 1.309 = 8.
    double rho = 5.0 / 3.0, sigma = 1.3089970;
    const double two_pi = 6.283185307179586;
    while (rho <= 4.0) {
        const int n = static_cast<int>(round_half_even_f(static_cast<float>(two_pi * rho / sigma)));
        const double beta = two_pi / n;
        for (int k = 0; k < n; ++k) {
            // Starting half a step back places the samples evenly to both sides of angle 0.
            const double theta = -beta / 2 + k * beta;
            out.push_back(
                {static_cast<float>(rho * std::cos(theta)), static_cast<float>(rho * std::sin(theta))});
        }
        rho += 2.0 / 3.0;
        sigma *= 1.1;
    }
    return out;
}

// The set for a mode and a font height, or null for no edge.
edge_set_t* edge_set(int32_t mode, float height) {
    const bool large = height >= 25;
    static edge_set_t shadow = make_set(
        {{-0.75f, -0.75f}, {0.9f, 0.45f}, {0.45f, 0.9f}, {0.9f, 0.9f}, {1.5f, 1.5f}}, 1.0f / std::sqrt(5.0f));
    static edge_set_t outline_small = make_set(small_outline(), 1.5f / std::sqrt(8.0f));
    static edge_set_t outline_large = make_set({{-0.92f, -0.38f},
                                                {0.92f, -0.38f},
                                                {-0.92f, 0.38f},
                                                {0.92f, 0.38f},
                                                {-0.38f, -0.92f},
                                                {0.38f, -0.92f},
                                                {-0.38f, 0.92f},
                                                {0.38f, 0.92f}},
                                               1.0f / std::sqrt(8.0f));
    static edge_set_t thick_small = [] {
        std::vector<FontOffset> s = small_outline();
        const std::vector<FontOffset> more = {{-1.61f, -0.665f}, {1.61f, -0.665f},  {-1.61f, 0.665f},
                                              {1.61f, 0.665f},   {-0.665f, -1.61f}, {0.665f, -1.61f},
                                              {-0.665f, 1.61f},  {0.665f, 1.61f}};
        s.insert(s.end(), more.begin(), more.end());
        return make_set(s, 1.5f / 4.0f);
    }();
    static edge_set_t rings = [] {
        std::vector<FontOffset> s = ring_samples();
        const float f = 1.0f / std::sqrt(static_cast<float>(s.size()));
        return make_set(std::move(s), f);
    }();
    switch (mode) {
        case 1:
            return &shadow;
        case 2:
            return large ? &outline_large : &outline_small;
        case 3:
            return large ? &rings : &thick_small;
        default:
            return nullptr;
    }
}

// Returns the samples scaled for a font height. The reference points into the set's cache, so use
// it before asking the same set for another height: a miss shifts slot 0 to slot 1 and refills
// slot 0.
const std::vector<FontOffset>& scaled_samples(edge_set_t& set, float height) {
    const float h = height == 0 ? 1.0f : height;
    const auto key = static_cast<int32_t>(round_half_even_f(h / 24.0f * 20.0f));
    for (auto& r : set.recent)
        if (r.key == key) return r.offsets;
    // Small fonts get a proportionally wider edge, and the factor never drops below 1. Height 16
    // gives 2 (3 before clamping), 22 gives 1.5, 24 gives 1; at 48 the key is 40 and the second
    // term takes over with 2.
    const float scale =
        std::max(std::clamp(2.0f - (h - 20.0f) * 0.25f, 1.0f, 2.0f), static_cast<float>(key) / 20.0f);
    set.recent[1] = std::move(set.recent[0]);
    set.recent[0].key = key;
    // The vector was just moved from, so its contents are unspecified until cleared.
    set.recent[0].offsets.clear();
    for (const FontOffset& o : set.samples) set.recent[0].offsets.push_back({o.x * scale, o.y * scale});
    return set.recent[0].offsets;
}

// lfHeight may be negative in GDI, hence the absolute value. A missing font gives 0, which no
// requested height equals, since those are at least 1.
float font_height(const D3DFont* font) {
    return font && font->shared ? static_cast<float>(std::abs(font->shared->desc.lf.lfHeight)) : 0.0f;
}

void draw_font(D3DFont* font, int32_t x, int32_t y, const std::vector<FontOffset>& offsets,
               const std::string& text) {
    font->Draw(x, y, offsets.data(), static_cast<uint32_t>(offsets.size()), text.data(),
               text.data() + text.size());
}

}  // namespace

// Draws the edge first so that the text lies over it. The edge's opacity follows the alpha of the
// text colour; the alpha of edge_color only switches the edge on or off. Nothing is drawn for
// empty text, a fully transparent colour or a null font.
void draw_text_with_edge(int32_t x, D3DFont* font, int32_t y, uint32_t color, int32_t edge_mode,
                         uint32_t edge_color, uint32_t flags, const std::string& text) {
    if (text.empty() || (color >> 24) == 0 || !font) return;
    const uint32_t saved_flags = font->drawFlags, saved_color = font->defaultColor;
    const float H = font_height(font);
    if (edge_mode != 0 && (edge_color >> 24) != 0)
        if (edge_set_t* set = edge_set(edge_mode, H)) {
            const uint32_t A = color >> 24;
            const double k = A >= 255 ? 1.0 : std::pow(A / 255.0, set->exponent);
            // With the shadow set, opaque text gives 255 * 0.447 = 114. At alpha 128 the power
            // term is about 0.357, so the edge gets 128 * 0.357 * 0.447 = 20. An edge that comes
            // out at 0 is skipped.
            const int32_t e = std::clamp(float_to_i32(A * k * set->factor), 0, 255);
            if (e >= 1) {
                font->drawFlags = (flags & ~7u) | 0x300u;
                font->defaultColor = (static_cast<uint32_t>(e) << 24) | (edge_color & 0xFFFFFFu);
                font->pendingColor = 0;
                draw_font(font, x, y, scaled_samples(*set, H), text);
            }
        }
    font->drawFlags = flags & ~7u;
    font->defaultColor = color;
    font->pendingColor = 0;
    graphic::draw_font_text(font, x, y, text);
    font->drawFlags = saved_flags;
    font->defaultColor = saved_color;
}

// Gives null when the image has no record or its file has no path. The record's source width is
// passed on to the sheet.
std::shared_ptr<D3DFont_UserIcon> make_icon_sheet(int32_t image_id) {
    const imageinf_t* record = find_imageinf(image_id);
    if (!record) return nullptr;
    const std::string name(record->picture_name());
    const char* path = GetDataPathA(g_data_file_table, 18, name.c_str());
    if (!path) return nullptr;
    return std::make_shared<D3DFont_UserIcon>(
        path, static_cast<int32_t>(record->source_right() - record->source_left()));
}

// The weak pointer lets the cache die with its last holder; the next call then starts a new, empty
// one.
std::shared_ptr<font_text_t::data_t> font_text_t::data_t::acquire() {
    static std::weak_ptr<data_t> live;
    if (auto d = live.lock()) return d;
    auto d = std::make_shared<data_t>();
    d->matrix = draw::identity_matrix();
    live = d;
    return d;
}

// The fields are set directly, without bumping counters, because nothing has been built yet.
// Alignment starts centred both ways, unlike the mix-in's default of -1.
font_text_t::font_text_t(int32_t text_size, const d3d::Vector2& at, uint32_t c, double a)
    : data(data_t::acquire()), size(text_size) {
    position = at;
    color = c;
    alpha = a;
    horizontal = 0;
    vertical = 0;
}

font_text_t::~font_text_t() = default;

font_text_t* font_text_t::set_text(std::string t) {
    if (t != text) {
        text = std::move(t);
        ++content_counter;
    }
    return this;
}

namespace {

// The shared font of a pixel height, face and style, made when none is alive.
std::shared_ptr<D3DFont> shared_font(font_text_t::data_t& d, uint32_t height, int32_t face, bool style) {
    // The slot holds the font weakly, so the caller must keep the returned pointer for as long as
    // it uses the font.
    std::weak_ptr<D3DFont>& slot = d.fonts[height][face][style ? 1 : 0];
    std::shared_ptr<D3DFont> found = slot.lock();
    if (found) return found;
    FontSpec spec;
    spec.size = static_cast<int32_t>(height);
    spec.face = face == 1 ? 1 : face == 2 ? 3 : 2;
    spec.first_switch = style ? 1 : 0;
    spec.second_switch = 1;
    spec.cells = graphic::settings::screen_scale < 1.35f ? 512 : 1024;
    spec.parameter = NAN;
    found = D3DFont::CreateShared(spec);
    slot = found;
    return found;
}

}  // namespace

namespace {

// The shared face a text of design size `size` is drawn with at `scale` (with the
// cache that holds it).
struct scaled_font_t {
    std::shared_ptr<font_text_t::data_t> data;
    std::shared_ptr<D3DFont> font;
};
// Rounds to a whole pixel height of at least 1, as the widget does, but takes the scale directly
// instead of from a matrix and always uses face 0 without style. Size 24 at scale 1.5 gives a
// 36-pixel font.
scaled_font_t scaled_font(int32_t size, double scale) {
    auto h = static_cast<uint32_t>(
        std::fabs(round_half_even_f(static_cast<float>(scale) * static_cast<float>(size))));
    if (h == 0) h = 1;
    scaled_font_t out{font_text_t::data_t::acquire(), nullptr};
    out.font = shared_font(*out.data, h, 0, false);
    return out;
}

}  // namespace

// Measures with the font of the final pixel height and divides back by the scale, so the result
// includes the effect of rounding that height. The negated comparison also turns away a NaN scale.
float font_text_width(int32_t size, double scale, uint32_t flags, const std::string& text) {
    if (text.empty() || !(scale > 0.0)) return 0.0f;
    const scaled_font_t f = scaled_font(size, scale);
    if (!f.font) return 0.0f;
    return static_cast<float>(graphic::measure_font_text(f.font.get(), flags & ~7u, text).width / scale);
}

// The font's own draw shift, converted to design units in the same way as the width.
float font_text_shift(int32_t size, double scale) {
    if (!(scale > 0.0)) return 0.0f;
    const scaled_font_t f = scaled_font(size, scale);
    if (!f.font) return 0.0f;
    return static_cast<float>(f.font->DrawShift() / scale);
}

void font_text_t::prepare(const draw::context_t& context) {
    data_t& d = *data;
    const draw::matrix_ptr& m = context.matrix ? context.matrix : draw::identity_matrix();
    const bool same =
        m == d.matrix || (m && d.matrix && std::equal(&m->m[0][0], &m->m[0][0] + 16, &d.matrix->m[0][0]));
    // The last matrix and its factor sit in the shared data, so widgets under an equal matrix
    // decompose it only once.
    if (!same || transform_dirty) {
        d.matrix = m;
        // Stays 1 if the matrix cannot be decomposed.
        d.vertical_factor = 1.0f;
        transform_dirty = false;
        d3d::Vector3 s, t;
        d3d::Quaternion q;
        if (d3d::MatrixDecompose(&s, &q, &t, *m)) {
            const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
            if (len > 0 && !(q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1)) {
                q = {q.x / len, q.y / len, q.z / len, q.w / len};
                // The scale vector seen through the inverse rotation.
                d3d::Matrix r;
                d3d::MatrixRotationQuaternion(&r, {-q.x, -q.y, -q.z, q.w});
                d3d::Vector3 v;
                d3d::Vec3TransformCoord(&v, s, r);
                // This may be negative, which is why the height below takes the absolute value. A
                // quarter turn with scale (2, 1) gives a factor of 2 in size, so a 20-pixel text
                // gets a 40-pixel font.
                d.vertical_factor = v.y;
            } else {
                d.vertical_factor = s.y;
            }
        }
    }
    auto h =
        static_cast<uint32_t>(std::fabs(round_half_even_f(d.vertical_factor * static_cast<float>(size))));
    if (h == 0) h = 1;
    if (!font || static_cast<uint32_t>(font_height(font.get())) != h) {
        font = shared_font(d, h, face, style);
        // A new font has other glyph sizes, so the offsets must be rebuilt even though no counter
        // moved.
        built_layout_.reset();
    }
    // Both counters are recorded before the test; joining the calls with a short-circuiting "or"
    // would leave the second one stale and cause another rebuild.
    const bool layout = built_layout_.moved(layout_counter);
    const bool content = built_content_.moved(content_counter);
    if (!layout && !content) return;
    offset_x = offset_y = 0;
    if (!font) return;
    int32_t w = 0, hm = 0;
    {
        // The sheet is lent to the shared font so that measuring sees the same icons as drawing.
        std::shared_ptr<D3DFont_UserIcon> saved_sheet = font->iconSheet;
        font->iconSheet = icon_sheet;
        const graphic::text_extent_t extent = graphic::measure_font_text(font.get(), text_flags & ~7u, text);
        w = extent.width;
        hm = extent.height;
        font->iconSheet = std::move(saved_sheet);
    }
    if (horizontal == 0)
        offset_x -= static_cast<float>(w) * 0.5f;
    else if (horizontal != -1)
        offset_x -= static_cast<float>(w);
    // For a font height and measured height of 24 and no draw shift, the offsets are -6 for -1,
    // -12.75 for 0 (rounded to -13), -18 for 1 and -24 for the bottom case, where the second term
    // wins over -21.
    const float H = font_height(font.get()), m625 = static_cast<float>(hm) * 0.625f;
    if (vertical == -1)
        offset_y = -H / 4;
    else if (vertical == 0)
        offset_y = -(H / 4 + m625 * 0.45f);
    else if (vertical == 1)
        offset_y = -(m625 * 0.8f + H / 4);
    else
        // Bottom: never so low that the line's cell, moved down by the font's own shift
        // when drawn, passes the position; a face with larger glyphs in its cell than
        // the one these offsets were made for would be cut there.
        offset_y = std::min(-(m625 + H / 4), -static_cast<float>(hm + font->DrawShift()));
    offset_x = round_half_even_f(offset_x);
    offset_y = round_half_even_f(offset_y);
}

void font_text_t::draw(const draw::context_t& context) {
    // Catches properties changed after the prepare pass, so stale offsets are not drawn. Colour
    // needs no such check because it is read afresh below.
    if (transform_dirty || built_layout_.value != layout_counter || built_content_.value != content_counter)
        prepare(context);
    const uint32_t c = graphic::scale_alpha(context, color, alpha);
    if ((c >> 24) == 0 || !font) return;
    menu2::fvf_scope_t fvf;
    menu2::texture_scope_t texture;
    std::shared_ptr<D3DFont_UserIcon> saved_sheet = font->iconSheet;
    font->iconSheet = icon_sheet;
    // Only the position goes through the transform. The offsets are already in final pixels, as
    // the font was made at its final height, and must not be scaled again.
    const d3d::Vector2 p = graphic::transform_point(context, position);
    const auto x = static_cast<int32_t>(round_half_even_f(p.x + offset_x));
    const auto y = static_cast<int32_t>(round_half_even_f(p.y + offset_y));
    draw_text_with_edge(x, font.get(), y, c, edge_mode, edge_color, text_flags, text);
    // draw_text_with_edge restores the flags and default colour but not the sheet, so that is put
    // back here for the font's other users.
    font->iconSheet = std::move(saved_sheet);
}

}  // namespace quenlow::widget
