// The random and direction helpers of effect code.
//
// Every draw advances the program-wide xorshift128 generator, so the order in which
// an effect draws is part of what it looks like: recipes call these in the order
// they list their draws. Angles are single precision, as effects store them.
#pragma once

#include "platform/d3d/math.h"

// A uniform double in [0, 1) from two consecutive 32-bit draws x1, x2:
// (x1 + x2 · 2^32) / 2^64.
double EffectRandomUnit();
// A uniform float in [0, 1) from one 32-bit draw (the effects' r).
float EffectRandomFloat();
// (cos a · cos e, sin e, sin a · cos e) for azimuth a and elevation e.
platform::d3d::Vector3 DirectionFromAngles(float azimuth, float elevation);
// Elevation, then azimuth, each r · 2π. The elevation covers the whole circle, so the
// directions are not uniform over the sphere; effects rely on that look.
platform::d3d::Vector3 RandomUnitDirection();
// (cos r, 0, sin r) for r = a uniform float · 2π.
platform::d3d::Vector3 RandomHorizontalDirection();
