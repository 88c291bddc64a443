// The effect-classes service over the classes of this folder.
//
// `InstalledEffectClasses` answers the dispatcher's operations that name a class or
// recipe built here; the rest keep doing nothing until their classes are built. Where
// the dispatcher passes its values in another order than a class takes them, the
// operation adapts. `InstallEffectClasses` installs one at start-up, beside the
// effect table. Main thread only.
#pragma once

#include "effects/dispatch/null_effect_classes.h"

namespace quenlow::effects {

// Each operation overrides a virtual of `NullEffectClasses`, so a call made through the base
// reaches the version here, and a name this class leaves out keeps the base behaviour. The class
// declares no fields, so whatever one call has to hand to a later one must live elsewhere, for
// instance in the effect that was built. `override` ties each signature to the base: changing a
// parameter type, its constness or a return type on one side only stops the build instead of
// quietly adding a second function. No parameter has a default here, so calls made through this
// type must pass each argument.
class InstalledEffectClasses : public NullEffectClasses {
public:
    // ---- magma pool, magic circle, world end, wind helix, upper star, iceberg,
    // catastrophe and tempest ----
    std::shared_ptr<CEffect> BuildCMagma(const EffectRequest& request) override;
    void EffectRecipe415(const Vec3& position, float power) override;
    // Both colours are `uint32_t` and sit side by side, so exchanging them compiles without a
    // word. The size comes before them; a colour passed in its place would convert to a float,
    // 0xFFFFFFFF becoming 4294967296.0.
    void NewCWorldEnd(const Vec3& position, float size, uint32_t colour_a, uint32_t colour_b) override;
    void EffectRecipe421(const Vec3& position, float power) override;
    void EffectRecipe423(const Vec3& position, float power) override;
    // `position` and `scale` have the same type, so only their order tells them apart. The scale
    // works per axis through the vector, while `size` is a separate single factor after it.
    void NewCIceberg(const Vec3& position, const Vec3& scale, float size) override;
    void NewCCatastrophe(const Vec3& position, float size) override;
    void NewCTempest(const Vec3& position, float size) override;
    // ---- fire spiral, byako barrage and wind flares ----
    void EffectRecipe428(const Vec3& position, float power, int32_t value) override;
    void EffectRecipe662(const Vec3& position, float power) override;
    void EffectRecipe429(const Vec3& position, float power) override;
    // The colour comes before the power here, and an integer `value` stands between the two
    // floats. A fractional number passed as `value` loses its fraction: 2.7 arrives as 2.
    void EffectRecipe441(const Vec3& position, uint32_t colour, float power, int32_t value,
                         float value2) override;
    void EffectRecipe443(const Vec3& position, float power, float value) override;
    // ---- pop-ups ----
    void NewCPopup(const Vec3& position, int32_t kind) override;
    // The second argument is the value here but the kind in `NewCPopup`. Both are `int32_t`, so a
    // 3 carried over from a `NewCPopup` call would be taken as the value with no diagnostic.
    void NewCPopupValues(const Vec3& position, int32_t value, int32_t kind, bool big) override;
    // ---- healing and point cure ----
    void NewCHealing(const Vec3& position, float radius, float height, float size_factor, uint32_t colour,
                     int32_t sparkles, float sparkle_size) override;
    // Unlike `NewCHealing`, this hands the effect back, so the caller can go on holding it. A
    // `shared_ptr` can be empty, and the type does not say when, so test it before use.
    std::shared_ptr<CEffect> NewCPointCure(const Vec3& point, float scale, uint32_t colour, int32_t star,
                                           float flash) override;
    // ---- fire ----
    void NewCFire(const Vec3& position, float smoke_size, float flame_size, float ember_size, float spread,
                  int32_t embers, uint32_t fire_colour, uint32_t ember_colour, int32_t high_layer,
                  float ember_period, float ember_life) override;
    // The first six arguments match `NewCFire`, and then the lists part: the two colours and
    // `high_layer` are absent, so the ember period is the seventh argument here and the tenth
    // there. A call copied from one to the other needs its tail rewritten, not just its name
    // changed.
    void NewCMolotov(const Vec3& position, float smoke_size, float flame_size, float ember_size, float spread,
                     int32_t embers, float ember_period, float ember_life) override;
    // `position` and `target` arrive as references, which may be bound to temporaries that end
    // with the calling statement. An effect that runs over `duration` has to keep copies, not the
    // references.
    void NewCMoveFire(const Vec3& position, const Vec3& target, float width, uint32_t colour,
                      float duration) override;
    // ---- slash hits ----
    void SpawnSlashHit(const Vec3& position, float size, float slash_angle, float mirror, float length,
                       float lightning, bool rings, int32_t kind, double delay, bool extra_sounds) override;
    // `delay` and `lead` are neighbouring floats after the scale, so exchanging them still
    // compiles.
    void SpawnRandomLightning(const Vec3& position, float scale, float delay, float lead) override;
    void EffectRecipe711(const Vec3& position, float power) override;
    // Up to `length` the order is the one `EffectRecipe308` uses: power, angle, mirror, length.
    // After that the sixth argument is a spiral radius here and a shard value there, both floats,
    // so a swapped recipe name goes unnoticed except for the extra `variant` at the end.
    void EffectRecipe144(const Vec3& position, float power, float angle, float mirror, float length,
                         float spiral_radius, int32_t rings, int32_t variant) override;
    void EffectRecipe199(const Vec3& position, float power, float angle, float mirror) override;
    void EffectRecipe200(const Vec3& position, float power, float angle, float mirror) override;
    void EffectRecipe201(const Vec3& position, float power, float angle, float mirror) override;
    void EffectRecipe308(const Vec3& position, float power, float angle, float mirror, float length,
                         float shards, int32_t rings) override;
    void EffectRecipe655(const Vec3& position, uint32_t colour, float power) override;
    // The delay is a `double`. A float widens to it without rounding but keeps its own error: 0.1f
    // arrives as about 0.10000000149, so comparing it for equality with 0.1 fails.
    void EffectRecipe656(const Vec3& position, float power, double delay) override;
    // ---- trap markers and resident auras ----
    std::shared_ptr<CEffect> NewCSetTrap(const Vec3& position, float size) override;
    void EffectRecipe279(const Vec3& position, float size) override;
    // `sparkle` and `dome` are both `int32_t` and adjacent; the compiler accepts them in either
    // order.
    std::shared_ptr<CEffect> NewCTrap(const Vec3& position, float scale, uint32_t colour, int32_t sparkle,
                                      int32_t dome) override;
    std::shared_ptr<CEffect> NewCTwinkle(const Vec3& position, float scale) override;
    std::shared_ptr<CEffect> NewCCircleTrap(const Vec3& position, float scale) override;
    std::shared_ptr<CEffect> NewCMagicBarrier(const Vec3& position, float scale) override;
    std::shared_ptr<CEffect> NewCEncount(const Vec3& position, float scale) override;
    // ---- ground fire and ring columns ----
    std::shared_ptr<CEffect> NewCGroundFire(const Vec3& position, float size, float height, uint32_t colour,
                                            int32_t fire) override;
    // `texture` is a raw pointer: it carries neither a length nor ownership, so nothing in the
    // signature keeps the characters alive after the call. It comes last here, while
    // `NewCFireSpear` and `EffectRecipe448` take it first.
    void EffectRecipe234(const Vec3& position, float size, int32_t height, const char* texture) override;
    // The B is part of the name, so this is a separate virtual and not an overload of
    // `EffectRecipe234`. The second argument is a spread here and a size there, and the height is
    // an integer in both, so 2.5 becomes 2.
    void EffectRecipe234B(const Vec3& position, float spread, int32_t height, float mote_size,
                          double delay) override;
    void EffectRecipe235(const Vec3& position, float size) override;
    void EffectRecipe236(const Vec3& position, float size) override;
    // ---- status recovery and area healing ----
    void NewCCureBadStatus(const Vec3& position, float scale, uint32_t colour, float spread) override;
    void EffectRecipe027(const Vec3& position, float scale) override;
    void EffectRecipe028(const Vec3& position, float size) override;
    // The integer sparkle argument stands between the scale and the glow, both floats. Exchanging
    // it with the glow compiles, and a glow of 0.5 would then arrive as 0 sparkles.
    void NewCRevival(const Vec3& position, float scale, int32_t sparkles, float glow, int32_t white) override;
    void EffectRecipe020(const Vec3& position, float radius, float height) override;
    void EffectRecipe023(const Vec3& position, float radius, float height) override;
    void EffectRecipe024(const Vec3& position, float radius, float height) override;
    void EffectRecipe390(const Vec3& position, float radius, float height) override;
    // ---- upper hits ----
    std::shared_ptr<CEffect> NewCUpperHitEx(const Vec3& position, float side, float power, int32_t rising,
                                            int32_t warm) override;
    void NewCUpperHitEx2(const Vec3& position, float power, int32_t blue) override;
    void EffectRecipe130(const EffectRequest& request) override;
    void EffectRecipe132(const EffectRequest& request) override;
    void EffectRecipe134(const EffectRequest& request) override;
    void EffectRecipe135(const EffectRequest& request) override;
    // Among the upper-hit recipes that take a request, this one returns its effect. Callers that
    // do not keep the pointer simply release their share of it.
    std::shared_ptr<CEffect> EffectRecipe136(const EffectRequest& request) override;
    void EffectRecipe141(const EffectRequest& request) override;
    void EffectRecipe151(const EffectRequest& request) override;
    // ---- thrust hits and ice needles ----
    void EffectRecipe137(const EffectRequest& request) override;
    std::shared_ptr<CEffect> EffectRecipe138(const EffectRequest& request) override;
    // The direction is a full vector here, whereas `NewCFlareBurst` takes a single angle in the
    // same place. `NewCHitThrust3` has the same parameters but returns nothing, so it cannot stand
    // in where the caller keeps the effect.
    std::shared_ptr<CEffect> NewCHitThrust2(const Vec3& position, const Vec3& direction, float size,
                                            int32_t variant) override;
    void NewCHitThrust3(const Vec3& position, const Vec3& direction, float size, int32_t variant) override;
    std::shared_ptr<CEffect> NewCFlareBurst(const Vec3& position, float angle, float power, float life,
                                            double seconds) override;
    void NewCIceNeedle2(const Vec3& position, const Vec3& facing, int32_t n, float size) override;
    // The facing comes last, after the delay, while `NewCIceNeedle2` takes it second.
    void EffectRecipe090(const Vec3& position, float power, double delay, const Vec3& facing) override;
    void EffectRecipe189(const Vec3& position, float power, float angle) override;
    void EffectRecipe191(const Vec3& position, float power, float angle) override;
    void EffectRecipe233(const Vec3& position, float power, float angle) override;
    // The position and power are passed beside the request, not only inside it, so a caller can
    // give values that differ from the request it forwards. The body has to choose knowingly which
    // of the two it reads.
    void EffectRecipe646(const Vec3& position, const EffectRequest& request, float power) override;
    // The colour is signed here, unlike the `uint32_t` colours elsewhere in the class. Values
    // above 0x7FFFFFFF turn negative: 0xFF000000 becomes -16777216 on two's complement. Convert to
    // unsigned before shifting right, or the sign bit may fill the upper bits.
    void SpawnRadialSparks(const Vec3& position, float size, int32_t colour) override;
    // ---- rotate hits, glow rings, impacts and the crush ----
    std::shared_ptr<CEffect> NewCRotateHit(const Vec3& position, float size, uint32_t colour,
                                           double life) override;
    void EffectRecipe542(const Vec3& position) override;
    void EffectRecipe547(const Vec3& position) override;
    // A facing vector and a float delay are taken here, but `EffectRecipe552` takes an angle as
    // its second argument. The vector and the number do not convert into each other, so this
    // mix-up is caught by the compiler.
    void EffectRecipe549(const Vec3& position, const Vec3& facing, float delay) override;
    void EffectRecipe552(const Vec3& position, float angle) override;
    void EffectRecipe613(const Vec3& position, float power) override;
    void NewCDirImpact(const Vec3& position, const Vec3& facing, int32_t size) override;
    void NewCDownHitEx(const Vec3& position, float size) override;
    std::shared_ptr<CEffect> BuildCWaveImpact(const EffectRequest& request) override;
    // `depth_test` comes before the size. With the two exchanged, a size of 1.5 would be cut to 1
    // and the flag would become a float size, all without an error.
    void SpawnGlowRings(const Vec3& position, int32_t depth_test, float size, float height, float life,
                        double delay) override;
    void EffectRecipe055(const Vec3& position, float power) override;
    // The extent is an integer between two floats, and the delay is a float, where
    // `EffectRecipe181` takes an integer delay. Passing 0.5 works here and gives 0 there.
    void EffectRecipe456(const Vec3& position, float power, int32_t extent, float delay) override;
    // The extent is a vector here, one number per axis, and shares its type with the point before
    // it.
    void NewCCrush(const Vec3& point, const Vec3& extent) override;
    // ---- skill hits and pillars ----
    void EffectRecipe181(const Vec3& position, float power, int32_t delay) override;
    std::shared_ptr<CEffect> BuildCSkillHit10(const EffectRequest& request) override;
    void EffectRecipe224(const Vec3& position, float power) override;
    void EffectRecipe433(const Vec3& position, float power) override;
    void NewCSkillHit1(const Vec3& position, float size) override;
    // The integer variant separates the size from the delay, and `clock_waits` is a true `bool`,
    // so any non-zero number passed there reads as true.
    void NewCZorevSkill7(const Vec3& position, float size, int32_t variant, float delay,
                         bool clock_waits) override;
    void NewCHoumeizan(const Vec3& position, float size) override;
    // ---- sword skills, rotating strikes and burst lines ----
    void NewCSwordSkill(const Vec3& position, float reach, float height, float heading,
                        int32_t lightning) override;
    void EffectRecipe182(const Vec3& position, float power) override;
    void EffectRecipe241(const Vec3& position, float power) override;
    void EffectRecipe205(const Vec3& position, float size) override;
    void NewCSwordSkill04(const Vec3& position, float power) override;
    void NewCSwordSkill05(const Vec3& position, float power) override;
    void EffectRecipe061(const Vec3& position, float power) override;
    void EffectRecipe202(const Vec3& position, float power) override;
    // The angle comes before both colours. Exchanging the angle with a colour compiles, but a
    // negative angle such as -1.5 cannot be represented as `uint32_t`, and that conversion is
    // undefined behaviour.
    void SpawnHitBurstLine(const Vec3& position, float size, float angle, uint32_t colour,
                           uint32_t second_colour) override;
    void EffectRecipe604(const Vec3& position, float power, float angle) override;
    // ---- fire storm and god power ----
    void NewCFireStorm(const Vec3& position, float size, int32_t blue) override;
    std::shared_ptr<CEffect> EffectRecipe210(const EffectRequest& request) override;
    // Five floats follow the colour in the order life, spread, size, rise, stretch. The life comes
    // first and the delay last, so the two times are not neighbours.
    void EffectRecipe255(const Vec3& position, uint32_t colour, float life, float spread, float size,
                         float rise, float stretch, double delay) override;
    void NewCGodPower(const Vec3& position, const Vec3& axis, int32_t charges, float power) override;
    // ---- explosions ----
    void EffectRecipe077(const Vec3& position, float power, int32_t sound, float flash,
                         int32_t palette) override;
    void EffectRecipe088(const Vec3& position) override;
    void EffectRecipe264(const EffectRequest& request) override;
    void EffectRecipe285(const Vec3& position, float size, float unused, float life, float start) override;
    void NewCExplosion(const Vec3& position, float size) override;
    void EffectRecipe288(const Vec3& position, float power) override;
    void EffectRecipe289(const Vec3& position, float power) override;
    // ---- poison, smoke, downer, web and wind ----
    void EffectRecipe029(const Vec3& position, float power) override;
    void EffectRecipe030(const Vec3& position, float power) override;
    void EffectRecipe031(const Vec3& position, float power) override;
    void EffectRecipe032(const Vec3& position, float power) override;
    void EffectRecipe363(const Vec3& position, uint32_t colour, float power, int32_t bubbles) override;
    void EffectRecipe395(const Vec3& position, float power) override;
    void SpawnBallScatter(const Vec3& position, float radius, uint32_t colour, double delay) override;
    // Smoke and bubble are two colours in a fixed order, which `NewCBatFailItem` repeats. That one
    // has no layer at the end, so the remaining arguments carry over unchanged.
    void NewCBatPoison(const Vec3& position, float size, float height, uint32_t smoke, uint32_t bubble,
                       int32_t layer) override;
    void NewCBatFailItem(const Vec3& position, float size, float height, uint32_t smoke,
                         uint32_t bubble) override;
    std::shared_ptr<CEffect> BuildCBatBlind(const EffectRequest& request) override;
    void NewCDowner(const Vec3& position, int32_t height, float radius, uint32_t colour) override;
    void EffectRecipe039(const Vec3& position, float power) override;
    void EffectRecipe040(const Vec3& position, float power) override;
    void EffectRecipe391(const Vec3& position, float power) override;
    void EffectRecipe093(const Vec3& position, float power) override;
    // Height comes before the delay, and the delay is an integer, so swapping them would cut the
    // height's fraction off.
    void EffectRecipe035(const Vec3& position, float power, float height, int32_t delay) override;
    // ---- dark magic, fatal hit, poison vortex, ring bursts, crush and ice fields, thunder
    // grids and fire blasts ----
    void NewCDarkMagic(const Vec3& position, float size, int32_t big, int32_t black_holes, int32_t loud,
                       float duration) override;
    void EffectRecipe658(const Vec3& position, float power) override;
    void NewCFatalHit(const Vec3& position, float power, uint32_t colour, uint32_t spark_colour) override;
    void EffectRecipe094(const Vec3& position, float size, float radius, float angle, float seconds) override;
    void EffectRecipe706(const Vec3& position, float power) override;
    void EffectRecipe388(const Vec3& position, float power) override;
    void EffectRecipe633(const Vec3& position, float power) override;
    void EffectRecipe643(const Vec3& position, float power) override;
    void EffectRecipe410(const Vec3& position, float power, int32_t delay) override;
    void EffectRecipe411(const Vec3& position, float power) override;
    void EffectRecipe056(const Vec3& position, float power) override;
    // `yaw` is an integer between the float swirl and the float tilt: 22.5 arrives as 22. The
    // delay at the end is an integer as well, unlike the spacing before it.
    void EffectRecipe048(const Vec3& position, float size, float swirl, int32_t yaw, float tilt,
                         float spacing, int32_t delay) override;
    void EffectRecipe050(const Vec3& position, float size, int32_t delay) override;
    // The extent comes before the size. The call (p, 2, 1.5f, true) gives extent 2 and size 1.5;
    // with the two exchanged, extent becomes 1 and size 2.0.
    void EffectRecipe051(const Vec3& position, int32_t extent, float size, bool diamond) override;
    void EffectRecipe053(const Vec3& position, int32_t extent, float size, bool diamond) override;
    // `diamond` is an `int32_t` here and comes after `blue`, whereas `EffectRecipe051` and
    // `EffectRecipe053` take it as a `bool` straight after the size. Their argument lists
    // therefore cannot be extended into this one by adding to the end.
    void EffectRecipe412(const Vec3& position, int32_t extent, float size, int32_t blue, int32_t diamond,
                         float ball_factor, float spacing, int32_t centre_only, int32_t delay) override;
    void EffectRecipe046(const Vec3& position) override;
    void EffectRecipe710(const Vec3& position) override;
    void EffectRecipe709(const Vec3& position, float power) override;
    // ---- cut-ins, laser, last curse, halv strike, pillars, thrusts and bombs ----
    void NewCCutIn(int32_t picture, int32_t letter, float master_alpha, const Vec3& offset, float scale_x,
                   float scale_y, bool mirrored, int32_t alternate_sound) override;
    void LaunchInterfaceCutIn(int32_t picture, int32_t letter, float scale, int32_t mirror_source,
                              int32_t alternate_sound) override;
    void NewCLaser(const Vec3& position, float angle, int32_t reach, float thickness, float life) override;
    std::shared_ptr<CEffect> BuildCLastCurse(const EffectRequest& request) override;
    std::shared_ptr<CEffect> BuildCHalvStrike(const EffectRequest& request) override;
    void EffectRecipe695(const Vec3& position, float power) override;
    void EffectRecipe180(const Vec3& position, float power) override;
    void EffectRecipe188(const Vec3& position, float power) override;
    void EffectRecipe062(const Vec3& position, float power, float angle) override;
    void EffectRecipe280(const Vec3& position, float power, float duration) override;
    // The angle comes before the power here and in `EffectRecipe608`, but after it in
    // `EffectRecipe062`. All are floats: an angle of 90 with a power of 1 would be read as angle 1
    // and power 90.
    void EffectRecipe554(const Vec3& position, float angle, float power) override;
    void EffectRecipe608(const Vec3& position, float angle, float power) override;
    void NewCLimeBomb(const Vec3& position, int32_t size, float duration) override;
    void NewCRuruvaBomb(const Vec3& position, int32_t size, float duration) override;
    // ---- projectiles ----
    void NewCProjectile(int32_t kind, const Vec3& start, const Vec3& middle, const Vec3& target, float scale,
                        double seconds) override;
    void EffectRecipe068(const Vec3& start, const Vec3& target, float power, double seconds) override;
    std::shared_ptr<CEffect> BuildCProjectile(const EffectRequest& request) override;
    // ---- element combos, critical and skill slashes, knives, machine gun, shear hits,
    // bubbles and blood, drains and the upper burst ----
    void EffectRecipe005(const Vec3& position, int32_t element, float power) override;
    void EffectRecipe013(const Vec3& position, float power, float angle) override;
    void EffectRecipe014(const Vec3& position, float power, float angle) override;
    void EffectRecipe015(const Vec3& position, float power, float angle) override;
    void EffectRecipe016(const Vec3& position, float power, float angle) override;
    void EffectRecipe017(const Vec3& position, float power) override;
    void NewCCriticalHit(const Vec3& position, float scale, uint32_t colour, uint32_t flash_colour) override;
    void EffectRecipe540(const Vec3& position) override;
    void EffectRecipe541(const Vec3& position, float power) override;
    void EffectRecipe609(const Vec3& position, float power) override;
    void EffectRecipe545(const Vec3& position, float power) override;
    void EffectRecipe610(const Vec3& position, float power) override;
    void EffectRecipe553(const Vec3& position, float power) override;
    void EffectRecipe157(const Vec3& position, uint32_t colour, float power) override;
    void EffectRecipe203(const Vec3& position, float power) override;
    // Scale and rotation are integers, so a scale of 0.5 arrives as 0 and not as half size.
    void EffectRecipe065(const Vec3& position, uint32_t colour, int32_t scale, int32_t rotation) override;
    void EffectRecipe204(const Vec3& position, float power, float angle, float mirror) override;
    void EffectRecipe702(const Vec3& position, float power, float angle, float mirror) override;
    void EffectRecipe705(const Vec3& position, float power) override;
    void EffectRecipe159(const Vec3& position, float power) override;
    void EffectRecipe435(const Vec3& position, uint32_t colour, float power, float length,
                         float rotation) override;
    void EffectRecipe636(const Vec3& position, float power, double delay) override;
    void NewCKnifeSkill04(const Vec3& position, float power, float angle) override;
    // Count, size and flat are three integers in a row, then the colour and a float interval. The
    // count is the second argument here, but the third in `EffectRecipe228` to `EffectRecipe230`,
    // after the power.
    void SpawnKnifeSkill(const Vec3& position, int32_t count, int32_t size, int32_t flat, uint32_t colour,
                         float interval) override;
    void EffectRecipe207(const Vec3& position, float power) override;
    void EffectRecipe228(const Vec3& position, float power, int32_t count, float interval) override;
    void EffectRecipe229(const Vec3& position, float power, int32_t count, float interval) override;
    void EffectRecipe230(const Vec3& position, float power, int32_t count, float interval) override;
    std::shared_ptr<CEffect> EffectRecipe209(const EffectRequest& request) override;
    void EffectRecipe186(const Vec3& position, float power) override;
    void EffectRecipe465(const Vec3& position, float power) override;
    void EffectRecipe187(const Vec3& position, float power) override;
    void EffectRecipe386(const Vec3& position, float power) override;
    void NewCBubblePoison(const Vec3& position, const Vec3& facing, float power, uint32_t colour) override;
    void EffectRecipe026(const Vec3& position, float power) override;
    void EffectRecipe467(const Vec3& position, float power) override;
    void EffectRecipe072(const Vec3& position, const Vec3& target, float power) override;
    void NewCDrain(const Vec3& position, const Vec3& target, float power) override;
    void EffectRecipe081(const Vec3& position, const Vec3& target, float power, int32_t delay) override;
    // The delay is a float, whereas `EffectRecipe081` and `EffectRecipe565` take an integer one.
    // The two points are of one type, and exchanging them would reverse source and target.
    void EffectRecipe082(const Vec3& source, const Vec3& target, float power, float delay) override;
    void EffectRecipe565(const Vec3& position, const Vec3& target, float power, int32_t delay) override;
    void EffectRecipe155(const EffectRequest& request) override;
    void EffectRecipe083(const Vec3& position, uint32_t colour, float size, int32_t layer) override;
    void EffectRecipe314(const Vec3& position, float size) override;
    void NewCUpper(const Vec3& position, float size, uint32_t colour, float height_factor, int32_t sound,
                   int32_t layer) override;
    void EffectRecipe045(const Vec3& position, float power) override;
    void EffectRecipe460(const Vec3& position, float power) override;
    void EffectRecipe707(const Vec3& position, float power) override;
    // ---- wind cuts and ice bursts, reppa and power bursts, fireball shots, talisman card
    // and capture, element rows, resonance and strike flashes ----
    void EffectRecipe063(const Vec3& start, const Vec3& target, float size, double flight, int32_t blue,
                         int32_t slash) override;
    // The fourth parameter has no name in this declaration but still takes its place in the call,
    // so the colour is the fifth argument and the life the sixth. Leaving it out would shift the
    // rest one slot to the left.
    void EffectRecipe064(const Vec3& start, const Vec3& end, float size, float, uint32_t colour, float life,
                         double delay) override;
    void EffectRecipe607(const Vec3& start, const Vec3& target, float power, int32_t blue,
                         float flight) override;
    void EffectRecipe704(const Vec3& position) override;
    void EffectRecipe491(const Vec3& position, float power) override;
    void EffectRecipe564(const Vec3& position, float power) override;
    void NewCReppa(const Vec3& position, float size, double delay) override;
    void EffectRecipe087(const Vec3& position, float power) override;
    void EffectRecipe387(const Vec3& position, float power) override;
    void EffectRecipe614(const Vec3& position, float power) override;
    // A separate virtual from `EffectRecipe456`, with no overload between them. Both arguments
    // after the position are integers, so a fractional size is cut to a whole number.
    void EffectRecipe456B(const Vec3& position, int32_t size, int32_t big) override;
    void EffectRecipe401(const Vec3& position, float power) override;
    void EffectRecipe444(const Vec3& position, float height, float power) override;
    void EffectRecipe703(const Vec3& position, float power) override;
    void EffectRecipe654(const Vec3& position, const Vec3& target, float power, int32_t element,
                         float flight) override;
    void EffectRecipe078(const Vec3& position, const Vec3& target, double flight) override;
    void EffectRecipe079(const Vec3& position, const Vec3& target, double flight) override;
    void EffectRecipe080(const Vec3& position, float power) override;
    void EffectRecipe430(const Vec3& position, float power) override;
    void EffectRecipe430B(const Vec3& position, float power) override;
    // The only operation here that returns a number; the others return nothing or an effect
    // pointer. Because the base fixes the return type, it has to be passed on through every layer
    // that forwards this call.
    double EffectRecipe640(const Vec3& position, int32_t element, float power, bool settle,
                           double delay) override;
    void NewCHokaku(const Vec3& position, float size, uint32_t colour, int32_t turn, float duration) override;
    void EffectRecipe586(const Vec3& position, uint32_t colour, float power, double delay) override;
    void EffectRecipe592(const Vec3& position, float power, int32_t type, int32_t level) override;
    void EffectRecipe579(const Vec3& position, float power) override;
    void EffectRecipe584(const Vec3& position, float power, double delay) override;
    std::shared_ptr<CEffect> BuildCResonance(const EffectRequest& request) override;
    // ---- talismans, flying weapons, the galaxy and energy balls and the byako beam ----
    void NewCHakutoAttack(const Vec3& position, const Vec3& target, float size, const Vec3& facing,
                          float life) override;
    void NewCHakutoGourai(const Vec3& position, const Vec3& point, float size, const Vec3& facing,
                          float flight, float hold) override;
    void NewCHakutoHold(const Vec3& position, const Vec3& point, float size, const Vec3& facing, float flight,
                        float hold) override;
    void NewCHakutoSexy(const Vec3& position, float radius) override;
    // Three points follow the texture in the order start, hover, end, and three times follow the
    // rise in the order hover, throw, trail. An hover time exchanged with the rise still compiles,
    // since both are floats.
    void NewCFireSpear(const char* texture, const Vec3& start, const Vec3& hover, const Vec3& end, float size,
                       int32_t impact, int32_t launches, float rise, float hover_time, float throw_time,
                       float trail) override;
    void EffectRecipe448(const char* texture, const Vec3& position, const Vec3& target) override;
    void EffectRecipe438(const Vec3& position, float power) override;
    void EffectRecipe439(const Vec3& position, const Vec3& target, float power) override;
    void NewCGalaxyBall(const Vec3& position, float power) override;
    void EffectRecipe647(const Vec3& position, float power) override;
    std::shared_ptr<CEffect> BuildCEnergyBall(const EffectRequest& request) override;
    void EffectRecipe400(const Vec3& position, const Vec3& target, float power, int32_t element,
                         float flight) override;
    // ---- leaf bursts, rising wind, the shikigami, musical notes and the flower light ----
    void EffectRecipe404(const Vec3& position, float size, float radius, float height, float life_scale,
                         double delay) override;
    // The order of `EffectRecipe404` without its height and life scale. Adding a height to a call
    // here does not select the other recipe, because the names differ; the compiler rejects the
    // extra argument.
    void EffectRecipe405(const Vec3& position, float size, float radius, double delay) override;
    void EffectRecipe466(const Vec3& position, float power) override;
    void EffectRecipe598(const Vec3& point, int32_t kind, float power) override;
    void EffectRecipe700(const Vec3& position, float power) override;
    std::shared_ptr<CEffect> BuildCFlowerLight(const EffectRequest& request) override;
    // ---- yin-yang field, leaf showers and the rising bubble, fortune, morning shot and
    // curse rain ----
    std::shared_ptr<CEffect> NewCYinyang(const Vec3& position, float power) override;
    void EffectRecipe708(const Vec3& position, float power) override;
    void NewCCurseRain(const Vec3& position, float power) override;
    void NewCMorningShot(const Vec3& position, int32_t value) override;
    void SpawnSmokeBall(const Vec3& position) override;
    std::shared_ptr<CEffect> BuildCSakura(const EffectRequest& request) override;
    // This recipe and `EffectRecipe697` to `EffectRecipe699` share one signature, so a call sent
    // to the wrong one of the four compiles. Check the number in the name when wiring them.
    void EffectRecipe696(const Vec3& position, float power, float param1, float param2) override;
    void EffectRecipe697(const Vec3& position, float power, float param1, float param2) override;
    void EffectRecipe698(const Vec3& position, float power, float param1, float param2) override;
    void EffectRecipe699(const Vec3& position, float power, float param1, float param2) override;
    void EffectRecipe284(const Vec3& position, float power) override;
};

// Installs the service for the running game (once is enough).
void InstallEffectClasses();

}  // namespace quenlow::effects
