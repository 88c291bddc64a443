// The piercing thrust of Azusa's seventh skill.
//
// `SpawnAzusaSkill7` opens rings facing along the thrust, raises 256 red glows along
// its line (and, with smoke, 32 fire puffs) and makes `efEffect::CAzusaSkill7`, which
// stretches a cone of light to twice the thrust length and for 0.2 s shoots streaks
// forward from a ring round the start and marches widening rings along the line. Main
// thread only.
#pragma once

#include <cstdint>

#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CAzusaSkill7 : public CEffect {
public:
    CAzusaSkill7(const platform::d3d::Vector3& position, const platform::d3d::Vector3& direction,
                 float length);
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    platform::d3d::Vector3 direction;
    float length;
    int32_t rings = 0;
    platform::d3d::Matrix turn;  // (0, 1, 0) onto the direction
};

}  // namespace efEffect

namespace effect_classes {

// Power 0 counts as 6; `angle` turns the thrust from +z towards +x.
void SpawnAzusaSkill7(const platform::d3d::Vector3& p, float angle, float power, bool smoke);

}  // namespace effect_classes
