// The turn step: the schedule walk with faked NPC turns, the pending-record stop,
// the counters of steps and turns, the facings tried for a counter, the command's
// moves with the pick-up at the player's cell, the sight refreshes, reinforcements
// and the alert's end.
#include "battle/logic/turn_step.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>

#include "battle/ai/target_tests.h"
#include "battle/ai/think_service.h"
#include "battle/base/logic_records.h"
#include "battle/unit/object.h"
#include "data/game_data.h"
#include "tests/battle/logic_fixture.h"

namespace quenlow::battle_testing {
namespace turn_step_test {

using namespace battle::logic;
namespace act = battle::act;

// Passives of the speed effect: a fast and a slow unit.
constexpr int32_t kFast = 0x24000310;
constexpr int32_t kSlow = 0x24000311;

// One player, one companion and one enemy with faked turn services, so that a test sees how the
// step schedules turns without any real thinking. The fakes append to turns and starts in call
// order, which lets the tests compare whole sequences. Tests replace single fakes where they need
// another answer.
class TurnStepTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        // The two rows share the kind 27 and differ, besides the id, in the last value: 0 makes
        // the fast unit and 1 the slow one.
        Table("btPassive", 48, {Passive(kFast, 27, {0}), Passive(kSlow, 27, {1})});
        WriteUnits();
        player = Player();
        valet = Valet();
        enemy = Enemy();
        // Each side's turn start runs in the step while its flag is set. Tests that run several
        // whole turns set both to 1 again before the next one.
        system.valet_turn_start_due = system.enemy_turn_start_due = 1;
        // Every NPC acts once: one order, think result 1, marked as acted as the NPC turn does.
        turn_services().act_in_stage = [this](act::order_list_t& orders, battle::unit::unit_t& npc,
                                              int32_t mode, int32_t pass, bool, bool, bool,
                                              battle::act::action_t*) {
            // The tuple holds the pass before the mode, although the service receives the mode
            // first. An expected {id, 1, 2} therefore means pass 1 and think mode 2.
            turns.emplace_back(npc.id, pass, mode);
            npc.get_ai()->set_turn_done(1);
            orders.push_back(std::make_shared<act::log_t>());
            // A nonzero first value counts the unit as having acted. The second value is the stop:
            // when true, the rest of the turn is not played and the turn does not count as ended.
            return npc_turn_result_t{1, false};
        };
        turn_services().valet_turn_start = [this](act::order_list_t&, battle::unit::unit_t& u, bool,
                                                  battle::unit::unit_t*) { starts.push_back(u.id); };
        turn_services().enemy_turn_start = [this](act::order_list_t&, battle::unit::unit_t& u,
                                                  battle::unit::unit_t*) { starts.push_back(u.id); };
    }
    void TearDown() override {
        // The fakes capture this, and in some tests locals of the test body, while the services
        // outlive the fixture. Emptying them here keeps a later test from calling into a destroyed
        // object.
        turn_services() = {};
        LogicTest::TearDown();
    }
    // Gives the closing order of a step, or null when the list is empty or ends with another kind
    // of order. The pointer is borrowed from the list and is valid as long as the list keeps that
    // order.
    const act::turnend_t* End(const act::order_list_t& orders) {
        return orders.empty() ? nullptr : dynamic_cast<const act::turnend_t*>(orders.back().get());
    }

    // Tests that write the unit tables anew also assign these three again, because the units made
    // before are then no longer on the map.
    std::shared_ptr<battle::unit::player_unit_t> player;
    std::shared_ptr<battle::unit::valet_unit_t> valet;
    std::shared_ptr<battle::unit::enemy_unit_t> enemy;
    std::vector<std::tuple<int32_t, int32_t, int32_t>> turns;  // id, pass, think mode
    // Ids from the turn starts of both sides in one list, so that it also shows the order between
    // companions and enemies.
    std::vector<int32_t> starts;
};

TEST_F(TurnStepTest, TheCompanionsThenTheEnemiesActOnceAndTheTurnEnds) {
    bool ran = false;
    const auto orders = battle_turn_step(
        *player,
        [&](act::order_list_t&, std::shared_ptr<act::action_t>&, int32_t&) {
            ran = true;
            return true;
        },
        false, false);
    EXPECT_TRUE(ran);
    const std::vector<std::tuple<int32_t, int32_t, int32_t>> expected{{valet->id, 1, 0}, {enemy->id, 1, 0}};
    EXPECT_EQ(turns, expected);
    EXPECT_EQ(starts, (std::vector<int32_t>{valet->id, enemy->id}));
    ASSERT_NE(End(orders), nullptr);
    EXPECT_TRUE(End(orders)->counts_as_step);
    EXPECT_TRUE(End(orders)->ends_turn);
    // One log order from the companion, one from the enemy and the turn's end. The command and the
    // faked turn starts add nothing.
    EXPECT_EQ(orders.size(), 3u);
    EXPECT_EQ(system.step_count, 1u);
    EXPECT_EQ(system.turn_number, 1u);
}

// While a turn is executed, the player's command and the NPCs' turns may reach a
// hidden enemy; before and after the step it is no target.
TEST_F(TurnStepTest, HiddenUnitsAreTargetsWhileTheTurnIsExecuted) {
    enemy->hidden = 1;
    enemy->get_ai()->hidden = true;
    // Kept before install_think_service, which puts the battle's own NPC turn in its place. The
    // wrapper below then calls this fake again, so the real scope of the turn is tested without
    // real thinking.
    const auto npc_turn = turn_services().act_in_stage;
    install_think_service();  // the battle's NPC turn and the turn's scope
    std::vector<bool> reached;
    turn_services().act_in_stage = [&](act::order_list_t& orders, battle::unit::unit_t& npc, int32_t mode,
                                       int32_t pass, bool flag, bool may_move, bool countered,
                                       battle::act::action_t* action) {
        reached.push_back(can_target(npc, *enemy, 3));
        return npc_turn(orders, npc, mode, pass, flag, may_move, countered, action);
    };
    EXPECT_FALSE(can_target(*player, *enemy, 3));
    battle_turn_step(
        *player,
        [&](act::order_list_t&, std::shared_ptr<act::action_t>&, int32_t&) {
            reached.push_back(can_target(*player, *enemy, 3));
            return true;
        },
        false, false);
    // The first entry comes from the command, the second from the companion's turn and the third
    // from the enemy's own turn, in which it asks about itself.
    EXPECT_EQ(reached, (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(can_target(*player, *enemy, 3));
}

// Runs three steps on the same units: one held by a pending record, one continuation in which both
// NPCs act, and a second continuation that finds nobody left to act.
TEST_F(TurnStepTest, APendingRecordRunsNoScheduleAndContinuationsDoNotCount) {
    turn_services().has_pending_record = [] { return true; };
    auto orders = battle_turn_step(*player, nullptr, false, false);
    EXPECT_TRUE(turns.empty());
    // The list still closes with a turn's end even though nothing ran. The size is asserted
    // because the next lines use the result of End without a null check.
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_FALSE(End(orders)->counts_as_step);
    EXPECT_FALSE(End(orders)->ends_turn);
    EXPECT_EQ(system.step_count, 0u);

    // An unset service works like one that reports no pending record, so the schedule runs again.
    turn_services().has_pending_record = nullptr;
    orders = battle_turn_step(*player, nullptr, false, true);
    EXPECT_EQ(turns.size(), 2u);
    EXPECT_FALSE(End(orders)->counts_as_step);
    EXPECT_EQ(system.step_count, 0u);
    // The continuation raises the turn counter from 0 to 1 and leaves the step counter at 0.
    EXPECT_EQ(system.turn_number, 1u);

    // Units that acted earlier in the turn are no candidates of a continuation.
    turns.clear();
    // The units are deliberately not reset here. The marks that the previous step left on them
    // must survive into the continuation.
    battle_turn_step(*player, nullptr, false, true);
    EXPECT_TRUE(turns.empty());
}

// The step counter (turn_pc of the saved battle) counts every turn but a catch-up;
// the turn counter (turn_en, which catch-up turns chase and reinforcements read)
// every turn in which the player's time passed. A held turn counts for neither.
TEST_F(TurnStepTest, EachKindOfTurnCountsForItsCounters) {
    struct Row {
        const char* name;
        bool catch_up;
        bool held;
        bool npc_stops;
        bool throws;
        uint32_t steps;
        uint32_t turns;
    };
    // The last two columns are what the step adds to the counters. A stop by an NPC gives 1 and 0:
    // the step was made, but the turn is not over. A catch-up gives the reverse, 0 and 1.
    const Row rows[] = {
        {"normal", false, false, false, false, 1, 1},
        {"catch-up", true, false, false, false, 0, 1},
        {"held", false, true, false, false, 0, 0},
        {"stopped on a trap", false, false, true, false, 1, 0},
        {"a command throws", false, false, false, true, 1, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Starting at 5 rather than 0 shows that the step adds to the counters instead of setting
        // them. The row stopped on a trap must leave 6 steps and 5 turns.
        system.step_count = system.turn_number = 5;
        // Units that acted in the row before would be no candidates in the catch-up row, so their
        // state is cleared before every row.
        for (const auto& [id, u] : system.units) u->get_ai()->reset();
        turn_services().has_pending_record = [&] { return r.held; };
        turn_services().act_in_stage = [&](act::order_list_t& orders, battle::unit::unit_t&, int32_t, int32_t,
                                           bool, bool, bool, battle::act::action_t*) {
            orders.push_back(std::make_shared<act::log_t>());
            return npc_turn_result_t{1, r.npc_stops};
        };
        player->get_pc()->last_command_skill = 0x10000081;
        // The exception leaves through battle_turn_step to the caller. The row expects both
        // counters to rise all the same, so the counting must not depend on the step returning
        // normally.
        const turn_command command = [&](act::order_list_t&, std::shared_ptr<act::action_t>&, int32_t&) {
            if (r.throws) throw std::runtime_error("command");
            return false;
        };
        act::order_list_t orders;
        // After a throw there is no order list to look at, so the closing order is checked in the
        // other branch and the counters are compared for both.
        if (r.throws) {
            EXPECT_THROW(battle_turn_step(*player, command, false, r.catch_up), std::runtime_error);
        } else {
            // A catch-up turn has no command of the player, hence the null function.
            orders = battle_turn_step(*player, r.catch_up ? nullptr : command, false, r.catch_up);
            ASSERT_NE(End(orders), nullptr);
            EXPECT_EQ(End(orders)->counts_as_step, r.steps == 1);
            EXPECT_EQ(End(orders)->ends_turn, r.turns == 1);
        }
        EXPECT_EQ(system.step_count, 5 + r.steps);
        EXPECT_EQ(system.turn_number, 5 + r.turns);
        // The remembered skill is cleared when the player's time has passed, also when the command
        // threw. The rows without a counted turn make no statement about it.
        if (r.turns == 1) {
            EXPECT_EQ(player->get_pc()->last_command_skill, 0);
        }
    }
}

// A stage looks for candidates again after an NPC has shown something. A unit that keeps showing
// orders without ever counting as acted would keep it going forever, so the stage needs a bound of
// its own.
TEST_F(TurnStepTest, AStageThatKeepsShowingWithoutActingEndsAndADecidedBattleRunsNoNpc) {
    int runs = 0;
    turn_services().act_in_stage = [&](act::order_list_t& orders, battle::unit::unit_t&, int32_t, int32_t,
                                       bool, bool, bool, battle::act::action_t*) {
        ++runs;
        orders.push_back(std::make_shared<act::log_t>());
        return npc_turn_result_t{};  // shows something, yet never counts as acted
    };
    const auto orders = battle_turn_step(*player, nullptr, false, false);
    EXPECT_GT(runs, 0);
    // A loose ceiling: the test asks that the stage ends, not after how many runs.
    EXPECT_LT(runs, 200);
    EXPECT_NE(End(orders), nullptr);

    runs = 0;
    data::modify_result_section().result = 1;
    battle_turn_step(*player, nullptr, false, false);
    // The value -1 marks an undecided battle. It is put back at once because the result section is
    // not one of the fixture's own members and would otherwise stay decided after this step.
    data::modify_result_section().result = -1;
    EXPECT_EQ(runs, 0);
}

// The NPC turns change the unit map through each of its writers; every run's
// to-act list is still the map's units of the side as a full walk finds them, in
// map order.
TEST_F(TurnStepTest, EveryRunListsTheMapsUnitsWhateverTheTurnsWroteIntoTheMap) {
    // Eight more enemies in the columns x = 2, 4, up to 16. These are the columns from which the
    // column writer below draws.
    for (int32_t i = 0; i < 8; ++i) Enemy({2 + 2 * i, 12});
    std::mt19937 draw(41);  // raw draws only: the same numbers in every library
    // Draws a number from 0 to n - 1. A zero n would be a division by zero, so callers must make
    // sure there is something to choose from, as some_enemy does.
    const auto below = [&draw](size_t n) { return static_cast<size_t>(draw() % n); };
    // Picks a random enemy from the map as it is now, or null when there is none. The returned
    // pointer shares ownership, so the unit stays valid after a writer has erased it from the map.
    const auto some_enemy = [&]() -> std::shared_ptr<battle::unit::unit_t> {
        std::vector<std::shared_ptr<battle::unit::unit_t>> found;
        for (const auto& [id, u] : system.units)
            if (dynamic_cast<battle::unit::enemy_unit_t*>(u.get()) != nullptr) found.push_back(u);
        return found.empty() ? nullptr : found[below(found.size())];
    };
    struct Writer {
        const char* name;
        std::function<void()> write;
    };
    // Each entry changes the map through a different operation: insertion, erasing by id, by
    // iterator or by predicate, assignment from a plain map and copy assignment. A list of a side
    // that is kept beside the map has to follow all of them, so a new way of writing to the map
    // belongs here too.
    const Writer writers[] = {
        {"nothing", [] {}},
        {"an enemy arrives",
         [&] {
             // The column is drawn from 0 to 17 in row 15, apart from the starting row 12, so the
             // arrivals also add columns that the column writer does not touch.
             Enemy({static_cast<int32_t>(below(18)), 15});
         }},
        {"an enemy leaves",
         [&] {
             if (auto u = some_enemy()) system.units.erase(u->id);
         }},
        {"an enemy leaves by its place",
         [&] {
             // The iterator is valid because some_enemy has just found this unit in the map.
             if (auto u = some_enemy()) system.units.erase(system.units.find(u->id));
         }},
        {"an enemy is put back",
         [&] {
             if (auto u = some_enemy()) {
                 // The map holds the same units afterwards, but it was changed twice. The local
                 // pointer keeps the unit alive between the two calls.
                 system.units.erase(u->id);
                 system.units.emplace(u->id, u);
             }
         }},
        {"the enemies of a column leave",
         [&] {
             // For a draw of 7 the column is 2 + 2 * 7 = 16, the last one filled at the start. A
             // column may hold several enemies or none, so this writer removes any number of them.
             const int32_t x = 2 + 2 * static_cast<int32_t>(below(8));
             erase_if(system.units, [&](const auto& entry) {
                 return dynamic_cast<battle::unit::enemy_unit_t*>(entry.second.get()) != nullptr &&
                        entry.second->area().begin.x == x;
             });
         }},
        {"the map is restored without an enemy",
         [&] {
             // This is a copy of the inner map. The erase below changes the copy, and the battle's
             // map changes in one go with the assign.
             auto units = system.units.map();
             if (auto u = some_enemy()) units.erase(u->id);
             system.units.assign(units);
         }},
        {"the map is copied back",
         [&] {
             // The copy shares the same unit objects, so the content stays equal while the whole
             // container is written.
             const battle::unit_map_t copy = system.units;
             system.units = copy;
         }},
    };
    // The test's own record of who has acted in the current step, kept apart from the unit's AI
    // state so that the comparison does not rest on the code under test.
    std::set<int32_t> acted;
    std::string last_write;
    turn_services().act_in_stage = [&](act::order_list_t& orders, battle::unit::unit_t& npc, int32_t, int32_t,
                                       bool, bool, bool, battle::act::action_t*) {
        const Writer& writer = writers[below(std::size(writers))];
        last_write = writer.name;
        // The writer may take the acting enemy itself off the map. Its id is read two lines
        // further down, so the step has to keep a listed unit alive during its turn.
        writer.write();
        // Gives -1, 0 or 1. Both -1 and 1 use up the unit's turn, while 0 leaves it a candidate
        // for the next run.
        const int32_t code = static_cast<int32_t>(below(3)) - 1;
        if (code != 0) acted.insert(npc.id);
        // About half of the turns show something. A shown order makes the stage build its list
        // anew, while a silent turn lets the walk go on through the list it has.
        if (below(2) == 0) orders.push_back(std::make_shared<act::log_t>());
        return npc_turn_result_t{code, false};
    };
    int32_t lists = 0;
    // The step hands over its list here before using it, which makes this the place to compare it.
    // The fake leaves the order as it is, so the units act in map order.
    turn_services().sort_to_act_list = [&](std::vector<std::shared_ptr<battle::unit::unit_t>>& candidates,
                                           bool enemies, battle::unit::unit_t&, int32_t) {
        SCOPED_TRACE(last_write);
        ++lists;
        std::vector<std::shared_ptr<battle::unit::unit_t>> walked;
        for (const auto& [id, u] : system.units) {
            const bool side = enemies ? dynamic_cast<battle::unit::enemy_unit_t*>(u.get()) != nullptr
                                      : dynamic_cast<battle::unit::valet_unit_t*>(u.get()) != nullptr;
            // Candidates are the units of the asked side that have not used up their turn in this
            // step.
            if (side && !acted.contains(id)) walked.push_back(u);
        }
        // This compares pointers in sequence, so a missing unit, an extra one or a changed order
        // all fail.
        EXPECT_EQ(candidates, walked);
    };
    for (int32_t step = 0; step < 40; ++step) {
        SCOPED_TRACE(step);
        for (const auto& [id, u] : system.units) u->get_ai()->reset();
        // Starts anew together with the AI states reset above. If one were cleared without the
        // other, the walked list and the step's candidates would differ.
        acted = {player->id};
        system.valet_turn_start_due = system.enemy_turn_start_due = 1;
        // Some writers remove enemies faster than the arrivals replace them. Without the refill
        // the later steps could run with hardly any enemy and test nothing.
        if (system.units.size() < 6)
            for (int32_t i = 0; i < 6; ++i) Enemy({2 + 2 * i, 16});
        battle_turn_step(*player, nullptr, false, false);
    }
    // The comparison sits inside a callback and would pass unnoticed if it were never called. Over
    // 40 steps this asks for more than 2.5 lists per step on average.
    EXPECT_GT(lists, 100);
}

// An enemy that an earlier turn of the run takes off the map is still met by the
// walk, alive, and goes with the run.
TEST_F(TurnStepTest, AListedEnemyTakenOffTheMapLivesToTheEndOfTheRun) {
    // A weak pointer, because a shared one in the test would keep the unit alive and hide whether
    // the step's list does so.
    std::weak_ptr<battle::unit::unit_t> later = Enemy({10, 10});  // the map holds it alone
    int32_t met = 0;
    turn_services().act_in_stage = [&](act::order_list_t&, battle::unit::unit_t& npc, int32_t, int32_t, bool,
                                       bool, bool, battle::act::action_t*) {
        // Holds the unit just for this call. Once it is off the map, the list of the running walk
        // is what keeps it alive between two calls.
        const auto held = later.lock();
        if (&npc == enemy.get() && held) system.units.erase(held->id);
        if (&npc == held.get()) ++met;
        return npc_turn_result_t{};  // nothing shown: the walk goes on
    };
    battle_turn_step(*player, nullptr, false, false);
    // Exactly one meeting: the walk still reaches the unit after its removal, and later lists,
    // built from the map, no longer contain it.
    EXPECT_EQ(met, 1);
    // The unit must be gone as soon as the step has returned, so nothing in the step may keep its
    // list for longer.
    EXPECT_TRUE(later.expired());
}

// Pass 4 of the enemies' fast stage gives a fast enemy that acted a second turn
// (think mode 2, after a second turn start); a slow one keeps its single turn and
// the schedule ends there.
TEST_F(TurnStepTest, PassFourGivesFastEnemiesASecondTurn) {
    using Turns = std::vector<std::tuple<int32_t, int32_t, int32_t>>;
    // Fast and slow enemies alike take their first turn in think mode 1. The pass handed to the
    // NPC turn is 1 for the second turn as well, so the mode is what tells the two apart. The
    // three starts of the fast row are the companion's and two of the enemy's.
    const struct {
        const char* name;
        int32_t passive;
        Turns expected;
        size_t starts;
    } rows[] = {
        {"fast", kFast, {{valet->id, 1, 0}, {enemy->id, 1, 1}, {enemy->id, 1, 2}}, 3},
        {"slow", kSlow, {{valet->id, 1, 0}, {enemy->id, 1, 1}}, 2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        turns.clear();
        starts.clear();
        // Without this the fast passive of the first row would still be on the enemy in the slow
        // row.
        enemy->clear_passives();
        enemy->grant_passive(r.passive, 0x7fff);
        for (const auto& [id, u] : system.units) u->get_ai()->reset();
        system.valet_turn_start_due = system.enemy_turn_start_due = 1;
        battle_turn_step(*player, nullptr, false, false);
        EXPECT_EQ(turns, r.expected);
        EXPECT_EQ(starts.size(), r.starts);
    }
}

// A fragile enemy queued for a priority turn takes it before any candidate; one its
// turn queues takes its turn in the same drain, still before the candidates.
TEST_F(TurnStepTest, PriorityTurnsQueuedDuringTheDrainRunBeforeTheCandidates) {
    // A fragile kind: the table is written anew, and the units with it.
    system.units.clear();
    WriteUnits({BattleUnitRecord(502, {80, 10, 10, 10}, 0x4000)});
    player = Player();
    valet = Valet();
    enemy = Enemy();
    auto first = Enemy({10, 10}, 1, battle::unit::kTypeEnemy, 502);
    auto second = Enemy({12, 10}, 1, battle::unit::kTypeEnemy, 502);
    // A copy of the fixture's fake. The wrapper calls it at the end, so turns is still filled and
    // grows in step with moves.
    auto plain = turn_services().act_in_stage;
    std::vector<bool> moves;  // whether each turn may move
    turn_services().act_in_stage = [&](act::order_list_t& orders, battle::unit::unit_t& npc, int32_t mode,
                                       int32_t pass, bool flag, bool may_move, bool countered,
                                       battle::act::action_t* a) {
        if (npc.id == first->id) {
            // The queue may be gone at this moment although a queued turn is running, because the
            // step owns its lifetime. A turn that queues another one has to create it when it is
            // missing.
            if (!system.priority_turns) system.priority_turns = std::make_unique<std::deque<int32_t>>();
            system.priority_turns->push_back(second->id);
        }
        moves.push_back(may_move);
        return plain(orders, npc, mode, pass, flag, may_move, countered, a);
    };
    // Just the first enemy is queued from outside. The second one can come before the companion
    // only if the drain looks at the queue again after each turn.
    system.priority_turns = std::make_unique<std::deque<int32_t>>(std::deque<int32_t>{first->id});
    battle_turn_step(*player, nullptr, false, false);
    // Asserted because the lines below read three entries of turns and of moves.
    ASSERT_GE(turns.size(), 3u);
    EXPECT_EQ(turns[0], std::make_tuple(first->id, 1, 0));
    EXPECT_EQ(turns[1], std::make_tuple(second->id, 1, 0));
    EXPECT_EQ(std::get<0>(turns[2]), valet->id);
    // The woken answer where they stand; the schedule's turns may move.
    EXPECT_EQ(std::vector<bool>(moves.begin(), moves.begin() + 3), (std::vector<bool>{false, false, true}));
    // An empty queue is released, not kept: a null pointer is the state in which no priority turn
    // is waiting.
    EXPECT_FALSE(system.priority_turns);
}

// Right after the command the first queued enemy use runs, and the companions are
// told an enemy reacted until one of them has thought. A queued use that no longer
// aims anywhere is dropped and changes nothing.
TEST_F(TurnStepTest, AnEnemysQueuedUseIsTheCompanionsNewsUntilOneOfThemThinks) {
    constexpr int32_t kJab = 0x10000099;
    Table("btSkill", 88, {data_testing::RecordBytes(88).i32(0, kJab)});
    // The tables are written anew, and the units with them.
    system.units.clear();
    WriteUnits();
    player = Player();
    valet = Valet();
    enemy = Enemy();
    auto second = Valet({7, 5});
    // Passives never forbid the skill here, so the flag aims alone decides whether the queued use
    // goes through.
    turn_services().skill_allowed_by_passives = [](battle::unit::unit_t&, const info::skillinf_t&) {
        return true;
    };
    bool aims = false;
    turn_services().skill_reaches_unit = [&](battle::unit::unit_t&, const info::skillinf_t&,
                                             battle::unit::unit_t&, int32_t) { return aims; };
    std::vector<std::pair<int32_t, bool>> told;  // id, an enemy reacted
    turn_services().act_in_stage = [&](act::order_list_t& orders, battle::unit::unit_t& npc, int32_t, int32_t,
                                       bool, bool, bool countered, battle::act::action_t*) {
        told.emplace_back(npc.id, countered);
        npc.get_ai()->set_turn_done(1);
        orders.push_back(std::make_shared<act::log_t>());
        return npc_turn_result_t{1, false};
    };
    // Stands in for a command that provoked the enemy: it leaves a request with the actor, the
    // target and the skill in the queue, and the step serves it once the command has returned.
    const auto command = [&](act::order_list_t&, std::shared_ptr<act::action_t>&, int32_t&) {
        auto request = std::make_unique<battle::counter_request_t>();
        request->actor = enemy;
        request->target = player;
        request->skill = find_skillinf_by_value(kJab);
        system.counter_queue.push_back(std::move(request));
        return true;
    };
    for (const bool reaching : {false, true}) {
        SCOPED_TRACE(reaching);
        aims = reaching;
        told.clear();
        for (const auto& [id, u] : system.units) u->get_ai()->reset();
        system.valet_turn_start_due = system.enemy_turn_start_due = 1;
        enemy->get_ai()->acted_this_turn = 1;  // its use is queued
        battle_turn_step(*player, command, false, false);
        EXPECT_TRUE(system.counter_queue.empty());
        // A use that was carried out clears the mark of the queued use, a dropped one leaves it at
        // 1. In both cases the request has left the queue.
        EXPECT_EQ(enemy->get_ai()->acted_this_turn, reaching ? 0 : 1);
        // With a use that reaches, the first companion is told true and the second false, because
        // the first has thought in between. The enemy is never told, and it still takes its own
        // turn in the schedule after its queued use.
        EXPECT_EQ(told, (std::vector<std::pair<int32_t, bool>>{
                            {valet->id, reaching}, {second->id, false}, {enemy->id, false}}));
    }
}

// A pending summon served before an NPC thinks brings in the unit the later orders
// of the turn are addressed to.
TEST_F(TurnStepTest, TheUnitAPendingSummonBringsInBecomesTheLastActor) {
    // The unit is made beforehand and handed back in the result of the companion's turn, so the
    // test needs no real summon.
    const auto summoned = battle::unit::create_valet(system, UnitInfo(600), {9, 9}, 4);
    turn_services().act_in_stage = [&](act::order_list_t& orders, battle::unit::unit_t& npc, int32_t, int32_t,
                                       bool, bool, bool, battle::act::action_t*) {
        npc.get_ai()->set_turn_done(1);
        orders.push_back(std::make_shared<act::log_t>());
        npc_turn_result_t r{1, false};
        if (&npc == valet.get()) r.summoned = summoned;
        return r;
    };
    int32_t subject = 0;
    turn_services().enemy_turn_start = [&](act::order_list_t&, battle::unit::unit_t&,
                                           battle::unit::unit_t* by) {
        // The last argument is the unit that the orders of the turn start are addressed to. Zero
        // stands for none given.
        subject = by != nullptr ? by->id : 0;
    };
    battle_turn_step(*player, nullptr, false, false);
    EXPECT_EQ(subject, summoned->id);
}

TEST_F(TurnStepTest, ACounterTriesTheNearFacingsFirstAndNeverTheOpposite) {
    info::skillinf_t skill{};
    turn_services().skill_allowed_by_passives = [](battle::unit::unit_t&, const info::skillinf_t&) {
        return true;
    };
    std::vector<int32_t> tried;
    // No facing has this value, so the first call runs through the whole list of facings.
    int32_t reaching = -1;
    turn_services().skill_reaches_unit = [&](battle::unit::unit_t&, const info::skillinf_t&,
                                             battle::unit::unit_t&, int32_t dir) {
        tried.push_back(dir);
        return dir == reaching;
    };
    enemy->set_dir(1);
    EXPECT_EQ(aim_counter(*enemy, *player, &skill).skill, nullptr);
    // From facing 1 the order is the facing itself, then one, two and three steps to either side,
    // wrapped to 0 to 7: 1 - 2 gives 7 and 1 - 3 gives 6. Facing 5, four steps away, is left out.
    EXPECT_EQ(tried, (std::vector<int32_t>{1, 2, 0, 3, 7, 4, 6}));
    reaching = 7;
    // The skill comes back as the sign that a facing reaches. A null skill, as in the first call,
    // means that there is no counter.
    const counter_aim_t aim = aim_counter(*enemy, *player, &skill);
    EXPECT_EQ(aim.skill, &skill);
    EXPECT_EQ(aim.dir, 7);
    // Without a skill the unit's current facing comes back. It is still 1, so the aim found before
    // did not turn the enemy.
    EXPECT_EQ(aim_counter(*enemy, *player, nullptr).dir, 1);
}

// The step's calls to the services it does not own, in order.
class TurnStepEndTest : public TurnStepTest {
protected:
    void SetUp() override {
        TurnStepTest::SetUp();
        turn_services().open_range_cache_scope = [this] {
            calls.push_back("scope");
            // A shared pointer made with a deleter calls it when the last owner lets go, even
            // though the pointer is null. This records the moment at which the step gives up its
            // scope.
            return std::shared_ptr<void>(nullptr, [this](void*) { calls.push_back("scope closed"); });
        };
        battle::logic::logic_services().collect_moved_units = [this](battle::system_t&,
                                                                     std::vector<unit_position_t>&) {
            calls.push_back("collect");
            moved_unit_map_t map;
            // The player among the moved units is what leads the step to the report and the
            // pick-up. An empty map skips both.
            if (player_moves) map.moved[player] = 0;
            return map;
        };
        turn_services().report_moved_units = [this](act::order_list_t&, const moved_unit_map_t&, bool now) {
            calls.push_back(now ? "report now" : "report");
            return 1;
        };
        turn_services().report_moved_units_to_action = [this](act::action_t&, const moved_unit_map_t&, bool) {
            calls.push_back("report to action");
            return 1;
        };
        turn_services().pick_up_at_cell = [this](battle::unit::unit_t&) {
            calls.push_back("pick up");
            return pick_up;
        };
        turn_services().scan_nearby_units = [this](act::order_list_t&, battle::unit::player_unit_t&, int32_t,
                                                   const battle::unit::sight_t&, bool,
                                                   bool) { calls.push_back("scan"); };
        turn_services().scan_nearby_units_in_action = [this](act::action_t&, battle::unit::player_unit_t&,
                                                             int32_t, const battle::unit::sight_t&, bool,
                                                             bool) { calls.push_back("scan in action"); };
        // This variant refreshes the sight for given units. The record names the first of them, or
        // 0 when the list is empty.
        turn_services().scan_nearby_units_for = [this](act::order_list_t&, battle::unit::player_unit_t&,
                                                       int32_t, const battle::unit::sight_t&, bool, bool,
                                                       const std::vector<int32_t>& ids) {
            calls.push_back("scan for " + std::to_string(ids.empty() ? 0 : ids.front()));
        };
        turn_services().spawn_enemies_around = [this](stratum::cell_t, int32_t distance, int32_t count) {
            // The text carries the distance before the count, so "spawn 4 1" asks for one enemy at
            // distance 4. Whatever is asked, one enemy is placed at a fixed cell.
            calls.push_back("spawn " + std::to_string(distance) + " " + std::to_string(count));
            return std::vector<std::shared_ptr<battle::unit::unit_t>>{Enemy({12, 12})};
        };
    }
    // A command that records its call and, if with_action is set, hands the step an action through
    // the reference. The flag is read when the command runs, so it can be set at any time before
    // the step.
    turn_command Walk() {
        return [this](act::order_list_t&, std::shared_ptr<act::action_t>& action, int32_t&) {
            calls.push_back("command");
            if (with_action) action = std::make_shared<act::action_t>();
            return false;
        };
    }
    // The item lies on the player's own cell, where the pick-up takes place.
    std::shared_ptr<battle::unit::litem_t> Item(int32_t stack) {
        data::item_t item;
        item.id = 500;
        item.stack = stack;
        return battle::unit::create_litem(system, UnitInfo(500), player->area().begin, item);
    }
    // Counts the orders of type T, those of types derived from it included.
    template <class T>
    int Count(const act::order_list_t& orders) {
        int n = 0;
        for (const auto& o : orders) n += dynamic_cast<const T*>(o.get()) != nullptr;
        return n;
    }

    std::vector<std::string> calls;
    bool player_moves = true;
    bool with_action = false;
    // The answer of the faked pick-up. As constructed it picks up nothing and does not stop the
    // turn.
    pick_up_result_t pick_up;
};

TEST_F(TurnStepEndTest, ThePlayersArrivalReportsThePickUpAndEndsWithTheShortSchedule) {
    const auto first = Item(1), second = Item(2), left = Item(3);
    pick_up.picked = {first, second};
    pick_up.left = {left};
    pick_up.stop = true;  // stairs under the player
    auto pc = player->get_pc();
    pc->last_command_skill = 0x10000081;
    const auto orders = battle_turn_step(*player, Walk(), false, false);

    // The moves are reported before the pick-up, and the scope stays open until the step is done.
    EXPECT_EQ(calls, (std::vector<std::string>{"scope", "command", "collect", "report now", "pick up",
                                               "scope closed"}));
    ASSERT_EQ(orders.size(), 9u);  // the pick-up's seven, the faked companion turn, the end
    // Each picked item takes three orders: its removal, the sound and the line. The first item
    // fills the places 0 to 2 and the second 3 to 5, which leaves place 6 for the item that stays
    // behind.
    for (size_t i = 0; i < 2; ++i) {
        const auto* removed = dynamic_cast<const act::del_unit_actor_t*>(orders[3 * i].get());
        ASSERT_NE(removed, nullptr);
        EXPECT_EQ(removed->unit_id, (i == 0 ? first : second)->id);
        EXPECT_EQ(removed->targets, (std::vector<int32_t>{removed->unit_id, player->id}));
        const auto* speak = dynamic_cast<const act::se_speak_t*>(orders[3 * i + 1].get());
        ASSERT_NE(speak, nullptr);
        EXPECT_EQ(speak->cue, "sb050");
        EXPECT_EQ(speak->subject, player->id);
        const auto* line = dynamic_cast<const act::log_t*>(orders[3 * i + 2].get());
        ASSERT_NE(line, nullptr);
        // A search from the end limited to position 0 tests whether the text begins with the given
        // words. The values after the bar are left open.
        EXPECT_EQ(line->text.rfind("T15|", 0), 0u) << line->text;
    }
    EXPECT_EQ(dynamic_cast<const act::log_t*>(orders[6].get())->text.rfind("T143|", 0), 0u);
    // Only the companions' short turn start and entry (0, 0); the turn goes on.
    EXPECT_EQ(starts, (std::vector<int32_t>{valet->id}));
    EXPECT_EQ(turns, (std::vector<std::tuple<int32_t, int32_t, int32_t>>{{valet->id, 0, 0}}));
    EXPECT_TRUE(End(orders)->counts_as_step);
    EXPECT_FALSE(End(orders)->ends_turn);
    EXPECT_EQ(system.turn_number, 0u);
    EXPECT_EQ(pc->last_command_skill, 0);
}

TEST_F(TurnStepEndTest, MovesGoIntoTheCommandsActionAndNoMoveReportsNothing) {
    with_action = true;
    battle_turn_step(*player, Walk(), false, false);
    // With an action from the command the moves are written into it instead of into the order
    // list. The rest of the sequence is the same as without one.
    EXPECT_EQ(calls, (std::vector<std::string>{"scope", "command", "collect", "report to action", "pick up",
                                               "scope closed"}));

    calls.clear();
    player_moves = false;
    player->get_pc()->last_command_skill = 0x10000081;
    const auto orders = battle_turn_step(*player, Walk(), false, false);
    // When nobody moved there is no report and no pick-up, and the scope is still closed.
    EXPECT_EQ(calls, (std::vector<std::string>{"scope", "command", "collect", "scope closed"}));
    EXPECT_TRUE(End(orders)->ends_turn);
    EXPECT_EQ(player->get_pc()->last_command_skill, 0);
}

TEST_F(TurnStepEndTest, AnNpcsMovesLeaveTheSightToRefreshOnceItActs) {
    // The enemy moved units without refreshing the player's sight, then acted.
    turn_services().act_in_stage = [this](act::order_list_t& orders, battle::unit::unit_t& npc, int32_t,
                                          int32_t, bool, bool, bool, battle::act::action_t*) {
        calls.push_back("turn " + std::to_string(npc.id));
        npc.get_ai()->set_turn_done(1);
        orders.push_back(std::make_shared<act::log_t>());
        // The third value tells that the player's sight is still to be refreshed. The companion
        // returns 0 and the enemy -1, so the refresh may follow the enemy's turn and not the
        // companion's.
        return npc_turn_result_t{1, false, npc.id == enemy->id ? -1 : 0};
    };
    battle_turn_step(*player, nullptr, false, false);
    // Without a command no scope is opened and no moves are collected, and without an action the
    // refresh goes into the order list.
    EXPECT_EQ(calls, (std::vector<std::string>{"turn " + std::to_string(valet->id),
                                               "turn " + std::to_string(enemy->id), "scan"}));

    // A passing NPC leaves the refresh to the end of the step.
    calls.clear();
    turn_services().act_in_stage = [this](act::order_list_t& orders, battle::unit::unit_t& npc, int32_t,
                                          int32_t, bool, bool, bool, battle::act::action_t*) {
        calls.push_back("turn");
        npc.get_ai()->set_turn_done(1);
        orders.push_back(std::make_shared<act::log_t>());
        // The code -1 uses up the turn without acting. The refresh asked for is then not made
        // between the two turns but once for both, at the end of the step.
        return npc_turn_result_t{-1, false, -1};
    };
    with_action = true;
    battle_turn_step(*player, Walk(), false, false);
    // The late refresh goes into the command's action, because there is one this time.
    EXPECT_EQ(calls, (std::vector<std::string>{"scope", "command", "collect", "report to action", "pick up",
                                               "turn", "turn", "scan in action", "scope closed"}));
}

TEST_F(TurnStepEndTest, TheEnemyTurnOrderIsGivenTheCommandersRoom) {
    // With a second enemy there is something to sort. The one companion needs no order, and the
    // fake expects to be asked for enemies alone.
    Enemy({9, 9});
    std::vector<int32_t> rooms;
    turn_services().sort_to_act_list = [&](std::vector<std::shared_ptr<battle::unit::unit_t>>&, bool enemies,
                                           battle::unit::unit_t& commanding, int32_t room) {
        EXPECT_TRUE(enemies);
        EXPECT_EQ(&commanding, player.get());
        rooms.push_back(room);
    };
    battle_turn_step(*player, nullptr, false, false);
    EXPECT_FALSE(rooms.empty());
    EXPECT_EQ(rooms.front(), -1);  // no floor: no room
}

// One row of the table below. The period counts turns, and min and max bound the number of enemies
// up to which reinforcements still come. During an alert the factor scales the period and the
// bonus is added to the limit.
struct ReinforcementCase {
    const char* name;
    int16_t period;
    int8_t min, max;
    uint32_t turn;
    bool alert;
    float factor;
    int32_t bonus;
    bool spawns;
};

// A turn is due when its number before the step divides evenly by the period: 3 and 0 by 3, but
// not 4. One enemy is on the map, so a limit of 1 still brings another and a limit of 0 does not.
// With a bonus of 1 the limit 0 becomes 1 and the enemy comes, while a negative limit stays closed
// despite a bonus of 5.
TEST_F(TurnStepEndTest, ReinforcementsComeEveryPeriodWhileFewEnemiesAreLeft) {
    const ReinforcementCase cases[] = {
        {"due", 3, 1, 1, 3, false, 1.0f, 0, true},
        {"not due", 3, 1, 1, 4, false, 1.0f, 0, false},
        {"the first turn is due", 3, 1, 1, 0, false, 1.0f, 0, true},
        {"enough enemies", 3, 0, 0, 3, false, 1.0f, 0, false},
        {"no period", 0, 1, 1, 3, false, 1.0f, 0, false},
        {"an alert shortens the period", 3, 1, 1, 4, true, 0.5f, 0, true},
        {"an alert brings more", 3, 0, 0, 3, true, 1.0f, 1, true},
        {"an alert keeps a negative limit", 3, -1, -1, 3, true, 1.0f, 5, false},
        {"an alert never makes the period 0", 3, 1, 1, 5, true, 0.1f, 0, true},
        {"a huge alert scale saturates the period", 3, 1, 1, 5, true, 1e30f, 0, false},
        {"a drawn limit", 3, 0, 5, 3, false, 1.0f, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        system.reinforcement_enabled = 1;
        system.floor_reinforcement = battle::floor_reinforcement_t{c.period, c.min, c.max};
        system.turn_number = c.turn;
        system.floor_event.alert.reset();
        // Ten turns left keep the alert from ending within the one step of a row. With a factor of
        // 0.1 the period 3 would shrink to 0.3, and since turn 5 is still due, it must end up as 1
        // and not as 0.
        if (c.alert) system.floor_event.alert.reset(new battle::alert_state_t{10, c.factor, c.bonus});
        const int draws = draws_asked;
        const auto orders = battle_turn_step(*player, nullptr, false, false);
        EXPECT_EQ(Count<act::add_unit_actor_t>(orders), c.spawns ? 1 : 0);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "spawn 4 1"), c.spawns ? 1 : 0);
        if (c.spawns) {
            // The new enemy is refreshed into the player's sight for the last NPC that took its turn.
            EXPECT_EQ(calls.back(), "scan for " + std::to_string(enemy->id));
        }
        // The limit is drawn just when min and max differ. A needless draw would shift every
        // random number that follows it.
        EXPECT_EQ(draws_asked - draws, c.min < c.max ? 1 : 0);
        for (const auto& [id, u] : system.units) u->get_ai()->reset();
        system.valet_turn_start_due = system.enemy_turn_start_due = 1;
        // Takes the enemy of this row off the map again. Otherwise the next row would start with
        // two enemies, and a limit of 1 would no longer let one in.
        erase_if(system.units, [&](const auto& entry) {
            return entry.second != player && entry.second != valet && entry.second != enemy;
        });
    }
}

TEST_F(TurnStepEndTest, TheAlertEndsWithItsLineAndStoppedTimeHoldsItAndTheReinforcements) {
    system.reinforcement_enabled = 1;
    // A period of 1 makes every turn due and a limit of 5 leaves room. If no enemy comes in the
    // first step, stopped time is the reason.
    system.floor_reinforcement = battle::floor_reinforcement_t{1, 5, 5};
    system.floor_event.alert.reset(new battle::alert_state_t{1, 1.0f, 0});
    enemy->get_log()->alert_queue = {3, 4};

    system.floor_event.stw = std::make_unique<battle::stopped_time_t>();
    auto orders = battle_turn_step(*player, nullptr, false, false);
    EXPECT_EQ(Count<act::add_unit_actor_t>(orders), 0);
    ASSERT_NE(system.floor_event.alert, nullptr);
    // The alert had one turn left, so a single wrong countdown would already have ended it here.
    EXPECT_EQ(system.floor_event.alert->turns_left, 1);

    // A short step neither.
    system.floor_event.stw.reset();
    // The third argument asks for the short step. It passes no whole turn, so the alert keeps its
    // last turn.
    battle_turn_step(*player, nullptr, true, false);
    EXPECT_EQ(system.floor_event.alert->turns_left, 1);

    for (const auto& [id, u] : system.units) u->get_ai()->reset();
    system.valet_turn_start_due = system.enemy_turn_start_due = 1;
    orders = battle_turn_step(*player, nullptr, false, false);
    EXPECT_EQ(system.floor_event.alert, nullptr);
    // The ids queued on the enemy for the alert go together with the alert itself.
    EXPECT_TRUE(enemy->get_log()->alert_queue.empty());
    // The last four orders are read by counting back from the end, so there must be that many.
    ASSERT_GE(orders.size(), 4u);
    // spawn, alert off, its line, the turn's end
    EXPECT_NE(dynamic_cast<const act::add_unit_actor_t*>(orders[orders.size() - 4].get()), nullptr);
    const auto* off = dynamic_cast<const act::show_alert_t*>(orders[orders.size() - 3].get());
    ASSERT_NE(off, nullptr);
    EXPECT_FALSE(off->shown);
    // The order is addressed to the last unit that took its turn, the enemy.
    EXPECT_EQ(off->subject, enemy->id);
    const auto* line = dynamic_cast<const act::log_t*>(orders[orders.size() - 2].get());
    ASSERT_NE(line, nullptr);
    // Compared as a whole, unlike the pick-up lines: this line carries no values after its name.
    EXPECT_EQ(line->text, "T187");
}

// A fast enemy's second move runs the schedule to its last entry: that is a whole
// turn, so the reinforcements come and the alert counts down as after any other.
TEST_F(TurnStepEndTest, ATurnWithAFastEnemysSecondMoveBringsReinforcementsAndCountsTheAlertDown) {
    enemy->grant_passive(kFast, 0x7fff);
    system.reinforcement_enabled = 1;
    // Due on every turn and with room for more enemies, so the result depends on whether the step
    // counts as a whole turn.
    system.floor_reinforcement = battle::floor_reinforcement_t{1, 5, 5};
    system.floor_event.alert.reset(new battle::alert_state_t{3, 1.0f, 0});
    const auto orders = battle_turn_step(*player, nullptr, false, false);
    EXPECT_EQ(turns, (std::vector<std::tuple<int32_t, int32_t, int32_t>>{
                         {valet->id, 1, 0}, {enemy->id, 1, 1}, {enemy->id, 1, 2}}));
    EXPECT_EQ(Count<act::add_unit_actor_t>(orders), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "spawn 4 1"), 1);
    ASSERT_NE(system.floor_event.alert, nullptr);
    // From 3 to 2: the alert counts turns of the battle, not turns of units, so the enemy's second
    // move takes nothing extra off. The same holds for the reinforcements, which come once.
    EXPECT_EQ(system.floor_event.alert->turns_left, 2);
    EXPECT_TRUE(End(orders)->ends_turn);
}

}  // namespace turn_step_test
}  // namespace quenlow::battle_testing
