// The command nodes of the presentation facade, its waits, barriers and watchers,
// over a hand-stepped scene core.
#include <gtest/gtest.h>

#include "battle/actors/commands.h"
#include "battle/system/battle_options.h"
#include "engine/has_3d.h"
#include "tests/battle/actors_fixture.h"

namespace quenlow::battle_testing {
namespace presentation_commands_test {

using Interface::node_ptr;

class PresentationCommands : public ActorsTest {};

TEST_F(PresentationCommands, MomentChainsRunInsideThePushAndActorCommandsWithoutActorsEndAtOnce) {
    std::vector<std::string> out;
    // Three callbacks chained on an ended node run at once, in order.
    node_ptr done = Main(Note(out, "first"));
    ASSERT_TRUE(done->ended());
    node_ptr tail = done->push(Note(out, "a"));
    tail = tail->push(Note(out, "b"));
    tail->push(Note(out, "c"));
    EXPECT_EQ(out, (std::vector<std::string>{"first", "a", "b", "c"}));

    // Actor commands for unit 0 and for a unit without an actor end at once; the
    // motion behind them starts at once and ends at once too.
    out.clear();
    for (int32_t unit : {0, 42}) {
        node_ptr n = Main(facade->keep_with_actor(unit, std::make_shared<int>(1)));
        EXPECT_TRUE(n->ended());
        node_ptr motion = n->push(facade->fly(unit, {1, 1}, 1.0));
        EXPECT_TRUE(motion->ended()) << unit;
        motion->push(Note(out, "after"));
    }
    EXPECT_EQ(out.size(), 2u);
    EXPECT_TRUE(facade->get_main_container()->detail->empty());
}

TEST_F(PresentationCommands, CallbackBehindAWaitRunsInTheSubStepTheWaitEnds) {
    std::vector<std::string> out;
    Main(facade->wait_time(0.1))->push(Note(out, "main"));
    Sub(facade->wait_time(0.1))->push(Note(out, "sub"));
    // An ordinary per-frame node sorts after both driver chains.
    struct plain_t : advancer::node_t {
        std::vector<std::string>* out;
        void advance(const inputter::state_t&) override {
            if (!out->empty() && out->back() != "plain") out->push_back("plain");
        }
    };
    auto plain = std::make_shared<plain_t>();
    plain->out = &out;
    core->advancers.add(plain);
    Step(0.05);
    EXPECT_TRUE(out.empty());
    Step(0.05);
    EXPECT_EQ(out, (std::vector<std::string>{"main", "sub", "plain"}));
}

TEST_F(PresentationCommands, WaitsEndOnTheirRunningSubSteps) {
    struct step_t {
        double dt;
        bool running, top;
    };
    struct row_t {
        const char* name;
        std::function<node_ptr()> make;
        std::vector<step_t> steps;
        size_t ends_after;  // steps until the wait ends; 0: ended inside the push
    };
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> gone;
    const std::vector<row_t> rows = {
        {"time counts running steps only",
         [&] { return facade->wait_time(1.0); },
         {{0.5, true, true}, {5.0, false, true}, {0.4, true, true}, {0.1, true, false}},
         4},
        {"time 0 ends in the next pass",
         [&] { return facade->wait_time(0.0); },
         {{0.0, false, true}, {0.01, true, true}},
         2},
        {"watch of an empty reference",
         [&] { return facade->make_wait_watch(gone); },
         {{0.0, false, true}, {0.01, true, true}},
         2},
        {"scenario wait needs the foremost step",
         [&] { return facade->make_wait_adv(); },
         {{0.01, true, false}, {0.01, true, true}},
         2},
    };
    for (const auto& row : rows) {
        node_ptr wait = Main(row.make());
        EXPECT_FALSE(wait->ended()) << row.name;
        size_t n = 0;
        for (const auto& s : row.steps) {
            if (wait->ended()) break;
            Step(s.dt, s.running, s.top);
            ++n;
        }
        EXPECT_TRUE(wait->ended()) << row.name;
        EXPECT_EQ(n, row.ends_after) << row.name;
    }

    // The scenario wait holds while a request is queued.
    node_ptr adv_wait = Main(facade->make_wait_adv());
    Main(facade->push_order(counted_string_t::from_cstr("scene"), nullptr, nullptr));
    ASSERT_EQ(adv->entries.size(), 1u);
    Step(0.01);
    EXPECT_FALSE(adv_wait->ended());
    adv->entries.clear();
    Step(0.01);
    EXPECT_TRUE(adv_wait->ended());
}

TEST_F(PresentationCommands, BarriersWaitForTheirUnitsChainsAndForOddWaits) {
    Records({{}});
    Add(1);
    Add(2, 1, {5, 5});
    // The joins watch for their nodes to go: the test keeps no reference to them.
    Main(facade->fly(1, {3, 3}, 0.2));
    Main(facade->fly(2, {6, 5}, 0.5));
    std::vector<std::string> out;
    facade->push_after_actor(1)->push(Note(out, "after A"));
    facade->push_after_actors({1, 2})->push(Note(out, "after A and B"));
    Run(0.25);
    EXPECT_EQ(out, (std::vector<std::string>{"after A"}));
    Run(0.3);
    EXPECT_EQ(out, (std::vector<std::string>{"after A", "after A and B"}));

    // An odd wait anywhere in the container holds every unit's barrier.
    auto token = std::make_shared<int>(0);
    Main(facade->wait_watch_odd(token));
    facade->push_after_actor(7)->push(Note(out, "after odd"));
    Run(0.1);
    EXPECT_EQ(out.size(), 2u);
    token.reset();
    Run(0.1);
    EXPECT_EQ(out.back(), "after odd");

    // Ended nodes never match; a barrier with nothing to wait for ends on the next drive.
    node_ptr ended = Main(facade->fly(1, {3, 3}, 0.0));
    Step(0.01);
    ASSERT_TRUE(ended->ended());
    EXPECT_FALSE(Interface::is_actor(1)(*ended));
    node_ptr empty = facade->push_after_actor(1);
    EXPECT_FALSE(empty->ended());
    Step(0.01);
    EXPECT_TRUE(empty->ended());
}

TEST_F(PresentationCommands, DriveWatcherCallsOnceWhenTheMainContainerIsIdle) {
    int calls = 0;
    Main(facade->wait_time(0.1));
    ASSERT_FALSE(core->alive());
    facade->wait_drive([&] { ++calls; });
    Run(0.05);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(core->alive()) << "a waiting watcher keeps the scene alive";
    Run(0.1);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(core->alive());
    Main(facade->wait_time(0.1));
    Run(0.5);
    EXPECT_EQ(calls, 1);
}

// A sustained command drawn in the 3D scene joins the layer's rendered list while it runs.
class RenderedWait : public Interface::wait_time_t, public core::rendered_t {
public:
    using wait_time_t::wait_time_t;
    void render() override {}
};

TEST_F(PresentationCommands, RenderedCommandsJoinTheSceneWhileTheyRun) {
    auto wait = Interface::make_command<RenderedWait>(facade->owner, 0.1);
    EXPECT_FALSE(layer3d->layer().holds_rendered(wait.get()));
    Main(wait);
    EXPECT_TRUE(layer3d->layer().holds_rendered(wait.get()));
    Run(0.2);
    ASSERT_TRUE(wait->ended());
    EXPECT_FALSE(layer3d->layer().holds_rendered(wait.get()));
}

TEST_F(PresentationCommands, ReleasePointsAndCrossChainWait) {
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    node_ptr first = Main(facade->wait_time(0.1));
    first->push(facade->discard(std::move(held)));
    node_ptr cross = facade->wait_adv_sequence(first);
    std::vector<std::string> out;
    cross->push(Note(out, "sub goes on"));
    Step(0.05);
    EXPECT_FALSE(watch.expired());
    Step(0.05);
    EXPECT_TRUE(watch.expired());
    Step(0.01);
    EXPECT_EQ(out, (std::vector<std::string>{"sub goes on"}));
}

TEST_F(PresentationCommands, FastForwardBlockersFollowTheSkipOption) {
    for (int32_t skip : {0, 1}) {
        battle::BtlSkipEnable = skip;
        core->state->ff_blockers.clear();
        auto blocker = std::make_shared<int>(0);
        Main(facade->push_core_weak(blocker));
        EXPECT_EQ(core->state->ff_blockers.size(), skip ? 0u : 1u);
    }
    battle::BtlSkipEnable = 0;
}

TEST_F(PresentationCommands, CommandsRunAfterTheBattleDoNothing) {
    Records({{}});
    Add(1);
    node_ptr gate = facade->wait_time(1.0);
    auto container = facade->get_main_container();
    container->push(gate);
    gate->push(facade->log(1, counted_string_t::from_cstr("late")));
    gate->push(facade->keep_with_actor(1, std::make_shared<int>(0)))->push(facade->fly(1, {4, 4}, 0.5));
    std::weak_ptr<Interface::implement_t> implement = facade->owner;
    facade.reset();
    ASSERT_TRUE(implement.expired());
    // The chain outlives the battle here; ending its gate starts commands that find
    // no implement object and end without touching anything.
    gate->finish();
    EXPECT_TRUE(container->detail->empty());
}

}  // namespace
}  // namespace quenlow::battle_testing
