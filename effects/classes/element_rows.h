// Element rows, the resonance and two strike flashes.
//
// `SpawnElementRow` bursts an element's routine (fire, wind pillars, a wind burst, a
// thunder cell, a crush cross or ice crystals) at a point and, at levels 2 and 3, in a
// line along the world x axis on both sides, each pair smaller and later than the one
// inside it, spaced by the power but never less than 4; element 5 and types outside
// 1 to 7 make nothing. `efEffect::CResonance` lays a ground ring and a widening cone in
// each of seven colours, one every 0.09 s, and ends with the seventh (a long step makes
// them all at once). `SpawnRingBlink` is three quick white blinks; `SpawnBoltImpact` the
// cylinders, flashes, sparks and lightning of a thunder hit, 0.1 s after its delay.
// Main thread only.
#pragma once

#include <cstdint>

#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CResonance : public CEffect {
public:
    CResonance(const platform::d3d::Vector3& position, float size);
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    float size;
    int32_t colour_index = 0;
};

}  // namespace efEffect

namespace effect_classes {

void SpawnElementRow(const platform::d3d::Vector3& p, int32_t type, float power, int32_t level);
void SpawnRingBlink(const platform::d3d::Vector3& p, float size);
void SpawnBoltImpact(const platform::d3d::Vector3& p, float size, double delay);

}  // namespace effect_classes
