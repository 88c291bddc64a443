// Areas of rock formations and of ice crystals.
//
// The crush recipes raise a rock formation (`efEffect::CCrush`) on every cell of a
// diamond round the target, 5, 13 or 25 of them, the largest in the middle; the cross
// adds a glow-ring burst under each. `SpawnIceCrystalField` grows nine crystals round a
// point (the centre one upright, the others leaning out) with glows and a sparkle; they
// shatter together at the end of their lives. `SpawnIceCrystalColumn` stacks five such
// fields 4 units apart into a rising column. All are one-shot; what they make plays
// out by itself. Main thread only.
#pragma once

#include "platform/d3d/math.h"

namespace effect_classes {

// d0 delays the whole cross.
void SpawnCrushCross(const platform::d3d::Vector3& p, float power, double d0);
void SpawnCrushDiamond(const platform::d3d::Vector3& p, float power);
void SpawnCrushDiamondWide(const platform::d3d::Vector3& p, float power);

// s the crystal size, w the wind-swirl size (none when w ≤ 0), yaw the turn of the
// outer crystals' lean about the vertical, tilt how far they lean, r their spacing, t a
// start delay for everything. Returns the centre crystal's life after t (0.8 s).
double SpawnIceCrystalField(const platform::d3d::Vector3& p, float s, float w, float yaw, float tilt, float r,
                            double t);
// k the size, t0 a start delay.
void SpawnIceCrystalColumn(const platform::d3d::Vector3& p, float k, double t0);

}  // namespace effect_classes
