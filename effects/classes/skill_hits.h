// Skill hits and pillar skills.
//
// `efEffect::CSkillHit10` is a directed blast: at 0.01 s it opens two red cones along
// its direction, then for 0.35 s drives blue cones, rings, swirls, spikes and sparks
// out along it, so the hit grows into a column twelve times its power long.
// `efEffect::CSkillHit1` bursts once (two cones opening toward the camera, a ring
// flash, sparks and five rays) and ends at its first update. The recipes set blasts in
// bursts, rings and rows.
//
// `efEffect::CZorevSkill7` stands a beam of light with glows and four bolts on the
// target (after a delay, announced by a swelling glow), then pulses nine rising rings;
// `efEffect::CHoumeizan` raises a wider pillar and for 0.4 s throws bolts and
// flickering sparks out in the plane facing the camera. Both pillars swell, hold and
// fall by `EaseRiseHoldFall` (not the enchantments' curve of the same name, which
// lives in the global namespace). Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/runtime/billboard.h"
#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CSkillHit10 : public CEffect {
public:
    CSkillHit10(float power, const platform::d3d::Vector3* position, const platform::d3d::Vector3* direction,
                bool sound);
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    platform::d3d::Vector3 direction;
    float length;
    float power;
    bool sound;
};

class CSkillHit1 : public CEffect {
public:
    CSkillHit1(float scale, const platform::d3d::Vector3* position);
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    float length;
    uint32_t colour = 0xC8C83232u;
    uint32_t spark_colour = 0xC86432u;
};

class CZorevSkill7 : public CEffect {
public:
    // The constructor places the pillar, its glows and bolts, each waiting `delay`; the
    // caller delays the effect's own clock too when its rings are to wait.
    CZorevSkill7(float scale, const platform::d3d::Vector3* position, uint8_t variant, double delay);
    bool Update(double dt) override;

    double duration = 1.3;
    platform::d3d::Vector3 position;
    float scale;
    uint8_t variant;
    int32_t count = 0;
    bool depth_test = false;
};

class CHoumeizan : public CEffect {
public:
    CHoumeizan(float scale, const platform::d3d::Vector3* position);
    bool Update(double dt) override;

    double duration = 1.0;
    platform::d3d::Vector3 position;
    float scale;
    int32_t count = 0;
};

}  // namespace efEffect

namespace effect_classes {

// u ÷ 0.05 below 0.05, (1 − u) ÷ 0.3 above 0.7, else 1.
float EaseRiseHoldFall(double u);

// The pillar of light standing on P (40 high, its texture streaming down, turned to the
// camera) growing to the width, and three glows of size k, k·ratio, k·ratio², all by
// `EaseRiseHoldFall` and waiting `delay`.
void SpawnLightPillar(const platform::d3d::Vector3& p, const char* texture, double life, float v_repeat,
                      float width, bool depth_test, double delay);
void SpawnPillarGlows(const platform::d3d::Vector3& p, uint32_t colour, double life, float size, float ratio,
                      bool depth_test, double delay);

// The rotating ring of the pillars: widening and flattening from (0.3 k, 1.2 k) to
// (k, 0.3 k) over 0.4 s while it turns by a tenth of π.
void SpawnPillarRing(const platform::d3d::Vector3& p, float k, uint32_t colour, bool depth_test);

// One spark thrown out of P in a random direction to 0.8–1.2 × the distance; its alpha
// lies in 128..254. Null when its layer refused it.
std::shared_ptr<CBillboard> SpawnScatterBall(const platform::d3d::Vector3& p, uint32_t rgb, double life,
                                             float distance, float size, bool depth_test);
void SpawnSkillHit10Burst(const platform::d3d::Vector3& p, float scale, double delay);
void SpawnSkillHit10Ring(const platform::d3d::Vector3& p, float scale);
void SpawnSkillHit10Row(const platform::d3d::Vector3& p, float scale);
// Number 184's six blasts round P, 0.8 p out; returns the last.
std::shared_ptr<CEffect> SpawnSkillHit10Hexagon(const platform::d3d::Vector3& p, float power);

}  // namespace effect_classes
