// The fire spiral, the byako barrage and the wind flares: one-shot recipes that spawn
// with start delays and keep nothing.
//
// `SpawnFireSpiral` lays a double spiral of fires winding in to a large fire at the
// centre, then wind rings, waves and a glow; the speed divides every delay, never a
// life. `SpawnFireSpiralRings` adds three rings of fires around a fast spiral.
// `SpawnByakoBarrage` rains thirty pairs of byako beams and explosions around a point.
// `SpawnWindFlare` and `SpawnGroundWindFlare` make short bursts of spinning flares,
// facing the screen or lying on the ground. Main thread only.
#pragma once

#include <cstdint>

#include "effects/runtime/easing.h"
#include "platform/d3d/math.h"

namespace effect_classes {

// vec2: to A by the fraction B.x of the life, then both components to the single value
// B.y by the end.
bool TweenVec2TwoStage(float* out, const float* start, double time, double life, EaseFn ease, const float* a,
                       const float* b);
// scalar: to A by the fraction B of the life and held; the time is clamped before the
// curve.
bool TweenScalarLerpUntil(float* out, const float* start, double time, double life, EaseFn ease,
                          const float* a, const float* b);

void SpawnFireSpiral(const platform::d3d::Vector3& p, float s, double speed);
void SpawnFireSpiralRings(const platform::d3d::Vector3& p, float s);
void SpawnByakoBarrage(const platform::d3d::Vector3& p, float s);
void SpawnWindFlare(const platform::d3d::Vector3& p, uint32_t colour, float s, int32_t count, float glow);
void SpawnGroundWindFlare(const platform::d3d::Vector3& p, float s, float glow);

}  // namespace effect_classes
