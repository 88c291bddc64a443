// The skill logic's plumbing in a small battle: DP and level reports, snapshots,
// the skill use request and its flags, the action factory and the action base,
// stat values and gauge writes, and the shared action helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "battle/base/logic_serial.h"
#include "battle/logic/action_classes.h"
#include "battle/logic/action_factory.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/skill_use.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/stat_values.h"
#include "battle/unit/hold.h"
#include "data/companions.h"
#include "data/game_data.h"
#include "tests/battle/logic_fixture.h"

namespace quenlow::battle_testing {
namespace logic_test {

using namespace battle::logic;
namespace act = battle::act;
using battle::unit::kTypeRankEnemy;

// A deviltry record: skill, minimum level, rank (the runtime block not yet set up).
std::string Deviltry(int32_t skill, uint16_t rank) {
    // Fields are placed by byte offset, and the 28 bytes must agree with the record size given to
    // Table for btDeviltry, or the second record would be read from the wrong place.
    return RecordBytes(28).i32(0, skill).u16(6, 1).u16(10, rank).i32(12, 1);
}

// Adds a small set of DP skills to the battle fixture. Tests that need them call WriteDeviltry
// after writing the units; the others write their own tables.
class SkillLogicTest : public LogicTest {
protected:
    // Two deviltry skills: DP cost 10 (rank 1) and 30 (rank 2); usable while the
    // player's DP reaches their cost. The curve's maximum is 30.
    void WriteDeviltry() {
        // The 16 bit value at offset 6 is the cost that skill_value gives to the usability test
        // below.
        Table("btSkill", 88,
              {RecordBytes(88).i32(0, 0x10000100).i16(6, 10), RecordBytes(88).i32(0, 0x10000101).i16(6, 30)});
        Table("btDeviltry", 28, {Deviltry(0x10000100, 1), Deviltry(0x10000101, 2)});
        // Stands in for the full usability rules so that DP alone decides. A skill is usable at
        // exactly its cost: 10.0 is enough for the one costing 10.
        logic_services().can_use_skill_now = [](battle::unit::player_unit_t&, const info::skillinf_t& skill) {
            return battle::unit::get_player_dp() >= static_cast<float>(skill.skill_value());
        };
        // Names under the key the log lines look up, so the expected messages can be written out
        // in full.
        texts[{1, 0x10000100, -1}] = "Fang";
        texts[{1, 0x10000101, -1}] = "Storm";
    }
};

// ---- DP ----

TEST_F(SkillLogicTest, DpGainsStopAtTheMaximumAndMakeSkillsUsable) {
    WriteUnits();
    WriteDeviltry();
    auto player = Player();
    auto enemy = Enemy();
    act::action_t order;
    // Starting below both costs, the gain passes 10 and 30 in one step, so both skills become
    // usable and each gets its own log line.
    show_dp(system, order, 5);  // 5 x the first band's factor (about 10) passes 30
    EXPECT_EQ(battle::unit::get_player_dp(), 30.0f);
    const auto shown = SubordersOf<act::show_dp_t>(order);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->dp, 30);
    const auto lines = SubordersOf<act::show_log_t>(order);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->text, "T183|1=[ff80ff]Fang");
    EXPECT_EQ(lines[1]->text, "T183|1=[ff80ff]Storm");
    EXPECT_EQ(lines[0]->timing, 8);
    const auto flashes = SubordersOf<act::singly_so>(order);
    ASSERT_EQ(flashes.size(), 2u);  // one per registered unit
    EXPECT_EQ(flashes[0]->effect, 25);

    // At the maximum a gain changes nothing and reports nothing.
    act::action_t again;
    // A second order is used so that suborders from the first gain cannot hide an unwanted new
    // one.
    show_dp(system, again, 1);
    EXPECT_TRUE(again.suborders.empty());
    (void)enemy;
}

TEST_F(SkillLogicTest, ALossBelowZeroIsStoredButReportedAsZero) {
    WriteUnits();
    WriteDeviltry();
    auto player = Player();
    // Starting at 30, a change of -2 at a factor of about 20 takes off about 40 and stores about
    // -10. The report is held at 0, so the stored and the reported value differ here.
    battle::unit::set_player_dp(30.0f);
    // Above the largest threshold the largest band applies (factor about 20).
    const dp_change_result_t loss = player_dp_change(*player, -2);
    EXPECT_TRUE(loss.changed);
    EXPECT_LT(battle::unit::get_player_dp(), -9.0f);
    EXPECT_EQ(loss.dp, 0);
    EXPECT_TRUE(loss.ids.empty());
    // The next change starts from 0: 1 x the first band's factor.
    const dp_change_result_t gain = player_dp_change(*player, 1);
    EXPECT_EQ(gain.dp, 10);
    EXPECT_EQ(gain.ids, (std::vector<int32_t>{0x10000100}));

    // DP exactly at a threshold takes the next band's factor (about 20 at 10).
    battle::unit::set_player_dp(10.0f);
    act::order_list_t orders;
    // 10 + 1 x about 20 reaches the maximum of 30. The skill costing 10 was usable before the
    // change, so it is not reported again and one log order is left.
    apply_dp_change(*player, orders, 1, nullptr);
    EXPECT_EQ(battle::unit::get_player_dp(), 30.0f);
    const auto dp_orders = OrdersOf<act::change_dp_t>(orders);
    ASSERT_EQ(dp_orders.size(), 1u);
    EXPECT_EQ(dp_orders[0]->dp, 30);
    EXPECT_EQ(dp_orders[0]->subject, player->id);
    EXPECT_TRUE(dp_orders[0]->waits_for_units);
    EXPECT_EQ(OrdersOf<act::log_t>(orders).size(), 1u);  // Storm became usable
    EXPECT_EQ(OrdersOf<act::flash_unit_t>(orders).size(), 1u);
}

TEST_F(SkillLogicTest, TheDrainRunsOnlyWhileALiveUnitIsBoundToDp) {
    // Unit 601 is the one whose record ties it to the player's DP; the drain depends on such a
    // unit being in the battle.
    WriteUnits({BattleUnitRecord(601, {40, 8, 8, 8}, 0, 1, 0x04)});
    WriteDeviltry();
    auto player = Player();
    battle::unit::set_player_dp(5.0f);
    // No bound unit is registered yet, so the drain leaves DP alone and reports no change.
    EXPECT_FALSE(drain_player_dp(*player).changed);
    auto bound = battle::unit::create_valet(system, UnitInfo(601), {6, 6}, 0);
    // The unit is put in the system's map by hand under its own id, and from then on the drain can
    // find it.
    system.units.insert_or_assign(bound->id, bound);
    dp_change_result_t drained = drain_player_dp(*player);
    EXPECT_TRUE(drained.changed);
    EXPECT_EQ(drained.dp, 4);
    EXPECT_TRUE(drained.ids.empty());
    // Less than one drain step is left: DP stops at 0 instead of going negative, and the report
    // now lists the bound unit. While DP remained, as in the call before, the list was empty.
    battle::unit::set_player_dp(0.5f);
    drained = drain_player_dp(*player);
    EXPECT_EQ(battle::unit::get_player_dp(), 0.0f);
    EXPECT_EQ(drained.ids, (std::vector<int32_t>{bound->id}));
}

// ---- levels ----

TEST_F(SkillLogicTest, LevelMessagesNameTheNewlyLearnedSkills) {
    // Each entry is a skill and the level that teaches it. The player's master learns one at level
    // 1 and one at 3, the companion's one at 3, so a step from 2 to 3 teaches 0x10000301 to either
    // of them.
    Table("btMaster", 128,
          {MasterRecord(400, {{0x10000300, 1, 100}, {0x10000301, 3, 100}}),
           MasterRecord(600, {{0x10000301, 3, 100}})});
    texts[{1, 0x10000301, -1}] = "Gust";
    WriteUnits();
    auto player = Player();
    auto valet = Valet();

    // The player learns only from a new peak.
    EXPECT_EQ(level_change_messages(*player, {info::level_up, 3, 3}, 2, std::nullopt).messages,
              (std::vector<std::string>{"T3|0=[80ffff]Hero"}));
    const level_messages_t peak =
        level_change_messages(*player, {info::level_new_peak, 2, 3}, 2, std::nullopt);
    EXPECT_EQ(peak.messages,
              (std::vector<std::string>{"T3|0=[80ffff]Hero", "T5|0=[80ffff]Hero|1=[ff80ff]Gust"}));
    // Without a given cell the effect covers the unit's own area, stored under the unit's id.
    EXPECT_EQ(peak.effects.at(player->id), player->area());
    EXPECT_EQ(level_change_messages(*player, {info::level_down, 3, 3}, 3, std::nullopt).messages,
              (std::vector<std::string>{"T4|0=[80ffff]Hero"}));

    // A companion learns between its old and its current level, the effect at the given cell.
    data::game_data().dvalet.modify()[600] = data::valet_record_t{600, {}, 0, {1, 1, 0}};
    // The companion's current level is read from the unit, so it is raised before the report. Old
    // level 2 and current level 3 then enclose the skill taught at 3.
    valet->set_level(3);
    act::action_t order;
    report_level_to_action(order, *valet, {info::level_up, 3, 3}, 2, true, stratum::cell_t{9, 9});
    const auto shown = SubordersOf<act::show_levelup_t>(order);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->level, 3);
    EXPECT_EQ(shown[0]->first, 1);
    // One line for the level and one for the learned skill.
    EXPECT_EQ(SubordersOf<act::show_log_t>(order).size(), 2u);
    const auto effects = SubordersOf<act::singly_so>(order);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0]->effect, 345);
    // The second corner lies one past the last cell, so a single cell at (9, 9) spans (9, 9) to
    // (10, 10).
    EXPECT_EQ(effects[0]->area, (stratum::both_edge_t{{9, 9}, {10, 10}}));
    EXPECT_EQ(effects[0]->value, 0.1);

    // As orders, addressed to [addressee, subject].
    auto enemy = Enemy();
    act::order_list_t orders;
    report_level_to_orders(orders, *valet, *enemy, {info::level_up, 3, 3}, player.get(), 2, false);
    // The level change comes first and the effect last; the later checks rely on these positions.
    ASSERT_EQ(orders.size(), 4u);
    const auto* change = dynamic_cast<const act::change_lv_t*>(orders[0].get());
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->target, valet->id);
    EXPECT_EQ(change->targets, (std::vector<int32_t>{enemy->id, player->id}));
    EXPECT_EQ(change->type_bits, battle::unit::kTypeValet);
    EXPECT_NE(dynamic_cast<const act::singly_od*>(orders[3].get()), nullptr);
    // A level result with nothing set adds no orders at all.
    act::order_list_t none;
    report_level_to_orders(none, *valet, *enemy, {}, nullptr, 3, false);
    EXPECT_TRUE(none.empty());
}

// ---- snapshots ----

TEST_F(SkillLogicTest, SnapshotsWriteHpWithTheirRecordedMaximum) {
    WriteUnits();
    auto enemy = Enemy();
    // The snapshot takes the unit's HP maximum when it is made and keeps its own copy, which is
    // why writes must go through set_unit_hp to keep the two in step.
    unit_snapshot_t snapshot(enemy);
    EXPECT_EQ(snapshot.recorded_max_hp, 80.0);
    EXPECT_EQ(snapshot.side, 1);
    EXPECT_EQ(snapshot.hostile, 1);
    set_unit_hp(snapshot, 95.0);  // past the recorded maximum: refreshed from the unit
    EXPECT_EQ(snapshot.recorded_max_hp, 95.0);
    EXPECT_EQ(capped_amount(snapshot), 95.0);
    // HP is a fraction, and anything under 1 counts as defeated: at 0.5 the unit is no longer
    // alive and its capped amount is 0, not 0.5.
    set_unit_hp(snapshot, 0.5);
    EXPECT_FALSE(battle::unit::unit_is_alive(*enemy));
    EXPECT_EQ(capped_amount(snapshot), 0.0);
    auto rank = Enemy({3, 3}, 1, kTypeRankEnemy);
    EXPECT_EQ(unit_snapshot_t(rank).side, 2);
}

// ---- the skill use request ----

TEST_F(SkillLogicTest, UseFlagsFollowTheConfusionChanceAndThePlayersRecordTest) {
    // Both passives are needed: the chance test and the record test each depend on one of them, so
    // both units get both.
    Table("btPassive", 48, {Passive(0x24000026, 26), Passive(0x24000132, 132)});
    const std::string weapon_attack = SkillRecord({0x10000400, 2, 0, 0, 0, {{0x54, 0x80}}});
    const std::string plain = SkillRecord({0x10000401, 2, 0, 0, 0, {}});
    Table("btSkill", 88, {weapon_attack, plain});
    WriteUnits();
    auto player = Player();
    auto enemy = Enemy();
    // A braced list in a range for needs one element type, hence the casts from the player and
    // enemy types to their common base.
    for (auto* u : {static_cast<battle::unit::unit_t*>(player.get()),
                    static_cast<battle::unit::unit_t*>(enemy.get())}) {
        u->grant_passive(0x24000026, 1);
        u->grant_passive(0x24000132, 1);
    }
    // The passives were granted after the units were set up, so the party's collected passives are
    // marked stale before any flag is worked out.
    data::invalidate_party_passives();
    const info::skillinf_t* attack = find_skillinf_by_value(0x10000400);
    const info::skillinf_t* other = find_skillinf_by_value(0x10000401);

    struct Case {
        double chance;
        uint8_t confused;
    };
    // Chances at or past the ends are decided without a roll: 1.0 and 2.0 confuse, 0.0 and -1.0 do
    // not.
    for (const Case& c : {Case{1.0, 1}, Case{2.0, 1}, Case{0.0, 0}, Case{-1.0, 0}}) {
        WriteConfig({{30, c.chance}});
        // The generator's state before the call. If it is the same afterwards no number was drawn,
        // so certain outcomes do not shift the random sequence for later rolls.
        const uint32_t before = engine.y;
        const skill_use_t use(attack, 0, {}, 0);
        const skill_use_flags_t flags = skill_use_flags_t::init(*player, use);
        EXPECT_EQ(flags.bytes[1], c.confused) << c.chance;
        EXPECT_EQ(flags.bytes[0], 1);
        EXPECT_EQ(engine.y, before) << "no draw at " << c.chance;
    }
    // The player's use of a record without the two bits, or with a display record: both 0.
    const skill_use_t plain_use(other, 0, {}, 0);
    EXPECT_EQ(skill_use_flags_t::init(*player, plain_use).bytes[0], 0);
    skill_use_t shown(attack, 0, {}, 0);
    shown.display_record = other;
    EXPECT_EQ(skill_use_flags_t::init(*player, shown).bytes[1], 0);
    // Other units always take both tests.
    EXPECT_EQ(skill_use_flags_t::init(*enemy, plain_use).bytes[0], 1);
}

TEST_F(SkillLogicTest, ItemRequestsCarryTheirItemOnlyWhenMadeForAnItemObject) {
    WriteUnits();
    const std::string herb = SkillRecord({0x21000050, 1, 0, 0, 0, {}});
    Table("btSkill", 88, {herb});
    const info::skillinf_t* skill = find_skillinf_by_value(0x21000050);
    data::item_t item;
    item.id = 0x21000050;
    item.flags = 0;
    item.stack = 2;
    // Nonzero seals, so that their removal in the request can be seen.
    item.seals = {4, 5};
    auto object = battle::unit::create_litem(system, UnitInfo(500), {2, 2}, item);

    // The request holds its own item data taken from the object. The item is no equipment, so its
    // seals are cleared to 0 on the way.
    const auto for_item = skill_use_t::for_item(object, skill, nullptr, nullptr);
    EXPECT_TRUE(for_item->carries_item());
    EXPECT_EQ(for_item->item->seals, (std::array<int32_t, 2>{0, 0}));  // seals only for equipment
    EXPECT_EQ(for_item->item_id, 0x21000050);
    // The smallest integer means "not from the bag", which keeps it apart from any real position,
    // including 0.
    EXPECT_EQ(for_item->bag_index, INT32_MIN);

    const auto bag = skill_use_t::for_bag_item(3, skill, 7);
    EXPECT_FALSE(bag->carries_item());
    EXPECT_EQ(bag->bag_index, 3);
    // No item was passed here, so the id comes from the skill record, which shares its id with the
    // item.
    EXPECT_EQ(bag->item_id, 0x21000050);
    EXPECT_EQ(bag->value, 7);
    const auto floor = skill_use_t::for_floor_item(object, skill, 0);
    EXPECT_FALSE(floor->carries_item());
    // The request keeps a weak reference and does not hold the object on the floor alive, so code
    // using it must lock it and be ready for null.
    EXPECT_EQ(floor->floor_item.lock(), object);
    EXPECT_EQ(floor->source_tested, 1);
}

// ---- the factory and the action base ----

TEST_F(SkillLogicTest, TheFactoryMakesTheClassOfEveryCodeAndNoneForTheGaps) {
    // Codes inside the range 2 to 77 that have no class. With 14 of them out of 76, the factory
    // covers 62 codes.
    const std::set<int32_t> gaps = {10, 33, 39, 40, 43, 44, 46, 48, 50, 53, 54, 57, 60, 64};
    act::action_t order;
    // Runs past both ends, so that -1, 0, 1 and 78 to 80 are seen to give null as well.
    for (int32_t code = -1; code <= 80; ++code) {
        info::skillinf_t record{};
        // The class is chosen by the 32 bit code at offset 0x1C; the rest of the record may stay
        // zero for this.
        record.write_i32(0x1C, code);
        // The snapshots and the request can be null here because the action is only made and not
        // run.
        const auto action = create_action(&order, nullptr, nullptr, &record, nullptr);
        const bool expected = code >= 2 && code <= 77 && gaps.count(code) == 0;
        EXPECT_EQ(action != nullptr, expected) << code;
    }
    struct Case {
        int32_t code;
        // Which mix-ins the class of this code must have. global has a meaning only together with
        // before, as it is read through that mix-in.
        bool hit, before, after, global, condition;
    };
    for (const Case& c :
         {Case{2, true, true, false, false, false}, Case{4, true, false, false, false, true},
          Case{5, false, false, true, false, false}, Case{28, false, true, false, false, true},
          Case{31, false, true, false, true, false}, Case{55, false, true, true, true, false},
          Case{47, false, false, false, false, true}, Case{6, false, false, false, false, false}}) {
        info::skillinf_t record{};
        record.write_i32(0x1C, c.code);
        const auto action = create_action(&order, nullptr, nullptr, &record, nullptr);
        ASSERT_NE(action, nullptr);
        // Kept as a pointer because is_global is asked further down, and that is possible only if
        // the cast found the mix-in.
        const auto* before = dynamic_cast<has_global_before_compute_t*>(action.get());
        EXPECT_EQ(dynamic_cast<has_is_hit_t*>(action.get()) != nullptr, c.hit) << c.code;
        EXPECT_EQ(before != nullptr, c.before) << c.code;
        EXPECT_EQ(dynamic_cast<has_global_after_compute_t*>(action.get()) != nullptr, c.after) << c.code;
        EXPECT_EQ(dynamic_cast<base_add_condition_t*>(action.get()) != nullptr, c.condition) << c.code;
        if (before != nullptr) {
            EXPECT_EQ(before->is_global(), c.global) << c.code;
        }
    }
    // Destroying through a mix-in destroys the whole action.
    info::skillinf_t record{};
    record.write_i32(0x1C, 2);
    // Ownership passes from the base pointer to a pointer to one mix-in. Deleting through it is
    // defined only while the mix-in has a virtual destructor, so that must stay when the mix-in is
    // changed.
    std::unique_ptr<has_is_hit_t> through_mixin(
        dynamic_cast<has_is_hit_t*>(create_action(&order, nullptr, nullptr, &record, nullptr).release()));
    EXPECT_NE(through_mixin, nullptr);
}

TEST_F(SkillLogicTest, AnInstalledMakerReplacesACodesClass) {
    struct counted_t : action_t {
        using action_t::action_t;
        // The one difference that shows from outside: this compute gives true where the normal
        // class for code 3 gives false, so the result of call tells which class was made.
        bool compute(act::subject_t&, unit_snapshot_t&) override { return true; }
    };
    // Installing a null maker for 10, a code without a class, is refused and reported with false.
    EXPECT_FALSE(install_action_maker(10, nullptr));
    ASSERT_TRUE(install_action_maker(3, [](act::action_t* o, unit_snapshot_t* u, skill_use_t* s,
                                           const info::skillinf_t* r, const info::skillinf_t* l) {
        // The pointer is converted to the base type explicitly, so the lambda's return type is the
        // one a maker must have and not a pointer to the local class.
        return std::unique_ptr<action_t>(std::make_unique<counted_t>(o, u, s, r, l));
    }));
    WriteUnits();
    auto enemy = Enemy();
    unit_snapshot_t target(enemy);
    act::action_t order;
    info::skillinf_t record{};
    record.write_i32(0x1C, 3);
    const auto action = create_action(&order, nullptr, nullptr, &record, nullptr);
    act::subject_t& subject = action->subject_of(*enemy);
    EXPECT_TRUE(action->call(subject, target, {&target}));
    // Makers are shared by all tests, so the normal ones are put back. Actions already made are
    // not affected; the next one made for code 3 has its usual class again.
    reset_action_makers();
    const auto plain = create_action(&order, nullptr, nullptr, &record, nullptr);
    EXPECT_FALSE(plain->call(subject, target, {&target}));  // call gives compute's false
}

TEST_F(SkillLogicTest, ReflectionIsRolledOncePerUnitAndAction) {
    // The record can be reflected (byte 84 bit 5) and is itself a reflectable attack.
    const std::string attack = SkillRecord({0x10800500, 2, 0, 0, 0, {{32, 0x01}, {84, 0x20}}});
    // The head record comes first in the table and the attack second, so begin() is the skill
    // being used and begin() + 1 the record whose action is tested.
    const std::string head = SkillRecord({0x10000500, 2, 0, 0, 0, {}});
    Table("btSkill", 88, {head, attack});
    Table("btPassive", 48,
          {Passive(0x24000137, 137, {}, {0.4f, 0.4f, 0.4f}), Passive(0x24000138, 137, {}, {1.0f, 1.0f, 1.0f}),
           Passive(0x24000101, 101)});
    WriteUnits();
    auto user = Enemy({1, 1});
    auto target = Enemy({2, 2});
    auto sure = Enemy({3, 3});
    auto mirror = Enemy({4, 4});
    // Three ways to reflect: a chance of 0.4 that needs a roll, a strength of 1.0 that is certain,
    // and another passive that gives code 1 in place of 2.
    target->grant_passive(0x24000137, 1);
    sure->grant_passive(0x24000138, 1);
    mirror->grant_passive(0x24000101, 1);
    unit_snapshot_t user_snap(user), target_snap(target), sure_snap(sure), mirror_snap(mirror);
    const info::skillinf_t* record = btSkill.begin() + 1;
    skill_use_t use(btSkill.begin(), 0, {}, 0);
    act::action_t order;

    auto first = create_action(&order, &user_snap, &use, record, nullptr);
    EXPECT_EQ(first->reflection_of(user_snap), 0);
    EXPECT_TRUE(first->reflections.empty());  // the acting unit is not stored
    const uint32_t before = engine.y;
    // With a chance of 0.4 either outcome is possible, so the test stores the code and asks that a
    // second question give the same one.
    const int32_t code = first->reflection_of(target_snap);
    const uint32_t after = engine.y;
    EXPECT_NE(before, after);
    EXPECT_EQ(first->reflection_of(target_snap), code);
    EXPECT_EQ(engine.y, after);  // remembered, not drawn again
    EXPECT_EQ(first->reflection_of(sure_snap), 2);
    EXPECT_EQ(engine.y, after);  // a strength of 1.0 reflects without a draw
    EXPECT_EQ(first->reflection_of(mirror_snap), 1);
    // The memory belongs to the action and not to the unit, so the same target is rolled again
    // here.
    auto second = create_action(&order, &user_snap, &use, record, nullptr);
    second->reflection_of(target_snap);
    EXPECT_NE(engine.y, after);  // another action rolls on its own

    // A lead record or a source record rules reflection out.
    auto led = create_action(&order, &user_snap, &use, record, btSkill.begin());
    // The same unit gave 1 above without a lead record, so the 0 comes from the lead record alone.
    EXPECT_EQ(led->reflection_of(mirror_snap), 0);
}

TEST_F(SkillLogicTest, SubjectsKeepTheirPlaceWhileOthersAreAppended) {
    WriteUnits();
    act::action_t order;
    info::skillinf_t record{};
    record.write_i32(0x1C, 3);
    auto first_unit = Enemy({1, 1});
    const auto action = create_action(&order, nullptr, nullptr, &record, nullptr);
    // Code holds references like this while more subjects are added, so the container must not
    // move its elements when it grows. A plain vector would leave this reference dangling.
    act::subject_t& first = action->subject_of(*first_unit);
    first.hit_level = 2;
    // Places 100 units on distinct cells from (2, 2) to (11, 11); with the first one that makes
    // 101 subjects.
    for (int i = 0; i < 100; ++i) action->subject_of(*Enemy({2 + i % 10, 2 + i / 10}));
    // Comparing addresses shows that a second request finds the existing entry and does not append
    // another for the same unit.
    EXPECT_EQ(&action->subject_of(*first_unit), &first);
    EXPECT_EQ(first.hit_level, 2);
    EXPECT_EQ(order.subjects.size(), 101u);
}

TEST_F(SkillLogicTest, SubjectsCarryTheUnitsFlagsVoicePassiveAndPlace) {
    Table("btPassive", 48, {Passive(0x24000005, 1)});
    WriteUnits();
    act::action_t order;
    info::skillinf_t record{};
    record.write_i32(0x1C, 3);
    auto quiet = Enemy({1, 1});
    // Granted before subject_of is called, because the subject takes its flags from the unit when
    // it is added.
    quiet->grant_passive(0x24000005, 0x7fff);
    auto loud = Enemy({3, 1});
    const auto action = create_action(&order, nullptr, nullptr, &record, nullptr);
    const act::subject_t& q = action->subject_of(*quiet);
    const act::subject_t& l = action->subject_of(*loud);
    EXPECT_TRUE(q.blocks_events);
    EXPECT_FALSE(l.blocks_events);
    EXPECT_EQ(q.kind_flags, quiet->flags());
    EXPECT_EQ(q.record, quiet->data());
    // Both areas start as the unit's present one. A later move changes area_after alone, so a
    // subject that did not move has two equal areas.
    EXPECT_EQ(q.area_before, quiet->area());
    EXPECT_EQ(q.area_after, quiet->area());
}

// ---- stat values and gauges ----

TEST_F(SkillLogicTest, StatCodesReadEitherSnapshot) {
    WriteUnits();
    WriteConfig({{3, int32_t{20}}});
    // The player's maximum MP, read back by codes 7 and 20, while the current MP of 45 set below
    // is code 11.
    data::set_ivalue(14, 60);
    battle::unit::set_player_mp(45);
    battle::unit::set_player_tp(12);
    auto enemy = Enemy({1, 1}, 4);
    auto valet = Valet();
    // The first snapshot is the enemy with 80 HP and the second the valet with 40, so the values
    // tell which of the two a code reads: 1 gives 80 and 14 gives 40.
    unit_snapshot_t a(enemy), b(valet);
    struct Case {
        int32_t code;
        double value;
    };
    for (const Case& c :
         {Case{1, 80.0}, Case{14, 40.0}, Case{15, 8.0}, Case{6, 80.0}, Case{19, 40.0}, Case{7, 60.0},
          Case{20, 60.0}, Case{8, 20.0}, Case{11, 45.0}, Case{25, 12.0}, Case{9, 0.0}, Case{13, 0.0},
          Case{28, 4.0}, Case{0, -7.0}, Case{27, -7.0}, Case{29, -7.0}, Case{23, 40.0}}) {
        // -7.0 is the fallback for a code without a stat, as with 0, 27 and 29. No stat here has
        // that value, so a fallback cannot pass for a real reading.
        EXPECT_EQ(stat_value(a, b, c.code, -7.0), c.value) << c.code;
    }
    // Up to here the battle had no player, which is why code 13 gave 0 in the table. With one
    // present it reads the player's DP.
    Player();
    battle::unit::set_player_dp(3.0f);
    EXPECT_EQ(stat_value(a, b, 13, -7.0), 3.0);  // with an active player
}

TEST_F(SkillLogicTest, GaugeWritesReachOnlyTheirOwners) {
    WriteUnits();
    auto player = Player();
    auto valet = Valet();
    auto enemy = Enemy();
    unit_snapshot_t p(player), v(valet), e(enemy);
    battle::unit::set_player_mp(10);
    battle::unit::set_player_dp(4.0f);
    // TP may be written through a valet and reaches the player's gauge. It is stored as a whole
    // number with the fraction cut off, so 7.9 becomes 7.
    EXPECT_FALSE(set_gauge(v, kGaugeTp, 7.9));
    EXPECT_EQ(battle::unit::get_player_tp(), 7);
    // A valet does not own MP and an enemy does not own DP. Both writes are ignored, and the
    // gauges keep 10 and 4.
    set_gauge(v, kGaugeMp, 99);
    set_gauge(e, kGaugeDp, 99);
    EXPECT_EQ(battle::unit::get_player_mp_raw(), 10);
    EXPECT_EQ(battle::unit::get_player_dp(), 4.0f);
    set_gauge(p, kGaugeMp, std::nan(""));  // a value that is not a number stores 0
    EXPECT_EQ(battle::unit::get_player_mp_raw(), 0);
    // An HP write past the recorded 80 raises the snapshot's maximum with it.
    EXPECT_TRUE(set_gauge(e, kGaugeHp, 90.0));
    EXPECT_EQ(e.recorded_max_hp, 90.0);
}

TEST_F(SkillLogicTest, GaugeChangesAreNotedInTheSubject) {
    WriteUnits();
    data::set_ivalue(14, 50);
    auto player = Player();
    unit_snapshot_t p(player);
    act::subject_t subject;
    // Notes on one gauge are merged: before stays from the first, after comes from the last, and
    // the changes add up. Here 30 to 25 to 22 gives before 30, after 22 and a sum of -5 - 3 = -8.
    note_gauge_change(subject, p, kGaugeMp, 30, 25, -5, false);
    note_gauge_change(subject, p, kGaugeMp, 25, 22, -3, false);
    // An assertion and not an expectation, because the lines below go through the pointer.
    ASSERT_NE(subject.gauges, nullptr);
    EXPECT_EQ(subject.gauges->mp.before, 30);
    EXPECT_EQ(subject.gauges->mp.after, 22);
    EXPECT_EQ(subject.gauges->mp.max, 50);
    EXPECT_EQ(subject.gauges->mp.sum, -8);

    // HP falls from 30 to exactly 1, which still counts as standing. The next note takes it to
    // 0.5, under 1, and marks the subject defeated.
    note_hp_change(subject, p, 30, 1.0, -29);
    EXPECT_FALSE(subject.defeated);
    note_gauge_change(subject, p, kGaugeHp, 1.0, 0.5, -0.5, true);
    EXPECT_TRUE(subject.defeated);
    EXPECT_EQ(subject.hp->before, 30.0);
    // The two HP changes together: -29 - 0.5 = -29.5.
    EXPECT_EQ(subject.hp->total, -29.5);
    EXPECT_TRUE(subject.hp->forced);
}

// ---- shared helpers ----

TEST_F(SkillLogicTest, ActionRecordsRunBeforeOrAfterTheHeadInTableOrder) {
    // An action record carries its head's id with one extra bit set, here 0x10800600 for
    // 0x10000600. That bit is how the records are matched to their skill.
    const int32_t head_id = 0x10000600, action_id = head_id | 0x00800000;
    // The codes 2 to 5 serve as labels for the rows. The row with code 4 has bit 0x20 in byte 85,
    // which puts it before the head; the others follow the head in table order, giving 4, 2, 3, 5.
    Table("btSkill", 88,
          {SkillRecord(head_id, 2), SkillRecord(action_id, 3),
           SkillRecord({action_id, 4, 0, 0, 0, {{85, 0x20}}}), SkillRecord(action_id, 5),
           SkillRecord(0x10000601, 2)});
    const info::skillinf_t* head = find_skillinf_by_value(head_id);
    std::vector<int32_t> types;
    for (const info::skillinf_t* r : skill_action_records(*head)) types.push_back(r->read_i32(0x1C));
    EXPECT_EQ(types, (std::vector<int32_t>{4, 2, 3, 5}));
    const info::skillinf_t* alone = find_skillinf_by_value(0x10000601);
    // A skill without action records still yields a list, holding just the head itself.
    EXPECT_EQ(skill_action_records(*alone), (std::vector<const info::skillinf_t*>{alone}));
}

TEST_F(SkillLogicTest, SmokeIsAOneCellTestRememberedForTheCell) {
    WriteUnits({BattleUnitRecord(501, {80, 1, 1, 1}, 0, 2), RecordBytes(76).i32(0, 700).i32(12, 5)});
    auto smoke = battle::unit::create_trap(system, UnitInfo(700), {4, 4}, 1, 0, INT_MAX);
    // The trap has to be in the cell index as well, since the smoke test looks for it by place.
    index.add(smoke);
    auto small = Enemy({4, 4});
    // Race 501 is two cells wide, so from (3, 3) it covers the smoke at (4, 4). It is still not in
    // smoke, because the test applies to areas of one cell.
    auto big = Enemy({3, 3}, 1, battle::unit::kTypeEnemy, 501);
    EXPECT_FALSE(in_smoke(system, big->area()));
    unit_snapshot_t s(small);
    EXPECT_TRUE(target_in_smoke(s));
    // Takes the trap out of the index while the unit stays put. The snapshot does not ask again
    // for a cell it has already tested, so smoke that goes away goes unnoticed until the unit
    // moves.
    index.remove_object(smoke->id);
    EXPECT_TRUE(target_in_smoke(s));  // the memo answers for the same cell
    small->place_at({5, 5});
    EXPECT_FALSE(target_in_smoke(s));
}

TEST_F(SkillLogicTest, ACarriedUnitFollowsItsCarrier) {
    WriteUnits();
    // This list is shared by the program. It is cleared here so the counts start at 0, and again
    // at the end so nothing is left for other tests.
    moved_object_list.clear();
    auto carrier = Enemy({4, 4});
    auto carried = Enemy({5, 4});
    battle::unit::begin_hold(carried, carrier);
    act::action_t order;
    // Because the carried unit is a subject of the order, its new place is written there and the
    // moves map stays empty.
    append_subject(order.subjects, *carried);
    move_map_t moves;
    // The carried unit jumps from (5, 4) to its carrier's cell (4, 4), and the move is reported
    // once in the shared list.
    carry_update(&order, moves, *carrier);
    EXPECT_EQ(carried->area(), (stratum::both_edge_t{{4, 4}, {5, 5}}));
    EXPECT_EQ(order.subjects[0].area_after, carried->area());
    EXPECT_TRUE(moves.empty());
    ASSERT_EQ(moved_object_list.size(), 1u);
    carry_update(&order, moves, *carrier);  // already there: no report
    EXPECT_EQ(moved_object_list.size(), 1u);

    carrier->place_at({7, 7});
    act::order_list_t plain;
    // The list is empty, so this passes null: without an order to write to, the move is put in the
    // map as a pair of areas, before and after.
    carry_update(plain.empty() ? nullptr : plain[0].get(), moves, *carrier);
    ASSERT_EQ(moves.count(carried->id), 1u);
    EXPECT_EQ(moves[carried->id].first, (stratum::both_edge_t{{4, 4}, {5, 5}}));
    EXPECT_EQ(moves[carried->id].second, (stratum::both_edge_t{{7, 7}, {8, 8}}));
    EXPECT_EQ(moved_object_list.size(), 2u);
    // Moved again: the area before stays the one before the first move.
    carrier->place_at({9, 7});
    // The second move updates the existing entry: before stays (4, 4) and after goes from (7, 7)
    // to (9, 7), so the map describes the whole way and not its last step.
    carry_update(nullptr, moves, *carrier);
    EXPECT_EQ(moves[carried->id].first, (stratum::both_edge_t{{4, 4}, {5, 5}}));
    EXPECT_EQ(moves[carried->id].second, (stratum::both_edge_t{{9, 7}, {10, 8}}));
    moved_object_list.clear();
}

TEST_F(SkillLogicTest, TheAttackIsNotUsableOnAGuardedTargetOrFromAHold) {
    Table("btPassive", 48, {Passive(0x24000002, 5)});
    WriteUnits();
    auto valet = Valet();
    auto enemy = Enemy();
    auto holder = Enemy({9, 9});
    info::skillinf_t record{};
    // 0 means the attack can be used and 1 that it cannot; a blank record against an unguarded
    // target passes.
    EXPECT_EQ(attack_usability(*valet, *enemy, record), 0);
    enemy->grant_passive(0x24000002, 1);
    EXPECT_EQ(attack_usability(*valet, *enemy, record), 1);
    // With this bit in byte 34 the record ignores the target's guard, so the same attack is usable
    // again.
    record.raw[34] = 0x08;
    EXPECT_EQ(attack_usability(*valet, *enemy, record), 0);
    // Byte 84 with bit 0x80 marks a record that cannot be used while its user is held. The guard
    // is already passed by the bit above, so the 1 below comes from the hold.
    record.raw[84] = 0x80;
    battle::unit::begin_hold(valet, holder);
    EXPECT_EQ(attack_usability(*valet, *enemy, record), 1);
}

}  // namespace logic_test
}  // namespace quenlow::battle_testing
