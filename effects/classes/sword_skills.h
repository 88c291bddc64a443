// Sword skills, rotating strikes and burst lines.
//
// `efEffect::CSwordSkill` stamps a blade's outline up to three times in its first tenth
// of a second, then streams streaks up from the edge (and strikes three arcs along it
// when asked); it lives 0.6 s. `efEffect::CRotateAttack` spins two cones and a rotate
// hit round the user with sparks every tenth; `efEffect::CRotateBlow` is a rising
// whirlwind of cylinders, waves, smoke, climbing swirls and sideways sparks. Both end
// 0.3 s before their duration and leave their pieces to play out.
//
// `efEffect::CSwordSkill04` stands a pillar of light with glows and stacks six tubes on
// it while smoke pours up; `efEffect::CSwordSkill05` winds a double spiral of fire smoke
// round the target for a second. `SpawnHitBurstLine` sets three hit bursts across the
// screen, turned with the camera's horizontal view so the row keeps its look from any
// side. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/runtime/effect.h"
#include "effects/runtime/effect_model.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CSwordSkill : public CEffect {
public:
    CSwordSkill(float reach, float height, const platform::d3d::Vector3* position, float heading,
                bool lightning);
    bool Update(double dt) override;

    double unused = 1.0;
    platform::d3d::Vector3 position;
    float reach;
    float height;
    float heading;
    bool lightning;
    int32_t count = 0;
};

class CRotateAttack : public CEffect {
public:
    CRotateAttack(float size, float hit_power, const platform::d3d::Vector3* position, uint32_t spark_colour,
                  uint32_t cone_colour, uint32_t hit_colour, double duration);
    bool Update(double dt) override;

    double duration;
    platform::d3d::Vector3 position;
    float size;
    uint32_t spark_colour;
};

class CRotateBlow : public CEffect {
public:
    CRotateBlow(float size, float height, const platform::d3d::Vector3* position, uint8_t variant,
                double duration);
    bool Update(double dt) override;

    double duration;
    platform::d3d::Vector3 position;
    float size;
    float height;
    uint8_t variant;  // 1 blue, 0 red
};

class CSwordSkill04 : public CEffect {
public:
    CSwordSkill04(const platform::d3d::Vector3& position, float size);
    bool Update(double dt) override;

    double duration = 1.0;
    platform::d3d::Vector3 position;
    float size;
    int32_t tubes_made = 0;
};

class CSwordSkill05 : public CEffect {
public:
    CSwordSkill05(const platform::d3d::Vector3& position, float size);
    bool Update(double dt) override;

    double duration = 1.0;
    platform::d3d::Vector3 position;
    float size;
    float puff_size;
    float turns = 2.0f;
    int32_t puffs_made = 0;
};

}  // namespace efEffect

namespace effect_classes {

// Null when its grid could not be built.
std::shared_ptr<CEffectModel> SpawnSpinCone(const platform::d3d::Vector3& p, uint32_t colour, float radius,
                                            float height, float angle, double life);
void SpawnRotateAttack(const platform::d3d::Vector3& p, float scale);
void SpawnRotateAttackDouble(const platform::d3d::Vector3& p, float scale);
void SpawnRotateBlow(const platform::d3d::Vector3& p, float scale);

void SpawnSwordSkill05(const platform::d3d::Vector3& p, float size);
void SpawnSwordSkillSmoke(const platform::d3d::Vector3& p, float size);
void SpawnThunderSwordSkill(const platform::d3d::Vector3& p, float size);
// Returns 0.025, the middle burst's delay, for what callers add to the row.
double SpawnHitBurstLine(const platform::d3d::Vector3& p, uint32_t colour, float size, float angle,
                         uint32_t second_colour);
void SpawnSmokeWhirlStrike(const platform::d3d::Vector3& p, float size, float angle);

}  // namespace effect_classes
