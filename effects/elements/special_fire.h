// Special fire and the catastrophe stone.
//
// `efEffect::CSpecialFire` is a rain of fire: for 1.6 s it launches a fire ball
// (`efEffect::CSpFire`) every 0.015 s from a band above the target, and from 0.8 s to
// 2.0 s it sets off an impact and an explosion every 0.05 s on a disc in front of it;
// it ends at 3.2 s. `efEffect::CCatasStone` is one rock of the catastrophe spells: a
// field-map mesh that turns about the vertical and rises or falls with the square of
// its life fraction. All three register themselves. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/basic/effect_request.h"
#include "effects/elements/fire_balls.h"
#include "effects/runtime/billboard.h"
#include "effects/runtime/effect.h"
#include "effects/runtime/effect_resources.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CSpFire : public CFireBallStep {
public:
    // Flies `distance` from above-and-beside the reference point (direction (sin a,
    // cos a, 0)) down to it, over `life` seconds.
    CSpFire(const platform::d3d::Vector3& reference, float size, float angle, double life, float distance);
};

class CSpecialFire : public CEffect {
public:
    CSpecialFire(const platform::d3d::Vector3& position, float scale, float angle);
    // Brings the field back to full light over 1 s, however the rain ended.
    ~CSpecialFire() override;
    bool Update(double dt) override;
    void AppendScreenRects(std::vector<ScreenRect>& rects) override;

    std::unique_ptr<CBillboard> hit_area;
    EffectResourceCache holder;
    platform::d3d::Vector3 position;
    float scale;
    float angle;
    int32_t bursts_made = 0;
};

class CCatasStone : public CEffect {
public:
    CCatasStone(const char* mesh_name, const platform::d3d::Vector3& scale,
                const platform::d3d::Vector3& position, float drop, float spin, double life);
    bool Update(double dt) override;

    EffectMapMesh mesh;
    double life;
    platform::d3d::Vector3 start_position;
    platform::d3d::Vector3 position;
    platform::d3d::Vector3 scale;
    float drop;
    float start_angle;
    float angle;
    float spin;

private:
    void Place(const platform::d3d::Matrix& m);
};

}  // namespace efEffect

// Aimed at the camera's look-at point (6 below it), at the request's depth.
std::shared_ptr<efEffect::CSpecialFire> LaunchSpecialFire(const EffectRequest& request);

// The field scenes place a field map's model with this (their model's local matrix);
// tests install a recorder. Unset: stones move but nothing is placed.
using FieldMapPlacementFn = void (*)(puppet::field_map_i& map, const platform::d3d::Matrix& matrix);
void SetFieldMapPlacement(FieldMapPlacementFn fn);
