/*
 * Turns requests for visual effects, addressed by recipe number or by class name, into concrete
 * effect objects. Each method adapts its caller's arguments to what the effect wants, which can
 * mean reordering them, turning integer flags into bools or widening floats to doubles. It then
 * either builds the effect here with NewEffect or hands the work to a helper in effect_classes. A
 * few methods instead return an unregistered object, and its owner must then register or step it.
 * InstallEffectClasses ties this together: it publishes one static service object and sets the
 * upper-effect hook, so it has to run before code relies on either.
 */
#include "effects/classes/installed_classes.h"

#include <cmath>

#include "effects/basic/upper_effect_hook.h"
#include "effects/classes/azusa_thrust.h"
#include "effects/classes/blood_bubbles.h"
#include "effects/classes/bombs.h"
#include "effects/classes/byako.h"
#include "effects/classes/catastrophe.h"
#include "effects/classes/crush_fields.h"
#include "effects/classes/cut_in.h"
#include "effects/classes/dark_magic.h"
#include "effects/classes/drain_trails.h"
#include "effects/classes/element_hits.h"
#include "effects/classes/explosions.h"
#include "effects/classes/fire_effects.h"
#include "effects/classes/fire_storm.h"
#include "effects/classes/flying_weapons.h"
#include "effects/classes/galaxy_ball.h"
#include "effects/classes/ground_effects.h"
#include "effects/classes/healing.h"
#include "effects/classes/iceberg.h"
#include "effects/classes/impact_hits.h"
#include "effects/classes/knife_skills.h"
#include "effects/classes/machine_gun.h"
#include "effects/classes/magma_circle.h"
#include "effects/classes/pillar_bursts.h"
#include "effects/classes/poison_vortex.h"
#include "effects/classes/popup.h"
#include "effects/classes/projectile.h"
#include "effects/classes/recovery_effects.h"
#include "effects/classes/resident_auras.h"
#include "effects/classes/skill_hits.h"
#include "effects/classes/slash_hits.h"
#include "effects/classes/slash_skills.h"
#include "effects/classes/spell_strikes.h"
#include "effects/classes/status_clouds.h"
#include "effects/classes/sword_skills.h"
#include "effects/classes/talismans.h"
#include "effects/classes/thrust_hits.h"
#include "effects/classes/thunder_grids.h"
#include "effects/classes/trap_effects.h"
#include "effects/classes/upper_burst.h"
#include "effects/classes/upper_hits.h"
#include "effects/classes/upper_star.h"
#include "effects/classes/world_end.h"

namespace quenlow::effects {

namespace ec = effect_classes;

// ---- magma pool, magic circle, world end, wind helix, upper star, iceberg, catastrophe
// and tempest ----

// Handed back unregistered: its owner registers, moves and deletes it.
std::shared_ptr<CEffect> InstalledEffectClasses::BuildCMagma(const EffectRequest& request) {
    // A plain make_shared leaves the returned pointer as the sole owner. If the caller drops it
    // without registering it, the pool is destroyed at once. Switching to NewEffect would register
    // it here, ahead of the owner doing so itself.
    return std::make_shared<efEffect::CMagma>(request.position, request.power);
}

void InstalledEffectClasses::EffectRecipe415(const Vec3& position, float power) {
    ec::SpawnMagicCircle(position, power);
}

void InstalledEffectClasses::NewCWorldEnd(const Vec3& position, float size, uint32_t colour_a,
                                          uint32_t colour_b) {
    // The pointer that NewEffect returns is dropped here, as in the other void methods that use
    // it, so the effect lives on only through what NewEffect keeps. A bare make_shared in this
    // place would destroy the effect before the method returned. The size also moves from second
    // place to last, behind the two colours.
    NewEffect<efEffect::CWorldEnd>(position, colour_a, colour_b, size);
}

void InstalledEffectClasses::EffectRecipe421(const Vec3& position, float power) {
    ec::SpawnWindHelix(position, power);
}

void InstalledEffectClasses::EffectRecipe423(const Vec3& position, float power) {
    ec::SpawnUpperStar(position, power);
}

void InstalledEffectClasses::NewCIceberg(const Vec3& position, const Vec3& scale, float size) {
    NewEffect<efEffect::CIceberg>(position, scale, size);
}

void InstalledEffectClasses::NewCCatastrophe(const Vec3& position, float size) {
    NewEffect<efEffect::CCatastrophe>(position, size);
}

void InstalledEffectClasses::NewCTempest(const Vec3& position, float size) {
    NewEffect<efEffect::CTempest>(position, size);
}

void InstalledEffectClasses::NewCPopup(const Vec3& position, int32_t kind) {
    // The number of arguments picks the CPopup constructor. In this two-argument form the integer
    // after the position is the kind, while in the four-argument form used by NewCPopupValues the
    // integer in that same place is the value.
    NewEffect<efEffect::CPopup>(position, kind);
}

void InstalledEffectClasses::NewCPopupValues(const Vec3& position, int32_t value, int32_t kind, bool big) {
    // Value and kind are both int32_t and sit side by side, so swapping them compiles without a
    // warning. With value 250 and kind 3 the constructor must receive 250 first and 3 second.
    NewEffect<efEffect::CPopup>(position, value, kind, big);
}

void InstalledEffectClasses::NewCHealing(const Vec3& position, float radius, float height, float size_factor,
                                         uint32_t colour, int32_t sparkles, float sparkle_size) {
    NewEffect<efEffect::CHealing>(position, radius, height, size_factor, colour, sparkles, sparkle_size);
}

std::shared_ptr<CEffect> InstalledEffectClasses::NewCPointCure(const Vec3& point, float scale,
                                                               uint32_t colour, int32_t star, float flash) {
    // The star flag arrives as an integer and counts as set for anything but zero, so 1, 2 and -1
    // all become true. The effect is also returned, which lets the caller keep hold of it after it
    // has been made.
    return NewEffect<efEffect::CPointCure>(point, scale, colour, star != 0, flash);
}

void InstalledEffectClasses::NewCFire(const Vec3& position, float smoke_size, float flame_size,
                                      float ember_size, float spread, int32_t embers, uint32_t fire_colour,
                                      uint32_t ember_colour, int32_t high_layer, float ember_period,
                                      float ember_life) {
    // The constructor wants a different order from this method. The smoke and flame sizes come
    // right after the position in the parameters but go last in the call, and the ember size moves
    // up to second place. Nearly all of these are floats, so a slip in the order compiles and
    // shows only on screen. With smoke 4, flame 3 and ember 0.5, the call starts with position,
    // 0.5 and ends with 4, 3.
    NewEffect<efEffect::CFire>(position, ember_size, spread, embers, fire_colour, ember_colour,
                               high_layer != 0, ember_period, ember_life, smoke_size, flame_size);
}

void InstalledEffectClasses::NewCMolotov(const Vec3& position, float smoke_size, float flame_size,
                                         float ember_size, float spread, int32_t embers, float ember_period,
                                         float ember_life) {
    // Uses the same reordering as NewCFire, with smoke and flame sizes at the end, but has no
    // colours and no layer flag to pass. A change to the order in one of the two constructors does
    // not carry over to the other.
    NewEffect<efEffect::CMolotov>(position, ember_size, spread, embers, ember_period, ember_life, smoke_size,
                                  flame_size);
}

void InstalledEffectClasses::NewCMoveFire(const Vec3& position, const Vec3& target, float width,
                                          uint32_t colour, float duration) {
    // The width goes from third place to last, behind colour and duration. Since uint32_t and
    // float convert to each other implicitly, passing the arguments in parameter order would still
    // compile, with the width read as a colour.
    NewEffect<efEffect::CMoveFire>(position, target, colour, duration, width);
}

void InstalledEffectClasses::SpawnSlashHit(const Vec3& position, float size, float slash_angle, float mirror,
                                           float length, float lightning, bool rings, int32_t kind,
                                           double delay, bool extra_sounds) {
    ec::SpawnSlashHit(position, size, slash_angle, mirror, length, lightning, rings, kind, delay,
                      extra_sounds);
}

void InstalledEffectClasses::SpawnRandomLightning(const Vec3& position, float scale, float delay,
                                                  float lead) {
    ec::SpawnRandomLightning(position, scale, delay, lead);
}

void InstalledEffectClasses::EffectRecipe711(const Vec3& position, float power) {
    ec::SpawnSlashHitBurst(position, power);
}

// The rows do not pass the extra-sounds flag: it is set exactly where a smoke spiral is
// made (144 and the medium and large presets), so it follows the spiral radius.
void InstalledEffectClasses::EffectRecipe144(const Vec3& position, float power, float angle, float mirror,
                                             float length, float spiral_radius, int32_t rings,
                                             int32_t variant) {
    ec::SpawnSlashHitSpiral(position, power, angle, mirror, length, spiral_radius, rings != 0, variant != 0,
                            spiral_radius > 0);
}

void InstalledEffectClasses::EffectRecipe199(const Vec3& position, float power, float angle, float mirror) {
    // The caller chooses only power, angle and mirror here. The length, spiral radius, ring flag
    // and variant that number 144 takes from its row are not passed, so the small preset has to
    // supply them itself. The same holds for the medium and large presets in numbers 200 and 201.
    ec::SpawnSlashHitSpiralSmall(position, power, angle, mirror);
}

void InstalledEffectClasses::EffectRecipe200(const Vec3& position, float power, float angle, float mirror) {
    ec::SpawnSlashHitSpiralMedium(position, power, angle, mirror);
}

void InstalledEffectClasses::EffectRecipe201(const Vec3& position, float power, float angle, float mirror) {
    ec::SpawnSlashHitSpiralLarge(position, power, angle, mirror);
}

// As with the spiral, the extra sounds go with the shards (309 and 310).
void InstalledEffectClasses::EffectRecipe308(const Vec3& position, float power, float angle, float mirror,
                                             float length, float shards, int32_t rings) {
    // The shard value does double duty: it is passed on as it is, and its sign decides the extra
    // sounds. A value of 0.8 gives true, while 0 or a negative value gives false. The ring flag is
    // independent of it and is true for any non-zero integer.
    ec::SpawnSlashHitIce(position, power, angle, mirror, length, shards, rings != 0, shards > 0);
}

void InstalledEffectClasses::EffectRecipe655(const Vec3& position, uint32_t colour, float power) {
    // The row supplies only colour and power. The fifth argument scales with the power, so a power
    // of 2 gives 3.0, while the 0 before it and the closing 0.1 stay the same whatever the power
    // is.
    ec::SpawnSmokeSpiral(position, colour, power, 0, 1.5f * power, 0.1);
}

void InstalledEffectClasses::EffectRecipe656(const Vec3& position, float power, double delay) {
    ec::SpawnIceShardBurst(position, power, delay);
}

void InstalledEffectClasses::NewCCutIn(int32_t picture, int32_t letter, float master_alpha,
                                       const Vec3& offset, float scale_x, float scale_y, bool mirrored,
                                       int32_t alternate_sound) {
    // The two scale floats are gathered into a local vector because the constructor takes the
    // scale by pointer. That pointer is valid only until this method returns, and the offset
    // pointer only as long as the caller's vector exists. Neither address may be kept by the
    // effect for later frames.
    const platform::d3d::Vector2 scale{scale_x, scale_y};
    NewEffect<efEffect::CCutIn>(picture, letter, master_alpha, &offset, &scale, mirrored,
                                alternate_sound != 0);
}

void InstalledEffectClasses::LaunchInterfaceCutIn(int32_t picture, int32_t letter, float scale,
                                                  int32_t mirror_source, int32_t alternate_sound) {
    // Goes through the class's own static Create instead of NewEffect, so how the cut-in is built
    // and kept is settled there. Mirror_source is passed on as an integer, not reduced to a flag
    // as alternate_sound is, so its exact value still reaches Create.
    efEffect::CCutIn::Create(picture, letter, scale, mirror_source, alternate_sound != 0);
}

void InstalledEffectClasses::NewCLaser(const Vec3& position, float angle, int32_t reach, float thickness,
                                       float life) {
    // The parameters are shuffled: thickness and life move ahead of the angle, and the reach goes
    // last as a float. For angle 1.57, reach 12, thickness 0.5 and life 2 the constructor sees
    // 0.5, 2.0, 1.57, 12.0 after the position. All four are numeric, so the compiler will not
    // catch a wrong order.
    NewEffect<efEffect::CLaser>(position, thickness, static_cast<double>(life), angle,
                                static_cast<float>(reach));
}

std::shared_ptr<CEffect> InstalledEffectClasses::BuildCLastCurse(const EffectRequest& request) {
    // The request's power is scaled down by ten before it becomes the effect's size argument, so a
    // power of 30 arrives as 3. The result is registered as well as returned, unlike the other
    // Build methods that use make_shared.
    return NewEffect<efEffect::CLastCurse>(request.position, request.power / 10);
}

// Without the mesh the strike still stands: it ends at its first update.
std::shared_ptr<CEffect> InstalledEffectClasses::BuildCHalvStrike(const EffectRequest& request) {
    // The strike is created first and given its mesh second, since LoadMesh is a method of the
    // finished object. Both steps happen before this method returns. The load's outcome is not
    // examined here, so the caller gets a non-null strike whether or not the mesh was found.
    auto strike = NewEffect<efEffect::CHalvStrike>(request.position, request.power, request.angle());
    strike->LoadMesh();
    return strike;
}

void InstalledEffectClasses::EffectRecipe695(const Vec3& position, float power) {
    ec::SpawnWindPillarFromRequest(position, power);
}

void InstalledEffectClasses::EffectRecipe180(const Vec3& position, float power) {
    ec::SpawnPillarBurst(position, power);
}

void InstalledEffectClasses::EffectRecipe188(const Vec3& position, float power) {
    ec::SpawnRotateBlowFire(position, power);
}

void InstalledEffectClasses::EffectRecipe062(const Vec3& position, float power, float angle) {
    ec::SpawnStoneThrustImpact(position, power, angle);
}

void InstalledEffectClasses::EffectRecipe280(const Vec3& position, float power, float duration) {
    // Widening a float to a double keeps its value exactly, including its rounding. A duration
    // written as 0.1f therefore arrives as about 0.1000000015, not as the double 0.1, which
    // matters if the receiving code compares it for equality with a double constant.
    ec::SpawnSwirlSparkBurst(position, power, static_cast<double>(duration));
}

void InstalledEffectClasses::EffectRecipe554(const Vec3& position, float angle, float power) {
    // Numbers 554 and 608 share one helper and differ only in the last flag, false here and true
    // there. Both take the angle before the power, the reverse of number 062 above, so a row
    // copied from one to the other needs its two floats swapped.
    ec::SpawnAzusaSkill7(position, angle, power, false);
}

void InstalledEffectClasses::EffectRecipe608(const Vec3& position, float angle, float power) {
    ec::SpawnAzusaSkill7(position, angle, power, true);
}

void InstalledEffectClasses::NewCLimeBomb(const Vec3& position, int32_t size, float duration) {
    // The row's size is a whole number while the bomb works in floats. The conversion is exact for
    // magnitudes up to 16,777,216, and beyond that neighbouring integers may round to the same
    // float.
    NewEffect<efEffect::CLimeBomb>(position, static_cast<float>(size), static_cast<double>(duration));
}

void InstalledEffectClasses::NewCRuruvaBomb(const Vec3& position, int32_t size, float duration) {
    NewEffect<efEffect::CRuruvaBomb>(position, static_cast<float>(size), static_cast<double>(duration));
}

void InstalledEffectClasses::NewCProjectile(int32_t kind, const Vec3& start, const Vec3& middle,
                                            const Vec3& target, float scale, double seconds) {
    // Kind, middle point and scale come straight from the caller. BuildCProjectile below uses the
    // same class but fixes the kind at 0, works out the middle point itself and multiplies the
    // power by 1.5, so equal numbers given to the two do not produce equal projectiles.
    NewEffect<efEffect::CProjectile>(kind, start, middle, target, scale, seconds);
}

void InstalledEffectClasses::EffectRecipe068(const Vec3& start, const Vec3& target, float power,
                                             double seconds) {
    // Leaves construction to CreateGlowArrow, which takes only the two end points, the power and
    // the time. Kind and middle point are not passed, so they cannot be set from this recipe.
    efEffect::CProjectile::CreateGlowArrow(start, target, power, seconds);
}

std::shared_ptr<CEffect> InstalledEffectClasses::BuildCProjectile(const EffectRequest& request) {
    // The middle point is halfway between start and target, shifted along y by param2. From (0, 0,
    // 0) to (10, 0, 4) with param2 at 3 it is (5, 3, 2). A param2 of 0 leaves it on the straight
    // line, and a negative one puts it below that line.
    const Vec3 middle = (request.position + request.target) * 0.5f + Vec3{0, request.param2, 0};
    // Param1 carries the flight time in seconds and the scale is one and a half times the power,
    // so a power of 2 gives a scale of 3. Kind is fixed at 0. The new projectile is both
    // registered and returned.
    return NewEffect<efEffect::CProjectile>(0, request.position, middle, request.target, 1.5f * request.power,
                                            static_cast<double>(request.param1));
}

std::shared_ptr<CEffect> InstalledEffectClasses::NewCSetTrap(const Vec3& position, float size) {
    return NewEffect<efEffect::CSetTrap>(position, size);
}

void InstalledEffectClasses::EffectRecipe279(const Vec3& position, float size) {
    ec::SpawnWebBurst(position, size);
}

// Built unregistered: the owner steps or registers it.
std::shared_ptr<CEffect> InstalledEffectClasses::NewCTrap(const Vec3& position, float scale, uint32_t colour,
                                                          int32_t sparkle, int32_t dome) {
    // Scale goes from second place to last, and the two integers become bools. Since sparkle and
    // dome are both plain flags by then, swapping them would compile and quietly exchange the two
    // features.
    return std::make_shared<efEffect::CTrap>(position, colour, sparkle != 0, dome != 0, scale);
}

std::shared_ptr<CEffect> InstalledEffectClasses::NewCTwinkle(const Vec3& position, float scale) {
    // The object is already registered when it is returned. The caller may keep the pointer to
    // follow or adjust the effect, or ignore it, but must not register it a second time. The same
    // goes for the circle trap, the magic barrier and the encounter effect below.
    return NewEffect<efEffect::CTwinkle>(position, scale);
}

std::shared_ptr<CEffect> InstalledEffectClasses::NewCCircleTrap(const Vec3& position, float scale) {
    return NewEffect<efEffect::CCircleTrap>(position, scale);
}

std::shared_ptr<CEffect> InstalledEffectClasses::NewCMagicBarrier(const Vec3& position, float scale) {
    return NewEffect<efEffect::CMagicBarrier>(position, scale);
}

std::shared_ptr<CEffect> InstalledEffectClasses::NewCEncount(const Vec3& position, float scale) {
    return NewEffect<efEffect::CEncount>(position, scale);
}

// Built unregistered; the dispatcher runs it ahead before handing it over.
std::shared_ptr<CEffect> InstalledEffectClasses::NewCGroundFire(const Vec3& position, float size,
                                                                float height, uint32_t colour, int32_t fire) {
    // The colour and the fire flag move ahead of size and height. Fire is an on/off switch despite
    // its integer type, so any non-zero value turns it on.
    return std::make_shared<efEffect::CGroundFire>(position, colour, fire != 0, size, height);
}

void InstalledEffectClasses::EffectRecipe234(const Vec3& position, float size, int32_t height,
                                             const char* texture) {
    // The texture name is passed on as a raw pointer with no copy made here, so the string must
    // stay valid at least for the length of the call. It also moves ahead of the size.
    ec::SpawnRingColumn(position, texture, size, static_cast<float>(height));
}

void InstalledEffectClasses::EffectRecipe234B(const Vec3& position, float spread, int32_t height,
                                              float mote_size, double delay) {
    ec::SpawnRisingMote(position, spread, static_cast<float>(height), mote_size, delay);
}

void InstalledEffectClasses::EffectRecipe235(const Vec3& position, float size) {
    ec::SpawnRingColumnMotes2(position, size);
}

void InstalledEffectClasses::EffectRecipe236(const Vec3& position, float size) {
    ec::SpawnRingColumnGroup(position, size);
}

void InstalledEffectClasses::NewCCureBadStatus(const Vec3& position, float scale, uint32_t colour,
                                               float spread) {
    NewEffect<efEffect::CCureBadStatus>(position, colour, spread, scale);
}

void InstalledEffectClasses::EffectRecipe027(const Vec3& position, float scale) {
    // Number 027 is NewCCureBadStatus with the colour and the spread fixed. Only position and
    // scale vary, so a change to the CCureBadStatus constructor has to be followed in both
    // methods.
    NewEffect<efEffect::CCureBadStatus>(position, 0x78FFFFFFu, 1.0f, scale);
}

void InstalledEffectClasses::EffectRecipe028(const Vec3& position, float size) {
    ec::SpawnFallingStreaks(position, size);
}

void InstalledEffectClasses::NewCRevival(const Vec3& position, float scale, int32_t sparkles, float glow,
                                         int32_t white) {
    // Scale goes last and the white flag, any non-zero integer, goes just before it. The sparkle
    // count stays an integer, while the glow is a float next to it. Swapping those two would
    // compile and cut the glow down to a whole number.
    NewEffect<efEffect::CRevival>(position, sparkles, glow, white != 0, scale);
}

void InstalledEffectClasses::EffectRecipe020(const Vec3& position, float radius, float height) {
    ec::SpawnHealingBlue(position, radius, height);
}

void InstalledEffectClasses::EffectRecipe023(const Vec3& position, float radius, float height) {
    ec::SpawnAreaHealing(position, radius, height);
}

void InstalledEffectClasses::EffectRecipe024(const Vec3& position, float radius, float height) {
    ec::SpawnHealingViolet(position, radius, height);
}

void InstalledEffectClasses::EffectRecipe390(const Vec3& position, float radius, float height) {
    ec::SpawnHealingRain(position, radius, height);
}

std::shared_ptr<CEffect> InstalledEffectClasses::NewCUpperHitEx(const Vec3& position, float side, float power,
                                                                int32_t rising, int32_t warm) {
    // Rising and warm are independent switches, so the four combinations are all possible.
    // NewCUpperHitEx2 below belongs to a different class: it has a single blue flag, takes it
    // before the power and returns nothing to its caller.
    return NewEffect<efEffect::CUpperHitEx>(position, side, power, rising != 0, warm != 0);
}

void InstalledEffectClasses::NewCUpperHitEx2(const Vec3& position, float power, int32_t blue) {
    NewEffect<efEffect::CUpperHitEx2>(position, blue != 0, power);
}

void InstalledEffectClasses::EffectRecipe130(const EffectRequest& request) {
    // The request goes through whole, as it does for the other upper and thrust hits up to number
    // 138. Which of its fields count is decided in the helper, so look there before changing how a
    // row fills its request.
    ec::SpawnUpperHitBlast(request);
}

void InstalledEffectClasses::EffectRecipe132(const EffectRequest& request) {
    ec::SpawnUpperHitBlastWide(request);
}

void InstalledEffectClasses::EffectRecipe134(const EffectRequest& request) {
    ec::SpawnUpperHitStones(request);
}

void InstalledEffectClasses::EffectRecipe135(const EffectRequest& request) {
    ec::SpawnUpperHitSmokeLine(request);
}

std::shared_ptr<CEffect> InstalledEffectClasses::EffectRecipe136(const EffectRequest& request) {
    // Unlike the neighbouring numbers that return nothing, this one passes on the effect made by
    // its helper, and so does number 138. Dropping the return value would leave the caller without
    // the handle it is promised.
    return ec::SpawnUpperHitVolt(request);
}

void InstalledEffectClasses::EffectRecipe141(const EffectRequest& request) {
    ec::SpawnSpinningPillar(request);
}

void InstalledEffectClasses::EffectRecipe151(const EffectRequest& request) {
    ec::SpawnUpperHitThunder(request);
}

void InstalledEffectClasses::EffectRecipe137(const EffectRequest& request) {
    ec::SpawnThrustHitSparks(request);
}

std::shared_ptr<CEffect> InstalledEffectClasses::EffectRecipe138(const EffectRequest& request) {
    return ec::SpawnIceThrustHit(request);
}

std::shared_ptr<CEffect> InstalledEffectClasses::NewCHitThrust2(const Vec3& position, const Vec3& direction,
                                                                float size, int32_t variant) {
    // The variant is cut to eight bits, not tested against zero. Values from 0 to 255 survive
    // unchanged, but 256 becomes 0 and -1 becomes 255. More than two variants can therefore be
    // told apart here, and NewCHitThrust3 narrows its variant in the same way.
    return NewEffect<efEffect::CHitThrust2>(position, direction, static_cast<uint8_t>(variant), size);
}

void InstalledEffectClasses::NewCHitThrust3(const Vec3& position, const Vec3& direction, float size,
                                            int32_t variant) {
    NewEffect<efEffect::CHitThrust3>(position, direction, static_cast<uint8_t>(variant), size);
}

// Built unregistered: the requester steps it and asks it for its rectangle.
std::shared_ptr<CEffect> InstalledEffectClasses::NewCFlareBurst(const Vec3& position, float angle,
                                                                float power, float life, double seconds) {
    // Life and seconds are two separate doubles at the end of the call, the first widened from a
    // float and the second passed as it came. They are easy to exchange by mistake because the
    // types match once the cast is done.
    return std::make_shared<efEffect::CFlareBurst>(position, angle, power, static_cast<double>(life),
                                                   seconds);
}

void InstalledEffectClasses::NewCIceNeedle2(const Vec3& position, const Vec3& facing, int32_t n, float size) {
    NewEffect<efEffect::CIceNeedle2>(position, facing, n, size);
}

void InstalledEffectClasses::EffectRecipe090(const Vec3& position, float power, double delay,
                                             const Vec3& facing) {
    // The facing moves from last place to second, ahead of power and delay. Numbers 189 and 191
    // take an angle where this one takes a direction vector, so the two forms of row are not
    // interchangeable.
    ec::SpawnHitThrust3(position, facing, power, delay);
}

void InstalledEffectClasses::EffectRecipe189(const Vec3& position, float power, float angle) {
    ec::SpawnHitThrust3Toward(position, power, angle);
}

void InstalledEffectClasses::EffectRecipe191(const Vec3& position, float power, float angle) {
    ec::SpawnThrustImpactToward(position, power, angle);
}

void InstalledEffectClasses::EffectRecipe233(const Vec3& position, float power, float angle) {
    ec::SpawnThrustImpactThunder(position, power, angle);
}

// The three floats after the target are the direction, unnormalised.
void InstalledEffectClasses::EffectRecipe646(const Vec3& position, const EffectRequest& request,
                                             float power) {
    // The three rotation floats are packed into a vector in their stored order, as x, y and z. No
    // normalising happens here, so (0, 0, 5) is passed with its length of 5 and the helper has to
    // cope with lengths other than 1, zero included.
    ec::SpawnThrustImpact(position, {request.rotation[0], request.rotation[1], request.rotation[2]}, power);
}

void InstalledEffectClasses::SpawnRadialSparks(const Vec3& position, float size, int32_t colour) {
    // The cast from signed to unsigned keeps the bit pattern, so a colour whose top bit is set,
    // and which is negative as an int32_t, comes through unharmed. For example, -1 becomes
    // 0xFFFFFFFF.
    ec::SpawnRadialSparks(position, static_cast<uint32_t>(colour), size);
}

std::shared_ptr<CEffect> InstalledEffectClasses::NewCRotateHit(const Vec3& position, float size,
                                                               uint32_t colour, double life) {
    return NewEffect<efEffect::CRotateHit>(position, colour, life, size);
}

void InstalledEffectClasses::EffectRecipe542(const Vec3& position) {
    ec::SpawnRotateHitAround(position);
}

void InstalledEffectClasses::EffectRecipe547(const Vec3& position) {
    ec::SpawnRotateHit(position);
}

void InstalledEffectClasses::EffectRecipe549(const Vec3& position, const Vec3& facing, float delay) {
    ec::SpawnThrustCones(position, facing, static_cast<double>(delay));
}

void InstalledEffectClasses::EffectRecipe552(const Vec3& position, float angle) {
    ec::SpawnConeRotateHit(position, angle);
}

void InstalledEffectClasses::EffectRecipe613(const Vec3& position, float power) {
    ec::SpawnDownHitRings(position, power);
}

void InstalledEffectClasses::NewCDirImpact(const Vec3& position, const Vec3& facing, int32_t size) {
    NewEffect<efEffect::CDirImpact>(position, facing, static_cast<float>(size));
}

void InstalledEffectClasses::NewCDownHitEx(const Vec3& position, float size) {
    NewEffect<efEffect::CDownHitEx>(position, size);
}

std::shared_ptr<CEffect> InstalledEffectClasses::BuildCWaveImpact(const EffectRequest& request) {
    return NewEffect<efEffect::CWaveImpact>(request.position, request.power);
}

// The rows pass a start delay; the rings take a start clock.
void InstalledEffectClasses::SpawnGlowRings(const Vec3& position, int32_t depth_test, float size,
                                            float height, float life, double delay) {
    // The sign flip turns a wait into a clock that starts below zero. A delay of 0.5 gives a start
    // of -0.5, so the clock needs half a second to reach zero. Passing the delay unnegated would
    // start the rings half a second into their life instead.
    ec::SpawnGlowRings(position, depth_test != 0, size, height, static_cast<double>(life), -delay);
}

void InstalledEffectClasses::EffectRecipe055(const Vec3& position, float power) {
    ec::SpawnGlowRingHit(position, power);
}

void InstalledEffectClasses::EffectRecipe456(const Vec3& position, float power, int32_t extent, float delay) {
    // The extent is handed over before the power, the reverse of the parameter order. Swapping
    // them would still compile and would truncate the power to a whole number used as the extent.
    ec::SpawnGlowRingGrid(position, extent, power, static_cast<double>(delay));
}

// The rock is our own "crush_break" mesh; without it the crush ends at its first update.
void InstalledEffectClasses::NewCCrush(const Vec3& point, const Vec3& extent) {
    // The crush has to exist before its mesh can be filled, so the load comes second. It must also
    // stay in this same call, because a crush that reaches its first update with no mesh ends
    // there. The local pointer is released on return and what NewEffect keeps holds the effect
    // from then on.
    auto crush = NewEffect<efEffect::CCrush>(point, extent);
    LoadEffectMesh(crush->mesh, "crush_break", "crush_break");
}

void InstalledEffectClasses::EffectRecipe181(const Vec3& position, float power, int32_t delay) {
    // The delay stays an integer the whole way, unlike the float delays elsewhere that are widened
    // to double. Keep it that way unless the helper's own parameter changes too.
    ec::SpawnSkillHit10Burst(position, power, delay);
}

// Number 184: its row makes the burst, then these six blasts round it.
std::shared_ptr<CEffect> InstalledEffectClasses::BuildCSkillHit10(const EffectRequest& request) {
    return ec::SpawnSkillHit10Hexagon(request.position, request.power);
}

void InstalledEffectClasses::EffectRecipe224(const Vec3& position, float power) {
    ec::SpawnSkillHit10Ring(position, power);
}

void InstalledEffectClasses::EffectRecipe433(const Vec3& position, float power) {
    ec::SpawnSkillHit10Row(position, power);
}

void InstalledEffectClasses::NewCSkillHit1(const Vec3& position, float size) {
    // This constructor takes the size first and the position by address. The address is that of
    // the caller's vector and may stop being valid once this call is over. The Zorev pillar,
    // Houmeizan and sword skill constructors below also take the position as a pointer.
    NewEffect<efEffect::CSkillHit1>(size, &position);
}

void InstalledEffectClasses::NewCZorevSkill7(const Vec3& position, float size, int32_t variant, float delay,
                                             bool clock_waits) {
    // The variant is reduced to 0 or 1 before it is narrowed to a byte, so 256 counts as 1 here. A
    // plain cast such as the one in NewCHitThrust2 would turn it into 0.
    auto pillar =
        NewEffect<efEffect::CZorevSkill7>(size, &position, static_cast<uint8_t>(variant != 0), delay);
    // The delay reaches the constructor in either case, and clock_waits adds a second use of it by
    // moving the pillar's own clock back. With a delay of 0.75 the clock is set to -0.75, and
    // without the flag the clock keeps the value the constructor gave it. This has to follow
    // construction, because it overwrites a field of the finished object.
    if (clock_waits) pillar->time = -static_cast<double>(delay);
}

void InstalledEffectClasses::NewCHoumeizan(const Vec3& position, float size) {
    NewEffect<efEffect::CHoumeizan>(size, &position);
}

void InstalledEffectClasses::NewCSwordSkill(const Vec3& position, float reach, float height, float heading,
                                            int32_t lightning) {
    // Reach and height come first, then the address of the position, then the heading. The pointer
    // in the middle catches some ordering mistakes at compile time, but reach and height are both
    // floats and can still be exchanged unnoticed.
    NewEffect<efEffect::CSwordSkill>(reach, height, &position, heading, lightning != 0);
}

void InstalledEffectClasses::EffectRecipe182(const Vec3& position, float power) {
    ec::SpawnRotateAttack(position, power);
}

void InstalledEffectClasses::EffectRecipe241(const Vec3& position, float power) {
    ec::SpawnRotateAttackDouble(position, power);
}

void InstalledEffectClasses::EffectRecipe205(const Vec3& position, float size) {
    ec::SpawnRotateBlow(position, size);
}

void InstalledEffectClasses::NewCSwordSkill04(const Vec3& position, float power) {
    NewEffect<efEffect::CSwordSkill04>(position, power);
}

void InstalledEffectClasses::NewCSwordSkill05(const Vec3& position, float power) {
    // Although it is named like NewCSwordSkill04, this method builds nothing itself. The helper
    // decides which objects are made and with what arguments, so changes to this skill belong
    // there and not in this call.
    ec::SpawnSwordSkill05(position, power);
}

void InstalledEffectClasses::EffectRecipe061(const Vec3& position, float power) {
    ec::SpawnSwordSkillSmoke(position, power);
}

void InstalledEffectClasses::EffectRecipe202(const Vec3& position, float power) {
    ec::SpawnThunderSwordSkill(position, power);
}

void InstalledEffectClasses::SpawnHitBurstLine(const Vec3& position, float size, float angle, uint32_t colour,
                                               uint32_t second_colour) {
    // The first colour moves ahead of size and angle while the second colour stays last. Integers
    // and floats convert to each other implicitly here, so parameter order would compile and mix a
    // colour up with a size.
    ec::SpawnHitBurstLine(position, colour, size, angle, second_colour);
}

void InstalledEffectClasses::EffectRecipe604(const Vec3& position, float power, float angle) {
    ec::SpawnSmokeWhirlStrike(position, power, angle);
}

void InstalledEffectClasses::NewCFireStorm(const Vec3& position, float size, int32_t blue) {
    // The comparison runs before the cast, so the byte is exactly 0 or 1. Casting the integer
    // directly would lose the flag for multiples of 256.
    NewEffect<efEffect::CFireStorm>(position, static_cast<uint8_t>(blue != 0), size);
}

std::shared_ptr<CEffect> InstalledEffectClasses::EffectRecipe210(const EffectRequest& request) {
    return ec::SpawnFireStormFromRequest(request);
}

// The rows pass the puff's spread too; the puff takes its size from the size alone.
void InstalledEffectClasses::EffectRecipe255(const Vec3& position, uint32_t colour, float life, float,
                                             float size, float rise, float stretch, double delay) {
    // The unnamed float between life and size keeps the argument positions that callers rely on.
    // Removing it would shift size, rise and stretch by one place for them. Given life 2, spread 9
    // and size 4, the 9 goes nowhere and the puff receives 2 and 4.
    ec::SpawnSmokeColumnPuff(position, colour, life, size, rise, stretch, delay);
}

void InstalledEffectClasses::NewCGodPower(const Vec3& position, const Vec3& axis, int32_t charges,
                                          float power) {
    NewEffect<efEffect::CGodPower>(position, axis, charges, power);
}

void InstalledEffectClasses::EffectRecipe077(const Vec3& position, float power, int32_t sound, float flash,
                                             int32_t palette) {
    // This is where a CExplosion is actually constructed. Sound is an on/off switch, but the
    // palette remains a number and selects by its value, so it must not be folded into a bool the
    // same way.
    NewEffect<efEffect::CExplosion>(position, power, sound != 0, flash, palette);
}

void InstalledEffectClasses::EffectRecipe088(const Vec3& position) {
    ec::SpawnGridStrike(position);
}

void InstalledEffectClasses::EffectRecipe264(const EffectRequest& request) {
    ec::SpawnBombExplosion(request);
}

// Numbers 285 and 286 pass a second size that the smoke does not read.
void InstalledEffectClasses::EffectRecipe285(const Vec3& position, float size, float, float life,
                                             float start) {
    // The nameless float holds the place of the second size, so life and start stay the fourth and
    // fifth arguments. With 3, 7, 1.5 and 0.2 after the position, the helper gets 3, 1.5 and 0.2.
    ec::SpawnExplosionSmoke(position, size, life, start);
}

// Numbers 285 and 286 end with the balls of the small explosions.
void InstalledEffectClasses::NewCExplosion(const Vec3& position, float size) {
    // The name suggests a CExplosion object, but this method asks only for the explosion balls.
    // EffectRecipe077 is the one that constructs the class itself, so the two cannot stand in for
    // each other.
    ec::SpawnExplosionBalls(position, size);
}

void InstalledEffectClasses::EffectRecipe288(const Vec3& position, float power) {
    ec::SpawnSmallExplosion(position, power);
}

void InstalledEffectClasses::EffectRecipe289(const Vec3& position, float power) {
    ec::SpawnSparkExplosion(position, power);
}

void InstalledEffectClasses::EffectRecipe029(const Vec3& position, float power) {
    ec::SpawnPoisonCloud(position, power);
}

void InstalledEffectClasses::EffectRecipe030(const Vec3& position, float power) {
    ec::SpawnPoisonCloudBurst(position, power);
}

void InstalledEffectClasses::EffectRecipe031(const Vec3& position, float power) {
    ec::SpawnPoisonBubbleBurst(position, power);
}

void InstalledEffectClasses::EffectRecipe032(const Vec3& position, float power) {
    ec::SpawnPoisonCloudStrong(position, power);
}

void InstalledEffectClasses::EffectRecipe363(const Vec3& position, uint32_t colour, float power,
                                             int32_t bubbles) {
    ec::SpawnBubbleSmokeBurst(position, colour, power, bubbles);
}

void InstalledEffectClasses::EffectRecipe395(const Vec3& position, float power) {
    ec::SpawnPoisonHit(position, power);
}

void InstalledEffectClasses::SpawnBallScatter(const Vec3& position, float radius, uint32_t colour,
                                              double delay) {
    // Colour and radius trade places on the way to the helper. The delay is a double already and
    // needs no cast.
    ec::SpawnBallScatter(position, colour, radius, delay);
}

void InstalledEffectClasses::NewCBatPoison(const Vec3& position, float size, float height, uint32_t smoke,
                                           uint32_t bubble, int32_t layer) {
    // The layer is the one argument that NewCBatFailItem below does not have. The rest of the list
    // matches, with two uint32_t colours side by side, smoke first and bubble second, that could
    // be swapped without a complaint from the compiler.
    NewEffect<efEffect::CBatPoison>(position, size, height, smoke, bubble, layer);
}

void InstalledEffectClasses::NewCBatFailItem(const Vec3& position, float size, float height, uint32_t smoke,
                                             uint32_t bubble) {
    NewEffect<efEffect::CBatFailItem>(position, size, height, smoke, bubble);
}

std::shared_ptr<CEffect> InstalledEffectClasses::BuildCBatBlind(const EffectRequest& request) {
    // Position and power come from the request while the colour is a constant, so a row cannot
    // recolour this effect. The object is registered and also returned to the caller.
    return NewEffect<efEffect::CBatBlind>(request.position, request.power, 0xA0C86432u);
}

void InstalledEffectClasses::NewCDowner(const Vec3& position, int32_t height, float radius, uint32_t colour) {
    NewEffect<efEffect::CDowner>(position, static_cast<float>(height), radius, colour);
}

void InstalledEffectClasses::EffectRecipe039(const Vec3& position, float power) {
    ec::SpawnDownerRed(position, power);
}

void InstalledEffectClasses::EffectRecipe040(const Vec3& position, float power) {
    ec::SpawnDownerOrange(position, power);
}

void InstalledEffectClasses::EffectRecipe391(const Vec3& position, float power) {
    ec::SpawnDownerSparkle(position, power);
}

void InstalledEffectClasses::EffectRecipe093(const Vec3& position, float power) {
    ec::SpawnSpiderWeb(position, power);
}

void InstalledEffectClasses::EffectRecipe035(const Vec3& position, float power, float height, int32_t delay) {
    ec::SpawnWindSpiral(position, power, height, delay);
}

void InstalledEffectClasses::NewCDarkMagic(const Vec3& position, float size, int32_t big, int32_t black_holes,
                                           int32_t loud, float duration) {
    // The size goes to the very end, after the duration. Big and loud become bools, but
    // black_holes stays an integer because it is passed on by value, so 3 arrives as 3 and is not
    // flattened to true.
    NewEffect<efEffect::CDarkMagic>(position, big != 0, black_holes, loud != 0, static_cast<double>(duration),
                                    size);
}

void InstalledEffectClasses::EffectRecipe658(const Vec3& position, float power) {
    ec::SpawnDarkBurst(position, power);
}

void InstalledEffectClasses::NewCFatalHit(const Vec3& position, float power, uint32_t colour,
                                          uint32_t spark_colour) {
    // Colour is placed ahead of power for the helper, while the spark colour stays last. The work
    // is done in SpawnFatalHit, and no object is built or returned here despite the class-style
    // name.
    ec::SpawnFatalHit(position, colour, power, spark_colour);
}

void InstalledEffectClasses::EffectRecipe094(const Vec3& position, float size, float radius, float angle,
                                             float seconds) {
    ec::SpawnPoisonVortex(position, size, radius, angle, static_cast<double>(seconds));
}

void InstalledEffectClasses::EffectRecipe706(const Vec3& position, float power) {
    ec::SpawnPoisonClouds(position, power);
}

void InstalledEffectClasses::EffectRecipe388(const Vec3& position, float power) {
    ec::SpawnSpiralRings(position, power);
}

void InstalledEffectClasses::EffectRecipe633(const Vec3& position, float power) {
    ec::SpawnStackedRings(position, power);
}

void InstalledEffectClasses::EffectRecipe643(const Vec3& position, float power) {
    ec::SpawnPulsingRings(position, power);
}

void InstalledEffectClasses::EffectRecipe410(const Vec3& position, float power, int32_t delay) {
    ec::SpawnCrushCross(position, power, delay);
}

void InstalledEffectClasses::EffectRecipe411(const Vec3& position, float power) {
    ec::SpawnCrushDiamond(position, power);
}

void InstalledEffectClasses::EffectRecipe056(const Vec3& position, float power) {
    ec::SpawnCrushDiamondWide(position, power);
}

void InstalledEffectClasses::EffectRecipe048(const Vec3& position, float size, float swirl, int32_t yaw,
                                             float tilt, float spacing, int32_t delay) {
    // Only the yaw is converted to float. The delay is an integer in the row and in the helper, so
    // the two whole numbers in this parameter list are treated differently on purpose of their
    // receiving types.
    ec::SpawnIceCrystalField(position, size, swirl, static_cast<float>(yaw), tilt, spacing, delay);
}

void InstalledEffectClasses::EffectRecipe050(const Vec3& position, float size, int32_t delay) {
    ec::SpawnIceCrystalColumn(position, size, delay);
}

void InstalledEffectClasses::EffectRecipe051(const Vec3& position, int32_t extent, float size, bool diamond) {
    // The diamond flag is a bool already, here and in number 053, so it needs no comparison.
    // Number 412 gets the same kind of flag as an integer and has to test it against zero.
    ec::SpawnThunderField(position, extent, size, diamond);
}

void InstalledEffectClasses::EffectRecipe053(const Vec3& position, int32_t extent, float size, bool diamond) {
    ec::SpawnThunderFieldHeavy(position, extent, size, diamond);
}

void InstalledEffectClasses::EffectRecipe412(const Vec3& position, int32_t extent, float size, int32_t blue,
                                             int32_t diamond, float ball_factor, float spacing,
                                             int32_t centre_only, int32_t delay) {
    // Three integers turn into bools here: blue, diamond and centre_only. Extent and delay remain
    // numbers. The flags are spread among the numbers, so adding or removing a parameter can shift
    // a flag into a number's place without a compile error.
    ec::SpawnThunderGrid(position, extent, size, blue != 0, diamond != 0, ball_factor, spacing,
                         centre_only != 0, delay);
}

void InstalledEffectClasses::EffectRecipe046(const Vec3& position) {
    ec::SpawnFireBlast(position);
}

void InstalledEffectClasses::EffectRecipe710(const Vec3& position) {
    ec::SpawnBlueFireBlast(position);
}

void InstalledEffectClasses::EffectRecipe709(const Vec3& position, float power) {
    ec::SpawnFireWhirl(position, power);
}

void InstalledEffectClasses::EffectRecipe005(const Vec3& position, int32_t element, float power) {
    // Power and element change places. In parameter order, an element of 2 with a power of 1.5
    // would arrive as a power of 2.0 and an element cut down to 1.
    ec::SpawnElementCombo(position, power, element);
}

void InstalledEffectClasses::EffectRecipe013(const Vec3& position, float power, float angle) {
    ec::SpawnBlueHit(position, power, angle);
}

void InstalledEffectClasses::EffectRecipe014(const Vec3& position, float power, float angle) {
    ec::SpawnBlueHitHeavy(position, power, angle);
}

void InstalledEffectClasses::EffectRecipe015(const Vec3& position, float power, float angle) {
    ec::SpawnRedHit(position, power, angle);
}

void InstalledEffectClasses::EffectRecipe016(const Vec3& position, float power, float angle) {
    ec::SpawnRedHitHeavy(position, power, angle);
}

void InstalledEffectClasses::EffectRecipe017(const Vec3& position, float power) {
    ec::SpawnFireHit(position, power);
}

void InstalledEffectClasses::NewCCriticalHit(const Vec3& position, float scale, uint32_t colour,
                                             uint32_t flash_colour) {
    // The scale moves behind both colours. The main colour comes first and the flash colour
    // second. They share a type, so their order is the only thing that tells them apart.
    NewEffect<efEffect::CCriticalHit>(position, colour, flash_colour, scale);
}

void InstalledEffectClasses::EffectRecipe540(const Vec3& position) {
    ec::SpawnIbukiSkill1Hit(position);
}

void InstalledEffectClasses::EffectRecipe541(const Vec3& position, float power) {
    // Numbers 541 and 609 are one effect with a flag, false here and true there, and 545 and 610
    // pair up the same way around the long version. A change to either helper therefore reaches
    // two recipes.
    ec::SpawnSkillSlashHitShort(position, false, power);
}

void InstalledEffectClasses::EffectRecipe609(const Vec3& position, float power) {
    ec::SpawnSkillSlashHitShort(position, true, power);
}

void InstalledEffectClasses::EffectRecipe545(const Vec3& position, float power) {
    ec::SpawnSkillSlashHitLong(position, false, power);
}

void InstalledEffectClasses::EffectRecipe610(const Vec3& position, float power) {
    ec::SpawnSkillSlashHitLong(position, true, power);
}

void InstalledEffectClasses::EffectRecipe553(const Vec3& position, float power) {
    ec::SpawnSkillSlashBurst(position, power);
}

void InstalledEffectClasses::EffectRecipe157(const Vec3& position, uint32_t colour, float power) {
    ec::SpawnKnifeSlash(position, colour, power);
}

void InstalledEffectClasses::EffectRecipe203(const Vec3& position, float power) {
    ec::SpawnKnifeSlashBlue(position, power);
}

void InstalledEffectClasses::EffectRecipe065(const Vec3& position, uint32_t colour, int32_t scale,
                                             int32_t rotation) {
    // Scale and rotation are whole numbers in the row, so fractions cannot be expressed through
    // this recipe. Number 204 takes its power and angle as floats and is the one to use for finer
    // steps.
    ec::SpawnKnifeFlurryHit(position, colour, static_cast<float>(scale), static_cast<float>(rotation));
}

void InstalledEffectClasses::EffectRecipe204(const Vec3& position, float power, float angle, float mirror) {
    ec::SpawnKnifeFlurryAngled(position, power, angle, mirror);
}

void InstalledEffectClasses::EffectRecipe702(const Vec3& position, float power, float angle, float mirror) {
    ec::SpawnKnifeFlurryAngledFire(position, power, angle, mirror);
}

void InstalledEffectClasses::EffectRecipe705(const Vec3& position, float power) {
    ec::SpawnKnifeFinisher(position, power);
}

void InstalledEffectClasses::EffectRecipe159(const Vec3& position, float power) {
    ec::SpawnKnifeCross(position, power);
}

void InstalledEffectClasses::EffectRecipe435(const Vec3& position, uint32_t colour, float power, float length,
                                             float rotation) {
    ec::SpawnKnifeFlurryPair(position, colour, power, length, rotation);
}

void InstalledEffectClasses::EffectRecipe636(const Vec3& position, float power, double delay) {
    ec::SpawnKnifeBurst(position, power, delay);
}

void InstalledEffectClasses::NewCKnifeSkill04(const Vec3& position, float power, float angle) {
    // As with sword skill 05, the class-style name hides a call to a helper. The knives are made
    // there, and the caller gets nothing back to follow them with.
    ec::SpawnKnifeSkill04(position, power, angle);
}

void InstalledEffectClasses::SpawnKnifeSkill(const Vec3& position, int32_t count, int32_t size, int32_t flat,
                                             uint32_t colour, float interval) {
    // Count stays an integer, size becomes a float, and flat is true for any non-zero value. The
    // colour sits between the flag and the interval, in the same order as the parameters.
    ec::SpawnKnifeSkill(position, count, static_cast<float>(size), flat != 0, colour,
                        static_cast<double>(interval));
}

void InstalledEffectClasses::EffectRecipe207(const Vec3& position, float power) {
    ec::SpawnKnifeSkillVolley16(position, power);
}

void InstalledEffectClasses::EffectRecipe228(const Vec3& position, float power, int32_t count,
                                             float interval) {
    // The count goes ahead of the power, as it does in numbers 229 and 230. A row with power 1.5
    // and count 8 must reach the helper as 8, 1.5. Passed the other way round it would mean a
    // count of 1 and a power of 8.
    ec::SpawnKnifeSkillRow(position, count, power, static_cast<double>(interval));
}

void InstalledEffectClasses::EffectRecipe229(const Vec3& position, float power, int32_t count,
                                             float interval) {
    ec::SpawnKnifeSkillVolley(position, count, power, static_cast<double>(interval));
}

void InstalledEffectClasses::EffectRecipe230(const Vec3& position, float power, int32_t count,
                                             float interval) {
    ec::SpawnKnifeSkillVolleyFast(position, count, power, static_cast<double>(interval));
}

// Handed back unregistered: its owner steps it and asks it for its rectangle.
std::shared_ptr<CEffect> InstalledEffectClasses::EffectRecipe209(const EffectRequest& request) {
    return ec::SpawnMachineGun(request);
}

void InstalledEffectClasses::EffectRecipe186(const Vec3& position, float power) {
    ec::SpawnShearHit(position, power);
}

void InstalledEffectClasses::EffectRecipe465(const Vec3& position, float power) {
    ec::SpawnShearHitGreen(position, power);
}

void InstalledEffectClasses::EffectRecipe187(const Vec3& position, float power) {
    ec::SpawnShearBlast(position, power, false);
}

void InstalledEffectClasses::EffectRecipe386(const Vec3& position, float power) {
    ec::SpawnShearBlast(position, power, true);
}

void InstalledEffectClasses::NewCBubblePoison(const Vec3& position, const Vec3& facing, float power,
                                              uint32_t colour) {
    NewEffect<efEffect::CBubblePoison>(position, facing, colour, power);
}

void InstalledEffectClasses::EffectRecipe026(const Vec3& position, float power) {
    ec::SpawnBloodSplash(position, power);
}

void InstalledEffectClasses::EffectRecipe467(const Vec3& position, float power) {
    ec::SpawnBloodBlot(position, power);
}

void InstalledEffectClasses::EffectRecipe072(const Vec3& position, const Vec3& target, float power) {
    ec::SpawnDrainTrailsPurple(position, target, power);
}

void InstalledEffectClasses::NewCDrain(const Vec3& position, const Vec3& target, float power) {
    ec::SpawnDrainTrailsBlue(position, target, power);
}

void InstalledEffectClasses::EffectRecipe081(const Vec3& position, const Vec3& target, float power,
                                             int32_t delay) {
    // The delayed trails do not agree on the type of their delay. The blue and green ones pass a
    // whole number, while the purple ones in number 082 pass a float widened to double. Check the
    // helper for each colour before assuming that one delay value means the same in all three.
    ec::SpawnDrainTrailsBlueDelayed(position, target, power, delay);
}

void InstalledEffectClasses::EffectRecipe082(const Vec3& source, const Vec3& target, float power,
                                             float delay) {
    ec::SpawnDrainTrailsPurpleDelayed(source, target, power, static_cast<double>(delay));
}

void InstalledEffectClasses::EffectRecipe565(const Vec3& position, const Vec3& target, float power,
                                             int32_t delay) {
    ec::SpawnDrainTrailsGreenDelayed(position, target, power, delay);
}

void InstalledEffectClasses::EffectRecipe155(const EffectRequest& request) {
    ec::SpawnDrainTrailsFromRequest(request);
}

void InstalledEffectClasses::EffectRecipe083(const Vec3& position, uint32_t colour, float size,
                                             int32_t layer) {
    ec::SpawnRisingSparkles(position, colour, size, layer);
}

void InstalledEffectClasses::EffectRecipe314(const Vec3& position, float size) {
    ec::SpawnRisingSparklesPurple(position, size);
}

void InstalledEffectClasses::NewCUpper(const Vec3& position, float size, uint32_t colour, float height_factor,
                                       int32_t sound, int32_t layer) {
    // Calls the same function that InstallEffectClasses hands to the upper-effect hook. A change
    // to its parameters must therefore suit this call, the hook's function type and whatever
    // starts a pillar through the hook.
    ec::NewUpperBurst(position, size, colour, height_factor, sound != 0, layer);
}

void InstalledEffectClasses::EffectRecipe045(const Vec3& position, float power) {
    ec::SpawnUpperWhite(position, power);
}

void InstalledEffectClasses::EffectRecipe460(const Vec3& position, float power) {
    ec::SpawnUpperDarkTriple(position, power);
}

void InstalledEffectClasses::EffectRecipe707(const Vec3& position, float power) {
    ec::SpawnUpperDarkTripleLow(position, power);
}

// ---- talismans, flying weapons, the galaxy and energy balls and the byako beam ----

// The rows pass the cards' facing as a direction in the ground plane.
namespace installed_classes_local {
// Measures from the z axis towards x, which is why x comes first in atan2. A facing of (0, 0, 1)
// gives 0, (1, 0, 0) gives about 1.571 and (-1, 0, 0) gives about -1.571. Only the ratio and signs
// matter, so the vector needs no normalising, and y is ignored. A vector of positive zeros gives 0
// and not an error. The result is in radians, between -pi and pi.
float FacingAngle(const platform::d3d::Vector3& facing) {
    return std::atan2(facing.x, facing.z);
}
}  // namespace installed_classes_local

void InstalledEffectClasses::NewCHakutoAttack(const Vec3& position, const Vec3& target, float size,
                                              const Vec3& facing, float life) {
    // The facing vector is reduced to one angle, and the size moves from third place to last.
    // Angle, life and size are then three floats in a row, so their order has to be checked by eye
    // against the constructor.
    NewEffect<efEffect::CHakutoAttack>(position, target, installed_classes_local::FacingAngle(facing), life,
                                       size);
}

void InstalledEffectClasses::NewCHakutoGourai(const Vec3& position, const Vec3& point, float size,
                                              const Vec3& facing, float flight, float hold) {
    // Flight and hold stay in that order and the size follows them. With size 2, flight 0.5 and
    // hold 1 the floats after the angle are 0.5, 1, 2. NewCHakutoHold below passes its arguments
    // to a different class in this same order.
    NewEffect<efEffect::CHakutoGourai>(position, point, installed_classes_local::FacingAngle(facing), flight,
                                       hold, size);
}

void InstalledEffectClasses::NewCHakutoHold(const Vec3& position, const Vec3& point, float size,
                                            const Vec3& facing, float flight, float hold) {
    NewEffect<efEffect::CHakutoHold>(position, point, installed_classes_local::FacingAngle(facing), flight,
                                     hold, size);
}

void InstalledEffectClasses::NewCHakutoSexy(const Vec3& position, float radius) {
    ec::SpawnHakutoSexy(position, radius);
}

void InstalledEffectClasses::NewCFireSpear(const char* texture, const Vec3& start, const Vec3& hover,
                                           const Vec3& end, float size, int32_t impact, int32_t launches,
                                           float rise, float hover_time, float throw_time, float trail) {
    // Impact is a whole number in the row but a float in the constructor, while launches stays an
    // integer. The three times and the trail length of the call are all floats that pass through
    // in parameter order. The texture pointer is handed on without a copy, so its string must
    // outlive the call.
    NewEffect<efEffect::CFireSpear>(texture, start, hover, end, size, static_cast<float>(impact), launches,
                                    rise, hover_time, throw_time, trail);
}

void InstalledEffectClasses::EffectRecipe448(const char* texture, const Vec3& position, const Vec3& target) {
    ec::SpawnThrownWeapon(texture, position, target);
}

void InstalledEffectClasses::EffectRecipe438(const Vec3& position, float power) {
    ec::SpawnBladeRain(position, power);
}

void InstalledEffectClasses::EffectRecipe439(const Vec3& position, const Vec3& target, float power) {
    ec::SpawnFireSpearFan(position, target, power);
}

void InstalledEffectClasses::NewCGalaxyBall(const Vec3& position, float power) {
    // NewCGalaxyBall and number 647 share a helper and differ in two constants: true with 3.0
    // here, false with 2.0 there. Neither can be set from a row, and power is the only number the
    // caller controls.
    ec::SpawnGalaxyBall(position, true, power, 3.0);
}

void InstalledEffectClasses::EffectRecipe647(const Vec3& position, float power) {
    ec::SpawnGalaxyBall(position, false, power, 2.0);
}

// Handed back unregistered: its owner registers, moves and ends it.
std::shared_ptr<CEffect> InstalledEffectClasses::BuildCEnergyBall(const EffectRequest& request) {
    // Takes position, power and element from the request and ignores its target, since moving the
    // ball is left to the owner. Until the owner registers it, the returned pointer is all that
    // keeps it alive.
    return std::make_shared<efEffect::CEnergyBall>(request.position, request.power, request.element);
}

void InstalledEffectClasses::EffectRecipe400(const Vec3& position, const Vec3& target, float power,
                                             int32_t element, float flight) {
    ec::SpawnByakoStrike(position, target, power, element, flight);
}

// Meant to run once at start-up, before effects are requested through the service or a pillar is
// started through the hook. Running it again does no more than set the same two pointers to the
// same values.
void InstallEffectClasses() {
    // A function-local static is built on the first call and lives until the program ends, so the
    // address given out below does not dangle when this function returns. An ordinary local would
    // leave a pointer to a dead object.
    static InstalledEffectClasses service;
    // Passes a bare pointer and gives up no ownership, so the receiver must not delete it. The
    // methods work from their arguments and keep nothing in the object, which is why one shared
    // instance is enough.
    SetEffectClasses(&service);
    // The big ground flames of the elemental effects start their pillar through this.
    SetUpperEffectHook(ec::NewUpperBurst);
}

}  // namespace quenlow::effects
