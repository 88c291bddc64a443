/*
 * Computes animated values from a start value, a time and two parameters. A channel function turns
 * time into progress or takes it in seconds, usually passes it through the easing curve, and
 * blends or offsets the start value with the result. Apart from the flicker curve and the random
 * range, which draw from the shared generator, everything here is stateless, so a value depends on
 * the time asked for and not on earlier frames.
 */
#include "effects/runtime/easing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "olib/xorshift.h"

namespace {

float Lerp(float a, float b, float f) {
    return a + (b - a) * f;
}
void LerpN(float* out, const float* start, const float* a, float f, int n) {
    for (int i = 0; i < n; ++i) out[i] = Lerp(start[i], a[i], f);
}
// A life of 0 counts as finished instead of dividing by zero. The result is not capped, so a piece
// past its life gets values above 1.
float Progress(double time, double life) {
    return static_cast<float>(life != 0 ? time / life : 1.0);
}
bool VelocityN(float* out, const float* start, double time, EaseFn ease, const float* a, int n) {
    // The curve receives seconds here, not a fraction of the life. With EaseLinear `a` is a change
    // per second: start 2, a = 3 and time 0.5 give 3.5.
    const float e = ease(time);
    for (int i = 0; i < n; ++i) out[i] = start[i] + e * a[i];
    return true;
}
bool LerpChannel(float* out, const float* start, double time, double life, EaseFn ease, const float* a,
                 int n) {
    LerpN(out, start, a, ease(Progress(time, life)), n);
    return true;
}
// p0 + 2m (p1 − p0) + m² (p2 − 2 p1 + p0), per component.
void Quadratic(float* out, const float* p0, const float* p1, const float* p2, float m) {
    for (int i = 0; i < 3; ++i)
        out[i] = p0[i] + 2 * m * (p1[i] - p0[i]) + m * m * (p2[i] - 2 * p1[i] + p0[i]);
}

}  // namespace

float EaseLinear(double t) {
    return static_cast<float>(t);
}
// Back at 0 when t = 1, so a lerp with this curve travels to its target and returns. Past 1 it
// turns negative, unlike the absolute variant.
float EaseSineArch(double t) {
    return static_cast<float>(std::sin(t * ::platform::d3d::kPi));
}
float EaseSineArchAbs(double t) {
    return static_cast<float>(std::fabs(std::sin(t * ::platform::d3d::kPi)));
}
float EaseSineBounce2(double t) {
    return static_cast<float>(std::fabs(std::sin(t * (2 * ::platform::d3d::kPi))));
}
float EaseSineBounce4(double t) {
    return static_cast<float>(std::fabs(std::sin(t * (4 * ::platform::d3d::kPi))));
}
float EaseSqrt(double t) {
    return static_cast<float>(std::sqrt(t));
}
float EaseRoot4(double t) {
    return static_cast<float>(std::sqrt(std::sqrt(t)));
}
float EaseRoot8(double t) {
    return static_cast<float>(std::sqrt(std::sqrt(std::sqrt(t))));
}
float EaseRoot16(double t) {
    return static_cast<float>(std::sqrt(std::sqrt(std::sqrt(std::sqrt(t)))));
}
float EaseSquare(double t) {
    return static_cast<float>(t * t);
}
float EaseCube(double t) {
    return static_cast<float>(t * t * t);
}
float EaseOne(double) {
    return 1.0f;
}
float EaseSqrtFirstQuarter(double t) {
    return t < 0.25 ? static_cast<float>(std::sqrt(4 * t)) : 1.0f;
}
// Each call uses up a draw, so the same t can give different results and the shared sequence moves
// on.
float EaseRandomFlicker(double t) {
    return (xorshift128_next() & 1) ? 0.0f : static_cast<float>(t);
}

// Leaves the output untouched. Its address also marks an unused channel, which is_set() tests for.
bool TweenNone(float*, const float*, double, double, EaseFn, const float*, const float*) {
    return true;
}
bool TweenScalarLerp(float* out, const float* start, double time, double life, EaseFn ease, const float* a,
                     const float*) {
    return LerpChannel(out, start, time, life, ease, a, 1);
}
bool TweenScalarVelocity(float* out, const float* start, double time, double, EaseFn ease, const float* a,
                         const float*) {
    return VelocityN(out, start, time, ease, a, 1);
}
bool TweenScalarFadeInOut(float* out, const float* start, double time, double life, EaseFn ease,
                          const float* a, const float* b) {
    const float u = Progress(time, life);
    float f;
    // a[0] and b[0] are the fractions of the life where the rise ends and the fall begins. With
    // 0.2 and 0.8, u = 0.1 and u = 0.9 both give f = 0.5. With a[0] = 0 the rise is skipped
    // without a division.
    if (u < a[0])
        f = u / a[0];
    else if (u < b[0])
        f = 1.0f;
    else
        f = (1.0f - u) / (1.0f - b[0]);
    out[0] = ease(f) * start[0];
    return true;
}
bool TweenVec2Lerp(float* out, const float* start, double time, double life, EaseFn ease, const float* a,
                   const float*) {
    return LerpChannel(out, start, time, life, ease, a, 2);
}
bool TweenVec3Lerp(float* out, const float* start, double time, double life, EaseFn ease, const float* a,
                   const float*) {
    return LerpChannel(out, start, time, life, ease, a, 3);
}
bool TweenVec3Velocity(float* out, const float* start, double time, double, EaseFn ease, const float* a,
                       const float*) {
    return VelocityN(out, start, time, ease, a, 3);
}
bool TweenVec3Ballistic(float* out, const float* start, double time, double, EaseFn ease, const float* a,
                        const float* b) {
    const float s = ease(time);
    for (int i = 0; i < 3; ++i) out[i] = start[i] + a[i] * s + 0.5f * b[i] * s * s;
    return true;
}
bool TweenVec4Lerp(float* out, const float* start, double time, double life, EaseFn ease, const float* a,
                   const float*) {
    return LerpChannel(out, start, time, life, ease, a, 4);
}
bool TweenVec4Velocity(float* out, const float* start, double time, double, EaseFn ease, const float* a,
                       const float*) {
    return VelocityN(out, start, time, ease, a, 4);
}
bool TweenOrbit(float* out, const float* start, double time, double life, EaseFn ease, const float* a,
                const float* b) {
    const float f = ease(Progress(time, life));
    // a and b each hold yaw, pitch and radius, with angles in radians around the start point. Yaw
    // is not wrapped, so a difference above 2π makes more than one turn.
    const float yaw = Lerp(a[0], b[0], f), pitch = Lerp(a[1], b[1], f), r = Lerp(a[2], b[2], f);
    out[0] = start[0] + std::cos(yaw) * std::cos(pitch) * r;
    out[1] = start[1] + std::sin(pitch) * r;
    out[2] = start[2] + std::sin(yaw) * std::cos(pitch) * r;
    return true;
}
bool TweenVec3LerpSpin(float* out, const float* start, double time, double life, EaseFn ease, const float* a,
                       const float* b) {
    LerpN(out, start, a, ease(Progress(time, life)), 3);
    // The circle runs on plain time, not on eased progress: b[0] is radians per second, b[1] the
    // radius and b[2] the heading of its upright plane. At time 0 the point is already one radius
    // away from the start.
    const float w = static_cast<float>(b[0] * time);
    out[0] += std::cos(b[2]) * std::cos(w) * b[1];
    out[1] += std::sin(w) * b[1];
    out[2] += std::sin(b[2]) * std::cos(w) * b[1];
    return true;
}
bool TweenVec3ArcPath(float* out, const float* start, double time, double life, EaseFn, const float* a,
                      const float* b) {
    const float f = Progress(time, life);
    float m[3], d[3], p1[3];
    for (int i = 0; i < 3; ++i) {
        // Two curves meet at m, the midpoint shifted by b, and their control points lie a quarter
        // of the chord to either side of it, so the path has no kink there. From (0, 0) to (8, 0)
        // with b = (0, 4), m is (4, 4) and the controls are (2, 4) and (6, 4).
        m[i] = (start[i] + a[i]) / 2 + b[i];
        d[i] = (a[i] - start[i]) / 4;
    }
    if (f < 0.5f) {
        for (int i = 0; i < 3; ++i) p1[i] = m[i] - d[i];
        Quadratic(out, start, p1, m, 2 * f);
    } else {
        for (int i = 0; i < 3; ++i) p1[i] = m[i] + d[i];
        Quadratic(out, m, p1, a, 2 * f - 1);
    }
    return out[1] > 0;
}
bool TweenVec3DoubleHop(float* out, const float* start, double time, double life, EaseFn ease, const float* a,
                        const float*) {
    const float h = ease(Progress(time, life));
    if (h < 0.5f) {
        // `a` is an offset, not a target. The first hop covers 70 percent of it and the second the
        // rest, while y is replaced by a sine arch, of height a[1] and then half that.
        const float k = 2 * h * 0.7f;
        for (int i = 0; i < 3; ++i) out[i] = start[i] + a[i] * k;
        out[1] = start[1] + a[1] * std::sin(2 * h * ::platform::d3d::kPi);
    } else {
        const float h2 = h - 0.5f;
        const float k = 2 * h2 * 0.3f + 0.7f;
        for (int i = 0; i < 3; ++i) out[i] = start[i] + a[i] * k;
        out[1] = start[1] + 0.5f * a[1] * std::sin(2 * h2 * ::platform::d3d::kPi);
    }
    return true;
}
bool TweenVec2PopWobble(float* out, const float*, double time, double life, EaseFn, const float* a,
                        const float*) {
    const float u = Progress(time, life);
    const float d = std::min(u * (10.0f / 3.0f), 1.0f);
    out[0] = a[0] * d;
    out[1] = a[1] * d;
    const float w = std::min(u * (5.0f / 3.0f), 1.0f);
    // Full size is reached at u = 0.3, but until u = 0.6 the width alone closes to zero and
    // reopens four times, first at u = 0.075.
    out[0] = out[0] * (1.0f - std::fabs(std::sin(w * 4 * ::platform::d3d::kPi)));
    return true;
}

bool RunScalarChannel(const BillboardChannel& channel, float* out, const float* start, double time,
                      double life) {
    return channel.function(out, start, time, life, channel.ease, channel.a, channel.b);
}

double EffectRandomRange(double a, double b) {
    if (a == b) return a;
    const double lo = std::min(a, b), hi = std::max(a, b);
    // 27 + 26 bits: a double in [0, 1) with every one of its 53 mantissa bits random.
    const uint32_t high = xorshift128_next() >> 5;
    // Separate statements fix the order of the two draws, which a single expression would leave
    // open.
    const uint32_t low = xorshift128_next() >> 6;
    const double u = (high * 67108864.0 + low) / 9007199254740992.0;
    return lo + (hi - lo) * u;
}
