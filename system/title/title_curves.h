// The easing curves of the title items' tracks: 23 curves numbered 0 to 22, each a
// function of the track's progress t (normally 0 to 1). Curves 1 to 7 and 9 to 11
// rise from 0 to 1; 12 to 18 and 20 to 22 rise to their peak at t = 0.5 and fall
// back; 0, 8 and 19 are the constant 1.
#pragma once

#include <cstdint>

namespace quenlow::system::title {

inline constexpr int32_t kTitleCurveCount = 23;

// Whether `number` names a curve.
constexpr bool IsTitleCurve(int32_t number) {
    return number >= 0 && number < kTitleCurveCount;
}

// Curve `number` at t, in single precision; 0 for a number that names no curve. The
// root curves (4 to 7 and 15 to 18) are odd below 0 (-c(-t)), so that a reversed
// rotation track, which hands them negative values, stays finite.
float TitleCurve(int32_t number, double t);

}  // namespace quenlow::system::title
