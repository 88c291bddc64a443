// Thrust hits, ice needles and the flare burst.
//
// `efEffect::CHitThrust3` is a piercing strike along a direction (used as given, so its
// length scales the cones' travel): two flaring cones at the impact, a train of cones
// travelling 3 × size along the direction over 0.35 s and four stretching tubes with
// rings. A cone or tube whose grid cannot be built ends the whole effect at once.
// `efEffect::CHitThrust2` is its twin with its own sounds and a blue travelling cone.
// `efEffect::CIceNeedle2` drives a row of ice needles out of the ground, one every
// 0.05 s, each shattering at the end of its life.
//
// `efEffect::CFlareBurst` is built unregistered for the requester of number 144: it
// draws nothing, but holds a screen rectangle at the hit for its life, advancing only
// when its owner steps it and its run group is active. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/basic/effect_request.h"
#include "effects/runtime/billboard.h"
#include "effects/runtime/effect.h"
#include "effects/runtime/effect_resources.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CHitThrust3 : public CEffect {
public:
    // Variant 0 the red colours, 1 the blue ones.
    CHitThrust3(const platform::d3d::Vector3& position, const platform::d3d::Vector3& direction,
                uint8_t variant, float size);
    ~CHitThrust3() override;
    bool Update(double dt) override;

    EffectResourceCache holder;
    platform::d3d::Vector3 position;
    platform::d3d::Vector3 direction;
    float size;
    int32_t rings = 0;
    uint8_t variant;

protected:
    // The travelling cones' colour at their base ring (RGB 0..255).
    uint32_t travel_base_rgb;
};

class CHitThrust2 : public CHitThrust3 {
public:
    CHitThrust2(const platform::d3d::Vector3& position, const platform::d3d::Vector3& direction,
                uint8_t variant, float size);
};

class CIceNeedle2 : public CEffect {
public:
    CIceNeedle2(const platform::d3d::Vector3& position, const platform::d3d::Vector3& direction,
                int32_t count, float size);
    ~CIceNeedle2() override;
    bool Update(double dt) override;

    double needle_life = 0.5;
    double needle_period = 0.05;
    EffectResourceCache holder;
    platform::d3d::Vector3 position;
    platform::d3d::Vector3 direction;
    float size;
    int32_t made = 0;
    int32_t count;
};

class CFlareBurst : public CEffect {
public:
    CFlareBurst(const platform::d3d::Vector3& position, float side, float size, double life,
                double start_time);
    // The owned rectangle's own step, gated by the run group; false once its life is over.
    bool Update(double dt) override;
    void AppendScreenRects(std::vector<ScreenRect>& rects) override;

    std::unique_ptr<CBillboard> hit_area;
};

}  // namespace efEffect

namespace effect_classes {

// 24 thin streaks thrown out of P (colour 0 for white). Returns 0.
int32_t SpawnRadialSparks(const platform::d3d::Vector3& p, uint32_t colour, float size);

void SpawnHitThrust3(const platform::d3d::Vector3& position, platform::d3d::Vector3 direction, float size,
                     double delay);
void SpawnHitThrust3Toward(const platform::d3d::Vector3& position, float size, float angle);
void SpawnThrustImpact(const platform::d3d::Vector3& position, platform::d3d::Vector3 direction, float size);
void SpawnThrustImpactToward(const platform::d3d::Vector3& position, float size, float angle);
void SpawnThrustImpactThunder(const platform::d3d::Vector3& position, float size, float angle);

// Number 137's sparks and sounds (also 138 and 144). Returns 0.
int32_t SpawnThrustHitSparks(const EffectRequest& request);
// Number 138: ice shards, sparks and a blue thrust; returns the thrust.
std::shared_ptr<CEffect> SpawnIceThrustHit(const EffectRequest& request);

}  // namespace effect_classes
