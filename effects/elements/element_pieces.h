// Small helpers the elemental effects share: the recipes' random draws, trackers and
// the shrunk hit rectangles.
//
// A tracker is a billboard an effect builds for itself and steps itself, only for its
// motion and its screen rectangle; it never goes to a batcher and is never drawn.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/basic/spawn_pieces.h"
#include "effects/runtime/billboard.h"
#include "effects/runtime/effect_model.h"
#include "effects/runtime/effect_random.h"
#include "olib/xorshift.h"

namespace elements {

using Vec3 = platform::d3d::Vector3;
inline constexpr float kPi = platform::d3d::kPi;
inline constexpr float kTwoPi = 2.0f * kPi;

// The recipes' r: a fresh uniform draw in [0, 1).
inline float r() {
    return EffectRandomFloat();
}
// A fresh uniform draw in [lo, hi).
inline float Uniform(float lo, float hi) {
    return random_float_between({lo, hi});
}
// The lowest bit of the next draw of the program-wide generator.
inline uint32_t LowBit() {
    return xorshift128_next() & 1u;
}

// A tracker billboard of the description (never batched).
std::unique_ptr<CBillboard> MakeTracker(double life, const BillboardDesc& desc, int32_t layer);
// Adds dt to the tracker's time and steps it; false once it has finished.
bool AdvanceTracker(CBillboard& tracker, double dt);
// The tracker's screen rectangle shrunk by 20 % of its width and height on each side.
ScreenRect ShrunkRect(const CBillboard& tracker);
// The tracker's current position.
Vec3 TrackerPosition(const CBillboard& tracker);

// A 3D model's description: position, scale, rotation, first and last colour, UV
// rectangle (left u, top v, right u, bottom v).
ModelDesc MakeModelDesc(const Vec3& position, const Vec3& scale, float rotation, uint32_t first_colour,
                        uint32_t last_colour, const float (&uv)[4]);
// A cylinder wave of `slices` columns: clear at its first row, its scale moving to
// `end_scale`, turning by π/20 and fading (0.2/0.6, squared), textured "effect09". A
// cylinder that cannot be built stays an empty model for its life.
std::shared_ptr<CEffectModel> SpawnTurningCylinder(const ModelDesc& desc, int32_t category, double life,
                                                   uint32_t slices, float top_radius, float bottom_radius,
                                                   const Vec3& end_scale);

}  // namespace elements
