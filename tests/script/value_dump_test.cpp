// The text of values and call stacks in the host's error reports.
#include <gtest/gtest.h>

#include <cctype>
#include <lua.hpp>
#include <memory>
#include <string>

#include "engine/script/script_trace.h"

namespace quenlow::script {
namespace value_dump_test {

// Lets unique_ptr close the state, and with it every Lua object, even when a test stops at a
// failed ASSERT.
struct state_closer {
    void operator()(lua_State* state) const { lua_close(state); }
};

class ValueDumpTest : public ::testing::Test {
protected:
    // The expressions under test call library functions such as print, io and coroutine, so the
    // bare state is not enough.
    ValueDumpTest() : state_(luaL_newstate()) { luaL_openlibs(state_.get()); }

    // The dump of the value a Lua expression gives.
    std::string Dump(const std::string& expression, bool expand = true, bool nested = true) {
        lua_State* L = state_.get();
        const int top = lua_gettop(L);
        // On failure the error message lies on top instead of a result. The test is marked as
        // failed, but the dump goes on with that message.
        EXPECT_EQ(luaL_dostring(L, ("return " + expression).c_str()), 0) << lua_tostring(L, -1);
        std::string out;
        DumpLuaValue(L, -1, expand, nested, out);
        // Drops the result or the error message, so that repeated dumps in one test leave the
        // stack as they found it.
        lua_settop(L, top);
        return out;
    }

    std::unique_ptr<lua_State, state_closer> state_;
};

// The text with every pointer ("0x" and hexadecimal digits) written as "P".
std::string Masked(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // At least one hexadecimal digit must follow, so a plain "0x" in a text is copied as it
        // is.
        if (text.compare(i, 2, "0x") == 0 && i + 2 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += 'P';
            // Moves to the first digit. The loop below stops on the last one, and the ++i of the
            // for statement steps past it: "fun(0x1f)" becomes "fun(P)".
            i += 2;
            while (i + 1 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]))) ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

TEST_F(ValueDumpTest, ValuesPrintByType) {
    struct dump_case {
        const char* expression;
        const char* text;  // pointers masked
    };
    // Two details are easy to break: quotes inside a string are not escaped, and list elements are
    // separated by "," but keyed ones are preceded by ", ".
    const dump_case cases[] = {
        {"nil", "nil"},
        {"false", "false"},
        {"1.5", "1.5"},
        {"1/3", "0.333333"},
        {"1e20", "1e+20"},
        {"'s\"t'", "\"s\"t\""},
        {"{}", "{}"},
        {"{1, 'two', true}", "{1,\"two\",true}"},
        {"{x = 1}", "{\"x\"=1}"},
        {"{1, x = {2}}", "{1, \"x\"={2}}"},
        {"print", "fun(P)"},
        {"coroutine.create(function() end)", "co(P)"},
        {"io.stdout", "<P,8,file (P)>"},
    };
    for (const auto& c : cases) EXPECT_EQ(Masked(Dump(c.expression)), c.text) << c.expression;
    // Without expand even the outermost table is only a pointer; without nested just the outermost
    // one is opened.
    EXPECT_EQ(Masked(Dump("{1}", false)), "{P}");
    EXPECT_EQ(Masked(Dump("{{1}}", true, false)), "{{P}}");
    EXPECT_EQ(Masked(Dump("io.stdout", false)), "<P,8>");
    std::string none;
    // The index just above the top holds no value at all, which Lua tells apart from nil.
    DumpLuaValue(state_.get(), lua_gettop(state_.get()) + 1, true, true, none);
    EXPECT_EQ(none, "none");
}

TEST_F(ValueDumpTest, CyclesDepthAndSizeAreBounded) {
    // A table inside itself is printed unexpanded the second time.
    EXPECT_EQ(Masked(Dump("(function() local t = {1} t.self = t return t end)()")), "{1, \"self\"={P}}");
    // Two references to one table side by side are both expanded.
    EXPECT_EQ(Dump("(function() local s = {7} return {s, s} end)()"), "{{7},{7}}");

    // The loop wraps the empty table 50 times, which makes 51 levels. The dump must reach its
    // depth limit before the innermost one, and the table beyond the limit is printed as a
    // pointer.
    const std::string deep = Dump("(function() local t = {} for i = 1, 50 do t = {t} end return t end)()");
    EXPECT_EQ(Masked(deep), std::string(kMaxDumpDepth, '{') + "{P}" + std::string(kMaxDumpDepth, '}'));

    const std::string big =
        Dump("(function() local t = {} for i = 1, 100000 do t[i] = i end return t end)()");
    // The limit is checked with some slack, since the last element, the dots and the closing brace
    // may still follow it.
    EXPECT_LT(big.size(), kMaxDumpBytes + 64);
    EXPECT_EQ(big.substr(big.size() - 4), "...}");
}

TEST_F(ValueDumpTest, UserdataShowsItsTostringResult) {
    // newproxy(true) makes a userdata of length 0 with a metatable of its own, hence the 0 after
    // the pointer.
    EXPECT_EQ(Masked(Dump(
                  "(function() local u = newproxy(true) getmetatable(u).__tostring = function() return 'me' "
                  "end return u end)()")),
              "<P,0,me>");
    // A failing __tostring leaves only the pointer and the length.
    EXPECT_EQ(Masked(Dump(
                  "(function() local u = newproxy(true) getmetatable(u).__tostring = function() error('no') "
                  "end return u end)()")),
              "<P,0>");
}

TEST(ScriptPathText, SlashesBecomeBackslashes) {
    // A slash followed by a backslash gives one separator, not two: "b/\c" becomes "b\c".
    EXPECT_EQ(NormalizeScriptPath("a/b/\\c\\d"), "a\\b\\c\\d");
    // The byte 0x95 leads a two-byte character, so the backslash after it belongs to that
    // character and does not merge with the slash behind it.
    EXPECT_EQ(NormalizeScriptPath("\x95\\/x"), "\x95\\\\x");  // a trail byte '\' stays
    EXPECT_EQ(NormalizeScriptPath(""), "");
}

TEST_F(ValueDumpTest, TheErrorTextListsScriptLevelsWithUpvaluesAndLocals) {
    lua_State* L = state_.get();
    const std::string chunk =
        "local up = 'u'\n"
        "function f(n)\n"
        "  local count = 3\n"
        "  local _private = 1\n"
        "  local use = up\n"
        "  error('boom/here')\n"
        "end\n"
        "function g() f(4) end\n";
    // The leading "@" tells Lua that the chunk name is a file name, so messages show the path
    // instead of a quoted piece of the source.
    ASSERT_EQ(luaL_loadbuffer(L, chunk.data(), chunk.size(), "@/game/chunk.lua"), 0);
    ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0);
    // The handler goes below g on the stack; at the call it is therefore at index -2. It runs
    // before the stack unwinds, while the locals of f can still be read.
    lua_pushcfunction(L, ScriptTraceback);
    lua_getglobal(L, "g");
    ASSERT_NE(lua_pcall(L, 0, 0, -2), 0);
    const std::string text = lua_tostring(L, -1);
    // rfind with position 0 matches only at the start of the text. The slash inside the message
    // itself is converted as well, and the parameter n is listed with the locals.
    EXPECT_EQ(
        text.rfind(
            "\\game\\chunk.lua:6: boom\\here\r\n-- Lua call stack\r\n\\game\\chunk.lua(6): f() up=\"u\" "
            "n=4 count=3 use=\"u\"\r\n",
            0),
        0u)
        << text;
    // Locals whose names begin with an underscore are left out of the report.
    EXPECT_EQ(text.find("_private"), std::string::npos);
    // g was called from native code, so its level has no name; the dump ends the text.
    const std::string tail = "\r\n\\game\\chunk.lua(8):--\r\n";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
}

}  // namespace
}  // namespace quenlow::script
