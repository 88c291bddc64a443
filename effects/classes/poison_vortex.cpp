/*
 * Builds poison and ring effects out of pieces that, once spawned, animate by themselves. The
 * eases turn progress through a life into a weight, and the recipes hand them as function pointers
 * to the size and position channels of the rings. Waits are written as negative start times, so a
 * recipe lays out its whole timeline in one call and returns. The sound delays repeat moments of
 * these curves in seconds, so lives, curves and delays must change together.
 */
#include "effects/classes/poison_vortex.h"

#include <cmath>
#include <utility>

#include "effects/classes/class_conventions.h"
#include "effects/classes/dark_magic.h"
#include "effects/classes/status_clouds.h"

namespace effect_classes {

namespace poison_vortex_local {

// The size holds, then shrinks (or dips) by the curve; the alpha fades in and out.
void ShrinkingRings(const Vec3& p, float s, uint32_t outer, uint32_t inner, float to, EaseFn ease,
                    float out_start) {
    // The three heights are a quarter of s apart: for s = 4 they lie 0, 1 and 2 above p. Each
    // height gets two rings, one per picture, which share place, size and curve.
    for (int i = 0; i < 3; ++i) {
        const Vec3 q{p.x, p.y + static_cast<float>(i) * s / 4, p.z};
        for (const auto& [texture, colour] : {std::pair{"circle_17", outer}, std::pair{"circle_11", inner}}) {
            auto ring = spawn::AddPrimitive(texture, 1.4, spawn::Desc(q, s, s, colour), 5);
            if (!ring) continue;
            spawn::SizeTo(*ring, to, to, ease);
            spawn::Fade(*ring, 0.2f, out_start);
        }
    }
}

}  // namespace poison_vortex_local

namespace pvl = poison_vortex_local;

// Runs from 1 down to 0, so an orbit driven by it starts at full radius and closes on its centre.
// At x = 0.4 it gives 0.5.
float EaseHoldHighThenFall(double x) {
    if (x < 0.2) return 1.0f;
    if (x < 0.6) return static_cast<float>(1 - (x - 0.2) / 0.4);
    return 0.0f;
}

float EaseLateRise65(double x) {
    return x < 0.65 ? 0.0f : static_cast<float>((x - 0.65) / 0.35);
}

float EaseLateRise30(double x) {
    return x < 0.3 ? 0.0f : static_cast<float>((x - 0.3) / 0.7);
}

// The pieces meet without a jump: at 0.6 the arch ends on sin π = 0 and the next sine starts from
// 0, reaching 1 at 0.8.
float EaseArchThenRise(double x) {
    constexpr double pi = 3.14159265358979323846;
    if (x < 0.2) return 0.0f;
    if (x < 0.6) return static_cast<float>(std::sin(pi * (x - 0.2) / 0.4));
    if (x < 0.8) return static_cast<float>(std::sin(pi / 2 * (x - 0.6) / 0.2));
    return 1.0f;
}

bool TweenVec3OrbitXZ(float* out, const float* start, double time, double life, EaseFn ease, const float* a,
                      const float*) {
    // A life of 0 or less counts as finished, which also avoids the division by zero.
    const float e = ease(life > 0 ? time / life : 1.0);
    const float rho = e * a[0];
    const float g = a[1] + e * a[2];
    out[0] = start[0] + rho * std::sin(g);
    out[1] = start[1];
    out[2] = start[2] + rho * std::cos(g);
    return true;
}

void SpawnPoisonVortex(const Vec3& p, float size, float b, float a, double t) {
    const platform::d3d::Matrix m = TurnTowardCamera();
    const float s = size / 3;
    for (int i = 0; i < 200; ++i) {
        // h orders the puffs from the rim inwards. At i = 100 it is 0.5: the radius is b / 2, the
        // arm has swept a / 2 and the puff waits t / 2.
        const float h = static_cast<float>(i) / 200;
        const float r = b * (1 - h);
        Vec3 q;
        platform::d3d::Vec3TransformNormal(&q, {r * std::sin(h * a), 0, r * std::cos(h * a)}, m);
        const float z = s * U(0.8f, 1.2f);
        const double start = -t * h;
        // p + q and p - q mirror each other through the target and so form the two arms. Each spot
        // gets a black puff and a coloured one 1.2 times as large, 800 puffs in all.
        SpawnSmokePuff(p + q, 0xC8000000u, z, 5, 2, 0.6, start);
        SpawnSmokePuff(p - q, 0xC8000000u, z, 5, 2, 0.6, start);
        SpawnSmokePuff(p + q, 0x78643296u, 1.2f * z, 5, 5, 0.6, start);
        SpawnSmokePuff(p - q, 0x78643296u, 1.2f * z, 5, 5, 0.6, start);
    }
    NewEffect<efEffect::CBatPoison>(p, s, 0.6f, 0xA0000000u, 0x78000000u, 2)->time = -t;
    NewEffect<efEffect::CBatPoison>(p, s, 0.6f, 0xA0643296u, 0x78643296u, 5)->time = -t;
}

void SpawnPoisonClouds(const Vec3& p, float power) {
    const float s = power / 3;
    NewEffect<efEffect::CBatPoison>(p, s, 0.6f, 0xA0000000u, 0x78000000u, 2);
    NewEffect<efEffect::CBatPoison>(p, s, 0.6f, 0xA0C83232u, 0x78C83232u, 5);
    PlayEach({"ef807z", "ef063", "ef064", "ef098", "ef103", "sb022", "sb023"});
}

void SpawnSpiralRings(const Vec3& p, float s) {
    for (int i = 0; i < 3; ++i) {
        const Vec3 q{p.x, p.y + static_cast<float>(i) * s / 4, p.z};
        auto ring = spawn::AddPrimitive("circle_17", 2.0, spawn::Desc(q, s, s, 0xFF643296u), 5);
        if (!ring) continue;
        // Radius, first angle and sweep: the rings start a third of a turn apart. The falling ease
        // runs the angle backwards through one full turn while the radius drops from 2s to 0.
        const float orbit[3] = {2 * s, kTwoPi * static_cast<float>(i) / 3, kTwoPi};
        ring->SetChannel(CBillboard::kPosition, TweenVec3OrbitXZ, EaseHoldHighThenFall, orbit, nullptr);
        // Shrinking starts at 0.65 of the life, just after the orbit has reached the axis at 0.6.
        // With a life of 2 s that is 1.3 s, the delay of the last sounds below.
        spawn::SizeTo(*ring, 0, 0, EaseLateRise65);
        spawn::Fade(*ring, 0.2f, 1.0f);
    }
    PlayEach({"ef075"});
    PlayEach({"ef075b"}, 0.15);
    PlayEach({"ef075b"}, 0.3);
    PlayEach({"ef098", "ef103"}, 1.3);
}

void SpawnStackedRings(const Vec3& p, float s) {
    pvl::ShrinkingRings(p, s, 0xFFC86432u, 0xFFC83232u, 0, EaseLateRise30, 1.0f);
    PlayEach({"ef098"});
    // 0.42 s is 0.3 of the rings' 1.4 s life, where EaseLateRise30 leaves 0 and the shrinking
    // begins.
    PlayEach({"ef103"}, 0.42);
}

void SpawnPulsingRings(const Vec3& p, float s) {
    pvl::ShrinkingRings(p, s, 0xFFC86496u, 0xFF50283Cu, s / 2, EaseArchThenRise, 0.9f);
    PlayEach({"ef098"});
    // 0.28 s and 0.84 s are 0.2 and 0.6 of the 1.4 s life, the starts of the two dips in
    // EaseArchThenRise. The second dip stays down, so the rings end at half size.
    PlayEach({"se027"}, 0.28);
    PlayEach({"se027"}, 0.84);
}

}  // namespace effect_classes
