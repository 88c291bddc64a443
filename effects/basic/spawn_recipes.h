// Shared spawn recipes: one call builds a few billboards, world quads or a ring model
// with fixed textures and channels and hands them over.
//
// The recipes keep nothing. Billboards and world quads live in their layer's batcher
// until their life ends; a ring model is a registered effect. A recipe that returns a
// piece returns it only so that the caller may still adjust it this frame (most set a
// delay through its time); nobody may keep it. Positions and directions are copied.
//
// Random draws come from the program-wide generator in the order the recipes make
// them, so the same seed gives the same picture. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/runtime/billboard.h"
#include "effects/runtime/billboard_variants.h"
#include "effects/runtime/effect_model.h"
#include "platform/d3d/math.h"

// ---- billboards and quads (fade in at once, out from 70 % of the life) --------------------
std::shared_ptr<CBillboard> SpawnBillboardSoft(const char* texture, const platform::d3d::Vector3& position,
                                               double life, float size, uint32_t colour, int32_t layer);
std::shared_ptr<CBillboard> SpawnBillboard(const char* texture, const platform::d3d::Vector3& position,
                                           double life, float size, uint32_t colour, int32_t layer);
// A flat ground quad.
std::shared_ptr<CPrimitive> SpawnPrimitive(const char* texture, const platform::d3d::Vector3& position,
                                           double life, float size, uint32_t colour, int32_t layer);
// On layer 5; with a facing direction the quad's face points along it, else it lies flat.
std::shared_ptr<CPrimitive> SpawnPrimitiveMoving(const char* texture, const platform::d3d::Vector3& position,
                                                 double life, float size, uint32_t colour,
                                                 const platform::d3d::Vector3* facing);

// ---- wave rings ------------------------------------------------------------------------------
// A flat ring widening on the ground to `radius`, coloured from the inner to the outer
// edge. Null when the model cannot be built.
std::shared_ptr<CEffectModel> SpawnWaveCylinder(const platform::d3d::Vector3& position, uint32_t inner_colour,
                                                uint32_t outer_colour, float radius, float v_span,
                                                double life);
// The same ring turned face-on to the camera, drawn without the depth test.
std::shared_ptr<CEffectModel> SpawnWaveCylinderNoDepth(const platform::d3d::Vector3& position,
                                                       uint32_t inner_colour, uint32_t outer_colour,
                                                       float radius, float v_span, double life);

// ---- flashes and rings -------------------------------------------------------------------------
// Three glows whose colour moves to the end colour; the start colour's alpha is ignored.
void SpawnShineFlash(const platform::d3d::Vector3& position, uint32_t start_colour, uint32_t end_colour,
                     float size, double life, double delay);
void SpawnRingFlash(const platform::d3d::Vector3& position, uint32_t colour, float size, int32_t ring_count,
                    float flash_scale, double delay);
void SpawnDoubleRing(const platform::d3d::Vector3& position, uint32_t colour, float size, double delay);
void SpawnSmallHitFlash(const platform::d3d::Vector3& position, uint32_t colour, float size, double delay);

// ---- streaks ------------------------------------------------------------------------------------
// A spark that flies off its own centre by moving its pivot up to `slide`.
std::shared_ptr<CBillboard> SpawnSparkStreak(const platform::d3d::Vector3& position, uint32_t colour,
                                             double life, float width, float height, float rotation,
                                             float slide);
std::shared_ptr<CBillboard> SpawnSparkStreakFlipped(const platform::d3d::Vector3& position, uint32_t colour,
                                                    float width, float height, float rotation,
                                                    float pivot_height, double life);
// A glow travelling `distance` along `direction`, stretched along its path.
std::shared_ptr<CPrimitive> SpawnGlowStreak(const platform::d3d::Vector3& start, uint32_t colour, float width,
                                            float height, const platform::d3d::Vector3& direction,
                                            float distance, double life);
bool SpawnSkillRing(const platform::d3d::Vector3& position, double life, float start_size, float end_size,
                    uint32_t colour, int32_t layer, bool depth_test);

// ---- smoke ---------------------------------------------------------------------------------------
std::shared_ptr<CBillboard> SpawnSmokePuff(const platform::d3d::Vector3& position, uint32_t colour,
                                           float size, const platform::d3d::Vector3* velocity);
// Two puffs, the second beside the first; always true.
bool SpawnSmokePuffPair(const platform::d3d::Vector3& position, uint32_t colour, float size,
                        const platform::d3d::Vector3* velocity, double start_time);
// Three puffs thrown out 120 degrees apart and rising; `speed` shortens their lives.
bool SpawnSmokeCloud(const platform::d3d::Vector3& position, uint32_t colour, float size,
                     const platform::d3d::Vector3* drift, double start_time, double speed);
