// Upper hits: blows that knock a target up or slam it down.
//
// `efEffect::CUpperHitEx` opens with a flash ring, an optional smoke puff and a fountain
// of glowing balls, then for about a quarter of a second trails small explosions
// (`efEffect::CTwinkleBom`) along the target's flight and sprays spark streaks; it ends
// in the update whose flight tick reaches the end of the flight. `efEffect::CUpperHitEx2`
// is its stronger twin flying straight up. The recipes build related hits from the same
// parts (wave cylinders, smoke, streaks, shards, lightning, small explosions) and keep
// nothing. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/basic/effect_request.h"
#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CUpperHitEx : public CEffect {
public:
    // The side's sign turns the drift and the sparks to one side or the other.
    CUpperHitEx(const platform::d3d::Vector3& position, float side, float size, bool rising, bool warm);
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    float side;
    float size;
    uint32_t ticks = 0;
    bool rising;
    bool warm;
};

class CUpperHitEx2 : public CEffect {
public:
    CUpperHitEx2(const platform::d3d::Vector3& position, bool blue, float size);
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    float size;
    uint32_t ticks = 0;
    bool blue;
};

// A small explosion: two flashes at its first update, then bursts of twinkles from 60 %
// of its life; it ends after 90 % of it.
class CTwinkleBom : public CEffect {
public:
    CTwinkleBom(const platform::d3d::Vector3& position, uint32_t colour, float spread, double life,
                float size);
    bool Update(double dt) override;

    double life;
    platform::d3d::Vector3 position;
    float size;
    uint32_t colour;
    float spread;
    bool started = false;
};

}  // namespace efEffect

namespace effect_classes {

// 24 glowing balls thrown up from a disc round P, as the stronger upper hit and the
// down hit make them (ball colour RGB, size b).
void SpawnUpperFountain(const platform::d3d::Vector3& p, uint32_t rgb, float b);

// The recipes of numbers 130/150, 132, 151, 134, 135/152, 136/153 and 141.
void SpawnUpperHitBlast(const EffectRequest& request);
void SpawnUpperHitBlastWide(const EffectRequest& request);
void SpawnUpperHitThunder(const EffectRequest& request);
void SpawnUpperHitStones(const EffectRequest& request);
void SpawnUpperHitSmokeLine(const EffectRequest& request);
// Returns the registered lightning volt it ends with.
std::shared_ptr<CEffect> SpawnUpperHitVolt(const EffectRequest& request);
void SpawnSpinningPillar(const EffectRequest& request);

// Twelve shards bursting in the vertical x-y plane ("stone_01" above P, "ice_01" all
// round).
void SpawnBurstShards(const platform::d3d::Vector3& p, float power, const char* texture, bool above_only);

}  // namespace effect_classes
