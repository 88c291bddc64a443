/*
 * Lets Lua scripts query and change the valet data and open the camp through bare C functions on
 * the Lua stack. The functions here read their arguments first, clear the stack with lua_settop
 * and only then push results, so an argument read after the clear would be lost. The camp is
 * reached through the callback held in camp_script_services. install_plain_globals only stores
 * register_plain_globals in the script host's hook; the globals appear when the host calls that
 * hook with a state.
 */
#include "battle/system/plain_globals.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "battle/system/population_script.h"
#include "data/companions.h"
#include "data/game_data.h"
#include "data/party_ops.h"
#include "engine/script/extra_globals.h"
#include "olib/float_utils.h"

namespace quenlow::battle {

namespace {

// Shops read at most this many ids from a script's table.
constexpr int kShopIdLimit = 999;

// luaL_checknumber also takes a string that converts to a number. On any other value it does not
// return, so callers need no error path.
int32_t optional_int(lua_State* L, int position, int32_t fallback) {
    if (lua_isnoneornil(L, position)) return fallback;
    return float_to_i32(luaL_checknumber(L, position));
}

void push_int(lua_State* L, int32_t value) {
    lua_pushnumber(L, static_cast<lua_Number>(value));
}

int get_zako_level(lua_State* L) {
    lua_settop(L, 0);
    push_int(L, 0);
    push_int(L, 0);
    return 2;
}

int reset_disable_zako(lua_State* L) {
    lua_settop(L, 0);
    return 0;
}

// The ids of a shop: a table's numbers from index 1 up to the first nil, or one
// number.
std::vector<int32_t> shop_ids(lua_State* L, int position) {
    std::vector<int32_t> ids;
    // lua_isnumber accepts a numeric string here, while inside a table only true numbers count.
    // {5, "7", 9} gives 5 and 9: the string is skipped without ending the walk.
    if (lua_type(L, position) != LUA_TTABLE && lua_isnumber(L, position)) {
        ids.push_back(float_to_i32(lua_tonumber(L, position)));
    } else if (lua_istable(L, position)) {
        for (int i = 1; i <= kShopIdLimit; ++i) {
            lua_rawgeti(L, position, i);
            // The type is kept because the pop below removes the value before the nil test.
            const int type = lua_type(L, -1);
            if (type == LUA_TNUMBER) ids.push_back(float_to_i32(lua_tonumber(L, -1)));
            lua_pop(L, 1);
            if (type == LUA_TNIL) break;
        }
    }
    return ids;
}

int open_camp(lua_State* L) {
    const int32_t place = optional_int(L, 1, 0);
    std::vector<int32_t> ids;
    if (place == 2 || place == 6) ids = shop_ids(L, 2);
    bool opened = false;
    if (place >= 1 && place <= 7 && camp_script_services().open_from_script)
        opened = camp_script_services().open_from_script(place, ids);
    lua_settop(L, 0);
    lua_pushboolean(L, opened ? 1 : 0);
    return 1;
}

// A non-zero id works as an existence test: the table holds that id alone, or nothing when no
// record is found. Id 0 or none lists every valet.
int get_valets(lua_State* L) {
    const int32_t id = optional_int(L, 1, 0);
    lua_settop(L, 0);
    lua_newtable(L);
    if (id != 0) {
        if (data::find_valet_record(id) != nullptr) {
            push_int(L, id);
            lua_rawseti(L, -2, 1);
        }
        return 1;
    }
    int key = 0;
    for (const auto& [valet, record] : data::game_data().dvalet.get()) {
        push_int(L, valet);
        lua_rawseti(L, -2, ++key);
    }
    return 1;
}

int get_build_up_cost(lua_State* L) {
    const int32_t id = optional_int(L, 1, 0);
    // By Lua's rules everything but nil and false is true, the number 0 included.
    const bool affordable = lua_toboolean(L, 2) != 0;
    lua_settop(L, 0);
    lua_newtable(L);
    const std::vector<int32_t> costs = data::valet_build_up_costs(id, affordable);
    // Entry 0 (no level raised, no cost) is not handed over.
    for (size_t k = 1; k < costs.size(); ++k) {
        push_int(L, costs[k]);
        lua_rawseti(L, -2, static_cast<int>(k));
    }
    return 1;
}

// lua_tonumber turns a missing or non-numeric argument into 0 instead of raising an error as
// optional_int does.
int add_valet(lua_State* L) {
    const int32_t id = float_to_i32(lua_tonumber(L, 1));
    lua_settop(L, 0);
    const auto [result, created] = data::add_valet_for_script(id);
    push_int(L, result);
    lua_pushboolean(L, created ? 1 : 0);
    return 2;
}

// Both rank checks end here, so scripts always get four numbers; id 0 gives four zeros.
int push_rank_check(lua_State* L, int32_t id, const data::youriki_rank_info_t& info) {
    lua_settop(L, 0);
    const bool none = id == 0;
    push_int(L, none ? 0 : info.code);
    push_int(L, none ? 0 : info.target);
    push_int(L, none ? 0 : info.requirement);
    push_int(L, none ? 0 : info.cost);
    return 4;
}

int try_set_rank(lua_State* L) {
    const int32_t id = optional_int(L, 1, 0);
    const int32_t rank = optional_int(L, 2, 0);
    return push_rank_check(L, id, id != 0 ? data::youriki_rank_info(id, rank) : data::youriki_rank_info_t{});
}

int try_add_rank(lua_State* L) {
    const int32_t id = optional_int(L, 1, 0);
    const int32_t amount = optional_int(L, 2, 1);
    return push_rank_check(L, id,
                           id != 0 ? data::youriki_rank_info_delta(id, amount) : data::youriki_rank_info_t{});
}

// The registrar walks this array by range, so it has no null end pair; one would be registered as
// an entry.
constexpr luaL_Reg kPlainGlobals[] = {
    {"BTL_GetZakoLevel", get_zako_level},
    {"_DAT_Camp", open_camp},
    {"BTL_GetValets", get_valets},
    {"BTL_GetBuildUpCost", get_build_up_cost},
    {"BTL_ResetDisableZako", reset_disable_zako},
    {"BTL_AddInitialStopSp", btl_add_initial_stop_sp},
    {"BTL_AddValet", add_valet},
    {"BTL_TrySetValetYourikiRank", try_set_rank},
    {"BTL_TryAddValetYourikiRank", try_add_rank},
};

}  // namespace

camp_script_services_t& camp_script_services() {
    static camp_script_services_t services;
    return services;
}

void register_plain_globals(lua_State* state) {
    for (const luaL_Reg& f : kPlainGlobals) {
        lua_pushcfunction(state, f.func);
        lua_setfield(state, LUA_GLOBALSINDEX, f.name);
    }
}

// Replaces whatever the hook holds. install_population_services fills it only when empty, so the
// full set wins in either order of installation.
void install_plain_globals() {
    script::register_battle_globals = register_plain_globals;
}

}  // namespace quenlow::battle
