// Wind pillars, pillar bursts, the red whirlwind blow, the stone thrust and the swirl
// bursts.
//
// The wind pillar shoots tall sky-blue tubes up from a point with sparks and, a
// quarter of a second later, wind swirls; the pillar burst throws up six short tubes
// with rings at their feet in two waves, then waves and smoke. `SpawnRotateBlowFire`
// is the red rotating blow ringed by rising flame streaks and embers;
// `SpawnStoneThrustImpact` bursts stones out along a thrust and across the x-y plane;
// `SpawnSwirlSparkBurst` lays one swirl a tenth of a second over a duration and throws
// twenty sparks. `TweenVec3LerpSway` moves straight with a dying sideways sway.
// Recipes keep nothing. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/runtime/effect_model.h"
#include "platform/d3d/math.h"

namespace effect_classes {

// x and z lerp to A; y rises by |sin πu| of the way to A.y and comes back.
bool TweenVec3ArcLerp(float* out, const float* start, double time, double life, EaseFn ease, const float* a,
                      const float* b);
// start → A by the easing, plus (0.8u + 0.2)·sin 3πu·B with the raw u.
bool TweenVec3LerpSway(float* out, const float* start, double time, double life, EaseFn ease, const float* a,
                       const float* b);

// A tube stretching from nothing to (w, h, w) and back down, culled unless of category 2.
std::shared_ptr<CEffectModel> SpawnRisingTube(const platform::d3d::Vector3& p, uint32_t colour, float w,
                                              float h, float top_radius, int32_t category, double life,
                                              double delay);
void SpawnWindPillar(const platform::d3d::Vector3& p, float s, double delay);
void SpawnWindPillarFromRequest(const platform::d3d::Vector3& p, float s);
void SpawnPillarBurst(const platform::d3d::Vector3& p, float s);

void SpawnRotateBlowFire(const platform::d3d::Vector3& p, float z);
void SpawnStoneThrustImpact(const platform::d3d::Vector3& p, float z, float angle);
void SpawnSwirlSparkBurst(const platform::d3d::Vector3& p, float z, double duration);

}  // namespace effect_classes
