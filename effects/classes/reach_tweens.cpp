#include "effects/classes/reach_tweens.h"

#include <algorithm>

namespace effect_classes {

bool TweenVec2LerpWithin(float* out, const float* start, double time, double life, EaseFn ease,
                         const float* a, const float* b) {
    const double span = static_cast<double>(b[0]) * life;
    // A piece that reaches its size at once has no span to divide by.
    const float k = span > 0 ? std::min(1.0f, ease(time / span)) : 1.0f;
    for (int i = 0; i < 2; ++i) out[i] = start[i] + (a[i] - start[i]) * k;
    return true;
}

bool TweenScalarLerpWithin(float* out, const float* start, double time, double life, EaseFn ease,
                           const float* a, const float* b) {
    float reach[2] = {a[0], a[0]}, from[2] = {start[0], start[0]}, to[2];
    TweenVec2LerpWithin(to, from, time, life, ease, reach, b);
    *out = to[0];
    return true;
}

}  // namespace effect_classes
