/*
 * Holds the shared helpers too long to inline: an order-free random draw, a rotation between two
 * directions and a sound list.
 */
#include "effects/classes/class_conventions.h"

#include <algorithm>
#include <cmath>

#include "effects/runtime/effect_sound.h"

namespace effect_classes {

float USorted(float a, float b) {
    if (a == b) return a;
    return a < b ? U(a, b) : U(b, a);
}

platform::d3d::Matrix RotationBetween(const Vec3& a, const Vec3& b) {
    namespace d3d = platform::d3d;
    Vec3 axis;
    d3d::Vec3Cross(&axis, a, b);
    const float sine = d3d::Vec3Length(axis);
    const bool apart = d3d::Vec3Dot(a, b) < 0;
    // The minimum keeps rounding above 1 from making asin return NaN. Asin stops at 90°, so the
    // dot product decides the rest: at 120° the sine 0.866 gives 60°, corrected to 120°.
    float angle = std::asin(std::min(sine, 1.0f));
    if (apart) angle = kPi - angle;
    if (sine < 1e-06f) {
        d3d::Vec3Cross(&axis, {0, 1, 0}, a);
        // Needed when a itself lies along the y axis.
        if (d3d::Vec3Length(axis) < 1e-06f) d3d::Vec3Cross(&axis, {0, 0, 1}, a);
        angle = apart ? kPi : 0;
    }
    d3d::Matrix m;
    d3d::MatrixRotationAxis(&m, axis, angle);
    return m;
}

void PlayEach(std::initializer_list<const char*> names, double delay) {
    for (const char* name : names) PlayEffectSE(name, 100, delay);
}

}  // namespace effect_classes
