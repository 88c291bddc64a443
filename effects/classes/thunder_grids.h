// Thunder grids, fire blasts and the fire whirl.
//
// `SpawnThunderGrid` strikes a square (or diamond) grid of ground cells with bolts
// falling from 40 units above, a ring flash and, where asked, a ball of short bolts on
// each; the thunder fields are its effect-number forms with their sounds. The fire
// blasts set off a fire burst, the blue one with a blue fire storm. `SpawnFireWhirl`
// contracts five flat fire rings onto the target, winds three arms of smoke up round it
// and then bursts into fire and a fire storm. All are one-shot. Main thread only.
#pragma once

#include "effects/runtime/easing.h"
#include "platform/d3d/math.h"

namespace effect_classes {

// The most cells a grid reaches out on each side: extents above it are held to it.
inline constexpr int32_t kThunderGridMaxExtent = 16;

// One and a half turns round the start at the radius A.y from the angle A.x, rising by
// A.z, slowly at first (by the square of the eased progress).
bool TweenVec3HelixRise(float* out, const float* start, double time, double life, EaseFn ease, const float* a,
                        const float* b);

// n the extent (cells −(n − 1) … n − 1 on each axis), s the size, blue the colours
// (else gold), diamond keeps |x| + |z| ≤ n − 1, ball_factor the balls' scale, spacing
// between cells, centre_only a ball on the centre cell alone, t a start delay.
void SpawnThunderGrid(const platform::d3d::Vector3& p, int32_t n, float s, bool blue, bool diamond,
                      float ball_factor, float spacing, bool centre_only, double t);
void SpawnThunderField(const platform::d3d::Vector3& p, int32_t n, float s, bool diamond);
void SpawnThunderFieldHeavy(const platform::d3d::Vector3& p, int32_t n, float s, bool diamond);

void SpawnFireBlast(const platform::d3d::Vector3& p);
void SpawnBlueFireBlast(const platform::d3d::Vector3& p);
void SpawnFireWhirl(const platform::d3d::Vector3& p, float power);

}  // namespace effect_classes
