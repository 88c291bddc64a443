// The thunder field and the thunder volt.
//
// `efEffect::CThunder` covers a 6 × 6 field with 35 strikes in 0.35 s (one cell per
// 0.01 s tick, the centre cell excepted): each strike is three bolts from a fixed height
// down to the ground with a ball of short bolts at the foot and, every second strike, a
// ground ring. `efEffect::CThunderVolt` is one strike on one spot, all of it delayed
// together, with a glow that shows while it waits. The bolts, balls, rings and glows
// are independent effects and outlive both. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/runtime/billboard.h"
#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CThunder : public CEffect {
public:
    static constexpr int32_t kGrid = 6;

    // Bolt scale a, ring scale b, bolt height c. Registered; draws nothing itself.
    CThunder(const platform::d3d::Vector3& position, float bolt_scale, float ring_scale, float height);
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    float bolt_scale;
    float ring_scale;
    int32_t grid[kGrid][kGrid] = {};
    int32_t strikes = 1;
    float height;

private:
    void Strike();
};

class CThunderVolt : public CEffect {
public:
    // A negative start time delays the whole effect; `delay` delays its pieces.
    CThunderVolt(const platform::d3d::Vector3& position, float size, bool blue, double delay,
                 double start_time);
    bool Update(double dt) override;
    // The hit area's rectangle made twice as wide, once its delay has passed.
    void AppendScreenRects(std::vector<ScreenRect>& rects) override;

    std::unique_ptr<CBillboard> hit_area;
    platform::d3d::Vector3 position;
    float size;
    bool blue;
    double delay;
};

}  // namespace efEffect

// A ground ring; false only when the batcher refused it.
bool SpawnThunderRing(const platform::d3d::Vector3& position, double life, float size, uint32_t colour);
// A blue ball of bolts with its sound.
void SpawnThunderBall(const platform::d3d::Vector3& position, float size);
