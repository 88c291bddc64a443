/*
 * Builds explosions of several sizes, from small bursts made in one call to `CExplosion`, which
 * keeps emitting for a while, and a large strike laid out on a grid. The small ones share one
 * helper that differs by a sparks switch. `CExplosion` sets up its domes, tubes, flash and sound
 * in its first update, then adds swirls at a steady rate until it ends. Whatever it spawns is a
 * separate effect with its own life, so the picture lasts longer than the object that started it.
 */
#include "effects/classes/explosions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "effects/basic/explode_emitters.h"
#include "effects/basic/hit_recipes.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/classes/fire_effects.h"
#include "effects/classes/fire_storm.h"
#include "effects/classes/impact_hits.h"
#include "effects/classes/model_pieces.h"
#include "effects/elements/aura_particles.h"
#include "effects/elements/ice_crystals.h"
#include "effects/elements/wind_effects.h"
#include "effects/runtime/effect_model.h"
#include "effects/runtime/effect_resources.h"
#include "effects/runtime/lightning.h"
#include "olib/float_utils.h"

namespace effect_classes {

namespace explosions_local {

// One explosion's colours, alpha byte included. `CExplosion` uses the first four for its domes,
// replaces the alpha of some for other parts, and keeps the last for the second swirl.
struct Palette {
    uint32_t c2, c3, c4, c5, c6;
};

// Any number without a case, such as 2 or 0, gets the green default, so the result is always a
// complete palette.
Palette PaletteOf(int32_t number) {
    switch (number) {
        case 1:
            return {0x64643296u, 0xC8C86432u, 0xFAC85032u, 0x7DC83232u, 0x64C89664u};
        case 4:
            return {0x64969632u, 0xC8FFD700u, 0xFAC86432u, 0x7D3C3C14u, 0x64502814u};
        case 5:
            return {0x64643296u, 0xC8C86496u, 0xFAFFE6B4u, 0x7D28143Cu, 0x64502814u};
        case 7:
            return {0x646464C8u, 0xC887CDEBu, 0xFA5FBEFFu, 0x7D3232C8u, 0x6428143Cu};
        default:
            return {0x6464F064u, 0xC864FA14u, 0xFA32C832u, 0x7D3C3C14u, 0x64145014u};
    }
}

// ⌊scale × F⌋ as an alpha byte (F beyond 0..1 held at the ends).
uint32_t FlashAlpha(float scale, float f) {
    // The fraction is dropped: a scale of 255 with F = 0.5 gives 127, and a scale of 60 gives 30.
    // The cap keeps the result within one byte.
    return std::min(float_to_u32(static_cast<double>(scale * std::clamp(f, 0.0f, 1.0f))), 255u);
}

void Dome(const Vec3& p, float s, uint32_t colour, int32_t category, float scroll) {
    ModelDesc desc;
    desc.position[0] = p.x;
    desc.position[1] = p.y;
    desc.position[2] = p.z;
    // Starts at scale zero; the square-root easing below opens it fast and then slows it towards
    // s.
    desc.scale[0] = desc.scale[1] = desc.scale[2] = 0;
    desc.first_colour = desc.last_colour = colour;
    desc.uv[3] = 3;
    auto dome = NewEffect<CEffectModel>(1.5, desc, category);
    // The model is already registered as an effect when its mesh is built, so a failed build has
    // to take it out again or an empty effect would stay for its 1.5 s.
    if (!dome->model.BuildSphere(16, 16, 1.8849556f, 0)) {
        dome->Unregister();
        return;
    }
    LoadEffectTexture(dome->texture, "effect06");
    // One end of the sphere starts with the colour's own alpha and the other with none, so the
    // dome thins out along its height.
    SetModelStartAlphas(*dome, colour >> 24, 0);
    ModelScaleTo(*dome, {s, s, s}, EaseSqrt);
    const float uv[4] = {0.1f, scroll, 0.1f, scroll};
    dome->SetChannel(CEffectModel::kUv, TweenVec4Velocity, EaseLinear, uv, nullptr);
    ModelFade(*dome, 0, 0.6f);
}

void SmallExplosion(const Vec3& p, float power, bool sparks) {
    SpawnSmallHitFlash(p, 0xDCC83232u, power, 0);
    SpawnBallBurst3D(p, 0x8CC85032u, 0.15f, 1.1f * power, 8, 0.6, 0);
    if (sparks) SpawnHitSparksFlat(p, 0xF0C83232u, 1.2f * power, 12, 0.5f, 0.8, 0);
    SpawnBillboard("circle_11", p, 0.4, 1.2f * power, 0x64C85032u, 5);
    // The same ring again 0.05 s later, which makes a double pulse.
    if (auto late = SpawnBillboard("circle_11", p, 0.4, 1.2f * power, 0x64C85032u, 5)) Delay(*late, 0.05);
    SpawnExplosionBalls(p, 0.6f * power);
    NewEffect<efEffect::CExplode>(p, 0.8f * power, true, 0x00C85032u, static_cast<int32_t>(0xFFFFFFFFu), true,
                                  0.4, 0.3f * power, 0.3f * power);
    PlayEach({"sb002", "sb005", "ef061"});
    // The switch governs both the flat sparks above and this extra sound.
    if (sparks) PlayEach({"ef060"});
}

}  // namespace explosions_local

namespace ex = explosions_local;

void SpawnExplosionBalls(const Vec3& p, float k) {
    for (int i = 0; i < 20; ++i) {
        // The first ten balls are full width, 0.28 to 0.42, and the other ten half of that. The
        // width does not depend on k, which only stretches the distance flown.
        const float m = i < 10 ? 1.0f : 0.5f;
        const float w = (1.4f + 0.7f * U(0, 1)) * 0.2f * m;
        auto ball = spawn::AddBillboard("ball_02", 0.49, spawn::Desc(p, w, w, 0xA0C85032u), 5);
        // The negative sign merely flips a direction that is random anyway; the distance is 1.68
        // to 2.52 × k.
        const float q = (-1.2f - 0.6f * U(0, 1)) * 1.4f * k;
        const float a = kTwoPi * U(0, 1);
        const float e = kTwoPi * U(0, 1);
        const double delay = 0.07 * R01();
        // Tested after the random draws, so a ball that could not be made uses as many numbers as
        // one that was.
        if (!ball) continue;
        spawn::PositionTo(*ball, p + DirectionFromAngles(e, a) * q, EaseSqrt);
        spawn::Fade(*ball, 0, 0.9f);
        ball->depth_test = false;
        Delay(*ball, delay);
    }
}

void SpawnExplosionSmoke(const Vec3& p, float k, double life, double start) {
    // Twenty puffs at one point, varied by a size factor of 0.8 to 1.2. The start is handed on
    // less 0.4, so a start of 0.4 becomes 0.
    for (int i = 0; i < 20; ++i)
        SpawnFireSmoke(p, 0xA0C85032u, life, U(0.8f, 1.2f) * k, false, start - 0.4, 5, 5);
}

void SpawnBombExplosion(const EffectRequest& request) {
    const Vec3& p = request.position;
    const float power = request.power;
    SpawnPrimitive("circle_11", p, 0.7, 2 * power, 0xC8C85032u, 5);
    for (int i = 0; i < 2; ++i)
        if (auto glow = spawn::AddPrimitive("ball_03", 0.66,
                                            spawn::Desc(p, 0.28f * power, 0.28f * power, 0xFFC86432u), 5))
            spawn::Fade(*glow, 0.1f, 0.8f);
    // The circle and the two glows above are one-off spawns; the domes, swirls and sounds come
    // from this effect, with full flash and palette 1.
    NewEffect<efEffect::CExplosion>(p, power, true, 1.0f, 1);
}

void SpawnSmallExplosion(const Vec3& p, float power) {
    ex::SmallExplosion(p, power, false);
}

void SpawnSparkExplosion(const Vec3& p, float power) {
    ex::SmallExplosion(p, power, true);
}

void SpawnGridStrike(const Vec3& p) {
    NewEffect<efEffect::CFireStorm>(p, uint8_t{0}, 2.0f);
    NewEffect<efEffect::CGlaciation>(p, 1.0f, 0.6, 0.0);
    for (int j = -3; j <= 3; ++j)
        for (int i = -3; i <= 3; ++i) {
            // Distance in grid steps decides what a cell gets: 0 and 3 a crush, 2 lightning, 1 and
            // more than 3 nothing. That makes 13 crush cells and 8 lightning cells in a diamond;
            // cell (1, −1) has n = 2 and lies 5 units along x and −5 along z from the centre.
            const int n = std::abs(i) + std::abs(j);
            if (n > 3 || n == 1) continue;
            const Vec3 c = p + Vec3{5.0f * static_cast<float>(i), 0, 5.0f * static_cast<float>(j)};
            if (n == 2) {
                for (int k = 0; k < 3; ++k) {
                    // Three bolts run down the same line from 40 units above the cell, the first
                    // with twice the value of the other two. Bolts, ring and ball all wait 0.3 s,
                    // in step with the first group of sounds below.
                    auto bolt = NewEffect<::CLightningVolt>(c + Vec3{0, 40, 0}, c + Vec3{0, 20, 0}, c,
                                                            k == 0 ? 0.8f : 0.4f, 0.0f, 0, 1.0);
                    bolt->tapered_ends = true;
                    bolt->time = -0.3;
                }
                if (auto ring = SpawnBillboard("circle_11", c, 0.7, 6.5f, 0x806464C8u, 5)) Delay(*ring, 0.3);
                if (auto ball = CThunderBall::Create(c, 2.5f, 0.7f, true, 1.0)) ball->time = -0.3;
                continue;
            }
            // The centre crush is half as large again as the outer ones, and it is set lower by
            // the same q that scales it.
            const float q = n == 0 ? 1.2f : 0.8f;
            auto crush = NewEffect<efEffect::CCrush>(c - Vec3{0, q, 0}, Vec3{2 * q, 4 * q, 2 * q}, 0.3);
            LoadEffectMesh(crush->mesh, "crush_break", "crush_break");
        }
    for (int i = 0; i < 8; ++i)
        if (auto vortex = SpawnWindVortex(p, 30, 0, 0x64FFFFFFu, 2, 1.6 + 0.4 * U(0, 1)))
            Delay(*vortex, 0.2 * i);
    PlayEach({"ef153", "ef931", "ef930", "ef803", "ef073", "ef810", "ef806"}, 0.3);
    PlayEach({"ef077", "ef121"});
}

}  // namespace effect_classes

namespace efEffect {

namespace ec = effect_classes;
namespace ex = effect_classes::explosions_local;
using ec::Vec3;

CExplosion::CExplosion(const Vec3& p, float s, bool sound_, float f, int32_t palette_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      position(p),
      size(s),
      sound(sound_),
      flash(f),
      palette(palette_) {}

bool CExplosion::Update(double dt) {
    const ex::Palette c = ex::PaletteOf(palette);
    const float s = size;
    // Runs once, in the first update. The flag is needed because later updates come through here
    // too and would build the whole set again.
    if (!started) {
        started = true;
        const uint32_t domes[6] = {0x7D000000u, 0x64000000u, c.c2, c.c3, c.c4, c.c5};
        static constexpr float kScroll[6] = {-0.4f, -0.8f, 1.0f, 1.2f, 1.4f, 1.6f};
        // The first two domes are black and go in category 2, the four coloured ones in category
        // 5. Different scroll speeds, negative for the black pair, keep the layers from moving as
        // one.
        for (int i = 0; i < 6; ++i) ex::Dome(position, s, domes[i], i < 2 ? 2 : 5, kScroll[i]);
        if (auto ground = spawn::AddPrimitive("circle_18", 1.5, spawn::Desc(position, 0, 0, c.c3), 5)) {
            spawn::SizeTo(*ground, 1.6f * s, 1.6f * s, EaseSqrt);
            spawn::Fade(*ground, 0, 0.7f);
        }
        for (int i = 0; i < 3; ++i) {
            const float a = ec::kTwoPi * ec::U(0, 1);
            // The cast comes before the division, so the heights are s, 0.8 s and 0.6 s;
            // whole-number division would give zero for the last two.
            const float h = static_cast<float>(5 - i) / 5 * s;
            auto tube = ec::NewCylinderModel(ec::FlameTubeCard(position, h, a, ec::WithAlpha(c.c4, 0x78), i));
            if (!tube) continue;
            ec::SetModelStartAlphas(*tube, 0, 0x78);
            ec::ModelScaleTo(*tube, {s, h / 2, s}, EaseSqrt);
            // The tubes turn by −18, 0 and +18 degrees, so the middle one keeps its angle.
            const float turn = a + static_cast<float>(i - 1) * 0.31415927f;
            tube->SetChannel(CEffectModel::kRotation, TweenScalarLerp, EaseLinear, &turn, nullptr);
            ec::ModelFade(*tube, 0.2f, 0.6f);
        }
        // A flash of zero skips the circle and the cylinder altogether. At 0.5 the circle gets
        // alpha 127 and the cylinder's second colour 30.
        if (flash > 0) {
            const uint32_t alpha = ex::FlashAlpha(255, flash);
            SpawnBillboard("circle_11", position, 1.05, 1.65f * s, ec::WithAlpha(c.c3, alpha), 5);
            SpawnWaveCylinderNoDepth(position, ec::WithAlpha(c.c3, alpha),
                                     ec::WithAlpha(0x6464C8u, ex::FlashAlpha(60, flash)), 3.3f * s, 1.0f,
                                     0.9);
        }
        if (sound) ec::PlayEach({"ef929b", "ef078b", "ef079"});
    }
    // One pair of swirls for each tick of 0.1 s in this update. Both share the life and the base
    // width w, 1.35 to 1.8 × size, and the second ends 1.2 times as wide.
    for (int64_t k = 0, n = ec::Ticks(time, dt, 0.1); k < n; ++k) {
        const double life = 1.4 + 0.4 * ec::R01();
        const float w = (0.9f + 0.3f * ec::U(0, 1)) * 1.5f * s;
        SpawnWindSwirl(position, ec::WithAlpha(c.c4, 0x64), life, 0.2f * w, w, 5);
        SpawnWindSwirl(position, c.c6, life, 0.2f * w, 1.2f * w, 2);
    }
    // Only the emitting stops at 0.75 s; domes with a life of 1.5 s and swirls of 1.4 s or more
    // play on after it.
    return time < 0.75;
}

}  // namespace efEffect
