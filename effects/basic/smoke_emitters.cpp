/*
 * Each emitter's update asks `DueCount` how many puffs fall into the frame, rolls random values
 * for each one and passes it on as a billboard or a small cloud. `CSmoke` also derives ring size,
 * speed and pull from its progress, so puffs of one frame share these. The spawn functions at the
 * end build a `CSmoke` and move its `time` forward, which skips the early part of the ring's
 * growth.
 */
#include "effects/basic/smoke_emitters.h"

#include <algorithm>
#include <cmath>

#include "effects/basic/spawn_pieces.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/runtime/effect_random.h"
#include "olib/xorshift.h"

using namespace spawn;

namespace efEffect {

namespace {

// Serves as both the end of emission and the divisor of the ring's progress, so the ring reaches
// its end size just as emission stops.
constexpr double kSmokeEmitTime = 0.6;

}  // namespace

CSmoke::CSmoke(const Vec3& position_, float end_size_, uint32_t colour_, const Vec3* drift_, double interval_,
               float spread_, float start_size_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, 1),
      position(position_),
      spread(spread_),
      interval(interval_),
      start_size(start_size_),
      end_size(end_size_),
      colour(colour_),
      base_alpha(colour_ >> 24),
      has_drift(drift_ != nullptr) {
    holder.PreloadTexture("smoke");
    if (drift_) drift = *drift_;
}

bool CSmoke::Update(double dt) {
    const int64_t n = DueCount(time, dt, interval);
    if (n <= 0) return time < kSmokeEmitTime;
    // The clamp keeps h at 1 or below when a frame runs past the end; otherwise the square root
    // below would get a negative number. At 0.3 s h is 0.5, the ring is halfway to its end size
    // and speed is about 0.91 of the end size.
    const float h = static_cast<float>(std::min(time, kSmokeEmitTime) / kSmokeEmitTime);
    const float ring = start_size + (end_size - start_size) * h;
    const float speed = (0.3f + 0.7f * std::sqrt(1.0f - h * h)) * end_size;
    const float q = 0.25f * end_size;
    // Used with a minus sign in x and z, this pulls puffs back towards the centre, while `lift`
    // accelerates them upwards. Both grow from 0 to a quarter of the end size.
    const float rise = q * std::pow(h, 1.5f);
    const float lift = q * h * h * h * h;
    float rgba[4];
    ToFloats(colour, rgba);
    for (int64_t i = 0; i < n; ++i) {
        const float theta = (2.0f * ::platform::d3d::kPi) * EffectRandomFloat();
        const float c = std::cos(theta), s = std::sin(theta);
        Vec3 v{c * speed, 0, s * speed};
        if (has_drift) v = v + drift;
        const Vec3 a{-c * rise, lift, -s * rise};
        // Two draws in this order (operands of one expression would be unsequenced).
        const float spread_draw = 0.6f + 0.4f * EffectRandomFloat();
        const float scale_draw = 0.2f + 0.1f * EffectRandomFloat();
        const float p = (1.2f * end_size + 0.25f * ring) * spread_draw * spread * scale_draw;
        // Capped because the random factor can exceed 1: a base alpha of 240 times 1.2 would be
        // 288, too large for a byte.
        const uint32_t alpha = std::min<uint32_t>(
            255, static_cast<uint32_t>(static_cast<float>(base_alpha) * (0.8f + 0.4f * EffectRandomFloat())));
        const double life = 0.7 + 0.2 * EffectRandomFloat();
        auto piece = AddBillboard(
            "smoke", life, Desc(position + Vec3{c * ring, 0, s * ring}, p, p, WithAlpha(colour, alpha)), 2);
        // Drawn before the null check, so a puff uses the same number of random draws whether or
        // not the batcher took it.
        const float k = 0.5f + 0.3f * EffectRandomFloat();
        if (!piece) continue;
        Ballistic(*piece, v, a, EaseLinear);
        SizeTo(*piece, 2 * p, 2 * p, EaseLinear);
        Fade(*piece, 0.15f, 0.7f);
        const float darker[4] = {rgba[0] * k, rgba[1] * k, rgba[2] * k, rgba[3]};
        ColourTo(*piece, darker, EaseSquare);
    }
    return time < kSmokeEmitTime;
}

CSmokeBall::CSmokeBall(const Vec3& centre_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, 1), centre(centre_) {
    holder.PreloadTexture("smoke_00");
}

bool CSmokeBall::Update(double dt) {
    // Interval and lifetime both divide by `speed`, which must therefore stay above 0. The total
    // stays near 50 clouds: at speed 2 they come every 0.01 s for 0.5 s.
    const int64_t n = DueCount(time, dt, 0.02 / speed);
    for (int64_t i = 0; i < n; ++i) {
        const Vec3 d = RandomUnitDirection();
        const float k = 4.0f - 3.0f * EffectRandomFloat();
        const Vec3 offset = d * k;
        const float m = 1.5f + 1.5f * EffectRandomFloat();
        const uint32_t alpha = 70 + xorshift128_next() % 70;
        const Vec3 drift{-0.5f * offset.x, 3.0f + 2.0f * EffectRandomFloat(), -0.5f * offset.z};
        const uint32_t colour = WithAlpha(next_light ? light_colour : dark_colour, alpha);
        SpawnSmokeCloud(centre + offset, colour, m, &drift, 0, speed);
        next_light = !next_light;
    }
    return time < 1.0 / speed;
}

}  // namespace efEffect

std::shared_ptr<efEffect::CSmoke> SpawnSmokeBurst(const Vec3& position, uint32_t colour, float end_size) {
    auto smoke = NewEffect<efEffect::CSmoke>(position, end_size, colour, nullptr, 0.012, 1.0f, 0.0f);
    // Starts the ring a third of the way out and leaves 0.4 s of emission. The skipped puffs are
    // not made up, since `DueCount` looks back only by one frame's dt.
    smoke->time = 0.2;
    return smoke;
}

bool SpawnSmokeBurstDrift(const Vec3& position, uint32_t colour, float size, const Vec3* drift,
                          double start_time) {
    auto smoke = NewEffect<efEffect::CSmoke>(position + Vec3{0, 0.25f * size, 0}, size, colour, drift, 0.015,
                                             1.0f, 0.0f);
    smoke->time = start_time;
    return true;
}

void SpawnGreySmokeRing(const Vec3& position, float size) {
    SpawnSmokeBurstDrift(position, 0xA0F0F0F0, size, nullptr, 0.4);
}

void SpawnGreySmokePuff(const Vec3& position, float size) {
    SpawnSmokePuffPair(position, 0xA0F0F0F0, size, nullptr, 0);
}
