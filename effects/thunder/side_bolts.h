// Side bolts, the thunder strike and the railgun: lightning thrown sideways from a point.
//
// `efEffect::CLightningVolt` (the controller, not the strip primitive of the runtime) is
// a bolt of a length and direction: three running bolts and a hit area that grows along
// them. `SpawnThunderStrike` fans six short bolts forward around the request's facing,
// flashes and builds such a volt. `efEffect::CRailgun` is a straight beam 2·B long to
// one side with rings and cylinders pulsing at its root; `SpawnRailgun` plays its
// sounds and flashes, fans volleys of short bolts and builds it. The hit areas are
// trackers, never drawn; everything else is independent of the effects. Main thread
// only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/basic/effect_request.h"
#include "effects/runtime/billboard.h"
#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CLightningVolt : public CEffect {
public:
    // Width W, angle a (radians, in the ground plane), length L; lives 0.02·L s.
    // Registered (mode 5) only with the flag.
    CLightningVolt(const platform::d3d::Vector3& position, float width, bool register_now, double start_time,
                   float angle, float length);
    bool Update(double dt) override;
    // The hit area's rectangle made twice as tall.
    void AppendScreenRects(std::vector<ScreenRect>& rects) override;

    std::unique_ptr<CBillboard> hit_area;
};

class CRailgun : public CEffect {
public:
    // A < 0 throws the beam to one side, A ≥ 0 to the other; B is half its length.
    CRailgun(const platform::d3d::Vector3& position, float size, bool blue, double life, float direction,
             float half_length);
    bool Update(double dt) override;
    void AppendScreenRects(std::vector<ScreenRect>& rects) override;

    std::unique_ptr<CBillboard> hit_area;
    double life;
    platform::d3d::Vector3 position;
    float direction;
    float half_length;
    float size;
    bool blue;
};

}  // namespace efEffect

// Power p, facing angle, start time and param1 (the volt's length) from the request.
std::shared_ptr<efEffect::CLightningVolt> SpawnThunderStrike(const EffectRequest& request, bool register_now);
// param1 = life, param2 ≠ 0 blue; the railgun registers itself when made.
std::shared_ptr<efEffect::CRailgun> SpawnRailgun(const EffectRequest& request);
