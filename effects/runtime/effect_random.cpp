/*
 * Turns draws from the shared random generator into numbers and unit directions. The direction
 * helpers scale float draws to angles in radians; one hands two angles to DirectionFromAngles, the
 * other takes the sine and cosine itself.
 */
#include "effects/runtime/effect_random.h"

#include <cmath>

#include "olib/start_globals.h"
#include "olib/xorshift.h"

namespace {

constexpr float kTwoPi = 6.2831855f;

}  // namespace

double EffectRandomUnit() {
    return random_double_between(doubleRange01);
}

float EffectRandomFloat() {
    return random_float_between(floatRangeBelow1);
}

platform::d3d::Vector3 DirectionFromAngles(float azimuth, float elevation) {
    const auto ca = static_cast<float>(std::cos(static_cast<double>(azimuth)));
    const auto sa = static_cast<float>(std::sin(static_cast<double>(azimuth)));
    const auto ce = static_cast<float>(std::cos(static_cast<double>(elevation)));
    const auto se = static_cast<float>(std::sin(static_cast<double>(elevation)));
    return {ca * ce, se, sa * ce};
}

platform::d3d::Vector3 RandomUnitDirection() {
    // The two draws stay in separate statements: as arguments of one call their order would be
    // unspecified, and elevation and azimuth could swap.
    const float e = EffectRandomFloat() * kTwoPi;
    const float a = EffectRandomFloat() * kTwoPi;
    return DirectionFromAngles(a, e);
}

platform::d3d::Vector3 RandomHorizontalDirection() {
    const double r = EffectRandomFloat() * kTwoPi;
    return {static_cast<float>(std::cos(r)), 0.0f, static_cast<float>(std::sin(r))};
}
