// Streak and explosion emitters.
//
// `efEffect::CConcentrate` sends thin glowing streaks out from a point every interval
// for its duration (charging and casting). `efEffect::CExplode` fills a disc, a sphere
// or a widening ring with billowing explosion puffs; it keeps going until it has made
// at least one puff and its duration has passed. Both draw nothing themselves: their
// pieces are billboards in the batcher. Both belong to the effect list from
// construction on; make them with `NewEffect`. Main thread only.
#pragma once

#include <cfloat>
#include <cstdint>
#include <memory>

#include "effects/runtime/effect.h"
#include "effects/runtime/effect_resources.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CConcentrate : public CEffect {
public:
    CConcentrate(const platform::d3d::Vector3& position, uint32_t colour, int32_t layer, double duration,
                 double interval, float height, float width);
    bool Update(double dt) override;

    EffectResourceCache holder;
    double duration;
    double interval;  // 0: no streaks
    platform::d3d::Vector3 position;
    float height;
    float width;
    uint32_t colour;
    int32_t layer;
};

class CExplode : public CEffect {
public:
    // An end radius of FLT_MAX fills a disc (or sphere) of the start radius.
    static constexpr float kNoRing = FLT_MAX;

    CExplode(const platform::d3d::Vector3& position, float end_radius, bool spherical, uint32_t colour,
             int32_t puff_mask, bool depth_test, double duration, float puff_size, float start_radius);
    bool Update(double dt) override;
    void EmitPuff(const platform::d3d::Vector3& at);

    EffectResourceCache holder;
    double duration;
    platform::d3d::Vector3 position;
    float puff_size;
    float start_radius;
    float end_radius;
    bool spherical;
    uint32_t colour;
    uint32_t puff_mask;
    uint32_t puff_count = 0;
    double interval;
    bool depth_test;
};

}  // namespace efEffect

// The explosion sounds, then a flat ring of puffs growing to `size` in the recipe's colour.
std::shared_ptr<efEffect::CExplode> SpawnExplosion(const platform::d3d::Vector3& position, float size);
std::shared_ptr<efEffect::CExplode> SpawnRedExplosion(const platform::d3d::Vector3& position, float size);
std::shared_ptr<efEffect::CExplode> SpawnPurpleExplosion(const platform::d3d::Vector3& position, float size);
