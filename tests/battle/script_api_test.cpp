// The script interface's registration: every name a global function, the binding
// checks, the empty results of missing bodies, the hand-over of bodies, the class,
// the constants and QuietNaN.
#include "battle/system/script_api.h"

#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "battle/system/script_names.h"
#include "tests/support/log_capture.h"

namespace quenlow::battle {
namespace script_api_test {

// Runs small Lua chunks against a real state, so most expectations are asserts inside Lua and an
// empty string from run() means the whole chunk held. The fixture gives each test its own state,
// and open() then registers the interface on it. Bodies handed to add_script_functions are kept
// outside that state, so the destructor clears them as well; otherwise they would reach the next
// test.
class ScriptApiTest : public ::testing::Test {
protected:
    ScriptApiTest() : state(luaL_newstate()) { luaL_openlibs(state); }
    ~ScriptApiTest() override {
        lua_close(state);
        clear_script_functions();
    }
    void open() {
        // OpenScriptApi is called directly, not through lua_call, so nothing would tidy up values
        // it left behind; the height must match although it returns 1.
        const int top = lua_gettop(state);
        EXPECT_EQ(OpenScriptApi(state), 1);
        EXPECT_EQ(lua_gettop(state), top);
    }
    // Runs a chunk; "" when it succeeded, else the error text.
    std::string run(const std::string& chunk) {
        if (luaL_dostring(state, chunk.c_str()) == 0) return "";
        // Copied before the pop, because Lua may free the string once it is off the stack.
        std::string error = lua_tostring(state, -1);
        lua_pop(state, 1);
        return error;
    }
    lua_State* state;
};

TEST_F(ScriptApiTest, EveryNameIsAGlobalFunctionWithTheClassAndConstants) {
    open();
    for (const script_name_t& entry : kScriptNames) {
        lua_getglobal(state, entry.name);
        EXPECT_TRUE(lua_iscfunction(state, -1)) << entry.name;
        // Keeps the stack level over the loop, as a new state guarantees only a limited number of
        // free slots.
        lua_pop(state, 1);
    }
    EXPECT_EQ(run("assert(EFFTEST_H == 1 and EFFRSL_NONE == 0 and EFFRSL_MENU == 1 and EFFRSL_EVENT == 2 and "
                  "EFFRSL_DEBUG == 99 and TAG_Map == -1 and TAG_Player == -10 and TAG_Camera == -20)"),
              "");
    // Also fails if the global is missing, since nil equals itself and NaN does not.
    EXPECT_EQ(run("assert(QuietNaN ~= QuietNaN)"), "");
    // rawget skips any metatable, so this looks at the table's own fields only.
    EXPECT_EQ(run("assert(type(USERICONINF) == 'table' and rawget(USERICONINF, 'new') == nil)"), "");
}

TEST_F(ScriptApiTest, AWrongMissingOrExtraArgumentRaisesTheBindingError) {
    open();
    const char* form = "%s\n     argument #%d is '%s'; '%s' expected.\n";
    // One rejected call and the parts of its message. "[no object]" is the expected type when an
    // argument is one too many, as position 2 of DAT_GetSigned(1, 2), and the provided type when
    // one is missing, as position 1 of GetVar(). An explicit nil counts as passed, so
    // BTL_IsActive(nil) reports 'nil'.
    struct case_t {
        const char* chunk;
        const char* function;
        int position;
        const char* provided;
        const char* expected;
    } errors[] = {
        {"DAT_GetSigned(1, 2)", "DAT_GetSigned", 2, "number", "[no object]"},
        {"GetVar()", "GetVar", 1, "[no object]", "string"},
        {"_BTL_Initialize(1)", "_BTL_Initialize", 1, "number", "boolean"},
        {"DAT_GetSigned('x')", "DAT_GetSigned", 1, "string", "number"},
        {"_BTL_LoadRawStratum(1, {}, true)", "_BTL_LoadRawStratum", 2, "table", "string"},
        {"BTL_IsActive(nil)", "BTL_IsActive", 1, "nil", "[no object]"},
        {"_select(1, true, 0, 'a')", "_select", 5, "[no object]", "string"},
    };
    for (const case_t& e : errors) {
        char want[512];
        std::snprintf(want, sizeof want, form,
                      (std::string("error in function '") + e.function + "'.").c_str(), e.position,
                      e.provided, e.expected);
        const std::string got = run(e.chunk);
        // A substring is enough, so text that Lua puts around the message does not matter.
        EXPECT_NE(got.find(want), std::string::npos) << e.chunk << ": " << got;
    }
    // Accepted forms: nil for a boolean or a string, a numeric string for a number, a
    // number for a string.
    EXPECT_EQ(run("assert(_SaveMenu(nil) == false)"), "");
    EXPECT_EQ(run("assert(DAT_GetString('3') == '')"), "");
    EXPECT_EQ(run("DAT_SetString(1, 5) DAT_SetString(1, nil)"), "");
}

// Shared by both bodies below, so a test resets it before counting.
int g_calls = 0;

int PlayerX(lua_State* state) {
    ++g_calls;
    lua_pushnumber(state, 7);
    return 1;
}

int Shortcut(lua_State* state) {
    ++g_calls;
    // The cast makes the whole sum floating point; adding int to unsigned directly would wrap a
    // negative sum.
    lua_pushnumber(state,
                   script_int(state, 1) + static_cast<double>(script_uint(state, 2)) + script_int(state, 3));
    return 1;
}

TEST_F(ScriptApiTest, MissingBodiesAnswerEmptyResultsAndHandedBodiesRunAfterTheChecks) {
    testing_support::LogCapture log;
    const luaL_Reg bodies[] = {{"BTL_GetPlayerX", PlayerX},
                               {"_BTL_SetShortcut", Shortcut},
                               {"NoSuchFunction", PlayerX},
                               {nullptr, nullptr}};
    // Opening hands over the battle folders' bodies; later bodies replace them.
    open();
    // Counts only the names that matched: two of three, with the null entry ending the list.
    EXPECT_EQ(add_script_functions(bodies), 2);
    EXPECT_TRUE(log.contains("'NoSuchFunction' is no function of the script interface"));
    // select('#', ...) counts results, which tells a call returning nothing from one returning
    // nil; a comparison with nil cannot.
    EXPECT_EQ(run("assert(_BTL_AddRewardItem(1, 2, 3, 4, 5) == 0 and BTL_IsActive() == false and "
                  "DAT_GetString(1) == '' and _GetLoginParam('k') == nil and _saved_label() == nil and "
                  "select('#', _BTL_Release()) == 0)"),
              "");
    g_calls = 0;
    EXPECT_EQ(run("assert(BTL_GetPlayerX() == 7)"), "");
    // Numbers are truncated; a negative unsigned one wraps; NaN becomes 0.
    EXPECT_EQ(run("assert(_BTL_SetShortcut(2.9, 1, 0/0) == 2 + 1)"), "");
    EXPECT_NE(run("BTL_GetPlayerX(1)"), "");
    // One run for each accepted call; the call with an extra argument was refused before its body.
    EXPECT_EQ(g_calls, 2);
}

int UserIcon(lua_State* state) {
    push_user_icon_info(state, USERICONINF{16, 8, 32});
    return 1;
}

int LoadIcon(lua_State* state) {
    push_bool_box(state, 1);
    return 1;
}

TEST_F(ScriptApiTest, UserIconFieldsReadAndWriteAsIntegers) {
    const luaL_Reg bodies[] = {
        {"_GetUserIconInfo", UserIcon}, {"_LoadUserIcon", LoadIcon}, {nullptr, nullptr}};
    // Handed over before opening, the reverse of the test above, so these bodies must still answer
    // after OpenScriptApi.
    add_script_functions(bodies);
    open();
    EXPECT_EQ(run("local i = _GetUserIconInfo() assert(i.div_x == 16 and i.div_y == 8 and i.size == 32) "
                  "i.size = 40.7 assert(i.size == 40) "
                  "assert(type(_LoadUserIcon('p', 1, 1, 1)) == 'userdata')"),
              "");
    EXPECT_NE(run("_GetUserIconInfo().div_x = 'x'").find("invalid type in variable assignment."),
              std::string::npos);
    // The objects made by the chunks are unreachable now, so a full collection runs any finalizers
    // they have while the state is still open.
    lua_gc(state, LUA_GCCOLLECT, 0);
}

}  // namespace
}  // namespace quenlow::battle
