// The byako beam: a glowing strip shot from a start point to an end point in a set
// flight time.
//
// `efEffect::CByako` drives the head of a beam (an effect of its own that ends by
// itself) on a straight line, adds a strip point every update and drops at most one
// spark per update, every 1/45 s; it ends in the update its head arrives, after which
// the strip and the head fade out over 0.3 s. A flight time of 0 or less arrives in
// the first update. The colours follow an element index (1, 4, 5, 7; anything else
// green). `SpawnByakoStrike` fires two overlapping beams with sparks and flashes at the
// caster and schedules `SpawnByakoImpact` at the target for their arrival. Main thread
// only.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/runtime/beam.h"
#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CByako : public CEffect {
public:
    CByako(const platform::d3d::Vector3& from, const platform::d3d::Vector3& to, double flight_time,
           float size, int32_t kind);
    bool Update(double dt) override;

    bool arrived = false;
    double hold_time = 0.3;
    double flight_time;
    platform::d3d::Vector3 head;
    platform::d3d::Vector3 start_point, end_point;
    float size;
    int32_t kind;
    std::weak_ptr<CEffectBeam> beam;  // the beam is its own effect
    bool beam_made = false;
};

}  // namespace efEffect

namespace effect_classes {

void SpawnByakoStrike(const platform::d3d::Vector3& p, const platform::d3d::Vector3& t, float power,
                      int32_t element, double flight_time);
void SpawnByakoImpact(const platform::d3d::Vector3& t, int32_t element, float power, double delay);

}  // namespace effect_classes
