// Scripts read and write numbers as "1.5" under a desktop language that writes a
// decimal comma: tonumber, tostring, the coercions and string.format, at every entry
// into Lua the game has.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "engine/script/LuaScript.h"
#include "engine/script/lua_call.h"
#include "tests/script/script_fixture.h"
#include "tests/support/decimal_comma_locale.h"

namespace quenlow::script_testing {
namespace decimal_comma_test {

constexpr const char* kNumbers =
    "loaded = tostring(0.25)\n"
    "function numbers()\n"
    "  return tonumber('1.5'), tostring(1.5), '2.25' + 0, 0.5 .. '', string.format('%g %.2f', 1.5, 0.25),\n"
    "         loaded, 1.75\n"
    "end\n";

class DecimalCommaTest : public ScriptTest {};

TEST_F(DecimalCommaTest, ScriptsConvertNumbersAsInC) {
    testing_support::DecimalCommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << comma.why();
    WriteScript("numbers", kNumbers);
    Start();
    ASSERT_TRUE(LoadScript(PathOf("numbers").c_str())) << log.text();
    std::vector<ScriptValue> r;
    ASSERT_TRUE(CallLuaFunction({"numbers", &r, 7, nullptr})) << log.text();
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[0].kind, ScriptValue::kNumber);
    EXPECT_EQ(r[0].number, 1.5);
    EXPECT_EQ(r[1].text, "1.5");
    EXPECT_EQ(r[2].number, 2.25);
    EXPECT_EQ(r[3].text, "0.5");
    EXPECT_EQ(r[4].text, "1.5 0.25");
    EXPECT_EQ(r[5].text, "0.25") << "a chunk's own code as it loads";
    EXPECT_EQ(r[6].number, 1.75) << "the lexer's reading";

    // The native side's calls into Lua (the battle's script interface) too.
    lua_State* state = GetScriptState();
    const int top = lua_gettop(state);
    {
        lua::call_t call(state);
        lua_getglobal(state, "numbers");
        const lua::LuaCallResult result = call.call();
        ASSERT_TRUE(result.success);
        ASSERT_GE(result.count, 2);
        EXPECT_EQ(lua_tonumber(state, result.index(0)), 1.5);
        EXPECT_STREQ(lua_tostring(state, result.index(1)), "1.5");
    }
    EXPECT_EQ(lua_gettop(state), top);
}

}  // namespace decimal_comma_test
}  // namespace quenlow::script_testing
