// The typed game variables as the scripts see them: the storage rule (trailing
// zeros trimmed, unchanged values not marked), unsigned reads and indexes, reals,
// texts, the dungeon sub-level and the imported-data stubs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/system/battle_texts.h"
#include "data/game_data.h"
#include "olib/tagged_writer.h"
#include "tests/battle/script_family_fixture.h"

namespace quenlow::battle_testing {
namespace data_script_test {

class DataScriptTest : public ScriptFamilyTest {
protected:
    // Reads the list as it is stored, so the tests see its length as well as its values.
    std::vector<int32_t> Ints() { return data::get_ivalues(); }
};

TEST_F(DataScriptTest, IntegerVariablesNeverEndInZero) {
    // Clearing the last value also drops the zeros in front of it: {1, 0, 3} with index 2 set to 0
    // becomes {1, 0} and then {1}. A zero in the middle stays, because later values depend on its
    // position. Index -1 reads as 4294967295 and is ignored instead of growing the list.
    struct Case {
        std::vector<int32_t> before;
        const char* call;
        std::vector<int32_t> after;
    } cases[] = {
        {{}, "DAT_SetSigned(5, 7)", {0, 0, 0, 0, 0, 7}},
        {{0, 0, 0, 0, 0, 7}, "DAT_SetSigned(5, 0)", {}},
        {{1, 0, 3}, "DAT_SetSigned(0, 0)", {0, 0, 3}},
        {{1, 0, 3}, "DAT_SetSigned(2, 0)", {1}},
        {{1}, "DAT_SetSigned(4, 0)", {1}},
        {{}, "DAT_SetUnsigned(1, 4294967295)", {0, -1}},
        {{}, "DAT_SetSigned(-1, 5)", {}},  // an unsigned index: far out of range
    };
    for (const Case& c : cases) {
        // Replaces the whole list, so no case depends on the one before.
        data::game_data().ivalue.modify() = c.before;
        EXPECT_EQ(Run(c.call), "");
        EXPECT_EQ(Ints(), c.after) << c.call;
    }
}

TEST_F(DataScriptTest, UnchangedValuesLeaveTheSectionAsSaved) {
    data::set_ivalue(2, 9);
    data::set_fvalue(1, 0.5);
    data::set_svalue(0, counted_string_t::from_cstr("a"));
    // Asking for the stored bytes makes each section keep its saved form. has_bytes stays 1 until
    // a real change drops that form, which is how the test tells a write from a no-op.
    for (data::game_data_section_t* s : std::initializer_list<data::game_data_section_t*>{
             &data::game_data().ivalue, &data::game_data().fvalue, &data::game_data().svalue})
        s->stored_bytes();
    // Index 5 lies past the end of the texts, but an empty text equals what is read there already,
    // so nothing grows.
    Steps({"do DAT_SetSigned(2, 9) DAT_SetReal(1, 0.5) DAT_SetString(0, 'a') DAT_SetString(5, '') end"});
    EXPECT_EQ(data::game_data().ivalue.has_bytes, 1);
    EXPECT_EQ(data::game_data().fvalue.has_bytes, 1);
    EXPECT_EQ(data::game_data().svalue.has_bytes, 1);
    Steps({"do DAT_SetSigned(2, 8) end"});
    EXPECT_EQ(data::game_data().ivalue.has_bytes, 0);
}

TEST_F(DataScriptTest, ReadsTypesAndTexts) {
    // The steps run in order on the same variables. The same stored bits read as -1 signed and as
    // 4294967295 unsigned, and reads past the end give 0 or an empty text.
    Steps({
        "do DAT_SetSigned(3, -1) end",
        "DAT_GetUnsigned(3) == 4294967295 and DAT_GetSigned(3) == -1",
        "DAT_GetSigned(-1) == 0 and DAT_GetUnsigned(40) == 0",
        "do DAT_SetReal(2, 1.5) end",
        "DAT_GetReal(2) == 1.5 and DAT_GetReal(9) == 0",
        "DAT_GetString(7) == ''",
        "do DAT_SetString(1, 'ab') end",
        "DAT_GetString(1) == 'ab'",
        "do DAT_SetString(1, 12) end",
        "DAT_GetString(1) == '12'",
        "do DAT_SetString(1, nil) end",
        "DAT_GetString(1) == ''",
        "BTL_ApplyImported() == false and select('#', BTL_SalvageImported()) == 0",
        "DAT_IsMazeLike() == false and DAT_GetMazeRank() == 0",
    });
    // Setting nil emptied the only text, and trimming then removed the whole list.
    EXPECT_TRUE(data::get_svalues().empty());
    data::game_data().inf.maze_rank = 2;
    Steps({"DAT_IsMazeLike() and DAT_GetMazeRank() == 2", "_DAT_GetEquipName(400, 7, true, false) == ''"});
}

// Variable 0 holds the active player. Only a real change of it moves the generation on: the same
// value in variable 1 does not, nor does writing 400 a second time.
TEST_F(DataScriptTest, ActivePlayerVariableRefreshesThePartyPassives) {
    const uint32_t start = data::passive_generation();
    Steps({"do DAT_SetSigned(1, 400) end"});
    EXPECT_EQ(data::passive_generation(), start);
    Steps({"do DAT_SetSigned(0, 400) end"});
    const uint32_t changed = data::passive_generation();
    EXPECT_NE(changed, start);
    Steps({"do DAT_SetSigned(0, 400) end"});
    EXPECT_EQ(data::passive_generation(), changed);
}

TEST_F(DataScriptTest, NamesComeFromTheBattleTexts) {
    tagged_writer_t root = tagged_writer_t::open_root_object();
    root.put_string("1");
    {
        // The inner scope ends the child object before the root is closed and its bytes are taken.
        tagged_writer_t names = root.open_child_object();
        // The key is the id in decimal, although the script writes it in hexadecimal.
        names.put_string(std::to_string(0x06000001));
        names.put_string("Herb");
    }
    const std::vector<uint8_t> document = root.close_scope();
    sandbox.WriteFile("program/data/btText.dat", std::string(document.begin(), document.end()));
    // Drops texts that are already loaded, so the lookup reads the new file.
    battle::reset_bt_text();
    Steps({"DAT_ToName(0x06000001) == 'Herb' and DAT_ToName(5) == ''"});
    // Keeps this test's names out of later ones.
    battle::reset_bt_text();
}

}  // namespace
}  // namespace quenlow::battle_testing
