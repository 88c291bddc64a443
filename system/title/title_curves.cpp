/*
 * Computes the title easing curves by number and narrows the result to float at the end. One
 * switch picks the formula: the rising curves work on t itself, their rise-and-fall partners
 * mostly on u, and the root curves of both groups share NestedRoot. Nothing is kept between calls
 * and t is not clamped, so values outside 0 to 1 go straight into the formulas.
 */
#include "system/title/title_curves.h"

#include <algorithm>
#include <cmath>

namespace quenlow::system::title {

namespace title_curves_local {

constexpr float kPi = 3.1415927f;

// x to the power 1 / 2^roots by repeated square roots; odd for negative x.
double NestedRoot(double x, int roots) {
    // The square root of a negative is NaN, so the root is taken of the magnitude and the sign put
    // back: (-0.25, 1) gives -0.5.
    if (x < 0.0) return -NestedRoot(-x, roots);
    for (int i = 0; i < roots; ++i) x = std::sqrt(x);
    return x;
}

}  // namespace title_curves_local

float TitleCurve(int32_t number, double t) {
    using title_curves_local::kPi;
    using title_curves_local::NestedRoot;
    const double pi = kPi;
    // The rise-and-fall curves run on u, which climbs to 1 at t = 0.5 and falls back.
    const double u = static_cast<float>(2.0 * std::min(t, 1.0 - t));
    double r = 0.0;
    switch (number) {
        case 0:
        case 8:
        case 19:
            r = 1.0;
            break;
        case 1:
            r = t;
            break;
        case 2:
            r = std::sin(t * pi / 2.0);
            break;
        case 3:
            r = (std::cos((1.0 - t) * pi) + 1.0) * 0.5;
            break;
        case 4:
        case 5:
        case 6:
        case 7:
            // Curve 4 takes one square root, curve 7 four, which is t to the power 1/16.
            r = NestedRoot(t, number - 3);
            break;
        case 9:
            r = t * t;
            break;
        case 10:
            r = t * t * t;
            break;
        case 11:
            r = (t * t) * (t * t);
            break;
        case 12:
            r = u;
            break;
        case 13:
            r = std::sin(t * pi);
            break;
        case 14:
            r = (std::cos((2.0 * t - 1.0) * pi) + 1.0) * 0.5;
            break;
        case 15:
        case 16:
        case 17:
        case 18:
            r = NestedRoot(u, number - 14);
            break;
        case 20:
            r = u * u;
            break;
        case 21:
            r = u * u * u;
            break;
        case 22:
            r = (u * u) * (u * u);
            break;
        default:
            r = 0.0;
            break;
    }
    return static_cast<float>(r);
}

}  // namespace quenlow::system::title
