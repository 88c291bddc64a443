// The effect-classes service's operations for the fire spiral, the byako barrage and
// the wind flares.
#include "effects/classes/fire_spiral.h"
#include "effects/classes/installed_classes.h"

namespace quenlow::effects {

namespace ec = effect_classes;

// The value is the spiral's speed: 428 passes 1, 661 passes 2.
void InstalledEffectClasses::EffectRecipe428(const Vec3& position, float power, int32_t value) {
    ec::SpawnFireSpiral(position, power, static_cast<double>(value));
}

void InstalledEffectClasses::EffectRecipe662(const Vec3& position, float power) {
    ec::SpawnFireSpiralRings(position, power);
}

void InstalledEffectClasses::EffectRecipe429(const Vec3& position, float power) {
    ec::SpawnByakoBarrage(position, power);
}

void InstalledEffectClasses::EffectRecipe441(const Vec3& position, uint32_t colour, float power,
                                             int32_t value, float value2) {
    ec::SpawnWindFlare(position, colour, power, value, value2);
}

void InstalledEffectClasses::EffectRecipe443(const Vec3& position, float power, float value) {
    ec::SpawnGroundWindFlare(position, power, value);
}

}  // namespace quenlow::effects
