// The laser, the last curse and the halv strike.
//
// `efEffect::CLaser` fires a horizontal beam from a point for its life; rings and
// stretched flame tubes keep coming at the muzzle until 90 % of it. `efEffect::
// CLastCurse` runs on a clock twice as fast as the frames: dark motes gather for three
// seconds while streaks rise, three vortex rings implode, the point bursts and the
// screen fades to black. `efEffect::CHalvStrike` drops the "effect\obj033" map mesh
// from 25 units above a point, lands it with smoke, waves and sounds, squashes it and
// fades it; the field renderer draws the mesh, the effect only places it. Main thread
// only.
#pragma once

#include <cstdint>

#include "effects/runtime/effect.h"
#include "effects/runtime/effect_resources.h"
#include "platform/d3d/math.h"

namespace effect_classes {

// x ÷ 0.05 below 0.05, 1 up to 0.9, (1 − x) ÷ 0.1 above: opens fast, holds, closes.
float EaseTrapezoid(double x);

}  // namespace effect_classes

namespace efEffect {

class CLaser : public CEffect {
public:
    CLaser(const platform::d3d::Vector3& start, float thickness, double life, float angle, float reach);
    bool Update(double dt) override;

    double life;
    platform::d3d::Vector3 start;
    platform::d3d::Vector3 direction;
    float reach, thickness;
};

class CLastCurse : public CEffect {
public:
    CLastCurse(const platform::d3d::Vector3& position, float scale);
    bool Update(double dt) override;

    int32_t stage = 0;  // 0 gathering, 1 rising
    platform::d3d::Vector3 position;
    float scale;
};

class CHalvStrike : public CEffect {
public:
    // `angle` is the request's; the object turns half a turn from it.
    CHalvStrike(const platform::d3d::Vector3& point, float power, float angle);
    ~CHalvStrike() override;
    bool Update(double dt) override;
    // Loads the mesh and places it above the point; false (nothing held) without one.
    bool LoadMesh();

    EffectMapMesh mesh;
    double fall = 0.5, impact = 0.5, fade = 0.5;
    float mesh_scale;
    float power;
    platform::d3d::Vector3 point;
    float height = 25.0f;
    float yaw;
    float yaw_rate = 0;
};

}  // namespace efEffect
