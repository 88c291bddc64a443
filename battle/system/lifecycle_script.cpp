/*
 * Adapts Lua calls to the battle lifecycle, the loaded floor and the floor records. A body reads
 * its arguments off the Lua stack, calls a btl_ function, the battle system or a record lookup,
 * and returns how many results it pushed. The bodies keep no state of their own; they look at the
 * process-wide battle object and the floor records at the moment of the call. Those that go
 * through battle_system() test it for null first, so a script may ask before a battle exists and
 * gets 0 or false. The table at the end binds script names to bodies.
 */
#include "battle/system/lifecycle_script.h"

#include <string>

#include "battle/system/battle_backup.h"
#include "battle/system/battle_lifecycle.h"
#include "battle/system/battle_system.h"
#include "battle/system/floor_setup.h"
#include "battle/system/script_api.h"
#include "data/drop_tables.h"
#include "data/record_tables.h"
#include "olib/float_utils.h"

namespace quenlow::battle {

namespace {

// lua_toboolean takes everything but nil and false as true, so the number 0 counts as true; an
// absent argument reads as false.
bool lifecycle_bool_arg(lua_State* L, int index) {
    return lua_toboolean(L, index) != 0;
}
// The length goes along with the bytes, so a zero byte inside the text does not cut it short. Lua
// makes its own copy, which lets callers pass a temporary string.
int push_text(lua_State* L, const std::string& text) {
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

// ---- lifecycle ----
int initialize(lua_State* L) {
    // The second argument is fixed to true here; a script controls the first one alone.
    return push_script_bool(L, btl_initialize(lifecycle_bool_arg(L, 1), true));
}
int initialized(lua_State*) {
    btl_initialized();
    return 0;
}
int run(lua_State* L) {
    return push_script_bool(L, btl_run());
}
int release(lua_State*) {
    btl_release();
    return 0;
}
int set_visible(lua_State* L) {
    btl_set_visible(lifecycle_bool_arg(L, 1));
    return 0;
}
int set_active(lua_State* L) {
    btl_set_active(lifecycle_bool_arg(L, 1), lifecycle_bool_arg(L, 2));
    return 0;
}
int is_active(lua_State* L) {
    return push_script_bool(L, btl_is_active());
}
int is_visible(lua_State* L) {
    // The body pointer is tested before its field is read, so a battle object without a body
    // answers false.
    const auto& body = battle_process_object().body;
    return push_script_bool(L, body && body->visible != 0);
}

// ---- floors ----
int init_floor(lua_State* L) {
    return push_script_int(
        L, btl_init_floor(script_int(L, 1), script_int(L, 2), script_int(L, 3), lifecycle_bool_arg(L, 4)));
}
int next_floor(lua_State* L) {
    return push_script_bool(
        L, btl_next_floor(lifecycle_bool_arg(L, 1), lifecycle_bool_arg(L, 2), lifecycle_bool_arg(L, 3)));
}
int load_stratum(lua_State* L) {
    battle_system_t* system = battle_system();
    return push_script_bool(L, system != nullptr && system->load_stratum(lifecycle_bool_arg(L, 1)));
}
int load_raw_stratum(lua_State* L) {
    battle_system_t* system = battle_system();
    if (system == nullptr) return push_script_bool(L, false);
    // The pointer stays valid during the call because the string remains on the Lua stack at
    // position 2.
    const char* name = lua_tostring(L, 2);
    return push_script_bool(
        L, system->load_raw_stratum(0, script_int(L, 1), counted_string_t::from_cstr(name), 2,
                                    lifecycle_bool_arg(L, 3)));
}
int stage_id(lua_State* L) {
    const info::floorinf_t* record = find_floorinf_for(script_int(L, 1));
    return push_script_int(L, record != nullptr ? record->dungeon_id() : 0);
}
int boss_floor(lua_State* L) {
    const info::floorinf_t* record = find_floorinf_for(script_int(L, 1));
    if (record == nullptr) return push_script_int(L, 0);
    const int32_t dungeon = record->dungeon_id();
    // Starts at the record found for the given floor and runs on while the dungeon id stays the
    // same, so it relies on a dungeon's records being adjacent. With kinds 1, 1, 3 from the start
    // on, the third record's floor id is the answer; a kind 3 floor before the start is not seen,
    // and no match gives 0.
    for (const info::floorinf_t* r = record; r != btFloor.end() && r->dungeon_id() == dungeon; ++r)
        if (floor_kind_of(r->kind_word()) == 3) return push_script_int(L, r->floor_id());
    return push_script_int(L, 0);
}
int floor_no(lua_State* L) {
    const int32_t id = script_int(L, 1);
    const info::floorinf_t* record = find_floorinf(id);
    // The low 16 bits of the kind word are the answer: 0x00030005 gives 5. An id without a record
    // comes back unchanged, unlike in floor_level, which answers 0.
    return push_script_int(L, record != nullptr ? static_cast<int32_t>(record->kind_word() & 0xFFFFu) : id);
}
int floor_level(lua_State* L) {
    const info::floorinf_t* record = find_floorinf(script_int(L, 1));
    return push_script_int(L, record != nullptr ? record->second_word() : 0);
}
int floor_name(lua_State* L) {
    return push_text(L, btl_get_floor_name(script_int(L, 1)));
}
int floor_name_ex(lua_State* L) {
    return push_text(L, btl_get_floor_name_ex(script_int(L, 1)));
}
int entry_floor(lua_State* L) {
    return push_script_int(L, btl_find_entry_floor_serial(script_int(L, 1)));
}
int terrain(lua_State* L) {
    const info::floorinf_t* record = find_floorinf(script_int(L, 1));
    if (record == nullptr) return push_script_int(L, 0);
    // Only dungeon ids with a bit set among bits 20 to 23 go through the terrain lookup:
    // 0x01200000 does, 0x01000000 does not. When the lookup finds nothing, the dungeon id is the
    // answer, as for ids that skip it.
    if ((static_cast<uint32_t>(record->dungeon_id()) & 0x00F00000u) != 0) {
        const terrain_t t = btl_get_terrain(*record);
        if (t.found) return push_script_int(L, t.record.read_i32(24));
    }
    return push_script_int(L, record->dungeon_id());
}
// The word behind the three tests below; 0 without a battle system makes them all answer false.
// The low byte holds a single value, 1 for rain or 2 for snow, so those two exclude each other,
// while bit 0x0400 is independent: 0x0402 answers true to both snow_floor and accel_hungry.
uint32_t weather() {
    const battle_system_t* system = battle_system();
    return system != nullptr ? system->floor_weather : 0;
}
int accel_hungry(lua_State* L) {
    return push_script_bool(L, (weather() & 0x0400u) != 0);
}
int snow_floor(lua_State* L) {
    return push_script_bool(L, (weather() & 0xFFu) == 2);
}
int rain_floor(lua_State* L) {
    return push_script_bool(L, (weather() & 0xFFu) == 1);
}
int room_size_x(lua_State* L) {
    const battle_system_t* system = battle_system();
    return push_script_int(L, system != nullptr ? system->floor_info.room_size_x : 0);
}
int room_size_z(lua_State* L) {
    const battle_system_t* system = battle_system();
    return push_script_int(L, system != nullptr ? system->floor_info.room_size_z : 0);
}
int opposite_dir(lua_State* L) {
    return push_script_int(L, btl_get_opposite_dir(script_int(L, 1), script_int(L, 2), script_int(L, 3)));
}

}  // namespace

const luaL_Reg* battle_lifecycle_script_functions() {
    // Static storage keeps the returned pointer valid after the call. New entries go before the
    // null pair, where a reader of the table stops.
    static const luaL_Reg functions[] = {
        {"_BTL_Initialize", initialize},
        {"BTL_Initialized", initialized},
        {"_BTL_Run", run},
        {"_BTL_Release", release},
        {"BTL_SetVisible", set_visible},
        {"_BTL_SetActive", set_active},
        {"BTL_IsActive", is_active},
        {"BTL_IsVisible", is_visible},
        {"_BTL_InitFloor", init_floor},
        {"_BTL_NextFloor", next_floor},
        {"_BTL_LoadStratum", load_stratum},
        {"_BTL_LoadRawStratum", load_raw_stratum},
        {"_BTL_GetStageID", stage_id},
        {"BTL_FindBossFloorSerial", boss_floor},
        {"_BTL_GetFloorNo", floor_no},
        {"_BTL_GetFloorLevel", floor_level},
        {"_BTL_GetFloorName", floor_name},
        {"_BTL_GetFloorNameEx", floor_name_ex},
        {"BTL_FindEntryFloorSerial", entry_floor},
        {"_BTL_GetTerrain", terrain},
        {"BTL_IsAccelHungry", accel_hungry},
        {"BTL_IsSnowFloor", snow_floor},
        {"BTL_IsRainFloor", rain_floor},
        {"BTL_GetRoomSizeX", room_size_x},
        {"BTL_GetRoomSizeZ", room_size_z},
        {"_Btl_GetOppositeDir", opposite_dir},
        {"BTL_RestoreData", btl_restore_data_script},
        {nullptr, nullptr},
    };
    return functions;
}

}  // namespace quenlow::battle
