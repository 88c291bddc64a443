// Element combos and coloured hits.
//
// `SpawnElementCombo` raises the combo rings in the colours of an element in the
// interface group; it leaves the interface flag clear, whatever it was (callers that
// had set it set it again). The blue, red and fire hits put the hit bursts, ball bursts
// and ring flashes of the basic effects together, each in a light and a heavy form.
// All are recipes: they spawn once and keep nothing. Main thread only.
#pragma once

#include <cstdint>

#include "platform/d3d/math.h"

namespace effect_classes {

// The two ring colours of an element (1 to 7; any other value is grey).
void ElementComboColours(int32_t element, uint32_t* colour_a, uint32_t* colour_b);
void SpawnElementCombo(const platform::d3d::Vector3& p, float size, int32_t element);
void SpawnBlueHit(const platform::d3d::Vector3& p, float size, float angle);
void SpawnBlueHitHeavy(const platform::d3d::Vector3& p, float size, float angle);
void SpawnRedHit(const platform::d3d::Vector3& p, float size, float angle);
void SpawnRedHitHeavy(const platform::d3d::Vector3& p, float size, float angle);
void SpawnFireHit(const platform::d3d::Vector3& p, float size);

}  // namespace effect_classes
