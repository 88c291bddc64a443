// Numbers 601 to 711 of the effect table. Numbers that repeat an earlier row exactly
// (609, 610) are installed with that row.
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "effects/basic/explode_emitters.h"
#include "effects/basic/hit_recipes.h"
#include "effects/basic/spawn_pieces.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/dispatch/dispatch_blocks.h"
#include "effects/dispatch/effect_table_rows.h"
#include "effects/elements/aura_particles.h"
#include "effects/elements/black_hole.h"
#include "effects/elements/blizzard.h"
#include "effects/elements/cast_marks.h"
#include "effects/elements/enchant_effects.h"
#include "effects/elements/ice_crystals.h"
#include "effects/elements/ice_field.h"
#include "effects/elements/sparkle_recipes.h"
#include "effects/elements/special_fire.h"
#include "effects/runtime/effect_random.h"
#include "effects/runtime/effect_sound.h"
#include "effects/thunder/thunder_field.h"

namespace dispatch {
namespace {

constexpr float kPi = platform::d3d::kPi;

// Heals: the class's factor, colour, glint count and the spark size per power.
struct HealingRow {
    // Handed to NewCHealing unchanged, unlike `spark`, which is scaled first.
    float factor;
    uint32_t colour;
    int32_t glints;
    // Multiplied by the request's power when the row runs, so 601 at power 2 passes 7.2, while the
    // rows with 0 pass 0 whatever the power.
    float spark;
};
// PutRows captures each row by reference, so this table and those below must outlive the installed
// recipes; being namespace constants, they do. A list with one number leaves the other two ids 0,
// which PutRow skips.
const ShapedRow<HealingRow> kHealingRows[] = {
    {{601}, {1.0f, 0xC8A050F0, 6, 3.6f}},
    {{676}, {0.9f, 0xC850C810, 0, 0}},
    {{677}, {1.0f, 0xC850C810, 4, 0}},
    {{678}, {1.0f, 0xC850C810, 6, 3.6f}},
};

// Hit-burst lines with the ball burst and the ring of sparks: their colours.
struct LineRow {
    // In both rows `line` and `line_core` are the same colour with a different top byte, 8C
    // against C8.
    uint32_t line, line_core, balls, sparks;
};
const ShapedRow<LineRow> kLineRows[] = {
    {{602}, {0x8C6464C8, 0xC86464C8, 0x8C87CDEB, 0xF03232C8}},
    {{603}, {0x8CC85032, 0xC8C85032, 0x8CC86432, 0xF0C83232}},
};

// Spark hits with two shine flashes and a ring flash; the large ones add flat sparks.
struct ShineHitRow {
    // `flat` is read only when `large` is set, which is why the small rows leave it 0.
    uint32_t sparks, shine_start, shine_end, flat, ring;
    bool large;
};
const ShapedRow<ShineHitRow> kShineHitRows[] = {
    {{605}, {0xC83232C8, 0x006464C8, 0x003232C8, 0, 0xF06464C8, false}},
    {{606}, {0xC86464C8, 0x006464C8, 0x003232C8, 0xF03232C8, 0xF06464C8, true}},
    {{634}, {0xC832C832, 0x0064FA14, 0x0032C832, 0, 0xF064FA14, false}},
    {{635}, {0xC864FA14, 0x0064FA14, 0x0032C832, 0xF032C832, 0xF064FA14, true}},
};

// For operations that need only a position and a power. Rows may stand in any order, as 647 at the
// end shows, because each is installed under its own number.
const ShapedRow<PowerOp> kPowerRows[] = {
    {{613}, &Classes::EffectRecipe613}, {{633}, &Classes::EffectRecipe633},
    {{643}, &Classes::EffectRecipe643}, {{658}, &Classes::EffectRecipe658},
    {{662}, &Classes::EffectRecipe662}, {{695}, &Classes::EffectRecipe695},
    {{700}, &Classes::EffectRecipe700}, {{703}, &Classes::EffectRecipe703},
    {{705}, &Classes::EffectRecipe705}, {{706}, &Classes::EffectRecipe706},
    {{707}, &Classes::EffectRecipe707}, {{708}, &Classes::EffectRecipe708},
    {{709}, &Classes::EffectRecipe709}, {{711}, &Classes::EffectRecipe711},
    {{647}, &Classes::EffectRecipe647},
};

using PositionOp = void (Classes::*)(const Vec3&);
// These operations take the position alone, so the request's power and parameters have no effect
// on 704 and 710.
const ShapedRow<PositionOp> kPositionRows[] = {{{704}, &Classes::EffectRecipe704},
                                               {{710}, &Classes::EffectRecipe710}};

using ParamsOp = void (Classes::*)(const Vec3&, float, float, float);
// The three floats are power, param1 and param2, in that order.
const ShapedRow<ParamsOp> kParamsRows[] = {{{696}, &Classes::EffectRecipe696},
                                           {{697}, &Classes::EffectRecipe697},
                                           {{698}, &Classes::EffectRecipe698},
                                           {{699}, &Classes::EffectRecipe699}};

// The signature is the same as ParamsOp, but CallParamAngle passes `angle()` last where the table
// above passes param2. The compiler would accept a row moved from one table to the other, and its
// last argument would silently change.
const ShapedRow<ParamAngleOp> kParamAngleRows[] = {{{702}, &Classes::EffectRecipe702}};

using ObjectOp = std::shared_ptr<CEffect> (Classes::*)(const Vec3&, float);
// Builders that return the effect, so that whoever made the request gets it back; the void
// operations above give null instead.
const ShapedRow<ObjectOp> kObjectRows[] = {
    {{691}, &Classes::NewCTwinkle}, {{692}, &Classes::NewCCircleTrap}, {{693}, &Classes::NewCMagicBarrier},
    {{694}, &Classes::NewCEncount}, {{701}, &Classes::NewCYinyang},
};

using RequestObjectOp = std::shared_ptr<CEffect> (Classes::*)(const EffectRequest&);
// These builders read the whole request themselves, so they get it undivided instead of a position
// and a power.
const ShapedRow<RequestObjectOp> kInPlaceRows[] = {{{665}, &Classes::BuildCEnergyBall},
                                                   {{667}, &Classes::BuildCMagma}};

// The same recipe by its two values: the kind, then the strength step.
const ShapedRow<std::pair<int32_t, int32_t>> kRecipe592Rows[] = {
    {{618}, {1, 1}}, {{619}, {1, 2}}, {{620}, {1, 3}}, {{621}, {7, 1}}, {{622}, {7, 2}},
    {{623}, {7, 3}}, {{624}, {4, 1}}, {{625}, {4, 2}}, {{626}, {4, 3}}, {{627}, {6, 1}},
    {{628}, {6, 2}}, {{629}, {6, 3}}, {{630}, {3, 1}}, {{631}, {3, 2}}, {{632}, {3, 3}},
};

const ShapedRow<uint32_t> kCureRows[] = {{{616}, 0xA05050FF}, {{617}, 0xA0C83232}};
// The second value becomes the last argument of NewCUpper, where number 653 passes 5.
const ShapedRow<std::pair<uint32_t, int32_t>> kUpperRows[] = {{{638}, {0xC832C832, 5}},
                                                              {{639}, {0xC8C83232, 2}}};
// Talismans: how many, each 0.08 s after the one before.
const ShapedRow<int32_t> kTalismanRows[] = {{{640}, 1}, {{641}, 2}, {{642}, 3}};
const ShapedRow<int32_t> kIcicleRows[] = {{{649}, 0}, {{650}, 1}};  // the late-sound flag

// Spark hits whose second piece is a recipe of its own.
const ShapedRow<std::pair<uint32_t, void (*)(Req)>> kSparkRows[] = {
    {{655}, {0xC8C83232, [](Req r) { S().EffectRecipe655(r.position, 0xC8DC4669, r.power); }}},
    {{656},
     {0xC85A5AE6,
      [](Req r) {
          // The two calls differ only in their last argument. A lambda in this table must capture
          // nothing, because the row stores it as a plain function pointer; whatever it needs has
          // to come from the request.
          S().EffectRecipe656(r.position, r.power, 0);
          S().EffectRecipe656(r.position, r.power, 0.1);
      }}},
    {{657}, {0xC8FFD700, [](Req r) { S().SpawnRandomLightning(r.position, r.power, 0.1f, 0.1f); }}},
};

using ScaleFn = void (*)(const Vec3&, float);
// A pointer carries no default arguments, so a spawner fits here only if its full parameter list
// is a position and one float.
const ShapedRow<ScaleFn> kScaleRows[] = {{{660}, SpawnIceStorm},
                                         {{663}, LaunchBlizzardPair},
                                         {{664}, LaunchBlizzardDouble},
                                         {{668}, SpawnIceOrb},
                                         {{680}, LaunchBlizzardDoubleQuiet}};

struct PointCureRow {
    uint32_t colour;
    int32_t flag;
};
const ShapedRow<PointCureRow> kPointCureRows[] = {{{671}, {0xC864FA14, 0}},
                                                  {{672}, {0xC864FA14, 1}},
                                                  {{673}, {0xC8FFD700, 0}},
                                                  {{674}, {0xFFFF6446, 0}},
                                                  {{675}, {0xFFFF6446, 1}}};

const ShapedRow<int32_t> kPopupRows[] = {{{682}, 10}, {{683}, 11}};
// Pop-ups of a number: the kind of each.
const ShapedRow<int32_t> kPopupValueRows[] = {{{684, 686}, 0}, {{685}, 3}, {{687}, 1},
                                              {{688}, 2},      {{689}, 3}, {{690}, 4}};

// Number 659's own seed: any fixed value gives the same sixteen bolts every time.
constexpr xorshift128_state_t kVoltFieldSeed{0x2545F491u, 0x9E3779B9u, 0x6C078965u, 0x1B873593u};

// Enchant colours of 653 by element: main, rim (element 7 has its own pair).
void EnchantColours(int32_t element, uint32_t* main, uint32_t* rim) {
    switch (element) {
        case 1:
            *main = 0xC8C86432, *rim = 0x78C83232;
            break;
        case 4:
            *main = 0xC8969632, *rim = 0x78502814;
            break;
        case 5:
            *main = 0xC8643296, *rim = 0x7828143C;
            break;
        case 7:
            *main = 0xC86464C8, *rim = 0x783232C8;
            break;
        // Every element other than 1, 4, 5 and 7 lands here, 0 and negative values included, so
        // both outputs are written whatever the request holds.
        default:
            *main = 0xC832C832, *rim = 0x78145014;
            break;
    }
}

// Aura colour and layer of 681 by element.
std::pair<uint32_t, int32_t> AuraColour(int32_t element) {
    // Indexed by element minus 1: element 1 reads the first colour and element 7 the last.
    // Elements 2 and 7 share the same value.
    static constexpr uint32_t kColours[7] = {0x3CC85032, 0x503232C8, 0x3232C832, 0x32969632,
                                             0x46643296, 0x3CC86432, 0x503232C8};
    // The one element with layer 2; it lies outside the table and would otherwise get the white
    // fallback below.
    if (element == 12) return {0x3C000000, 2};
    // The range test keeps the index within the seven colours. Elements such as 0 or 8 fall
    // through to faint white on the same layer 5.
    if (element >= 1 && element <= 7) return {kColours[element - 1], 5};
    return {0x32FFFFFF, 5};
}

// Turns each data table into recipes by pairing it with one call shape. The lambdas run when a
// request is played, not here, and each asks `S()` for the service at that moment.
void InstallSharedShapes() {
    PutRows(kHealingRows, [](const HealingRow& row, Req r) {
        S().NewCHealing(r.position, r.power, r.param1, row.factor, row.colour, row.glints,
                        row.spark * r.power);
    });
    PutRows(kLineRows, [](const LineRow& row, Req r) {
        S().SpawnHitBurstLine(r.position, r.power, r.param1, row.line, row.line_core);
        SpawnBallBurst3D(r.position, row.balls, 0.15f, 1.1f * r.power, 8, 0.6, 0);
        SpawnHitSparks(r.position, row.sparks, 1.2f * r.power, 12, 0.5f, 0.8, 0);
        PlaySounds({"sb020", "sb023"});
    });
    PutRows(kShineHitRows, [](const ShineHitRow& row, Req r) {
        const float p = r.power;
        // The large hit has the smaller factor on its 3D sparks, 1 against 1.4: at power 2 it
        // passes 2 where the small one passes 2.8. What sets it apart is the flat sparks and the
        // stronger ring flash below.
        if (row.large) {
            SpawnHitSparks3D(r.position, row.sparks, 0.1f, p, 1.0, 0);
        } else {
            SpawnHitSparks3D(r.position, row.sparks, 0.15f, 1.4f * p, 0.6, 0);
        }
        // Both sizes get the same two flashes, one inside the other: 3 and 4 at power 2.
        SpawnShineFlash(r.position, row.shine_start, row.shine_end, 1.5f * p, 0.2, 0);
        SpawnShineFlash(r.position, row.shine_start, row.shine_end, 2 * p, 0.2, 0);
        if (row.large) {
            SpawnHitSparksFlat(r.position, row.flat, 1.2f * p, 12, 1.0f, 0.8, 0);
            SpawnRingFlash(r.position, row.ring, p, 2, 1.4f, 0);
        } else {
            SpawnRingFlash(r.position, row.ring, p, 1, 1.0f, 0);
        }
    });
    PutRows(kPowerRows, CallPower);
    PutRows(kPositionRows, [](PositionOp op, Req r) { (S().*op)(r.position); });
    PutRows(kParamsRows, [](ParamsOp op, Req r) { (S().*op)(r.position, r.power, r.param1, r.param2); });
    PutRows(kParamAngleRows, CallParamAngle);
    // The `return` matters: PutRow looks at the lambda's result type, and without it the row would
    // still compile but hand the caller null.
    PutRows(kObjectRows, [](ObjectOp op, Req r) { return (S().*op)(r.position, r.power); });
    PutRows(kInPlaceRows, [](RequestObjectOp op, Req r) { return (S().*op)(r); });
    // For example, 624 holds {4, 1} and so calls EffectRecipe592 with kind 4 and step 1.
    PutRows(kRecipe592Rows, [](std::pair<int32_t, int32_t> v, Req r) {
        S().EffectRecipe592(r.position, r.power, v.first, v.second);
    });
    PutRows(kCureRows,
            [](uint32_t colour, Req r) { S().NewCCureBadStatus(r.position, r.power, colour, 1.0f); });
    PutRows(kUpperRows, [](std::pair<uint32_t, int32_t> row, Req r) {
        S().NewCUpper(r.position, r.power, row.first, 1.0f, 1, row.second);
    });
    PutRows(kTalismanRows, [](int32_t count, Req r) {
        // Any nonzero param1 counts, negative ones too. The flag goes to every card and also picks
        // the closing sounds.
        const bool flag = r.param1 != 0;
        // The row closes when the last card has stopped turning.
        double t = 0;
        // Each pass overwrites `t`, so after the loop it holds the time returned for the last
        // card. For 642 the cards are given 0, 0.08 and 0.16.
        for (int32_t i = 0; i < count; ++i)
            t = S().EffectRecipe640(r.position, r.element, r.power, flag, 0.08 * i);
        // Outside the loop, so it is played once however many cards there are; the closing sounds
        // wait for `t`.
        PlaySounds({"ef037"});
        if (flag) {
            PlayEffectSE("ef906", 90, t);
            PlayEffectSE("ef014", 100, t);
        } else {
            PlayEffectSE("se023", 100, t);
        }
    });
    PutRows(kIcicleRows, [](int32_t late, Req r) { SpawnIcicleFall(r.position, r.power, 5, late); });
    PutRows(kSparkRows, [](std::pair<uint32_t, void (*)(Req)> row, Req r) {
        // The first piece is the same for all three rows apart from its colour and takes 0.7 of
        // the power; the second piece receives the request with its full power.
        SpawnHitSparks3D(r.position, row.first, 0.1f, 0.7f * r.power, 1.0, 0.1);
        row.second(r);
    });
    PutRows(kScaleRows, [](ScaleFn spawn, Req r) { spawn(r.position, r.power); });
    PutRows(kPointCureRows, [](const PointCureRow& row, Req r) {
        S().NewCPointCure(r.position, r.power, row.colour, row.flag, 1.0f);
    });
    PutRows(kPopupRows, [](int32_t kind, Req r) { S().NewCPopup(r.position, kind); });
    PutRows(kPopupValueRows, [](int32_t kind, Req r) {
        // The number to show and a yes/no switch travel in the float fields param1 and param2 and
        // are taken out through EffectRequest::Bits. Other rows read these fields as ordinary
        // floats, so a caller must fill them differently for 684 to 690.
        S().NewCPopupValues(r.position, EffectRequest::Bits(r.param1), kind,
                            EffectRequest::Bits(r.param2) != 0);
    });
}

// Installs the rows that share no call shape with another. A body without `return` gives the
// caller null even when it builds an effect, as 648 does; 653 returns the one it builds last.
void InstallSingleRows() {
    PutRow({604}, [](Req r) { S().EffectRecipe604(r.position, r.power, r.param1); });
    PutRow({607}, [](Req r) { S().EffectRecipe607(r.position, r.target, r.power, 1, r.param1); });
    // A power of exactly 0 means the default, here 6. The default belongs to the row: 615 uses 5
    // and 654 uses 3.
    PutRow({611}, [](Req r) { S().NewCHoumeizan(r.position, r.power == 0 ? 6.0f : r.power); });
    // Five outer pillars whose pieces wait 0.2 s while their rings start at once, round a
    // centre pillar one and a half times as large; a power of 0 stands for 6.
    PutRow({612}, [](Req r) {
        const float z = r.power == 0 ? 6.0f : r.power;
        // Scaled from `z`, not from the raw power, so the default applies to the ring as well: 18
        // for a power of 0.
        RingPulse(r.position, 0x64C86432, 3 * z, false);
        for (int32_t k = 0; k < 5; ++k) {
            // Steps of 72 degrees from the X axis. With z = 6 the first pillar stands at (6, 0, 0)
            // from the centre and the second at about (1.85, 0, 5.71).
            const float a = 2 * kPi * static_cast<float>(k) / 5;
            S().NewCZorevSkill7(r.position + Vec3{z * std::cos(a), 0, z * std::sin(a)}, z, 0, 0.2f, false);
        }
        S().NewCZorevSkill7(r.position, 1.5f * z, 0, 0, false);
    });
    PutRow({614}, [](Req r) { S().EffectRecipe614(r.position, r.power); });
    PutRow({615}, [](Req r) { S().NewCReppa(r.position, r.power == 0 ? 5.0f : r.power, 0); });
    PutRow({636}, [](Req r) {
        const float p = r.power;
        for (int32_t pass = 0; pass < 3; ++pass) {
            // Everything in a pass is shifted by this wait: 0, 0.15 and 0.3. The billboards add
            // their own steps, so the last "circle_11" waits 0.3 + 0.1 = 0.4.
            const double wait = 0.15 * pass;
            for (int32_t i = 0; i < 3; ++i)
                Stagger(SpawnBillboard("circle_11", r.position, 0.4, 2.2f * p, 0x50644BC8, 5).get(),
                        wait + 0.05 * i);
            for (int32_t i = 0; i < 2; ++i)
                Stagger(SpawnBillboard("circle_04", r.position, 0.4, 2.6f * p, 0x50FFFFFF, 5).get(),
                        wait + 0.08 * i);
            S().EffectRecipe636(r.position, p, wait);
            for (const char* name : {"ef909", "ef933", "ef044", "ef703"}) PlayEffectSE(name, 100, wait);
        }
    });
    PutRow({637}, [](Req r) {
        RingPulse(r.position, 0x646464C8, 3 * r.power, false);
        SpawnBlueHitBurst(r.position, r.power, 0);
        SpawnRingFlash(r.position, 0xC85A5AE6, r.power, 2, 1.0f, 0);
        S().NewCUpperHitEx2(r.position, r.power, 1);
    });
    // For this row param1 is a time in seconds, widened to double by `Seconds`.
    PutRow({644}, [](Req r) { return LaunchAria(r.position, r.power, r.element, Seconds(r)); });
    PutRow({645}, [](Req r) {
        S().NewCHitThrust3(r.position, {r.rotation[0], r.rotation[1], r.rotation[2]}, 0.5f * r.power, 1);
        PlaySounds({"ef704", "ef044"});
    });
    PutRow({646}, [](Req r) { S().EffectRecipe646(r.position, r, r.power); });
    PutRow({648}, [](Req r) { NewEffect<efEffect::CSpecialFire>(r.position, r.power, r.param1); });
    PutRow({651}, [](Req r) {
        for (int32_t i = 0; i < 24; ++i) {
            const Vec3 d = RandomHorizontalDirection();
            // The square root spreads the icicles evenly over the disc, since area grows with the
            // square of the radius. A draw of 0.25 gives half the full reach, 9 times the power,
            // and that inner circle holds a quarter of the area. Without the root they would crowd
            // the centre.
            const float reach = 18 * r.power * std::sqrt(EffectRandomFloat());
            SpawnIcicleFall(r.position + d * reach, 2 * r.power, 5, 0);
        }
        NewEffect<efEffect::CGlaciation>(r.position, 1.3f * r.power, 1.3, 1.0);
    });
    PutRow({652}, [](Req r) {
        // Never used by name, but it must stay alive while the cut-in is built, so it is declared
        // first and lasts to the end of the lambda.
        InterfaceEffects interface;
        // Only the sign of the angle parameter is used here, as a yes/no value.
        S().NewCCutIn(ParamInt(r.param1), 0, 1.0f, {0, 0, 0}, r.power, r.power, ParamInt(r.angle()) < 0, 0);
    });
    PutRow({653}, [](Req r) {
        uint32_t main = 0, rim = 0;
        EnchantColours(r.element, &main, &rim);
        // The combo and the returned enchant take this halved colour; the upper takes `main` as it
        // is.
        const uint32_t half = spawn::AlphaHalved(main);
        {
            // The inner block ends the life of `interface` before the enchant is built. Moving the
            // last NewEffect inside would place the returned effect under it as well.
            InterfaceEffects interface;
            NewEffect<efEffect::CCombo>(r.position, r.power, half, rim, 1, 5);
            S().NewCUpper(r.position, r.power, main, r.power / 3, 1, 5);
        }
        return NewEffect<efEffect::CEffectEnchant>(r.position, r.power, half);
    });
    PutRow({654}, [](Req r) {
        S().EffectRecipe654(r.position, r.target, r.power == 0 ? 3.0f : r.power, r.element, r.param1);
    });
    PutRow({659}, [](Req r) {
        std::vector<double> waits;
        {
            // The fixed pattern holds for as long as this object lives, so all random draws for
            // the bolts must stay inside the block.
            FixedRandomPattern fixed(kVoltFieldSeed);
            for (int32_t i = 0; i < 16; ++i) {
                // Each bolt draws angle, reach and lateness in this order. An added, removed or
                // reordered draw would change the layout of the bolts that follow.
                const float a = 2 * kPi * EffectRandomFloat();
                const float reach = 5 * r.power * std::sqrt(EffectRandomFloat());
                auto volt = NewEffect<efEffect::CThunderVolt>(
                    r.position + Vec3{reach * std::cos(a), 0, reach * std::sin(a)}, 2 * r.power / 3, false,
                    Seconds(r), 0.0);
                const double late = 1.2 * EffectRandomFloat();
                // The bolt's clock starts below zero by the same amount that its sounds are put
                // back. With param1 = 2 and a draw of 0.5, it starts at -0.6 and its sounds wait
                // 2.6.
                volt->time = -late;
                waits.push_back(Seconds(r) + late);
            }
        }
        // Two sounds for each bolt, 32 in all, requested after the fixed pattern has ended. The
        // single "ef930" below waits for param1 alone, with no lateness added.
        for (const double wait : waits) {
            PlayEffectSE("ef933", 100, wait);
            PlayEffectSE("ef931", 100, wait);
        }
        PlayEffectSE("ef930", 100, Seconds(r));
    });
    PutRow({661}, [](Req r) { S().EffectRecipe428(r.position, r.power, 2); });
    PutRow({666}, [](Req r) {
        const float p = r.power;
        for (int32_t i = 0; i < 20; ++i) {
            const Vec3 d = RandomUnitDirection();
            const float size = (0.2f + 0.2f * EffectRandomFloat()) * p;
            // Sprites move outward by 0.04 of the power each: the first sits at the centre, the
            // last at 0.76 of the power. The final argument falls in step, from 0 to -0.114.
            SpawnExplosionSprite(r.position + d * (static_cast<float>(i) * (0.8f * p / 20)), false, 0.7, size,
                                 -0.006 * i);
        }
        for (int32_t i = 0; i < 3; ++i)
            NewEffect<efEffect::CExplode>(r.position, p, true, 0x8CC85032u, 1, false, 0.7, 0.3f * p, 0.0f);
        PlaySounds({"ef073", "ef060", "ef061"});
    });
    PutRow({669}, [](Req r) {
        SpawnEnchantSpark(r.position, r.power, r.param1, 0x64C86432);
        SpawnEnchantSpark(r.position, r.power, r.param1, 0x64969632);
        // The two colours alternate, three particles each. Unlike 651 there is no random reach, so
        // they start on a circle as wide as the power and not across a disc.
        for (int32_t i = 0; i < 6; ++i)
            SpawnAuraParticle(r.position + RandomHorizontalDirection() * r.power, 0.5f * r.param1,
                              i % 2 == 0 ? 0x5AC86432u : 0x3C969632u, 0, 5, 1.0);
    });
    PutRow({670}, [](Req r) { SpawnElementRing(r.position, static_cast<uint32_t>(r.element), r.power); });
    PutRow({679}, [](Req r) {
        // The two blizzards differ only in the last value: 12 times the power, then 15.6 times.
        for (int32_t i = 0; i < 2; ++i)
            NewEffect<efEffect::CBlizzard>(r.position, true, true, 3.0, 0.0, 8 * r.power,
                                           12 * (1 + 0.3f * static_cast<float>(i)) * r.power);
    });
    PutRow({681}, [](Req r) {
        // Chosen once before the loop, so all ten particles share one colour and layer.
        const auto [colour, layer] = AuraColour(r.element);
        for (int32_t i = 0; i < 10; ++i)
            SpawnAuraParticle(r.position + RandomHorizontalDirection() * r.power, r.param1, colour, 0, layer,
                              1.0);
    });
}

}  // namespace

// No number appears in both halves, so the order of these two calls does not matter.
void InstallRowsFrom601() {
    InstallSharedShapes();
    InstallSingleRows();
}

}  // namespace dispatch
