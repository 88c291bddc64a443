// The fire storm and the god power, explosions, skill, pillar and sword hits, and the
// status clouds: their clocks (first update, long steps, caps ending mid-update, the
// ticks a class counts from a later time), the numbers whose rows were mended (184,
// 255, 463, 612), the degenerate sizes (a storm too small for swirls, a NaN power, no
// charges, no bubbles), and three pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "effects/basic/smoke_emitters.h"
#include "effects/classes/explosions.h"
#include "effects/classes/fire_storm.h"
#include "effects/classes/impact_hits.h"
#include "effects/classes/installed_classes.h"
#include "effects/classes/skill_hits.h"
#include "effects/classes/status_clouds.h"
#include "effects/classes/sword_skills.h"
#include "effects/classes/thrust_hits.h"
#include "effects/dispatch/effect_dispatch.h"
#include "effects/dispatch/effect_table.h"
#include "effects/runtime/effect_model.h"
#include "effects/runtime/effect_sound.h"
#include "effects/runtime/effect_view.h"
#include "effects/runtime/lightning.h"
#include "tests/effects/elements_draw_fixture.h"
#include "tests/effects/installed_classes_fixture.h"

namespace effects_test {
namespace column_status_effects_test {

using platform::d3d::Vector3;

// The sounds still waiting for their delay, with it.
std::vector<std::pair<std::string, double>> Waiting() {
    std::vector<std::pair<std::string, double>> out;
    for (const auto& slot : EffectList())
        if (const auto* s = dynamic_cast<const CSoundEffect*>(slot.effect.get()))
            out.emplace_back(s->name, -s->time);
    return out;
}

class ColumnStatusTest : public InstalledClassesTest {
protected:
    size_t Count(const std::string& texture) const {
        const auto names = Textures();
        return static_cast<size_t>(std::count(names.begin(), names.end(), texture));
    }
    size_t Played(const std::string& name) const {
        const auto names = Sounds();
        return static_cast<size_t>(std::count(names.begin(), names.end(), name));
    }
    static void Play(int32_t id, float power) {
        EffectRequest r;
        r.id = id;
        r.position = {0, 1, 0};
        r.power = power;
        PlayEffect(r);
    }
    // Steps of 1/60 s until the effect has ended (at most `seconds`); the time it ended at.
    static double RunOut(const std::shared_ptr<CEffect>& effect, double seconds) {
        Frame(0);
        double t = 0;
        while (effect->registered() && t < seconds) {
            Frame(1.0 / 60);
            t += 1.0 / 60;
        }
        return effect->time;
    }
};

TEST_F(ColumnStatusTest, AStormTooSmallForSwirlsEndsAfterItsOpening) {
    for (const float size : {0.02f, std::numeric_limits<float>::quiet_NaN()}) {
        auto storm = NewEffect<efEffect::CFireStorm>(Vector3{0, 0, 0}, uint8_t{0}, size);
        EXPECT_EQ(storm->swirl_total, 0) << size;
        const double end = RunOut(storm, 2);
        EXPECT_FALSE(storm->registered());
        EXPECT_GE(end, 0.4);
        EXPECT_LT(end, 0.4 + 1.0 / 60);
        EXPECT_EQ(Count("wind_00"), 0u);
        EXPECT_GT(Count("smoke_00"), 0u);
        EXPECT_EQ(Count("ball_05"), 4u);  // bursts at 0.1 … 0.4 s
        EXPECT_EQ(Played("ef077"), 1u);
        CEffect::DestroyAll();
        pieces_.clear();
        sound_.plays.clear();
    }
    // A huge power is a defined count, not an undefined conversion.
    EXPECT_EQ(efEffect::CFireStorm(Vector3{0, 0, 0}, 0, 1e30f).swirl_total,
              std::numeric_limits<int32_t>::max());
}

TEST_F(ColumnStatusTest, AStormClimbsItsSwirlsAndMakesSixBursts) {
    auto storm = NewEffect<efEffect::CFireStorm>(Vector3{0, 0, 0}, uint8_t{1}, 1.0f);  // 36 swirls
    ASSERT_EQ(storm->swirl_total, 36);
    Frame(0);
    EXPECT_EQ(ModelsWithLife(0.4).size(), 3u);  // the waves, two of them waiting
    std::vector<size_t> bursts;
    while (storm->registered()) {
        Frame(1.0 / 60);
        bursts.push_back(Count("ball_05"));
    }
    // 36 swirls take 0.144 s; the storm ends 0.4 s later, its six bursts made by 0.6 s.
    EXPECT_GE(storm->time, 0.544 - 1e-9);
    EXPECT_LT(storm->time, 0.544 + 1.0 / 60);
    EXPECT_EQ(Count("wind_00"), 3u * 36);
    EXPECT_EQ(bursts.back(), 5u);  // the sixth tick (0.6 s) comes after the end
    EXPECT_EQ(bursts[6], 1u);      // the first at the frame passing 0.1 s
}

TEST_F(ColumnStatusTest, AGodPowerWithoutChargesMakesNoReleaseBurst) {
    auto power = NewEffect<efEffect::CGodPower>(Vector3{0, 0, 0}, Vector3{0, 2, 0}, 0, 1.0f);
    EXPECT_FLOAT_EQ(power->direction.y, 1.0f);
    const double end = RunOut(power, 2);
    EXPECT_FALSE(power->registered());
    EXPECT_NEAR(end, 24 * 0.02, 1.0 / 60);
    EXPECT_EQ(Played("ef044"), 0u);
    EXPECT_TRUE(AliveEffects<efEffect::CHitThrust2>().empty());
    EXPECT_EQ(Count("ball_02"), 24u);
    // Straight up, its three shock cones start at P itself.
    const auto cones = ModelsWithLife(0.4);
    ASSERT_EQ(cones.size(), 3u);
    for (const CEffectModel* cone : cones) EXPECT_EQ(cone->start.position[1], 0.0f);
    CEffect::DestroyAll();

    // Six charges gather for 0.9 s, then release once.
    auto charged = NewEffect<efEffect::CGodPower>(Vector3{0, 0, 0}, Vector3{0, 0, 1}, 6, 1.0f);
    EXPECT_EQ(ModelsWithLife(0.3).size(), 6u);
    Frame(0);
    Frame(0.85);
    EXPECT_EQ(Played("ef044"), 0u);
    Frame(0.1);
    EXPECT_EQ(Played("ef044"), 1u);
    EXPECT_EQ(AliveEffects<efEffect::CHitThrust2>().size(), 1u);
    EXPECT_FLOAT_EQ(ModelsWithLife(0.4).back()->start.position[2], 0.8f);  // P + 0.8 s D
}

TEST_F(ColumnStatusTest, ExplosionPalettesFlashAndSound) {
    struct Case {
        int32_t palette;
        float flash;
        bool sound;
        uint32_t ground;
        size_t models;
    };
    const Case cases[] = {
        {1, 1.0f, true, 0xC8C86432u, 10}, {7, 0.5f, false, 0xC887CDEBu, 10}, {0, 0, false, 0xC864FA14u, 9},
        {2, 0, false, 0xC864FA14u, 9},    {3, 0, false, 0xC864FA14u, 9},     {6, 0, false, 0xC864FA14u, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.palette);
        auto blast = NewEffect<efEffect::CExplosion>(Vector3{0, 0, 0}, 2.0f, c.sound, c.flash, c.palette);
        Frame(0);
        const auto ground = std::find_if(pieces_.begin(), pieces_.end(), [](const spawn::SpawnedPiece& p) {
            return p.texture == "circle_18";
        });
        ASSERT_NE(ground, pieces_.end());
        EXPECT_EQ(ground->piece->start.colour, c.ground);
        EXPECT_EQ(AliveEffects<CEffectModel>().size(), c.models);  // six domes, three tubes, the wave
        EXPECT_EQ(Count("circle_11"), c.flash > 0 ? 1u : 0u);
        EXPECT_EQ(sound_.plays.size(), c.sound ? 3u : 0u);
        Frame(0.8);
        EXPECT_FALSE(blast->registered());
        CEffect::DestroyAll();
        pieces_.clear();
        sound_.plays.clear();
    }
}

TEST_F(ColumnStatusTest, TheGridStrikeShowsNothingBeforeAThirdOfASecond) {
    effect_classes::SpawnGridStrike({0, 0, 0});
    EXPECT_EQ(AliveEffects<efEffect::CCrush>().size(), 13u);  // the centre and twelve outer cells
    EXPECT_EQ(AliveEffects<CLightningVolt>().size(), 24u);    // eight cells of three bolts
    EXPECT_EQ(AliveEffects<CThunderBall>().size(), 8u);
    for (const auto* e : AliveEffects<efEffect::CCrush>()) EXPECT_EQ(e->time, -0.3);
    for (const auto* e : AliveEffects<CLightningVolt>()) EXPECT_EQ(e->time, -0.3);
    for (const auto& p : pieces_)
        if (p.texture == "circle_11" || p.texture == "circle_18") {
            EXPECT_EQ(p.piece->time, -0.3);
        }
    const auto tubes = ModelsWithLife(1.5);
    EXPECT_EQ(tubes.size(), 13u * 3);
    for (const auto* tube : tubes) EXPECT_EQ(tube->time, -0.3);
    std::vector<float> xs;
    for (const auto* e : AliveEffects<efEffect::CCrush>())
        xs.push_back(std::fabs(e->position.x) + std::fabs(e->position.z));
    EXPECT_EQ(std::count(xs.begin(), xs.end(), 0.0f), 1);
    EXPECT_EQ(std::count(xs.begin(), xs.end(), 15.0f), 12);
}

TEST_F(ColumnStatusTest, SkillHitConesOpenOnceAndSwirlsFollowTheirTicks) {
    const Vector3 at{0, 0, 0}, up{0, 1, 0};
    auto blast = NewEffect<efEffect::CSkillHit10>(1.0f, &at, &up, false);
    Frame(0);
    Frame(0.05);  // straight past 0.01 s
    EXPECT_EQ(ModelsWithLife(0.42).size(), 2u);
    Frame(0.05);
    EXPECT_EQ(ModelsWithLife(0.42).size(), 2u);
    CEffect::DestroyAll();
    pieces_.clear();

    // At 1/60 s steps some updates make two swirls; the second sits 0.01 s further up.
    blast = NewEffect<efEffect::CSkillHit10>(1.0f, &at, &up, false);
    Frame(0);
    bool pair_seen = false;
    while (blast->registered() && !pair_seen) {
        const size_t before = pieces_.size();
        Frame(1.0 / 60);
        std::vector<float> heights;
        for (size_t i = before; i < pieces_.size(); ++i)
            if (pieces_[i].texture == "wind_00") heights.push_back(pieces_[i].piece->start.position[1]);
        if (heights.size() == 2) {
            pair_seen = true;
            EXPECT_NEAR(heights[1] - heights[0], 0.9f * 12 * 0.01f / 0.35f, 1e-4);
        }
    }
    EXPECT_TRUE(pair_seen);
    CEffect::DestroyAll();

    // One step of 0.5 s: the last blue cone sits at the far end with no width left.
    blast = NewEffect<efEffect::CSkillHit10>(1.0f, &at, &up, false);
    Frame(0);
    Frame(0.5);
    EXPECT_FALSE(blast->registered());
    const auto cones = ModelsWithLife(0.37);
    ASSERT_EQ(cones.size(), 6u);
    EXPECT_FLOAT_EQ(cones.back()->start.position[1], 0.9f * 12);
    EXPECT_FLOAT_EQ(cones.back()->channels[CEffectModel::kScale].a[0], 0.0f);
    CEffect::DestroyAll();

    // A blue cone whose grid cannot be built ends the blast at once.
    pieces_.clear();
    blast = NewEffect<efEffect::CSkillHit10>(1.0f, &at, &up, false);
    Frame(0);
    device_.fail_buffers = true;
    Frame(0.1);
    EXPECT_FALSE(blast->registered());
    EXPECT_EQ(Count("wind_00"), 0u);  // the swirls of that update were not made
}

TEST_F(ColumnStatusTest, TheOneShotSkillHitMakesItsWaveFromTwoAndAHalf) {
    for (const auto& [scale, waves] : {std::pair{2.4f, 0u}, std::pair{2.5f, 1u}}) {
        const Vector3 at{0, 0, 0};
        auto hit = NewEffect<efEffect::CSkillHit1>(scale, &at);
        EXPECT_EQ(ModelsWithLife(0.7).size(), waves) << scale;
        Frame(0);
        EXPECT_FALSE(hit->registered());
        EXPECT_EQ(ModelsWithLife(0.25).size(), 2u);
        EXPECT_EQ(Count("ball_05") + Count("ball_03"), 10u + 5u);
        CEffect::DestroyAll();
        pieces_.clear();
    }
}

TEST_F(ColumnStatusTest, RowsMendedWithTheirClasses) {
    // 184: a burst, then six blasts of 0.06 p on a ring of 0.8 p.
    Play(184, 10);
    const auto blasts = AliveEffects<efEffect::CSkillHit10>();
    ASSERT_EQ(blasts.size(), 7u);
    for (size_t i = 1; i < blasts.size(); ++i) {
        EXPECT_FLOAT_EQ(blasts[i]->power, 0.6f);
        EXPECT_NEAR(std::hypot(blasts[i]->position.x, blasts[i]->position.z), 8.0f, 1e-4);
    }
    CEffect::DestroyAll();
    pieces_.clear();

    // 255: the hundred smoke puffs start 0.01 s apart.
    Play(255, 2);
    std::vector<double> waits;
    for (const auto& p : pieces_)
        if (p.texture == "smoke_00") waits.push_back(-p.piece->time);
    ASSERT_GE(waits.size(), 100u);
    for (size_t i = 0; i < 100; ++i) EXPECT_NEAR(waits[i], 0.01 * i, 1e-9);
    CEffect::DestroyAll();
    pieces_.clear();
    sound_.plays.clear();

    // 463: the pillars and their bolts wait a second, with two of their sounds.
    Play(463, 2);
    ASSERT_EQ(AliveEffects<efEffect::CZorevSkill7>().size(), 8u);
    for (const auto* pillar : AliveEffects<efEffect::CZorevSkill7>()) EXPECT_EQ(pillar->time, -1.0);
    for (const auto* bolt : AliveEffects<CLightningVolt>()) EXPECT_EQ(bolt->time, -1.0);
    EXPECT_EQ(Played("ef077"), 1u);
    const auto later = Waiting();
    EXPECT_NE(std::find(later.begin(), later.end(), std::pair<std::string, double>{"ef146b", 1.0}),
              later.end());
    EXPECT_NE(std::find(later.begin(), later.end(), std::pair<std::string, double>{"ef930b", 1.0}),
              later.end());
    CEffect::DestroyAll();

    // 612: the outer pillars' pieces wait 0.2 s while their rings start at once.
    Play(612, 0);
    const auto pillars = AliveEffects<efEffect::CZorevSkill7>();
    ASSERT_EQ(pillars.size(), 6u);
    EXPECT_FLOAT_EQ(pillars.back()->scale, 9.0f);
    for (const auto* pillar : pillars) EXPECT_EQ(pillar->time, 0.0);
}

TEST_F(ColumnStatusTest, PillarsRiseHoldAndFall) {
    for (const auto& [u, e] :
         {std::pair{0.025, 0.5f}, std::pair{0.5, 1.0f}, std::pair{0.85, 0.5f}, std::pair{1.0, 0.0f}})
        EXPECT_NEAR(effect_classes::EaseRiseHoldFall(u), e, 1e-6) << u;
    // One update of 0.5 s: twenty emissions (two bolts each), and the pillar ends.
    const Vector3 at{0, 0, 0};
    auto pillar = NewEffect<efEffect::CHoumeizan>(2.0f, &at);
    EXPECT_EQ(AliveEffects<CLightningVolt>().size(), 4u);
    Frame(0);
    Frame(0.5);
    EXPECT_FALSE(pillar->registered());
    EXPECT_EQ(pillar->count, 20);
    EXPECT_EQ(AliveEffects<CLightningVolt>().size(), 4u + 40u);
    CEffect::DestroyAll();
    pieces_.clear();

    // Seen from straight above or below, the bolts of an emission run out the way its
    // sparks fly, in the ground plane.
    for (const float look : {-1.0f, 1.0f}) {
        auto seen = NewEffect<efEffect::CHoumeizan>(2.0f, &at);
        TheEffectView().forward = {0, look, 0};
        Frame(0);
        Frame(0.02);
        std::vector<Vector3> bolts;
        for (const auto* bolt : AliveEffects<CLightningVolt>())
            if (bolt->start.y == at.y) bolts.push_back(bolt->end);
        ASSERT_EQ(bolts.size(), 2u) << look;
        size_t sparks = 0;
        for (const auto& p : pieces_) {
            const auto& motion = p.piece->channels[CBillboard::kPosition];
            if (p.texture != "ball_02" || !motion.is_set()) continue;
            ++sparks;
            const float bx = bolts[0].x, bz = bolts[0].z;
            const float sx = motion.a[0], sz = motion.a[2];
            EXPECT_NEAR(bolts[0].y, 0.0f, 1e-4) << look;
            // Same direction: no cross product, a positive dot product.
            EXPECT_NEAR(bx * sz - bz * sx, 0.0f, 1e-2f * std::hypot(bx, bz) * std::hypot(sx, sz)) << look;
            EXPECT_GT(bx * sx + bz * sz, 0.0f) << look;
        }
        EXPECT_EQ(sparks, 6u) << look;
        CEffect::DestroyAll();
        pieces_.clear();
    }
}

TEST_F(ColumnStatusTest, SwordSkillsOutlineStreakAndEnd) {
    const Vector3 at{0, 0, 0};
    auto sword = NewEffect<efEffect::CSwordSkill>(6.0f, 9.0f, &at, 0.5f, false);
    Frame(0);
    Frame(0.5);
    EXPECT_EQ(ModelsWithLife(0.4).size(), 3u);
    EXPECT_EQ(Count("effect06"), 20u);
    Frame(0.2);
    EXPECT_EQ(ModelsWithLife(0.4).size(), 3u);  // never a fourth outline
    EXPECT_FALSE(sword->registered());
    EXPECT_EQ(Played("ef153"), 0u);
    CEffect::DestroyAll();

    auto blow = NewEffect<efEffect::CRotateBlow>(1.0f, 3.0f, &at, uint8_t{1}, 0.9);
    const double end = RunOut(blow, 2);
    EXPECT_GE(end, 0.6);
    EXPECT_LT(end, 0.6 + 1.0 / 60);
    CEffect::DestroyAll();

    auto tubes = NewEffect<efEffect::CSwordSkill04>(at, 3.0f);
    const double tubes_end = RunOut(tubes, 2);
    EXPECT_EQ(tubes->tubes_made, 6);
    EXPECT_GE(tubes_end, 0.6);
    EXPECT_LT(tubes_end, 0.6 + 1.0 / 60);
}

TEST_F(ColumnStatusTest, StatusCloudsKeepTheirPace) {
    // Blinding: one burst per update however long the step; ten in all.
    auto blind = NewEffect<efEffect::CBatBlind>(Vector3{0, 0, 0}, 3.0f, 0xA0C86432u);
    Frame(0);
    EXPECT_EQ(AliveEffects<efEffect::CSmoke>().size(), 4u);
    Frame(1.0);
    EXPECT_EQ(AliveEffects<efEffect::CSmoke>().size(), 8u);
    EXPECT_EQ(blind->emissions, 2);
    EXPECT_EQ(Count("bubble_00"), 0u);
    for (int i = 0; i < 8; ++i) Frame(0.1);
    EXPECT_FALSE(blind->registered());
    CEffect::DestroyAll();
    pieces_.clear();

    // The downer: six streaks per 0.1 s; the update reaching the sixtieth ends it.
    auto downer = NewEffect<efEffect::CDowner>(Vector3{0, 0, 0}, 3.0f, 2.0f, 0xC8969632u);
    Frame(0);
    Frame(0.1);
    EXPECT_EQ(downer->emissions, 6);
    Frame(2.0);
    EXPECT_FALSE(downer->registered());
    EXPECT_EQ(Count("ball_02"), 60u);
    CEffect::DestroyAll();
    pieces_.clear();

    // Poison: clouds until 0.6 s, bubbles after, by the update's own time.
    auto poison = NewEffect<efEffect::CBatPoison>(Vector3{0, 0, 0}, 1.0f, 0.6f, 0xA0C86496u, 0x78C86496u, 5);
    Frame(0);
    Frame(0.58);
    const size_t clouds = Count("smoke_00");
    EXPECT_EQ(clouds, 3u * 14);
    Frame(0.04);  // spans 0.6 s: this update's emission is a bubble
    EXPECT_EQ(Count("smoke_00"), clouds);
    EXPECT_EQ(Count("bubble_00"), 1u);
    CEffect::DestroyAll();
    pieces_.clear();

    // Sixty bubbles fill the disc, 0.02 s apart.
    effect_classes::SpawnBubbleSmokeBurst({0, 0, 0}, 0xA032C832u, 3, 60);
    ASSERT_EQ(Count("bubble_00"), 60u);
    EXPECT_NEAR(-pieces_[59].piece->time, 1.18, 1e-9);
}

TEST_F(ColumnStatusTest, TheWindSpiralsSoundsPlayOnce) {
    Play(35, 3);
    EXPECT_EQ(Count("wind_00"), 120u);
    for (const char* name : {"ef073", "ef810", "ef098"}) EXPECT_EQ(Played(name), 1u) << name;
}

// ---- pictures ---------------------------------------------------------------------------------

class ColumnDrawTest : public InstalledDrawTest {
protected:
    void SetUp() override {
        InstalledDrawTest::SetUp();
        for (const char* name : {"ball_02", "ball_03", "circle_04", "circle_11", "circle_18", "effect09",
                                 "effect01", "smoke_00", "spark_ball", "hit2"})
            WriteTexture(name, name[0] == 'c');
    }
};

TEST_F(ColumnDrawTest, Explosion) {
    Play(77, 3);
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(0.3), "explosion_77.png", 3, 24));
}

TEST_F(ColumnDrawTest, FireStorm) {
    Play(567, 3.5f);
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(0.3), "fire_storm_567.png", 3, 24));
}

TEST_F(ColumnDrawTest, GodPower) {
    Play(67, 2);
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(1.0), "god_power_67.png", 3, 24));
}

}  // namespace column_status_effects_test
}  // namespace effects_test
