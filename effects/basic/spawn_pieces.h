// The steps every spawn recipe repeats: describe a piece, hand it to its layer's
// batcher with its texture, then set its channels.
//
// A recipe builds a piece, calls `AddPiece` and applies its channel settings only to
// what comes back (null means the piece was lost, and the recipe goes on). Tests
// install a `SpawnRecorder` to see every piece the recipes hand over, with the texture
// name asked for (which a test without picture files cannot read off the piece).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/runtime/billboard.h"
#include "effects/runtime/billboard_variants.h"
#include "platform/d3d/math.h"

namespace spawn {

using Vec3 = platform::d3d::Vector3;

struct SpawnedPiece {
    std::shared_ptr<CBillboard> piece;
    std::string texture;
};
// Null stops recording.
void SetSpawnRecorder(std::vector<SpawnedPiece>* recorder);

// Position, size w × h, colour; pivot, rotation and UV at their defaults.
BillboardDesc Desc(const Vec3& at, float w, float h, uint32_t colour);

// Hands the piece to its batcher and loads the named texture into it; null when the
// batcher refused it.
std::shared_ptr<CBillboard> AddPiece(const char* texture, std::shared_ptr<CBillboard> piece);
// A screen billboard / a flat world quad of the description, added.
std::shared_ptr<CBillboard> AddBillboard(const char* texture, double life, const BillboardDesc& desc,
                                         int32_t layer);
std::shared_ptr<CPrimitive> AddPrimitive(const char* texture, double life, const BillboardDesc& desc,
                                         int32_t layer, bool align = false, const Vec3& up = {0, 1, 0});

// ---- channel settings ---------------------------------------------------------------
void SizeTo(CBillboard& p, float w, float h, EaseFn ease);
void PivotTo(CBillboard& p, float x, float y, EaseFn ease);
void RotationTo(CBillboard& p, float angle, EaseFn ease);
void PositionTo(CBillboard& p, const Vec3& to, EaseFn ease);
void Ballistic(CBillboard& p, const Vec3& velocity, const Vec3& acceleration, EaseFn ease);
void Drift(CBillboard& p, const Vec3& velocity);
// Toward four floats R, G, B, A (0..1), linearly unless an easing is given.
void ColourTo(CBillboard& p, const float rgba[4], EaseFn ease);
void ColourTo(CBillboard& p, uint32_t argb);
void Fade(CBillboard& p, float in_end, float out_start);

// ---- colour helpers ---------------------------------------------------------------------
// The alpha byte shifted right by one, RGB kept.
inline uint32_t AlphaHalved(uint32_t c) {
    return (c & 0x00FFFFFFu) | ((c >> 1) & 0x7F000000u);
}
inline uint32_t WithAlpha(uint32_t c, uint32_t alpha) {
    return (c & 0x00FFFFFFu) | (alpha << 24);
}
void ToFloats(uint32_t argb, float rgba[4]);

// Emitters spawn one piece per interval boundary crossed in the step that ended at
// `time`: a long frame spawns every piece due in it, a step of 0 none. 0 without an
// interval.
int64_t DueCount(double time, double dt, double interval);

}  // namespace spawn
