/*
 * Schedules whole fire shows in a single call: the recipes work out places and start times, then
 * hand every piece a negative clock or a delay and return. The timing between pieces is therefore
 * carried by numbers that must agree across separate loops, such as fires reaching the centre just
 * as the wind rings begin. The flares work the same way on a smaller scale, where one piece takes
 * over from another at a matching size and angle. The two tweens serve these flares.
 */
#include "effects/classes/fire_spiral.h"

#include <cmath>

#include "effects/basic/explode_emitters.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/classes/byako.h"
#include "effects/classes/class_conventions.h"
#include "effects/classes/explosions.h"
#include "effects/classes/fire_effects.h"
#include "effects/classes/reach_tweens.h"

namespace effect_classes {

namespace fire_spiral_local {

inline constexpr uint32_t kFireColour = 0xA0C85032u, kEmberColour = 0xC8F0321Fu;

// A fire of the spiral and its rings: the colours and ember period they all share.
void NewSpiralFire(const Vec3& at, float ember_size, float spread, int32_t embers, double ember_life,
                   float smoke_size, float flame_size, double delay) {
    // The fire's constructor starts its clock at 0, so the delay has to be set on the finished
    // object.
    NewEffect<efEffect::CFire>(at, ember_size, spread, embers, kFireColour, kEmberColour, false, 0.04,
                               ember_life, smoke_size, flame_size)
        ->time = -delay;
}

// One flare of a wind flare step; the ground flare lays it on the ground.
std::shared_ptr<CBillboard> FlarePiece(bool ground, const Vec3& p, float w, float rotation, uint32_t colour) {
    BillboardDesc desc = spawn::Desc(p, w, w, colour);
    desc.rotation = rotation;
    std::shared_ptr<CBillboard> piece;
    if (ground)
        piece = spawn::AddPrimitive("wind_00", 0.6, desc, 5, false);
    else
        piece = spawn::AddBillboard("wind_00", 0.6, desc, 5);
    if (piece) piece->depth_test = false;
    return piece;
}

// Steps start 0.05 s apart, and within a step the after-flare and the glow come 0.12 s behind the
// first flare: three steps start flares at 0, 0.05 and 0.10 s and after-flares at 0.12, 0.17 and
// 0.22 s. A glow factor of 0 or less leaves the glow out.
void FlareSteps(bool ground, const Vec3& p, uint32_t c, uint32_t c2, float s, int32_t count, float g) {
    for (int32_t i = 0; i < count; ++i) {
        const double d = 0.05 * i;
        if (auto flare = FlarePiece(ground, p, s, -0.4f * kPi, c)) {
            // The flare reaches 2s at 20 % of its 0.6 s life, which is 0.12 s, and stays there
            // because both stages end at 2s. Its turn stops at the same moment.
            const float a[2] = {2 * s, 2 * s}, b[2] = {0.2f, 2 * s};
            flare->SetChannel(CBillboard::kSize, TweenVec2TwoStage, EaseLinear, a, b);
            const float turn = -1.3f * kPi, until = 0.2f;
            flare->SetChannel(CBillboard::kRotation, TweenScalarLerpUntil, EaseLinear, &turn, &until);
            spawn::Fade(*flare, 0.1f, 0.7f);
            Delay(*flare, d);
        }
        // This piece begins at the size and angle the first flare has just reached, so the two
        // read as one movement. Change the 0.12 s, the 20 % or the 0.6 s life only together.
        if (auto after = FlarePiece(ground, p, 2 * s, -1.3f * kPi, c2)) {
            spawn::SizeTo(*after, 3.2f * s, 3.2f * s, EaseLinear);
            spawn::Fade(*after, 0, 0.5f);
            Delay(*after, d + 0.12);
        }
        if (g <= 0) continue;
        if (auto glow = FlarePiece(ground, p, 2 * s, -1.3f * kPi, 0x50FFFFFFu)) {
            spawn::SizeTo(*glow, 2 * s * g, 2 * s * g, EaseSqrt);
            spawn::Fade(*glow, 0, 0.5f);
            Delay(*glow, d + 0.12);
        }
    }
}

}  // namespace fire_spiral_local

namespace fsl = fire_spiral_local;

// With a life of 0.6 s and b[0] = 0.2 the stages meet at 0.12 s, and at 0.36 s the second is half
// done. The first branch divides by d only while the time is below it, so a first stage of no
// length is skipped from clock 0 on.
bool TweenVec2TwoStage(float* out, const float* start, double time, double life, EaseFn ease, const float* a,
                       const float* b) {
    const auto d = static_cast<double>(static_cast<float>(static_cast<double>(b[0]) * life));
    for (int i = 0; i < 2; ++i) {
        if (time < d)
            out[i] = start[i] + (a[i] - start[i]) * ease(time / d);
        else
            // A second stage of no length stands at its end value.
            out[i] = a[i] + (b[1] - a[i]) * (life > d ? ease((time - d) / (life - d)) : 1.0f);
    }
    return true;
}

bool TweenScalarLerpUntil(float* out, const float* start, double time, double life, EaseFn ease,
                          const float* a, const float* b) {
    const auto d = static_cast<double>(static_cast<float>(static_cast<double>(*b) * life));
    // A reach of no length stands at A at once.
    *out = d > 0 ? *start + (*a - *start) * ease(std::min(time, d) / d) : *a;
    return true;
}

// Fifty steps make two full turns, and p + o and p - o give two arms on opposite sides. The root
// shrinks the radius slowly at first: 23s at the start, about 16.3s at step 25, 0 at step 50. `v`
// must be above 0, since it divides the delays.
void SpawnFireSpiral(const Vec3& p, float s, double v) {
    for (int32_t i = 0; i <= 50; ++i) {
        const float phi = kPi / 2 + static_cast<float>(i) * kTwoPi / 25;
        const float rho = 23 * s * std::sqrt(1 - static_cast<float>(i) / 50);
        const Vec3 o{rho * std::cos(phi), 0, rho * std::sin(phi)};
        const double d = 0.04 * i / v;
        for (const Vec3& at : {p + o, p - o}) {
            // At step 50 the offset is zero, so both arms put their large fire on the centre, 2/v
            // seconds in. The smaller fires have an ember count of 0 and make none.
            if (i < 50)
                fsl::NewSpiralFire(at, 0, 0, 0, 0.7, 1.2f * s, 1.5f * s, d);
            else
                fsl::NewSpiralFire(at, 0.6f, 13.5f, 36, 1.6, 5 * s, 5 * s, d);
        }
    }
    PlayEach({"ef063", "ef064", "ef704", "ef703", "ef077b", "ef078b", "ef929b", "ef082"}, 2.0 / v);
    for (int32_t k = 0; k < 20; ++k) {
        const float w = s * (9 + 3 * U(0, 1));
        const float h = s * (0.5f + 2.5f * U(0, 1));
        BillboardDesc desc = spawn::Desc(p + Vec3{0, h, 0}, w, w, 0x64C85032u);
        desc.rotation = kTwoPi * U(0, 1);
        auto ring = spawn::AddPrimitive("wind_00", 0.7, desc, 5, true);
        if (!ring) continue;
        spawn::SizeTo(*ring, 3 * w, 3 * w, EaseSqrt);
        const float m = 0.5f + 0.5f * U(0, 1);
        const float spin = (xorshift128_next() & 1) != 0 ? m : -m;
        ring->SetChannel(CBillboard::kRotation, TweenScalarVelocity, EaseLinear, &spin, nullptr);
        spawn::Fade(*ring, 0.2f, 0.6f);
        // The rings start between 2/v and 2.2/v, straight after the centre fires; the waves follow
        // from 2.2/v.
        Delay(*ring, (2 + 0.2 * R01()) / v);
    }
    const Vec3 top = p + Vec3{0, 3 * s, 0};
    for (int32_t j = 0; j < 3; ++j)
        if (auto wave = SpawnWaveCylinderNoDepth(top, 0xC8C85032u, 0xC8C86432u, 32 * s, 0.3f, 0.5))
            wave->time = -(2.2 + 0.05 * j) / v;
    for (const uint32_t colour : {0x78FFFFFFu, 0x78C85032u})
        NewEffect<efEffect::CConcentrate>(top, colour, 5, 0.15, 0.005, 24 * s, 0.2f)->time = -2.2 / v;
    PlayEach({"ef077", "ef147", "ef148"});
    PlayEach({"ef077", "ef147", "ef148"}, 0.8 / v);
}

void SpawnFireSpiralRings(const Vec3& p, float s) {
    SpawnFireSpiral(p, s, 2.0);
    for (int32_t k = 1; k <= 3; ++k) {
        const float radius = 6 * s * static_cast<float>(k);
        for (int32_t j = 0; j < 8; ++j) {
            const float angle = static_cast<float>(j) * kPi / 4 + (k == 2 ? kPi / 8 : 0.0f);
            const Vec3 at = p + Vec3{radius * std::cos(angle), 0, radius * std::sin(angle)};
            fsl::NewSpiralFire(at, 0, 0, 24, 0.8, 2.4f * s, 3 * s, 1.2 + 0.15 * k);
        }
    }
    PlayEach({"ef078b", "ef079"}, 1.0);
}

void SpawnByakoBarrage(const Vec3& p, float s) {
    for (int32_t i = 0; i < 30; ++i) {
        const double d = 0.075 * i;
        const float theta = kTwoPi * U(0, 1);
        // The root spreads the strikes evenly over the disc: a draw of 0.25 gives radius 10, and
        // half the radius holds a quarter of the area. The radius does not grow with `s`.
        const float r = 20 * std::sqrt(U(0, 1));
        const Vec3 ground{p.x + r * std::cos(theta), p.y, p.z + r * std::sin(theta)};
        // The beams come from the same height whatever the power.
        const Vec3 top = ground + Vec3{5, 20, 0};
        if (auto glow =
                spawn::AddPrimitive("ball_05", 2.0, spawn::Desc(ground, 0, 0, 0xF0C85032u), 5, false)) {
            // The glow is full at half of its 2 s life, just as the beams start; the blast follows
            // 0.1 s later. For strike 10 that means glow at 0.75 s, beams at 1.75 s and blast at
            // 1.85 s.
            const float a[2] = {7 * s, 7 * s}, b[2] = {0.5f, 0};
            glow->SetChannel(CBillboard::kSize, TweenVec2LerpWithin, EaseLinear, a, b);
            spawn::Fade(*glow, 0.5f, 0.95f);
            Delay(*glow, d);
        }
        for (int32_t k = 0; k < 2; ++k)
            NewEffect<efEffect::CByako>(top, ground, 0.1, 2 * s, 1)->time = -(d + 1.0);
        if (i % 2 == 0) PlayEach({"ef044", "ef082", "ef933"}, d + 1.0);
        NewEffect<efEffect::CExplosion>(ground, 8 * s, i % 3 == 0, 0.3f, 1)->time = -(d + 1.1);
    }
    for (const double d : {0.0, 0.9, 1.8}) PlayEach({"ef077", "ef147", "ef148"}, d);
    PlayEach({"ef104"});
}

// The after-flares get 40 % of the alpha, rounded down: 0xC8 is 200 and gives 80, or 0x50, the
// same pair that the ground flare uses as fixed colours.
void SpawnWindFlare(const Vec3& p, uint32_t c, float s, int32_t count, float g) {
    const auto alpha = static_cast<uint32_t>(std::floor(static_cast<float>(c >> 24) * 0.4f));
    fsl::FlareSteps(false, p, c, WithAlpha(c, alpha), s, count, g);
}

void SpawnGroundWindFlare(const Vec3& p, float s, float g) {
    fsl::FlareSteps(true, p, 0xC8C85032u, 0x50C85032u, s, 3, g);
}

}  // namespace effect_classes
