// The effect-classes service's operations for the leaf bursts and rising wind, the
// shikigami, the musical notes and the flower light.
#include "effects/classes/flower_light.h"
#include "effects/classes/installed_classes.h"
#include "effects/classes/leaf_bursts.h"
#include "effects/classes/shikigami_notes.h"

namespace quenlow::effects {

namespace ec = effect_classes;

// The size, radius, height and life scale are neighbouring floats passed on in the same order, so
// a swapped pair would compile unnoticed. The delay stays a double throughout.
void InstalledEffectClasses::EffectRecipe404(const Vec3& position, float size, float radius, float height,
                                             float life_scale, double delay) {
    ec::SpawnKyperLeaves(position, size, radius, height, life_scale, delay);
}

void InstalledEffectClasses::EffectRecipe405(const Vec3& position, float size, float radius, double delay) {
    ec::SpawnRisingStreaks(position, size, radius, delay);
}

void InstalledEffectClasses::EffectRecipe466(const Vec3& position, float power) {
    ec::SpawnLeafWhirlwind(position, power);
}

// The kind goes through unchecked, so its valid range is up to SpawnMusicalNote.
void InstalledEffectClasses::EffectRecipe598(const Vec3& point, int32_t kind, float power) {
    ec::SpawnMusicalNote(point, kind, power);
}

void InstalledEffectClasses::EffectRecipe700(const Vec3& position, float power) {
    ec::SpawnShikigami(position, power);
}

// Reads only the position and power of the request; other fields have no effect on this light. The
// effect is returned so that the caller can keep hold of it.
std::shared_ptr<CEffect> InstalledEffectClasses::BuildCFlowerLight(const EffectRequest& request) {
    return NewEffect<efEffect::CFlowerLight>(request.position, request.power);
}

}  // namespace quenlow::effects
