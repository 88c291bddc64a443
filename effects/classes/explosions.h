// Explosions: the great blast of bombs and the smaller blasts, and the field strike.
//
// `efEffect::CExplosion` does its one-time work at its first update (six glowing domes
// in its palette, a ground flash, three flame tubes, a shock flash with a wave when its
// flash strength is above 0, its sounds when asked), then turns wind swirls out ten
// times a second until 0.75 s; its pieces play out for 1.5 s. Palettes 1, 4, 5 and 7
// have colours of their own; any other number takes the default.
//
// The recipes make everything in one call; `SpawnGridStrike` starts its diamond of
// crushes and lightning 0.3 s late. Main thread only.
#pragma once

#include <cstdint>

#include "effects/basic/effect_request.h"
#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CExplosion : public CEffect {
public:
    CExplosion(const platform::d3d::Vector3& position, float size, bool sound, float flash, int32_t palette);
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    float size;
    bool sound;
    float flash;
    int32_t palette;
    bool started = false;
};

}  // namespace efEffect

namespace effect_classes {

void SpawnExplosionBalls(const platform::d3d::Vector3& p, float k);
void SpawnExplosionSmoke(const platform::d3d::Vector3& p, float k, double life, double start);
void SpawnBombExplosion(const EffectRequest& request);
void SpawnSmallExplosion(const platform::d3d::Vector3& p, float power);
void SpawnSparkExplosion(const platform::d3d::Vector3& p, float power);
void SpawnGridStrike(const platform::d3d::Vector3& p);

}  // namespace effect_classes
