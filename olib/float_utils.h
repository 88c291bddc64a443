// Rounding, floating-point neighbours and wrapping into a period.
//
// Layout values are rounded half to even; the neighbour functions give the next
// representable value for open interval ends; period_wrap_t keeps angles and
// cycle positions in [0, period).
#pragma once

#include <cstdint>

// The nearest integer value, ties to the even one: 2.5 -> 2, 3.5 -> 4, -2.5 -> -2.
// NaN and infinities come back unchanged.
double round_half_even(double x);
float round_half_even_f(float x);

// The largest double below x. NaN and -infinity come back unchanged; +infinity
// gives the largest finite double; 0 and -0 the smallest negative denormal.
double next_double_down(double x);
// The smallest float above x. NaN and +infinity come back unchanged; 0 and -0
// give the smallest positive denormal.
float next_float_up(float x);

// Float to integer: truncation toward zero with a defined result where C++ has
// none. NaN gives 0 and values out of range give the nearest end of the range; the
// unsigned forms accept the signed range too and wrap it, as an integer payload
// would. Every conversion of a value that may be NaN or out of range goes here.
int64_t float_to_i64(double x) noexcept;
int64_t long_float_to_i64(long double x) noexcept;
int32_t float_to_i32(double x) noexcept;
uint64_t float_to_u64(double x) noexcept;
uint32_t float_to_u32(double x) noexcept;

namespace quenlow {

// low + (value - low) modulo (high - low), the modulo taken non-negative, so that
// an index stays in the cyclic range [low, high); low when high = low. The
// difference is taken in 64 bits.
int32_t wrap_into_range(int32_t value, int32_t low, int32_t high);

struct period_wrap_t {
    float period;

    // x wrapped into [0, period), computed in double precision: 0 for every x when
    // the period is <= 0; otherwise NaN when x or the period is NaN or the period is
    // infinite; 0 when x is -infinity; the period itself when x is +infinity.
    float wrap_to_period(float x) const;
};

}  // namespace quenlow
