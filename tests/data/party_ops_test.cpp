// Party and run operations behind the battle script functions: the resets after a
// run, new run seeds, adding a companion and reading the seeds of a backup.
#include "data/party_ops.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "data/companions.h"
#include "data/game_data.h"
#include "data/run_state.h"
#include "olib/tagged_writer.h"
#include "tests/data/rules_fixture.h"

namespace quenlow::data_testing {
namespace party_ops_test {

using namespace quenlow::data;

constexpr int32_t kValet = 500;
// The id has to stay above kValet: the test of ratios in id order relies on 500 coming before 501.
constexpr int32_t kLeaving = 501;

class PartyOpsTest : public RulesTest {
protected:
    // Seven levels are needed so that the experience used below lands inside a band: 70 is in
    // level 4 (60 to 99) and 500 in level 5 (100 to 999).
    void SetUp() override {
        RulesTest::SetUp();
        std::vector<std::string> levels;
        for (int32_t threshold : {0, 0, 10, 30, 60, 100, 1000})
            levels.push_back(RecordBytes(12).i32(8, threshold));
        WriteTable("btLevel", 12, levels);
        // The two units differ in bit 0x4 of byte 73. The unit that has it, kLeaving, is the one
        // the partial reset takes out of the party.
        WriteTable("btUnit", 76,
                   {RecordBytes(76).i32(0, kValet).u8(33, 2),
                    RecordBytes(76).i32(0, kLeaving).u8(33, 2).u8(73, 0x4)});
    }
};

// The two resets are run in a row on purpose. The first puts the player and the companion at level
// 1 and leaves the peak of 5; the second, called with false, starts from that state and brings
// back 500 and 70 experience with the matching levels 5 and 4. The best experience must therefore
// survive the first reset somewhere other than in the current experience, which is 0 by then.
TEST_F(PartyOpsTest, APartialResetGivesTheBestExperienceBack) {
    modify_pc_section() = {5, 5, 500};
    ASSERT_NE(add_valet(kValet, 1).record, nullptr);
    ASSERT_NE(add_valet(kLeaving, 1).record, nullptr);
    valet_add_exp(*modify_valet_record(kValet), 70);
    // An active companion and a stored hit point value give the reset something to clear; without
    // them the checks on status and avalet would prove nothing.
    set_avalet(kValet, true);
    status_set_unit_hp(kValet, 3.0);

    ASSERT_TRUE(reset_party_status(true));
    EXPECT_EQ(get_pc_section().level, 1);
    EXPECT_EQ(get_pc_section().experience, 0);
    EXPECT_EQ(get_pc_section().peak_level, 5);
    EXPECT_EQ(find_valet_record(kLeaving), nullptr);  // marked for removal
    ASSERT_NE(find_valet_record(kValet), nullptr);
    EXPECT_EQ(find_valet_record(kValet)->level.level, 1);
    EXPECT_FALSE(game_data().status);
    EXPECT_TRUE(game_data().avalet.get().empty());

    ASSERT_TRUE(reset_party_status(false));
    EXPECT_EQ(get_pc_section().experience, 500);
    EXPECT_EQ(get_pc_section().level, 5);
    EXPECT_EQ(find_valet_record(kValet)->level.experience, 70);
    EXPECT_EQ(find_valet_record(kValet)->level.level, 4);
}

TEST_F(PartyOpsTest, RunDataGetsNewSeeds) {
    // These two calls are made for their effect, not their results: they bring both sections into
    // being, so that the reset has something to drop.
    get_dungeon_section();
    get_dung2_record();
    ASSERT_TRUE(reset_run_data());
    // The seeds are values 8 to 11. They are copied out because the next reset overwrites them in
    // place, and the four are compared as a group, so a single value may repeat.
    const std::vector<int32_t> first(get_ivalues().begin() + 8, get_ivalues().begin() + 12);
    EXPECT_FALSE(game_data().dungeon);
    EXPECT_FALSE(game_data().dung2);
    ASSERT_TRUE(reset_run_data());
    const std::vector<int32_t> second(get_ivalues().begin() + 8, get_ivalues().begin() + 12);
    EXPECT_NE(first, second);
}

// The pair holds the companion's id and whether it was added by this call. Id 0 and the unknown
// 999 give 0 and false, and id 0 leaves the companion list empty. Adding kValet a second time
// still returns its id, but with false, so a script can use the id in both cases.
TEST_F(PartyOpsTest, AddingACompanionFromAScript) {
    EXPECT_EQ(add_valet_for_script(0), (std::pair<int32_t, bool>{0, false}));
    EXPECT_TRUE(game_data().dvalet.get().empty());
    EXPECT_EQ(add_valet_for_script(999), (std::pair<int32_t, bool>{0, false}));
    EXPECT_EQ(add_valet_for_script(kValet), (std::pair<int32_t, bool>{kValet, true}));
    // The caller passes no level, and the new companion starts at level 2, not at 1.
    EXPECT_EQ(valet_level(kValet), 2);
    EXPECT_EQ(add_valet_for_script(kValet), (std::pair<int32_t, bool>{kValet, false}));
}

TEST_F(PartyOpsTest, TestStatusSetsUpTheParty) {
    // This replaces the rows from SetUp with units that have hit points: 40 for unit 10, which
    // stands for the player here, 20 for kValet and 0.5 for kLeaving. The other three numbers are
    // 0, so the expected values are plain products of ratio and hit points.
    WriteTable("btUnit", 76,
               {UnitRecord(10, 0, 0, {40.0f, 0, 0, 0}), UnitRecord(kValet, 0, 0, {20.0f, 0, 0, 0}),
                UnitRecord(kLeaving, 0, 0, {0.5f, 0, 0, 0})});
    ASSERT_NE(add_valet(kValet, 1).record, nullptr);
    ASSERT_NE(add_valet(kLeaving, 1).record, nullptr);
    // The arguments are the player's level, value1, value2, the companions' level, the player's
    // ratio, value3 and the companions' ratio. A quarter of 40 and half of 20 both give 10, while
    // half of 0.5 is 0.25 and is raised to 1.
    test_status(3, 7, 8, 2, 0.25, 1.5f, 0.5);
    EXPECT_EQ(get_pc_section().level, 3);
    const status_form_t& status = get_status_section().get();
    EXPECT_EQ(status.hit_points, 10.0);
    EXPECT_EQ(status.value1, 7);
    EXPECT_EQ(status.value2, 8);
    EXPECT_EQ(status.value3, 1.5f);
    EXPECT_EQ(valet_level(kValet), 2);
    EXPECT_EQ(status_unit_hp(kValet), 10.0);
    EXPECT_EQ(status_unit_hp(kLeaving), 1.0);  // at least 1
    // 0.01 of 40 is 0.4 and is raised to 1. A ratio of 1.0 is not multiplied out: the companion
    // gets DBL_MAX instead of 20.
    test_status(3, 7, 8, 2, 0.01, 1.5f, 1.0);
    EXPECT_EQ(get_status_section().get().hit_points, 1.0);
    EXPECT_EQ(status_unit_hp(kValet), DBL_MAX);
}

// 501 joins the party before 500, so the order of joining and the order of ids differ. Had the
// ratios followed the order of joining, 501 would take 1.0 and hold DBL_MAX, not 1.
TEST_F(PartyOpsTest, TestStatusFromTheBlockTakesRatiosPerCompanionInIdOrder) {
    WriteTable("btUnit", 76,
               {UnitRecord(10, 0, 0, {40.0f, 0, 0, 0}), UnitRecord(kValet, 0, 0, {20.0f, 0, 0, 0}),
                UnitRecord(kLeaving, 0, 0, {0.5f, 0, 0, 0})});
    ASSERT_NE(add_valet(kLeaving, 1).record, nullptr);  // added second, but first by id below
    ASSERT_NE(add_valet(kValet, 1).record, nullptr);
    // The order of the values differs from test_status: after the ratio come value1, value3 and
    // value2, so 9 ends up in value3 and 8 in value2. The third ratio has no companion to go to
    // and is left over.
    test_status_from_block(3, 1.0, 7, 9, 8, {1.0, 0.001, 0.5});
    EXPECT_EQ(get_pc_section().level, 3);
    const status_form_t& status = get_status_section().get();
    EXPECT_EQ(status.hit_points, DBL_MAX);  // a ratio of 1 is full
    EXPECT_EQ(status.value1, 7);
    EXPECT_EQ(status.value2, 8);
    EXPECT_EQ(status.value3, 9.0f);
    EXPECT_EQ(status_unit_hp(kValet), DBL_MAX);  // id 500 takes the first ratio
    EXPECT_EQ(status_unit_hp(kLeaving), 1.0);    // id 501 the second: at least 1
    test_status_from_block(3, 0.0, 7, 9, 8, {1.0, 1.0, 1.0});
    EXPECT_EQ(get_status_section().get().hit_points, 1.0);  // never below 1
}

TEST_F(PartyOpsTest, PlayerExistence) {
    modify_exist_section().insert(7);
    EXPECT_TRUE(player_exists(7));
    EXPECT_FALSE(player_exists(8));
}

}  // namespace party_ops_test
}  // namespace quenlow::data_testing
