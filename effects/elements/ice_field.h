// The ice field effect and the ice recipes built from the standard ice crystal.
//
// `efEffect::CIce` grows six rows of crystals, three abreast, marching away from the
// caster; `SpawnIceCluster` raises up to nine crystals in a fixed pattern around a
// point; `SpawnIcicleFall` drops five icicles that land and stand; `SpawnIceOrb` forms
// two ice spheres. Every crystal comes with the same dressing of wind swirls, glows and
// a sparkle. The crystals and pieces are independent of whoever made them. Main thread
// only.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/runtime/effect.h"
#include "effects/runtime/effect_resources.h"
#include "platform/d3d/math.h"

// (2t)² below 0.5, else 1.
float EaseSquareRiseHalf(double t);

// The dressing at the foot of a crystal: two pairs of wind swirls (size k·u), a base
// glow, two glows up its length and a heal sparkle, all waiting `delay`.
void SpawnCrystalDressing(const platform::d3d::Vector3& at, float width, float length, double glow_life,
                          float k, float u, double delay);

namespace efEffect {

class CIce : public CEffect {
public:
    static constexpr uint32_t kRows = 6;

    CIce(const platform::d3d::Vector3& position, const platform::d3d::Vector3& direction, float scale);
    bool Update(double dt) override;

    EffectResourceCache holder;
    platform::d3d::Vector3 position;
    platform::d3d::Vector3 direction;
    platform::d3d::Vector3 side;
    float scale;
    uint32_t rows_spawned = 0;
};

}  // namespace efEffect

// Direction (sin a, 0, cos a).
std::shared_ptr<efEffect::CIce> LaunchIce(const platform::d3d::Vector3& position, float angle, float scale);
// Up to nine crystals (a larger count is held to nine, a count below 1 makes none).
void SpawnIceCluster(const platform::d3d::Vector3& position, float scale, int32_t count, int32_t late_sound);
// Always five icicles: `count` is taken and ignored, as callers pass 5.
void SpawnIcicleFall(const platform::d3d::Vector3& position, float scale, int32_t count, int32_t late_sound);
void SpawnIceOrb(const platform::d3d::Vector3& position, float scale);
