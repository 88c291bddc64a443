// The companions' records: creation, levels, the saved columns, the youkon pool and
// the youriki values and ranks.
#include "data/companions.h"

#include <gtest/gtest.h>

#include "data/game_data.h"
#include "tests/data/rules_fixture.h"

namespace quenlow::data_testing {
namespace companions_test {

using namespace quenlow::data;

// The two units differ in their records: this one starts at level 3 and has bit 0x4 at offset 73,
// which sets the flag of its valet record. The plain one starts at level 1 without the bit.
constexpr int32_t kValet = 500;
constexpr int32_t kPlainValet = 501;

class CompanionsTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        std::vector<std::string> levels;
        // The position in the table is the level: level 2 needs 10 experience, level 3 needs 30,
        // level 4 needs 60 and level 5 needs 100. The expected numbers in the tests below rest on
        // this.
        for (int32_t threshold : {0, 0, 10, 30, 60, 100}) levels.push_back(RecordBytes(12).i32(8, threshold));
        WriteTable("btLevel", 12, levels);
        WriteTable("btUnit", 76,
                   {RecordBytes(76).i32(0, kValet).u8(33, 3).u8(73, 0x4),
                    RecordBytes(76).i32(0, kPlainValet).u8(33, 1)});
    }
};

TEST_F(CompanionsTest, AddingAValet) {
    EXPECT_EQ(add_valet(0, 1).record, nullptr);
    EXPECT_EQ(add_valet(999, 1).record, nullptr);  // no unit record
    // An entry left here before the valet joins; adding the valet has to remove it, as the count
    // further down checks.
    game_data().cvalet.modify()[kValet] = 4;

    // The unit's own level 3 wins over the requested 9, and the experience starts at that level's
    // threshold, 30.
    const valet_added_t added = add_valet(kValet, 9);  // a start level only lowers
    ASSERT_NE(added.record, nullptr);
    EXPECT_TRUE(added.created);
    EXPECT_EQ(added.record->level.level, 3);
    EXPECT_EQ(added.record->level.experience, 30);
    EXPECT_EQ(added.record->flag, 1);
    EXPECT_EQ(game_data().cvalet.get().count(kValet), 0u);
    // Adding the same valet again returns the existing record and reports that nothing was
    // created.
    EXPECT_FALSE(add_valet(kValet, 1).created);

    const valet_added_t lowered = add_valet(kPlainValet + 0, 1);
    ASSERT_NE(lowered.record, nullptr);
    EXPECT_EQ(lowered.record->flag, 0);
}

TEST_F(CompanionsTest, StartBelowTheInitialLevelKeepsItsExperienceAsBest) {
    const valet_added_t added = add_valet(kValet, 1);
    ASSERT_NE(added.record, nullptr);
    EXPECT_EQ(added.record->level.level, 1);
    // The record starts at level 1, but the 30 experience of the initial level 3 is stored as the
    // best, so the build-up level is 3 from the start.
    EXPECT_EQ(game_data().bexp.get().at(kValet), 30);
    EXPECT_EQ(valet_build_up_level(*added.record), 3);
    // The next threshold from level 1 is 10, so what remains is 10 less the experience already
    // held.
    EXPECT_EQ(valet_remaining_exp(kValet), 10 - added.record->level.experience);
}

TEST_F(CompanionsTest, ExperienceDerivesTheLevel) {
    valet_record_t& record = *add_valet(kPlainValet, 1).record;
    EXPECT_EQ(valet_add_exp(record, 65).code, info::level_new_peak);
    // 65 experience lies between the thresholds 60 and 100, hence level 4.
    EXPECT_EQ(record.level.level, 4);
    // A loss larger than the experience held stops at 0, and the level does not fall below 1.
    valet_add_exp(record, -1000);
    EXPECT_EQ(record.level.experience, 0);
    EXPECT_EQ(record.level.level, 1);
    EXPECT_EQ(valet_level(kPlainValet), 1);
    EXPECT_EQ(valet_level(12345), 0);
}

TEST_F(CompanionsTest, AtTheMaximumLevelNothingRemains) {
    valet_record_t& record = *add_valet(kPlainValet, 1).record;
    valet_set_level(record, valet_max_level(), false);
    EXPECT_EQ(valet_remaining_exp(kPlainValet), 0);
    EXPECT_TRUE(valet_build_up_costs(kPlainValet, false).empty());
    EXPECT_FALSE(build_up_valet(kPlainValet, 1).done);
    EXPECT_FALSE(build_up_valet(0, 1).done);
}

TEST_F(CompanionsTest, BuildUpRaisesTheBestExperienceOnly) {
    ASSERT_NE(add_valet(kPlainValet, 1).record, nullptr);
    const std::vector<int32_t> costs = valet_build_up_costs(kPlainValet, false);
    ASSERT_GE(costs.size(), 3u);
    // Entry n is the sum for raising the level by n steps, so entry 0 costs nothing.
    EXPECT_EQ(costs[0], 0);
    // One short of the price of two steps: the affordable list keeps the entries for 0 and 1 step.
    set_ivalue(3, costs[2] - 1);
    EXPECT_EQ(valet_build_up_costs(kPlainValet, true).size(), 2u);  // stops before the unaffordable sum
    EXPECT_FALSE(build_up_valet(kPlainValet, 2).done);
    EXPECT_FALSE(build_up_valet(kPlainValet, 0).done);
    // The size of the list is one step more than its last entry covers, so this request is out of
    // range.
    EXPECT_FALSE(build_up_valet(kPlainValet, static_cast<int32_t>(costs.size())).done);
    // None of the refused calls above may have taken a payment.
    EXPECT_EQ(get_ivalue(3), costs[2] - 1);

    set_ivalue(3, costs[2] + 5);
    const build_up_result_t result = build_up_valet(kPlainValet, 2);
    EXPECT_TRUE(result.done);
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.old_peak, 1);
    EXPECT_EQ(result.new_peak, 3);
    // Exactly the sum for two steps is taken: costs[2] + 5 less costs[2] leaves 5.
    EXPECT_EQ(get_ivalue(3), 5);
    EXPECT_EQ(game_data().bexp.get().at(kPlainValet), 30);
    EXPECT_EQ(find_valet_record(kPlainValet)->level.level, 1);  // the own record is restored
    EXPECT_EQ(find_valet_record(kPlainValet)->level.experience, 0);
    EXPECT_EQ(valet_build_up_level(*find_valet_record(kPlainValet)), 3);
}

// While the view lives the record stands at its build-up level (its best experience,
// or the level it was set to when that is higher); then it is its own again.
TEST_F(CompanionsTest, TheBuildUpViewStandsAtTheBuildUpLevelAndPutsTheRecordBack) {
    const struct { int32_t stored_level, best, viewed; } cases[] = {{1, 30, 3}, {4, 0, 4}, {1, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored_level);
        // After the first pass this returns the record that already exists, so its level and the
        // best experience are overwritten for the case at hand.
        valet_record_t& record = *add_valet(kPlainValet, 1).record;
        record.level = {c.stored_level, c.stored_level, 0};
        game_data().bexp.modify()[kPlainValet] = c.best;
        {
            const valet_build_up_view_t view(kPlainValet);
            // A best of 30 reaches level 3, above the stored 1. With a best of 0 the stored level
            // counts: 4 stays 4, and 1 stays 1.
            EXPECT_EQ(find_valet_record(kPlainValet)->level.level, c.viewed);
        }
        EXPECT_EQ(find_valet_record(kPlainValet)->level.level, c.stored_level);
        EXPECT_EQ(find_valet_record(kPlainValet)->level.experience, 0);
    }
}

TEST_F(CompanionsTest, RecordsRoundTripThroughTheirColumns) {
    valet_record_t& record = *add_valet(kValet, 9).record;
    record.counters = {7, 1, 2, 3};
    // The counters were set through a plain reference, which tells the column set nothing, so it
    // has to be marked as changed before the save.
    game_data().dvalet.mark_changed();
    std::vector<uint8_t> doc;
    ASSERT_TRUE(game_data_write(doc));
    ASSERT_TRUE(game_data_read(doc.data(), doc.data() + doc.size()));
    const valet_record_t* loaded = find_valet_record(kValet);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->counters, (std::array<int32_t, 4>{0, 1, 2, 3}));  // counter 0 is not saved
    EXPECT_EQ(loaded->level.level, 3);
    EXPECT_EQ(loaded->level.experience, 30);
    EXPECT_EQ(loaded->flag, 1);
}

TEST_F(CompanionsTest, ColumnsSkipBadIdsAndKeepBadValues) {
    tagged_writer_t root = tagged_writer_t::open_root_array();
    {
        tagged_writer_t ids = root.open_child_array();
        ids.put_int32(0);
        ids.put_int32(kValet);
        ids.put_string("x");
        ids.put_int32(777);
    }
    {
        tagged_writer_t levels = root.open_child_array();
        // Levels are matched to the ids that were accepted, not to raw positions. After 0 and "x"
        // are dropped, kValet is first and takes this bad value, and 777 is second and takes the
        // 6.
        levels.put_string("not a level");  // kept at 1
        levels.put_int32(6);
    }
    const std::vector<uint8_t> bytes = root.close_scope();
    game_data().dvalet.assign_bytes(bytes.data(), bytes.data() + bytes.size());
    const auto& records = game_data().dvalet.get();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records.at(kValet).level.level, 1);
    // The flag is not in the columns; it is derived again from the unit record.
    EXPECT_EQ(records.at(kValet).flag, 1);
    EXPECT_EQ(records.at(777).level.level, 6);
    EXPECT_EQ(records.at(777).flag, 0);  // no unit record
}

TEST_F(CompanionsTest, YoukonCountersShareOnePool) {
    WriteConfig({{170, 50}, {171, 3}, {169, 40}});
    valet_record_t& record = *add_valet(kValet, 9).record;
    record.counters = {0, 20, 20, 5};
    // The pool of 50 is shared: counters 2 and 3 hold 20 + 5, which leaves 25 as the limit of
    // counter 1.
    EXPECT_EQ(valet_counter_limit(kValet, 1), 25);
    EXPECT_EQ(valet_counter_limit(kValet, 4), 50);
    // Index 4 stands for the pool as a whole, so it gives the sum 20 + 20 + 5 = 45, and its limit
    // is the full 50.
    EXPECT_EQ(valet_record_counter(kValet, 4), 45);
    // Of the 10 points asked for, just 5 still fit into the pool, and at 3 a point they cost 15.
    // Taking points away costs nothing.
    EXPECT_EQ(compute_add_youkon_cost(kValet, 3, 10), 15);
    EXPECT_EQ(compute_add_youkon_cost(kValet, 3, -2), 0);
    EXPECT_EQ(add_valet_youkon(kValet, 3, 10), 5);
    // The result is the change that was really made: counter 2 holds 20, so a request of -30 takes
    // 20.
    EXPECT_EQ(add_valet_youkon(kValet, 2, -30), -20);
    EXPECT_EQ(add_valet_youkon(kValet, 5, 1), 0);
    EXPECT_EQ(add_valet_youkon(12345, 1, 1), 0);
    EXPECT_EQ(valet_record_counters(12345), (std::array<int32_t, 4>{}));

    set_ivalue(4, 10);
    // The target is limited to 40 by the configuration and the result is the difference from the
    // 10 held, 30. A negative target is raised to 0, which gives -40.
    EXPECT_EQ(set_youkon(100), 30);
    EXPECT_EQ(get_ivalue(4), 40);
    EXPECT_EQ(set_youkon(-5), -40);
}

TEST_F(CompanionsTest, YourikiValuesAndRanks) {
    // Two ranks: needing 10 and 20, costing 100 and 200.
    WriteConfig({{180, 2}, {181, 10}, {182, 100}, {183, 20}, {184, 200}});
    WriteTable("btMaster", 128, {RecordBytes(128).i32(0, kValet).i32(8, 1).i16(12, 0x7fff).i16(14, 1)});
    // The limit is what the last rank needs, here 20 for rank 2.
    EXPECT_EQ(youriki_value_limit(), 20);
    EXPECT_EQ(valet_youriki_rank_limit(kValet), 1);
    EXPECT_EQ(valet_youriki_rank_limit(kPlainValet), 0);

    // The arguments are the old and the new value. The new 50 is limited to 20, and the change is
    // returned.
    EXPECT_EQ(set_vyriki(kValet, 0, 50), 20);
    EXPECT_EQ(get_vyriki(kValet), 20);
    EXPECT_EQ(set_vyriki(kValet, 20, 0), -20);
    // A value of 0 is stored by removing the entry, and reading a missing entry gives 0.
    EXPECT_EQ(game_data().vyriki.get().count(kValet), 0u);
    EXPECT_EQ(get_vyriki(kValet), 0);

    set_vyriki(kValet, 0, 15);
    set_ivalue(3, 150);
    // Two ranks are asked for from rank 0, but the limit of this valet is 1, so the target, cost
    // and requirement are those of rank 1.
    const youriki_rank_info_t info = youriki_rank_info_delta(kValet, 2);
    EXPECT_EQ(info.target, 1);
    EXPECT_EQ(info.code, -1);
    EXPECT_EQ(info.cost, 100);
    EXPECT_EQ(info.requirement, 10);
    const youriki_raise_t raised = raise_youriki_rank(kValet, 2);
    EXPECT_TRUE(raised.raised);
    EXPECT_EQ(get_ryriki(kValet), 1);
    EXPECT_EQ(get_ivalue(3), 50);
    EXPECT_FALSE(raise_youriki_rank(kValet, 1).raised);  // already at the limit
}

TEST_F(CompanionsTest, AnUnaffordableRankIsRefused) {
    WriteConfig({{180, 1}, {181, 10}, {182, 100}});
    WriteTable("btMaster", 128, {RecordBytes(128).i32(0, kValet).i32(8, 1)});
    set_vyriki(kValet, 0, 10);
    // The value 10 meets the requirement, so the price of 100 is what stops the raise: 99 is one
    // short.
    set_ivalue(3, 99);
    EXPECT_EQ(youriki_rank_info(kValet, 1).code, 0);
    EXPECT_FALSE(raise_youriki_rank(kValet, 1).raised);
    EXPECT_EQ(get_ivalue(3), 99);
    // A rank far below 0 from a save costs what rank 1 costs (and does not walk
    // every rank up from it).
    game_data().ryriki.modify()[kValet] = INT32_MIN;
    EXPECT_EQ(youriki_rank_info(kValet, 1).cost, 100);
}

TEST_F(CompanionsTest, ValuesTakeStandInCountersAndTheGuardPutsTheRecordBack) {
    install_companion_hooks();
    // Counter 1 at 1 reaches its first mark, whose passive adds 5 to value 1.
    WriteTable("btPassive", 48,
               {PassiveRecord({.id = 0x2C010101, .kind = 1, .parameter = {1, 0, 0}, .value = 5})});
    valet_record_t& record = *add_valet(kPlainValet, 1).record;
    // The baseline with the record's own counters, which are all 0 at this point.
    const std::array<double, 4> plain = valet_values(kPlainValet, 1, 0, nullptr);
    const std::array<int32_t, 4> one{0, 1, 0, 0};
    EXPECT_EQ(valet_values(kPlainValet, 1, 0, &one)[1], plain[1] + 5);
    EXPECT_EQ(valet_values(kPlainValet, 1, 0, nullptr), plain);  // the record's own counters again
    EXPECT_EQ(valet_values(999, 1, 0, &one), (std::array<double, 4>{}));
    {
        // The guard keeps a copy of the record and writes it back when the block ends, so both the
        // counters and the level changed below are undone.
        const valet_level_guard_t guard(kPlainValet);
        modify_valet_record(kPlainValet)->counters = {0, 3, 3, 3};
        modify_valet_record(kPlainValet)->level.level = 4;
    }
    EXPECT_EQ(record.counters, (std::array<int32_t, 4>{}));
    EXPECT_EQ(record.level.level, 1);
}

}  // namespace companions_test
}  // namespace quenlow::data_testing
