// Channel operations of this folder's classes that reach their target before the end
// of the piece's life and hold it from then on.
#pragma once

#include "effects/runtime/easing.h"

namespace effect_classes {

// vec2: S + (A − S) × min(1, ease(t ÷ (B.x × L))): at A from the fraction B.x of the
// life on (B.y is not read). A fraction of 0 or less stands at A at once. Keeps running.
bool TweenVec2LerpWithin(float* out, const float* start, double time, double life, EaseFn ease,
                         const float* a, const float* b);
// scalar: S + (A − S) × min(1, ease(t ÷ (B × L))), the same reach for one value.
bool TweenScalarLerpWithin(float* out, const float* start, double time, double life, EaseFn ease,
                           const float* a, const float* b);

}  // namespace effect_classes
