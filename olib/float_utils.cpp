/*
 * Rounds, steps, wraps and converts floating-point numbers, with the special cases decided before
 * the arithmetic. NaN, infinities and range ends are tested first because a cast out of range is
 * undefined in C++ and a step in the bit pattern would leave the number line. The functions keep
 * no state. Both rounding functions share one template, and float_to_u64 hands negative values to
 * float_to_i64.
 */
#include "olib/float_utils.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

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
    // Zero needs its own case: subtracting 1 from the bits of 0.0 would wrap to all ones, which is
    // a NaN.
    if (x == 0.0) return -std::bit_cast<double>(uint64_t{1});
    const auto bits = std::bit_cast<uint64_t>(x);
    // Within one sign, neighbouring doubles have neighbouring bit patterns that grow with the
    // magnitude. Going down therefore adds 1 for negatives and subtracts 1 for positives.
    return std::bit_cast<double>(x < 0.0 ? bits + 1 : bits - 1);
}

float next_float_up(float x) {
    if (std::isnan(x) || x == INFINITY) return x;
    if (x == 0.0f) return std::bit_cast<float>(uint32_t{1});
    const auto bits = std::bit_cast<uint32_t>(x);
    return std::bit_cast<float>(x > 0.0f ? bits + 1 : bits - 1);
}

namespace quenlow {

int32_t wrap_into_range(int32_t value, int32_t low, int32_t high) {
    const int64_t n = int64_t{high} - int64_t{low};
    if (n == 0) return low;
    const int64_t d = int64_t{value} - int64_t{low};
    // `%` keeps the sign of the dividend. For -1 in [0, 4): -1 % 4 is -1, plus 4 is 3. The last `%
    // n` turns -4 into 0 rather than 4.
    const int64_t r = d < 0 ? ((d % n) + n) % n : d % n;
    // `r` can exceed the int32_t range, so the sum is made in unsigned arithmetic, where wrapping
    // is defined.
    return static_cast<int32_t>(static_cast<uint32_t>(low) + static_cast<uint32_t>(r));
}

float period_wrap_t::wrap_to_period(float x) const {
    // A period <= 0 (-infinity included) gives 0 for every x, NaN too.
    if (period <= 0.0f) return 0.0f;
    if (std::isnan(x) || std::isnan(period) || std::isinf(period)) return NAN;
    if (x == -INFINITY) return 0.0f;
    if (x == INFINITY) return period;
    const double p = period;
    const double v = x;
    if (v >= 0.0) return static_cast<float>(std::fmod(v, p));
    // Lifts `v` to zero or above first: -30 with period 360 gives 330. An exact -360 is lifted to
    // 360, which fmod brings to 0.
    return static_cast<float>(std::fmod(v + (std::floor(-v / p) + 1.0) * p, p));
}

}  // namespace quenlow

int64_t long_float_to_i64(long double x) noexcept {
    if (std::isnan(x)) return 0;
    if (x >= 9223372036854775808.0L) return std::numeric_limits<int64_t>::max();
    if (x < -9223372036854775808.0L) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(x);
}

int64_t float_to_i64(double x) noexcept {
    if (std::isnan(x)) return 0;
    // 2^63 is exact as a double, while the largest int64_t is not, hence `>=` against the power of
    // two.
    if (x >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
    if (x < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(x);
}

int32_t float_to_i32(double x) noexcept {
    if (std::isnan(x)) return 0;
    if (x >= 2147483648.0) return std::numeric_limits<int32_t>::max();
    // Values between -2147483649 and -2147483648 still truncate to the minimum, so the bound lies
    // one lower.
    if (x <= -2147483649.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(x);
}

uint64_t float_to_u64(double x) noexcept {
    if (std::isnan(x)) return 0;
    if (x >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
    if (x >= 0) return static_cast<uint64_t>(x);
    return static_cast<uint64_t>(float_to_i64(x));
}

uint32_t float_to_u32(double x) noexcept {
    if (std::isnan(x)) return 0;
    if (x >= 4294967296.0) return std::numeric_limits<uint32_t>::max();
    if (x <= -2147483649.0) return static_cast<uint32_t>(std::numeric_limits<int32_t>::min());
    // Passing through int64_t makes negatives wrap: -1.0 gives 4294967295.
    return static_cast<uint32_t>(static_cast<int64_t>(x));
}
