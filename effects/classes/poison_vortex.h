// The poison vortex, the poison clouds and the three ring bursts.
//
// `SpawnPoisonVortex` winds two arms of dark and purple smoke puffs in to the target
// over T seconds, in the plane that faces the camera at the call, and leaves two
// poison clouds when the spiral closes; `SpawnPoisonClouds` makes the clouds alone, in
// red. The ring bursts stack three flat rings at three heights: the spiral rings wind
// in to the axis, the stacked ones hold and shrink, the pulsing ones dip twice. All are
// one-shot: what they make plays out by its own lives and delays. Main thread only.
#pragma once

#include "effects/runtime/easing.h"
#include "platform/d3d/math.h"

namespace effect_classes {

// 1 below 0.2, falling to 0 at 0.6, then 0.
float EaseHoldHighThenFall(double x);
// 0 below 0.65, then rising by (x − 0.65) ÷ 0.35, uncapped.
float EaseLateRise65(double x);
// 0 below 0.3, then rising by (x − 0.3) ÷ 0.7, uncapped.
float EaseLateRise30(double x);
// 0 below 0.2, a sine arch up to 1 and back by 0.6, rising again to 1 at 0.8, then 1.
float EaseArchThenRise(double x);
// A circle in the horizontal plane round the start: with e the eased progress, radius
// e × A.x at the angle A.y + e × A.z (sin for x, cos for z); y kept.
bool TweenVec3OrbitXZ(float* out, const float* start, double time, double life, EaseFn ease, const float* a,
                      const float* b);

// S the puff size, B the spiral's outer radius, A the angle each arm sweeps, T the
// time the spiral takes to close.
void SpawnPoisonVortex(const platform::d3d::Vector3& p, float s, float b, float a, double t);
void SpawnPoisonClouds(const platform::d3d::Vector3& p, float power);
void SpawnSpiralRings(const platform::d3d::Vector3& p, float s);
void SpawnStackedRings(const platform::d3d::Vector3& p, float s);
void SpawnPulsingRings(const platform::d3d::Vector3& p, float s);

}  // namespace effect_classes
