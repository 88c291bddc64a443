// The shikigami summoning and the musical note.
//
// `SpawnShikigami` pops a paper spirit up from the point: it shoots to three times
// its size above it, settles at its size and is wrapped, 0.7 s on, in two combo rings
// and a scatter of rising glows. `SpawnMusicalNote` puts one note of the 4 × 4 note
// atlas at a point, bobbing twice and swelling four times as it fades. The grey smoke
// puff and ring are lower down, in `effects/basic/smoke_emitters.h`, since actors and
// puppets call them too. Main thread only.
#pragma once

#include <cstdint>

#include "platform/d3d/math.h"

namespace effect_classes {

// v = min(1, 5u ÷ 3): 3 √(2v) below v = 0.5, then 3 − 2 (2 (v − 0.5))²; it climbs to 3
// by u = 0.3, falls back to 1 by u = 0.6 and stays there.
float EaseOvershootSettle(double u);

void SpawnShikigami(const platform::d3d::Vector3& p, float size);
// The cell is taken mod 16 (row by row in the atlas).
void SpawnMusicalNote(const platform::d3d::Vector3& q, int32_t cell, float size);

}  // namespace effect_classes
