// Levels and experience, dungeon modes, the drop table of the current mode, floor
// weights, lotteries and placements, and the floor and difficulty lookups.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "data/drop_tables.h"
#include "data/game_data.h"
#include "data/levels.h"
#include "tests/data/rules_fixture.h"

namespace quenlow::data_testing {
namespace levels_drops_test {

// ---- levels --------------------------------------------------------------------------------------------

class LevelsTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        // Levels 0 to 4.
        std::vector<std::string> levels;
        // A row's position is its level, so levels 0 and 1 start at 0 experience, level 2 at 10,
        // level 3 at 30 and level 4 at 60. The threshold sits at byte 8 of the 12-byte record. The
        // numbers expected by the tests of this fixture are worked out from these five rows.
        for (int32_t threshold : {0, 0, 10, 30, 60}) levels.push_back(RecordBytes(12).i32(8, threshold));
        WriteTable("btLevel", 12, levels);
    }
};

// A level below the table counts as threshold 0 and a level past its last row as INT32_MAX, so
// level 5 can't be reached by gaining experience. Callers can therefore ask for the threshold of
// the level after the last one without checking the range first.
TEST_F(LevelsTest, Thresholds) {
    EXPECT_EQ(level_exp_threshold(-1), 0);
    EXPECT_EQ(level_exp_threshold(0), 0);
    EXPECT_EQ(level_exp_threshold(3), 30);
    EXPECT_EQ(level_exp_threshold(4), 60);
    EXPECT_EQ(level_exp_threshold(5), INT32_MAX);
    // With the rows gone, level 1 is already past the end and gets INT32_MAX, while level 0 still
    // gives 0. The answer for level 0 thus doesn't depend on a row being there.
    WriteTable("btLevel", 12, {});
    EXPECT_EQ(level_exp_threshold(1), INT32_MAX);
    EXPECT_EQ(level_exp_threshold(0), 0);
}

// A level's band runs from its own threshold to one below the next, so level 2 holds 10 to 29: 50
// comes down to 29 and 5 goes up to 10. The reset flag moves even a value inside the band, here
// 20, to the bottom. The peak is raised to the level when it is lower, as in the first case. At
// level 4 the next threshold is INT32_MAX, which leaves INT32_MAX - 1 as the top. Level 9 has no
// row, its lower bound is INT32_MAX, and the lower bound wins.
TEST_F(LevelsTest, ExperienceStaysInsideTheLevelsBand) {
    struct clamp_case {
        level_record_t before;
        bool reset;
        level_record_t after;
    };
    const clamp_case cases[] = {
        {{2, 1, 50}, false, {2, 2, 29}},       {{2, 3, 5}, false, {2, 3, 10}},
        {{2, 3, 20}, true, {2, 3, 10}},        {{4, 4, INT32_MAX}, false, {4, 4, INT32_MAX - 1}},
        {{9, 4, 5}, false, {9, 9, INT32_MAX}},
    };
    for (const clamp_case& c : cases) {
        level_record_t record = c.before;
        level_record_clamp_exp(record, c.reset);
        EXPECT_EQ(record.level, c.after.level);
        EXPECT_EQ(record.peak_level, c.after.peak_level);
        EXPECT_EQ(record.experience, c.after.experience) << c.before.level << " " << c.before.experience;
    }
}

// The wanted level is first limited by the cap, and a cap of 0 still leaves level 1: asking for 4
// gives level 1 in the first case and level 3 under a cap of 3 in the second. Going up starts at
// the new level's threshold, 30 for level 3; going from 3 to 2 with 40 experience ends at 29, the
// top of level 2. The drop to level 1 ends at 0, not at 9, the top of that band.
TEST_F(LevelsTest, SettingLevels) {
    struct set_case {
        level_record_t before;
        int32_t cap, level;
        bool reset;
        level_record_t after;
        info::level_result code;
        int32_t peak_before, peak_after;
    };
    // The last two cases set the level the record already has. The result then carries 0 for both
    // peaks, though the record's peak is 4, so a caller must look at the code before using the
    // peaks. The reset flag still acts: 40 experience falls to 30 while the code stays
    // level_unchanged.
    const set_case cases[] = {
        {{3, 3, 40}, 0, 4, false, {1, 3, 0}, info::level_down, 3, 3},
        {{1, 1, 0}, 3, 4, false, {3, 3, 30}, info::level_new_peak, 1, 3},
        {{1, 4, 0}, 99, 3, false, {3, 4, 30}, info::level_up, 4, 4},
        {{3, 4, 40}, 99, 2, false, {2, 4, 29}, info::level_down, 4, 4},
        {{3, 4, 40}, 99, 3, false, {3, 4, 40}, info::level_unchanged, 0, 0},
        {{3, 4, 40}, 99, 3, true, {3, 4, 30}, info::level_unchanged, 0, 0},
    };
    for (const set_case& c : cases) {
        level_record_t record = c.before;
        const info::level_result_t result = level_record_set_level(record, c.cap, c.level, c.reset);
        EXPECT_EQ(result.code, c.code) << c.level;
        EXPECT_EQ(result.peak_before, c.peak_before);
        EXPECT_EQ(result.peak_after, c.peak_after);
        EXPECT_EQ(record.level, c.after.level);
        EXPECT_EQ(record.peak_level, c.after.peak_level);
        EXPECT_EQ(record.experience, c.after.experience);
    }
}

// Kinds 0 and 3 take their caps from the config entries 5 and 7, and kinds 0 and 1 show the
// fallback of 100 when no entry is written. Kind 2 keeps 0x7fff before and after the config is
// written.
TEST_F(LevelsTest, LevelCapsByUnitKind) {
    EXPECT_EQ(max_level_for(0), 100);
    EXPECT_EQ(max_level_for(1), 100);
    EXPECT_EQ(max_level_for(2), 0x7fff);
    WriteConfig({{5, 50}, {7, 60}});
    EXPECT_EQ(max_level_for(0), 50);
    EXPECT_EQ(max_level_for(3), 60);
    EXPECT_EQ(max_level_for(2), 0x7fff);
}

// ---- dungeon modes and drop tables ---------------------------------------------------------------------

// A drop record with two curves {from, to, weight at from, weight at to} and a
// placement {first, last, period}.
std::string Drop(int32_t key, std::array<int16_t, 4> curve1, std::array<int16_t, 4> curve2 = {0, -1, 0, 0},
                 std::array<int32_t, 3> placement = {1, 0, 1}) {
    // The default second curve runs from floor 0 to -1 and the default placement from 1 to 0. Both
    // ranges are empty, so a row built from a key and one curve gets no weight from a second curve
    // and no fixed place.
    RecordBytes r(32);
    // The first and last floor of the placement are 16-bit values at bytes 4 and 6, while the
    // period is a 32-bit value at byte 8. Writing the period with i16 would set only half of the
    // field.
    r.i32(0, key).i16(4, static_cast<int16_t>(placement[0])).i16(6, static_cast<int16_t>(placement[1]));
    r.i32(8, placement[2]);
    // Each curve is four 16-bit values, at bytes 16 to 23 and 24 to 31, so the second one ends
    // exactly at the end of the 32-byte record.
    for (size_t i = 0; i < 4; ++i) r.i16(16 + 2 * i, curve1[i]).i16(24 + 2 * i, curve2[i]);
    return r;
}

class DropTablesTest : public RulesTest {
protected:
    // Both values are set together because the choice of table depends on the pair; setting just
    // one would leave the other from an earlier case and could pick a different table.
    static void Mode(int32_t mode, int32_t rank) {
        data::game_data().inf.dungeon_mode = mode;
        data::game_data().inf.maze_rank = rank;
    }
};

// The four ids fix the edges of the ranges: 0x25100006 is still mode 1, 0x25100007 alone is mode 3
// here and 0x25100008 is back to mode 0. A mode without a name is given as its number in text, so
// -7 becomes "-7".
TEST_F(DropTablesTest, DungeonModes) {
    EXPECT_EQ(dungeon_mode_of(0x25100004), 1);
    EXPECT_EQ(dungeon_mode_of(0x25100006), 1);
    EXPECT_EQ(dungeon_mode_of(0x25100007), 3);
    EXPECT_EQ(dungeon_mode_of(0x25100008), 0);
    EXPECT_STREQ(dungeon_mode_name(0).c_str(), "Normal");
    EXPECT_STREQ(dungeon_mode_name(1).c_str(), "Kaerazu");
    EXPECT_STREQ(dungeon_mode_name(2).c_str(), "_rouge");
    EXPECT_STREQ(dungeon_mode_name(3).c_str(), "Kodoku");
    EXPECT_STREQ(dungeon_mode_name(-7).c_str(), "-7");
}

// Mode 1 has a table for each of the ranks 1 to 3, and mode 3 has one table that needs a rank
// other than 0. The remaining pairs tried here, such as mode 1 with rank 0 or 4 and mode 2 with
// rank 1, fall back to btDropped.
TEST_F(DropTablesTest, TheModeChoosesTheTable) {
    // Each table gets a single row whose key is unique among the five, so the key read back tells
    // which table was chosen.
    const std::pair<const char*, int32_t> tables[] = {{"btDropped", 1},
                                                      {"btDroppedkaeraz1", 2},
                                                      {"btDroppedkaeraz2", 3},
                                                      {"btDroppedkaeraz3", 4},
                                                      {"btDroppedkodoku", 5}};
    for (const auto& [name, key] : tables) WriteTable(name, 32, {Drop(key, {1, 1, 100, 100})});
    struct mode_case {
        int32_t mode, rank, key;
    };
    const mode_case cases[] = {{0, 0, 1}, {0, 2, 1}, {1, 1, 2}, {1, 2, 3}, {1, 3, 4}, {1, 0, 1},
                               {1, 4, 1}, {3, 2, 5}, {3, 0, 1}, {2, 1, 1}, {2, 3, 1}};
    for (const mode_case& c : cases) {
        Mode(c.mode, c.rank);
        // The count is asserted before the first row is read, since begin of an empty table must
        // not be dereferenced.
        ASSERT_EQ(drop_table_end() - drop_table_begin(), 1);
        EXPECT_EQ(drop_table_begin()->key(), c.key) << c.mode << " " << c.rank;
        EXPECT_EQ(drop_table_end(), drop_table_begin() + 1);
    }
}

// Weights are stored in percent and returned as a fraction. Between the two ends of a curve the
// weight is linear in the floor, outside it is 0, and the result may exceed 1, as 150 gives 1.5.
// Row 3 shows the lower limit: at floor 2 it is halfway from -50 to -10, so -30, which becomes 0.
// Row 4 has two curves that don't overlap, and the one covering the floor decides.
TEST_F(DropTablesTest, WeightsFollowTheFloorCurves) {
    WriteTable("btDropped", 32,
               {
                   Drop(1, {1, 10, 50, 150}),
                   Drop(2, {5, 5, 20, 80}),
                   Drop(3, {1, 3, -50, -10}),
                   Drop(4, {1, 3, 10, 10}, {4, 8, 200, 200}),
               });
    const info::droppedinf_t* ramp = drop_table_find(1);
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(drop_weight_for_floor(ramp, 1), 0.5);
    EXPECT_EQ(drop_weight_for_floor(ramp, 10), 1.5);
    // The expected value repeats the calculation step by step because EXPECT_EQ compares doubles
    // exactly; writing it in another order could differ in the last bit. Floor 4 is 3 of the 9
    // steps from 1 to 10, so 50 + 100 / 3 percent.
    EXPECT_EQ(drop_weight_for_floor(ramp, 4), (50 + (150.0 - 50) * (3.0 / 9.0)) / 100);
    EXPECT_NEAR(drop_weight_for_floor(ramp, 4), 0.8333333, 1e-6);
    EXPECT_EQ(drop_weight_for_floor(ramp, 11), 0.0);
    // Row 2 starts and ends on floor 5, so the span to divide by is 0. The answer is the weight at
    // the end, 80 percent, not the 20 at the start.
    EXPECT_EQ(drop_weight_for_floor(drop_table_find(2), 5), 0.8);
    EXPECT_EQ(drop_weight_for_floor(drop_table_find(3), 2), 0.0);
    EXPECT_EQ(drop_weight_for_floor(drop_table_find(4), 2), 0.1);
    EXPECT_EQ(drop_weight_for_floor(drop_table_find(4), 6), 2.0);
    // A null record weighs 0, so the result of drop_table_find can be passed on without a check,
    // even for a key that has no row.
    EXPECT_EQ(drop_weight_for_floor(nullptr, 6), 0.0);
    EXPECT_EQ(drop_table_find(5), nullptr);
    EXPECT_EQ(drop_table_find(0), nullptr);
}

// Without the flag the key moves up by 20, so 19 becomes 39 and 5 becomes 25. The inputs 0 and 10
// give key 0 with either flag value tested, and drop_table_find(0) finds no row in the test above.
TEST_F(DropTablesTest, SealRows) {
    EXPECT_EQ(drop_table_key(19, true), 19);
    EXPECT_EQ(drop_table_key(19, false), 39);
    EXPECT_EQ(drop_table_key(5, false), 25);
    EXPECT_EQ(drop_table_key(1, true), 1);
    EXPECT_EQ(drop_table_key(10, true), 0);
    EXPECT_EQ(drop_table_key(10, false), 0);
    EXPECT_EQ(drop_table_key(0, true), 0);
}

// The top byte of the key sorts rows into lotteries: 0x01 is a trap, 0x10 and 0x21 are items, and
// 0x26, 0x29 and 0x2a belong to the stop lotteries and stay out of the items. A row enters only
// with a weight above 0 on that floor, so 0x01000002 with -10 never appears and 0x01000003 appears
// from floor 2 on. The total is the sum of the weights taken in: for items 0.25 + 0.75 = 1.0.
TEST_F(DropTablesTest, LotteriesTakeTheirCategories) {
    // Mode 1 with rank 2 reads btDroppedkaeraz2, so this pair and the table written next must
    // change together.
    Mode(1, 2);
    WriteTable("btDroppedkaeraz2", 32,
               {
                   Drop(3, {1, 9, 100, 100}),  // a seal row: neither trap nor item
                   Drop(0x01000001, {1, 9, 50, 50}),
                   Drop(0x01000002, {1, 9, -10, -10}),
                   Drop(0x01000003, {2, 9, 100, 100}),
                   Drop(0x10000001, {1, 9, 25, 25}),
                   Drop(0x21000001, {1, 9, 75, 75}),
                   Drop(0x26000001, {1, 9, 100, 100}),
                   Drop(0x29000001, {1, 9, 30, 30}),
                   Drop(0x2a000001, {1, 9, 40, 40}),
               });
    // The ids keep the order of the candidates, so the comparisons below check the order as well
    // as the choice.
    auto ids = [](const drop_lottery_t& lottery) {
        std::vector<int32_t> out;
        for (const drop_candidate_t& c : lottery.candidates) out.push_back(c.id);
        return out;
    };
    const drop_lottery_t traps = trap_lottery_for_floor(1);
    EXPECT_EQ(ids(traps), (std::vector<int32_t>{0x01000001}));
    EXPECT_EQ(traps.total, 0.5);
    EXPECT_EQ(ids(trap_lottery_for_floor(2)), (std::vector<int32_t>{0x01000001, 0x01000003}));
    EXPECT_EQ(trap_lottery_for_floor(2).total, 1.5);
    const drop_lottery_t items = item_lottery_for_floor(1);
    EXPECT_EQ(ids(items), (std::vector<int32_t>{0x10000001, 0x21000001}));
    EXPECT_EQ(items.total, 1.0);
    // The sign of the second argument selects the kind of stop row: 0 takes 0x26, a negative
    // number 0x29 and a positive one 0x2a. The size of the number makes no difference to the ids
    // here.
    EXPECT_EQ(ids(stop_lottery_for_floor(1, 0)), (std::vector<int32_t>{0x26000001}));
    EXPECT_EQ(ids(stop_lottery_for_floor(1, -2)), (std::vector<int32_t>{0x29000001}));
    EXPECT_EQ(ids(stop_lottery_for_floor(1, 3)), (std::vector<int32_t>{0x2a000001}));
    EXPECT_EQ(stop_lottery_for_floor(1, 3).total, 0.4);

    // Another mode's table is empty: empty lotteries and no records.
    Mode(0, 0);
    EXPECT_TRUE(trap_lottery_for_floor(1).candidates.empty());
    EXPECT_EQ(item_lottery_for_floor(1).total, 0.0);
    EXPECT_EQ(drop_table_end(), drop_table_begin());
    EXPECT_TRUE(fixed_item_ids_for_floor(1).empty());
}

// A row is placed on its first floor and then every period floors up to and including its last: 2,
// 10, 4 gives floors 2, 6 and 10. A period of 0 places nothing and must not reach the division.
// The curves are empty in these rows, which shows that a fixed placement needs no lottery weight.
TEST_F(DropTablesTest, FixedPlacementsByPeriod) {
    WriteTable("btDropped", 32,
               {
                   Drop(0x01000001, {0, -1, 0, 0}, {0, -1, 0, 0}, {2, 10, 4}),
                   Drop(0x01000002, {0, -1, 0, 0}, {0, -1, 0, 0}, {2, 10, 0}),  // never placed
                   Drop(0x10000001, {0, -1, 0, 0}, {0, -1, 0, 0}, {1, 3, 1}),
                   Drop(0x29000001, {0, -1, 0, 0}, {0, -1, 0, 0}, {1, 3, 1}),
               });
    std::vector<int32_t> floors;
    // The loop starts before the first floor and ends after the last, so a placement leaking out
    // of the range at either end would show up in the list.
    for (int32_t floor = 0; floor <= 12; ++floor)
        if (!fixed_trap_ids_for_floor(floor).empty()) floors.push_back(floor);
    EXPECT_EQ(floors, (std::vector<int32_t>{2, 6, 10}));
    EXPECT_EQ(fixed_trap_ids_for_floor(6), (std::vector<int32_t>{0x01000001}));
    // 0x29000001 has the same placement as 0x10000001 but is missing from the answer, since fixed
    // items use the same split by top byte as the item lottery. Floor 4 is one past the last floor
    // of both rows.
    EXPECT_EQ(fixed_item_ids_for_floor(2), (std::vector<int32_t>{0x10000001}));
    EXPECT_TRUE(fixed_item_ids_for_floor(4).empty());
}

// ---- floors and difficulty ------------------------------------------------------------------------------

TEST_F(DropTablesTest, FloorsOfADungeon) {
    // Two rows share dungeon 0x25000002, with floor 5 written before floor 3. The expected answer
    // is 3, so the row written first does not win.
    WriteTable("btFloor", 168,
               {
                   RecordBytes(168).i32(0, 5).i32(8, 0x25000002),
                   RecordBytes(168).i32(0, 3).i32(8, 0x25000002),
                   RecordBytes(168).i32(0, 7).i32(8, 0x25000003),
               });
    EXPECT_EQ(find_floorinf_for(0x25000002)->floor_id(), 3);
    EXPECT_EQ(find_floorinf_for(0x25000003)->floor_id(), 7);
    EXPECT_EQ(find_floorinf_for(0x25000004), nullptr);
    // The same function also takes a plain floor id: 5 matches the row's own id at byte 0, not a
    // dungeon id at byte 8. An unknown id of either sort gives null.
    EXPECT_EQ(find_floorinf_for(5)->floor_id(), 5);
    EXPECT_EQ(find_floorinf_for(6), nullptr);
}

// The direction of the search depends on the sign of the value. From 0 upward it takes the largest
// key not above the value, so 30 gives 20 and 5 gives -10. A negative value takes the smallest key
// not below it, so -15 gives -10 and -5 gives 20.
TEST_F(DropTablesTest, DifficultyByValue) {
    WriteTable("btDifficulty", 124,
               {RecordBytes(124).i32(0, -10), RecordBytes(124).i32(0, 20), RecordBytes(124).i32(0, 40)});
    struct difficulty_case {
        int32_t value, key;
    };
    const difficulty_case cases[] = {{-15, -10}, {-10, -10}, {-5, 20}, {-50, -10},
                                     {30, 20},   {40, 40},   {99, 40}, {5, -10}};
    for (const difficulty_case& c : cases) {
        const info::difficultyinf_t* found = find_difficultyinf_for(c.value);
        ASSERT_NE(found, nullptr) << c.value;
        EXPECT_EQ(found->threshold(), c.key) << c.value;
    }
    // Value 0 skips the table: the address is that of the default record, although key -10 would
    // match by the rule for positive values.
    EXPECT_EQ(find_difficultyinf_for(0), &difficulty_default_record());

    // With 20 as the lowest key, 5 has no key at or below it, which is the one gap in the upward
    // rule. The negative rule still finds 20 for -5.
    WriteTable("btDifficulty", 124, {RecordBytes(124).i32(0, 20), RecordBytes(124).i32(0, 40)});
    EXPECT_EQ(find_difficultyinf_for(5)->threshold(), 40);  // every key above: the largest
    EXPECT_EQ(find_difficultyinf_for(-5)->threshold(), 20);
}

// With no rows there is no nearest key, so a value other than 0 gives null and callers have to
// check. Value 0 still gives the default record, whose floats at bytes 92, 96 and 100 are 1 while
// the fields sampled at bytes 0 and 88 are 0.
TEST_F(DropTablesTest, AnEmptyDifficultyTableGivesNothingButTheDefault) {
    EXPECT_EQ(find_difficultyinf_for(3), nullptr);
    EXPECT_EQ(find_difficultyinf_for(-3), nullptr);
    const info::difficultyinf_t* fallback = find_difficultyinf_for(0);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->read_f32(92), 1.0f);
    EXPECT_EQ(fallback->read_f32(96), 1.0f);
    EXPECT_EQ(fallback->read_f32(100), 1.0f);
    EXPECT_EQ(fallback->read_i32(0), 0);
    EXPECT_EQ(fallback->read_f32(88), 0.0f);
}

TEST(PackedThresholds, FirstThresholdAtLeastTheValue) {
    // The threshold goes in the low half and the result in the high half. Both pass through
    // uint16_t first: without that, a negative threshold would spread its sign bits over the
    // result. pack(-5, -7) gives 0xFFF9FFFB.
    const auto pack = [](int16_t threshold, int16_t result) {
        return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(result)) << 16) |
                                    static_cast<uint16_t>(threshold));
    };
    // The entry with threshold 0 ends the search. 25 therefore gives 0 and never reaches the 30
    // behind it, and the 9 stored with the zero threshold is not returned either. 15 passes 10 and
    // stops at 20, which gives 2.
    const int32_t entries[6] = {pack(10, 1), pack(20, 2), pack(0, 9), pack(30, 3), 0, 0};
    EXPECT_EQ(packed_threshold_lookup(15, entries), 2);
    EXPECT_EQ(packed_threshold_lookup(25, entries), 0);
    EXPECT_EQ(packed_threshold_lookup(5, entries), 1);
    // Here the six slots are in use and no zero ends the list, so 501 shows that the search stops
    // after the sixth entry. -9 is not above -5 and gives -7, which needs both halves to be read
    // as signed numbers.
    const int32_t negative[6] = {pack(-5, -7), pack(100, 4), pack(200, 5),
                                 pack(300, 6), pack(400, 7), pack(500, 8)};
    EXPECT_EQ(packed_threshold_lookup(-9, negative), -7);
    EXPECT_EQ(packed_threshold_lookup(450, negative), 8);
    EXPECT_EQ(packed_threshold_lookup(501, negative), 0);
}

}  // namespace levels_drops_test
}  // namespace quenlow::data_testing
