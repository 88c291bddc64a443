/*
 * Builds coloured hits and element combos from the basic effect recipes, each call handing a fixed
 * set of colours and size factors to them. The light hits list their parts here, while the heavy
 * ones leave the burst to a ready-made recipe and add a ring flash in the same colour as the light
 * form.
 */
#include "effects/classes/element_hits.h"

#include "effects/basic/hit_recipes.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/elements/cast_marks.h"

namespace effect_classes {

void ElementComboColours(int32_t element, uint32_t* colour_a, uint32_t* colour_b) {
    static constexpr uint32_t kColours[7][2] = {
        {0x64C85050, 0x78C83232}, {0x646464C8, 0x783232C8}, {0x5064FA14, 0x60145014},
        {0x64969632, 0x783C3C14}, {0x78643296, 0x9028143C}, {0x64C86432, 0x78502814},
        {0x646464C8, 0x783232C8},
    };
    // The range test guards the table index: element 1 reads row 0, element 7 reads row 6, and 0
    // or 8 falls back to grey. Elements 2 and 7 share their colours.
    const bool known = element >= 1 && element <= 7;
    *colour_a = known ? kColours[element - 1][0] : 0x46A0A0A0u;
    *colour_b = known ? kColours[element - 1][1] : 0x54808080u;
}

void SpawnElementCombo(const Vec3& p, float size, int32_t element) {
    // The flag must be up while the combo is created, as that is when it takes effect.
    InterfaceEffectFlag = true;
    uint32_t a = 0, b = 0;
    ElementComboColours(element, &a, &b);
    NewEffect<efEffect::CCombo>(p, size, a, b, 1, 5);
    InterfaceEffectFlag = false;
}

void SpawnBlueHit(const Vec3& p, float size, float angle) {
    SpawnHitBurst(p, 0x8C5A5AE6u, size, angle, 0xC85A5AE6u, 1.0f, true, 0);
    SpawnBallBurst3D(p, 0x8C6464C8u, 0.15f, 0.8f * size, 4, 0.6, 0);
    SpawnRingFlash(p, 0xC85A5AE6u, size, 1, 1.0f, 0);
}

void SpawnBlueHitHeavy(const Vec3& p, float size, float angle) {
    SpawnBlueHitBurst(p, size, angle);
    SpawnRingFlash(p, 0xC85A5AE6u, size, 2, 1.0f, 0);
}

void SpawnRedHit(const Vec3& p, float size, float angle) {
    SpawnHitBurst(p, 0xA0C85032u, size, angle, 0xDCC85032u, 1.2f, true, 0);
    SpawnBallBurst3D(p, 0x8CC86432u, 0.15f, 1.1f * size, 8, 0.6, 0);
    SpawnRingFlash(p, 0xDCC85032u, size, 1, 1.0f, 0);
}

void SpawnRedHitHeavy(const Vec3& p, float size, float angle) {
    SpawnRedHitBurst(p, size, angle, 0);
    SpawnRingFlash(p, 0xDCC85032u, size, 2, 1.0f, 0);
}

void SpawnFireHit(const Vec3& p, float size) {
    SpawnHitSparks3D(p, 0xC8C83232u, 0.15f, 1.4f * size, 0.6, 0);
    // Two flashes of the same colours overlap, at 1.5 and 2 × size.
    SpawnShineFlash(p, 0xC86432u, 0xC83232u, 1.5f * size, 0.2, 0);
    SpawnShineFlash(p, 0xC86432u, 0xC83232u, 2 * size, 0.2, 0);
    SpawnRingFlash(p, 0xF0C85032u, size, 1, 1.0f, 0);
}

}  // namespace effect_classes
