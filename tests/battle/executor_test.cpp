// The skill executor in a small battle, with fake actions and a fake range: the
// order a use yields, its results, confusion, the hit step, the passes and the
// fixed points of the steps other parts own; the targets and focus of a use; the
// warp follow context.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "battle/ai/warp_placement.h"
#include "battle/base/logic_serial.h"
#include "battle/logic/action_factory.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/skill_executor.h"
#include "battle/logic/skill_reactions.h"
#include "battle/logic/skill_targets.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/warp_follow.h"
#include "data/run_state.h"
#include "tests/battle/logic_fixture.h"

namespace quenlow::battle_testing {
namespace executor_test {

using namespace battle::logic;
namespace act = battle::act;
using battle::unit::unit_t;

// What the fake actions and steps were asked, in order.
std::vector<std::string>* trace = nullptr;
void Note(const std::string& line) {
    if (trace != nullptr) trace->push_back(line);
}

// Byte 0x22 bit 7 of a fake record: its hit test misses; bit 6: its compute moves
// the user one cell right; bit 5: it asks for an extra step.
class FakeAction : public action_t, public has_is_hit_t {
public:
    using action_t::action_t;
    bool is_hit(unit_snapshot_t& t) override {
        Note("hit " + std::to_string(t.unit->left()));
        return (record->raw[0x22] & 0x80) == 0;
    }
    bool call(act::subject_t& subject, unit_snapshot_t& t, const target_list_t&) override {
        Note("call " + std::to_string(t.unit->left()) + " state " + std::to_string(subject.hit_level));
        if ((record->raw[0x22] & 0x40) != 0)
            user->unit->place_at({user->unit->left() + 1, user->unit->top()});
        if ((record->raw[0x22] & 0x20) != 0) user->extra_step = 1;
        return true;
    }
};
// Like the real actions, asks its memo again in its compute step.
class AskingAgain : public FakeAction {
public:
    using FakeAction::FakeAction;
    bool call(act::subject_t&, unit_snapshot_t& t, const target_list_t&) override {
        const auto it = hit_memo.find(t.unit.get());
        Note(std::string("again ") + (it == hit_memo.end()        ? "unasked"
                                      : it->second == kHitMemoHit ? "hit"
                                                                  : "missed"));
        return true;
    }
};
class FakeGlobal : public action_t, public has_global_before_compute_t {
public:
    using action_t::action_t;
    bool before_compute(const target_list_t& targets) override {
        Note("before " + std::to_string(targets.size()));
        return (record->raw[0x22] & 0x10) != 0;
    }
};
class FakeAfter : public action_t, public has_global_after_compute_t {
public:
    using action_t::action_t;
    void after_compute(const target_list_t&, int32_t hit_mode) override {
        Note("after " + std::to_string(hit_mode));
    }
};

template <class T>
std::unique_ptr<action_t> Make(act::action_t* o, unit_snapshot_t* u, skill_use_t* s,
                               const info::skillinf_t* r, const info::skillinf_t* l) {
    return std::make_unique<T>(o, u, s, r, l);
}

class RecordingSteps : public skill_use_steps_t {
public:
    void react(skill_use_state_t&, unit_snapshot_t& t) override {
        Note("react " + std::to_string(t.unit->left()));
    }
    bool report_defeat(skill_use_state_t&, act::subject_t&, unit_t*, unit_snapshot_t& t) override {
        Note("defeat " + std::to_string(t.unit->left()));
        return false;
    }
    void report_after_pass_defeats(skill_use_state_t&, act::subject_t&, unit_snapshot_t& t) override {
        Note("after defeats " + std::to_string(t.unit->left()));
    }
    void report_user_defeat(skill_use_state_t&) override { Note("user defeat"); }
    void player_followups(skill_use_state_t&) override { Note("followups"); }
    void item_line_and_throw(skill_use_state_t&) override { Note("item line"); }
    void charge_costs(skill_use_state_t&) override { Note("costs"); }
    void consume_item(skill_use_state_t&) override { Note("consume"); }
    void warp_bookkeeping(skill_use_state_t&) override { Note("warp"); }
};

constexpr uint8_t kTested = 0x10;  // byte 0x55 bit 4

class ExecutorTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        trace = &lines;
        install_action_maker(2, Make<FakeAction>);
        install_action_maker(3, Make<FakeAction>);
        install_action_maker(7, Make<FakeGlobal>);
        install_action_maker(21, Make<FakeAfter>);
        logic_services().resolve_range = [this](const range_request_t& r) {
            ++resolutions;
            last_request = r;
            return range;
        };
    }
    // Writes the tables (every table loads again, so units come after them) and
    // places the player and two enemies on one row.
    void Begin(const std::vector<std::string>& skills, const std::vector<std::string>& passives = {}) {
        Table("btSkill", 88, skills);
        if (!passives.empty()) Table("btPassive", 48, passives);
        WriteUnits({RecordBytes(76).i32(0, 700).i32(12, 5)});
        player = Player({5, 5});
        near = Enemy({6, 5});
        far = Enemy({8, 5});
    }
    void TearDown() override {
        reset_action_makers();
        install_skill_use_steps(nullptr);
        trace = nullptr;
        LogicTest::TearDown();
    }
    // One group over both enemies, far one first.
    void AimAtBoth() { range.groups = {{{{6, 5}, {9, 6}}, {}, {far, near}}}; }
    const info::skillinf_t* Skill(int32_t id) { return find_skillinf_by_value(id); }
    std::shared_ptr<act::action_t> Use(unit_t& user, int32_t skill, int32_t commit = 0,
                                       int32_t* result = nullptr, const skill_use_flags_t* flags = nullptr) {
        skill_use_t use(Skill(skill), 0, {}, 0);
        std::shared_ptr<act::action_t> order;
        const skill_use_flags_t none;
        const int32_t r = execute_skill(orders, &order, user, 0, use, flags != nullptr ? flags : &none,
                                        commit, 0, nullptr, 0, nullptr, nullptr, nullptr, 0, 0);
        if (result != nullptr) *result = r;
        return order;
    }

    std::vector<std::string> lines;
    resolved_range_t range;
    range_request_t last_request;
    int resolutions = 0;
    act::order_list_t orders;
    std::shared_ptr<battle::unit::player_unit_t> player;
    std::shared_ptr<battle::unit::enemy_unit_t> near, far;
};

TEST_F(ExecutorTest, AUseYieldsOneOrderWithItsSubjectsInDistanceOrder) {
    Begin({SkillRecord({0x10000010, 2, 0, 0, 0, {{0x55, kTested}}}),
           SkillRecord({0x10800010, 2, 1, 0, 0, {{0x55, kTested}, {0x22, 0x80}}}),
           SkillRecord({0x10800010, 21, 2, 0, 0, {}})});
    install_skill_use_steps(std::make_unique<RecordingSteps>());
    AimAtBoth();
    skill_use_t use(Skill(0x10000010), 0, {}, 0);
    const uint64_t serial = battle::logic_serial;
    EXPECT_EQ(execute_skill_use(orders, *player, use, nullptr, nullptr, 0), 1);
    EXPECT_EQ(battle::logic_serial, serial + 1);
    ASSERT_EQ(orders.size(), 1u);
    const auto* order = dynamic_cast<act::action_t*>(orders[0].get());
    ASSERT_NE(order, nullptr);
    ASSERT_EQ(order->subjects.size(), 2u);
    EXPECT_EQ(order->subjects[0].id, near->id);  // nearest first
    EXPECT_EQ(order->subjects[0].hit_level, 2);
    EXPECT_EQ(order->subjects[1].id, far->id);
    EXPECT_EQ(order->use_state, 2);
    EXPECT_EQ(order->focus_area, (stratum::both_edge_t{{6, 5}, {9, 6}}));
    EXPECT_EQ(last_request.committed, 1);
    EXPECT_EQ(last_request.key.weapon_item_id, 0);
    // The head hits, so the second tested record is never asked; a party user's
    // targets on the other side may react; the after pass
    // reports each target's defeat; the steps come at their fixed points.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"hit 6", "call 6 state 2", "call 6 state 2", "react 6", "defeat 6",
                                        "hit 8", "call 8 state 2", "call 8 state 2", "react 8", "defeat 8",
                                        "after 2", "after defeats 6", "after defeats 8", "user defeat",
                                        "followups", "item line", "costs", "consume"}));
}

TEST_F(ExecutorTest, AUserFellByItsOwnReflectedBlowIsReportedAsTheUsesOwnDefeat) {
    constexpr int32_t kMirror = 0x24000301;  // effect kind 101: reflects every blow
    // A reflectable attack of class A.
    Begin({std::string(RecordBytes(88)
                           .i32(0, 0x10000030)
                           .i32(0x1C, 2)
                           .u8(32, 0x01)
                           .f32(52, 1)
                           .f32(56, 0)
                           .f32(60, 1)
                           .i32(68, -1)
                           .u8(84, 0x20))},
          {Passive(kMirror, 101)});
    reset_action_makers();  // the attack's own class
    install_reaction_steps();
    near->grant_passive(kMirror, 1);
    far->set_hp(1.0, false);
    range.groups = {{near->area(), {}, {near}}};
    const auto order = Use(*far, 0x10000030, 1);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->subjects.front().reflected, 1);
    EXPECT_LT(far->raw_hp(), 1.0);
    EXPECT_EQ(order->user_dead_value, 1);
    EXPECT_EQ(system.units.count(far->id), 0u) << "a fallen user leaves the battle";
    EXPECT_EQ(system.units.count(near->id), 1u);
}

// The use plays its presentation id as its motion: the record's own id for
// 0x23FFFFFF.
TEST_F(ExecutorTest, AUsePlaysItsPresentationIdAsItsMotion) {
    const auto with_presentation = [](int32_t id, int32_t presentation) {
        std::string record = SkillRecord({id, 2, 0, 0, 0, {}});
        std::memcpy(record.data() + 8, &presentation, sizeof presentation);
        return record;
    };
    Begin({with_presentation(0x10000010, 0x23000007), with_presentation(0x10000011, 0x23FFFFFF)});
    AimAtBoth();
    const auto first = Use(*player, 0x10000010);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->motion_id, 0x23000007);
    const auto own = Use(*player, 0x10000011);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->motion_id, 0x10000011);
}

// A record with bit 0x10 of byte 0x51 snapshots the companions alive at the use.
TEST_F(ExecutorTest, AUseRecordsTheLivingCompanionsWhenItsRecordAsks) {
    Begin({SkillRecord({0x10000010, 2, 0, 0, 0, {{0x51, 0x10}}}), SkillRecord({0x10000011, 2, 0, 0, 0, {}})});
    AimAtBoth();
    auto valet = Valet({4, 5});
    system.companions.insert({{false, 1}, valet});
    for (const double hp : {1.0, 0.5}) {
        valet->set_hp(hp, false);
        const auto order = Use(*player, 0x10000010);
        ASSERT_NE(order, nullptr);
        EXPECT_EQ(order->living_units, hp >= 1.0 ? std::vector<int32_t>{valet->id} : std::vector<int32_t>{});
    }
    valet->set_hp(5.0, false);
    const auto plain = Use(*player, 0x10000011);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->living_units.empty());
}

TEST_F(ExecutorTest, TheResultSaysWhetherAndHowTheUseRan) {
    Begin({SkillRecord({0x10000010, 3, 0, 0, 0, {}}), SkillRecord({0x10000011, 3, 0, 0, 0, {{0x22, 0x20}}}),
           SkillRecord({0x10000012, 3, 0, 0, 0, {{0x22, 0x40}}})});
    int32_t result = -9;
    auto order = Use(*player, 0x10000010, 0, &result);  // nobody in range, not committed
    EXPECT_EQ(result, 0);
    EXPECT_NE(order, nullptr);
    EXPECT_TRUE(orders.empty());
    Use(*player, 0x10000010, 1, &result);  // committed: goes ahead without a target
    EXPECT_EQ(result, 1);
    EXPECT_EQ(orders.size(), 1u);
    AimAtBoth();
    Use(*player, 0x10000011, 0, &result);
    EXPECT_EQ(result, 2);  // an action asked for an extra step
    // A use that moves its user answers -1, however it went.
    skill_use_t use(Skill(0x10000012), 0, {}, 0);
    EXPECT_EQ(execute_skill_use(orders, *player, use, nullptr, nullptr, 0), -1);
}

// The use line reaches the log: it opens the order's lines, ahead of the lines
// the actions add, and is shown as the timeline starts; without the line-writing
// flag, or without a text, the use shows none.
class LoggingAction : public FakeAction {
public:
    using FakeAction::FakeAction;
    bool call(act::subject_t& subject, unit_snapshot_t& t, const target_list_t& all) override {
        auto& line = order->add<act::show_log_t>();
        line.text = "hit";
        line.timing = 4;
        return FakeAction::call(subject, t, all);
    }
};

TEST_F(ExecutorTest, TheUseLineOpensTheLinesOfTheOrder) {
    install_action_maker(2, Make<LoggingAction>);
    Begin({SkillRecord({0x10000010, 2, 0, 0, 0, {{0x55, kTested}}})});
    range.groups = {{{{6, 5}, {7, 6}}, {}, {near}}};
    const auto lines_of = [](const act::action_t& order) {
        std::vector<std::pair<std::string, int32_t>> out;
        for (const auto* line : SubordersOf<act::show_log_t>(order))
            out.emplace_back(line->text, line->timing);
        return out;
    };
    skill_use_t plain(Skill(0x10000010), 0, {}, 1);
    ASSERT_EQ(execute_skill_use(orders, *player, plain, nullptr, nullptr, 0), 1);
    ASSERT_EQ(orders.size(), 1u);
    const auto* order = dynamic_cast<act::action_t*>(orders[0].get());
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(lines_of(*order),
              (std::vector<std::pair<std::string, int32_t>>{{"T151|0=[80ffff]Hero", 0}, {"hit", 4}}));
    EXPECT_EQ(order->suborders.size(), 2u);

    // Order flags without bit 0: no use line.
    std::shared_ptr<act::action_t> quiet;
    skill_use_t again(Skill(0x10000010), 0, {}, 1);
    const skill_use_flags_t none;
    execute_skill(orders, &quiet, *player, 0, again, &none, 1, 0, nullptr, 0x02, nullptr, nullptr, nullptr, 0,
                  0);
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(lines_of(*quiet), (std::vector<std::pair<std::string, int32_t>>{{"hit", 4}}));
}

TEST_F(ExecutorTest, AConfusedUserTurnsToAnyOtherDirectionAndForgetsItsAim) {
    Begin({SkillRecord({0x10000010, 3, 0, 0, 0, {}})});
    skill_use_flags_t confused;
    confused.bytes[1] = 1;
    std::set<int32_t> seen;
    for (int i = 0; i < 200; ++i) {
        player->set_dir(2);
        int32_t result = 0;
        auto order = Use(*player, 0x10000010, 0, &result, &confused);
        EXPECT_EQ(result, 1);  // confusion commits the use
        EXPECT_EQ(order->user.turned, 1);
        seen.insert(player->dir());
    }
    EXPECT_EQ(seen, (std::set<int32_t>{0, 1, 3, 4, 5, 6, 7}));
}

TEST_F(ExecutorTest, TheHitStepFollowsTheTestedActions) {
    Begin(
        {// untested head, then a tested record that misses: missed
         SkillRecord({0x10000020, 3, 0, 0, 0, {}}),
         SkillRecord({0x10800020, 2, 0, 0, 0, {{0x55, kTested}, {0x22, 0x80}}}),
         // two tested records, the second hits: hit
         SkillRecord({0x10000030, 2, 0, 0, 0, {{0x55, kTested}, {0x22, 0x80}}}),
         SkillRecord({0x10800030, 2, 0, 0, 0, {{0x55, kTested}}}),
         // a global step that reports nothing, then a hit: the state stays 1
         SkillRecord({0x10000040, 7, 0, 0, 0, {}}), SkillRecord({0x10800040, 2, 0, 0, 0, {{0x55, kTested}}})},
        {Passive(0x24000139, 139, {0x10000030})});
    range.groups = {{near->area(), {}, {near}}};
    auto missed = Use(*player, 0x10000020);
    EXPECT_EQ(missed->subjects.at(0).hit_level, 0);
    EXPECT_EQ(missed->use_state, 0);
    auto hit = Use(*player, 0x10000030);
    EXPECT_EQ(hit->subjects.at(0).hit_level, 2);
    EXPECT_EQ(hit->use_state, 2);
    auto global = Use(*player, 0x10000040);
    EXPECT_EQ(global->subjects.at(0).hit_level, 2);
    EXPECT_EQ(global->use_state, 1);
    // A target whose kind-139 passive names the skill is missed, yet computed.
    near->grant_passive(0x24000139, 1);
    lines.clear();
    auto warded = Use(*player, 0x10000030);
    EXPECT_EQ(warded->subjects.at(0).hit_level, 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "call 6 state 0"), 2);
}

// The executor keeps the answer of a hit test in the action's own convention, so
// what the action reads back later agrees with the hit step.
TEST_F(ExecutorTest, TheHitStepKeepsItsAnswerAsTheActionReadsIt) {
    install_action_maker(9, Make<AskingAgain>);
    Begin({SkillRecord({0x10000020, 9, 0, 0, 0, {{0x55, kTested}}}),
           SkillRecord({0x10000030, 9, 0, 0, 0, {{0x55, kTested}, {0x22, 0x80}}})});
    range.groups = {{near->area(), {}, {near}}};
    for (const auto& [skill, level, seen] :
         {std::tuple{0x10000020, 2, "again hit"}, std::tuple{0x10000030, 0, "again missed"}}) {
        lines.clear();
        EXPECT_EQ(Use(*player, skill)->subjects.at(0).hit_level, level);
        EXPECT_EQ(lines, (std::vector<std::string>{"hit 6", seen})) << skill;
    }
}

TEST_F(ExecutorTest, SmokeTakesTargetsInWithoutAHitTest) {
    Begin({SkillRecord({0x10000010, 2, 0, 0, 0, {{0x55, kTested}}})});
    AimAtBoth();
    auto trap = battle::unit::create_trap(system, UnitInfo(700), {8, 5}, 1, 0, INT_MAX);
    index.add(trap);
    auto order = Use(*player, 0x10000010);
    EXPECT_EQ(order->subjects.at(0).hit_level, 2);
    EXPECT_EQ(order->subjects.at(1).hit_level, 1);  // the far target stands in smoke
    // A user in smoke sees nobody outside its own cell.
    index.remove_object(trap->id);
    index.add(battle::unit::create_trap(system, UnitInfo(700), {5, 5}, 1, 0, INT_MAX));
    order = Use(*player, 0x10000010);
    EXPECT_EQ(order->subjects.at(0).hit_level, 1);
    EXPECT_EQ(order->subjects.at(1).hit_level, 1);
}

TEST_F(ExecutorTest, TheBuiltInRecordsAreMadeOnce) {
    for (int32_t type : {28, 60, 64, 74}) {
        const info::skillinf_t& r = builtin_action_record(type);
        EXPECT_EQ(&r, &builtin_action_record(type));
        EXPECT_EQ(r.read_i32(0x1C), type);
        EXPECT_NE(r.raw[0x54] & 0x20, 0);
        EXPECT_EQ(r.read_i32(0x24), INT_MIN);
        EXPECT_TRUE(std::isnan(r.read_f32(0x40)));
    }
}

// ---- targets and focus ----

TEST_F(ExecutorTest, RangeSeedsFollowTheWeaponItem) {
    Begin({SkillRecord({0x10000010, 3, 0, 0, 0, {}}), SkillRecord({0x10000011, 3, 0, 0, 0x220000F1, {}}),
           SkillRecord({0x10000012, 3, 0, 0, kRandomRangeWeapon, {}})});
    skill_use_t plain(Skill(0x10000010), 0, {}, 0), weapon(Skill(0x10000011), 0, {}, 0),
        random(Skill(0x10000012), 0, {}, 0);
    EXPECT_EQ(choose_range(*near, plain, *plain.skill_record).key.seed, 0u);
    EXPECT_EQ(choose_range(*near, weapon, *weapon.skill_record).key.seed, kFixedRangeSeed);
    far->seeds = Xorshift::xorshift_t<64>(0x9E3779B97F4A7C15ull);
    near->seeds = Xorshift::xorshift_t<64>(88172645463325252ull);
    const uint64_t a1 = choose_range(*near, random, *random.skill_record).key.seed;
    const uint64_t a2 = choose_range(*near, random, *random.skill_record).key.seed;
    const uint64_t b1 = choose_range(*far, random, *random.skill_record).key.seed;
    EXPECT_NE(a1, a2);
    EXPECT_NE(a1, b1);
    EXPECT_NE(a1, 0u);
}

TEST_F(ExecutorTest, TheAimedUnitPicksTheLargerGroupThenTheEarlier) {
    Begin({SkillRecord({0x10000010, 3, 0, 0, 0, {}})});
    auto third = Enemy({9, 9});
    skill_use_t use(Skill(0x10000010), 0, near, 0);
    target_request_t ask;
    ask.user = player.get();
    ask.use = &use;
    ask.skill = use.skill_record;
    ask.aimed = near;
    const stratum::both_edge_t small{{6, 5}, {7, 6}}, large{{6, 5}, {9, 6}};
    range.groups = {{small, {}, {near}}, {large, {}, {near, far}}};
    act::action_t order;
    EXPECT_EQ(resolve_skill_targets(ask, order).focus_units.size(), 2u);
    EXPECT_EQ(order.focus_area, large);
    range.groups = {{small, {}, {near}}, {large, {}, {near}}, {third->area(), {}, {third}}};
    resolve_skill_targets(ask, order);
    EXPECT_EQ(order.focus_area, small);
    // Without an aim the group nearest the user wins.
    ask.aimed.reset();
    range.groups = {{third->area(), {}, {third}}, {small, {}, {near}}};
    resolve_skill_targets(ask, order);
    EXPECT_EQ(order.focus_area, small);
    EXPECT_EQ(player->get_pc()->reached_units, 1);
}

TEST_F(ExecutorTest, AFixedTargetNeedsNoRange) {
    Begin({SkillRecord({0x10000010, 3, 0, 0, 0, {}})});
    skill_use_t use(Skill(0x10000010), 0, {}, 0);
    std::shared_ptr<act::action_t> order;
    execute_skill(orders, &order, *player, 0, use, nullptr, 0, 0, nullptr, 0, nullptr, far, nullptr, 0, 0);
    EXPECT_EQ(resolutions, 0);
    EXPECT_EQ(order->fixed_target, 1);
    ASSERT_EQ(order->subjects.size(), 1u);
    EXPECT_EQ(order->subjects[0].id, far->id);
}

TEST_F(ExecutorTest, AnItemUseKeepsItsTargetsWhenTheFilterPassesNone) {
    Begin({SkillRecord({0x10000010, 1, 0, 0, 0, {}})});
    skill_use_t use(Skill(0x10000010), 0, {}, 0);
    target_request_t ask;
    ask.user = player.get();
    ask.use = &use;
    ask.skill = use.skill_record;
    range.groups = {{{{6, 5}, {9, 6}}, {}, {near, far}}};
    act::action_t order;
    EXPECT_EQ(resolve_skill_targets(ask, order).focus_units.size(), 2u);
    // Units standing outside their group's area are dropped first.
    range.groups = {{{{0, 0}, {1, 1}}, {}, {near, far}}, {near->area(), {}, {near}}};
    const skill_targets_t found = resolve_skill_targets(ask, order);
    ASSERT_EQ(found.focus_units.size(), 1u);
    EXPECT_EQ(found.focus_units[0], near);
}

// ---- warp follow ----

class WarpTest : public ExecutorTest {
protected:
    void SetUp() override {
        ExecutorTest::SetUp();
        Begin({SkillRecord(0x10000010, 3)}, {Passive(0x24000006, 0)});
        record_player_warp_mark(data::get_dung2_record(), 5 * 20 + 5, 3);
        system.living_chain = 2;
    }
};

TEST_F(WarpTest, ADefaultContextRestrictsNothing) {
    warpable_t context;
    EXPECT_EQ(context.unbound, 1);
    EXPECT_EQ(context.warp(), nullptr);
    data::learned_skills_t candidates(3);
    context.filter_candidates(*near, candidates);
    EXPECT_EQ(candidates.size(), 3u);
}

TEST_F(WarpTest, AFollowerMustBeNearAliveAndFree) {
    warpable_t context = warpable_t::for_follow(player, far);  // far stands 3 cells away
    EXPECT_EQ(context.transit_place.x, 5);
    EXPECT_EQ(context.transit_place.dir, 3);
    EXPECT_FALSE(context.can_follow(*far));
    far->place_at({7, 5});
    EXPECT_TRUE(context.can_follow(*far));
    EXPECT_FALSE(context.can_follow(*near));  // not the mover
    far->get_ai()->player_warp_mark = player_warp_mark(data::get_dung2_record()).counter;
    EXPECT_FALSE(context.can_follow(*far));  // this warp was followed already
    far->get_ai()->player_warp_mark = 0;
    far->grant_passive(0x24000006, 1);
    EXPECT_FALSE(context.can_follow(*far));

    warpable_t gone = warpable_t::for_follow(Enemy({6, 6}), near);
    system.units.clear();
    EXPECT_FALSE(gone.can_follow(*near));  // the partner is no more
}

// The follower waits at the mark it follows while its skill is worked out and ends
// the warp at its own place.
TEST_F(WarpTest, AFollowerWaitsAtTheMarkAndEndsAtItsOwnPlace) {
    install_warp_service();
    const stratum::cell_t own = near->area().begin;
    const int32_t own_dir = near->dir();
    warpable_t context = warpable_t::for_follow(player, near);
    EXPECT_EQ(context.final_place.x, own.x);
    EXPECT_EQ(context.final_place.dir, own_dir);
    auto warp = context.warp();
    ASSERT_NE(warp, nullptr);
    EXPECT_EQ(near->area().begin, (stratum::cell_t{5, 5}));
    EXPECT_EQ(near->dir(), 3);
    warp->complete();
    EXPECT_EQ(near->area().begin, own);
    EXPECT_EQ(near->dir(), own_dir);
    logic_services().make_warping = nullptr;
}

// A companion partner's warp is marked under its race, whatever record it now uses.
TEST_F(WarpTest, ACompanionsMarkIsKeptByItsRace) {
    auto valet = Valet({7, 5});
    valet->set_data(UnitInfo(700), false);
    ASSERT_NE(valet->data_id(), valet->race_id());
    reset_warp_marks(data::get_dung2_record());  // a companion warp counts from here
    warpable_t context = warpable_t::for_follow(valet, near);
    EXPECT_FALSE(context.can_follow(*near));
    record_valet_warp_mark(data::get_dung2_record(), valet->race_id(), 7 + 5 * 20, 2);
    EXPECT_TRUE(context.can_follow(*near));
}

TEST_F(WarpTest, TheWarpIsMadeOnceWhileHeld) {
    warpable_t context = warpable_t::for_follow(player, near);
    auto first = context.warp();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(context.warp(), first);
    EXPECT_EQ(first->partner_unit(), player);
    ASSERT_EQ(near->warps.size(), 1u);
    first.reset();
    auto second = context.warp();
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(near->warps.size(), 1u);  // the expired one at the end was dropped
}

}  // namespace executor_test
}  // namespace quenlow::battle_testing
