// The keyframe curves. Everything is single precision, as the player's values are.
#include "platform/articulated/project.h"

namespace platform::articulated {

namespace {

float Cubic(float s, float p0, float p1, float p2, float p3) {
    const float r = 1.0f - s;
    return r * r * r * p0 + 3.0f * r * r * s * p1 + 3.0f * r * s * s * p2 + s * s * s * p3;
}

// The time axis of a Bézier key is itself a cubic; its parameter for the target time
// is found by halving steps (the curve is monotonic for handles the editor allows).
float Bezier(const Curve& c, float t, float a, float b) {
    const float p0 = c.start_key_time, p1 = c.start_key_time + c.start_time;
    const float p2 = c.end_key_time + c.end_time, p3 = c.end_key_time;
    const float target = p0 + (p3 - p0) * t;
    const float mid = 0.125f * p0 + 0.375f * p1 + 0.375f * p2 + 0.125f * p3;
    float s = mid > target ? 0.25f : 0.75f;
    for (float step = 0.125f; step >= 1.0f / 512.0f; step *= 0.5f) {
        if (Cubic(s, p0, p1, p2, p3) > target)
            s -= step;
        else
            s += step;
    }
    return Cubic(s, a, a + c.start_value, b + c.end_value, b);
}

}  // namespace

float CurveValue(int32_t ip_type, const Curve& curve, float t, float a, float b) {
    switch (ip_type) {
        case kIpLinear:
            return a + (b - a) * t;
        case kIpHermite: {
            const float t2 = t * t, t3 = t2 * t;
            return a * (2 * t3 - 3 * t2 + 1) + b * (3 * t2 - 2 * t3) +
                   (curve.start_value - a) * (t3 - 2 * t2 + t) + (curve.end_value - b) * (t3 - t2);
        }
        case kIpBezier:
            return Bezier(curve, t, a, b);
        case kIpAcceleration:
            return a + (b - a) * t * t;
        case kIpDeceleration:
            return a + (b - a) * (1 - (1 - t) * (1 - t));
        default:
            return a;
    }
}

}  // namespace platform::articulated
