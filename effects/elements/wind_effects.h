// Wind effects: a tornado column that builds up from the ground (`efEffect::CTornado`),
// a tornado that travels sideways (`efEffect::CMoveTornado`) and a short wind burst
// with flashes, waves and rings (`efEffect::CWindSonic`), plus the wind-ring recipes
// they and other effects use.
//
// The three classes register themselves (make them with `NewEffect`); their rings and
// vortices live in the batchers and outlive them. The moving tornado's hit area is a
// tracker that is never drawn. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/runtime/billboard.h"
#include "effects/runtime/easing.h"
#include "effects/runtime/effect.h"
#include "effects/runtime/effect_resources.h"
#include "platform/d3d/math.h"

// Orbit about the base in the horizontal plane shifted along x: A and B hold (yaw,
// x shift, radius) at the start and the end.
bool TweenOrbitShiftX(float* out, const float* start, double time, double life, EaseFn ease, const float* a,
                      const float* b);

// A flat ring orbiting the centre half a turn per second; true when the batcher took it.
bool SpawnWindRing(const platform::d3d::Vector3& centre, uint32_t colour, float start_size, float end_size,
                   float orbit_radius, float start_yaw, int32_t layer, double life);
std::shared_ptr<CBillboard> SpawnWindVortex(const platform::d3d::Vector3& centre, float start_size,
                                            float end_size, uint32_t colour, int32_t layer, double life);
// A tilted ring orbiting a centre that moves `x_shift` along x; true when taken.
bool SpawnMovingWindRing(const platform::d3d::Vector3& position, float start_size, float end_size,
                         float orbit_radius, float start_yaw, float x_shift, double life);

namespace efEffect {

class CTornado : public CEffect {
public:
    CTornado(const platform::d3d::Vector3& position, float radius, float height);
    bool Update(double dt) override;

    EffectResourceCache holder;
    double speed = 1.5;
    platform::d3d::Vector3 position;
    platform::d3d::Vector3 centre;
    float radius;
    float height;
    int32_t rings_spawned = 0;
    int32_t ring_total;
    int32_t sound_flag = 1;
};

class CMoveTornado : public CEffect {
public:
    // `unused` is taken and ignored, as callers pass it.
    CMoveTornado(const platform::d3d::Vector3& position, const void* unused, float distance_factor,
                 float radius, double speed, double start_time);
    bool Update(double dt) override;
    void AppendScreenRects(std::vector<ScreenRect>& rects) override;

    float radius;
    uint32_t colour = 0xA06464C8u;
    std::unique_ptr<CBillboard> tracker;
};

class CWindSonic : public CEffect {
public:
    CWindSonic(const platform::d3d::Vector3& position, int32_t unused, bool loud, float alpha, double delay,
               float size);
    bool Update(double dt) override;

    EffectResourceCache holder;
    double duration = 0.3;
    platform::d3d::Vector3 position;
    float size;
    int32_t burst_count = 1;
    int32_t vortices_spawned = 0;
    int32_t stage = 0;
    uint32_t alpha;
    bool ring_flag;
    bool sound_flag;
};

}  // namespace efEffect

std::shared_ptr<efEffect::CWindSonic> CreateWindSonic(const platform::d3d::Vector3& position, float scale);
std::shared_ptr<efEffect::CWindSonic> CreateWindSonicLoud(const platform::d3d::Vector3& position,
                                                          float scale);
