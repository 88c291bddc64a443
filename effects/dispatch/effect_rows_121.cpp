// Numbers 121 to 240 of the effect table (and the later numbers that share their rows).
#include <algorithm>
#include <cmath>

#include "effects/basic/hit_recipes.h"
#include "effects/basic/smoke_emitters.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/dispatch/dispatch_blocks.h"
#include "effects/dispatch/effect_table_rows.h"
#include "effects/elements/black_hole.h"
#include "effects/elements/cast_marks.h"
#include "effects/elements/enchant_effects.h"
#include "effects/elements/fire_balls.h"
#include "effects/elements/fire_breath.h"
#include "effects/elements/flame_effects.h"
#include "effects/elements/ice_crystals.h"
#include "effects/elements/ice_needles.h"
#include "effects/runtime/effect_random.h"
#include "effects/runtime/effect_sound.h"
#include "effects/thunder/arrows.h"
#include "effects/thunder/thunder_field.h"

namespace dispatch {
namespace {

// Connects effect numbers to the code that starts them. Where several numbers run the same steps,
// a constant table holds what differs between them, such as a colour, a size factor or a member
// function, and InstallSharedShapes gives that table to PutRows with one function that receives
// the row's value and the request. Numbers with steps of their own get a PutRow call in
// InstallSingleRows. InstallRowsFrom121 runs both and is the one way in from outside. Position,
// power, heading and parameters are read from the request when a number is asked for, so the
// tables hold nothing that changes.
constexpr float kPi = platform::d3d::kPi;

const ShapedRow<uint32_t> kFireBurstRows[] = {
    {{121}, 0xC832C832}, {{122}, 0xC8C85032}, {{123}, 0xC86464C8}, {{124}, 0xC8969632}, {{125}, 0xC8643296},
};

// A row may list several numbers: 130 and 150 both run EffectRecipe130. These recipes take the
// whole request, so no scaling or parameter handling is needed in the table.
const ShapedRow<RequestOp> kRequestRows[] = {
    {{130, 150}, &Classes::EffectRecipe130}, {{132}, &Classes::EffectRecipe132},
    {{134}, &Classes::EffectRecipe134},      {{135, 152}, &Classes::EffectRecipe135},
    {{141}, &Classes::EffectRecipe141},      {{151}, &Classes::EffectRecipe151},
    {{155}, &Classes::EffectRecipe155},
};

using RequestObjectOp = std::shared_ptr<CEffect> (Classes::*)(const EffectRequest&);
// These recipes return the effect as a shared pointer, which the lambda for this table passes on
// to its caller.
const ShapedRow<RequestObjectOp> kRequestObjectRows[] = {
    {{136, 153}, &Classes::EffectRecipe136},
    {{138}, &Classes::EffectRecipe138},
    {{209}, &Classes::EffectRecipe209},
    {{210}, &Classes::EffectRecipe210},
};

// Upper hits: their two flags.
const ShapedRow<std::pair<int32_t, int32_t>> kUpperHitRows[] = {
    {{131}, {1, 1}}, {{133}, {0, 1}}, {{156}, {0, 0}}};

// Recipe names are no guide to the number: 183 runs EffectRecipe061 and 277 runs EffectRecipe187.
// Look a number up in the rows, and add a later number to an existing list when it should behave
// the same.
const ShapedRow<PowerOp> kPowerRows[] = {
    {{159, 243, 376}, &Classes::EffectRecipe159}, {{180}, &Classes::EffectRecipe180},
    {{182, 240}, &Classes::EffectRecipe182},      {{183}, &Classes::EffectRecipe061},
    {{186}, &Classes::EffectRecipe186},           {{187, 277}, &Classes::EffectRecipe187},
    {{188, 258}, &Classes::EffectRecipe188},      {{202}, &Classes::EffectRecipe202},
    {{203, 250, 303}, &Classes::EffectRecipe203}, {{205, 256, 257}, &Classes::EffectRecipe205},
    {{207}, &Classes::EffectRecipe207},           {{224, 374}, &Classes::EffectRecipe224},
    {{235, 247, 262}, &Classes::EffectRecipe235}, {{236, 263, 377}, &Classes::EffectRecipe236},
};

// As in the power rows, one entry borrows a recipe named after another number: 192 runs
// EffectRecipe062.
const ShapedRow<PowerValueOp> kAngleRows[] = {
    {{189, 231, 259}, &Classes::EffectRecipe189},
    {{191, 232, 260}, &Classes::EffectRecipe191},
    {{192}, &Classes::EffectRecipe062},
    {{233, 261}, &Classes::EffectRecipe233},
};

// Numbers 251 and 304 to 307 are installed from this table and the rows from 241 on don't list
// them, so a change to their recipe belongs here.
const ShapedRow<ParamAngleOp> kParamAngleRows[] = {
    {{199, 305}, &Classes::EffectRecipe199},
    {{200, 306}, &Classes::EffectRecipe200},
    {{201, 307}, &Classes::EffectRecipe201},
    {{204, 251, 304}, &Classes::EffectRecipe204},
};

const ShapedRow<IntParamOp> kIntParamRows[] = {
    {{228}, &Classes::EffectRecipe228},
    {{229, 246}, &Classes::EffectRecipe229},
    {{230, 378}, &Classes::EffectRecipe230},
};

using ArrowShot = std::shared_ptr<efEffect::CArrow> (*)(const Vec3&, const Vec3&, float, bool, double);
// The blue shots 274 to 276 use the same three functions; the lambda for this table passes false
// for the bool where theirs passes true.
const ShapedRow<ArrowShot> kArrowRows[] = {
    {{237, 327}, LaunchArrowShot1}, {{238, 328}, LaunchArrowShot2}, {{239, 329}, LaunchArrowShot3}};

// Combos of the interface.
const ShapedRow<std::pair<uint32_t, uint32_t>> kComboRows[] = {{{178}, {0x64C86432, 0x78C83232}},
                                                               {{179}, {0x646464C8, 0x783232C8}}};

// Hit bursts with a ring of flat sparks after them or not.
const ShapedRow<bool> kHitBurstRows[] = {{{168}, false}, {{169}, true}};

// Hit-burst lines: the ball burst's reach and count, and the ring of sparks of 176.
struct LineRow {
    // Multiplied by the request's power: at power 10 number 175 reaches 8 and 176 reaches 11.
    float reach;
    int32_t count;
    // Decides the sounds as well as the ring: true plays sb020 and sb023, false sb020 alone.
    bool sparks;
};
const ShapedRow<LineRow> kLineRows[] = {{{175}, {0.8f, 4, false}}, {{176}, {1.1f, 8, true}}};

const ShapedRow<uint32_t> kBreathRows[] = {
    {{216}, 0xC8C85032}, {{217}, 0xC86464C8}, {{218}, 0xC8969632}, {{219}, 0xC832C832}};

// Ring markers before the bombs.
struct BombRow {
    // Handed to CAria in this order.
    uint32_t colours[3];
    // Called with the position and a fixed 17 and 3.0f, so a new bomb needs this signature, and
    // the request's power doesn't reach it.
    void (Classes::*bomb)(const Vec3&, int32_t, float);
};
const ShapedRow<BombRow> kBombRows[] = {
    {{211}, {{0xFFC86432, 0xFFC85032, 0xFFC83232}, &Classes::NewCLimeBomb}},
    {{212}, {{0xFF6464C8, 0xFF3232C8, 0xFF5032C8}, &Classes::NewCRuruvaBomb}},
};

const ShapedRow<std::pair<uint32_t, int32_t>> kPointCureRows[] = {{{213}, {0xC8C86496, 0}},
                                                                  {{214}, {0xC8C85032, 1}}};

// Sword skills: length factor and flag.
const ShapedRow<std::pair<float, int32_t>> kSwordRows[] = {{{194}, {1.5f, 0}}, {{195}, {2.5f, 1}}};

// A ring pulse in world space after the skill hit.
const ShapedRow<void (*)(Req)> kRingAfterRows[] = {
    {{222}, [](Req r) { S().EffectRecipe180(r.position, r.power); }},
    {{223}, [](Req r) { S().EffectRecipe181(r.position, r.power, 0); }},
};

// Angled hits: one, then n - 1 more 0.05 s apart scattered around the position.
void AngledHits(Req r) {
    // The request itself stays unchanged. The loop gives the copy a new position for each hit,
    // worked out from r.position and not from the last one, so the offsets don't add up.
    EffectRequest copy = ChangedCopy(r, 90, 3);
    SpawnAngledHit(copy, 0);
    // A count of one, zero or less still leaves the single hit above, since both loops start at 1.
    const int32_t n = ParamInt(r.param1);
    for (int32_t i = 1; i < n; ++i) {
        // For a draw from 0 to 1, u runs from -1 to 1 and v from -0.5 to 0.5. At power 10 the hits
        // lie up to 10 to either side but no more than 5 up or down, and z keeps the request's
        // value.
        const float u = 2 * EffectRandomFloat() - 1;
        const float v = EffectRandomFloat() - 0.5f;
        copy.position = r.position + Vec3{u * r.power, v * r.power, 0};
        // With n = 4 the extra hits come at 0.05, 0.10 and 0.15 s.
        SpawnAngledHit(copy, 0.05 * i);
    }
    // One sound for each hit: the first at once, the others delayed by the same steps as the hits
    // above. Change the 0.05 in both loops together or sound and picture drift apart.
    PlaySounds({"sb024"});
    for (int32_t i = 1; i < n; ++i) PlayEffectSE("sb024", 100, 0.05 * i);
}

// Each PutRows call joins one table to one function, with the row's value as first argument and
// the request as second. Lambdas with a return hand back the effect they made; the others just
// start it. To add a number of a known shape, extend its table and leave this method alone.
void InstallSharedShapes() {
    PutRows(kFireBurstRows, [](uint32_t colour, Req r) { return LaunchFireBurst(r, colour); });
    PutRows(kRequestRows, CallRequest);
    // The parentheses around S().*op are required, because a call binds tighter than the
    // member-pointer operator.
    PutRows(kRequestObjectRows, [](RequestObjectOp op, Req r) { return (S().*op)(r); });
    // The request's direction is a heading in radians; the hit drifts along its
    // sideways (x) part, so a blow straight up or down the screen throws its target
    // straight up.
    PutRows(kUpperHitRows, [](std::pair<int32_t, int32_t> flags, Req r) {
        // A heading of 0 gives 0, pi/2 gives 1 and -pi/2 gives -1, so the sign picks the side of
        // the drift.
        return S().NewCUpperHitEx(r.position, std::sin(r.angle()), r.power, flags.first, flags.second);
    });
    // CallPower also serves the power rows from 241 on, so a change to it reaches both sets.
    PutRows(kPowerRows, CallPower);
    PutRows(kAngleRows, CallAngle);
    PutRows(kParamAngleRows, CallParamAngle);
    PutRows(kIntParamRows,
            [](IntParamOp op, Req r) { (S().*op)(r.position, r.power, ParamInt(r.param1), r.param2); });
    PutRows(kArrowRows,
            [](ArrowShot shot, Req r) { shot(r.position, r.target, r.power, false, Seconds(r)); });
    PutRows(kComboRows, [](std::pair<uint32_t, uint32_t> colours, Req r) {
        {
            // CCombo has to be made while this object lives, and the inner braces end its life
            // before the sounds. It needs a name: an unnamed temporary would be gone at the
            // semicolon, before the combo is built.
            InterfaceEffects interface;
            NewEffect<efEffect::CCombo>(r.position, r.power, colours.first, colours.second, 1, 5);
        }
        PlaySounds({"ef109"});
    });
    PutRows(kHitBurstRows, [](bool sparks, Req r) {
        // param1 goes into the angle slot unchanged, so it's in radians here; 292 and 293 fill the
        // same slot from degrees and convert first.
        SpawnHitBurst(r.position, 0x78DC4669, r.power, r.param1, 0xC8DC4669, 2.0f, false, 0);
        SpawnBallBurst3D(r.position, 0x8CC86496, 0.3f, 1.1f * r.power, 6, 0.6, 0);
        if (sparks) SpawnHitSparksFlat(r.position, 0xF0C83232, 1.2f * r.power, 12, 0.5f, 0.8, 0);
    });
    PutRows(kLineRows, [](const LineRow& row, Req r) {
        S().SpawnHitBurstLine(r.position, r.power, r.param1, 0x8CDC4669, 0xC8DC4669);
        SpawnBallBurst3D(r.position, 0x8CC86432, 0.15f, row.reach * r.power, row.count, 0.6, 0);
        if (row.sparks) {
            SpawnHitSparks(r.position, 0xF0C83232, 1.2f * r.power, 12, 0.5f, 0.8, 0);
            PlaySounds({"sb020", "sb023"});
        } else {
            PlaySounds({"sb020"});
        }
    });
    PutRows(kBreathRows, [](uint32_t colour, Req r) {
        // One breath for each 0.2 of param1, cut down to a whole number: 0.5 gives 2.5 and so 2
        // breaths. The floor of 1 is applied before the cast, so zero or a negative param1 still
        // gives one breath. The last argument of breath k is -0.2 * k, the same step, so both
        // values belong together.
        const auto n = static_cast<int32_t>(std::max(r.param1 / 0.2f, 1.0f));
        // Life grows with the distance to cover: a target 50 away gives 0.5.
        const double life = Distance(r.position, r.target) / 100.0;
        for (int32_t k = 0; k < n; ++k)
            NewEffect<efEffect::CFireBreath>(life, r.position, r.target, r.power, colour, true, -0.2 * k);
        // Played once for the whole group, however many breaths were made.
        PlaySounds({"ef064", "ef063"});
    });
    PutRows(kBombRows, [](const BombRow& row, Req r) {
        // The marker sits 4 above the position with a fixed size, while the bomb itself is placed
        // at the position.
        NewEffect<efEffect::CAria>(r.position + Vec3{0, 4, 0}, 10.0f, row.colours[0], row.colours[1],
                                   row.colours[2], 0.8);
        (S().*row.bomb)(r.position, 17, 3.0f);
    });
    PutRows(kPointCureRows, [](std::pair<uint32_t, int32_t> row, Req r) {
        // Raised by the power, so the effect moves up as it grows: at power 5 it sits 5 above the
        // request's position.
        return S().NewCPointCure(r.position + Vec3{0, r.power, 0}, r.power, row.first, row.second, 1.0f);
    });
    PutRows(kSwordRows, [](std::pair<float, int32_t> row, Req r) {
        // The length follows the power: at power 10 it is 15 for 194 and 25 for 195.
        S().NewCSwordSkill(r.position, r.power, row.first * r.power, r.angle(), row.second);
    });
    PutRows(kRingAfterRows, [](void (*hit)(Req), Req r) {
        hit(r);
        RingPulse(r.position, 0x64C86432, 2 * r.power, true);
    });
}

// Numbers whose steps fit no table. A PutRow call may still list several numbers, as with 146 and
// 147, and these then behave alike. The same rule on results holds as for the tables: a lambda
// that returns nothing hands no effect back.
void InstallSingleRows() {
    PutRow({126}, [](Req r) { return efEffect::CGroundFlame::Create(r, 0xC8643296, false); });
    PutRow({127}, [](Req r) {
        // Height is replaced and z lowered by 1: a request at (5, 8, 2) strikes at (5, 0.3, 1).
        const Vec3 at{r.position.x, 0.3f, r.position.z - 1};
        return NewEffect<efEffect::CThunderVolt>(at, r.power, true, Seconds(r), r.time);
    });
    PutRow({128}, [](Req r) { SpawnElementSphere(r.position, static_cast<uint32_t>(r.element), r.power); });
    PutRow({129, 332}, [](Req r) { return LaunchAriaForRequest(r); });
    PutRow({137}, [](Req r) {
        S().EffectRecipe137(r);
        // Just the thrust, at half the power, is handed back; the caller gets no hold on what
        // EffectRecipe137 started.
        return S().NewCHitThrust2(r.position, {r.angle(), 0, 0}, 0.5f * r.power, 0);
    });
    PutRow({139}, [](Req r) {
        // param1 is the sideways speed. The address of this local is passed on, so it's good only
        // until the lambda returns.
        const Vec3 velocity{r.param1, 0, 0};
        SpawnSmokePuffPair(r.position, 0xA0F0F0F0, r.power, &velocity, 0);
    });
    PutRow({140}, [](Req r) {
        const Vec3 drift{r.param1, 0, 0};
        SpawnSmokeBurstDrift(r.position, 0xA0F0F0F0, r.power, &drift, 0.4);
    });
    PutRow({143}, [](Req r) { return efEffect::CGroundFlame::Create(r, 0xC8C85032, true); });
    PutRow({144}, [](Req r) {
        S().EffectRecipe144(r.position, r.power, r.angle() * (kPi / 2), 1.0f, 1.4f, 1.5f * r.power, 0, 0);
        // The next two calls repeat number 137, so a change to that pair may be wanted here too.
        // The result handed back is the flare burst alone.
        S().EffectRecipe137(r);
        S().NewCHitThrust2(r.position, {r.angle(), 0, 0}, 0.5f * r.power, 0);
        return S().NewCFlareBurst(r.position, r.angle(), r.power, 0.6f, r.time);
    });
    PutRow({146, 147}, [](Req r) { return LaunchGlaciation(r); });
    PutRow({149}, [](Req r) { return LaunchIceSpecial(r); });
    PutRow({154}, AngledHits);
    PutRow({157}, [](Req r) { S().EffectRecipe157(r.position, 0xC8643296, r.power); });
    PutRow({158}, [](Req r) {
        SpawnShineFlash(r.position, 0x00C86496, 0x00643296, 2 * r.power, 0.5, 0);
        return LaunchFireShoot(r, 0xC8643296, false, false);
    });
    PutRow({160}, [](Req r) { SpawnBallRingHitSmall(r.position, r.power); });
    PutRow({162}, [](Req r) { SpawnSparkShineHitRed(r.position, r.power); });
    PutRow({163}, [](Req r) { SpawnSparkShineHit(r.position, r.power); });
    PutRow({164}, [](Req r) {
        SpawnHitSparks3D(r.position, 0xC8C86432, 0.15f, 1.4f * r.power, 0.6, 0);
        SpawnRingFlash(r.position, 0xF0C85032, r.power, 1, 1.4f, 0);
    });
    PutRow({165}, [](Req r) {
        SpawnHitSparks3D(r.position, 0xC8C86432, 0.1f, r.power, 1.0, 0);
        // Compared with 164, the ring flash gets 2 in place of 1 and a ring of flat sparks
        // follows, 1.2 times the power in size.
        SpawnRingFlash(r.position, 0xF0C85032, r.power, 2, 1.4f, 0);
        SpawnHitSparksFlat(r.position, 0xF0C85032, 1.2f * r.power, 12, 1.0f, 0.8, 0);
    });
    PutRow({166}, [](Req r) { SpawnRedHitBurstLite(r.position, r.power, r.param1); });
    PutRow({167}, [](Req r) { SpawnRedHitBurst(r.position, r.power, r.param1, 0); });
    PutRow({170}, [](Req r) { SpawnBlueHitBurstLite(r.position, r.power, r.param1); });
    PutRow({171}, [](Req r) { SpawnBlueHitBurst(r.position, r.power, r.param1); });
    PutRow({172}, [](Req r) { SpawnBallSpray(r.position, 0xC8C86432, r.power, 0); });
    PutRow({173}, [](Req r) { SpawnBloodSplash(r.position, r.power); });
    PutRow({174}, [](Req r) { SpawnBloodBurst(r.position, r.power); });
    PutRow({177}, [](Req r) { SpawnEnchantFlash(r.position, 0xC8FFFFFF, r.power); });
    PutRow({181}, [](Req r) { S().EffectRecipe181(r.position, r.power, 0); });
    PutRow({184}, [](Req r) {
        S().EffectRecipe181(r.position, r.power, 0);
        S().BuildCSkillHit10(r);
        PlaySounds({"ef078c", "ef079"});
    });
    PutRow({185}, [](Req r) {
        SpawnHitSparks3D(r.position, 0xC8C86432, 0.2f, r.power, 1.0, 0);
        S().NewCSkillHit1(r.position, 0.15f * r.power);
        PlaySounds({"ef044", "ef073"});
    });
    PutRow({190}, [](Req r) {
        // Power 20 gives 4 needles' worth and a last argument of 3 + 0.5 * 4 = 5. The floor of 1
        // keeps weak or zero power from asking for none, which gives 3.5.
        const int32_t n = std::max(ParamInt(r.power / 5), 1);
        S().NewCIceNeedle2(r.position, Facing(r.angle()), n, 3 + 0.5f * static_cast<float>(n));
    });
    PutRow({193}, [](Req r) { S().NewCGodPower(r.position, Facing(r.angle()), 2, r.power); });
    PutRow({196}, [](Req r) { S().NewCZorevSkill7(r.position, r.power, 1, 0, false); });
    PutRow({197}, [](Req r) {
        // The pulse comes before the skill and with false, unlike 222 and 223, where it follows
        // the hit and true puts it in world space.
        RingPulse(r.position, 0x64C85032, 2 * r.power, false);
        S().NewCSwordSkill04(r.position, r.power);
    });
    PutRow({198}, [](Req r) {
        S().NewCSwordSkill05(r.position, r.power);
        PlaySounds({"ef077"});
    });
    PutRow({206}, [](Req r) { S().NewCKnifeSkill04(r.position, r.power, r.angle()); });
    PutRow({208}, [](Req r) {
        S().BuildCHalvStrike(r);
        PlaySounds({"ef70z"});
    });
    PutRow({220}, [](Req r) {
        PlaySounds({"ef925b", "ef077c", "ef048", "ef082", "ef810"});
        SpawnShineFlash(r.position, 0x00C86432, 0x00C83232, 3 * r.power, 2.0, 0);
        S().NewCLaser(r.position, r.angle(), 200, r.power, 2.0f);
    });
    PutRow({221}, [](Req r) {
        S().BuildCLastCurse(r);
        PlaySounds({"ef075", "ef104"});
    });
    PutRow({234}, [](Req r) {
        S().EffectRecipe234(r.position, r.power, 9, "s_ring0");
        // Ten copies on top of the ring, with the last argument rising from 0 to 0.45 in steps of
        // 0.05.
        for (int32_t i = 0; i < 10; ++i) S().EffectRecipe234B(r.position, r.power, 9, r.power / 6, 0.05 * i);
        PlaySounds({"ef805", "ef071", "ef108"});
    });
}

}  // namespace

// No number stands both in a table and in a single row, so neither call replaces an entry of the
// other. Keep it so when adding numbers.
void InstallRowsFrom121() {
    InstallSharedShapes();
    InstallSingleRows();
}

}  // namespace dispatch
