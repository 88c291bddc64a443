// The fire storm and the god power: two great columns.
//
// `efEffect::CFireStorm` opens with three wave cylinders, then climbs a helix of wind
// swirls up its column (⌊36 s⌋ of them, five per 0.02 s), pours smoke round its foot
// and flares six bursts with sparks; it ends 0.4 s after its last swirl, at 0.4 s when
// it has none. `efEffect::CGodPower` gathers one shock cone per charge (0.15 s each),
// then at the release throws radial sparks and a thrust hit and trails coloured balls
// and three shock cones along its direction. Main thread only.
#pragma once

#include <cstdint>

#include "effects/basic/effect_request.h"
#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CFireStorm : public CEffect {
public:
    CFireStorm(const platform::d3d::Vector3& position, uint8_t blue, float size);
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    float size;
    float burst_radius;
    float column_height;
    int32_t swirls_made = 0;
    int32_t swirl_total;  // ⌊36 s⌋; 0 for a NaN size
    int32_t bursts_made = 0;
    uint8_t blue;
    bool started = false;
};

class CGodPower : public CEffect {
public:
    CGodPower(const platform::d3d::Vector3& position, const platform::d3d::Vector3& direction,
              int32_t charges, float size);
    bool Update(double dt) override;

    double release_time;
    platform::d3d::Vector3 position;
    platform::d3d::Vector3 direction;
    float size;
    int32_t trail_count = 0;
    int32_t ring_count = 0;
};

}  // namespace efEffect

namespace effect_classes {

// A fire storm of a seventh of the request's power, orange.
std::shared_ptr<CEffect> SpawnFireStormFromRequest(const EffectRequest& request);
// One smoke puff rising by `rise` and stretching up by `stretch` over its life.
void SpawnSmokeColumnPuff(const platform::d3d::Vector3& point, uint32_t colour, double life, float size,
                          float rise, float stretch, double delay = 0);
// A flame shooting up to the spread with eight sparks.
void SpawnFireBurstFlash(const platform::d3d::Vector3& point, bool blue, float size, float spread,
                         double flash_life);

}  // namespace effect_classes
