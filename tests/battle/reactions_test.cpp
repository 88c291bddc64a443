// What follows a target's compute and the end of a use: counters, reaction skills,
// the alarm of the dormant NPCs, the cells an NPC remembers, the TP events of the
// costs, the thrown item's break roll and the summon candidates.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "battle/base/gauge_records.h"
#include "battle/base/item_action_records.h"
#include "battle/base/suborder_records.h"
#include "battle/logic/skill_reactions.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/summon_candidates.h"
#include "battle/system/battle_service_install.h"
#include "battle/unit/create.h"
#include "battle/unit/object.h"
#include "data/companions.h"
#include "data/game_data.h"
#include "tests/battle/logic_fixture.h"

namespace quenlow::battle_testing {
namespace reactions_test {

using namespace battle::logic;
namespace act = battle::act;

// Runs the steps that follow a hit one at a time, on an order built by hand, and reads their
// results from the counter queue, the order's suborders, the units' AI data and the random engine.
// SetUp writes skill and passive records under the ids below, UseOn ties user, target and order
// into one state, and the tests then change single fields of it. Copies of the engine made before
// a step tell how far that step moved it, so such a copy has to be taken first.
constexpr int32_t kCounter = 0x24100090;
constexpr int32_t kReactionA = 0x24100140;
constexpr int32_t kReactionB = 0x24100141;
constexpr int32_t kAlarm = 0x24100126;
constexpr int32_t kReactSkill = 0x10000200;
constexpr int32_t kAlarmSkill = 0x10000300;
constexpr int32_t kForbidReaction = 0x24100087;
constexpr int32_t kPathShot = 0x10000600;  // an attack whose path is redrawn
constexpr int32_t kPathBeam = 0x10000601;  // its path is the range's cells

class ReactionsTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        // The inner pairs are a byte offset and its value. Skill 0x10000500 has 12 at byte 5, its
        // TP cost, which takes 21 TP to 9 in the cost test.
        Table("btSkill", 88,
              {SkillRecord({kReactSkill, 2, 0, 0, 0, {{0x54, 0x20}}}),
               SkillRecord({kAlarmSkill, 2, 1, 0, 0, {}}),
               SkillRecord({0x10000400, 2, 2, 0, 0, {{0x54, 0x02}}}),
               SkillRecord({0x10000500, 2, 3, 0, 0, {{5, 12}}}),
               SkillRecord({kPathShot, 2, 4, 0, 0, {{0x56, 0x10}, {0x22, 0x40}}}),
               SkillRecord({kPathBeam, 3, 5, 0, 0, {{0x56, 0x10}}})});
        // The floats are chances: 1.0 makes a counter or reaction certain, 0.5 leaves it to a
        // draw. The alarm's first integer packs 9 in the low 16 bits and 2 above them, together
        // 0x20009.
        Table("btPassive", 48,
              {Passive(kCounter, 90, {}, {1.0f}), Passive(0x24100091, 90, {}, {0.5f}),
               Passive(kReactionA, 140, {kReactSkill}, {1.0f, 1.0f, 1.0f}),
               Passive(kReactionB, 140, {kReactSkill}, {0.5f, 0.5f, 0.5f}),
               // Distance 9, visibility class 2, one skill.
               Passive(kAlarm, 126, {9 | (2 << 16), kAlarmSkill, INT_MIN}),
               // Forbids the reaction skill while the unit lacks passive 0x24100999.
               Passive(kForbidReaction, 87, {0x24100999, kReactSkill, 0, 1})});
        WriteUnits({BattleUnitRecord(501, {80, 10, 10, 10})});
    }
    // A use by `user` whose order holds a subject entry of `target` at its cell.
    skill_use_state_t UseOn(const std::shared_ptr<battle::unit::unit_t>& user, battle::unit::unit_t& target) {
        skill_use_state_t s;
        s.system = &system;
        s.order = std::make_shared<act::action_t>();
        s.user = user;
        s.skill = find_skillinf_by_value(0x10000400);
        s.display = s.skill;
        act::subject_t& subject = s.order->subjects.emplace_back();
        subject.id = target.id;
        // Equal areas mean that the use did not move the target, which a counter depends on.
        subject.area_before = subject.area_after = target.area();
        return s;
    }
    // Copies the requests out and empties the queue, so each call shows just what was queued since
    // the one before.
    std::vector<battle::counter_request_t> Queue() {
        std::vector<battle::counter_request_t> out;
        for (const auto& r : system.counter_queue) out.push_back(*r);
        system.counter_queue.clear();
        return out;
    }
    reaction_steps_t steps;
};

TEST_F(ReactionsTest, ASureCounterIsQueuedWithoutADrawAndNeverAfterAKnockback) {
    auto player = Player({5, 5});
    auto enemy = Enemy({6, 5});
    enemy->grant_passive(kCounter, 1);
    auto s = UseOn(player, *enemy);
    unit_snapshot_t t(enemy);
    steps.react(s, t);
    // With a chance of 1.0 no random number is asked for, so a sure counter leaves the sequence of
    // later draws as it was.
    EXPECT_EQ(draws_asked, 0);
    auto queued = Queue();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].actor.lock(), enemy);
    EXPECT_EQ(queued[0].target.lock(), player);
    EXPECT_EQ(queued[0].skill, nullptr);
    EXPECT_EQ(queued[0].message, 0);

    // Moved to another cell during the use: no counter, also when the move recorded
    // where the target now stands (as a warp or a swap of the compute does).
    enemy->place_at({7, 5});
    steps.react(s, t);
    EXPECT_TRUE(Queue().empty());
    // Now area_after agrees with the unit's place, yet area_before is still (6, 5), and that
    // difference alone holds the counter back.
    s.order->subjects.back().area_after = enemy->area();
    steps.react(s, t);
    EXPECT_TRUE(Queue().empty());
}

TEST_F(ReactionsTest, AnUncertainCounterDrawsFromTheReactionEngine) {
    auto player = Player({5, 5});
    auto enemy = Enemy({6, 5});
    enemy->grant_passive(0x24100091, 1);
    auto s = UseOn(player, *enemy);
    unit_snapshot_t t(enemy);
    // Draws from a copy, so the value that react will see is known beforehand while the engine
    // itself stays put. A value below the chance of 0.5 queues the counter.
    const double draw = [&] {
        Xorshift::xorshift_t<32> copy = engine;
        return Xorshift::canonical_double(copy);
    }();
    steps.react(s, t);
    EXPECT_EQ(draws_asked, 1);
    EXPECT_EQ(Queue().size(), draw < 0.5 ? 1u : 0u);
}

TEST_F(ReactionsTest, ReactionSkillsTakeOneEngineStepPerTargetAndQueueTheFirstThatFits) {
    auto player = Player({5, 5});
    auto rank = Enemy({6, 5}, 1, battle::unit::kTypeRankEnemy, 501);
    rank->grant_passive(kReactionA, 1);
    rank->grant_passive(kReactionB, 1);
    auto s = UseOn(player, *rank);
    unit_snapshot_t t(rank);
    t.damage_total = 3.0;
    Xorshift::xorshift_t<32> expected = engine;
    // One step stands for the whole target, not one per passive: two are granted here. Both name
    // the same skill, and since the first is certain one request is queued.
    expected();
    steps.react(s, t);
    EXPECT_EQ(engine, expected);
    auto queued = Queue();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].actor.lock(), rank);
    EXPECT_EQ(queued[0].target.lock(), player);
    EXPECT_EQ(queued[0].skill, find_skillinf_by_value(kReactSkill));
    EXPECT_EQ(queued[0].message, 153);

    // Without damage taken no reaction is tried and the engine stays.
    t.damage_total = 0.0;
    steps.react(s, t);
    EXPECT_EQ(engine, expected);
    EXPECT_TRUE(Queue().empty());
}

TEST_F(ReactionsTest, AReactionSkillItsPassivesForbidIsNotTried) {
    battle::install_reaction_services();
    auto player = Player({5, 5});
    auto rank = Enemy({6, 5}, 1, battle::unit::kTypeRankEnemy, 501);
    rank->grant_passive(kReactionA, 1);
    auto s = UseOn(player, *rank);
    unit_snapshot_t t(rank);
    t.damage_total = 3.0;
    steps.react(s, t);
    // This first pass is the control: the reaction is still queued with the services installed, so
    // the empty queue further on comes from the added passive alone.
    EXPECT_EQ(Queue().size(), 1u);
    rank->grant_passive(kForbidReaction, 1);
    steps.react(s, t);
    EXPECT_TRUE(Queue().empty());
}

TEST_F(ReactionsTest, AnNpcAnswersOneAlarmOnce) {
    auto user = Enemy({5, 5});
    auto sleeper = Enemy({8, 5});
    sleeper->grant_passive(kAlarm, 1);
    auto far_one = Enemy({18, 5});
    far_one->grant_passive(kAlarm, 1);
    // The turn number takes part in telling alarms apart: the same step run twice in turn 3 queues
    // once, and changing only this number lets it queue again.
    system.turn_number = 3;
    auto s = UseOn(user, *sleeper);
    unit_snapshot_t t(sleeper);
    steps.alarm(s, t);
    auto queued = Queue();
    ASSERT_EQ(queued.size(), 1u);  // the far one is out of the skill's distance
    EXPECT_EQ(queued[0].actor.lock(), sleeper);
    // The sleeper is both actor and target of the alarm skill, while the alarm itself is noted in
    // the user's AI data under the user's own id.
    EXPECT_EQ(queued[0].target.lock(), sleeper);
    EXPECT_EQ(queued[0].skill, find_skillinf_by_value(kAlarmSkill));
    EXPECT_EQ(queued[0].message, 288);
    EXPECT_EQ(user->get_ai()->alarm_unit, user->id);

    steps.alarm(s, t);
    EXPECT_TRUE(Queue().empty());
    // A new turn raises a new alarm.
    system.turn_number = 4;
    steps.alarm(s, t);
    EXPECT_EQ(Queue().size(), 1u);
}

TEST_F(ReactionsTest, RememberedCellsMoveToTheBackAndKeepTheNewestFour) {
    auto user = Enemy({5, 5});
    auto npc = Enemy({8, 5});
    // In the third case 2 is taken out of {1, 2, 3, 4} and put at the back, giving {1, 3, 4, 2};
    // adding 9 makes five, so the oldest, 1, is dropped from the front. A cell seen again thus
    // counts as the newest instead of being stored twice.
    struct Case {
        std::deque<int32_t> memory;
        std::vector<int32_t> cells;
        std::deque<int32_t> expected;
    } cases[] = {
        {{}, {10, 11}, {10, 11}},
        {{1, 10, 2}, {10, 11}, {1, 2, 10, 11}},
        {{1, 2, 3, 4}, {2, 9}, {3, 4, 2, 9}},
        {{}, {1, 2, 3, 4, 5, 6}, {3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        npc->get_ai()->pending_cells = c.memory;
        auto s = UseOn(user, *npc);
        s.hidden_user_cells = c.cells;
        unit_snapshot_t t(npc);
        steps.remember_cells(s, t);
        EXPECT_EQ(npc->get_ai()->pending_cells, c.expected);
    }
}

TEST(TpEvents, ThresholdsGiveOneEvent) {
    // Going from above 20 or 10 to that value or below gives 33, and reaching 0 or less from above
    // gives 34. From 21 to 9 passes both limits and still gives one event; 10 to 9 and 0 to -2
    // start on the limit and give none.
    struct Case {
        int32_t from, to, kind;
    } cases[] = {{21, 9, 33}, {21, 20, 33}, {11, 10, 33}, {15, 14, 0}, {5, -3, 34},
                 {1, 0, 34},  {0, -2, 0},   {25, 21, 0},  {10, 9, 0}};
    for (const Case& c : cases) EXPECT_EQ(tp_event_kind(c.from, c.to), c.kind) << c.from << "->" << c.to;
}

TEST_F(ReactionsTest, ChainedDefeatsReachEveryFallenUnitOfThePileUpOnce) {
    auto player = Player({5, 5});
    auto pushed = Enemy({6, 5}), second = Enemy({7, 5}), third = Enemy({8, 5}), survivor = Enemy({9, 5});
    skill_use_t use(find_skillinf_by_value(0x10000400), 0, {}, 0);
    skill_use_state_t s = UseOn(player, *pushed);
    s.use = &use;
    auto crash = [](const battle::unit::unit_t& unit, int32_t fell) {
        auto r = std::make_unique<act::crash_record_t>();
        r->id = unit.id;
        r->fell = fell;
        r->defeat_kind = -1;
        return r;
    };
    act::subject_t& subject = s.order->subjects.back();
    subject.crash = crash(*pushed, 0);  // the pushed unit itself stands
    auto first_pile = std::make_shared<act::pileup_t>();
    // A pile-up inherits a crash field from each of two bases, so the base has to be named; the
    // two can hold different units.
    first_pile->crash_timing_t::crash = crash(*second, 1);
    first_pile->pre_subject_t::crash = crash(*second, 1);  // named twice, reported once
    auto second_pile = std::make_shared<act::pileup_t>();
    second_pile->crash_timing_t::crash = crash(*third, 1);
    second_pile->pre_subject_t::crash = crash(*survivor, 0);
    // The walk goes from the subject through next to the first pile and on to the second, so the
    // third unit is found only if the whole chain is followed.
    first_pile->next = second_pile;
    subject.next = first_pile;

    unit_snapshot_t t(pushed);
    steps.report_after_pass_defeats(s, subject, t);
    EXPECT_EQ(s.reported_units, (std::set<int32_t>{second->id, third->id}));
    EXPECT_TRUE(system.units.count(pushed->id) && system.units.count(survivor->id));
    // Reported units leave the system's list; the local pointers keep them alive, which is why
    // their ids can still be read here.
    EXPECT_FALSE(system.units.count(second->id) || system.units.count(third->id));
    EXPECT_EQ(second_pile->crash_timing_t::crash->defeat_kind, 0);  // its reason: an ordinary defeat
    EXPECT_EQ(second_pile->pre_subject_t::crash->defeat_kind, -1);  // untouched: it stands
}

TEST_F(ReactionsTest, TheShotsPathRevealsItsHiddenTrapsAndIsShown) {
    RecordBytes trap(76);
    trap.i32(0, 800).i32(12, 3).i32(16, 1);
    WriteUnits({BattleUnitRecord(501, {80, 10, 10, 10}), trap});
    using cells_t = std::vector<stratum::cell_t>;
    // In the last case the line from (5, 5) to (9, 7) rises 2 over 4: it leaves row 5 at x = 6,
    // which puts (6, 6) after (6, 5), and row 6 at x = 8, which puts (8, 7) after (8, 6). That
    // walk keeps the user's own cell, which the diagonal path leaves out; the focus is in none of
    // the three paths.
    const struct {
        int32_t skill;
        cells_t range;
        stratum::cell_t focus, trap;
        cells_t path;
    } cases[] = {
        // The range's cells less the focus.
        {kPathBeam, {{6, 5}, {7, 5}, {8, 5}}, {8, 5}, {7, 5}, {{6, 5}, {7, 5}}},
        // A diagonal shot: the steps between user and focus.
        {kPathShot, {{9, 9}}, {9, 9}, {7, 7}, {{6, 6}, {7, 7}, {8, 8}}},
        // Off the lines: every cell the walk toward the focus meets.
        {kPathShot, {{9, 7}}, {9, 7}, {7, 6}, {{5, 5}, {6, 5}, {6, 6}, {7, 6}, {8, 6}, {8, 7}}},
    };
    for (const auto& c : cases) {
        // Units and floor entries of the case before are removed, so that the trap made below is
        // the only one that can show up in the ignite suborders.
        index.entries.clear();
        system.units.clear();
        auto player = Player({5, 5});
        auto hidden = battle::unit::create_trap(system, UnitInfo(800), c.trap, 7, 1, 3);
        index.add(hidden);
        skill_use_t use(find_skillinf_by_value(c.skill), 0, {}, 0);
        skill_use_state_t s = UseOn(player, *player);
        s.use = &use;
        s.skill = s.display = find_skillinf_by_value(c.skill);
        s.order->focus_cells = c.range;
        s.order->focus_area = stratum::one_cell_area(c.focus);
        steps.player_followups(s);
        const auto footers = SubordersOf<act::footer_so>(*s.order);
        ASSERT_EQ(footers.size(), 1u) << c.skill;
        EXPECT_EQ(footers[0]->path, c.path) << c.focus.x << "," << c.focus.z;
        EXPECT_EQ(hidden->ext, 0) << c.focus.x;
        const auto ignites = SubordersOf<act::ignite_actor_t>(*s.order);
        ASSERT_EQ(ignites.size(), 1u);
        EXPECT_EQ(ignites[0]->object_id, hidden->id);
    }
}

TEST_F(ReactionsTest, ACompanionsTpCostIsChargedAndShown) {
    WriteConfig({{3, 100}});
    auto player = Player({5, 5});
    auto valet = Valet({6, 5});
    battle::unit::set_player_tp(21);
    auto s = UseOn(valet, *player);
    s.skill = s.display = find_skillinf_by_value(0x10000500);
    s.user_is_companion = true;
    s.order->use_state = 2;
    steps.charge_costs(s);
    // The cost comes out of the player's TP, 21 - 12 = 9, though the valet is the user; the
    // suborder still names the valet.
    EXPECT_EQ(battle::unit::get_player_tp(), 9);
    const auto shown = SubordersOf<act::show_consumed_t>(*s.order);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->unit_id, valet->id);
    EXPECT_EQ(shown[0]->tp, 9);
    EXPECT_EQ(shown[0]->max_tp, 100);

    // Order flags 0 and 2 together pay nothing.
    s.order_flags = 0x05;
    steps.charge_costs(s);
    EXPECT_EQ(battle::unit::get_player_tp(), 9);
}

TEST_F(ReactionsTest, TheBreakRollStepsItsEngineOnceWhateverItDraws) {
    WriteConfig({{210, 1.0}, {211, 1}, {212, 1}});
    for (int32_t n : {0, 1, 5}) {
        Xorshift::xorshift_t<32> expected = engine;
        // Zero items take no step; the other counts take exactly one, even when two items break.
        // At least one item then breaks, so a count of 1 gives exactly 1 and a count of 5 gives 1
        // or 2.
        if (n != 0) expected();
        const int32_t broken = roll_break_count(n);
        EXPECT_EQ(engine, expected) << n;
        EXPECT_EQ(broken == 0, n == 0) << n;
        EXPECT_LE(broken, std::max(n, 1));
        EXPECT_LE(broken, 2);
    }
}

TEST_F(ReactionsTest, SummonCandidatesListEachIdOnceAndStepTheEngineOnce) {
    WriteUnits({BattleUnitRecord(601, {40, 8, 8, 8}), BattleUnitRecord(602, {40, 8, 8, 8}),
                BattleUnitRecord(604, {40, 8, 8, 8}, 0, 1, 0x04)});
    // 604's record has bit 2 of byte 0x49: it is never a candidate of its own.
    for (int32_t id : {601, 602, 604}) ASSERT_NE(data::add_valet_record(id, 1).record, nullptr);
    // The flag is true for ids from the set. Id 700 is listed although no record was added for it,
    // 0 in the set is ignored, and the excluded id is left out even when the set names it, as in
    // the last case.
    struct Case {
        std::set<int32_t> set;
        int32_t excluded;
        std::vector<summon_candidate_t> expected;  // in id order
    } cases[] = {
        {{602, 700}, 0, {{601, false}, {602, true}, {700, true}}},
        {{602, 0}, 601, {{602, true}}},
        {{}, 601, {{602, false}}},
        {{601}, 601, {{602, false}}},
    };
    for (const Case& c : cases) {
        Xorshift::xorshift_t<32> expected = engine;
        expected();
        auto list = summon_candidates(c.set, c.excluded);
        EXPECT_EQ(engine, expected);
        std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        EXPECT_EQ(list, c.expected);
    }
    // Zeros are skipped and the rest is merged into the set. Id 603 has no unit record here and is
    // collected all the same.
    std::set<int32_t> ids;
    const std::string record = Passive(0, 0, {601, 0, 603, 602});
    collect_record_ids(ids, reinterpret_cast<const uint8_t*>(record.data()));
    EXPECT_EQ(ids, (std::set<int32_t>{601, 602, 603}));
}

}  // namespace reactions_test
}  // namespace quenlow::battle_testing
