// The two casting marks: the combo effect and the aria effect.
//
// `efEffect::CCombo` marks a chained hit or a power-up on the ground under a unit for
// 0.4 s: a flat disc flashes, thin streaks shoot up, four rings with cylinder waves
// pulse out every 0.1 s and three taller columns rise every 0.07 s, in two colours, on a
// layer the caller gives (also the category of its 3D models). `efEffect::CAria` is the
// chant circle while a unit casts: rays in three colours flicker around the caster for
// a duration and, while switched on, a ring pulses every 0.2 s; a holder may move,
// rescale, fade and switch it. Both register themselves and draw nothing of their own.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/basic/effect_request.h"
#include "effects/runtime/effect.h"
#include "effects/runtime/effect_resources.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CCombo : public CEffect {
public:
    CCombo(const platform::d3d::Vector3& position, float scale, uint32_t colour_a, uint32_t colour_b,
           int32_t sound, int32_t layer);
    bool Update(double dt) override;

    double time_unit = 0.35;
    platform::d3d::Vector3 position;
    float scale;
    uint32_t colour_a;
    uint32_t colour_b;
    int32_t layer;
    uint32_t rings_made = 0;
    uint32_t columns_made = 0;
    bool sound;
    bool started = false;

private:
    void SpawnStreak();
    void SpawnRing();
    void SpawnColumn();
};

class CAria : public CEffect {
public:
    CAria(const platform::d3d::Vector3& position, float scale, uint32_t colour1, uint32_t colour2,
          uint32_t colour3, double duration);
    void SetPosition(const platform::d3d::Vector3* position) override;
    void SetScale(float factor) override;
    void SetAlpha(int32_t alpha) override;
    bool SetSwitch(int32_t on, int32_t unused) override;
    bool Update(double dt) override;

    EffectResourceCache holder;
    double duration;
    platform::d3d::Vector3 position;
    float base_scale;
    float scale_factor = 1.0f;
    uint32_t colour1, colour2, colour3;
    int32_t alpha = 255;
    bool on = true;

private:
    void SpawnRay(uint32_t colour, float length_base, float width_factor);
    // The alpha held to 0..255, so that a value out of range never reaches the colour.
    uint32_t AlphaByte() const;
};

}  // namespace efEffect

// The aria's three colours for an element (white for any element outside 1..7).
void AriaElementColours(int32_t element, uint32_t* colour1, uint32_t* colour2, uint32_t* colour3);
std::shared_ptr<efEffect::CAria> LaunchAria(const platform::d3d::Vector3& position, float scale,
                                            int32_t element, double duration);
// Element from param1 (truncated), scale from power, duration param2 (1.2 s when 0).
std::shared_ptr<efEffect::CAria> LaunchAriaForRequest(const EffectRequest& request);
