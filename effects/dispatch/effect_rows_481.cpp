// Numbers 481 to 600 of the effect table (and the later numbers that share their rows).
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "battle/stratum/rogue_random.h"
#include "effects/basic/explode_emitters.h"
#include "effects/basic/hit_recipes.h"
#include "effects/basic/smoke_emitters.h"
#include "effects/basic/spawn_pieces.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/basic/status_effects.h"
#include "effects/dispatch/dispatch_blocks.h"
#include "effects/dispatch/effect_table_rows.h"
#include "effects/elements/aura_particles.h"
#include "effects/elements/enchant_effects.h"
#include "effects/elements/heal_effects.h"
#include "effects/elements/ice_crystals.h"
#include "effects/elements/ice_field.h"
#include "effects/runtime/effect_random.h"
#include "effects/runtime/effect_sound.h"
#include "effects/thunder/arrows.h"
#include "effects/thunder/thunder_field.h"

namespace dispatch {
namespace {

using ExplosionFn = std::shared_ptr<efEffect::CExplode> (*)(const Vec3&, float);
// The float is the final size, not a factor, so the request's power is ignored for these numbers.
// The sizes do not rise with the number throughout: 486 goes back to the red explosion with 4.
const ShapedRow<std::pair<ExplosionFn, float>> kExplosionRows[] = {
    {{481}, {SpawnRedExplosion, 8}},     {{482}, {SpawnRedExplosion, 13}},
    {{483}, {SpawnPurpleExplosion, 3}},  {{484}, {SpawnPurpleExplosion, 8}},
    {{485}, {SpawnPurpleExplosion, 13}}, {{486}, {SpawnRedExplosion, 4}},
    {{489}, {SpawnExplosion, 3}},        {{490}, {SpawnExplosion, 5}},
};

using PositionSizeFn = void (*)(const Vec3&, float);
// The rows are grouped by signature, which is why a thunder ball stands among the status effects.
// Number 509 sizes it by the power, while 488 calls the same function with a fixed 2.3.
const ShapedRow<PositionSizeFn> kStatusRows[] = {
    {{492}, SpawnBatStatusGreen},  {{493}, SpawnBatStatusPink}, {{494}, SpawnBatStatusOrange},
    {{495}, SpawnBatStatusWhite},  {{498}, SpawnBatStatusRed},  {{499}, SpawnBatStatusBlack},
    {{500}, SpawnBatStatusYellow}, {{509}, SpawnThunderBall},
};

// Status smoke by colour: the bubbles' colour, then the layer.
const ShapedRow<std::pair<uint32_t, uint32_t>> kStatusColourRows[] = {
    {{496}, {0xA0643296, 0x78643296}},
    {{497}, {0xA0505050, 0x78505050}},
    {{501}, {0xA0C85032, 0x78C85032}},
    {{502}, {0xA03232C8, 0x783232C8}},
};

// 609 and 610 lie outside the range and are here because they have the same shape. The method's
// name is no guide to the number in every row: 513 runs EffectRecipe026.
const ShapedRow<PowerOp> kPowerRows[] = {
    {{491}, &Classes::EffectRecipe491}, {{513}, &Classes::EffectRecipe026},
    {{541}, &Classes::EffectRecipe541}, {{545}, &Classes::EffectRecipe545},
    {{609}, &Classes::EffectRecipe609}, {{610}, &Classes::EffectRecipe610},
    {{553}, &Classes::EffectRecipe553}, {{579}, &Classes::EffectRecipe579},
    {{564}, &Classes::EffectRecipe564},
};

using PositionOp = void (Classes::*)(const Vec3&);
// These take nothing but a position, so neither power nor angle changes them. Two are also
// building blocks: 580 ends with EffectRecipe542 and 549 with EffectRecipe547.
const ShapedRow<PositionOp> kPositionRows[] = {{{540}, &Classes::EffectRecipe540},
                                               {{542}, &Classes::EffectRecipe542},
                                               {{547}, &Classes::EffectRecipe547}};

// Ball sprays with sparks of the same colour.
const ShapedRow<uint32_t> kSprayRows[] = {{{505}, 0xC8C86432}, {{506}, 0xC86464C8}};

// Heals: colour by group of three, glint count and spark factor by place in it.
struct HealRow {
    uint32_t colour;
    // Factor on a third of the power, so at power 9 a value of 0.9 gives 2.7.
    float spark;
    int32_t glints;
};
// One colour for three numbers in a row: 514 to 516, 517 to 519, 520 to 522 and 523 to 525.
// Reordering the entries recolours whole groups.
constexpr uint32_t kHealColours[4] = {0xC8969632, 0xC86464C8, 0xC8643296, 0xC8C83296};

const ShapedRow<uint32_t> kMoveFireRows[] = {{{526}, 0xA0C85032}, {{527}, 0x786464C8}};

// Flames of growing size: values per size, colours per group.
struct FlameSize {
    // Passed to NewCFire in this order, straight after the position.
    float a, b, c, d;
    int32_t count;
    // These two close the NewCFire call, after the colours, while count stands before them.
    float interval, scale;
    // How many names to play from the start of kFlameSounds. It must not exceed 4, the length of
    // that array.
    int32_t sounds;
};
// The index is the offset within a colour group: entry 0 serves 528 and 531, entry 2 serves 530
// and 533.
constexpr FlameSize kFlameSizes[3] = {
    {2, 0, 0.4f, 6, 8, 0.04f, 1.2f, 2},
    {3, 3, 0.45f, 9, 13, 0.035f, 1.4f, 3},
    {4, 4, 0.5f, 12, 18, 0.03f, 1.6f, 4},
};

// The scale comes from the row and not from the power, which these three numbers do not read.
const ShapedRow<float> kIceRows[] = {{{534}, 0.5f}, {{535}, 0.7f}, {{536}, 0.9f}};

struct ThunderRow {
    float bolt, ring;
    // Number of entries played from the start of the handler's list of four, so 4 is the upper
    // limit.
    int32_t sounds;
};
const ShapedRow<ThunderRow> kThunderRows[] = {
    {{537}, {0.65f, 0.65f, 2}}, {{538}, {0.9f, 0.95f, 3}}, {{539}, {1.25f, 1.35f, 4}}};

const ShapedRow<uint32_t> kEnchantFlashRows[] = {
    {{558}, 0xC8FF4646}, {{559}, 0xC8DCDC28}, {{560}, 0xC8648CFF}, {{561}, 0xC8A028FF}, {{562}, 0xC8C8C8C8}};

using AuraFn = void (*)(const Vec3&, float, float);
const ShapedRow<AuraFn> kAuraRows[] = {{{568}, SpawnRedAuraParticle},
                                       {{569}, SpawnSmokeAuraParticle},
                                       {{570}, SpawnWateryAuraParticle},
                                       {{571}, SpawnBlueAuraParticle}};

// Last argument of NewCHitThrust2; 573 and 574 are otherwise identical.
const ShapedRow<int32_t> kThrustRows[] = {{{573}, 0}, {{574}, 1}};
const ShapedRow<uint32_t> kBubbleRows[] = {{{576}, 0xC832C832}, {{577}, 0xC8C86432}};
// A negative entry is a marker and is not passed on: the handler replaces it with the integer in
// param1.
const ShapedRow<int32_t> kCutInRows[] = {{{555}, 10}, {{556}, 20}, {{557}, -1}};  // -1: from param1
// The kinds run against the numbers: 590 uses 4 and 591 uses 3.
const ShapedRow<int32_t> kSlashKindRows[] = {{{590}, 4}, {{591}, 3}};
const ShapedRow<int32_t> kRecipe592Rows[] = {{{592}, 1}, {{593}, 2}, {{594}, 3}};
const ShapedRow<PowerValueOp> kDownHitRows[] = {{{588}, &Classes::EffectRecipe015},
                                                {{589}, &Classes::EffectRecipe016}};

// The order is significant. Smaller flames play a prefix of this list, so the first two are heard
// at all sizes and the last just at the largest.
const char* const kFlameSounds[4] = {"ef063", "ef064", "ef704", "ef703"};

// Most handlers take their row from PutRows and capture nothing. The heal and flame rows are
// computed in loops instead, so their lambdas carry a copy of the row. Numbers and values there
// follow from the loop counters, which means that a change of a base number or a loop bound moves
// several effects at once.
void InstallSharedShapes() {
    PutRows(kExplosionRows,
            [](std::pair<ExplosionFn, float> row, Req r) { row.first(r.position, row.second); });
    PutRows(kStatusRows, [](PositionSizeFn spawn, Req r) { spawn(r.position, r.power); });
    // The pair's first colour goes before the two sizes and the second after them. At power 9 the
    // sizes are 3 and 9.
    PutRows(kStatusColourRows, [](std::pair<uint32_t, uint32_t> c, Req r) {
        SpawnBatStatus(r.position, c.first, r.power / 3, r.power, c.second, 5);
    });
    PutRows(kPowerRows, CallPower);
    PutRows(kPositionRows, [](PositionOp op, Req r) { (S().*op)(r.position); });
    // One colour serves both the spray and the sparks. Row 504 is the bare spray in the colour of
    // 506, without sparks or sound.
    PutRows(kSprayRows, [](uint32_t colour, Req r) {
        SpawnBallSpray(r.position, colour, r.power, 0);
        SpawnHitSparks(r.position, colour, r.power, 12, 1.0f, 1.0, 0);
        PlaySounds({"sb005"});
    });
    // The number encodes both counters as 514 + 3 * group + place. Group 2, place 1 is 521: colour
    // 0xC8643296, spark factor 0.9 and 2 glints. Twelve numbers result, 514 to 525.
    for (int32_t group = 0; group < 4; ++group)
        for (int32_t place = 0; place < 3; ++place) {
            static constexpr float kSpark[3] = {0.8f, 0.9f, 1.0f};
            static constexpr int32_t kGlints[3] = {0, 2, 4};
            const HealRow row{kHealColours[group], kSpark[place], kGlints[place]};
            // The row is captured by value because it is a local of the loop body and is gone by
            // the time a request runs the handler.
            PutRow({514 + 3 * group + place}, [row](Req r) {
                NewEffect<efEffect::CHeal>(r.position, r.power / 3, row.spark * r.power / 3, row.colour,
                                           row.glints, true);
            });
        }
    PutRows(kMoveFireRows, [](uint32_t colour, Req r) {
        S().NewCMoveFire(r.position, r.target, r.power, colour, r.param1);
    });
    // Each size is combined with two colour groups, whose first numbers are 528 and 531. Size 2
    // with the second group gives 533. The groups are 3 apart, exactly the number of sizes; a
    // fourth size would run into the next group.
    for (int32_t size = 0; size < 3; ++size)
        for (const auto& [first, colours] : {std::pair{528, std::pair{0xA0C85032u, 0xC8F0321Fu}},
                                             std::pair{531, std::pair{0x786464C8u, 0xC83232C8u}}}) {
            const FlameSize f = kFlameSizes[size];
            // A plain copy for the lambda. It gives the capture a variable of its own in place of
            // the structured binding, and it does not depend on the temporary list, which ends
            // with the loop.
            const auto c = colours;
            PutRow({first + size}, [f, c](Req r) {
                // Size 1 has 3 here, so "ef063", "ef064" and "ef704" are played.
                for (int32_t i = 0; i < f.sounds; ++i) PlaySounds({kFlameSounds[i]});
                S().NewCFire(r.position, f.a, f.b, f.c, f.d, f.count, c.first, c.second, 0, f.interval,
                             f.scale);
            });
        }
    PutRows(kIceRows, [](float scale, Req r) { LaunchIce(r.position, r.angle(), scale); });
    // As with the flames, stronger rows play a longer prefix of the list: 538 plays the first
    // three names. The power is not read; bolt and ring give the strength.
    PutRows(kThunderRows, [](const ThunderRow& row, Req r) {
        const char* sounds[] = {"ef153", "ef931", "ef930", "ef803"};
        for (int32_t i = 0; i < row.sounds; ++i) PlaySounds({sounds[i]});
        NewEffect<efEffect::CThunder>(r.position, row.bolt, row.ring, 40.0f);
    });
    PutRows(kEnchantFlashRows,
            [](uint32_t colour, Req r) { SpawnEnchantFlash(r.position, colour, r.power); });
    PutRows(kAuraRows, [](AuraFn spawn, Req r) { spawn(r.position, r.power, r.param1); });
    PutRows(kThrustRows,
            [](int32_t flag, Req r) { S().NewCHitThrust2(r.position, Facing(r.angle()), r.power, flag); });
    PutRows(kBubbleRows, [](uint32_t colour, Req r) {
        S().NewCBubblePoison(r.position, Facing(r.angle()), r.power, colour);
    });
    // Entries 10 and 20 are used as they stand; for 557 the request chooses the picture, and
    // param1 is read for that number alone.
    PutRows(kCutInRows, [](int32_t picture, Req r) {
        S().NewCCutIn(picture < 0 ? ParamInt(r.param1) : picture, -1, 1.0f, {0, 0, 0}, 1, 1, false, 0);
    });
    PutRows(kSlashKindRows, [](int32_t kind, Req r) {
        S().SpawnSlashHit(r.position, r.power, FLT_MAX, FLT_MAX, 3.0f, 0, true, kind, 0, true);
    });
    PutRows(kRecipe592Rows, [](int32_t value, Req r) { S().EffectRecipe592(r.position, r.power, 2, value); });
    // The recipe's third argument is fixed at 0 where the sakura rows pass param1. The down hit
    // follows at half the power.
    PutRows(kDownHitRows, [](PowerValueOp op, Req r) {
        (S().*op)(r.position, r.power, 0);
        S().NewCDownHitEx(r.position, 0.5f * r.power);
    });
}

// Numbers with steps of their own. Sizes here follow one of three rules: taken from the power,
// fixed in the code, or raised to a minimum. Check which one applies before expecting a change of
// the request's power to show.
void InstallSingleRows() {
    // A large crystal in the middle and two smaller ones 2.5 to either side along x. Distance and
    // sizes are fixed, so the power has no effect.
    PutRow({487}, [](Req r) {
        SpawnIceCrystal(r.position, 0.6f);
        SpawnIceCrystal(r.position - Vec3{2.5f, 0, 0}, 0.4f);
        SpawnIceCrystal(r.position + Vec3{2.5f, 0, 0}, 0.4f);
    });
    PutRow({488}, [](Req r) { SpawnThunderBall(r.position, 2.3f); });
    // Five colour pairs are spawned on the same spot with both sizes at 0, where 582 passes a
    // third of the power and the power. The black smoke is the part that depends on the request.
    PutRow({503}, [](Req r) {
        const std::pair<uint32_t, uint32_t> colours[] = {{0xA032C832, 0x7832C832},
                                                         {0xA0C86496, 0x78C86496},
                                                         {0xA0C86432, 0x78C86432},
                                                         {0x78FFFFFF, 0x5AFFFFFF},
                                                         {0xA0C83232, 0x78C83232}};
        for (const auto& [a, b] : colours) SpawnBatStatus(r.position, a, 0, 0, b, 5);
        const float third = r.power / 3;
        // With a power of zero or less the smoke is left out altogether, so it is not created with
        // an empty or negative size. At power 9 it sits 3 above the position.
        if (third > 0) {
            auto smoke = NewEffect<efEffect::CSmoke>(r.position + Vec3{0, third, 0}, r.power, 0x78000000u,
                                                     nullptr, 0.012, third, 0.0f);
            // A positive starting time puts the smoke 0.2 s into its run from the first frame, the
            // reverse of the negative times used for delays.
            smoke->time = 0.2;
        }
    });
    PutRow({504}, [](Req r) { SpawnBallSpray(r.position, 0xC86464C8, r.power, 0); });
    PutRow({507}, [](Req r) {
        PlaySounds({"ef933"});
        S().NewCCriticalHit(r.position, 1.0f, 0x7864B4DC, 0xA06464C8);
    });
    PutRow({508}, [](Req r) {
        PlaySounds({"sb023", "sb024"});
        S().NewCCriticalHit(r.position, 1.0f, 0x78C83232, 0xA0C83232);
    });
    PutRow({510}, [](Req r) {
        static constexpr uint32_t kColours[6] = {0xC8C85032, 0xC86464C8, 0xA064FA14,
                                                 0xC8969632, 0xC8643296, 0xC8C86432};
        // Element 7 is handled before the lookup because kColours has just six entries. It gets
        // the same colour as the second of them.
        const uint32_t colour = r.element == 7 ? 0xC86464C8 : ElementColour(kColours, 0xC8FFFFFF, r.element);
        // Small powers are raised to 3 so that the effect stays visible: power 1 gives 3 and 12,
        // power 5 gives 5 and 20.
        const float q = std::max(3.0f, r.power);
        PlaySounds({"ef802"});
        NewEffect<efEffect::CSkill>(r.position, q, 4 * q, colour, 1.2);
    });
    // Uses the same minimum of 3 as 510, but one fixed colour whatever the element.
    PutRow({511}, [](Req r) {
        const float q = std::max(3.0f, r.power);
        PlaySounds({"ef107"});
        NewEffect<efEffect::CSkill>(r.position, q, 4 * q, 0x006464C8u, 1.0);
    });
    // Two squares on one centre, the outer 1.3 times as large. Their fourth arguments have
    // opposite signs, so keep the pair opposed when changing either.
    PutRow({512}, [](Req r) {
        PlaySounds({"ef805"});
        NewEffect<efEffect::CMagicSquare>(r.position, 1.3f * r.power, 0x286464C8u, -1.0f, 1.0);
        NewEffect<efEffect::CMagicSquare>(r.position, r.power, 0x506464C8u, 1.0f, 1.0);
    });
    // The same rings twice, with last arguments 0 and 0.02, so they almost coincide.
    PutRow({543}, [](Req r) {
        S().SpawnGlowRings(r.position, 0, 3.0f, 6.0f, 0.3f, 0);
        S().SpawnGlowRings(r.position, 0, 3.0f, 6.0f, 0.3f, 0.02);
    });
    PutRow({544}, [](Req r) {
        S().NewCRotateHit(r.position, 15, 0xC86464C8, 0.3);
        PlaySounds({"ef060", "ef061", "ef073", "ef810"});
    });
    PutRow({546}, [](Req r) {
        RingPulse(r.position, 0x646464C8, 18, false);
        S().NewCHoumeizan(r.position, 6.0f);
    });
    // Same hit as 544 in another colour and with two of its four sounds. The size of 15 is fixed
    // in both.
    PutRow({548}, [](Req r) {
        PlaySounds({"ef073", "ef810"});
        S().NewCRotateHit(r.position, 15, 0xC8C83232, 0.3);
    });
    PutRow({549}, [](Req r) {
        S().EffectRecipe549(r.position, Facing(r.angle()), 0.05f);
        S().EffectRecipe547(r.position);
    });
    PutRow({550}, [](Req r) {
        PlaySounds({"ef073"});
        S().BuildCWaveImpact(r);
    });
    PutRow({551}, [](Req r) { S().NewCDirImpact(r.position, Facing(r.angle()), 15); });
    PutRow({552}, [](Req r) { S().EffectRecipe552(r.position, r.angle()); });
    PutRow({554}, [](Req r) { S().EffectRecipe554(r.position, r.angle(), r.power); });
    PutRow({608}, [](Req r) { S().EffectRecipe608(r.position, r.angle(), r.power); });
    PutRow({563}, [](Req r) { NewEffect<efEffect::CGlaciation>(r.position, 0.5f, 0.6, 0.0); });
    PutRow({565}, [](Req r) { S().EffectRecipe565(r.position, r.target, r.power, 0); });
    // Combines two recipes at different strengths: the first at full power, the second at half.
    PutRow({566}, [](Req r) {
        S().EffectRecipe430B(r.position, r.power);
        S().EffectRecipe205(r.position, 0.5f * r.power);
    });
    PutRow({567}, [](Req r) { S().NewCFireStorm(r.position, r.power / 7, 0); });
    // param2 is read as an integer and goes before the power; param1 stays a float and comes last.
    PutRow({572}, [](Req r) { SpawnPulseAuraParticle(r.position, ParamInt(r.param2), r.power, r.param1); });
    PutRow({575}, [](Req r) { S().NewCGodPower(r.position, Facing(r.angle()), 2, r.power); });
    // The offsets of 0.3 and 3 above the position are fixed, while the cylinder grows with three
    // times the power and the smoke with the power itself.
    PutRow({578}, [](Req r) {
        SpawnWaveCylinder(r.position + Vec3{0, 0.3f, 0}, 0xA06464C8, 0xC8C85032, 3 * r.power, 1.0f, 0.7);
        SpawnSmokeBurst(r.position + Vec3{0, 3, 0}, 0xA0C8C8C8, r.power);
        PlaySounds({"sb006"});
    });
    // The table walks the edge of a square around the position, from -10 to 10 on both axes, in
    // steps of 5. Neighbouring entries must stay neighbours on the edge, or the running ring
    // starts to jump.
    PutRow({580}, [](Req r) {
        static constexpr float kSquare[16][2] = {
            {10, 0},  {10, -5}, {10, -10}, {5, -10}, {0, -10}, {-5, -10}, {-10, -10}, {-10, -5},
            {-10, 0}, {-10, 5}, {-10, 10}, {-5, 10}, {0, 10},  {5, 10},   {10, 10},   {10, 5}};
        // 32 steps over 16 points make two full rounds. The delay grows by 0.016 per step: the
        // first ring has 0.04, the second round starts at 0.296 and the last ring has 0.536.
        for (int32_t i = 0; i < 32; ++i) {
            const auto& o = kSquare[i % 16];
            S().SpawnGlowRings(r.position + Vec3{o[0], 0, o[1]}, 0, 3.0f, 6.0f, 0.3f, 0.04 + 0.016 * i);
        }
        S().EffectRecipe542(r.position);
    });
    // The black layer is created before the coloured one, with 2 and 5 as their last arguments.
    // Both share the same size, a third of the power.
    PutRow({581}, [](Req r) {
        S().NewCBatPoison(r.position, r.power / 3, 0.6f, 0xA0000000, 0x78000000, 2);
        S().NewCBatPoison(r.position, r.power / 3, 0.6f, 0xA0643296, 0x78643296, 5);
        PlaySounds({"ef807z", "ef063", "ef064", "ef098", "ef103"});
    });
    // Layers as in 581, but through SpawnBatStatus, which takes the sizes between the two colours.
    // The five sounds are the same list.
    PutRow({582}, [](Req r) {
        SpawnBatStatus(r.position, 0x78000000, r.power / 3, r.power, 0x5A000000, 2);
        SpawnBatStatus(r.position, 0x78643296, r.power / 3, r.power, 0x5A643296, 5);
        PlaySounds({"ef807z", "ef063", "ef064", "ef098", "ef103"});
    });
    PutRow({583}, [](Req r) {
        S().BuildCResonance(r);
        // No direction is given here, in contrast to 385, which passes the address of its facing.
        // The second copy follows 0.08 s later.
        SpawnPrimitiveMoving("circle_11", r.position, 0.4, 4 * r.power, 0x64FFFFFF, nullptr);
        Stagger(SpawnPrimitiveMoving("circle_11", r.position, 0.4, 4 * r.power, 0x64FFFFFF, nullptr).get(),
                0.08);
        PlaySounds({"ef109", "ef805", "se910", "se911", "ef060", "ef073"});
    });
    PutRow({584}, [](Req r) {
        S().EffectRecipe584(r.position, r.power, 0);
        S().EffectRecipe584(r.position, r.power, 0.15);
    });
    // As for 406, the three parameters including the angle carry integers; the closing 1 is the
    // difference from that row. The flag is cleared once the cut-in has been launched.
    PutRow({585}, [](Req r) {
        S().LaunchInterfaceCutIn(ParamInt(r.param1), ParamInt(r.param2), r.power, ParamInt(r.angle()), 1);
        InterfaceEffectFlag = false;
    });
    PutRow({586}, [](Req r) {
        static constexpr uint32_t kColours[6] = {0x6EFA5032, 0x823C3CFA, 0x6432C832,
                                                 0x64789632, 0x785032A0, 0x6EC88232};
        // Element 7 has its own colour, chosen before the lookup, since the table ends at six
        // entries.
        const uint32_t colour = r.element == 7 ? 0x6E64A0DC : ElementColour(kColours, 0x64787878, r.element);
        PlaySounds({"ef805", "ef70z2"});
        // The outer copy is 1.3 times as large, has half the alpha and gets -1 where the inner one
        // gets 1. Deriving its colour from the same variable keeps the two in step for each
        // element.
        S().NewCHokaku(r.position, 1.3f * r.power, spawn::AlphaHalved(colour), -1, 1.0f);
        S().NewCHokaku(r.position, r.power, colour, 1, 1.0f);
        // The recipe runs twice with the full colour; the last argument moves the second run to
        // 0.5.
        S().EffectRecipe586(r.position, colour, r.power, 0);
        S().EffectRecipe586(r.position, colour, r.power, 0.5);
    });
    PutRow({587}, [](Req r) {
        RingPulse(r.position, 0x64C86432, 3 * r.power, false);
        SpawnRedHitBurst(r.position, r.power, 0, 0);
        SpawnRingFlash(r.position, 0xDCC85032, r.power, 2, 1.0f, 0);
        S().NewCUpperHitEx2(r.position, r.power, 0);
    });
    PutRow({595}, [](Req r) { SpawnCrossSlash(r.position, r.power, r.param1); });
    // This is 595 with flat sparks added, whose last argument of 0.2 sets them after the slash.
    PutRow({596}, [](Req r) {
        SpawnCrossSlash(r.position, r.power, r.param1);
        SpawnHitSparksFlat(r.position, 0xF0C85032, 1.2f * r.power, 12, 0.5f, 0.8, 0.2);
    });
    PutRow({597}, [](Req r) { LaunchArrowLob3(r.position, r.target, r.param2, r.power, true, Seconds(r)); });
    PutRow({598}, [](Req r) {
        Vec3 d = RandomHorizontalDirection();
        // Turns the direction to the -z side and keeps it at least 0.1 away from zero, so the
        // point does not land level with or beyond the position in z unless the reach is 0. A z of
        // 0.8 becomes -0.9, which means d no longer has length 1.
        d.z = -std::fabs(d.z) - 0.1f;
        // The square root spreads the points evenly over the area; without it they would crowd
        // near the centre. A draw of 0.25 gives a reach equal to the power.
        const float reach = 2 * r.power * std::sqrt(EffectRandomFloat());
        const float rise = (1 + EffectRandomFloat()) * r.power;
        int32_t kind = ParamInt(r.param1);
        // A negative param1 asks for a random kind. The remainder brings the draw into 0 to 11.
        // With a kind given, nothing is drawn from this generator.
        if (kind < 0) kind = quenlow::ROGUE::global_uniform_int(0, 0x7FFFFFFF) % 12;
        S().EffectRecipe598(r.position + Vec3{reach * d.x, rise, reach * d.z}, kind, r.power);
    });
    PutRow({600}, [](Req r) { S().NewCHealing(r.position, r.power, r.param1, 1.0f, 0xC8A050F0, 4, 0); });
}

}  // namespace

// Stores this range's handlers in the effect table, shared shapes first and single rows second.
// The two sets of numbers do not overlap, so the order has no effect on which handler a number
// gets; a number added to both would break that.
void InstallRowsFrom481() {
    InstallSharedShapes();
    InstallSingleRows();
}

}  // namespace dispatch
