// Wind cuts and ice bursts.
//
// `SpawnWindSpinner` throws a flat wind swirl from a start to an end point, turning
// three times about a point half its size off its centre over its life. `SpawnWindCut`
// throws one at the target and times the burst there (a coloured hit burst with
// sparks and rings, or a full slash hit) to the blade's arrival: a flight time of 0
// bursts at once. `SpawnIceBurst` is a flash of blue and white rings, gathering streaks
// and sixteen ice shards flying out in the x-y plane; the series repeats it eight times
// at one point, 0.1 s apart. All are recipes: they spawn once and keep nothing. Main
// thread only.
#pragma once

#include <cstdint>

#include "platform/d3d/math.h"

namespace effect_classes {

void SpawnWindSpinner(const platform::d3d::Vector3& start, const platform::d3d::Vector3& end, float size,
                      uint32_t colour, double life, double delay);
void SpawnWindCut(const platform::d3d::Vector3& start, const platform::d3d::Vector3& target, float size,
                  bool blue, bool slash, double flight);
void SpawnIceBurst(const platform::d3d::Vector3& p, float size, double delay);
void SpawnIceBurstSeries(const platform::d3d::Vector3& p, float size, bool extra_sound);

}  // namespace effect_classes
