// The barn's distribute grid drawn on the device: the companion's name and total, the
// stat rows with their values and buttons (the take-back of a stat without pending
// points grey), the decide and back rows and the cursor framing a whole button group,
// beside the youkon sub-menu with its chosen line marked.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/system/battle_texts.h"
#include "camp/core/system.h"
#include "camp/menus/distribute_menu.h"
#include "camp/menus/menu_makers.h"
#include "camp/menus/youkon_sub_menu.h"
#include "camp/places/camp_start.h"
#include "camp/places/places.h"
#include "data/companions.h"
#include "data/game_data.h"
#include "data/record_tables.h"
#include "engine/core.h"
#include "engine/process_body.h"
#include "menu/widget/menu.h"
#include "menu/widgets.h"
#include "olib/any.h"
#include "tests/battle/bt_text_fixture.h"
#include "tests/camp/text_document.h"
#include "tests/data/rules_fixture.h"
#include "tests/graphics/golden.h"
#include "tests/menu/menu_fixture.h"

namespace quenlow::camp {
namespace distribute_drawing_test {

// Opens the barn's menus through the real camp process, draws them offscreen and compares the last
// frame with a stored image. The fixture writes small text and unit tables into the sandbox,
// points the text hooks at them and registers the menu makers. The test then stacks command menu,
// sub-menu and grid in that order, since each is reached from the one before. Hooks, record
// tables, texts and game data outlive a single test, so SetUp clears what it depends on and
// TearDown undoes it.
constexpr int32_t kValet = 0x01000010;

class DistributeDrawing : public menu_test::MenuDeviceTest {
protected:
    void SetUp() override {
        width_ = 640;
        height_ = 360;
        MenuDeviceTest::SetUp();
        core::reset_design_space();
        // Group 0 maps text ids to the menu words; group 1 is keyed by unit id and gives the
        // companion's name. The hexadecimal key 0x93 is id 147 among the decimal ones.
        const auto document = battle_testing::BtTextDocument({{0,
                                                               {{23, "+"},
                                                                {24, "-"},
                                                                {57, "Back"},
                                                                {72, "Youkon"},
                                                                {73, "Decide"},
                                                                {74, "Return"},
                                                                {75, "Distribute"},
                                                                {0x93, "Money"},
                                                                {207, "Youkon"},
                                                                {247, "Vigour"},
                                                                {248, "Grace"},
                                                                {249, "Spirit"}}},
                                                              {1, {{kValet, "Ruri"}}}});
        sandbox_.WriteFile("program/data/btText.dat", std::string(document.begin(), document.end()));
        sandbox_.WriteFile("program/data/btUnit.dat",
                           data_testing::Fld1(76, {data_testing::UnitRecord(kValet)}));
        // Both resets come after the files are written, so tables loaded earlier cannot stand in
        // for the new ones.
        battle::reset_bt_text();
        reset_record_tables();
        // Saved before the install below; saved after it, TearDown would put the test's own hooks
        // back.
        saved_text_ = bt_text_hooks::get_text;
        saved_variant_ = bt_text_hooks::get_text_variant;
        battle::install_battle_texts();
        // Five entries make 4 the last valid index, the higher of the two set next.
        data::game_data().ivalue.modify().resize(5);
        data::set_ivalue(3, 500);
        data::set_ivalue(4, 40);
        install_menu_makers();
    }
    void TearDown() override {
        // The process goes first, while the makers, hooks and game data its menus draw from are
        // still in place.
        camp_process().release();
        place_makers() = {};
        bt_text_hooks::get_text = saved_text_;
        bt_text_hooks::get_text_variant = saved_variant_;
        data::game_data_reset();
        battle::reset_bt_text();
        core::reset_design_space();
        reset_record_tables();
        MenuDeviceTest::TearDown();
    }
    void Frame() {
        BeginFrame(0xFF000000u);
        camp_process().body->Update(0.1);
        camp_process().body->Draw();
        menu2::CWidgets::GetInstance().Update(0.0);
        menu2::CWidgets::GetInstance().DrawAll();
        EndFrame();
    }
    // Three full frames advance the camp by 3 x 0.1; the captured fourth draws without updating
    // the body, so the picture shows the state those frames reached.
    auto Settled() {
        for (int i = 0; i < 3; ++i) Frame();
        BeginFrame(0xFF000000u);
        camp_process().body->Draw();
        menu2::CWidgets::GetInstance().Update(0.0);
        menu2::CWidgets::GetInstance().DrawAll();
        return EndFrame();
    }

    decltype(bt_text_hooks::get_text) saved_text_;
    decltype(bt_text_hooks::get_text_variant) saved_variant_;
};

TEST_F(DistributeDrawing, TheGridWithPendingPointsBesideTheYoukonSubMenu) {
    ASSERT_NE(data::add_valet_record(kValet, 1).record, nullptr);
    data::modify_valet_record(kValet)->counters = {0, 10, 0, 5};
    ASSERT_TRUE(open_from_script(7, {}));
    Frame();
    auto root = camp_testing::LastNode<place_command_menu_t>();
    ASSERT_TRUE(root && root->window);
    auto sub = make_pre_shared<youkon_sub_menu_t>(running_camp(), root->path, kValet);
    ASSERT_TRUE(sub && sub->window);
    Frame();
    inputter::state_t state;
    state.input_allowed = 1;
    // Row 0 is the distribute line. Deciding it through the menu's own handler opens the grid and
    // also marks the line, which the picture has to show.
    sub->on_decide(state, sub->current_item(0), nullptr, false);
    auto grid = camp_testing::LastNode<distribute_menu_t>();
    ASSERT_TRUE(grid && grid->window);
    // Index 0 has no stat row, so index 2 is the second row. Stored points 10 + 5 and 10 pending
    // make a total of 25, and only this row has points to take back. Writing the array directly
    // leaves the cells stale until the refresh.
    grid->pending = {0, 0, 10, 0};
    grid->refresh_grid(false);
    // Cells are given as column, row. Column 3 is the edge of the increase group, whose middle is
    // column 4, so the frame must span the group even from there.
    grid->window->grid().SelectItem({3, 1}, false);
    EXPECT_TRUE(graphics_test::MatchesGolden(Settled(), "distribute_grid.png", 24, 120));
}

}  // namespace distribute_drawing_test
}  // namespace quenlow::camp
