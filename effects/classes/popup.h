// Battle pop-ups: the numbers, misses and level-ups that pop out of a unit.
//
// `efEffect::CPopup` spawns all of its screen-facing billboards on layer 8 (depth test
// off) at its first update and ends there; the billboards then rise, bounce, grow and
// fade by their own channels. A number is split into up to ten decimal digits of the
// atlas "bt_number" (kind = the atlas row 0..4), laid out along the camera's
// horizontal right vector and centred on the position; a miss shows "bt_miss" with
// one echo, a level-up "B_lvup" with two. Sizes grow with the camera distance beyond
// 40. Other kinds show nothing. No sound. Main thread only.
#pragma once

#include <cstdint>

#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

// The pop-ups' curves: a jump with two settling bumps (x in seconds), a linear ramp
// over the first 30 % and a square one over the first 20 % (x the life fraction).
float EasePopBounce(double x);
float EaseRampLinear03(double x);
float EaseRampSquare02(double x);

namespace efEffect {

class CPopup : public CEffect {
public:
    static constexpr int32_t kMiss = 10, kLevelUp = 11;

    // A miss or a level-up.
    CPopup(const platform::d3d::Vector3& position, int32_t kind);
    // A number of atlas row `kind` (0..4); its sign is dropped.
    CPopup(const platform::d3d::Vector3& position, int32_t value, int32_t kind, bool big);

    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    int32_t kind = 0;
    int32_t digits[10];  // least significant first, -1 unused
    uint32_t digit_count = 0;
    uint32_t next_digit = 0;
    int32_t row = 0;
    bool big = false;

private:
    void SpawnDigits(float m);
    void SpawnPicture(float distance, float m);
};

}  // namespace efEffect
