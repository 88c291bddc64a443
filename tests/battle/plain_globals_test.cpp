// The battle's plain globals: registered once per state by the script host, reading
// their own arguments (optional integers with defaults, Lua's argument errors), the
// valet lists, adding valets, the youriki rank checks and the camp places.
#include "battle/system/plain_globals.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data/companions.h"
#include "data/game_data.h"
#include "engine/script/extra_globals.h"
#include "tests/battle/script_family_fixture.h"

namespace quenlow::battle_testing {
namespace plain_globals_test {

using data_testing::RecordBytes;

// Larger than kSecondValet and added before it, so the list test can tell ascending ids (650, 700)
// from the order of adding (700, 650).
constexpr int32_t kValet = 700;
constexpr int32_t kSecondValet = 650;

class PlainGlobalsTest : public ScriptFamilyTest {
protected:
    void SetUp() override {
        ScriptFamilyTest::SetUp();
        // Only these two ids get a unit record here. The tests use 999 as the id without one,
        // which BTL_AddValet answers with 0 and false.
        WriteUnits({RecordBytes(76).i32(0, kValet).i32(12, 1).u8(33, 1),
                    RecordBytes(76).i32(0, kSecondValet).i32(12, 1).u8(33, 1)});
        Table("btMaster", 128, {MasterRecord(kValet, {{0x10000001, 0x7fff, 1}, {0x10000002, 0x7fff, 2}})});
        // Two youriki ranks: rank 1 needs youriki 5 and costs 100, rank 2 needs 9 and 200.
        WriteConfig({{180, 2}, {181, 5}, {182, 100}, {183, 9}, {184, 200}});
        // The hook starts out empty, install_plain_globals fills it, and only then does
        // RegisterExtraGlobals run on the Lua state. Registering before installing would leave the
        // state without the battle's functions.
        script::register_battle_globals = nullptr;
        battle::install_plain_globals();
        script::RegisterExtraGlobals(state);
        // Stands in for the camp screen: it records each request and reports success, which is the
        // true that _DAT_Camp(1) returns. It captures this, so TearDown has to clear the service
        // before the fixture is destroyed.
        battle::camp_script_services().open_from_script = [this](int32_t place,
                                                                 const std::vector<int32_t>& ids) {
            opened.emplace_back(place, ids);
            return true;
        };
    }
    void TearDown() override {
        script::register_battle_globals = nullptr;
        battle::camp_script_services() = {};
        ScriptFamilyTest::TearDown();
    }

    // The place and shop ids of each request that reached the camp service, in call order.
    std::vector<std::pair<int32_t, std::vector<int32_t>>> opened;
};

TEST_F(PlainGlobalsTest, TheHostRegistersAllNine) {
    for (const char* name :
         {"BTL_GetZakoLevel", "_DAT_Camp", "BTL_GetValets", "BTL_GetBuildUpCost", "BTL_ResetDisableZako",
          "BTL_AddInitialStopSp", "BTL_AddValet", "BTL_TrySetValetYourikiRank", "BTL_TryAddValetYourikiRank"})
        Steps({std::string("type(") + name + ") == 'function'"});
    // select('#', ...) counts returned values, so this pins exactly two results and none, with
    // surplus arguments ignored.
    Steps({"select('#', BTL_GetZakoLevel(1, 2, 3)) == 2", "select('#', BTL_ResetDisableZako(4)) == 0"});
}

TEST_F(PlainGlobalsTest, ValetsAreListedAndAddedOnce) {
    // The steps share one state and depend on their order: the second add of 700 returns its id
    // with false because the first one made it. A non-number gives 0 and false here, whereas
    // BTL_GetValets raises an error for it.
    Steps({
        "#BTL_GetValets() == 0",
        "do local id, made = BTL_AddValet(700) assert(id == 700 and made) end",
        "do local id, made = BTL_AddValet(700) assert(id == 700 and made == false) end",
        "do local id, made = BTL_AddValet(650) assert(id == 650 and made) end",
        "do local id, made = BTL_AddValet(999) assert(id == 0 and made == false) end",
        "do local id, made = BTL_AddValet('x') assert(id == 0 and made == false) end",
        "do local t = BTL_GetValets() assert(#t == 2 and t[1] == 650 and t[2] == 700) end",
        "do local t = BTL_GetValets(700) assert(#t == 1 and t[1] == 700) end",
        "#BTL_GetValets(400) == 0",
        "#BTL_GetBuildUpCost(999, true) == 0",
    });
    EXPECT_NE(Run("BTL_GetValets('x')").find("number expected"), std::string::npos);
}

TEST_F(PlainGlobalsTest, YourikiRankChecks) {
    // Rank 0 with 150 money and youriki 5 is enough for rank 1 (5 and 100) but not for rank 2.
    data::add_valet_record(kValet, 1);
    data::set_ivalue(3, 150);
    data::set_vyriki(kValet, 0, 5);
    // Results: code, rank, youriki required, cost.
    struct Case {
        // The cost adds up the ranks on the way, 100 + 200 = 300 for rank 2, while the youriki
        // required is that of the target rank, 9. The 300 in the third row also shows that the
        // successful check in the first row did not raise the rank.
        const char* call;
        int code, rank, required, cost;
    } cases[] = {
        {"BTL_TryAddValetYourikiRank(700)", 1, 1, 5, 100},
        {"BTL_TrySetValetYourikiRank(700, 0)", 0, 0, 0, 0},
        {"BTL_TrySetValetYourikiRank(700, 2)", 0, 2, 9, 300},  // too little youriki and money
        {"BTL_TrySetValetYourikiRank(700, 7)", 0, 2, 9, 300},  // clamped to the rank limit
        {"BTL_TryAddValetYourikiRank()", 0, 0, 0, 0},
        {"BTL_TryAddValetYourikiRank(nil, 1)", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string expected = std::to_string(c.code) + " " + std::to_string(c.rank) + " " +
                                     std::to_string(c.required) + " " + std::to_string(c.cost);
        // The %d format raises an error on nil, so a missing result fails the step as well as a
        // wrong one.
        Steps({std::string("do local a, b, c, d = ") + c.call +
               " assert(string.format('%d %d %d %d', a, b, c, d) == '" + expected + "') end"});
    }
    // Now both needs of rank 2 are met, yet asking for rank 7 yields -1 with the clamped rank 2,
    // not the plain success code 1.
    data::set_ivalue(3, 1000);
    data::set_vyriki(kValet, 5, 9);
    Steps({"do local a, b = BTL_TrySetValetYourikiRank(700, 7) assert(a == -1 and b == 2) end"});
    EXPECT_EQ(data::get_ryriki(kValet), 0);  // nothing changes
}

TEST_F(PlainGlobalsTest, CampPlacesAndShopIds) {
    // The first two calls return false without reaching the service; the other eight are recorded
    // in order, hence the size checked below.
    Steps({"_DAT_Camp(8) == false", "_DAT_Camp() == false", "_DAT_Camp(1) == true", "_DAT_Camp(6, 42)",
           "do local t = {} for i = 1, 1200 do t[i] = i end assert(_DAT_Camp(2, t)) end",
           "_DAT_Camp(2, {1, 'x', 3, nil, 5})", "_DAT_Camp(4, {9})", "_DAT_Camp(2, {5, nil, 7})",
           "_DAT_Camp(2, '7')", "_DAT_Camp(6)"});
    ASSERT_EQ(opened.size(), 8u);
    EXPECT_EQ(opened[0], (std::pair<int32_t, std::vector<int32_t>>{1, {}}));
    EXPECT_EQ(opened[1], (std::pair<int32_t, std::vector<int32_t>>{6, {42}}));
    // Of 1200 ids the first 999 are kept and the rest dropped.
    EXPECT_EQ(opened[2].second.size(), 999u);
    EXPECT_EQ(opened[2].second.back(), 999);
    // The string 'x' is skipped and reading goes on to 3, but the nil ends it before 5.
    EXPECT_EQ(opened[3], (std::pair<int32_t, std::vector<int32_t>>{2, {1, 3}}));
    // Place 4 opens without the ids it was given.
    EXPECT_EQ(opened[4], (std::pair<int32_t, std::vector<int32_t>>{4, {}}));
    // Reading stops at the first nil; a lone value the number test accepts is a list of one.
    EXPECT_EQ(opened[5], (std::pair<int32_t, std::vector<int32_t>>{2, {5}}));
    EXPECT_EQ(opened[6], (std::pair<int32_t, std::vector<int32_t>>{2, {7}}));
    EXPECT_EQ(opened[7], (std::pair<int32_t, std::vector<int32_t>>{6, {}}));
    EXPECT_NE(Run("_DAT_Camp('shop')").find("bad argument #1"), std::string::npos);
    // With no callback installed, the call that returned true above returns false instead of
    // raising an error.
    battle::camp_script_services() = {};
    Steps({"_DAT_Camp(1) == false"});
}

}  // namespace plain_globals_test
}  // namespace quenlow::battle_testing
