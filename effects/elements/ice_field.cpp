/*
 * Places ice crystals in patterns and times their breaking. CIce is the one pattern that runs over
 * several updates, laying row after row ahead of it; the cluster, the falling icicles and the orb
 * are made in a single call, and their later sounds are queued with delays. Apart from the orb,
 * each crystal gets its wind, glows and sparkle from SpawnCrystalDressing. Since nothing watches
 * the crystals afterwards, lives, delays and sound times have to be changed together.
 */
#include "effects/elements/ice_field.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/basic/spawn_pieces.h"
#include "effects/elements/aura_particles.h"
#include "effects/elements/element_pieces.h"
#include "effects/elements/ice_crystals.h"
#include "effects/elements/sparkle_recipes.h"
#include "effects/runtime/effect_resources.h"
#include "effects/runtime/effect_sound.h"
#include "effects/runtime/lightning.h"
#include "olib/float_utils.h"

using namespace spawn;
using elements::kPi;
using elements::kTwoPi;
using elements::r;

// Reaches the end value at half time and then holds it: 0.25 gives 0.25, 0.5 gives 1. The square
// makes a movement speed up evenly like a fall, and the two branches meet at 1 without a jump.
float EaseSquareRiseHalf(double t) {
    if (t < 0.5) return static_cast<float>(4 * t * t);
    return 1.0f;
}

namespace {

void DressingGlow(const Vec3& at, float size, uint32_t colour, double life, double delay) {
    auto glow = AddBillboard("ball_02", life, Desc(at, size, size, colour), 5);
    if (!glow) return;
    Fade(*glow, 0.1f, 0.9f);
    glow->depth_test = false;
    glow->time = -delay;
}

// Rounds down, so 0.5 gives 8 and anything from 0 to just below 1/17 gives 0, which makes the
// crystal break without streaks.
int32_t ShatterRadius(float x) {
    return float_to_i32(std::floor(17 * x));
}

}  // namespace

// `w` and `length` are the finished crystal's size and set the glows and their heights; `k` sizes
// only the wind, and `u` scales both the wind and the sparkle. `delay` holds all of it back, for a
// crystal that has yet to land.
void SpawnCrystalDressing(const Vec3& q, float w, float length, double glow_life, float k, float u,
                          double delay) {
    for (int i = 0; i < 2; ++i) {
        const double wind_life = 0.7 + 0.2 * EffectRandomUnit();
        const float s = (0.8f + 0.4f * r()) * k * u;
        // The two passes make a wide and a narrow swirl that share one life and one size, so they
        // read as a single gust.
        for (const float f : {1.0f, 0.0f}) {
            auto swirl = f > 0 ? SpawnWindSwirl(q, 0xC8FFFFFFu, wind_life, 0.4f * s, s, 2)
                               : SpawnWindSwirl(q, 0xC8FFFFFFu, wind_life, 0.2f * s, 0.7f * s, 2);
            if (swirl && delay > 0) swirl->time = -delay;
        }
    }
    DressingGlow(q, 1.2f * w, 0x406464C8u, glow_life, delay);
    for (const uint32_t colour : {0xA0643296u, 0xA03232C8u})
        DressingGlow(q + Vec3{0, r() * length, 0}, 0.8f * w, colour, glow_life, delay);
    const Vec3 at = q + Vec3{0, r() * length, 0};
    const double life = 1.5 + 0.7 * EffectRandomUnit();
    SpawnHealSparkle(at, 0xFF6464C8u, life, (4 + 4 * r()) * u, kPi / 4, delay);
}

namespace efEffect {

// `side` is `direction` turned a quarter turn about the vertical: 0, 0, 1 gives 1, 0, 0. The two
// are at right angles only while the direction has no y part, which is how LaunchIce builds it.
CIce::CIce(const Vec3& position_, const Vec3& direction_, float scale_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, 1),
      position(position_),
      direction(direction_),
      side{direction_.z, direction_.y, -direction_.x},
      scale(scale_) {
    for (const char* name : {"ice_00", "cross_00", "wind_00"}) holder.PreloadTexture(name);
    PlayEffectSE("ef376", 100, 0);
    PlayEffectSE("ef051", 100, 0);
}

bool CIce::Update(double dt) {
    const double t = time;
    if (rows_spawned < kRows) {
        const int64_t n = DueCount(t, dt, 0.01);
        for (int64_t i = 0; i < n && rows_spawned < kRows; ++i) {
            // The counter goes up before it is used, so the first row lies 5 units ahead of
            // `position` and the third 15. The spacing does not depend on `scale`; only the
            // crystals do.
            const float k = static_cast<float>(++rows_spawned);
            for (const float lateral : {0.0f, 1.0f, -1.0f}) {
                const Vec3 q = position + direction * (5 * k) + side * (5 * lateral);
                const float w = 4 * scale * (0.9f + 0.2f * r());
                const float length = 24 * scale;
                const Vec3 up{0, 1, 0};
                IceCrystalSpec spec;
                spec.position = q;
                spec.width = w;
                spec.length = length;
                // What is left of 0.8 s, so rows made later still break with the first one, at the
                // time the closing sounds below play.
                spec.life = 0.8 - t;
                spec.axis = &up;
                spec.shatter_radius = ShatterRadius(scale);
                MakeIceCrystal(spec);
                SpawnCrystalDressing(q, w, length, 0.8 - t, 7, scale, 0);
            }
        }
    }
    // Waits for the last row as well as for the time. Returning false in the same step is what
    // makes the sounds play only once.
    if (rows_spawned == kRows && t >= 0.8) {
        PlayEffectSE("ef095", 100, 0);
        PlayEffectSE("ef376", 100, 0);
        if (scale >= 0.6f) PlayEffectSE("ef806", 100, 0);
        if (scale >= 0.8f) PlayEffectSE("ef803", 100, 0);
        return false;
    }
    return true;
}

}  // namespace efEffect

// Angle 0 points along +z and a quarter turn along +x; the direction has length 1, which the row
// spacing counts on.
std::shared_ptr<efEffect::CIce> LaunchIce(const Vec3& position, float angle, float scale) {
    return NewEffect<efEffect::CIce>(position, Vec3{std::sin(angle), 0, std::cos(angle)}, scale);
}

void SpawnIceCluster(const Vec3& position, float s, int32_t count, int32_t late_sound) {
    struct Spot {
        float x, z, height;
    };
    static constexpr Spot kSpots[] = {{0, 0, 1.3f},      {0.5f, -0.5f, 1}, {-0.5f, 0.5f, 1},
                                      {-0.5f, -0.5f, 1}, {0.5f, 0.5f, 1},  {0, 0.8f, 0.8f},
                                      {0, -0.8f, 0.8f},  {0.8f, 0, 0.8f},  {-0.8f, 0, 0.8f}};
    constexpr int32_t kSpotCount = static_cast<int32_t>(std::size(kSpots));
    const float a = 1.3f * s, u = s / 6;
    // A negative count becomes 0 and one above 9 becomes 9, which keeps the index inside the
    // table. The sounds play even for 0.
    const int32_t n = std::clamp(count, 0, kSpotCount);
    for (int32_t i = 0; i < n; ++i) {
        const Vec3 offset{kSpots[i].x * a, 0, kSpots[i].z * a};
        const Vec3 q = position + offset;
        // All crystals start together but break from the last to the first: the ninth after 0.72
        // s, the middle one after 0.8 s, when the breaking sounds are due.
        const double life = 0.8 - 0.01 * i;
        const float w = (0.9f + 0.2f * r()) * 4 * u;
        const float length = 24 * u * kSpots[i].height;
        Vec3 axis;
        // Crystals lean away from the middle, about 21 degrees at the corners for s = 6. The fixed
        // height of 14 keeps the vector from being zero at the middle spot, where the crystal
        // stands upright.
        platform::d3d::Vec3Normalize(&axis, offset + Vec3{0, 14, 0});
        IceCrystalSpec spec;
        spec.position = q;
        spec.width = w;
        spec.length = length;
        spec.life = life;
        spec.axis = &axis;
        spec.shatter_radius = ShatterRadius(u);
        MakeIceCrystal(spec);
        SpawnCrystalDressing(q, w, length, life, 9, u, 0);
    }
    PlayEffectSE("ef376", 100, 0);
    PlayEffectSE("ef051", 100, 0);
    PlayEffectSE("ef095", 100, 0.8);
    PlayEffectSE("ef376", 100, 0.8);
    if (late_sound >= 1) PlayEffectSE("ef806", 100, 0.8);
}

// The first icicle falls on `position` and is the largest; four smaller ones land around it. Their
// lives step down from 1.6 to 1.2 s, and as each lands at half its life, the later ones in the
// loop hit the ground first, the last after 0.6 s.
void SpawnIcicleFall(const Vec3& position, float s, int32_t, int32_t late_sound) {
    const float u = s / 6;
    for (int i = 0; i < 5; ++i) {
        const double life = 1.6 - 0.1 * i;
        Vec3 ground = position;
        if (i > 0) {
            const float z = (2 * r() - 1) * s;
            float x = (0.7f + 0.5f * r()) * s;
            // Odd ones go to the negative side, which puts two on each side, and none of the four
            // lands closer than 0.7 * s in x.
            if (i % 2 != 0) x = -x;
            ground = position + Vec3{x, 0, z};
        }
        const float h = i == 0 ? 1.4f : 0.8f;
        const float w = (0.9f + 0.2f * r()) * 4 * u * h;
        const float length = 12 * u * h;
        const float drop = i == 0 ? 20.0f : 14 + 4 * r();

        const ModelDesc desc = elements::MakeModelDesc(ground + Vec3{0, drop, 0}, Vec3{0, kTwoPi * r(), 0}, 0,
                                                       0x006464C8u, 0x006464C8u, {0, 0, 2, 3});
        auto model = NewEffect<CEffectModel>(life, desc, 5);
        if (model->model.BuildSphere(5, 2, 0, kPi)) {
            LoadEffectTexture(model->texture, "ice_00");
            CEffectModel* raw = model.get();
            const int32_t radius = ShatterRadius(u);
            model->end_function = [raw, radius] { return IceCrystalShatter(*raw, radius); };
            model->model.SetAlphaGradient(255, 255, EaseLinear);
            const float slide[4] = {0.1f * r(), 0.1f + 0.2f * r(), 2, 3};
            model->SetChannel(CEffectModel::kUv, TweenVec4Lerp, EaseLinear, slide, nullptr);
            const float full[3] = {w, length, w};
            model->SetChannel(CEffectModel::kScale, TweenVec3Lerp, EaseRiseThreeTwentieths, full, nullptr);
            const float land[3] = {ground.x, ground.y, ground.z};
            // The ease ends the fall at half the life; the icicle then stands until its end
            // function breaks it.
            model->SetChannel(CEffectModel::kPosition, TweenVec3Lerp, EaseSquareRiseHalf, land, nullptr);
        } else {
            model->Unregister();
        }
        // The delay of life / 2 matches the landing. Changing the ease of the fall means changing
        // this value too.
        SpawnCrystalDressing(ground, w, length, life, 9, u, life / 2);
    }
    PlayEffectSE("ef376", 100, 0.55);
    PlayEffectSE("ef051", 100, 0.55);
    PlayEffectSE("ef095", 100, 1.1);
    PlayEffectSE("ef376", 100, 1.1);
    if (late_sound >= 1) PlayEffectSE("ef806", 100, 1.1);
}

// Two spheres of slightly different size share one centre and break together after 1 s, when the
// last sound is due. The glows and sparkles wait 0.1 s and live 1.3 s, so they are still there
// when the orb breaks.
void SpawnIceOrb(const Vec3& position, float s) {
    for (int n = 0; n < 2; ++n) {
        const ModelDesc desc = elements::MakeModelDesc(position, Vec3{0, 0, 0}, kTwoPi * r(), 0x006464C8u,
                                                       0x006464C8u, {0, 0, 3, 3});
        auto model = NewEffect<CEffectModel>(1.0, desc, 5);
        if (model->model.BuildSphere(5, 5, 0, kPi)) {
            LoadEffectTexture(model->texture, "ice_00");
            CEffectModel* raw = model.get();
            // For s = 6 the radius is 12; below s = 0.5 it is 0 and no streaks are thrown.
            const int32_t radius = float_to_i32(std::floor(2 * s));
            model->end_function = [raw, radius] { return IceCrystalShatter(*raw, radius); };
            model->model.SetAlphaGradient(255, 255, EaseLinear);
            const float a = (0.9f + 0.2f * r()) * s;
            const float b = (0.9f + 0.2f * r()) * s;
            const float full[3] = {a, b, a};
            model->SetChannel(CEffectModel::kScale, TweenVec3Lerp, EaseRiseThreeTwentieths, full, nullptr);
        } else {
            model->Unregister();
        }
        for (const uint32_t colour : {0xA0643296u, 0xA03232C8u}) {
            const Vec3 d = RandomUnitDirection();  // elevation drawn first
            // The square root pushes the glows towards the rim: a draw of 0.25 already lands half
            // way out.
            const Vec3 at = position + d * (std::sqrt(r()) * s);
            auto glow = AddBillboard("ball_02", 1.3, Desc(at, 0.5f * s, 0.5f * s, colour), 5);
            if (!glow) continue;
            Fade(*glow, 0.1f, 0.9f);
            glow->depth_test = false;
            glow->time = -0.1;
        }
        for (int k = 0; k < 2; ++k) {
            const Vec3 d = RandomUnitDirection();
            const Vec3 at = position + d * (1.5f * std::sqrt(r()) * s);
            SpawnHealSparkle(at, 0xFF6464C8u, 1.3, (0.5f + 0.5f * r()) * s, kPi / 4, 0.1);
        }
    }
    PlayEffectSE("ef051", 100, 0.1);
    PlayEffectSE("ef095", 100, 1.0);
}
