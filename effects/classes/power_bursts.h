// Reppa and power bursts: hit bursts that flash at a point in one go.
//
// `efEffect::CReppa` makes its whole burst (rings, a ball spray, sparks and a cloud of
// small balls) at its first update and ends there, so that a start delay can time it
// to a thrown wind blade. `SpawnPowerBurst` adds gathering streaks and three volleys
// of light beams, upright or flat, in a small and a big form (twice the rings, clouds
// and beams); `SpawnPowerBurstBig` opens the big one with a red flash and flat sparks.
// `SpawnCrossBursts` sets twelve bursts on a cross of cells round a point,
// `SpawnSpinBurst` a raised burst with spinning cylinders and wind swirls, and
// `SpawnRotateHitSquare` a knife-flurry burst, a square of glow rings and a rotate
// hit. Recipes keep nothing. Main thread only.
#pragma once

#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CReppa : public CEffect {
public:
    CReppa(const platform::d3d::Vector3& position, float size, double delay);
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    float size;
};

}  // namespace efEffect

namespace effect_classes {

void SpawnPowerBurst(const platform::d3d::Vector3& p, bool big, float size, bool upright);
// A size of 0 is 7.
void SpawnPowerBurstBig(const platform::d3d::Vector3& p, float size, bool upright);
void SpawnCrossBursts(const platform::d3d::Vector3& p, float size);
void SpawnSpinBurst(const platform::d3d::Vector3& p, float height, float size);
void SpawnRotateHitSquare(const platform::d3d::Vector3& p, float power);

}  // namespace effect_classes
