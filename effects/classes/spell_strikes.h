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
#include <memory>

#include "effects/runtime/billboard.h"
#include "effects/runtime/effect.h"
#include "effects/runtime/effect_resources.h"
#include "platform/d3d/math.h"

namespace effect_classes {

// x ÷ 0.05 below 0.05, 1 up to 0.9, (1 − x) ÷ 0.1 above: opens fast, holds, closes.
float EaseTrapezoid(double x);

// A billboard of layer 2 drawn over the scene (no depth test), or null when refused.
std::shared_ptr<CBillboard> OverGlow(const char* texture, double life, const platform::d3d::Vector3& at,
                                     float w, float h, uint32_t colour);
// The gathering of the last curse and the world end, on their double-rate clock (t0 =
// t − 2 dt) in the colour's RGB: motes falling into the point every 0.03, two glows at
// 0.5 in stage 0, stage 1 from 1.0 with two rays a 0.3 tick that lengthen with t, and
// "ef104" at 1.0 and 2.0.
void GatherIntoPoint(const platform::d3d::Vector3& p, float k, uint32_t rgb, double t, double t0,
                     int32_t& stage);
// A flat ring of 32 slices, 40 k wide, turned toward the camera and collapsing onto the
// point over 0.5 s without the depth test; "ef082" with it.
void CollapseDisc(const platform::d3d::Vector3& p, float k, uint32_t rgb);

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
