// Cut-ins, the laser, the last curse, the halv strike on a fake field-model service,
// pillar bursts, swirl bursts, the thrust of Azusa's seventh skill and the two bombs:
// their timings, the long steps that cross several of their moments, and the
// numbers that join the interface group.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "effects/classes/azusa_thrust.h"
#include "effects/classes/bombs.h"
#include "effects/classes/crush_fields.h"
#include "effects/classes/cut_in.h"
#include "effects/classes/pillar_bursts.h"
#include "effects/classes/spell_strikes.h"
#include "effects/dispatch/effect_dispatch.h"
#include "effects/runtime/billboard_variants.h"
#include "effects/runtime/effect_model.h"
#include "effects/runtime/effect_sound.h"
#include "puppet/field_model.h"
#include "tests/effects/fake_field_models.h"
#include "tests/effects/installed_classes_fixture.h"

namespace effects_test {
namespace strike_bomb_effects_test {

namespace d3d = platform::d3d;
using d3d::Vector3;

// The first registered effect of the class, held so that it outlives its end.
template <class T>
std::shared_ptr<T> HoldFirst() {
    for (const auto& slot : EffectList())
        if (auto found = std::dynamic_pointer_cast<T>(slot.effect)) return found;
    return nullptr;
}

class StrikeBombTest : public InstalledClassesTest {
protected:
    void SetUp() override {
        InstalledClassesTest::SetUp();
        saved_models_ = puppet::field_model_service;
        puppet::field_model_service = &models_;
    }
    void TearDown() override {
        InterfaceEffectFlag = false;
        puppet::field_model_service = saved_models_;
        InstalledClassesTest::TearDown();
    }
    size_t Count(const std::string& texture) const {
        const auto names = Textures();
        return static_cast<size_t>(std::count(names.begin(), names.end(), texture));
    }
    size_t Played(const std::string& name) const {
        const auto names = Sounds();
        return static_cast<size_t>(std::count(names.begin(), names.end(), name));
    }
    static std::shared_ptr<CEffect> Play(int32_t id, float power, float angle = 0) {
        EffectRequest r;
        r.id = id;
        r.position = {0, 1, 0};
        r.power = power;
        r.rotation[0] = angle;
        r.param1 = 7;
        r.param2 = 0;
        return PlayEffect(r);
    }
    FakeFieldModels models_{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};  // a unit box
    puppet::field_model_service_i* saved_models_ = nullptr;
};

TEST_F(StrikeBombTest, CutInPictureNames) {
    struct Case {
        int32_t number, letter;
        const char* name;
    };
    const Case cases[] = {{7, 0, "effect\\cutin07a"},       {1234, -1, "effect\\cut1234"},
                          {10, -1, "effect\\cut010"},       {557, 2, "effect\\cutin557c"},
                          {1200, 25, "effect\\cutin1200z"}, {7, 26, ""},
                          {7, -2, "effect\\cut007"}};
    for (const Case& c : cases)
        EXPECT_EQ(efEffect::CCutIn::PictureName(c.number, c.letter), c.name) << c.name;
}

TEST_F(StrikeBombTest, CutInTenFliesThroughFlashesAndEnds) {
    Play(555, 1);
    auto cut = HoldFirst<efEffect::CCutIn>();
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(Played("ef720"), 1u);
    Frame(0);
    EXPECT_EQ(cut->trail[9].x, cut->trail[0].x);  // the first update shifts nothing
    double t = 0;
    while (t < 1.14) {
        Frame(1.0 / 60);
        t += 1.0 / 60;
    }
    EXPECT_TRUE(cut->registered());
    EXPECT_FLOAT_EQ(cut->flash, 1.0f);  // the hold: picture and trail invisible
    EXPECT_FLOAT_EQ(cut->trail[0].x, cut->key_positions[3].x);
    while (cut->registered()) {
        Frame(1.0 / 60);
        t += 1.0 / 60;
    }
    EXPECT_NEAR(t, 1.8, 1.0 / 60);
}

// Cut-in 10's own two streak planes: across the screen's centre along its exit, the
// second fainter, narrower and a tenth of a second ahead, both scrolling their texture
// along v by v t² (1 and 1.5 a second squared), the row of u kept.
TEST_F(StrikeBombTest, CutInTenScrollsItsTwoStreakPlanesAlongTheTexture) {
    Play(555, 1);
    auto cut = HoldFirst<efEffect::CCutIn>();
    ASSERT_NE(cut, nullptr);
    const float l = std::sqrt(1280.0f * 1280.0f + 720.0f * 720.0f);
    const float turn = std::atan2(-1.0f, 3.0f) + d3d::kPi / 2;
    struct plane_t {
        uint32_t colour;
        float right_u, speed;
        double clock;
    };
    const plane_t expected[2] = {{0xC8FFFFFFu, 2.0f, 1.0f, 0.0}, {0x64FFFFFFu, 1.5f, 1.5f, 0.1}};
    for (int j = 0; j < 2; ++j) {
        SCOPED_TRACE(j);
        const C2DPlane* plane = cut->planes[j].get();
        ASSERT_NE(plane, nullptr);
        EXPECT_EQ(plane->layer, 5);
        EXPECT_EQ(plane->start.colour, expected[j].colour);
        EXPECT_FLOAT_EQ(plane->start.position[0], 640);
        EXPECT_FLOAT_EQ(plane->start.position[1], 360);
        EXPECT_FLOAT_EQ(plane->start.size[0], 0.6f * l);
        EXPECT_NEAR(plane->start.rotation, turn, 1e-6);
        const float uv[4] = {0, 0, expected[j].right_u, 1};
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(plane->start.uv[k], uv[k]) << k;
        EXPECT_DOUBLE_EQ(plane->life, 1.1333333333333333);
        EXPECT_DOUBLE_EQ(plane->time, expected[j].clock);
    }
    Frame(0);
    Frame(0.25);
    for (int j = 0; j < 2; ++j) {
        SCOPED_TRACE(j);
        const C2DPlane& plane = *cut->planes[j];
        const double t = 0.25 + expected[j].clock;
        const float v = expected[j].speed * static_cast<float>(t * t);
        EXPECT_FLOAT_EQ(plane.current.uv[0], 0);
        EXPECT_FLOAT_EQ(plane.current.uv[1], v);
        EXPECT_FLOAT_EQ(plane.current.uv[2], expected[j].right_u);
        EXPECT_FLOAT_EQ(plane.current.uv[3], 1 + v);
    }
}

TEST_F(StrikeBombTest, ALongStepShiftsTheTrailSeveralTimes) {
    const Vector3 offset{0, 0, 0};
    const d3d::Vector2 scale{1, 1};
    auto cut = NewEffect<efEffect::CCutIn>(20, -1, 1.0f, &offset, &scale, false, false);
    Frame(0);
    cut->trail[0] = {100, 0, 0};
    Frame(0.21);  // three periods: copies 1 to 3 take the position, 4 on keep theirs
    EXPECT_FLOAT_EQ(cut->trail[3].x, 100);
    EXPECT_FLOAT_EQ(cut->trail[4].x, 0);
}

TEST_F(StrikeBombTest, InterfaceCutInsJoinTheInterfaceGroup) {
    for (const int32_t id : {652, 406, 585}) {
        CEffect::DestroyAll();
        sound_.plays.clear();
        Play(id, 1, -1);
        auto cuts = AliveEffects<efEffect::CCutIn>();
        ASSERT_EQ(cuts.size(), 1u) << id;
        EXPECT_EQ(cuts[0]->group_mask, CEffect::kGroupInterface) << id;
        EXPECT_TRUE(cuts[0]->mirrored) << id;
        EXPECT_FALSE(InterfaceEffectFlag) << id;
        EXPECT_EQ(Played(id == 585 ? "ef70z2" : "ef720"), 1u) << id;
    }
}

TEST_F(StrikeBombTest, LaserMuzzleStopsAtNinetyPercent) {
    auto laser = NewEffect<efEffect::CLaser>(Vector3{0, 1, 0}, 2.0f, 2.0, 0.0f, 200.0f);
    EXPECT_EQ(Count("beam_02"), 1u);
    Frame(0);
    double t = 0;
    size_t at_end_of_muzzle = 0;
    while (laser->registered()) {
        Frame(0.05);
        t += 0.05;
        if (t < 1.84)
            at_end_of_muzzle = Count("circle_02");
        else
            EXPECT_EQ(Count("circle_02"), at_end_of_muzzle);
    }
    EXPECT_GE(laser->time, 2.0);
    EXPECT_LT(laser->time, 2.06);
    EXPECT_GE(at_end_of_muzzle, 36u);
    EXPECT_LE(at_end_of_muzzle, 37u);
}

// The beam is one strip along the heading that turns about it toward the camera; it
// opens to half its thickness in the first 5 % of its life, holds, closes over the last
// 10 %, and its picture streams along it.
TEST_F(StrikeBombTest, TheLaserBeamLiesAlongItsHeadingOpensHoldsClosesAndStreams) {
    NewEffect<efEffect::CLaser>(Vector3{0, 1, 0}, 2.0f, 2.0, 0.5f * d3d::kPi, 200.0f);
    std::shared_ptr<CPrimitive> beam;
    for (const auto& p : pieces_)
        if (p.texture == "beam_02") beam = std::dynamic_pointer_cast<CPrimitive>(p.piece);
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->layer, 5);
    EXPECT_DOUBLE_EQ(beam->life, 2.0);
    EXPECT_NEAR(beam->up.x, 0, 1e-6f);
    EXPECT_FLOAT_EQ(beam->up.z, 1);  // (cos a, 0, sin a)
    EXPECT_TRUE(beam->align);
    EXPECT_TRUE(beam->face_camera);
    EXPECT_FLOAT_EQ(beam->start.pivot[1], 1);  // it starts at the muzzle
    struct Moment {
        double t;
        float half_width;
    };
    for (const Moment m : {Moment{0.025, 0.25f}, Moment{1.0, 1.0f}, Moment{1.9, 0.5f}}) {
        SCOPED_TRACE(m.t);
        beam->time = m.t;
        beam->Update(0);
        EXPECT_NEAR(beam->current.size[0], m.half_width, 1e-5f);
        EXPECT_FLOAT_EQ(beam->current.size[1], 200);
        const float stream = -5 * static_cast<float>(m.t);
        EXPECT_FLOAT_EQ(beam->current.uv[0], 0.75f);
        EXPECT_NEAR(beam->current.uv[1], stream, 1e-5f);
        EXPECT_FLOAT_EQ(beam->current.uv[2], 1.0f);
        EXPECT_NEAR(beam->current.uv[3], 0.25f * 200 / 2 + stream, 1e-4f);  // a quarter texel per unit
    }
}

// At 0.5 s of its own clock the curse lights two glows over the scene, growing to 5 and
// 10 times its scale; the motes gathering into the point are drawn over the scene too.
TEST_F(StrikeBombTest, TheCurseLightsTwoGlowsOverTheSceneAtHalfASecond) {
    const float k = 2;
    NewEffect<efEffect::CLastCurse>(Vector3{0, 1, 0}, k);
    Frame(0);
    Frame(0.125);  // 0.25 on the curse's clock
    EXPECT_EQ(Count("ball_03"), 0u);
    Frame(0.125);  // 0.5
    std::vector<std::shared_ptr<CBillboard>> glows;
    for (const auto& p : pieces_)
        if (p.texture == "ball_03") glows.push_back(p.piece);
    ASSERT_EQ(glows.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        CBillboard& glow = *glows[i];
        EXPECT_EQ(glow.layer, 2);
        EXPECT_FALSE(glow.depth_test);
        EXPECT_DOUBLE_EQ(glow.life, 4.2);
        EXPECT_EQ(glow.start.colour, 0xFF141450u);
        EXPECT_FLOAT_EQ(glow.start.position[1], 1);
        const float full = (i == 0 ? 5 : 10) * k;
        glow.time = 0.25 * 4.2;  // a quarter of its life: half grown, fading in
        glow.Update(0);
        EXPECT_NEAR(glow.current.size[0], 0.5f * full, 1e-4f);
        EXPECT_NEAR(glow.current.size[1], 0.5f * full, 1e-4f);
        EXPECT_NEAR(static_cast<double>(glow.current.colour >> 24), 0.625 * 255, 1.0);
        glow.time = 0.95 * 4.2;  // fading out
        glow.Update(0);
        EXPECT_NEAR(static_cast<double>(glow.current.colour >> 24), 0.5 * 255, 1.0);
    }
    size_t motes = 0;
    for (const auto& p : pieces_) {
        if (p.texture != "ball_02") continue;
        ++motes;
        EXPECT_EQ(p.piece->layer, 2);
        EXPECT_FALSE(p.piece->depth_test);
    }
    EXPECT_GT(motes, 0u);
    Frame(0.125);  // past 0.5: no more glows
    EXPECT_EQ(Count("ball_03"), 2u);
}

TEST_F(StrikeBombTest, LastCurseRunsOnItsDoubleClock) {
    auto curse = NewEffect<efEffect::CLastCurse>(Vector3{0, 1, 0}, 1.0f);
    Frame(0);
    EXPECT_EQ(curse->time, 0.0);
    EXPECT_TRUE(pieces_.empty());
    // To 3.7 on the curse's clock in steps of 0.05 (0.1 of its clock).
    for (int i = 0; i < 37; ++i) Frame(0.05);
    EXPECT_NEAR(curse->time, 3.7, 1e-9);
    EXPECT_EQ(Played("ef082"), 0u);
    Frame(0.1);  // crosses 3.8 and 3.9: one implosion
    EXPECT_EQ(Played("ef082"), 1u);
    Frame(0.05);  // 4.0
    EXPECT_EQ(Played("ef082"), 2u);
    while (curse->registered()) Frame(0.05);
    EXPECT_GE(curse->time, 6.5 - 1e-9);  // the first update at or past 6.5 of its clock
    EXPECT_LT(curse->time, 6.6 + 1e-9);
    EXPECT_EQ(Played("ef929"), 1u);
}

TEST_F(StrikeBombTest, HalvStrikeFallsLandsOnceAndFades) {
    Play(208, 7, 0.5f);
    auto strike = HoldFirst<efEffect::CHalvStrike>();
    ASSERT_NE(strike, nullptr);
    ASSERT_NE(models_.last, nullptr);
    EXPECT_EQ(Played("ef70z"), 1u);
    FakeFieldMap& map = *models_.last;
    Frame(0);
    ASSERT_GE(map.matrices.size(), 2u);
    const d3d::Matrix& first = map.matrices.back();
    EXPECT_FLOAT_EQ(first.m[3][1], 26.0f);  // 25 above P
    // Scale p ÷ 7 = 1, turned about y by the angle + π.
    EXPECT_NEAR(first.m[0][0], std::cos(0.5f + d3d::kPi), 1e-5);
    EXPECT_NEAR(std::hypot(first.m[0][0], first.m[0][2]), 1.0, 1e-5);
    for (int i = 0; i < 9; ++i) Frame(0.05);  // 0.45
    EXPECT_EQ(Played("ef803"), 0u);
    Frame(0.1);  // across 0.5: on P, landed once
    EXPECT_NEAR(map.matrices.back().m[3][1], 1.0f, 1e-5);
    EXPECT_EQ(Played("ef803"), 1u);
    EXPECT_EQ(AliveEffects<efEffect::CSmoke>().size(), 2u);
    Frame(0.1);
    EXPECT_EQ(Played("ef803"), 1u);
    while (strike->time < 1.0 - 1e-9) Frame(0.05);
    EXPECT_FLOAT_EQ(strike->mesh.low, 1.0f);
    while (strike->time < 1.45 - 1e-9) Frame(0.05);
    EXPECT_TRUE(strike->registered());
    EXPECT_NEAR(strike->mesh.low, 0.1f, 1e-5);  // linearly to 0 at 1.5
    Frame(0.05);
    EXPECT_FALSE(strike->registered());

    strike.reset();
    // The end of the scene in the middle of a fall lets go of the map.
    Play(208, 7);
    Frame(0);
    ASSERT_EQ(models_.last.use_count(), 2);
    CEffect::DestroyAll();
    EXPECT_EQ(models_.last.use_count(), 1);
    models_.loads = false;
    Play(208, 7);
    EXPECT_EQ(AliveEffects<efEffect::CHalvStrike>().size(), 1u);
    EXPECT_EQ(Played("ef70z"), 3u);
    Frame(0);
    EXPECT_TRUE(AliveEffects<efEffect::CHalvStrike>().empty());
}

TEST_F(StrikeBombTest, PillarBurstRoundsStartInTwoWaves) {
    effect_classes::SpawnPillarBurst({0, 0, 0}, 2);
    std::vector<double> starts;
    for (CEffectModel* m : ModelsWithLife(0.4)) starts.push_back(-m->time);
    std::sort(starts.begin(), starts.end());
    const double expected[] = {0, 0.05, 0.1, 0.2, 0.25, 0.3};
    ASSERT_EQ(starts.size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(starts[i], expected[i], 1e-9);
    EXPECT_EQ(Count("Circle_11"), 6u);
}

TEST_F(StrikeBombTest, SwirlSparkBurstsLaySwirlsByTheirDuration) {
    for (const auto& [duration, swirls] : {std::pair{0.35, 3u}, std::pair{0.0, 0u}}) {
        pieces_.clear();
        effect_classes::SpawnSwirlSparkBurst({0, 0, 0}, 2, duration);
        EXPECT_EQ(Count("wind_00"), swirls) << duration;
        EXPECT_EQ(Count("ball_03"), 20u) << duration;
    }
}

TEST_F(StrikeBombTest, SwayAddsItsDyingSwingHalfway) {
    const float start[3] = {0, 0, 0}, a[3] = {2, 4, 6}, b[3] = {1, 0, -1};
    float out[3];
    effect_classes::TweenVec3LerpSway(out, start, 0.5, 1.0, EaseLinear, a, b);
    EXPECT_NEAR(out[0], 1 - 0.6f, 1e-5);
    EXPECT_NEAR(out[1], 2, 1e-5);
    EXPECT_NEAR(out[2], 3 + 0.6f, 1e-5);
    effect_classes::TweenVec3LerpSway(out, start, 0.0, 1.0, EaseLinear, a, b);
    EXPECT_NEAR(out[0], 0, 1e-6);
}

TEST_F(StrikeBombTest, AzusaThrustTakesSixForNoPowerAndSmokesOnlyAs608) {
    Play(554, 0);
    auto thrusts = AliveEffects<efEffect::CAzusaSkill7>();
    ASSERT_EQ(thrusts.size(), 1u);
    EXPECT_FLOAT_EQ(thrusts[0]->length, 30);
    EXPECT_NEAR(thrusts[0]->direction.z, 1, 1e-6);  // angle 0 points along +z
    EXPECT_EQ(Count("smoke_00"), 0u);
    EXPECT_EQ(Count("ball_02"), 256u);
    pieces_.clear();
    Play(608, 2, d3d::kPi / 2);
    EXPECT_EQ(Count("smoke_00"), 32u);
    EXPECT_NEAR(AliveEffects<efEffect::CAzusaSkill7>().back()->direction.x, 1, 1e-6);
}

TEST_F(StrikeBombTest, AzusaThrustEndsAtItsTenthRingTick) {
    Play(554, 2);
    auto thrust = HoldFirst<efEffect::CAzusaSkill7>();
    Frame(0);
    EXPECT_EQ(thrust->rings, 0);
    while (thrust->registered()) Frame(0.05);
    EXPECT_EQ(thrust->rings, 10);
    EXPECT_LT(thrust->time, 0.25);
}

TEST_F(StrikeBombTest, ShortLimeFiresMakeNoGlowAndHighMeteorsWaitHalfTheirFall) {
    auto fire = NewEffect<efEffect::CLimeBombFire>(Vector3{0, 0, 0}, 1.7f, 0.4, false, false);
    while (fire->registered()) Frame(1.0 / 60);
    EXPECT_EQ(Count("ball_03"), 0u);  // no glow quad (its sparks are "ball_05")
    EXPECT_EQ(Count("ball_05"), 4u);

    auto meteor = NewEffect<efEffect::CLimeBombMeteo>(Vector3{0, 0, 0}, 30.0f, true, false, 1.0, 1.0f);
    auto beam = meteor->beam.lock();
    ASSERT_NE(beam, nullptr);
    Frame(0);
    while (meteor->time < 0.45) Frame(1.0 / 60);
    EXPECT_EQ(beam->last, 0);  // only its first point, high above
    while (meteor->time < 0.6) Frame(1.0 / 60);
    EXPECT_GT(beam->last, 0);
}

TEST_F(StrikeBombTest, RuruvaCrystalsGrowOneAfterAnotherAndShatterTogether) {
    Play(212, 1);
    auto bomb = HoldFirst<efEffect::CRuruvaBomb>();
    Frame(0);
    while (bomb->registered()) Frame(0.05);
    auto crystals = AliveEffects<efEffect::CCrushIce>();
    ASSERT_EQ(crystals.size(), 7u);
    const double delays[7] = {0.9, 1.08, 1.26, 1.44, 1.62, 1.86, 2.46};
    for (size_t j = 0; j < 7; ++j) {
        EXPECT_NEAR(-crystals[j]->time, delays[j], 1e-9) << j;
        EXPECT_NEAR(crystals[j]->life - crystals[j]->time, 3.0, 1e-9) << j;
    }
    EXPECT_EQ(AliveEffects<efEffect::CRuruvaBombFire>().size(), 32u);
    for (int i = 0; i < 70; ++i) Frame(0.05);  // 3.5 s after the burst
    EXPECT_TRUE(AliveEffects<efEffect::CCrushIce>().empty());
    EXPECT_EQ(Played("ef095"), 1u);  // the centre one only
}

// The ice bomb's crystals and the ice field's crystals both hold their model at full
// alpha through a channel that jumps there at once.
TEST_F(StrikeBombTest, IceCrystalsHoldTheirModelAtFullAlpha) {
    const Vector3 tilt{0, 1, 0};
    const std::function<void()> makers[] = {
        [&] { NewEffect<efEffect::CCrushIce>(Vector3{0, 0, 0}, tilt, 1.0f, false, 1.0); },
        [] { effect_classes::SpawnIceCrystalField(Vector3{0, 0, 0}, 0.6f, 0, 0, 1.0f, 4.0f, 0); }};
    for (size_t m = 0; m < std::size(makers); ++m) {
        SCOPED_TRACE(m);
        makers[m]();
        Frame(0);
        Frame(0.02);  // the bomb's crystal comes at its first 0.01 s tick
        const auto crystals = AliveEffects<CEffectModel>();
        ASSERT_FALSE(crystals.empty());
        for (CEffectModel* crystal : crystals) {
            const BillboardChannel& alpha = crystal->channels[CEffectModel::kAlpha];
            EXPECT_EQ(alpha.function, &TweenScalarLerp);
            EXPECT_EQ(alpha.ease, &EaseOne);
            EXPECT_FLOAT_EQ(alpha.a[0], 1.0f);
        }
        CEffect::DestroyAll();
    }
}

class StrikeBombDrawTest : public InstalledDrawTest {
protected:
    void SetUp() override {
        InstalledDrawTest::SetUp();
        for (const char* name : {"ball_02", "ball_03", "effect09", "effect01", "beam_02", "beam_00", "cutin",
                                 "shine_00", "stone_01"})
            WriteTexture(name, false);
        for (const char* name : {"circle_02", "circle_04", "circle_11", "s_ring0"}) WriteTexture(name, true);
    }
};

// A disc stands in for the picture; its trail steps off to the right.
TEST_F(StrikeBombDrawTest, CutInWithItsTrail) {
    WriteTexture("cut003", false);
    EffectRequest r;
    r.id = 557;
    r.param1 = 3;
    PlayEffect(r);
    auto cuts = AliveEffects<efEffect::CCutIn>();
    ASSERT_EQ(cuts.size(), 1u);
    ASSERT_TRUE(cuts[0]->picture);
    for (int j = 0; j < efEffect::CCutIn::kTrailCount; ++j)
        cuts[0]->trail[j] = {static_cast<float>(8 * j - 40), 0, 0};
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(0), "cut_in_557.png", 3, 24));
}

TEST_F(StrikeBombDrawTest, Laser) {
    EffectRequest r;
    r.id = 220;
    r.position = {-4, 3, 0};
    r.power = 1.5f;
    PlayEffect(r);
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(0.3), "laser_220.png", 3, 24));
}

TEST_F(StrikeBombDrawTest, LimeBombAtItsBurst) {
    WriteTexture("circle_17", true);
    WriteTexture("spark_ball", false);
    D3D_SetView({0, 60, -70}, {0, 0, 0}, {0, 1, 0});  // far enough to see its 33 fires
    Play(211, 1);
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(0.95), "lime_bomb_211.png", 3, 24));
}

}  // namespace strike_bomb_effects_test
}  // namespace effects_test
