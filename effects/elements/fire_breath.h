// Fire breath and fire burst.
//
// The breath fans five streams of smoke from one point towards another; each stream
// is a chain of short `efEffect::CFireBreath` pieces started 0.2 s apart. The burst
// (`efEffect::CFireBurst`) drops a fire ball at an angle to the ground, where it blows
// up into a ring wave and eight smaller balls flying out in a star. The burst is made
// unregistered: the dispatcher returns it and its caller registers it. A burst whose
// fall never meets the ground has no main ball and ends at its first update.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/basic/effect_request.h"
#include "effects/runtime/billboard.h"
#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CFireBreath : public CEffect {
public:
    CFireBreath(double life, const platform::d3d::Vector3& from, const platform::d3d::Vector3& to, float size,
                uint32_t colour, bool high_layer, double start_time);
    bool Update(double dt) override;

    double life;
    platform::d3d::Vector3 from;
    platform::d3d::Vector3 to;
    float size;
    uint32_t colour;
    bool high_layer;
};

class CFireBurst : public CEffect {
public:
    CFireBurst(const platform::d3d::Vector3& position, float size, uint32_t colour, float angle,
               double start_time);
    bool Update(double dt) override;
    void AppendScreenRects(std::vector<ScreenRect>& rects) override;

    platform::d3d::Vector3 position;
    float size;
    uint32_t colour;
    float angle;
    std::unique_ptr<CBillboard> main_ball;
    std::vector<std::unique_ptr<CBillboard>> children;
};

}  // namespace efEffect

// Element 1..6 picks the colour; any other value the first.
void LaunchFireBreathFan(const platform::d3d::Vector3& from, const platform::d3d::Vector3& to, float size,
                         int32_t element, double duration);
// A flying ball: an undrawn tracker (returned, the caller owns it) and its trail.
std::unique_ptr<CBillboard> SpawnFireProjectile(const platform::d3d::Vector3& start, uint32_t colour,
                                                float angle, float distance, int32_t unused, double life,
                                                float size);
// param1 aims the fall (angle −π·param1, mirrored for a negative facing), power is the
// size, param2 ≠ 0 makes it an interface effect. Unregistered.
std::shared_ptr<efEffect::CFireBurst> LaunchFireBurst(const EffectRequest& request, uint32_t colour);
