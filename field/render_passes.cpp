// The passes of a field drawing: targets made to fit, the mirrored reflection and the
// refraction drawn into their targets, the background, the blend groups in their
// fixed order (with the shadow map's extra passes) and the glare composed at the end.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "field/field_map.h"
#include "field/field_settings.h"
#include "field/field_shader.h"
#include "field/shadow_map.h"
#include "graphics/d3d_effect.h"
#include "graphics/d3d_texture.h"
#include "graphics/render_scopes.h"
#include "graphics/screen_quad.h"
#include "olib/log.h"
#include "platform/d3d/device.h"

namespace quenlow::field {

namespace render_passes_local {

namespace mf = material_flag;
// Subset kinds most groups are drawn with; clip, pocket and the two halves of the alpha group pass
// their own masks instead.
constexpr uint32_t kKinds = mf::kOpaque | mf::kTranslucent;

d3d::Device* device() {
    return D3DDevice();
}

void rs(uint32_t state, uint32_t value) {
    device()->SetRenderState(state, value);
}

uint32_t get_rs(uint32_t state) {
    uint32_t v = 0;
    device()->GetRenderState(state, &v);
    return v;
}

// Targets share the back buffer's format, so the scene can be copied between them without a change
// of format. Without an application, or while its format is unknown, 32-bit X8R8G8B8 stands in.
d3d::Format target_format() {
    const d3d::Format f = g_d3d_app ? g_d3d_app->present.back_buffer_format : d3d::Format::Unknown;
    return f == d3d::Format::Unknown ? d3d::Format::X8R8G8B8 : f;
}

// Makes the target at that size unless it already has it; false when it cannot be made.
bool make_target(TextureRef& target, uint32_t width, uint32_t height, const char* name) {
    if (target && target->width == width && target->height == height) return true;
    // The old target is dropped before the new one is made, so the two need not fit in memory
    // together. After a failure the reference is therefore empty, and the passes that test it are
    // skipped.
    target.reset();
    D3DTexture* t = nullptr;
    const HRESULT r = D3DTexture::New(std::max(width, 1u), std::max(height, 1u), d3d::kUsageRenderTarget,
                                      target_format(), d3d::Pool::Default, &t);
    if (d3d::Failed(r) || !t) {
        LogGraphicsFailure("CFieldMap::PrepareTargets", r, name);
        return false;
    }
    t->SetName(name);
    target = TextureRef::Adopt(t);
    return true;
}

bool load_map_texture(TextureRef& texture, const std::string& name, const char* purpose) {
    // The name is checked before it is joined to the path. On any failure `texture` keeps what it
    // held, and the caller clears the matching field flag.
    if (!IsSafeDataName(name, purpose)) return false;
    D3DTexture* t = nullptr;
    const std::string path = "mesh\\map\\" + name;
    if (d3d::Failed(
            D3DTexture::NewFromFile(path.c_str(), 0, 0, d3d::Format::Unknown, d3d::Pool::Managed, &t)))
        return false;
    texture = TextureRef::Adopt(t);
    return true;
}

template <class Visit>
void each_container(MeshFrame* frame, Visit&& visit) {
    // Siblings are walked in a loop and children by recursion, so the call depth follows the depth
    // of the tree and not the number of frames. A null frame, as for a mesh without a root, visits
    // nothing.
    for (MeshFrame* f = frame; f; f = f->sibling_frame()) {
        for (MeshContainer* c = f->container(); c; c = c->next_container()) visit(f, c);
        each_container(f->child_frame(), visit);
    }
}

// The box of every receiving subset of the shadowed blend modes, in world space.
void receiver_box(d3d::Vector3* lo, d3d::Vector3* hi) {
    *lo = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    *hi = {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    // The box starts inverted, with the largest float as its minimum, so the first corner replaces
    // both ends. This flag tells whether that ever happened.
    bool any = false;
    for (CModel* model : FieldModels()) {
        D3DObject* mesh = model->mesh();
        if (!mesh) continue;
        mesh->world_matrix = model->World();
        // Marks the frames as changed after the world matrix is replaced, so that the update that
        // follows brings the combined matrices read below in line with it. The step of 0.0
        // advances no time.
        mesh->flags |= D3DObject::kFramesChanged;
        mesh->UpdateTransform(0.0);
        each_container(mesh->root_frame(), [&](MeshFrame* f, MeshContainer* c) {
            SSubsetTable* table = SubsetTable(c);
            if (!table || !c->mesh) return;
            // The box of a skinned container is used as it stands; that of a rigid one is moved by
            // its frame's combined matrix.
            const d3d::Matrix world = c->skin_info ? d3d::Matrix::Identity() : f->combined;
            for (const SSubset& s : table->subsets) {
                const int32_t blend = model->SubsetBlend(s);
                const bool shadowed = blend == 1 || blend == 2 || blend == 3 || blend == 4 || blend == 7;
                if (!(s.flags & mf::kReceiver) || !shadowed || s.indices.empty()) continue;
                d3d::Vector3 a, b;
                if (d3d::Failed(IndexedBoundingBox(c->mesh.get(), s.indices, &a, &b)) || a.x > b.x) continue;
                // The bits of i choose the corner: 5 takes b.x, a.y, b.z. All eight are needed
                // because a rotation can make any of them the outermost one. The result may be
                // larger than the geometry but does not cut into the transformed boxes.
                for (int i = 0; i < 8; ++i) {
                    d3d::Vector3 p{i & 1 ? b.x : a.x, i & 2 ? b.y : a.y, i & 4 ? b.z : a.z};
                    d3d::Vec3TransformCoord(&p, p, world);
                    *lo = {std::min(lo->x, p.x), std::min(lo->y, p.y), std::min(lo->z, p.z)};
                    *hi = {std::max(hi->x, p.x), std::max(hi->y, p.y), std::max(hi->z, p.z)};
                    any = true;
                }
            }
        });
    }
    // Without a receiver the inverted start values would remain, so the box becomes a point at the
    // origin.
    if (!any) *lo = *hi = {0, 0, 0};
}

uint32_t clear_colour(const core::field_description_t* d, bool fog, uint32_t fog_colour) {
    // Fog wins over the description's colour, so that empty parts of the picture match fully
    // fogged geometry. A background colour of 0 counts as not set and gives opaque black; other
    // values pass with their own alpha.
    if (fog) return fog_colour | 0xFF000000u;
    const uint32_t c = d ? d->background.colour : 0;
    return c != 0 ? c : 0xFF000000u;
}

// Scales red, green and blue and leaves alpha alone. Each channel is clamped before it is packed,
// or an overflow would spill into its neighbour: 0xFF804020 at 1.5 gives 0xFFC06030, and a channel
// of 200 at 2 stops at 255.
uint32_t scaled(uint32_t argb, float scale) {
    if (scale == 1.0f) return argb;
    uint32_t out = argb & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const float v = static_cast<float>((argb >> shift) & 0xFF) * scale;
        out |= static_cast<uint32_t>(std::clamp(v, 0.0f, 255.0f)) << shift;
    }
    return out;
}

void clear(uint32_t flags, uint32_t colour) {
    // The stencil is cleared to 0 together with the depth, where there is one. The clip step of
    // `render_field` counts on that 0: it marks pixels whose stencil is still 0.
    if (DepthHasStencil()) flags |= d3d::kClearStencil;
    device()->Clear(0, nullptr, flags, colour, 1.0f, 0);
}

void set_target(D3DTexture* texture, const d3d::Viewport* viewport) {
    // The target goes first, since setting a render target resets the viewport to the whole
    // surface. A null viewport keeps that full size.
    D3D_SetRenderTarget(texture);
    if (viewport) D3D_SetViewport(*viewport);
}

uint32_t grey(float level) {
    // The level is clamped and then truncated, not rounded: 0.5 gives 127.5, so 0xFF7F7F7F.
    const uint32_t v = static_cast<uint32_t>(std::clamp(level, 0.0f, 1.0f) * 255.0f);
    return 0xFF000000u | (v << 16) | (v << 8) | v;
}

// The scene in grey 0xD9 with up to three layers of the glare texture added, each
// stretched over its own rectangle, in one draw: a stage per layer adds the glare
// texel times the layer's grey to what the stages before made. The sums saturate as
// the blended layers do, the picture only rounds once instead of once per layer. False
// (nothing drawn) when the device cannot add a product in a stage or has too few stages.
bool compose_glare_in_one_draw(D3DTexture* scene, D3DTexture* glare, const RectF& part, const RectF* layers,
                               int32_t count, uint32_t layer_grey) {
    constexpr int32_t kMaxLayers = 3;
    d3d::Caps caps;
    // Stage 0 holds the scene and each layer takes one stage more, so three layers need four
    // stages. A refusal comes before any device state is touched, and the caller then draws the
    // layers one by one.
    if (count < 1 || count > kMaxLayers || d3d::Failed(device()->GetDeviceCaps(&caps)) ||
        !(caps.texture_op_caps & d3d::kTextureOpCapsMultiplyAdd) ||
        caps.max_texture_blend_stages < static_cast<uint32_t>(count + 1) || !scene->texture ||
        !glare->texture)
        return false;
    struct vertex_t {
        // The member order has to match the vertex format set before the draw: position with rhw,
        // diffuse, texture sets. The struct holds four sets in any case; with fewer layers the
        // format names fewer and the stride of sizeof(vertex_t) steps over the rest.
        float x, y, z, rhw;
        uint32_t colour;
        float uv[1 + kMaxLayers][2];
    };
    // Each set is where the pixel lies in that picture's rectangle, as its own quad would place it.
    TexturedScreenVertex base[4];
    ScreenQuadOfRect(scene, part, &part, 0xFFD9D9D9u, 0, base);
    vertex_t v[4] = {};
    for (int c = 0; c < 4; ++c) {
        v[c] = {base[c].x, base[c].y, base[c].z, base[c].rhw, base[c].colour, {{base[c].u, base[c].v}}};
        // Corner c is right when odd and at the bottom from 2 on, the order of a triangle strip.
        // This has to agree with the corners ScreenQuadOfRect wrote into `base`, as both describe
        // the same vertex.
        const float x = c % 2 ? part.right : part.left, y = c / 2 ? part.bottom : part.top;
        for (int32_t k = 0; k < count; ++k) {
            const RectF& r = layers[k];
            // With the part from 0 to 800 and a layer from -80 to 880, the left edge gets 80/960 =
            // 0.083 and the right edge 880/960 = 0.917: the visible cut-out of the grown picture.
            // The layer must have a width and height above zero.
            v[c].uv[1 + k][0] = (x - r.left) / (r.right - r.left);
            v[c].uv[1 + k][1] = (y - r.top) / (r.bottom - r.top);
        }
    }
    using quenlow::graphic::scoped_render_state_t;
    using quenlow::graphic::scoped_sampler_state_t;
    using quenlow::graphic::scoped_texture_stage_state_t;
    std::vector<scoped_texture_stage_state_t> stages;
    std::vector<scoped_sampler_state_t> samplers;
    stages.reserve(size_t(count + 1) * 8 + 2);
    samplers.reserve(size_t(count) * 5);
    // The filters of stage 0 are copied to the layer stages, so the glare is sampled as it would
    // be in separate quads. The start values hold if the device cannot report them.
    uint32_t filters[3] = {d3d::filter::kLinear, d3d::filter::kLinear, d3d::filter::kNone};
    const uint32_t filter_types[3] = {d3d::ss::kMinFilter, d3d::ss::kMagFilter, d3d::ss::kMipFilter};
    for (int i = 0; i < 3; ++i) device()->GetSamplerState(0, filter_types[i], &filters[i]);
    // Sets colour and alpha of one stage alike, with the texture always as argument 1. Argument 0
    // counts only for the three-operand operation of the layers; the modulate of stage 0 ignores
    // it. The coordinate index is the stage number, which pairs stage s with texture set s.
    const auto stage = [&](uint32_t s, uint32_t op, uint32_t arg0, uint32_t arg2) {
        for (const bool colour : {true, false}) {
            stages.emplace_back(s, colour ? d3d::tss::kColorOp : d3d::tss::kAlphaOp, op);
            stages.emplace_back(s, colour ? d3d::tss::kColorArg0 : d3d::tss::kAlphaArg0, arg0);
            stages.emplace_back(s, colour ? d3d::tss::kColorArg1 : d3d::tss::kAlphaArg1, d3d::ta::kTexture);
            stages.emplace_back(s, colour ? d3d::tss::kColorArg2 : d3d::tss::kAlphaArg2, arg2);
        }
        stages.emplace_back(s, d3d::tss::kTexCoordIndex, s);
        stages.emplace_back(s, d3d::tss::kTextureTransformFlags, 0);
    };
    // Scene texel times the vertex grey 0xD9, about 0.85. The layer stages then add texel times
    // texture factor: a scene channel of 200 becomes 170, and a glare channel of 90 at a layer
    // grey of 85 adds 30 per layer, so three layers make 260, cut to 255.
    stage(0, d3d::top::kModulate, d3d::ta::kCurrent, d3d::ta::kDiffuse);
    for (int32_t k = 1; k <= count; ++k) {
        stage(static_cast<uint32_t>(k), d3d::top::kMultiplyAdd, d3d::ta::kCurrent, d3d::ta::kTFactor);
        const auto unit = static_cast<uint32_t>(k);
        samplers.emplace_back(unit, d3d::ss::kAddressU, d3d::address::kClamp);
        samplers.emplace_back(unit, d3d::ss::kAddressV, d3d::address::kClamp);
        for (int i = 0; i < 3; ++i) samplers.emplace_back(unit, filter_types[i], filters[i]);
    }
    // Ends the stage chain after the last layer. When the layers use up the device's stages there
    // is no next one to switch off.
    if (count + 1 < static_cast<int32_t>(caps.max_texture_blend_stages)) {
        stages.emplace_back(static_cast<uint32_t>(count + 1), d3d::tss::kColorOp, d3d::top::kDisable);
        stages.emplace_back(static_cast<uint32_t>(count + 1), d3d::tss::kAlphaOp, d3d::top::kDisable);
    }
    scoped_render_state_t factor(d3d::rs::kTextureFactor, layer_grey);
    // Holds the textures bound before, so that they outlive the draw and can be bound again
    // afterwards. The stage, sampler and factor settings go back through their scoped objects when
    // the function returns.
    std::shared_ptr<d3d::BaseTexture> saved[1 + kMaxLayers];
    for (int32_t k = 0; k <= count; ++k) {
        device()->GetTexture(static_cast<uint32_t>(k), &saved[k]);
        device()->SetTexture(static_cast<uint32_t>(k), k == 0 ? scene->texture : glare->texture);
    }
    device()->SetFVF(d3d::fvf::kXyzRhw | d3d::fvf::kDiffuse |
                     d3d::fvf::Tex(static_cast<uint32_t>(count + 1)));
    const HRESULT r = device()->DrawPrimitiveUP(d3d::Primitive::TriangleStrip, 2, v, sizeof(vertex_t));
    if (d3d::Failed(r)) LogGraphicsFailure("D3DTexture::DrawPrimitive", r, "GLARE");
    for (int32_t k = count; k >= 0; --k) device()->SetTexture(static_cast<uint32_t>(k), saved[k]);
    return true;
}

// Carries the hook's verdict through a run of stages. A hook result of 0 ends the run for good:
// later calls return false without asking the hook again. Without a hook nothing ends. The hook
// also gets the current pass flags, so it can tell a reflection or shadow pass from the main one.
struct field_pass_t {
    CModel* model = nullptr;
    bool ended = false;
    bool stage(int32_t n) {
        SFieldState& state = FieldState();
        if (!ended && state.hook && state.hook(n, state.pass_flags, model) == 0) ended = true;
        return !ended;
    }
};

void sky_plane(const core::field_description_t& d, CModel* model, uint32_t colour, bool fog,
               uint32_t fog_colour) {
    SFieldState& state = FieldState();
    struct vertex_t {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    const float w = d.sky.half_width, h = d.sky.height, z = d.sky.half_depth, n = d.sky.repeat;
    // The model's own clock moves the sky when there is a model, the field's clock otherwise. With
    // scroll 0.1, time 5 and repeat 4, u runs from 0.5 to 4.5, so the texture needs wrapping
    // addresses.
    const float t = static_cast<float>(model ? model->time() : FieldTime());
    const float su = d.sky.scroll_u * t, sv = d.sky.scroll_v * t;
    vertex_t quad[4] = {{-w, h, -z, colour, su, sv + n},
                        {-w, h, z, colour, su, sv},
                        {w, h, -z, colour, su + n, sv + n},
                        {w, h, z, colour, su + n, sv}};
    // The plane turned from the up vector to the water normal and moved to the water point.
    d3d::Matrix turn = d3d::Matrix::Identity(), move;
    d3d::Vector3 axis;
    const d3d::Vector3 up{0, 1, 0};
    d3d::Vec3Cross(&axis, up, state.water.normal);
    const float length = d3d::Vec3Length(state.water.normal);
    // A normal along the y axis gives a zero cross product and no axis to turn about, so the plane
    // stays level. The clamp keeps rounding from pushing the cosine outside the range of acos.
    if (d3d::Vec3Length(axis) > 1e-6f && length > 0)
        d3d::MatrixRotationAxis(&turn, axis,
                                std::acos(std::clamp(state.water.normal.y / length, -1.0f, 1.0f)));
    d3d::MatrixTranslation(&move, state.water.point.x, state.water.point.y, state.water.point.z);
    // With row vectors the left matrix acts first: the plane turns about the origin and is then
    // moved. The other order would swing the water point itself around.
    D3D_SetTransform(d3d::ts::kWorld, turn * move);
    rs(d3d::rs::kCullMode, d3d::cull::kNone);
    rs(d3d::rs::kLighting, 0);
    // Device fog is off for the sky; its share is laid over by hand further down. Depth is neither
    // tested nor written, so whatever is drawn afterwards covers the sky however near the plane
    // lies.
    rs(d3d::rs::kFogEnable, 0);
    rs(d3d::rs::kZEnable, 0);
    rs(d3d::rs::kZWriteEnable, 0);
    const uint32_t fvf = d3d::fvf::kXyz | d3d::fvf::kDiffuse | d3d::fvf::Tex(1);
    device()->SetFVF(fvf);
    device()->SetTexture(0, state.sky->texture);
    device()->DrawPrimitiveUP(d3d::Primitive::TriangleStrip, 2, quad, sizeof(vertex_t));
    // The same quad again without a texture, in the fog colour at alpha 0x80, which mixes about
    // half fog into the sky whatever its distance. Blending goes off again for the geometry that
    // follows.
    if (fog) {
        for (vertex_t& v : quad) v.colour = (fog_colour & 0x00FFFFFFu) | 0x80000000u;
        rs(d3d::rs::kAlphaBlendEnable, 1);
        rs(d3d::rs::kSrcBlend, d3d::blend::kSrcAlpha);
        rs(d3d::rs::kDestBlend, d3d::blend::kInvSrcAlpha);
        device()->SetTexture(0, nullptr);
        device()->DrawPrimitiveUP(d3d::Primitive::TriangleStrip, 2, quad, sizeof(vertex_t));
        rs(d3d::rs::kAlphaBlendEnable, 0);
    }
    // Depth is switched back on and the world matrix reset here; lighting and fog stay off, and
    // DrawField puts them back after the call.
    rs(d3d::rs::kZEnable, 1);
    rs(d3d::rs::kZWriteEnable, 1);
    D3D_SetTransform(d3d::ts::kWorld, d3d::Matrix::Identity());
}

// The states every background picture is drawn with: opaque, unlit, no depth (fog as set).
void background_states() {
    rs(d3d::rs::kAlphaBlendEnable, 0);
    rs(d3d::rs::kAlphaTestEnable, 0);
    rs(d3d::rs::kSrcBlend, d3d::blend::kOne);
    rs(d3d::rs::kDestBlend, d3d::blend::kZero);
    rs(d3d::rs::kLighting, 0);
    rs(d3d::rs::kZEnable, 0);
    rs(d3d::rs::kZWriteEnable, 0);
}

void background_image(const core::field_description_t& d, const d3d::Viewport& vp) {
    SFieldState& state = FieldState();
    D3DTexture* t = state.background.get();
    background_states();
    rs(d3d::rs::kFogEnable, 0);
    // A colour of 0 counts as not set and becomes white, which leaves the picture's own colours as
    // they are; anything else tints it.
    const uint32_t colour = d.background.colour != 0 ? d.background.colour : 0xFFFFFFFFu;
    const RectF dest{static_cast<float>(vp.x), static_cast<float>(vp.y), static_cast<float>(vp.x + vp.width),
                     static_cast<float>(vp.y + vp.height)};
    float u0 = 0, u1 = d.background.scale_u, v0 = 0, v1 = d.background.scale_v;
    uint32_t address_u = d3d::address::kClamp, address_v = d3d::address::kClamp;
    if ((d.background.form == 1 || d.background.form == 2) && g_d3d_app) {
        const d3d::Vector3 view = g_d3d_app->at - g_d3d_app->eye;
        const float heading = std::atan2(view.x, view.z);
        // The picture may fill just part of its texture. 640 used columns in a texture of 1024
        // give 0.625, so the view does not run into the unused rest.
        const float used_w =
            t->content_width ? static_cast<float>(t->content_width) / static_cast<float>(t->width) : 1.0f;
        const float s = used_w * d.background.scale_u;
        const float fov = g_d3d_app->fov_y;
        // The heading from atan2 lies between -pi and pi, so u can be negative and a wide view can
        // pass the end of the picture. Mirrored addressing carries the picture on there, where
        // clamping would smear its last column.
        u0 = heading / (2.0f * d3d::kPi) * s;
        u1 = u0 + fov / (2.0f * d3d::kPi) * s;
        address_u = d3d::address::kMirror;
        if (d.background.form == 2) {
            const float used_h = t->content_height
                                     ? static_cast<float>(t->content_height) / static_cast<float>(t->height)
                                     : 1.0f;
            const float tv = used_h * d.background.scale_v;
            const float length = std::max(d3d::Vec3Length(view), 1e-6f);
            // The pitch picks the row in the middle of the view: a level view gives 0.5, straight
            // up 0 and straight down 1, each times `tv`. The clamp guards asin against rounding,
            // and the minimum length above guards the division when eye and target coincide.
            const float centre =
                (std::asin(std::clamp(-view.y / length, -1.0f, 1.0f)) / (d3d::kPi / 2) + 1) / 2 * tv;
            const float half = fov / (2.0f * d3d::kPi) * g_d3d_app->aspect * tv;
            v0 = centre - half;
            v1 = centre + half;
            address_v = d3d::address::kMirror;
        } else {
            // Form 1 follows the heading alone: the full height of the texture is shown whatever
            // the pitch or the vertical scale.
            v0 = 0;
            v1 = 1;
        }
    }
    // These address modes stay on the device after the return. DrawField sets wrapping again,
    // which tiled mesh textures and the scrolling sky need.
    device()->SetSamplerState(0, d3d::ss::kAddressU, address_u);
    device()->SetSamplerState(0, d3d::ss::kAddressV, address_v);
    struct vertex_t {
        float x, y, z, rhw;
        uint32_t colour;
        float u, v;
    };
    // Screen-space vertices are shifted by half a pixel, because Direct3D 9 puts pixel centres on
    // whole coordinates; without it the picture would be blurred by filtering. With rhw 1 there is
    // no perspective across the quad.
    const vertex_t quad[4] = {{dest.left - 0.5f, dest.top - 0.5f, 0, 1, colour, u0, v0},
                              {dest.right - 0.5f, dest.top - 0.5f, 0, 1, colour, u1, v0},
                              {dest.left - 0.5f, dest.bottom - 0.5f, 0, 1, colour, u0, v1},
                              {dest.right - 0.5f, dest.bottom - 0.5f, 0, 1, colour, u1, v1}};
    D3DTexture::DrawPrimitive(t, d3d::fvf::kXyzRhw | d3d::fvf::kDiffuse | d3d::fvf::Tex(1), quad,
                              sizeof(vertex_t));
}

float float_rs(uint32_t state) {
    // Float render states are stored as the bits of a 32-bit integer, so the bytes are copied. A
    // numeric conversion would turn the pattern into a huge number.
    const uint32_t bits = get_rs(state);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The fog factor of a distance under the device's current fog mode, as a byte.
uint32_t fog_byte(float w) {
    const uint32_t table = get_rs(d3d::rs::kFogTableMode);
    // Table fog takes precedence over vertex fog, and with neither mode set the factor stays 1,
    // which is no fog. In linear mode with start 100 and end 500, a distance of 200 gives 300/400
    // = 0.75, so byte 191.
    const uint32_t mode = table != d3d::fog::kNone ? table : get_rs(d3d::rs::kFogVertexMode);
    float f = 1.0f;
    if (mode == d3d::fog::kExp) {
        f = 1.0f / std::exp(float_rs(d3d::rs::kFogDensity) * w);
    } else if (mode == d3d::fog::kExp2) {
        const float dw = float_rs(d3d::rs::kFogDensity) * w;
        f = 1.0f / std::exp(dw * dw);
    } else if (mode == d3d::fog::kLinear) {
        const float start = float_rs(d3d::rs::kFogStart), end = float_rs(d3d::rs::kFogEnd);
        f = end != start ? (end - w) / (end - start) : (w < end ? 1.0f : 0.0f);
    }
    // A NaN or infinite factor counts as full fog. It has to go before the clamp, which would let
    // a NaN through into the integer conversion.
    if (!std::isfinite(f)) f = 0.0f;
    return static_cast<uint32_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f);
}

// The far plane of a left-handed perspective projection (m23 = 1), else a plain far distance.
float far_distance(const d3d::Matrix& p) {
    if (p.m[2][3] == 1.0f && p.m[2][2] != 1.0f) {
        // Solves the projection's depth terms for the far plane: m22 = f/(f-n) and m32 =
        // -n*f/(f-n). Near 1 and far 101 give 1.01 and -1.01, and -1.01/(1 - 1.01) is 101. An m22
        // of exactly 1 would divide by zero and takes the fixed distance.
        const float far = p.m[3][2] / (1.0f - p.m[2][2]);
        if (std::isfinite(far) && far > 0) return far;
    }
    return 10000.0f;
}

void landscape_ground(const core::field_description_t& d, const d3d::Viewport& vp) {
    landscape_vertex_t quad[4];
    // Without visible ground nothing is drawn. DrawField has cleared the colour for this
    // background form, so the clear colour is what shows.
    if (!LandscapeGround(d.background, vp, quad)) return;
    background_states();  // the fog stays: the ground fades into it
    D3DTexture::DrawPrimitive(FieldState().background.get(),
                              d3d::fvf::kXyzRhw | d3d::fvf::kDiffuse | d3d::fvf::kSpecular | d3d::fvf::Tex(1),
                              quad, sizeof(landscape_vertex_t));
}

void render_field(CModel* model);

}  // namespace render_passes_local

// Builds a screen-space quad from the horizon row down to the bottom of the viewport, each corner
// with the depth, fog and texture position of the ground point behind it. False means there is no
// ground in view, and `quad` must not be used then. The camera's world matrix is changed for a
// while and put back before the return.
bool LandscapeGround(const core::field_background_t& b, const d3d::Viewport& vp, landscape_vertex_t quad[4]) {
    using namespace render_passes_local;
    if (!g_d3d_app || !device() || vp.width == 0 || vp.height == 0) return false;
    const d3d::Matrix view_projection = g_d3d_app->view * g_d3d_app->projection;
    const d3d::Vector3 eye = g_d3d_app->eye, at = g_d3d_app->at;
    const bool fog = get_rs(d3d::rs::kFogEnable) != 0;
    const float fog_end = float_rs(d3d::rs::kFogEnd);
    // Without fog the ground reaches as far as the camera sees.
    const float reach =
        fog && fog_end > 0 && std::isfinite(fog_end) ? fog_end : far_distance(g_d3d_app->projection);
    const float height = b.landscape;
    const int32_t top = static_cast<int32_t>(vp.y), bottom = top + static_cast<int32_t>(vp.height);
    const int32_t half = static_cast<int32_t>(vp.height / 2);

    // Point times matrix as a row vector, without the divide. A w of 1 moves a point through the
    // translation; a w of 0 leaves the translation out and turns a direction into its vanishing
    // point.
    const auto transform = [&](const d3d::Vector3& p, float w_in, float clip[4]) {
        const float point[4] = {p.x, p.y, p.z, w_in};
        for (int c = 0; c < 4; ++c) {
            clip[c] = 0;
            for (int r = 0; r < 4; ++r) clip[c] += point[r] * view_projection.m[r][c];
        }
    };
    // The viewing direction laid flat. Its length is zero when the camera looks straight up or
    // down, and the horizon formula has no meaning there.
    d3d::Vector3 ahead{at.x - eye.x, 0, at.z - eye.z};
    const float ahead_length = std::sqrt(ahead.x * ahead.x + ahead.z * ahead.z);
    int32_t row = top;  // looking straight down: the ground fills the view
    // The depth the ground reaches: the far point's in fog, else the far plane's.
    float depth_limit = far_distance(g_d3d_app->projection);
    if (ahead_length > 1e-6f) {
        ahead = ahead * (1.0f / ahead_length);
        // The horizon: the far point, or without fog the ground's vanishing point (a
        // point at infinity, so that no overflowing distance reaches the matrices).
        float clip[4];
        if (fog)
            transform({at.x + ahead.x * reach, height, at.z + ahead.z * reach}, 1.0f, clip);
        else
            transform(ahead, 0.0f, clip);
        if (clip[3] > 1e-6f) {
            // Turns the clip height into a pixel row, with +1 at the top: for a viewport at 0 of
            // height 600 and a height of 0.2, (1 - 0.2) * 300 gives row 240. A point not in front
            // of the camera leaves the row at the top of the view.
            row = top + static_cast<int32_t>(std::floor((1.0f - clip[1] / clip[3]) * half));
            if (fog) depth_limit = clip[3];
        }
    } else if (at.y > eye.y) {
        return false;  // straight up: no ground in sight
    }
    // A horizon at or below the bottom edge leaves no room for ground. One above the view is
    // pulled down to the top edge, so the quad never starts outside the viewport.
    if (row >= bottom) return false;
    row = std::max(row, top);

    // Rays through the quad's corners meet the ground plane; a ray that misses it or
    // meets it beyond the depth limit (at the horizon) takes the ground point at that
    // depth in its own heading, so that the ground meets the horizon in the full fog.
    const d3d::Matrix saved_world = g_d3d_app->world;
    // The world matrix is the identity during the PickRay calls, so that the rays can be met with
    // the ground height in world space. It has to be put back after the loop.
    g_d3d_app->world = d3d::Matrix::Identity();
    const d3d::Rect screen{0, 0, static_cast<int32_t>(vp.width), static_cast<int32_t>(vp.height)};
    const uint32_t colour = b.colour != 0 ? b.colour : 0xFFFFFFFFu;
    const int32_t xs[2] = {static_cast<int32_t>(vp.x), static_cast<int32_t>(vp.x + vp.width)};
    const int32_t ys[2] = {row, bottom};
    for (int i = 0; i < 4; ++i) {
        const int32_t sx = xs[i & 1], sy = ys[i >> 1];
        d3d::Vector3 origin, direction;
        PickRay(sx - static_cast<int32_t>(vp.x), sy - top, &screen, &origin, &direction);
        float clip[4];
        // A ray parallel to the ground has no crossing; -1 sends it to the fallback, as does a
        // crossing behind the origin.
        const float t = direction.y != 0 ? (height - origin.y) / direction.y : -1.0f;
        d3d::Vector3 ground = origin + direction * t;
        transform(ground, 1.0f, clip);
        // Written as negated comparisons so that a NaN in either value also takes the fallback.
        if (!(t > 0) || !(clip[3] <= depth_limit)) {
            const float flat = std::sqrt(direction.x * direction.x + direction.z * direction.z);
            const d3d::Vector3 heading =
                flat > 1e-6f ? d3d::Vector3{direction.x / flat, 0, direction.z / flat} : ahead;
            float origin_clip[4], heading_clip[4];
            transform(origin, 1.0f, origin_clip);
            transform(heading, 0.0f, heading_clip);
            // Walks along the flat heading until the clip w equals the depth limit. With a limit
            // of 500, an origin w of 0 and a w of 0.8 per unit, the step is 625. A heading that
            // gains no depth takes `reach` instead.
            const float step =
                heading_clip[3] > 1e-6f ? (depth_limit - origin_clip[3]) / heading_clip[3] : reach;
            ground = {origin.x + heading.x * step, height, origin.z + heading.z * step};
            transform(ground, 1.0f, clip);
        }
        // The floor keeps the two divisions by w finite. The reciprocal in rhw makes the texture
        // recede in perspective although the quad is already flat on the screen.
        const float w = clip[3] > 1e-6f ? clip[3] : 1e-6f;
        landscape_vertex_t& v = quad[i];
        v.x = static_cast<float>(sx) - 0.5f;
        v.y = static_cast<float>(sy) - 0.5f;
        v.z = clip[2] / w;
        v.rhw = 1.0f / w;
        v.diffuse = colour;
        // Vertices that are already transformed bring their own fog factor in the alpha of the
        // specular colour, so it is worked out per corner from the depth.
        v.specular = fog_byte(w) << 24;
        // The scale is the world length of one repeat: at scale 50 a ground x of 125 gives u 2.5.
        // A scale of 0 means one repeat per unit and avoids the division. v runs against z, so the
        // picture's top points away along +z.
        v.u = b.scale_u != 0 ? ground.x / b.scale_u : ground.x;
        v.v = b.scale_v != 0 ? -ground.z / b.scale_v : -ground.z;
    }
    g_d3d_app->world = saved_world;
    return true;
}

uint32_t FieldBaseSize() {
    uint32_t smaller = 0;
    if (g_d3d_app)
        smaller = std::min(g_d3d_app->present.back_buffer_width, g_d3d_app->present.back_buffer_height);
    // The smallest power of two, from 256 up, that covers the shorter side of the back buffer: 768
    // gives 1024 and 1080 gives 2048. The bound at 1 << 30 stops the shift before it can overflow
    // to 0 and loop forever.
    uint32_t base = 256;
    while (base < smaller && base < (1u << 30)) base <<= 1;
    return base;
}

target_sizes_t FieldTargetSizes() {
    const field_settings_t settings = FieldSettings();
    const uint32_t base = FieldBaseSize(), divisor = FieldReduceDivisor(settings);
    target_sizes_t t;
    const int32_t level = settings.reflect_level;
    // Each level doubles the size. With base 1024, divisor 1 and level 2, the reflection gets 2 *
    // 256 = 512 and the refraction 2 * 512 = 1024. Outside 1 to 8 neither size is set here, and
    // PrepareTargets reads a size of 0 as no target.
    if (level > 0 && level <= 8) {
        t.reflect = (1u << (level - 1)) * (base / 4) / divisor;
        t.under = (1u << (level - 1)) * (base / 2) / divisor;
    }
    t.glare = base / 8 / divisor;
    t.shadow = base / divisor;
    return t;
}

// Brings targets, textures, shadow map and shader in line with the description and the settings,
// and clears the field flags of whatever cannot be provided. The drawing code relies on this by
// testing the flags and the references. The flags are kept in the field state, so a bit cleared
// here stays cleared for later calls unless something else sets it.
void PrepareTargets(const core::field_description_t& d) {
    using namespace render_passes_local;
    SFieldState& state = FieldState();
    const field_settings_t settings = FieldSettings();
    const target_sizes_t sizes = FieldTargetSizes();
    const uint32_t base = FieldBaseSize();
    uint32_t& flags = state.field_flags;
    if (!settings.pixel_shaders)
        flags &= ~(field_flag::kReflect | field_flag::kNormalMap | field_flag::kCubeMap |
                   field_flag::kRefraction | field_flag::kShadowCast | field_flag::kShadowReceive);
    if (!settings.vertex_shaders)
        flags &=
            ~(field_flag::kReflect | field_flag::kNormalMap | field_flag::kCubeMap | field_flag::kRefraction);
    // Pocket and clip drawing mark and test pixels in the stencil, so they are dropped when the
    // depth buffer has none.
    if (!DepthHasStencil()) flags &= ~(field_flag::kPocket | field_flag::kClip);

    if (settings.bump_enable && sizes.reflect && (flags & field_flag::kReflect)) {
        // The sky is loaded once, when its reference is still empty, and only for a field that has
        // a reflection to show it in. A failed load costs the sky alone, not the reflection.
        if ((flags & field_flag::kSky) && !d.sky.image.empty() && !state.sky &&
            !load_map_texture(state.sky, d.sky.image, "sky"))
            flags &= ~field_flag::kSky;
        if (!make_target(state.reflect, sizes.reflect, sizes.reflect, "REFLECT"))
            flags &= ~field_flag::kReflect;
    } else {
        // The bit stays: the setting may come back while the field is shown.
        state.sky.reset();
        state.reflect.reset();
    }
    if (sizes.under && (flags & field_flag::kRefraction)) {
        if (!make_target(state.under, sizes.under, sizes.under, "UNDER")) flags &= ~field_flag::kRefraction;
    } else {
        state.under.reset();
    }
    // Scene and glare targets exist together or not at all: if either cannot be made, both are
    // released. DrawField then renders straight into its main target. The scene target has the
    // size of the back buffer, so viewport coordinates hold in both.
    if (d.glare.streaks != 0 && d.glare.steps != 0 && settings.glare_enable && g_d3d_app) {
        if (!make_target(state.scene, g_d3d_app->present.back_buffer_width,
                         g_d3d_app->present.back_buffer_height, "SCENE") ||
            !make_target(state.glare, sizes.glare, sizes.glare, "GLARE")) {
            flags &= ~field_flag::kGlare;
            state.scene.reset();
            state.glare.reset();
        }
    } else {
        state.scene.reset();
        state.glare.reset();
        flags &= ~field_flag::kGlare;
    }
    if ((flags & field_flag::kBackground) && !d.background.image.empty() && !state.background &&
        !load_map_texture(state.background, d.background.image, "background"))
        flags &= ~field_flag::kBackground;

    const uint32_t shadow_bits = field_flag::kShadowCast | field_flag::kShadowReceive;
    if (d.shadow.map_strength == 0) flags &= ~shadow_bits;
    if (settings.shadow_enable && (flags & shadow_bits)) {
        SShadowMap* shadow = ShadowMap();
        // A new map is made when there is none or when the base size has changed since the last
        // call. The box of the receivers is measured at that moment, while density and bias are
        // taken over on each call.
        if (!shadow || state.base_size != base) {
            shadow = CreateShadowMap(sizes.shadow);
            if (shadow) receiver_box(&shadow->box_min, &shadow->box_max);
        }
        if (shadow) {
            shadow->density = d.shadow.map_strength;
            shadow->bias = d.shadow.map_bias;
        } else {
            flags &= ~shadow_bits;
        }
    } else {
        ReleaseShadowMap();
    }
    // Stored after the shadow step, which compares the old value with the new one to notice a
    // resize.
    state.base_size = base;

    // The field shader serves both normal maps and the shadow map, so it goes only when neither is
    // in use. That is why this step comes after the shadow map has been settled.
    if ((settings.bump_enable && (flags & field_flag::kNormalMap)) || ShadowMap()) {
        if (!FieldShader() && !CreateFieldShader()) flags &= ~field_flag::kNormalMap;
    } else {
        ReleaseFieldShader();
    }
    // The projection may have changed since the last drawing, so it is handed to the effect on
    // each call.
    if (SFieldShader* shader = FieldShader(); shader && shader->effect && shader->effect->effect && g_d3d_app)
        shader->effect->effect->SetMatrix("mP", g_d3d_app->projection);
}

namespace render_passes_local {

// Draws the blend groups into the current target: clip marks, then the solid groups in one pass or
// in three with shadows, then the blended groups in fixed order. DrawField calls it for the
// reflection, the refraction and the main picture, with the kind of pass in the field state's pass
// flags. The hook may end it between groups.
void render_field(CModel* model) {
    SFieldState& state = FieldState();
    d3d::Device* d = device();
    const uint32_t base_pass = state.pass_flags;
    // The reflection is drawn with a projection flipped in y, which reverses the winding of the
    // triangles on the screen. The culling has to change sides with it, or the back faces would
    // show.
    const uint32_t pass_cull =
        (base_pass & pass_flag::kReflection) ? d3d::cull::kClockwise : d3d::cull::kCounterClockwise;
    field_pass_t hook{model};
    if (!hook.stage(32)) return;

    uint32_t min_filter = 0, mag_filter = 0, anisotropy = 0;
    d->GetSamplerState(0, d3d::ss::kMinFilter, &min_filter);
    d->GetSamplerState(0, d3d::ss::kMagFilter, &mag_filter);
    d->GetSamplerState(0, d3d::ss::kMaxAnisotropy, &anisotropy);
    // Caps the filters at linear, which takes anisotropic filtering away and leaves point
    // filtering as it is. It is used for groups that need no finer sampling, and must be paired
    // with `restore_filters`, as the settings outlive this function.
    const auto reduced = [&] {
        d->SetSamplerState(0, d3d::ss::kMinFilter, std::min(min_filter, d3d::filter::kLinear));
        d->SetSamplerState(0, d3d::ss::kMagFilter, std::min(mag_filter, d3d::filter::kLinear));
        d->SetSamplerState(0, d3d::ss::kMaxAnisotropy, 0);
    };
    const auto restore_filters = [&] {
        d->SetSamplerState(0, d3d::ss::kMinFilter, min_filter);
        d->SetSamplerState(0, d3d::ss::kMagFilter, mag_filter);
        d->SetSamplerState(0, d3d::ss::kMaxAnisotropy, anisotropy);
    };
    const uint32_t saved_cull = get_rs(d3d::rs::kCullMode);
    rs(d3d::rs::kZWriteEnable, 1);
    rs(d3d::rs::kZFunc, d3d::cmp::kLessEqual);
    rs(d3d::rs::kAlphaBlendEnable, 0);
    rs(d3d::rs::kAlphaTestEnable, 0);
    const uint32_t flags = state.field_flags;
    const bool stencil = DepthHasStencil();

    if ((flags & field_flag::kClip) && stencil) {
        rs(d3d::rs::kShadeMode, d3d::shade::kFlat);
        rs(d3d::rs::kZEnable, 0);
        rs(d3d::rs::kZWriteEnable, 0);
        rs(d3d::rs::kStencilEnable, 1);
        rs(d3d::rs::kStencilRef, 0);
        rs(d3d::rs::kStencilMask, 0xFFFFFFFFu);
        rs(d3d::rs::kStencilWriteMask, 0xFFFFFFFFu);
        // Marks the clip shapes in the stencil: a pixel passes while its value is 0 and is raised
        // to 1, so overlapping shapes do not count it to 2. Depth testing is off, so geometry
        // cannot hide a mark.
        rs(d3d::rs::kStencilFunc, d3d::cmp::kEqual);
        rs(d3d::rs::kStencilPass, d3d::stencilop::kIncr);
        rs(d3d::rs::kStencilFail, d3d::stencilop::kKeep);
        rs(d3d::rs::kStencilZFail, d3d::stencilop::kKeep);
        reduced();
        rs(d3d::rs::kAlphaBlendEnable, 1);
        // Zero times the source plus one times the target leaves the colour as it was, so the clip
        // shapes reach the stencil alone.
        rs(d3d::rs::kSrcBlend, d3d::blend::kZero);
        rs(d3d::rs::kDestBlend, d3d::blend::kOne);
        DrawModels(kBlendCopy, kAllLayers, mf::kClip, nullptr);
        rs(d3d::rs::kAlphaBlendEnable, 0);
        restore_filters();
        rs(d3d::rs::kShadeMode, d3d::shade::kGouraud);
        rs(d3d::rs::kZEnable, 1);
        rs(d3d::rs::kZWriteEnable, 1);
        rs(d3d::rs::kStencilEnable, 0);
    }

    // Reflection and refraction passes go without shadows, even when the map exists.
    const bool shadows = ShadowMap() && (flags & (field_flag::kShadowCast | field_flag::kShadowReceive)) &&
                         !(base_pass & (pass_flag::kReflection | pass_flag::kRefraction));
    if (shadows) d->GetLight(0, &ShadowMap()->light);
    // Pass 0 draws the solid groups normally, pass 1 draws them into the shadow map and pass 2
    // draws them again to receive the shadow. Without shadows pass 0 is the only one. An ended
    // hook stops the loop before the next pass.
    const int passes = shadows ? 3 : 1;
    for (int p = 0; p < passes && !hook.ended; ++p) {
        // The states are set again for each pass, because the groups further down change the
        // culling, the alpha test and the blending.
        rs(d3d::rs::kCullMode, pass_cull);
        rs(d3d::rs::kAlphaBlendEnable, 0);
        rs(d3d::rs::kAlphaTestEnable, 0);
        rs(d3d::rs::kSrcBlend, d3d::blend::kOne);
        rs(d3d::rs::kDestBlend, d3d::blend::kZero);
        if (p == 1) {
            reduced();
            BeginShadowScene();
            BeginShadowMapPass();
            state.pass_flags = base_pass | pass_flag::kShadowMap;
        } else if (p == 2) {
            BeginShadowReceivePass();
            state.pass_flags = base_pass | pass_flag::kShadowReceive;
        }
        if ((flags & field_flag::kPocket) && stencil) {
            // The marks in the stencil belong to the picture as the camera sees it. The shadow map
            // is a view of its own, so pocket subsets are drawn there without the test.
            if (p == 1) {
                DrawModels(kBlendCopy, kAllLayers, mf::kPocket, nullptr);
            } else {
                rs(d3d::rs::kStencilEnable, 1);
                // Pocket subsets show only where the clip step left a 1. The stencil operation
                // keeps the value, so any number of them can be drawn through the same opening.
                rs(d3d::rs::kStencilRef, 1);
                rs(d3d::rs::kStencilFunc, d3d::cmp::kEqual);
                rs(d3d::rs::kStencilPass, d3d::stencilop::kKeep);
                if (p == 0) {
                    rs(d3d::rs::kAlphaBlendEnable, 1);
                    rs(d3d::rs::kSrcBlend, d3d::blend::kSrcAlpha);
                    rs(d3d::rs::kDestBlend, d3d::blend::kInvSrcAlpha);
                }
                DrawModels(kBlendCopy, kAllLayers, mf::kPocket, nullptr);
                if (p == 0) {
                    rs(d3d::rs::kAlphaBlendEnable, 0);
                    rs(d3d::rs::kSrcBlend, d3d::blend::kOne);
                    rs(d3d::rs::kDestBlend, d3d::blend::kZero);
                }
                rs(d3d::rs::kStencilEnable, 0);
            }
        }
        DrawModels(kBlendCopy, kAllLayers, kKinds, nullptr);
        // Cut-out groups are drawn from both sides, with the alpha test deciding each pixel.
        // DrawField sets it to keep alpha values of 96 and above.
        rs(d3d::rs::kCullMode, d3d::cull::kNone);
        rs(d3d::rs::kAlphaTestEnable, 1);
        // The filter change is worth making only when the group has a layer to draw; a negative
        // result means it is empty.
        if (HighestLayer(kBlendMask) >= 0) {
            if (p == 0) reduced();
            DrawModels(kBlendMask, kAllLayers, kKinds, nullptr);
            if (p == 0) restore_filters();
        }
        // First half of this group: pixels that pass the alpha test are drawn solid. The rest
        // follow among the blended groups, with the test reversed.
        DrawModels(kBlendAnti, kAllLayers, kKinds, nullptr);
        rs(d3d::rs::kCullMode, pass_cull);
        // Reached once per pass, with the pass flags telling the hook which one. When it ends the
        // drawing, the calls that close the shadow pass below still run, so a begun pass is not
        // left open.
        if (hook.stage(1)) {
            // Pass 0 alone chooses blend factors here; the shadow passes keep those already in
            // force.
            if (p == 0) {
                rs(d3d::rs::kSrcBlend, d3d::blend::kSrcAlpha);
                rs(d3d::rs::kDestBlend, d3d::blend::kInvSrcAlpha);
            }
            rs(d3d::rs::kAlphaBlendEnable, 1);
            rs(d3d::rs::kAlphaTestEnable, 0);
            DrawSorted(kBlendCopyA, kAllLayers, kKinds, nullptr);
            rs(d3d::rs::kCullMode, d3d::cull::kNone);
            if (HighestLayer(kBlendCopyM) >= 0) {
                rs(d3d::rs::kAlphaTestEnable, 1);
                if (p == 0) reduced();
                DrawModels(kBlendCopyM, kAllLayers, kKinds, nullptr);
                if (p == 0) restore_filters();
            }
            // Translucent subsets of the alpha group cast their shadow here, although their
            // visible part is drawn at the very end. The alpha test lets them cast by their
            // texture's shape.
            if (p == 1 && (flags & field_flag::kTranslucent)) {
                rs(d3d::rs::kCullMode, pass_cull);
                rs(d3d::rs::kAlphaTestEnable, 1);
                DrawSorted(kBlendAlpha, kAllLayers, mf::kTranslucent, nullptr);
                rs(d3d::rs::kAlphaTestEnable, 0);
            }
        }
        if (p == 1) {
            EndShadowMapPass();
            restore_filters();
        } else if (p == 2) {
            EndShadowReceivePass();
        }
        // The flags go back to the caller's after each pass, so that the stages after the loop do
        // not see a shadow pass.
        state.pass_flags = base_pass;
    }
    if (shadows) {
        EndShadowScene();
        rs(d3d::rs::kCullMode, d3d::cull::kNone);
        rs(d3d::rs::kAlphaBlendEnable, 1);
        rs(d3d::rs::kAlphaTestEnable, 0);
        rs(d3d::rs::kSrcBlend, d3d::blend::kSrcAlpha);
        rs(d3d::rs::kDestBlend, d3d::blend::kInvSrcAlpha);
    }
    if (hook.ended) {
        restore_filters();
        rs(d3d::rs::kCullMode, saved_cull);
        return;
    }

    DrawModels(kBlendStep, kAllLayers, kKinds, nullptr);
    // The blended groups sit in a lambda so that any stage can leave the sequence with one return,
    // and the filters are still restored at the end of the function. `go` is true only if no stage
    // ended it, which the last translucent step requires.
    const bool go = hook.stage(5) && [&] {
        reduced();
        rs(d3d::rs::kCullMode, d3d::cull::kNone);
        rs(d3d::rs::kSrcBlend, d3d::blend::kSrcAlpha);
        rs(d3d::rs::kDestBlend, d3d::blend::kInvSrcAlpha);
        // Blended groups test depth but do not write it, so one of them cannot hide another drawn
        // later behind it. What comes in front is settled by the sorting and by the order of the
        // groups.
        rs(d3d::rs::kZWriteEnable, 0);
        DrawSorted(kBlendAlpha0, kAllLayers, kKinds, nullptr);
        rs(d3d::rs::kCullMode, d3d::cull::kNone);
        if (!hook.stage(8)) return false;

        // Read here because the additive and subtractive groups switch these states off;
        // `restore_lights` brings them back for the groups between.
        const uint32_t fog = get_rs(d3d::rs::kFogEnable), specular = get_rs(d3d::rs::kSpecularEnable),
                       lighting = get_rs(d3d::rs::kLighting), fog_colour = get_rs(d3d::rs::kFogColor);
        const auto lights_off = [&] {
            rs(d3d::rs::kSpecularEnable, 0);
            rs(d3d::rs::kLighting, 0);
        };
        const auto restore_lights = [&] {
            rs(d3d::rs::kFogEnable, fog);
            rs(d3d::rs::kSpecularEnable, specular);
            rs(d3d::rs::kLighting, lighting);
            rs(d3d::rs::kFogColor, fog_colour);
        };
        lights_off();
        // Adds the source, weighted by its alpha, to the picture. It can only brighten, and the
        // order within the group matters little, so the models are drawn unsorted.
        rs(d3d::rs::kDestBlend, d3d::blend::kOne);
        rs(d3d::rs::kSrcBlend, d3d::blend::kSrcAlpha);
        DrawModels(kBlendAdd0, kAllLayers, kKinds, nullptr);
        if (!hook.stage(12)) return false;
        restore_lights();
        rs(d3d::rs::kCullMode, d3d::cull::kNone);
        rs(d3d::rs::kZWriteEnable, 0);
        // Multiplies the picture by the source colour: white leaves it unchanged and black makes
        // it black.
        rs(d3d::rs::kSrcBlend, d3d::blend::kZero);
        rs(d3d::rs::kDestBlend, d3d::blend::kSrcColor);
        if (HighestLayer(kBlendMulti) >= 0) DrawModels(kBlendMulti, kAllLayers, kKinds, nullptr);
        if (!hook.stage(6)) return false;
        rs(d3d::rs::kFogEnable, 0);
        lights_off();
        // Subtracted colours fade towards no change in the fog: its colour becomes black.
        if (fog) rs(d3d::rs::kFogColor, 0xFF000000u);
        // Multiplies the picture by one minus the source: a source of 0.25 takes a channel of 200
        // down to 150, and black changes nothing.
        rs(d3d::rs::kSrcBlend, d3d::blend::kZero);
        rs(d3d::rs::kDestBlend, d3d::blend::kInvSrcColor);
        DrawModels(kBlendSub, kAllLayers, kKinds, nullptr);
        if (!hook.stage(14)) return false;
        restore_lights();
        rs(d3d::rs::kCullMode, d3d::cull::kNone);
        rs(d3d::rs::kSrcBlend, d3d::blend::kSrcAlpha);
        rs(d3d::rs::kDestBlend, d3d::blend::kInvSrcAlpha);
        rs(d3d::rs::kZWriteEnable, 0);
        // Only the opaque kind of this group is drawn here. The translucent kind waits until after
        // the last stage, so that it lies over all the groups before it.
        DrawSorted(kBlendAlpha, kAllLayers, mf::kOpaque, nullptr);
        rs(d3d::rs::kCullMode, d3d::cull::kNone);
        if (!hook.stage(9)) return false;
        if (HighestLayer(kBlendAnti) >= 0) {
            rs(d3d::rs::kAlphaTestEnable, 1);
            // Second half of the group drawn solid earlier: the reversed test takes the pixels
            // below the reference, which are now blended as soft edges. The comparison must be put
            // back, since the later alpha tests expect the usual one.
            rs(d3d::rs::kAlphaFunc, d3d::cmp::kLess);
            DrawModels(kBlendAnti, kAllLayers, kKinds, nullptr);
            rs(d3d::rs::kAlphaTestEnable, 0);
            rs(d3d::rs::kAlphaFunc, d3d::cmp::kGreaterEqual);
        }
        DrawSorted(kBlendAlpha2, kAllLayers, kKinds, nullptr);
        rs(d3d::rs::kCullMode, d3d::cull::kNone);
        if (!hook.stage(10)) return false;
        // Additive light is drawn without fog, which would otherwise add the fog colour on top of
        // the picture.
        rs(d3d::rs::kFogEnable, 0);
        lights_off();
        rs(d3d::rs::kDestBlend, d3d::blend::kOne);
        rs(d3d::rs::kSrcBlend, d3d::blend::kSrcAlpha);
        DrawModels(kBlendAdd, kAllLayers, kKinds, nullptr);
        if (!hook.stage(13)) return false;
        restore_lights();
        rs(d3d::rs::kSrcBlend, d3d::blend::kSrcAlpha);
        rs(d3d::rs::kDestBlend, d3d::blend::kInvSrcAlpha);
        DrawSorted(kBlendAlpha3, kAllLayers, kKinds, nullptr);
        rs(d3d::rs::kCullMode, d3d::cull::kNone);
        return hook.stage(11);
    }();
    if (go && (flags & field_flag::kTranslucent)) {
        rs(d3d::rs::kCullMode, pass_cull);
        rs(d3d::rs::kSrcBlend, d3d::blend::kSrcAlpha);
        rs(d3d::rs::kDestBlend, d3d::blend::kInvSrcAlpha);
        DrawSorted(kBlendAlpha, kAllLayers, mf::kTranslucent, nullptr);
        rs(d3d::rs::kAlphaTestEnable, 0);
        // The translucent subsets were not on the screen during the earlier receive pass, so they
        // get one of their own. It runs over the map already drawn in pass 1, and is left out if
        // the shadow scene cannot begin.
        if (shadows && d3d::Succeeded(BeginShadowScene())) {
            BeginShadowReceivePass();
            state.pass_flags = base_pass | pass_flag::kShadowReceive;
            rs(d3d::rs::kCullMode, pass_cull);
            DrawSorted(kBlendAlpha, kAllLayers, mf::kTranslucent, nullptr);
            EndShadowReceivePass();
            EndShadowScene();
            state.pass_flags = base_pass;
            rs(d3d::rs::kAlphaTestEnable, 0);
        }
    }
    restore_filters();
}

}  // namespace render_passes_local

// Draws the whole field: prepares the targets, fills the reflection and the refraction, draws
// background and models into the main picture and composes the glare. The order matters, as the
// main drawing can use the two textures made before it. A null target means the one now set, and a
// null model the first of the field. The render target and viewport found on entry are put back at
// the end.
HRESULT DrawField(D3DTexture* target, const core::field_description_t* description,
                  const d3d::Rect* rectangle, CModel* model) {
    using namespace render_passes_local;
    d3d::Device* d = device();
    if (!d || !g_d3d_app) return E_FAIL;
    SFieldState& state = FieldState();
    if (!model && !FieldModels().empty()) model = FieldModels().front();
    if (description) PrepareTargets(*description);

    std::shared_ptr<d3d::Surface> saved_target;
    // The surface is held by reference, so the caller's target can be set again after the passes
    // have moved through their own.
    d->GetRenderTarget(0, &saved_target);
    const d3d::Viewport saved_viewport = g_d3d_app->viewport;
    if (target) D3D_SetRenderTarget(target);
    d3d::Viewport main_viewport = g_d3d_app->viewport;
    if (rectangle) {
        main_viewport.x = static_cast<uint32_t>(std::max(0, rectangle->left));
        main_viewport.y = static_cast<uint32_t>(std::max(0, rectangle->top));
        main_viewport.width = static_cast<uint32_t>(std::max(0, rectangle->right - rectangle->left));
        main_viewport.height = static_cast<uint32_t>(std::max(0, rectangle->bottom - rectangle->top));
    }
    std::shared_ptr<d3d::Surface> main_target;
    d->GetRenderTarget(0, &main_target);
    D3DTexture* drawn_into = state.scene ? state.scene.get() : target;
    // The picture goes into the scene target when there is one, so that the glare can read it as a
    // texture, and otherwise straight into the main target. The viewport is set last, because
    // changing the target resets it.
    const auto set_main = [&] {
        if (state.scene)
            set_target(state.scene.get(), nullptr);
        else
            d->SetRenderTarget(0, main_target);
        D3D_SetViewport(main_viewport);
    };
    (void)drawn_into;

    d->SetSamplerState(0, d3d::ss::kAddressU, d3d::address::kWrap);
    d->SetSamplerState(0, d3d::ss::kAddressV, d3d::address::kWrap);
    rs(d3d::rs::kAlphaBlendEnable, 0);
    rs(d3d::rs::kAlphaTestEnable, 0);
    // The test that splits cut-out textures: alpha 96 and above is kept. `render_field` switches
    // the test on and off but counts on this reference and comparison.
    rs(d3d::rs::kAlphaFunc, d3d::cmp::kGreaterEqual);
    rs(d3d::rs::kAlphaRef, 96);
    rs(d3d::rs::kZEnable, 1);
    // Texture times vertex colour, for colour and alpha alike, with the second stage off. Set here
    // so that no stage setting from earlier drawing reaches the field.
    d->SetTextureStageState(0, d3d::tss::kColorOp, d3d::top::kModulate);
    d->SetTextureStageState(0, d3d::tss::kColorArg1, d3d::ta::kTexture);
    d->SetTextureStageState(0, d3d::tss::kColorArg2, d3d::ta::kDiffuse);
    d->SetTextureStageState(0, d3d::tss::kAlphaOp, d3d::top::kModulate);
    d->SetTextureStageState(0, d3d::tss::kAlphaArg1, d3d::ta::kTexture);
    d->SetTextureStageState(0, d3d::tss::kAlphaArg2, d3d::ta::kDiffuse);
    d->SetTextureStageState(1, d3d::tss::kColorOp, d3d::top::kDisable);
    d->SetTextureStageState(1, d3d::tss::kAlphaOp, d3d::top::kDisable);

    const uint32_t lighting = get_rs(d3d::rs::kLighting), ambient = get_rs(d3d::rs::kAmbient),
                   fog = get_rs(d3d::rs::kFogEnable), fog_colour = get_rs(d3d::rs::kFogColor);
    // White unless lighting is on and light 0 is enabled and readable. The diffuse colour is then
    // packed into bytes, and it is used to tint the reflected sky.
    uint32_t light_colour = 0xFFFFFFFFu;
    int32_t light_on = 0;
    d3d::Light light0;
    if (lighting && d3d::Succeeded(d->GetLightEnable(0, &light_on)) && light_on &&
        d3d::Succeeded(d->GetLight(0, &light0))) {
        const auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
        light_colour =
            0xFF000000u | byte(light0.diffuse.r) << 16 | byte(light0.diffuse.g) << 8 | byte(light0.diffuse.b);
    }
    const uint32_t background = clear_colour(description, fog != 0, fog_colour);

    if (state.reflect) {
        set_target(state.reflect.get(), nullptr);
        clear(d3d::kClearTarget | d3d::kClearZBuffer, background);
        const d3d::Vector3 eye = g_d3d_app->eye, at = g_d3d_app->at, up = g_d3d_app->up;
        const d3d::Matrix view = g_d3d_app->view, projection = g_d3d_app->projection;
        const d3d::Plane& plane = state.water_plane;
        const float plane_length = std::sqrt(plane.a * plane.a + plane.b * plane.b + plane.c * plane.c);
        // Mirrors a point at the water plane after bringing the plane to unit length. For the
        // plane y = 2, given as (0, 1, 0, -2), a point at height 5 is 3 above and lands at 5 - 6 =
        // -1. A plane without a normal leaves the point alone.
        const auto mirror = [&](const d3d::Vector3& p) {
            if (plane_length <= 0) return p;
            const d3d::Vector3 n{plane.a / plane_length, plane.b / plane_length, plane.c / plane_length};
            const float distance = (d3d::Vec3Dot(n, p) + plane.d / plane_length);
            return p - n * (2.0f * distance);
        };
        d3d::Vector3 mirrored_up = up;
        const d3d::Vector3 normal = state.water.normal, y_axis{0, 1, 0};
        d3d::Vector3 axis;
        d3d::Vec3Cross(&axis, y_axis, normal);
        if (d3d::Vec3Length(axis) > 1e-6f && d3d::Vec3Length(normal) > 0) {
            const float angle = std::acos(std::clamp(normal.y / d3d::Vec3Length(normal), -1.0f, 1.0f));
            d3d::Matrix turn;
            // For an upright camera, turning `up` by twice the tilt of the water gives the
            // mirrored up vector with its sign reversed. That sign lets the view stay a proper
            // rotation; the projection flipped in y makes up for it. Over level water there is no
            // axis and `up` stays as it is.
            d3d::MatrixRotationAxis(&turn, axis, 2.0f * angle);
            d3d::Vec3TransformNormal(&mirrored_up, up, turn);
        }
        D3D_SetView(mirror(eye), mirror(at), mirrored_up);
        d3d::Matrix flipped = projection;
        // Goes with the mirrored view above and with the reversed culling in `render_field`;
        // changing one of the three alone would turn the reflection upside down or inside out.
        flipped.m[1][1] = -flipped.m[1][1];
        D3D_SetTransform(d3d::ts::kProjection, flipped);
        if (state.sky && description) {
            const uint32_t a = ambient, l = light_colour;
            uint32_t average = 0xFF000000u;
            // The mean of ambient and light colour, channel by channel: 0x40 and 0xC0 give 0x80.
            // It stands in for lighting, which is off while the sky plane is drawn.
            for (int shift = 0; shift < 24; shift += 8)
                average |= ((((a >> shift) & 0xFF) + ((l >> shift) & 0xFF)) / 2) << shift;
            sky_plane(*description, model, average, fog != 0, fog_colour);
            rs(d3d::rs::kLighting, lighting);
            rs(d3d::rs::kAmbient, ambient);
            rs(d3d::rs::kFogEnable, fog);
        }
        // Direct3D keeps the side where a*x + b*y + c*z + d is not negative. Geometry beyond the
        // water plane would otherwise stand between the mirrored camera and the surface.
        const float clip[4] = {plane.a, plane.b, plane.c, plane.d};
        d->SetClipPlane(0, clip);
        rs(d3d::rs::kClipPlaneEnable, 1);
        state.pass_flags = pass_flag::kReflection;
        render_field(model);
        state.pass_flags = pass_flag::kMain;
        // The camera's vectors and both matrices go back to the saved values, since the refraction
        // and the main picture use the real camera.
        g_d3d_app->eye = eye;
        g_d3d_app->at = at;
        g_d3d_app->up = up;
        D3D_SetTransform(d3d::ts::kView, view);
        D3D_SetTransform(d3d::ts::kProjection, projection);
        rs(d3d::rs::kClipPlaneEnable, 0);
    }
    if (state.under) {
        set_target(state.under.get(), nullptr);
        // The refraction uses the real camera and starts from white; neither sky nor background
        // picture is drawn into it.
        clear(d3d::kClearTarget | d3d::kClearZBuffer, 0xFFFFFFFFu);
        state.pass_flags = pass_flag::kRefraction;
        render_field(model);
        state.pass_flags = pass_flag::kMain;
    }

    set_main();
    const float light_scale = description ? description->brightness : 1.0f;
    // The landscape covers the view just from the horizon down, so the colour must be cleared as
    // well. A background picture fills the viewport, and clearing the depth is enough. The
    // description's brightness scales the clear colour here.
    if (!state.background || (description && description->background.form == 3)) {
        clear(d3d::kClearTarget | d3d::kClearZBuffer, scaled(background, light_scale));
    } else {
        clear(d3d::kClearZBuffer, 0);
    }
    if (state.background && description) {
        if (description->background.form == 3)
            landscape_ground(*description, main_viewport);
        else
            background_image(*description, main_viewport);
        // The background functions leave their own address modes, lighting and depth states
        // behind; the models need the usual ones back.
        d->SetSamplerState(0, d3d::ss::kAddressU, d3d::address::kWrap);
        d->SetSamplerState(0, d3d::ss::kAddressV, d3d::address::kWrap);
        rs(d3d::rs::kLighting, lighting);
        rs(d3d::rs::kFogEnable, fog);
        rs(d3d::rs::kZEnable, 1);
        rs(d3d::rs::kZWriteEnable, 1);
    }

    state.pass_flags = pass_flag::kMain;
    render_field(model);

    if (state.scene && description) {
        d->SetSamplerState(0, d3d::ss::kAddressU, d3d::address::kClamp);
        d->SetSamplerState(0, d3d::ss::kAddressV, d3d::address::kClamp);
        rs(d3d::rs::kAlphaTestEnable, 0);
        rs(d3d::rs::kAlphaBlendEnable, 0);
        rs(d3d::rs::kFogEnable, 0);
        rs(d3d::rs::kLighting, 0);
        rs(d3d::rs::kSpecularEnable, 0);
        rs(d3d::rs::kZEnable, 0);
        rs(d3d::rs::kZWriteEnable, 0);
        rs(d3d::rs::kSrcBlend, d3d::blend::kOne);
        rs(d3d::rs::kDestBlend, d3d::blend::kZero);
        // Serves as source and as destination, as the scene target was made at the size of the
        // back buffer.
        const RectF part{static_cast<float>(main_viewport.x), static_cast<float>(main_viewport.y),
                         static_cast<float>(main_viewport.x + main_viewport.width),
                         static_cast<float>(main_viewport.y + main_viewport.height)};
        if (state.glare) {
            // Shrinks the visible part of the scene into the small square glare target. Stretched
            // back over the picture later, it gives the soft blur without a filter of its own.
            set_target(state.glare.get(), nullptr);
            const float side = static_cast<float>(state.glare->width);
            D3DTexture::DrawRectF(state.scene.get(), RectF{0, 0, side, side}, &part, 0xFFFFFFFFu, 0);
        }
        d->SetRenderTarget(0, main_target);
        D3D_SetViewport(main_viewport);
        if (!state.glare) {
            D3DTexture::DrawRectF(state.scene.get(), part, &part, 0xFFFFFFFFu, 0);
        } else {
            const core::field_glare_t& g = description->glare;
            rs(d3d::rs::kSrcBlend, d3d::blend::kOne);
            rs(d3d::rs::kDestBlend, d3d::blend::kOne);
            const float width = static_cast<float>(g_d3d_app->present.back_buffer_width);
            const float height = static_cast<float>(g_d3d_app->present.back_buffer_height);
            // At least one step, as the layer sizes and the level are divided by it.
            const int32_t j = std::max(g.steps, 1);
            const float side = static_cast<float>(state.glare->width);
            const RectF whole{0, 0, side, side};
            // Fewer than two streaks means a round glow: copies of the glare grown evenly about
            // the centre. With width 800, spread 0.2 and two steps, the sides move out by 40 and
            // then 80, giving 880 and 960.
            if (g.streaks < 2) {
                RectF grown[3];
                // Three rectangles are enough, because the single draw refuses more layers than
                // that and the loop below works out its own.
                for (int32_t k = 1; k <= std::min(j, 3); ++k) {
                    const float f = static_cast<float>(k) / static_cast<float>(j);
                    const float dx = width * g.spread * f * 0.5f, dy = height * g.spread * f * 0.5f;
                    grown[k - 1] = {part.left - dx, part.top - dy, part.right + dx, part.bottom + dy};
                }
                // The grown layers reach past the viewport only where it is less than the target.
                const bool whole_target = main_target && main_viewport.x == 0 && main_viewport.y == 0 &&
                                          main_viewport.width == main_target->width() &&
                                          main_viewport.height == main_target->height();
                // The condition tries the single draw and uses its result: false means nothing was
                // drawn, and the scene and the layers follow one at a time. The level is shared
                // out over the steps, so their number changes the smoothness and not the total
                // brightness.
                if (!(whole_target && g.spread >= 0 &&
                      compose_glare_in_one_draw(state.scene.get(), state.glare.get(), part, grown, j,
                                                grey(g.level / static_cast<float>(j))))) {
                    D3DTexture::DrawRectF(state.scene.get(), part, &part, 0xFFD9D9D9u, 0);
                    rs(d3d::rs::kAlphaBlendEnable, 1);
                    for (int32_t k = 1; k <= j; ++k) {
                        const float f = static_cast<float>(k) / static_cast<float>(j);
                        const float dx = width * g.spread * f * 0.5f, dy = height * g.spread * f * 0.5f;
                        const RectF layer{part.left - dx, part.top - dy, part.right + dx, part.bottom + dy};
                        D3DTexture::DrawRectF(state.glare.get(), layer, &whole,
                                              grey(g.level / static_cast<float>(j)), 0);
                    }
                }
                // Set for both ways, since the single draw leaves blending off and the scene laid
                // over at the end needs it.
                rs(d3d::rs::kAlphaBlendEnable, 1);
            } else {
                D3DTexture::DrawRectF(state.scene.get(), part, &part, 0xFFD9D9D9u, 0);
                rs(d3d::rs::kAlphaBlendEnable, 1);
                for (int32_t m = 0; m < g.streaks; ++m) {
                    // The directions are spread evenly and start half a sector in: four streaks
                    // point to 45, 135, 225 and 315 degrees, along the diagonals.
                    const float angle =
                        (static_cast<float>(m) + 0.5f) * 2.0f * d3d::kPi / static_cast<float>(g.streaks);
                    for (int32_t k = 1; k <= j; ++k) {
                        const float f = static_cast<float>(k) / static_cast<float>(j);
                        const float dx = width * g.spread * f * std::cos(angle);
                        const float dy = height * g.spread * f * std::sin(angle);
                        // One edge per axis is moved, the one on the side the streak points to, so
                        // the picture is stretched that way while the opposite edges stay. A
                        // negative dx pulls the left edge outwards, a positive one the right.
                        RectF r = part;
                        (dx < 0 ? r.left : r.right) += dx;
                        (dy < 0 ? r.top : r.bottom) += dy;
                        D3DTexture::DrawRectF(state.glare.get(), r, &whole,
                                              grey(g.level / static_cast<float>(j * g.streaks)), 0);
                    }
                }
            }
            rs(d3d::rs::kSrcBlend, d3d::blend::kSrcAlpha);
            rs(d3d::rs::kDestBlend, d3d::blend::kInvSrcAlpha);
            if (g.scene_alpha > 0) {
                // Lays the scene once more over the result at this alpha, which takes some of the
                // glare back: 0.5 gives alpha 127, 0 skips the draw.
                const uint32_t alpha = static_cast<uint32_t>(std::clamp(g.scene_alpha, 0.0f, 1.0f) * 255.0f);
                D3DTexture::DrawRectF(state.scene.get(), part, &part, (alpha << 24) | 0x00FFFFFFu, 0);
            }
        }
        rs(d3d::rs::kFogEnable, fog);
        rs(d3d::rs::kLighting, lighting);
        rs(d3d::rs::kZEnable, 1);
        rs(d3d::rs::kZWriteEnable, 1);
        rs(d3d::rs::kAlphaBlendEnable, 0);
    }
    d->SetSamplerState(0, d3d::ss::kAddressU, d3d::address::kWrap);
    d->SetSamplerState(0, d3d::ss::kAddressV, d3d::address::kWrap);
    // A new pass object, so the closing stage reaches the hook even if it ended the model drawing
    // earlier. It runs while the main target is still set, and its answer changes nothing.
    field_pass_t hook{model};
    hook.stage(15);
    d->SetRenderTarget(0, saved_target);
    // Follows the target, whose change would reset the viewport.
    D3D_SetViewport(saved_viewport);
    return S_OK;
}

}  // namespace quenlow::field
