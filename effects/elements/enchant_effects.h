// Enchant effect and enchant recipes.
//
// `efEffect::CEffectEnchant` raises coloured streaks from a ring around the enchanted
// unit for as long as its holder keeps it (it never ends by itself and is made
// unregistered: the requester registers it and drops it when the enchantment ends).
// A streak given a colour without RGB takes the next colour of a seven-colour palette
// shared by every caller, so an uncoloured enchantment shimmers in all colours.
// `SpawnEnchantFlash` is a one-off star flash and `SpawnElementCharge` an element
// charge of rings and radiating streaks. Main thread only.
#pragma once

#include <cstdint>

#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

// √(t / 0.15) up to 0.15, then 1 up to 0.6, then down linearly to 0 at 1.
float EaseRiseHoldFall(double t);

// The palette's RGB values in order, and the shared index of the next one (0..6).
inline constexpr uint32_t kEnchantSparkPalette[7] = {0xC83232u, 0xC86432u, 0x969632u, 0x32C832u,
                                                     0x5FBEFFu, 0x3232C8u, 0x643296u};
int32_t& EnchantPaletteIndex();

namespace efEffect {

class CEffectEnchant : public CEffect {
public:
    CEffectEnchant(const platform::d3d::Vector3& position, float scale, uint32_t colour);
    void SetPosition(const platform::d3d::Vector3* position) override;
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    float scale;
    uint32_t colour;
};

}  // namespace efEffect

void SpawnEnchantSpark(const platform::d3d::Vector3& position, float radius, float size, uint32_t colour);
void SpawnEnchantFlash(const platform::d3d::Vector3& position, uint32_t colour, float size);
// Element 1..6 picks the colour; any other value white.
void SpawnElementCharge(const platform::d3d::Vector3& position, int32_t element);
