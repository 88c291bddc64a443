// The world end: the longest of the special attacks.
//
// `efEffect::CWorldEnd` runs on a clock of its own at twice the frame rate. For three
// seconds of it light gathers into the point, two glows swell and lengthening rays
// sweep round it; then three flat discs collapse onto the centre (one per update, at
// 3.8, 4.0 and 4.2), the point bursts in flash lines, glows and rings at 4.5, the
// screen washes out in the second colour at 5.5 and the effect ends at 6.5. Only the
// RGB of its two colours is used. Main thread only.
#pragma once

#include <cstdint>

#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CWorldEnd : public CEffect {
public:
    CWorldEnd(const platform::d3d::Vector3& position, uint32_t colour_a, uint32_t colour_b, float size);
    bool Update(double dt) override;

    int32_t stage = 0;  // 1 once the rays have begun
    platform::d3d::Vector3 position;
    float size;
    uint32_t colour_a, colour_b;

private:
    void Burst();
};

}  // namespace efEffect
