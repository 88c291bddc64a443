// Smoke emitters: effects that keep throwing out smoke billboards for a short time.
//
// `efEffect::CSmoke` throws puffs out from a ring that widens from its start size to
// its end size while the puffs lift (dust of landings, hits and status effects); it
// emits for 0.6 s. `efEffect::CSmokeBall` rolls a dense cloud of three-puff clouds
// around a centre for 1 / speed seconds. Both draw nothing themselves: their puffs are
// layer-2 billboards in the batcher and outlive them. Both belong to the effect list
// from construction on; make them with `NewEffect`. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/runtime/effect.h"
#include "effects/runtime/effect_resources.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CSmoke : public CEffect {
public:
    // `drift` may be null; an interval of 0 emits nothing.
    CSmoke(const platform::d3d::Vector3& position, float end_size, uint32_t colour,
           const platform::d3d::Vector3* drift, double interval, float spread, float start_size);
    bool Update(double dt) override;

    EffectResourceCache holder;
    platform::d3d::Vector3 position;
    float spread;
    double interval;
    float start_size, end_size;
    uint32_t colour;
    uint32_t base_alpha;
    bool has_drift;
    platform::d3d::Vector3 drift{0, 0, 0};
};

class CSmokeBall : public CEffect {
public:
    explicit CSmokeBall(const platform::d3d::Vector3& centre);
    bool Update(double dt) override;

    EffectResourceCache holder;
    platform::d3d::Vector3 centre;
    uint32_t light_colour = 0xF0F0F0;
    uint32_t dark_colour = 0xB4B4B4;
    double speed = 1.0;
    bool next_light = false;
};

}  // namespace efEffect

// A burst with no drift, puffs every 0.012 s from a ring growing from 0, started 0.2 s in.
std::shared_ptr<efEffect::CSmoke> SpawnSmokeBurst(const platform::d3d::Vector3& position, uint32_t colour,
                                                  float end_size);
// A burst raised by a quarter of its size, puffs every 0.015 s, started at `start_time`.
bool SpawnSmokeBurstDrift(const platform::d3d::Vector3& position, uint32_t colour, float size,
                          const platform::d3d::Vector3* drift, double start_time);

// The grey smoke of actors, their moves and the puppets' smoke events (effects 3 and
// 2): a ring raised by a quarter of its size that starts 0.4 s into its emission, and
// a pair of puffs.
void SpawnGreySmokeRing(const platform::d3d::Vector3& position, float size);
void SpawnGreySmokePuff(const platform::d3d::Vector3& position, float size);
