// The effect-classes service's operations for the yin-yang field, the leaf showers and
// rising bubble, the fortune, the morning shot and the curse rain.
#include "effects/classes/curse_rain.h"
#include "effects/classes/falling_leaves.h"
#include "effects/classes/fortune.h"
#include "effects/classes/installed_classes.h"
#include "effects/classes/yinyang.h"

namespace quenlow::effects {

// Hands the new effect back to the caller, unlike the void operations below, which keep no handle
// to what they start.
std::shared_ptr<CEffect> InstalledEffectClasses::NewCYinyang(const Vec3& position, float power) {
    return NewEffect<efEffect::CYinyang>(position, power);
}

void InstalledEffectClasses::EffectRecipe708(const Vec3& position, float power) {
    effect_classes::SpawnFortuneTrio(position, power);
}

void InstalledEffectClasses::NewCCurseRain(const Vec3& position, float power) {
    effect_classes::SpawnCurseRain(&position, power);
}

// The whole-number value is widened to float because the effect is built with a float there.
// Nothing is returned, so a caller can't adjust the shot afterwards.
void InstalledEffectClasses::NewCMorningShot(const Vec3& position, int32_t value) {
    NewEffect<efEffect::CMorningShot>(&position, static_cast<float>(value));
}

void InstalledEffectClasses::SpawnSmokeBall(const Vec3& position) {
    effect_classes::SpawnSmokeBall(&position);
}

// Only id 393 selects the reduced factors; every other id gets the full ones. With power 2 and
// param1 10, id 393 passes 1.8 and 7, and id 392 passes 2.6 and 10.
std::shared_ptr<CEffect> InstalledEffectClasses::BuildCSakura(const EffectRequest& r) {
    // 393's showers are smaller and lower than 392's.
    const bool area = r.id == 393;
    return effect_classes::SpawnHealingLeaves(r.position, (area ? 0.9f : 1.3f) * r.power,
                                              (area ? 0.7f : 1.0f) * r.param1);
}

// This and the next three operations share one signature and differ only in the spawner they call.
// Life comes before delay and both are floats, so swapping them would still compile.
void InstalledEffectClasses::EffectRecipe696(const Vec3& position, float power, float life, float delay) {
    effect_classes::SpawnFallingSakura(position, power, life, delay);
}

void InstalledEffectClasses::EffectRecipe697(const Vec3& position, float power, float life, float delay) {
    effect_classes::SpawnFallingMaple(position, power, life, delay);
}

void InstalledEffectClasses::EffectRecipe698(const Vec3& position, float power, float life, float delay) {
    effect_classes::SpawnFallingGinkgo(position, power, life, delay);
}

void InstalledEffectClasses::EffectRecipe699(const Vec3& position, float power, float life, float delay) {
    effect_classes::SpawnFallingPlume(position, power, life, delay);
}

void InstalledEffectClasses::EffectRecipe284(const Vec3& position, float power) {
    effect_classes::SpawnRisingBubble(position, power);
}

}  // namespace quenlow::effects
