// Talisman cards, flying weapons, the galaxy and energy balls and the byako beam:
// their first updates, the long steps that cross several of their moments, the
// fallbacks that keep NaN out, the owned pieces and the held ball at the end of a
// scene, and their pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effects/classes/byako.h"
#include "effects/classes/explosions.h"
#include "effects/classes/fire_effects.h"
#include "effects/classes/flying_weapons.h"
#include "effects/classes/galaxy_ball.h"
#include "effects/classes/reach_tweens.h"
#include "effects/classes/status_clouds.h"
#include "effects/classes/talismans.h"
#include "effects/dispatch/dispatch_blocks.h"
#include "effects/dispatch/effect_dispatch.h"
#include "effects/dispatch/puppet_effects.h"
#include "effects/runtime/lightning.h"
#include "puppet/services.h"
#include "tests/effects/installed_classes_fixture.h"

namespace effects_test {
namespace talisman_weapon_effects_test {

namespace d3d = platform::d3d;
using d3d::Vector3;

bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class TalismanWeaponTest : public InstalledClassesTest {
protected:
    static EffectRequest Request(int32_t id, const Vector3& at, const Vector3& target, float power) {
        EffectRequest r;
        r.id = id;
        r.position = at;
        r.target = target;
        r.power = power;
        return r;
    }
    // The bolts' start points, in the order they were made.
    static std::vector<Vector3> BoltStarts() {
        std::vector<Vector3> starts;
        for (const CLightningVolt* bolt : AliveEffects<CLightningVolt>()) starts.push_back(bolt->start);
        return starts;
    }
    // The pieces with that texture and colour.
    size_t CountColoured(const std::string& texture, uint32_t colour) const {
        return static_cast<size_t>(std::count_if(pieces_.begin(), pieces_.end(), [&](const auto& p) {
            return p.texture == texture && p.piece->start.colour == colour;
        }));
    }
};

TEST_F(TalismanWeaponTest, ATalismanCardFliesStraightAndTurnsToItsTarget) {
    PlayEffect(Request(450, {0, 1, 0}, {6, 1, 3}, 1));
    auto cards = AliveEffects<efEffect::CHakutoAttack>();
    ASSERT_EQ(cards.size(), 1u);
    efEffect::CHakutoAttack& card = *cards[0];
    EXPECT_EQ(card.category, 2);
    ASSERT_TRUE(card.card);
    EXPECT_FLOAT_EQ(card.card->start.rotation, d3d::kPi / 2);  // x is the longer way
    EXPECT_EQ(Sounds(), std::vector<std::string>{"ef037"});
    // The first update has a step of 0: the card stays at the caster.
    Frame(0);
    EXPECT_EQ(card.card->time, 0);
    EXPECT_FLOAT_EQ(card.card->current.position[0], 0);
    Frame(0.15);
    EXPECT_FLOAT_EQ(card.card->current.position[0], 3);
    EXPECT_FLOAT_EQ(card.card->current.position[2], 1.5f);
    EXPECT_DOUBLE_EQ(card.card->time, 0.15);
    Frame(0.16);
    EXPECT_TRUE(AliveEffects<efEffect::CHakutoAttack>().empty());

    // A diagonal target takes the x axis; the z axis only when it is strictly longer.
    EXPECT_FLOAT_EQ(dispatch::AxisFacing({0, 0, 0}, {-2, 0, 2}), -d3d::kPi / 2);
    EXPECT_FLOAT_EQ(dispatch::AxisFacing({0, 0, 0}, {1, 0, -2}), d3d::kPi);
    EXPECT_FLOAT_EQ(dispatch::AxisFacing({0, 0, 0}, {0, 5, 0}), d3d::kPi / 2);
}

TEST_F(TalismanWeaponTest, HoldCardsTurnThriceAndBurstOnceWhereTheyLand) {
    PlayEffect(Request(445, {0, 1, 0}, {0, 1, 10}, 2));
    auto cards = AliveEffects<efEffect::CHakutoHold>();
    ASSERT_EQ(cards.size(), 6u);
    for (const auto* c : cards) EXPECT_FLOAT_EQ(c->end_point.y, 3);
    EXPECT_FLOAT_EQ(cards[1]->end_point.x, 2 * std::cos(d3d::kPi / 3));
    Frame(0);
    Frame(0.15);
    EXPECT_NEAR(cards[0]->card->current.rotation, 3 * d3d::kPi, 1e-4f);
    EXPECT_EQ(Count("smoke_00"), 0u);
    Frame(0.2);  // past the flight: back at the base rotation, three whole turns on
    EXPECT_FLOAT_EQ(cards[0]->card->current.rotation, 0);
    EXPECT_EQ(Count("smoke_00"), 6u * 60);
    EXPECT_EQ(Count("circle_11"), 6u * 3);
    Frame(0.2);
    EXPECT_EQ(Count("smoke_00"), 6u * 60);  // once only
    EXPECT_EQ(AliveEffects<efEffect::CBatFailItem>().size(), 6u);
}

TEST_F(TalismanWeaponTest, ThunderCardsCrackleAlongTheirFlightOneUpdateBehind) {
    // Power 0 sends all seven cards to the one point high above the target.
    PlayEffect(Request(447, {0, 1, 0}, {4, 1, 4}, 0));
    auto cards = AliveEffects<efEffect::CHakutoGourai>();
    ASSERT_EQ(cards.size(), 7u);
    for (const auto* c : cards) {
        EXPECT_FLOAT_EQ(c->end_point.x, 4);
        EXPECT_FLOAT_EQ(c->end_point.y, 12);
        EXPECT_FLOAT_EQ(c->end_point.z, 4);
    }
    Frame(0);
    EXPECT_TRUE(AliveEffects<CLightningVolt>().empty());
    // The first real step emits what the clock passed before it: one crackle a card.
    Frame(0.01);
    EXPECT_EQ(AliveEffects<CLightningVolt>().size(), 7u * 3);
    CEffect::DestroyAll();

    // One card alone: a step of 0.1 s places five crackles at their own clock values,
    // counted between the two clock values before the update.
    auto card = NewEffect<efEffect::CHakutoGourai>(Vector3{0, 0, 0}, Vector3{30, 0, 0}, 0.0f, 0.3, 1.7, 1.0f);
    Frame(0);
    Frame(0.1);
    Frame(0.1);
    const auto starts = BoltStarts();
    ASSERT_EQ(starts.size(), 3u * 10);
    for (size_t i = 0; i < 10; ++i) EXPECT_NEAR(starts[3 * i].x, card->CardPoint(0.02 * i).x, 1e-4f) << i;
    EXPECT_GT(starts[27].x, starts[3].x);
}

TEST_F(TalismanWeaponTest, ThunderCardsCallTheStrikeDownAtTheEndOfTheirFlight) {
    auto card = NewEffect<efEffect::CHakutoGourai>(Vector3{0, 0, 0}, Vector3{0, 12, 5}, 0.0f, 0.3, 1.7, 1.0f);
    Frame(0);
    for (int i = 0; i < 15; ++i) Frame(0.02);  // to 0.3 s
    EXPECT_EQ(Played("ef104"), 0u);
    Frame(0.02);
    EXPECT_EQ(Played("ef104"), 1u);
    EXPECT_EQ(AliveEffects<CThunderBall>().size(), 1u);
    EXPECT_EQ(Count("circle_11"), 1u);
    // Spinning faster and faster toward the end of the hold.
    EXPECT_FLOAT_EQ(card->CardRotation(2.0), 6 * d3d::kPi);
    EXPECT_LT(card->CardRotation(1.15), d3d::kPi);
}

TEST_F(TalismanWeaponTest, HeartsOpenInTwoTurnsAfterThreeCards) {
    PlayEffect(Request(446, {0, 0, 0}, {}, 4));
    EXPECT_EQ(AliveEffects<efEffect::CHakutoSexy>().size(), 3u);
    EXPECT_EQ(Count("heart_01"), 80u * 6);
    EXPECT_NEAR(pieces_[0].piece->start.position[0], -4, 1e-5f);  // the first point at half a turn
    EXPECT_NEAR(-pieces_.back().piece->time, 0.3 + 0.02 * 79, 1e-9);
}

TEST_F(TalismanWeaponTest, APlainSpearHoversAtFiveTimesADrawBetween09And13) {
    // The spear's one draw, replayed for each of a few spears.
    for (int i = 0; i < 8; ++i) {
        const xorshift128_state_t before = xorshift128_state();
        const float rise = 5 * random_float_between({0.9f, 1.3f});
        xorshift128_state() = before;
        PlayEffect(Request(436, {0, 1, 0}, {10, 1, 0}, 1));
        const auto spears = AliveEffects<efEffect::CFireSpear>();
        ASSERT_EQ(spears.size(), static_cast<size_t>(i + 1));
        EXPECT_EQ(spears.back()->hover_point.y, 1 + rise) << i;
    }
}

TEST_F(TalismanWeaponTest, APlainSpearRisesHoversAndIsThrownWithBlueRings) {
    PlayEffect(Request(436, {0, 0, 0}, {10, 0, 0}, 1));
    auto spears = AliveEffects<efEffect::CFireSpear>();
    ASSERT_EQ(spears.size(), 1u);
    efEffect::CFireSpear& spear = *spears[0];
    EXPECT_FALSE(spear.fire);
    EXPECT_FLOAT_EQ(spear.hover_point.x, -5.75f);
    EXPECT_FLOAT_EQ(spear.throw_fraction, 0.8f);
    Frame(0);
    for (int i = 0; i < 59; ++i) Frame(1.0 / 60);
    EXPECT_NEAR(spear.picture->current.position[0], -5.75f, 1e-4f);  // hovering
    EXPECT_EQ(Played("ef037"), 0u);
    for (int i = 0; i < 2; ++i) Frame(1.0 / 60);  // the throw starts at 1 s
    EXPECT_EQ(Count("smoke_00"), 0u);             // no trail
    EXPECT_EQ(Played("ef063"), 0u);
    EXPECT_EQ(Played("ef037"), 1u);
    EXPECT_EQ(Played("ef044"), 1u);
    EXPECT_EQ(CountColoured("wind_00", 0x786464C8u), 3u * 5);
    EXPECT_EQ(Count("circle_04"), 3u);
    EXPECT_GT(spear.picture->current.position[0], -5.75f);
    for (int i = 0; i < 15; ++i) Frame(1.0 / 60);
    EXPECT_TRUE(AliveEffects<efEffect::CFireSpear>().empty());
    EXPECT_EQ(Played("sb020"), 0u);  // no impact size, no impact
}

TEST_F(TalismanWeaponTest, WeaponsAtATargetStraightAboveKeepToTheFallbackDirection) {
    // Straight above the caster: no horizontal direction; the spear rises behind along -z.
    PlayEffect(Request(436, {1, 0, 1}, {1, 8, 1}, 1));
    PlayEffect(Request(448, {1, 0, 1}, {1, 0, 1}, 1));
    effect_classes::SpawnFireSpearFan({1, 0, 1}, {1, 8, 1}, 2);
    auto spears = AliveEffects<efEffect::CFireSpear>();
    ASSERT_EQ(spears.size(), 2u + 9);
    for (const auto* s : spears) {
        EXPECT_TRUE(Finite(s->hover_point));
        EXPECT_TRUE(Finite(s->axis));
    }
    EXPECT_FLOAT_EQ(spears[0]->hover_point.z, 1 - 5.75f);
    EXPECT_FLOAT_EQ(spears[1]->hover_point.x, 1);
    // A thrown weapon whose hover point is its end has no axis either: it keeps +z.
    auto plain = NewEffect<efEffect::CFireSpear>("spear_n", Vector3{}, Vector3{0, 2, 0}, Vector3{0, 2, 0},
                                                 3.0f, 0.0f, 0, 0.3, 0.0, 0.0, -1.0);
    EXPECT_FLOAT_EQ(plain->axis.z, 1);
    Frame(0);
    Frame(0.5);
    EXPECT_TRUE(Finite(plain->PathPoint(0.3)));
}

TEST_F(TalismanWeaponTest, ALaunchCountOfZeroSoundsTheThrowWithoutTheRingSound) {
    effect_classes::SpawnThrownWeapon("sword_n", {0, 0, 0}, {5, 0, 0});
    Frame(0);
    for (int i = 0; i < 30; ++i) Frame(1.0 / 60);
    EXPECT_EQ(Played("ef037"), 1u);
    EXPECT_EQ(Played("ef044"), 0u);
    EXPECT_EQ(Count("wind_00"), 0u);
}

TEST_F(TalismanWeaponTest, TheFansTrailsLightTogetherAndItsThrowsFollowOneAnother) {
    PlayEffect(Request(439, {0, 0, 0}, {0, 0, 20}, 3));
    auto spears = AliveEffects<efEffect::CFireSpear>();
    ASSERT_EQ(spears.size(), 9u);
    // Each trail waits out its spear's start delay: all light 1.6 s after the call.
    for (const auto* s : spears) EXPECT_NEAR(-s->time + s->trail_time, 1.6, 1e-12);
    Frame(0);
    for (int i = 0; i < 95; ++i) Frame(1.0 / 60);  // to 1.583 s
    EXPECT_EQ(Played("ef063"), 0u);
    EXPECT_EQ(Count("smoke_00"), 0u);
    for (int i = 0; i < 12; ++i) Frame(1.0 / 60);  // to 1.783 s
    EXPECT_EQ(Played("ef063"), 1u);                // nine at once, heard once
    EXPECT_GE(Count("smoke_00"), 9u * 8);          // every spear has trailed
    EXPECT_EQ(Played("ef037"), 0u);
    for (int i = 0; i < 22; ++i) Frame(1.0 / 60);  // to 2.15 s: the throws of 2.0 and 2.1 s
    EXPECT_EQ(CountColoured("wind_00", 0x78C85032u), 2u * 5);
    EXPECT_EQ(Played("ef037"), 2u);
    for (int i = 0; i < 60; ++i) Frame(1.0 / 60);
    EXPECT_TRUE(AliveEffects<efEffect::CFireSpear>().empty());
    EXPECT_EQ(Played("ef704"), 9u);  // each impact with fire, 0.1 s apart
}

TEST_F(TalismanWeaponTest, TheBladeRainAlternatesSpearsAndSwords) {
    PlayEffect(Request(438, {0, 0, 0}, {}, 2));
    auto blades = AliveEffects<efEffect::CFireSpear>();
    ASSERT_EQ(blades.size(), 30u);
    for (size_t i = 0; i < blades.size(); ++i) {
        EXPECT_EQ(blades[i]->launch_count, i % 2 == 0 ? 1 : 0);
        EXPECT_FLOAT_EQ(blades[i]->impact_size, i % 2 == 0 ? 2.0f : 0.0f);
        EXPECT_NEAR(-blades[i]->time, 0.01 * static_cast<double>(i), 1e-12);
        const float r = std::hypot(blades[i]->end_point.x, blades[i]->end_point.z);
        EXPECT_GE(r, 1);
        EXPECT_LE(r, 14);
    }
}

TEST_F(TalismanWeaponTest, GalaxyDiscsComeWithTheFrameCrossingTheirMoment) {
    auto ball = NewEffect<efEffect::CGalaxyBall>(3.0, Vector3{0, 12, 0}, 5.0f, true, 0.0);
    Frame(0);
    EXPECT_EQ(Count("galaxy01"), 0u);
    Frame(0.005);
    EXPECT_EQ(Count("galaxy01"), 0u);
    Frame(0.006);
    EXPECT_EQ(Count("galaxy01"), 3u);
    EXPECT_EQ(Count("circle_02"), 1u);
    for (const auto& p : pieces_) EXPECT_DOUBLE_EQ(p.piece->time, ball->time);  // on the ball's clock
    Frame(0.3);
    EXPECT_EQ(Count("galaxy01"), 3u);  // once only
    // A step of a whole second crackles several times at once, three bolts each.
    const size_t before = AliveEffects<CLightningVolt>().size();
    Frame(1.0);
    const size_t made = AliveEffects<CLightningVolt>().size() - before;
    EXPECT_GE(made, 3u * 4);
    EXPECT_EQ(made % 3, 0u);
}

TEST_F(TalismanWeaponTest, GalaxyBallsOf424And647DifferInColourAndDuration) {
    PlayEffect(Request(424, {0, 0, 0}, {}, 1));
    auto violet = AliveEffects<efEffect::CGalaxyBall>();
    ASSERT_EQ(violet.size(), 1u);
    EXPECT_TRUE(violet[0]->violet);
    EXPECT_DOUBLE_EQ(violet[0]->life, 3.0);
    EXPECT_NEAR(-violet[0]->time, 0.7, 1e-12);
    EXPECT_EQ(CountColoured("ball_05", 0xB46450DCu), 100u);
    CEffect::DestroyAll();
    pieces_.clear();
    PlayEffect(Request(647, {0, 0, 0}, {}, 1));
    auto gold = AliveEffects<efEffect::CGalaxyBall>();
    ASSERT_EQ(gold.size(), 1u);
    EXPECT_FALSE(gold[0]->violet);
    EXPECT_DOUBLE_EQ(gold[0]->life, 2.0);
    EXPECT_EQ(CountColoured("ball_05", 0xB4C8B450u), 100u);
    EXPECT_EQ(AliveEffects<CThunderBall>().size(), 16u);
}

TEST_F(TalismanWeaponTest, SizesReachTheirTargetWithinTheirFractionAndHold) {
    const float start[2] = {1, 2}, to[2] = {5, 10}, within[2] = {0.6f, 0};
    float out[2];
    effect_classes::TweenVec2LerpWithin(out, start, 0.3, 1.0, EaseLinear, to, within);
    EXPECT_FLOAT_EQ(out[0], 3);
    EXPECT_FLOAT_EQ(out[1], 6);
    effect_classes::TweenVec2LerpWithin(out, start, 0.9, 1.0, EaseLinear, to, within);
    EXPECT_FLOAT_EQ(out[0], 5);
    const float at_once[2] = {0, 0};
    effect_classes::TweenVec2LerpWithin(out, start, 0, 1.0, EaseLinear, to, at_once);
    EXPECT_FLOAT_EQ(out[1], 10);
}

TEST_F(TalismanWeaponTest, EnergyBallColoursFollowTheElementAndOutsideOnesAreGreen) {
    struct Case {
        int32_t element;
        uint32_t particle, second_disc;
    };
    for (const Case& c : {Case{1, 0xC6C85032u, 0xB4C85032u}, Case{7, 0xB46464C8u, 0xB487CDEBu},
                          Case{2, 0xB432C832u, 0xB464FA14u}, Case{0, 0xB432C832u, 0xB464FA14u},
                          Case{-9, 0xB432C832u, 0xB464FA14u}}) {
        pieces_.clear();
        efEffect::CEnergyBall ball({0, 1, 0}, 2.0f, c.element);
        ball.time = 0.3;
        ball.Update(0.3);
        EXPECT_EQ(CountColoured("ball_05", c.particle), 15u) << c.element;
        EXPECT_EQ(CountColoured("galaxy01", c.second_disc), 1u) << c.element;
    }
}

TEST_F(TalismanWeaponTest, ByakoBeamsMakeOneSparkAnUpdateAndArriveOnTime) {
    auto beam = NewEffect<efEffect::CByako>(Vector3{0, 0, 0}, Vector3{9, 0, 0}, 0.5, 1.0f, 2);
    Frame(0);
    EXPECT_EQ(Count("ball_02"), 0u);
    Frame(0.2);  // nine 45ths of a second, one spark
    EXPECT_EQ(Count("ball_02"), 1u);
    EXPECT_EQ(pieces_[0].piece->start.colour & 0x00FFFFFFu, 0x50A050u);  // kind 2 is green
    const uint32_t alpha = pieces_[0].piece->start.colour >> 24;
    EXPECT_GE(alpha, 100u);
    EXPECT_LT(alpha, 160u);
    EXPECT_FLOAT_EQ(beam->head.x, 3.6f);
    auto strip = beam->beam.lock();
    ASSERT_TRUE(strip);
    EXPECT_FALSE(strip->depth_test);
    Frame(0.3);
    EXPECT_FALSE(beam->registered());
    EXPECT_FLOAT_EQ(strip->points[strip->last].x, 9);
    // The head fades over the hold time after the arrival; the strip ends by itself.
    for (int i = 0; i < 40 && strip->registered(); ++i) Frame(0.05);
    EXPECT_FALSE(strip->registered());

    // A flight time of 0 arrives in the first update with a point at the end.
    auto instant = NewEffect<efEffect::CByako>(Vector3{0, 0, 0}, Vector3{0, 0, 4}, 0.0, 1.0f, 7);
    Frame(0);
    EXPECT_FALSE(instant->registered());
    auto instant_strip = instant->beam.lock();
    ASSERT_TRUE(instant_strip);
    EXPECT_FLOAT_EQ(instant_strip->points[instant_strip->last].z, 4);
    EXPECT_TRUE(Finite(instant->head));
}

TEST_F(TalismanWeaponTest, TheByakoStrikeWaitsForItsBeamsWithTheImpact) {
    EffectRequest r = Request(400, {0, 0, 0}, {0, 0, 10}, 2);
    r.element = 5;
    r.param1 = 0.4f;
    PlayEffect(r);
    EXPECT_EQ(AliveEffects<efEffect::CByako>().size(), 2u);
    auto explosions = AliveEffects<efEffect::CExplosion>();
    ASSERT_EQ(explosions.size(), 1u);
    EXPECT_NEAR(-explosions[0]->time, 0.4, 1e-6);
    EXPECT_EQ(explosions[0]->palette, 5);
    EXPECT_EQ(CountColoured("circle_11", 0x64C86496u), 2u);
    EXPECT_EQ(Played("ef933"), 1u);
}

// The end of the scene in the middle of their lives lets go of every card, picture,
// beam and the held energy ball.
TEST_F(TalismanWeaponTest, TheEndOfTheSceneLeavesNoneOfThemBehind) {
    quenlow::effects::InstallPuppetEffects();
    quenlow::puppet::effect_request_t request;
    request.number = 665;
    request.position = {0, 2, 0};
    request.power = 1;
    request.element = 4;
    std::unique_ptr<quenlow::puppet::effect_i> held = quenlow::puppet::effect_service->play(request, true);
    ASSERT_TRUE(held);
    auto balls = AliveEffects<efEffect::CEnergyBall>();
    ASSERT_EQ(balls.size(), 1u);
    std::weak_ptr<CEffect> ball = balls[0]->shared_from_this();

    PlayEffect(Request(450, {0, 0, 0}, {5, 0, 0}, 1));
    PlayEffect(Request(436, {0, 0, 0}, {5, 0, 0}, 1));
    PlayEffect(Request(400, {0, 0, 0}, {5, 0, 0}, 1));
    PlayEffect(Request(447, {0, 0, 0}, {5, 0, 0}, 1));
    std::vector<std::weak_ptr<CEffect>> watched;
    for (const auto& slot : EffectList())
        if (slot.effect && slot.effect != ball.lock()) watched.push_back(slot.effect);
    Frame(0);
    for (int i = 0; i < 12; ++i) Frame(1.0 / 60);
    const Vector3 moved{3, 2, 0};
    held->set_position(moved);
    Frame(0.25);  // the ball keeps going however long it is held
    EXPECT_FLOAT_EQ(balls[0]->position.x, 3);
    EXPECT_TRUE(balls[0]->registered());

    CEffect::DestroyAll();
    EXPECT_EQ(EffectList().size(), EffectFreeSlots().size());
    for (const auto& w : watched) EXPECT_TRUE(w.expired());
    EXPECT_FALSE(ball.expired());  // its holder still has it
    held.reset();
    EXPECT_TRUE(ball.expired());
    quenlow::puppet::effect_service = nullptr;
}

class TalismanWeaponDrawTest : public InstalledDrawTest {
protected:
    void SetUp() override {
        InstalledDrawTest::SetUp();
        for (const char* name : {"fuda", "ball_02", "galaxy01", "circle_02", "beam_00", "par01", "thunder_00",
                                 "thunder_04", "shine_00", "ball_03", "hit2", "smoke_00"})
            WriteTexture(name, false);
        for (const char* name : {"circle_11", "circle_04"}) WriteTexture(name, true);
    }
};

TEST_F(TalismanWeaponDrawTest, TalismanCardInFlight) {
    D3D_SetView({0, 14, -8}, {0, 0, 0}, {0, 1, 0});  // from above, to see the card lying flat
    EffectRequest r;
    r.id = 450;
    r.position = {-6, 0, 0};
    r.target = {6, 0, 0};
    r.power = 1;
    PlayEffect(r);
    auto cards = AliveEffects<efEffect::CHakutoAttack>();
    ASSERT_EQ(cards.size(), 1u);
    cards[0]->card->start.size[0] *= 4;  // the stand-in disc made large enough to see
    cards[0]->card->start.size[1] *= 4;
    cards[0]->card->current = cards[0]->card->start;
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(0.1), "talisman_450.png", 3, 24));
}

TEST_F(TalismanWeaponDrawTest, GalaxyBallGrowing) {
    D3D_SetView({0, 9, -24}, {0, 9, 0}, {0, 1, 0});
    Play(424, 0.5f);
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(1.8), "galaxy_ball_424.png", 3, 24));
}

TEST_F(TalismanWeaponDrawTest, ByakoBeamInFlight) {
    EffectRequest r;
    r.id = 400;
    r.position = {-6, 3, 0};
    r.target = {6, 3, 0};
    r.power = 1;
    r.element = 7;
    r.param1 = 0.6f;  // the flashes at the caster are out before the head arrives
    PlayEffect(r);
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(0.45), "byako_beam_400.png", 3, 24));
}

}  // namespace talisman_weapon_effects_test
}  // namespace effects_test
