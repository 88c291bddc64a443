// Healing effects.
//
// `efEffect::CHeal` winds a double helix of sparks up around the target in 0.7 s; the
// charged form ends it with a burst of twinkling crosses and may then glint with pairs
// of heal sparkles a number of times. `efEffect::CSimpleHeal` is the short form: for
// 0.4 s crosses drift down around the target while two pairs of sparkles glint; it is
// made unregistered for the requester to register. `SetAlpha(0)` silences either at
// its next update. The sparks outlive the effects. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/runtime/billboard.h"
#include "effects/runtime/effect.h"
#include "effects/runtime/effect_resources.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CHeal : public CEffect {
public:
    // A negative glint count is taken as none.
    CHeal(const platform::d3d::Vector3& position, float radius, float spark_size, uint32_t colour,
          int32_t glint_count, bool charged);
    void SetPosition(const platform::d3d::Vector3* position) override;
    void SetAlpha(int32_t alpha) override;
    bool Update(double dt) override;

    EffectResourceCache holder;
    int32_t stage = 0;
    platform::d3d::Vector3 position;
    float radius;
    float spark_size;
    uint32_t colour;
    uint32_t rgb;
    uint32_t alpha;
    int32_t glint_count;
    int32_t glints_done = 0;
    bool charged;
    bool hidden = false;

private:
    bool UpdateHelix(double dt);
    bool UpdateGlints(double dt);
};

class CSimpleHeal : public CEffect {
public:
    // Unregistered: the requester that keeps it registers it.
    CSimpleHeal(const platform::d3d::Vector3& position, float spark_size);
    void SetPosition(const platform::d3d::Vector3* position) override;
    void SetAlpha(int32_t alpha) override;
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    float spark_size;
    uint32_t rgb = 0x5050F0u;
    int32_t alpha = 200;
    int32_t glint_count = 2;
    int32_t glints_done = 0;
    bool hidden = false;
};

}  // namespace efEffect

// Makes a billboard twinkle: it starts invisible and pulses five times up to a random
// level (128..254 / 255) of `alpha`.
void Twinkle(CBillboard& piece, uint32_t alpha);
