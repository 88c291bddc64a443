// Effects an owner keeps and steers: the circle trap, the twinkle, the encounter smoke,
// the magic barrier and the steady smoke.
//
// None of them ends by itself: each `Update` keeps the effect until its holder (an
// actor's resident aura) drops it or the scene ends. The holder sets the alpha every
// step (0 stops the emissions of all but the encounter smoke) and, while its actor is
// visible, the position and scale; what is already emitted keeps its own values. The
// steady smoke also stands for effect numbers the dispatcher does not know. They count
// their ticks on the gated step: nothing while their run group is paused. Main thread
// only.
#pragma once

#include <cstdint>

#include "effects/runtime/effect.h"
#include "effects/runtime/effect_resources.h"
#include "platform/d3d/math.h"

namespace efEffect {

// The position, scale, colour and alpha an owner steers, with their setters.
class CSteeredEffect : public CEffect {
public:
    CSteeredEffect(const platform::d3d::Vector3& position, float scale, uint32_t colour, int32_t mode);
    void SetPosition(const platform::d3d::Vector3* at) override;
    void SetScale(float value) override;
    void SetColor(uint32_t argb) override;
    void SetAlpha(int32_t value) override;

    // ⌊colour alpha × alpha ÷ 255⌋.
    uint32_t ColourAlpha() const;

    platform::d3d::Vector3 position;
    float scale;
    uint32_t colour;
    int32_t alpha = 255;
};

class CCircleTrap : public CSteeredEffect {
public:
    // Emits a second's worth at once, so that the circle shows populated.
    CCircleTrap(const platform::d3d::Vector3& position, float scale);
    ~CCircleTrap() override;
    bool Update(double dt) override;
    static void Emit(const platform::d3d::Vector3& position, float scale, uint32_t colour, int32_t alpha,
                     double t, double step);

    EffectResourceCache holder;
};

class CTwinkle : public CSteeredEffect {
public:
    CTwinkle(const platform::d3d::Vector3& position, float scale);
    ~CTwinkle() override;
    bool Update(double dt) override;

    EffectResourceCache holder;
};

class CEncount : public CSteeredEffect {
public:
    CEncount(const platform::d3d::Vector3& position, float scale);
    bool Update(double dt) override;
};

class CMagicBarrier : public CSteeredEffect {
public:
    // Starts with 60 shells of staggered start clocks.
    CMagicBarrier(const platform::d3d::Vector3& position, float scale);
    bool Update(double dt) override;
    void SpawnShell(double start_clock) const;
};

class CSmokeTest : public CSteeredEffect {
public:
    CSmokeTest(const platform::d3d::Vector3& position, float scale);
    ~CSmokeTest() override;
    bool Update(double dt) override;

    EffectResourceCache holder;
};

}  // namespace efEffect
