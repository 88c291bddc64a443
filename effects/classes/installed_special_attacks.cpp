// The effect-classes service's operations for the wind cuts and ice bursts, the reppa
// and power bursts, the fireball shots, the talisman card and capture, and the element
// rows, resonance and strike flashes.
#include "effects/classes/card_capture.h"
#include "effects/classes/element_rows.h"
#include "effects/classes/fireball_shots.h"
#include "effects/classes/installed_classes.h"
#include "effects/classes/knife_skills.h"
#include "effects/classes/power_bursts.h"
#include "effects/classes/wind_cuts.h"

namespace quenlow::effects {

namespace ec = effect_classes;

// The flight time comes before the two flags here but last in the call. Any nonzero blue or slash
// counts as true, so 2 acts like 1.
void InstalledEffectClasses::EffectRecipe063(const Vec3& start, const Vec3& target, float size, double flight,
                                             int32_t blue, int32_t slash) {
    ec::SpawnWindCut(start, target, size, blue != 0, slash != 0, flight);
}

// The unnamed float after the size is accepted and ignored; changing it has no effect on the
// spinner.
void InstalledEffectClasses::EffectRecipe064(const Vec3& start, const Vec3& end, float size, float,
                                             uint32_t colour, float life, double delay) {
    ec::SpawnWindSpinner(start, end, size, colour, life, delay);
}

// Shares SpawnWindCut with 063 but has the slash on in every case. A power of exactly 0 means the
// default of 5; other values, negative ones included, pass unchanged.
void InstalledEffectClasses::EffectRecipe607(const Vec3& start, const Vec3& target, float power, int32_t blue,
                                             float flight) {
    ec::SpawnWindCut(start, target, power == 0 ? 5.0f : power, blue != 0, true, flight);
}

// Asks for 24 strikes of size 8 with flat sparks, 0.03 s apart. The last one starts at 23 * 0.03 =
// 0.69 s, unless kMaxKnifeStrikes cuts the number down.
void InstalledEffectClasses::EffectRecipe704(const Vec3& position) {
    ec::SpawnKnifeSkill(position, 24, 8, true, 0xC8C83232u, 0.03);
}

// Differs from 564 only in the final flag, which is false here and true there.
void InstalledEffectClasses::EffectRecipe491(const Vec3& position, float power) {
    ec::SpawnIceBurstSeries(position, power, false);
}

void InstalledEffectClasses::EffectRecipe564(const Vec3& position, float power) {
    ec::SpawnIceBurstSeries(position, power, true);
}

void InstalledEffectClasses::NewCReppa(const Vec3& position, float size, double delay) {
    NewEffect<efEffect::CReppa>(position, size, delay);
}

// Power 0 stands for the default size 7. Both flags are off, which is the same burst that 456B
// gives when its flag is 0.
void InstalledEffectClasses::EffectRecipe087(const Vec3& position, float power) {
    ec::SpawnPowerBurst(position, false, power == 0 ? 7.0f : power, false);
}

// Shares its spawner with 614, which passes true for the last flag. Unlike 087, a power of 0 is
// handed on as it is.
void InstalledEffectClasses::EffectRecipe387(const Vec3& position, float power) {
    ec::SpawnPowerBurstBig(position, power, false);
}

void InstalledEffectClasses::EffectRecipe614(const Vec3& position, float power) {
    ec::SpawnPowerBurstBig(position, power, true);
}

// The flag makes the burst big and upright at once (456 passes 0).
void InstalledEffectClasses::EffectRecipe456B(const Vec3& position, int32_t size, int32_t big) {
    ec::SpawnPowerBurst(position, big != 0, static_cast<float>(size), big != 0);
}

void InstalledEffectClasses::EffectRecipe401(const Vec3& position, float power) {
    ec::SpawnCrossBursts(position, power);
}

void InstalledEffectClasses::EffectRecipe444(const Vec3& position, float height, float power) {
    ec::SpawnSpinBurst(position, height, power);
}

void InstalledEffectClasses::EffectRecipe703(const Vec3& position, float power) {
    ec::SpawnRotateHitSquare(position, power);
}

// The general form of the fireball: the caller picks power and element. 078 and 079 use the same
// spawner with both fixed.
void InstalledEffectClasses::EffectRecipe654(const Vec3& position, const Vec3& target, float power,
                                             int32_t element, float flight) {
    ec::SpawnElementFireball(position, target, power, element, flight);
}

// Fixed at power 3 and element 1; only the path and flight time vary.
void InstalledEffectClasses::EffectRecipe078(const Vec3& position, const Vec3& target, double flight) {
    ec::SpawnElementFireball(position, target, 3, 1, flight);
}

// The same as 078 except for the element, which is 7 here.
void InstalledEffectClasses::EffectRecipe079(const Vec3& position, const Vec3& target, double flight) {
    ec::SpawnElementFireball(position, target, 3, 7, flight);
}

void InstalledEffectClasses::EffectRecipe080(const Vec3& position, float power) {
    ec::SpawnHeartPop(position, power);
}

void InstalledEffectClasses::EffectRecipe430(const Vec3& position, float power) {
    ec::SpawnSmallBlueBurst(position, power);
}

void InstalledEffectClasses::EffectRecipe430B(const Vec3& position, float power) {
    ec::SpawnBlueRotateHit(position, power);
}

// Passes back the double that SpawnTalismanCard returns, so the result must not be dropped when
// this wrapper is changed.
double InstalledEffectClasses::EffectRecipe640(const Vec3& position, int32_t element, float power,
                                               bool settle, double delay) {
    return ec::SpawnTalismanCard(position, element, power, settle, delay);
}

// The effect takes its arguments in another order than this operation: size moves to the end,
// after colour, turn and duration. The casts give it turn as a float and duration as a double.
void InstalledEffectClasses::NewCHokaku(const Vec3& position, float size, uint32_t colour, int32_t turn,
                                        float duration) {
    NewEffect<efEffect::CHokaku>(position, colour, static_cast<float>(turn), static_cast<double>(duration),
                                 size);
}

void InstalledEffectClasses::EffectRecipe586(const Vec3& position, uint32_t colour, float power,
                                             double delay) {
    ec::SpawnHokakuGather(position, colour, power, delay);
}

// Type and power change places between this signature and the call. Both are numbers that convert
// silently, so mixing them up would still compile.
void InstalledEffectClasses::EffectRecipe592(const Vec3& position, float power, int32_t type, int32_t level) {
    ec::SpawnElementRow(position, type, power, level);
}

void InstalledEffectClasses::EffectRecipe579(const Vec3& position, float power) {
    ec::SpawnRingBlink(position, power);
}

void InstalledEffectClasses::EffectRecipe584(const Vec3& position, float power, double delay) {
    ec::SpawnBoltImpact(position, power, delay);
}

// Takes only position and power from the request and returns the effect to the caller.
std::shared_ptr<CEffect> InstalledEffectClasses::BuildCResonance(const EffectRequest& request) {
    return NewEffect<efEffect::CResonance>(request.position, request.power);
}

}  // namespace quenlow::effects
