// The load screen drawn on the device: two saves with their thumbnails, the quick
// badge, empty cells, the tabs, the side and edit menus, compared with a golden
// picture; and the screen's pages, enabling and opening rules as the overlay holds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "battle/system/battle_services.h"
#include "camp/places/places.h"
#include "graphics/d3d_texture.h"
#include "graphics/settings.h"
#include "menu/menu2.h"
#include "menu/widgets.h"
#include "platform/d3d/image.h"
#include "platform/input/fake_input.h"
#include "scenario/commands/scene_commands.h"
#include "scenario/layers/scene_screen.h"
#include "scenario/save_resume.h"
#include "scenario/scene_reset.h"
#include "scenario/scene_services.h"
#include "scenario/system_script.h"
#include "scenario/windows/window_buttons.h"
#include "system/game_save.h"
#include "system/save_load_actions.h"
#include "system/save_load_menu.h"
#include "system/save_menu_layout.h"
#include "system/save_slot_files.h"
#include "system/save_slot_table.h"
#include "system/save_thumbnails.h"
#include "system/system_menu.h"
#include "system/toplevel.h"
#include "tests/graphics/golden.h"
#include "tests/menu/menu_fixture.h"

namespace save_load_screen_drawing_test {

namespace sys = quenlow::system;

class LoadScreenTest : public menu_test::MenuDeviceTest {
protected:
    void SetUp() override {
        width_ = 640;
        height_ = 360;
        MenuDeviceTest::SetUp();
        setenv("TZ", "UTC", 1);
        tzset();
        sys::SaveSlots() = {};
        quenlow::scenario::ResetSystemFlags();
        sys::SaveActionHooks().play_sound = [this](const char* name) { sounds.push_back(name); };
        WritePicture("quick", 20, 8, Pixels(20, 8, [](uint32_t, uint32_t) { return 0xFF3070D0u; }));
        WritePicture("new", 20, 8, Pixels(20, 8, [](uint32_t, uint32_t) { return 0xFFD03030u; }));
        WritePicture("thumbnail_empty", 16, 9, Pixels(16, 9, [](uint32_t x, uint32_t y) {
                         return (x + y) % 4 < 2 ? 0xFF303A44u : 0xFF202830u;
                     }));
        WritePicture("load", 40, 12, Pixels(40, 12, [](uint32_t, uint32_t) { return 0xFFFFB8A0u; }));
        WritePicture("bin", 20, 24, Pixels(20, 24, [](uint32_t, uint32_t) { return 0xFFB0B8C0u; }));
    }
    void TearDown() override {
        while (!sys::ToplevelMenus().empty()) sys::ToplevelMenus().front()->close(true);
        sys::SaveActionHooks() = {};
        sys::SaveSlots() = {};
        MenuDeviceTest::TearDown();
    }
    // A slot with a save titled and a thumbnail of a colour split in two.
    void MakeSlot(int32_t slot, const std::string& title, uint32_t left, uint32_t right) {
        sys::SaveImage image;
        image.header.mark = -1;
        sys::SetHeaderText(image.header.title, title);
        image.body = {'b'};
        ASSERT_TRUE(sys::WriteSaveImage(sys::SlotFilePath(slot, L".dat"), image));
        platform::d3d::ArgbImage picture;
        picture.width = 32;
        picture.height = 18;
        for (uint32_t y = 0; y < 18; ++y)
            for (uint32_t x = 0; x < 32; ++x) picture.pixels.push_back(x < 16 ? left : right);
        const std::vector<uint8_t> bmp = platform::d3d::EncodeBmp(picture, false);
        ASSERT_TRUE(sys::WriteSnapshotBmp(sys::SlotFilePath(slot, L".bmp"), slot, title.c_str(), bmp.data(),
                                          bmp.size(), 0));
        // A fixed write time (later slots later), so that the dates drawn stay the same.
        const auto when = std::chrono::file_clock::from_sys(
            std::chrono::sys_seconds{std::chrono::seconds{1'800'000'000 + slot * 60}});
        std::wstring path = sys::SlotFilePath(slot, L".dat");
        std::replace(path.begin(), path.end(), L'\\', L'/');
        std::filesystem::last_write_time(std::filesystem::path(path), when);
    }
    sys::save_load_menu_t* Screen() {
        for (const auto& menu : sys::ToplevelMenus())
            if (auto* screen = dynamic_cast<sys::save_load_menu_t*>(menu.get())) return screen;
        return nullptr;
    }
    std::vector<std::string> sounds;
};

TEST_F(LoadScreenTest, TwoSavesWithTheirThumbnails) {
    MakeSlot(0, "Quick save", 0xFF40A040u, 0xFF206020u);
    MakeSlot(3, "Cave mouth", 0xFF4060C0u, 0xFFC0A040u);
    ASSERT_TRUE(sys::OpenLoadMenu(true));
    sys::save_load_menu_t* screen = Screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->current_page, 0);
    const sys::slot_entry_t* quick = screen->slot_entry(0);
    ASSERT_NE(quick, nullptr);
    EXPECT_TRUE(quick->thumbnail);
    EXPECT_EQ(quick->kind, sys::kSlotKindQuick);
    EXPECT_EQ(screen->slot_entry(3)->kind, sys::kSlotKindNewest);
    EXPECT_FALSE(screen->slot_entry(5)->enabled);

    BeginFrame(0xFF203040u);
    menu2::CWidgets::GetInstance().DrawAll();
    const platform::d3d::ArgbImage image = EndFrame();
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "load_screen.png", 24, 200));
}

// A picture of one-pixel squares drawn at a third of its size: blended over its mip
// levels it comes out an even grey, from its full-size level alone it stays speckled.
TEST_F(LoadScreenTest, AThumbnailDrawnSmallerBlendsItsMipLevelsWhenMipMapsAreWanted) {
    MakeSlot(2, "Squares", 0xFF000000u, 0xFF000000u);
    platform::d3d::ArgbImage squares;
    squares.width = 256;
    squares.height = 144;
    for (uint32_t y = 0; y < squares.height; ++y)
        for (uint32_t x = 0; x < squares.width; ++x)
            squares.pixels.push_back((x + y) % 2 == 0 ? 0xFF000000u : 0xFFFFFFFFu);
    const std::vector<uint8_t> bmp = platform::d3d::EncodeBmp(squares, false);
    ASSERT_TRUE(sys::WriteSnapshotBmp(sys::SlotFilePath(2, L".bmp"), 2, "", bmp.data(), bmp.size(), 0));
    sys::ScanSaveSlots(true);
    const sys::save_menu_measures_t m = sys::MeasureSaveMenu(0.5f, 0, 0, 12);
    const sys::slot_fonts_t fonts = sys::MakeSlotFonts(m);
    texture_mip_levels = 1;
    sys::slot_entry_t entry;
    sys::FillSlotEntry(entry, 2, sys::kSlotKindNormal, true, m, fonts, {});
    ASSERT_TRUE(entry.thumbnail);
    EXPECT_EQ(texture_mip_levels, 1u) << "put back after the read";
    const int32_t left = m.cell_width - m.thumb_width - m.margin, top = m.margin;
    for (const int32_t mip_map : {1, 0}) {
        SCOPED_TRACE(mip_map);
        quenlow::graphic::settings::mip_map = mip_map;
        BeginFrame(0xFF203040u);
        sys::DrawSlotCell(entry, 0, 0, {}, m, fonts);
        const platform::d3d::ArgbImage image = EndFrame();
        uint32_t low = 255, high = 0;
        for (int32_t y = top + 4; y < top + m.thumb_height - 4; ++y)
            for (int32_t x = left + 4; x < left + m.thumb_width - 4; ++x) {
                const uint32_t green = (image.pixels[static_cast<size_t>(y) * image.width + x] >> 8) & 0xFF;
                low = std::min(low, green);
                high = std::max(high, green);
            }
        if (mip_map != 0)
            EXPECT_LT(high - low, 48u);
        else
            EXPECT_GT(high - low, 96u);
    }
    quenlow::graphic::settings::mip_map = 1;
}

TEST_F(LoadScreenTest, OpeningRulesAndTheNewestPage) {
    MakeSlot(0, "Quick", 0xFF000000u, 0xFF000000u);
    MakeSlot(42, "Deep", 0xFF000000u, 0xFF000000u);
    // Slot 0 is written last: the screen still opens on the newest manual save's page.
    MakeSlot(0, "Quick again", 0xFF000000u, 0xFF000000u);
    sys::ScanSaveSlots(true);
    sys::SlotRecord(0)->time = sys::SlotRecord(42)->time + 100;
    ASSERT_TRUE(sys::OpenLoadMenu(true));
    ASSERT_NE(Screen(), nullptr);
    EXPECT_EQ(Screen()->current_page, 4);
    EXPECT_EQ(Screen()->page_count, 12);
    EXPECT_TRUE(sys::IsSaveLoadMenuOpen());
    EXPECT_TRUE(sys::IsSaveLoadMenuActive());
    // A script-opened screen refuses a second one.
    EXPECT_FALSE(sys::OpenSaveMenu(false, 0));
    // Cancel in state 0 closes it.
    Screen()->cancel();
    EXPECT_FALSE(sys::IsSaveLoadMenuOpen());

    // Opened from the camp (nested), the save screen offers no switch without the load flag.
    ASSERT_TRUE(sys::OpenSaveMenu(false, 0));
    ASSERT_NE(Screen(), nullptr);
    EXPECT_FALSE(sys::IsSaveLoadMenuActive());
    EXPECT_EQ(Screen()->page_count, 10);
    menu2::CMenu2* side = Screen()->side_menu();
    ASSERT_NE(side, nullptr);
    ASSERT_NE(side->GetItem({0, 1}), nullptr);
    EXPECT_EQ(side->GetItem({0, 1})->colours[0], 0xFF808080u) << "\"ロード\" is grey";
    // Even with loading allowed now, the grey entry only buzzes.
    systemFlags.set(0);
    sounds.clear();
    side->on_choice(*side, true, menu2::grid_t{0, 1}, false);
    EXPECT_EQ(sounds, std::vector<std::string>{"se003"});
    EXPECT_TRUE(Screen()->is_save);
    // "戻る" closes the screen from inside its own menu's choice.
    side->Choose(true, menu2::grid_t{0, 2}, true);
    EXPECT_FALSE(sys::IsSaveLoadMenuOpen());
}

}  // namespace save_load_screen_drawing_test

namespace save_load_screen_drawing_test {

TEST_F(LoadScreenTest, NumberKeysTurnPagesAndADragMovesASlot) {
    MakeSlot(1, "One", 0xFF000000u, 0xFF000000u);
    MakeSlot(2, "Two", 0xFF000000u, 0xFF000000u);
    ASSERT_TRUE(sys::OpenLoadMenu(true));
    sys::save_load_menu_t* screen = Screen();
    ASSERT_NE(screen, nullptr);
    uint8_t keys[256] = {};
    keys[4] = 1;  // "3"
    screen->read_input(keys, false, 0, 0, false, false);
    EXPECT_EQ(screen->current_page, 2);
    keys[4] = 0;
    keys[12] = 1;  // "-": the auto-save page
    screen->read_input(keys, false, 0, 0, false, false);
    EXPECT_EQ(screen->current_page, 10);
    keys[12] = 0;
    keys[2] = 1;  // "1"
    screen->read_input(keys, false, 0, 0, false, false);
    keys[2] = 0;
    ASSERT_EQ(screen->current_page, 0);
    {
        // On a German keyboard "-" stands where a US "/" is, and "ß" where a US "-" is;
        // the digits keep their places.
        platform::input::fake_input_system_t input;
        input.use_german_layout();
        const struct {
            uint8_t key;
            int32_t page;
        } presses[] = {{0x0C, 0}, {0x35, 10}, {0x02, 0}};
        for (const auto& p : presses) {
            keys[p.key] = 1;
            screen->read_input(keys, false, 0, 0, false, false);
            keys[p.key] = 0;
            screen->read_input(keys, false, 0, 0, false, false);
            EXPECT_EQ(screen->current_page, p.page) << static_cast<int>(p.key);
        }
    }
    {
        // On a French keyboard the 6 prints "-" and, with Shift, "6"; ")" stands where a
        // US "-" is.
        platform::input::fake_input_system_t input;
        input.state().layout[0x07] = U'-';
        input.state().layout[0x0C] = U')';
        const struct {
            uint8_t key;
            bool shift;
            int32_t page;
        } presses[] = {
            {0x07, false, 10}, {0x03, false, 1}, {0x07, true, 5}, {0x0C, false, 5}, {0x07, false, 10}};
        for (const auto& p : presses) {
            keys[p.key] = 1;
            screen->read_input(keys, false, 0, 0, p.shift, false);
            keys[p.key] = 0;
            screen->read_input(keys, false, 0, 0, p.shift, false);
            EXPECT_EQ(screen->current_page, p.page) << static_cast<int>(p.key) << " shift " << p.shift;
        }
        keys[2] = 1;
        screen->read_input(keys, false, 0, 0, false, false);
        keys[2] = 0;
        ASSERT_EQ(screen->current_page, 0);
    }
    menu2::CWidgets::GetInstance().RefreshFocus();

    // Slot 1 (first column, second row) dragged onto slot 7 (second column, third row).
    menu2::CMenu2* page = screen->page_menu(0);
    ASSERT_NE(page, nullptr);
    const menu2::rect4_t from = page->GetCellRect({0, 1});
    const menu2::rect4_t to = page->GetCellRect({1, 2});
    const float fx = (from.left + from.right) / 2, fy = (from.top + from.bottom) / 2;
    const float tx = (to.left + to.right) / 2, ty = (to.top + to.bottom) / 2;
    screen->read_input(keys, true, fx, fy, false, false);
    screen->read_input(keys, true, fx + 30, fy, false, false);
    ASSERT_TRUE(screen->dragging());
    EXPECT_EQ(screen->state, 5);
    // A number key turns the page while the slot is carried.
    keys[5] = 1;  // "4"
    screen->read_input(keys, true, fx + 30, fy, false, false);
    keys[5] = 0;
    EXPECT_EQ(screen->current_page, 3);
    EXPECT_TRUE(screen->dragging());
    // Over the third tab the third page shows; back over the first tab, the first.
    const menu2::rect4_t third = screen->list().GetCellRect({2, 0});
    screen->read_input(keys, true, (third.left + third.right) / 2, (third.top + third.bottom) / 2, false,
                       false);
    EXPECT_EQ(screen->current_page, 2);
    const menu2::rect4_t first = screen->list().GetCellRect({0, 0});
    screen->read_input(keys, true, (first.left + first.right) / 2, (first.top + first.bottom) / 2, false,
                       false);
    ASSERT_EQ(screen->current_page, 0);
    menu2::CWidgets::GetInstance().RefreshFocus();
    page->SelectItem({1, 2}, false);
    screen->read_input(keys, true, tx, ty, false, false);
    screen->read_input(keys, false, tx, ty, false, false);
    EXPECT_FALSE(screen->dragging());
    EXPECT_TRUE(sys::SlotRecord(7)->present);
    EXPECT_FALSE(sys::SlotRecord(1)->present);
    EXPECT_EQ(screen->state, 0);
}

}  // namespace save_load_screen_drawing_test

namespace save_load_screen_drawing_test {

// The scripts, the camp, the message window and the system menu reach the screens
// through what start-up installs.
TEST_F(LoadScreenTest, StartUpInstallsTheScreensForTheScriptsTheCampAndTheWindow) {
    sys::InstallSaveLoadScreens();
    ASSERT_TRUE(quenlow::scenario::SystemScriptServices().open_load_menu);
    EXPECT_TRUE(quenlow::scenario::SystemScriptServices().open_load_menu());
    EXPECT_TRUE(sys::IsSaveLoadMenuActive()) << "a script's screen";
    EXPECT_FALSE(quenlow::camp::camp_system_link().open_save_menu()) << "refused while the script's is open";
    Screen()->cancel();
    ASSERT_FALSE(sys::IsSaveLoadMenuOpen());

    EXPECT_TRUE(quenlow::camp::camp_system_link().open_save_menu());
    EXPECT_TRUE(sys::IsSaveLoadMenuOpen());
    EXPECT_FALSE(sys::IsSaveLoadMenuActive()) << "the camp's screen is nested";
    EXPECT_TRUE(Screen()->is_save);
    Screen()->cancel();

    const quenlow::scenario::system_menu_link_t& link = quenlow::scenario::SystemMenuLink();
    ASSERT_NE(link.open_load_menu, nullptr);
    link.open_load_menu();
    ASSERT_NE(Screen(), nullptr);
    EXPECT_FALSE(Screen()->is_save);
    EXPECT_TRUE(link.save_load_menu_open());
    Screen()->cancel();

    ASSERT_TRUE(sys::SlotScreenLink().make_nested);
    const auto nested = sys::SlotScreenLink().make_nested(true);
    ASSERT_NE(dynamic_cast<sys::save_load_menu_t*>(nested.get()), nullptr);
    EXPECT_TRUE(nested->nested());
    ASSERT_TRUE(sys::SaveActionHooks().open_box);
    quenlow::scenario::SystemScriptServices() = {};
    quenlow::camp::camp_system_link() = {};
    quenlow::scenario::SystemMenuLink() = {};
    sys::SlotScreenLink() = {};
}

}  // namespace save_load_screen_drawing_test

namespace save_load_screen_drawing_test {

// Left in a page's first column shows the page before (from the first, the last),
// never on auto-repeat; the page inputs step and jump; up from the top row goes to
// the tabs.
TEST_F(LoadScreenTest, ArrowsAndPageInputsWalkThePages) {
    ASSERT_TRUE(sys::OpenLoadMenu(true));
    sys::save_load_menu_t* screen = Screen();
    ASSERT_NE(screen, nullptr);
    menu2::CMenu2* first = screen->page_menu(0);
    ASSERT_NE(first, nullptr);
    first->SelectItem({0, 3}, false);
    EXPECT_EQ(first->filter_before(*first, 3, true, true, false), -1);
    EXPECT_EQ(screen->current_page, 0) << "no wrap on auto-repeat";
    EXPECT_EQ(first->filter_before(*first, 3, false, true, false), -1);
    EXPECT_EQ(screen->current_page, 11);
    EXPECT_EQ(screen->cursor_index(), 5 + 3) << "last column, same row";
    menu2::CMenu2* last = screen->page_menu(11);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->filter_before(*last, 4, false, true, false), -1);
    EXPECT_EQ(screen->current_page, 0);
    EXPECT_EQ(screen->cursor_index(), 3);
    // Inside the grid the framework moves the cursor.
    EXPECT_EQ(first->filter_before(*first, 2, false, true, false), 0);
    // 10 the next page, 14 the last, 24 stops at the end, 13 the first.
    EXPECT_EQ(first->filter_before(*first, 10, false, true, false), -1);
    EXPECT_EQ(screen->current_page, 1);
    EXPECT_EQ(first->filter_before(*first, 14, false, true, false), -1);
    EXPECT_EQ(screen->current_page, 11);
    menu2::CMenu2* page = screen->page_menu(11);
    EXPECT_EQ(page->filter_before(*page, 24, false, true, false), -1);
    EXPECT_EQ(screen->current_page, 11);
    EXPECT_EQ(page->filter_before(*page, 13, false, true, false), -1);
    EXPECT_EQ(screen->current_page, 0);

    // Right on the tab row shows the next page and, made with a key, puts the pointer
    // on the new tab; made with the mouse it leaves the pointer alone.
    std::vector<std::pair<int32_t, int32_t>> moves;
    const auto note = [&](int32_t x, int32_t y) { moves.emplace_back(x, y); };
    menu2::pointer::glide_to = note;
    menu2::pointer::set_at_once = note;
    menu2::CMenu2& tabs = screen->list();
    EXPECT_EQ(tabs.filter_before(tabs, 4, false, false, false), -1);
    EXPECT_EQ(screen->current_page, 1);
    ASSERT_EQ(moves.size(), 1u);
    const menu2::rect4_t second = tabs.GetCellRect({1, 0});
    EXPECT_GE(moves[0].first, second.left);
    EXPECT_LT(moves[0].first, second.right);
    EXPECT_EQ(tabs.filter_before(tabs, 4, false, true, false), -1);
    EXPECT_EQ(screen->current_page, 2);
    EXPECT_EQ(moves.size(), 1u);
    menu2::pointer::glide_to = nullptr;
    menu2::pointer::set_at_once = nullptr;
}

}  // namespace save_load_screen_drawing_test

namespace save_load_screen_drawing_test {

// An automatic save made under the dungeon waits for a picture; the battle's save
// point takes one from the screen, and the auto-save page shows it in the slot.
TEST_F(LoadScreenTest, AnAutoSaveMadeInTheDungeonShowsTheScreenOfItsSavePoint) {
    namespace scn = quenlow::scenario;
    const scn::scene_screen_t saved_screen = scn::scene_screen;
    const auto w = static_cast<int32_t>(width_), h = static_cast<int32_t>(height_);
    scn::scene_screen = {0, 0, w, h, w, h, 0.5};
    auto* const saved_request = scn::request_scene_snapshot;
    scn::request_scene_snapshot = [] { saveSnapshotPending = true; };
    saveSnapshotPending = false;
    sys::InstallSaveServices();
    {
        sys::SaveImage image;
        image.header.mark = -1;
        sys::SetHeaderText(image.header.title, "Auto save");
        image.body = {'b'};
        ASSERT_TRUE(sys::WriteSaveImage(sys::SlotFilePath(103, L".dat"), image));
        const auto when =
            std::chrono::file_clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{1'800'000'000}});
        std::wstring path = sys::SlotFilePath(103, L".dat");
        std::replace(path.begin(), path.end(), L'\\', L'/');
        std::filesystem::last_write_time(std::filesystem::path(path), when);
    }
    scn::save_resume_t& resume = scn::save_resume();
    resume.thumbnails_due = false;
    resume.pending_thumbnails = {103};
    quenlow::battle::battle_services().request_save_snapshot();
    // The frame after the request: the dungeon's screen, then the asked-for snapshot.
    BeginFrame(0xFFC06020u);
    if (saveSnapshotPending) scn::TakeSaveSnapshot();
    EndFrame();
    resume.snapshot.reset();  // held by the device, which the fixture ends
    saveSnapshotPending = false;
    scn::request_scene_snapshot = saved_request;
    scn::scene_screen = saved_screen;

    ASSERT_TRUE(sys::OpenLoadMenu(true));
    sys::save_load_menu_t* screen = Screen();
    ASSERT_NE(screen, nullptr);
    uint8_t keys[256] = {};
    keys[12] = 1;  // "-": the auto-save page
    screen->read_input(keys, false, 0, 0, false, false);
    ASSERT_EQ(screen->current_page, 10);
    BeginFrame(0xFF203040u);
    menu2::CWidgets::GetInstance().DrawAll();
    const platform::d3d::ArgbImage image = EndFrame();
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "load_screen_auto_save.png", 24, 200));
}

}  // namespace save_load_screen_drawing_test

namespace save_load_screen_drawing_test {

// A script's save screen is not nested: only its option offers the switch to loading,
// and the switch still refuses while the system flags forbid loading.
TEST_F(LoadScreenTest, AScriptsOptionOffersTheSwitchToLoading) {
    std::vector<std::string> notices;
    sys::SaveActionHooks().open_box = [&](bool, const std::string& text, const std::string&, uint32_t,
                                          std::function<void(int32_t)>) { notices.push_back(text); };
    struct case_t {
        bool option;
        bool offered;
    };
    for (const case_t c : {case_t{false, false}, case_t{true, true}}) {
        SCOPED_TRACE(c.option);
        ASSERT_TRUE(sys::OpenSaveMenu(true, c.option ? 1 : 0));
        ASSERT_NE(Screen(), nullptr);
        EXPECT_TRUE(sys::IsSaveLoadMenuActive());
        EXPECT_EQ(Screen()->switch_offered, c.offered);
        menu2::CMenu2* side = Screen()->side_menu();
        ASSERT_NE(side, nullptr);
        EXPECT_EQ(side->GetItem({0, 1})->colours[0], c.offered ? 0xFFFFFFFFu : 0xFF808080u);
        sounds.clear();
        notices.clear();
        side->on_choice(*side, true, menu2::grid_t{0, 1}, false);
        // Offered, the entry asks to switch; loading is forbidden here, so a notice says so.
        EXPECT_EQ(sounds, std::vector<std::string>{c.offered ? "se001" : "se003"});
        EXPECT_EQ(notices.size(), c.offered ? 1u : 0u);
        ASSERT_NE(Screen(), nullptr);
        EXPECT_TRUE(Screen()->is_save);
        Screen()->cancel();
        ASSERT_FALSE(sys::IsSaveLoadMenuOpen());
    }
    // With loading allowed the offered switch replaces the screen by the load screen.
    systemFlags.set(0);
    ASSERT_TRUE(sys::OpenSaveMenu(true, 1));
    menu2::CMenu2* side = Screen()->side_menu();
    side->on_choice(*side, true, menu2::grid_t{0, 1}, false);
    ASSERT_NE(Screen(), nullptr);
    EXPECT_FALSE(Screen()->is_save);
    EXPECT_TRUE(Screen()->switch_forced);
}

}  // namespace save_load_screen_drawing_test
