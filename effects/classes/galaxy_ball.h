// The galaxy ball and the energy ball: balls of spinning "galaxy01" discs.
//
// `SpawnGalaxyBall` plays the whole special attack once: particles gather high above
// the ground point, a ground glow grows, an `efEffect::CGalaxyBall` grows its discs and
// crackles there, and at 0.9 of the duration sixteen strikes fall on two rings round
// the point. The violet scheme serves number 424 (3 s), the gold one 647 (2 s).
// `efEffect::CEnergyBall` is the open-ended aura of number 665: particles gather into
// its position and disc sets come and go in the colours of an element until its owner
// ends it (it never ends by itself); it is handed back unregistered. Main thread only.
#pragma once

#include <cstdint>

#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

namespace effect_classes {

void SpawnGalaxyBall(const platform::d3d::Vector3& ground, bool violet, float scale, double duration);

}  // namespace effect_classes

namespace efEffect {

class CGalaxyBall : public CEffect {
public:
    // Waits `delay` seconds.
    CGalaxyBall(double life, const platform::d3d::Vector3& centre, float radius, bool violet, double delay);
    bool Update(double dt) override;

    double life;
    platform::d3d::Vector3 centre;
    float radius;
    float grow_fraction = 0.6f;
    float fade_start = 0.98f;
    bool violet;
};

class CEnergyBall : public CEffect {
public:
    // Unregistered: its owner registers it, moves it and ends it.
    CEnergyBall(const platform::d3d::Vector3& position, float scale, int32_t element);
    void SetPosition(const platform::d3d::Vector3* position) override;
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    float scale;
    int32_t element;
};

}  // namespace efEffect
