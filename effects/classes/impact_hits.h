// Rotate hits, glow rings, impact hits and the crush.
//
// `efEffect::CRotateHit` spins two widening cylinders and lays a stream of depth-tested
// wind swirls on the ground until its duration has passed. `SpawnGlowRings` is the
// ground burst many skills build on (a pillar shooting up, two flat rings, eight sparks
// thrown up); the grid repeats it on a diamond of points, row by row.
//
// The impacts: `efEffect::CWaveImpact` sends two waves over the ground (the second at
// 0.1 s), `efEffect::CDownHitEx` slams a target down (a small one is only its opening
// burst), `efEffect::CDirImpact` drives eight shrinking cones along a direction.
//
// `efEffect::CCrush` raises a rock mesh out of the ground, throws fragments, flashes a
// ring, plays the mesh's break animation and fades it; it draws the mesh itself in the
// pass of category 0. It holds a reference to the mesh until 2.3 s past its rise (its
// update lets go too, so a crush that is never drawn still ends) and ends at once when
// it was given none. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/runtime/billboard_variants.h"
#include "effects/runtime/effect.h"
#include "effects/runtime/effect_resources.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CRotateHit : public CEffect {
public:
    CRotateHit(const platform::d3d::Vector3& position, uint32_t colour, double duration, float size);
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    float size;
    uint32_t colour;
    double duration;
};

class CWaveImpact : public CEffect {
public:
    CWaveImpact(const platform::d3d::Vector3& position, float size);
    ~CWaveImpact() override;
    bool Update(double dt) override;

    EffectResourceCache holder;  // stays empty
    double wave_life = 0.4;
    double wave_period = 0.1;
    platform::d3d::Vector3 position;
    float size;
    uint32_t colour_a = 0x4B6464C8u, colour_b = 0x5AC86432u;
    int32_t wave_count = 3;
    int32_t waves_made = 0;

private:
    void Wave();
};

class CDownHitEx : public CEffect {
public:
    CDownHitEx(const platform::d3d::Vector3& position, float size);
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    float size;
};

class CDirImpact : public CEffect {
public:
    CDirImpact(const platform::d3d::Vector3& position, const platform::d3d::Vector3& direction, float size);
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    platform::d3d::Vector3 direction;
    float size;
    int32_t cones_made = 0;
};

class CCrush : public CEffect {
public:
    // Size: x the spread, y the height, z the depth. With a delay the crush, its ground
    // circle and its flame tubes all wait that long.
    CCrush(const platform::d3d::Vector3& position, const platform::d3d::Vector3& size, double delay = 0);
    bool Update(double dt) override;
    bool Draw() override;

    double animation_clock = 0;
    double rise = 0.15;
    platform::d3d::Vector3 position;
    platform::d3d::Vector3 size;
    float yaw;
    float sink;
    bool fragments_made = false;
    bool ring_made = false;
    int32_t sound_flag = 1;
    EffectMeshRef mesh;

private:
    void Fragments(int32_t count, float speed_base);
    double shown_clock_ = 0;
    bool animation_set_ = false;
};

}  // namespace efEffect

namespace effect_classes {

// A flat "wind_00" swirl on layer 5, depth-tested; without an up vector it keeps
// (0, 1, 0) unaligned.
std::shared_ptr<CPrimitive> SpawnWindQuad(float rotation, uint32_t colour, const platform::d3d::Vector3* up,
                                          double life, const platform::d3d::Vector3& position,
                                          float start_size, float end_size);
// Two cylinders spinning against each other for 0.6 s, widening to `width` and
// 0.15 × the height tall (the rotate hits and the rising whirlwind).
void SpawnSpinningCylinders(const platform::d3d::Vector3& p, uint32_t colour, float height, float width);
// Numbers 547 and 542/580.
std::shared_ptr<CEffect> SpawnRotateHit(const platform::d3d::Vector3& position);
std::shared_ptr<CEffect> SpawnRotateHitAround(const platform::d3d::Vector3& position);

// Start clock c (negative: a delay); the depth flag goes to every piece. Always true.
bool SpawnGlowRings(const platform::d3d::Vector3& position, bool depth_test, float size, float height,
                    double life, double start_clock);
void SpawnGlowRingGrid(const platform::d3d::Vector3& position, int32_t extent, float power, double delay);
void SpawnGlowRingHit(const platform::d3d::Vector3& position, float power);

// A scale of 0 is 6.
void SpawnDownHitRings(const platform::d3d::Vector3& position, float scale);
void SpawnThrustCones(const platform::d3d::Vector3& position, const platform::d3d::Vector3& direction,
                      double delay);
void SpawnConeRotateHit(const platform::d3d::Vector3& position, float angle);

}  // namespace effect_classes
