// The thunder beam, the thunder bomb and the planet thunder spark.
//
// `efEffect::CThunderBeam` draws two glowing arms that spiral out from a centre in
// opposite directions with short bolts and flickering sparks along them; it owns its
// two arms (beam trails it steps and draws itself). `efEffect::CThunderBomb` is 0.7 s of
// lightning around a centre: bolts along a growing sphere, bolts shooting outwards,
// sparks and a flat shock ring. `efEffect::CPlanetThunderSpark` conducts the largest
// thunder spell by time alone: four beams 0.2 s apart, a burst of bombs and explosions
// at 1.4 s, the end at 3.2 s. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/basic/effect_request.h"
#include "effects/runtime/beam.h"
#include "effects/runtime/billboard.h"
#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CThunderBeam : public CEffect {
public:
    // Half width W, final radius X2, angle offset X3 about the vertical; the arms reach
    // their full radius after `life` seconds.
    CThunderBeam(const platform::d3d::Vector3& centre, float width, float radius, float angle_offset,
                 bool blue, bool own_bolt_texture, double life);
    bool Update(double dt) override;
    bool Draw() override;

    // Arm 0's offset from the centre at progress f (arm 1 runs through minus it).
    platform::d3d::Vector3 ArmOffset(float f) const;

    std::shared_ptr<CEffectBeam> arms[2];  // unregistered: the beam steps and draws them
    double life;
    platform::d3d::Vector3 centre;
    float width;
    float radius;
    float angle_offset;
    bool blue;
    bool own_bolt_texture;
    bool stopped = false;
};

class CThunderBomb : public CEffect {
public:
    CThunderBomb(const platform::d3d::Vector3& centre, float size);
    bool Update(double dt) override;

    double life = 0.7;
    platform::d3d::Vector3 centre;
    float size;
};

class CPlanetThunderSpark : public CEffect {
public:
    // Unregistered (its holder registers it); builds the first beam and plays the
    // opening sounds.
    CPlanetThunderSpark(const platform::d3d::Vector3& point, double start_time);
    bool Update(double dt) override;
    // The hit area's square, unchanged for the whole 3.2 s.
    void AppendScreenRects(std::vector<ScreenRect>& rects) override;

    std::unique_ptr<CBillboard> hit_area;
    platform::d3d::Vector3 point;
    uint32_t beams_made = 1;
};

}  // namespace efEffect

// At the camera's look-at x and y with the request's z lowered by 1.
std::shared_ptr<efEffect::CPlanetThunderSpark> BuildPlanetThunderSpark(const EffectRequest& request);
