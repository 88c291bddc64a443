// The actors' motion commands: durations, boost, catch-up, arcs and their ends.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/actors/motions.h"
#include "tests/battle/actors_fixture.h"

namespace quenlow::battle_testing {
namespace actor_motions_test {

using Interface::node_ptr;

class ActorMotions : public ActorsTest {
protected:
    // Steps of dt until the node ends; the seconds that took.
    double TimeToEnd(const node_ptr& node, double dt = 1.0 / 120.0, double limit = 10.0) {
        double t = 0.0;
        while (!node->ended() && t < limit) {
            Step(dt);
            t += dt;
        }
        return t;
    }
};

TEST_F(ActorMotions, HorizontalMovesTakeTheirTimeAndBoostOnce) {
    Records({{}});
    auto a = Add(1, 1, {2, 2});
    struct row_t {
        const char* name;
        stratum::cell_t cell;
        double seconds_per_cell;
        double duration;
    };
    for (const row_t& row : std::vector<row_t>{{"three cells", {5, 2}, 0.25, 0.75},
                                               {"one diagonal", {6, 3}, 0.25, 0.25 * std::sqrt(2.0)},
                                               {"no time", {6, 4}, 0.0, 0.0}}) {
        a->motion_time = 0.0;
        node_ptr run = Main(facade->run(1, row.cell, row.seconds_per_cell));
        EXPECT_EQ(a->last_cell.x, row.cell.x) << row.name;  // occupied from the start
        EXPECT_EQ(a->moving_tokens.size(), 1u);
        const double t = TimeToEnd(run, 1.0 / 240.0);
        EXPECT_NEAR(t, row.duration, 1.0 / 240.0 + 1e-9) << row.name;
        EXPECT_FLOAT_EQ(a->ground.x, Interface::cell_world(row.cell).x) << row.name;
        EXPECT_TRUE(a->moving_tokens.back().expired());
    }
    // The boost of a 0.15 s move starts at half of it.
    Run(1.0);
    ASSERT_FALSE(core->boosting());
    node_ptr fly = Main(facade->fly(1, {2, 2}, 0.15));
    Step(0.07);
    EXPECT_FALSE(core->boosting());
    Step(0.01);
    EXPECT_TRUE(core->boosting());
}

TEST_F(ActorMotions, TheNextMoveCatchesUpTheOvershoot) {
    Records({{}});
    auto a = Add(1, 1, {2, 2});
    node_ptr first = Main(facade->fly(1, {3, 2}, 0.1));
    Step(0.125);
    ASSERT_TRUE(first->ended());
    EXPECT_NEAR(a->motion_time, 0.025, 1e-12);
    core->restep = false;
    Main(facade->fly(1, {4, 2}, 1.0));
    // A catch-up of 0.025 s out of 1 s of five world units, and one more pass asked for.
    EXPECT_NEAR(a->ground.x, Interface::cell_world({3, 2}).x + 0.125f, 1e-5);
    EXPECT_EQ(a->motion_time, 0.0);
    EXPECT_TRUE(core->restep);
}

TEST_F(ActorMotions, Move2PuffsSmokeAndFacesItsDirection) {
    Records({{}});
    auto a = Add(1, 1, {2, 2});
    std::vector<float> sizes;
    Interface::smoke_puff() = [&](const Interface::vec3&, float size) { sizes.push_back(size); };
    node_ptr move = Main(facade->move2(1, false, stratum::one_cell_area({4, 2}), 2, 0.125, true));
    EXPECT_EQ(TimeToEnd(move, 1.0 / 64.0), 0.125);
    // One puff per 0.025 s of the seven moving steps (the first at once), none on the last.
    ASSERT_EQ(sizes.size(), 5u);
    EXPECT_NEAR(sizes.front(), 6.0f - 5.0f * std::sqrt(0.125f), 1e-5);
    EXPECT_GT(sizes.front(), sizes.back());
    EXPECT_NEAR(a->direction_angle, 3.14159265f / 2, 1e-6);
    EXPECT_FLOAT_EQ(a->ground.x, Interface::cell_world({4, 2}).x);

    const float facing = a->direction_angle;
    Main(facade->move2(1, false, stratum::one_cell_area({2, 2}), -1, 0.0, false));
    Step(0.01);
    EXPECT_EQ(a->direction_angle, facing);
    Main(facade->move2(1, false, stratum::one_cell_area({2, 2}), 8, 0.0, false));
    Step(0.01);
    EXPECT_TRUE(std::isnan(a->direction_angle));
    Interface::smoke_puff() = nullptr;
}

TEST_F(ActorMotions, ReciproAndStepGoOutAndBack) {
    Records({{}});
    auto a = Add(1, 1, {2, 2});
    const Interface::vec3 home = a->ground;
    // No rest phase: straight from out to back.
    node_ptr recipro =
        Main(facade->recipro(1, stratum::one_cell_area({2, 2}), {4.0f, 2.0f}, 0.125, 0.0, 0.125));
    Step(0.125);
    EXPECT_NEAR(a->ground.x, home.x + 10.0f, 1e-4);
    Step(0.0625);
    EXPECT_NEAR(a->ground.x, home.x + 5.0f, 1e-4);
    EXPECT_EQ(TimeToEnd(recipro, 0.0625), 0.0625);
    EXPECT_FLOAT_EQ(a->ground.x, home.x);

    // A back time that is not a number takes 0.1 s; the hop back is 3/4 of the hop out.
    node_ptr step =
        Main(facade->step(1, stratum::cell_t{2, 2}, 2, 4.0f, 0.1, 0.2, std::nan(""), nullptr, 1.0f, kNaNf));
    auto* s = static_cast<Interface::step_t*>(step.get());
    EXPECT_DOUBLE_EQ(s->back_time, 0.1);
    EXPECT_FLOAT_EQ(s->back_height, 3.0f);
    EXPECT_NEAR(Interface::quadratic_at(s->out_arc, 0.5f), 4.0f, 1e-5);
    EXPECT_NEAR(TimeToEnd(step, 0.01), 0.3, 0.011);
    EXPECT_FLOAT_EQ(a->ground.x, home.x);
    EXPECT_FLOAT_EQ(a->ground.y, 0.0f);

    // The quadratic through (0, 0), (0.5, h), (1, 0) is the arc 4 h p (1 - p).
    const Interface::quadratic_t q = Interface::quadratic_through(0, 0, 0.5f, 2.0f, 1, 0);
    EXPECT_EQ(q[3], 1.0f);
    EXPECT_NEAR(Interface::quadratic_at(q, 0.25f), 4 * 2.0f * 0.25f * 0.75f, 1e-5);
}

TEST_F(ActorMotions, MotionsEndWhenTheirActorGoesAndUnitWaitsIgnorePause) {
    Records({{}});
    auto a = Add(1, 1, {2, 2});
    node_ptr fly = Main(facade->fly(1, {8, 2}, 1.0));
    Step(0.1);
    const float x = a->ground.x;
    facade->implement->erase_actor(1);
    std::weak_ptr<Interface::actor_t> watch = a;
    a.reset();
    Step(0.1);
    EXPECT_TRUE(fly->ended());
    EXPECT_TRUE(watch.expired());
    EXPECT_FLOAT_EQ(facade->implement->find_informer(1)->ground_position()->x, x);

    auto b = Add(2, 1, {2, 2});
    auto token = std::make_shared<int>(0);
    node_ptr wait = Main(facade->unit_wait(2, token));
    EXPECT_TRUE(Interface::is_actor(2)(*wait));
    token.reset();
    Step(0.0, false);
    EXPECT_TRUE(wait->ended());
}

TEST_F(ActorMotions, AnUnsetTargetCoordinateLeavesThatAxis) {
    Records({{}});
    auto a = Add(1, 1, {2, 2});
    const float x = a->ground.x;
    node_ptr fly = Main(facade->fly(1, {stratum::kUnsetCoord, 6}, 0.1));
    TimeToEnd(fly, 0.05);
    EXPECT_FLOAT_EQ(a->ground.x, x);
    EXPECT_FLOAT_EQ(a->ground.z, Interface::cell_world({2, 6}).z);
}

// A figure with a named point "HEAD" above its position and its own origin point
// `origin` off its position; other names give no locater.
class PointFigure : public Interface::figure_t {
public:
    class locater_t : public puppet::locater_t {
    public:
        locater_t(const PointFigure& f, Interface::vec3 shift) : figure(f), shift(shift) {}
        Interface::vec3 position() override { return figure.position + shift; }
        const PointFigure& figure;
        Interface::vec3 shift;
    };
    std::unique_ptr<puppet::locater_t> make_locater(const char* name) override {
        if (!name) return std::make_unique<locater_t>(*this, origin);
        if (std::string(name) == "HEAD") return std::make_unique<locater_t>(*this, Interface::vec3{0, 3, 0});
        return nullptr;
    }
    Interface::vec3 origin{0, 1, 0};
};

// Actors 1 at (2, 2) and 2 at (6, 2) drawn by point figures.
class PointMotions : public ActorMotions {
protected:
    std::pair<std::shared_ptr<Interface::actor_t>, std::shared_ptr<Interface::actor_t>> AddPointFigures() {
        const Interface::figure_maker_t saved = Interface::figure_maker();
        Interface::figure_maker() = [](const Interface::figure_request_t&) {
            return std::make_shared<PointFigure>();
        };
        auto a = Add(1, 1, {2, 2});
        auto partner = Add(2, 1, {6, 2});
        Interface::figure_maker() = saved;
        return {a, partner};
    }
};

TEST_F(PointMotions, DynamicJumpsOntoThePartnersNamedPoint) {
    Records({{}});
    auto [a, partner] = AddPointFigures();
    const Interface::vec3 home = partner->ground;

    struct row_t {
        const char* point;
        int32_t partner;
        Interface::vec3 end;  // ground position at the end
    };
    const Interface::vec3 start = a->ground;
    for (const row_t& row : std::vector<row_t>{
             // The head is 3 above the partner; the actor's own point is 1 above its ground.
             {"HEAD", 2, {home.x, 2.0f, home.z}},
             // No such point: the partner's ground position, less the own point's offset.
             {"TAIL", 2, {home.x, -1.0f, home.z}},
             // No partner: a jump in place.
             {"HEAD", 9, {start.x, -1.0f, start.z}},
         }) {
        a->set_position(start);
        node_ptr jump = Main(facade->dynamic(1, row.partner, row.point, 0.5, 4.0f));
        Step(0.25);
        EXPECT_GT(a->ground.y, std::max(start.y, row.end.y)) << row.point << " arcs up";
        TimeToEnd(jump);
        EXPECT_NEAR(a->ground.x, row.end.x, 1e-4) << row.point;
        EXPECT_NEAR(a->ground.y, row.end.y, 1e-4) << row.point;
        EXPECT_NEAR(a->ground.z, row.end.z, 1e-4) << row.point;
    }

    // The partner moving during the jump moves its end.
    a->set_position(start);
    node_ptr jump = Main(facade->dynamic(1, 2, "HEAD", 0.5, 0.0f));
    Step(0.1);
    partner->set_position(home + Interface::vec3{5, 0, 0});
    TimeToEnd(jump);
    EXPECT_NEAR(a->ground.x, home.x + 5, 1e-4);
}

// The combined attack's jump lands on the partner's own position, less the jumper's
// own point offset, after the given seconds; its turns are separate commands.
TEST_F(PointMotions, TheCombinedAttacksJumpLandsOnThePartner) {
    Records({{}});
    auto [a, partner] = AddPointFigures();
    const float facing = a->direction_angle;
    node_ptr jump = Main(facade->dynamic_combine(1, 1, 2, 6, 2, 7, 0.5, 0));
    ASSERT_TRUE(jump);
    Step(0.25);
    EXPECT_FALSE(jump->ended());
    TimeToEnd(jump);
    EXPECT_NEAR(a->ground.x, partner->ground.x, 1e-4);
    EXPECT_NEAR(a->ground.y, partner->ground.y - 1.0f, 1e-4);
    EXPECT_NEAR(a->ground.z, partner->ground.z, 1e-4);
    EXPECT_EQ(a->direction_angle, facing);
}

// An effect that starts on its user's figure follows the figure's origin point.
TEST_F(PointMotions, AnEffectSourceIsTheOriginPointOfTheUsersFigure) {
    Records({{}});
    auto a = AddPointFigures().first;
    auto plain = Add(3, 1, {4, 2});
    const std::shared_ptr<puppet::locater_t> source = facade->find_actor_locater(1);
    ASSERT_TRUE(source);
    a->set_position(a->ground + Interface::vec3{1, 0, 0});
    const Interface::vec3 at = source->position();
    EXPECT_FLOAT_EQ(at.x, a->figure->position.x);
    EXPECT_FLOAT_EQ(at.y, a->figure->position.y + 1.0f);
    EXPECT_FALSE(facade->find_actor_locater(3));  // a figure without points
    EXPECT_FALSE(facade->find_actor_locater(9));  // no actor
}

}  // namespace actor_motions_test
}  // namespace quenlow::battle_testing
