// The units' rules over their records: passive queries and changes, speed states,
// the normal attack, weapon and sight, displayed conditions, stats and maximum HP,
// the HP setters of each class, the HP-low rules and levels.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <set>

#include "battle/base/logic_records.h"
#include "battle/unit/complete_resist.h"
#include "battle/unit/unit.h"
#include "data/game_data.h"
#include "tests/battle/logic_fixture.h"

namespace quenlow::battle_testing {
namespace unit_rules_test {

using namespace battle::unit;

// Adds nothing to LogicTest but a suite name of its own. GoogleTest builds a new fixture object
// for each test, so each one has to write the tables and make the units it needs.
class UnitRulesTest : public LogicTest {};

// ---- passives ----

TEST_F(UnitRulesTest, SpeedStatesFollowTheirTables) {
    struct Case {
        std::vector<std::array<int32_t, 2>> passives;  // {kind, P1}
        int32_t kind27, kind28;
    };
    // Alone, kind 27 gives 1 when P1 is 0 and -1 otherwise, while kind 28 gives -1 when P1 is 0
    // and 1 otherwise. Together they interact: opposite signs cancel to 0 and 0, and equal signs
    // are reported by one kind only, -1 by kind 28 and 1 by kind 27.
    const std::vector<Case> cases = {
        {{}, 0, 0},
        {{{27, 0}}, 1, 0},
        {{{27, 3}}, -1, 0},
        {{{28, 0}}, 0, -1},
        {{{28, 2}}, 0, 1},
        {{{27, 0}, {28, 0}}, 0, 0},
        {{{27, 3}, {28, 0}}, 0, -1},
        {{{27, 0}, {28, 4}}, 1, 0},
    };
    // Each row rewrites the passive table and makes a new enemy, so no passive granted in one row
    // reaches the next.
    for (size_t i = 0; i < cases.size(); ++i) {
        std::vector<std::string> records;
        for (size_t k = 0; k < cases[i].passives.size(); ++k)
            records.push_back(Passive(0x24100000 + static_cast<int32_t>(k), cases[i].passives[k][0],
                                      {cases[i].passives[k][1]}));
        Table("btPassive", 48, records);
        WriteUnits();
        auto enemy = Enemy();
        for (size_t k = 0; k < cases[i].passives.size(); ++k)
            enemy->grant_passive(0x24100000 + static_cast<int32_t>(k), 1);
        EXPECT_EQ(enemy->kind27_tri_state(), cases[i].kind27) << i;
        EXPECT_EQ(enemy->kind28_tri_state(), cases[i].kind28) << i;
    }
}

TEST_F(UnitRulesTest, GrantingKeepsTheStrongestEntryPerKindAndReportsTheIdsBefore) {
    // Two records share the id 0x24000010 under kinds 32 and 40, so one grant of that id makes two
    // entries. Kind 32 is also used by 0x24000011, which shows that entries are kept apart by id
    // as well as by kind.
    Table("btPassive", 48,
          {Passive(0x24000010, 32, {0x24000010}), Passive(0x24000010, 40),
           Passive(0x24000011, 32, {0x24000011})});
    WriteUnits();
    // The two strengths come in both orders. Granting 2 then 5 must raise the entry, and 5 then 2
    // must not lower it, so either way 5 is left.
    for (auto strengths : {std::array<double, 2>{2, 5}, std::array<double, 2>{5, 2}}) {
        auto enemy = Enemy();
        enemy->grant_passive(0x24000011, 1);
        EXPECT_TRUE(enemy->grant_passive(0x24000010, strengths[0]).changed);
        const passive_change_t second = enemy->grant_passive(0x24000010, strengths[1]);
        // The list from before the grant has one id per entry, hence 0x24000010 twice. It is in id
        // order, although 0x24000011 was granted first.
        EXPECT_EQ(second.ids_before, (std::vector<int32_t>{0x24000010, 0x24000010, 0x24000011}));
        const passive_list_t& list = *enemy->passive_list();
        ASSERT_EQ(list.count(32), 2u);  // one of 0x24000010 and the other passive's
        ASSERT_EQ(list.count(40), 1u);
        for (const auto& [kind, entry] : list)
            if (entry.id == 0x24000010) {
                // The strength given to grant_passive is held in the entry's turns, and both
                // entries of the id must carry the larger one.
                EXPECT_EQ(entry.turns, 5.0);
            }
        // Unlike ids_before, this list names an id once, however many entries it has.
        EXPECT_EQ(enemy->passive_id_list(), (std::vector<int32_t>{0x24000010, 0x24000011}));
        EXPECT_EQ(enemy->display_condition_ids(), (std::vector<int32_t>{0x24000010, 0x24000011}));
    }
    auto enemy = Enemy();
    EXPECT_FALSE(enemy->grant_passive(0x24000099, 1).changed);  // no record of that id
    EXPECT_FALSE(enemy->remove_passive(0x24000010).changed);
}

TEST_F(UnitRulesTest, CountDownRemovesTheEntryWhenItsStrengthFallsBelowZero) {
    Table("btPassive", 48, {Passive(0x24000015, 5)});
    WriteUnits();
    auto enemy = Enemy();
    enemy->grant_passive(0x24000015, 3);
    // Strength 3 goes to 2, 1 and 0 in these calls. Zero still keeps the entry, and a mere step
    // down is not reported as a change.
    for (int call = 1; call <= 3; ++call)
        EXPECT_FALSE(enemy->count_down_passive_0x24000015().changed) << call;
    // This call takes the strength from 0 to below zero, which removes the entry. The ids from
    // before still name it, so a caller can tell what was lost.
    const passive_change_t fourth = enemy->count_down_passive_0x24000015();
    EXPECT_TRUE(fourth.changed);
    EXPECT_EQ(fourth.ids_before, (std::vector<int32_t>{0x24000015}));
    EXPECT_FALSE(enemy->has_passive(0x24000015));
}

TEST_F(UnitRulesTest, RemovableEntriesGoAndTheOthersStay) {
    // The two records differ, apart from their ids, only in the last argument, 1, which makes the
    // first one removable.
    Table("btPassive", 48, {Passive(0x24000020, 5, {}, {}, 1), Passive(0x24000021, 5)});
    WriteUnits();
    auto enemy = Enemy();
    enemy->grant_passive(0x24000020, 1);
    enemy->grant_passive(0x24000021, 1);
    EXPECT_TRUE(enemy->remove_removable_passives().changed);
    EXPECT_EQ(enemy->passive_id_list(), (std::vector<int32_t>{0x24000021}));
    // Clearing ignores the removable mark and takes the entry that the call before had to leave.
    EXPECT_TRUE(enemy->clear_passives().changed);
    EXPECT_TRUE(enemy->passive_id_list().empty());
}

TEST_F(UnitRulesTest, PlayerPassivesLiveInTheStatusSectionAndMarksCarryTheActorScale) {
    Table("btPassive", 48,
          {Passive(0x24000030, 95, {0x2400A001}), Passive(0x24000031, 119, {}, {1.5f}),
           Passive(0x24000032, 32, {0x2400A002, 0x2400A001})});
    WriteUnits();
    auto player = Player();
    // Without a kind 119 passive the scale is 1, so marks are shown unscaled.
    EXPECT_EQ(player->actor_scale_factor(), 1.0f);
    player->grant_passive(0x24000030, 1);
    player->grant_passive(0x24000031, 1);
    player->grant_passive(0x24000032, 1);
    EXPECT_EQ(data::get_status_section().get().temporary.size(), 3u);
    // The mark's id comes from the kind 95 record and its 1.5 from the kind 119 record. The ids of
    // the kind 32 record are displayed conditions and make no marks.
    EXPECT_EQ(player->passive_condition_marks(), (std::vector<condition_mark_t>{{0x2400A001, 1.5f}}));
    system.floor_setting_flags = 0x0400;  // the second byte's bit 0x04
    // The ids come out ascending and without repeats, though the kind 32 record names 0x2400A002
    // first. None of the three records names 0x2400001E; it is expected here with the floor flag
    // set.
    EXPECT_EQ(player->display_condition_ids(), (std::vector<int32_t>{0x2400001E, 0x2400A001, 0x2400A002}));
}

// ---- normal attack, weapon, sight ----

TEST_F(UnitRulesTest, TheNormalAttackFollowsThePeakLevelThroughTheMasterRecord) {
    Table("btSkill", 88,
          {SkillRecord({0x10000010, 2, 0, 0x22000100, 0x22000200, {{84, 0x40}}}),
           SkillRecord({0x10000011, 2, 0, 0x22000101, 0, {}})});
    // An entry is a skill id, a first level and an end level that is itself excluded: level 9
    // falls in 1 to 10, level 10 in 10 to 100, and level 100 in none. The entry with skill id 0 is
    // also open at level 9 but is passed over.
    Table("btMaster", 128, {MasterRecord(500, {{0, 1, 100}, {0x10000010, 1, 10}, {0x10000011, 10, 100}})});
    WriteUnits();
    auto enemy = Enemy({8, 8}, 9);
    EXPECT_EQ(enemy->normal_attack().skill_id, 0x10000010);
    weapon_entry_t entry;
    int32_t second = 0;
    enemy->weapon_entry(entry, second);
    EXPECT_TRUE(entry.flag0);
    EXPECT_EQ(entry.item_id, 0x22000100);
    EXPECT_EQ(second, 0x22000200);
    // An item id from the skill record does not make the unit armed. The entry stays bare, and
    // has_weapon answers false.
    EXPECT_TRUE(entry.bare);
    EXPECT_FALSE(enemy->has_weapon());

    auto later = Enemy({9, 9}, 10);
    EXPECT_EQ(later->normal_attack().skill_id, 0x10000011);
    auto none = Enemy({10, 10}, 100);  // no entry open at level 100: the bare-handed entry
    // The entry and second are reused from the first enemy, so the call must overwrite both, which
    // is why second has to be 0 again and not 0x22000200.
    none->weapon_entry(entry, second);
    EXPECT_EQ(none->normal_attack().weapon_item_id, 0x22000001);
    EXPECT_EQ(entry.item_id, 0x220000F1);
    EXPECT_EQ(second, 0);
}

TEST_F(UnitRulesTest, APassiveOfKind94ReplacesTheNormalAttack) {
    // The first record names skill 0, which is no skill, so it must be passed over for the second
    // instead of ending the search.
    Table("btPassive", 48, {Passive(0x24000040, 94, {0}), Passive(0x24000041, 94, {0x10000011})});
    Table("btSkill", 88, {SkillRecord({0x10000011, 2, 0, 0x22000101, 0, {}})});
    WriteUnits();
    auto enemy = Enemy();
    EXPECT_EQ(enemy->normal_attack().skill_id, 0);
    enemy->grant_passive(0x24000040, 1);
    enemy->grant_passive(0x24000041, 1);
    EXPECT_EQ(enemy->normal_attack().skill_id, 0x10000011);
}

TEST_F(UnitRulesTest, ThePlayersWeaponComesFromTheFirstKind58RecordThatAcceptsTheEquipment) {
    Table("btPassive", 48,
          {Passive(0x24000050, 58, {-0x21000007, 0, 0, 0x22000300}),
           Passive(0x24000051, 58, {0, 0, 0, 0x22000301})});
    WriteUnits();
    auto player = Player();
    EXPECT_FALSE(player->has_weapon());  // no kind-58 passive: the unit rule, bare
    // The has_weapon call above may have cached the party passives, and a cached list would not
    // show the grants that follow.
    data::invalidate_party_passives();
    player->grant_passive(0x24000050, 1);
    player->grant_passive(0x24000051, 1);
    data::invalidate_party_passives();
    weapon_entry_t entry;
    int32_t second = 0;
    // Both records are held, and the first one that accepts the equipment decides, so 0x22000301
    // must not come out.
    player->weapon_entry(entry, second);
    // Nothing equipped: the first record's negative slot accepts the empty slot.
    EXPECT_EQ(entry.item_id, 0x22000300);
    // Neither record names this id; the second item falls back to a value of its own, unlike the 0
    // of the bare enemy.
    EXPECT_EQ(second, 0x220000F0);
    EXPECT_FALSE(entry.bare);
    EXPECT_TRUE(player->has_weapon());
}

TEST_F(UnitRulesTest, SightByClass) {
    Table("btPassive", 48, {Passive(0x24000060, 29), Passive(0x24000061, 65, {6})});
    WriteConfig({{82, int32_t{4}}});
    WriteUnits();
    auto player = Player();
    auto enemy = Enemy();
    EXPECT_EQ(enemy->sight().range, 4);
    system.floor_event.sight = 1;
    // A floor sight of 1 is raised to 2, while the 5 further down is used as it is, so 2 acts as a
    // lower limit.
    EXPECT_EQ(player->sight().range, 2);
    data::invalidate_party_passives();  // drops the cached range
    system.floor_event.sight = 5;
    EXPECT_EQ(player->sight().range, 5);
    player->grant_passive(0x24000061, 1);
    data::invalidate_party_passives();
    EXPECT_EQ(player->sight().range, 6);
    // No invalidation is needed here: the enemy's sight shows a grant at once, whereas the
    // player's range is cached. Blindness also overrides the configured range of 4 with 0.
    enemy->grant_passive(0x24000060, 1);
    EXPECT_TRUE(enemy->sight().blind);
    EXPECT_EQ(enemy->sight().range, 0);
}

TEST_F(UnitRulesTest, KindTwentySevenFlagIsClearedWithoutItsPassive) {
    WriteUnits();
    auto player = Player();
    player->get_pc()->kind27_mode = true;
    // The question also settles the record: with no kind 27 passive, the mode set by hand is
    // cleared as well as answered with false.
    EXPECT_FALSE(player->kind27_flag());
    EXPECT_FALSE(player->get_pc()->kind27_mode);
}

// Asking the turn-skip state settles the record: without the slowing passive
// (kind 28) a stored state is cleared.
TEST_F(UnitRulesTest, TheTurnSkipStateSettlesWhenAsked) {
    Table("btPassive", 48, {Passive(0x24000028, 28, {0})});
    WriteUnits();
    auto enemy = Enemy();
    enemy->get_log()->set_extra_action(-1);
    EXPECT_EQ(enemy->turn_skip_state(), 0);
    EXPECT_EQ(enemy->get_log()->extra_action(), 0);

    enemy->grant_passive(0x24000028, 1.0);
    enemy->get_log()->set_extra_action(-1);
    EXPECT_EQ(enemy->turn_skip_state(), -1);
    EXPECT_EQ(enemy->get_log()->extra_action(), -1);
    // This form judges the value passed in, not the stored one. With the passive 2 comes back as
    // 2, without it as 0, and the record keeps its -1 both times.
    EXPECT_EQ(enemy->turn_skip_state_of(2), 2);
    enemy->remove_passive(0x24000028);
    EXPECT_EQ(enemy->turn_skip_state_of(2), 0);
    EXPECT_EQ(enemy->get_log()->extra_action(), -1);
}

TEST_F(UnitRulesTest, NpcsOfOneGroupShareTheirCompleteResistances) {
    // Passive 123 (group 2, slot 13): kind 3 resists value 7 completely in its first
    // and third columns; kind 5 value 9 in its second.
    Table("btPassive", 48,
          {Passive(123, 3, {7}, {1.0f, 0.5f, 2.0f}), Passive(123, 5, {9}, {0.0f, 1.0f, 0.0f}),
           Passive(124, 3, {7}, {0.5f})});
    WriteUnits({BattleUnitRecord(120, {10, 1, 1, 1}), BattleUnitRecord(321, {10, 1, 1, 1})});
    auto a = Enemy({1, 1}, 1, kTypeEnemy, 120);
    auto b = Enemy({2, 2}, 1, kTypeEnemy, 321);
    auto plain = Enemy();
    EXPECT_EQ(plain->complete_resist(), nullptr);
    ASSERT_NE(a->complete_resist(), nullptr);
    // This compares pointers: both units must hand out the same object, not merely equal contents.
    EXPECT_EQ(a->complete_resist(), b->complete_resist());
    const auto* slot = a->complete_resist()->get(123);
    ASSERT_NE(slot, nullptr);
    // The slot holds six columns in a row: kind 3 fills 0 to 2 and kind 5 fills 3 to 5, so the
    // second column of kind 5 is index 4. A value is listed where the rate is 1 or more, so 0.5
    // leaves index 1 empty and 2.0 fills index 2.
    EXPECT_EQ((*slot)[0], (std::set<int32_t>{7}));
    EXPECT_TRUE((*slot)[1].empty());
    EXPECT_EQ((*slot)[2], (std::set<int32_t>{7}));
    EXPECT_EQ((*slot)[4], (std::set<int32_t>{9}));
    EXPECT_EQ(a->complete_resist()->get(124), nullptr);  // no column reaches 1
    EXPECT_EQ(a->complete_resist()->get(133), nullptr);  // another group
}

TEST_F(UnitRulesTest, ThePlayersKind16FlagsAreOredAndKept) {
    Table("btPassive", 48, {Passive(0x24000016, 16, {0x5}), Passive(0x24000017, 16, {0x12})});
    WriteUnits();
    auto player = Player();
    player->grant_passive(0x24000016, 1);
    player->grant_passive(0x24000017, 1);
    data::invalidate_party_passives();
    // 0x5 | 0x12 = 0x17; the two values share no bit, so losing either would show.
    EXPECT_EQ(player->kind16_flags(), 0x17);
    player->remove_passive(0x24000017);
    EXPECT_EQ(player->kind16_flags(), 0x17);  // kept until the party passives change
    data::invalidate_party_passives();
    EXPECT_EQ(player->kind16_flags(), 0x5);
}

// ---- stats and HP ----

TEST_F(UnitRulesTest, MaximumHpAddsTheKind1BonusToTheBaseStats) {
    // Kind 1 on stat 0: F2 x base + F1 = 0.5 x 80 + 7.
    Table("btPassive", 48,
          {Passive(0x24000070, 1, {0}, {7.0f, 0.5f}), Passive(0x24000071, 1, {9}, {100.0f})});
    WriteUnits();
    auto enemy = Enemy();
    EXPECT_EQ(enemy->max_hp(), 80.0);
    EXPECT_EQ(enemy->raw_hp(), 80.0);
    enemy->grant_passive(0x24000070, 1);
    enemy->grant_passive(0x24000071, 1);  // a stat index outside 0..3 names nothing
    // The bonus is 0.5 x 80 + 7 = 47, and 80 + 47 = 127. The 100 of the second passive must not
    // appear anywhere.
    EXPECT_EQ(enemy->nominal_max_hp(), 127.0);
    EXPECT_EQ(enemy->passive_stat_bonus(enemy->base_stats_now()), (stat_quad_t{47.0, 0, 0, 0}));
}

TEST_F(UnitRulesTest, HpSettersKeepEachClassRules) {
    WriteUnits();
    auto player = Player();
    auto valet = Valet();
    auto enemy = Enemy();

    player->set_hp(0.5, false);
    EXPECT_EQ(player->raw_hp(), 0.5);
    SetOptionWord(battle::kOptionPartyKeepsOneHp);
    player->set_hp(0.5, false);
    EXPECT_EQ(player->raw_hp(), 1.0);
    // NaN compares false with everything, so a bare less-than check for the minimum would let it
    // through. The stored HP must still read 1.
    player->set_hp(std::nan(""), false);
    EXPECT_EQ(player->raw_hp(), 1.0);
    SetOptionWord(0);

    // The counter is read after the player's changes, so the differences below come from the valet
    // alone.
    const uint32_t counter = party_revision_counter;
    EXPECT_FALSE(valet->set_hp(0.0, false));
    // Zero is stored as DBL_MIN, the smallest normal double, so the raw value stays above zero
    // while current_hp reports 0.
    EXPECT_EQ(valet->raw_hp(), 2.2250738585072014e-308);
    EXPECT_EQ(valet->current_hp(), 0.0);
    EXPECT_EQ(party_revision_counter, counter + 1);  // alive -> dead
    // HP below 1 counts as dead, so going from almost nothing to 0.5 crosses no border and the
    // counter stays. Only a change between alive and dead moves it.
    valet->set_hp(0.5, false);
    EXPECT_EQ(party_revision_counter, counter + 1);  // still dead
    valet->set_hp(5.0, false);
    EXPECT_EQ(party_revision_counter, counter + 2);

    // 150000 means the maximum: 80 is stored and is not above 80.
    EXPECT_FALSE(enemy->set_hp(150000.0, false));
    EXPECT_EQ(enemy->raw_hp(), 80.0);
    // The result tells whether the stored HP is above the maximum passed as third argument: 90 is
    // above 80.
    EXPECT_TRUE(enemy->set_hp(90.0, false, 80.0));
    EXPECT_EQ(enemy->max_hp(), 90.0);  // the enemy rule keeps the larger
    enemy->set_hp(40.0, false);
    // The limit is the 80 passed in, not the 90 that max_hp has grown to. The 200 is cut to 80,
    // which is not above 80, hence false.
    EXPECT_FALSE(enemy->set_hp(200.0, true, 80.0));  // a limited raise stops at the maximum
    EXPECT_EQ(enemy->raw_hp(), 80.0);
    EXPECT_EQ(enemy->hp_capped(50.0), 50.0);
    enemy->set_hp(0.5, false);
    // The 0.5 left is below 1 and counts as 0 before the cap of 50 matters.
    EXPECT_EQ(enemy->hp_capped(50.0), 0.0);
}

TEST_F(UnitRulesTest, EnemyHpLowThresholdMovesWithTheLevel) {
    WriteUnits();
    struct Case {
        int32_t level;
        double hp;
        bool low;
    };
    // Maximum 80: level 1 threshold 0.1 (8), level 100 and above 0.4 (32).
    for (const Case& c : {Case{1, 8.0, true}, Case{1, 9.0, false}, Case{100, 32.0, true},
                          Case{100, 33.0, false}, Case{150, 32.0, true}, Case{150, 33.0, false}}) {
        // The threshold itself counts as low: 0.1 x 80 = 8 is low and 9 is not; 0.4 x 80 = 32 is
        // low and 33 is not. Level 150 repeats the level 100 values because the share stops
        // growing there.
        auto enemy = Enemy({8, 8}, c.level);
        enemy->set_hp(c.hp, false, enemy->nominal_max_hp());
        // Growth is flat without a btGrow record, so the maximum is 80 at every level.
        EXPECT_EQ(enemy->is_hp_low(), c.low) << c.level << " " << c.hp;
    }
    auto rank = Enemy({8, 8}, 1, kTypeRankEnemy);
    // 0.2 x 80 = 16 is low here, though an ordinary enemy of level 1 would be low only up to 8.
    rank->set_hp(16.0, false, 80.0);  // the base rule: 0.2
    EXPECT_TRUE(rank->is_hp_low());
}

TEST_F(UnitRulesTest, WholeUnitsOfAnAccumulator) {
    struct Case {
        int32_t value, result, left;
    };
    // With a unit of 10000 the division truncates toward zero and the rest keeps its sign: -25000
    // gives -2 and leaves -5000. INT32_MIN is included because its negation does not fit in 32
    // bits, so the sign cannot simply be stripped first.
    for (const Case& c :
         {Case{-25000, -2, -5000}, Case{9999, 0, 9999}, Case{10000, 1, 0}, Case{INT32_MIN, -214748, -3648}}) {
        int32_t v = c.value;
        EXPECT_EQ(take_whole_units(v), c.result) << c.value;
        EXPECT_EQ(v, c.left) << c.value;
    }
    // Value 98 is the size of a unit, and zero must be caught before the division.
    WriteConfig({{98, int32_t{0}}});
    int32_t v = 5;
    EXPECT_EQ(take_whole_units(v), 0);  // a zero unit divides nothing
}

TEST_F(UnitRulesTest, PlayerGauges) {
    WriteUnits();
    WriteConfig({{3, int32_t{20}}});
    data::set_ivalue(14, 50);
    set_player_mp(70);
    set_player_tp(-3);
    // The 70 is cut to the maximum of 50, which comes from ivalue 14.
    EXPECT_EQ(get_player_mp(), 50);
    EXPECT_EQ(get_player_max_mp(), 50);
    EXPECT_EQ(get_player_tp_clamped(), 0);
}

// ---- levels ----

TEST_F(UnitRulesTest, ExperienceBelowZeroStoresZeroAndLevelOne) {
    // The number at offset 8 is the experience at which a level starts: level 1 at 0, level 2 at
    // 100, level 3 at 300. The first record is only a filler for index 0, as levels count from 1.
    Table("btLevel", 12,
          {RecordBytes(12), RecordBytes(12).i32(8, 0), RecordBytes(12).i32(8, 100),
           RecordBytes(12).i32(8, 300)});
    WriteUnits();
    auto player = Player();
    EXPECT_EQ(player->add_experience(150).code, info::level_new_peak);
    EXPECT_EQ(player->level(), 2);
    // 150 - 1000 is -850, which is stored as 0, and 0 lies in the band of level 1.
    EXPECT_EQ(player->add_experience(-1000).code, info::level_down);
    EXPECT_EQ(data::get_pc_section().experience, 0);
    EXPECT_EQ(player->level(), 1);
    // No overflow: the sum stops at the largest value, inside the last level's band.
    EXPECT_EQ(player->add_experience(INT32_MAX).code, info::level_new_peak);
    EXPECT_EQ(player->level(), 3);
    // The stored value ends one below INT32_MAX, although 0 + INT32_MAX would itself fit.
    EXPECT_EQ(data::get_pc_section().experience, INT32_MAX - 1);
}

TEST_F(UnitRulesTest, EnemyLevelChangeMovesTheSpawnLevelAndTheStats) {
    WriteUnits();
    auto enemy = Enemy({8, 8}, 5);
    EXPECT_EQ(enemy->status().spawn_level, 5);
    EXPECT_EQ(enemy->set_level(5).code, info::level_unchanged);
    EXPECT_EQ(enemy->set_level(8).code, info::level_new_peak);
    EXPECT_EQ(enemy->status().spawn_level, 8);
    // The spawn level follows the level down as well and does not stay at the peak of 8.
    EXPECT_EQ(enemy->set_level(3).code, info::level_down);
    EXPECT_EQ(enemy->status().spawn_level, 3);
    EXPECT_EQ(enemy->level(), 3);
}

TEST_F(UnitRulesTest, SetDataReportsChangesAndKeepsTheEnemysOverride) {
    WriteUnits({BattleUnitRecord(502, {20, 1, 1, 1})});
    auto enemy = Enemy();
    // The enemy is already unit 500, so setting it again is no change.
    EXPECT_FALSE(enemy->set_data(UnitInfo(500), false));
    EXPECT_TRUE(enemy->set_data(UnitInfo(502), false));
    EXPECT_EQ(enemy->status().race_override, 502);
    // The flag decides about the override: false stored 502 in it, and true resets it to 0 while
    // the data goes back to 500.
    EXPECT_TRUE(enemy->set_data(UnitInfo(500), true));
    EXPECT_EQ(enemy->status().race_override, 0);
    EXPECT_NE(enemy->flags() & kTypeEnemyForm, 0u);
}

TEST_F(UnitRulesTest, ACompanionJoinsTheActiveSetAndLeavesItWhenDown) {
    WriteUnits();
    auto valet = Valet();
    // Making the valet is enough to put its id, 600, into the active set.
    EXPECT_EQ(data::game_data().avalet.get().count(600), 1u);
    valet->set_hp(0.0, false);
    // The set and the stored HP are checked after the actor is detached, with the valet already at
    // 0 HP.
    valet->detach_actor();
    EXPECT_EQ(valet->dead, 1);
    EXPECT_EQ(data::game_data().avalet.get().count(600), 0u);
    EXPECT_EQ(data::status_unit_hp(600), DBL_MAX);  // stored full again for the next battle
}

}  // namespace unit_rules_test
}  // namespace quenlow::battle_testing
