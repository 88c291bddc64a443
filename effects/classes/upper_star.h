// The wind helix and the upper star: two special attacks built whole at the request,
// their pieces spread over two to three seconds by start delays.
//
// `SpawnWindHelix` stacks swirling wind rings into a column, winds a double helix of
// twinkling crosses round it (its radius and crosses do not scale with the size) and
// lets two sparkle clouds rise. `SpawnUpperStar` lays a magic circle that turns from
// red to green, grows a five-pointed star of upper bursts out from the centre and
// rings it with 102 more, already under way; it draws no random number. Main thread
// only.
#pragma once

#include "platform/d3d/math.h"

namespace effect_classes {

void SpawnWindHelix(const platform::d3d::Vector3& p, float s);
void SpawnUpperStar(const platform::d3d::Vector3& p, float s);

}  // namespace effect_classes
