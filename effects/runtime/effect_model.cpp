/*
 * Builds textured grid meshes (spheres and open cylinders), recolours them ring by ring, and
 * animates and draws them as effects. A mesh must be built before recolouring, drawing or
 * shattering has any effect on vertices; until then those methods return early. CEffectModel owns
 * one such mesh: its Update derives the current placement and colours from the untouched start
 * description and the elapsed time, and rewrites vertices only when a packed colour changes. Its
 * Draw turns that placement into matrices and device states, then draws the mesh. Shatter copies
 * the mesh and launches each usable triangle as an effect of its own.
 */
#include "effects/runtime/effect_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "effects/runtime/billboard.h"
#include "effects/runtime/billboard_variants.h"
#include "effects/runtime/effect_random.h"
#include "effects/runtime/effect_view.h"
#include "olib/float_utils.h"

namespace {

constexpr float kTwoPiF = 6.2831855f;
const d3d::Vector3 kModelYAxis{0, 1, 0};

// The output order is red, green, blue, alpha although the packed value has alpha on top;
// RoundedArgb expects the same order. For example 0x80FF0000 becomes {1, 0, 0, 0.502}.
void ToFloats(uint32_t argb, float out[4]) {
    out[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(argb & 0xFF) / 255.0f;
    out[3] = static_cast<float>(argb >> 24) / 255.0f;
}

// The clamp is needed because an easing may overshoot: 1.2 gives 306.5 and ends as 255, where an
// unclamped value would spill into the neighbouring channel. 0.5 gives 127.5 + 0.5 = 128.
uint32_t RoundedByte(float v) {
    return static_cast<uint32_t>(std::clamp(float_to_i32(v * 255.0f + 0.5f), 0, 255));
}

// RGBA floats to ARGB, each channel rounded.
uint32_t RoundedArgb(const float c[4]) {
    return RoundedByte(c[3]) << 24 | RoundedByte(c[0]) << 16 | RoundedByte(c[1]) << 8 | RoundedByte(c[2]);
}

}  // namespace

// ---- grid model -----------------------------------------------------------------------------

bool C3DModel::CreateGrid(uint32_t slices_, uint32_t stacks_) {
    slices = slices_;
    stacks = stacks_;
    // The old mesh goes first, so every failure below leaves the model without buffers, which the
    // other methods take as nothing to draw or recolour.
    buffers.reset();
    vertex_writes = 0;
    // One more column and row than quads: 16 slices by 8 stacks need 17 * 9 = 153 vertices and 16
    // * 8 * 6 = 768 indices. The 64-bit arithmetic matters, since 65536 * 65536 in 32 bits would
    // wrap to 0 and pass the limit.
    const uint64_t vertex_count = (uint64_t{slices} + 1) * (uint64_t{stacks} + 1);
    const uint64_t index_count = uint64_t{slices} * stacks * 6;
    // Exactly 65536 vertices still fit, the highest index being 65535. Rejecting zero slices or
    // stacks here also protects the builders and gradients, which divide by both.
    if (vertex_count > 0x10000 || index_count == 0) return false;  // 16-bit indices
    buffers.emplace();
    if (!buffers->Resize(static_cast<uint32_t>(vertex_count), static_cast<uint32_t>(index_count))) {
        buffers.reset();
        return false;
    }
    uint16_t* out = buffers->LockIndices();
    if (!out) {
        buffers.reset();
        return false;
    }
    for (uint32_t r = 0; r < stacks; ++r) {
        for (uint32_t c = 0; c < slices; ++c) {
            // a is the quad's corner in row r and b the one in the next row. With 4 slices, r = 1
            // and c = 2 give a = 7 and b = 12, hence the triangles 7, 8, 12 and 8, 13, 12. Both
            // wind the same way, which culling relies on.
            const auto a = static_cast<uint16_t>(r * (slices + 1) + c);
            const auto b = static_cast<uint16_t>(a + slices + 1);
            const uint16_t quad[6] = {a,
                                      static_cast<uint16_t>(a + 1),
                                      b,
                                      static_cast<uint16_t>(a + 1),
                                      static_cast<uint16_t>(b + 1),
                                      b};
            std::memcpy(out, quad, sizeof quad);
            out += 6;
        }
    }
    buffers->UnlockIndices();
    return true;
}

// start and end are angles measured from the top pole: 0 to pi covers the whole sphere of radius
// 1, 0 to pi / 2 the upper half. A negative range gives the same heights but turns the mesh half a
// turn about the Y axis, because the ring radius changes sign.
bool C3DModel::BuildSphere(uint32_t slices_, uint32_t stacks_, float start, float end) {
    if (!CreateGrid(slices_, stacks_)) return false;
    GridVertex* v = buffers->LockVertices();
    if (!v) return false;
    for (uint32_t r = 0; r <= stacks; ++r) {
        const float phi = start + ::platform::d3d::kPi / 2 +
                          (end - start) * static_cast<float>(r) / static_cast<float>(stacks);
        const float ring = std::cos(phi), height = std::sin(phi);
        // The last column lies at the same place as the first but has u = 1 instead of 0. Sharing
        // the vertices would squeeze the whole texture backwards into the last slice.
        for (uint32_t c = 0; c <= slices; ++c) {
            const float theta =
                kTwoPiF * static_cast<float>(c) / static_cast<float>(slices) - ::platform::d3d::kPi / 2;
            *v++ = {std::cos(theta) * ring,
                    height,
                    std::sin(theta) * ring,
                    colour,
                    static_cast<float>(c) / static_cast<float>(slices),
                    static_cast<float>(r) / static_cast<float>(stacks)};
        }
    }
    buffers->UnlockVertices();
    return true;
}

// Makes a side wall without caps, from height 1 (row 0) down to height 0 (row 1); real size comes
// from the scale in the world matrix. A top radius of 0 gives a cone.
bool C3DModel::BuildCylinder(uint32_t slices_, float top_radius, float bottom_radius) {
    if (!CreateGrid(slices_, 1)) return false;
    GridVertex* v = buffers->LockVertices();
    if (!v) return false;
    for (uint32_t r = 0; r <= 1; ++r) {
        const float radius = top_radius + (bottom_radius - top_radius) * static_cast<float>(r);
        for (uint32_t c = 0; c <= slices; ++c) {
            const float theta =
                kTwoPiF * static_cast<float>(c) / static_cast<float>(slices) - ::platform::d3d::kPi / 2;
            *v++ = {std::cos(theta) * radius,
                    1.0f - static_cast<float>(r),
                    std::sin(theta) * radius,
                    colour,
                    static_cast<float>(c) / static_cast<float>(slices),
                    static_cast<float>(r)};
        }
    }
    buffers->UnlockVertices();
    return true;
}

// Each ring gets one colour, from first on row 0 to last on the bottom row. Channels are mixed as
// floats and rounded once per ring. With 2 stacks and a linear ease the middle ring has f = 0.5.
void C3DModel::SetColorGradient(const float first[4], const float last[4], EaseFn ease) {
    if (!buffers) return;
    GridVertex* v = buffers->LockVertices();
    if (!v) return;
    for (uint32_t r = 0; r <= stacks; ++r) {
        const float f = ease(static_cast<double>(r) / stacks);
        float c[4];
        for (int i = 0; i < 4; ++i) c[i] = first[i] + (last[i] - first[i]) * f;
        const uint32_t argb = RoundedArgb(c);
        for (uint32_t k = 0; k <= slices; ++k) (v++)->diffuse = argb;
    }
    buffers->UnlockVertices();
    // Only the first colour is remembered, as the colour a later build starts from.
    colour = RoundedArgb(first);
    ++vertex_writes;
}

void C3DModel::SetAlphaGradient(int32_t first, int32_t last, EaseFn ease) {
    if (!buffers) return;
    GridVertex* v = buffers->LockVertices();
    if (!v) return;
    for (uint32_t r = 0; r <= stacks; ++r) {
        const float f = ease(static_cast<double>(r) / stacks);
        // Clamping comes after mixing, so ends outside 0..255 are allowed and saturate part of the
        // mesh. From 200 to 100 at f = 0.5 the alpha is 200 - 50 = 150.
        const int32_t alpha = std::clamp(first + float_to_i32(f * static_cast<float>(last - first)), 0, 255);
        for (uint32_t k = 0; k <= slices; ++k, ++v)
            v->diffuse = (v->diffuse & 0xFFFFFF) | static_cast<uint32_t>(alpha) << 24;
    }
    buffers->UnlockVertices();
    ++vertex_writes;
}

void C3DModel::SetColor(uint32_t argb) {
    // Stored even without a mesh, so that a mesh built later starts with this colour.
    colour = argb;
    if (!buffers) return;
    GridVertex* v = buffers->LockVertices();
    if (!v) return;
    for (uint32_t i = 0; i < buffers->vertices.count; ++i) v[i].diffuse = argb;
    buffers->UnlockVertices();
    ++vertex_writes;
}

// Replaces only the top byte, so a colour gradient already in the vertices survives. alpha must be
// 0..255: higher bits are shifted out, and 256 would become 0.
void C3DModel::SetAlpha(uint32_t alpha) {
    colour = (colour & 0xFFFFFF) | alpha << 24;
    if (!buffers) return;
    GridVertex* v = buffers->LockVertices();
    if (!v) return;
    for (uint32_t i = 0; i < buffers->vertices.count; ++i)
        v[i].diffuse = (v[i].diffuse & 0xFFFFFF) | alpha << 24;
    buffers->UnlockVertices();
    ++vertex_writes;
}

void C3DModel::Draw() {
    if (!buffers) return;
    // The optional lives until the function ends, so the guard spans the draw call. Vertices
    // without normals cannot be lit sensibly, so lighting is switched off for them.
    std::optional<RenderStateGuard> lighting;
    if (!(buffers->vertices.fvf & d3d::fvf::kNormal)) lighting.emplace(d3d::rs::kLighting, 0);
    buffers->DrawIndexed(buffers->indices.count / 3);
}

// Each triangle of the grid becomes a `CTriangle` at its centre, flying away from the
// mesh centre (square-root easing), spinning about a random axis and fading out.
bool C3DModel::Shatter(const char* texture_name, int32_t layer, const d3d::Matrix* position_matrix,
                       const d3d::Matrix* uv_matrix, double life, float speed) {
    if (!buffers || !buffers->vertices.buffer || !buffers->indices.buffer) return false;
    const GridVertex* locked = buffers->LockVertices();
    if (!locked) return false;
    // Work on a copy: the model itself keeps its grid.
    std::vector<GridVertex> v(locked, locked + buffers->vertices.count);
    buffers->UnlockVertices();
    const uint16_t* locked_indices = buffers->LockIndices();
    if (!locked_indices) return false;
    const std::vector<uint16_t> index(locked_indices, locked_indices + buffers->indices.count);
    buffers->UnlockIndices();

    d3d::Vector3 centre{0, 0, 0};
    for (GridVertex& p : v) {
        d3d::Vector3 at{p.x, p.y, p.z};
        if (position_matrix) d3d::Vec3TransformCoord(&at, at, *position_matrix);
        if (uv_matrix) {
            d3d::Vector2 uv{p.u, p.v};
            d3d::Vec2TransformCoord(&uv, uv, *uv_matrix);
            p.u = uv.x;
            p.v = uv.y;
        }
        p.x = at.x;
        p.y = at.y;
        p.z = at.z;
        // The centre is the mean of the transformed vertices, not of the surface; duplicated seam
        // and pole vertices count each time.
        centre = centre + at;
    }
    if (!v.empty()) centre = centre * (1.0f / static_cast<float>(v.size()));

    // Writing t + 2 < size avoids the unsigned wrap that size - 2 would cause on an empty list.
    for (size_t t = 0; t + 2 < index.size(); t += 3) {
        const GridVertex* corner[3];
        bool inside = true;
        for (int k = 0; k < 3; ++k) {
            // Once one index is out of range, inside stays false and the remaining corners become
            // null; the triangle is then skipped without ending the loop.
            inside = inside && index[t + k] < v.size();
            corner[k] = inside ? &v[index[t + k]] : nullptr;
        }
        if (!inside) continue;
        d3d::Vector3 mid{0, 0, 0};
        for (const GridVertex* c : corner) mid = mid + d3d::Vector3{c->x, c->y, c->z};
        mid = mid * (1.0f / 3.0f);

        BillboardDesc desc;
        desc.position[0] = mid.x;
        desc.position[1] = mid.y;
        desc.position[2] = mid.z;
        const float r = EffectRandomFloat();
        // The random factor varies the lifetime so the pieces do not all vanish together: r = 0.5
        // gives exactly life, r = 0 gives 0.7 * life.
        auto tri = std::make_shared<CTriangle>(life * (0.7 + 0.6 * r), desc, layer);
        for (int k = 0; k < 3; ++k) {
            // Corners are stored relative to the triangle's centre, which is the piece's position,
            // so it spins about its own middle.
            tri->local[k] = d3d::Vector3{corner[k]->x, corner[k]->y, corner[k]->z} - mid;
            tri->uv_offset[k][0] = corner[k]->u;
            tri->uv_offset[k][1] = corner[k]->v;
            tri->vertex_colour[k] = corner[k]->diffuse;
        }
        tri->axis = RandomUnitDirection();
        tri->align = false;

        d3d::Vector3 away;
        d3d::Vec3Normalize(&away, mid - centre);
        const d3d::Vector3 velocity = away * (speed * (0.7f + 0.6f * EffectRandomFloat()));
        // Maps a random value of 0..1 to -pi..pi, so pieces turn in either direction.
        const float spin = kTwoPiF * EffectRandomFloat() - ::platform::d3d::kPi;
        const float fade_in = 0, fade_out = 0.7f;
        tri->SetChannel(CBillboard::kPosition, TweenVec3Velocity, EaseSqrt, &velocity.x, nullptr);
        tri->SetChannel(CBillboard::kRotation, TweenScalarVelocity, EaseLinear, &spin, nullptr);
        tri->SetChannel(CBillboard::kAlpha, TweenScalarFadeInOut, EaseLinear, &fade_in, &fade_out);
        AddPrimitiveWithTexture(texture_name, std::move(tri));
    }
    return true;
}

// ---- model effect -----------------------------------------------------------------------------

CEffectModel::CEffectModel(double life_, const ModelDesc& desc, int32_t category_)
    : CEffect(category_, kGroupWorld, 1, 0.0, 5),
      start(desc),
      life(life_),
      rotation(desc.rotation),
      first_colour(desc.first_colour),
      last_colour(desc.last_colour) {
    // These are the current values that Update overwrites; start keeps the originals as the base
    // for every channel.
    std::memcpy(position, desc.position, sizeof position);
    std::memcpy(scale, desc.scale, sizeof scale);
    std::memcpy(uv, desc.uv, sizeof uv);
    // Set before any mesh is built, so the builders give the vertices this colour.
    model.colour = desc.first_colour;
}

void CEffectModel::SetChannel(Channel c, ChannelFn function, EaseFn ease, const float* a, const float* b) {
    // Floats per channel, indexed by Channel, so the table must keep the order of that enum.
    // Non-null a and b must point to at least that many floats; they are copied, and null counts
    // as zeros.
    static constexpr int kWidth[kChannelCount] = {3, 3, 1, 4, 4, 4, 1};
    BillboardChannel& ch = channels[c];
    // Never left null, because Update calls the position, scale, rotation and UV functions without
    // a test.
    ch.function = function ? function : TweenNone;
    ch.ease = ease;
    for (int i = 0; i < kWidth[c]; ++i) {
        ch.a[i] = a ? a[i] : 0.0f;
        ch.b[i] = b ? b[i] : 0.0f;
    }
}

bool CEffectModel::Update(double) {
    // Time equal to life already counts as finished. An end function that returns true keeps the
    // effect alive, but this update changes no values, and it is called again next time unless it
    // alters life or time.
    if (life <= time) return end_function ? end_function() : false;
    // Each channel works from its start value and the total time, not from the last result, so
    // rounding does not build up over frames.
    const auto run = [&](Channel c, float* out, const float* in) {
        const BillboardChannel& ch = channels[c];
        ch.function(out, in, time, life, ch.ease, ch.a, ch.b);
    };
    run(kPosition, position, start.position);
    run(kScale, scale, start.scale);
    run(kRotation, &rotation, &start.rotation);
    run(kUv, uv, start.uv);

    if (channels[kFirstColour].is_set() || channels[kLastColour].is_set()) {
        float first_in[4], last_in[4];
        ToFloats(start.first_colour, first_in);
        ToFloats(start.last_colour, last_in);
        float first[4], last[4];
        // Seeding with the start colours keeps an end unchanged if its channel function writes
        // nothing.
        std::memcpy(first, first_in, sizeof first);
        std::memcpy(last, last_in, sizeof last);
        run(kFirstColour, first, first_in);
        run(kLastColour, last, last_in);
        const uint32_t f = ColorToARGB(first[0], first[1], first[2], first[3]);
        const uint32_t l = ColorToARGB(last[0], last[1], last[2], last[3]);
        // Comparing the packed colours saves locking and rewriting the vertices when the change is
        // too small to alter a byte.
        if (f != first_colour || l != last_colour) {
            if (f == l)
                model.SetColor(f);
            else
                model.SetColorGradient(first, last, colour_ease);
            first_colour = f;
            last_colour = l;
        }
    }

    // Runs after the colours, so its alpha replaces the one they wrote. The factor applies to the
    // start alpha: 200 with k = 0.5 gives 100.
    if (channels[kAlpha].is_set()) {
        const float one = 1.0f;
        float k = 1.0f;
        run(kAlpha, &k, &one);
        const int32_t f = float_to_i32(static_cast<float>(start.first_colour >> 24) * k);
        const int32_t l = float_to_i32(static_cast<float>(start.last_colour >> 24) * k);
        const uint32_t fa = static_cast<uint32_t>(std::clamp(f, 0, 255));
        const uint32_t la = static_cast<uint32_t>(std::clamp(l, 0, 255));
        if (fa != first_colour >> 24 || la != last_colour >> 24) {
            if (f == l)
                model.SetAlpha(fa);
            else
                model.SetAlphaGradient(f, l, alpha_ease);
        }
        first_colour = (first_colour & 0xFFFFFF) | fa << 24;
        last_colour = (last_colour & 0xFFFFFF) | la << 24;
    }
    return true;
}

void CEffectModel::WorldMatrix(d3d::Matrix* out) const {
    d3d::Matrix q;
    SpinAboutAxis(&q, rotation, align_axis, axis);
    if (face_camera) {
        const d3d::Vector3& f = TheEffectView().forward;
        d3d::Matrix to_camera;
        TurnOnto(&to_camera, kModelYAxis, {-f.x, -f.y, -f.z});
        // Multiplied after the spin, so the model first turns about its own axis and then its Y
        // axis is turned back towards the viewer.
        q = q * to_camera;
    }
    // Direct3D uses row vectors, so the product reads left to right: scale, turn, then move. With
    // the translation earlier, the position would be scaled and rotated too.
    d3d::Matrix s, t;
    d3d::MatrixScaling(&s, scale[0], scale[1], scale[2]);
    d3d::MatrixTranslation(&t, position[0], position[1], position[2]);
    *out = s * q * t;
}

bool CEffectModel::Draw() {
    if (texture.missing) return true;  // no bare shape where the picture is missing
    namespace d = platform::d3d;
    IEffectDevice& device = EffectDevice();
    d3d::Matrix world;
    WorldMatrix(&world);
    device.SetTransform(d::ts::kWorld, world);
    // Two-component coordinates take their translation from the third row.
    TextureStageStateGuard count2(d::tss::kTextureTransformFlags, 2);
    d3d::Matrix uv_map = d3d::Matrix::Identity();
    // Maps the mesh's 0..1 coordinates onto the rectangle uv = {u0, v0, u1, v1}. For {0.25, 0,
    // 0.75, 1}, u = 1 becomes 1 * 0.5 + 0.25 = 0.75.
    uv_map.m[0][0] = uv[2] - uv[0];
    uv_map.m[1][1] = uv[3] - uv[1];
    uv_map.m[2][0] = uv[0];
    uv_map.m[2][1] = uv[1];
    device.SetTransform(d::ts::kTexture0, uv_map);
    SetEffectTexture(texture.get());
    // The guards are named locals so that they last until after model.Draw(). Dropping
    // counter-clockwise faces keeps the outer side, as CreateGrid winds its triangles clockwise
    // seen from outside when rows run downwards.
    RenderStateGuard cull_mode(d::rs::kCullMode, cull ? d::cull::kCounterClockwise : d::cull::kNone);
    RenderStateGuard z(d::rs::kZEnable, depth_test ? 1 : 0);
    SamplerStateGuard address_u(d::ss::kAddressU, address_mode);
    SamplerStateGuard address_v(d::ss::kAddressV, address_mode);
    std::optional<RenderStateGuard> clipping;
    if (clip) {
        device.SetClipPlane(0, clip_plane);
        // The value is a bit mask: bit 0 enables plane 0, the one set just above.
        clipping.emplace(d::rs::kClipPlaneEnable, 1);
    }
    model.Draw();
    return true;
}
