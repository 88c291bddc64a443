// Numbers 241 to 360 of the effect table (and the later numbers that share their rows).
#include <cmath>

#include "effects/basic/hit_recipes.h"
#include "effects/basic/spawn_pieces.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/dispatch/dispatch_blocks.h"
#include "effects/dispatch/effect_table_rows.h"
#include "effects/elements/cast_marks.h"
#include "effects/elements/heal_effects.h"
#include "effects/elements/ice_crystals.h"
#include "effects/elements/ice_field.h"
#include "effects/elements/wind_effects.h"
#include "effects/runtime/effect_random.h"
#include "effects/runtime/effect_sound.h"
#include "effects/thunder/arrows.h"
#include "effects/thunder/thunder_beam.h"
#include "effects/thunder/thunder_field.h"

namespace dispatch {
namespace {

// Adds further numbers to the same effect table, from rows that share a function and from single
// rows. Several hits take their colours from a palette function: FromPalette calls it with a kind
// read from the request's param1 or param2 and returns the four results as one value, whose slots
// then colour flash, balls, sparks and ring. Sizes are factors times the request's power, so a row
// describes proportions and the request sets the scale. InstallRowsFrom241 is the entry point and
// installs the shared tables before the single numbers.
constexpr float kPi = platform::d3d::kPi;

using Palette = void (*)(int32_t, uint32_t*, uint32_t*, uint32_t*, uint32_t*);
struct Colours {
    // Zero to start with, so a slot that a palette leaves unwritten reads as 0 and not as a random
    // value.
    uint32_t first = 0, second = 0, third = 0, fourth = 0;
};
// Turns the four output pointers of a palette into a return value, so a lambda can keep its
// colours in one constant.
Colours FromPalette(Palette palette, int32_t kind) {
    Colours c;
    palette(kind, &c.first, &c.second, &c.third, &c.fourth);
    return c;
}

// Midpoint between start and target, raised by param2: from (0, 0, 0) to (10, 0, 0) with param2 =
// 4 the arrow passes through (5, 4, 0).
Vec3 LobPoint(Req r) {
    return (r.position + r.target) * 0.5f + Vec3{0, r.param2, 0};
}

// 253 and 254 call NewCSwordSkill05 directly, which fits because it takes position and power like
// the recipes. Number 255 calls it too, after adding more around it.
const ShapedRow<PowerOp> kPowerRows[] = {
    {{241}, &Classes::EffectRecipe241}, {{279}, &Classes::EffectRecipe279},
    {{284}, &Classes::EffectRecipe284}, {{288}, &Classes::EffectRecipe288},
    {{289}, &Classes::EffectRecipe289}, {{253, 254}, &Classes::NewCSwordSkill05},
};

const ShapedRow<RequestOp> kRequestRows[] = {
    {{264, 383}, &Classes::EffectRecipe264},
    {{287}, &Classes::EffectRecipe287},
};

using ArrowLob = std::shared_ptr<efEffect::CArrow> (*)(const Vec3&, const Vec3&, float, float, double);
// These functions work out the arc from the height in param2 themselves, so they don't go through
// LobPoint.
const ShapedRow<ArrowLob> kLobRows[] = {{{265, 324}, LaunchArrowLob1}, {{245, 266, 325}, LaunchArrowLob2}};

using ArrowShot = std::shared_ptr<efEffect::CArrow> (*)(const Vec3&, const Vec3&, float, bool, double);
const ShapedRow<ArrowShot> kBlueShotRows[] = {
    {{274}, LaunchArrowShot1}, {{275}, LaunchArrowShot2}, {{276}, LaunchArrowShot3}};

// Blue lobs: trail width and streak length per power, and the hit kind.
struct BlueLob {
    // Both are factors of the power: 273 at power 10 gets a trail of 4 and a streak of 30, while
    // 271 and 272 have a streak of 0.
    float trail, streak;
    int32_t kind;
};
const ShapedRow<BlueLob> kBlueLobRows[] = {
    {{271}, {0.2f, 0, 1}}, {{272}, {0.3f, 0, 2}}, {{273}, {0.4f, 3, 3}}};

// Ground fires run forward before they are handed back.
struct GroundFireRow {
    // The size is size_factor * power + size_add. At power 2 number 282 gets 8 and 283 gets 24 +
    // 15 = 39.
    float size_factor, size_add;
    uint32_t colour;
    // steps and seconds go to PreRun together. Both rows keep 60 steps to the second (36 in 0.6,
    // 180 in 3.0), so change the two values in proportion.
    int32_t flag, steps;
    double seconds;
};
const ShapedRow<GroundFireRow> kGroundFireRows[] = {
    {{282}, {4, 0, 0xA0C85032, 1, 36, 0.6}},
    {{283}, {12, 15, 0xA0A0A0A0, 0, 180, 3.0}},
};

// Explosions, with a ring of flat sparks in 286.
const ShapedRow<bool> kExplosionRows[] = {{{285}, false}, {{286}, true}};

// Hit bursts at an angle in degrees, coloured by the kind in param2.
const ShapedRow<bool> kAngledBurstRows[] = {{{292}, false}, {{293}, true}};

// Ball sprays by kind: the sparks' radius and the ring of 296.
const ShapedRow<bool> kSprayKindRows[] = {{{295}, false}, {{296}, true}};

// Small hits by palette: the flash's size (0: none), the double ring's, and flat sparks
// before the ring.
struct SmallHit {
    // Chosen by the row, while the kind comes from param1, so one number can appear in several
    // colours.
    Palette palette;
    float flash, ring;
    bool sparks;
    // A nullptr entry is skipped when the sounds are played, so a row with one sound still fills
    // both places.
    const char* sounds[2];
};
const ShapedRow<SmallHit> kSmallHitRows[] = {
    {{297}, {HitPalette3ByKind, 0, 0.8f, false, {"sb024", nullptr}}},
    {{298}, {HitPalette3ByKind, 1, 0.8f, false, {"sb024", "sb023"}}},
    {{299}, {HitPalette3ByKind, 1, 0.8f, true, {"sb021", "sb023"}}},
    {{300}, {HitPalette2ByKind, 0.5f, 1, false, {"sb024", nullptr}}},
    {{301}, {HitPalette2ByKind, 1, 1, false, {"sb024", "sb023"}}},
    {{302}, {HitPalette2ByKind, 1, 1, true, {"sb021", "sb023"}}},
};

// Sweeping hits: length, lightning per power, ring (and for the slashes, the sound).
struct Sweep {
    // lightning is multiplied by the power, length is not: 309 at power 10 gets 15 and 1.4.
    float length, lightning;
    // Passed as a number to EffectRecipe308 but turned into a bool for the slashes.
    int32_t ring;
};
const ShapedRow<Sweep> kSweepRows[] = {
    {{308}, {1.0f, 0, 0}}, {{309}, {1.4f, 1.5f, 0}}, {{310}, {3.0f, 2, 1}}};
// Same values as the sweeps, in a table of its own because these numbers go to SpawnSlashHit. A
// change meant for both has to be made twice.
const ShapedRow<Sweep> kSlashRows[] = {
    {{321}, {1.0f, 0, 0}}, {{322}, {1.4f, 1.5f, 0}}, {{323}, {3.0f, 2, 1}}};

// Toward the target at a third of the power.
using TowardOp = void (Classes::*)(const Vec3&, const Vec3&, float);
const ShapedRow<TowardOp> kTowardRows[] = {{{315}, &Classes::NewCDrain}, {{316}, &Classes::EffectRecipe072}};
using TowardValueOp = void (Classes::*)(const Vec3&, const Vec3&, float, int32_t);
// Separate from kTowardRows because this member takes one more integer, and a member pointer's
// type includes its parameters. The lambda fills it with 0.
const ShapedRow<TowardValueOp> kTowardValueRows[] = {{{311}, &Classes::EffectRecipe081}};

const ShapedRow<uint32_t> kHealRows[] = {{{318}, 0xC828C828}, {{319}, 0xC85014F0}};
// Separate from kHealRows because the charged heals read radius and an integer from the request
// and return the effect.
const ShapedRow<uint32_t> kChargedHealRows[] = {{{348}, 0xC85050F0}, {{349}, 0xC89664F0}};

// Molotovs: a world ring pulse first in 335, the sounds, then the class.
struct MolotovRow {
    bool pulse;
    bool full;  // second power value p, else 0
    int32_t count;
    float interval, scale;
    // Number of names taken from the start of the four-entry sound list in the lambda. It must not
    // go above 4, as the loop has no other limit.
    int32_t sound_count;
};
const ShapedRow<MolotovRow> kMolotovRows[] = {
    {{333}, {false, false, 8, 0.04f, 1.2f, 2}},
    {{334}, {false, true, 13, 0.035f, 1.4f, 3}},
    {{335}, {true, true, 18, 0.03f, 1.6f, 4}},
};

struct DarkRow {
    int32_t a, b, c;
};
const ShapedRow<DarkRow> kDarkRows[] = {{{345}, {0, 0, 0}}, {{346}, {1, 16, 0}}, {{347}, {1, 20, 1}}};

const ShapedRow<std::pair<int32_t, int32_t>> kIceClusterRows[] = {{{336}, {5, 0}}, {{337}, {9, 1}}};

// The interface combo of number 331 by kind.
void KindCombo(Req r) {
    // Both tables are looked up with the same kind, so their entries form pairs. Kinds 0 and 5
    // share the first colour and 3 and 5 the second; the pair tells them apart.
    static constexpr uint32_t kFirst[6] = {0x64C86432, 0x646464C8, 0x6464FA14,
                                           0x64969632, 0x64643296, 0x64C86432};
    static constexpr uint32_t kSecond[6] = {0x78C83232, 0x783232C8, 0x78145014,
                                            0x78502814, 0x7828143C, 0x78502814};
    const int32_t kind = ParamInt(r.param1);
    {
        // The combo must be made inside this scope, as for 178 and 179; the sound plays after it
        // has ended.
        InterfaceEffects interface;
        NewEffect<efEffect::CCombo>(r.position, r.power, ElementColour(kFirst, 0x646464C8, kind),
                                    ElementColour(kSecond, 0x786464C8, kind), 1, 5);
    }
    PlaySounds({"ef109"});
}

// Joins each table above to its function. Within a lambda the row's flag or factor switches
// optional pieces on, so numbers of one group stay alike except where the row says otherwise.
void InstallSharedShapes() {
    PutRows(kPowerRows, CallPower);
    PutRows(kRequestRows, CallRequest);
    // The height in param2 comes before the power here. Both are floats, so a swap would compile
    // without complaint.
    PutRows(kLobRows, [](ArrowLob lob, Req r) { lob(r.position, r.target, r.param2, r.power, Seconds(r)); });
    PutRows(kBlueShotRows,
            [](ArrowShot shot, Req r) { shot(r.position, r.target, r.power, true, Seconds(r)); });
    PutRows(kBlueLobRows, [](const BlueLob& lob, Req r) {
        // Builds the arrow directly with the raised midpoint between start and target, since
        // trail, streak and kind come from the row.
        NewEffect<efEffect::CArrow>(r.position, LobPoint(r), r.target, r.power, lob.trail * r.power,
                                    lob.streak * r.power, 0, lob.kind, true, Seconds(r));
    });
    PutRows(kGroundFireRows, [](const GroundFireRow& row, Req r) {
        auto fire = S().NewCGroundFire(r.position, r.power, row.size_factor * r.power + row.size_add,
                                       row.colour, row.flag);
        // PreRun takes a reference, so a null result must not reach it; in that case the null
        // pointer is returned as it is.
        if (fire) PreRun(*fire, row.steps, row.seconds);
        return fire;
    });
    PutRows(kExplosionRows, [](bool sparks, Req r) {
        const float p = r.power;
        SpawnSmallHitFlash(r.position, 0xDCC83232, p, 0);
        SpawnBallBurst3D(r.position, 0x8CC85032, 0.15f, 1.1f * p, 8, 0.6, 0);
        if (sparks) SpawnHitSparksFlat(r.position, 0xF0C83232, 1.2f * p, 12, 0.5f, 0.8, 0);
        SpawnDoubleRing(r.position, 0xC8C85032, 0.8f * p, 0);
        // Placed a little below the centre: at power 10 it sits 1.5 lower, with sizes 3 and 1.5,
        // and the explosion that follows gets 6.
        S().EffectRecipe285(r.position - Vec3{0, 0.15f * p, 0}, 0.3f * p, 0.15f * p, 0.5f, 0.3f);
        S().NewCExplosion(r.position, 0.6f * p);
        PlaySounds({"sb002", "sb005", "ef064"});
        if (sparks) PlaySounds({"ef060"});
    });
    PutRows(kAngledBurstRows, [](bool sparks, Req r) {
        float degrees = r.param1;
        // The order matters: first a negative angle is wrapped, then a negative heading mirrors
        // it. With param1 = -30 this gives 330, and 30 if the heading is below 0. Mirroring 0
        // gives 360, which is the same direction.
        if (degrees < 0) degrees += 360;
        if (r.angle() < 0) degrees = 360 - degrees;
        const Colours c = FromPalette(HitPalette1ByKind, ParamInt(r.param2));
        // SpawnHitBurst wants radians, hence the factor: 90 degrees become about 1.57.
        SpawnHitBurst(r.position, c.first, r.power, degrees * (kPi / 180), c.second, 1.2f, true, 0);
        SpawnBallBurst3D(r.position, c.third, 0.15f, 1.1f * r.power, 8, 0.6, 0);
        if (sparks) SpawnHitSparksFlat(r.position, c.fourth, 1.2f * r.power, 12, 0.5f, 0.8, 0);
        PlaySounds({sparks ? "sb021" : "sb020"});
    });
    PutRows(kSprayKindRows, [](bool ring, Req r) {
        const int32_t kind = ParamInt(r.param1);
        const uint32_t ball = BallColorByKind(kind);
        SpawnBallSprayKind(r.position, ball, r.power, ShineStartColorByKind(kind), ShineEndColorByKind(kind));
        // With the ring, the sparks reach 1.2 times the power, otherwise exactly the power; both
        // stay inside the ring's 1.5.
        SpawnHitSparks(r.position, ball, (ring ? 1.2f : 1.0f) * r.power, 12, 1.0f, 1.0, 0);
        if (ring) SpawnBillboard("circle_11", r.position, 0.4, 1.5f * r.power, spawn::AlphaHalved(ball), 5);
        PlaySounds({ring ? "sb006" : "sb005"});
    });
    PutRows(kSmallHitRows, [](const SmallHit& row, Req r) {
        const Colours c = FromPalette(row.palette, ParamInt(r.param1));
        // A flash of 0 means none, so the call is left out and not made with size zero, as in 297.
        if (row.flash > 0) SpawnSmallHitFlash(r.position, c.third, row.flash * r.power, 0);
        SpawnBallBurst3D(r.position, c.first, 0.15f, 1.1f * r.power, 8, 0.6, 0);
        if (row.sparks) SpawnHitSparksFlat(r.position, c.fourth, 1.2f * r.power, 12, 0.5f, 0.8, 0);
        SpawnDoubleRing(r.position, c.second, row.ring * r.power, 0);
        for (const char* name : row.sounds)
            if (name) PlaySounds({name});
    });
    PutRows(kSweepRows, [](const Sweep& row, Req r) {
        S().EffectRecipe308(r.position, r.power, r.param1, r.angle(), row.length, row.lightning * r.power,
                            row.ring);
    });
    PutRows(kSlashRows, [](const Sweep& row, Req r) {
        // The ring integer becomes a bool and lightning above 0 sets the last flag, so 321 is the
        // silent one of the three.
        S().SpawnSlashHit(r.position, r.power, r.param1, r.angle(), row.length, row.lightning * r.power,
                          row.ring != 0, 4, 0, row.lightning > 0);  // the lightning ones sound
    });
    PutRows(kTowardRows, [](TowardOp op, Req r) { (S().*op)(r.position, r.target, r.power / 3); });
    PutRows(kTowardValueRows,
            [](TowardValueOp op, Req r) { (S().*op)(r.position, r.target, r.power / 3, 0); });
    PutRows(kHealRows, [](uint32_t colour, Req r) {
        NewEffect<efEffect::CHeal>(r.position, 1.0f, r.power, colour, 0, false);
    });
    PutRows(kChargedHealRows, [](uint32_t colour, Req r) {
        // A request that leaves param2 at 0 gets a radius of 1; any other value is used as given.
        const float radius = r.param2 == 0 ? 1.0f : r.param2;
        return NewEffect<efEffect::CHeal>(r.position, radius, r.power, colour, ParamInt(r.param1), true);
    });
    PutRows(kMolotovRows, [](const MolotovRow& row, Req r) {
        const float p = r.power;
        // Only 335 has this, and it comes before the sounds and the class.
        if (row.pulse) RingPulse(r.position, 0x64C85032, 4.2f * p, true);
        const char* sounds[] = {"ef063", "ef064", "ef704", "ef703"};
        // 333 plays the first two names, 334 three and 335 all four, so the order of the list
        // decides which number gets which sound.
        for (int32_t i = 0; i < row.sound_count; ++i) PlaySounds({sounds[i]});
        // At power 10 the two derived values are 10 / 20 + 0.3 = 0.8 and 3 * 10 = 30.
        S().NewCMolotov(r.position, p, row.full ? p : 0, p / 20 + 0.3f, 3 * p, row.count, row.interval,
                        row.scale);
    });
    PutRows(kDarkRows, [](const DarkRow& row, Req r) {
        S().NewCDarkMagic(r.position, 2.5f * r.power, row.a, row.b, row.c, 1.0f);
    });
    PutRows(kIceClusterRows, [](std::pair<int32_t, int32_t> row, Req r) {
        SpawnIceCluster(r.position, r.power, row.first, row.second);
    });
}

// Numbers with steps of their own. Some reuse a recipe from another number with fixed arguments,
// so check the callers of a recipe before changing its parameters.
void InstallSingleRows() {
    PutRow({242}, [](Req r) {
        S().EffectRecipe241(r.position, r.power);
        // Scaled so that power 14 gives 20 and power 7 gives 10.
        NewEffect<efEffect::CThunderBeam>(r.position, 0.35f, 20 * r.power / 14, 0.0f, true, true, 1.0);
        PlaySounds({"ef146b", "ef153", "ef931", "ef803"});
    });
    // Runs the recipe of number 210, but the effect it returns is dropped here, while 210 itself
    // hands it back.
    PutRow({244, 375}, [](Req r) { S().EffectRecipe210(r); });
    // Fixed 180 and 0 stand where a request could have had a say, so just position and power count
    // for these four numbers.
    PutRow({248, 268, 269, 270}, [](Req r) { S().EffectRecipe201(r.position, r.power, 180, 0); });
    PutRow({249}, [](Req r) {
        // Ten copies, each moved half the power in a direction of its own, with 0.1 * i running
        // from 0 to 0.9. They all face the request's heading, whatever their offset.
        for (int32_t i = 0; i < 10; ++i) {
            const float a = 2 * kPi * EffectRandomFloat();
            const float b = 2 * kPi * EffectRandomFloat();
            const Vec3 d = DirectionFromAngles(a, b);
            S().EffectRecipe090(r.position + d * (0.5f * r.power), r.power, 0.1 * i, Facing(r.angle()));
        }
    });
    PutRow({252}, [](Req r) { S().EffectRecipe144(r.position, r.power, 162, 0, 1.0f, 0, 0, 0); });
    PutRow({255}, [](Req r) {
        const float p = r.power;
        for (int32_t i = 0; i < 100; ++i) {
            // For draws from 0 to 1 and power 10, ri lies between 3.2 and 4, and the distance e
            // from the centre between half of ri and ri. The pieces so form a band around the
            // middle at the request's height, the last with a delay value of 0.99.
            const float ri = (0.4f + 0.1f * EffectRandomFloat()) * 0.8f * p;
            const float a = 2 * kPi * EffectRandomFloat();
            const float e = ri * (0.5f + 0.5f * EffectRandomFloat());
            S().EffectRecipe255(r.position + Vec3{e * std::cos(a), 0, e * std::sin(a)}, 0x64C83232, 0.4f, ri,
                                ri / 3, 2 * p, 10.0f, 0.01 * i);
        }
        S().SpawnRadialSparks(r.position, p, 0);
        S().NewCSwordSkill05(r.position, p);
        PlaySounds({"ef077"});
    });
    // Not in kLobRows because LaunchArrowLob3 takes an extra bool before the time.
    PutRow({267, 326, 379},
           [](Req r) { LaunchArrowLob3(r.position, r.target, r.param2, r.power, false, Seconds(r)); });
    PutRow({278}, [](Req r) { return S().NewCSetTrap(r.position, r.power); });
    PutRow({280}, [](Req r) { S().EffectRecipe280(r.position, r.power, r.param1); });
    PutRow({281}, [](Req r) { return NewEffect<efEffect::CSimpleHeal>(r.position, r.power); });
    PutRow({290, 294}, [](Req r) { SpawnBallSprayForRequest(r); });
    PutRow({291}, [](Req r) { SpawnAngledHitWithSound(r); });
    PutRow({312}, [](Req r) { S().EffectRecipe083(r.position, 0xC83232C8, 2 * r.power, 5); });
    PutRow({313}, [](Req r) { S().EffectRecipe082(r.position, r.target, r.power / 3, 0); });
    PutRow({314}, [](Req r) { S().EffectRecipe314(r.position, 2 * r.power); });
    PutRow({317}, [](Req r) { S().NewCRevival(r.position, r.power, ParamInt(r.param1), 0, 0); });
    PutRow({320}, [](Req r) {
        // Eight cylinders, staggered by 0.07 each up to 0.49. The returned pointer object is a
        // temporary that lives to the end of the statement, so the raw pointer from get() is meant
        // for this one Stagger call.
        for (int32_t i = 0; i < 8; ++i)
            Stagger(
                SpawnWaveCylinderNoDepth(r.position, 0x3C6464C8, 0x4664FA14, 3 * r.power, 1.0f, 0.7).get(),
                0.07 * i);
        PlaySounds({"ef70z2", "ef933"});
    });
    PutRow({330}, [](Req r) { S().NewCFatalHit(r.position, r.power, 0xC8C83232, 0xC8C83232); });
    PutRow({331}, KindCombo);
    PutRow({338}, [](Req r) { NewEffect<efEffect::CGlaciation>(r.position, r.power / 5, 1.3, 0.0); });
    PutRow({341}, [](Req r) {
        NewEffect<efEffect::CMoveTornado>(r.position, nullptr, 0.0f, 2.25f * r.power, 5.0, r.time);
    });
    PutRow({342}, [](Req r) {
        NewEffect<efEffect::CThunderVolt>(r.position, 2 * r.power / 3, false, Seconds(r), r.time);
    });
    PutRow({343}, [](Req r) {
        // Flash, balls and ring are those of number 298 at 5/3 of the power, with kind 4 fixed:
        // power 6 gives 10.
        const float q = 5 * r.power / 3;
        // Read once and given to each piece and sound below, so the whole hit starts together
        // after the wait.
        const double wait = Seconds(r);
        const Colours c = FromPalette(HitPalette3ByKind, 4);
        SpawnSmallHitFlash(r.position, c.third, q, wait);
        SpawnBallBurst3D(r.position, c.first, 0.15f, 1.1f * q, 8, 0.6, wait);
        SpawnDoubleRing(r.position, c.second, 0.8f * q, wait);
        NewEffect<efEffect::CThunderVolt>(r.position, 2 * r.power / 3, false, wait, r.time);
        // PlaySounds gets names alone, so the delayed sounds go through PlayEffectSE.
        PlayEffectSE("ef933", 100, wait);
        PlayEffectSE("ef931", 100, wait);
    });
    // Same class as 196, but 1.75 times the power, with param1 passed on and the last flag set.
    PutRow({344}, [](Req r) { S().NewCZorevSkill7(r.position, 1.75f * r.power, 0, r.param1, true); });
}

}  // namespace

// Numbers above 240 that share a row with an earlier one, such as 243, 250 or 303, are not
// installed here but by InstallRowsFrom121, so the range is complete only after both have run.
void InstallRowsFrom241() {
    InstallSharedShapes();
    InstallSingleRows();
}

}  // namespace dispatch
