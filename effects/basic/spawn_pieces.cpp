/*
 * Building blocks for billboard effects: a description is filled, a piece is handed to the batcher
 * and given its texture, and then the tween helpers set one channel each on it. Those helpers take
 * a reference, so callers must first check the returned pointer for null. The recorder is the only
 * state kept here.
 */
#include "effects/basic/spawn_pieces.h"

#include <cmath>

#include "effects/runtime/effect_resources.h"
#include "olib/float_utils.h"

namespace spawn {

namespace {
// Borrowed, not owned: pass null to `SetSpawnRecorder` before the vector goes away. Null turns
// recording off.
std::vector<SpawnedPiece>* g_recorder = nullptr;
}  // namespace

void SetSpawnRecorder(std::vector<SpawnedPiece>* recorder) {
    g_recorder = recorder;
}

BillboardDesc Desc(const Vec3& at, float w, float h, uint32_t colour) {
    BillboardDesc d;
    d.position[0] = at.x;
    d.position[1] = at.y;
    d.position[2] = at.z;
    d.size[0] = w;
    d.size[1] = h;
    d.colour = colour;
    return d;
}

std::shared_ptr<CBillboard> AddPiece(const char* texture, std::shared_ptr<CBillboard> piece) {
    std::shared_ptr<CBillboard> held = CVertexMgr::AddPrimitive(std::move(piece));
    // A piece the batcher did not take gets no texture and is not recorded; the caller sees null.
    if (!held) return nullptr;
    LoadEffectTexture(held->texture, texture);
    if (g_recorder) g_recorder->push_back({held, texture});
    return held;
}

std::shared_ptr<CBillboard> AddBillboard(const char* texture, double life, const BillboardDesc& desc,
                                         int32_t layer) {
    return AddPiece(texture, std::make_shared<CBillboard>(life, desc, layer));
}

std::shared_ptr<CPrimitive> AddPrimitive(const char* texture, double life, const BillboardDesc& desc,
                                         int32_t layer, bool align, const Vec3& up) {
    auto piece = std::make_shared<CPrimitive>(desc, layer, align, up, life);
    // `AddPiece` returns the base type, so the local pointer is kept to hand back the derived one,
    // and the result serves only as a success test.
    return AddPiece(texture, piece) ? piece : nullptr;
}

void SizeTo(CBillboard& p, float w, float h, EaseFn ease) {
    const float to[2] = {w, h};
    p.SetChannel(CBillboard::kSize, TweenVec2Lerp, ease, to, nullptr);
}

void PivotTo(CBillboard& p, float x, float y, EaseFn ease) {
    const float to[2] = {x, y};
    p.SetChannel(CBillboard::kPivot, TweenVec2Lerp, ease, to, nullptr);
}

void RotationTo(CBillboard& p, float angle, EaseFn ease) {
    p.SetChannel(CBillboard::kRotation, TweenScalarLerp, ease, &angle, nullptr);
}

void PositionTo(CBillboard& p, const Vec3& to, EaseFn ease) {
    const float v[3] = {to.x, to.y, to.z};
    p.SetChannel(CBillboard::kPosition, TweenVec3Lerp, ease, v, nullptr);
}

void Ballistic(CBillboard& p, const Vec3& velocity, const Vec3& acceleration, EaseFn ease) {
    const float v[3] = {velocity.x, velocity.y, velocity.z};
    const float a[3] = {acceleration.x, acceleration.y, acceleration.z};
    p.SetChannel(CBillboard::kPosition, TweenVec3Ballistic, ease, v, a);
}

void Drift(CBillboard& p, const Vec3& velocity) {
    const float v[3] = {velocity.x, velocity.y, velocity.z};
    p.SetChannel(CBillboard::kPosition, TweenVec3Velocity, EaseLinear, v, nullptr);
}

void ColourTo(CBillboard& p, const float rgba[4], EaseFn ease) {
    p.SetChannel(CBillboard::kColour, TweenVec4Lerp, ease, rgba, nullptr);
}

void ColourTo(CBillboard& p, uint32_t argb) {
    float to[4];
    ToFloats(argb, to);
    ColourTo(p, to, EaseLinear);
}

// Both limits are fractions of the piece's life: with 0.15 and 0.7, a life of 0.8 s is fully faded
// in at 0.12 s and starts to fade out at 0.56 s.
void Fade(CBillboard& p, float in_end, float out_start) {
    p.SetChannel(CBillboard::kAlpha, TweenScalarFadeInOut, EaseLinear, &in_end, &out_start);
}

void ToFloats(uint32_t argb, float rgba[4]) {
    rgba[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    rgba[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    rgba[2] = static_cast<float>(argb & 0xFF) / 255.0f;
    rgba[3] = static_cast<float>(argb >> 24) / 255.0f;
}

// Counts the interval boundaries passed between `time - dt` and `time`, so no remainder has to be
// stored. With interval 0.015, time 0.04 and dt 0.02 this is 2 - 1 = 1; a long frame can yield
// several, a short one none. Flooring instead of truncating makes a start before 0 count the
// boundary at 0.
int64_t DueCount(double time, double dt, double interval) {
    if (interval == 0) return 0;
    return float_to_i64(std::floor(time / interval)) - float_to_i64(std::floor((time - dt) / interval));
}

}  // namespace spawn
