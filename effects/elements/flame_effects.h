// Ground flames, flames and spark streaks.
//
// `efEffect::CGroundFlame` springs a row of flames up along the ground, one every
// 0.1 s; each flame is a short smoke fountain (`efEffect::CFlame`, registered by
// itself) with two wind swirls at its foot, and each has an undrawn hit area whose
// screen rectangle the row reports. The row is made unregistered: its owner steps it
// (the fire shot) or registers it. `SpawnFlickerSpark` and `SpawnPulseStreak` send a
// spark to a point, flickering or pulsing. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/basic/effect_request.h"
#include "effects/runtime/billboard.h"
#include "effects/runtime/effect.h"
#include "effects/runtime/effect_resources.h"
#include "platform/d3d/math.h"

// √(4t) while t < 0.25, then 1.
float EaseRiseQuarter(double t);
// |sin(10πt)|: five pulses over 0..1.
float EaseSinePulse10(double t);

namespace efEffect {

class CGroundFlame : public CEffect {
public:
    // A row never holds more flames than this, whatever the request asks.
    static constexpr int32_t kMaxFlames = 64;

    // param1 is the flame count (its sign turns the row), angle the row's direction,
    // power the size. Unregistered.
    static std::shared_ptr<CGroundFlame> Create(const EffectRequest& request, uint32_t colour, bool big);

    CGroundFlame(const platform::d3d::Vector3& position, float direction, float size, uint32_t colour,
                 int32_t count, bool big, double start_time);
    bool Update(double dt) override;
    void AppendScreenRects(std::vector<ScreenRect>& rects) override;

    double flame_life = 0.8;
    double interval = 0.1;
    EffectResourceCache holder;
    platform::d3d::Vector3 position;
    float direction;
    float size;
    uint32_t colour;
    int32_t flames_spawned = 0;
    int32_t flame_count;
    bool big;
    std::vector<std::unique_ptr<CBillboard>> hit_areas;
};

class CFlame : public CEffect {
public:
    CFlame(const platform::d3d::Vector3& position, float smoke_scale, float smoke_lift, uint32_t colour);
    bool Update(double dt) override;

    double duration = 0.4;
    double smoke_life = 0.4;
    double smoke_interval = 0.03;
    platform::d3d::Vector3 position;
    float smoke_scale;
    float smoke_lift;
    uint32_t colour;
};

}  // namespace efEffect

std::shared_ptr<CBillboard> SpawnFlameSmoke(const platform::d3d::Vector3& position, uint32_t colour,
                                            float scale, float lift, double life);
// `target` is copied; `unused` is taken and ignored, as callers pass it.
std::shared_ptr<CBillboard> SpawnFlickerSpark(const platform::d3d::Vector3& start,
                                              const platform::d3d::Vector3* target, uint32_t colour,
                                              int32_t unused, double life, float size);
std::shared_ptr<CBillboard> SpawnPulseStreak(const platform::d3d::Vector3& start,
                                             const platform::d3d::Vector3* target, uint32_t colour,
                                             int32_t unused, double life, float size);
