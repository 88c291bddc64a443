/*
 * Draws a menu window frame from a centre, two side edges, two horizontal edges and four corners,
 * sized by a table of sixteen integers that is read once and can be overridden per frame object.
 * The setters only mark the layout dirty when a value really changes; Draw then rebuilds the quads
 * before it uses them. Margins feeds both Layout and GetOuterRect, so the centre quad and the
 * reported outer box grow by the same amounts. The backdrop takes its area from the centre quad,
 * so it depends on Layout having run.
 */
#include "menu/frame_appearance.h"

#include <cmath>
#include <mutex>

#include "graphics/d3d_app.h"
#include "graphics/settings.h"
#include "menu/bokeh.h"
#include "menu/draw_scopes.h"
#include "menu/lock.h"
#include "olib/file.h"
#include "olib/file_ids.h"
#include "olib/float_utils.h"
#include "olib/log.h"

namespace menu2 {

namespace {

int32_t TruncToInt(float v) {
    return float_to_i32(v);
}

// A missing picture counts as 0 wide, so Margins can ask for a size without checking first.
float PictureWidth(const picture_t& p) {
    return p ? static_cast<float>(p->image_width) : 0.0f;
}
float PictureHeight(const picture_t& p) {
    return p ? static_cast<float>(p->image_height) : 0.0f;
}

}  // namespace

std::array<int32_t, 16> ReadMainFrameData() {
    std::array<int32_t, 16> values{};
    constexpr uint32_t kSize = 64;
    const char* path = GetDataPathA(g_data_file_table, 5, "mainFrame");
    uint32_t size = 0;
    local_block_t block = LoadFileToMemoryA(path, &size, 0);
    if (!block) return values;
    // The loop below reads exactly 64 bytes, so any other size has to leave here, with all values
    // still 0.
    if (size != kSize) {
        WriteLogLine("error: mainFrame size error. %d != %d \"%s\"", static_cast<int>(kSize),
                     static_cast<int>(size), path != nullptr ? path : "");
        return values;
    }
    for (size_t i = 0; i < 16; ++i) {
        const uint8_t* p = block.get() + i * 4;
        // The bytes are joined lowest first, whatever the host's byte order or the block's
        // alignment: 08 00 00 00 gives 8, FF FF FF FF gives -1.
        values[i] =
            static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                 (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
    }
    return values;
}

const std::array<int32_t, 16>& GetMainFrameData() {
    std::lock_guard lock(GetLock());
    detail::main_frame_t& data = detail::MainFrame();
    if (!data.loaded) {
        // Set before the read, so a failed read is kept as zeros too and the file is not tried
        // again on later calls.
        data.loaded = true;
        data.values = ReadMainFrameData();
    }
    return data.values;
}

detail::main_frame_t& detail::MainFrame() {
    static main_frame_t data;
    return data;
}

// ---- frame base ----------------------------------------------------------------------------------------

CFrameAppearance::CFrameAppearance() : piece_scale(quenlow::graphic::settings::screen_scale) {}

void CFrameAppearance::SetScale(float s) {
    if (piece_scale == s) return;
    piece_scale = s;
    dirty = 1;
}

void CFrameAppearance::SetAlpha(float a) {
    if (alpha == a) return;
    alpha = a;
    dirty = 1;
}

void CFrameAppearance::SetSize(const frame_size_t& s) {
    if (size == s) return;
    size = s;
    dirty = 1;
}

void CFrameAppearance::GetRect(const DrawParam& param, float out[4]) const {
    TransformBox(param, 0, 0, size.width, size.height, out);
}

// ---- the standard frame
// ------------------------------------------------------------------------------------

CStandardFrameAppearance::CStandardFrameAppearance() {
    centre.picture = GetFramePicture(0);
    vertical_edges.picture = GetFramePicture(1);
    horizontal_edges.picture = GetFramePicture(2);
    corners.picture = GetFramePicture(3);
}

CStandardFrameAppearance::~CStandardFrameAppearance() = default;

int32_t CStandardFrameAppearance::CornerX() {
    // The unset mark is the lowest int32, which leaves 0 usable as an override. A result of 0,
    // from either source, makes Margins and Layout fall back to half a picture's size.
    return corner_x != kNotSet ? corner_x : GetMainFrameData()[0];
}

int32_t CStandardFrameAppearance::CornerY() {
    return corner_y != kNotSet ? corner_y : GetMainFrameData()[1];
}

// Each margin is the corner extent less the inset, times the piece scale, with one pixel less at
// the left and top. Corner 16, inset 4 and scale 1 give 11 at the left and 12 at the right. An
// inset larger than the corner gives a negative margin, which pulls the outer box inside the
// content box.
void CStandardFrameAppearance::Margins(float out[4]) {
    const auto& data = GetMainFrameData();
    float cx = static_cast<float>(CornerX()), cy = static_cast<float>(CornerY());
    if (cx == 0)
        cx = corners.picture ? PictureWidth(corners.picture) / 2 : PictureWidth(vertical_edges.picture) / 2;
    if (cy == 0)
        cy = corners.picture ? PictureWidth(corners.picture) / 2 : PictureWidth(horizontal_edges.picture) / 2;
    const auto inset = [&](int32_t set, size_t index) {
        return static_cast<float>(set != kNotSet ? set : data[index]);
    };
    out[0] = (cx - inset(inset_left, 2)) * piece_scale - 1;
    out[1] = (cy - inset(inset_top, 3)) * piece_scale - 1;
    out[2] = (cx - inset(inset_right, 4)) * piece_scale;
    out[3] = (cy - inset(inset_bottom, 5)) * piece_scale;
}

void CStandardFrameAppearance::GetOuterRect(const DrawParam& param, float out[4]) {
    float m[4];
    Margins(m);
    TransformBox(param, -m[0], -m[1], size.width + m[2], size.height + m[3], out);
}

void CStandardFrameAppearance::Layout() {
    dirty = 0;
    const float W = std::round(size.width), H = std::round(size.height);
    const float scale = piece_scale;
    float m[4];
    Margins(m);
    // Layout runs again after every change, so the old quads are dropped before Add puts in new
    // ones.
    centre.count = vertical_edges.count = horizontal_edges.count = corners.count = 0;

    if (const picture_t& p = centre.picture) {
        const float w = W + m[0] + m[2], h = H + m[1] + m[3];
        if (w > 0 && h > 0) {
            const float x0 = static_cast<float>(TruncToInt(0.5f - m[0])),
                        y0 = static_cast<float>(TruncToInt(0.5f - m[1]));
            // The texture coordinates count repeats of the picture: 200 pixels at scale 1 over a
            // picture 64 wide end at 3.125. This tiles only under wrap addressing, which Draw
            // sets.
            centre.Add().Set(x0 - 0.5f, y0 - 0.5f, Snap(x0 + w), Snap(y0 + h), 0, 0,
                             w / (scale * PictureWidth(p)), h / (scale * PictureHeight(p)));
        }
    }
    if (const picture_t& p = vertical_edges.picture; p && H > 0) {
        const float ex = CornerX() ? static_cast<float>(CornerX()) : PictureWidth(p) / 2;
        const float t = ex * scale, f = ex / PictureWidth(p);
        // A is 0 for the left strip and 1 for the right. The left one spans -t to 0 and the right
        // one W to W + t, so both lie outside the content box. With a picture 32 wide and an
        // extent of 8, f is 0.25: the left strip samples 0 to 0.25 and the right one 0.75 to 1.
        for (int A = 0; A < 2; ++A) {
            const float ax = A ? W : 0;
            const float x0 = static_cast<float>(TruncToInt((A - 1) * t + ax + 0.5f));
            const float ay = static_cast<float>(TruncToInt(0.5f));
            const float u0 = (1 - f) * A;
            vertical_edges.Add().Set(x0 - 0.5f, ay + 0.5f, Snap(x0 + t), Snap(ay + H), u0, 0, u0 + f,
                                     H / PictureHeight(p));
        }
    }
    if (const picture_t& p = horizontal_edges.picture; p && W > 0) {
        const float ey = CornerY() ? static_cast<float>(CornerY()) : PictureHeight(p) / 2;
        const float t = ey * scale, f = ey / PictureHeight(p);
        // The same scheme turned on its side: B is 0 for the strip above the box and 1 for the one
        // below, taken from the top and bottom ends of the picture.
        for (int B = 0; B < 2; ++B) {
            const float ay = B ? H : 0;
            const float y0 = static_cast<float>(TruncToInt((B - 1) * t + ay + 0.5f));
            const float ax = static_cast<float>(TruncToInt(0.5f));
            const float v0 = (1 - f) * B;
            horizontal_edges.Add().Set(ax + 0.5f, y0 - 0.5f, Snap(ax + W), Snap(y0 + t), 0, v0,
                                       W / PictureWidth(p), v0 + f);
        }
    }
    if (const picture_t& p = corners.picture) {
        const float kx = CornerX() ? static_cast<float>(CornerX()) : PictureWidth(p) / 2;
        const float ky = CornerY() ? static_cast<float>(CornerY()) : PictureHeight(p) / 2;
        const float sx = kx * scale, sy = ky * scale, fx = kx / PictureWidth(p), fy = ky / PictureHeight(p);
        const int order[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (const auto& ab : order) {
            const int A = ab[0], B = ab[1];
            // With W 100 and sx 8 the value before conversion is -7.5 for a left corner and 100.5
            // for a right one, so corners meet the box at its edges.
            const float x0 = static_cast<float>(TruncToInt((A - 1) * sx + (A ? W : 0) + 0.5f));
            const float y0 = static_cast<float>(TruncToInt((B - 1) * sy + (B ? H : 0) + 0.5f));
            const float u0 = (1 - fx) * A, v0 = (1 - fy) * B;
            corners.Add().Set(x0 - 0.5f, y0 - 0.5f, Snap(x0 + sx), Snap(y0 + sy), u0, v0, u0 + fx, v0 + fy);
        }
    }
}

void CStandardFrameAppearance::Draw(const DrawParam& in) {
    // Must come first: the backdrop box and the batches below read the quads that Layout makes.
    if (dirty) Layout();
    sampler_scope_t address_u(d3d::ss::kAddressU, d3d::address::kWrap);
    sampler_scope_t address_v(d3d::ss::kAddressV, d3d::address::kWrap);
    fvf_scope_t fvf(kTexVertexFormat);
    DrawParam param = in;
    // The frame's own alpha multiplies the caller's on a local copy, so 0.5 on 0.5 draws at 0.25
    // and the caller's parameter stays as it was.
    if (alpha != 1.0f) param.alpha = in.alpha * alpha;
    // Point sampling is kept for a combined scale of exactly 1, where texels and pixels match in
    // size; a scale of 2 with pieces at 0.5 also qualifies.
    const uint32_t filter = param.scale * piece_scale != 1.0f ? d3d::filter::kLinear : d3d::filter::kPoint;

    if (blurred_backdrop && !no_blur) {
        int32_t box[4] = {0, 0, 0, 0};
        if (centre.count > 0 && param.alpha > 0) {
            // Works on a copy, because the laid-out quad is used again for later draws and must
            // stay untransformed.
            quad_t q = centre.quads[0];
            q.Transform(param.Matrix(), param.IsIdentity(), 0);
            float lo_x = q.vertices[0].x, lo_y = q.vertices[0].y, hi_x = lo_x, hi_y = lo_y;
            for (const tex_vertex_t& v : q.vertices) {
                lo_x = std::min(lo_x, v.x);
                lo_y = std::min(lo_y, v.y);
                hi_x = std::max(hi_x, v.x);
                hi_y = std::max(hi_y, v.y);
            }
            // Rounds outwards so that partly covered pixels are included: 10.3 to 50.2 becomes 10
            // to 51.
            box[0] = float_to_i32(std::floor(lo_x));
            box[1] = float_to_i32(std::floor(lo_y));
            box[2] = float_to_i32(std::ceil(hi_x));
            box[3] = float_to_i32(std::ceil(hi_y));
        }
        if (!blur) blur = std::make_shared<bokeh_t>();
        blur->Draw(box, param.alpha);
    }
    centre.Draw(param, param.alpha);
    // Opened after the centre is drawn, so this filter choice takes effect from the edges on.
    filter_scope_t filters(filter);
    vertical_edges.Draw(param, param.alpha);
    horizontal_edges.Draw(param, param.alpha);
    corners.Draw(param, param.alpha);
}

}  // namespace menu2
