// Healing and point cure.
//
// `efEffect::CHealing` winds a double spiral of crosses up around the unit, shrinking
// towards its axis, bursts into a fountain of crosses at the top after 7/15 s and may
// then twinkle pairs of sparkles around the unit's middle, one pair every 0.05 s,
// until it has made its sparkle count. `SetAlpha(0)` ends it at its next update.
// `efEffect::CPointCure` spins a short vortex of wind quads for 0.3 s, then at 0.4 s
// bursts into light balls with a star-shaped flash and ends. The crosses, balls and
// sparkles belong to their batchers and outlive the effects. Main thread only.
#pragma once

#include <cstdint>

#include "effects/runtime/effect.h"
#include "effects/runtime/effect_resources.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CHealing : public CEffect {
public:
    CHealing(const platform::d3d::Vector3& position, float radius, float height, float size_factor,
             uint32_t colour, int32_t sparkle_count, float sparkle_size);
    ~CHealing() override;
    void SetPosition(const platform::d3d::Vector3* position) override;
    void SetAlpha(int32_t alpha) override;
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    float radius;
    float height;
    float size;
    uint32_t rgb;   // alpha 0
    int32_t alpha;  // the colour's alpha byte
    bool sound = true;
    double sparkle_clock = 0;
    int32_t sparkle_count;
    int32_t sparkles_done = 0;
    float sparkle_size;
    EffectResourceCache holder;

private:
    void SpawnCross(const platform::d3d::Vector3& at, bool fountain);
    bool Burst();
    bool Sparkles(double dt);
};

class CPointCure : public CEffect {
public:
    CPointCure(const platform::d3d::Vector3& position, float scale, uint32_t colour, bool star, float flash);
    void SetPosition(const platform::d3d::Vector3* position) override;
    // Keeps the colour's RGB, takes the argument as its alpha byte.
    void SetAlpha(int32_t alpha) override;
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    float scale;
    uint32_t colour;
    bool star;
    float flash;

private:
    void Burst();
};

}  // namespace efEffect
