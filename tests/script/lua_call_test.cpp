// Calls from native code through call_t, stack slots, shared objects held by Lua,
// and the strings kept for Lua.
#include "engine/script/lua_call.h"

#include <gtest/gtest.h>

#include <lua.hpp>
#include <memory>
#include <string>

#include "tests/script/script_fixture.h"
#include "tests/support/lua_userdata.h"

namespace quenlow::script_testing {
namespace lua_call_test {

using lua::call_t;
using lua::full_userdata_t;
using lua::LuaStackSlot;

// Runs each test on a started engine whose stack already holds one string. `base` is the index of
// that string and also the height the stack must return to once the calls of a test are over.
class LuaCallTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // Has to be written before Start(), because the tests use add and fail without loading a
        // script themselves.
        WriteScript("_global",
                    "function add(a, b) return a + b, 'sum' end\n"
                    "function fail() error('failed here') end\n");
        Start();
        L = GetScriptState();
        lua_pushliteral(L, "below");  // the calls must leave this alone
        base = lua_gettop(L);
    }
    lua_State* L = nullptr;
    int base = 0;
};

TEST_F(LuaCallTest, ResultsLiveAsLongAsTheResultObject) {
    {
        // Created before the function is pushed, since what is pushed after it, the function and
        // its arguments, makes up the call.
        call_t call(L);
        lua_getglobal(L, "add");
        lua_pushnumber(L, 2);
        lua_pushnumber(L, 3);
        const auto result = call.call();
        EXPECT_TRUE(result.success);
        ASSERT_EQ(result.count, 2);
        EXPECT_EQ(lua_tonumber(L, result.index(0)), 5);
        EXPECT_STREQ(lua_tostring(L, result.index(1)), "sum");
        // The call is used up and its base reads -1; the results now stay on the stack until
        // `result` goes out of scope.
        EXPECT_EQ(call.base, -1);
    }
    EXPECT_EQ(lua_gettop(L), base);
}

TEST_F(LuaCallTest, AFailedCallGivesTheErrorTextWithTheCallStack) {
    call_t call(L);
    lua_getglobal(L, "fail");
    const auto result = call.call();
    EXPECT_FALSE(result.success);
    // Stops the test when there is no error text, because building a std::string from a null
    // pointer is undefined.
    ASSERT_EQ(result.count, 1);
    const std::string text = lua_tostring(L, result.index(0));
    EXPECT_NE(text.find("failed here"), std::string::npos);
    EXPECT_NE(text.find("-- Lua call stack"), std::string::npos);
}

TEST_F(LuaCallTest, CallIfDefinedSkipsAMissingFunction) {
    {
        call_t call(L);
        lua_getglobal(L, "no_such_function");
        lua_pushnumber(L, 1);
        // With true a missing function counts as a success without results. The function slot and
        // the argument are gone at once, while both objects still exist.
        const auto result = call.call_if_defined(true);
        EXPECT_TRUE(result.success);
        EXPECT_EQ(result.count, 0);
        EXPECT_EQ(lua_gettop(L), base);
    }
    {
        call_t call(L);
        lua_getglobal(L, "no_such_function");
        const auto result = call.call();  // calling nil is an error
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.count, 1);
    }
    {
        call_t call(L);
        lua_getglobal(L, "no_such_function");
        // With false the same missing function is a failure.
        EXPECT_FALSE(call.call_if_defined(false).success);
    }
    EXPECT_EQ(lua_gettop(L), base);
}

TEST_F(LuaCallTest, AnUnusedCallCutsTheStackBack) {
    {
        // call() is not reached here, so it is the destructor that has to drop the function and
        // its argument.
        call_t call(L);
        lua_getglobal(L, "add");
        lua_pushnumber(L, 1);
    }
    EXPECT_EQ(lua_gettop(L), base);
    EXPECT_STREQ(lua_tostring(L, -1), "below");
}

TEST_F(LuaCallTest, StackSlotsAreAbsolute) {
    lua_pushnil(L);
    lua_pushnil(L);
    // The top is base + 2, so -2 means base + 1, and the slot keeps that number when more values
    // are pushed. Pseudo-indices such as LUA_GLOBALSINDEX are negative too but not relative to the
    // top, so they must pass through unchanged.
    const LuaStackSlot slot(L, -2);
    EXPECT_EQ(slot.index, base + 1);
    EXPECT_EQ(LuaStackSlot(L, LUA_GLOBALSINDEX).index, LUA_GLOBALSINDEX);
    EXPECT_EQ(LuaStackSlot(L, 3).index, 3);
    lua_settop(L, base);
}

// A shared object with one Lua method, bump, which raises and returns the object's own `value`. It
// also counts how often its methods are registered, which shows when a new metatable is made.
class counter_object : public full_userdata_t {
public:
    explicit counter_object(int* registrations) : registrations_(registrations) {}
    void register_methods(lua_State* state, const LuaStackSlot& methods, const LuaStackSlot& metatable,
                          int top) override {
        ++*registrations_;
        // On entry the methods table is on top of the stack with the metatable just below it.
        EXPECT_EQ(methods.index, top);
        EXPECT_EQ(metatable.index, top - 1);
        lua_pushcfunction(state, [](lua_State* s) {
            auto* self = static_cast<counter_object*>(testing_support::to_full_userdata(s, 1));
            // A userdata whose object was released gives null, which the script sees as -1.
            lua_pushnumber(s, self != nullptr ? ++self->value : -1);
            return 1;
        });
        // Pops the function, so the stack is left as it was found.
        lua_setfield(state, methods.index, "bump");
    }
    int value = 0;

private:
    // Points at a counter in the test, which must outlive the object.
    int* registrations_;
};

// Adds nothing but a type of its own, so pushing it must register the methods a second time.
class other_object : public counter_object {
public:
    using counter_object::counter_object;
};

TEST_F(LuaCallTest, SharedObjectsGetOneMetatablePerTypeAndAreReleasedByTheCollector) {
    int registrations = 0;
    auto a = std::make_shared<counter_object>(&registrations);
    auto b = std::make_shared<counter_object>(&registrations);
    a->push(L);
    lua_setglobal(L, "a");
    b->push(L);
    lua_setglobal(L, "b");
    EXPECT_EQ(registrations, 1);
    // One share is held by the test and one by Lua.
    EXPECT_EQ(a.use_count(), 2);

    auto other = std::make_shared<other_object>(&registrations);
    other->push(L);
    lua_pop(L, 1);
    EXPECT_EQ(registrations, 2);

    ASSERT_EQ(luaL_dostring(L, "return a:bump() + a:bump() + b:bump()"), 0);
    // a returns 1 and then 2, b returns 1: the method is shared, the values are not.
    EXPECT_EQ(lua_tonumber(L, -1), 1 + 2 + 1);
    lua_pop(L, 1);

    lua_pushnil(L);
    lua_setglobal(L, "a");
    // a is no longer reachable from Lua and loses that share, as does the popped `other`; b is
    // still a global and keeps its own.
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(a.use_count(), 1);
    EXPECT_EQ(b.use_count(), 2);
    EXPECT_EQ(other.use_count(), 1);

    // A script can reach the collector; it leaves other values alone and never
    // releases a share twice.
    ASSERT_EQ(luaL_dostring(L,
                            "local gc = getmetatable(b).__gc\n"
                            "gc(io.stdout) gc({}) gc(b) gc(b)\n"
                            "io.stdout:write('')\n"
                            "return b:bump()"),
              0);
    EXPECT_EQ(lua_tonumber(L, -1), -1);  // released: the method finds no object
    lua_pop(L, 1);
    EXPECT_EQ(b.use_count(), 1);
    EXPECT_EQ(lua_gettop(L), base);
}

TEST_F(LuaCallTest, AnObjectNotOwnedBySharedPointersCannotBePushed) {
    int registrations = 0;
    counter_object loose(&registrations);
    // Pushing needs a shared_ptr that already owns the object, and a local variable has none. The
    // exception must leave nothing behind on the stack.
    EXPECT_THROW(loose.push(L), std::bad_weak_ptr);
    EXPECT_EQ(lua_gettop(L), base);
}

TEST(KeepStringForLua, KeepsTheLast32Strings) {
    EXPECT_STREQ(lua::KeepStringForLua(std::string()), "");
    const char* first = lua::KeepStringForLua(std::string("first"));
    // "first" and 31 fillers make 32 strings, so the next one takes the slot of "first". A
    // returned pointer therefore keeps its text for 31 further calls.
    for (int i = 1; i < 32; ++i) lua::KeepStringForLua("filler " + std::to_string(i));
    EXPECT_STREQ(first, "first");
    lua::KeepStringForLua(std::string("replaces first"));
    EXPECT_STREQ(first, "replaces first");  // the same slot, reused
}

}  // namespace lua_call_test
}  // namespace quenlow::script_testing
