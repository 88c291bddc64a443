/*
 * Lays out fields of crushing meshes and of ice crystals, with the glows, swirls and sounds that
 * go with them. The three crush recipes differ in a small shape record and their sounds; one
 * routine turns the record into a diamond of cells. The crystal field places nine crystals with
 * their dressing and returns how long the longest stands, not counting the delay. The column
 * stacks five such fields and uses that return value to time its closing sounds. Everything is
 * spawned in the one call and waits on its own delay.
 */
#include "effects/classes/crush_fields.h"

#include <cmath>
#include <cstdlib>

#include "effects/classes/class_conventions.h"
#include "effects/classes/impact_hits.h"
#include "effects/elements/aura_particles.h"
#include "effects/elements/ice_crystals.h"
#include "effects/elements/sparkle_recipes.h"
#include "effects/runtime/effect_resources.h"
#include "effects/runtime/effect_sound.h"
#include "effects/runtime/lightning.h"

namespace effect_classes {

namespace crush_fields_local {

// The centre value must stay above step × extent, or the outermost cells would get a size of zero
// or less.
struct CrushShape {
    int32_t extent;
    float unit;          // the grid unit, × power
    float centre, step;  // the crush size on ring n: (centre − step n) × power ÷ divisor
    float divisor;
    bool glow_rings;
};

void CrushField(const Vec3& p, float power, const CrushShape& shape, double d0) {
    const int32_t k = shape.extent;
    const float u = power * shape.unit;
    for (int32_t a = -k; a <= k; ++a)
        for (int32_t b = -k; b <= k; ++b) {
            const int32_t n = std::abs(a) + std::abs(b);
            // Keeps the cells within k steps of the middle, a diamond: 5 cells for extent 1, 13
            // for 2 and 25 for 3.
            if (n > k) continue;
            // Neighbouring cells are 5 u apart, with b running along x and a along z.
            const Vec3 c = p + Vec3{5 * static_cast<float>(b) * u, 0, 5 * static_cast<float>(a) * u};
            if (shape.glow_rings) SpawnGlowRings(c, true, 4 * u, 8 * u, 0.3, -0.02 * a - d0);
            // For the diamond at power 10 the rings get 1.5, 1.0 and 0.5. The mesh is sunk by s
            // and scaled to 2 s, 4 s, 2 s, so the outer cells are both smaller and less deep.
            const float s = (shape.centre - shape.step * static_cast<float>(n)) * power / shape.divisor;
            auto crush = NewEffect<efEffect::CCrush>(c - Vec3{0, s, 0}, Vec3{2 * s, 4 * s, 2 * s},
                                                     shape.glow_rings ? d0 : 0.0);
            LoadEffectMesh(crush->mesh, "crush_break", "crush_break");
        }
}

// A glow that waits t, then shows over the crystal's life.
void CrystalGlow(const Vec3& at, float size, uint32_t colour, double life, double t) {
    auto glow = spawn::AddBillboard("ball_02", life, spawn::Desc(at, size, size, colour), 5);
    if (!glow) return;
    spawn::Fade(*glow, 0.1f, 0.9f);
    // Without the depth test the glow also shows through the crystal it belongs to.
    glow->depth_test = false;
    Delay(*glow, t);
}

// The two wind swirls of a pair, both waiting t.
void SwirlPair(const Vec3& q, double life, float r, double t) {
    // The second swirl has the same centre and life but smaller radii, so it runs inside the
    // first.
    if (auto swirl = SpawnWindSwirl(q, 0xC8FFFFFFu, life, 0.4f * r, r, 2)) Delay(*swirl, t);
    if (auto swirl = SpawnWindSwirl(q, 0xC8FFFFFFu, life, 0.2f * r, 0.7f * r, 2)) Delay(*swirl, t);
}

}  // namespace crush_fields_local

namespace cfl = crush_fields_local;

void SpawnCrushCross(const Vec3& p, float power, double d0) {
    cfl::CrushField(p, power, {1, 0.1f, 1.5f, 0.5f, 12, true}, d0);
}

void SpawnCrushDiamond(const Vec3& p, float power) {
    cfl::CrushField(p, power, {2, 0.1f, 1.5f, 0.5f, 10, false}, 0);
    PlayEach({"ef073", "ef810", "ef803", "ef806"});
}

void SpawnCrushDiamondWide(const Vec3& p, float power) {
    cfl::CrushField(p, power, {3, 1.0f / 12, 2.0f, 0.5f, 12, false}, 0);
    PlayEffectSE("ef077", 90, 0);
    PlayEach({"ef073", "ef810", "ef803", "ef806"});
}

double SpawnIceCrystalField(const Vec3& p, float s, float w, float yaw, float tilt, float r, double t) {
    // The middle, four points at distance r on the axes, and four diagonal ones at about 0.71 r.
    const Vec3 offsets[9] = {{0, 0, 0},          {0, 0, r},           {0, 0, -r},
                             {r, 0, 0},          {-r, 0, 0},          {r / 2, 0, -r / 2},
                             {-r / 2, 0, r / 2}, {-r / 2, 0, -r / 2}, {r / 2, 0, r / 2}};
    const float height = 24 * s;
    platform::d3d::Matrix turn;
    platform::d3d::MatrixRotationY(&turn, yaw);
    for (int i = 0; i < 9; ++i) {
        // Lives run from 0.8 s down to 0.72 s, so the crystals do not all end in the same frame.
        const double life = 0.8 - 0.01 * i;
        const Vec3 q = p + offsets[i];
        const float h = U(0.9f, 1.1f) * 4 * s;
        Vec3 axis;
        // Outer crystals lean away from the middle, which itself stays upright. With r = 4 a tilt
        // of 2.5 leans the axis points 10 in 14, about 36°, and a tilt of 1 about 16°. The yaw
        // below turns these axes but not the positions.
        platform::d3d::Vec3Normalize(&axis, Vec3{0, 14, 0} + offsets[i] * tilt);
        if (yaw != 0) platform::d3d::Vec3TransformNormal(&axis, Vec3{axis}, turn);
        IceCrystalSpec spec;
        spec.position = q;
        spec.width = h;
        spec.length = height;
        spec.life = life;
        // Points at a local of this pass of the loop, so it is valid only until the pass ends.
        spec.axis = &axis;
        spec.shatter_radius = static_cast<int32_t>(std::floor(17 * s));
        spec.scale_ease = EaseRiseThreeTwentieths;
        if (auto crystal = MakeIceCrystal(spec)) {
            const float opaque = 1.0f;
            crystal->SetChannel(CEffectModel::kAlpha, TweenScalarLerp, EaseOne, &opaque, nullptr);
            crystal->time = -t;
        }
        // A w of 0 skips the swirls together with their random draws; the column passes 0 and adds
        // swirls of its own.
        if (w > 0)
            for (int pair = 0; pair < 2; ++pair) {
                const double swirl_life = 0.7 + 0.2 * R01();
                cfl::SwirlPair(q, swirl_life, 7 * w * U(0.8f, 1.2f), t);
            }
        cfl::CrystalGlow(q, 1.2f * h, 0x406464C8u, life, t);
        for (const uint32_t colour : {0xA0643296u, 0xA03232C8u})
            cfl::CrystalGlow(q + Vec3{0, U(0, 1) * height, 0}, 0.8f * h, colour, life, t);
        // Between 1.5 s and 2.2 s, so the sparkles outlast the crystals.
        const double sparkle_life = 1.5 + 0.7 * R01();
        const Vec3 at = q + Vec3{0, U(0, 1) * height, 0};
        SpawnHealSparkle(at, 0xFF6464C8u, sparkle_life, (4 + 4 * U(0, 1)) * s, kPi / 4, t);
    }
    PlayEach({"ef376", "ef051"}, t);
    PlayEach({"ef095", "ef376"}, t + 0.8);
    // The longest crystal life, without t; a caller has to add its own delay.
    return 0.8;
}

void SpawnIceCrystalColumn(const Vec3& p, float k, double t0) {
    const float m = k / 2;
    const float width = 23.8f * m;
    for (int i = 0; i < 5; ++i) {
        const Vec3 q = p + Vec3{0, 4 * static_cast<float>(i), 0};
        const double ti = t0 + 0.1 * i;
        // The bottom tier is half as large again and leans further out. At k = 1 its crystals are
        // 18 long and the others 12, so tiers 4 apart overlap into one column.
        const double d = i == 0 ? SpawnIceCrystalField(q, 1.5f * m, 0, kPi / 4, 2.5f, 4, ti)
                                : SpawnIceCrystalField(q, m, 0, kPi / 4, 1.0f, 4, ti);
        for (int j = 0; j < 2; ++j) {
            const double life = U(0.7f, 0.9f);
            cfl::SwirlPair(q, life, U(0.8f, 1.2f) * width, ti + 0.1 * j);
        }
        // Played once, as the longest crystal of the bottom tier ends; that tier has no extra
        // delay, so t0 + d is its end time.
        if (i == 0) PlayEach({"ef806", "ef803"}, t0 + d);
    }
}

}  // namespace effect_classes
