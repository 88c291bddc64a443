// Trap markers: the web of a trap being laid and the glow of a known trap.
//
// `efEffect::CSetTrap` grows a shadow disc, a spider web and a ring on the trap's spot,
// flashes the web after a second and keeps the three standing, drawn by its own Draw
// (the shadow darkens what lies under it), until its owner fades it with `SetAlpha(0)`;
// it ends 0.5 s of active time later. It owns its three quads; no batcher sees them.
// `SpawnWebBurst` flings webs open around a point once.
//
// `efEffect::CTrap` glows for as long as it lives: a dark disc, turning rings, widening
// circles (or streaming domes) and rising sparks in the trap's colour, and twinkling
// crosses for some traps. It is built unregistered; its owner steers, steps or
// registers it and deletes it. Alpha 0 stops the emissions. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/classes/resident_auras.h"
#include "effects/runtime/billboard_variants.h"
#include "effects/runtime/effect.h"
#include "effects/runtime/effect_resources.h"
#include "platform/d3d/math.h"

// √(u ÷ 0.15) below 0.15 (the single-precision 0.15), then 1.
float EaseSqrtRise015(double u);

namespace efEffect {

class CSetTrap : public CEffect {
public:
    CSetTrap(const platform::d3d::Vector3& position, float size);
    ~CSetTrap() override;
    // 0 starts the fade; any other value does nothing.
    void SetAlpha(int32_t alpha) override;
    bool Update(double dt) override;
    bool Draw() override;

    std::vector<std::shared_ptr<CPrimitive>> quads;  // shadow (layer 6), web, ring
    double fade_length = 0;
    double fade_clock = 0;
    uint32_t shadow_colour = 0x64FFFFFFu;
    uint32_t web_colour = 0xC86464C8u;
};

class CTrap : public CSteeredEffect {
public:
    CTrap(const platform::d3d::Vector3& position, uint32_t colour, bool sparkle, bool dome, float scale);
    ~CTrap() override;
    bool Update(double dt) override;

    int32_t layer = 5;
    bool sparkle;
    bool dome;
    EffectResourceCache holder;

private:
    void Domes(float s, uint32_t coloured) const;
};

}  // namespace efEffect

namespace effect_classes {

void SpawnWebBurst(const platform::d3d::Vector3& position, float size);

}  // namespace effect_classes
