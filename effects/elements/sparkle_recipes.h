// Sparkle, explosion and impact recipes: the star-shaped glint of the ice and healing
// effects, the 16-frame explosion sheet, debris thrown out under gravity, and the
// impact burst of the special fire and the catastrophe stones.
//
// Fire-and-forget: every piece goes to its layer's batcher and lives by its own
// channels; the recipes keep nothing. Random draws are made in a fixed order, so a
// seed gives the same picture. Main thread only.
#pragma once

#include <cstdint>

#include "platform/d3d/math.h"

// A cross that grows and shrinks back with a faint halo; both wait `delay` first.
void SpawnHealSparkle(const platform::d3d::Vector3& position, uint32_t colour, double life, float size,
                      float rotation, double delay);
// Two sheet sprites (layers 2 and 5); a negative start time delays both. Always true.
bool SpawnExplosionSprite(const platform::d3d::Vector3& position, bool depth_test, double life, float size,
                          double start_time);
// `count` pieces thrown out from points around the position; always true.
bool SpawnDebrisBurst(const char* texture, const platform::d3d::Vector3& position, float radius, float lift,
                      float piece_size, uint32_t colour, int32_t layer, int32_t count, bool depth_test,
                      double delay);
// A light column and a ground ring, then sparks and a second ring, or (heavy) stones
// and an explosion emitter. Always true.
bool SpawnImpactBurst(const platform::d3d::Vector3& position, bool heavy, double life, float size,
                      float height, bool depth_test);
