// The emission pass: where toppable orders attach, the focuses, the pass's end and
// the action timelines, over the engine's driver on a virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "battle/act/emission.h"
#include "battle/act/timeline.h"
#include "battle/base/act_records.h"
#include "tests/battle/act_fixture.h"

namespace quenlow {
namespace act_emission_test {

using battle::act::emit_context_t;
using battle::act::order_list_t;
using battle_testing::FakeFacade;
using Strings = std::vector<std::string>;

// An order that shows a command of its units and then runs for a while; it
// remembers the addressing its own part saw.
struct probe_t : battle::act::toppable_t {
    std::string name;
    double duration = 1.0;
    bool returns_point = false;
    int32_t seen_subject = -1;
    std::vector<int32_t> seen_targets;
};

std::shared_ptr<probe_t> Probe(std::string name, int32_t subject, std::vector<int32_t> targets, bool follows,
                               bool waits, int32_t scope = 0) {
    auto p = std::make_shared<probe_t>();
    p->name = std::move(name);
    p->subject = subject;
    p->targets = std::move(targets);
    p->follows_last = follows;
    p->waits_for_units = waits;
    p->barrier_scope = scope;
    return p;
}

class EmissionTest : public ::testing::Test {
protected:
    void SetUp() override {
        battle::act::set_toppable_emitter<probe_t>(
            [](probe_t& p, const Interface::interface_t& facade, Interface::node_ptr point) {
                p.seen_subject = p.subject;
                p.seen_targets = p.targets;
                std::vector<int32_t> units = p.targets;
                if (p.subject != 0) units.push_back(p.subject);
                const auto& fake = static_cast<const FakeFacade&>(facade);
                auto tail = point->push(fake.cmd(p.name, units))->push(fake.wait("", p.duration, units));
                return p.returns_point ? point : tail;
            });
    }
    // A command of the unit that runs `seconds` in the main or the sub container.
    void Busy(int32_t unit, double seconds, bool in_main) {
        (in_main ? facade.main : facade.sub)
            ->push(facade.wait("busy " + std::to_string(unit), seconds, {unit}));
    }
    void Emit(const order_list_t& orders) {
        battle::act::emit_orders(facade, orders);
        facade.RunAll();
    }

    FakeFacade facade;
};

// Where an order's commands start, by its addressing, with unit 1 busy for 2 s in
// the main container and unit 2 busy for 3 s in the sub container.
TEST_F(EmissionTest, AnOrderStartsWhereItsAddressingSays) {
    struct Case {
        const char* what;
        int32_t subject;
        std::vector<int32_t> targets;
        bool waits;
        int32_t scope;
        double starts;
    };
    const Case cases[] = {
        {"no units, waiting: a new sub chain at once", 0, {}, true, 0, 0},
        {"no units, not waiting: behind all of main", 0, {}, false, 0, 2},
        {"subject, not waiting: behind its main commands", 1, {}, false, 0, 2},
        {"subject, not waiting, busy only in sub", 2, {}, false, 0, 0},
        {"subject, waiting, sub scope", 2, {}, true, 0, 3},
        {"subject, waiting, scope 1 as 0", 2, {}, true, 1, 3},
        {"subject, waiting, main scope", 1, {}, true, 2, 2},
        {"subject busy only in main, waiting, sub scope", 1, {}, true, 0, 0},
        {"targets, waiting, sub scope", 0, {5, 2}, true, 0, 3},
        {"targets, not waiting", 0, {5, 1}, false, 0, 2},
        {"idle unit, waiting", 7, {}, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeFacade f;
        f.main->push(f.wait("", 2.0, {1}));
        f.sub->push(f.wait("", 3.0, {2}));
        battle::act::emit_orders(f, {Probe("p", c.subject, c.targets, false, c.waits, c.scope)});
        f.RunAll();
        EXPECT_NEAR(battle_testing::StartOf(f.log, "p"), c.starts, battle_testing::kFrame);
    }
}

TEST_F(EmissionTest, ChainedOrdersFollowTheLastCommandOfTheirSubjectAndRecordIt) {
    Busy(1, 2.0, true);
    auto first = Probe("first", 1, {3}, true, false);   // no last command yet: behind unit 1 or 3
    auto second = Probe("second", 3, {}, true, false);  // recorded for target 3 too
    auto third = Probe("third", 1, {}, true, false);    // behind first's tail
    auto point = Probe("point", 4, {}, true, false);    // returns its point...
    point->returns_point = true;
    auto after = Probe("after", 4, {}, true, false);  // ...so this starts with it
    auto free = Probe("free", 3, {}, false, true);    // not chained: waits for unit 3's sub chains only
    Emit({first, nullptr, second, third, point, after, free});
    const std::pair<const char*, double> starts[] = {{"first", 2}, {"second", 3}, {"third", 3},
                                                     {"point", 0}, {"after", 0},  {"free", 0}};
    for (const auto& [name, at] : starts)
        EXPECT_NEAR(battle_testing::StartOf(facade.log, name), at, battle_testing::kFrame) << name;
    // First had both units: the subject was folded into its targets.
    EXPECT_EQ(first->seen_subject, 0);
    EXPECT_EQ(first->seen_targets, (std::vector<int32_t>{3, 1}));
    for (const auto& p : {first, second, third, point, after, free}) EXPECT_FALSE(p->pending);
}

TEST_F(EmissionTest, ARefusedOrderProducesNothingAndStaysPending) {
    auto refused = Probe("refused", 1, {}, true, false);
    refused->emittable = 0;
    auto next = Probe("next", 1, {}, true, false);
    Emit({refused, next});
    EXPECT_EQ(facade.log, (Strings{"0 next"}));
    EXPECT_TRUE(refused->pending);
}

TEST_F(EmissionTest, ATurnEndThatClosesTheTurnResetsTheWalkPace) {
    battle::act::install_act_emitters();
    for (const bool closes : {false, true}) {
        battle::act::move_pace_state() = -1;
        Emit({std::make_shared<battle::act::turnend_t>(true, closes)});
        EXPECT_EQ(battle::act::move_pace_state(), closes ? 0 : -1);
    }
    EXPECT_TRUE(facade.log.empty());
}

TEST_F(EmissionTest, FocusesWaitForTheirUnitsAndShareTaggedStarts) {
    facade.waits_logged = true;
    Busy(1, 1.0, false);
    {
        emit_context_t context(&facade);
        // The first focus of unit 1 waits for its sub chains through a new main chain.
        context.begin_unit_focus(1)->push(facade.cmd("walk 1"));
        EXPECT_EQ(context.focused_units, (std::set<int32_t>{1}));
        // An action right after waits 0.25 s more; a second with the same tag shares
        // its start, with tag 0 it builds its own.
        auto a = context.begin_action_focus(1, {2}, 9, false);
        a->push(facade.cmd("act a"));
        auto b = context.begin_action_focus(3, {}, 9, false);
        EXPECT_EQ(a, b);
        EXPECT_EQ(context.last_command[3], a);
        auto c = context.begin_action_focus(3, {}, 0, false);
        EXPECT_NE(c, b);
        EXPECT_TRUE(context.focused_units.empty());
        // A second unit focus of the same unit waits on the main container.
        context.begin_unit_focus(4)->push(facade.cmd("walk 4"));
        context.begin_unit_focus(4)->push(facade.cmd("walk 4 again"));
        EXPECT_EQ(context.focus_stage, 1);
    }
    facade.RunAll();
    // The second focus of unit 4 starts on the main container without a watch.
    EXPECT_EQ(facade.log,
              (Strings{"0 busy 1", "0 walk 4 again", "0 walk 4", "1 walk 1", "1 wait 0.25", "1.25 act a"}));
}

// After a mirror the next focus waits on the main container, once.
TEST_F(EmissionTest, AFocusOnMainWaitsForTheMainChainsInsteadOfTheSubChains) {
    for (const int32_t on_main : {0, 5}) {
        FakeFacade f;
        f.main->push(f.wait("", 1.0, {1}));
        f.sub->push(f.wait("", 2.0, {1}));
        {
            emit_context_t context(&f);
            context.focus_on_main = on_main;
            context.begin_action_focus(1, {}, 0, false)->push(f.cmd("act"));
            EXPECT_EQ(context.focus_on_main, 0);
            context.begin_unit_focus(2)->push(f.cmd("walk"));
            context.focus_on_main = on_main;
            context.begin_unit_focus(1)->push(f.cmd("walk 1"));
        }
        f.RunAll();
        EXPECT_EQ(battle_testing::StartOf(f.log, "act"), on_main ? 1.0 : 2.0);
        EXPECT_EQ(battle_testing::StartOf(f.log, "walk 1"), on_main ? 1.0 : 2.0);
    }
}

TEST_F(EmissionTest, AnInstalledJoinHoldsTheNextFocusUntilItEnds) {
    facade.waits_logged = true;
    emit_context_t context(&facade);
    auto gate = facade.main->push(facade.wait("gate", 2.0));
    auto join = make_pre_shared<driver::stopper_t>();
    join->watch(gate);
    gate.reset();
    context.join_all = join;
    context.begin_action_focus(1, {}, 0, false)->push(facade.cmd("act"));
    facade.RunAll();
    EXPECT_EQ(facade.log, (Strings{"0 gate", "2 act"}));
}

TEST_F(EmissionTest, ThePassEndsWithTheCameraReturnAndTheWarpsRelease) {
    Busy(1, 1.5, true);
    std::weak_ptr<int> token;
    {
        emit_context_t context(&facade);
        context.camera_return_pending = true;
        context.camera_return_arg = 7;
        context.camera_return_area = {{1, 2}, {3, 4}};
        auto start = facade.main->push(facade.cmd("start"));
        context.queue_warp(start, 5, std::shared_ptr<Interface::warp_t>());  // no record: nothing
        EXPECT_FALSE(context.warp_queued);
        auto record = std::make_shared<int>(0);  // stands for the warp record
        context.queue_warp(
            start, 5,
            std::shared_ptr<Interface::warp_t>(record, reinterpret_cast<Interface::warp_t*>(record.get())));
        EXPECT_TRUE(context.warp_queued);
        token = context.warp_token;
    }
    facade.RunAll();
    EXPECT_EQ(facade.log, (Strings{"0 busy 1", "0 start", "0 warp_execute 5", "1.5 end_regard",
                                   "1.5 look_at2 7 [1,2,3,4] nan", "1.5 discard2"}));
    EXPECT_TRUE(token.expired());
}

TEST_F(EmissionTest, TimelinesGiveOneNodePerMomentAndMoveOn) {
    facade.waits_logged = true;
    battle::act::action_timelines lines;
    lines.main_timeline.facade = lines.second_timeline.facade = &facade;
    lines.main_timeline.base = lines.second_timeline.base = facade.main->push(facade.cmd("base"));
    battle::act::timing_t timing{0.1, 0.2, 0.5, 0.6, 0.7, 0.8, 0.9};
    auto& line = lines.main_timeline;
    // Suborders of one timing kind share a node; kinds 0 and outside 0..8 use time 0.
    EXPECT_EQ(battle::act::act_timeline_node_at(line, battle::act::timing_moment(timing, 3)),
              battle::act::act_timeline_node_at(line, 0.5));
    EXPECT_EQ(battle::act::timing_moment(timing, 8), 0.9 + 1.0 / 30.0);
    EXPECT_EQ(battle::act::timing_moment(timing, 9), 0.0);
    EXPECT_EQ(battle::act::timing_moment(timing, -1), 0.0);
    battle::act::emit_timed(facade, lines, timing, 0,
                            [](const Interface::interface_t& f, Interface::node_ptr n) {
                                n->push(static_cast<const FakeFacade&>(f).cmd("at 0"));
                            });
    // A NaN moment gets a wait of its own that is not recorded.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(battle::act::act_timeline_node_at(line, nan), battle::act::act_timeline_node_at(line, nan));
    EXPECT_EQ(line.nodes.size(), 2u);
    battle::act::act_timeline_advance(lines.main_timeline, lines.second_timeline, 1.0);
    EXPECT_TRUE(line.nodes.empty());
    battle::act::act_timeline_node_at(line, 0.5)->push(facade.cmd("after advance"));
    facade.RunAll();
    EXPECT_EQ(facade.log, (Strings{"0 base", "0 wait 0.5", "0 wait 0", "0 wait 0", "0 wait 0", "0 wait 1",
                                   "0 wait 1", "0 at 0", "1 wait 0.5", "1.5 after advance"}));
}

}  // namespace
}  // namespace quenlow
