/*
 * Keeps one body slot and one generated Lua function for each name of the interface table, and
 * registers those functions, the class, the constants and the NaN variable into a state. A script
 * call enters the function of its index, which checks the arguments, looks the body up and runs it
 * or answers the empty result. Because that lookup happens at call time, a body handed over later
 * also reaches states already open. Opening a state first hands over the folder lists, then
 * registers in table order, broken at the fixed indexes where the class, constants and variable go
 * in.
 */
#include "battle/system/script_api.h"

#include <tolua++.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "battle/system/data_script.h"
#include "battle/system/guide_script.h"
#include "battle/system/flags_script.h"
#include "battle/system/item_script.h"
#include "battle/system/lifecycle_script.h"
#include "battle/system/party_script.h"
#include "battle/system/population_script.h"
#include "battle/system/presentation_script.h"
#include "battle/system/script_names.h"
#include "battle/system/unit_script.h"
#include "engine/script/script_hooks.h"
#include "olib/float_utils.h"
#include "olib/log.h"

namespace quenlow::battle {

namespace {

// The bodies by table index, null until handed over. They are process-wide: every
// state made afterwards runs the same ones.
std::array<lua_CFunction, kScriptNameCount>& bodies() {
    static std::array<lua_CFunction, kScriptNameCount> table{};
    return table;
}

// Compares text, not pointers, and the first match wins. -1 means the name is not in the table,
// which add_script_functions must test before it uses the index.
int index_of(std::string_view name) {
    for (size_t i = 0; i < kScriptNameCount; ++i)
        if (name == kScriptNames[i].name) return static_cast<int>(i);
    return -1;
}

// The battle folders' lists of bodies; each entry is one folder's list, wired here.
using family_list_t = const luaL_Reg* (*)();
const luaL_Reg* no_functions() {
    // Static because the caller walks the returned pointer after this function has ended; the
    // terminator alone makes it a valid empty list.
    static const luaL_Reg none[] = {{nullptr, nullptr}};
    return none;
}
// Order counts when two lists carry the same name: the later folder's body replaces the earlier
// one's.
constexpr family_list_t kFamilies[] = {
    no_functions,
    battle_lifecycle_script_functions,
    population_script_functions,
    guide_script_functions,
    battle_flags_script_functions,
    battle_unit_script_functions,
    presentation_script_functions,
    data_script_functions,
    party_script_functions,
    item_script_functions,
};

// The argument checks of one name; raises the binding error at the first failure.
void check_arguments(lua_State* state, const script_name_t& entry) {
    // The position follows the letters: for "nbs" the checks run on 1, 2 and 3. The 0 passed to
    // each check means the argument may not be left out. tolua_error raises a Lua error and does
    // not return, so a body never runs after a failed check.
    tolua_Error error;
    int position = 1;
    for (const char* a = entry.arguments; *a != '\0'; ++a, ++position) {
        const bool ok = *a == 'n'   ? tolua_isnumber(state, position, 0, &error)
                        : *a == 'b' ? tolua_isboolean(state, position, 0, &error)
                                    : tolua_isstring(state, position, 0, &error);
        if (!ok) tolua_error(state, entry.message, &error);
    }
    // After the loop the position is one past the last declared argument: 4 for "nbs", 1 for an
    // empty list. Anything there counts as an extra argument, an explicit nil too.
    if (!tolua_isnoobj(state, position, &error)) tolua_error(state, entry.message, &error);
}

// What a name answers while its body is missing: the empty result of its kind.
int empty_result(lua_State* state, char kind) {
    switch (kind) {
        case '-':
            return 0;
        case 'b':
            lua_pushboolean(state, 0);
            return 1;
        case 'n':
            lua_pushnumber(state, 0);
            return 1;
        case 's':
            lua_pushstring(state, "");
            return 1;
        // Covers 'S' and the object kinds 'c', 'B' and 'U': a script gets nil, not an empty
        // object. Only 's' promises a string.
        default:
            lua_pushnil(state);
            return 1;
    }
}

// One binding per name: a plain function without upvalues, as the interface stores
// them in the global table.
template <size_t I>
int binding(lua_State* state) {
    // The template index picks both the table entry and the body slot, so the two arrays must keep
    // the same order.
    const script_name_t& entry = kScriptNames[I];
    check_arguments(state, entry);
    if (lua_CFunction body = bodies()[I]) return body(state);
    return empty_result(state, entry.result);
}

template <size_t... I>
constexpr std::array<lua_CFunction, sizeof...(I)> make_bindings(std::index_sequence<I...>) {
    return {binding<I>...};
}
constexpr auto kBindings = make_bindings(std::make_index_sequence<kScriptNameCount>{});

// Takes the half-open range from..to and stores into whichever module is open on the stack, so it
// has to run between a begin and end of the global module.
void register_functions(lua_State* state, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) tolua_function(state, kScriptNames[i].name, kBindings[i]);
}

// ---- USERICONINF -----------------------------------------------------------------------------

int collect_user_icon_info(lua_State* state) {
    // Pairs with the new in push_user_icon_info; the class registration names it as the collector
    // of owned objects.
    delete static_cast<USERICONINF*>(tolua_tousertype(state, 1, nullptr));
    return 0;
}

// Never returns null, since tolua_error leaves by a Lua error; the accessors dereference the
// result unchecked. The messages carry no '#' prefix, so the null error record is not read.
USERICONINF* user_icon_self(lua_State* state, const char* message) {
    auto* self = static_cast<USERICONINF*>(tolua_tousertype(state, 1, nullptr));
    if (self == nullptr) tolua_error(state, message, nullptr);
    return self;
}

template <int32_t USERICONINF::*Field>
struct user_icon_field {
    static const char* message() {
        if constexpr (Field == &USERICONINF::div_x) return "invalid 'self' in accessing variable 'div_x'";
        if constexpr (Field == &USERICONINF::div_y) return "invalid 'self' in accessing variable 'div_y'";
        return "invalid 'self' in accessing variable 'size'";
    }
    static int get(lua_State* state) {
        USERICONINF* self = user_icon_self(state, message());
        lua_pushnumber(state, self->*Field);
        return 1;
    }
    static int set(lua_State* state) {
        USERICONINF* self = user_icon_self(state, message());
        tolua_Error error;
        if (!tolua_isnumber(state, 2, 0, &error))
            tolua_error(state, "#vinvalid type in variable assignment.", &error);
        // A numeric string passes the check above as well, as Lua counts it as a number.
        self->*Field = float_to_i32(lua_tonumber(state, 2));
        return 0;
    }
};

int get_quiet_nan(lua_State* state) {
    const uint64_t bits = 0x7FF8000000000000ull;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    lua_pushnumber(state, value);
    return 1;
}

struct constant_t {
    const char* name;
    lua_Number value;
};
constexpr constant_t kConstants[] = {
    {"EFFTEST_H", 1},     {"EFFRSL_NONE", 0}, {"EFFRSL_MENU", 1},  {"EFFRSL_EVENT", 2},
    {"EFFRSL_DEBUG", 99}, {"TAG_Map", -1},    {"TAG_Player", -10}, {"TAG_Camera", -20},
};

}  // namespace

// A null list is taken as empty and gives 0. An entry with a known name and a null function still
// counts as taken and sets the name back to its empty result.
int add_script_functions(const luaL_Reg* list) {
    int taken = 0;
    for (const luaL_Reg* f = list; f != nullptr && f->name != nullptr; ++f) {
        const int i = index_of(f->name);
        if (i < 0) {
            WriteLogLine("script: '%s' is no function of the script interface; its body is skipped.",
                         f->name);
            continue;
        }
        bodies()[static_cast<size_t>(i)] = f->func;
        ++taken;
    }
    return taken;
}

// Open states keep their registered names, which answer empty results until bodies are handed over
// again; opening another state brings the folder lists back.
void clear_script_functions() {
    bodies().fill(nullptr);
}

void install_script_api() {
    script_hooks::open_script_api = [](lua_State* state) { OpenScriptApi(state); };
}

int32_t script_int(lua_State* state, int index) {
    return float_to_i32(lua_tonumber(state, index));
}

int push_script_bool(lua_State* state, bool value) {
    lua_pushboolean(state, value ? 1 : 0);
    return 1;
}

int push_script_int(lua_State* state, int32_t value) {
    lua_pushnumber(state, static_cast<lua_Number>(value));
    return 1;
}

uint32_t script_uint(lua_State* state, int index) {
    return float_to_u32(lua_tonumber(state, index));
}

// The pointer leads into the Lua string and holds only while that value stays reachable, as at its
// stack position; copy the text to keep it longer.
const char* script_text(lua_State* state, int index) {
    return lua_tostring(state, index);
}

void push_user_icon_info(lua_State* state, const USERICONINF& info) {
    tolua_pushusertype_and_takeownership(state, new USERICONINF(info), "USERICONINF");
}

void push_bool_box(lua_State* state, int32_t value) {
    // The runtime's own collector frees boxes of types without one.
    auto* box = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
    // The memory comes from malloc because the runtime releases it with free; new would not match.
    // Out of memory, the script gets nil.
    if (box == nullptr) {
        lua_pushnil(state);
        return;
    }
    *box = value;
    tolua_pushusertype_and_takeownership(state, box, "BOOL");
}

}  // namespace quenlow::battle

int OpenScriptApi(lua_State* state) {
    using namespace quenlow::battle;
    // Runs at every opening, so a folder's body replaces one handed over earlier under the same
    // name; names outside the folder lists keep theirs.
    for (family_list_t family : kFamilies) add_script_functions(family());

    const int top = lua_gettop(state);
    tolua_open(state);
    tolua_usertype(state, "const");
    tolua_usertype(state, "USERICONINF");
    tolua_usertype(state, "BOOL");
    // The null name stands for the global table, and the 1 gives it the metatable through which
    // variables with getters work; QuietNaN below depends on it.
    tolua_module(state, nullptr, 1);
    tolua_beginmodule(state, nullptr);

    // The four ranges join without gap or overlap: 0 to 136, 137 to 198, 199 to 205 and 206 to
    // 433. Moving a bound must keep them ascending, or names are lost or registered twice.
    register_functions(state, 0, kScriptClassAfter);
    tolua_cclass(state, "USERICONINF", "USERICONINF", "", collect_user_icon_info);
    tolua_beginmodule(state, "USERICONINF");
    tolua_variable(state, "div_x", user_icon_field<&USERICONINF::div_x>::get,
                   user_icon_field<&USERICONINF::div_x>::set);
    tolua_variable(state, "div_y", user_icon_field<&USERICONINF::div_y>::get,
                   user_icon_field<&USERICONINF::div_y>::set);
    tolua_variable(state, "size", user_icon_field<&USERICONINF::size>::get,
                   user_icon_field<&USERICONINF::size>::set);
    tolua_endmodule(state);
    register_functions(state, kScriptClassAfter, kScriptConstantsAfter);
    for (const constant_t& c : kConstants) tolua_constant(state, c.name, c.value);
    register_functions(state, kScriptConstantsAfter, kScriptBattleFrom);
    tolua_variable(state, "QuietNaN", get_quiet_nan, nullptr);
    register_functions(state, kScriptBattleFrom, kScriptNameCount);

    tolua_endmodule(state);
    lua_settop(state, top);
    return 1;
}
