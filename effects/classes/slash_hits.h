// Slash hits: a sword cut landing.
//
// `SpawnSlashHit` draws a bright line sweeping through the hit point at the cut's
// angle on the screen (0° up, clockwise; a negative mirror turns it the other way; the
// angle FLT_MAX draws no line), then after 0.1 s a cylinder wave, a flash, sparks,
// optionally a spray of small lightning bolts and two rings, with the cut's sounds.
// The spiral variant winds fire smoke in the screen plane instead of the lightning,
// the ice variant throws ice shards; the burst is the heaviest slash. All of them are
// recipes: they spawn once and keep nothing. The screen frame is read from the
// device's camera at the time of the call. Main thread only.
#pragma once

#include <cstdint>

#include "platform/d3d/math.h"

namespace effect_classes {

using SlashVec3 = platform::d3d::Vector3;

void SpawnSlashHit(const SlashVec3& position, float scale, float angle, float mirror, float length,
                   float lightning, bool rings, int32_t kind, double delay, bool extra_sounds);
// Effect 711.
void SpawnSlashHitBurst(const SlashVec3& position, float scale);
// Thirty bolts thrown out within 0.3 s, after the part of `delay` beyond `lead`.
void SpawnRandomLightning(const SlashVec3& position, float scale, double delay, double lead);
void SpawnSlashHitSpiral(const SlashVec3& position, float scale, float angle, float mirror, float length,
                         float spiral_radius, bool rings, bool variant, bool extra_sounds);
void SpawnSlashHitSpiralSmall(const SlashVec3& position, float scale, float angle, float mirror);
void SpawnSlashHitSpiralMedium(const SlashVec3& position, float scale, float angle, float mirror);
void SpawnSlashHitSpiralLarge(const SlashVec3& position, float scale, float angle, float mirror);
// Four arms of fire smoke winding out in the plane facing the camera; `angle` in radians.
void SpawnSmokeSpiral(const SlashVec3& position, uint32_t colour, float scale, float angle, float radius,
                      double delay);
void SpawnSlashHitIce(const SlashVec3& position, float scale, float angle, float mirror, float length,
                      float shards, bool rings, bool extra_sounds);
void SpawnIceShardBurst(const SlashVec3& position, float scale, double delay);

// The world direction seen on the screen at `degrees` (0 up, 90 right), × 1.5 scale.
SlashVec3 SlashDirection(float radians, float scale);

}  // namespace effect_classes
