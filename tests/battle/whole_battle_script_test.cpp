// A whole battle as the game's scripts run it: one script chooses the floor, makes
// the battle, places the player, an enemy, a stop, a trap, a portal and an item,
// runs it, drives frames until it ends, reads the latest result and releases it.
// Everything below the script is the real battle, its controller and its facade;
// only the input layer, the clock and the HUD's win event are the test's.
#include <gtest/gtest.h>

#include <cstring>
#include <lua.hpp>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "battle/act/emission.h"
#include "battle/act_build/install.h"
#include "battle/actors/cockpit_service.h"
#include "battle/actors/facade.h"
#include "battle/actors/puppet_figure.h"
#include "battle/ai/ai_services.h"
#include "battle/hud/battle_presentation.h"
#include "battle/hud/operation_guide.h"
#include "battle/logic/services.h"
#include "battle/logic/turn_step.h"
#include "battle/screen/main.h"
#include "battle/screen/screen_services.h"
#include "battle/system/battle_backup.h"
#include "battle/system/battle_lifecycle.h"
#include "battle/system/battle_system.h"
#include "battle/system/battle_texts.h"
#include "battle/system/plain_globals.h"
#include "battle/system/script_api.h"
#include "battle/unit/hidden.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "data/game_data.h"
#include "engine/process.h"
#include "engine/script/script_events.h"
#include "graphics/input_direction.h"
#include "olib/float_utils.h"
#include "tests/battle/battle_fixture.h"
#include "tests/battle/battle_service_slots.h"
#include "tests/battle/fake_keys.h"
#include "tests/battle/script_family_fixture.h"

namespace quenlow::battle_testing {
namespace whole_battle_script_test {

namespace bt = quenlow::battle;
using data_testing::RecordBytes;
using stratum::cell_t;

constexpr int32_t kPlayer = 400, kFloor = 0x100, kItem = 0x06000001;
constexpr int32_t kTrap = 0x01000010, kPortal = 0x01000011, kStop = 0x260003F4;
constexpr uint32_t kRight = 0xCD, kYes = 0x15;  // the right arrow, Y
constexpr double kFrame = 1.0 / 30.0;

// A floor object record: kind 3 (a trap), one cell, its sub kind (1 a trap, 2 a portal).
std::string DeviceRecord(int32_t id, int32_t sub_kind) {
    return RecordBytes(76).i32(0, id).i32(12, 3).i32(16, 1).i32(20, sub_kind);
}

// The boss floor of the dungeon kept as kind 3: an open floor of 9 x 6 cells made
// from room record 1, in the field "cave", with one stop in its rooms.
std::string FloorRecord() {
    return RecordBytes(168)
        .i32(0, kFloor)
        .i32(4, 7)
        .i32(8, 0x25000001)
        .u32(12, (1u << 26) | (3u << 16) | 1u)
        .i32(16, 1)
        .text(20, "cave")
        .u8(80, 1)
        .u8(81, 1);
}

std::string OpenRoom() {
    std::vector<int32_t> values = BuiltInRoomValues();
    values[14] = 9;
    values[15] = 6;
    return RoomRecord(1, values);
}

// A drop-table row drawn on every floor at full weight.
std::string AlwaysDrawn(int32_t id) {
    return RecordBytes(32).i32(0, id).i16(16, 1).i16(18, 99).i16(20, 100).i16(22, 100);
}

// The set-up, the run and the release, with what the script reads with and without a
// battle. The script's cells are the floor's less 2. PLACE_ENEMY, KEY and ANSWER come
// from the test; the key goes down for 4 frames in every 24, one step each time, and
// the answer key once in between (the portal asks before the player leaves).
constexpr const char* kScript = R"(
assert(BTL_SetLatestResult(0) and BTL_GetLatestResult() == -1)
assert(not BTL_IsFinishAsSoonAsPossible() and not BTL_FinishAsSoonAsPossible())
assert(not _BTL_ReserveWinEvent() and BTL_GetEnemyCount() == 0 and not BTL_IsStayEnemy())
assert(_BTL_InitFloor(0x100, 0, 0, false) == 0x25000001)
assert(_BTL_Initialize(false))
assert(BTL_GetLatestResult() == 0 and BTL_GetLatestValue() == 0 and BTL_GetLatestFlags() == 0)
assert(_BTL_LoadStratum(false))
assert(BTL_GetRoomSizeX() == 9 and BTL_GetRoomSizeZ() == 6)
assert(_BTL_SetPlayer(1, 1, 2))
assert(BTL_GetPlayerX() == 1 and BTL_GetPlayerZ() == 1 and BTL_GetPlayerDir() == 2)
if PLACE_ENEMY then enemy = _BTL_AddAnyUnit(500, 7, 5, 6, 1, 0, 0, 0) end
trap = _BTL_AddAnyUnit(0x01000010, 0, 5, 0, 0, 0, 0, 0)
portal = _BTL_AddAnyUnit(0x01000011, 3, 1, 0, -2147483647, 0, 0, 0)
assert(BTL_AddInitialStop())
assert(_DAT_MakeItem(0x06000001, 1, 0, 0) and _BTL_AddSelectItem(0, 0))
assert(_BTL_ReserveWinEvent() and BTL_FinishAsSoonAsPossible() and BTL_IsFinishAsSoonAsPossible())
BTL_SetVisible(true)
assert(BTL_IsVisible() and not BTL_IsActive() and BTL_IsStayEnemy())
observe()
assert(_BTL_Run() and BTL_IsActive())
frames = 0
while BTL_IsActive() and frames < 600 do
  frame(frames % 24 < 4 and KEY or frames % 24 == 12 and ANSWER or nil)
  frames = frames + 1
end
result, value, flags = BTL_GetLatestResult(), BTL_GetLatestValue(), BTL_GetLatestFlags()
enemies, player_x = BTL_GetEnemyCount(), BTL_GetPlayerX()
-- The ended battle hands the top back to the script that ran it.
assert(top_process() == "Script")
_BTL_Release()
assert(BTL_GetLatestResult() == result and BTL_GetLatestValue() == value)
assert(not BTL_IsFinishAsSoonAsPossible() and BTL_GetEnemyCount() == 0 and not BTL_IsVisible())
assert(BTL_GetPlayerX() == -2147483648 and not _BTL_Run() and not BTL_IsActive())
)";

// The scenario player as the battle's call queue reaches it: a script event runs the
// script's function of that name at once.
class EventPlayer : public script::scene_player_i {
public:
    void create_script_process() override {}
    void release_process(CProcess*) override {}
    bool call_script(const char* path, const char* label) override {
        if (on_call) on_call(std::string(path) + "|" + label);
        return false;
    }
    void clear_auto_mode() override {}
    void toggle_skip_mode() override {}

    std::function<void(const std::string& call)> on_call;
};

class WholeBattleScriptTest : public ScriptFamilyTest {
protected:
    void SetUp() override {
        ScriptFamilyTest::SetUp();
        // Tables first: the battle's objects point into them.
        WriteUnits({DeviceRecord(kTrap, 1), DeviceRecord(kPortal, 2), DeviceRecord(kStop, 1),
                    data_testing::ItemRecord({kItem, 6})});
        Table("btFloor", 168, {FloorRecord()});
        Table("btRoom", 68, {OpenRoom()});
        Table("btField", 40, {RecordBytes(40).text(0, "CAVE\\CAVE")});
        Table("btDropped", 32, {AlwaysDrawn(kStop)});
        data::modify_exist_section() = {kPlayer};
        data::set_ivalue(0, kPlayer);
        // The battle's seed words: the same floor contents in every run.
        for (int32_t i = 0; i < 4; ++i) data::set_ivalue(8 + i, 11 * (i + 1));

        Interface::install_battle_presentation();
        bt::install_screen_services();
        bt::screen_services().now = [this] { return now; };
        // The HUD's win event: behind the facade's first container, a wait, then the
        // script event through the battle's call queue, then what the controller asked.
        bt::screen_services().schedule_win_event = [](double wait, std::function<void()> after) {
            Interface::facade_t* f = Interface::current_facade();
            ASSERT_NE(f, nullptr);
            f->get_main_container()
                ->after_all()
                ->push(f->wait_time(wait))
                ->push(f->push_order(counted_string_t::from_cstr("win_event"), {}, std::move(after)));
        };
        player.on_call = [this](const std::string& call) {
            events.push_back(call);
            EXPECT_EQ(Run("win_event()"), "");
        };
        script::scene_player = &player;
        input_info::input_inf_t::make = [this] {
            return std::make_unique<input_info::input_direction_t>([this] { return now; });
        };

        lua_pushlightuserdata(state, this);
        lua_pushcclosure(state, &WholeBattleScriptTest::Frame, 1);
        lua_setglobal(state, "frame");
        lua_pushlightuserdata(state, this);
        lua_pushcclosure(state, &WholeBattleScriptTest::Observe, 1);
        lua_setglobal(state, "observe");
        lua_pushcfunction(state, [](lua_State* L) {
            lua_pushstring(L, TopProcessName().c_str());
            return 1;
        });
        lua_setglobal(state, "top_process");
        ASSERT_EQ(Run("function win_event() BTL_SetLatestResult(2) end"), "");
    }
    void TearDown() override {
        ScriptFamilyTest::TearDown();
        script::scene_player = nullptr;
        input_info::input_inf_t::make = nullptr;
        bt::screen_services() = {};
        bt::unit::hidden_services() = {};
        bt::logic::ai_services() = {};
        bt::logic::turn_services().pick_up_at_cell = nullptr;
        Interface::cockpit_maker() = nullptr;
    }

    static WholeBattleScriptTest& Self(lua_State* L) {
        return *static_cast<WholeBattleScriptTest*>(lua_touserdata(L, lua_upvalueindex(1)));
    }
    // One frame of the game: the held key, the clock, the process stack's update and draw.
    static int Frame(lua_State* L) {
        WholeBattleScriptTest& t = Self(L);
        if (lua_isnumber(L, 1))
            t.keys.frame({bt::script_uint(L, 1)});
        else
            t.keys.frame({});
        ++t.keys.change_counter;  // every poll counts as a change, as the input layer's does
        t.now += kFrame;
        UpdateProcessStack(kFrame, TopProcessName());
        DrawTopProcess(true);
        return 0;
    }
    // Where the battle's objects stand, by id.
    static int Observe(lua_State* L) {
        WholeBattleScriptTest& t = Self(L);
        bt::battle_system_t* bs = bt::battle_system();
        if (bs == nullptr) return 0;
        for (const auto& [id, unit] : bs->units) t.cells[id] = unit->area().begin;
        for (const auto& entry : bs->lowers_index.entries) {
            t.cells[entry.object->id] = entry.object->cell();
            t.races[entry.object->id] = entry.object->race_id();
        }
        return 0;
    }
    double Global(const char* name) {
        lua_getglobal(state, name);
        const double value = lua_tonumber(state, -1);
        lua_pop(state, 1);
        return value;
    }
    int32_t Id(const char* name) { return float_to_i32(Global(name)); }

    CProcess scene{"Script"};
    FakeKeys keys;
    double now = 1.0;
    std::map<int32_t, cell_t> cells;
    std::map<int32_t, int32_t> races;
    EventPlayer player;
    std::vector<std::string> events;  // the script events run, as "path|label"
};

struct Ending {
    const char* what;
    bool enemy;
    bool walk;       // the right arrow key, two steps to the portal
    int32_t result;  // the latest result the script reads
    double value;
    int32_t player_x;  // script cell
    size_t win_events;
};

TEST_F(WholeBattleScriptTest, AScriptSetsUpRunsAndReleasesABattle) {
    const Ending endings[] = {
        // The portal's code becomes the value of result 4 (through an exit).
        {"the player steps onto the portal", true, true, 4, -2147483647.0, 3, 0},
        // No hostile unit: the reserved win event runs after 2 s and sets the result.
        {"the floor is clear", false, false, 2, 0.0, 1, 1},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.what);
        cells.clear();
        races.clear();
        events.clear();
        ASSERT_EQ(Run(std::string("PLACE_ENEMY = ") + (e.enemy ? "true" : "false") +
                      " KEY = " + (e.walk ? std::to_string(kRight) : "nil") +
                      " ANSWER = " + (e.walk ? std::to_string(kYes) : "nil")),
                  "");
        ASSERT_EQ(Run(kScript), "");

        // The room of the open floor begins at floor cell (2, 2), script cell (0, 0).
        struct Placed {
            const char* what;
            int32_t id;
            cell_t cell;
        } placed[] = {{"the trap", Id("trap"), {2, 7}}, {"the portal", Id("portal"), {5, 3}}};
        for (const Placed& p : placed) {
            ASSERT_NE(p.id, 0) << p.what;
            EXPECT_EQ(cells[p.id], p.cell) << p.what;
        }
        if (e.enemy) {
            EXPECT_EQ(cells[Id("enemy")], (cell_t{9, 7}));
        }
        std::vector<int32_t> stops, items;
        for (const auto& [id, race] : races) {
            if (race == kStop) stops.push_back(id);
            if (race == kItem) items.push_back(id);
        }
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(cells[items[0]], (cell_t{2, 2}));
        ASSERT_EQ(stops.size(), 1u);  // somewhere in the room, on a cell of its own
        const cell_t stop = cells[stops[0]];
        EXPECT_TRUE(stop.x >= 2 && stop.x <= 10 && stop.z >= 2 && stop.z <= 7) << stop.x << "," << stop.z;
        for (const auto& [id, cell] : cells) {
            if (id != stops[0]) {
                EXPECT_FALSE(cell == stop) << id;
            }
        }

        EXPECT_LT(Global("frames"), 600);
        EXPECT_EQ(Global("result"), e.result);
        EXPECT_EQ(Global("value"), e.value);
        EXPECT_EQ(Global("flags"), 0);
        EXPECT_EQ(Global("enemies"), e.enemy ? 1 : 0);
        EXPECT_EQ(Global("player_x"), e.player_x);
        EXPECT_EQ(events.size(), e.win_events);
        if (!events.empty()) {
            EXPECT_NE(events[0].find("win_event"), std::string::npos) << events[0];
        }
        EXPECT_EQ(bt::battle_system(), nullptr);
        EXPECT_EQ(FindProcessByName("Battle"), nullptr);
    }
}

// The battle runs while its controller lives, and ends with it.
TEST_F(WholeBattleScriptTest, TheBattleRunsAsLongAsItsController) {
    ASSERT_EQ(Run("assert(_BTL_InitFloor(0x100, 0, 0, false) ~= 0 and _BTL_Initialize(false) and "
                  "_BTL_LoadStratum(false) and _BTL_SetPlayer(1, 1, 2) and _BTL_Run()) BTL_SetVisible(true) "
                  "for i = 1, 300 do frame(nil) end "
                  "assert(BTL_IsActive())"),
              "");
    bt::battle_system_t* bs = bt::battle_system();
    ASSERT_NE(bs, nullptr);
    {
        const auto controller = std::dynamic_pointer_cast<bt::main_t>(bs->main.lock());
        ASSERT_NE(controller, nullptr);
        controller->suicide();
    }
    EXPECT_EQ(Run("frame(nil) assert(not BTL_IsActive())"), "");
}

// The turn step's counters are the ones the scripts read: a battle starts in turn 1,
// and once the turn step has counted a turn the first enemy turn is over.
TEST_F(WholeBattleScriptTest, TheScriptsReadTheTurnStepsCounters) {
    ASSERT_EQ(Run("assert(_BTL_Initialize(false) and BTL_IsStayEnemy())"), "");
    bt::battle_system_t* bs = bt::battle_system();
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(bs->step_count, 1u);
    EXPECT_EQ(bs->turn_number, 1u);
    ++bs->step_count;
    ++bs->turn_number;
    // Past the first enemy turn, no enemy means none stays.
    EXPECT_EQ(Run("assert(not BTL_IsStayEnemy())"), "");
}

// Floors of a fixed size: kind 2 (5 x 5 cells) and kind 5 (9 x 9) load from their
// field at the battle's start and the player walks a turn on them.
TEST_F(WholeBattleScriptTest, FixedFloorsOfKindsTwoAndFiveLoadAndPlayATurn) {
    const struct {
        uint32_t kind;
        int32_t size;
    } floors[] = {{2, 5}, {5, 9}};
    for (const auto& f : floors) {
        SCOPED_TRACE(f.kind);
        std::string record = FloorRecord();
        const uint32_t kind_word = (f.kind << 16) | 1u;
        std::memcpy(record.data() + 12, &kind_word, sizeof kind_word);
        Table("btFloor", 168, {record});
        ASSERT_EQ(Run("SIZE = " + std::to_string(f.size) + " KEY = " + std::to_string(kRight)), "");
        ASSERT_EQ(Run("assert(_BTL_InitFloor(0x100, 0, 0, false) ~= 0 and _BTL_Initialize(false) and "
                      "_BTL_LoadStratum(false)) "
                      "size_x, size_z = BTL_GetRoomSizeX(), BTL_GetRoomSizeZ() "
                      "assert(_BTL_SetPlayer(0, 0, 2)) "
                      "enemy = _BTL_AddAnyUnit(500, SIZE - 1, SIZE - 1, 6, 1, 0, 0, 0) "
                      "assert(_BTL_Run()) BTL_SetVisible(true) "
                      "for i = 0, 299 do frame(i % 24 < 4 and KEY or nil) end "
                      "player_x = BTL_GetPlayerX() "
                      "assert(BTL_IsActive())"),
                  "");
        EXPECT_EQ(Global("size_x"), f.size);
        EXPECT_EQ(Global("size_z"), f.size);
        EXPECT_NE(Id("enemy"), 0);
        EXPECT_GE(Global("player_x"), 1);  // one step right at least
        const bt::battle_system_t* bs = bt::battle_system();
        ASSERT_NE(bs, nullptr);
        EXPECT_GE(bs->turn_number, 2u);
        ASSERT_NE(bs->floor, nullptr);
        EXPECT_EQ(bs->floor->width, f.size + 4);
        EXPECT_EQ(Run("_BTL_Release()"), "");
    }
}

// ---- the battle's service tables ----

// Slots that no part of the battle fills yet, each with the work that will; a slot
// on this list that is filled fails the test, so that the list only shrinks.
// Every slot is filled once a battle starts; a slot named here may stay empty (the
// list can only shrink).
const std::set<std::string> kStillEmpty = {};
// Slots that the shell, the camp and the save install at start-up, above the battle.
const std::set<std::string> kInstalledAboveTheBattle = {
    "battle_services.build_game_save",       "battle_services.request_save_snapshot",
    "battle_services.save_point_label",      "battle_services.save_point_flag",
    "battle_services.set_save_point_flag",   "battle_services.camp_open",
    "battle_services.notify_active_player",  "screen_services.open_camp",
    "screen_services.take_tracked_press",    "console_services.history_text",
    "camp_script_services.open_from_script",
};

TEST_F(WholeBattleScriptTest, EverySlotOfTheBattlesServiceTablesIsFilledOnceABattleStarts) {
    const service_tables_keeper_t keeper;
    // What the game's start-up installs of the battle, in its order (the facade and
    // the screen's services are the fixture's).
    bt::install_battle_texts();
    bt::act::install_act_emitters();
    bt::act_build::install_act_build();
    Interface::install_operation_guide();
    Interface::install_puppet_figures();
    bt::install_battle_backup();
    bt::install_plain_globals();
    ASSERT_EQ(Run("assert(_BTL_InitFloor(0x100, 0, 0, false) ~= 0 and _BTL_Initialize(false) and "
                  "_BTL_LoadStratum(false) and _BTL_SetPlayer(1, 1, 2) and _BTL_Run()) BTL_SetVisible(true) "
                  "frame(nil)"),
              "");
    std::vector<std::string> empty, filled_on_list;
    for (const service_slot_t& slot : battle_service_slots()) {
        if (kInstalledAboveTheBattle.contains(slot.name)) continue;
        if (kStillEmpty.contains(slot.name)) {
            if (slot.filled) filled_on_list.push_back(slot.name);
        } else if (!slot.filled) {
            empty.push_back(slot.name);
        }
    }
    std::string listed;
    for (const std::string& name : empty) listed += "\n" + name;
    EXPECT_TRUE(empty.empty()) << "empty:" << listed;
    EXPECT_TRUE(filled_on_list.empty())
        << "filled now, off the list: " << ::testing::PrintToString(filled_on_list);
    EXPECT_EQ(Run("_BTL_Release()"), "");
}

}  // namespace whole_battle_script_test
}  // namespace quenlow::battle_testing
