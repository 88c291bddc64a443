// The system menu: its entries and what each does, the window-mode entry following
// the mode, the settings command closing every menu first, the toggle, and the
// back-to-title and quit questions it leads to.
#include "system/system_menu.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/script/LuaScript.h"
#include "menu/menu2.h"
#include "scenario/commands/scene_commands.h"
#include "system/messagebox.h"
#include "system/toplevel_actions.h"
#include "tests/graphics/golden.h"
#include "tests/system/toplevel_fixture.h"

namespace quenlow::system {
namespace system_menu_test {

using toplevel_testing::ToplevelTest;

// Expected text of the window-mode entry while windowed is false. Escaped bytes keep the
// comparison independent of the encoding this source is saved in.
constexpr const char* kToWindow =
    "\x83\x45\x83\x42\x83\x93\x83\x68\x83\x45\x95\x5c\x8e\xa6\x82\xc9\x82\xb7\x82\xe9";
// Expected text of the same entry when the menu opens in the fixture's starting mode.
constexpr const char* kToFullScreen =
    "\x83\x74\x83\x8b\x83\x58\x83\x4e\x83\x8a\x81\x5b\x83\x93\x82\xc9\x82\xb7\x82\xe9";

// A save or load screen stand-in, opened from the menu.
class ScreenStandIn : public toplevel_menu_t {
public:
    using toplevel_menu_t::toplevel_menu_t;
    // Ignores choices; the tests need the screen for its place among the open menus.
    void on_select(menu2::CMenu2&, bool, const int32_t*) override {}
};

class SystemMenuTest : public ToplevelTest {
protected:
    void SetUp() override {
        ToplevelTest::SetUp();
        // Starts with these flags on so that every entry is allowed. Tests then switch off flag 1
        // for saving and flag 2 for the title.
        for (int flag : {0, 1, 2}) scenario::SetSystemFlag(flag, 1);
        SlotScreenLink().make_nested = [this](bool save) {
            screens.push_back(save ? "save" : "load");
            auto screen = std::make_shared<ScreenStandIn>(true);
            screen->attach();
            return screen;
        };
    }
    void TearDown() override {
        // The link's function captures this fixture, so it must not outlive the test.
        SlotScreenLink() = {};
        ToplevelTest::TearDown();
    }
    // Returns null when no system menu is open. The pointer is borrowed from the list's shared
    // pointer, so fetch it again after anything that may close the menu.
    static system_menu_t* Menu() {
        for (const auto& m : ToplevelMenus())
            if (auto* menu = dynamic_cast<system_menu_t*>(m.get())) return menu;
        return nullptr;
    }
    // Gives -1 for a missing row or one without a number, which keeps those apart from 0, the
    // command of a refused entry.
    static int64_t Command(int row) {
        const menu2::CMenu2Item* item = Menu()->list().GetItem({0, row});
        return item && item->data.GetInt64() ? *item->data.GetInt64() : -1;
    }
    // The first argument tells a choice from a cancel; the cancel test below passes false and no
    // cell.
    static void Choose(int row) { Menu()->list().Choose(true, menu2::grid_t{0, row}, false); }
    std::vector<std::string> screens;
};

TEST_F(SystemMenuTest, EntriesCarryTheirCommandsOrZeroWhenRefused) {
    ASSERT_TRUE(ToggleSystemMenu());
    ASSERT_NE(Menu(), nullptr);
    EXPECT_EQ(Menu()->list().GetRowCount(), 7u);
    // Commands do not follow the row order: the last row, which closes the menu, carries 3.
    const std::vector<int64_t> all = {1, 2, 4, 5, 6, 7, 3};
    for (int row = 0; row < 7; ++row) EXPECT_EQ(Command(row), all[row]) << row;
    EXPECT_EQ(Menu()->list().GetItem({0, 2})->text, kToFullScreen);
    EXPECT_TRUE(ToggleSystemMenu());
    EXPECT_EQ(Menu(), nullptr);

    // Saving and the title forbidden: grey entries with command 0 that buzz.
    scenario::SetSystemFlag(1, 0);
    scenario::SetSystemFlag(2, 0);
    ASSERT_TRUE(OpenSystemMenu());
    // A second open is refused while one is up, which is why the tests close the menu between
    // cases.
    EXPECT_FALSE(OpenSystemMenu());
    EXPECT_EQ(Command(0), 0);
    EXPECT_EQ(Command(1), 2);
    EXPECT_EQ(Command(4), 0);
    EXPECT_EQ(Menu()->list().GetItem({0, 0})->colours[0], 0xFF808080u);
    // Drops the sounds made so far, so that the two buzzes counted are those of the refused
    // entries.
    sounds.clear();
    Choose(0);
    Choose(4);
    EXPECT_EQ(Sounds(), "se003,se003");
    EXPECT_TRUE(posted.empty());
}

TEST_F(SystemMenuTest, ChoicesOpenScreensPostCommandsOrClose) {
    ASSERT_TRUE(OpenSystemMenu());
    Choose(0);
    EXPECT_EQ(screens, std::vector<std::string>{"save"});
    EXPECT_EQ(ToplevelMenus().size(), 2u);
    // With a screen opened from it the menu cannot be toggled; toggling closes both.
    EXPECT_FALSE(CanToggleSystemMenu());
    EXPECT_TRUE(CloseNestedMenus(false));
    EXPECT_TRUE(ToplevelMenus().empty());

    // Choosing the window mode, the title or quit just posts a message and leaves the menu open,
    // while settings closes it as well. The title and quit entries make no sound of their own.
    const struct {
        int row;
        uint32_t message;
        uintptr_t wparam;
        const char* sound;
        bool stays_open;
    } cases[] = {
        {2, kMessageCommand, kCommandWindowMode, "se001", true},
        {3, kMessageCommand, kCommandSettings, "se001", false},
        {4, kMessageCommand, kCommandBackToTitle, "", true},
        {5, kMessageClose, 0, "", true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(OpenSystemMenu());
        posted.clear();
        sounds.clear();
        Choose(c.row);
        // Stops the test here if nothing was posted, because the next lines read posted[0].
        ASSERT_EQ(posted.size(), 1u) << c.row;
        EXPECT_EQ(posted[0].message, c.message) << c.row;
        EXPECT_EQ(posted[0].wparam, c.wparam) << c.row;
        EXPECT_EQ(Sounds(), c.sound) << c.row;
        EXPECT_EQ(IsSystemMenuOpen(), c.stays_open) << c.row;
        // Closes the menus that stay open after their choice; otherwise the next OpenSystemMenu
        // would return false.
        CloseAllToplevelMenus();
    }
    // "戻る" and cancelling close it with the cancel sound.
    for (bool cancel : {false, true}) {
        ASSERT_TRUE(OpenSystemMenu());
        sounds.clear();
        if (cancel)
            Menu()->list().Choose(false, std::nullopt, false);
        else
            Choose(6);
        EXPECT_FALSE(IsSystemMenuOpen());
        EXPECT_EQ(Sounds(), "se002");
    }
}

TEST_F(SystemMenuTest, TheWindowModeEntryFollowsTheModeAndSettingsCloseEverythingFirst) {
    ASSERT_TRUE(OpenSystemMenu());
    CProcess* overlay = FindProcessByName("SystemMenu");
    // The command does not touch the entry itself. It posts a refresh, and the text changes when
    // that message arrives.
    EXPECT_TRUE(overlay->OnWindowMessage(nullptr, kMessageCommand, kCommandWindowMode, 0));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, kMessageRefreshWindowMode);
    windowed = false;
    // Taken by value before the refresh, which must change the item's revision along with its
    // text.
    const uint32_t revision = Menu()->list().GetItem({0, 2})->revision;
    EXPECT_TRUE(overlay->OnWindowMessage(nullptr, kMessageRefreshWindowMode, 0, 0));
    EXPECT_EQ(Menu()->list().GetItem({0, 2})->text, kToWindow);
    EXPECT_NE(Menu()->list().GetItem({0, 2})->revision, revision);

    OpenMessageBox(true, "Sure?", nullptr, 4);
    posted.clear();
    // With menus open the command is not carried out at once. All of them close, the message box
    // included, then a mouse move and the command itself are posted, so that settings comes round
    // again with nothing in its way.
    EXPECT_FALSE(overlay->OnWindowMessage(nullptr, kMessageCommand, kCommandSettings, 0));
    EXPECT_TRUE(ToplevelMenus().empty());
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].message, kMessageMouseMove);
    EXPECT_EQ(posted[1].wparam, kCommandSettings);
}

TEST_F(SystemMenuTest, QuitAsksOnceAndNoGivesTheCloseItemBack) {
    AskQuit();
    // The second question finds the first still open and adds no other box.
    AskQuit();
    EXPECT_EQ(ToplevelMenus().size(), 1u);
    EXPECT_TRUE(IsQuitBoxOpen());
    EXPECT_FALSE(close_item_enabled);
    // Holding a shared pointer keeps the box alive while its own answer takes it out of the list.
    auto box = std::dynamic_pointer_cast<messagebox_t>(ToplevelMenus().front());
    box->answer(kAnswerNo);
    EXPECT_TRUE(close_item_enabled);
    EXPECT_FALSE(IsQuitBoxOpen());
    EXPECT_TRUE(posted.empty());

    AskQuit();
    std::dynamic_pointer_cast<messagebox_t>(ToplevelMenus().front())->answer(kAnswerYes);
    ASSERT_EQ(posted.size(), 1u);
    // The same message that closes the sequence in the farewell voice test.
    EXPECT_EQ(posted[0].message, 0x40au);
}

// A close asked over the system menu's screens (a save being written) stays asked when
// the save closes them.
TEST_F(SystemMenuTest, AQuitQuestionOutlivesTheNestedMenusClosedUnderIt) {
    ASSERT_TRUE(OpenSystemMenu());
    AskQuit();
    ASSERT_TRUE(IsQuitBoxOpen());
    // The box counts as nested because it was asked over the menu, and yet CloseNestedMenus must
    // spare it.
    ASSERT_TRUE(ToplevelMenus().front()->nested());
    EXPECT_TRUE(CloseNestedMenus(false));
    EXPECT_FALSE(IsSystemMenuOpen());
    EXPECT_TRUE(IsQuitBoxOpen());
    EXPECT_EQ(ToplevelMenus().size(), 1u);
    // False because nothing was left to close, although the quit box is still in the list.
    EXPECT_FALSE(CloseNestedMenus(false));
    std::dynamic_pointer_cast<messagebox_t>(ToplevelMenus().front())->answer(kAnswerNo);
    EXPECT_TRUE(ToplevelMenus().empty());
}

TEST_F(SystemMenuTest, AFarewellVoiceMakesTheQuitWaitWithTheWindowGone) {
    sandbox_.WriteFile("program/script/_global.lua",
                       "system_voice = { post_quit = function() return true end }\n");
    // The script is written first and the start flag reset, so that this engine start reads the
    // new _global.lua.
    ResetScriptInitFlagForTests();
    ASSERT_TRUE(StartScriptEngine());
    bool hidden = false;
    ToplevelShell().hide_window = [&] { hidden = true; };
    AskQuit();
    sounds.clear();
    std::dynamic_pointer_cast<messagebox_t>(ToplevelMenus().front())->answer(kAnswerYes);
    StopScriptEngine();
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(sounds.empty());  // the voice stands in for the sound
    ASSERT_EQ(posted.size(), 2u);
    // Order matters: 0x40c is posted ahead of the 0x40a that a plain Yes posts alone.
    EXPECT_EQ(posted[0].message, 0x40cu);
    EXPECT_EQ(posted[0].wparam, 0u);  // no voice really plays here
    EXPECT_EQ(posted[0].lparam, 1);
    EXPECT_EQ(posted[1].message, 0x40au);
}

TEST_F(SystemMenuTest, BackToTitleRestartsOnYesOnly) {
    ASSERT_TRUE(OpenSystemMenu());
    AskReturnToTitle();
    // The newest menu is at the front of the list, so this is the question and not the system menu
    // beneath it.
    auto box = std::dynamic_pointer_cast<messagebox_t>(ToplevelMenus().front());
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->nested());
    box->answer(kAnswerNo);
    EXPECT_EQ(restarts, 0);
    AskReturnToTitle();
    std::dynamic_pointer_cast<messagebox_t>(ToplevelMenus().front())->answer(kAnswerYes);
    EXPECT_EQ(restarts, 1);
}

TEST_F(SystemMenuTest, TheMenuOverTheFrozenScreen) {
    // A finished frame has to exist before the menu opens, since that picture is what appears
    // frozen behind it.
    BeginFrame(0xFF3060A0u);
    EndFrame();
    ASSERT_TRUE(OpenSystemMenu());
    EXPECT_TRUE(graphics_test::MatchesGolden(DrawFrame(), "system_menu.png", 24, 120));
}

}  // namespace system_menu_test
}  // namespace quenlow::system
