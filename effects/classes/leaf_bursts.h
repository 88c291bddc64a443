// Leaf bursts and rising wind for the lifting and whirlwind skills.
//
// `SpawnKyperLeaves` drops 30 leaves from above a point's edge to the ground further
// out and lifts them again still further out, each along a quadratic Bezier curve in
// one direction from the point. `SpawnRisingStreaks` shoots 30 thin green streaks up
// and out around the point. `SpawnLeafWhirlwind` stacks three leaf bursts, climbs a
// column with flat wind rings and winds the wind spiral round it. Main thread only.
#pragma once

#include "platform/d3d/math.h"

namespace effect_classes {

// Position channel: the quadratic Bezier curve from the start value through the
// control point A to the end point B, s = ease(time ÷ life).
bool TweenVec3QuadBezier(float* out, const float* start, double time, double life, float (*ease)(double),
                         const float* a, const float* b);

void SpawnKyperLeaves(const platform::d3d::Vector3& p, float size, float radius, float height,
                      double life_scale, double delay);
void SpawnRisingStreaks(const platform::d3d::Vector3& p, float size, float radius, double delay);
void SpawnLeafWhirlwind(const platform::d3d::Vector3& p, float power);

}  // namespace effect_classes
