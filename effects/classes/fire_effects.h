// Fire: the drifting fire-smoke puff, the fire burst, the molotov and the moving fire.
//
// `effect_classes::SpawnFireSmoke` makes one "smoke_00" puff that rises by its size
// and a random share more and drifts outwards over its life, whatever the life is.
// `efEffect::CFire` bursts at a point for half a second: smoke every 0.01 s, embers
// hopping away every ember period up to their count, and up to two flame tubes with
// ground rings every 0.1 s. `efEffect::CMolotov` is the same burst in fixed colours,
// drawn over the scene. `efEffect::CMoveFire` flies from one point to another in its
// duration, trailing smoke, and ends where it arrives (at once when the duration is
// not positive). Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/runtime/billboard.h"
#include "effects/runtime/effect.h"
#include "effects/runtime/effect_resources.h"
#include "platform/d3d/math.h"

namespace effect_classes {

// Null when the puff's layer refused it.
std::shared_ptr<CBillboard> SpawnFireSmoke(const platform::d3d::Vector3& point, uint32_t colour, double life,
                                           float size, bool depth_test, double start_clock, float speed,
                                           int32_t layer);

}  // namespace effect_classes

namespace efEffect {

class CFire : public CEffect {
public:
    CFire(const platform::d3d::Vector3& position, float ember_size, float ember_spread, int32_t ember_count,
          uint32_t fire_colour, uint32_t ember_colour, bool high_layer, double ember_period,
          double ember_life, float smoke_size, float flame_size);
    ~CFire() override;
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    float smoke_size;
    float flame_size;
    int32_t flames_made = 0;
    double ember_period;
    double ember_life;
    float ember_size;
    float ember_spread;
    int32_t embers_made = 0;
    int32_t ember_count;
    uint32_t fire_colour;
    uint32_t ember_colour;
    bool high_layer;
    bool depth_test = true;  // the molotov draws over the scene
    EffectResourceCache holder;

private:
    void Embers(double t, double dt);
    void Flames(double t, double dt);
};

class CMolotov : public CFire {
public:
    CMolotov(const platform::d3d::Vector3& position, float ember_size, float ember_spread,
             int32_t ember_count, double ember_period, double ember_life, float smoke_size, float flame_size);
};

class CMoveFire : public CEffect {
public:
    CMoveFire(const platform::d3d::Vector3& start, const platform::d3d::Vector3& end, uint32_t colour,
              double duration, float width);
    ~CMoveFire() override;
    bool Update(double dt) override;

    platform::d3d::Vector3 start, end;
    uint32_t colour;
    double duration;
    float width;
    EffectResourceCache holder;
};

}  // namespace efEffect
