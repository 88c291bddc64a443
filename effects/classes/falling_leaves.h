// Leaf showers and the rising bubble.
//
// `efEffect::CSakura` makes ten leaves per 0.01 s of its clock from its emitter centre:
// each bursts out and up, flutters down to the ground height and lies there until it
// fades. The shower ends once the leaves made reach its count (a count of 0 still
// makes one). The four recipes fix picture, tint and size for cherry petals, maple and
// ginkgo leaves and feathers; the healing showers of numbers 392 and 393 are built by
// the effect-classes service. `SpawnRisingBubble` is one bubble that rises and sways.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "effects/runtime/billboard_variants.h"
#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CSakura : public CEffect {
public:
    // The count is held to 0 … `kMaxLeaves`.
    static constexpr int32_t kMaxLeaves = 2000;

    CSakura(const char* picture, const platform::d3d::Vector3& centre, uint32_t colour, float spread,
            int32_t count, float ground, double leaf_life, double start_delay, float leaf_size);
    bool Update(double dt) override;

    std::string picture;
    double leaf_life;
    platform::d3d::Vector3 centre;
    float leaf_size;
    uint32_t colour;
    float spread;
    int32_t count;
    int32_t made = 0;
    float ground;

private:
    void Leaf();
};

}  // namespace efEffect

namespace effect_classes {

// A leaf's path: out to A (a) over the first 15 % of its life, an accelerating fall to
// B (b) until 60 %, then at rest; its x sways by 0.3 sin 4(c/100 + τ) with the phase c
// in b[3] and τ its time held within the fall.
bool TweenVec3WobblePath(float* out, const float* start, double time, double life, EaseFn ease,
                         const float* a, const float* b);
// A leaf's flutter: height a[1], width a[1](1 − |sin d|) with d turning from b[0] by
// b[1] over the fall; full size from 60 % of the life on.
bool TweenVec2PathSize(float* out, const float* start, double time, double life, EaseFn ease, const float* a,
                       const float* b);

// The four showers: a leaf life of 0 means 2 s.
void SpawnFallingSakura(const platform::d3d::Vector3& p, float power, double leaf_life, double start_delay);
void SpawnFallingMaple(const platform::d3d::Vector3& p, float power, double leaf_life, double start_delay);
void SpawnFallingGinkgo(const platform::d3d::Vector3& p, float power, double leaf_life, double start_delay);
void SpawnFallingPlume(const platform::d3d::Vector3& p, float power, double leaf_life, double start_delay);
// The two plain-leaf showers of the healing effects, the second 0.2 s late, with the
// spread and count factor k at that height above the point. Returns the first.
std::shared_ptr<efEffect::CSakura> SpawnHealingLeaves(const platform::d3d::Vector3& p, float k, float height);

std::shared_ptr<CBBSprite> SpawnRisingBubble(const platform::d3d::Vector3& p, float power);

}  // namespace effect_classes
