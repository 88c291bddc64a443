/*
 * Lua C functions that read their arguments from stack position 1 upwards, pass them to the game
 * data or the text table and push any answer. Each returns how many results it leaves for the
 * script, 0 for the setters. Variable numbers go through variable_index first, and
 * data_script_functions lists the functions under their script names.
 */
#include "battle/system/data_script.h"

#include <climits>
#include <cstdint>
#include <string>

#include "battle/system/battle_texts.h"
#include "battle/system/script_api.h"
#include "data/game_data.h"
#include "data/item_ops.h"

namespace quenlow::battle {

namespace {

// An unsigned variable number as the game data takes it: one past the signed range
// is refused there like any other number out of its range.
int32_t variable_index(lua_State* L, int position) {
    const uint32_t index = script_uint(L, position);
    // 2147483648 and above become -1, since a plain cast could turn them into some other negative
    // number.
    return index <= static_cast<uint32_t>(INT32_MAX) ? static_cast<int32_t>(index) : -1;
}

int push_text(lua_State* L, const counted_string_t& text) {
    // The explicit length lets a text with an embedded NUL reach the script whole.
    lua_pushlstring(L, text.c_str(), static_cast<size_t>(text.length()));
    return 1;
}

int salvage_imported(lua_State*) {
    return 0;
}
int apply_imported(lua_State* L) {
    return push_script_bool(L, false);
}

int get_signed(lua_State* L) {
    return push_script_int(L, data::get_ivalue(variable_index(L, 1)));
}
int get_unsigned(lua_State* L) {
    // The stored bits are read as unsigned before widening, so a stored -1 arrives as 4294967295.
    lua_pushnumber(L, static_cast<lua_Number>(static_cast<uint32_t>(data::get_ivalue(variable_index(L, 1)))));
    return 1;
}
int set_signed(lua_State* L) {
    data::set_ivalue(variable_index(L, 1), script_int(L, 2));
    return 0;
}
int set_unsigned(lua_State* L) {
    // Keeps the 32 bits as they are: 4294967295 is stored as -1, and get_unsigned gives the script
    // its number back.
    data::set_ivalue(variable_index(L, 1), static_cast<int32_t>(script_uint(L, 2)));
    return 0;
}
int get_real(lua_State* L) {
    lua_pushnumber(L, data::get_fvalue(variable_index(L, 1)));
    return 1;
}
int set_real(lua_State* L) {
    // lua_tonumber gives 0 for an argument that is neither a number nor a numeric string.
    data::set_fvalue(variable_index(L, 1), lua_tonumber(L, 2));
    return 0;
}
int get_string(lua_State* L) {
    return push_text(L, data::get_svalue(variable_index(L, 1)));
}
int set_string(lua_State* L) {
    size_t length = 0;
    // A number is accepted and converted to its text; nil, a table or a missing argument gives
    // null and stores the empty text.
    const char* text = lua_tolstring(L, 2, &length);
    const counted_string_t value =
        text != nullptr ? counted_string_t::from_std_string(std::string(text, length)) : counted_string_t{};
    data::set_svalue(variable_index(L, 1), value);
    return 0;
}

int is_maze_like(lua_State* L) {
    return push_script_bool(L, data::game_data().inf.maze_rank > 0);
}
int maze_rank(lua_State* L) {
    return push_script_int(L, data::game_data().inf.maze_rank);
}

int to_name(lua_State* L) {
    return push_text(L, get_bt_text(1, script_int(L, 1)));
}
int equip_name(lua_State* L) {
    const int32_t unit = script_int(L, 1);
    const int32_t kind = script_int(L, 2);
    // A missing flag reads as false, while the number 0 counts as true in Lua.
    const bool short_form = lua_toboolean(L, 3) != 0;
    const bool detailed = lua_toboolean(L, 4) != 0;
    // The script passes the unit first, the game data takes the kind first.
    return push_text(L, data::equipped_item_name(kind, unit, short_form, detailed));
}

}  // namespace

const luaL_Reg* data_script_functions() {
    // Static, because the caller receives a pointer to the array.
    static const luaL_Reg functions[] = {
        {"BTL_SalvageImported", salvage_imported},
        {"BTL_ApplyImported", apply_imported},
        {"DAT_GetSigned", get_signed},
        {"DAT_GetUnsigned", get_unsigned},
        {"DAT_SetSigned", set_signed},
        {"DAT_SetUnsigned", set_unsigned},
        {"DAT_GetReal", get_real},
        {"DAT_SetReal", set_real},
        {"DAT_GetString", get_string},
        {"DAT_SetString", set_string},
        {"DAT_IsMazeLike", is_maze_like},
        {"DAT_GetMazeRank", maze_rank},
        {"DAT_ToName", to_name},
        {"_DAT_GetEquipName", equip_name},
        {nullptr, nullptr},
    };
    return functions;
}

}  // namespace quenlow::battle
