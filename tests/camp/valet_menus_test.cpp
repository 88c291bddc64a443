// The companion lists and the companion's sheet: the summon list's rows by what the
// dungeon allows, the youkon list's order and counts, its rows opening the sub-menu,
// and what the sheet shows of levels, values, specials and skills.
#include "camp/menus/valet_menus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "battle/system/battle_texts.h"
#include "camp/core/system.h"
#include "camp/itemlike/menu_fills.h"
#include "camp/menus/menu_makers.h"
#include "camp/places/places.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp/viewers/valet_description.h"
#include "camp/viewers/valet_panels.h"
#include "data/companions.h"
#include "data/game_data.h"
#include "data/io.h"
#include "menu/widget/menu.h"
#include "olib/any.h"
#include "tests/camp/camp_menu_fixture.h"
#include "tests/camp/text_document.h"
#include "tests/data/rules_fixture.h"

namespace quenlow::camp {
namespace valet_menus_test {

// Runs the companion lists and the companion's sheet inside a started camp and compares what they
// show with expected texts, colours and sounds. A scripted place offers the two list commands, and
// a scripted io answers the dungeon's questions from plain fields. The list tests decide a row of
// the command menu and read the new list back through its row objects. The sheet tests have
// describe_valet fill a page in the balloon and collect its texts by row and column. Valet
// records, text and record tables and menu makers are global, so a test changes them before
// building the list or sheet that reads them.
constexpr int32_t kAya = 0x190, kRuri = 0x191, kKai = 0x192, kGhost = 0x193, kHidden = 0x194;

// Every answer comes from a public field, so a test can change what the dungeon allows between two
// openings of a list. The valets that may be summoned and those already on the floor are separate
// sets, which lets a test put one valet in both.
class ValetIo : public data::io_t {
public:
    bool in_dungeon() override { return dungeon; }
    bool values_visible() override { return visible; }
    bool can_use_skill(const info::skillinf_t*) override { return skill_usable; }
    bool can_summon_valet(int32_t valet) override { return summonable.count(valet) != 0; }
    bool is_valet_present(int32_t valet) override { return present.count(valet) != 0; }
    // Logs the call and returns 6, so a test can tell that a row hands back the io's own result
    // and not the 0 or -1 that rows give in the youkon test. A null skill is logged as 0.
    result_id summon(const info::skillinf_t* skill, int32_t valet, inputter::state_t&) override {
        summoned.emplace_back(skill ? skill->skill_id() : 0, valet);
        return 6;
    }
    bool dungeon = true;
    bool visible = true;
    bool skill_usable = true;
    std::set<int32_t> summonable, present;
    std::vector<std::pair<int32_t, int32_t>> summoned;
};

// Offers both list commands enabled, whatever the io says. Their order does not matter to the
// tests, because OpenList looks a command up by its code.
class ListingPlace : public command_facilitator_t {
public:
    void list_commands(io_t&, bool, const add_command_t& add) override {
        add(kCommandYoukon, true, kPlainColour);
        add(kCommandSummon, true, kPlainColour);
    }
};

// A sub-menu with one line, standing in for the youkon sub-menu.
class StubMenu : public menu_node_t {
public:
    StubMenu(const std::shared_ptr<node_t>& self, system_t* camp, const node_path_t& path)
        : menu_node_t(self, camp, path) {
        // A virtual call in a constructor reaches the override of the class being constructed, so
        // this runs the open() below and the window exists as soon as the menu is made.
        open();
    }
    void open() override {
        window_options_t options;
        options.customise = [](widget::menu::menu_t& w) { add_command(w, 57, true, kPlainColour); };
        window = open_window_plain(options);
    }
    void on_decide(inputter::state_t&, menu2::CMenu2Item*, any::CAny*, bool) override {}
};

// The parts of a list row that the tests compare. The defaulted equality covers all four fields,
// so one EXPECT_EQ on a vector checks names, counts, enabling, colours and order together.
struct row_t {
    std::string name, count;
    bool enabled;
    uint32_t colour;
    bool operator==(const row_t&) const = default;
};
// Lets gtest print a mismatching row in readable form. The colour is in hex to match the way the
// expected constants are written.
std::ostream& operator<<(std::ostream& os, const row_t& r) {
    return os << "{" << r.name << ", " << r.count << ", " << r.enabled << ", " << std::hex << r.colour << "}";
}

class ValetLists : public camp_testing::CampMenuTest {
protected:
    // The order counts: texts, tables and valet records are all in place before start(), which
    // brings up the command menu that OpenList works on.
    void SetUp() override {
        CampMenuTest::SetUp();
        data::install_companion_hooks();
        WriteData("btText", camp_testing::TextDocument({{0,
                                                         {{57, {"Back"}},
                                                          {72, {"Youkon"}},
                                                          {172, {"Valet"}},
                                                          {173, {"Lv%d"}},
                                                          {205, {"Valet  Youkon"}},
                                                          {0x1F, {"??"}},
                                                          {0x8F, {"---"}},
                                                          {0xF5, {"Next"}},
                                                          {0x14, {">"}},
                                                          {0x300, {"Swift"}},
                                                          {0x301, {"Keen"}},
                                                          {0x302, {"Calm"}}}},
                                                        {1,
                                                         {{kAya, {"Aya"}},
                                                          {kRuri, {"Ruri"}},
                                                          {kKai, {"Kai"}},
                                                          {kGhost, {"Ghost"}},
                                                          {kSummonCommandSkill, {"Call"}},
                                                          {0x10000071, {"Gust"}},
                                                          {0x10000072, {"Storm"}},
                                                          {0x10000073, {"Veil"}}}}}));
        // Comes after the write, so that texts read before it do not stay in use.
        battle::reset_bt_text();
        // The sort value is the record's place in the file: Kai, Ruri, Aya; Ghost has no
        // btUnit record.
        auto unit = [](int32_t id) {
            data_testing::RecordBytes r(76);
            r.i32(0, id).i32(12, 1).f32(44, 10).f32(48, 4);
            return std::string(r);
        };
        // File order gives the sort values Kai 1, Ruri 2, Aya 3, the reverse of their ids. A list
        // that sorted by id would therefore fail the youkon test.
        WriteTable("btUnit", 76, {unit(kHidden), unit(kKai), unit(kRuri), unit(kAya)});
        data_testing::RecordBytes call(88);
        call.i32(0, kSummonCommandSkill);
        WriteTable("btSkill", 88, {call});
        // The records go in as Ruri, Aya, Kai, Ghost, which is the expected order of neither list,
        // so a list that kept this order would be caught.
        for (int32_t id : {kRuri, kAya, kKai, kGhost, kHidden}) {
            data::valet_record_t record;
            record.id = id;
            record.level.level = id == kRuri ? 4 : 1;
            // A flag of 1 keeps a valet out of both lists. The hidden valet does have a unit
            // record, so it is the flag that leaves it out.
            record.flag = id == kHidden ? 1 : 0;
            data::game_data().dvalet.modify()[id] = record;
        }
        io = std::make_shared<ValetIo>();
        // A fatal assertion in SetUp makes gtest skip the test body, so no test goes on without a
        // started camp.
        ASSERT_EQ(start(io, std::make_shared<ListingPlace>()), 1);
    }
    void TearDown() override {
        // The makers outlive the test, and one test installs a lambda that captures a local
        // variable by reference. Clearing them here keeps a later call from reaching that dead
        // variable.
        valet_menu_makers() = {};
        build_up_flags().clear();
        CampMenuTest::TearDown();
    }
    // Opens the list of command `code` from the command menu.
    std::shared_ptr<itemlike_menu_t> OpenList(int32_t code) {
        // Goes through the command menu's own on_decide, so the list is made the way a player
        // would open it. Returns null when the menu has no window or no row carries the code;
        // callers assert on the result before using it.
        auto commands = camp_testing::LastNode<place_command_menu_t>();
        EXPECT_TRUE(commands && commands->window);
        if (!commands || !commands->window) return nullptr;
        for (int32_t row = 0;; ++row) {
            menu2::CMenu2Item* item = commands->current_item(row);
            if (!item) return nullptr;
            const any::CAny* data = commands->window->data_of_item(item);
            const int64_t* v = data ? data->GetInt64() : nullptr;
            // Rows whose data is not an int64 are passed over instead of ending the search. The
            // search ends when current_item returns null.
            if (!v || *v != code) continue;
            inputter::state_t state;
            commands->on_decide(state, item, commands->window->data_of_item(item), false);
            return camp_testing::LastNode<itemlike_menu_t>();
        }
    }
    static std::vector<row_t> Rows(itemlike_menu_t& list) {
        std::vector<row_t> rows;
        list.window->for_each_row([&](any::CAny&, menu2::CMenu2Item& item, menu2::CMenu2Item*) {
            // Lines without a row value are skipped, so the result holds the valet rows alone.
            if (const row_value_t* value = row_of(*list.window, &item)) {
                row_t row;
                value->row->name_text(row.name);
                value->row->count_text(row.count);
                row.enabled = value->enabled;
                // The colour is asked of the row at this moment, while the enabled state is the
                // one stored with it in the window.
                row.colour = value->row->text_colour(value->enabled);
                rows.push_back(row);
            }
            return true;
        });
        return rows;
    }
    // Finds a valet's row by its place among the rows that carry data, since the window's own row
    // numbers may count other lines too. Null when the list has too few.
    static menu2::CMenu2Item* DataItem(itemlike_menu_t& list, int32_t index) {
        for (int32_t row = 0, seen = 0;; ++row) {
            menu2::CMenu2Item* item = list.current_item(row);
            if (!item) return nullptr;
            // The counter moves only for rows with data, because && stops at the first false
            // operand. In the youkon list, index 1 passes Kai (seen 0) and returns Ruri (seen 1).
            if (row_of(*list.window, item) && seen++ == index) return item;
        }
    }
    std::shared_ptr<ValetIo> io;
};

TEST_F(ValetLists, TheYoukonListOrdersBySortValueAndShowsTheYoukonSum) {
    // The first counter is no part of the youkon sum: 3 + 0 + 4 = 7 is expected below, and the 9
    // would turn it into 16 if it were counted.
    data::game_data().dvalet.modify()[kRuri].counters = {9, 3, 0, 4};
    // Ghost has no unit record and so no place in the file; it sorts behind those that have one.
    EXPECT_EQ(sorted_listed_valets(), (std::vector<int32_t>{kKai, kRuri, kAya, kGhost}));
    auto list = OpenList(kCommandYoukon);
    ASSERT_TRUE(list && list->window);
    std::string title;
    list->plugin->title(title);
    EXPECT_EQ(title, "Youkon");
    const uint32_t white = 0xFFFFFFFFu;
    EXPECT_EQ(Rows(*list), (std::vector<row_t>{{"Kai", "0", true, white},
                                               {"Ruri", "7", true, white},
                                               {"Aya", "0", true, white},
                                               {"Ghost", "0", true, white}}));
    // The shared row base counts levels, and nothing for a valet without a record.
    youkon_menu_t::data_t row(running_camp(), weak_list(*list), kRuri);
    EXPECT_EQ(row.kind, kValetRowYoukon);
    std::string level;
    // The qualified name bypasses the override in the youkon row, which would give the sum 7, and
    // calls the base version, which gives the level.
    row.base_valets_menu_t::data_t::count_text(level);
    EXPECT_EQ(level, "4");
    youkon_menu_t::data_t unknown(running_camp(), weak_list(*list), 0x1FF);
    // The string still holds "4" from the row before, so the empty result shows that count_text
    // clears its output when there is no record.
    unknown.base_valets_menu_t::data_t::count_text(level);
    EXPECT_EQ(level, "");
    item_key_t key;
    row.key(key);
    // A youkon row's key is the valet's id with level 0. A summon row is keyed differently: the
    // skill is the id and the valet stands in the level.
    EXPECT_EQ(std::make_pair(key.id, key.level), std::make_pair(kRuri, 0));
}

TEST_F(ValetLists, AYoukonRowOpensItsSubMenuBesideTheListOrIsRefused) {
    auto list = OpenList(kCommandYoukon);
    ASSERT_TRUE(list && list->window);
    // Index 1 is Ruri, the second row by sort value.
    menu2::CMenu2Item* item = DataItem(*list, 1);
    ASSERT_NE(item, nullptr);
    const row_value_t* value = row_of(*list->window, item);
    inputter::state_t state;
    // Without a sub-menu maker the row refuses.
    valet_menu_makers().youkon_sub_menu = nullptr;
    // Opening the list may have played sounds of its own; clearing them leaves just those of the
    // act.
    sounds.clear();
    EXPECT_EQ(value->row->act(*list, item, state, false), -1);
    EXPECT_EQ(sounds, std::vector<std::string>{"se003"});

    int32_t asked = 0;
    // Notes the valet the row passes on, and builds the sub-menu under the list's own system and
    // path.
    valet_menu_makers().youkon_sub_menu = [&asked](itemlike_menu_t& parent, int32_t valet) {
        asked = valet;
        return std::static_pointer_cast<menu_node_t>(make_menu<StubMenu>(parent.system, parent.path));
    };
    sounds.clear();
    EXPECT_EQ(value->row->act(*list, item, state, false), 0);
    EXPECT_EQ(asked, kRuri);
    EXPECT_EQ(sounds, std::vector<std::string>{"se001"});
    // The row that opened the sub-menu is recoloured in the list, and the act leaves the caller's
    // state with no input allowed.
    EXPECT_EQ(item->colours[0], 0xFF40FF80u);
    EXPECT_EQ(state.input_allowed, 0);
}

TEST_F(ValetLists, TheSummonListGreysEverythingWhenTheSkillCannotBeUsedAndMarksValetsOnTheFloor) {
    io->summonable = {kAya, kRuri};
    io->present = {kRuri};
    // One flag disables all the rows, even those of valets that may be summoned. Ruri is on the
    // floor and keeps the yellow colour though her row is disabled, so presence goes before grey.
    io->skill_usable = false;
    auto list = OpenList(kCommandSummon);
    ASSERT_TRUE(list && list->window);
    const uint32_t grey = 0xFF808080u, white = 0xFFFFFFFFu, yellow = kValetPresentColour;
    // Ascending valet id; the hidden valet is left out.
    EXPECT_EQ(Rows(*list), (std::vector<row_t>{{"Aya", "Lv1", false, grey},
                                               {"Ruri", "Lv4", false, yellow},
                                               {"Kai", "Lv1", false, grey},
                                               {"Ghost", "Lv1", false, grey}}));
    inputter::state_t state;
    sounds.clear();
    // The null item is enough here, as a summon row acts without touching the item. A refusal
    // plays se003, returns -1 and never reaches the io's summon.
    EXPECT_EQ(row_of(*list->window, DataItem(*list, 0))->row->act(*list, nullptr, state, false), -1);
    EXPECT_EQ(sounds, std::vector<std::string>{"se003"});
    EXPECT_TRUE(io->summoned.empty());

    io->skill_usable = true;
    // The enabled state is stored with each row, so a changed io shows once the list is filled
    // again. The newest node is fetched afterwards, because the old pointer need not be the list
    // now open.
    list->reopen();
    list = camp_testing::LastNode<itemlike_menu_t>();
    EXPECT_EQ(Rows(*list), (std::vector<row_t>{{"Aya", "Lv1", true, white},
                                               {"Ruri", "Lv4", true, yellow},
                                               {"Kai", "Lv1", false, grey},
                                               {"Ghost", "Lv1", false, grey}}));
    const itemlike_data_t& aya = *row_of(*list->window, DataItem(*list, 0))->row;
    item_key_t key;
    aya.key(key);
    // All summon rows share the skill as their id, so the valet in the level is what tells them
    // apart.
    EXPECT_EQ(std::make_pair(key.id, key.level), std::make_pair(kSummonCommandSkill, kAya));
    sounds.clear();
    EXPECT_EQ(aya.act(*list, nullptr, state, false), 6);
    EXPECT_EQ(io->summoned, (std::vector<std::pair<int32_t, int32_t>>{{kSummonCommandSkill, kAya}}));
    EXPECT_EQ(sounds, std::vector<std::string>{"se001"});
}

// ---- the sheet ------------------------------------------------------------------------------------------

class ValetSheet : public ValetLists {
protected:
    using texts_t = std::vector<std::tuple<int32_t, double, std::string>>;
    // Builds a valet's sheet and returns the texts of its page as row, column and text. Parts that
    // are not texts are left out. The result is empty when no page was made.
    texts_t Sheet(int32_t valet, const valet_sheet_args_t& args) {
        balloon_viewer_t& balloon = *running_camp()->balloon_part;
        // Lets go of the previous sheet first. Its page would otherwise still be live, although it
        // is no longer wanted.
        token.reset();
        int32_t before = -1;  // the newest live page before the sheet's
        for (auto& [key, page] : balloon.pages)
            if (!page.token.expired()) before = key;
        // The token must be kept in the fixture: a page counts as live while its token has not
        // expired, and a temporary would expire before the loop below reads the page.
        token = describe_valet(balloon, io.get(), valet, -2, args);
        texts_t out;
        for (auto& [key, page] : balloon.pages) {
            if (key <= before || page.token.expired()) continue;
            for (const auto& part : page.parts)
                if (auto* text = dynamic_cast<text_part_t*>(part.get()))
                    out.emplace_back(text->row, text->column, text->text);
        }
        return out;
    }
    // Returns every text at the spot, so comparing with a single string also proves that nothing
    // else was written there. Exact comparison of the column works because values such as 35.5 and
    // 69.5 have an exact binary form.
    static std::vector<std::string> At(const texts_t& texts, int32_t row, double column) {
        std::vector<std::string> out;
        for (const auto& [r, c, text] : texts)
            if (r == row && c == column) out.push_back(text);
        return out;
    }
    std::shared_ptr<void> token;
};

TEST_F(ValetSheet, LevelsValuesAndTheYoukonTotalFollowThePreview) {
    using strings = std::vector<std::string>;
    data::game_data().dvalet.modify()[kRuri].counters = {0, 3, 0, 4};
    // At the maximum level no more experience is needed.
    data::game_data().dvalet.modify()[kRuri].level = {data::valet_max_level(), data::valet_max_level(), 0};
    texts_t sheet = Sheet(kRuri, valet_sheet_plain(0));
    EXPECT_EQ(At(sheet, 1, 0), strings{"Ruri"});
    EXPECT_EQ(At(sheet, 17, 15), strings{"0"});
    EXPECT_EQ(At(sheet, 13, 2), strings{"[3f7f3f]Next"});
    // The total leaves out counter 0, here 0: 3 + 0 + 4 = 7. The empty brackets end the colour
    // before the limit.
    EXPECT_EQ(At(sheet, 1, 89), strings{"[3f7f3f]7[] / 50"});
    EXPECT_EQ(At(sheet, 1, 27).size(), 1u);
    // Column 27 holds the current value and column 34 the previewed one.
    EXPECT_TRUE(At(sheet, 1, 34).empty());  // nothing previewed

    // The valet's own counters standing in for its own: the same total, in green.
    sheet = Sheet(kRuri, valet_sheet_youkon_whole({0, 3, 0, 4}, 2));
    EXPECT_EQ(At(sheet, 1, 89), strings{"[3f7f3f]7[] / 50"});
    // Added counters colour the total by the change.
    sheet = Sheet(kRuri, valet_sheet_youkon_stat({0, 0, -2, 0}, 2, -2));
    // The change is added to the counters: 3 + (0 - 2) + 4 = 5. A fall is marked ff3f3f, where an
    // unchanged total is marked 3f7f3f.
    EXPECT_EQ(At(sheet, 1, 89), strings{"[ff3f3f]5[] / 50"});

    // A build-up to where the valet already stands shows neither the next-level pair nor
    // a target.
    sheet = Sheet(kRuri, valet_sheet_build_up(0, 1));
    EXPECT_TRUE(At(sheet, 13, 2).empty());
    EXPECT_TRUE(At(sheet, 13, 3).empty());
    EXPECT_TRUE(At(sheet, 17, 15).empty());

    // A point more in counter 1 reaches its first mark, whose passive adds 5 to value 0;
    // the other values stay.
    WriteTable(
        "btPassive", 48,
        {data_testing::PassiveRecord({.id = 0x2C010101, .kind = 1, .parameter = {0, 0, 0}, .value = 5})});
    // Counter 1 goes back to 0, so the single added point is what reaches the mark.
    data::game_data().dvalet.modify()[kRuri].counters = {0, 0, 0, 4};
    sheet = Sheet(kRuri, valet_sheet_youkon_stat({0, 1, 0, 0}, 1, 1));
    // Asserted before the lines below index the first element, which would be undefined on an
    // empty vector.
    ASSERT_EQ(At(sheet, 1, 27).size(), 1u);
    // The expected number is worked out from the sheet's own current value, so the test does not
    // depend on the growth formula. A raised value is marked 3f7fff, an unchanged one 3f7f3f.
    EXPECT_EQ(At(sheet, 1, 34), strings{"[3f7fff]" + std::to_string(std::stoi(At(sheet, 1, 27)[0]) + 5)});
    EXPECT_EQ(At(sheet, 5, 34), strings{"[3f7f3f]" + At(sheet, 5, 27)[0]});
    EXPECT_EQ(data::valet_record_counters(kRuri), (std::array<int32_t, 4>{0, 0, 0, 4}));  // left as found

    // Hidden values read the hidden text and preview nothing.
    io->visible = false;
    sheet = Sheet(kRuri, valet_sheet_youriki(1, 3));
    for (int32_t row : {1, 5, 9, 13}) {
        EXPECT_EQ(At(sheet, row, 27), strings{"??"}) << row;
        EXPECT_TRUE(At(sheet, row, 34).empty()) << row;
    }
    // A valet without a map entry gets no page.
    EXPECT_TRUE(Sheet(0x1FF, valet_sheet_plain(0)).empty());
}

TEST_F(ValetSheet, SpecialsShareOneTextAndSkillsShowWhatIsHeldAndWhatIsNew) {
    using strings = std::vector<std::string>;
    WriteTable("btPassive", 48,
               {data_testing::PassiveRecord({.id = kRuri, .skill = 0x300, .kind = 138}),
                data_testing::PassiveRecord({.id = kRuri, .skill = 0x301, .kind = 138}),
                data_testing::PassiveRecord({.id = kRuri, .skill = 0x302, .kind = 138})});
    data_testing::RecordBytes master(128);
    // Each skill entry takes 12 bytes from offset 8 on: the skill, a level and a rank. An
    // out-of-reach number closes one way to the skill, so 1000 leaves the level alone to decide
    // and 0x7FFF the rank.
    master.i32(0, kRuri);
    master.i32(8, 0x10000071).i16(12, 1).i16(14, 1000);     // held from level 1
    master.i32(20, 0x10000072).i16(24, 6).i16(26, 1000);    // from level 6
    master.i32(32, 0x10000073).i16(36, 0x7FFF).i16(38, 2);  // youriki rank 2
    WriteTable("btMaster", 128, {master});
    WriteConfig({{180, 3}});

    texts_t sheet = Sheet(kRuri, valet_sheet_build_up(2, 1));  // level 4 -> 6
    // Each name is appended with a space before it, which is why the text starts with one.
    EXPECT_EQ(At(sheet, 17, 89), strings{" Swift Keen Calm"});
    EXPECT_EQ(At(sheet, 5, 35.5), strings{"Gust"});
    EXPECT_EQ(At(sheet, 9, 35.5), strings{"[3f7fff]Storm"});  // gained by the build-up
    EXPECT_EQ(At(sheet, 9, 69.5), strings{"---"});            // the rank skill is not reached
    EXPECT_EQ(At(sheet, 13, 15), strings{"[3f7fff]6"});
    // At level 4 with rank 2 Storm is still out of reach, as it asks level 6, so the last change
    // is Veil, which rank 2 brings.
    EXPECT_EQ(list_skill_changes(kRuri, 4, 2).back().text, "[3f7fff]Veil");
}

// The resistances in the row of their caption: each condition with a short name
// graded by the valet's kind-3 passives on it, in the table's order (a condition
// without a short name left out), then the elements by their kind-5 passives.
TEST_F(ValetSheet, ResistancesGradeTheConditionsWithShortNamesThenTheElements) {
    // Replaces the whole text table of the base setup. The third string of an entry is the short
    // name; Charm has two strings and so must not appear.
    WriteData("btText",
              camp_testing::TextDocument(
                  {{0, {{0xFC, {"Resist"}}, {0x134, {"Resists"}}, {0x136, {"Very weak"}}, {0x137, {"-"}}}},
                   {1,
                    {{kRuri, {"Ruri"}},
                     {0x24000001, {"Poison", "Poison", "Psn"}},
                     {0x24000002, {"Sleep", "Sleep", "Slp"}},
                     {0x24000003, {"Charm", "Charm"}}}},
                   {3, {{1, {"Fire", "Fire", "Fir"}}}}}));
    battle::reset_bt_text();
    std::vector<std::string> conditions;
    for (int32_t id : {0x24000001, 0x24000002, 0x24000003}) {
        data_testing::RecordBytes condition(54);
        condition.i32(0, id);
        conditions.push_back(condition);
    }
    WriteTable("btCondition", 54, conditions);
    WriteTable(
        "btPassive", 48,
        {data_testing::PassiveRecord(
             {.id = kRuri, .kind = 3, .parameter = {0x24000002, 0, 0}, .value = 0.5f}),
         data_testing::PassiveRecord({.id = kRuri, .kind = 5, .parameter = {1, 0, 0}, .value = -1.0f})});
    const texts_t sheet = Sheet(kRuri, valet_sheet_plain(0));
    std::vector<std::pair<double, std::string>> row;
    // Row 17 also holds the experience at column 15 and the specials at column 89; the bounds cut
    // both off.
    for (const auto& [r, column, text] : sheet)
        if (r == 17 && column >= 18 && column < 89) row.emplace_back(column, text);
    // Pairs sort by column first, so the texts read from left to right whatever order the sheet
    // drew them in.
    std::sort(row.begin(), row.end());
    std::vector<std::string> texts;
    for (const auto& [column, text] : row) texts.push_back(text);
    // Poison has no passive and reads "-", Sleep with 0.5 reads "Resists", and Fire with -1 reads
    // "Very weak".
    EXPECT_EQ(texts, (std::vector<std::string>{"[3f7f3f]Resist", "[3f7f3f]Psn", "-", "[3f7f3f]Slp", "Resists",
                                               "[3f7f3f]Fir", "Very weak"}));
}

// Ruri as the sample game gives her, read from the sample's own tables: her youriki
// panel lists the skill each rank teaches with the points it asks (a panel with its
// heading alone would offer ranks that bring nothing), her sheet names those skills
// not learned yet as "???", and her resistance row grades each condition in a word
// after its name.
class SampleRuri : public ValetSheet {
protected:
    static constexpr int32_t kSampleRuri = 600;
    // The base setup starts the camp on the small tables, then the sample's files take their
    // place. The resets must follow the writes, or what was already read from the small tables
    // could stay in use.
    void SetUp() override {
        ValetSheet::SetUp();
        for (const char* table : {"btText", "btMaster", "btConfig", "btCondition", "btPassive", "btSkill",
                                  "btUnit", "btLevel", "btGrow"}) {
            const std::filesystem::path file =
                std::filesystem::path(QUENLOW_SAMPLE_GAME) / "data" / (std::string(table) + ".dat");
            std::ifstream in(file, std::ios::binary);
            // A file that cannot be opened ends the setup here and names its path, instead of
            // leaving a mixture of sample and small tables to fail later.
            ASSERT_TRUE(in) << file;
            WriteData(table,
                      std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
        reset_record_tables();
        btConfig.reset();
        battle::reset_bt_text();
        data::valet_record_t record;
        record.id = kSampleRuri;
        record.level.level = 1;
        // The record is needed as well as the tables, since a valet without a map entry gets no
        // page.
        data::game_data().dvalet.modify()[kSampleRuri] = record;
    }
};

// The barn's build-up sells levels: each one shows on her sheet, her HP, attack and
// defence a point or more higher a level.
TEST_F(SampleRuri, EachLevelBuildUpSellsRaisesHerValues) {
    for (int32_t level = 1; level < 4; ++level) {
        const std::array<double, 4> now = data::valet_values(kSampleRuri, level, 0, nullptr);
        const std::array<double, 4> next = data::valet_values(kSampleRuri, level + 1, 0, nullptr);
        // Three of the four values are checked. The cast drops fractions, so the rise must show in
        // whole numbers: 10.9 to 11.1 passes, 10.1 to 10.9 does not.
        for (int i = 0; i < 3; ++i)
            EXPECT_GE(static_cast<int>(next[i]), static_cast<int>(now[i]) + 1)
                << "value " << i << " at " << level;
    }
}

TEST_F(SampleRuri, HerRanksTeachNamedSkillsAndHerResistancesReadAsWords) {
    using cells_t = std::vector<std::pair<std::string, std::string>>;
    cells_t panel;
    // The heading row may have a single cell; the size test keeps the second from being read and
    // gives an empty string instead.
    for (const panel_row_t& row : youriki_rank_rows(kSampleRuri, 0, 24))
        panel.emplace_back(row.cells[0].text, row.cells.size() > 1 ? row.cells[1].text : std::string());
    EXPECT_EQ(panel, (cells_t{{"Youriki", ""},
                              {"10", "[a0a0a0]First Aid"},
                              {"30", "[a0a0a0]Whirlwind"},
                              {"60", "[a0a0a0]Wind Cut"}}));

    const texts_t sheet = Sheet(kSampleRuri, valet_sheet_plain(0));
    for (const int32_t row : {5, 9, 13})
        EXPECT_EQ(At(sheet, row, 69.5), std::vector<std::string>{"???"}) << row;
    std::vector<std::pair<double, std::string>> resist;
    for (const auto& [r, column, text] : sheet)
        if (r == 17 && column >= 18 && column < 89) resist.emplace_back(column, text);
    std::sort(resist.begin(), resist.end());
    std::vector<std::string> texts;
    for (const auto& [column, text] : resist) texts.push_back(text);
    // The sample's own texts supply the words here, and no element follows the two conditions.
    EXPECT_EQ(texts, (std::vector<std::string>{"[3f7f3f]Resistance", "[3f7f3f]Poison", "none",
                                               "[3f7f3f]Sleep", "partial"}));
}

}  // namespace valet_menus_test
}  // namespace quenlow::camp
