// Record tables: loading on first use, the stable sort with the order steps, key
// searches, resets, and records kept across a reset.
#include "data/record_tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/game_data.h"
#include "tests/data/data_fixture.h"

namespace quenlow::data_testing {
namespace record_tables_test {

class RecordTablesTest : public DataTest {};

TEST_F(RecordTablesTest, AMissingFileIsAnEmptyTableUntilTheNextReset) {
    EXPECT_EQ(btUnit.begin(), btUnit.end());
    EXPECT_EQ(btUnit.find(1), nullptr);
    EXPECT_EQ(find_unitinf(1), nullptr);

    WriteData("btUnit", Fld1(76, {Record(76, {{0, 1}})}));
    EXPECT_EQ(btUnit.find(1), nullptr);  // not tried again
    btUnit.reset();
    ASSERT_NE(find_unitinf(1), nullptr);
    EXPECT_EQ(btUnit.size(), 1u);
}

TEST_F(RecordTablesTest, RecordsOfOneSkillStayTogetherInFileOrder) {
    const int32_t ids[] = {5, 3, 7, 1, 9, 2, 8, 7, 4, 7};
    std::vector<std::string> records;
    for (int32_t i = 0; i < 10; ++i) records.push_back(Record(88, {{0, ids[i]}, {4, 100 + i}}));
    WriteData("btSkill", Fld1(88, records));

    std::vector<int32_t> keys, orders;
    for (const auto* r = btSkill.begin(); r != btSkill.end(); ++r) {
        keys.push_back(r->skill_id());
        orders.push_back(r->file_order());
        EXPECT_EQ(r->read_i32(4), 100 + r->file_order());
    }
    EXPECT_EQ(keys, (std::vector<int32_t>{1, 2, 3, 4, 5, 7, 7, 7, 8, 9}));
    EXPECT_EQ(std::vector<int32_t>(orders.begin() + 5, orders.begin() + 8), (std::vector<int32_t>{2, 7, 9}));
    const int32_t seven = 7;
    ASSERT_NE(find_skillinf(&seven), nullptr);
    EXPECT_EQ(find_skillinf(&seven)->file_order(), 2);
    EXPECT_EQ(find_skillinf_by_value(7), find_skillinf(&seven));
    EXPECT_EQ(find_skillinf(nullptr), nullptr);
}

TEST_F(RecordTablesTest, TheLevelTableKeepsFileOrder) {
    WriteData("btLevel", Fld1(12, {Record(12, {{0, 30}}), Record(12, {{0, 10}}), Record(12, {{0, 20}})}));
    ASSERT_EQ(btLevel.size(), 3u);
    EXPECT_EQ(btLevel.at(0)->read_i32(0), 30);
    EXPECT_EQ(btLevel.at(2)->read_i32(0), 20);
    EXPECT_EQ(btLevel.at(3), nullptr);
}

TEST_F(RecordTablesTest, KeysAreSignedExceptVoiceIds) {
    const int32_t high = static_cast<int32_t>(0x80000000u);
    WriteData("btUnit", Fld1(76, {Record(76, {{0, 5}}), Record(76, {{0, high}})}));
    WriteData("btVoice", Fld1(44, {Record(44, {{0, high}}), Record(44, {{0, 5}})}));
    EXPECT_EQ(btUnit.begin()->game_id(), high);
    EXPECT_EQ(btVoice.begin()->read_u32(0), 5u);
    EXPECT_NE(btUnit.find(high), nullptr);
    EXPECT_NE(btVoice.find(0x80000000u), nullptr);
}

TEST_F(RecordTablesTest, SearchesFindOnlyEqualKeys) {
    WriteData("btFloor", Fld1(168, {Record(168, {{0, 20}}), Record(168, {{0, 30}}), Record(168, {{0, 10}})}));
    for (int32_t key : {5, 15, 25, 40}) EXPECT_EQ(find_floorinf(key), nullptr) << key;
    for (int32_t key : {10, 20, 30}) {
        ASSERT_NE(find_floorinf(key), nullptr);
        EXPECT_EQ(find_floorinf(key)->read_i32(0), key);
    }
}

TEST_F(RecordTablesTest, FieldNamesAreUpperCasedAndSearchedWithoutCase) {
    auto named = [](const std::string& name) {
        std::string r(40, '\0');
        r.replace(0, name.size(), name);
        return r;
    };
    // "\x83\x61" is a double-byte character whose trail byte reads as "a".
    WriteData("btField", Fld1(40, {named("beta"), named("Alpha"), named("\x83\x61z_1")}));
    std::vector<std::string> names;
    for (const auto* r = btField.begin(); r != btField.end(); ++r) names.emplace_back(r->name());
    EXPECT_EQ(names, (std::vector<std::string>{"ALPHA", "BETA", "\x83\x61Z_1"}));
    EXPECT_NE(btField.find(std::string_view("alpha")), nullptr);
    EXPECT_NE(btField.find(std::string_view("\x83\x61z_1")), nullptr);
    EXPECT_EQ(btField.find(std::string_view("\x83\x41Z_1")), nullptr);
    EXPECT_EQ(btField.find(std::string_view("alph")), nullptr);
}

TEST_F(RecordTablesTest, RejectedFilesLeaveTheTableEmpty) {
    WriteData("btRoom", Fld1(68, {Record(68, {{0, 1}})}, 64));
    EXPECT_EQ(btRoom.begin(), btRoom.end());
    EXPECT_TRUE(log.contains("element size."));
    EXPECT_TRUE(log.contains("btRoom"));
}

TEST_F(RecordTablesTest, ResetDropsEveryTable) {
    WriteData("btUnit", Fld1(76, {Record(76, {{0, 1}})}));
    WriteData("btImage", Fld1(64, {Record(64, {{0, 2}})}));
    ASSERT_NE(btUnit.find(1), nullptr);
    ASSERT_NE(btImage.find(2), nullptr);
    reset_record_tables();
    for (int i = 0; i < kRecordTableCount; ++i) EXPECT_TRUE(record_tables()[i]->pending()) << i;
    WriteData("btImage", Fld1(64, {Record(64, {{0, 3}})}));
    EXPECT_EQ(btImage.find(2), nullptr);
    EXPECT_NE(btImage.find(3), nullptr);
}

// What is worked out of a table is kept by its generation, which changes with every
// load and every drop, also for a load of the same size that may land in the memory
// of the last one.
TEST_F(RecordTablesTest, EveryLoadOfATableIsANewGeneration) {
    WriteData("btUnit", Fld1(76, {Record(76, {{0, 1}})}));
    const uint64_t first = btUnit.generation();
    EXPECT_EQ(btUnit.generation(), first);
    btUnit.reset();
    const uint64_t second = btUnit.generation();
    EXPECT_NE(second, first);
    EXPECT_EQ(btUnit.size(), 1u);
    btUnit.load();  // loaded again with no drop between
    const uint64_t third = btUnit.generation();
    EXPECT_NE(third, second);
    WriteData("btUnit", "not a table");
    btUnit.reset();
    EXPECT_EQ(btUnit.begin(), btUnit.end());
    EXPECT_NE(btUnit.generation(), third);
}

// Run under AddressSanitizer: a shared record must stay readable after the table
// and the whole game data have been reset.
TEST_F(RecordTablesTest, SharedRecordsOutliveAReset) {
    WriteData("btUnit", Fld1(76, {Record(76, {{0, 1}, {12, 7}})}));
    const auto kept = btUnit.find_shared(1);
    ASSERT_TRUE(kept);
    const info::unitinf_t* before = btUnit.find(1);
    btUnit.reset();
    EXPECT_EQ(kept->kind(), 7);
    data::game_data_reset();
    EXPECT_EQ(kept->kind(), 7);
    // A record of the dropped image is not shared again.
    EXPECT_FALSE(btUnit.share(before));
    EXPECT_TRUE(btUnit.find_shared(1));
    EXPECT_FALSE(btUnit.find_shared(2));
}

}  // namespace
}  // namespace quenlow::data_testing
