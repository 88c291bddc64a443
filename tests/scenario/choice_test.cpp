// The scene's choices: the item marks, hotkeys that must be pressed anew, and what a
// decision leaves behind (the variables, the history, the taken-choice marks and the
// backlog).
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/balloon.h"
#include "engine/script/game_variables.h"
#include "menu/menu2.h"
#include "menu/settings.h"
#include "olib/file_ids.h"
#include "scenario/choice_menu.h"
#include "scenario/layers/layer_commands.h"
#include "scenario/message/read_marks.h"
#include "scenario/save_resume.h"
#include "scenario/windows/backlog.h"
#include "scenario/windows/script_window.h"
#include "tests/graphics/golden.h"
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
        sc::StartResumeRecord(true);
        sc::ScriptWindow::ResetInput();
    }
    void TearDown() override {
        sc::CloseChoice();
        sc::ScriptWindow::SetDefaultFrame(nullptr);
        sc::GetBacklog().Reset();
        sc::ClearChoiceMarks();
        sc::StartResumeRecord(true);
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
    // The texts `_select` leaves empty.
    static std::string Nils(int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += ", nil";
        return out;
    }
    // One frame of the script windows' input; whether the choice is still open.
    static bool Step() {
        sc::ScriptWindow::UpdateAll(0.02);
        return sc::StepChoice();
    }
    // The default frame: a dark background, light edges, corners and scroll cells.
    void WriteFrame() {
        const uint32_t colours[5] = {0xE0202838u, 0xFFB0C0D0u, 0xFFB0C0D0u, 0xFFE0E8F0u, 0xFF90A0B0u};
        for (int i = 0; i < 5; ++i)
            WritePicture("frame" + std::to_string(i), 16, 16, std::vector<uint32_t>(256, colours[i]));
        sc::ScriptWindow::SetDefaultFrame((sandbox_.program() + "bmp/frame.png").c_str());
    }
    menu_test::FakeInput input;
};

TEST_F(ChoiceTest, AHotkeyHeldAtOpeningMustBePressedAgain) {
    input.Key(0x1E, true);  // A, held already
    Offer();
    Step();
    EXPECT_TRUE(sc::ChoiceActive());
    input.Key(0x1E, false);
    Step();
    input.Key(0x30, true);  // B: its item is disabled
    Step();
    EXPECT_TRUE(sc::ChoiceActive());
    input.Key(0x1E, true);
    EXPECT_FALSE(Step());
    EXPECT_EQ(GetNamedVarInt("Result"), 0);
    EXPECT_EQ(GetNamedVarInt("Code"), 7);
    EXPECT_EQ(sc::ChoiceHistory(), (std::vector<std::pair<int32_t, int32_t>>{{0, 7}}));
    ASSERT_EQ(sc::save_resume().replay_list.size(), 1u) << "the save's record gets the answer";
    EXPECT_EQ(sc::ReplayAnswer(sc::save_resume().replay_list[0]), (std::pair<int32_t, int32_t>{0, 7}));
    ASSERT_EQ(sc::GetBacklog().entries().size(), 1u);
    EXPECT_EQ(sc::GetBacklog().entries().back().lines, std::vector<std::string>{"Yes"});
    EXPECT_EQ(sc::GetBacklog().entries().back().name, "\x91\x49\x91\xF0");
    EXPECT_FALSE(sc::MarkChoiceTaken(nullptr, 4, 7)) << "the taken choice is marked already";
}

TEST_F(ChoiceTest, CancelOnlyWhereTheScriptAllowsIt) {
    for (const bool allowed : {false, true}) {
        ASSERT_EQ(Run(std::string("_select(2, ") + (allowed ? "true" : "false") + ", 0, 'Go', 'Stay'" +
                      Nils(14) + ")"),
                  "");
        ASSERT_TRUE(Step()) << "the opening's key hold";
        input.Key(0x01, true);  // Escape
        EXPECT_EQ(Step(), !allowed);
        input.Key(0x01, false);
        Step();
    }
    EXPECT_EQ(GetNamedVarInt("Result"), -1);
    EXPECT_EQ(sc::ChoiceHistory(), (std::vector<std::pair<int32_t, int32_t>>{{-1, -1}}));
    EXPECT_EQ(sc::save_resume().replay_list,
              (std::vector<sc::replay_record_t>{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}));
    sc::StartResumeRecord(false);
    EXPECT_TRUE(sc::ChoiceHistory().empty() && sc::save_resume().replay_list.empty()) << "a save point";
    sc::CloseChoice();
    // A disabled start item gives the cursor to the next one.
    ASSERT_EQ(Run("_param('!*Locked', 5, '') _param('Open', 6, '') _select(3, false, 0" + Nils(16) + ")"),
              "");
    EXPECT_EQ(sc::ScriptWindow::Active()->cursor, 1);
}

// A question written with `_text` right before the choice shows on the page with it.
TEST_F(ChoiceTest, TheTextQueuedBeforeAChoiceGoesOnThePage) {
    ASSERT_EQ(Run("_text('Which way?') _select(5, false, 0, 'Left', 'Right'" + Nils(14) + ")"), "");
    ASSERT_TRUE(sc::ChoiceActive());
    EXPECT_TRUE(sc::CurrentWindow().text_lines.empty());
    EXPECT_GT(sc::CurrentWindow().line_index, 0) << "the page holds the question";
    EXPECT_EQ(sc::GetBacklog().current().lines, std::vector<std::string>{"Which way?"});
}

// A choice that closes leaves the wheel where a new turn starts, so that the turn that
// chose does not also advance the page.
TEST_F(ChoiceTest, AClosedChoiceLeavesTheWheelAtRest) {
    ASSERT_EQ(Run("_select(2, true, 0, 'Go', 'Stay'" + Nils(14) + ")"), "");
    ASSERT_TRUE(Step()) << "the opening's key hold";
    sc::SceneState().wheel_accumulator = -500;
    input.Key(0x01, true);  // Escape
    EXPECT_FALSE(Step());
    EXPECT_EQ(sc::SceneState().wheel_accumulator, input.state.wheel_start);
    input.Key(0x01, false);
}

TEST_F(ChoiceTest, AChoiceAboveTheWindow) {
    WriteFrame();
    ASSERT_EQ(sc::ShowPicture("", "", 0xFF405868u, -1, 480.0f, 270.0f), S_OK);
    ASSERT_EQ(Run("_text('Which way?') _page(1, 0, false)"), "");
    Frame();
    ASSERT_EQ(Run(std::string("_param('Into the cave', 1, '') _param('*Back home', 2, '') _select(5, false, "
                              "0, 'Wait here'") +
                  Nils(15) + ")"),
              "");
    d3d::Rect window = sc::ScriptWindow::Active()->outer;
    EXPECT_LT(window.bottom, sc::MessageAreaTop(sc::CurrentWindow())) << "the menu stays above the text";
    Frame();
    sc::ScriptWindow::UpdateAll(0.4);  // the cursor's glow
    sc::ScriptWindow::DrawAll();
    // The frame setting asks for the blurred scene behind the menu's background.
    EXPECT_EQ(sc::ScriptWindow::Active()->flags &
                  (sc::ScriptWindow::kBlurRequested | sc::ScriptWindow::kBlurApplied),
              sc::ScriptWindow::kBlurRequested | sc::ScriptWindow::kBlurApplied);
    EXPECT_TRUE(graphics_test::MatchesGolden(BackBuffer(), "choice_over_window.png", 2, 40));
}

// The arrow keys take the pointer along to the cursor's row when the menu is drawn:
// it glides there with "CursorAutoMove", else it jumps.
TEST_F(ChoiceTest, ThePointerFollowsTheKeyboardCursor) {
    for (const int32_t auto_move : {1, 0}) {
        SCOPED_TRACE(auto_move);
        static int32_t at_x, at_y, glide_x, glide_y;
        at_x = at_y = glide_x = glide_y = -1;
        menu2::pointer::set_at_once = [](int32_t x, int32_t y) { at_x = x, at_y = y; };
        menu2::pointer::glide_to = [](int32_t x, int32_t y) { glide_x = x, glide_y = y; };
        const int32_t kept = menu2::settings::cursor_auto_move;
        menu2::settings::cursor_auto_move = auto_move;
        ASSERT_EQ(Run("_select(2, false, 0, 'Go', 'Stay'" + Nils(14) + ")"), "");
        ASSERT_TRUE(Step());  // the opening's key hold ends
        sc::ScriptWindow::DrawAll();
        EXPECT_EQ(at_x + glide_x, -2) << "no key moved the cursor yet";
        input.Key(0xD0, true);  // Down
        Step();
        sc::ScriptWindow::DrawAll();
        d3d::Rect row{};
        ASSERT_TRUE(sc::ScriptWindow::Active()->GetItemRect(&row, 1));
        const std::pair<int32_t, int32_t> centre{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
        EXPECT_EQ(auto_move ? std::make_pair(glide_x, glide_y) : std::make_pair(at_x, at_y), centre);
        EXPECT_EQ(auto_move ? at_x : glide_x, -1);
        input.Key(0xD0, false);
        sc::CloseChoice();
        Step();
        menu2::settings::cursor_auto_move = kept;
        menu2::pointer::set_at_once = nullptr;
        menu2::pointer::glide_to = nullptr;
    }
}

// An item's help shows in a balloon once the cursor has rested half a second on it,
// and closes when the cursor moves.
TEST_F(ChoiceTest, AnItemsHelpShowsAfterTheCursorRests) {
    WritePicture("balloon", 64, 64, std::vector<uint32_t>(64 * 64, 0xFFE0E0E0u));
    ASSERT_EQ(Run("_param('Yes', 7, 'Go on') _param('No', 9, '') _select(4, true, 0" + Nils(16) + ")"), "");
    ASSERT_TRUE(Step());  // the opening's key hold ends
    EXPECT_TRUE(CBalloon::List().empty());
    for (int i = 0; i < 30; ++i) Step();
    ASSERT_EQ(CBalloon::List().size(), 1u) << "after 0.5 s";
    const d3d::Rect area = sc::ScriptWindow::Active()->inner;
    const CBalloon* help = CBalloon::List().front();
    EXPECT_LT(help->left, (area.left + area.right) / 2);
    EXPECT_GT(help->right, (area.left + area.right) / 2);
    input.Key(0xD0, true);  // Down: the other item has no help
    Step();
    for (int i = 0; i < 30; ++i) Step();
    EXPECT_TRUE(CBalloon::List().empty());
    sc::CloseChoice();
    EXPECT_TRUE(CBalloon::List().empty());
}

}  // namespace choice_test
