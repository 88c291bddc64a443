// The yin-yang field: a standing field an owner holds.
//
// `efEffect::CYinyang` lays the yin-yang picture on the ground as faint overlapping
// copies that turn at 0.5 rad/s, and sends out rings (every 0.7 s), leaning streaks and
// rising glows (every 0.05 s). Each of the three kinds alternates between a strong
// emission on layer 6 and a weaker one on layer 5, starting strong. It never ends by
// itself: its owner deletes it through the pointer it was handed, or the end of the
// scene clears it. Main thread only.
#pragma once

#include <cstdint>

#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CYinyang : public CEffect {
public:
    CYinyang(const platform::d3d::Vector3& position, float scale);
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    float scale;
    // Set after a weak emission of that kind: the next one is strong again.
    uint8_t ring_toggle = 0, streak_toggle = 0, glow_toggle = 0;

private:
    void Ground(double rotation);
    void Ring();
    void Streak();
    void Glow();
};

}  // namespace efEffect
