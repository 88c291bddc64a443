// The camp's options and key configuration: the battle options written under the
// registry's rule, the key lists and their defaults, the reception of a key or pad
// button with its conflict groups, the companion change report, the companion panels
// and figure, and the passive lines of item descriptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/hud/input_key_text.h"
#include "battle/hud/message_box.h"
#include "battle/screen/key_config.h"
#include "battle/system/battle_options.h"
#include "battle/system/battle_texts.h"
#include "camp/core/system.h"
#include "camp/itemlike/itemlike.h"
#include "camp/menus/key_config_menus.h"
#include "camp/menus/menu_makers.h"
#include "camp/menus/options_menus.h"
#include "camp/places/places.h"
#include "camp/viewers/descriptions.h"
#include "camp/viewers/valet_panels.h"
#include "camp/viewers/valet_report.h"
#include "data/companions.h"
#include "data/game_data.h"
#include "data/io.h"
#include "data/items.h"
#include "data/record_tables.h"
#include "engine/process_body.h"
#include "graphics/shell_services.h"
#include "menu/menu2.h"
#include "menu/settings.h"
#include "menu/widget/menu.h"
#include "olib/any.h"
#include "olib/file.h"
#include "olib/file_ids.h"
#include "olib/registry_settings.h"
#include "olib/text_convert.h"
#include "tests/battle/fake_keys.h"
#include "tests/camp/text_document.h"
#include "tests/data/rules_fixture.h"

namespace quenlow::camp {
namespace camp_options_test {

using data::KEYCFG::key_config_t;

// Keeps the camp outside a dungeon, with everything else left to io_t.
class OptionsIo : public data::io_t {
public:
    bool in_dungeon() override { return false; }
};

// A place with a single command, the one that opens the options. The tests enter through it, so
// the options menu is reached by the camp's own path from place to command menu.
class OptionsPlace : public command_facilitator_t {
public:
    OptionsPlace() { outside_battle = true; }
    void list_commands(io_t&, bool, const add_command_t& add) override {
        add(kCommandOptions, true, kPlainColour);
    }
};

// Gives expected strings the same narrow encoding as the rows' texts; -1 takes the literal up to
// its terminator.
std::string Sjis(const wchar_t* text) {
    return ToAnsi(text, -1);
}

// Keeps "not stored" apart from a stored 0, which the tests of the writing rule depend on. Any
// result of the read other than 1 counts as not stored.
std::optional<uint32_t> Stored(const char* name) {
    uint32_t value = 0;
    if (ReadStrictDword("main", name, &value) != 1) return std::nullopt;
    return value;
}

// The rows' (left text, right text) of a window (the rows with data).
std::vector<std::pair<std::string, std::string>> Rows(widget::menu::menu_t& window) {
    // Flattens a window into comparable pairs; a row without a right item gives an empty second
    // string.
    std::vector<std::pair<std::string, std::string>> out;
    const std::size_t prefix = std::string(widget::menu::menu_t::text_prefix).size();
    window.for_each_row([&](any::CAny&, menu2::CMenu2Item& left, menu2::CMenu2Item* right) {
        // Removes the indentation of two spaces that rows carry. The comparison covers as many
        // characters as the prefix has, so it matches only while that prefix is two long; a text
        // without it is returned whole.
        auto strip = [prefix](const std::string& t) {
            return t.compare(0, prefix, "  ") == 0 ? t.substr(prefix) : t;
        };
        out.emplace_back(strip(left.text), right ? strip(right->text) : std::string());
        return true;
    });
    return out;
}

// Opens the camp's real menus over a temporary data set and decides rows by their data instead of
// by drawn position or text. Tests walk from the command menu to the options and on to a page or
// key list, then check globals, registry, key file and recorded sounds.
class CampOptions : public data_testing::RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        battle::reset_bt_text();
        // Sounds are noted by name instead of played. The lambda holds this fixture's address, so
        // TearDown has to clear the player.
        sound_player = [this](const char* name) { sounds.emplace_back(name); };
        install_menu_makers();
        install_camp_openers();
        // The options live in globals that outlast a test, so they get their defaults here and
        // again in TearDown.
        for (const battle::battle_option_t& option : battle::kBattleOptions)
            *option.value = option.default_value;
        data::KEYCFG::assign_key_config(data::KEYCFG::make_default_key_config());
        WriteTexts(BaseTexts());
    }
    void TearDown() override {
        // Released before the makers, services and texts its menus may still use are taken away.
        camp_process().release();
        place_makers() = {};
        camp_services = nullptr;
        sound_player = nullptr;
        for (const battle::battle_option_t& option : battle::kBattleOptions)
            *option.value = option.default_value;
        data::KEYCFG::assign_key_config(data::KEYCFG::make_default_key_config());
        battle::reset_bt_text();
        RulesTest::TearDown();
    }
    // Group 0 holds menu texts, 4 target names, 5 key names by scan code and 6 pad button names
    // counted from 0. In the menus a row's data is often the id of its text, as with 80 for "Keys"
    // or 85 for "Battle".
    static std::map<int32_t, camp_testing::text_entries_t> BaseTexts() {
        return {
            {0,
             {{25, {"-"}},
              {57, {"Back"}},
              {80, {"Keys"}},
              {81, {"Keyboard"}},
              {82, {"Pad"}},
              {83, {"Clear"}},
              {84, {"Defaults"}},
              {85, {"Battle"}},
              {86, {"Options"}},
              {87, {"Skip"}},
              {88, {"Info"}},
              {90, {"Alert"}},
              {350, {"Press a key for %s"}},
              {351, {"Press a button for %s"}},
              {352, {"%s cannot be used"}},
              {355, {"Restore %s?"}},
              {356, {"%s restored"}}}},
            {4, {{1, {"Skip"}}, {2, {"Confirm"}}, {3, {"Attack"}}, {4, {"Diagonal"}}, {54, {"Alt left"}}}},
            {5, {{0x1C, {"Enter"}}, {0x39, {"Space"}}, {0x2A, {"LShift"}}, {0x3F, {"F5"}}, {0x10, {"Q"}}}},
            {6, {{0, {"A"}}, {1, {"B"}}, {2, {"X"}}}}};
    }
    // The file is replaced as a whole, so a test that needs the base texts as well must start from
    // BaseTexts(). The reset makes the next lookup use the new file.
    void WriteTexts(const std::map<int32_t, camp_testing::text_entries_t>& groups) {
        WriteData("btText", camp_testing::TextDocument(groups));
        battle::reset_bt_text();
    }
    // Finds the latest node of a type, or null when none is open; the tests use the null to see
    // that a node has closed.
    template <class T>
    std::shared_ptr<T> Node() {
        return camp_testing::LastNode<T>();
    }
    // Decides the row whose integer data is `value`; the row index chosen.
    int32_t Choose(menu_node_t& menu, int64_t value) {
        // A missing window is reported and answered with -1, so the test goes on without touching
        // a null pointer.
        EXPECT_TRUE(menu.window);
        if (!menu.window) return -1;
        // Walks the rows until current_item() gives null. Rows without data, or whose data is no
        // integer, are passed over.
        for (int32_t row = 0; menu2::CMenu2Item* item = menu.current_item(row); ++row) {
            any::CAny* data = menu.window->data_of_item(item);
            const int64_t* v = data ? data->GetInt64() : nullptr;
            if (!v || *v != value) continue;
            // The decision is handed to the menu directly, with no key or mouse event behind it.
            inputter::state_t state;
            state.input_allowed = 1;
            menu.on_decide(state, item, data, false);
            return row;
        }
        ADD_FAILURE() << "no row for " << value;
        return -1;
    }
    // Starts a camp of its own, so a test that calls this repeatedly releases the running camp in
    // between. A null result means that the command menu or the options did not open.
    std::shared_ptr<config_menu_t> OpenOptions() {
        EXPECT_EQ(start(std::make_shared<OptionsIo>(), std::make_shared<OptionsPlace>()), 1);
        auto commands = Node<place_command_menu_t>();
        if (!commands) return nullptr;
        Choose(*commands, kCommandOptions);
        return Node<config_menu_t>();
    }
    // Goes on from the options through row 80 and the row of `kind`, keyboard or pad; null as soon
    // as one of the menus is absent.
    std::shared_ptr<kc_targets_menu_t> OpenTargets(int32_t kind) {
        auto options = OpenOptions();
        if (!options) return nullptr;
        Choose(*options, 80);
        auto kinds = Node<key_config_menu_t>();
        if (!kinds) return nullptr;
        Choose(*kinds, kind);
        return Node<kc_targets_menu_t>();
    }
    // The key file's path with the data path's backslashes turned into slashes.
    static std::filesystem::path KeyFile() {
        std::wstring path = GetDataPathW(g_save_path_table, 1, 910);
        // Where a backslash is an ordinary character in a file name, the path would otherwise be
        // taken for one long name.
        std::replace(path.begin(), path.end(), L'\\', L'/');
        return std::filesystem::path(path);
    }
    static bool KeyFileExists() { return std::filesystem::exists(KeyFile()); }
    static key_config_t& Keys() { return data::KEYCFG::get_key_config(); }

    std::vector<std::string> sounds;
};

// ---- options -------------------------------------------------------------------------------------------

TEST_F(CampOptions, BattleOptionsAreWrittenOnlyWhenTheyLeaveTheirDefaultOrExist) {
    auto options = OpenOptions();
    ASSERT_TRUE(options && options->window);
    Choose(*options, 85);
    auto page = Node<any_config_menu_t>();
    ASSERT_TRUE(page && page->window);
    EXPECT_EQ(Rows(*page->window).size(), 8u);  // three options, four modes, back

    // Row 87 toggles: the first decision leaves the default and creates the value, and the second
    // returns to the default but still writes 0, because the value now exists.
    Choose(*page, 87);
    EXPECT_EQ(battle::BtlSkipEnable, 1);
    EXPECT_EQ(Stored("BtlSkipEnable"), 1u);
    Choose(*page, 87);
    EXPECT_EQ(Stored("BtlSkipEnable"), 0u);  // stored once, it follows the option back

    // Mode rows carry negative data, -1 less the mode: -3 is mode 2 and -4 is mode 3. Choosing the
    // default while nothing is stored leaves the registry untouched.
    Choose(*page, -3);  // "整頓できる", the default
    EXPECT_EQ(Stored("BtlSortMode"), std::nullopt);
    Choose(*page, -4);
    EXPECT_EQ(Stored("BtlSortMode"), 3u);
    // Back at the default, but the value 3 stored a step earlier means that 2 is written over it.
    Choose(*page, -3);
    EXPECT_EQ(Stored("BtlSortMode"), 2u);
    EXPECT_EQ(battle::BtlSortMode, 2);
    // Rows 0 to 2 are the options and 3 to 6 the modes 0 to 3, so row 5 is mode 2. The tail
    // "`{20}" marks the chosen mode, and row 6 must not have it.
    const auto rows = Rows(*page->window);
    EXPECT_EQ(rows[5].first, "{00} " + Sjis(L"整頓できる") + "`{20}");
    EXPECT_EQ(rows[6].first, "{00} " + Sjis(L"自動で整頓する"));
}

TEST_F(CampOptions, TheSettingsMessageRebuildsThePageWithTheCursorKept) {
    auto options = OpenOptions();
    Choose(*options, 85);
    auto page = Node<any_config_menu_t>();
    ASSERT_TRUE(page && page->window);
    const int32_t row = Choose(*page, 90);  // the cursor stays on the row chosen
    // The choice was made without moving the cursor, so it is put on that row by hand for the
    // rebuild to keep.
    page->window->grid().SelectItem({0, row}, false);
    EXPECT_EQ(Rows(*page->window)[1].first, "{00} Info`{20}");
    // The battle-text key toggles the option and the window reports the change.
    battle::BtlTextVisible = 0;
    // The message goes to the running camp, not to the page, so this also covers the camp passing
    // it on.
    running_camp()->on_window_message(nullptr, app::kMessageSettingsChanged, 0);
    ASSERT_TRUE(page->window);
    EXPECT_EQ(Rows(*page->window)[1].first, "{00} Info");
    // The kept row may still wait in the page or may already have been handed to the window,
    // depending on how far the rebuild got; either place is accepted.
    EXPECT_EQ(page->saved_row == kNoRowSaved ? page->window->pending_row : page->saved_row, row);
}

TEST_F(CampOptions, SortingHelpShowsTheModesLineAndTheShiftNoteExceptForMode2) {
    EXPECT_EQ(sort_mode_help(2), Sjis(L"{00}整頓コマンドが表示されます。"));
    EXPECT_EQ(sort_mode_help(0),
              Sjis(L"{00}整頓コマンドが表示されません。/{00}Shiftキーを押しながら道具一覧を開"
                   L"いたときは この設定を無視し、整頓コマンドを表示します。"));
    // The page's modes run from 0 to 3. For 4 there is no line of its own, and the help begins
    // with the Shift note; its first five bytes are plain ASCII in either encoding.
    EXPECT_EQ(sort_mode_help(4).substr(0, 5), "Shift");
}

// ---- key lists ------------------------------------------------------------------------------------------

TEST_F(CampOptions, KeyListsShowEveryTargetAndAClearedOneShowsText25) {
    // The counts are targets alone: with the two closing rows the keyboard list has 33 rows and
    // the pad list 15.
    for (const auto& [kind, targets] : {std::pair{kKindKeyboard, 31u}, std::pair{kKindPad, 13u}}) {
        SCOPED_TRACE(kind);
        auto list = OpenTargets(kind);
        ASSERT_TRUE(list && list->window);
        const auto rows = Rows(*list->window);
        ASSERT_EQ(rows.size(), targets + 2);  // the targets, restore and back
        EXPECT_EQ(rows[0],
                  (std::pair<std::string, std::string>{"Confirm", kind == kKindKeyboard ? "Enter" : "A"}));
        // The next round starts a new camp, so this one has to end first.
        camp_process().release();
    }
    // Code 0 unbinds target 3, which stands in row 1 of the list.
    Keys().assign_key(3, 0);
    auto list = OpenTargets(kKindKeyboard);
    EXPECT_EQ(Rows(*list->window)[1], (std::pair<std::string, std::string>{"Attack", "-"}));
}

// With a pad connected, button names pass through the pad's label rules.
TEST_F(CampOptions, PadButtonsShowTheConnectedPadsLabels) {
    auto texts = BaseTexts();
    // Group 7 holds the patterns. "^A$" fits only the whole name "A", which then takes text 1 of
    // group 6, "B".
    texts[7] = {{1, {"^A$"}}};  // rule 1: "A" becomes text 1 of group 6
    WriteTexts(texts);
    // The slot may hold rules from other texts, so it is emptied before use, and again at the end
    // to leave no trace of this test's rule.
    Interface::pad_rules_slot().reset();
    battle_testing::FakeKeys input;
    // The binding is the same in both rounds; only the reported device differs, so "B" can come
    // from nothing but the label rule.
    for (const bool connected : {false, true}) {
        SCOPED_TRACE(connected);
        input.s.devices = connected ? kInputPad : 0;
        auto list = OpenTargets(kKindPad);
        ASSERT_TRUE(list && list->window);
        EXPECT_EQ(Rows(*list->window)[0].second, connected ? "B" : "A");
        camp_process().release();
    }
    Interface::pad_rules_slot().reset();
}

TEST_F(CampOptions, RestoringKeyboardDefaultsKeepsThePadAndWritesTheFileEvenUnchanged) {
    // Both halves of target 3 leave their defaults: button 5 is stored as 6, since 0 stands for no
    // button, and the key becomes 0x10.
    Keys().assign_button(3, 5);
    Keys().assign_key(3, 0x10);
    auto list = OpenTargets(kKindKeyboard);
    ASSERT_TRUE(list);
    // After each box the pointer glides back onto the list's selection.
    int glides = 0;
    // The hook counts into a local variable, so it is cleared before the test ends.
    menu2::pointer::glide_to = [&glides](int32_t, int32_t) { ++glides; };
    // No: nothing changes.
    Choose(*list, kRestoreDefaultsRow);
    auto query = Node<Interface::query_msgbox_t>();
    ASSERT_TRUE(query && query->on_close);
    // The answer is given by calling the box's handler, which lets one box be answered several
    // times.
    query->on_close(false);
    EXPECT_EQ(Keys().key_of(3).second, 0x10);
    EXPECT_FALSE(KeyFileExists());
    EXPECT_EQ(glides, 1);
    // Yes brings back 0x39, Space, and leaves the pad's 6 alone, as this is the keyboard list.
    query->on_close(true);
    EXPECT_EQ(Keys().key_of(3).second, 0x39);
    EXPECT_EQ(Keys().binding_of(3)->pad, 6);
    EXPECT_TRUE(KeyFileExists());
    auto notice = Node<Interface::notice_msgbox_t>();
    ASSERT_TRUE(notice && notice->on_close);
    // The notice has opened in place of the question, so the pointer does not glide until that box
    // closes as well.
    EXPECT_EQ(glides, 1);
    notice->on_close();
    EXPECT_EQ(glides, 2);
    // With the setting off the pointer stays where it is.
    menu2::settings::cursor_auto_move = 0;
    query->on_close(false);
    menu2::settings::cursor_auto_move = 1;
    menu2::pointer::glide_to = nullptr;
    EXPECT_EQ(glides, 2);
    // Unchanged bindings are written all the same.
    std::filesystem::remove(KeyFile());
    // The bindings already equal the defaults here; with the file removed, its return proves that
    // the writing does not depend on a change.
    list->restore_defaults();
    EXPECT_TRUE(KeyFileExists());
}

// ---- reception ------------------------------------------------------------------------------------------

struct reception_case_t {
    const char* what;
    // The kind picks the list to open, and the target is the id of the row chosen in it.
    int32_t kind, target;
    std::vector<uint32_t> keys;  // pressed in one frame (pad kind: buttons)
    // Expected key code by target id, 0 for unbound. Ids from 50 on are directions.
    std::map<int32_t, uint8_t> keys_after;
    // Expected stored button by target id, one more than the button's index.
    std::map<int32_t, uint8_t> pads_after;
    // Whether the input is accepted: then the file is written and the reception closes, otherwise
    // it stays open under a notice.
    bool bound;
};

TEST_F(CampOptions, AReceivedKeyOrButtonIsBoundAndTakenFromItsConflictGroup) {
    // Targets 3 and 6 share Space by default, and 4 holds left Shift. Giving Space to 4 empties 3,
    // which is in its conflict group, while 6 keeps the key. On the pad, button 2 is stored as 3:
    // target 5 may share it with 3 and 6, but target 4 takes it from 3.
    const reception_case_t cases[] = {
        {"space to 4 takes it from 3, not 6",
         kKindKeyboard,
         4,
         {0x39},
         {{4, 0x39}, {3, 0}, {6, 0x39}},
         {},
         true},
        {"right shift is stored as left shift", kKindKeyboard, 4, {0x36}, {{4, 0x2A}}, {}, true},
        {"enter to a direction takes it from 2", kKindKeyboard, 54, {0x1C}, {{54, 0x1C}, {2, 0}}, {}, true},
        {"the lower code of one frame wins", kKindKeyboard, 4, {0x1E, 0x10}, {{4, 0x10}}, {}, true},
        {"right shift takes left shift from its holders",
         kKindKeyboard,
         1,
         {0x36},
         {{1, 0x2A}, {4, 0}},
         {},
         true},
        {"a reserved key is refused", kKindKeyboard, 4, {0x3F}, {{4, 0x2A}}, {}, false},
        {"a button for 5 is taken from nobody", kKindPad, 5, {2}, {}, {{5, 3}, {3, 3}, {6, 3}}, true},
        {"a button for 4 is taken from 3", kKindPad, 4, {2}, {}, {{4, 3}, {3, 0}, {6, 3}}, true},
    };
    battle_testing::FakeKeys input;
    for (const reception_case_t& c : cases) {
        SCOPED_TRACE(c.what);
        // Bindings and file start afresh for each case, so one case can't supply a result that the
        // next one expects.
        data::KEYCFG::assign_key_config(data::KEYCFG::make_default_key_config());
        std::filesystem::remove(KeyFile());
        auto list = OpenTargets(c.kind);
        ASSERT_TRUE(list);
        Choose(*list, c.target);
        auto node = Node<kc_reception_node_t>();
        ASSERT_TRUE(node && node->window);
        // Opening the menus may have made sounds; cleared here, the last entry is the reception's
        // answer.
        sounds.clear();
        // With the previous state empty, whatever is set below counts as newly pressed in this
        // frame.
        input.s.previous_keys.fill(0);
        input.s.keys.fill(0);
        input.s.previous_pad = {};
        input.s.pad = {};
        // 0x80 is the bit that marks a key or button as down. All inputs of a case go into the
        // same frame, which is how 0x1E and 0x10 compete.
        for (uint32_t k : c.keys) {
            if (c.kind == kKindKeyboard)
                input.s.keys[k] = 0x80;
            else
                input.s.pad.joy.buttons[k] = 0x80;
        }
        inputter::state_t state;
        state.input_allowed = 1;
        node->on_input(state);
        for (const auto& [id, key] : c.keys_after) {
            // Directions are read straight from their two arrays, because key_of() does not cover
            // them: 50 to 53 index the first and 54 onward the second, so 54 is directions2[0].
            if (id >= 50)
                EXPECT_EQ(id < 54 ? Keys().directions1[id - 50] : Keys().directions2[id - 54], key) << id;
            else
                EXPECT_EQ(Keys().key_of(id).second, key) << id;
        }
        for (const auto& [id, pad] : c.pads_after) EXPECT_EQ(Keys().binding_of(id)->pad, pad) << id;
        EXPECT_EQ(KeyFileExists(), c.bound);
        EXPECT_EQ(Node<kc_reception_node_t>() == nullptr, c.bound);
        EXPECT_EQ(sounds.back(), c.bound ? "se001" : "se003");
        if (!c.bound) {
            auto notice = Node<Interface::notice_msgbox_t>();
            ASSERT_TRUE(notice && notice->menu);
            // The refused key 0x3F has the name "F5" in group 5, and the notice puts it into text
            // 352.
            EXPECT_EQ(Rows(*notice->menu)[0].first, "F5 cannot be used");
        }
        camp_process().release();
    }
}

TEST_F(CampOptions, TheClearRowEmptiesABoundTargetAndEscapeChangesNothing) {
    battle_testing::FakeKeys input;
    auto list = OpenTargets(kKindKeyboard);
    Choose(*list, 3);
    auto node = Node<kc_reception_node_t>();
    ASSERT_TRUE(node);
    // 0x01 is Escape: the reception closes and Space stays on target 3.
    input.s.keys[0x01] = 0x80;
    inputter::state_t state;
    state.input_allowed = 1;
    node->on_input(state);
    EXPECT_EQ(Node<kc_reception_node_t>(), nullptr);
    EXPECT_EQ(Keys().key_of(3).second, 0x39);
    // Escape must be up again, or the next reception would find it still held.
    input.s.keys.fill(0);
    Choose(*list, 3);
    node = Node<kc_reception_node_t>();
    // The row's data is 83 while the target has a key. Clearing stores 0 and writes the file at
    // once.
    Choose(*node, 83);
    EXPECT_EQ(Keys().key_of(3).second, 0);
    EXPECT_TRUE(KeyFileExists());
    // Unbound now: the clear row is grey and refused.
    Choose(*list, 3);
    node = Node<kc_reception_node_t>();
    sounds.clear();
    // The sign marks the greyed row: with nothing to clear its data is -83. Deciding it gives the
    // refusal sound and no other.
    Choose(*node, -83);
    EXPECT_EQ(sounds, std::vector<std::string>{"se003"});
}

// While a key is received, the keyboard belongs to the reception: its window's cursor
// follows the mouse only. A pad reception leaves the keyboard to the window.
TEST_F(CampOptions, AKeyboardReceptionsWindowFollowsOnlyTheMouse) {
    for (const int32_t kind : {kKindKeyboard, kKindPad}) {
        SCOPED_TRACE(kind);
        auto list = OpenTargets(kind);
        ASSERT_TRUE(list);
        Choose(*list, 4);
        auto node = Node<kc_reception_node_t>();
        ASSERT_TRUE(node && node->window);
        widget::menu::menu_t& window = *node->window;
        // Offers the window a held Down input, either from the keyboard or from the pointer, and
        // tells whether the cursor changed rows.
        const auto moved_by = [&window](bool from_pointer) {
            const int32_t before = window.grid().GetCursor().row;
            window.filter_held_keys(menu2::kInputDown, false, from_pointer, false);
            inputter::state_t state;
            state.input_allowed = 1;
            window.on_input(state);
            return window.grid().GetCursor().row != before;
        };
        // The keyboard's Down moves the cursor for a pad reception only; input from the pointer
        // moves it for both kinds.
        EXPECT_EQ(moved_by(false), kind == kKindPad);
        EXPECT_TRUE(moved_by(true));
        camp_process().release();
    }
}

// ---- the key record --------------------------------------------------------------------------------------

TEST_F(CampOptions, SingleBindingsOfTheKeyRecord) {
    key_config_t c = data::KEYCFG::make_default_key_config();
    EXPECT_EQ(c.key_of(5), (std::pair<bool, uint8_t>{true, 0x0F}));
    // The first half of the pair tells whether key_of() knows the id; for a direction it does not.
    EXPECT_FALSE(c.key_of(50).first);
    EXPECT_TRUE(c.assign_key(5, 0x9D));  // right Ctrl: both copies store left Ctrl
    EXPECT_EQ(c.fixed[2].key, 0x1D);
    EXPECT_EQ(c.fixed[3].key, 0x1D);
    EXPECT_TRUE(c.assign_key(50, 0x36));  // directions keep the code as pressed
    EXPECT_EQ(c.directions1[0], 0x36);
    // An id that is no target is refused by the return value.
    EXPECT_FALSE(c.assign_key(60, 1));
    // Button -1 clears: the stored value is the index plus one, so -1 becomes 0.
    EXPECT_TRUE(c.assign_button(5, -1));
    EXPECT_EQ(c.fixed[2].pad, 0);
    EXPECT_FALSE(c.assign_button(100, 1));
    EXPECT_FALSE(c.is_key_bound(13));
    // True here does not mean that the id can be assigned: assign_button() has just refused the
    // same 100.
    EXPECT_TRUE(c.is_key_bound(100));
    const key_config_t defaults = data::KEYCFG::make_default_key_config();
    // The resets of the targets menu: the pad buttons of the fixed slots, then every key.
    data::KEYCFG::reset_pad_bindings(c, defaults);
    // The pad reset returns the button to 4 and leaves the key at 0x1D from the assignment above,
    // so the two resets are independent.
    EXPECT_EQ(c.fixed[3].pad, 4);
    EXPECT_EQ(c.fixed[3].key, 0x1D);
    // Runs over the directions too, not just the fixed slots, so the 0x36 given to direction 50
    // also returns to 0xCB.
    data::KEYCFG::for_each_key_byte(c, data::KEYCFG::reset_slot_key{defaults});
    EXPECT_EQ(c.fixed[3].key, 0x0F);
    EXPECT_EQ(c.directions1[0], 0xCB);
}

// ---- companions
// ---------------------------------------------------------------------------------------------

constexpr int32_t kValet = 0x190, kSkill = 0x10000070, kOtherRace = 0x191;

// Adds what the companion reports and panels read: their texts, a configuration and a way to set a
// companion's record. These texts replace the base ones, yet OpenOptions() still works, because
// rows are found by their data.
class CampCompanions : public CampOptions {
protected:
    void SetUp() override {
        CampOptions::SetUp();
        // A mark's entry holds a sign and then its text. Mark 2 has the sign alone, for the case
        // of a mark with nothing to say.
        WriteTexts({{0,
                     {{206, {"Mark"}},
                      {210, {"%s feels stronger"}},
                      {211, {"%s feels empty"}},
                      {212, {"Marks of %s"}},
                      {235, {"%s grew"}},
                      {237, {"Level %d"}},
                      {238, {"Reached %s"}},
                      {239, {"Learned %s"}},
                      {345, {"Spirit"}}}},
                    {1,
                     {{kValet, {"Ruri"}},
                      {kSkill, {"Fire"}},
                      {youkon_mark_id(2, 1), {"m1", "calm"}},
                      {youkon_mark_id(2, 2), {"m2"}},
                      {youkon_mark_id(2, 3), {"m3", "keen"}},
                      {youkon_mark_id(2, 5), {"m5", "bright"}}}}});
        WriteConfig({{170, 5}});
    }
    // Replaces the companion's whole record, with the level at 4. Anything set on the record
    // earlier is lost, so ranks and other levels are set after this call.
    static void Counters(std::array<int32_t, 4> counters) {
        data::valet_record_t record;
        record.id = kValet;
        record.counters = counters;
        record.level.level = 4;
        data::game_data().dvalet.modify()[kValet] = record;
    }
};

TEST_F(CampCompanions, TheReportListsEveryDifferenceInItsOrder) {
    valet_snapshot_t before, after;
    before.level = 4;
    after.level = 5;
    after.skills = {kSkill};
    // The heading comes first, then a blank line, the new level and the learned skill.
    EXPECT_EQ(valet_report_text(kValet, before, after), "Ruri grew\n\nLevel 5\nLearned Fire\n");
    // The third counter (index 2) rises to 2: both marks, the second without a text.
    valet_snapshot_t counters_after;
    counters_after.counters = {0, 0, 2, 0};
    // The counter passes marks 1 and 2 at once; mark 2 has no text, so "calm" is the one line.
    EXPECT_EQ(valet_report_text(kValet, {}, counters_after), "Ruri feels stronger\n\nReached calm\n");
    valet_snapshot_t full;
    full.counters = {0, 3, 0, 0};
    // A counter that falls, here from 3 to 0, gives the text for loss and lists no marks.
    EXPECT_EQ(valet_report_text(kValet, full, {}), "Ruri feels empty\n");
    full.counters = {1, 0, 0, 0};
    valet_snapshot_t first_only;
    first_only.counters = {2, 0, 0, 0};
    EXPECT_EQ(valet_report_text(kValet, full, first_only),
              "Ruri feels stronger\n");  // the first counter has no marks
    EXPECT_EQ(valet_report_text(kValet, full, full), "");
    // A level text that does not take one number shows nothing.
    WriteTexts({{0, {{235, {"%s grew"}}, {237, {"Level %s"}}}}, {1, {{kValet, {"Ruri"}}}}});
    // The heading stays, since the level did rise, but "Level %s" is not used for a number; with
    // no lines left, the blank line goes as well.
    EXPECT_EQ(valet_report_text(kValet, before, {5, 0, {}, {}}), "Ruri grew\n");
}

TEST_F(CampCompanions, AReportWithoutChangesRunsItsFollowUpAtOnceAndOneWithChangesWhenItsBoxCloses) {
    auto options = OpenOptions();
    system_t* camp = running_camp();
    ASSERT_NE(camp, nullptr);
    valet_report_holder_t holder;
    holder.valet = kValet;
    holder.before = take_valet_snapshot(kValet);
    auto panel = std::make_shared<int32_t>(1);
    std::weak_ptr<int32_t> watched = panel;
    holder.panels.push_back(panel);
    // With the local owner gone the holder alone keeps the panel, so the weak pointer shows when
    // the holder lets go.
    panel.reset();
    int32_t followed = 0;
    // The snapshot still matches, so no box is made and the returned weak pointer is empty. The
    // follow-up has already run, and the panels are gone.
    EXPECT_TRUE(report_valet_changes(holder, *camp, [&followed] { ++followed; }).expired());
    EXPECT_EQ(followed, 1);
    EXPECT_TRUE(watched.expired());

    // The record changes after the snapshot was taken: the third counter is now 1, which gives the
    // second report something to show.
    Counters({0, 0, 1, 0});
    holder.panels.push_back(std::make_shared<int32_t>(2));
    watched = std::static_pointer_cast<int32_t>(holder.panels.back());
    auto box = report_valet_changes(holder, *camp, [&followed] { ++followed; }).lock();
    ASSERT_TRUE(box && box->on_close);
    EXPECT_EQ(followed, 1);
    EXPECT_FALSE(watched.expired());  // the panels stay while the box shows
    // Closing runs the follow-up for the second time and frees the panels.
    box->on_close();
    EXPECT_EQ(followed, 2);
    EXPECT_TRUE(watched.expired());
}

TEST_F(CampCompanions, ASnapshotHoldsTheSkillsUsableAtItsLevelAndRank) {
    data_testing::RecordBytes master(128);
    // Skills sit in steps of 12 bytes from offset 8: the id, then two 16-bit bounds. The lower
    // bound is included and the upper is not, so 1 and 5 mean levels 1 to 4.
    master.i32(0, kValet);
    master.i32(8, kSkill).i16(12, 1).i16(14, 5);            // levels 1 to 4
    master.i32(20, kSkill + 1).i16(24, 5).i16(26, 99);      // from level 5
    // A first bound of 0x7FFF marks a skill tied to a rank, with the rank in the second bound. The
    // companion has no rank here, so it appears in neither snapshot.
    master.i32(32, kSkill + 2).i16(36, 0x7FFF).i16(38, 1);  // youriki rank 1
    WriteTable("btMaster", 128, {master});
    Counters({0, 0, 0, 0});
    EXPECT_EQ(take_valet_snapshot(kValet).skills, std::vector<int32_t>{kSkill});
    // At level 5 the first skill's upper bound is reached and the second skill's lower bound is
    // met, so one replaces the other.
    data::game_data().dvalet.modify()[kValet].level.level = 5;
    EXPECT_EQ(take_valet_snapshot(kValet).skills, std::vector<int32_t>{kSkill + 1});
}

TEST_F(CampCompanions, MarkPanelsColourReachedPendingAndOpenMarks) {
    Counters({0, 0, 3, 0});
    const int32_t pending[4] = {0, 0, 2, 0};
    // Reduces a row to its last cell's text and its colour; where that cell is empty, the first
    // cell's text stands in.
    auto colours = [](const std::vector<panel_row_t>& rows) {
        std::vector<std::pair<std::string, uint32_t>> out;
        for (const panel_row_t& row : rows)
            out.emplace_back(row.cells.back().text.empty() ? row.cells[0].text : row.cells.back().text,
                             row.colour);
        return out;
    };
    using list_t = std::vector<std::pair<std::string, uint32_t>>;
    // The counter is 3 and 2 are pending: 1 and 3 are reached, and 5 is exactly what the sum
    // attains, so it shows as a gain.
    EXPECT_EQ(colours(youkon_mark_rows(kValet, 4, pending, 0, 24)),
              (list_t{{"Marks of Spirit", kPanelHeadingColour},
                      {"calm", kPanelReachedColour},
                      {"keen", kPanelReachedColour},
                      {"bright", kPanelGainColour}}));
    EXPECT_EQ(colours(youkon_mark_rows(kValet, 2, pending, 1, 24)),
              (list_t{{"Marks of Spirit", kPanelHeadingColour},
                      {"calm", kPanelReachedColour},
                      {"keen", kPanelReachedColour},
                      {"bright", kPanelGainColour}}));
    // Without pending amounts the same mark 5 takes the loss colour, while the reached marks keep
    // theirs.
    EXPECT_EQ(colours(youkon_mark_rows(kValet, 2, nullptr, -1, 24)),
              (list_t{{"Marks of Spirit", kPanelHeadingColour},
                      {"calm", kPanelReachedColour},
                      {"keen", kPanelReachedColour},
                      {"bright", kPanelLossColour}}));
    EXPECT_TRUE(youkon_mark_rows(kValet + 5, 4, nullptr, 0, 24).empty());  // no record, no panel
}

// The rank panel lists each rank's skills up to the companion's limit: those it has in
// black, those a pending purchase brings in blue, the rest in grey; a rank priced 0
// shows no number.
TEST_F(CampCompanions, RankPanelsColourHadBroughtAndOpenSkills) {
    data_testing::RecordBytes master(128);
    master.i32(0, kValet);
    // 0x7FFF in the first bound makes these rank skills: one of rank 1, two of rank 2 and one of
    // rank 3.
    master.i32(8, kSkill).i16(12, 0x7FFF).i16(14, 1);
    master.i32(20, kSkill + 1).i16(24, 0x7FFF).i16(26, 2);
    master.i32(32, kSkill + 2).i16(36, 0x7FFF).i16(38, 2);
    master.i32(44, kSkill + 3).i16(48, 0x7FFF).i16(50, 3);
    master.i32(56, kSkill + 4).i16(60, 1).i16(62, 99);  // a level skill: not a rank row
    WriteTable("btMaster", 128, {master});
    WriteTexts(
        {{0, {{79, {"Ranks"}}}},
         {1, {{kSkill, {"Fire"}}, {kSkill + 1, {"Ice"}}, {kSkill + 2, {"Wind"}}, {kSkill + 3, {"Star"}}}}});
    // Entries 181, 183 and 185 are the prices of ranks 1, 2 and 3: 10, 20 and 0.
    WriteConfig({{170, 5}, {180, 3}, {181, 10}, {183, 20}, {185, 0}});
    Counters({0, 0, 0, 0});
    // Set after Counters(), which would overwrite the record and the rank with it.
    ASSERT_EQ(data::set_ryriki(kValet, 1), 1);
    auto cells = [](const std::vector<panel_row_t>& rows) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const panel_row_t& row : rows)
            out.emplace_back(row.cells[0].text, row.cells.size() > 1 ? row.cells[1].text : std::string());
        return out;
    };
    using list_t = std::vector<std::pair<std::string, std::string>>;
    // At rank 1 "Fire" is owned and carries no colour tag; the others get the grey tag. Both
    // skills of rank 2 repeat its price, and rank 3, priced 0, has an empty cell.
    EXPECT_EQ(cells(youriki_rank_rows(kValet, 0, 24)), (list_t{{"Ranks", ""},
                                                               {"10", "Fire"},
                                                               {"20", "[a0a0a0]Ice"},
                                                               {"20", "[a0a0a0]Wind"},
                                                               {"", "[a0a0a0]Star"}}));
    // One pending rank lifts 1 to 2: both skills of rank 2 turn blue together, and rank 3 stays
    // grey.
    EXPECT_EQ(cells(youriki_rank_rows(kValet, 1, 24)), (list_t{{"Ranks", ""},
                                                               {"10", "Fire"},
                                                               {"20", "[3f7fff]Ice"},
                                                               {"20", "[3f7fff]Wind"},
                                                               {"", "[a0a0a0]Star"}}));
}

TEST_F(CampCompanions, TheFigureHolderIsSharedWhileItWaitsAndLoadsOnlySpriteFigures) {
    // The two records differ in the letter at offset 4: 'S' is a sprite figure, 'M' is not.
    data_testing::RecordBytes sprite(96), model(96);
    sprite.i32(0, kValet).i32(4, 'S').f32(56, 1.0f);
    model.i32(0, kOtherRace).i32(4, 'M').f32(56, 1.0f);
    WriteTable("btActor", 96, {sprite, model});
    std::vector<int32_t> made;
    // Stands in for the real loader and notes which record it was asked for. It writes to a local
    // vector, so it is removed at the end.
    figure_puppet_maker() = [&made](system_t&, const Interface::actorinf_t& record, float, float, float) {
        made.push_back(record.read_i32(0));
        return std::make_shared<int32_t>(0);
    };
    auto options = OpenOptions();
    system_t* camp = running_camp();
    ASSERT_NE(camp, nullptr);
    // Companion 0 means none and gets no holder.
    EXPECT_EQ(show_figure(*camp, 0), nullptr);
    auto first = show_figure(*camp, kValet);
    inputter::state_t state;
    // Half the wait passes, so the figure is still unloaded when it is asked for again; the second
    // request returns the same holder and lengthens its remaining wait.
    state.step = first->delay / 2;
    first->advance(state);
    const double left = first->delay;
    EXPECT_EQ(show_figure(*camp, kValet), first);  // back before the wait ended: the same holder
    EXPECT_GT(first->delay, left);
    auto other = show_figure(*camp, kOtherRace);
    // A step of 10.0 is meant to outlast both waits, so a figure missing afterwards was refused
    // and not just late.
    state.step = 10.0;
    first->advance(state);
    other->advance(state);
    EXPECT_EQ(made, std::vector<int32_t>{kValet});
    EXPECT_TRUE(first->puppet && !other->puppet);
    first->advance(state);
    EXPECT_EQ(made.size(), 1u);  // loaded once
    figure_puppet_maker() = nullptr;
}

TEST_F(CampCompanions, PassiveLinesCountRepeatsAndSkipWhatSaysNothing) {
    constexpr int32_t kRing = 0x08000020;
    WriteTable("btUnit", 76, {data_testing::ItemRecord({.id = kRing, .kind = 8, .flags = 1})});
    WriteTexts({{0, {{280, {"Sturdy"}}, {287, {"%s up"}}, {300, {"Steady"}}, {291, {"Slow"}}}}});
    // The two records of kind 15 differ in value but give the same line, so they are counted
    // together as "Sturdy" 2. Of the other four just one yields a line, "Steady"; the texts "%s
    // up" and "Slow" must not appear.
    WriteTable(
        "btPassive", 48,
        {data_testing::PassiveRecord({.id = kRing, .kind = 15, .value = 1}),
         data_testing::PassiveRecord({.id = kRing, .kind = 15, .value = 2}),
         data_testing::PassiveRecord({.id = kRing, .kind = 63, .parameter = {0x10000999, 0, 0}, .rate = 1}),
         data_testing::PassiveRecord({.id = kRing, .kind = 13, .value = 0}),
         data_testing::PassiveRecord({.id = kRing, .kind = 79, .value = 0, .rate = -1}),
         data_testing::PassiveRecord({.id = kRing, .kind = 79, .value = 0, .rate = 0})});
    data::item_t ring = data::item_t::make(kRing, 2);
    using lines_t = std::vector<std::pair<std::string, int32_t>>;
    EXPECT_EQ(passive_lines(ring), (lines_t{{"Sturdy", 2}, {"Steady", 1}}));
}

TEST_F(CampCompanions, AStackOfACarriedPassiveItemCountsEveryPiece) {
    constexpr int32_t kCharm = 0x0A000020;
    WriteTable("btUnit", 76,
               {data_testing::ItemRecord(
                   {.id = kCharm, .kind = 10, .flags = data::kUnitIsPassive, .stack_limit = 9})});
    WriteTexts({{0, {{280, {"Sturdy"}}}}});
    WriteTable("btPassive", 48, {data_testing::PassiveRecord({.id = kCharm, .kind = 15, .value = 1})});
    data::item_t charms = data::item_t::make(kCharm, 2);
    // The item has a single passive record, so the 3 in the result comes from the stack and not
    // from the 2 passed to make().
    charms.stack = 3;
    using lines_t = std::vector<std::pair<std::string, int32_t>>;
    EXPECT_EQ(passive_lines(charms), (lines_t{{"Sturdy", 3}}));
}

}  // namespace camp_options_test
}  // namespace quenlow::camp
