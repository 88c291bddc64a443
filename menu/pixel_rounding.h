// Whole-pixel rounding of the menus' layout figures, kept as floats.
#pragma once

#include "olib/float_utils.h"

namespace menu2 {

// Rounds half away from zero.
inline float R(float v) {
    return static_cast<float>(v >= 0 ? float_to_i32(v + 0.5f) : float_to_i32(v - 0.5f));
}
// Drops the fraction.
inline float Trunc(float v) {
    return static_cast<float>(float_to_i32(v));
}

}  // namespace menu2
