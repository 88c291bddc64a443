/*
 * Steps billboard variants and turns their current state into vertices. An update changes
 * `current` and WriteVertices later reads it, so what an update leaves there is what gets drawn;
 * the sprite sheet variants rely on this by rewriting the UV rectangle last. The turning helpers
 * build on one another, from one turn up to a whole placement matrix. In a matrix product the left
 * factor applies first, and directions given to the helpers are expected to have unit length.
 */
#include "effects/runtime/billboard_variants.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/runtime/effect_device.h"
#include "effects/runtime/effect_view.h"
#include "olib/float_utils.h"

namespace {

const d3d::Vector3 kYAxis{0, 1, 0};

d3d::Vector3 Cross(const d3d::Vector3& a, const d3d::Vector3& b) {
    d3d::Vector3 out;
    d3d::Vec3Cross(&out, a, b);
    return out;
}

d3d::Vector3 Position(const BillboardDesc& d) {
    return {d.position[0], d.position[1], d.position[2]};
}

void PlaceAlongAxis(d3d::Matrix* out, float angle, bool align, const d3d::Vector3& axis,
                    const d3d::Vector3& at) {
    d3d::Matrix spin, move;
    SpinAboutAxis(&spin, angle, align, axis);
    d3d::MatrixTranslation(&move, at.x, at.y, at.z);
    *out = spin * move;
}

// The UV rectangle taken as a part of the sheet's current cell.
void MapIntoCell(const SpriteSheet& sheet, double time, float uv[4]) {
    float cell[4];
    sheet.FrameUV(time, cell);
    const float du = cell[2] - cell[0], dv = cell[3] - cell[1];
    uv[0] = cell[0] + du * uv[0];
    uv[2] = cell[0] + du * uv[2];
    uv[1] = cell[1] + dv * uv[1];
    uv[3] = cell[1] + dv * uv[3];
}

}  // namespace

// ---- turning ------------------------------------------------------------------------------

void SpinAboutAxis(d3d::Matrix* out, float angle, bool align, const d3d::Vector3& axis) {
    if (!align) {
        d3d::MatrixRotationAxis(out, axis, angle);
        return;
    }
    // The spin goes before the turn, while the shape still stands along y, so that it ends up as a
    // spin about `axis`.
    TurnOnto(out, kYAxis, axis);
    if (angle != 0) {
        d3d::Matrix spin;
        d3d::MatrixRotationAxis(&spin, kYAxis, angle);
        *out = spin * *out;
    }
}

void TurnOnto(d3d::Matrix* out, const d3d::Vector3& a, const d3d::Vector3& t) {
    d3d::Vector3 axis = Cross(a, t);
    const float s = d3d::Vec3Length(axis);
    float angle;
    // For unit vectors s is the sine of the angle between them. Near zero the cross product gives
    // no usable axis; y × a does, unless a itself lies along y, and then z × a serves.
    if (s < 1e-6f) {
        axis = Cross(kYAxis, a);
        if (d3d::Vec3Length(axis) < 1e-6f) axis = Cross({0, 0, 1}, a);
        angle = 0;
    } else {
        angle = std::asin(s);
    }
    // asin gives at most a quarter turn, so a negative dot product marks the obtuse case. For 120
    // degrees the sine is 0.866, asin gives 60 degrees, and π minus that restores 120.
    if (d3d::Vec3Dot(a, t) < 0) angle = ::platform::d3d::kPi - angle;
    d3d::MatrixRotationAxis(out, axis, angle);
}

void BuildAlignMatrix(d3d::Matrix* out, const d3d::Vector3& a, const d3d::Vector3& b, const d3d::Vector3& t1,
                      const d3d::Vector3& t2) {
    d3d::Matrix r1, r2;
    TurnOnto(&r1, a, t1);
    d3d::Vector3 turned;
    d3d::Vec3TransformNormal(&turned, b, r1);
    // This second turn keeps a on t1 when its axis runs along t1, which needs both `turned` and t2
    // to be perpendicular to t1.
    TurnOnto(&r2, turned, t2);
    *out = r1 * r2;
}

void OrthonormalizeAgainst(d3d::Vector3* out, const d3d::Vector3& n, const d3d::Vector3& v) {
    d3d::Vector3 r = v - n * d3d::Vec3Dot(v, n);
    if (d3d::Vec3Length(r) < 1e-6f) {
        // The fallbacks also lose their part along n, so the result is perpendicular to n in every
        // case.
        r = d3d::Vector3{0, 1, 0} - n * n.y;
        if (d3d::Vec3Length(r) < 1e-6f) r = d3d::Vector3{0, 0, 1} - n * n.z;
    }
    d3d::Vec3Normalize(out, r);
}

// ---- sprite sheets -------------------------------------------------------------------------

int32_t SpriteSheet::Frame(double time) const {
    const float p = ease(time / duration);
    int32_t frame;
    if (p > 1) {
        if (end_mode == kLoop) {
            frame = float_to_i32(std::fmod(p, 1.0f) * (frames - 0.5));
            if (frame >= frames) frame = 0;
        } else {
            frame = end_mode == kHoldLast ? frames - 1 : 0;
        }
    } else {
        // Scaling by frames + 1 makes one step too many, and the cap gives it to the last frame:
        // with 4 frames, p = 0.9 gives 4.5 and ends as frame 3.
        frame = std::min(float_to_i32(p * static_cast<float>(frames + 1)), frames - 1);
    }
    return std::max(frame, 0);
}

void SpriteSheet::FrameUV(double time, float out[4]) const {
    const int32_t cell = Frame(time) + first_frame;
    // Cells count left to right, then down: cell 5 of a sheet 4 columns wide is column 1, row 1.
    const int32_t across = std::max(columns, 1);
    out[0] = static_cast<float>(cell % across) * cell_width;
    out[1] = static_cast<float>(cell / across) * cell_height;
    out[2] = out[0] + cell_width;
    out[3] = out[1] + cell_height;
}

// ---- triangle ------------------------------------------------------------------------------

int32_t CTriangle::WriteVertices(void* destination) {
    const EffectView& view = TheEffectView();
    d3d::Matrix m;
    PlaceAlongAxis(&m, current.rotation, align, axis, Position(current));
    const d3d::Matrix to_clip = m * view.view_projection;
    d3d::Vector4 p[3];
    for (int i = 0; i < 3; ++i) {
        d3d::Vec3Transform(&p[i], local[i], to_clip);
        // Nothing is clipped here: one corner nearer than the near plane drops the whole triangle
        // before anything is written.
        if (p[i].z < 0) return 0;
    }
    float uv[4];
    TextureUv(uv);
    const uint32_t alpha = current.colour >> 24;
    auto* out = static_cast<EffectScreenVertex*>(destination);
    for (int i = 0; i < 3; ++i) {
        const float rhw = 1.0f / p[i].w;
        const uint32_t a = (vertex_colour[i] >> 24) * alpha / 255;
        const uint32_t diffuse = VertexColour((a << 24) | (vertex_colour[i] & 0xFFFFFF));
        // Vertices that carry rhw bypass the device's transform, so the fog factor is computed
        // here from w and travels in the specular colour.
        const uint32_t specular = view.fog.captured ? EffectView::FogFactor(p[i].w, 0) : 0;
        out[i] = {(p[i].x * rhw + view.offset_x) * view.half_width,
                  (view.offset_y - p[i].y * rhw) * view.half_height,
                  p[i].z * rhw,
                  rhw,
                  diffuse,
                  specular,
                  uv[0] + uv_offset[i][0],
                  uv[1] + uv_offset[i][1]};
    }
    out[3] = out[2];
    return 4;
}

bool CTriangle::DrawImmediate() {
    // Room for four vertices although three are drawn, because WriteVertices also fills the
    // fourth.
    alignas(16) uint8_t vertices[4 * 32];
    if (texture.missing || WriteVertices(vertices) == 0) return false;
    IEffectDevice& device = EffectDevice();
    device.SetFVF(GetFVF());
    SetEffectTexture(texture.get());
    device.DrawPrimitiveUP(d3d::Primitive::TriangleList, 1, vertices, static_cast<uint32_t>(GetStride()));
    return true;
}

// ---- world quad ----------------------------------------------------------------------------

CPrimitive::CPrimitive(const BillboardDesc& desc, int32_t layer_, bool align_, const d3d::Vector3& up_,
                       double life_)
    : CBillboard(life_, desc, layer_), up(up_), align(align_) {}

void CPrimitive::Placement(d3d::Matrix* out) const {
    const d3d::Vector3 at = Position(current);
    if (!face_camera) {
        PlaceAlongAxis(out, current.rotation, align, up, at);
        return;
    }
    d3d::Vector3 e, p;
    d3d::Vec3Normalize(&e, EffectDevice().Camera().eye - at);
    // `up` stays exact and the view direction gives way: p is the direction to the camera without
    // its part along `up`. The quad's z direction then goes onto `up` and its y normal onto p. The
    // current rotation plays no part in this branch.
    OrthonormalizeAgainst(&p, up, e);
    d3d::Matrix r, move;
    BuildAlignMatrix(&r, {0, 0, 1}, kYAxis, up, p);
    d3d::MatrixTranslation(&move, at.x, at.y, at.z);
    *out = r * move;
}

int32_t CPrimitive::WriteVertices(void* destination) {
    d3d::Matrix m;
    Placement(&m);
    const float w = current.size[0], h = current.size[1];
    // The size is a half extent, and the pivot (-1 to 1) picks the point of the quad that sits on
    // the position. With w = 2, pivot 0 spans -2 to 2 and pivot 1 spans -4 to 0; vertically, pivot
    // 1 is the bottom edge.
    const float left = -(1 + current.pivot[0]) * w, right = (1 - current.pivot[0]) * w;
    const float top = (1 + current.pivot[1]) * h, bottom = -(1 - current.pivot[1]) * h;
    float uv[4];
    TextureUv(uv);
    const d3d::Vector3 corners[4] = {{left, 0, top}, {right, 0, top}, {left, 0, bottom}, {right, 0, bottom}};
    const float us[4] = {uv[0], uv[2], uv[0], uv[2]}, vs[4] = {uv[1], uv[1], uv[3], uv[3]};
    const uint32_t diffuse = VertexColour(current.colour);
    auto* out = static_cast<EffectWorldVertex*>(destination);
    for (int i = 0; i < 4; ++i) {
        d3d::Vector3 p;
        d3d::Vec3TransformCoord(&p, corners[i], m);
        out[i] = {p.x, p.y, p.z, diffuse, 0, us[i], vs[i]};
    }
    return 4;
}

// ---- screen plane --------------------------------------------------------------------------

int32_t C2DPlane::WriteVertices(void* destination) {
    return WriteScreenCorners(destination, current.position[0], current.position[1], current.position[2],
                              1.0f, current.size[0], current.size[1], 0);
}

// ---- after-images --------------------------------------------------------------------------

CBBAfter::CBBAfter(const BillboardDesc& desc, int32_t layer_, double life_)
    : CBillboard(life_, desc, layer_), after_life(life_) {}

namespace {

// Whole intervals in a time summed frame by frame: a quotient within rounding of a
// whole number counts as that number, so that 0.1 s stepped by 0.05 s crosses at
// every second step although neither is exact in binary.
double WholeIntervals(double time, double interval) {
    const double q = time / interval;
    const double nearest = std::round(q);
    return std::fabs(q - nearest) <= 1e-9 * std::max(1.0, std::fabs(nearest)) ? nearest : std::floor(q);
}

}  // namespace

bool CBBAfter::Update(double dt) {
    if (!CBillboard::Update(dt)) return false;
    // `time` already includes dt, so this compares the previous step with the current one. A long
    // step leaves one image however many intervals it crosses: with an interval of 0.1, going from
    // 0 to 0.35 spawns once.
    if (interval != 0 && WholeIntervals(time - dt, interval) != WholeIntervals(time, interval))
        return SpawnAfterImage();
    return true;
}

bool CBBAfter::SpawnAfterImage() {
    // The copy shares the texture with one reference of its own.
    auto image = std::make_shared<CBillboard>(static_cast<const CBillboard&>(*this));
    image->life = after_life;
    image->time = 0;
    image->linger_mask = 0;
    image->flags = 0;
    image->index = -1;
    // An empty channel writes nothing, so the image keeps the position copied with `current`.
    image->channels[kPosition] = BillboardChannel{};
    CVertexMgr::AddPrimitive(std::move(image));
    return true;
}

// ---- sprite sheets on quads ------------------------------------------------------------------

bool CBBSprite::Update(double dt) {
    // MapIntoCell overwrites the fractions in place, so each update starts again from the start
    // values. Otherwise the cell would apply to its own result: 0 to 1 becomes 0.25 to 0.5, then
    // 0.3125 to 0.375.
    std::memcpy(current.uv, start.uv, sizeof current.uv);
    if (!CBillboard::Update(dt)) return false;
    MapIntoCell(sheet, time, current.uv);
    return true;
}

bool CPRSprite::Update(double dt) {
    std::memcpy(current.uv, start.uv, sizeof current.uv);
    if (!CPrimitive::Update(dt)) return false;
    MapIntoCell(sheet, time, current.uv);
    return true;
}
