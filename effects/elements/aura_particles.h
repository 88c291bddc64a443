// Aura particles and the wind swirl.
//
// `SpawnAuraParticle` is one rising, widening glow; the ring spawners scatter ten of
// them on a circle (the resident auras of the battle call them every so often).
// `SpawnWindSwirl` is a flat spinning wind ring on the ground. Fire-and-forget: the
// pieces live in their batchers and the recipes keep nothing. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/runtime/billboard.h"
#include "effects/runtime/billboard_variants.h"
#include "platform/d3d/math.h"

std::shared_ptr<CBillboard> SpawnAuraParticle(const platform::d3d::Vector3& position, float scale,
                                              uint32_t start_colour, uint32_t end_colour, int32_t layer,
                                              double life);
void SpawnRedAuraParticle(const platform::d3d::Vector3& centre, float radius, float scale);
void SpawnSmokeAuraParticle(const platform::d3d::Vector3& centre, float radius, float scale);
void SpawnWateryAuraParticle(const platform::d3d::Vector3& centre, float radius, float scale);
void SpawnBlueAuraParticle(const platform::d3d::Vector3& centre, float radius, float scale);
// Colour index 0..7 into the pulse colours; any other index spawns nothing.
void SpawnPulseAuraParticle(const platform::d3d::Vector3& centre, int32_t colour_index, float radius,
                            float scale);

std::shared_ptr<CPrimitive> SpawnWindSwirl(const platform::d3d::Vector3& position, uint32_t colour,
                                           double life, float start_size, float end_size, int32_t layer);
