// Numbers 1 to 120 of the effect table (and the later numbers that share their rows).
#include <algorithm>
#include <cmath>

#include "effects/basic/explode_emitters.h"
#include "effects/basic/hit_recipes.h"
#include "effects/basic/smoke_emitters.h"
#include "effects/basic/spawn_pieces.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/basic/status_effects.h"
#include "effects/dispatch/dispatch_blocks.h"
#include "effects/dispatch/effect_classes_service.h"
#include "effects/dispatch/effect_table_rows.h"
#include "effects/elements/black_hole.h"
#include "effects/elements/blizzard.h"
#include "effects/elements/cast_marks.h"
#include "effects/elements/fire_balls.h"
#include "effects/elements/flame_effects.h"
#include "effects/elements/ice_crystals.h"
#include "effects/elements/ice_needles.h"
#include "effects/elements/special_fire.h"
#include "effects/elements/wind_effects.h"
#include "effects/runtime/easing.h"
#include "effects/runtime/effect_random.h"
#include "effects/runtime/effect_sound.h"
#include "effects/runtime/lightning.h"
#include "effects/thunder/arrows.h"
#include "effects/thunder/side_bolts.h"
#include "effects/thunder/thunder_beam.h"
#include "effects/thunder/thunder_field.h"

namespace dispatch {
namespace {

constexpr float kTwoPi = 2.0f * platform::d3d::kPi;

// The curve point of a lob: the midpoint raised by param2.
Vec3 LobPoint(Req r) {
    // param2 is a height added to the midpoint, not an absolute one: from (0, 2, 0) to (10, 2, 0)
    // with param2 4 the point is (5, 6, 0). With param2 0 it lies on the straight line.
    return (r.position + r.target) * 0.5f + Vec3{0, r.param2, 0};
}

// Two pulses 0.1 s apart, each a ring pulse of size 40 in the element colour and a
// short concentrating streak.
void ElementPulses(Req r) {
    static constexpr uint32_t kColours[6] = {0x64C85050, 0x646464C8, 0x5064FA14,
                                             0x64969632, 0x78643296, 0x64C86432};
    // Picked once, so both ring pulses share it; the streaks keep their fixed colour whatever the
    // element.
    const uint32_t colour = ElementColour(kColours, 0x64FFFFFF, r.element);
    for (const double delay : {0.0, 0.1}) {
        RingPulse(r.position, colour, 40, false, delay);
        // RingPulse takes the delay as an argument, while the streak is built first and then
        // shifted by Stagger. The handle from NewEffect is a temporary that lasts until the
        // Stagger call has ended, so the raw pointer must not be kept here for later use.
        Stagger(NewEffect<efEffect::CConcentrate>(r.position, 0x786464C8u, 5, 0.15, 0.005, 40.0f, 0.2f).get(),
                delay);
    }
}

// The first two colours go to the first CCombo and the second two, with second_layer, to the
// second one; scatter colours the balls. The first CCombo has the fixed layer 5.
struct ComboRow {
    int32_t id;
    uint32_t first_a, first_b, second_a, second_b;
    int32_t second_layer;
    uint32_t scatter;
};
constexpr ComboRow kComboRows[] = {
    {7, 0x64C85050, 0x78C83232, 0x64000000, 0x78000000, 2, 0xC8C83232},
    {8, 0x643232C8, 0x783232C8, 0x32FFFFFF, 0x3CFFFFFF, 2, 0xC83232C8},
};

// The two CCombo objects share place and power and differ in colours, in the fifth argument (0,
// then 1) and in layer. Number 10 builds the same shape by hand because it needs a guard around
// the spawns.
void Combo(Req r, const ComboRow& row) {
    NewEffect<efEffect::CCombo>(r.position, r.power, row.first_a, row.first_b, 0, 5);
    NewEffect<efEffect::CCombo>(r.position, r.power, row.second_a, row.second_b, 1, row.second_layer);
    S().SpawnBallScatter(r.position, r.power, row.scatter, 0);
    PlaySounds({"ef082", "ef109"});
}

// Risers: colour and layer per number; the status risers rise only for a request
// whose value is 0.
struct UpperRow {
    int32_t id;
    uint32_t colour;
    int32_t layer;
    // Defaults to false, so rows that list three values rise for any param1.
    bool only_at_value_0 = false;
};
constexpr UpperRow kUpperRows[] = {
    {41, 0xC8C85032, 5},        {42, 0xC8C83232, 5},        {43, 0xC8643296, 5},
    {44, 0xC83232C8, 5},        {85, 0xC8000000, 5},        {86, 0xC8000000, 2},
    {350, 0xC8C83232, 5, true}, {351, 0xC8C86432, 5, true}, {352, 0xC8643296, 5, true},
    {353, 0xC864F064, 5, true}, {354, 0xC83232C8, 5, true},
};

// Downers by colour.
const ShapedRow<uint32_t> kDownerRows[] = {
    {{38}, 0xC8969632}, {{357}, 0xC8643296}, {{358}, 0xC832C832}, {{359}, 0xC83232C8}};

// Falling fire balls by colour.
struct ColourRow {
    int32_t id;
    uint32_t colour;
};
constexpr ColourRow kFireBallRows[] = {
    {110, 0xC8C85032}, {111, 0xC86464C8}, {112, 0xC8969632}, {113, 0xC8643296}};
constexpr ColourRow kBreathRows[] = {{119, 0xC8969632}, {120, 0xC8643296}};

// Fire shots after a shine flash.
struct ShootRow {
    // The two flash colours go to SpawnShineFlash, and colour and ground_fire to LaunchFireShoot.
    // Numbers 116 and 117 differ in ground_fire alone.
    int32_t id;
    uint32_t flash_start, flash_end, colour;
    bool ground_fire;
};
constexpr ShootRow kShootRows[] = {
    {114, 0x006464C8, 0x003232C8, 0xC86464C8, false},
    {115, 0x00969632, 0x00C86432, 0xC8969632, false},
    {116, 0x00C86496, 0x00643296, 0xC8643296, false},
    {117, 0x00C86496, 0x00643296, 0xC8643296, true},
};

using ArrowShot = std::shared_ptr<efEffect::CArrow> (*)(const Vec3&, const Vec3&, float, bool, double);
// Holds a plain function pointer, so a launcher fits only if its parameters and return type match
// ArrowShot exactly.
struct ArrowRow {
    int32_t id;
    ArrowShot shot;
};
const ArrowRow kArrowShots[] = {{69, LaunchArrowShot1}, {70, LaunchArrowShot2}, {71, LaunchArrowShot3}};

// Each row pairs the numbers that share a recipe with the member that plays it: 29 and 360 run the
// same one. The member must match PowerOp; a recipe that needs other arguments, or a scaled power
// as 26 does, gets its own function in InstallSingleRows. Number 92 also calls EffectRecipe029
// directly, so a change to that member shows there too.
const ShapedRow<PowerOp> kPowerRows[] = {
    {{17}, &Classes::EffectRecipe017},      {{27}, &Classes::EffectRecipe027},
    {{28}, &Classes::EffectRecipe028},      {{29, 360}, &Classes::EffectRecipe029},
    {{30, 361}, &Classes::EffectRecipe030}, {{31, 362}, &Classes::EffectRecipe031},
    {{32, 33}, &Classes::EffectRecipe032},  {{39, 355}, &Classes::EffectRecipe039},
    {{40, 356}, &Classes::EffectRecipe040}, {{45, 148}, &Classes::EffectRecipe045},
    {{55, 381}, &Classes::EffectRecipe055}, {{56, 380}, &Classes::EffectRecipe056},
    {{80}, &Classes::EffectRecipe080},      {{87}, &Classes::EffectRecipe087},
    {{93, 396}, &Classes::EffectRecipe093},
};

// As kPowerRows, for members that take one more value. Number 84 also calls EffectRecipe013
// directly, with a random angle as that value.
const ShapedRow<PowerValueOp> kParam1Rows[] = {
    {{13}, &Classes::EffectRecipe013},      {{14}, &Classes::EffectRecipe014},
    {{15}, &Classes::EffectRecipe015},      {{16}, &Classes::EffectRecipe016},
    {{20}, &Classes::EffectRecipe020},      {{23}, &Classes::EffectRecipe023},
    {{24, 599}, &Classes::EffectRecipe024},
};

// From position to target over param1 seconds.
using FlightOp = void (Classes::*)(const Vec3&, const Vec3&, double);
const ShapedRow<FlightOp> kFlightRows[] = {{{78}, &Classes::EffectRecipe078},
                                           {{79}, &Classes::EffectRecipe079}};

// Flames: number 215 is 60 in other colours with sounds of its own.
struct FireRow {
    // Both sound names are played at any power; Fire adds more for strong requests.
    uint32_t glow, core;
    const char* sounds[2];
};
const ShapedRow<FireRow> kFireRows[] = {
    {{60}, {0xA06464C8, 0xC83232C8, {"ef064", "ef228"}}},
    {{215}, {0xA0C85032, 0xC8F0321F, {"ef063", "ef064"}}},
};

void Fire(const FireRow& row, Req r) {
    // The sizes are written for power 6, where s is 1. Power 3 halves them: 1.5, 1.5, 0.225 and
    // 4.5 instead of 3, 3, 0.45 and 9.
    const float s = r.power / 6;
    S().NewCFire(r.position, 3 * s, 3 * s, 0.45f * s, 9 * s, 13, row.glow, row.core, 1, 0.035f, 1.4f);
    PlaySounds({row.sounds[0], row.sounds[1]});
    // The two thresholds add up: power 4 plays the row's two sounds, power 6 adds ef704, and power
    // 7 adds ef704 and ef703.
    if (r.power >= 5) PlaySounds({"ef704"});
    if (r.power >= 7) PlaySounds({"ef703"});
}

void InstallSharedShapes() {
    PutRows(kFireRows, Fire);
    // Passes power + 1, so a request of power 0 still gives 1.
    PutRows(kDownerRows, [](uint32_t colour, Req r) { S().NewCDowner(r.position, 3, r.power + 1, colour); });
    // The functions in these loops keep a reference to their row and run long after the loop has
    // ended. That holds because the tables have static storage and the loop variable is itself a
    // reference to the table's element; a local table or a loop over copies would leave them
    // dangling.
    for (const ComboRow& row : kComboRows) PutRow({row.id}, [&row](Req r) { Combo(r, row); });
    for (const UpperRow& row : kUpperRows)
        PutRow({row.id}, [&row](Req r) {
            // An exact comparison: 0.5 suppresses the riser just as 1 does. HasEffectRecipe still
            // reports true for such a number, even when the request shows nothing.
            if (row.only_at_value_0 && r.param1 != 0.0f) return;
            S().NewCUpper(r.position, r.power, row.colour, 1.0f, 1, row.layer);
        });
    for (const ColourRow& row : kFireBallRows)
        PutRow({row.id}, [&row](Req r) {
            // Numbers 110 to 113 are returning numbers in the dispatcher, so the ball has to be
            // returned for the caller to get its handle. The same goes for the breaths and fire
            // shots below.
            return NewEffect<efEffect::CFireBall>(r.position, row.colour, r.rotation[0], r.param1, r.time,
                                                  r.power);
        });
    for (const ColourRow& row : kBreathRows)
        PutRow({row.id}, [&row](Req r) {
            // The arguments are ordered differently from the fire ball's: param1 and time come
            // first here, and the angle follows them.
            return NewEffect<efEffect::CFireBreath2>(r.position, row.colour, r.param1, r.time, r.angle(),
                                                     r.power);
        });
    for (const ShootRow& row : kShootRows)
        PutRow({row.id}, [&row](Req r) {
            // The flash is twice as large as the shot's power and stays a side effect; only the
            // shot goes back as the main object.
            SpawnShineFlash(r.position, row.flash_start, row.flash_end, 2 * r.power, 0.5, 0);
            return LaunchFireShoot(r, row.colour, true, row.ground_fire);
        });
    for (const ArrowRow& row : kArrowShots)
        PutRow({row.id},
               [&row](Req r) { row.shot(r.position, r.target, r.power, r.param2 != 0, Seconds(r)); });
    // The arrow's handle is dropped here, as 69 to 71 are not returning numbers. param2 serves as
    // a plain flag for these shots, whereas the lobs 73 to 76 use it as a height.
    PutRows(kPowerRows, CallPower);
    PutRows(kParam1Rows, CallParam1);
    // The parentheses around S().*op are required, since a call binds tighter than the member
    // pointer operator.
    PutRows(kFlightRows, [](FlightOp op, Req r) { (S().*op)(r.position, r.target, Seconds(r)); });
}

// The other rows, one function each.
void InstallSingleRows() {
    // The size factor has a floor of 1.3: power 4 would give 1.2 and is lifted to 1.3, while power
    // 5 gives 1.5.
    PutRow({1}, [](Req r) {
        NewEffect<efEffect::CExplode>(r.position, r.power, true, 0x8CC85032u, 1, false, 0.5,
                                      std::max(1.3f, 0.3f * r.power), 0.0f);
    });
    PutRow({2}, [](Req r) { SpawnGreySmokePuff(r.position, r.power); });
    PutRow({3}, [](Req r) { SpawnGreySmokeRing(r.position, r.power); });
    PutRow({4}, [](Req r) { S().SpawnSmokeBall(r.position); });
    PutRow({5}, [](Req r) { S().EffectRecipe005(r.position, r.element, r.power); });
    PutRow({6}, ElementPulses);
    // The larger square gets -1 and the smaller one 1 as their fourth argument. With power 10
    // their sizes are 13 and 10. The three scatters step their last argument by 0.3.
    PutRow({9}, [](Req r) {
        PlaySounds({"ef805"});
        NewEffect<efEffect::CMagicSquare>(r.position, 1.3f * r.power, 0x286464C8u, -1.0f, 1.0);
        NewEffect<efEffect::CMagicSquare>(r.position, r.power, 0x506464C8u, 1.0f, 1.0);
        S().SpawnBallScatter(r.position, r.power, 0xC83232C8, 0);
        S().SpawnBallScatter(r.position, r.power, 0xC86464C8, 0.3);
        S().SpawnBallScatter(r.position, r.power, 0xC86464C8, 0.6);
    });
    PutRow({10}, [](Req r) {
        {
            // The guard needs a name, or it would end at once. The inner braces end it before the
            // sounds play, so it covers just the three spawns.
            InterfaceEffects interface;
            NewEffect<efEffect::CCombo>(r.position, r.power, 0x64C85050u, 0x78C83232u, 0, 5);
            NewEffect<efEffect::CCombo>(r.position, r.power, 0x64C86432u, 0x78502814u, 1, 5);
            S().SpawnBallScatter(r.position, r.power, 0xC8C86432, 0);
        }
        PlaySounds({"ef082", "ef109"});
    });
    PutRow({11}, [](Req r) {
        SpawnBallBurst(r.position, 0xC8C86432, 1.5f * r.power);
        SpawnRingFlash(r.position, 0xF0C85032, r.power, 1, 1.4f, 0);
    });
    PutRow({12, 161}, [](Req r) { SpawnBallRingHit(r.position, r.power); });
    PutRow({18}, [](Req r) {
        SpawnSparkShineHit(r.position, r.power);
        SpawnRingFlash(r.position, 0xF0C85032, r.power, 2, 1.0f, 0);
    });
    PutRow({19}, [](Req r) { S().BuildCProjectile(r); });
    PutRow({21}, [](Req r) { S().NewCHealing(r.position, r.power, r.param1, 1.0f, 0xC86464C8, 4, 0); });
    // Number 21 with 6 in place of 4 and a last argument that grows with power: 18 for power 5,
    // where 21 passes 0.
    PutRow({22}, [](Req r) {
        S().NewCHealing(r.position, r.power, r.param1, 1.0f, 0xC86464C8, 6, 3.6f * r.power);
    });
    // param1 is used as a whole number here, and power is passed twice.
    PutRow({25}, [](Req r) { S().NewCRevival(r.position, r.power, ParamInt(r.param1), r.power, 1); });
    PutRow({26}, [](Req r) { S().EffectRecipe026(r.position, r.power / 3); });
    PutRow({34}, [](Req r) {
        S().NewCBatPoison(r.position, r.power / 3, 0.6f, 0xA0C86496, 0x78C86496, 5);
        PlaySounds({"ef072", "ef098"});
    });
    PutRow({35}, [](Req r) {
        // The third argument grows from a base: power 0 gives 3.3 and power 3 gives 6.6.
        S().EffectRecipe035(r.position, r.power, 1.1f * r.power + 3.3f, 0);
        PlaySounds({"ef073", "ef810", "ef098"});
    });
    PutRow({36}, [](Req r) {
        // Starts from 7 at power 0, so even a weak request gets a sizeable ball.
        CThunderBall::Create(r.position, 1.1f * r.power + 7, 0.7f, true, 0.5);
        PlaySounds({"ef153", "ef098"});
    });
    PutRow({37}, [](Req r) { S().NewCBatFailItem(r.position, r.power / 3, 0.8f, 0xA0B4B4B4, 0x78B4B4B4); });
    PutRow({46}, [](Req r) { S().EffectRecipe046(r.position); });
    // Number 46 plus a fire storm, so a change to EffectRecipe046 shows in both.
    PutRow({47}, [](Req r) {
        S().EffectRecipe046(r.position);
        S().NewCFireStorm(r.position, 1.6f, 0);
    });
    PutRow({48}, [](Req r) { S().EffectRecipe048(r.position, 0.6f, 0.9f, 0, 1.0f, 4.0f, 0); });
    PutRow({49}, [](Req r) { NewEffect<efEffect::CGlaciation>(r.position, 1.0f, 0.6, 0.0); });
    PutRow({50}, [](Req r) { S().EffectRecipe050(r.position, 1.0f, 0); });
    PutRow({51}, [](Req r) { S().EffectRecipe051(r.position, 3, 1.6f, true); });
    // The same recipe as 51, with the fixed values 3, 1.6 and true taken from param1, power and
    // param2 instead. Numbers 53 and 54 form such a pair as well.
    PutRow({52}, [](Req r) { S().EffectRecipe051(r.position, ParamInt(r.param1), r.power, r.param2 != 0); });
    PutRow({53}, [](Req r) { S().EffectRecipe053(r.position, 3, 2.0f, true); });
    PutRow({54}, [](Req r) { S().EffectRecipe053(r.position, ParamInt(r.param1), r.power, r.param2 != 0); });
    PutRow({57, 339}, [](Req r) { CreateWindSonic(r.position, r.power); });
    PutRow({58, 340}, [](Req r) { CreateWindSonicLoud(r.position, r.power); });
    // The sizes are fixed, so the request's power has no effect.
    PutRow({59}, [](Req r) { NewEffect<efEffect::CTornado>(r.position, 10.8f, 36.0f); });
    PutRow({61}, [](Req r) { S().EffectRecipe061(r.position, 15); });
    PutRow({62}, [](Req r) { S().EffectRecipe062(r.position, 15, r.angle()); });
    PutRow({63}, [](Req r) {
        // A power of exactly 0 selects the default 5. PlayEffectAt sends power 1, so the default
        // is reached only by a caller that sets 0 itself.
        S().EffectRecipe063(r.position, r.target, r.power == 0 ? 5.0f : r.power, Seconds(r), 1, 0);
    });
    PutRow({64}, [](Req r) {
        // The same default as in 63; with it the three flights below get 0.8 * 5 = 4 for both
        // sizes.
        const float q = r.power == 0 ? 5.0f : r.power;
        // Placed at the target, whereas the three flights run from position to target.
        S().NewCReppa(r.target, q, Seconds(r));
        for (int32_t i = 0; i < 3; ++i)
            S().EffectRecipe064(r.position, r.target, 0.8f * q, 0.8f * q, 0xC86464C8, r.param1, 0.1 * i);
        // Three sounds with the same steps of 0, 0.1 and 0.2 as the flights above; change both
        // loops together.
        for (int32_t i = 0; i < 3; ++i) PlayEffectSE("ef907", 100, 0.1 * i);
    });
    PutRow({65}, [](Req r) {
        S().EffectRecipe065(r.position, 0xC86464C8, 7, 0);
        PlaySounds({"sb022"});
    });
    PutRow({66}, [](Req r) { S().SpawnKnifeSkill(r.position, 16, 8, 0, 0xA06464C8, 0.03f); });
    PutRow({67}, [](Req r) {
        const float side = 0.6f * r.power;
        auto glow = spawn::AddPrimitive("ball_03", 1.0, spawn::Desc(r.position, side, side, 0xFF6464C8), 5);
        // Only the fade depends on the glow: NewCGodPower sits outside the check and runs even
        // when no glow was made.
        if (glow) {
            // Named variables because SetChannel takes their addresses. The fade in must end no
            // later than the fade out starts.
            const float in_end = 0.8f, out_start = 0.9f;
            glow->SetChannel(CBillboard::kAlpha, TweenScalarFadeInOut, EaseLinear, &in_end, &out_start);
        }
        S().NewCGodPower(r.position, {0, 1, 0}, 6, r.power);
    });
    PutRow({68}, [](Req r) { S().EffectRecipe068(r.position, r.target, r.power, Seconds(r)); });
    PutRow({72}, [](Req r) { S().EffectRecipe072(r.position, r.target, r.power); });
    PutRow({73}, [](Req r) {
        // The raised midpoint is worked out here, whereas 74 to 76 hand param2 itself to their
        // launchers.
        S().NewCProjectile(2, r.position, LobPoint(r), r.target, 1.5f * r.power, Seconds(r));
    });
    PutRow({74, 225}, [](Req r) { LaunchArrowLob1(r.position, r.target, r.param2, r.power, Seconds(r)); });
    PutRow({75, 226}, [](Req r) { LaunchArrowLob2(r.position, r.target, r.param2, r.power, Seconds(r)); });
    PutRow({76, 227},
           [](Req r) { LaunchArrowLob3(r.position, r.target, r.param2, r.power, false, Seconds(r)); });
    PutRow({77}, [](Req r) {
        RingPulse(r.position, 0x64C86432, 3 * r.power, true);
        S().EffectRecipe077(r.position, r.power, 1, 1.0f, 1);
    });
    PutRow({81}, [](Req r) { S().EffectRecipe081(r.position, r.target, r.power, 0); });
    PutRow({82}, [](Req r) { S().EffectRecipe082(r.position, r.target, r.power, 0); });
    PutRow({83}, [](Req r) { S().EffectRecipe083(r.position, 0xC8643296, r.power, 5); });
    PutRow({84}, [](Req r) {
        // One central hit, then eight smaller ones around it.
        S().NewCRotateHit(r.position, r.power, 0xC86464C8, 0.3);
        const float h = 0.25f * r.power;
        // The border points of a square from -5 to 5 in x and z, without the centre. The spread
        // stays the same at any power; only the height grows with it, so power 4 gives h = 1.
        const Vec3 offsets[] = {{5, h, 5},  {5, h, 0},   {5, h, -5}, {-5, h, 5},
                                {-5, h, 0}, {-5, h, -5}, {0, h, 5},  {0, h, -5}};
        for (const Vec3& offset : offsets)
            S().EffectRecipe013(r.position + offset, 0.5f * r.power, kTwoPi * EffectRandomFloat());
        PlaySounds({"ef810", "ef061", "ef014"});
    });
    PutRow({88}, [](Req r) { S().EffectRecipe088(r.position); });
    PutRow({89}, [](Req r) {
        S().NewCHealing(r.position, r.power, r.param1, 0.9f, 0xC86464C8, 0, 0);
        S().NewCCureBadStatus(r.position, r.power, 0x78FFFFFF, 1.0f);
    });
    PutRow({90}, [](Req r) { S().EffectRecipe090(r.position, r.power, 0, Facing(r.angle())); });
    PutRow({91}, [](Req r) { S().NewCHealing(r.position, r.power, r.param1, 0.9f, 0xC8C86496, 0, 0); });
    // Built from the recipes of 29, at three times the power, and 81, at the plain power. Changes
    // to either member show here too.
    PutRow({92}, [](Req r) {
        S().EffectRecipe029(r.position, 3 * r.power);
        S().EffectRecipe081(r.position, r.target, r.power, 0);
    });
    PutRow({94}, [](Req r) {
        S().EffectRecipe094(r.position, r.power, 4 * r.power, kTwoPi, 0.9f);
        PlaySounds({"ef077c"});
        // These go through PlayEffectSE one by one because it takes the extra 0.9, the same value
        // that EffectRecipe094 gets last; ef077c is played without it.
        for (const char* name : {"ef807z", "ef063", "ef064", "ef098", "ef103"}) PlayEffectSE(name, 100, 0.9);
    });
    PutRow({95}, [](Req r) { S().NewCMorningShot(r.position, 3); });
    // From here on the functions return their main object, because 96 to 105, 107, 118, 142 and
    // 145 are returning numbers. Without the return the caller would get no handle to move or fade
    // the effect.
    PutRow({96, 142}, [](Req r) { return LaunchFireShootWithFlash(r); });
    PutRow({97}, [](Req r) { return efEffect::CGroundFlame::Create(r, 0xC8C85032, false); });
    PutRow({98}, [](Req r) { return LaunchSpecialFire(r); });
    PutRow({99, 145}, [](Req r) { return LaunchIceNeedle(r); });
    PutRow({100}, [](Req r) {
        PlaySounds({"ef077b", "ef117c", "ef121"});
        // Moves the place by 1 along z: (2, 0, 5) becomes (2, 0, 4).
        const Vec3 at = r.position - Vec3{0, 0, 1};
        return NewEffect<efEffect::CBlizzard>(at, false, false, Seconds(r), r.time, r.power, r.power);
    });
    PutRow({101}, [](Req r) {
        // Takes its place from LookAtPlace, not straight from the position, and sets it 8 lower.
        const Vec3 at = LookAtPlace(r) - Vec3{0, 8, 0};
        // Power 10 gives a scale of 1.3 and power 5 gives 0.65. Number 49 builds the same class at
        // a fixed scale of 1.
        return NewEffect<efEffect::CGlaciation>(at, 1.3f * r.power / 10, 1.3, 0.0);
    });
    PutRow({102}, [](Req r) {
        // The height is set to 0.3 whatever the request says, and z is lowered by 1: (4, 9, 6)
        // becomes (4, 0.3, 5).
        const Vec3 at{r.position.x, 0.3f, r.position.z - 1};
        return NewEffect<efEffect::CThunderVolt>(at, r.power, false, Seconds(r), r.time);
    });
    PutRow({103}, [](Req r) { return SpawnThunderStrike(r, false); });
    PutRow({104}, [](Req r) { return SpawnRailgun(r); });
    PutRow({105}, [](Req r) { return BuildPlanetThunderSpark(r); });
    // Stands alone between 106 and 108, which SetEffectRecipe refuses.
    PutRow({107}, [](Req r) {
        PlaySounds({"ef146b", "ef153", "ef931", "ef940", "ef077b"});
        return NewEffect<efEffect::CBlackHole>(r.position, r.time, r.power, Seconds(r));
    });
    PutRow({118}, [](Req r) {
        return NewEffect<efEffect::CRotateFireBall>(r.position, 0, r.param1, r.time, r.power);
    });
}

}  // namespace

// Together the two calls cover 1 to 120 except 106, 108 and 109, plus the later numbers that share
// a row. No number is in both, so their order is free. Keep it that way when adding rows:
// SetEffectRecipe replaces an earlier recipe without reporting it.
void InstallRowsFrom1() {
    InstallSharedShapes();
    InstallSingleRows();
}

}  // namespace dispatch
