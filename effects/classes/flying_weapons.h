// Flying weapons: spears and swords that rise from the caster, hang in the air and are
// hurled at their targets.
//
// `efEffect::CFireSpear` moves one picture (a sprite sheet of 8 cells, its long side
// along the flight, turned about it toward the camera) on three straight stretches:
// rise to a hover point, hover, throw to the end point. A weapon with a trail time of
// 0 or more trails fire from that moment of its own clock; the throw starts with
// launch rings (red with fire, blue without); an impact size above 0 bursts at the end
// point in the last update. The picture is the effect's own, drawn as a talisman card
// is. The recipes lay weapons out for the attacks. A target straight above or on the
// caster has no horizontal direction: the recipes then take +z. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/runtime/billboard_variants.h"
#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CFireSpear : public CEffect {
public:
    CFireSpear(const char* texture, const platform::d3d::Vector3& start, const platform::d3d::Vector3& hover,
               const platform::d3d::Vector3& end, float size, float impact_size, int32_t launch_count,
               double rise, double hover_time, double throw_time, double trail_time);
    ~CFireSpear() override;
    bool Update(double dt) override;
    bool Draw() override;

    // One set of launch rings at the hover point, across the flight axis.
    void SpawnLaunchRings(uint32_t colour, double delay);
    // The path point at a clock value.
    platform::d3d::Vector3 PathPoint(double clock) const;

    double total;
    double trail_time;  // < 0: a plain weapon
    float rise_fraction, throw_fraction;
    platform::d3d::Vector3 start_point, hover_point, end_point;
    platform::d3d::Vector3 axis;  // hover to end, unit
    float size;
    float impact_size;
    int32_t launch_count;
    bool fire;
    std::unique_ptr<CPRSprite> picture;  // neither batched nor stepped by anyone else

private:
    void Trail(double t, double dt, float u);
    void Impact();
};

}  // namespace efEffect

namespace effect_classes {

// The unit direction from p to t in the ground plane; +z when t is straight above,
// below or on p.
platform::d3d::Vector3 GroundDirection(const platform::d3d::Vector3& p, const platform::d3d::Vector3& t);

// One plain weapon from P to T that rises behind the caster.
void SpawnThrownWeapon(const char* texture, const platform::d3d::Vector3& p, const platform::d3d::Vector3& t);
// Nine fire spears fanned behind the caster; their trails light together 1.6 s on.
void SpawnFireSpearFan(const platform::d3d::Vector3& p, const platform::d3d::Vector3& t, float power);
// Thirty spears and swords falling round the position.
void SpawnBladeRain(const platform::d3d::Vector3& p, float power);

}  // namespace effect_classes
