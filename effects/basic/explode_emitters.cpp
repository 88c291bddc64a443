/*
 * Turns elapsed time into batches of billboard pieces. Each Update asks DueCount how many
 * intervals fell due in the step, makes that many batches with random size, angle, life and alpha,
 * and returns false to end. CExplode chooses the places and leaves the puffs to EmitPuff, which
 * also counts them for the end test. The Spawn functions share one helper that plays the sounds
 * and derives duration and puff size from the explosion's size.
 */
#include "effects/basic/explode_emitters.h"

#include <algorithm>
#include <cmath>

#include "effects/basic/spawn_pieces.h"
#include "effects/runtime/effect_random.h"
#include "effects/runtime/effect_sound.h"
#include "olib/xorshift.h"

using namespace spawn;

namespace efEffect {

namespace {}  // namespace

CConcentrate::CConcentrate(const Vec3& position_, uint32_t colour_, int32_t layer_, double duration_,
                           double interval_, float height_, float width_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, 1),
      duration(duration_),
      interval(interval_),
      position(position_),
      height(height_),
      width(width_),
      colour(colour_),
      layer(layer_) {
    holder.PreloadTexture("ball_03");
    holder.PreloadTexture("ball_05");
}

bool CConcentrate::Update(double dt) {
    const int64_t n = DueCount(time, dt, interval);
    for (int64_t i = 0; i < n; ++i) {
        const double life = 0.5 + 0.4 * EffectRandomFloat();
        const float theta = (2.0f * ::platform::d3d::kPi) * EffectRandomFloat();
        // Scales the colour's own alpha by 200 to 254 parts of 255: an alpha of 128 gives 100 to
        // 127.
        const uint32_t alpha = (colour >> 24) * (200 + xorshift128_next() % 55) / 255;
        const float w = 1.1f + 0.7f * EffectRandomFloat();
        const float q = (0.5f + 0.5f * EffectRandomFloat()) * width;
        BillboardDesc d = Desc(position, EffectRandomFloat() * q, 0, WithAlpha(colour, alpha));
        d.pivot[1] = w;
        d.rotation = theta;
        const char* texture = (xorshift128_next() & 1) ? "ball_05" : "ball_03";
        auto piece = AddBillboard(texture, life, d, layer);
        // Drawn before the null test, so a piece that could not be made uses up as many random
        // numbers as one that was.
        const float length = (0.5f + 0.5f * EffectRandomFloat()) * height;
        if (!piece) continue;
        SizeTo(*piece, q, length, EaseSqrt);
        Fade(*piece, 0.0f, 0.6f);
        piece->depth_test = false;
    }
    return time < duration;
}

// The mask is taken as bits, so -1 sets all 32 of them. A sphere emits twice as often as a ring or
// disc.
CExplode::CExplode(const Vec3& position_, float end_radius_, bool spherical_, uint32_t colour_,
                   int32_t puff_mask_, bool depth_test_, double duration_, float puff_size_,
                   float start_radius_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, 1),
      duration(duration_),
      position(position_),
      puff_size(puff_size_),
      start_radius(start_radius_),
      end_radius(end_radius_),
      spherical(spherical_),
      colour(colour_),
      puff_mask(static_cast<uint32_t>(puff_mask_)),
      interval(spherical_ ? 0.05 : 0.1),
      depth_test(depth_test_) {
    holder.PreloadTexture("explo_00");
}

void CExplode::EmitPuff(const Vec3& at) {
    const uint32_t alpha = (colour >> 24) * (100 + xorshift128_next() % 100) / 255;
    const float rho = (2.0f * ::platform::d3d::kPi) * EffectRandomFloat();
    const double life = 0.6 + 0.3 * EffectRandomFloat();
    BillboardDesc d = Desc(at, 0, 0, WithAlpha(colour, alpha));
    d.rotation = rho;
    auto piece = AddBillboard("explo_00", life, d, 5);
    const float rise = 0.4f * EffectRandomFloat() * puff_size;
    const float m = (0.7f + 0.7f * EffectRandomFloat()) * puff_size;
    // Counted even when no piece was made, so failing pieces cannot keep the emitter alive past
    // its duration.
    ++puff_count;
    if (!piece) return;
    Drift(*piece, Vec3{0, rise, 0});
    SizeTo(*piece, m, m, EaseRoot4);
    Fade(*piece, 0.0f, 0.6f);
    piece->current.colour &= 0x00FFFFFFu;
    piece->group_mask = InterfaceEffectFlag ? kGroupInterface : puff_mask;
    piece->layer_mask = puff_mask;
    piece->depth_test = depth_test;
}

bool CExplode::Update(double dt) {
    // Ends before the ring's progress would divide by a zero duration.
    if (duration == 0) return false;
    const int64_t n = DueCount(time, dt, interval);
    auto direction = [&] {
        if (spherical) return RandomUnitDirection();
        const float theta = (2.0f * ::platform::d3d::kPi) * EffectRandomFloat();
        return Vec3{std::cos(theta), 0, std::sin(theta)};
    };
    if (end_radius == kNoRing) {
        for (int64_t i = 0; i < 4 * n; ++i) {
            // The square root spreads puffs evenly over a disc's area: a draw of 0.25 lands at
            // half the radius, which encloses a quarter of the disc.
            const float d = std::sqrt(EffectRandomFloat()) * start_radius;
            EmitPuff(position + direction() * d);
        }
    } else {
        for (int64_t k = 0; k < n; ++k) {
            // Each due interval gets its own progress, so a long frame still leaves separate
            // rings. With time 0.25, dt 0.2, interval 0.1 and duration 0.8, two intervals give
            // 0.0625 and 0.1875; growing from 0 to 4, the rings are 0.25 and 0.75 wide in radius.
            const auto progress =
                static_cast<float>((time - dt + static_cast<double>(k) * interval) / duration);
            const float ring = start_radius + (end_radius - start_radius) * progress;
            for (int i = 0; i < 4; ++i) {
                const Vec3 dir = direction();
                const float m = 1.2f - 0.4f * EffectRandomFloat();
                EmitPuff(position + dir * (ring * m));
            }
        }
    }
    if (puff_count == 0) return true;
    return time < duration;
}

}  // namespace efEffect

namespace {

std::shared_ptr<efEffect::CExplode> Explosion(const Vec3& position, float size, uint32_t colour) {
    PlayEffectSE("ef060", 100, 0);
    PlayEffectSE("ef061", 100, 0);
    // Size 5 gives duration 0.5 and puff size 3, size 10 gives 0.8 and 5. A size of 0.5 lasts
    // 0.05, less than the 0.1 interval, which is where the puff count in Update matters.
    return NewEffect<efEffect::CExplode>(position, size, false, colour, -1, false, std::min(0.8, 0.1 * size),
                                         std::max(3.0f, 0.5f * size), 0.0f);
}

}  // namespace

std::shared_ptr<efEffect::CExplode> SpawnExplosion(const Vec3& position, float size) {
    return Explosion(position, size, 0xFF969632);
}
std::shared_ptr<efEffect::CExplode> SpawnRedExplosion(const Vec3& position, float size) {
    return Explosion(position, size, 0xFFC85032);
}
std::shared_ptr<efEffect::CExplode> SpawnPurpleExplosion(const Vec3& position, float size) {
    return Explosion(position, size, 0xFF643296);
}
