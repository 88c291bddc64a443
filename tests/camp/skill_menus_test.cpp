// The skill, devil and repos lists and the shortcuts menu, opened from a command menu
// over a game-data interface that plays the dungeon on demand: the rows' costs and
// keys, what is usable inside and outside the dungeon, the previews, and the ten
// shortcut slots with their item rows.
#include "camp/menus/skill_menus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/system/battle_texts.h"
#include "camp/core/menu_tree.h"
#include "camp/core/system.h"
#include "camp/itemlike/itemlike.h"
#include "camp/menus/menu_makers.h"
#include "camp/menus/shortcuts_menu.h"
#include "camp/menus/tool_menus.h"
#include "camp/places/places.h"
#include "data/game_data.h"
#include "data/io.h"
#include "data/items.h"
#include "data/record_tables.h"
#include "engine/process_body.h"
#include "engine/script/game_variables.h"
#include "menu/widget/menu.h"
#include "olib/any.h"
#include "tests/camp/camp_menu_fixture.h"
#include "tests/camp/text_document.h"
#include "tests/data/rules_fixture.h"

namespace quenlow::camp {
namespace skill_menus_test {

constexpr int32_t kSlash = 0x10000010;    // a normal attack
constexpr int32_t kJab = 0x10000011;      // another normal attack
constexpr int32_t kWhirl = 0x10000050;    // costs 5
constexpr int32_t kFree = 0x10000051;     // cost byte 0x7F
constexpr int32_t kMissing = 0x10000077;  // not in the table
constexpr int32_t kSwap = 0x10000060;     // repos, action type 55
constexpr int32_t kCall = 0x10000061;     // repos, another action type
constexpr int32_t kCurse = 0x12000001;    // devil, shown by text 181
constexpr int32_t kHex = 0x12000002;      // devil, value 12
constexpr int32_t kHerb = 0x06000001;
constexpr int32_t kSword = 0x07000001;
constexpr int32_t kRaise = 0x10000070;  // a summon
constexpr int32_t kRuri = 0x191;        // a valet

using data_testing::RecordBytes;

std::string SkillRecord(int32_t id, int8_t cost, uint8_t b80 = 0, uint8_t b82 = 0, uint8_t b84 = 0,
                        int16_t value = 0, int32_t action = 0, int32_t reach = 0) {
    // Builds one 88-byte btSkill record by offset. The cost is a signed byte, so 0x7F is the
    // largest it can hold. Offsets 12 and 16 get 1 and 2 in every record, which gives the repos
    // preview test known values to compare with, and the reach goes to offset 32.
    RecordBytes r(88);
    r.i32(0, id).put<int8_t>(4, cost).i16(6, value).i32(12, 1).i32(16, 2).i32(28, action).i32(32, reach);
    r.u8(80, b80).u8(82, b82).u8(84, b84);
    return r;
}

// The saved data, with the dungeon's answers while `dungeon` is set.
class FakeIo : public data::io_t {
public:
    bool in_dungeon() override { return dungeon; }
    std::vector<skill_entry_t>& skill_list(std::vector<skill_entry_t>& out) override {
        out.clear();
        // The entries point into `skills`, so Learn, which refills that vector, invalidates the
        // ones handed out before. Open a list again after calling it.
        for (const info::master_entry_t& e : skills) out.push_back({&e, true});
        return out;
    }
    std::vector<deviltry_entry_t>& devil_list(std::vector<deviltry_entry_t>& out) override {
        out.clear();
        for (std::size_t i = 0; i < devils.size(); ++i) out.push_back({&devils[i], devil_flags[i]});
        return out;
    }
    bool can_use_skill(const info::skillinf_t* skill) override {
        // In the dungeon any skill with a record will do, and null, for an id without one, is
        // refused. Outside, the answer is the real io_t's, so the tests check its rule and not one
        // made up here.
        return dungeon ? skill != nullptr : data::io_t::can_use_skill(skill);
    }
    bool can_use_devil_skill(const info::skillinf_t* skill) override {
        return dungeon ? skill != nullptr : data::io_t::can_use_devil_skill(skill);
    }
    result_id use_skill(const info::skillinf_t* skill, inputter::state_t& frame) override {
        // Noted before the answer is chosen, so a refused use shows up in `used` as well. Null is
        // noted as 0.
        used.push_back(skill ? skill->skill_id() : 0);
        return dungeon ? 6 : data::io_t::use_skill(skill, frame);
    }
    result_id use_devil_skill(const info::skillinf_t* skill, inputter::state_t& frame) override {
        used.push_back(skill ? skill->skill_id() : 0);
        return dungeon ? 6 : data::io_t::use_devil_skill(skill, frame);
    }
    range_preview_t& skill_preview(range_preview_t& out, const info::skillinf_t* skill,
                                   const info::skillinf_t*) override {
        out = {};
        // A copy of the record is kept, not the pointer, so a test can read the fields after a
        // record made just for the preview is gone.
        if (skill) previewed.push_back(*skill);
        out.drawables = std::make_shared<std::vector<std::shared_ptr<void>>>();
        return out;
    }
    // Items: the answers the shortcut rows ask for, by belongings index.
    bool can_equip(int32_t, bool) override { return true; }
    bool can_unequip(int32_t, bool) override { return true; }
    int32_t use_item_rank(int32_t) override { return 1; }
    result_id use_item(int32_t index, inputter::state_t&, const data::item_t*, const data::item_t*) override {
        used.push_back(index);
        return item_answer;
    }
    result_id equip(int32_t index, inputter::state_t&) override {
        // The offset of 100 keeps an equip apart from a use in the same vector: item 0 used is
        // noted as 0, item 0 equipped as 100.
        used.push_back(100 + index);
        return item_answer;
    }
    bool can_summon_valet(int32_t valet) override { return valet != 0; }
    result_id summon(const info::skillinf_t* skill, int32_t valet, inputter::state_t&) override {
        summoned.push_back({skill ? skill->skill_id() : 0, valet});
        return 6;
    }

    void Learn(std::vector<int32_t> ids) {
        skills.clear();
        for (const int32_t id : ids) {
            info::master_entry_t e{};
            // Only the id at offset 0 is filled; the rest of the entry stays zero. Each call
            // replaces the whole list, so Learn({kWhirl}) after Learn({kJab}) leaves no normal
            // attack.
            e.write_i32(0, id);
            skills.push_back(e);
        }
    }
    void Devils(std::vector<std::pair<int32_t, bool>> ids) {
        devils.clear();
        // `devils` and `devil_flags` run in parallel and are read by one index in devil_list, so
        // they must be cleared and filled together.
        devil_flags.clear();
        for (const auto& [id, flag] : ids) {
            deviltry_runtime_t r{};
            r.setup(id);
            devils.push_back(r);
            devil_flags.push_back(flag);
        }
    }

    bool dungeon = false;
    int32_t item_answer = 6;
    std::vector<info::master_entry_t> skills;
    std::vector<deviltry_runtime_t> devils;
    std::vector<bool> devil_flags;
    std::vector<int32_t> used;
    std::vector<info::skillinf_t> previewed;
    std::vector<std::pair<int32_t, int32_t>> summoned;
};

class ListingPlace : public command_facilitator_t {
public:
    ListingPlace() { outside_battle = true; }
    void list_commands(io_t&, bool, const add_command_t& add) override {
        // The same commands are added, all enabled, whatever the io and the flag say, so the lists
        // can be opened with `dungeon` on or off.
        for (const int32_t id : {50, 51, 64, 78}) add(id, true, kPlainColour);
    }
};

struct shown_row_t {
    // Sharing the row lets a test go on asking it for its key, colour or preview after the list it
    // came from has been replaced.
    std::shared_ptr<const itemlike_data_t> row;
    bool enabled;
    std::string name, count;
};

class SkillMenus : public camp_testing::CampMenuTest {
protected:
    void SetUp() override {
        CampMenuTest::SetUp();
        // The tables are written before the camp starts. Byte 84 at 0x80 makes Slash and Jab
        // normal attacks, byte 82 at 0x20 makes Swap and Call repos skills, and byte 80 at 0x20
        // has Curse show text 181 in place of a value. kMissing is left out on purpose.
        WriteTable("btSkill", 88,
                   {SkillRecord(kSlash, 0, 0, 0, 0x80), SkillRecord(kJab, 0, 0, 0, 0x80),
                    SkillRecord(kWhirl, 5), SkillRecord(kFree, 0x7F),
                    SkillRecord(kSwap, 0, 0, 0x20, 0, 0, 55, 4), SkillRecord(kCall, 0, 0, 0x20, 0, 0, 3, 4),
                    SkillRecord(kCurse, 0, 0x20), SkillRecord(kHex, 0, 0, 0, 0, 12), SkillRecord(kRaise, 3)});
        WriteTable("btUnit", 76,
                   {data_testing::ItemRecord({.id = kHerb, .kind = 10, .flags = 1, .stack_limit = 9}),
                    data_testing::ItemRecord({.id = kSword, .kind = 7, .flags = 1})});
        WriteData("btText", camp_testing::TextDocument(
                                {{0, {{13, {"pt"}}, {144, {"(none)"}}, {181, {"  all"}}, {232, {"  --"}}}},
                                 {1,
                                  {{kSlash, {"Slash"}},
                                   {kJab, {"Jab"}},
                                   {kWhirl, {"Whirlwind"}},
                                   {kSwap, {"Swap"}},
                                   {kSword, {"Sword"}},
                                   {kRaise, {"Raise"}},
                                   {kRuri, {"Ruri"}},
                                   {kHerb, {"Herb"}}}}}));
        battle::reset_bt_text();
        // The items' display names come through the data's text hook.
        for (int32_t v = -1; v <= 3; ++v) texts[{1, kHerb, v}] = "Herb";
        data::items_list().set_capacity(10);
        io = std::make_shared<FakeIo>();
        EXPECT_EQ(start(io, std::make_shared<ListingPlace>()), 1);
        menu = camp_testing::LastNode<place_command_menu_t>();
        ASSERT_TRUE(menu && menu->window);
    }
    void TearDown() override {
        // The fixture's own reference goes first, so it does not keep the command menu alive while
        // the base class tears the camp down.
        menu.reset();
        CampMenuTest::TearDown();
    }
    // Opens the list of a command and reads its data rows.
    std::vector<shown_row_t> Open(int32_t code) {
        // `list` is replaced by each call, so DecideRow and SelectRow act on the list opened last.
        // If no list opens, the rows come back empty and `list` is null, which both helpers check.
        list = camp_testing::OpenCommandList(*menu, code);
        std::vector<shown_row_t> rows;
        if (!list) return rows;
        list->window->for_each_row([&rows](any::CAny& data, menu2::CMenu2Item&, menu2::CMenu2Item*) {
            // Window rows that hold no row_value_t are passed over, so an index into the result
            // counts data rows only, as DecideRow and SelectRow also count.
            if (const auto* value = data.Unbox<row_value_t>()) {
                shown_row_t shown{value->row, value->enabled, "", ""};
                value->row->name_text(shown.name);
                value->row->count_text(shown.count);
                rows.push_back(shown);
            }
            return true;
        });
        return rows;
    }
    // Decides data row `index` of the open list.
    void DecideRow(int32_t index) {
        ASSERT_TRUE(list && list->window);
        // `row` counts window rows and `seen` data rows. If window row 0 held no data,
        // DecideRow(1) would pass it, see the first data row at 1 and decide the one at 2. An
        // index past the last data row ends at a null item, and the assertion stops the loop.
        for (int32_t row = 0, seen = 0;; ++row) {
            menu2::CMenu2Item* item = list->current_item(row);
            ASSERT_NE(item, nullptr);
            if (!row_of(*list->window, item)) continue;
            if (seen++ != index) continue;
            inputter::state_t state;
            list->on_decide(state, item, list->window->data_of_item(item), false);
            // Leaves at once, because the decision may have closed the list and its window with
            // it.
            return;
        }
    }
    // Puts the cursor of the open list on data row `index`.
    void SelectRow(int32_t index) {
        ASSERT_TRUE(list && list->window);
        int32_t row = 0, at = -1;
        list->window->for_each_row([&](any::CAny& data, menu2::CMenu2Item&, menu2::CMenu2Item*) {
            // The index is lowered only on data rows, since the && stops short on others, while
            // `row` advances on each one. `at` is therefore a window row, which is what
            // select_row_now is given. Returning false once it is found ends the walk.
            if (data.Unbox<row_value_t>() && index-- == 0) at = row;
            ++row;
            return at < 0;
        });
        ASSERT_GE(at, 0);
        select_row_now(*list->window, at);
    }
    static std::vector<std::string> Names(const std::vector<shown_row_t>& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(r.name);
        return out;
    }
    static std::vector<std::string> Counts(const std::vector<shown_row_t>& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(r.count);
        return out;
    }
    static std::vector<bool> Enabled(const std::vector<shown_row_t>& rows) {
        std::vector<bool> out;
        for (const auto& r : rows) out.push_back(r.enabled);
        return out;
    }

    std::shared_ptr<FakeIo> io;
    std::shared_ptr<place_command_menu_t> menu;
    std::shared_ptr<itemlike_menu_t> list;
};

// ---- skills ----------------------------------------------------------------------------------------------

TEST_F(SkillMenus, SkillRowsShowTheirCostAndOnlyTheSummonRowIsUsableOutsideTheDungeon) {
    io->Learn({kSlash, kWhirl, kFree, kMissing, kSummonCommandSkill});
    std::vector<shown_row_t> rows = Open(kCommandSkills);
    // Costs are padded to four characters. The 0x7F cost gives text 232 instead of 127, and the
    // skill without a record reads as 0.
    EXPECT_EQ(Counts(rows), (std::vector<std::string>{"   0", "   5", "  --", "   0", "   0"}));
    EXPECT_EQ(Enabled(rows), (std::vector<bool>{false, false, false, false, true}));
    EXPECT_EQ(Names(rows)[1], "Whirlwind");

    // `rows` holds the enabled state read when the list was opened, so the list has to be opened
    // again for the dungeon to show.
    io->dungeon = true;
    rows = Open(kCommandSkills);
    // A skill the table does not hold cannot be used, in the dungeon either.
    EXPECT_EQ(Enabled(rows), (std::vector<bool>{true, true, true, false, true}));

    // A difficulty whose skills cost nothing shows every cost as 0.
    RecordBytes difficulty(124);
    // Record 3 has bit 0x2 set in byte 120, and the variable below selects that record. Even the
    // row that read "  --" then shows 0.
    difficulty.i32(0, 3).u8(120, 0x2);
    WriteTable("btDifficulty", 124, {difficulty});
    SetNamedVar("Difficulty", 3);
    EXPECT_EQ(Counts(Open(kCommandSkills)), (std::vector<std::string>(5, "   0")));
}

TEST_F(SkillMenus, NormalAttacksShareOneShortcutKey) {
    io->Learn({kSlash, kJab, kWhirl});
    std::vector<int32_t> keys;
    for (const shown_row_t& r : Open(kCommandSkills)) {
        item_key_t key;
        r.row->key(key);
        keys.push_back(key.id);
        EXPECT_TRUE(r.row->is_marked());
    }
    // Slash and Jab give up their own ids for the shared key, so a slot holding it means whichever
    // normal attack the player has. Whirlwind keeps its id.
    EXPECT_EQ(keys, (std::vector<int32_t>{kNormalAttackKey, kNormalAttackKey, kWhirl}));
}

// A row put on a shortcut key is kept there as its key, the skill's id (the shared
// one of the normal attacks) with level 0, from each of the three lists; the
// shortcuts list then finds each skill the key holds.
TEST_F(SkillMenus, ARowOnAShortcutKeyIsKeptAsItsIdAndLevelZero) {
    // Jab is the only normal attack learned, so the shared key put on slot 2 has just one skill to
    // resolve to when the names are read back.
    io->Learn({kJab, kWhirl});
    io->Devils({{kHex, true}});
    // Repos rows are grey while no companion is with the party.
    data::game_data().avalet.modify().insert(0x21000005);
    data::modify_shortcut_section() = {};
    struct case_t {
        int32_t command, row, slot, id;
    };
    for (const case_t& c :
         {case_t{kCommandSkills, 0, 2, kNormalAttackKey}, case_t{kCommandSkills, 1, 4, kWhirl},
          case_t{kCommandDevil, 0, 6, kHex}, case_t{kCommandRepos, 0, 9, kSwap}}) {
        SCOPED_TRACE(c.slot);
        Open(c.command);
        // An ASSERT inside SelectRow leaves only that helper. The wrapper ends the test too, so no
        // shortcut is assigned from the wrong row.
        ASSERT_NO_FATAL_FAILURE(SelectRow(c.row));
        inputter::state_t state;
        sounds.clear();
        list->assign_shortcut(c.slot, state);
        EXPECT_EQ(sounds, std::vector<std::string>{"se001"});
        const data::shortcut_slot_t& slot = data::get_shortcut_section()[static_cast<std::size_t>(c.slot)];
        EXPECT_EQ(slot.a, c.id);
        EXPECT_EQ(slot.b, 0);
    }
    const std::vector<std::string> names = Names(Open(kCommandShortcuts));
    // Slots count from 0 and the digits from 1, so slot 2 reads 3 and slot 9 wraps round to 0.
    // Slot 6 is not checked by name, since btText has none for kHex.
    EXPECT_EQ(names[2], "3 {00}Jab");
    EXPECT_EQ(names[4], "5 {00}Whirlwind");
    EXPECT_EQ(names[9], "0 {00}Swap");
}

TEST_F(SkillMenus, AUsedSkillIsThePlayersTurnInTheDungeonAndPreviewedOnTheFloor) {
    io->Learn({kWhirl});
    io->dungeon = true;
    Open(kCommandSkills);
    // Cleared after opening, so that a preview made by the opening itself is not counted with the
    // one from on_cursor.
    io->previewed.clear();
    parts_t parts;
    list->on_cursor(list->current_item(), parts);
    ASSERT_EQ(io->previewed.size(), 1u);
    EXPECT_EQ(io->previewed[0].skill_id(), kWhirl);
    DecideRow(0);
    EXPECT_EQ(io->used, std::vector<int32_t>{kWhirl});
    // The turn closes every camp menu.
    EXPECT_EQ(camp_testing::LastNode<itemlike_menu_t>(), nullptr);
}

// ---- devil and repos -------------------------------------------------------------------------------------

TEST_F(SkillMenus, DevilRowsShowTheirValueAndNeedTheirOwnFlagAndTheDungeon) {
    io->Devils({{kCurse, true}, {kHex, false}});
    std::vector<shown_row_t> rows = Open(kCommandDevil);
    // The value is padded to six characters and text 13 follows it: 12 becomes four spaces, 12 and
    // "pt".
    EXPECT_EQ(Counts(rows), (std::vector<std::string>{"  all", "    12pt"}));
    EXPECT_EQ(Enabled(rows), (std::vector<bool>{false, false}));
    io->dungeon = true;
    rows = Open(kCommandDevil);
    // The dungeon alone is not enough: Hex has a record, which FakeIo accepts, and stays grey
    // because its entry's own flag is false.
    EXPECT_EQ(Enabled(rows), (std::vector<bool>{true, false}));
    DecideRow(0);
    EXPECT_EQ(io->used, std::vector<int32_t>{kCurse});
}

TEST_F(SkillMenus, ReposSkillsNeedCompanionsAndASwapIsPreviewedAtTheCompanionsTarget) {
    io->dungeon = true;
    // Nothing has been learned here: both rows come from the skill table itself. Call has no text
    // in btText, hence the empty name.
    std::vector<shown_row_t> rows = Open(kCommandRepos);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"Swap", ""}));
    EXPECT_EQ(Counts(rows), (std::vector<std::string>{"", ""}));
    // No companion with the party: grey, and nothing previewed.
    EXPECT_EQ(Enabled(rows), (std::vector<bool>{false, false}));
    parts_t parts;
    rows[0].row->show_detail_default(parts);
    EXPECT_TRUE(io->previewed.empty());

    data::game_data().avalet.modify().insert(0x21000005);
    rows = Open(kCommandRepos);
    EXPECT_EQ(Enabled(rows), (std::vector<bool>{true, true}));
    io->previewed.clear();
    for (const shown_row_t& r : rows) r.row->show_detail_default(parts);
    ASSERT_EQ(io->previewed.size(), 2u);
    // Swap's record has 1 at offset 12, 2 at 16 and a reach of 4. Its preview takes the reach into
    // offset 12 and the companion's target into 16. Call has the same reach but another action
    // type, so it is previewed with its 1 and 2 unchanged.
    EXPECT_EQ(io->previewed[0].read_i32(16), kReposPreviewTarget);
    EXPECT_EQ(io->previewed[0].read_i32(12), 4);
    EXPECT_EQ(io->previewed[1].read_i32(16), 2);
    EXPECT_EQ(io->previewed[1].read_i32(12), 1);
    // The table's own record is left as it was.
    EXPECT_EQ(skill_record(kSwap)->read_i32(16), 2);
}

// ---- shortcuts -------------------------------------------------------------------------------------------

TEST_F(SkillMenus, TheShortcutSlotsReadOneToNineAndZeroWithWhatEachHolds) {
    data::item_t herb = data::item_t::make(kHerb, 2);
    herb.stack = 2;
    data::items_list().modify_entries() = {herb};
    data::shortcut_slots_t& slots = data::modify_shortcut_section();
    slots = {};
    slots[0] = {kHerb, 0};
    // The second number is the level for an item, which the name shows as +3. The name is found
    // even though no sword is in the belongings.
    slots[1] = {kSword, 3};      // no longer carried
    slots[2] = {0x06000999, 0};  // not in the unit table
    slots[3] = {kNormalAttackKey, 0};
    // Whirlwind is not among the learned skills, so its slot has a name from the texts but cannot
    // be enabled.
    slots[4] = {kWhirl, 0};
    io->Learn({kJab});
    std::vector<shown_row_t> rows = Open(kCommandShortcuts);
    // A slot whose id has no unit record reads "(none)", just like one that was never filled.
    EXPECT_EQ(Names(rows),
              (std::vector<std::string>{"1 {00}Herb", "2 {00}Sword +3", "3 {00}(none)", "4 {00}Jab",
                                        "5 {00}Whirlwind", "6 {00}(none)", "7 {00}(none)", "8 {00}(none)",
                                        "9 {00}(none)", "0 {00}(none)"}));
    // Outside the dungeon the held herb can be used; the missing sword is grey.
    EXPECT_EQ(Enabled(rows),
              (std::vector<bool>{true, false, false, false, false, false, false, false, false, false}));
    EXPECT_EQ(rows[1].row->text_colour(false), 0xFF808080u);
    // The normal attack stands for the one the player has, and only while it has one.
    io->Learn({kWhirl});
    rows = Open(kCommandShortcuts);
    // The slot still holds the shared key, so it is not shown as "(none)"; with no normal attack
    // to stand for, only the digit and the icon code are left.
    EXPECT_EQ(rows[3].name, "4 {00}");
    EXPECT_FALSE(rows[3].enabled);
}

TEST_F(SkillMenus, AUsedShortcutItemEndsTheCampOnlyWhenTheUseDidSomething) {
    data::item_t herb = data::item_t::make(kHerb, 2);
    data::items_list().modify_entries() = {herb};
    data::modify_shortcut_section() = {};
    data::modify_shortcut_section()[0] = {kHerb, 0};
    // The refused use comes first because it leaves the menus open for the next round. An answer
    // of 6 closes them, and Open would then have no live camp to work in.
    for (const int32_t answer : {-1, 6}) {
        SCOPED_TRACE(answer);
        io->item_answer = answer;
        io->used.clear();
        sounds.clear();
        Open(kCommandShortcuts);
        DecideRow(0);
        // This is the herb's index in the belongings, and a use rather than an equip, which would
        // be noted as 100.
        EXPECT_EQ(io->used, std::vector<int32_t>{0});
        // Only the last sound is compared, as `sounds` is cleared before the list opens and may
        // hold earlier ones.
        EXPECT_EQ(sounds.back(), answer == -1 ? "se003" : "se001");
        EXPECT_EQ(camp_testing::LastNode<itemlike_menu_t>() != nullptr, answer == -1);
    }
}

TEST_F(SkillMenus, AToolShortcutsTargetListClosesEveryMenuOnceTheToolDidSomething) {
    constexpr int32_t kLens = 0x06000002, kStone = 0x06000003;
    // Replaces the unit table from SetUp. The lens has use type 1, which makes deciding it open a
    // list of targets instead of using it at once.
    WriteTable("btUnit", 76,
               {data_testing::ItemRecord({.id = kHerb, .kind = 10, .flags = 1, .stack_limit = 9}),
                data_testing::ItemRecord({.id = kLens, .kind = 6, .flags = 1, .stack_limit = 9, .use_type = 1}),
                data_testing::ItemRecord({.id = kStone, .kind = 6, .stack_limit = 9})});
    // A stack of lenses shrinks when one is used (1, "reopen" from the belongings); the
    // shortcut's list answers 6 all the same. Nothing done stays nothing done.
    for (const int32_t answer : {1, -1}) {
        SCOPED_TRACE(answer);
        data::item_t lenses = data::item_t::make(kLens, 2);
        lenses.stack = 2;
        data::item_t stone = data::item_t::make(kStone, 1);
        stone.stack = 1;
        data::items_list().modify_entries() = {lenses, stone};
        data::modify_shortcut_section() = {};
        data::modify_shortcut_section()[0] = {kLens, 0};
        io->item_answer = answer;
        Open(kCommandShortcuts);
        // DecideRow acts on `list`, which is about to become the target list. The shortcut list is
        // kept aside, to show that a second list opened and to close it later.
        auto shortcuts = list;
        DecideRow(0);
        list = camp_testing::LastNode<itemlike_menu_t>();
        ASSERT_TRUE(list && list != shortcuts && list->window);
        ASSERT_NE(dynamic_cast<appraise_menu_t::plugin_t*>(list->plugin.get()), nullptr);
        DecideRow(1);
        // The index noted is that of the lenses, the tool being used, and not the row picked in
        // the target list.
        EXPECT_EQ(io->used.back(), 0);
        if (answer == -1) {
            EXPECT_EQ(camp_testing::LastNode<itemlike_menu_t>(), list);
            // Nothing was done, so both lists are still open; the target list is closed before the
            // shortcut list it was opened from.
            list->close();
            shortcuts->close();
        } else {
            // The belongings answered 1, yet no list and no command menu may remain, just as after
            // a 6.
            EXPECT_EQ(camp_testing::LastNode<itemlike_menu_t>(), nullptr);
            EXPECT_EQ(camp_testing::LastNode<place_command_menu_t>(), nullptr);
            // The camp has gone with its menus: start it again for the next case.
            list.reset();
            // The old camp is released before start is called again, and `menu` is then fetched
            // anew because Open works through it.
            camp_process().release();
            ASSERT_EQ(start(io, std::make_shared<ListingPlace>()), 1);
            menu = camp_testing::LastNode<place_command_menu_t>();
        }
    }
}

TEST_F(SkillMenus, ASummonShortcutIsTheSummonRowOfItsValet) {
    data::valet_record_t ruri;
    ruri.id = kRuri;
    data::game_data().dvalet.modify()[kRuri] = ruri;
    data::modify_shortcut_section() = {};
    // For a summon skill the slot's second number is the valet's id, where an item slot has its
    // level.
    data::modify_shortcut_section()[0] = {kRaise, kRuri};
    data::modify_shortcut_section()[1] = {kRaise, 0x199};  // a valet no longer kept: the plain skill
    // Without the skill in the list the summon row stays grey.
    std::vector<shown_row_t> rows = Open(kCommandShortcuts);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "1 {00}Ruri");
    EXPECT_FALSE(rows[0].enabled);
    io->Learn({kRaise});
    rows = Open(kCommandShortcuts);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "1 {00}Ruri");
    // The row takes its name from the valet, and the skill's cost of 3 is not shown.
    EXPECT_EQ(rows[0].count, "");
    // Enabled although `dungeon` is false: a summon goes by can_summon_valet, which FakeIo grants
    // for any valet but 0, once the skill is in the list.
    EXPECT_TRUE(rows[0].enabled);
    EXPECT_EQ(rows[1].name, "2 {00}Raise");
    DecideRow(0);
    // The decision goes through summon with both the skill and the valet; a plain use_skill would
    // have left this vector empty.
    EXPECT_EQ(io->summoned, (std::vector<std::pair<int32_t, int32_t>>{{kRaise, kRuri}}));
    data::game_data().dvalet.modify().clear();
}

}  // namespace skill_menus_test
}  // namespace quenlow::camp
