// Poison bubbles and blood splashes, drawn from animated sprite sheets.
//
// `efEffect::CBubblePoison` blows ten bubbles per 0.1 s tick out of a point along a
// direction, spreading across it, until its clock reaches 1 s. `SpawnBloodSplash`
// throws 24 drops round a hit, one after another from about 0.28 s on, after a large
// splash at once (not the basic effects' blood recipe of that name); `SpawnBloodBlot`
// shows one blot. Main thread only.
#pragma once

#include <cstdint>

#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CBubblePoison : public CEffect {
public:
    CBubblePoison(const platform::d3d::Vector3& position, const platform::d3d::Vector3& direction,
                  uint32_t colour, float size);
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    platform::d3d::Vector3 direction;
    float size;
    uint32_t colour;
    platform::d3d::Matrix turn;
};

}  // namespace efEffect

namespace effect_classes {

void SpawnBloodSplash(const platform::d3d::Vector3& p, float scale);
void SpawnBloodBlot(const platform::d3d::Vector3& p, float scale);

}  // namespace effect_classes
