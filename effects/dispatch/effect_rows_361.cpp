// Numbers 361 to 480 of the effect table (and the later numbers that share their rows).
#include <cfloat>
#include <cmath>

#include "effects/basic/explode_emitters.h"
#include "effects/basic/hit_recipes.h"
#include "effects/basic/smoke_emitters.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/dispatch/dispatch_blocks.h"
#include "effects/dispatch/effect_table_rows.h"
#include "effects/elements/aura_particles.h"
#include "effects/elements/enchant_effects.h"
#include "effects/elements/fire_breath.h"
#include "effects/elements/special_fire.h"
#include "effects/runtime/effect_random.h"
#include "effects/runtime/effect_sound.h"
#include "effects/runtime/lightning.h"
#include "effects/thunder/side_bolts.h"

namespace dispatch {
namespace {

// Angles here are in radians. This float copy keeps products such as 2 * kPi * k / 7 in float, the
// type that std::cos, std::sin and the Vec3 fields work with in these rows.
constexpr float kPi = platform::d3d::kPi;

// A method can stand here if its signature is exactly PowerOp; anything that needs more arguments
// goes into another table or a row of its own. Names and numbers do not always agree: 431 runs
// EffectRecipe430 and 432 runs EffectRecipe430B, which are the two halves that the single row 430
// combines.
const ShapedRow<PowerOp> kPowerRows[] = {
    {{386}, &Classes::EffectRecipe386},  {{387}, &Classes::EffectRecipe387},
    {{388}, &Classes::EffectRecipe388},  {{391}, &Classes::EffectRecipe391},
    {{395}, &Classes::EffectRecipe395},  {{401}, &Classes::EffectRecipe401},
    {{411}, &Classes::EffectRecipe411},  {{415}, &Classes::EffectRecipe415},
    {{421}, &Classes::EffectRecipe421},  {{422}, &Classes::NewCCurseRain},
    {{423}, &Classes::EffectRecipe423},  {{424}, &Classes::NewCGalaxyBall},
    {{429}, &Classes::EffectRecipe429},  {{431}, &Classes::EffectRecipe430},
    {{432}, &Classes::EffectRecipe430B}, {{433}, &Classes::EffectRecipe433},
    {{438}, &Classes::EffectRecipe438},  {{446}, &Classes::NewCHakutoSexy},
    {{460}, &Classes::EffectRecipe460},  {{465}, &Classes::EffectRecipe465},
    {{466}, &Classes::EffectRecipe466},  {{467}, &Classes::EffectRecipe467},
};

using TowardOp = void (Classes::*)(const Vec3&, const Vec3&, float);
// Both methods take two points. The handler passes the request's position first and its target
// second, so a new entry must expect them in that order.
const ShapedRow<TowardOp> kTowardRows[] = {{{439}, &Classes::EffectRecipe439},
                                           {{440}, &Classes::EffectRecipe440}};

using SizeOp = void (Classes::*)(const Vec3&, float);
// The float is a factor on the request's power, not a size: with power 10, number 426 gets 4 and
// 427 gets 6.
const ShapedRow<std::pair<SizeOp, float>> kSizeRows[] = {
    {{426}, {&Classes::NewCCatastrophe, 0.4f}},
    {{427}, {&Classes::NewCTempest, 0.6f}},
};

// These six numbers differ in colour alone; position, power and the closing 1.0f are the same for
// all of them.
const ShapedRow<uint32_t> kCureRows[] = {
    {{366}, 0xA032C832}, {{367}, 0xA0C86496}, {{368}, 0xA0C86432},
    {{369}, 0xA0969632}, {{370}, 0xA064FA14}, {{371}, 0x78FFFFFF},
};

// The value becomes the third argument of NewCRevival, so 416, 417 and 418 ask for 3, 4 and 8 with
// the same power and flags.
const ShapedRow<int32_t> kRevivalRows[] = {{{416}, 3}, {{417}, 4}, {{418}, 8}};

// The order inside the pair matters: first and second go to NewCWorldEnd as its last two
// arguments. Its size is a constant in the handler, so a request's power does not change these two
// effects.
const ShapedRow<std::pair<uint32_t, uint32_t>> kWorldEndRows[] = {{{419}, {0x00A0D2F0, 0x00FFFFFF}},
                                                                  {{420}, {0x00141450, 0x00000000}}};

// Number 453 differs from 403 in more than colour: the shared handler also checks the request's
// number and adds a sound for it.
const ShapedRow<uint32_t> kRecipe083Rows[] = {{{403}, 0xC8969632}, {{453}, 0xC8C83232}};

// The string is passed on as the first argument of EffectRecipe448, ahead of the two points. Power
// plays no part in these two rows.
const ShapedRow<const char*> kSpearRows[] = {{{448}, "spear_n"}, {{449}, "sword_n"}};

// Traps: colour and the two flags.
struct TrapRow {
    // Passed right after the power. 478 and 479 have the same colour, so just their flags tell
    // them apart.
    uint32_t colour;
    // Handed over as the last two arguments, a before b. In the table a is 1 for 473 to 477 and b
    // is 1 for 479 alone; no row sets both.
    int32_t a, b;
};
// Field order is colour, a, b. The braces fill TrapRow by position, so reordering the struct would
// silently change the meaning of each row here.
const ShapedRow<TrapRow> kTrapRows[] = {
    {{469}, {0xB4F01414, 0, 0}}, {{470}, {0x6400FF00, 0, 0}}, {{471}, {0x64FFFF00, 0, 0}},
    {{472}, {0x78000000, 0, 0}}, {{473}, {0xF02828FF, 1, 0}}, {{474}, {0xF01E30FF, 1, 0}},
    {{475}, {0xF02A1EFF, 1, 0}}, {{476}, {0xF03C14F0, 1, 0}}, {{477}, {0xF01450F0, 1, 0}},
    {{478}, {0x64FFFFFF, 0, 0}}, {{479}, {0x64FFFFFF, 0, 1}},
};

// Glow pillars of 412 and 413: their count and sounds.
struct PillarRow {
    // Second argument of EffectRecipe412; the other arguments are constants shared by both
    // numbers.
    int32_t count;
    // True adds two more sounds on top of the two that both numbers play.
    bool loud;
};
const ShapedRow<PillarRow> kPillarRows[] = {{{412}, {2, false}}, {{413}, {4, true}}};

// Hit-burst lines of 451 and 452.
struct LineRow {
    // line_core and line_ring go to SpawnHitBurstLine in that order, and balls colours the ball
    // burst that follows. All three have the same type, so the compiler will not notice a swap.
    uint32_t line_core, line_ring, balls;
};
// The spark colour is missing from these rows because the handler uses one fixed value for both
// numbers. Row 454 repeats the three colours of 451 around a different burst.
const ShapedRow<LineRow> kLineRows[] = {
    {{451}, {0x8C32C832, 0xC832C832, 0x8C64FA14}},
    {{452}, {0x8C969632, 0xC8969632, 0x8CC86432}},
};

// Sakura showers: the recipe before them and the height factor of their point.
const ShapedRow<std::pair<PowerValueOp, float>> kSakuraRows[] = {
    {{392}, {&Classes::EffectRecipe020, 1.0f}},
    {{393}, {&Classes::EffectRecipe023, 0.7f}},
};

// The rotating hits of 456 and 457: what comes first, the ring count, the extra sounds.
struct RotateRow {
    bool enchant_ring;  // else the recipe of number 387
    // Third argument of EffectRecipe456.
    int32_t count;
    // Adds two sounds to the four common ones, with the same 0.2 delay.
    bool more_sounds;
};
// 456 opens with EffectRecipe456B and a count of 3; 457 opens with EffectRecipe387, a count of 4
// and six sounds instead of four.
const ShapedRow<RotateRow> kRotateRows[] = {{{456}, {true, 3, false}}, {{457}, {false, 4, true}}};

// Hakuto rings around the target: six at the height, and the centre when asked.
template <class Build>
void AroundTarget(Req r, float height, bool centre, Build build) {
    // The points lie 60 degrees apart, starting on the +x side of the target, and the request's
    // power is the radius. With target (10, 4, 20), power 6 and height 3, k = 0 gives (16, 3, 20)
    // and k = 3 gives (4, 3, 20). With power 0 all six fall on the same spot.
    for (int32_t k = 0; k < 6; ++k) {
        const float a = static_cast<float>(k) * kPi / 3;
        // The height is used as the absolute y. The target's own y is not added, so the ring stays
        // at that level however high the target stands.
        build(Vec3{r.target.x + r.power * std::cos(a), height, r.target.z + r.power * std::sin(a)});
    }
    // The centre comes last, as a seventh call after the six of the ring.
    if (centre) build(Vec3{r.target.x, height, r.target.z});
}

// Each PutRows call joins one table with one handler, which receives the row's value and the
// request. A number that differs from its neighbours just by a value therefore needs a new table
// row and no new code. The handlers capture nothing: what varies comes from the row or the
// request, so they hold no state between requests.
void InstallSharedShapes() {
    PutRows(kPowerRows, CallPower);
    // The table holds pointers to members, hence the call through .* on the object that S()
    // returns.
    PutRows(kTowardRows, [](TowardOp op, Req r) { (S().*op)(r.position, r.target, r.power); });
    PutRows(kSizeRows,
            [](std::pair<SizeOp, float> row, Req r) { (S().*row.first)(r.position, row.second * r.power); });
    PutRows(kCureRows,
            [](uint32_t colour, Req r) { S().NewCCureBadStatus(r.position, r.power, colour, 1.0f); });
    PutRows(kRevivalRows, [](int32_t count, Req r) { S().NewCRevival(r.position, r.power, count, 0, 1); });
    PutRows(kWorldEndRows, [](std::pair<uint32_t, uint32_t> c, Req r) {
        S().NewCWorldEnd(r.position, 1.5f, c.first, c.second);
    });
    // One handler serves both numbers, and r.id tells it which one was asked for. If 453 is ever
    // renumbered, the comparison below must change along with the table.
    PutRows(kRecipe083Rows, [](uint32_t colour, Req r) {
        S().EffectRecipe083(r.position, colour, r.power, 5);
        if (r.id == 453) PlaySounds({"ef098"});
    });
    PutRows(kSpearRows,
            [](const char* texture, Req r) { S().EffectRecipe448(texture, r.position, r.target); });
    // This handler returns what NewCTrap gives back, while most of its neighbours return nothing.
    // Keep the return when editing it.
    PutRows(kTrapRows, [](const TrapRow& row, Req r) {
        return S().NewCTrap(r.position, r.power, row.colour, row.a, row.b);
    });
    // The request's power is not read: the dimensions are the constants in the call, so 412 and
    // 413 look the same at any power.
    PutRows(kPillarRows, [](const PillarRow& row, Req r) {
        S().EffectRecipe412(r.position, row.count, 1.6f, 1, 1, 0.5f, 5.0f, 0, 0);
        PlaySounds({"ef153", "ef931"});
        if (row.loud) {
            PlayEffectSE("ef930b", 95, 0);
            PlaySounds({"ef803"});
        }
    });
    // The parts grow together with the power: at power 10 the balls get 11 and the sparks 12. The
    // param1 value reaches the line burst alone.
    PutRows(kLineRows, [](const LineRow& row, Req r) {
        S().SpawnHitBurstLine(r.position, r.power, r.param1, row.line_core, row.line_ring);
        SpawnBallBurst3D(r.position, row.balls, 0.15f, 1.1f * r.power, 8, 0.6, 0);
        SpawnHitSparks(r.position, 0xF0145014, 1.2f * r.power, 12, 0.5f, 0.8, 0);
        PlaySounds({"sb020", "sb023"});
    });
    PutRows(kSakuraRows, [](std::pair<PowerValueOp, float> row, Req r) {
        (S().*row.first)(r.position, r.power, r.param1);
        // The two showers, the second 0.2 s late, are filled from the request.
        S().BuildCSakura(r);
    });
    // The opening recipe runs at once with a fixed 7, whatever the power is. The grid, the
    // rotating hit and the sounds come 0.2 s later.
    PutRows(kRotateRows, [](const RotateRow& row, Req r) {
        if (row.enchant_ring)
            S().EffectRecipe456B(r.position, 7, 0);
        else
            S().EffectRecipe387(r.position, 7);
        // The closing 0.2f, the hit's starting time of -0.2 and the 0.2 given to the sounds below
        // are one and the same delay. Change them together, or picture and sound drift apart. The
        // hit's clock starts below zero so that it reaches zero as the grid appears, and the
        // pointer is tested before its time is written.
        S().EffectRecipe456(r.position, r.power, row.count, 0.2f);
        // The rotate hit starts with the grid, 0.2 s on.
        if (auto hit = S().NewCRotateHit(r.position, 1.2f * r.power, 0xC8C85032, 0.3)) hit->time = -0.2;
        for (const char* name : {"ef060", "ef061", "ef073", "ef810"}) PlayEffectSE(name, 100, 0.2);
        if (row.more_sounds)
            for (const char* name : {"ef803", "ef806"}) PlayEffectSE(name, 100, 0.2);
    });
}

// Rows whose steps fit none of the shared tables. Where a piece must start late, the spawn result
// is passed straight to Stagger through get(): the returned owner is a temporary that ends with
// the statement, so the raw pointer should not be kept for later lines. A spawn call without
// Stagger starts its piece without that added delay.
void InstallSingleRows() {
    PutRow({363}, [](Req r) {
        S().EffectRecipe363(r.position, 0xA0C86496, r.power, 60);
        PlaySounds({"ef072", "ef098", "ef077b"});
    });
    // The first size is a third of the power: power 9 gives 3.
    PutRow({364}, [](Req r) { S().NewCBatFailItem(r.position, r.power / 3, 0.8f, 0xA0C86432, 0x78C86432); });
    PutRow({365}, [](Req r) {
        S().BuildCBatBlind(r);
        PlaySounds({"ef072", "ef103", "ef098", "ef077b"});
    });
    // The enchant is made in both cases; param1 decides just whether NewCUpper goes before it, and
    // it must be exactly 0 for that. param2 has two uses: it is passed to NewCUpper as it is, and
    // it scales the enchant. With power 10 and param2 1.5 the enchant gets 15. The enchant is also
    // the value returned.
    PutRow({372}, [](Req r) {
        if (r.param1 == 0) S().NewCUpper(r.position, r.power, 0xC8000000, r.param2, 1, 5);
        return NewEffect<efEffect::CEffectEnchant>(r.position, r.param2 * r.power, 0x64000000u);
    });
    PutRow({373}, [](Req r) {
        SpawnHitSparks(r.position, 0xC8FFFFFF, 0.6f * r.power, 12, 1.0f, 0.8, 0);
        PlaySounds({"sc015"});
        SpawnBillboard("circle_30", r.position, 0.32, 1.8f * r.power, 0x64FFFFFF, 5);
    });
    PutRow({382}, [](Req r) { LaunchSpecialFire(r); });
    PutRow({384}, [](Req r) { SpawnRailgun(r); });
    // All moving pieces and the thrust share the direction d taken from the request's angle. The
    // sizes build on s = 2 * power: at power 5 the two circle_11 pieces get 10 and circle_04 gets
    // 20.
    PutRow({385}, [](Req r) {
        const Vec3 d = Facing(r.angle());
        const float s = 2 * r.power;
        Stagger(SpawnPrimitiveMoving("circle_11", r.position, 0.4, s, 0x64FF6446, &d).get(), 0);
        // Same piece as the line before, 0.08 s later, which makes it read as an echo of the
        // first.
        Stagger(SpawnPrimitiveMoving("circle_11", r.position, 0.4, s, 0x64FF6446, &d).get(), 0.08);
        SpawnPrimitiveMoving("circle_04", r.position, 0.4, 2 * s, 0x64C86432, &d);
        S().SpawnRadialSparks(r.position, 2 * r.power, 0);
        S().SpawnRadialSparks(r.position, r.power, 0x00C83232);
        S().NewCHitThrust3(r.position, d, 0.5f * r.power, 0);
        PlaySounds({"ef704", "ef933", "ef061", "sb006"});
    });
    // Every number after the position is fixed, so the request's power has no effect on 389.
    PutRow({389}, [](Req r) { S().SpawnKnifeSkill(r.position, 24, 8, 1, 0xA06464C8, 0.03f); });
    PutRow({390}, [](Req r) { S().EffectRecipe390(r.position, r.power, r.param1); });
    PutRow({394}, [](Req r) {
        S().NewCFatalHit(r.position, r.power, 0xC8969632, 0xC8969632);
        // The size has a fixed part: power 10 gives 18, and even power 0 leaves 7.
        CThunderBall::Create(r.position, 1.1f * r.power + 7, 0.7f, true, 0.5);
        PlaySounds({"ef153", "ef098"});
    });

    // The effect has two phases. EffectRecipe094 and the first sound start at once, and the recipe
    // is given 1.3f as its last argument. The billboards and the other five sounds are set to
    // begin at 1.3, so that number has to change in all places at once.
    PutRow({397}, [](Req r) {
        const float p = r.power;
        S().EffectRecipe094(r.position, p, 6 * p, 4 * kPi, 1.3f);
        Stagger(SpawnBillboard("circle_04", r.position, 0.4, 4 * p, 0xA0F0F0F0, 6).get(), 1.3);
        // Six pairs, 0.1 s apart, from 1.3 s to 1.8 s. Both halves of a pair have the same size,
        // life and delay and differ in colour and in the last argument.
        for (int i = 0; i < 6; ++i) {
            Stagger(SpawnBillboard("circle_11", r.position, 0.6, 3 * p, 0xA0C8C8C8, 6).get(), 1.3 + 0.1 * i);
            Stagger(SpawnBillboard("circle_11", r.position, 0.6, 3 * p, 0xA0643296, 2).get(), 1.3 + 0.1 * i);
        }
        PlaySounds({"ef077c"});
        for (const char* name : {"ef807z", "ef063", "ef064", "ef098", "ef103"}) PlayEffectSE(name, 100, 1.3);
    });
    PutRow({398}, [](Req r) {
        S().EffectRecipe159(r.position, r.power);
        SpawnBillboard("circle_04", r.position, 0.4, 4 * r.power, 0xA0F0F0F0, 6);
        NewEffect<efEffect::CConcentrate>(r.position, 0xA0000000u, 2, 0.15, 0.005, 8 * r.power, 0.2f);
    });
    // The two recipes run in opposite directions: the first gets position then target, the second
    // target then position. The swap is part of the effect, so do not align the arguments.
    PutRow({399}, [](Req r) {
        S().EffectRecipe063(r.position, r.target, 5.0f, Seconds(r), 0, 0);
        S().EffectRecipe082(r.target, r.position, 1.0f, r.param1);
    });
    PutRow({400}, [](Req r) { S().EffectRecipe400(r.position, r.target, r.power, r.element, r.param1); });
    PutRow({402}, [](Req r) { return S().BuildCFlowerLight(r); });
    PutRow({404}, [](Req r) {
        S().EffectRecipe404(r.position, 0.6f, r.power, r.power, 1.0f, 0);
        S().NewCUpper(r.position, 0.8f * r.power, 0xC864FA14, 1.0f, 0, 5);
        PlaySounds({"ef064", "ef109"});
    });
    // Three copies of the recipe of 404 are stacked upwards. At power 10 they sit 0, 4 and 8 above
    // the position, with sizes 10, 10.1 and 10.2 and last arguments 0, 0.3 and 0.6. The height
    // step scales with the power, but the growth of 0.1 per copy does not.
    PutRow({405}, [](Req r) {
        for (int32_t i = 0; i < 3; ++i) {
            const float f = static_cast<float>(i);
            S().EffectRecipe404(r.position + Vec3{0, 0.4f * r.power * f, 0}, 0.6f, r.power + 0.1f * f,
                                r.power + 0.1f * f, 1.0f, 0.3 * i);
        }
        S().EffectRecipe405(r.position, 0.4f, r.power, 0);
        S().NewCUpper(r.position, r.power, 0xC864FA14, 1.0f, 1, 5);
    });
    // The request's fields are reused as plain integers here: param1, param2 and even the angle go
    // through ParamInt, so the angle is not a direction for this number. Row 585 does the same
    // with a closing 1 instead of 0. The flag is cleared after the launch.
    PutRow({406}, [](Req r) {
        S().LaunchInterfaceCutIn(ParamInt(r.param1), ParamInt(r.param2), r.power, ParamInt(r.angle()), 0);
        InterfaceEffectFlag = false;
    });
    // Two numbers share one handler; the element in the request is what makes the difference, not
    // the number.
    PutRow({407, 408}, [](Req r) { SpawnElementCharge(r.position, r.element); });
    // s is the unit for both the box and its offset. At power 24 it is 2.5: the box becomes 5 by
    // 10 by 5 and its position is lowered by 2.5.
    PutRow({409}, [](Req r) {
        S().SpawnGlowRings(r.position, 1, 0.4f * r.power, 0.8f * r.power, 0.3f, 0);
        const float s = 1.25f * r.power / 12;
        S().NewCCrush(r.position - Vec3{0, s, 0}, {2 * s, 4 * s, 2 * s});
        PlaySounds({"ef060", "ef061"});
    });
    PutRow({410}, [](Req r) {
        S().EffectRecipe410(r.position, r.power, 0);
        PlaySounds({"ef073", "ef810", "ef803", "ef806"});
    });
    // One recipe at the centre with 0.6, then eight at 0.3 on a circle around it, 45 degrees
    // apart. The circle's radius is fixed at 10, so the power does not widen it. "ef806" and
    // "ef803" are meant to be heard twice, at once and again 0.8 s later.
    PutRow({414}, [](Req r) {
        S().EffectRecipe048(r.position, 0.6f, 0.9f, 0, 1.0f, 4.0f, 0);
        for (int32_t k = 0; k < 8; ++k) {
            const float a = static_cast<float>(k) * kPi / 4;
            S().EffectRecipe048(r.position + Vec3{10 * std::cos(a), 0, 10 * std::sin(a)}, 0.3f, 0.9f, 0, 1.0f,
                                4.0f, 0);
        }
        PlaySounds({"ef806", "ef803"});
        for (const char* name : {"ef095", "ef376", "ef806", "ef803"}) PlayEffectSE(name, 100, 0.8);
    });
    // The sides stay in proportion: power 10 gives 7 by 2.5 by 7, and 3.5 for the last argument.
    PutRow({425}, [](Req r) {
        const float p = r.power;
        S().NewCIceberg(r.position, {0.7f * p, 0.25f * p, 0.7f * p}, 0.35f * p);
    });
    PutRow({428}, [](Req r) { S().EffectRecipe428(r.position, r.power, 1); });
    // Five copies stand in a line along z, 5 units apart whatever the power. Power sets just their
    // lift and size: at power 8 they are raised by 2 and get size 4. The order starts in the
    // middle and works outwards. EffectRecipe430B then runs once at full power.
    PutRow({430}, [](Req r) {
        for (const float z : {0.0f, 5.0f, -5.0f, 10.0f, -10.0f})
            S().EffectRecipe430(r.position + Vec3{0, 0.25f * r.power, z}, 0.5f * r.power);
        S().EffectRecipe430B(r.position, r.power);
    });
    PutRow({434}, [](Req r) { S().EffectRecipe144(r.position, r.power, 180, 0, 3.0f, 0, 1, 1); });
    // Two rhythms overlap: four pairs start at 0, 0.05, 0.10 and 0.15 s, while the two larger
    // circle_04 pieces start at 0 and 0.08 s.
    PutRow({435}, [](Req r) {
        const float p = r.power;
        for (int32_t i = 0; i < 4; ++i) {
            Stagger(SpawnBillboard("circle_11", r.position, 0.4, 3 * p, 0x50644BC8, 5).get(), 0.05 * i);
            Stagger(SpawnBillboard("circle_02", r.position, 0.4, 3 * p, 0x80808080, 6).get(), 0.05 * i);
        }
        for (int32_t i = 0; i < 2; ++i)
            Stagger(SpawnBillboard("circle_04", r.position, 0.4, 4.6f * p, 0x50FFFFFF, 5).get(), 0.08 * i);
        S().EffectRecipe435(r.position, 0xC8643296, p, 7.5f * p, -kPi / 2);
        PlaySounds({"ef908", "ef909", "ef933", "ef044"});
    });
    // The spear starts behind and above the caster, on the side away from the target. For a caster
    // at the origin and a target at (3, 0, 4) the length is 5 and n becomes (0.6, 0, 0.8), so the
    // start is x = -3.45, z = -4.6.
    PutRow({436}, [](Req r) {
        // y is left out so that a height difference between the two points does not tilt or
        // shorten the step backwards.
        Vec3 n{r.target.x - r.position.x, 0, r.target.z - r.position.z};
        const float length = std::sqrt(n.x * n.x + n.z * n.z);
        // A target straight above or on the caster has no direction: behind is -z.
        n = length > 0 ? n * (1 / length) : Vec3{0, 0, 1};
        // n has length 1 here, which makes 5.75 the true horizontal distance. The random factor
        // puts the start between 4.5 and 6.5 above the caster, so repeated casts do not look
        // identical.
        const Vec3 start = r.position - n * 5.75f + Vec3{0, 5 * random_float_between({0.9f, 1.3f}), 0};
        S().NewCFireSpear("spear_p", r.position, start, r.target, 5.0f, 0, 3, 0.5f, 0.5f, 0.25f, -1.0f);
        PlaySounds({"ef075b", "ef109b"});
    });
    PutRow({437}, [](Req r) {
        const float p = r.power;
        SpawnHitSparks3D(r.position, 0xC8C86496, 0.1f, p, 1.0, 0);
        SpawnShineFlash(r.position, 0x00C86496, 0x00C83232, 1.5f * p, 0.2, 0);
        // Second flash with the same colours and timing as the first, drawn at 2 instead of 1.5
        // times the power so that it encloses it.
        SpawnShineFlash(r.position, 0x00C86496, 0x00C83232, 2 * p, 0.2, 0);
        SpawnHitSparksFlat(r.position, 0xF028143C, 1.2f * p, 12, 1.0f, 0.8, 0);
        SpawnRingFlash(r.position, 0xF0643296, p, 2, 1.4f, 0);
    });
    PutRow({441}, [](Req r) {
        S().EffectRecipe441(r.position, 0xC8C85032, r.power, 3, 3.2f);
        PlaySounds({"sb021", "ef908", "ef909", "ef044"});
    });
    // Row 398 gives the same kind of effect the double literals 0.15 and 0.005. The values here
    // are not bit-equal to those: 0.15f widens to about 0.150000006, so replacing the casts by
    // plain literals changes the numbers passed.
    PutRow({442}, [](Req r) {
        const float p = r.power;
        SpawnBillboard("circle_04", r.position, 0.4, 3.8f * p, 0x50FF6446, 5);
        Stagger(SpawnBillboard("circle_04", r.position, 0.4, 3.8f * p, 0x50FF6446, 5).get(), 0.08);
        // The emission time and interval are the floats 0.15 and 0.005, widened.
        NewEffect<efEffect::CConcentrate>(r.position, 0x78FFFFFFu, 5, static_cast<double>(0.15f),
                                          static_cast<double>(0.005f), 9 * p, 0.2f);
        S().EffectRecipe441(r.position, 0xC8C86432, p, 5, 3.2f);
        PlaySounds({"sb022", "ef908", "ef909", "ef933", "ef044", "ef703"});
    });
    PutRow({443}, [](Req r) {
        S().EffectRecipe443(r.position, r.power, 3.2f);
        PlaySounds({"sb021", "ef908", "ef909", "ef044"});
    });
    PutRow({444}, [](Req r) { S().EffectRecipe444(r.position, r.param1, r.power); });
    // The power acts as the ring's radius through AroundTarget and not as the size of a card. Six
    // calls are made, from the caster's position to points at height 3.
    PutRow({445}, [](Req r) {
        const Vec3 facing = Facing(0);  // the hold cards start unturned
        AroundTarget(r, 3, false,
                     [&](const Vec3& at) { S().NewCHakutoHold(r.position, at, 1.0f, facing, 0.3f, 1.5f); });
        PlaySounds({"ef037", "ef044"});
    });
    // The facing is worked out once, before the loop, so all seven calls share it. Capturing by
    // reference is enough because AroundTarget calls the lambda before it returns and keeps no
    // copy.
    PutRow({447}, [](Req r) {
        const Vec3 facing = Facing(AxisFacing(r.position, r.target));
        AroundTarget(r, 12, true,
                     [&](const Vec3& at) { S().NewCHakutoGourai(r.position, at, 1.0f, facing, 0.3f, 1.7f); });
        PlaySounds({"ef933"});
    });
    // One attack aimed at the target itself. The power is not read.
    PutRow({450}, [](Req r) {
        S().NewCHakutoAttack(r.position, r.target, 1.0f, Facing(AxisFacing(r.position, r.target)), 0.3f);
        PlaySounds({"ef037"});
    });
    PutRow({454}, [](Req r) {
        const float p = r.power;
        SpawnHitBurst(r.position, 0x8C32C832, p, 2.19911f, 0xC832C832, 1.0f, true, 0);
        SpawnBallBurst3D(r.position, 0x8C64FA14, 0.15f, 1.1f * p, 8, 0.6, 0);
        SpawnHitSparksFlat(r.position, 0xF0145014, 1.2f * p, 12, 0.5f, 0.8, 0);
        SpawnRingFlash(r.position, 0xC832C832, p, 2, 1.4f, 0);
        PlaySounds({"sb021"});
    });
    // Five bursts, 0.07 s apart, the last at 0.28 s. The burst, balls, ring and sound of one step
    // share the same point and delay, which keeps them together as one hit.
    PutRow({455}, [](Req r) {
        const float p = r.power;
        for (int32_t i = 0; i < 5; ++i) {
            const double delay = 0.07 * i;
            // The first burst lands on the position itself; the other four are moved away from it
            // by a random direction times the power. For i = 0 no random direction is drawn, since
            // the conditional evaluates just the chosen side.
            const Vec3 at = i == 0 ? r.position : r.position + RandomUnitDirection() * p;
            SpawnHitBurst(at, 0xA0C85032, p, 2 * kPi * EffectRandomFloat(), 0xDCC85032, 1.2f, true, delay);
            SpawnBallBurst3D(at, 0x8CC86432, 0.15f, 1.1f * p, 8, 0.6, delay);
            SpawnRingFlash(at, 0xDCC85032, p, 1, 1.0f, delay);
            PlayEffectSE("sb020", 100, delay);
        }
    });
    // The two NewCUpper calls differ in colour and in the flag, 0 and then 1. The smoke loop
    // repeats an identical call, so its count is a way to set the density.
    PutRow({458}, [](Req r) {
        S().NewCUpper(r.position, r.power, 0xC8C83232, 1.0f, 0, 5);
        S().NewCUpper(r.position, r.power, 0xC8C85032, 1.0f, 1, 5);
        for (int32_t i = 0; i < 2; ++i)
            SpawnSmokeBurstDrift(r.position, 0xA0F0F0F0, 2 * r.power, nullptr, 0.4);
    });
    PutRow({459}, [](Req r) { S().NewCDarkMagic(r.position, 2.5f * r.power, 1, 16, 1, 1.0f); });
    // The two tables are indexed by the same element, so an element's ball and ring colours must
    // stay at the same place in both. The colour passed beside a table repeats one of its entries:
    // the last of kBall and the first of kRing.
    PutRow({461}, [](Req r) {
        static constexpr uint32_t kBall[6] = {0xC8C85032, 0xC86464C8, 0xC864FA14,
                                              0xC8969632, 0xC8643296, 0xC8C86432};
        static constexpr uint32_t kRing[6] = {0xF0C83232, 0xF03232C8, 0xF0145014,
                                              0xF03C3C14, 0xF050283C, 0xF0C85032};
        // Kept in a variable because the ring flash and the sparks must match.
        const uint32_t ring = ElementColour(kRing, 0xF0C83232, r.element);
        SpawnBallBurst(r.position, ElementColour(kBall, 0xC8C86432, r.element), r.power);
        SpawnRingFlash(r.position, ring, r.power, 2, 1.4f, 0);
        SpawnHitSparksFlat(r.position, ring, 1.2f * r.power, 12, 1.0f, 0.8, 0);
    });
    PutRow({462}, [](Req r) { LaunchFireBreathFan(r.position, r.target, r.power, r.element, Seconds(r)); });
    // Eight calls in all: seven on a circle of fixed radius 15, about 51 degrees apart and
    // starting at +x, then one in the centre. One sound plays at once and the other two 1 s later.
    PutRow({463}, [](Req r) {
        for (int32_t k = 0; k < 7; ++k) {
            const float a = 2 * kPi * static_cast<float>(k) / 7;
            S().NewCZorevSkill7(r.position + Vec3{15 * std::cos(a), 0, 15 * std::sin(a)}, r.power, 1, 1.0f,
                                true);
        }
        S().NewCZorevSkill7(r.position, r.power, 1, 1.0f, true);
        PlaySounds({"ef077"});
        for (const char* name : {"ef146b", "ef930b"}) PlayEffectSE(name, 100, 1.0);
    });
    // Coloured and black layers alternate, with 5 and 2 as their last arguments. Seven steps
    // follow, 0.1 s apart, the last at 0.6 s.
    PutRow({464}, [](Req r) {
        S().EffectRecipe083(r.position, 0xC8643296, r.power, 5);
        S().EffectRecipe083(r.position, 0xC8000000, r.power, 2);
        const float q = 1.6f * r.power;
        for (int32_t i = 0; i < 7; ++i) {
            // Life and size are drawn once per step and shared by its four swirls, so each
            // coloured swirl has a black one of the same shape. At power 10, q is 16; a draw of
            // 0.5 for each gives life 0.8 and s = 16, hence swirls from 6.4 to 16 and from 3.2 to
            // 11.2.
            const double life = 0.7 + 0.2 * EffectRandomFloat();
            const float s = (0.8f + 0.4f * EffectRandomFloat()) * q;
            const double delay = 0.1 * i;
            Stagger(SpawnWindSwirl(r.position, 0x50643296, life, 0.4f * s, s, 5).get(), delay);
            Stagger(SpawnWindSwirl(r.position, 0x50000000, life, 0.4f * s, s, 2).get(), delay);
            Stagger(SpawnWindSwirl(r.position, 0x50643296, life, 0.2f * s, 0.7f * s, 5).get(), delay);
            Stagger(SpawnWindSwirl(r.position, 0x50000000, life, 0.2f * s, 0.7f * s, 2).get(), delay);
        }
        PlaySounds({"ef212", "ef213"});
    });
    // Same call as for number 590 except for the sixth argument, which is twice the power here and
    // 0 there.
    PutRow({468}, [](Req r) {
        S().SpawnSlashHit(r.position, r.power, FLT_MAX, FLT_MAX, 3.0f, 2 * r.power, true, 4, 0, true);
    });
    // The size is fixed at 3; 481, 482 and 486 use the same function with 8, 13 and 4.
    PutRow({480}, [](Req r) { SpawnRedExplosion(r.position, 3.0f); });
}

}  // namespace

// Fills the effect table with this range: each call stores handlers under their numbers, and they
// run later, when a request with that number arrives. No number appears in both halves, so neither
// call overrides the other. Keep it that way when moving a row between them.
void InstallRowsFrom361() {
    InstallSharedShapes();
    InstallSingleRows();
}

}  // namespace dispatch
