/*
 * Wraps calls into Lua so that the stack returns to its earlier height, and lets Lua share
 * ownership of C++ objects. A call_t notes the stack top, the caller pushes a function and its
 * arguments, and call passes the duty to restore the stack on to the LuaCallResult. Results must
 * therefore be read while that object lives. Userdata hold a shared pointer that the collector
 * releases.
 */
#include "engine/script/lua_call.h"

#include <array>
#include <lua.hpp>
#include <mutex>
#include <new>
#include <typeinfo>
#include <utility>

#include "engine/script/LuaScript.h"
#include "engine/script/fpu_precision.h"
#include "engine/script/script_sandbox.h"
#include "olib/critical_section.h"
#include "olib/start_globals.h"
#include "platform/os/c_numbers.h"

namespace quenlow::lua {

namespace {

using holder_t = std::shared_ptr<full_userdata_t>;

int collect_userdata(lua_State* state);

// True when the value at `index` is a userdata made by full_userdata_t::push: its
// size is a holder's and its metatable's collector is ours. A script can reach the
// collector through getmetatable and call it on any value; this keeps it from
// treating foreign memory as a holder.
bool is_holder(lua_State* state, int index) {
    // Made absolute because the pushes below would shift a relative index; with five values on the
    // stack, -1 becomes 5. Pseudo-indices such as the registry's stay as they are.
    if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(state) + index + 1;
    if (lua_type(state, index) != LUA_TUSERDATA || lua_objlen(state, index) != sizeof(holder_t)) return false;
    if (!lua_checkstack(state, 2) || lua_getmetatable(state, index) == 0) return false;
    lua_pushliteral(state, "__gc");
    // A raw read, so that no metamethod of a foreign metatable runs.
    lua_rawget(state, -2);
    const bool ours = lua_tocfunction(state, -1) == collect_userdata;
    lua_pop(state, 2);
    return ours;
}

int collect_userdata(lua_State* state) {
    if (lua_gettop(state) > 0 && is_holder(state, 1)) {
        // Reset rather than destroyed: a collector called twice then finds an empty holder.
        static_cast<holder_t*>(lua_touserdata(state, 1))->reset();
    }
    lua_settop(state, 0);
    return 0;
}

}  // namespace

// ---- LuaStackSlot ----------------------------------------------------------------------------

LuaStackSlot::LuaStackSlot(lua_State* s, int i) : state(s), index(i) {
    // Converted once, so the slot still names the same value after later pushes: with a top of 4,
    // -2 becomes 3. Pseudo-indices lie below -9999 and are kept.
    if (index >= -9999 && index <= -1) index = lua_gettop(state) + index + 1;
}

// ---- LuaCallResult ---------------------------------------------------------------------------

LuaCallResult::LuaCallResult(LuaCallResult&& other) noexcept
    : state(other.state), base(other.base), count(other.count), success(other.success), owns_(other.owns_) {
    // Only one object may cut the stack back; otherwise the moved-from result would drop the
    // values still in use.
    other.owns_ = false;
}

LuaCallResult::~LuaCallResult() {
    if (owns_ && state != nullptr && base >= 0) lua_settop(state, base);
}

// ---- call_t ------------------------------------------------------------------------------------

call_t::call_t(lua_State* s) : state(s), base(lua_gettop(s)) {}

call_t::~call_t() {
    // Drops a function and arguments that were pushed but not called; -1 means that call has
    // already handed the stack over.
    if (base != -1) lua_settop(state, base);
}

LuaCallResult call_t::call_if_defined(bool flag) {
    // With the flag set, a nil function counts as success with no results instead of a Lua error.
    if (base != -1 && flag && lua_type(state, base + 1) == LUA_TNIL) {
        lua_settop(state, base);
        const int at = base;
        base = -1;
        return LuaCallResult(state, at, 0, true);
    }
    return call();
}

LuaCallResult call_t::call() {
    if (base == -1) {
        // Already called: there is nothing of this call on the stack.
        LuaCallResult none(state, lua_gettop(state), 0, false);
        return none;
    }
    // With nothing pushed, a nil is called, so lua_pcall reports an error and does not take a
    // value of the caller as the function.
    if (lua_gettop(state) <= base) lua_pushnil(state);
    int handler = 0;
    ScriptEngine* engine = GetScriptEngine();
    if (engine != nullptr && engine->message_handler != nullptr) {
        lua_pushcfunction(state, engine->message_handler);
        lua_insert(state, base + 1);
        handler = base + 1;
    }
    // With base 5, a handler at 6, the function at 7 and arguments at 8 and 9, this gives 9 - 5 -
    // 1 - 1 = 2.
    const int arguments = lua_gettop(state) - base - 1 - (handler != 0 ? 1 : 0);
    int status = 0;
    {
        quenlow::script::scoped_fpu_precision_t precision;
        const platform::os::scoped_c_locale_t c_rules;
        quenlow::script::script_time_scope_t time_limit;
        status = lua_pcall(state, arguments, LUA_MULTRET, handler);
    }
    // Removing the handler moves the results down to start at base + 1. After a failure the one
    // value there is the error.
    if (handler != 0) lua_remove(state, handler);
    const int at = base;
    base = -1;
    return LuaCallResult(state, at, lua_gettop(state) - at, status == 0);
}

// ---- full_userdata_t -------------------------------------------------------------------------

full_userdata_t::~full_userdata_t() = default;

void full_userdata_t::push(lua_State* state) {
    holder_t self = shared_from_this();
    if (!self) {
        lua_pushnil(state);
        return;
    }
    const int top = lua_gettop(state);
    void* block = lua_newuserdata(state, sizeof(holder_t));
    ::new (block) holder_t(std::move(self));
    // The metatable is keyed by the object's dynamic type, so the methods are registered once per
    // class and state; later pushes reuse it.
    if (luaL_newmetatable(state, typeid(*this).name()) != 0) {
        lua_pushvalue(state, -1);
        lua_setfield(state, -2, "__index");
        lua_pushcfunction(state, collect_userdata);
        lua_setfield(state, -2, "__gc");
        lua_getfield(state, -1, "__index");
        // The userdata is at top + 1, the metatable at top + 2 and its __index, the same table, at
        // top + 3.
        register_methods(state, LuaStackSlot(state, top + 3), LuaStackSlot(state, top + 2), top + 3);
        lua_settop(state, top + 2);
    }
    lua_setmetatable(state, -2);
}

// ---- strings kept for Lua ----------------------------------------------------------------------

const char* KeepStringForLua(std::string&& text) {
    if (text.empty()) return "";
    // A returned pointer holds until 32 further non-empty texts have been kept, when its slot is
    // overwritten.
    static std::array<std::string, 32> ring;
    static size_t next = 0;
    quenlow::critical_section_guard_t guard(&luaTextRingLock);
    std::string& slot = ring[next];
    next = (next + 1) % ring.size();
    slot = std::move(text);
    return slot.c_str();
}

}  // namespace quenlow::lua
