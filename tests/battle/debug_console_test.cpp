// The floor tester's console on a fixture battle, and the debug dump stream with its
// unit and floor-object orders. Typed keys come from a fake shell, the log through
// the debugger output hook; the console key is held in a scripted input state.
#include "battle/screen/debug_console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/act_build/player_turns.h"
#include "battle/screen/debug_dump.h"
#include "battle/screen/main.h"
#include "battle/screen/screen_services.h"
#include "battle/system/active_player.h"
#include "battle/system/battle_lifecycle.h"
#include "battle/system/battle_services.h"
#include "battle/system/battle_system.h"
#include "battle/system/enemy_spawning.h"
#include "battle/unit/create.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "data/companions.h"
#include "data/game_data.h"
#include "data/items.h"
#include "graphics/di_application.h"
#include "graphics/input_state.h"
#include "graphics/shell_services.h"
#include "olib/log.h"
#include "platform/os/debug_output.h"
#include "tests/battle/fake_keys.h"
#include "tests/battle/range_fixture.h"

namespace quenlow::battle_testing {
namespace debug_console_test {

namespace bt = quenlow::battle;

constexpr uint8_t kEscape = 0x01;
constexpr int32_t kTrap = 900, kSweetFruit = 0x06000004;

// Stands in for the window. A test puts a word into typed and can see afterwards whether the
// console consumed it.
class FakeShell : public app::shell_services_i {
public:
    bool IsMainWindowActive() const override { return true; }
    bool IsMainWindow(void*) const override { return true; }
    void PostMainWindowMessage(uint32_t, uintptr_t, intptr_t) override {}
    void SetCursorKind(int32_t) override {}
    void GetClientCursor(float* x, float* y, bool* inside) const override {
        *x = *y = 0.0f;
        *inside = false;
    }
    // Points into typed, so the result must not be used after ClearTypedKeys.
    const char* TypedKeys() const override { return typed.c_str(); }
    void ClearTypedKeys() override { typed.clear(); }
    std::string typed;
};

// A floor row of 168 bytes, the same size that is passed to Table, with only the three fields
// these tests rely on filled in.
std::string Floor(int32_t serial, int32_t level, uint32_t kind) {
    RecordBytes r(168);
    r.i32(0, serial).i32(4, level).u32(12, kind);
    return r;
}

std::string TrapRecord(int32_t id) {
    RecordBytes r(76);
    r.i32(0, id).i32(12, 3).i32(20, 2);
    return r;
}

// The members are public because the check functions in the word table reach them through a
// DebugConsoleTest reference.
class DebugConsoleTest : public RangeTest {
public:
    // Several tests run TearDown and SetUp again in mid-test to get a fresh battle, so this has to
    // reset everything it touches, including the recorded sounds and log.
    void SetUp() override {
        RangeTest::SetUp();
        sounds.clear();
        log.clear();
        emitted = 0;
        save_flag = false;
        WriteUnits({TrapRecord(kTrap), data_testing::ItemRecord({kSweetFruit, 6}),
                    BattleUnitRecord(601, {40, 8, 8, 8})});
        // The gaps matter to the floor jump: 7 is missing, so the next floor is 12, and past 13
        // there is only 1003, beyond the border at 1000.
        Table("btFloor", 168, {Floor(5, 5, 5), Floor(12, 12, 12), Floor(13, 13, 13), Floor(1003, 3, 3)});
        // Comes after the tables are written, so the battle starts with them in place.
        ASSERT_TRUE(bt::btl_initialize(false, true));
        bs = bt::battle_system();
        DrawFloor({"#########", "#1111111#", "#1111111#", "#1111111#", "#########"});
        // A borrowed pointer: the drawn floor stays with the fixture.
        bs->floor = floor_.get();
        player = bt::unit::create_player(*bs, UnitInfo(400), {3, 2}, 4);
        // The player has to be both among the units and the active player, since some words go
        // over the units and others ask for the player directly.
        bs->units.insert_or_assign(player->id, player);
        bs->active_player = player;

        auto& s = bt::screen_services();
        s.now = [] { return 1.0; };
        s.play_sound = [this](const char* name, float) { sounds.push_back(name); };
        // Counts the orders instead of carrying them out, so a test can tell that some were sent.
        s.emit_orders = [this](bt::battle_system_t&, const bt::act::order_list_t& orders) {
            emitted += orders.size();
        };
        bt::battle_services().save_point_flag = [this] { return save_flag; };
        bt::battle_services().set_save_point_flag = [this](bool on) { save_flag = on; };
        // The shell, the log switch and the output hook belong to the whole process. Their old
        // values are kept here and put back in TearDown.
        saved_shell_ = app::shell_services;
        app::shell_services = &shell;
        saved_enabled_ = g_log_enabled.load();
        g_log_enabled = 1;
        saved_hook_ = platform::os::SetDebugOutputHook([this](const char* text) { log.push_back(text); });

        main = bt::make_main(*bs);
        bs->main = main;
        main->ready = true;
        // An untouched result reads -1, which the tests take to mean that no word ended the
        // battle.
        data::modify_result_section() = {};
        data::game_data().inf = {};
        bs->floor_info.kind_word = 7;  // a normal floor, number 7
    }
    // Undoes SetUp, beginning with the process-wide settings. The main object goes before the
    // battle is released.
    void TearDown() override {
        platform::os::SetDebugOutputHook(saved_hook_);
        g_log_enabled = saved_enabled_;
        app::shell_services = saved_shell_;
        main.reset();
        // The floor belongs to the fixture, so the battle lets go of it before it is released.
        bs->floor = nullptr;
        bt::btl_release();
        // These hold functions that capture this fixture, so they must not outlive it.
        bt::screen_services() = {};
        bt::console_services() = {};
        bt::battle_services().save_point_flag = nullptr;
        bt::battle_services().set_save_point_flag = nullptr;
        data::modify_result_section() = {};
        RangeTest::TearDown();
    }

    // One console step with the word typed (and the console key held unless told).
    bool Type(const std::string& word, bool console_key = true) {
        // Each step starts with a newly typed word, a fresh key frame and input allowed. A word
        // that uses up the input clears input_allowed, which the tests read afterwards. The result
        // tells whether the battle has ended.
        shell.typed = word;
        keys.frame(console_key ? std::initializer_list<uint32_t>{bt::kConsoleKey}
                               : std::initializer_list<uint32_t>{});
        frame.input_allowed = 1;
        return main->run_debug_command(frame);
    }
    std::string Log() const {
        // Joins the pieces, so a search also finds text that reached the hook in several calls.
        std::string all;
        for (const auto& piece : log) all += piece;
        return all;
    }
    std::shared_ptr<bt::unit::valet_unit_t> Companion(stratum::cell_t cell) {
        auto valet = bt::unit::create_valet(*bs, UnitInfo(600), cell, 4);
        // A companion must be among the battle's units and also registered as a companion.
        bs->units.insert_or_assign(valet->id, valet);
        bt::register_valet(*bs, valet);
        return valet;
    }

    FakeShell shell;
    FakeKeys keys;
    inputter::state_t frame;
    bt::battle_system_t* bs = nullptr;
    std::shared_ptr<bt::unit::player_unit_t> player;
    std::shared_ptr<bt::main_t> main;
    std::vector<std::string> sounds, log;
    size_t emitted = 0;
    bool save_flag = false;

private:
    app::shell_services_i* saved_shell_ = nullptr;
    int saved_enabled_ = 1;
    std::function<void(const char*)> saved_hook_;
};

TEST_F(DebugConsoleTest, WordsActAsTheTableSays) {
    // The word is looked for at the end of what was typed, and case does not matter: xxlose and
    // OUT work, while login does nothing. A result of -1 means the battle goes on.
    const struct {
        const char* word;
        const char* sound;  // "" for none
        int32_t result;
        bool ends;
        bool input_free;
        const char* logged;
        std::function<bool(DebugConsoleTest&)> check;
    } cases[] = {
        {"xxlose", "se001", 3, true, false, "@LOSE",
         [](DebugConsoleTest&) { return data::get_result_section().value == bt::kExitNext; }},
        {"esc", "se001", 1, true, false, "@ESC", nullptr},
        {"OUT", "se001", 2, true, false, "@OUT", nullptr},
        {"next", "se001", 4, true, false, "@NEXT",
         [](DebugConsoleTest&) { return data::get_result_section().value == bt::kExitNext; }},
        {"win", "se003", -1, false, true, "", nullptr},  // no exit, nobody to defeat
        {"log", "se001", -1, false, true, "@LOG", nullptr},
        {"opm", "se001", -1, false, false, "@opm on ",
         [](DebugConsoleTest& t) {
             return t.bs->general.masks[4] == 0xFFFFFFFFu && t.bs->general.masks[0] == 0xFFFFFFFFu;
         }},
        {"rtrap", "se001", -1, false, false, "@rtrap on ",
         [](DebugConsoleTest& t) { return t.bs->general.masks[4] == 8u; }},
        {"save", "se001", -1, false, true, "@SAVE on ", [](DebugConsoleTest& t) { return t.save_flag; }},
        {"dying", "se001", -1, false, false, "@DYING",
         [](DebugConsoleTest& t) { return t.player->raw_hp() == 1.0; }},
        {"flabby", "se001", -1, false, false, "@FLABBY",
         [](DebugConsoleTest&) { return bt::unit::get_player_mp() == 0; }},
        {"hungry", "se001", -1, false, false, "@HUNGRY",
         [](DebugConsoleTest&) { return bt::unit::get_player_tp() == 0; }},
        {"sweetfruit", "se001", -1, false, false, "@SWEETFRUIT",
         [](DebugConsoleTest& t) { return t.bs->lowers_index.entries.size() == 1; }},
        {"login", "", -1, false, true, "", nullptr},  // "log" only counts at the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        // Every word gets a new battle, so a changed mask or a lowered HP cannot leak into the
        // next case. The framework's own SetUp and TearDown keep the pairs balanced.
        TearDown();
        SetUp();
        const bool ended = Type(c.word);
        EXPECT_EQ(ended, c.ends);
        // The returned value and the state of the main object have to agree.
        EXPECT_EQ(main->ended(), c.ends);
        EXPECT_EQ(data::get_result_section().result, c.result);
        EXPECT_EQ(frame.input_allowed != 0, c.input_free);
        if (*c.sound != '\0') {
            ASSERT_FALSE(sounds.empty());
            EXPECT_EQ(sounds.back(), c.sound);
        } else {
            EXPECT_TRUE(sounds.empty());
        }
        // An empty expected text is found in any log, so those rows check nothing here.
        EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
        if (c.check) {
            EXPECT_TRUE(c.check(*this));
        }
    }
}

TEST_F(DebugConsoleTest, WithoutTheConsoleKeyOnlyTheLevelShortcutsWorkOnceEnabled) {
    EXPECT_FALSE(Type("esc", false));
    EXPECT_EQ(data::get_result_section().result, -1);
    EXPECT_EQ(shell.typed, "esc");  // nothing read it

    const int32_t level = data::get_pc_section().level;
    // The shortcuts are still off, so the level stays as it was.
    Type("uu", false);
    EXPECT_EQ(data::get_pc_section().level, level);
    EXPECT_TRUE(sounds.empty());

    // This word needs the console key. It raises the level once and sets the flag that lets uu and
    // nn work without the key.
    Type("lvu");
    EXPECT_TRUE(bs->general.flag);
    EXPECT_EQ(data::get_pc_section().level, level + 1);
    EXPECT_EQ(player->current_hp(), player->max_hp());
    Type("uu", false);
    EXPECT_EQ(data::get_pc_section().level, level + 2);
    // Goes one level down again: two raises and one drop leave the level one above the start.
    Type("nn", false);
    EXPECT_EQ(data::get_pc_section().level, level + 1);
    EXPECT_EQ(frame.input_allowed, 0);
}

TEST_F(DebugConsoleTest, FloorJumpFindsTheFloorOrTheNextOne) {
    // The jump ends the battle through the normal way to the next floor and leaves the serial of
    // the destination in variable 33.
    EXPECT_TRUE(Type("12f"));
    EXPECT_EQ(data::get_result_section().result, 4);
    EXPECT_EQ(data::get_result_section().value, bt::kExitNext);
    EXPECT_EQ(data::get_ivalue(33), 12);
    EXPECT_NE(Log().find("after \tserial:12"), std::string::npos) << Log();

    TearDown();
    SetUp();
    EXPECT_TRUE(Type("7F"));  // no floor 7: the next one
    EXPECT_EQ(data::get_ivalue(33), 12);

    // A refused jump sounds se003, whereas 0f is not taken as a jump and stays silent. For 20f the
    // only later floor is 1003, which does not count for a serial below 1000.
    const struct {
        const char* word;
        uint32_t kind_word;
        int32_t mode;
        const char* sound;
    } refused[] = {
        {"0f", 7, 0, ""},                 // no jump: the other words are tried
        {"12f", 0x00030007, 0, "se003"},  // a boss floor
        {"12f", 7, 2, "se003"},           // a mode without floor numbers
        {"20f", 7, 0, "se003"},           // nothing after it below serial 1000
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.word);
        TearDown();
        SetUp();
        // Set after SetUp, which puts the floor back to a normal one and clears the mode.
        bs->floor_info.kind_word = r.kind_word;
        data::game_data().inf.dungeon_mode = r.mode;
        EXPECT_FALSE(Type(r.word));
        EXPECT_FALSE(main->ended());
        EXPECT_EQ(data::get_result_section().result, -1);
        EXPECT_EQ(sounds.empty() ? "" : sounds.back(), std::string(r.sound));
    }
}

TEST_F(DebugConsoleTest, WinTakesAnExitOrDefeatsTheFloor) {
    // With an exit on the floor, win takes it, and the result value names the kind of exit.
    auto exit = bt::unit::create_trap(*bs, UnitInfo(kTrap), {5, 2}, bt::kExitExit, 0, INT_MAX);
    bs->lowers_index.add(exit);
    EXPECT_TRUE(Type("win"));
    EXPECT_EQ(data::get_result_section().result, 4);
    EXPECT_EQ(data::get_result_section().value, bt::kExitExit);

    TearDown();
    SetUp();
    // Installed after the restart, because TearDown clears the console services. A single empty
    // order is enough, since the fixture only counts what is sent.
    bt::console_services().massacre_orders = [](bt::battle_system_t&) {
        bt::act::order_list_t orders;
        orders.push_back(nullptr);
        return orders;
    };
    EXPECT_FALSE(Type("win"));
    EXPECT_EQ(emitted, 1u);
    EXPECT_EQ(sounds, std::vector<std::string>{"se001"});
    // Defeating the floor leaves the input free and the battle running.
    EXPECT_EQ(frame.input_allowed, 1);
    EXPECT_NE(Log().find("@WIN massacre"), std::string::npos);
}

// The order builders answer the console's "win" with the floor's defeat.
TEST_F(DebugConsoleTest, WinWithTheRealBuildersDefeatsTheEnemies) {
    bt::act_build::install_player_turns();
    auto enemy = bt::unit::create_enemy(*bs, UnitInfo(500), {6, 3}, 2, bt::unit::kTypeEnemy, 1);
    bs->units.insert_or_assign(enemy->id, enemy);
    // The id is kept and the local reference dropped, so the test itself does not keep the enemy
    // alive.
    const int32_t id = enemy->id;
    enemy.reset();
    EXPECT_FALSE(Type("win"));
    EXPECT_EQ(bs->units.count(id), 0u);
    EXPECT_EQ(sounds, std::vector<std::string>{"se001"});
}

TEST_F(DebugConsoleTest, SaveIsRefusedWhileTheBattleForbidsSaving) {
    bs->state.save_disabled = true;
    Type("save");
    EXPECT_FALSE(save_flag);
    EXPECT_EQ(sounds, std::vector<std::string>{"se003"});
    bs->state.save_disabled = false;
    // Typing it twice switches the flag on and off again. The second sound is se002, which sets
    // this apart from the refusal with se003.
    Type("save");
    Type("save");
    EXPECT_FALSE(save_flag);
    EXPECT_EQ(sounds.back(), "se002");
}

TEST_F(DebugConsoleTest, CompanionsGoToOneHitPointAndBackToFull) {
    auto valet = Companion({4, 2});
    // Brings the companion down to 1 HP first, so that cure has something to restore.
    Type("barely");
    EXPECT_EQ(valet->raw_hp(), 1.0);
    Type("cure");
    EXPECT_EQ(valet->current_hp(), valet->max_hp());
}

TEST_F(DebugConsoleTest, FullRaisesCompanionRecordsAndRefillsTheParty) {
    auto valet = Companion({4, 2});
    data::add_valet_record(valet->valet_id, 1);
    // Only the record exists for this one, without a unit on the floor; full has to raise it all
    // the same.
    data::add_valet_record(601, 1);  // a companion off the floor
    valet->store_hp(5.0);
    Type("full");
    const int32_t cap = std::min(99, data::valet_max_level());
    // Both records start at level 1, so a cap of 1 would let the test pass without any raise.
    ASSERT_GT(cap, 1);
    ASSERT_NE(data::find_valet_record(valet->valet_id), nullptr);
    ASSERT_NE(data::find_valet_record(601), nullptr);
    EXPECT_EQ(data::find_valet_record(valet->valet_id)->level.level, cap);
    EXPECT_EQ(data::find_valet_record(601)->level.level, cap);
    EXPECT_EQ(valet->current_hp(), valet->max_hp());
    EXPECT_NE(Log().find("@FULL"), std::string::npos);
    EXPECT_EQ(sounds, std::vector<std::string>{"se001"});
}

TEST_F(DebugConsoleTest, TheEscapeOptionEndsTheBattleOnEscape) {
    keys.frame({kEscape});
    frame.input_allowed = 1;
    EXPECT_FALSE(main->run_debug_command(frame));  // started without the option

    bs->state.script_flag = true;
    // A frame without keys lies between the two presses, so the second one counts as new.
    keys.frame({});
    EXPECT_FALSE(main->run_debug_command(frame));
    keys.frame({kEscape});
    EXPECT_TRUE(main->run_debug_command(frame));
    // The same result as the word esc, but with se002 as its sound.
    EXPECT_EQ(data::get_result_section().result, 1);
    EXPECT_EQ(sounds, std::vector<std::string>{"se002"});
    EXPECT_TRUE(main->ended());
}

TEST_F(DebugConsoleTest, TheDumpListsUnitsAndObjectsInTheirOrders) {
    auto enemy = bt::unit::create_enemy(*bs, UnitInfo(500), {6, 3}, 2, bt::unit::kTypeEnemy, 1);
    bs->units.insert_or_assign(enemy->id, enemy);
    auto second = Companion({4, 2});
    auto first = Companion({5, 2});
    // The second number orders the companions, so first comes before second although it was
    // created later.
    bt::set_valet_key(*second, {false, 2});
    bt::set_valet_key(*first, {false, 1});
    auto flagged = Companion({4, 3});
    bt::set_valet_key(*flagged, {true, 0});  // flag set: after every unit without it

    // Mixed up on purpose, so the sort has to do the work. The expected order is the player, the
    // companions by key, the enemy, and last the unit with the flag.
    std::vector<bt::unit::unit_t*> units{enemy.get(), flagged.get(), second.get(), player.get(), first.get()};
    std::sort(units.begin(), units.end(), [](auto* a, auto* b) { return bt::dump_unit_less(*a, *b); });
    EXPECT_EQ(units, (std::vector<bt::unit::unit_t*>{player.get(), first.get(), second.get(), enemy.get(),
                                                     flagged.get()}));

    // Two equal items: their object ids decide.
    auto later =
        bt::unit::create_litem(*bs, UnitInfo(kSweetFruit), {2, 2}, data::item_t::make(kSweetFruit, 0));
    auto earlier =
        bt::unit::create_litem(*bs, UnitInfo(kSweetFruit), {3, 3}, data::item_t::make(kSweetFruit, 0));
    // Swapping the ids makes them disagree with the order of creation, and the next line gives the
    // names back their meaning. The comparison can then only succeed by looking at the ids.
    std::swap(later->id, earlier->id);
    if (later->id < earlier->id) std::swap(later, earlier);
    EXPECT_TRUE(bt::dump_lower_less(*earlier, *later));
    EXPECT_FALSE(bt::dump_lower_less(*later, *earlier));
    // The last two arguments are what the dump later shows as hide and remain:3.
    auto trap = bt::unit::create_trap(*bs, UnitInfo(kTrap), {6, 2}, bt::kExitNext, 1, 3);
    bs->lowers_index.add(trap);
    EXPECT_TRUE(bt::dump_lower_less(*trap, *later));  // data id first

    Type("log");
    const std::string text = Log();
    EXPECT_NE(text.find(" next remain:3 hide"), std::string::npos) << text;
    // If the left text were missing, find would return npos, the largest value, and the check
    // would fail.
    EXPECT_LT(text.find("Pos:(3,2)"), text.find("Pos:(5,2)"));  // the player before the companions
    EXPECT_LT(text.find("Pos:(6,3)"), text.find("Pos:(4,3)"));
    for (const char* heading : {"\r\nitem", "\r\nextra", "\r\ntrap", "\r\nstopper"})
        EXPECT_NE(text.find(heading), std::string::npos) << heading;
}

TEST_F(DebugConsoleTest, RouteListsTheCellsFromThePlayerToTheCursor) {
    main->cursor.cell = {5, 3};
    Type("route");
    EXPECT_NE(Log().find("(3,2), (5,3)"), std::string::npos) << Log();
    EXPECT_EQ(sounds, std::vector<std::string>{"se001"});

    // Without an active player there is no start cell, and the word must do nothing, not even play
    // a sound.
    bs->active_player.reset();
    log.clear();
    sounds.clear();
    frame.input_allowed = 1;
    Type("route");
    EXPECT_TRUE(Log().empty());  // nothing at all without a player
    EXPECT_TRUE(sounds.empty());
}

// Needs no battle: only the log switch and the output hook are replaced, and both are put back
// afterwards.
class DebugDumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_enabled_ = g_log_enabled.load();
        g_log_enabled = 1;
        saved_hook_ = platform::os::SetDebugOutputHook([this](const char* text) { blocks.push_back(text); });
    }
    void TearDown() override {
        platform::os::SetDebugOutputHook(saved_hook_);
        g_log_enabled = saved_enabled_;
    }
    std::vector<std::string> blocks;

private:
    int saved_enabled_ = 1;
    std::function<void(const char*)> saved_hook_;
};

TEST_F(DebugDumpTest, TextReachesTheLogInBlocksOfWholeLines) {
    bt::debug_dump_t dump;
    dump << "short" << 1.5;
    dump.end_line();
    // A finished line is held until the block is large enough or flush is called.
    EXPECT_TRUE(blocks.empty());
    dump.flush();
    EXPECT_EQ(blocks, std::vector<std::string>{"short1.5\r\n"});
    dump.flush();
    EXPECT_EQ(blocks.size(), 1u);  // nothing held, nothing written

    blocks.clear();
    const std::string line(100, 'x');
    // 500 lines of 102 characters make 51000. A block may pass 0x4000 only by the line that filled
    // it, so it holds at most 16486 and several are needed.
    for (int i = 0; i < 500; ++i) {
        dump << line;
        dump.end_line();
    }
    dump.flush();
    ASSERT_GE(blocks.size(), 3u);
    size_t total = 0;
    for (const auto& block : blocks) {
        EXPECT_LE(block.size(), 0x4000u + line.size() + 2);
        EXPECT_EQ(block.substr(block.size() - 2), "\r\n");
        total += block.size();
    }
    // Nothing is lost or written twice where one block ends and the next begins.
    EXPECT_EQ(total, 500 * (line.size() + 2));

    // With the log switched off, flush hands nothing to the hook.
    g_log_enabled = 0;
    blocks.clear();
    dump << "quiet";
    dump.flush();
    EXPECT_TRUE(blocks.empty());
}

TEST_F(DebugDumpTest, ListsWrapOnceALineReaches151Characters) {
    bt::debug_dump_t dump;
    // An empty entry adds nothing, not even a space, so the text still starts with the first name.
    dump.write_entry("");
    for (int i = 0; i < 40; ++i) dump.write_entry("name");  // five characters an entry
    dump.flush();
    ASSERT_EQ(blocks.size(), 1u);
    const std::string& text = blocks[0];
    const size_t first_end = text.find("\r\n");
    // Thirty entries make 150 characters, just under the limit; the next one brings the line to
    // 155, and only then does it break.
    EXPECT_EQ(first_end, 155u);  // 31 entries: the first length of 151 or more
    EXPECT_EQ(text.substr(0, 5), " name");
}

}  // namespace
}  // namespace quenlow::battle_testing
