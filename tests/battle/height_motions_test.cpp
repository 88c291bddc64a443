// Height, size, after-image and death motions: their timing, their ends, and what
// they leave on the actor's figure.
#include "battle/actors/height_motions.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "tests/battle/actors_fixture.h"

namespace quenlow::battle_testing {
namespace height_motions_test {

using Interface::node_ptr;

class HeightMotions : public ActorsTest {
protected:
    // Steps of dt until the node ends; how many steps that took.
    int StepsToEnd(const node_ptr& node, double dt, int limit = 2000) {
        int n = 0;
        while (!node->ended() && n < limit) {
            Step(dt);
            ++n;
        }
        return n;
    }
    void Lift(Interface::actor_t& a, float height) {
        Interface::vec3 p = a.ground;
        p.y = height;
        a.set_position(p);
    }
    std::vector<Interface::blur_t::fadeout_t*> AfterImages() {
        std::vector<Interface::blur_t::fadeout_t*> out;
        for (const auto& n : core->nodes)
            if (auto* f = dynamic_cast<Interface::blur_t::fadeout_t*>(n.get())) out.push_back(f);
        return out;
    }
};

TEST_F(HeightMotions, LaunchRisesFromTheFloorToSixtyWhateverTheStartingHeight) {
    Records({{}});
    auto a = Add(1);
    const Interface::vec3 home = a->ground;
    const double dt = 1.0 / 240.0;
    for (float start : {0.0f, 25.0f, -30.0f}) {
        Lift(*a, start);
        node_ptr launch = Main(facade->launch(1));
        Step(dt);
        EXPECT_NEAR(a->ground.y, 60.0 * dt / Interface::launch_t::seconds(), 1e-4) << start;
        const int steps = 1 + StepsToEnd(launch, dt);
        EXPECT_NEAR(steps * dt, 0.1549, dt) << start;
        EXPECT_FLOAT_EQ(a->ground.y, 60.0f) << start;
        EXPECT_EQ(a->ground.x, home.x);
        EXPECT_EQ(a->ground.z, home.z);
    }
}

TEST_F(HeightMotions, TossEndsWhereItsSpanOfTheArcEnds) {
    Records({{}});
    auto a = Add(1);
    struct row_t {
        double span;
        float end;  // in units of the toss height
    };
    for (const row_t& row : std::vector<row_t>{{1.0, 0.0f}, {0.5, 1.0f}, {2.0, -8.0f}}) {
        Lift(*a, 0.0f);
        node_ptr toss = Main(facade->toss(1, 10.0f, 3.0f, 0.4, row.span, 5.0f));
        Step(0.1);
        EXPECT_GT(a->ground.y, 0.0f) << row.span;  // on its way up
        EXPECT_EQ(StepsToEnd(toss, 0.1), 3) << row.span;
        EXPECT_NEAR(a->ground.y, 10.0f * row.end, 1e-3) << row.span;
    }
}

TEST_F(HeightMotions, FallsStepAHundredAndTwentyTimesASecondAndLandExactly) {
    Records({{}});
    auto a = Add(1);
    // From 10 the summed velocity g/120 * n(n+1)/2 reaches 10 after 16 sub-steps at
    // rate 1; at rate 2 each sub-step adds twice the velocity: 11 sub-steps.
    for (const auto& [rate, steps] : std::vector<std::pair<double, int>>{{1.0, 16}, {2.0, 11}}) {
        Lift(*a, 10.0f);
        node_ptr fall = Main(facade->subside(1, rate));
        EXPECT_EQ(StepsToEnd(fall, 1.0 / 120.0), steps) << rate;
        EXPECT_EQ(a->ground.y, 0.0f) << rate;
    }
    // Half a sub-step's time moves nothing; the second half makes one sub-step.
    Lift(*a, 10.0f);
    node_ptr fall = Main(facade->subside(1, 1.0));
    Step(1.0 / 240.0);
    EXPECT_EQ(a->ground.y, 10.0f);
    Step(1.0 / 240.0);
    EXPECT_NEAR(a->ground.y, 10.0 - Interface::fall_t::kGravity / 120.0, 1e-5);
    StepsToEnd(fall, 1.0 / 120.0);
    // A rate of 0 is raised to the double epsilon: the fall goes on, barely.
    Lift(*a, 10.0f);
    node_ptr stuck = Main(facade->subside(1, 0.0));
    Run(1.0);
    EXPECT_FALSE(stuck->ended());
    EXPECT_GT(a->ground.y, 9.99f);
}

TEST_F(HeightMotions, DropUnclipsAndStopsThePullOnceAtTheFloorThenRestsInThePit) {
    Records({With([](ActorRecordSpec& s) { s.pull = 4.0f; })});
    auto a = Add(1);
    Lift(*a, 1.0f);
    Interface::figure_t& figure = *a->figure;
    const float clip = figure.floor_clip;
    ASSERT_FALSE(std::isnan(clip));
    ASSERT_EQ(figure.effective_pull(), 4.0f);
    node_ptr node = Main(facade->drop(1, 1.0));
    auto& drop = dynamic_cast<Interface::drop_t&>(*node);
    const double dt = 1.0 / 120.0;
    while (a->ground.y > 0.0f && !node->ended()) {
        EXPECT_EQ(figure.floor_clip, clip);
        EXPECT_FALSE(drop.pit_request);
        Step(dt);
    }
    ASSERT_TRUE(drop.pit_request);
    EXPECT_TRUE(std::isnan(figure.floor_clip));
    EXPECT_EQ(figure.effective_pull(), 0.0f);
    std::shared_ptr<float> first = drop.pit_request;
    Step(dt);
    EXPECT_EQ(drop.pit_request, first);  // asked for once
    first.reset();
    StepsToEnd(node, dt);
    EXPECT_EQ(a->ground.y, Interface::drop_t::kPitFloor);
    // The pull comes back with the end, the clipping does not.
    EXPECT_EQ(figure.effective_pull(), 4.0f);
    EXPECT_TRUE(std::isnan(figure.floor_clip));
}

TEST_F(HeightMotions, HiscaleGrowsWithTheRootOfTheHeightWhileItsTokenLives) {
    Records({{}});
    auto a = Add(1);
    struct row_t {
        float reference, target, height, scale;
    };
    for (const row_t& row : std::vector<row_t>{{25, 2, 25, 2},
                                               {25, 2, 0, 1},
                                               {25, 2, 6.25f, 1.5f},
                                               {25, 3, 100, 5},
                                               {25, 2, -10, 1},  // below the floor: normal size
                                               {25, 1, 25, 1},
                                               {0, 2, 7, 2},
                                               {-4, 2, 7, 2}}) {
        auto token = std::make_shared<int>(0);
        Lift(*a, row.height);
        node_ptr node = Main(facade->hiscale(1, token, row.reference, row.target));
        Step(1.0 / 60.0);
        EXPECT_FLOAT_EQ(a->base_scale, row.scale) << row.reference << " " << row.target << " " << row.height;
        EXPECT_FLOAT_EQ(a->figure->vertical, row.scale);
        Step(1.0 / 60.0, false);
        token.reset();
        EXPECT_FALSE(node->ended());  // noticed on a running step
        Step(1.0 / 60.0);
        EXPECT_TRUE(node->ended());
        EXPECT_EQ(a->base_scale, 1.0f);
        EXPECT_EQ(a->figure->vertical, 1.0f);
    }
}

TEST_F(HeightMotions, BlurLeavesFadingBlueImagesEveryQuarterTickWhileItsTokenLives) {
    Records({{}});
    auto a = Add(1);
    auto token = std::make_shared<int>(0);
    node_ptr blur = Main(facade->blur(1, token));
    Step(0.0125, false);
    EXPECT_TRUE(AfterImages().empty());
    Step(0.0125);  // the first running step
    ASSERT_EQ(AfterImages().size(), 1u);
    Interface::blur_t::fadeout_t* first = AfterImages()[0];
    EXPECT_EQ(first->image->position.x, a->figure->position.x);
    EXPECT_DOUBLE_EQ(a->figure->alpha(), 1.0);  // the actor keeps its look
    Step(0.0125);
    EXPECT_EQ(AfterImages().size(), 2u);
    Step(0.0125);
    EXPECT_EQ(AfterImages().size(), 2u);
    Step(0.0125);
    EXPECT_EQ(AfterImages().size(), 3u);
    // The first image joined the pass that made it: after n steps it is n steps old.
    // It fades from 0.75 and darkens from 128 toward blue over 0.3 s.
    for (int n = 4; n <= 12; ++n) {
        const double p = n * 0.0125 / 0.3;
        EXPECT_NEAR(first->image->alpha(), 0.75 - 0.75 * p, 1e-9) << n;
        const float v = std::floor(static_cast<float>(128.0 - 80.0 * p + 1e-9)) / 255.0f;
        EXPECT_FLOAT_EQ(FigureColour(*first->image)[0], v) << n;
        EXPECT_FLOAT_EQ(FigureColour(*first->image)[1], v) << n;
        EXPECT_EQ(FigureColour(*first->image)[2], 1.0f);
        Step(0.0125);
    }
    // Released: the blur notices when its timer runs out, at most 0.025 s late; its
    // images fade on.
    token.reset();
    Step(0.0125);
    Step(0.0125);
    EXPECT_TRUE(blur->ended());
    const size_t left = AfterImages().size();
    EXPECT_GT(left, 0u);
    Run(0.3, 0.0125);
    EXPECT_TRUE(AfterImages().empty());
}

TEST_F(HeightMotions, BlurAndHiscaleEndWithTheirActor) {
    Records({{}});
    Add(1);
    auto token = std::make_shared<int>(0);
    node_ptr blur = Main(facade->blur(1, token));
    node_ptr hiscale = Sub(facade->hiscale(1, token, 25.0f, 2.0f));
    Step(0.0125);
    facade->implement->erase_actor(1);
    Step(0.0125);
    Step(0.0125);
    EXPECT_TRUE(blur->ended());
    EXPECT_TRUE(hiscale->ended());
}

TEST_F(HeightMotions, DeadFadesOutThenErasesTheActor) {
    Records({{}});
    auto a = Add(1);
    std::shared_ptr<Interface::figure_t> figure = a->figure;
    std::vector<std::string> ran;
    node_ptr dead = Main(facade->dead(1, false));
    dead->push(Note(ran, "after"));
    a.reset();
    Run(0.25, 0.0125);
    EXPECT_NEAR(figure->alpha(), 0.5, 1e-9);
    EXPECT_TRUE(facade->implement->find_actor(1));
    Run(0.25, 0.0125);
    EXPECT_TRUE(dead->ended());
    EXPECT_FALSE(facade->implement->find_actor(1));
    EXPECT_TRUE(facade->implement->find_informer(1));  // the residuum answers
    EXPECT_EQ(ran, std::vector<std::string>{"after"});
    EXPECT_LE(figure->alpha(), 0.0);
    EXPECT_EQ(core->deferred.size(), 1u);  // the fade is let go at the core's next step
}

TEST_F(HeightMotions, InstantDeadHidesAtOnceAndErasesOnTheNextRunningStep) {
    Records({{}});
    auto a = Add(1);
    std::shared_ptr<Interface::figure_t> figure = a->figure;
    node_ptr dead = Main(facade->dead(1, true));
    a.reset();
    EXPECT_LE(figure->alpha(), DBL_MIN);
    EXPECT_GT(figure->alpha(), 0.0);
    Step(1.0 / 60.0, false);
    EXPECT_TRUE(facade->implement->find_actor(1));
    Step(1.0 / 60.0);
    EXPECT_TRUE(dead->ended());
    EXPECT_FALSE(facade->implement->find_actor(1));
    // Without an actor it ends at once, and so does every motion.
    EXPECT_TRUE(Main(facade->dead(1, false))->ended());
    EXPECT_TRUE(Main(facade->launch(1))->ended());
}

}  // namespace height_motions_test
}  // namespace quenlow::battle_testing
