/*
 * Draws one material subset of a field mesh at a time and works out how far a subset fades while
 * it stands between the camera and a point of interest. StandardDraw filters the subset by the
 * current pass flags, sets its material, bias, scroll and billboard states, and picks the shadow
 * effect, a field technique or fixed-function stages; these end in DrawWithMaterialStates, which
 * sets depth, blend and cull states around the mesh draw. TranslucentFade moves the fade with
 * time, and TranslucentDraw reads it and wraps StandardDraw in further passes. Device states, the
 * field state and the mesh's vertices are shared between draws, so the order of setting, drawing
 * and putting back matters throughout.
 */
#include "field/subset_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "field/field_map.h"
#include "field/field_settings.h"
#include "field/field_shader.h"
#include "field/shadow_map.h"
#include "graphics/d3d_effect.h"
#include "graphics/d3d_texture.h"
#include "platform/d3d/device.h"
#include "platform/d3d/mesh.h"

namespace quenlow::field {

namespace subset_draw_local {

namespace mf = material_flag;

// Render states are 32-bit integers, so a float state such as the depth bias is passed as its bit
// pattern: 1.0f becomes 0x3F800000, not 1.
uint32_t float_bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// Each mirroring flips the winding of the faces and two cancel out, so the answer is true when
// exactly one of the reflection pass and the model's own flag applies. Without a field state there
// is no reflection pass.
bool mirrored_now(const CModel& model) {
    const bool reflection = FieldStateExists() && (FieldState().pass_flags & pass_flag::kReflection) != 0;
    return reflection != ((model.flags() & CModel::kMirrored) != 0);
}

// Only the two winding modes trade places; no culling, or any other value, comes back unchanged.
uint32_t swap_cull(uint32_t cull, bool mirrored) {
    if (!mirrored) return cull;
    if (cull == d3d::cull::kClockwise) return d3d::cull::kCounterClockwise;
    if (cull == d3d::cull::kCounterClockwise) return d3d::cull::kClockwise;
    return cull;
}

// Sets a render state for a scope and puts the old value back.
class state_scope_t {
public:
    state_scope_t(d3d::Device* device, uint32_t state, uint32_t value) : device_(device), state_(state) {
        device_->GetRenderState(state_, &saved_);
        device_->SetRenderState(state_, value);
    }
    ~state_scope_t() { device_->SetRenderState(state_, saved_); }
    // A copy would write the saved value back a second time, at the end of its own scope.
    state_scope_t(const state_scope_t&) = delete;
    state_scope_t& operator=(const state_scope_t&) = delete;

private:
    d3d::Device* device_;
    uint32_t state_;
    uint32_t saved_ = 0;
};

// The result is E_FAIL without a device or a mesh, so callers need not test for either before
// drawing.
HRESULT draw_attribute(MeshContainer* c, const SSubset& s) {
    d3d::Device* device = D3DDevice();
    return device && c->mesh ? c->mesh->DrawSubset(device, s.attribute) : E_FAIL;
}

// An animated material picks its frame from the model's time. An empty frame slot falls back to
// the container's texture for the attribute, and an attribute beyond that list gives null.
D3DTexture* subset_texture(const CModel& model, MeshContainer* c, const SSubset& s) {
    const SFieldMaterialExtend* m = s.material.get();
    if (m && !m->frames.empty()) {
        const uint32_t k =
            AnimationFrame(static_cast<uint32_t>(m->frames.size()), m->anime_period, model.time());
        if (m->frames[k]) return m->frames[k].get();
    }
    return s.attribute < c->textures.size() ? c->textures[s.attribute].get() : nullptr;
}

D3DTexture* second_texture(MeshContainer* c, const SSubset& s) {
    return s.attribute < c->second_textures.size() ? c->second_textures[s.attribute].get() : nullptr;
}

// Null passes through as an empty pointer, which unbinds the stage when it is given to SetTexture.
std::shared_ptr<d3d::BaseTexture> device_texture(D3DTexture* t) {
    return t ? t->texture : nullptr;
}

// Light 0 turned towards the surface: every normal of the subset faces against it.
void turn_normals(MeshContainer* c, SSubset& s) {
    d3d::Device* device = D3DDevice();
    int32_t on = 0;
    d3d::Light light;
    // With light 0 off or unreadable the normals stay as they were last written.
    if (!device || d3d::Failed(device->GetLightEnable(0, &on)) || !on ||
        d3d::Failed(device->GetLight(0, &light)))
        return;
    const d3d::Vector3 n{-light.direction.x, -light.direction.y, -light.direction.z};
    // light_direction remembers the normal last written, which is the reverse of the light's
    // direction. While the light does not turn, the vertex loop is skipped.
    if (n.x == s.light_direction.x && n.y == s.light_direction.y && n.z == s.light_direction.z) return;
    const int32_t at = d3d::FvfElementOffset(c->mesh->fvf(), d3d::DeclUsage::Normal, 0);
    if (at < 0) return;
    for (const uint16_t i : s.indices)
        if (i < c->mesh->vertex_count())
            std::memcpy(c->mesh->vertices() + size_t{i} * c->mesh->stride() + static_cast<size_t>(at), &n,
                        sizeof n);
    s.light_direction = n;
}

// The phase is shared by both axes and both stages, while each axis has its own speed. A scroll
// mode of 0 touches no stage, and higher modes stop at two stages. Every stage set here has to be
// switched off again with clear_scroll after the draw.
void set_scroll(d3d::Device* device, const CModel& model, const SFieldMaterialExtend& m, bool animated) {
    const double phase = ScrollPhase(m.scroll[2], model.time());
    const float du = ScrollOffset(m.scroll[0], phase), dv = ScrollOffset(m.scroll[1], phase);
    for (int32_t stage = 0; stage < m.scroll_mode && stage < 2; ++stage) {
        d3d::Matrix t = d3d::Matrix::Identity();
        // The second layer is scaled and turned as well, so that it does not lie exactly on the
        // first when both show the same texture. The offset is added after this, so neither the
        // scale nor the turn changes the scroll's direction or speed.
        if (stage == 1) {
            d3d::Matrix scale, turn;
            if (animated)
                d3d::MatrixScaling(&scale, 0.98f, 0.98f, 1.0f);
            else
                d3d::MatrixScaling(&scale, 0.6f, 0.5f, 1.0f);
            // This is a hundredth of a full circle, 3.6 degrees.
            d3d::MatrixRotationZ(&turn, 2.0f * d3d::kPi / 100.0f);
            t = scale * turn;
        }
        // Two-component texture transforms keep the translation in the third row.
        t.m[2][0] += du;
        t.m[2][1] += dv;
        device->SetTransform(d3d::ts::kTexture0 + static_cast<uint32_t>(stage), t);
        device->SetTextureStageState(static_cast<uint32_t>(stage), d3d::tss::kTextureTransformFlags,
                                     d3d::kTextureTransformCount2);
    }
}

// The loop has the same bounds as set_scroll, so it reaches the same stages. The matrices stay on
// the device, but with the flags at 0 the fixed-function stages do not apply them.
void clear_scroll(d3d::Device* device, const SFieldMaterialExtend& m) {
    for (int32_t stage = 0; stage < m.scroll_mode && stage < 2; ++stage)
        device->SetTextureStageState(static_cast<uint32_t>(stage), d3d::tss::kTextureTransformFlags, 0);
}

// The rotation that turns a subset towards the camera (trace switches).
bool billboard(const SSubset& s, d3d::Matrix* rotation) {
    // Without a trace switch or an application the function returns false and leaves the rotation
    // unwritten, so the caller may use it only after true.
    const uint32_t switches = s.flags & (mf::kTrace1 | mf::kTrace2 | mf::kTrace3);
    if (!switches || !g_d3d_app) return false;
    const d3d::Vector3 d = g_d3d_app->at - g_d3d_app->eye;
    const d3d::Vector3 u = g_d3d_app->up;
    d3d::Matrix q1 = d3d::Matrix::Identity(), q2 = d3d::Matrix::Identity();
    // The yaw comes from the horizontal part of the view direction: a view along +Z gives 0 and a
    // view along +X gives a quarter turn.
    if (s.flags & mf::kTrace2) d3d::MatrixRotationY(&q1, std::atan2(d.x, d.z));
    if (s.flags & mf::kTrace1) {
        const float length = d3d::Vec3Length(d);
        d3d::Vector3 axis;
        d3d::Vec3Cross(&axis, u, d);
        // The axis vanishes when the view runs along the up vector, and the length when eye and
        // target coincide; the tilt then stays identity instead of dividing by zero. The clamp
        // keeps rounding from pushing asin out of its domain. A level view has d.y = 0 and so
        // gives 0 - pi/2, a quarter turn back about the axis.
        if (length > 0 && d3d::Vec3Length(axis) > 0)
            d3d::MatrixRotationAxis(&q2, axis,
                                    std::asin(std::clamp(-d.y / length, -1.0f, 1.0f)) - d3d::kPi / 2.0f);
    }
    *rotation = q1 * q2;
    return true;
}

// A second layer with a loaded texture takes precedence over the two-stage scroll, and everything
// else uses stage 0 alone. The material must not be null; StandardDraw has checked it.
void fixed_function_draw(MeshContainer* c, const SSubset& s, D3DTexture* texture, bool mirrored) {
    d3d::Device* device = D3DDevice();
    const SFieldMaterialExtend& m = *s.material;
    D3DTexture* second = second_texture(c, s);
    if ((s.flags & mf::kSecondLayer) && second) {
        device->SetTexture(0, device_texture(texture));
        device->SetTexture(1, device_texture(second));
        device->SetSamplerState(1, d3d::ss::kAddressU, d3d::address::kWrap);
        device->SetSamplerState(1, d3d::ss::kAddressV, d3d::address::kWrap);
        // The second layer is mapped with the mesh's second set of texture coordinates, apart from
        // the base texture.
        device->SetTextureStageState(1, d3d::tss::kTexCoordIndex, 1);
        device->SetTextureStageState(1, d3d::tss::kColorOp, d3d::top::kModulate);
        device->SetTextureStageState(1, d3d::tss::kColorArg1, d3d::ta::kTexture);
        device->SetTextureStageState(1, d3d::tss::kColorArg2, d3d::ta::kCurrent);
        device->SetTextureStageState(1, d3d::tss::kAlphaOp, d3d::top::kModulate);
        device->SetTextureStageState(1, d3d::tss::kAlphaArg1, d3d::ta::kTexture);
        device->SetTextureStageState(1, d3d::tss::kAlphaArg2, d3d::ta::kCurrent);
        DrawWithMaterialStates(c, s, mirrored);
        // Stage 1 must be switched off again, or the next single-texture subset would still be
        // multiplied by this layer.
        device->SetTextureStageState(1, d3d::tss::kColorOp, d3d::top::kDisable);
        device->SetTextureStageState(1, d3d::tss::kAlphaOp, d3d::top::kDisable);
        device->SetTexture(1, nullptr);
    } else if (m.scroll_mode == 2) {
        device->SetTexture(0, device_texture(texture));
        device->SetTexture(1, device_texture(texture));
        // Both stages read the same texture through the first coordinate set. They differ only by
        // the texture matrices from set_scroll, so two moving copies are multiplied together.
        device->SetTextureStageState(1, d3d::tss::kTexCoordIndex, 0);
        // Multiplying two alphas thins the result, and doubling makes up for it: 0.5 times 0.5
        // gives 0.25, doubled to 0.5.
        device->SetTextureStageState(0, d3d::tss::kAlphaOp, d3d::top::kModulate2x);
        device->SetTextureStageState(1, d3d::tss::kAlphaOp, d3d::top::kModulate2x);
        device->SetTextureStageState(1, d3d::tss::kAlphaArg1, d3d::ta::kTexture);
        device->SetTextureStageState(1, d3d::tss::kAlphaArg2, d3d::ta::kCurrent);
        device->SetTextureStageState(1, d3d::tss::kColorOp, d3d::top::kModulate);
        device->SetTextureStageState(1, d3d::tss::kColorArg1, d3d::ta::kTexture);
        device->SetTextureStageState(1, d3d::tss::kColorArg2, d3d::ta::kCurrent);
        DrawWithMaterialStates(c, s, mirrored);
        device->SetTextureStageState(1, d3d::tss::kTexCoordIndex, 1);
        device->SetTextureStageState(1, d3d::tss::kColorOp, d3d::top::kDisable);
        device->SetTextureStageState(1, d3d::tss::kAlphaOp, d3d::top::kDisable);
        device->SetTextureStageState(0, d3d::tss::kAlphaOp, d3d::top::kModulate);
        device->SetTexture(1, nullptr);
    } else {
        device->SetTexture(0, device_texture(texture));
        DrawWithMaterialStates(c, s, mirrored);
    }
}

// The normal map of a subset, loaded on first use into its second-texture slot.
D3DTexture* normal_map(MeshContainer* c, SSubset& s, D3DTexture* texture) {
    // An attribute without a slot gives null and keeps the subset's flag, as there is nowhere to
    // store a map.
    if (s.attribute >= c->second_textures.size()) return nullptr;
    TextureRef& slot = c->second_textures[s.attribute];
    if (!slot && texture && IsSafeDataName(s.material->normal_map, "@normalmap")) {
        std::string folder = texture->path;
        const size_t cut = folder.find_last_of("\\/");
        // The cut keeps the separator, so "room/wall.dds" gives "room/"; a path without a
        // separator gives an empty folder and the bare map name is used.
        folder = cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
        D3DTexture* t = nullptr;
        // The normal maps are reduced as the field's targets are.
        const uint32_t saved_reduction = texture_reduction;
        // The reduction is a global that other texture loads use too, so it is put back right
        // after the load, before the result is looked at; a failed load therefore leaves it
        // unchanged.
        texture_reduction = FieldReduceDivisor(FieldSettings());
        const HRESULT r = D3DTexture::NewFromFile((folder + s.material->normal_map).c_str(), 0, 0,
                                                  d3d::Format::Unknown, d3d::Pool::Managed, &t);
        texture_reduction = saved_reduction;
        if (d3d::Succeeded(r)) slot = TextureRef::Adopt(t);
    }
    // Clearing the flag makes a failure final: later draws of this subset no longer ask for the
    // map, so a missing file is not looked for every frame.
    if (!slot) s.flags &= ~mf::kNormalMap;
    return slot.get();
}

// The vertices of a translucent subset carry its alpha for the shader, which multiplies
// by their colour. Pieces of one mesh share the vertices, so each piece writes its own
// before it draws (only when it differs from what the last piece left).
void set_vertex_alpha(MeshContainer* c, const SSubset& s, float alpha) {
    const int32_t at = d3d::FvfElementOffset(c->mesh->fvf(), d3d::DeclUsage::Color, 0);
    if (at < 0) return;
    // The fraction is cut off, not rounded: 0.5 gives 127.
    const uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
    for (const uint16_t i : s.indices) {
        if (i >= c->mesh->vertex_count()) continue;
        uint8_t* p = c->mesh->vertices() + size_t{i} * c->mesh->stride() + static_cast<size_t>(at);
        uint32_t colour;
        std::memcpy(&colour, p, 4);
        if (colour >> 24 == a) return;
        // Only the top byte is replaced and the colour below it kept: 0xFFFFFFFF with an alpha of
        // 127 becomes 0x7FFFFFFF.
        colour = (colour & 0x00FFFFFFu) | (a << 24);
        std::memcpy(p, &colour, 4);
    }
}

bool shadow_draw(const CModel& model, MeshContainer* c, const SSubset& s, D3DTexture* texture, uint32_t pass,
                 bool mirrored) {
    SShadowMap* shadow = ShadowMap();
    d3d::Effect* effect = shadow && shadow->effect ? shadow->effect->effect.get() : nullptr;
    const bool caster = (pass & pass_flag::kShadowMap) != 0;
    // A subset takes part in the shadow map pass only as a caster and in the receiving pass only
    // as a receiver; otherwise nothing is drawn.
    if (!effect || !(s.flags & (caster ? mf::kCaster : mf::kReceiver))) return true;
    effect->SetTexture("SceneTex", device_texture(texture));
    SetShadowObjectMatrices(caster, !caster);
    // A faded surface shows a weaker shadow: with a density of 0.4 and a fade of 0.5 the value is
    // 0.8, against 0.6 for a solid one.
    if (!caster) effect->SetFloat("LightAmbient", 1.0f - model.SubsetFade(s) * shadow->density);
    // Inside an open effect pass, changed parameters reach the device only through this call;
    // without it the draw would use the previous subset's values.
    effect->CommitChanges();
    DrawWithMaterialStates(c, s, mirrored);
    return true;
}

}  // namespace subset_draw_local

// The frames are spread evenly over the period and repeat. With 4 frames and a period of 2, time
// 3.25 gives floor(6.5) = 6 and so frame 2. A negative time wraps backwards: -0.5 gives -1 and so
// frame 3. The test !(period > 0) also catches NaN. No frames gives 0 too, so a caller must check
// for an empty list before indexing.
uint32_t AnimationFrame(uint32_t frames, double period, double time) {
    if (frames == 0 || !(period > 0) || !std::isfinite(time)) return 0;
    const double k = std::floor(static_cast<double>(frames) * time / period);
    const double m = std::fmod(k, static_cast<double>(frames));
    return static_cast<uint32_t>(m < 0 ? m + frames : m) % frames;
}

// Without a period the phase is the time itself and the texture runs steadily; with one it swings
// between 1 and -1. For a period of 4, time 0 gives 1, time 1 gives 0 and time 2 gives -1.
// Reducing the time first keeps the cosine's argument small after a long run.
double ScrollPhase(double period, double time) {
    if (period == 0 || !std::isfinite(period)) return time;
    return std::cos(2.0 * d3d::kPi * std::fmod(time, period) / period);
}

// A repeating texture looks the same after whole steps, so only the signed fraction is kept: a
// speed of 0.25 at phase 10 gives 0.5, and at phase -10 it gives -0.5. The cut is made in double,
// before precision is lost in the float.
float ScrollOffset(float speed, double phase) {
    const double x = static_cast<double>(speed) * phase;
    return static_cast<float>(x - std::trunc(x));
}

HRESULT DrawWithMaterialStates(MeshContainer* c, const SSubset& s, bool mirrored) {
    using namespace subset_draw_local;
    d3d::Device* device = D3DDevice();
    if (!device || !s.material) return E_FAIL;
    const SFieldMaterialExtend& m = *s.material;
    // The scopes are held by pointers declared out here so that they last through the draws below;
    // each one set puts its old value back on return. Unset material values leave the device's
    // state alone.
    std::unique_ptr<state_scope_t> depth_test, depth_write, source, destination;
    if (m.depth_test != kUnset)
        depth_test =
            std::make_unique<state_scope_t>(device, d3d::rs::kZEnable, static_cast<uint32_t>(m.depth_test));
    if (m.depth_write != kUnset) {
        depth_write = std::make_unique<state_scope_t>(device, d3d::rs::kZWriteEnable,
                                                      m.depth_write == 1 || m.depth_write == 2 ? 1u : 0u);
        // A depth write of 2 fills the depth buffer only: blending with zero and one leaves the
        // colours of the target as they are.
        if (m.depth_write == 2) {
            source = std::make_unique<state_scope_t>(device, d3d::rs::kSrcBlend, d3d::blend::kZero);
            destination = std::make_unique<state_scope_t>(device, d3d::rs::kDestBlend, d3d::blend::kOne);
        }
    }
    uint32_t cull = 0;
    device->GetRenderState(d3d::rs::kCullMode, &cull);
    HRESULT r = S_OK;
    // Both draws go out, but only the second one's result is returned.
    const auto twice = [&](uint32_t first, uint32_t second) {
        device->SetRenderState(d3d::rs::kCullMode, swap_cull(first, mirrored));
        draw_attribute(c, s);
        device->SetRenderState(d3d::rs::kCullMode, swap_cull(second, mirrored));
        r = draw_attribute(c, s);
    };
    if (m.culling == kUnset) {
        // The subset is drawn first into depth alone and then in colour, so with a depth test its
        // hidden faces do not blend through its front ones. A depth write of 2 already has the
        // colourless blend, and for it the single draw below is enough.
        if (s.blend == kBlendCopyA && m.depth_write != 2) {
            uint32_t src = 0, dst = 0;
            device->GetRenderState(d3d::rs::kSrcBlend, &src);
            device->GetRenderState(d3d::rs::kDestBlend, &dst);
            device->SetRenderState(d3d::rs::kSrcBlend, d3d::blend::kZero);
            device->SetRenderState(d3d::rs::kDestBlend, d3d::blend::kOne);
            draw_attribute(c, s);
            device->SetRenderState(d3d::rs::kSrcBlend, src);
            device->SetRenderState(d3d::rs::kDestBlend, dst);
            r = draw_attribute(c, s);
        } else if (s.blend >= kBlendAlpha0 && s.blend <= kBlendAlpha3) {
            // Culling clockwise faces first draws the far sides, and the second draw lays the near
            // sides over them, the order that blending needs within one subset.
            twice(d3d::cull::kClockwise, d3d::cull::kCounterClockwise);
        } else {
            r = draw_attribute(c, s);
        }
    } else if (m.culling == 12) {
        twice(d3d::cull::kClockwise, d3d::cull::kCounterClockwise);
    } else if (m.culling == 13) {
        // This is the reverse order of the value 12: near sides first, then far sides.
        twice(d3d::cull::kCounterClockwise, d3d::cull::kClockwise);
    } else {
        // Any other value is handed to the device as the cull mode itself, swapped for a mirrored
        // view.
        device->SetRenderState(d3d::rs::kCullMode, swap_cull(static_cast<uint32_t>(m.culling), mirrored));
        r = draw_attribute(c, s);
    }
    // The cull mode has no scope object, so every branch above must come through here.
    device->SetRenderState(d3d::rs::kCullMode, cull);
    return r;
}

// Each early return lies before the first state change, so a subset that is left out leaves the
// device untouched. After that point the function runs to its end, where world matrix, scroll and
// bias are put back.
bool StandardDraw(CModel& model, MeshFrame*, MeshContainer* c, SSubset& s, void*) {
    using namespace subset_draw_local;
    d3d::Device* device = D3DDevice();
    if (!device || !s.material || !c->mesh) return true;
    const uint32_t pass = FieldStateExists() ? FieldState().pass_flags : 0;
    const bool reflection = (pass & pass_flag::kReflection) != 0;
    const bool refraction = (pass & pass_flag::kRefraction) != 0;
    const bool shadow_pass = (pass & (pass_flag::kShadowMap | pass_flag::kShadowReceive)) != 0;
    // The surfaces that show the mirrored or the under-water view are left out of them.
    if ((reflection || refraction) && (s.flags & (mf::kReflect | mf::kRefraction))) return true;
    if (reflection && (s.flags & mf::kNoReflection)) return true;
    if (!reflection && (s.flags & mf::kReflectionOnly)) return true;
    const bool mirrored = mirrored_now(model);

    std::unique_ptr<state_scope_t> fog, lighting;
    // The scopes are opened only when the state is on; they close when the function returns, after
    // the last draw.
    uint32_t on = 0;
    if ((s.flags & mf::kNoFog) && d3d::Succeeded(device->GetRenderState(d3d::rs::kFogEnable, &on)) && on)
        fog = std::make_unique<state_scope_t>(device, d3d::rs::kFogEnable, 0);
    if ((s.flags & mf::kNoLighting) && d3d::Succeeded(device->GetRenderState(d3d::rs::kLighting, &on)) && on)
        lighting = std::make_unique<state_scope_t>(device, d3d::rs::kLighting, 0);

    D3DTexture* texture = subset_texture(model, c, s);
    if (s.flags & mf::kNormalLight) turn_normals(c, s);
    const SFieldMaterialExtend& m = *s.material;
    // The colour the preparation added to the vertices is white (the shader multiplies
    // by it): lit fixed-function drawing takes its colour from the material, with the
    // fade of a translucent subset in its alpha.
    const state_scope_t material_source(device, d3d::rs::kDiffuseMaterialSource, d3d::mcs::kMaterial);
    if (s.attribute < c->materials.size()) {
        // This is a copy, so the fade never builds up in the container's stored material.
        d3d::Material material = c->materials[s.attribute].material;
        if (s.flags & mf::kTranslucent) {
            // Fade and material alpha are multiplied: 0.5 and 0.8 give 0.4. The value goes to the
            // material for fixed-function drawing and to the vertices for the shader, and both
            // must agree for the two paths to look alike.
            const float fade = model.SubsetFade(s);
            material.diffuse.a = m.material_alpha * fade;
            set_vertex_alpha(c, s, fade * m.material_alpha);
        }
        device->SetMaterial(material);
    }
    // Fractions are dropped, so 2.7 counts as 2 steps and 0.4 as no bias at all.
    const float bias = std::trunc(m.depth_bias);
    // The material's whole steps, each a step of the 24-bit depth buffer towards the eye.
    if (bias != 0) device->SetRenderState(d3d::rs::kDepthBias, float_bits(-bias / 16777216.0f));
    set_scroll(device, model, m, !m.frames.empty());
    d3d::Matrix world_saved;
    d3d::Matrix rotation;
    const bool turned = billboard(s, &rotation);
    if (turned) {
        device->GetTransform(d3d::ts::kWorld, &world_saved);
        // The rotation stands on the left and so acts first, turning the subset about the mesh's
        // own origin before the world matrix places it.
        D3D_SetTransform(d3d::ts::kWorld, rotation * world_saved);
    }

    if (shadow_pass) {
        shadow_draw(model, c, s, texture, pass, mirrored);
    } else {
        SFieldShader* shader = FieldShader();
        const field_settings_t settings = FieldSettings();
        D3DTexture* map = nullptr;
        // The comparison is for equality, so a main pass with any further flag set does not use
        // normal maps. The map is asked for last, so it is loaded only when it will be used.
        if (pass == pass_flag::kMain && shader && settings.bump_enable && (s.flags & mf::kNormalMap))
            map = normal_map(c, s, texture);
        if (map) {
            SFieldState& state = FieldState();
            const bool reflecting = (s.flags & mf::kReflect) && state.reflect;
            const bool cube = (s.flags & mf::kCubeMap) && m.cube_texture;
            const bool under = state.water.values[1] != 0 && state.under;
            int32_t technique;
            // Water uses its own map above the surface and an under-water one below it, with a
            // variant for reflections. Other surfaces prefer the reflecting technique; without a
            // reflection or cube texture, a normal strength of 0 selects the plain normal map and
            // any other value the parallax one.
            if (s.flags & mf::kWater)
                technique = under ? (reflecting || cube ? kWaterUnderMap : kUnderMap) : kWaterMap;
            else
                technique = reflecting || cube
                                ? kReflectMap
                                : (m.normal_strength == 0 ? kNormalMapTechnique : kParallaxMap);
            if (d3d::Succeeded(BeginFieldTechnique(technique))) {
                // Textures that this subset does not use are passed as null, even if the field
                // state holds them.
                SetFieldShaderParameters(texture, map, reflecting ? state.reflect.get() : nullptr,
                                         cube ? m.cube_texture.get() : nullptr,
                                         (s.flags & mf::kWater) || under ? state.under.get() : nullptr,
                                         m.water[0], m.water[1], m.normal_strength);
                DrawWithMaterialStates(c, s, mirrored);
                EndFieldTechnique();
            } else {
                fixed_function_draw(c, s, texture, mirrored);
            }
        } else {
            if (pass == pass_flag::kMain && shader && texture &&
                d3d::Succeeded(BeginFieldTechnique(m.scroll_mode == 2 ? kDefaultMap2 : kDefaultMap)))
                SetFieldShaderParameters(texture, second_texture(c, s), nullptr, nullptr, nullptr, 0.06f,
                                         0.02f, 0.03f);
            fixed_function_draw(c, s, texture, mirrored);
            // The technique may not have been tried or may have failed to begin, so it is ended
            // only if the field's effect is the current one.
            if (shader && shader->effect && D3DEffect::Current() == shader->effect) EndFieldTechnique();
        }
    }

    if (turned) D3D_SetTransform(d3d::ts::kWorld, world_saved);
    clear_scroll(device, m);
    // Subsets without a bias do not touch this state, so it has to be 0 again before they draw.
    if (bias != 0) device->SetRenderState(d3d::rs::kDepthBias, 0);
    return true;
}

// No material, texture or state is set here: the subset is drawn with whatever the caller has put
// on the device.
bool ClipDraw(CModel&, MeshFrame*, MeshContainer* c, SSubset& s, void*) {
    subset_draw_local::draw_attribute(c, s);
    return true;
}

// True means a certain miss. False only means that the box is too near to rule out, and the exact
// test in the mesh's own space has to decide.
bool RayClearOfBox(const d3d::Vector3& from, const d3d::Vector3& to, const d3d::Matrix& world,
                   const float box_min[3], const float box_max[3]) {
    return RayClearOfWorldBox(FadeRay(from, to), FadeWorldBox(world, box_min, box_max));
}

namespace {

// Where the fade's ray starts: the shared focus point, or the camera's look-at point
// while it is unset.
d3d::Vector3 FadeFocus() {
    // The number is the largest finite float, which marks the focus as unset; only x is looked at.
    // The fallback reads the application, so callers must have checked that it exists.
    if (FieldStateExists() && FieldState().focus.x != 3.4028235e38f) return FieldState().focus;
    return g_d3d_app->at;
}

// The fade's test in the mesh's own space: the ray through the subset's box, then its
// faces; false when the matrix cannot be inverted (the fade then leaves the piece).
bool MeetsInOwnSpace(const d3d::Vector3& from, const d3d::Vector3& to, const d3d::Matrix& world,
                     MeshContainer* c, const SSubset& s, const SFieldMaterialExtend& m, bool* hit) {
    d3d::Matrix inverse;
    if (!d3d::MatrixInverse(&inverse, nullptr, world)) return false;
    d3d::Vector3 origin, eye;
    // Moving two points into the mesh's space spares transforming every vertex of the subset out
    // of it.
    d3d::Vec3TransformCoord(&origin, from, inverse);
    d3d::Vec3TransformCoord(&eye, to, inverse);
    const d3d::Vector3 direction = eye - origin;
    const d3d::Vector3 lo{m.box_min[0], m.box_min[1], m.box_min[2]},
        hi{m.box_max[0], m.box_max[1], m.box_max[2]};
    d3d::Vector3 exit;
    // When focus and eye coincide there is no ray, and the subset counts as not hit.
    if (d3d::Vec3Length(direction) > 0 && RayBoxExit(origin, direction, lo, hi, &exit)) {
        // Through the box: test the subset's own faces (a half-line from the focus).
        d3d::Mesh& mesh = *c->mesh;
        const auto& indices = mesh.indices();
        const auto& attributes = mesh.attributes();
        // The search ends at the first face hit, so the caller must pass in a false value. The
        // index bound skips a last face whose three indices are not all there.
        for (size_t f = 0; f < attributes.size() && !*hit && f * 3 + 2 < indices.size(); ++f) {
            if (attributes[f] != s.attribute) continue;
            d3d::Vector3 v[3];
            bool valid = true;
            for (int k = 0; k < 3; ++k) {
                const uint32_t i = indices[f * 3 + static_cast<size_t>(k)];
                if (i >= mesh.vertex_count())
                    valid = false;
                else
                    std::memcpy(&v[k], mesh.vertices() + size_t{i} * mesh.stride(), sizeof v[k]);
            }
            if (!valid) continue;
            // Möller–Trumbore.
            const d3d::Vector3 e1 = v[1] - v[0], e2 = v[2] - v[0];
            d3d::Vector3 p, q;
            d3d::Vec3Cross(&p, direction, e2);
            const float det = d3d::Vec3Dot(e1, p);
            // A determinant near zero means that the ray runs along the face's plane or the face
            // has no area; dividing by it would give meaningless values.
            if (std::fabs(det) < 1e-12f) continue;
            const d3d::Vector3 t = origin - v[0];
            const float u = d3d::Vec3Dot(t, p) / det;
            if (u < 0 || u > 1) continue;
            d3d::Vec3Cross(&q, t, e1);
            const float w = d3d::Vec3Dot(direction, q) / det;
            if (w < 0 || u + w > 1) continue;
            // The direction runs unscaled from focus to eye, so 0 is the focus and 1 the eye. Only
            // the lower end is tested: a face at 1.5, behind the camera, counts too.
            if (d3d::Vec3Dot(e2, q) / det >= 0) *hit = true;
        }
    }
    return true;
}

}  // namespace

std::vector<d3d::Vector3>& FadeFigures() {
    static std::vector<d3d::Vector3> figures;
    return figures;
}

// The rays are kept between calls and only changed ones are computed anew. Ids and generations
// come from one counter that is never set back, so a number is not given twice. With two rays the
// first call gives ids 1 and 2 and generation 3; if only the second start then moves, it gets id
// 4, the generation becomes 5 and the first ray keeps id 1.
const fade_rays_t& FadeRays() {
    static fade_rays_t rays;
    static uint64_t numbers = 0;  // the last generation or ray id given
    if (!g_d3d_app) {
        if (rays.generation != 0) rays = {};
        return rays;
    }
    const d3d::Vector3 eye = g_d3d_app->eye;
    const std::vector<d3d::Vector3>& figures = FadeFigures();
    const size_t count = 1 + figures.size();
    // The comparison is by bytes, so any change of the eye, however small, renews every ray, since
    // all of them end there.
    const bool same_eye = rays.generation != 0 && std::memcmp(&rays.eye, &eye, sizeof eye) == 0;
    bool changed = !same_eye || rays.starts.size() != count;
    rays.starts.resize(count);
    rays.rays.resize(count);
    rays.ids.resize(count);
    for (size_t k = 0; k < count; ++k) {
        const d3d::Vector3 start = k == 0 ? FadeFocus() : figures[k - 1];
        // A ray that stays where it was keeps its id, whatever the others do.
        if (same_eye && rays.ids[k] != 0 && std::memcmp(&rays.starts[k], &start, sizeof start) == 0) continue;
        rays.starts[k] = start;
        rays.rays[k] = FadeRay(start, eye);
        rays.ids[k] = ++numbers;
        changed = true;
    }
    rays.eye = eye;
    // A mere change in the number of rays also gives a new generation, even when each remaining
    // ray keeps its id.
    if (changed) rays.generation = ++numbers;
    return rays;
}

// One ray belongs to the focus and one to each figure. Without an application the count is 0, so a
// loop over it never reaches FadeRayStart, which needs one.
size_t FadeRayCount() {
    return g_d3d_app ? 1 + FadeFigures().size() : 0;
}

// The index must be below FadeRayCount(): ray 0 is the focus, and ray k is figure k - 1.
d3d::Vector3 FadeRayStart(size_t ray) {
    return ray == 0 ? FadeFocus() : FadeFigures()[ray - 1];
}

void TranslucentFade(CModel& model, MeshFrame* frame, MeshContainer* c, SSubset& s, void*, double step) {
    if (!s.material || !c->mesh || !g_d3d_app) return;
    SFieldMaterialExtend& m = *s.material;
    // Where the mesh stands (a skinned one is in world space already).
    const d3d::Matrix world = c->skin_info || !frame ? d3d::Matrix::Identity() : frame->combined;
    // A floor has hundreds of faded pieces, nearly all far from the rays: a ray that
    // passes a piece's box by a clear margin misses it, and is known without inverting
    // its matrix.
    bool hit = false;
    for (size_t i = 0; i < FadeRayCount() && !hit; ++i) {
        const d3d::Vector3 from = FadeRayStart(i);
        // The cheap box test comes first, and the inverse is computed only for a ray near the box.
        // A matrix without an inverse ends the function here, with the fade left as it was.
        if (!RayClearOfBox(from, g_d3d_app->eye, world, m.box_min, m.box_max) &&
            !MeetsInOwnSpace(from, g_d3d_app->eye, world, c, s, m, &hit))
            return;
    }
    const float before = model.SubsetFade(s);
    // A full change from 1 to 0 takes a step total of 0.5. With a step of 0.1 and a lowest alpha
    // of 0.3, a fade of 0.4 falls to 0.3 and not to 0.2; once no ray hits, it climbs back by 0.2 a
    // step up to 1.
    const float change = static_cast<float>(2.0 * step);
    model.SetSubsetFade(
        s, hit ? std::max(m.translucency_alpha, before - change) : std::min(1.0f, before + change));
}

bool TranslucentDraw(CModel& model, MeshFrame* frame, MeshContainer* c, SSubset& s, void* context) {
    using namespace subset_draw_local;
    d3d::Device* device = D3DDevice();
    const uint32_t pass = FieldStateExists() ? FieldState().pass_flags : 0;
    // Shadow passes and fully opaque subsets need no extra passes, so they take the common path
    // directly.
    if (!device || !s.material || (pass & (pass_flag::kShadowMap | pass_flag::kShadowReceive)) ||
        model.SubsetFade(s) >= 1.0f)
        return StandardDraw(model, frame, c, s, context);
    uint32_t cull = 0;
    device->GetRenderState(d3d::rs::kCullMode, &cull);
    if (s.material->blend == kBlendCopy) {
        // The nearest faces are first written into depth without colour, so that the blended draw
        // afterwards shows one layer of the piece and not its inner faces.
        device->SetRenderState(d3d::rs::kSrcBlend, d3d::blend::kZero);
        device->SetRenderState(d3d::rs::kDestBlend, d3d::blend::kOne);
        device->SetRenderState(d3d::rs::kZWriteEnable, 1);
        device->SetRenderState(d3d::rs::kAlphaTestEnable, 0);
        if (s.attribute < c->materials.size()) device->SetMaterial(c->materials[s.attribute].material);
        device->SetTexture(0, device_texture(subset_texture(model, c, s)));
        const bool shaded =
            pass == pass_flag::kMain && FieldShader() && d3d::Succeeded(BeginFieldTechnique(kDefaultMap));
        if (shaded)
            SetFieldShaderParameters(subset_texture(model, c, s), nullptr, nullptr, nullptr, nullptr, 0.06f,
                                     0.02f, 0.03f);
        draw_attribute(c, s);
        if (shaded) EndFieldTechnique();
        device->SetRenderState(d3d::rs::kSrcBlend, d3d::blend::kSrcAlpha);
        device->SetRenderState(d3d::rs::kDestBlend, d3d::blend::kInvSrcAlpha);
        // The depth is already in place from the first draw, so the blended draw only tests
        // against it.
        device->SetRenderState(d3d::rs::kZWriteEnable, 0);
        StandardDraw(model, frame, c, s, context);
    } else {
        device->SetRenderState(d3d::rs::kCullMode, d3d::cull::kNone);
        device->SetRenderState(d3d::rs::kZWriteEnable, 1);
        // The subset is drawn in two parts by the alpha test: the first draw writes depth, and the
        // second takes the pixels below the reference value and blends them without writing depth,
        // so they do not hide what is drawn behind them later.
        device->SetRenderState(d3d::rs::kAlphaTestEnable, 1);
        StandardDraw(model, frame, c, s, context);
        device->SetRenderState(d3d::rs::kAlphaFunc, d3d::cmp::kLess);
        device->SetRenderState(d3d::rs::kZWriteEnable, 0);
        StandardDraw(model, frame, c, s, context);
        // The comparison goes back to greater-or-equal, which the first draw of the next faded
        // subset relies on, as it does not set it.
        device->SetRenderState(d3d::rs::kAlphaFunc, d3d::cmp::kGreaterEqual);
    }
    device->SetRenderState(d3d::rs::kCullMode, cull);
    return true;
}

}  // namespace quenlow::field
