// The scene's choices: the item marks, hotkeys that must be pressed anew, and what a
// decision leaves behind (the variables, the history, the taken-choice marks and the
// backlog).
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "engine/script/game_variables.h"
#include "olib/file_ids.h"
#include "scenario/choice_menu.h"
#include "scenario/message/read_marks.h"
#include "scenario/windows/backlog.h"
#include "tests/menu/fake_input.h"
#include "tests/scenario/message_fixture.h"

namespace choice_test {

namespace sc = quenlow::scenario;

TEST(ChoiceItemTest, MarksHotkeysAndFlags) {
    struct case_t {
        const char* text;
        const char* shown;
        int32_t hotkey;
        uint32_t flags;
        bool start;
    };
    const case_t cases[] = {
        {"&-AYes", " Yes ", 'A', 0, false},    {"&AYes", " Yes(A) ", 'A', 0, false},
        {"&+aYes", " Yes(A) ", 'A', 0, false},  // a letter is its upper-case virtual key
        {"!*No", " No ", 0, 8, true},          {"@+Maybe", " Maybe ", 0, 0x14, false},
        {"&+1One", " One(1) ", '1', 0, false}, {"&-", "  ", 0, 0, false},
        {"Plain", " Plain ", 0, 0, false},
    };
    for (const case_t& c : cases) {
        const sc::choice_item_t item = sc::ParseChoiceItem(c.text, true);
        EXPECT_EQ(item.text, c.shown) << c.text;
        EXPECT_EQ(item.hotkey, c.hotkey) << c.text;
        EXPECT_EQ(item.flags, c.flags) << c.text;
        EXPECT_EQ(item.start_here, c.start) << c.text;
    }
    EXPECT_EQ(sc::ParseChoiceItem("&AYes", false).text, " Yes ") << "only a choice menu shows the key";
}

class ChoiceTest : public scenario_test::MessageTest {
protected:
    void SetUp() override {
        MessageTest::SetUp();
        quenlow::battle::add_script_functions(sc::ChoiceScriptFunctions());
        OpenScriptApi(state_);
        sc::GetBacklog().Reset();
        sc::ClearChoiceMarks();
        sc::ChoiceHistory().clear();
    }
    void TearDown() override {
        sc::CloseChoice();
        sc::GetBacklog().Reset();
        sc::ClearChoiceMarks();
        sc::ChoiceHistory().clear();
        ClearNamedVariables();
        MessageTest::TearDown();
    }
    void Offer() {
        ASSERT_EQ(Run("_param('&-AYes', 7, '') _param('*&BNo', 9, '') _param('Later', 11, '')"), "");
        ASSERT_EQ(
            Run("_select(4, true, 0, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, "
                "nil, nil)"),
            "");
        ASSERT_TRUE(sc::ChoiceActive());
    }
    menu_test::FakeInput input;
};

TEST_F(ChoiceTest, AHotkeyHeldAtOpeningMustBePressedAgain) {
    input.Key(0x1E, true);  // A, held already
    Offer();
    sc::StepChoice();
    EXPECT_TRUE(sc::ChoiceActive());
    input.Key(0x1E, false);
    sc::StepChoice();
    input.Key(0x30, true);  // B: its item is disabled
    sc::StepChoice();
    EXPECT_TRUE(sc::ChoiceActive());
    input.Key(0x1E, true);
    EXPECT_FALSE(sc::StepChoice());
    EXPECT_EQ(GetNamedVarInt("Result"), 0);
    EXPECT_EQ(GetNamedVarInt("Code"), 7);
    EXPECT_EQ(sc::ChoiceHistory(), (std::vector<std::pair<int32_t, int32_t>>{{0, 7}}));
    ASSERT_EQ(sc::GetBacklog().entries().size(), 1u);
    EXPECT_EQ(sc::GetBacklog().entries().back().lines, std::vector<std::string>{"Yes"});
    EXPECT_EQ(sc::GetBacklog().entries().back().name, "\x91\x49\x91\xF0");
    EXPECT_EQ(sc::TakenChoices(nullptr, 4), std::vector<int32_t>{7});
}

}  // namespace choice_test
