// The title process: choosing items with the mouse, running a decided item's label,
// freezing under another process, and its end.
#include "system/title/title_process.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/process.h"
#include "engine/script/game_variables.h"
#include "scenario/scene_services.h"
#include "system/game_save.h"
#include "system/title/title_extras.h"
#include "system/title/title_link.h"
#include "system/title/title_state.h"
#include "tests/system/title_fixture.h"
#include "tests/system/title_uninstall.h"

namespace title_process_test {

namespace tt = quenlow::system::title;

class TitleProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearNamedVariables();
        tt::InstallTitle();
        tt::TitleWindow().read_pointer = [this](int32_t* x, int32_t* y) {
            *x = pointer_x;
            *y = pointer_y;
            return true;
        };
        tt::TitleWindow().set_pointer = [](int32_t, int32_t) {};
        tt::TitleWindow().post = [](uint32_t, uintptr_t, intptr_t) {};
        quenlow::system::SaveShell().play_system_sound = [this](const char* name) { sounds.push_back(name); };
        tt::InitTitleState();
    }
    void TearDown() override {
        tt::InitTitleState();  // ends a running process
        tt::ExitTitle();
        tt::ResetTitleWindow();
        quenlow::system_testing::UninstallTitle();
        quenlow::system::SaveShell() = {};
        ClearNamedVariables();
    }
    // An item at [left, left + 10) × [0, 10) with its results and label.
    tt::CTitleItem& AddTitleItem(int32_t left, int32_t left_result, int32_t right_result,
                                 const std::string& label = "") {
        auto item = std::make_unique<tt::CTitleItem>();
        item->screen = {left, 0, left + 10, 10};
        item->left_result = left_result;
        item->right_result = right_result;
        item->script = "title";
        item->label = label;
        tt::g_title_state->items.push_back(std::move(item));
        return *tt::g_title_state->items.back();
    }
    int32_t Send(uint32_t message, int32_t x, int32_t y) {
        pointer_x = x;
        pointer_y = y;
        return tt::TitleProcess()->OnWindowMessage(nullptr, message, 0, 0);
    }
    void Click(int32_t down_x, int32_t up_x) {
        Send(tt::kTitleLeftDown, down_x, 5);
        Send(tt::kTitleLeftUp, up_x, 5);
    }
    tt::CTitleState& State() { return *tt::g_title_state; }

    int32_t pointer_x = 0, pointer_y = 0;
    std::vector<std::string> sounds;
};

TEST_F(TitleProcessTest, PressingOnOneItemAndReleasingOnAnotherDecidesNothing) {
    AddTitleItem(0, 1, -1);
    AddTitleItem(20, 2, -1);
    ASSERT_TRUE(tt::ExecTitle());
    SetNamedVar("Result", 99);
    Click(5, 25);
    EXPECT_EQ(State().decided, -1);
    EXPECT_EQ(State().chosen, -1);
    EXPECT_EQ(State().hovered, 1);
    EXPECT_EQ(GetNamedVarInt("Result"), 99);
    EXPECT_TRUE(sounds.empty());
    // Pressed and released on one item: decided, chosen and reported.
    Click(25, 25);
    EXPECT_EQ(State().decided, 1);
    EXPECT_EQ(State().chosen, 1);
    EXPECT_EQ(GetNamedVarInt("Result"), 2);
    EXPECT_EQ(sounds, (std::vector<std::string>{"se001"}));
}

TEST_F(TitleProcessTest, ADecidedItemRunsItsLabelOnceAndAnItemWithoutOneKeepsItsChoice) {
    AddTitleItem(0, 4, -1, "start");
    AddTitleItem(20, 5, -1);
    ASSERT_TRUE(tt::ExecTitle());
    Click(5, 5);
    ASSERT_EQ(State().chosen, 0);
    tt::TitleProcess()->Update(0.0);
    EXPECT_EQ(State().chosen, -1);
    EXPECT_EQ(State().last_chosen, 0);
    EXPECT_EQ(GetNamedVarInt("Result"), 4);
    // Without a label the script polls "Result": the choice stays.
    Click(25, 25);
    tt::TitleProcess()->Update(0.0);
    EXPECT_EQ(State().chosen, 1);
    EXPECT_EQ(State().last_chosen, 0);
}

TEST_F(TitleProcessTest, ARightClickReportsOnlyItemsWithARightResult) {
    AddTitleItem(0, 1, -1);
    AddTitleItem(20, 1, 7);
    ASSERT_TRUE(tt::ExecTitle());
    SetNamedVar("Result", 0);
    Send(tt::kTitleRightDown, 5, 5);
    Send(tt::kTitleRightUp, 5, 5);
    EXPECT_EQ(State().chosen, -1);
    EXPECT_TRUE(sounds.empty());
    // A held button is swallowed until it is released.
    Send(tt::kTitleRightDown, 25, 5);
    Send(tt::kTitleRightDown, 25, 5);
    EXPECT_EQ(State().chosen, 1);
    EXPECT_EQ(GetNamedVarInt("Result"), 7);
    EXPECT_EQ(sounds, (std::vector<std::string>{"se002"}));
}

TEST_F(TitleProcessTest, HoveringAnActiveItemSoundsOnceAndWaitingForReleaseIgnoresClicks) {
    AddTitleItem(0, 1, -1);
    AddTitleItem(20, -1, -1);
    ASSERT_TRUE(tt::ExecTitle());
    Send(tt::kTitleMouseMove, 5, 5);
    Send(tt::kTitleMouseMove, 6, 5);
    Send(tt::kTitleMouseMove, 25, 5);
    EXPECT_EQ(State().hovered, 1);
    EXPECT_EQ(sounds, (std::vector<std::string>{"se004"}));
    tt::ActivateTitleMouse();
    EXPECT_TRUE(State().wait_for_release);
    EXPECT_EQ(Send(tt::kTitleLeftDown, 5, 5), 1);
    EXPECT_EQ(State().pressed, -1);
}

TEST_F(TitleProcessTest, CoveredItFreezesUntilActiveMouseAndExitEndsItOnce) {
    AddTitleItem(0, 1, -1);
    ASSERT_TRUE(tt::ExecTitle());
    EXPECT_FALSE(tt::ExecTitle());
    {
        CProcess cover("Camp");
        tt::TitleProcess()->Update(0.1);
        EXPECT_EQ(tt::TitleProcess()->active, 0);
        EXPECT_EQ(tt::TitleProcess()->visible, 0);
    }
    tt::ActivateTitleMouse();
    EXPECT_EQ(tt::TitleProcess()->active, 1);
    tt::ExitTitle();
    tt::ExitTitle();
    tt::TitleProcess()->Update(0.1);
    EXPECT_EQ(tt::TitleProcess(), nullptr);
    EXPECT_EQ(FindProcessByName("Title"), nullptr);
    EXPECT_EQ(tt::g_title_state, nullptr);
}

// A title shown again (made anew after a way back or the credits, or woken after a
// closed screen with its choice forgotten) puts the pointer where it is with a mouse
// move: the item under it is lit before the first key, and Down goes on from there.
TEST_F(TitleProcessTest, AShownAgainTitleLightsTheItemUnderThePointerBeforeAnyKey) {
    std::vector<std::pair<uint32_t, intptr_t>> posted;
    tt::TitleWindow().post = [&](uint32_t message, uintptr_t, intptr_t lparam) {
        posted.emplace_back(message, lparam);
    };
    const auto deliver = [&] {
        const std::vector<std::pair<uint32_t, intptr_t>> now = std::move(posted);
        posted.clear();
        for (const auto& [message, lparam] : now)
            tt::TitleProcess()->OnWindowMessage(nullptr, message, 0, lparam);
    };
    struct case_t {
        const char* how;
        bool woken;  // InitMouse and ActiveMouse over a running title, else a new one
    };
    for (const case_t& c : {case_t{"a new title", false}, case_t{"a woken title", true}}) {
        SCOPED_TRACE(c.how);
        tt::InitTitleState();
        AddTitleItem(0, 1, -1);
        AddTitleItem(20, 2, -1);
        pointer_x = 25;  // where the last choice left the pointer
        pointer_y = 5;
        ASSERT_TRUE(tt::ExecTitle());
        if (c.woken) {
            deliver();
            tt::ResetTitleMouse();
            ASSERT_EQ(State().hovered, -1);
            tt::ActivateTitleMouse();
        }
        deliver();
        EXPECT_EQ(State().hovered, 1);
    }
}

// A screen the title opened (the load screen) glides the pointer to its own cursor;
// back on top, the title takes the pointer where the player sees it, not where its
// own keys last put it: the item under it is lit, and Down goes on from there.
TEST_F(TitleProcessTest, BackOnTopTheTitleTakesThePointerWhereTheScreenLeftIt) {
    std::vector<std::pair<uint32_t, intptr_t>> posted;
    tt::TitleWindow().post = [&](uint32_t message, uintptr_t, intptr_t lparam) {
        posted.emplace_back(message, lparam);
    };
    bool gliding = false;
    tt::TitleWindow().glide_pending = [&gliding] { return gliding; };
    AddTitleItem(0, 1, -1);
    AddTitleItem(20, 2, -1);
    ASSERT_TRUE(tt::ExecTitle());
    pointer_x = 25;  // the keys chose the second item
    pointer_y = 9;
    tt::SetTitlePointer(25, 9);
    {
        CProcess cover("SystemMenu");
        tt::TitleProcess()->Update(0.0);
        gliding = true;  // the screen's glide takes the pointer onto the first item
        int32_t x = 0, y = 0;
        ASSERT_TRUE(tt::ReadTitlePointer(&x, &y));
        pointer_x = 5;
        ASSERT_TRUE(tt::ReadTitlePointer(&x, &y));
        EXPECT_EQ(x, 25) << "a glide is no move of the player's while it runs";
        gliding = false;
        tt::TitleProcess()->Update(0.0);
    }
    tt::ResetTitleMouse();
    posted.clear();
    tt::TitleProcess()->Update(0.0);
    for (const auto& [message, lparam] : std::vector<std::pair<uint32_t, intptr_t>>(posted))
        tt::TitleProcess()->OnWindowMessage(nullptr, message, 0, lparam);
    EXPECT_EQ(State().hovered, 0);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(tt::ReadTitlePointer(&x, &y));
    EXPECT_EQ(x, 5);
}

// A load chosen from the title's load screen tears the game down: the title goes
// with it instead of staying frozen beneath the loaded game.
TEST_F(TitleProcessTest, ATornDownGameTakesTheTitleWithIt) {
    AddTitleItem(0, 1, -1);
    ASSERT_TRUE(tt::ExecTitle());
    TeardownGame();
    EXPECT_EQ(tt::TitleProcess(), nullptr);
    EXPECT_EQ(FindProcessByName("Title"), nullptr);
    EXPECT_EQ(tt::g_title_state, nullptr);
}

TEST_F(TitleProcessTest, ExecTitleWhileItRunsKeepsResultAndTheSceneMenuReportsItsRow) {
    ASSERT_FALSE(title_fixture::CallTitleFunction("_ExecTitle"));
    ASSERT_NE(tt::TitleProcess(), nullptr);
    EXPECT_EQ(GetNamedVarInt("Result"), 0);
    SetNamedVar("Result", 3);
    title_fixture::CallTitleFunction("_ExecTitle");
    EXPECT_EQ(GetNamedVarInt("Result"), 3);
    // A row chosen in the scene menu becomes "Result" at the next update.
    tt::ExtrasMenu().chosen = 2;
    tt::TitleProcess()->Update(0.0);
    EXPECT_EQ(GetNamedVarInt("Result"), 2);
    EXPECT_EQ(tt::ExtrasMenu().chosen, -1);
}

// The script rebuilds the items in batches (BeginAddTitleItem, the items, then
// EndAddTitleItem): once a batch ends, the arrow keys move between its items only and
// the page keys click its page items, the replaced batch's items gone from the keys.
TEST_F(TitleProcessTest, AScriptsNewBatchOfItemsTakesTheKeys) {
    std::vector<std::pair<int32_t, int32_t>> warps;
    std::vector<uint32_t> posted;
    tt::TitleWindow().set_pointer = [&](int32_t x, int32_t y) { warps.emplace_back(x, y); };
    tt::TitleWindow().post = [&](uint32_t message, uintptr_t, intptr_t) { posted.push_back(message); };
    const auto key = [this](uint32_t vk, int32_t x) {
        pointer_x = x;
        pointer_y = 5;
        tt::TitleProcess()->OnWindowMessage(nullptr, tt::kTitleKeyDown, vk, 0);
    };
    title_fixture::CallTitleFunction("BeginAddTitleItem");
    AddTitleItem(0, 1, -1);
    AddTitleItem(20, 2, -1);
    title_fixture::CallTitleFunction("EndAddTitleItem");
    ASSERT_TRUE(tt::ExecTitle());
    warps.clear();
    posted.clear();
    key(tt::kVkRight, 5);
    EXPECT_EQ(warps, (std::vector<std::pair<int32_t, int32_t>>{{25, 9}}));

    // The next page: two items far to the right, the second answering Page Up.
    title_fixture::CallTitleFunction("BeginAddTitleItem");
    AddTitleItem(100, 3, -1);
    AddTitleItem(140, 1001, -1);
    title_fixture::CallTitleFunction("EndAddTitleItem");
    ASSERT_EQ(State().items.size(), 2u);
    warps.clear();
    posted.clear();
    key(tt::kVkRight, 105);
    key(tt::kVkLeft, 145);
    EXPECT_EQ(warps, (std::vector<std::pair<int32_t, int32_t>>{{145, 9}, {105, 9}}));
    warps.clear();
    key(tt::kVkPrior, 105);
    EXPECT_EQ(warps, (std::vector<std::pair<int32_t, int32_t>>{{145, 9}}));
    EXPECT_EQ(posted, (std::vector<uint32_t>{tt::kTitleMouseMove, tt::kTitleMouseMove, tt::kTitleMouseMove,
                                             tt::kTitleLeftDown, tt::kTitleLeftUp}));
}

}  // namespace title_process_test
