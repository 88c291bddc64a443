// The morning shot (95), the curse rain (422) and the smoke ball (4) through the
// installed service.
#include "effects/classes/curse_rain.h"

#include <gtest/gtest.h>

#include "effects/basic/smoke_emitters.h"
#include "tests/effects/installed_classes_fixture.h"

namespace curse_rain_test {

class CurseRainTest : public effects_test::InstalledClassesTest {
protected:
    void TearDown() override {
        CEffect::DestroyAll();
        InstalledClassesTest::TearDown();
    }
    static void Play(int32_t id, float power) {
        EffectRequest r;
        r.id = id;
        r.power = power;
        PlayEffect(r);
    }
};

TEST_F(CurseRainTest, AStepOverTwoSecondsMakesEveryDropAndEnds) {
    for (const float power : {2.0f, 0.0f}) {
        pieces_.clear();
        sound_.plays.clear();
        Play(422, power);
        ASSERT_EQ(effects_test::AliveEffects<efEffect::CCurseRain>().size(), 1u);
        Frame(0);
        Frame(2.5);
        EXPECT_TRUE(effects_test::AliveEffects<efEffect::CCurseRain>().empty());
        Frame(0.5);  // the queued sounds, the last at 2.75 s
        EXPECT_EQ(Played("ef940"), 1u);
        EXPECT_GE(Played("ef703"), 1u);  // the queued splashes (one of a name a frame)
        EXPECT_GE(Played("ef807z"), 1u);
        EXPECT_EQ(Count("hit2"), 700u);      // one streak a drop, no more
        EXPECT_EQ(Count("wind_00"), 4200u);  // six ripples a drop
        // The streaks fall from 30 away along the slant and land at once on the disc.
        for (const auto& p : pieces_)
            if (p.texture == "hit2") {
                EXPECT_FLOAT_EQ(p.piece->start.size[0] == 0 ? 0 : 1, power == 0 ? 0 : 1);
                EXPECT_NEAR(p.piece->start.position[1], 30 * 0.9510565f, 1e-3f);
                EXPECT_FALSE(p.piece->depth_test);
            }
        CEffect::DestroyAll();
    }
}

TEST_F(CurseRainTest, ThePanFallsOnLayerZeroAndItsLandingBurstsTwiceOnLayerFive) {
    Play(95, 1);
    ASSERT_EQ(Count("frypan"), 1u);
    const CBillboard& pan = *pieces_[0].piece;
    EXPECT_EQ(pan.layer, 0);
    EXPECT_FLOAT_EQ(pan.start.position[1], 40);
    Frame(0);
    Frame(0.4);
    EXPECT_EQ(Count("circle_11"), 0u);
    Frame(0.3);                         // passes both 0.5 and 0.62 s: both bursts, then the end
    EXPECT_GE(Count("circle_11"), 3u);  // the landing's rings, and those of its ring flashes
    EXPECT_GE(Count("circle_04"), 2u);
    for (const auto& p : pieces_)
        if (p.texture == "circle_11" || p.texture == "circle_04") {
            EXPECT_EQ(p.piece->layer, 5);
        }
    EXPECT_EQ(Played("sb005"), 1u);
    EXPECT_TRUE(effects_test::AliveEffects<efEffect::CMorningShot>().empty());
}

TEST_F(CurseRainTest, TheSmokeBallStartsItsEmitterAndADelayedDiscFacingTheCamera) {
    EffectView::ComputeCamera();  // the camera looking down at the origin
    Play(4, 1);
    EXPECT_EQ(effects_test::AliveEffects<efEffect::CSmokeBall>().size(), 1u);
    EXPECT_EQ(Played("ef072"), 1u);
    std::vector<CBillboard*> disc;
    for (const auto& p : pieces_)
        if (p.texture == "smoke_00") disc.push_back(p.piece.get());
    ASSERT_EQ(disc.size(), 600u);
    EXPECT_DOUBLE_EQ(disc[0]->time, -0.5);
    EXPECT_NEAR(disc[599]->time, -(0.5 + 0.005 * 199), 1e-12);
    // Every puff lies 10 in front of the point, towards the eye: the plane's offset along
    // the view direction is −10 whatever the puff's place in the disc.
    const platform::d3d::Vector3 forward = TheEffectView().forward;
    for (const CBillboard* puff : {disc[0], disc[300], disc[599]}) {
        const float along = puff->start.position[0] * forward.x + puff->start.position[1] * forward.y +
                            puff->start.position[2] * forward.z;
        EXPECT_NEAR(along, -10, 1e-3f);
    }
}

}  // namespace curse_rain_test
