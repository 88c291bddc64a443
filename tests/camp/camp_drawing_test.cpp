// The camp drawn on the device: a command menu, a list cascading from it and the
// balloon with its text over a still dungeon beneath the camp, against a golden
// picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "battle/system/battle_texts.h"
#include "camp/core/menu_tree.h"
#include "camp/core/system.h"
#include "camp/itemlike/itemlike.h"
#include "camp/menus/distribute_menu.h"
#include "camp/menus/menu_makers.h"
#include "camp/menus/shop_menus.h"
#include "camp/menus/youkon_sub_menu.h"
#include "camp/menus/youriki_menus.h"
#include "camp/places/camp_start.h"
#include "camp/places/places.h"
#include "camp/viewers/balloon_viewer.h"
#include "data/companions.h"
#include "data/game_data.h"
#include "data/io.h"
#include "data/record_tables.h"
#include "engine/core.h"
#include "engine/process.h"
#include "engine/process_body.h"
#include "graphics/settings.h"
#include "menu/widget/menu.h"
#include "menu/widgets.h"
#include "olib/any.h"
#include "scenario/scene_services.h"
#include "tests/battle/bt_text_fixture.h"
#include "tests/camp/text_document.h"
#include "tests/data/rules_fixture.h"
#include "tests/graphics/golden.h"
#include "tests/menu/menu_fixture.h"

namespace quenlow::camp {
namespace camp_drawing_test {

namespace d3d = platform::d3d;

// The dungeon beneath the camp, standing still: floor tiles in two shades.
class StillDungeon : public CProcess {
public:
    explicit StillDungeon(d3d::Device* device) : CProcess("Battle"), device_(device) {}
    int32_t Update(double) override { return 1; }
    int32_t Draw() override {
        d3d::Viewport screen{};
        device_->GetViewport(&screen);
        for (int32_t y = 0; y < static_cast<int32_t>(screen.height); y += 40)
            for (int32_t x = 0; x < static_cast<int32_t>(screen.width); x += 40) {
                const d3d::Rect tile{x, y, x + 40, y + 40};
                const uint32_t shade = ((x + y) / 40) % 2 ? 0xFF305038u : 0xFF406848u;
                device_->Clear(1, &tile, d3d::kClearTarget, shade, 1.0f, 0);
            }
        return 1;
    }

private:
    d3d::Device* device_;
};

class Row : public itemlike_data_t {
public:
    Row(std::string n, int32_t c) : name(std::move(n)), count(c) {}
    void key(item_key_t& out) const override { out = {1, 0}; }
    void name_text(std::string& out) const override { out = name; }
    void count_text(std::string& out) const override { out = std::to_string(count); }
    bool is_enabled() const override { return count > 0; }
    void show_detail(parts_t&, int32_t) const override {}
    void show_detail_default(parts_t&) const override {}
    int32_t act(itemlike_menu_t&, menu2::CMenu2Item*, inputter::state_t&, bool) const override { return 0; }
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<Row>(name, count); }
    std::string name;
    int32_t count;
};

class Plugin : public itemlike_plugin_t {
public:
    explicit Plugin(bool wide = false) : wide_(wide) {}
    bool wide_cursor() override { return wide_; }
    void title(std::string& out) override { out = wide_ ? "Storage" : "Belongings"; }
    int32_t visible_rows() override { return 4; }
    void fill_rows(widget::menu::menu_t& window, itemlike_menu_t&) override {
        add_row(window, std::make_shared<Row>("Healing Herb", 3));
        add_row(window, std::make_shared<Row>("Sweet Bun", 1));
        add_row(window, std::make_shared<Row>("Stone", 0));
    }
    bool wide_;
};

class Commands : public command_menu_t {
public:
    Commands(const std::shared_ptr<camp::node_t>& self, system_t* camp) : command_menu_t(self, camp, {}) {
        open();
    }
    void open() override {
        window_options_t options;
        options.customise = [](widget::menu::menu_t& w) {
            w.add_item("Belongings", any::CAny(int64_t{48}), -1, 0);
            w.add_item("Back", any::CAny(int64_t{57}), -1, 0);
        };
        open_window_at(25, point_t{64, 133}, -1, -1, false, options);
    }
    void on_decide(inputter::state_t&, menu2::CMenu2Item*, any::CAny*, bool) override {}
};

class Place : public facilitator_t {
public:
    void start(system_t& system) override { commands = make_pre_shared<Commands>(&system); }
    // The list cascades from the command window once that has been laid out.
    void open_list(system_t& system, bool wide = false) {
        itemlike_menu_t::options_t options;
        list = make_pre_shared<itemlike_menu_t>(&system, commands->path, std::make_unique<Plugin>(wide),
                                                std::move(options));
    }
    std::shared_ptr<Commands> commands;
    std::shared_ptr<itemlike_menu_t> list;
};

// The player in the dungeon on a floor that locks the devil's commands, where saving
// is not possible.
class LockedFloorIo : public data::io_t {
public:
    bool in_dungeon() override { return true; }
    bool floor_flag() override { return true; }
    bool saving_allowed() override { return false; }
};

// The stairs lie at the player's feet on that floor, and they can be taken.
class StairsAtTheFeetIo : public LockedFloorIo {
public:
    static constexpr int32_t kSampleStairs = 0x01000011;
    foot_info_t& object_at_feet(foot_info_t& out) override {
        out.objects = {find_unitinf(kSampleStairs)};
        return out;
    }
    bool can_act_on_trap(const info::unitinf_t*) override { return true; }
};

class CampDrawing : public menu_test::MenuDeviceTest {
protected:
    void SetUp() override {
        width_ = screen_width_ ? screen_width_ : game_size_ ? 1280 : 640;
        height_ = screen_height_ ? screen_height_ : game_size_ ? 720 : 360;
        MenuDeviceTest::SetUp();
        // The screen scale of a game drawn at this size, as its shell sets it: the
        // camp places the windows it opens beside a row by it.
        graphic::settings::place_letterbox(width_, height_);
        graphic::settings::screen_scale =
            static_cast<float>(graphic::settings::design_area_of(width_, height_).scale);
        core::reset_design_space();
        reset_record_tables();
    }
    void TearDown() override {
        // A test that stops early leaves no companions, texts or hooks to the next.
        if (place_data_) ReleasePlaceData();
        camp_process().release();
        graphic::settings::place_letterbox(0, 0);
        core::reset_design_space();
        reset_record_tables();
        MenuDeviceTest::TearDown();
    }
    // The data of a place: the blocks' texts with `texts`, Aya's and the items' names
    // (`names`, through the data's hooks as in the game), the unit records, Aya active
    // with `money`, and the command lists installed.
    void UsePlaceData(const battle_testing::bt_text_entries_t& texts,
                      const battle_testing::bt_text_entries_t& names, const std::vector<std::string>& units,
                      int32_t money) {
        battle_testing::bt_text_entries_t group0 = {
            {60, "Sell"},       {48, "Belongings"},  {57, "Back"},     {0x93, "Money"},    {0x94, "Price"},
            {0x95, "After"},    {0x150, "{%02x}%s"}, {0x151, "Level"}, {0x153, "Next %d"}, {0x157, "Attack"},
            {0x158, "Defence"}, {0x159, "Speed"},    {0x15A, "Luck"}};
        group0.insert(group0.end(), texts.begin(), texts.end());
        battle_testing::bt_text_entries_t group1 = names;
        group1.emplace_back(0x190, "Aya");
        const auto document = battle_testing::BtTextDocument({{0, group0}, {1, group1}});
        sandbox_.WriteFile("program/data/btText.dat", std::string(document.begin(), document.end()));
        sandbox_.WriteFile("program/data/btUnit.dat", data_testing::Fld1(76, units));
        battle::reset_bt_text();
        reset_record_tables();
        saved_text_ = bt_text_hooks::get_text;
        saved_variant_ = bt_text_hooks::get_text_variant;
        battle::install_battle_texts();
        data::game_data().ivalue.modify().resize(4);
        data::set_ivalue(0, 0x190);
        data::set_ivalue(3, money);
        data::items_list().set_capacity(10);
        install_menu_makers();
        place_data_ = true;
    }
    void ReleasePlaceData() {
        place_data_ = false;
        camp_process().release();
        place_makers() = {};
        bt_text_hooks::get_text = saved_text_;
        bt_text_hooks::get_text_variant = saved_variant_;
        data::game_data_reset();
        battle::reset_bt_text();
    }
    // Ruri at level 3 with 7 youkon given and 120 in the stock; she holds Gust from
    // level 1 and gains Storm at level 8.
    void UseRuriAtLevelThree() {
        constexpr int32_t kRuri = 0x191;
        data_testing::RecordBytes master(128);
        master.i32(0, kRuri);
        master.i32(8, 0x10000071).i16(12, 1).i16(14, 1000);
        master.i32(20, 0x10000072).i16(24, 8).i16(26, 1000);
        sandbox_.WriteFile("program/data/btMaster.dat", data_testing::Fld1(128, {master}));
        reset_record_tables();
        data::add_valet_record(kRuri, 3);
        data::modify_valet_record(kRuri)->counters = {0, 4, 2, 1};
        data::modify_valet_record(kRuri)->level = {3, 3, 0};
        data::set_ivalue(4, 120);
    }
    // The barn's build-up window and Ruri's sheet in the balloon.
    static battle_testing::bt_text_entries_t BuildUpTexts() {
        return {{67, "Build-up"}, {191, "Level"},  {162, "+%d"},   {0xDC, "Youriki"}, {0xF2, "Level"},
                {0xF3, "Peak"},   {0xF5, "Next"},  {0xF6, "HP"},   {0xF7, "Attack"},  {0xF8, "Defence"},
                {0xF9, "Speed"},  {205, "Youkon"}, {207, "Youkon"}};
    }
    // The barn opened, its build-up list and the levels window of its first row.
    void OpenBuildUpLevels() {
        ASSERT_TRUE(open_from_script(7, {}));
        Frame();
        Command(67);
        Frame();
        DecideNewestList(0);
    }
    // Decides the command `wanted` of the place's command menu.
    static void Command(int64_t wanted) {
        for (const auto& node : running_camp()->nodes)
            if (auto menu = std::dynamic_pointer_cast<menu_node_t>(node); menu && menu->window)
                for (int32_t row = 0; menu2::CMenu2Item* item = menu->current_item(row); ++row) {
                    const any::CAny* data = menu->window->data_of_item(item);
                    if (data && data->GetInt64() && *data->GetInt64() == wanted &&
                        dynamic_cast<place_command_menu_t*>(menu.get())) {
                        inputter::state_t state;
                        menu->on_decide(state, item, menu->window->data_of_item(item), false);
                        return;
                    }
                }
    }
    // One frame of the running camp and its windows.
    void Frame() {
        BeginFrame(0xFF000000u);
        camp_process().body->Update(0.1);
        camp_process().body->Draw();
        menu2::CWidgets::GetInstance().Update(0.0);
        menu2::CWidgets::GetInstance().DrawAll();
        EndFrame();
    }
    // Decides row `row` of the newest list.
    static void DecideNewestList(int32_t row) {
        std::shared_ptr<itemlike_menu_t> list;
        for (const auto& node : running_camp()->nodes)
            if (auto l = std::dynamic_pointer_cast<itemlike_menu_t>(node)) list = l;
        ASSERT_TRUE(list && list->window);
        menu2::CMenu2Item* item = list->current_item(row);
        inputter::state_t state;
        list->on_decide(state, item, list->window->data_of_item(item), false);
    }
    // The picture after a few more frames.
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
    bool game_size_ = false;                         // the game's own 1280 x 720 instead of half of it
    uint32_t screen_width_ = 0, screen_height_ = 0;  // another screen, when set
    bool place_data_ = false;                        // UsePlaceData's data and hooks are in place
};

// The camp drawn at the game's own size, where the fonts are the game's.
class CampDrawingAtGameSize : public CampDrawing {
protected:
    CampDrawingAtGameSize() { game_size_ = true; }
};

// The camp on screens of two shapes: half the game's size, and a 4:3 screen whose
// picture stands between black bars above and below, where every window, text and
// line keeps its place in the picture as on the wide screen.
struct screen_t {
    uint32_t width, height;
};
class CampDrawingOnScreens : public CampDrawing, public ::testing::WithParamInterface<screen_t> {
protected:
    CampDrawingOnScreens() {
        screen_width_ = GetParam().width;
        screen_height_ = GetParam().height;
    }
    // The golden picture of this screen: the name as it stands at half the game's size,
    // the screen's size added for another.
    static std::string Golden(const std::string& name) {
        if (GetParam().width == 640) return name;
        return name.substr(0, name.size() - 4) + "_" + std::to_string(GetParam().width) + "x" +
               std::to_string(GetParam().height) + ".png";
    }
};

TEST_P(CampDrawingOnScreens, TwoCascadedMenusAndTheBalloonOverAStillDungeon) {
    StillDungeon dungeon(device());
    auto place = std::make_shared<Place>();
    ASSERT_EQ(start(nullptr, place), 1);
    system_t& camp = *running_camp();
    ASSERT_TRUE(camp.balloon_part);
    BeginFrame(0xFF000000u);
    camp_process().body->Draw();
    EndFrame();
    place->open_list(camp);
    balloon_viewer_t& balloon = *camp.balloon_part;
    auto page = balloon.open_page();
    int32_t row = balloon.add_text_left(page, 0, "Healing Herb", false, true, 2);
    balloon.add_under_line(page, row, 2, 40, 1.0f);
    balloon.add_text_left(page, row + 2, "Restores a little health./Eaten at once.", true, false, 2);
    balloon.add_text_right(page, 0, "x3", 86);
    auto backing = balloon.backing(0);
    for (int i = 0; i < 4; ++i) camp_process().body->Update(0.1);

    BeginFrame(0xFF000000u);
    camp_process().body->Draw();
    // The frame draws the menu windows after the process.
    menu2::CWidgets::GetInstance().Update(0.0);
    menu2::CWidgets::GetInstance().DrawAll();
    EXPECT_TRUE(graphics_test::MatchesGolden(EndFrame(), Golden("camp_menus_balloon.png"), 24, 120));
    place->list.reset();
    place->commands.reset();
}

// A storage list's wide cursor bar reaches past the cells into the window's margins.
TEST_F(CampDrawing, AStorageListsWideCursorOverAStillDungeon) {
    StillDungeon dungeon(device());
    auto place = std::make_shared<Place>();
    ASSERT_EQ(start(nullptr, place), 1);
    system_t& camp = *running_camp();
    BeginFrame(0xFF000000u);
    camp_process().body->Draw();
    EndFrame();
    place->open_list(camp, true);
    ASSERT_TRUE(place->list && place->list->window);
    place->list->window->grid().SelectItem({1, 1}, false);
    BeginFrame(0xFF000000u);
    camp_process().body->Draw();
    menu2::CWidgets::GetInstance().Update(0.0);
    menu2::CWidgets::GetInstance().DrawAll();
    EXPECT_TRUE(graphics_test::MatchesGolden(EndFrame(), "storage_wide_cursor.png", 24, 120));
    place->list.reset();
    place->commands.reset();
}

TEST_F(CampDrawing, TheRestCampsListWithGreyRowsAndTheYoukonBlockOverAStillDungeon) {
    const auto texts = battle_testing::BtTextDocument({{0,
                                                        {{47, "Belongings"},
                                                         {49, "At your feet"},
                                                         {50, "Skills"},
                                                         {51, "Devil arts"},
                                                         {78, "Recall"},
                                                         {86, "Options"},
                                                         {56, "Suspend"},
                                                         {0x93, "Money"},
                                                         {207, "Youkon"}}}});
    sandbox_.WriteFile("program/data/btText.dat", std::string(texts.begin(), texts.end()));
    battle::reset_bt_text();
    data::set_ivalue(3, 1250);
    data::set_ivalue(4, 380);
    systemFlags.reset(1);
    StillDungeon dungeon(device());
    ASSERT_TRUE(open_from_dungeon(std::make_shared<LockedFloorIo>(), kDungeonCampMenu, 0));
    EXPECT_TRUE(graphics_test::MatchesGolden(Settled(), "rest_camp_youkon.png", 24, 120));
    camp_process().release();
    data::game_data_reset();
    battle::reset_bt_text();
}

// "At your feet" on the stairs, in the sample's own words: the stairs' name, the one
// command that sets off what lies there, and its help in the balloon, which fits the
// stairs as well as a trap.
TEST_F(CampDrawing, TheStairsAtTheFeetOfferTheirCommandWithAHelpThatFitsThem) {
    for (const char* table : {"btText", "btUnit"}) {
        std::ifstream in(std::filesystem::path(QUENLOW_SAMPLE_GAME) / "data" / (std::string(table) + ".dat"),
                         std::ios::binary);
        ASSERT_TRUE(in) << table;
        sandbox_.WriteFile(std::string("program/data/") + table + ".dat",
                           std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    battle::reset_bt_text();
    reset_record_tables();
    ASSERT_NE(find_unitinf(StairsAtTheFeetIo::kSampleStairs), nullptr);
    systemFlags.reset(1);
    install_menu_makers();
    StillDungeon dungeon(device());
    ASSERT_TRUE(open_from_dungeon(std::make_shared<StairsAtTheFeetIo>(), kDungeonCampMenu, 0));
    Frame();
    Command(49);
    EXPECT_TRUE(graphics_test::MatchesGolden(Settled(), "stairs_at_the_feet.png", 24, 120));
    camp_process().release();
    place_makers() = {};
    battle::reset_bt_text();
}

// The shop: its goods beside the command menu, the quantity window of a herb, the money
// block with the price of the row under the cursor, the status block and the balloon
// describing the herb.
TEST_P(CampDrawingOnScreens, TheShopsGoodsWithTheQuantityWindowTheMoneyAndStatusBlocksAndTheBalloon) {
    constexpr int32_t kHerb = 0x06000001, kBun = 0x06000002;
    UsePlaceData(
        {{59, "Buy"}, {176, "Goods        Have  Price"}, {160, "Buy %d"}, {0xFD, "Stacks up to %d"}},
        {{kHerb, "Healing Herb"}, {kBun, "Sweet Bun"}},
        {data_testing::ItemRecord({.id = kHerb, .kind = 10, .flags = 1, .stack_limit = 9, .price = 3}),
         data_testing::ItemRecord({.id = kBun, .kind = 10, .flags = 1, .stack_limit = 9, .price = 5})},
        250);
    StillDungeon dungeon(device());
    ASSERT_TRUE(open_from_script(2, {kHerb, kBun}));
    Frame();
    Command(59);
    Frame();
    DecideNewestList(0);
    EXPECT_TRUE(graphics_test::MatchesGolden(Settled(), Golden("shop_goods_quantity.png"), 24, 120));
}

// The sale of a stack nobody knows yet: the quantity window beside its row, and the
// balloon naming it by its generic name (nothing more of it is told).
TEST_F(CampDrawing, TheSaleOfAnUnknownStackNamesItInTheQuantityWindowsBalloon) {
    constexpr int32_t kPotion = 0x06000004;
    UsePlaceData(
        {{161, "Sell %d"}, {178, "Belongings         Price"}, {143, "???"}}, {{kPotion, "Murky Potion"}},
        {data_testing::ItemRecord({.id = kPotion, .kind = 10, .flags = 0, .stack_limit = 9, .price = 8})},
        100);
    data::item_t potion = data::item_t::make(kPotion, 2);
    potion.flags = (potion.flags & ~data::kItemIdentified) | data::kItemUnidentified;
    potion.stack = 3;
    data::items_list().modify_entries() = {potion};
    StillDungeon dungeon(device());
    ASSERT_TRUE(open_from_script(2, {}));
    Frame();
    Command(60);
    Frame();
    std::shared_ptr<itemlike_menu_t> list;
    for (const auto& node : running_camp()->nodes)
        if (auto l = std::dynamic_pointer_cast<itemlike_menu_t>(node)) list = l;
    ASSERT_TRUE(list && list->window);
    for (int32_t row = 0; menu2::CMenu2Item* item = list->current_item(row); ++row)
        if (row_of(*list->window, item)) {
            inputter::state_t state;
            list->on_decide(state, item, list->window->data_of_item(item), false);
            break;
        }
    EXPECT_TRUE(graphics_test::MatchesGolden(Settled(), "shop_sale_unknown_quantity.png", 24, 8));
}

// The belongings at the shop, the commands of a stack of herbs opened over the list's
// right edge: the stacks' counts end before that window, so the herbs' "x3" and the
// buns' "x2" below stay in sight.
TEST_F(CampDrawingAtGameSize, TheBelongingsCommandsOpenClearOfTheStacksCounts) {
    constexpr int32_t kHerb = 0x06000001, kBun = 0x06000002;
    UsePlaceData(
        {{59, "Buy"}, {65, "Organize"}, {96, "Use"}}, {{kHerb, "Healing Herb"}, {kBun, "Sweet Bun"}},
        {data_testing::ItemRecord({.id = kHerb, .kind = 10, .flags = 1, .stack_limit = 9, .price = 3}),
         data_testing::ItemRecord({.id = kBun, .kind = 10, .flags = 1, .stack_limit = 9, .price = 5})},
        250);
    data::item_t herbs = data::item_t::make(kHerb, 2), buns = data::item_t::make(kBun, 2);
    herbs.stack = 3;
    buns.stack = 2;
    data::items_list().modify_entries() = {herbs, buns};
    StillDungeon dungeon(device());
    ASSERT_TRUE(open_from_script(2, {kHerb, kBun}));
    Frame();
    Command(48);
    Frame();
    DecideNewestList(1);  // the herbs, below the organize row
    EXPECT_TRUE(graphics_test::MatchesGolden(graphics_test::Crop(Settled(), 200, 110, 620, 240),
                                             "belongings_commands_counts.png", 24, 60));
}

// The refinery: the belongings with the sword green beside the command menu, the
// levels window with the money for two (the cursor on two), and the money block with
// the price under the cursor and what is left.
TEST_P(CampDrawingOnScreens, TheRefineryWithTheLevelsWindowTheMoneyAndStatusBlocks) {
    constexpr int32_t kSword = 0x07000001, kHerb = 0x06000001;
    UsePlaceData(
        {{58, "Refine"}, {65, "Organize"}, {162, "+%d levels"}},
        {{kSword, "Wooden Sword"}, {kHerb, "Healing Herb"}},
        {data_testing::ItemRecord({.id = kHerb, .kind = 10, .flags = 1, .stack_limit = 9}),
         data_testing::ItemRecord(
             {.id = kSword, .kind = 7, .flags = 1, .stack_limit = 1, .base_value = 3.0f, .price = 40})},
        999999 + 1000090 + 5);
    data::item_t sword = data::item_t::make(kSword, 2);
    sword.plus_value = 97;
    data::item_t herbs = data::item_t::make(kHerb, 2);
    herbs.stack = 3;
    data::items_list().modify_entries() = {sword, herbs};
    StillDungeon dungeon(device());
    ASSERT_TRUE(open_from_script(3, {}));
    Frame();
    Command(58);
    Frame();
    DecideNewestList(1);  // the sword, below the organize row
    EXPECT_TRUE(graphics_test::MatchesGolden(Settled(), Golden("refinery_levels.png"), 24, 120));
}

// The barn's youkon list with the cursor on Ruri, and her sheet in the balloon: the
// youkon total and youriki points at the top right, level and values at the left,
// the resistance row, two specials and her skills.
TEST_P(CampDrawingOnScreens, TheBarnsYoukonListAndTheValetsSheetInTheBalloon) {
    constexpr int32_t kRuri = 0x191, kGust = 0x10000071, kStorm = 0x10000072;
    // Text 205 (0xCD) is both the list's header and the sheet's youkon caption.
    UsePlaceData({{72, "Youkon"},
                  {205, "Youkon"},
                  {0x8F, "???"},
                  {0xCE, "*"},
                  {0xDC, "Youriki"},
                  {0xF2, "Level"},
                  {0xF3, "Peak"},
                  {0xF5, "Next"},
                  {0xF6, "HP"},
                  {0xF7, "Attack"},
                  {0xF8, "Defence"},
                  {0xF9, "Speed"},
                  {0xFC, "Resist"},
                  {0x137, "-"},
                  {0x300, "Swift"},
                  {0x301, "Keen"},
                  {207, "Youkon"}},
                 {{kRuri, "Ruri"}, {kGust, "Gust"}, {kStorm, "Storm"}},
                 {data_testing::UnitRecord(kRuri, 0, 0, {30, 8, 6, 5})}, 500);
    sandbox_.WriteFile(
        "program/data/btPassive.dat",
        data_testing::Fld1(48, {data_testing::PassiveRecord({.id = kRuri, .skill = 0x300, .kind = 138}),
                                data_testing::PassiveRecord({.id = kRuri, .skill = 0x301, .kind = 138})}));
    UseRuriAtLevelThree();
    StillDungeon dungeon(device());
    ASSERT_TRUE(open_from_script(7, {}));
    Frame();
    Command(72);
    EXPECT_TRUE(graphics_test::MatchesGolden(Settled(), Golden("barn_youkon_sheet.png"), 24, 120));
}

INSTANTIATE_TEST_SUITE_P(Screens, CampDrawingOnScreens,
                         ::testing::Values(screen_t{640, 360}, screen_t{1024, 768}), [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// The barn's distribute grid: the companion's name and total, the stat rows with their
// values and buttons (the take-back of a stat without pending points grey), the decide
// and back rows and the cursor framing a whole button group, beside the youkon
// sub-menu with its chosen line marked.
TEST_F(CampDrawing, TheDistributeGridWithPendingPointsBesideTheYoukonSubMenu) {
    constexpr int32_t kValet = 0x01000010;
    UsePlaceData({{23, "+"},
                  {24, "-"},
                  {72, "Youkon"},
                  {73, "Decide"},
                  {74, "Return"},
                  {75, "Distribute"},
                  {207, "Youkon"},
                  {247, "Vigour"},
                  {248, "Grace"},
                  {249, "Spirit"}},
                 {{kValet, "Ruri"}}, {data_testing::UnitRecord(kValet)}, 500);
    data::set_ivalue(4, 40);
    ASSERT_NE(data::add_valet_record(kValet, 1).record, nullptr);
    data::modify_valet_record(kValet)->counters = {0, 10, 0, 5};
    StillDungeon dungeon(device());
    ASSERT_TRUE(open_from_script(7, {}));
    Frame();
    std::shared_ptr<place_command_menu_t> root;
    for (const auto& node : running_camp()->nodes)
        if (auto menu = std::dynamic_pointer_cast<place_command_menu_t>(node)) root = menu;
    ASSERT_TRUE(root && root->window);
    auto sub = make_pre_shared<youkon_sub_menu_t>(running_camp(), root->path, kValet);
    ASSERT_TRUE(sub && sub->window);
    Frame();
    inputter::state_t state;
    state.input_allowed = 1;
    sub->on_decide(state, sub->current_item(0), nullptr, false);
    std::shared_ptr<distribute_menu_t> grid;
    for (const auto& node : running_camp()->nodes)
        if (auto found = std::dynamic_pointer_cast<distribute_menu_t>(node)) grid = found;
    ASSERT_TRUE(grid && grid->window);
    grid->pending = {0, 0, 10, 0};
    grid->refresh_grid(false);
    grid->window->grid().SelectItem({3, 1}, false);
    EXPECT_TRUE(graphics_test::MatchesGolden(Settled(), "distribute_grid.png", 24, 120));
}

// The barn's build-up: Ruri's row opens the levels the purse pays for (two here), the
// cursor on one level and the level it brings on her sheet.
TEST_F(CampDrawing, TheBarnsBuildUpWindowOverRurisRowWithTheLevelItBrings) {
    constexpr int32_t kRuri = 0x191;
    UsePlaceData(BuildUpTexts(), {{kRuri, "Ruri"}}, {data_testing::UnitRecord(kRuri, 0, 0, {30, 8, 6, 5})},
                 0);
    data::add_valet_record(kRuri, 1);
    data::modify_valet_record(kRuri)->level = {1, 1, 0};
    const std::vector<int32_t> prices = data::valet_build_up_costs(kRuri, false);
    ASSERT_GE(prices.size(), 4u);
    data::set_ivalue(3, prices[2]);
    StillDungeon dungeon(device());
    OpenBuildUpLevels();
    EXPECT_TRUE(graphics_test::MatchesGolden(Settled(), "barn_build_up.png", 24, 120));
}

// A level bought at the barn for Ruri as the sample game gives her (her own growth):
// the sheet shown after the purchase carries her raised level, HP, attack and
// defence.
TEST_F(CampDrawing, RurisSheetAfterABuildUpShowsHerRaisedValues) {
    constexpr int32_t kSampleRuri = 600;
    UsePlaceData(BuildUpTexts(), {{kSampleRuri, "Ruri"}}, {}, 0);
    for (const char* table : {"btUnit", "btLevel", "btGrow"}) {
        std::ifstream in(std::filesystem::path(QUENLOW_SAMPLE_GAME) / "data" / (std::string(table) + ".dat"),
                         std::ios::binary);
        ASSERT_TRUE(in) << table;
        sandbox_.WriteFile(std::string("program/data/") + table + ".dat",
                           std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    reset_record_tables();
    data::add_valet_record(kSampleRuri, 1);
    data::modify_valet_record(kSampleRuri)->level = {1, 1, 0};
    const std::vector<int32_t> prices = data::valet_build_up_costs(kSampleRuri, false);
    ASSERT_GE(prices.size(), 2u);
    data::set_ivalue(3, prices[1]);
    StillDungeon dungeon(device());
    OpenBuildUpLevels();
    Frame();
    std::shared_ptr<buildup_menu_t> window;
    for (const auto& node : running_camp()->nodes)
        if (auto found = std::dynamic_pointer_cast<buildup_menu_t>(node)) window = found;
    ASSERT_TRUE(window && window->window);
    menu2::CMenu2Item* one = nullptr;
    for (int32_t row = 0; menu2::CMenu2Item* item = window->current_item(row); ++row)
        if (const any::CAny* value = window->window->data_of_item(item);
            value && value->GetInt64() && *value->GetInt64() == 1)
            one = item;
    ASSERT_NE(one, nullptr);
    inputter::state_t state;
    window->on_decide(state, one, nullptr, false);
    ASSERT_EQ(data::valet_build_up_level(*data::find_valet_record(kSampleRuri)), 2);
    // The sheet alone, so that a few digits weigh.
    EXPECT_TRUE(graphics_test::MatchesGolden(graphics_test::Crop(Settled(), 84, 268, 472, 92),
                                             "barn_build_up_sheet.png", 24, 12));
}

// Ruri's sheet at the game's size with captions longer than the sheet's columns were
// made for: each value stands clear of its caption, the previews and skills follow,
// and her resistance to sleep is graded in the resistance row.
TEST_F(CampDrawingAtGameSize, TheValetsSheetKeepsItsValuesClearOfLongCaptions) {
    constexpr int32_t kRuri = 0x191, kGust = 0x10000071, kStorm = 0x10000072;
    constexpr int32_t kPoison = 0x24000001, kSleep = 0x24000002;
    UsePlaceData({}, {}, {data_testing::UnitRecord(kRuri, 0, 0, {30, 8, 6, 5})}, 500);
    // The conditions' short names are their third variants.
    const auto document = camp_testing::TextDocument(
        {{0, {{57, {"Back"}},        {72, {"Youkon"}},     {205, {"Youkon"}},    {207, {"Youkon"}},
              {0x14, {">"}},         {0x8F, {"???"}},      {0x93, {"Money"}},    {0xCE, {"*"}},
              {0xDC, {"Youriki"}},   {0xF2, {"Level"}},    {0xF3, {"Peak"}},     {0xF5, {"Next"}},
              {0xF6, {"HP"}},        {0xF7, {"Attack"}},   {0xF8, {"Defence"}},  {0xF9, {"Speed"}},
              {0xFC, {"Resist"}},    {0x134, {"Resists"}}, {0x137, {"-"}},       {0x300, {"Swift"}},
              {0x150, {"{%02x}%s"}}, {0x151, {"Level"}},   {0x153, {"Next %d"}}, {0x157, {"Attack"}},
              {0x158, {"Defence"}},  {0x159, {"Speed"}},   {0x15A, {"Luck"}}}},
         {1,
          {{0x190, {"Aya"}},
           {kRuri, {"Ruri"}},
           {kGust, {"Gust"}},
           {kStorm, {"Storm"}},
           {kPoison, {"Poison", "Poison", "Poison"}},
           {kSleep, {"Sleep", "Sleep", "Sleep"}}}}});
    sandbox_.WriteFile("program/data/btText.dat", std::string(document.begin(), document.end()));
    battle::reset_bt_text();
    data_testing::RecordBytes poison(54), sleep(54);
    poison.i32(0, kPoison);
    sleep.i32(0, kSleep);
    sandbox_.WriteFile("program/data/btCondition.dat", data_testing::Fld1(54, {poison, sleep}));
    sandbox_.WriteFile(
        "program/data/btPassive.dat",
        data_testing::Fld1(48, {data_testing::PassiveRecord({.id = kRuri, .skill = 0x300, .kind = 138}),
                                data_testing::PassiveRecord(
                                    {.id = kRuri, .kind = 3, .parameter = {kSleep, 0, 0}, .value = 0.5f})}));
    UseRuriAtLevelThree();
    // Two-digit points and total: the youriki group gives way to the youkon group.
    data::set_vyriki(kRuri, data::get_vyriki(kRuri), 12);
    data::modify_valet_record(kRuri)->counters = {0, 6, 4, 2};
    StillDungeon dungeon(device());
    ASSERT_TRUE(open_from_script(7, {}));
    Frame();
    Command(72);
    EXPECT_TRUE(graphics_test::MatchesGolden(graphics_test::Crop(Settled(), 180, 550, 920, 166),
                                             "valet_sheet_game_size.png", 24, 120));
}

}  // namespace camp_drawing_test
}  // namespace quenlow::camp
