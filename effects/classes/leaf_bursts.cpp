/*
 * Builds bursts of leaves, streaks and flat wind rings out of single billboards and primitives,
 * each given its channels and its wait once and then left to run. The leaves follow the Bezier
 * tween, set as their position channel; the streaks run straight. The whirlwind calls the leaf
 * burst three times and adds rings whose start times climb with their height. Each loop makes its
 * random draws before it tests for a refused piece, so a refusal does not shift the draws of the
 * pieces after it.
 */
#include "effects/classes/leaf_bursts.h"

#include <algorithm>
#include <cmath>

#include "battle/stratum/rogue_random.h"
#include "effects/classes/class_conventions.h"
#include "effects/classes/status_clouds.h"

namespace effect_classes {

namespace leaf_bursts_local {

// A point at distance rho from p in the direction theta, raised by y.
Vec3 Out(const Vec3& p, float rho, float theta, float y) {
    return p + Vec3{rho * std::cos(theta), y, rho * std::sin(theta)};
}

}  // namespace leaf_bursts_local

namespace lbl = leaf_bursts_local;

// The three weights add up to 1, so the curve leaves the start value and ends at B but is only
// pulled towards A. At s = 0.5, out is a quarter of the start, half of A and a quarter of B.
bool TweenVec3QuadBezier(float* out, const float* start, double time, double life, float (*ease)(double),
                         const float* a, const float* b) {
    // A zero life counts as finished: the division is skipped and the end of the curve is used.
    const float s = ease(life != 0 ? time / life : 1.0);
    const float r = 1 - s;
    for (int i = 0; i < 3; ++i) out[i] = start[i] * r * r + 2 * a[i] * s * r + b[i] * s * s;
    return true;
}

void SpawnKyperLeaves(const Vec3& p, float size, float radius, float height, double life_scale,
                      double delay) {
    for (int i = 0; i < 30; ++i) {
        const double life = (0.8 + 0.4 * R01()) * life_scale;
        const float q = U(0.8f, 1.2f) * size;
        const float rho0 = U(0, 1) * kTwoPi;
        const int32_t m = quenlow::ROGUE::global_uniform_int(0, 0x7FFFFFFF) % 4;
        const float theta = U(0, kTwoPi);
        const float rho_s = U(0.9f, 1.1f) * radius * 0.5f;
        const Vec3 start = lbl::Out(p, rho_s, theta, U(1.4f, 1.6f) * height);
        BillboardDesc desc = spawn::Desc(start, q, q, 0xFFFFFFFFu);
        desc.rotation = rho0;
        // One of four cells side by side in the texture: m = 2 gives u from 0.5 to 0.75, with v
        // from 0.25 to 0.5 for all four.
        const float u0 = 0.25f * static_cast<float>(m);
        const float cell[4] = {u0, 0.25f, u0 + 0.25f, 0.5f};
        std::copy(cell, cell + 4, desc.uv);
        auto leaf = spawn::AddBillboard("kyper0", life, desc, 2);
        // The draws go on for a refused leaf, so that the others keep theirs.
        const Vec3 control = lbl::Out(p, U(0.8f, 1.2f) * radius, theta, 0);
        const float rho_e = U(1.3f, 1.7f) * radius;
        // Start, control and end share theta, so the leaf stays in one upright plane. With middle
        // draws it starts at 1.5 × height and ends at 0.5 × height, and its lowest point is 0.375
        // × height, at s = 0.75.
        const Vec3 end = lbl::Out(p, rho_e, theta, U(0.4f, 0.6f) * height);
        // Up to 60 degrees either way from the starting angle.
        const float turn = rho0 + (U(0, 1) * 2 - 1) * kPi / 3;
        const double wait = delay + 0.6 - 0.6 * R01();
        if (!leaf) continue;
        const float a[3] = {control.x, control.y, control.z};
        const float b[3] = {end.x, end.y, end.z};
        leaf->SetChannel(CBillboard::kPosition, TweenVec3QuadBezier, EaseLinear, a, b);
        spawn::RotationTo(*leaf, turn, EaseLinear);
        spawn::Fade(*leaf, 0.2f, 0.8f);
        Delay(*leaf, wait);
    }
}

void SpawnRisingStreaks(const Vec3& p, float size, float radius, double delay) {
    for (int i = 0; i < 30; ++i) {
        const float q = U(0.7f, 1.4f) * size;
        const float k = U(0.9f, 1.0f);
        const float theta = U(0, kTwoPi);
        const float rho = k * radius;
        const Vec3 g = lbl::Out(p, rho, theta, 0);
        auto streak = spawn::AddPrimitive("ball_03", 0.5, spawn::Desc(g, 0.3f * q, 4 * q, 0x7864FA14u), 5);
        const Vec3 e = lbl::Out(p, 1.25f * rho, theta, U(3.2f, 4.0f) * radius);
        const double wait = delay + 0.6 - 0.6 * R01();
        if (!streak) continue;
        spawn::PositionTo(*streak, e, EaseLinear);
        spawn::Fade(*streak, 0.2f, 0.8f);
        // A radius of 0 puts both ends of the path at p, and a path without length has no
        // direction to normalise; the streak then stays upright.
        Vec3 up{0, 1, 0};
        const Vec3 path = e - g;
        if (platform::d3d::Vec3Length(path) > 0) platform::d3d::Vec3Normalize(&up, path);
        streak->up = up;
        streak->align = true;
        streak->face_camera = true;
        Delay(*streak, wait);
    }
}

void SpawnLeafWhirlwind(const Vec3& p, float power) {
    for (int i = 0; i < 3; ++i) {
        const float f = static_cast<float>(i);
        // With power 1 the bursts have radii 1.3, 1.43 and 1.56, stand at 0, 0.4 and 0.8 above p
        // and start 0.3 s apart.
        SpawnKyperLeaves(p + Vec3{0, 0.4f * power * f, 0}, 0.6f, 1.3f * (power + 0.1f * f), power + 0.1f * f,
                         0.6, 0.3 * i);
    }
    const float column = 1.1f * power + 3.3f;
    for (int i = 0; i < 20; ++i) {
        // f is both the share of the column's height and the wait in seconds: ring 10 sits halfway
        // up and starts at 0.5 s, its second copy at 0.8 s.
        const float f = static_cast<float>(i) / 20;
        const float w = U(0.6f, 0.9f) * power;
        for (int j = 0; j < 2; ++j) {
            BillboardDesc desc = spawn::Desc(p + Vec3{0, f * column, 0}, w, w, 0x3CFFFFFFu);
            desc.rotation = U(0, 1) * kTwoPi;
            auto ring = spawn::AddPrimitive("wind_00", 0.5, desc, 5, true);
            const float v = 0.5f + 0.5f * U(0, 1);
            const float spin = (xorshift128_next() & 1) != 0 ? v : -v;
            if (!ring) continue;
            spawn::SizeTo(*ring, 4 * w, 4 * w, EaseSqrt);
            ring->SetChannel(CBillboard::kRotation, TweenScalarVelocity, EaseLinear, &spin, nullptr);
            spawn::Fade(*ring, 0.2f, 0.6f);
            Delay(*ring, f + 0.3 * j);
        }
    }
    SpawnWindSpiral(p, power, column, 0.2);
    PlayEach({"ef073", "ef810", "ef098", "ef703"}, 0.2);
}

}  // namespace effect_classes
