// Ice needles and the ice column.
//
// `efEffect::CIceNeedle` bursts clusters of five leaning ice crystals out of the ground
// one after another along a row, each with glows, wind swirls and a growing hit area;
// when a needle's life ends it breaks into triangles, streaks and shards
// (`IceNeedleShatterHook`). The ice column is eighteen single clusters stacked three
// abreast at six heights, top first, with `efEffect::CIceSpecial` carrying the column's
// hit area. Crystals, glows and swirls are independent once made; only the hit areas
// (trackers, never drawn) belong to the effects. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/basic/effect_request.h"
#include "effects/runtime/billboard.h"
#include "effects/runtime/effect.h"
#include "effects/runtime/effect_model.h"
#include "effects/runtime/effect_resources.h"
#include "platform/d3d/math.h"

// √(t / 0.2) below 0.2, then 1; √(t / 0.4) below 0.4, then 1.
float EaseRiseFifth(double t);
float EaseRiseTwoFifths(double t);

// The needle crystals' end: the crystal breaks, and for a radius above 0 throws two
// raised streaks and four shards. Always false.
bool IceNeedleShatterHook(CEffectModel& model, int32_t shatter_radius);

namespace efEffect {

class CIceNeedle : public CEffect {
public:
    // A count below 1 is one cluster. Registered (mode 5) only with the flag.
    CIceNeedle(const platform::d3d::Vector3& position, int32_t count, bool register_now, double start_time,
               float dx, float size);
    bool Update(double dt) override;
    void AppendScreenRects(std::vector<ScreenRect>& rects) override;

    double needle_life = 0.8;
    double step_interval = 0.18;
    EffectResourceCache holder;
    platform::d3d::Vector3 position;
    float dx;
    platform::d3d::Vector3 lean_axis;
    float size;
    int32_t clusters_spawned = 0;
    int32_t cluster_count;
    std::vector<std::unique_ptr<CBillboard>> hit_areas;  // null once finished

private:
    void SpawnCluster(int32_t k);
};

class CIceSpecial : public CEffect {
public:
    CIceSpecial(const platform::d3d::Vector3& top, float height, float width_unit, double start_time);
    bool Update(double dt) override;
    void AppendScreenRects(std::vector<ScreenRect>& rects) override;

    double life = 1.2;
    platform::d3d::Vector3 top;
    float height;
    float width_unit;
    std::vector<std::unique_ptr<CBillboard>> hit_areas;
};

}  // namespace efEffect

// param1 (truncated) is the cluster count, its sign turning the row; angle the row's
// direction; power the size. Unregistered: the caller that keeps it registers it.
std::shared_ptr<efEffect::CIceNeedle> LaunchIceNeedle(const EffectRequest& request);
// Builds the column's eighteen clusters and returns its unregistered hit-area carrier.
std::shared_ptr<efEffect::CIceSpecial> LaunchIceSpecial(const EffectRequest& request);
