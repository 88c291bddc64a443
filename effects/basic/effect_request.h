// The record by which an effect is asked for by number.
//
// A caller fills an `EffectRequest` and hands it to `PlayEffect` (effects/dispatch);
// recipes that read the whole request (the angled hit, the ball spray by kind) take
// it by reference too. Nothing keeps a request past the call.
#pragma once

#include <bit>
#include <cstdint>

#include "platform/d3d/math.h"

struct EffectRequest {
    int32_t id = 0;   // effect number 1..711
    double time = 0;  // start time of the main object: negative waits that long
    platform::d3d::Vector3 position{0, 0, 0};
    platform::d3d::Vector3 target{0, 0, 0};  // zero when there is none
    float rotation[3] = {0, 0, 0};           // rotation[0] is the facing angle in radians
    float power = 1.0f;
    int32_t element = 0;  // 1..6; anything else is the neutral colour
    // Effect-specific numbers: floats for every number but the pop-ups, which store a
    // signed integer in param1's bits and test param2's bits for non-zero.
    float param1 = 0;
    float param2 = 0;

    float angle() const { return rotation[0]; }
    // The 32 bits of a parameter read as the signed integer the pop-up callers stored.
    static int32_t Bits(float value) { return std::bit_cast<int32_t>(value); }
};
