/*
 * Shows traps in three ways: a single burst of webs, a standing marker and a continuing glow. The
 * marker holds its quads itself, so its Update has to move their clocks and its Draw has to render
 * them. The glow holds none of the pieces it emits: each Update counts the ticks that fall in the
 * step and spawns short-lived pieces for them. Both take their step through GatedStep. The
 * marker's Update returns false once its fade is over, while the glow's returns true on every
 * path, so its end is up to the owner.
 */
#include "effects/classes/trap_effects.h"

#include <algorithm>
#include <cmath>

#include "effects/basic/spawn_pieces.h"
#include "effects/classes/class_conventions.h"
#include "effects/elements/element_pieces.h"
#include "effects/elements/flame_effects.h"
#include "effects/runtime/effect_device.h"
#include "effects/runtime/effect_model.h"
#include "effects/runtime/effect_sound.h"
#include "effects/runtime/effect_view.h"

// Expects u ≥ 0, as the root of a negative number is not a number. At u = 0.0375, a quarter of the
// rise, the result is 0.5. On the laid trap's quads with their life of 2 s, the rise takes the
// first 0.3 s.
float EaseSqrtRise015(double u) {
    constexpr double kRise = static_cast<double>(0.15f);
    return u < kRise ? static_cast<float>(std::sqrt(u / kRise)) : 1.0f;
}

namespace trap_effects_local {

using effect_classes::Vec3;

// The same value as CSetTrap's default web_colour, so the flash matches the standing web. A change
// to that field does not reach the flash.
constexpr uint32_t kWebColour = 0xC86464C8u;

// The web's flash: the web, then the ring, on layer 5.
void SpawnWebFlash(const Vec3& at, float s, double life, double delay) {
    // The factors 0.8 and 1.2 are those of the web and the ring in CSetTrap, so for an equal s the
    // flash lies exactly over them.
    const std::pair<const char*, float> pieces[] = {{"s_spiderweb", 0.8f}, {"circle_17", 1.2f}};
    for (const auto& [texture, k] : pieces) {
        auto quad = spawn::AddPrimitive(texture, life, spawn::Desc(at, k * s, k * s, kWebColour), 5);
        if (!quad) continue;
        spawn::Fade(*quad, 0.4f, 0.6f);
        effect_classes::Delay(*quad, delay);
    }
}

// A colour's RGB with the alpha byte trunc(f × k), f multiplied in single precision.
uint32_t Part(uint32_t colour, float f, uint32_t k) {
    // The colour's own alpha is replaced, not scaled: f = 0.7 and k = 255 give 178.5, stored as
    // 178.
    return effect_classes::WithAlpha(colour, static_cast<uint32_t>(f * static_cast<float>(k)));
}

}  // namespace trap_effects_local

namespace effect_classes {

void SpawnWebBurst(const Vec3& p, float s) {
    trap_effects_local::SpawnWebFlash(p, s, 1.2, 0);
    // The webs start 0.1 s apart from size 0. The last one starts at 0.5 s and is over at 1.1 s,
    // within the 1.2 s of the flash.
    for (int i = 0; i < 6; ++i) {
        const float rho = U(0, 1) * kTwoPi;
        BillboardDesc desc = spawn::Desc(p, 0, 0, 0x646464C8u);
        desc.rotation = rho;
        auto web = spawn::AddPrimitive("s_spiderweb", 0.6, desc, 5);
        if (!web) continue;
        spawn::SizeTo(*web, 1.5f * s, 1.5f * s, EaseSqrt);
        spawn::Fade(*web, 0.0f, 0.6f);
        Delay(*web, 0.1 * i);
    }
    for (const char* name : {"ef107", "ef075b", "ef098", "ef103"}) PlayEffectSE(name, 100, 0);
}

}  // namespace effect_classes

namespace efEffect {

using trap_effects_local::Part;
using trap_effects_local::Vec3;

// ---- the laid trap -------------------------------------------------------------------------

CSetTrap::CSetTrap(const Vec3& at, float s) : CEffect(5, kGroupWorld, 1, 0.0, effect_classes::kListAdd) {
    struct Owned {
        int32_t layer;
        const char* texture;
        uint32_t colour;
        float k;
    };
    // The colours come from the member defaults, which are set before this body runs. The shadow
    // is told from the others by its layer 6 in Update and Draw, so that number must not be given
    // to another quad.
    for (const Owned& o :
         {Owned{6, "circle_02", shadow_colour, 1.0f}, Owned{5, "s_spiderweb", web_colour, 0.8f},
          Owned{5, "circle_17", web_colour, 1.2f}}) {
        auto quad =
            std::make_shared<CPrimitive>(spawn::Desc(at, 0, 0, o.colour), o.layer, false, Vec3{0, 1, 0}, 2.0);
        // Puts the quads in the trap's own run groups.
        quad->group_mask = group_mask;
        LoadEffectTexture(quad->texture, o.texture);
        spawn::SizeTo(*quad, o.k * s, o.k * s, EaseSqrtRise015);
        quads.push_back(std::move(quad));
    }
    // The flash starts at 1 s, well after the quads reached full size at 0.3 s, and the third
    // sound waits for the same moment.
    trap_effects_local::SpawnWebFlash(at, s, 1.0, 1.0);
    PlayEffectSE("ef109b", 100, 0);
    PlayEffectSE("ef075", 100, 0);
    PlayEffectSE("ef107", 100, 1.0);
}

CSetTrap::~CSetTrap() {
    quads.clear();
}

void CSetTrap::SetAlpha(int32_t alpha) {
    // Calling this again during the fade does not restart it, because fade_clock is left as it is.
    if (alpha == 0) fade_length = 0.5;
}

bool CSetTrap::Update(double dt) {
    const double step = effect_classes::GatedStep(*this, dt);
    // Held at fade_length so that f below cannot fall under 0; converting a negative float to an
    // unsigned integer is undefined in C++.
    if (fade_length > 0) fade_clock = std::min(fade_length, fade_clock + step);
    for (const auto& quad : quads) {
        if (!quad) continue;
        if (fade_length > 0) {
            const auto f = static_cast<float>(1 - fade_clock / fade_length);
            const uint32_t c = quad->layer == 6 ? shadow_colour : web_colour;
            // Taken from the full colour each time, not from the last faded one, so the fade stays
            // linear. The web's alpha of 200 is 100 after 0.25 s.
            const auto a = static_cast<uint32_t>(static_cast<float>(c >> 24) * f);
            const uint32_t faded = effect_classes::WithAlpha(c, a);
            // The start colour, the current colour and base_alpha are changed together, before the
            // quad's Update, so that it steps with one consistent alpha.
            quad->start.colour = faded;
            quad->current.colour = faded;
            quad->base_alpha = static_cast<float>(a) / 255.0f;
        }
        quad->time += step;
        quad->Update(step);
    }
    // Without a fade this stays true however long the trap has stood. In the step that ends the
    // fade, the quads have already been given alpha 0.
    return !(fade_length > 0 && fade_clock >= fade_length);
}

bool CSetTrap::Draw() {
    // The quads are placed in world coordinates, so a world matrix left by earlier drawing would
    // move them.
    EffectDevice().SetTransform(platform::d3d::ts::kWorld, platform::d3d::Matrix::Identity());
    for (const auto& quad : quads) {
        if (!quad) continue;
        if (quad->layer == 6) {
            // The shadow darkens what lies under it by its texture times its alpha.
            RenderStateGuard source(platform::d3d::rs::kSrcBlend, platform::d3d::blend::kZero);
            // With a source factor of zero the result is destination × (1 − source): a source
            // channel of 0.4 leaves 60 % of what was there. The guards' scope is this branch, so
            // the web and the ring are drawn outside it.
            RenderStateGuard destination(platform::d3d::rs::kDestBlend, platform::d3d::blend::kInvSrcColor);
            quad->DrawImmediate();
        } else {
            quad->DrawImmediate();
        }
    }
    return true;
}

// ---- the trap's glow --------------------------------------------------------------------------

CTrap::CTrap(const Vec3& at, uint32_t colour_, bool sparkle_, bool dome_, float scale_)
    : CSteeredEffect(at, scale_, colour_, 0), sparkle(sparkle_), dome(dome_) {
    // Black is a request for the dark form: the RGB becomes white, the alpha stays and the layer
    // becomes 6. For example, 0x80000000 turns into 0x80FFFFFF.
    if ((colour & 0x00FFFFFFu) == 0) {
        layer = 6;
        colour |= 0x00FFFFFFu;
    }
    holder.PreloadTexture("ball_03");
}

CTrap::~CTrap() {
    holder.Clear();
}

void CTrap::Domes(float s, uint32_t coloured) const {
    // The two domes differ only in their texture stream, 1 against 1.4, so their patterns slide
    // over each other. Both run to the same RGB at alpha 0.
    for (int j = 0; j < 2; ++j) {
        const ModelDesc desc = elements::MakeModelDesc(position, Vec3{0.9f * s, 1.8f * s, 0.9f * s}, 0,
                                                       coloured, coloured & 0x00FFFFFFu, {0, 0, 1, 3});
        auto model = NewEffect<CEffectModel>(1.0, desc, layer);
        if (!model->model.BuildSphere(16, 16, 0, 0.6f * effect_classes::kPi)) {
            // The model was created before its sphere, so a failed build has to take it out again;
            // the other dome is still tried.
            model->Unregister();
            continue;
        }
        LoadEffectTexture(model->texture, "effect06");
        float first[4], last[4];
        spawn::ToFloats(desc.first_colour, first);
        spawn::ToFloats(desc.last_colour, last);
        model->model.SetColorGradient(first, last, EaseLinear);
        const float v = 1 + 0.4f * static_cast<float>(j);
        const float stream[4] = {0.1f, v, 0.1f, v};
        model->SetChannel(CEffectModel::kUv, TweenVec4Velocity, EaseLinear, stream, nullptr);
        const float in = 0.2f, out = 0.7f;
        model->SetChannel(CEffectModel::kAlpha, TweenScalarFadeInOut, EaseLinear, &in, &out);
    }
}

bool CTrap::Update(double raw_dt) {
    using effect_classes::U;
    // Returning true keeps a hidden glow alive, so emission resumes when alpha is raised. Pieces
    // already spawned are not touched.
    if (alpha == 0) return true;
    const double dt = effect_classes::GatedStep(*this, raw_dt);
    const double t = time;
    const float s = scale;
    const uint32_t k = ColourAlpha();
    const Vec3 p = position;

    for (int64_t n = effect_classes::Ticks(t, dt, 0.2); n > 0; --n) {
        // This alpha is fixed at 120, or 60 in the dark form, and does not follow k as the
        // coloured pieces do.
        auto shadow = spawn::AddPrimitive(
            "circle_02", 0.5, spawn::Desc(p, 1.2f * s, 1.2f * s, layer == 5 ? 0x78000000u : 0x3C000000u), 2);
        if (shadow) spawn::Fade(*shadow, 0.1f, 0.7f);
    }
    // Kept in a variable because the sparks further down use the same count.
    const int64_t rings = effect_classes::Ticks(t, dt, 0.1);
    for (int64_t n = rings; n > 0; --n) {
        BillboardDesc desc = spawn::Desc(p, 0.9f * s, 0.9f * s, Part(colour, dome ? 0.3f : 0.6f, k));
        // The clock serves as the angle in radians: a ring born at t = 3 turns from 3 to 3.2
        // during its life, and the next one starts at about 3.1.
        desc.rotation = static_cast<float>(t);
        auto ring = spawn::AddPrimitive("s_ring0", 0.5, desc, layer);
        if (!ring) continue;
        spawn::RotationTo(*ring, static_cast<float>(t + 0.2), EaseLinear);
        spawn::Fade(*ring, 0.1f, 0.7f);
    }
    if (dome) {
        int64_t domes = effect_classes::Ticks(t, dt, 0.5);
        // Gives a dome at once instead of after the first 0.5 s. The exact comparison holds
        // because a clock that starts at 0 equals dt after one step.
        if (t > 0 && t == dt) ++domes;  // the first update in which the clock moves
        for (; domes > 0; --domes) Domes(s, Part(colour, 0.6f, k));
    } else {
        for (int64_t n = effect_classes::Ticks(t, dt, 0.6); n > 0; --n) {
            auto circle =
                spawn::AddPrimitive("circle_04", 1.6, spawn::Desc(p, 0, 0, Part(colour, 0.7f, k)), layer);
            if (!circle) continue;
            spawn::SizeTo(*circle, 1.4f * s, 1.4f * s, EaseSqrt);
            spawn::Fade(*circle, 0.1f, 0.7f);
        }
        for (int64_t n = rings; n > 0; --n) {
            const float phi = effect_classes::kTwoPi * U(0, 1);
            // A radius drawn evenly, without a square root, crowds the sparks towards the middle.
            const float r = s * U(0, 1);
            const float w = (0.2f + 0.2f * U(0, 1)) * s;
            const Vec3 at{p.x + r * std::cos(phi), p.y, p.z + r * std::sin(phi)};
            auto spark = spawn::AddBillboard(layer == 6 ? "ball_03" : "ball_02", 1.4,
                                             spawn::Desc(at, w, 2 * w, Part(colour, 0.6f, k)), layer);
            if (!spark) continue;
            const float h = (2 + 0.5f * U(0, 1)) * s;
            spawn::PositionTo(*spark, at + Vec3{0, h, 0}, EaseLinear);
            spawn::Fade(*spark, 0.1f, 0.7f);
        }
    }
    if (sparkle) {
        for (int64_t n = effect_classes::Ticks(t, dt, 0.25); n > 0; --n) {
            const double life = (0.5f + 0.3f * U(0, 1)) * 2.2f;
            const float w = (0.3f + 0.3f * U(0, 1)) * s;
            const float rho = effect_classes::kTwoPi * U(0, 1);
            const float phi = effect_classes::kTwoPi * U(0, 1);
            const float r = s * U(0, 1);
            const Vec3 at{p.x + r * std::cos(phi), p.y, p.z + r * std::sin(phi)};
            // The alpha byte is 0 because the cross gets its visibility from the alpha channel set
            // below.
            BillboardDesc desc = spawn::Desc(at, w, w, 0x00505050u);
            desc.rotation = rho;
            auto cross = spawn::AddBillboard("cross_00", life, desc, 5);
            if (!cross) continue;
            const float h = (2 + 0.5f * U(0, 1)) * s;
            // Between one full turn backwards and one forwards.
            const float turn = 2 * effect_classes::kTwoPi * U(0, 1) - effect_classes::kTwoPi;
            const uint32_t g = xorshift128_next();
            spawn::PositionTo(*cross, at + Vec3{0, h, 0}, EaseLinear);
            spawn::RotationTo(*cross, rho + turn, EaseLinear);
            // A random peak of 128 to 254, scaled by the glow's alpha: with k = 128 it lies
            // between 64 and 127, then becomes a fraction of 255.
            const float peak = static_cast<float>(((g % 127 + 128) * k) / 255) / 255.0f;
            cross->SetChannel(CBillboard::kAlpha, TweenScalarLerp, EaseSinePulse10, &peak, nullptr);
        }
    }
    return true;
}

}  // namespace efEffect
