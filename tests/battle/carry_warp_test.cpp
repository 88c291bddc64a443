// Carrying and warping actors: a carried figure is lifted beside its carrier, held
// there by the side it came from and lowered back onto its own place; a warp hops the
// actor out to its destination and back, leaving a shrinking copy each time.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/actors/hug.h"
#include "battle/actors/warp.h"
#include "battle/base/logic_records.h"
#include "tests/battle/actors_fixture.h"

namespace quenlow::battle_testing {
namespace carry_warp_test {

constexpr float kPi = 3.14159265f;

using Carry = ActorsTest;

std::shared_ptr<Interface::actor_t::hug_t> HugOf(const Interface::actor_t& a) {
    return a.hug.lock();
}

TEST_F(Carry, TheCarriedFigureIsHeldOnTheSideItCameFrom) {
    struct Case {
        const char* what;
        stratum::cell_t carried;
        Interface::vec3 offset;  // from the carrier's ground position
        float facing;
    };
    for (const Case& c : std::vector<Case>{
             {"east", {5, 5}, {1.5f, 1.025f, 0.75f}, 1.5f * kPi},
             {"north", {4, 4}, {0.0f, 0.05f, 2.25f}, kPi},
             {"south", {4, 6}, {0.0f, 2.0f, -2.25f}, 0.0f},
         }) {
        TearDown();
        SetUp();
        Records({{}});
        auto carrier = Add(1, 1, {4, 5});
        auto carried = Add(2, 1, c.carried);
        // Carried at once: the first drawn frame already finds it held.
        Main(facade->hug_actor(2, 1));
        auto hug = HugOf(*carried);
        ASSERT_TRUE(hug) << c.what;
        hug->draw({});
        const Interface::vec3 p = carried->figure->position;
        EXPECT_NEAR(p.x, carrier->ground.x + c.offset.x, 1e-4) << c.what;
        EXPECT_NEAR(p.y, carrier->ground.y + c.offset.y, 1e-4) << c.what;
        EXPECT_NEAR(p.z, carrier->ground.z + c.offset.z, 1e-4) << c.what;
        EXPECT_NEAR(carried->figure->facing, c.facing, 1e-4) << c.what;
        EXPECT_EQ(carried->figure->camera_pull, 0.0f) << c.what;
        EXPECT_TRUE(carried->is_carried());
        EXPECT_EQ(FigurePassive(*carried->figure), "NONE") << c.what;
        // The radar shows it where it is held.
        EXPECT_NEAR(carried->radar_position().second.z, p.z, 1e-4) << c.what;
    }
}

TEST_F(Carry, ALiftThenALoweringOntoTheActorsOwnPlace) {
    Records({{}});
    auto carrier = Add(1, 1, {4, 5});
    auto other = Add(3, 1, {4, 4});
    auto carried = Add(2, 1, {5, 5}, 2);
    Main(facade->begin_hug(2, 1, false));
    auto hug = HugOf(*carried);
    ASSERT_TRUE(hug);
    // The same carrier again keeps the carry.
    Main(facade->begin_hug(2, 1, false));
    EXPECT_EQ(HugOf(*carried), hug);

    Step(0.15);
    hug->draw({});  // halfway up the arc: 3 units above the straight line
    const float mid_line = (0.0f + 1.025f) * 0.5f;
    EXPECT_NEAR(carried->figure->position.y, mid_line + 3.0f, 1e-3);

    // Its own moves are recorded, not drawn; they change the side it is held on.
    const Interface::vec3 east_ground = carried->ground;
    carried->set_position({carrier->ground.x, 0.0f, carrier->ground.z + 5.0f});
    Step(0.2);
    hug->draw({});
    EXPECT_EQ(hug->state, Interface::actor_t::hug_t::kHeld);
    EXPECT_NEAR(carried->figure->position.x, carrier->ground.x, 1e-4);
    EXPECT_NEAR(carried->figure->position.y, 0.05f, 1e-4);
    carried->set_position(east_ground);

    // A lowering starts from where the figure is; a second end changes nothing.
    const Interface::vec3 from = carried->figure->position;
    Main(facade->end_hug(2));
    EXPECT_EQ(hug->state, Interface::actor_t::hug_t::kLowering);
    EXPECT_NE(FigurePassive(*carried->figure), "NONE");  // idle again while lowered
    Step(0.1);
    Main(facade->end_hug(2));
    EXPECT_FLOAT_EQ(hug->start.x, from.x);
    EXPECT_NEAR(hug->time, 0.1, 1e-9);
    Step(0.25);
    hug->draw({});
    EXPECT_EQ(hug->state, Interface::actor_t::hug_t::kEnded);
    Step(1.0 / 60.0);  // put back and removed in the next running frame
    EXPECT_EQ(hug->owner, nullptr);
    hug.reset();
    EXPECT_FALSE(HugOf(*carried));
    EXPECT_FALSE(carried->is_carried());
    EXPECT_FLOAT_EQ(carried->figure->position.x, carried->drawn_position.x);
    EXPECT_FLOAT_EQ(carried->figure->position.z, carried->drawn_position.z);
    EXPECT_FLOAT_EQ(carried->figure->facing, carried->direction_angle);
    EXPECT_FALSE(carried->radar_position().first);

    // Another carrier ends a carry at once and starts a new lift.
    Main(facade->begin_hug(2, 1, false));
    auto first = HugOf(*carried);
    Main(facade->begin_hug(2, 3, false));
    auto second = HugOf(*carried);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(first->state, Interface::actor_t::hug_t::kEnded);
    EXPECT_EQ(second->carrier_raw, other.get());
    EXPECT_EQ(second->state, Interface::actor_t::hug_t::kLifting);
    Main(facade->begin_hug(2, 9, false));  // no carrier actor: nothing
    EXPECT_EQ(HugOf(*carried), second);
}

TEST_F(Carry, ACarriedActorThatGoesLetsGoOfItsCarry) {
    Records({{}});
    auto carrier = Add(1, 1, {4, 5});
    auto carried = Add(2, 1, {5, 5});
    Main(facade->hug_actor(2, 1));
    auto hug = HugOf(*carried);
    ASSERT_TRUE(hug);
    hug->draw({});
    ASSERT_EQ(hug->state, Interface::actor_t::hug_t::kHeld);
    ASSERT_TRUE(hug->idle_hold);
    carried.reset();
    Main(facade->erase_actor(2));
    EXPECT_FALSE(facade->implement->find_actor(2));
    EXPECT_EQ(hug->state, Interface::actor_t::hug_t::kLowering);
    EXPECT_FALSE(hug->idle_hold);
}

// ---- warps ----

class Warp : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        Interface::hop_sound() = [this](const char* name, float volume) {
            sounds.push_back(std::string(name) + " " + std::to_string(volume));
        };
    }
    void TearDown() override {
        Interface::hop_sound() = nullptr;
        ActorsTest::TearDown();
    }
    std::shared_ptr<Interface::warp_t> MakeWarp(int32_t unit, int32_t to_dir = 2) {
        using spot_t = battle::logic::warping_t::spot_t;
        auto source = std::make_shared<battle::logic::warping_t>(spot_t{2, 3, 0}, spot_t{6, 3, to_dir},
                                                                 std::weak_ptr<battle::unit::unit_t>{},
                                                                 std::weak_ptr<battle::unit::unit_t>{});
        return Interface::make_warp_record(unit, source);
    }
    std::vector<std::string> sounds;
};

TEST_F(Warp, AHopOutAndBackLeavesShrinkingCopiesAndGrowsTheActorIn) {
    Records({With([](auto& s) { s.pull = 0.25f; })});
    auto a = Add(1, 1, {2, 3}, 0);
    auto other = Add(2, 1, {3, 3});
    const Interface::vec3 home = a->ground;
    std::vector<std::shared_ptr<Interface::figure_t>> copies;
    auto saved = Interface::figure_maker();
    Interface::figure_maker() = [&copies](const Interface::figure_request_t&) {
        copies.push_back(std::make_shared<Interface::figure_t>());
        return copies.back();
    };
    auto warp = MakeWarp(1, 4);
    auto executor = warp_executor(*warp, *a);
    ASSERT_TRUE(executor);
    // At the destination, turned, grown from nothing, pulled 0.5 above its record.
    EXPECT_FLOAT_EQ(a->ground.x, Interface::cell_world({6, 3}).x);
    EXPECT_FLOAT_EQ(a->direction_angle, kPi);
    EXPECT_FLOAT_EQ(a->figure->camera_pull, 0.75f);
    EXPECT_FLOAT_EQ(a->figure->horizontal, 0.0f);
    EXPECT_EQ(sounds, (std::vector<std::string>{"sb036 1.000000"}));
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_FLOAT_EQ(copies[0]->position.x, home.x);
    EXPECT_FALSE(a->hidden_by_requests());

    Step(0.15);
    EXPECT_NEAR(a->figure->horizontal, 0.75f, 1e-4);
    // A step of the same unit shares the running executor; another unit gets none.
    EXPECT_EQ(warp_executor(*warp, *a), executor);
    EXPECT_FALSE(warp_executor(*warp, *other));

    // Back within the grow: the new copy shrinks from the size the grow had reached.
    executor.reset();
    Interface::figure_maker() = saved;
    EXPECT_FALSE(warp->executor.lock());
    EXPECT_EQ(sounds.size(), 2u);
    EXPECT_FLOAT_EQ(a->ground.x, home.x);
    EXPECT_FLOAT_EQ(a->direction_angle, 0.0f);
    EXPECT_FLOAT_EQ(a->figure->camera_pull, 0.25f);  // the record's own pull again
    ASSERT_EQ(copies.size(), 2u);
    Step(0.0);
    EXPECT_NEAR(copies[1]->horizontal, 0.75f, 1e-4);
    EXPECT_FLOAT_EQ(a->figure->horizontal, 0.0f);
    Run(0.5);
    EXPECT_FLOAT_EQ(a->figure->horizontal, 1.0f);
    EXPECT_TRUE(facade->get_sub_container()->detail->empty());
}

TEST_F(Warp, WarpExecuteHopsOutAtOnceAndBackOnceTheTokenIsGone) {
    Records({{}});
    auto a = Add(1, 1, {2, 3}, 0);
    const float home = a->ground.x;
    Main(facade->warp_execute(1, nullptr, std::make_shared<int>(0)));  // no warp: nothing
    EXPECT_TRUE(sounds.empty());
    auto warp = MakeWarp(1);
    std::weak_ptr<int> gone = std::make_shared<int>(0);
    Main(facade->warp_execute(1, warp, gone.lock()));
    EXPECT_FLOAT_EQ(a->ground.x, Interface::cell_world({6, 3}).x);
    Step(1.0 / 60.0);
    EXPECT_FLOAT_EQ(a->ground.x, home);
    EXPECT_EQ(sounds.size(), 2u);
}

TEST_F(Warp, AStepWithTheWarpHopsOnItsFirstStepAndBackWhenItEnds) {
    Records({{}});
    auto a = Add(1, 1, {2, 3}, 0);
    auto warp = MakeWarp(1);
    auto step = Main(
        facade->step(1, stratum::both_edge_t{{2, 3}, {3, 4}}, 2, 0.0f, 0.1, 0.2, 0.1, warp, 1.0f, kNaNf));
    Step(1.0 / 60.0);
    EXPECT_TRUE(warp->executor.lock());
    EXPECT_EQ(sounds.size(), 1u);
    Run(1.0);
    EXPECT_TRUE(step->ended());
    EXPECT_FALSE(warp->executor.lock());
    EXPECT_EQ(sounds.size(), 2u);
    EXPECT_FLOAT_EQ(a->ground.x, Interface::cell_world({2, 3}).x);
}

TEST_F(Warp, AHiddenActorWarpsUnseen) {
    Records({{}});
    auto a = Add(1, 1, {2, 3}, 0);
    auto hider = std::make_shared<int>(0);
    Main(facade->hide_actor(1, hider, true, true, 0));
    ASSERT_TRUE(a->hidden_by_requests());
    auto warp = MakeWarp(1);
    auto executor = warp_executor(*warp, *a);
    ASSERT_TRUE(executor);
    EXPECT_TRUE(a->hidden_by_requests());
    // Its departure copy is held invisible.
    auto alpha = std::static_pointer_cast<double>(executor->visibility);
    EXPECT_DOUBLE_EQ(*alpha, 0.0);
    executor.reset();
}

TEST_F(Warp, AShownActorIsKeptShownWhileTheExecutorLives) {
    Records({{}});
    auto a = Add(1, 1, {2, 3}, 0);
    auto warp = MakeWarp(1);
    warp->executor_flag = false;  // no way back
    auto executor = warp_executor(*warp, *a);
    ASSERT_TRUE(executor);
    auto hider = std::make_shared<int>(0);
    Main(facade->hide_actor(1, hider, true, true, 0));  // yields to the warp's request
    EXPECT_FALSE(a->hidden_by_requests());
    const float there = a->ground.x;
    executor.reset();
    EXPECT_TRUE(a->hidden_by_requests());
    EXPECT_FLOAT_EQ(a->ground.x, there);  // no return hop
}

}  // namespace carry_warp_test
}  // namespace quenlow::battle_testing
