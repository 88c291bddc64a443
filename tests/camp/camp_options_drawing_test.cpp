// The camp's key list with a cleared target and a companion's mark panel, drawn on
// the device against golden pictures.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/actors/figure.h"
#include "battle/actors/puppet_figure.h"
#include "battle/screen/key_config.h"
#include "battle/system/battle_texts.h"
#include "camp/core/system.h"
#include "camp/itemlike/itemlike.h"
#include "camp/menus/key_config_menus.h"
#include "camp/menus/menu_makers.h"
#include "camp/places/places.h"
#include "camp/viewers/figure_puppet.h"
#include "camp/viewers/valet_panels.h"
#include "camp/viewers/valet_report.h"
#include "data/btConfig.h"
#include "data/companions.h"
#include "data/game_data.h"
#include "data/io.h"
#include "data/record_tables.h"
#include "engine/balloon.h"
#include "engine/core.h"
#include "engine/process_body.h"
#include "graphics/settings.h"
#include "menu/widget/menu.h"
#include "menu/widgets.h"
#include "tests/battle/bt_text_fixture.h"
#include "tests/camp/text_document.h"
#include "tests/data/rules_fixture.h"
#include "tests/graphics/golden.h"
#include "tests/graphics/sprite_file.h"
#include "tests/menu/menu_fixture.h"

namespace quenlow::camp {
namespace camp_options_drawing_test {

// The camp takes its surroundings from this io; false places it outside a dungeon, and the rest is
// inherited from io_t.
class TownIo : public data::io_t {
public:
    bool in_dungeon() override { return false; }
};

// A place that goes straight to the keyboard target list instead of showing commands first. It
// keeps the list and the system passed to start(), so that a test can reach both once the camp
// runs.
class Place : public facilitator_t {
public:
    void start(system_t& system) override {
        camp = &system;
        list = make_menu<kc_targets_menu_t>(&system, node_path_t{}, kKindKeyboard);
    }
    std::shared_ptr<kc_targets_menu_t> list;
    system_t* camp = nullptr;
};

// Runs the camp on a real device. Key bindings, record tables and the design space are
// process-wide, so they are reset on both sides of a test.
class OptionsDrawing : public menu_test::MenuDeviceTest {
protected:
    void SetUp() override {
        // The size is assigned ahead of the base SetUp, so that whatever it builds from these
        // members sees 640 × 360.
        width_ = 640;
        height_ = 360;
        MenuDeviceTest::SetUp();
        core::reset_design_space();
        reset_record_tables();
        data::KEYCFG::assign_key_config(data::KEYCFG::make_default_key_config());
    }
    void TearDown() override {
        // The camp goes first, while the texts, bindings and game data behind its menus are still
        // in place.
        camp_process().release();
        data::KEYCFG::assign_key_config(data::KEYCFG::make_default_key_config());
        data::game_data_reset();
        battle::reset_bt_text();
        core::reset_design_space();
        reset_record_tables();
        MenuDeviceTest::TearDown();
    }
    // Replaces the whole text file, then resets the loaded texts; without the reset, texts read
    // earlier could still be in use.
    void Texts(const std::vector<std::pair<int32_t, battle_testing::bt_text_entries_t>>& groups) {
        const auto texts = battle_testing::BtTextDocument(groups);
        sandbox_.WriteFile("program/data/btText.dat", std::string(texts.begin(), texts.end()));
        battle::reset_bt_text();
    }
};

TEST_F(OptionsDrawing, TheKeyboardListWithAClearedTarget) {
    // Group 0 holds the menus' own texts, group 4 the names of the targets and group 5 the key
    // names by scan code, such as 0x1C for Enter.
    Texts({{0, {{25, "----"}, {57, "Back"}, {81, "Keyboard"}, {84, "Restore defaults"}}},
           {4,
            {{2, "Confirm"},
             {3, "Attack"},
             {51, "Up"},
             {50, "Left"},
             {53, "Down"},
             {52, "Right"},
             {1, "Skip"},
             {4, "Diagonal"},
             {5, "Turn"},
             {6, "Menu"}}},
           {5,
            {{0x1C, "Enter"},
             {0x39, "Space"},
             {0xC8, "Up"},
             {0xCB, "Left"},
             {0xD0, "Down"},
             {0xCD, "Right"},
             {0x1D, "Ctrl"},
             {0x2A, "Shift"},
             {0x0F, "Tab"}}}});
    // Key code 0 means unbound, so the row "Attack" has to show text 25, "----", in place of a key
    // name.
    data::KEYCFG::get_key_config().assign_key(3, 0);
    auto place = std::make_shared<Place>();
    ASSERT_EQ(start(std::make_shared<TownIo>(), place), 1);
    ASSERT_TRUE(place->list && place->list->window);
    // Three steps lay the window out and show the balloon; the fourth frame only draws.
    platform::d3d::ArgbImage image;
    for (int frame = 0; frame < 4; ++frame) {
        BeginFrame(0xFF203040u);
        if (frame < 3) camp_process().body->Update(0.1);
        camp_process().body->Draw();
        menu2::CWidgets& widgets = menu2::CWidgets::GetInstance();
        // A step of 0.0 lets the widgets refresh without time passing, so the picture depends on
        // the camp's three steps of 0.1 alone.
        widgets.Update(0.0);
        widgets.DrawAll();
        image = EndFrame();
    }
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "key_list_cleared_target.png", 24, 120));
    // The place owns the list through its own pointer; dropping it here leaves no reference from
    // the place when TearDown releases the camp.
    place->list.reset();
}

TEST_F(OptionsDrawing, ACompanionsMarkPanelWithAPendingMark) {
    constexpr int32_t kValet = 0x190;
    // The marks' texts are their entries' second texts.
    const auto texts = camp_testing::TextDocument(
        {{0, {{206, {"Mark"}}, {212, {"Marks of %s"}}, {345, {"Spirit"}}, {346, {"Heart"}}}},
         {1,
          {{youkon_mark_id(2, 1), {"m1", "calm"}},
           {youkon_mark_id(2, 3), {"m3", "keen"}},
           {youkon_mark_id(2, 5), {"m5", "bright"}},
           {youkon_mark_id(3, 2), {"m2", "warm"}}}}});
    sandbox_.WriteFile("program/data/btText.dat", std::string(texts.begin(), texts.end()));
    battle::reset_bt_text();
    const std::vector<uint8_t> config = data_testing::ConfigDoc({{170, 5}});
    sandbox_.WriteFile("program/data/btConfig.dat", std::string(config.begin(), config.end()));
    btConfig.reset();
    data::valet_record_t record;
    record.id = kValet;
    // The third counter stands at 3 and the pending 2 would raise it to 5: its marks at 1 and 3
    // are reached, and the one at 5 is what the purchase would bring. The fourth counter, at 2,
    // has just reached its mark "m2".
    record.counters = {0, 0, 3, 2};
    data::game_data().dvalet.modify()[kValet] = record;
    const int32_t pending[4] = {0, 0, 2, 0};
    // Checked apart from the picture, so that missing data shows up as such and not just as a
    // differing image.
    EXPECT_FALSE(youkon_mark_rows(kValet, 4, pending, 0, 12).empty());
    // The half-size screen of the test's back buffer.
    const float saved_scale = graphic::settings::screen_scale;
    // The scale is a global. It is changed just for building the panel and put back before the
    // assertion, which could leave the test early.
    graphic::settings::screen_scale = 0.5f;
    // The panel is held through an untyped owner until the test ends, past the DrawAll that draws
    // it.
    std::shared_ptr<void> panel = show_youkon_marks(kValet, 4, pending, 0);
    graphic::settings::screen_scale = saved_scale;
    ASSERT_TRUE(panel);
    BeginFrame(0xFF203040u);
    CBalloon::DrawAll();
    EXPECT_TRUE(graphics_test::MatchesGolden(EndFrame(), "companion_mark_panel.png", 24, 120));
}

// The mark's sign may be an icon of the panel's sheet: its cell is as wide as the icon,
// so that the mark's number is not drawn over it.
TEST_F(OptionsDrawing, AnIconInAMarkRowTakesItsPlaceInTheColumn) {
    const auto sheet = Png(40, 20, std::vector<uint32_t>(40 * 20, 0xFFFFFFFFu), true);
    sandbox_.WriteFile("program/bmp/battle/bt_icons16.png", std::string(sheet.begin(), sheet.end()));
    // The same row is laid out with an icon as its sign and with an empty sign, so that a wide
    // first column can be put down to the icon.
    for (const auto& [sign, wide] : {std::pair<const char*, bool>{"{01}", true}, {"", false}}) {
        const auto texts = camp_testing::TextDocument({{0, {{206, {sign}}}}});
        sandbox_.WriteFile("program/data/btText.dat", std::string(texts.begin(), texts.end()));
        battle::reset_bt_text();
        valet_panel_t panel;
        ASSERT_TRUE(panel.font);
        panel.add_mark_row(10, "keen", 0xFF000000u);
        panel.layout();
        ASSERT_FALSE(panel.columns.empty());
        // The icon's column must take at least three quarters of the font size, for instance 12 at
        // size 16; the empty sign must stay below that.
        EXPECT_EQ(panel.columns[0] >= panel.font_size * 3 / 4, wide) << sign << ": " << panel.columns[0];
    }
}

TEST_F(OptionsDrawing, ACompanionsFigureStandsAtTheLowerRight) {
    constexpr int32_t kValet = 0x190;
    // Figure 7's picture: a red cell over blue and a green one, 8 × 8 each, standing
    // side by side in its "STAND_1" animation.
    std::vector<uint32_t> cells(16 * 8);
    // Colours are ARGB and rows are 16 wide: pixel (9, 2) is element 41 and green, pixel (3, 5) is
    // element 83 and blue.
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            cells[y * 16 + x] = x < 8 ? (y < 4 ? 0xFFFF0000u : 0xFF0000FFu) : 0xFF00FF00u;
    const auto png = Png(16, 8, cells, true);
    sandbox_.WriteFile("program/sprite/unit/cells.png", std::string(png.begin(), png.end()));
    graphics_test::SpriteFile sprite;
    sprite.textures = {{"cells.png", 0}};
    // Both parts cut 8 × 8 from the texture, at x 0 and x 8. Their offsets of -8 and 0 put them
    // left and right of the figure's origin.
    sprite.parts = {{0, 1, 0, 0, 8, 8, -8, 0}, {0, 1, 8, 0, 8, 8, 0, 0}};
    sprite.animations = {{"STAND_1", "p1"}};
    sandbox_.WriteFile("program/sprite/unit/ch007.spr", sprite.Bytes());
    data_testing::RecordBytes record(96);
    // The id at 0 must equal the companion asked for below, 'S' at 4 makes it a sprite figure, and
    // the 7 at 8 leads to ch007.spr.
    record.i32(0, kValet)
        .i32(4, 'S')
        .i32(8, 7)
        .text(36, "stand")
        .f32(56, 10.0f)
        .f32(84, -4.0f)
        .f32(88, -8.0f);
    sandbox_.WriteFile("program/data/btActor.dat", data_testing::Fld1(96, {record}));
    reset_record_tables();
    // Both installed makers are globals; they are emptied again at the end so that later tests
    // don't inherit them.
    Interface::install_puppet_figures();
    install_figure_puppets();
    const float saved_scale = graphic::settings::screen_scale;
    graphic::settings::screen_scale = 0.5f;
    Texts({{0, {{25, "----"}, {57, "Back"}, {84, "Restore defaults"}}}});
    // The figure shows beside a menu (the camp runs while one is open).
    auto place = std::make_shared<Place>();
    ASSERT_EQ(start(std::make_shared<TownIo>(), place), 1);
    ASSERT_NE(place->camp, nullptr);
    std::shared_ptr<figure_holder_t> holder = show_figure(*place->camp, kValet);
    platform::d3d::ArgbImage image;
    // A figure is loaded only after its holder's wait, so the three updates of 0.5 have to outlast
    // that wait. The last frame is the one compared.
    for (int frame = 0; frame < 3; ++frame) {
        BeginFrame(0xFF203040u);
        camp_process().body->Update(0.5);
        camp_process().body->Draw();
        image = EndFrame();
    }
    // Globals are restored ahead of the assertion on the puppet, which would otherwise skip this
    // on failure.
    graphic::settings::screen_scale = saved_scale;
    figure_puppet_maker() = nullptr;
    Interface::figure_maker() = nullptr;
    ASSERT_TRUE(holder->puppet);
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "companion_figure.png", 24, 120));
    place->list.reset();
}

}  // namespace camp_options_drawing_test
}  // namespace quenlow::camp
