#include "olib/float_utils.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

// Exact for every finite input: for x >= 0, x - floor(x) has no rounding error,
// so halves are detected exactly and integral values (all of them from 2^52 on)
// stay as they are. Ties to even are symmetric, so negatives mirror positives.
template <typename Real>
Real RoundHalfEven(Real x) {
    if (!std::isfinite(x)) return x;
    if (x < Real(0)) return -RoundHalfEven(-x);
    const Real below = std::floor(x);
    const Real fraction = x - below;
    if (fraction < Real(0.5)) return below;
    if (fraction > Real(0.5)) return below + Real(1);
    // Exactly halfway: the even one of below and below + 1.
    return std::fmod(below, Real(2)) == Real(0) ? below : below + Real(1);
}

}  // namespace

double round_half_even(double x) {
    return RoundHalfEven(x);
}

float round_half_even_f(float x) {
    return RoundHalfEven(x);
}

double next_double_down(double x) {
    if (std::isnan(x) || x == -INFINITY) return x;
    if (x == 0.0) return -std::bit_cast<double>(uint64_t{1});
    const auto bits = std::bit_cast<uint64_t>(x);
    return std::bit_cast<double>(x < 0.0 ? bits + 1 : bits - 1);
}

float next_float_up(float x) {
    if (std::isnan(x) || x == INFINITY) return x;
    if (x == 0.0f) return std::bit_cast<float>(uint32_t{1});
    const auto bits = std::bit_cast<uint32_t>(x);
    return std::bit_cast<float>(x > 0.0f ? bits + 1 : bits - 1);
}

namespace quenlow {

float period_wrap_t::wrap_to_period(float x) const {
    // A period <= 0 (-infinity included) gives 0 for every x, NaN too.
    if (period <= 0.0f) return 0.0f;
    if (std::isnan(x) || std::isnan(period) || std::isinf(period)) return NAN;
    if (x == -INFINITY) return 0.0f;
    if (x == INFINITY) return period;
    const double p = period;
    const double v = x;
    if (v >= 0.0) return static_cast<float>(std::fmod(v, p));
    return static_cast<float>(std::fmod(v + (std::floor(-v / p) + 1.0) * p, p));
}

}  // namespace quenlow
