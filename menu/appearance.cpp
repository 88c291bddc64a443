/*
 * Loads menu pictures, turns float layouts into half-pixel-snapped textured quads and draws them
 * through Direct3D. Setting an image or a position only marks an image appearance dirty; its next
 * draw runs the layout, copies the stored quad, moves the copy with the draw parameter's matrix
 * and submits it. Vertices are already in screen space, so that matrix is applied on the CPU. The
 * frame pictures sit in one table shared by their users and guarded by the menu lock, while
 * loading a file also takes the graphics lock inside it.
 */
#include "menu/appearance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#include "graphics/d3d_app.h"
#include "graphics/render_scopes.h"
#include "menu/draw_scopes.h"
#include "menu/lock.h"
#include "olib/file_ids.h"
#include "olib/float_utils.h"

namespace menu2 {

// ---- pictures ----------------------------------------------------------------------------------

namespace {

struct frame_entry_t {
    const char* name;
    picture_t picture;
};

std::array<frame_entry_t, 6>& FrameTable() {
    static std::array<frame_entry_t, 6> table = {{{"frame0", nullptr},
                                                  {"frame1", nullptr},
                                                  {"frame2", nullptr},
                                                  {"frame3", nullptr},
                                                  {"frame4", nullptr},
                                                  {"frame5", nullptr}}};
    return table;
}

bool IsAbsolute(const char* name) {
    return name[0] == '/' || name[0] == '\\' || (name[0] && name[1] == ':');
}

}  // namespace

picture_t LoadMenuPicture(const char* name) {
    if (!name || !*name) return nullptr;
    const std::string path = IsAbsolute(name) ? std::string(name) : GetDataPathA(g_data_file_table, 18, name);
    D3DTexture* t = nullptr;
    {
        // The divisor scope is declared after the lock, so it ends first, while the lock is still
        // held.
        std::lock_guard lock(GraphicsLock());
        texture_divisor_scope_t divisor;
        D3DTexture::NewFromFile(path.c_str(), 0, 0, d3d::Format::Unknown, d3d::Pool::Managed, &t);
    }
    if (!t) return nullptr;
    // A loaded object without a texture counts as a failure, and its reference must be given back
    // here because no shared holder exists yet.
    if (!t->texture) {
        t->Release();
        return nullptr;
    }
    return picture_t(t, [](D3DTexture* p) { p->Release(); });
}

picture_t GetFramePicture(int index) {
    if (index < 0 || index >= 6) return nullptr;
    std::lock_guard lock(GetLock());
    frame_entry_t& e = FrameTable()[static_cast<size_t>(index)];
    // A failed load leaves the entry empty, so the next call tries the file again. The menu lock
    // is held across the load, which makes the order menu lock first, graphics lock second.
    if (!e.picture) e.picture = LoadMenuPicture(e.name);
    return e.picture;
}

// Only the table's own references go; a picture still held by an appearance lives until that
// holder lets go.
void ReleaseFramePictures() {
    std::lock_guard lock(GetLock());
    for (frame_entry_t& e : FrameTable()) e.picture.reset();
}

// ---- values ----------------------------------------------------------------------------------------

float Snap(float v) {
    // The result is a whole number minus one half, which puts an edge between two pixel centres.
    return static_cast<float>(float_to_i32(v + 0.5f)) - 0.5f;
}

uint32_t ColourFromAlpha(float alpha) {
    if (alpha <= 0) return 0x00FFFFFFu;
    if (alpha >= 1) return 0xFFFFFFFFu;
    // Adding 0.5 rounds to the nearest step: alpha 0.5 gives 127.5 + 0.5 = 128, so the colour is
    // 0x80FFFFFF.
    const int32_t a = std::clamp(float_to_i32(alpha * 255.0f + 0.5f), 0, 255);
    return (static_cast<uint32_t>(a) << 24) | 0x00FFFFFFu;
}

uint32_t ScaleAlpha(uint32_t argb, float alpha) {
    // An alpha above 1 can't raise the colour's own alpha. Below 1 only the top byte changes: 0xFF
    // at 0.5 becomes 0x80, and at 0 or less it becomes 0.
    if (alpha >= 1) return argb;
    uint32_t a = 0;
    if (alpha > 0) {
        const float scaled = static_cast<float>(argb >> 24) / 255.0f * alpha * 255.0f + 0.5f;
        a = static_cast<uint32_t>(std::clamp(float_to_i32(scaled), 0, 255));
    }
    return (a << 24) | (argb & 0x00FFFFFFu);
}

// Besides its value, the address of this one matrix matters: IsIdentity compares pointers with it,
// so there must be a single instance.
const d3d::Matrix& DrawParam::Identity() {
    static const d3d::Matrix identity = [] {
        d3d::Matrix m;
        d3d::MatrixIdentity(&m);
        return m;
    }();
    return identity;
}

// Built on demand and cached; a null pointer means stale. SetPosition and SetScale clear it,
// whereas writing x, y or scale directly leaves an already built matrix in use. Alpha isn't part
// of the matrix.
const d3d::Matrix& DrawParam::Matrix() const {
    if (!matrix_) {
        if (x == 0 && y == 0 && scale == 1.0f) {
            matrix_ = &Identity();
        } else {
            d3d::Matrix s, t;
            d3d::MatrixScaling(&s, scale, scale, 1.0f);
            d3d::MatrixTranslation(&t, x, y, 0.0f);
            // Scaling comes first so that the offset isn't scaled: with x = 10 and scale = 2, a
            // point at 3 lands on 16; the other order would give 26.
            d3d::MatrixMultiply(&own_, s, t);
            matrix_ = &own_;
        }
    }
    return *matrix_;
}

void TransformBox(const DrawParam& param, float l, float t, float r, float b, float out[4]) {
    d3d::Vector3 a{l, t, 0}, c{r, b, 0};
    if (!param.IsIdentity()) {
        d3d::Vec3TransformCoord(&a, a, param.Matrix());
        d3d::Vec3TransformCoord(&c, c, param.Matrix());
    }
    // Two opposite corners are enough because the matrix only scales and moves. Min and max keep
    // the box ordered when a negative scale swaps the corners.
    out[0] = std::min(a.x, c.x);
    out[1] = std::min(a.y, c.y);
    out[2] = std::max(a.x, c.x);
    out[3] = std::max(a.y, c.y);
}

// ---- quads -----------------------------------------------------------------------------------------

void quad_t::Set(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
    positions[0] = {x0, y0, 0};
    positions[1] = {x1, y0, 0};
    positions[2] = {x1, y1, 0};
    positions[3] = {x0, y1, 0};
    const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    // The texture coordinates are written only here; Transform later replaces position and colour
    // and leaves them alone, so Set has to come first.
    for (int i = 0; i < 4; ++i) {
        vertices[i] = {positions[i].x, positions[i].y, 0, 1.0f, 0xFFFFFFFFu, uv[i][0], uv[i][1]};
    }
}

// Reads the untouched corners and writes the vertices, so repeated calls don't add up.
void quad_t::Transform(const d3d::Matrix& m, bool identity, uint32_t colour) {
    for (int i = 0; i < 4; ++i) {
        d3d::Vector3 p = positions[i];
        if (!identity) d3d::Vec3TransformCoord(&p, p, m);
        vertices[i].x = p.x;
        vertices[i].y = p.y;
        vertices[i].z = p.z;
        vertices[i].rhw = 1.0f;
        vertices[i].colour = colour;
    }
}

// Uses the alpha argument, not the one in the parameter. The stored quads stay unchanged since
// each is copied before it is transformed.
void quad_batch_t::Draw(const DrawParam& param, float alpha) const {
    if (!picture || !picture->texture || count == 0 || alpha <= 0) return;
    d3d::Device* device = D3DDevice();
    if (!device) return;
    const uint32_t colour = ColourFromAlpha(alpha);
    std::vector<tex_vertex_t> vertices;
    std::vector<uint16_t> indices;
    vertices.reserve(count * 4);
    indices.reserve(count * 6);
    for (size_t q = 0; q < count; ++q) {
        quad_t quad = quads[q];
        quad.Transform(param.Matrix(), param.IsIdentity(), colour);
        // Four vertices per quad, six indices: quad 1 gets 4, 5, 6, 6, 7, 4. A 16-bit index
        // reaches 65536 vertices, which is 16384 quads.
        const auto base = static_cast<uint16_t>(q * 4);
        for (uint16_t i : {0, 1, 2, 2, 3, 0}) indices.push_back(static_cast<uint16_t>(base + i));
        vertices.insert(vertices.end(), quad.vertices, quad.vertices + 4);
    }
    fvf_scope_t fvf(kTexVertexFormat);
    texture_scope_t texture(picture->texture);
    device->DrawIndexedPrimitiveUP(d3d::Primitive::TriangleList, 0, static_cast<uint32_t>(vertices.size()),
                                   static_cast<uint32_t>(count * 2), indices.data(), d3d::Format::Index16,
                                   vertices.data(), sizeof(tex_vertex_t));
}

// ---- appearances --------------------------------------------------------------------------------------

CAppearance::CAppearance() : serial(AcquireSerial()) {}

// Pairs with the AcquireSerial of the constructor; copying is deleted, so the two calls stay one
// to one.
CAppearance::~CAppearance() {
    ReleaseSerial();
}

bool CImageAppearance::SetImage(picture_t new_picture, const RectF* source) {
    if (!new_picture || !new_picture->texture) {
        picture.reset();
        whole_picture = 1;
        source_left = source_top = source_right = source_bottom = 0;
        scale_u = scale_v = 1.0f;
        return false;
    }
    const D3DTexture& t = *new_picture;
    const float min_normal = std::numeric_limits<float>::min();
    // Texture coordinate per image pixel, so source rectangles stay in image pixels whatever the
    // texture's size. Image 100 wide, stored as 50 texels in a 64 wide texture: 50 / 64 / 100 =
    // 0.0078125, and a source edge at 100 maps to u = 0.78125. Zero sizes give the smallest normal
    // float instead of a division by zero.
    const auto ratio = [&](uint32_t content, uint32_t texture, uint32_t image) {
        if (texture == 0 || image == 0) return min_normal;
        return std::max(static_cast<float>(content) / static_cast<float>(texture) / static_cast<float>(image),
                        min_normal);
    };
    scale_u = ratio(t.content_width, t.width, t.image_width);
    scale_v = ratio(t.content_height, t.height, t.image_height);
    // Must be compared before the move below empties new_picture.
    const bool same = picture == new_picture;
    picture = std::move(new_picture);
    if (source) {
        source_left = source->left;
        source_top = source->top;
        source_right = source->right;
        source_bottom = source->bottom;
        // Without a source, a new picture is shown whole, but setting the same picture again keeps
        // a partial rectangle chosen earlier.
        whole_picture = 0;
    } else if (!same || whole_picture) {
        whole_picture = 1;
        source_left = source_top = 0;
        source_right = static_cast<float>(t.image_width);
        source_bottom = static_cast<float>(t.image_height);
    }
    dirty = 1;
    return true;
}

void CImageAppearance::Layout() {
    dirty = 0;
    if (!picture || !picture->texture) return;
    // The far edges start from the rounded position, so a fractional position doesn't change the
    // size of the quad by a pixel.
    const float px = static_cast<float>(float_to_i32(position_x + 0.5f));
    const float py = static_cast<float>(float_to_i32(position_y + 0.5f));
    quad.Set(Snap(position_x), Snap(position_y), Snap(px + source_right - source_left),
             Snap(py + source_bottom - source_top), scale_u * source_left, scale_v * source_top,
             scale_u * source_right, scale_v * source_bottom);
}

void CImageAppearance::Draw(const DrawParam& param) {
    if (!picture || !picture->texture || param.alpha <= 0) return;
    if (dirty) Layout();
    d3d::Device* device = D3DDevice();
    if (!device) return;
    // A copy, so that the laid out quad can serve later draws with other parameters.
    quad_t q = quad;
    q.Transform(param.Matrix(), param.IsIdentity(), ColourFromAlpha(param.alpha));
    fvf_scope_t fvf(kTexVertexFormat);
    texture_scope_t texture(picture->texture);
    device->DrawPrimitiveUP(d3d::Primitive::TriangleFan, 2, q.vertices, sizeof(tex_vertex_t));
}

// ---- arrow buttons --------------------------------------------------------------------------------------

CStandardButtonAppearance::CStandardButtonAppearance(int kind) {
    // Kinds 0 and 2 are cut from the lower half of frame4, the others from the full height of
    // frame5. Without a picture the images stay empty: nothing is drawn and the hit box has no
    // area.
    const picture_t picture = GetFramePicture(kind == 0 || kind == 2 ? 4 : 5);
    if (!picture) return;
    const float W = static_cast<float>(picture->image_width), H = static_cast<float>(picture->image_height);
    RectF src;
    if (kind == 0 || kind == 2) {
        // One pixel is left out on each side of the piece. For a 64 by 64 picture, kind 0 takes 33
        // to 63 both ways and kind 2 takes 1 to 31 across.
        src.left = kind == 0 ? W / 2 + 1 : 1;
        src.top = H / 2 + 1;
        src.right = src.left + W / 2 - 2;
        src.bottom = src.top + H / 2 - 2;
    } else {
        src.left = kind == 1 ? 1 : W / 2 + 1;
        src.top = 1;
        src.right = src.left + W / 2 - 2;
        src.bottom = H - 1;
    }
    // Centres the button on its origin: a 30 by 30 piece starts at (-15, -15). The three states
    // share picture and source and differ only by the offsets below.
    const float px = -(src.right - src.left) / 2, py = -(src.bottom - src.top) / 2;
    const float offsets[3][2] = {{0, 0}, {1, 2}, {-1, -2}};
    for (int i = 0; i < 3; ++i) {
        images[i].SetImage(picture, &src);
        images[i].SetPosition(px + offsets[i][0], py + offsets[i][1]);
    }
}

void CStandardButtonAppearance::Draw(const DrawParam& param) {
    // State is a public number, so it is clamped before it indexes the array.
    CImageAppearance& image = images[std::clamp(state, 0, 2)];
    if (image.dirty) image.Layout();
    image.Draw(param);
}

d3d::Rect CStandardButtonAppearance::GetRect(const DrawParam& param) {
    // Measured on image 0 whatever the state, so the hit area doesn't move along with the shifted
    // images of states 1 and 2.
    const CImageAppearance& image = images[0];
    float box[4];
    TransformBox(param, image.position_x, image.position_y,
                 image.position_x + image.source_right - image.source_left,
                 image.position_y + image.source_bottom - image.source_top, box);
    return {float_to_i32(box[0]), float_to_i32(box[1]), float_to_i32(box[2]), float_to_i32(box[3])};
}

bool CStandardButtonAppearance::HitTest(const d3d::Vector2& p, const DrawParam& param) {
    const d3d::Rect r = GetRect(param);
    // Left and top belong to the button, right and bottom don't, so touching rectangles never both
    // claim a point.
    return p.x >= static_cast<float>(r.left) && p.y >= static_cast<float>(r.top) &&
           p.x < static_cast<float>(r.right) && p.y < static_cast<float>(r.bottom);
}

void DrawTexelForPixel(const std::shared_ptr<d3d::Texture>& picture, const d3d::Rect& part, int32_t x,
                       int32_t y, float z) {
    d3d::Device* device = D3DDevice();
    if (!device || !picture || picture->width() == 0 || picture->height() == 0) return;
    const float w = static_cast<float>(picture->width()), h = static_cast<float>(picture->height());
    // The half-pixel shift puts texel centres on pixel centres. With x = 10 and a part from 0 to
    // 32 of a 64 wide texture, the quad runs from 9.5 to 41.5 and u from 0 to 0.5, so pixel 10
    // samples the middle of texel 0.
    const float l = static_cast<float>(x) - 0.5f, t = static_cast<float>(y) - 0.5f;
    const float r = l + static_cast<float>(part.right - part.left),
                b = t + static_cast<float>(part.bottom - part.top);
    const float u0 = static_cast<float>(part.left) / w, v0 = static_cast<float>(part.top) / h;
    const float u1 = static_cast<float>(part.right) / w, v1 = static_cast<float>(part.bottom) / h;
    const tex_vertex_t v[6] = {{l, t, z, 1, 0xFFFFFFFFu, u0, v0}, {r, t, z, 1, 0xFFFFFFFFu, u1, v0},
                               {r, b, z, 1, 0xFFFFFFFFu, u1, v1}, {r, b, z, 1, 0xFFFFFFFFu, u1, v1},
                               {l, b, z, 1, 0xFFFFFFFFu, u0, v1}, {l, t, z, 1, 0xFFFFFFFFu, u0, v0}};
    using quenlow::graphic::scoped_texture_stage_state_t;
    // Selecting the texture argument alone keeps the vertex colour out of the result.
    scoped_texture_stage_state_t colour_op(0, d3d::tss::kColorOp, d3d::top::kSelectArg1),
        colour_arg(0, d3d::tss::kColorArg1, d3d::ta::kTexture),
        alpha_op(0, d3d::tss::kAlphaOp, d3d::top::kSelectArg1),
        alpha_arg(0, d3d::tss::kAlphaArg1, d3d::ta::kTexture);
    filter_scope_t filters(d3d::filter::kPoint);
    // Clamping stops a part at the picture's border from picking up texels of the opposite side.
    sampler_scope_t au(d3d::ss::kAddressU, d3d::address::kClamp),
        av(d3d::ss::kAddressV, d3d::address::kClamp);
    rs_scope_t cull(d3d::rs::kCullMode, d3d::cull::kNone), light(d3d::rs::kLighting, 0);
    fvf_scope_t fvf(kTexVertexFormat);
    texture_scope_t bound(picture);
    if (d3d::Failed(bound.set_result())) LogGraphicsFailure("D3D_SetTexture", bound.set_result());
    device->DrawPrimitiveUP(d3d::Primitive::TriangleList, 2, v, sizeof(tex_vertex_t));
}

}  // namespace menu2
