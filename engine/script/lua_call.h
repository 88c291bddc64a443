// Calling Lua from native code, and handing shared native objects to Lua.
//
// LuaStackSlot is an absolute stack position. call_t makes one
// protected call with the host's message handler: construct it at the current
// stack top, push the function and its arguments, then call. The results live on
// the stack as long as the LuaCallResult that describes them; destroying it cuts
// the stack back. A call_t destroyed without a call cuts the stack back too.
//
//     quenlow::lua::call_t call(L);
//     lua_getglobal(L, "win_event");
//     lua_pushnumber(L, 3);
//     auto result = call.call();
//     if (result.success && result.count > 0) ... lua_tonumber(L, result.index(0)) ...
//
// full_userdata_t is the base of native objects that Lua holds by a shared pointer:
// push puts the object on the stack as a full userdata whose metatable (one per
// dynamic type and state) carries the methods its class registers and a collector
// that drops Lua's share. Main thread only, except KeepStringForLua.
#pragma once

#include <memory>
#include <string>

struct lua_State;

namespace quenlow::lua {

class LuaStackSlot {
public:
    // Indices -9999 to -1 are made absolute; others are kept.
    LuaStackSlot(lua_State* state, int index);

    lua_State* state;
    int index;
};

class LuaCallResult {
public:
    LuaCallResult(lua_State* state, int base, int count, bool success)
        : state(state), base(base), count(count), success(success) {}
    LuaCallResult(LuaCallResult&& other) noexcept;
    LuaCallResult& operator=(LuaCallResult&&) = delete;
    LuaCallResult(const LuaCallResult&) = delete;
    LuaCallResult& operator=(const LuaCallResult&) = delete;
    // Sets the stack top back to the base.
    ~LuaCallResult();

    // The stack index of result i (from 0).
    int index(int i) const { return base + 1 + i; }

    lua_State* state;
    int base;
    int count;  // on failure: 1, the error text
    bool success;

private:
    bool owns_ = true;
};

class call_t {
public:
    // The base is the current stack top.
    explicit call_t(lua_State* state);
    call_t(const call_t&) = delete;
    call_t& operator=(const call_t&) = delete;
    // Cuts the stack back to the base unless the call was made.
    virtual ~call_t();

    // With `flag` set, a nil in the function's slot is no call: success, no results.
    virtual LuaCallResult call_if_defined(bool flag);
    // Calls the function above the base with every value above it as arguments.
    virtual LuaCallResult call();

    lua_State* state;
    int base;  // -1 once the call has been made
};

class full_userdata_t : public std::enable_shared_from_this<full_userdata_t> {
public:
    full_userdata_t() = default;
    full_userdata_t(const full_userdata_t&) = delete;
    full_userdata_t& operator=(const full_userdata_t&) = delete;

    // Fills the method table when the type's metatable is made (once per state).
    virtual void register_methods(lua_State* state, const LuaStackSlot& methods,
                                  const LuaStackSlot& metatable, int top) = 0;
    virtual ~full_userdata_t();

    // Pushes the object as a full userdata holding a shared pointer to it. The object
    // must be owned by a shared pointer (std::bad_weak_ptr otherwise).
    void push(lua_State* state);
};

// Keeps a string alive for Lua: the returned text stays valid until 32 more strings
// have been kept. The empty string gives a constant "". Any thread.
const char* KeepStringForLua(std::string&& text);

}  // namespace quenlow::lua
