// Fireball shots, and the heart pop, small blue bursts and blue rotate hit of the same
// block of effect numbers.
//
// `SpawnElementFireball` throws a shot from the caster to the target in the flight
// time, in the colours of an element (1 red, 4 yellow, 5 purple, 7 blue, any other
// white): a shine flash and a burst of smoke thrown towards the target at the caster,
// an `efEffect::CFireball` that flies the whole way with an after-image trail shedding
// smoke every 0.025 s, and, timed to its arrival, five fires in a row along the world
// z axis through the target (the middle one first and alone with embers). A caster on
// its target throws along +z. The ball ends at its flight time (at its first update
// for a flight time of 0). Recipes keep nothing. Main thread only.
#pragma once

#include <cstdint>

#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CFireball : public CEffect {
public:
    // Lays the trail and plays the launch sounds.
    CFireball(const platform::d3d::Vector3& start, const platform::d3d::Vector3& end, uint32_t colour,
              double flight, float size);
    bool Update(double dt) override;

    double flight;
    platform::d3d::Vector3 start;
    platform::d3d::Vector3 end;
    float size;
    uint32_t colour;
};

}  // namespace efEffect

namespace effect_classes {

// The five colours of an element's shot (the shine colours are RGB with alpha 0).
struct FireballColours {
    uint32_t shine, shine_end, fire, ember, shot;
};
FireballColours FireballColoursOf(int32_t element);

void SpawnElementFireball(const platform::d3d::Vector3& p, const platform::d3d::Vector3& target, float power,
                          int32_t element, double flight);
void SpawnHeartPop(const platform::d3d::Vector3& p, float size);
void SpawnSmallBlueBurst(const platform::d3d::Vector3& p, float size);
void SpawnBlueRotateHit(const platform::d3d::Vector3& p, float size);

}  // namespace effect_classes
