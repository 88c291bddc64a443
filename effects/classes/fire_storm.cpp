/*
 * Runs two staged effects, a storm column and a directed shock, from counters that step with the
 * clock. The storm lays swirls, smoke and bursts side by side over the same updates, and its swirl
 * total also sets how long it lasts. The shock queues its charging cones in the constructor, waits
 * until the release time, and then throws a trail and opening cones until both have reached their
 * numbers. Both keep counting when a piece is refused, so a refusal cannot hold them open.
 */
#include "effects/classes/fire_storm.h"

#include <cmath>

#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/classes/model_pieces.h"
#include "effects/classes/thrust_hits.h"
#include "effects/elements/wind_effects.h"
#include "olib/float_utils.h"

namespace effect_classes {

namespace fire_storm_local {

// The `sparks` entry carries no alpha, unlike the others; the burst flash puts a random one on
// each spark.
struct StormColours {
    uint32_t wave_a, wave_b, swirl_short, swirl_middle, swirl_long, smoke, flash, sparks;
};
// Entry 1 is the blue set. The storm turns its flag into 0 or 1 before using it as an index.
constexpr StormColours kStorm[2] = {
    {0xC8C86432u, 0xC8C83232u, 0x46C86432u, 0x55C85032u, 0x64C83232u, 0x64C85032u, 0x64C86432u, 0xC86432u},
    {0xC86464C8u, 0xC83232C8u, 0x466464C8u, 0x555FBEFFu, 0x643232C8u, 0x645FBEFFu, 0x646464C8u, 0x6464C8u},
};

constexpr uint32_t kTrail[12] = {0x64FFFFFFu, 0x6464FA14u, 0x6432C832u, 0x646464C8u,
                                 0x643232C8u, 0x64643296u, 0x64969632u, 0x64C86432u,
                                 0x64C85032u, 0x64C83232u, 0x64C86496u, 0x64FFFFFFu};

// The god power's shock cone: wide top ring trailing behind P (a negative height),
// turned onto D. Null when its grid could not be built.
std::shared_ptr<CEffectModel> ShockCone(double life, const Vec3& at, const Vec3& scale, const Vec3& d) {
    CylinderCard card;
    card.life = life;
    card.position = at;
    card.scale = scale;
    card.uv[2] = 3;
    card.slices = 32;
    card.top_radius = 1.2f;
    card.bottom_radius = 0.6f;
    auto cone = NewCylinderModel(card);
    if (!cone) return nullptr;
    ModelFade(*cone, 0.1f, 0.7f);
    SetModelStartAlphas(*cone, 0, 150);
    AlignModel(*cone, d);
    return cone;
}

void MoveModel(CEffectModel& model, const Vec3& to, EaseFn ease) {
    const float target[3] = {to.x, to.y, to.z};
    model.SetChannel(CEffectModel::kPosition, TweenVec3Lerp, ease, target, nullptr);
}

}  // namespace fire_storm_local

namespace fs = fire_storm_local;

// A power of 7 gives size 1, and with it a burst radius of 6, a column 12 high and 36 swirls.
std::shared_ptr<CEffect> SpawnFireStormFromRequest(const EffectRequest& request) {
    return NewEffect<efEffect::CFireStorm>(request.position, uint8_t{0}, request.power / 7);
}

void SpawnSmokeColumnPuff(const Vec3& q, uint32_t c, double life, float size, float rise, float stretch,
                          double delay) {
    const float w = (U(0, 1) * 0.2f + 0.4f) * size;
    auto puff = spawn::AddBillboard("smoke_00", life, spawn::Desc(q, w, w, c), 5);
    if (!puff) return;
    spawn::PositionTo(*puff, q + Vec3{0, rise, 0}, EaseLinear);
    spawn::SizeTo(*puff, 2.4f * w, 2.4f * w * stretch, EaseLinear);
    spawn::Fade(*puff, 0.2f, 0.6f);
    Delay(*puff, delay);
}

void SpawnFireBurstFlash(const Vec3& q, bool blue, float b, float k, double life) {
    const fs::StormColours& c = fs::kStorm[blue ? 1 : 0];
    // The flash starts 2b wide with no height and ends k high with no width, so it shoots up into
    // a thin spike. The pivot is moved along the height for this growth.
    BillboardDesc desc = spawn::Desc(q, 2 * b, 0, c.flash);
    desc.pivot[1] = 1;
    if (auto flash = spawn::AddBillboard("ball_05", life, desc, 5)) {
        spawn::SizeTo(*flash, 0, k, EaseRoot4);
        spawn::Fade(*flash, 0, 0.7f);
    }
    // Sparks are scaled so that k = 18 gives a factor of 1, but their pull of -30 stays fixed. At
    // that factor the shared lift of 20 to 40 alone would carry a spark about 6.7 to 26.7 high.
    const float k1 = k / 18;
    for (int i = 0; i < 8; ++i) {
        const float w = (U(0, 1) * 0.4f + 0.1f) * b;
        const uint32_t alpha = 140 + xorshift128_next() % 115;
        const double spark_life = R01() * 0.4 + 0.8;
        auto spark =
            spawn::AddBillboard("ball_02", spark_life, spawn::Desc(q, w, w, WithAlpha(c.sparks, alpha)), 5);
        // Each draw has its own statement, because C++ leaves the order of evaluation of function
        // arguments open. They also come before the null check, so a refused spark uses up as many
        // random numbers as an accepted one.
        const float e = U(0, kTwoPi);
        const float a = U(0, kTwoPi);
        const Vec3 v = DirectionFromAngles(a, e);
        const float m = 5 - 4 * U(0, 1);
        const float g = (U(0, 1) + 1) * k1;
        const float lift = (U(0, 1) * 20 + 20) * k1;
        if (!spark) continue;
        spawn::Ballistic(*spark, {m * v.x * g, lift + m * v.y, m * v.z * g}, {0, -30, 0}, EaseLinear);
        spawn::Fade(*spark, 0, 0.7f);
    }
}

}  // namespace effect_classes

namespace efEffect {

namespace ec = effect_classes;
namespace fs = effect_classes::fire_storm_local;
using ec::Vec3;

CFireStorm::CFireStorm(const Vec3& p, uint8_t blue_, float s)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      position(p),
      size(s),
      burst_radius(6 * s),
      column_height(12 * s),
      swirl_total(float_to_i32(12.0f * s * 3.0f)),
      blue(blue_ != 0 ? 1 : 0) {}

bool CFireStorm::Update(double dt) {
    const fs::StormColours& c = fs::kStorm[blue];
    const float s = size, r = burst_radius, h = column_height;
    // The waves and sounds wait for the first update and are made once; the second and third wave
    // start 0.1 and 0.2 s late.
    if (!started) {
        started = true;
        for (int i = 0; i < 3; ++i)
            if (auto wave = SpawnWaveCylinder(position, c.wave_a, c.wave_b, 15 * s, 1.0f, 0.4))
                wave->time = -0.1 * i;
        ec::PlayEach({"ef077", "ef933", "ef803", "ef063", "ef064", "ef072"});
    }
    const int64_t ticks = ec::Ticks(time, dt, 0.02);
    // Five swirls go out per 0.02 s, so 36 of them need 8 ticks. With a total of 0 the loop is not
    // entered, and the division by it below is never reached.
    for (int64_t i = 0; i < 5 * ticks && swirls_made != swirl_total; ++i) {
        const float f = static_cast<float>(swirls_made) / static_cast<float>(swirl_total);
        const float w = 3 * s * (ec::U(0, 1) * 0.2f + 0.9f);
        const float l = ec::U(0, 1) * 0.2f + 0.7f;
        const Vec3 centre = position + Vec3{0, f * h, 0};
        // Height and angle both follow the share already made, so the swirls climb the column in
        // two full turns.
        const float yaw = 4 * ec::kPi * f;
        // Three rings share one place and differ in colour and life, so the column changes tint as
        // the shorter ones run out.
        SpawnWindRing(centre, c.swirl_short, w, 2 * w, 0.3f * s, yaw, 5, 0.33 * l);
        SpawnWindRing(centre, c.swirl_middle, w, 2 * w, 0.3f * s, yaw, 5, 0.66 * l);
        SpawnWindRing(centre, c.swirl_long, w, 2 * w, 0.3f * s, yaw, 5, l);
        ++swirls_made;
    }
    // Smoke has no total of its own and keeps coming until the storm ends. The stretch of 4 draws
    // each puff out into a tall streak.
    for (int64_t i = 0; i < 3 * ticks; ++i) {
        const float q = (ec::U(0, 1) * 0.1f + 0.4f) * r;
        const float theta = ec::U(0, ec::kTwoPi);
        const float rho = q * (0.5f + 0.5f * ec::U(0, 1));
        ec::SpawnSmokeColumnPuff(position + Vec3{rho * std::cos(theta), 0, rho * std::sin(theta)}, c.smoke,
                                 0.4, q / 3, h, 4);
    }
    for (int64_t i = 0, n = ec::Ticks(time, dt, 0.1); i < n && bursts_made < 6; ++i) {
        const float b = (ec::U(0, 1) * 0.2f + 0.2f) * 2 * r;
        const float k = (ec::U(0, 1) * 0.4f + 0.4f) * 2 * r;
        const float theta = ec::U(0, ec::kTwoPi);
        const float rho = r * (1 + 0.4f * ec::U(0, 1));
        ec::SpawnFireBurstFlash(position + Vec3{rho * std::cos(theta), 0, rho * std::sin(theta)}, blue != 0,
                                b, k, 1.0);
        ++bursts_made;
    }
    // The time for the swirls plus 0.4 s: 36 swirls give 0.144 + 0.4 = 0.544 s. At one burst per
    // 0.1 s, such a storm ends before the limit of six bursts.
    return time < static_cast<double>(swirl_total) * 0.02 / 5 + 0.4;
}

// The charging cones are all built here and held back by their clocks. With n = 3 they start at 0,
// 0.15 and 0.3 s, and the release comes at 0.45 s. The direction is normalised first because every
// cone is turned and moved along it.
CGodPower::CGodPower(const Vec3& p, const Vec3& d, int32_t n, float s)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      release_time(0.15 * n),
      position(p),
      size(s) {
    platform::d3d::Vec3Normalize(&direction, d);
    for (int32_t i = 0; i < n; ++i) {
        auto cone = fs::ShockCone(0.3, position, {3.6f * s, -2, 3.6f * s}, direction);
        if (cone) {
            // While it moves forward the cone narrows from 3.6s to 0.6s and lengthens from 2 to 8,
            // as if drawn to a point. The cones after the release do the reverse.
            fs::MoveModel(*cone, position + direction * (0.6f * s), EaseSqrt);
            ec::ModelScaleTo(*cone, {0.6f * s, -8, 0.6f * s}, EaseSqrt);
            cone->time = -0.15 * i;
        }
        ec::PlayEach({"ef109", "ef70z"}, 0.15 * i);
    }
}

bool CGodPower::Update(double dt) {
    if (time < release_time) return true;
    const float s = size;
    if (ec::Passes(time, dt, release_time)) {
        ec::SpawnRadialSparks(position, 0, s);
        NewEffect<CHitThrust2>(position, direction, uint8_t{1}, 0.5f * s);
        ec::PlayEach({"ef044", "ef048", "ef082", "ef703", "ef931", "ef933"});
    }
    // One ball per 0.02 s makes 24 in about half a second, passing twice through the twelve trail
    // colours.
    for (int64_t i = 0, n = ec::Ticks(time, dt, 0.02); i < n && trail_count < 24; ++i) {
        auto ball =
            spawn::AddBillboard("ball_02", 0.4, spawn::Desc(position, s, s, fs::kTrail[trail_count % 12]), 5);
        if (ball) {
            spawn::PositionTo(*ball, position + direction * (5 * s), EaseLinear);
            spawn::Fade(*ball, 0.1f, 0.7f);
            ball->depth_test = false;
        }
        ++trail_count;
    }
    for (int64_t i = 0, n = ec::Ticks(time, dt, 0.1); i < n && ring_count < 3; ++i) {
        const float q = 0.8f * s;
        // Cones start a little ahead and move back onto the point as they open. For a direction
        // straight up they start on the point itself and only change shape.
        const Vec3 start = direction.y == 1 ? position : position + direction * q;
        if (auto cone = fs::ShockCone(0.4, start, {q, -8, q}, direction)) {
            fs::MoveModel(*cone, position, EaseSquare);
            ec::ModelScaleTo(*cone, {4.8f * s, -2, 4.8f * s}, EaseSquare);
        }
        ++ring_count;
    }
    // Trail and cones run at different rates, so the effect waits for both. The cones are done
    // after about 0.3 s, and the trail usually decides the end.
    return !(trail_count >= 24 && ring_count >= 3);
}

}  // namespace efEffect
