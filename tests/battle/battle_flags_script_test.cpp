// The battle's flag, result and fixed-answer script functions, the position and
// floor-content functions of the units, and the battle save point's decisions, with
// and without a battle.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "battle/system/battle_auto_save.h"
#include "battle/system/battle_lifecycle.h"
#include "battle/system/battle_services.h"
#include "battle/system/battle_system.h"
#include "battle/system/script_api.h"
#include "battle/unit/create.h"
#include "battle/unit/unit.h"
#include "data/game_data.h"
#include "data/items.h"
#include "data/run_state.h"
#include "tests/battle/logic_fixture.h"

namespace quenlow {
namespace battle_flags_script_test {

namespace bt = quenlow::battle;

// Runs short Lua chunks against the battle script functions and then checks the battle state, the
// run data and the save requests they leave behind. SetUp gives a test its own Lua state and
// installs service callbacks that answer from, and record into, the fixture's fields. A test
// starts without a battle and calls Start when it needs one, so the same function can be checked
// on both sides of that step. Expectations sit mostly inside Lua asserts, and Run turns a failed
// one into error text, so an empty string means the whole condition held.
class BattleScriptTest : public battle_testing::LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        WriteUnits({data_testing::ItemRecord({0x06000001, 6})});
        state = luaL_newstate();
        luaL_openlibs(state);
        OpenScriptApi(state);
        // The callbacks below capture this, so they must not outlive the test object; TearDown
        // replaces the whole services object for that reason.
        auto& s = bt::battle_services();
        s.save_point_flag = [this] { return save_point; };
        // A null title is recorded as "kept" and its label is ignored. Otherwise both are joined,
        // so title "*" with label "L5" becomes "*|L5".
        s.build_game_save = [this](const char* title, const char* label) {
            builds.push_back(title == nullptr ? "kept" : std::string(title) + "|" + label);
        };
        s.request_save_snapshot = [this] { ++snapshots; };
        s.save_point_label = [this] { return label; };
    }
    void TearDown() override {
        lua_close(state);
        bt::clear_script_functions();
        bt::btl_release();
        // Services, label and mark are shared by the whole program, so a value left here would
        // reach the next test.
        bt::battle_services() = {};
        bt::battle_save_label = nullptr;
        bt::autosave_pending = false;
        LogicTest::TearDown();
    }
    // Uses EXPECT because gtest's ASSERT macros need a function returning void. A failed start
    // therefore still returns, and callers that use the pointer check it for null first.
    bt::battle_system_t* Start() {
        EXPECT_TRUE(bt::btl_initialize(false, true));
        return bt::battle_system();
    }
    // Runs a chunk; "" when it succeeded, else the error text.
    std::string Run(const std::string& chunk) {
        if (luaL_dostring(state, chunk.c_str()) == 0) return "";
        // The text is copied before the pop, since Lua may free the string once it is off the
        // stack. The pop keeps the stack level for further chunks on the same state.
        std::string error = lua_tostring(state, -1);
        lua_pop(state, 1);
        return error;
    }

    lua_State* state = nullptr;
    // Read when the callback runs, not when it is installed, so a test can switch it between two
    // captures.
    bool save_point = false;
    std::string label = "L5";
    std::vector<std::string> builds;
    int snapshots = 0;
};

TEST_F(BattleScriptTest, FlagsChangeOnlyWithABattle) {
    EXPECT_EQ(
        Run("assert(_BTL_ZakoKotodamaCanceller() == false and BTL_DisableSave() == false and "
            "BTL_FinishAsSoonAsPossible() == false and BTL_IsFinishAsSoonAsPossible() == false and "
            "BTL_IsStayEnemy() == false and BTL_GetEnemyCount() == 0 and BTL_IsStopTheWorld() == false)"),
        "");
    bt::battle_system_t* bs = Start();
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(Run("assert(_BTL_BossGrabCanceller() and _BTL_ZakoYoukonCanceller() and BTL_ReserveZako() and "
                  "BTL_ReserveMutant() and BTL_FinishAsSoonAsPossible() and BTL_DisableSave() and "
                  "_BTL_ReserveWinEvent())"),
              "");
    // The two canceller calls set entries 0 and 4 between them; the other four must stay
    // untouched.
    const std::array<bool, 6> expected{true, false, false, false, true, false};
    EXPECT_EQ(bs->state.cancel_flags, expected);
    EXPECT_TRUE(bs->state.reserve_zako);
    EXPECT_EQ(bs->state.reserve_mutant, 1);
    EXPECT_TRUE(bs->state.finish_asap);
    EXPECT_TRUE(bs->state.save_disabled);
    EXPECT_EQ(bs->state.win_event, 2);
    EXPECT_EQ(Run("assert(BTL_IsFinishAsSoonAsPossible())"), "");
}

TEST_F(BattleScriptTest, TheMusicNumberIsKeptInTheRunOnlyDuringABattle) {
    data::get_dungeon_section().modify().music_number = 7;
    EXPECT_EQ(Run("_BTL_StoreMusicNo(12)"), "");
    EXPECT_EQ(data::get_dungeon_section().get().music_number, 7);
    ASSERT_NE(Start(), nullptr);
    data::get_dungeon_section().stored_bytes();  // saved: the next change must mark it
    EXPECT_EQ(Run("_BTL_StoreMusicNo(12)"), "");
    // Storing the bytes first makes this check meaningful: 0 here shows that the script's change
    // marked the section again.
    EXPECT_EQ(data::get_dungeon_section().has_bytes, 0);
    EXPECT_EQ(data::get_dungeon_section().get().music_number, 12);
    // A missing argument must raise a Lua error, not store a default number.
    EXPECT_NE(Run("_BTL_StoreMusicNo()"), "");
}

TEST_F(BattleScriptTest, EnemiesCountByTheirHostileByteAndStayWhileAlive) {
    bt::battle_system_t* bs = Start();
    ASSERT_NE(bs, nullptr);
    auto enemy = bt::unit::create_enemy(*bs, UnitInfo(500), {3, 3}, 2, bt::unit::kTypeEnemy, 1);
    bs->units.insert_or_assign(enemy->id, enemy);
    auto other = bt::unit::create_enemy(*bs, UnitInfo(500), {5, 3}, 2, 0, 1);  // no hostile bit
    bs->units.insert_or_assign(other->id, other);
    EXPECT_EQ(Run("assert(BTL_GetEnemyCount() == 1)"), "");
    // During the first enemy turn the floor counts as occupied even without enemies.
    enemy->set_hp(0.0, false);
    EXPECT_EQ(Run("assert(BTL_IsStayEnemy() == true)"), "");
    bs->turn_number = 2;
    // The count goes by the hostile byte and ignores hit points, so the enemy at 0 is still
    // counted while the stay check already says false.
    EXPECT_EQ(Run("assert(BTL_IsStayEnemy() == false and BTL_GetEnemyCount() == 1)"), "");
    enemy->set_hp(5.0, false);
    EXPECT_EQ(Run("assert(BTL_IsStayEnemy() == true)"), "");
}

TEST_F(BattleScriptTest, LatestResultWithAndWithoutABattle) {
    EXPECT_EQ(Run("assert(BTL_SetLatestResult(0) and BTL_GetLatestResult() == -1)"), "");
    // Flags read back as unsigned 32-bit: -1 has all bits set, which is 4294967295.
    EXPECT_EQ(Run("assert(BTL_SetLatestFlags(-1) and BTL_GetLatestFlags() == 4294967295)"), "");
    EXPECT_EQ(Run("assert(BTL_SetLatestFlags(512) and BTL_IsSacrifice())"), "");
    EXPECT_EQ(Run("assert(BTL_SetLatestValue(7) and BTL_GetLatestValue() == 7)"), "");
    Start();
    // Inside a battle an unrecorded result reads as 0 in every field.
    EXPECT_EQ(Run("assert(BTL_GetLatestResult() == 0 and BTL_GetLatestValue() == 0 and "
                  "BTL_GetLatestFlags() == 0)"),
              "");
    EXPECT_EQ(
        Run("assert(BTL_SetLatestResult(4) and BTL_SetLatestValue(9) and BTL_GetLatestResult() == 4 and "
            "BTL_GetLatestValue() == 9)"),
        "");
    EXPECT_EQ(data::get_result_section().result, 4);
}

TEST_F(BattleScriptTest, FixedAnswersAndTheEmptiedDeliveryBox) {
    // The box gets one item first, so that finding it empty afterwards proves the chunk emptied
    // it.
    data::delivery_list().modify_entries().push_back(data::item_t::make(0x06000001, 0));
    // select('#', ...) counts returned values, so 0 means the function returns nothing at all,
    // which a comparison with nil could not tell apart.
    EXPECT_EQ(Run("assert(BTL_CollectRescue() == false and BTL_CanRescue() == 0 and "
                  "BTL_RequestRescue(1) == false and BTL_GetCurseRate() == 0 and "
                  "RequestGameServer(nil, nil) == '' and RequestGameServer('a', 'b') == '' and "
                  "select('#', BTL_SetMutantRate(3)) == 0)"),
              "");
    EXPECT_TRUE(data::delivery_list().entries().empty());
}

TEST_F(BattleScriptTest, PlayerCellsInScriptCoordinates) {
    EXPECT_EQ(Run("assert(BTL_GetPlayerX() == -2147483648 and BTL_GetPlayerDir() == -1)"), "");
    bt::battle_system_t* bs = Start();
    ASSERT_NE(bs, nullptr);
    auto player = bt::unit::create_player(*bs, UnitInfo(400), {7, 4}, 6);
    bs->units.insert_or_assign(player->id, player);
    bs->active_player = player;
    // Script coordinates are two less than the cell on both axes: 7 becomes 5 and 4 becomes 2. The
    // direction is passed through unchanged.
    EXPECT_EQ(Run("assert(BTL_GetPlayerX() == 5 and BTL_GetPlayerZ() == 2 and BTL_GetPlayerDir() == 6)"), "");
}

TEST_F(BattleScriptTest, DropTableNameByModeAndSubLevel) {
    // The level digit appears in the name for mode 1 but not for mode 3. Level 0 gives the normal
    // table in both modes, and mode 0 gives it even at level 1.
    struct Case {
        int32_t mode, level;
        const char* name;
    } cases[] = {{1, 2, "droppedinf_kaeraz2_t"},
                 {1, 0, "droppedinf_normal_t"},
                 {3, 3, "droppedinf_kodoku_t"},
                 {3, 0, "droppedinf_normal_t"},
                 {0, 1, "droppedinf_normal_t"}};
    for (const Case& c : cases) {
        data::game_data().inf.dungeon_mode = c.mode;
        data::game_data().inf.maze_rank = c.level;
        EXPECT_EQ(Run(std::string("assert(BTL_GetDropInfName() == '") + c.name + "')"), "")
            << c.mode << c.level;
    }
    // The last case leaves level 1 in the program-wide data, so it is reset here.
    data::game_data().inf = {};
}

TEST_F(BattleScriptTest, CarryEnemyTakesTheSelectionOnce) {
    bt::battle_system_t* bs = Start();
    ASSERT_NE(bs, nullptr);
    auto enemy = bt::unit::create_enemy(*bs, UnitInfo(500), {3, 3}, 2, bt::unit::kTypeEnemy, 1);
    bs->units.insert_or_assign(enemy->id, enemy);
    data::game_data().items.modify_entries().push_back(data::item_t::make(0x06000001, 0));
    data::select_item(&data::game_data().items, 0);
    // The call is left open on purpose; the expected answer and the closing bracket are appended
    // at each use.
    const std::string call = "assert(_BTL_CarryEnemy(" + std::to_string(enemy->id) + ") == ";
    EXPECT_EQ(Run(call + "true)"), "");
    EXPECT_EQ(enemy->status().carried.size(), 1u);
    EXPECT_EQ(data::selected_item(), nullptr);
    // A second item needs a selection and an enemy that carries nothing yet.
    data::select_item(&data::game_data().items, 0);
    EXPECT_EQ(Run(call + "false)"), "");
    EXPECT_EQ(Run("assert(_BTL_CarryEnemy(99999) == false)"), "");
}

TEST_F(BattleScriptTest, MarksCollapseIntoOnePendingCapture) {
    // With the first argument false the call just sets the mark, so three calls leave one flag and
    // no build.
    for (int i = 0; i < 3; ++i) bt::battle_auto_save(false, true, true);
    EXPECT_TRUE(bt::autosave_pending);
    EXPECT_TRUE(builds.empty());
    save_point = true;
    bt::battle_auto_save(true, true, false);
    EXPECT_FALSE(bt::autosave_pending);
    EXPECT_EQ(builds, std::vector<std::string>{"kept"});
}

TEST_F(BattleScriptTest, CaptureDecisions) {
    // A title is passed just when battle, save point and named are all true. Without a battle a
    // save point is needed to build at all; in a battle it is not, but the disabled flag blocks
    // the build even at a save point.
    struct Case {
        bool battle, disabled, save_point, named, snapshot;
        const char* built;  // "" nothing
        int snapshots;
    } cases[] = {
        {false, false, false, true, true, "", 0},    {false, false, true, true, true, "kept", 1},
        {true, true, true, true, true, "", 0},       {true, false, false, true, false, "kept", 0},
        {true, false, true, false, true, "kept", 1}, {true, false, true, true, true, "*|L5", 1},
    };
    for (const Case& c : cases) {
        if (c.battle) {
            bt::battle_system_t* bs = Start();
            ASSERT_NE(bs, nullptr);
            bs->state.save_disabled = c.disabled;
        } else {
            // In the first round no battle has been started yet, so releasing must also work with
            // nothing to release.
            bt::btl_release();
        }
        save_point = c.save_point;
        builds.clear();
        snapshots = 0;
        // Set before each capture, so the check below shows that the mark is cleared even in the
        // rows that build nothing.
        bt::autosave_pending = true;
        bt::battle_auto_save(true, c.snapshot, c.named);
        EXPECT_FALSE(bt::autosave_pending);
        EXPECT_EQ(builds.empty() ? "" : builds.front(), std::string(c.built))
            << c.battle << c.disabled << c.save_point << c.named;
        EXPECT_EQ(snapshots, c.snapshots);
    }
    // A named capture without a remembered label passes the empty one.
    Start();
    // Cleared after Start, so a label remembered during the start cannot reach this capture.
    bt::battle_save_label = nullptr;
    save_point = true;
    builds.clear();
    bt::battle_auto_save(true, false, true);
    EXPECT_EQ(builds, std::vector<std::string>{"*|"});
}

TEST_F(BattleScriptTest, InitializedCapturesAndClearsTheMark) {
    bt::battle_system_t* bs = Start();
    ASSERT_NE(bs, nullptr);
    bt::autosave_pending = true;
    // Saving is disabled, so nothing is built, yet the mark must still go.
    EXPECT_EQ(Run("BTL_DisableSave() BTL_Initialized()"), "");
    EXPECT_TRUE(builds.empty());
    EXPECT_FALSE(bt::autosave_pending);
    bs->state.save_disabled = false;
    // The mark is already clear here, so this build shows that the function captures without one.
    // No save point is set either, hence "kept".
    EXPECT_EQ(Run("BTL_Initialized()"), "");
    EXPECT_EQ(builds, std::vector<std::string>{"kept"});
    EXPECT_EQ(snapshots, 1);
}

}  // namespace
}  // namespace quenlow
