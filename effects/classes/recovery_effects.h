// Status recovery and area healing.
//
// `efEffect::CCureBadStatus` sends up a short fountain of spinning crosses and glowing
// balls that leave after-images: from a ball around the point (spread 1 or less) or,
// three times as dense, from a disc of that radius; for 7/17 s. `efEffect::CRevival`
// brings two scrolling light pillars down, rains twinkling crosses, bursts into
// sparkles at 1.2 s and ends with its tenth pair of wind swirls. `SpawnFallingStreaks`
// lets bluish streaks fall around a unit before a cure fountain.
//
// `efEffect::CAreaHealing` lets crosses rise all over a disc, then a central sparkle
// and six pairs of ring sparkles. The healing recipes pick the healing of a number;
// the plain ones build `efEffect::CHealing`. Main thread only.
#pragma once

#include <cstdint>

#include "effects/runtime/effect.h"
#include "effects/runtime/effect_resources.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CCureBadStatus : public CEffect {
public:
    CCureBadStatus(const platform::d3d::Vector3& position, uint32_t colour, float spread, float scale);
    ~CCureBadStatus() override;
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    float scale;
    float unit;
    float spread;
    uint32_t colour;
    bool tinted;
    EffectResourceCache holder;

private:
    void Burst();
};

class CRevival : public CEffect {
public:
    // At most this many sparkle pairs (the count comes from a request's value).
    static constexpr int32_t kMaxSparkles = 64;
    CRevival(const platform::d3d::Vector3& position, int32_t sparkle_count, float glow_size, bool white,
             float scale);
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    float scale;
    int32_t pairs = 0;
    int32_t sparkle_count;
    float glow_size;
    bool white;

private:
    void Cross();
    void Burst();
};

class CAreaHealing : public CEffect {
public:
    CAreaHealing(const platform::d3d::Vector3& position, float radius, float height, float size_factor,
                 float sparkle_size);
    ~CAreaHealing() override;
    void SetPosition(const platform::d3d::Vector3* at) override;
    // Scales the twinkle of later crosses; 0 does not end the effect.
    void SetAlpha(int32_t value) override;
    bool Update(double dt) override;

    EffectResourceCache holder;
    platform::d3d::Vector3 position;
    float radius;
    float height;
    float size;
    uint32_t rgb = 0x6464C8u;
    int32_t alpha = 200;
    double sparkle_clock = 0;
    int32_t sparkle_count = 6;
    int32_t sparkles_done = 0;
    float sparkle_size;
};

}  // namespace efEffect

namespace effect_classes {

// The two light pillars of a revival or a fortune: hung from `top`, each stretches by
// `stretch` as it fades, their textures scrolling opposite ways; with `end` the colour
// also runs to it over the pillars' life.
void SpawnScrollingPillars(const platform::d3d::Vector3& top, float size, double life, uint32_t colour,
                           float stretch, const float* end);
void SpawnFallingStreaks(const platform::d3d::Vector3& position, float size);
void SpawnHealingBlue(const platform::d3d::Vector3& position, float radius, float height);
void SpawnHealingViolet(const platform::d3d::Vector3& position, float radius, float height);
void SpawnAreaHealing(const platform::d3d::Vector3& position, float radius, float height);
void SpawnHealingRain(const platform::d3d::Vector3& position, float radius, float height);

}  // namespace effect_classes
