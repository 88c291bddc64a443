// Calls into Lua by name, label queries, the base functions of every state and
// the sandboxing of the standard libraries.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "engine/script/LuaScript.h"
#include "tests/script/script_fixture.h"

namespace quenlow::script_testing {
namespace calls_test {

// Exercises the host's side of Lua: calling global functions with typed values, loading chunks,
// asking scripts for labels, and the functions every state is given. Load() writes one script,
// starts the engine and runs the chunk, after which CallLuaFunction() reaches its globals by name.
// Outcomes are read back through the returned values, the notes and the log. Failures are expected
// to come back as false with a logged text, with the engine still usable afterwards.
class CallsTest : public ScriptTest {
protected:
    // Loads a chunk of test functions into a started engine.
    void Load(const std::string& text) {
        // The engine has to run before the chunk is loaded. A failed ASSERT here ends this helper
        // alone, and the calling test carries on to its own checks.
        WriteScript("funcs", text);
        Start();
        ASSERT_TRUE(LoadScript(PathOf("funcs").c_str()));
    }
};

TEST_F(CallsTest, ArgumentsAndResultsKeepTheirTypes) {
    // Returns its four arguments in reverse order plus a table, so each type makes the round trip
    // at a new position.
    Load("function swap(a, b, c, d) return d, c, b, a, {} end\n");
    // The length is given for the string because a plain literal would end at its zero byte.
    const std::vector<ScriptValue> arguments{ScriptValue::Boolean(true), ScriptValue::Number(2.5),
                                             ScriptValue::String(std::string("s\0t", 3)), ScriptValue::Nil()};
    std::vector<ScriptValue> results{ScriptValue::Number(-1)};  // results are appended
    ASSERT_TRUE(CallLuaFunction({"swap", &results, 5, &arguments}));
    // One value was there already and five were asked for, so the reversed arguments begin at
    // index 1.
    ASSERT_EQ(results.size(), 6u);
    EXPECT_EQ(results[1].kind, ScriptValue::kNil);
    EXPECT_EQ(results[2].kind, ScriptValue::kString);
    EXPECT_EQ(results[2].text, std::string("s\0t", 3));
    EXPECT_EQ(results[3].kind, ScriptValue::kNumber);
    EXPECT_EQ(results[3].number, 2.5);
    EXPECT_EQ(results[4].kind, ScriptValue::kBoolean);
    EXPECT_TRUE(results[4].boolean);
    EXPECT_EQ(results[5].kind, ScriptValue::kNil);  // a table reads back as nil
}

TEST_F(CallsTest, AGlobalThatIsNoFunctionIsReportedAndLeavesTheStackAsItWas) {
    Load("not_a_function = 3\n");
    lua_State* state = GetScriptState();
    // Puts a value on the stack first, so a call that popped too much would show as well as one
    // that left something behind.
    lua_pushinteger(state, 7);
    const int top = lua_gettop(state);
    for (const char* name : {"not_a_function", "absent"}) {
        log.clear();
        // Null pointers and a count of 0 stand for no results and no arguments.
        EXPECT_FALSE(CallLuaFunction({name, nullptr, 0, nullptr}));
        EXPECT_TRUE(log.contains(std::string("script\\LuaScript : calling function<") + name +
                                 "> : the function not found.\r\n"));
        // Each call starts the count anew: the second name also ends at 1, not at 2.
        EXPECT_EQ(g_script_error_count, 1);
        EXPECT_EQ(lua_gettop(state), top);
    }
}

TEST_F(CallsTest, AStrictGlobalTableCannotEndTheProgram) {
    // Reading an undefined global raises an error under this metatable; the host
    // fetches functions under protection, so it is only a missing function.
    Load("setmetatable(_G, {__index = function(_, k) error('undefined ' .. k) end})\n");
    EXPECT_FALSE(CallLuaFunction({"missing", nullptr, 0, nullptr}));
    EXPECT_TRUE(log.contains("the function not found."));
}

TEST_F(CallsTest, LongErrorMessagesAreCutToTheReportBuffer) {
    // Level 0 keeps Lua from putting a position in front, so the message begins with the x's;
    // 10000 of them are more than the report can hold.
    Load("function fail() error(string.rep('x', 10000), 0) end\n");
    log.clear();
    EXPECT_FALSE(CallLuaFunction({"fail", nullptr, 0, nullptr}));
    const std::string text = log.text();
    const std::string head = "script\\LuaScript : calling function<fail> : SCRIPT RUNTIME ERROR : ";
    // Searching backwards from position 0 can match at the start alone, which makes this a test
    // for a prefix.
    ASSERT_EQ(text.rfind(head, 0), 0u);
    const size_t line_end = text.find("\r\n");
    // "%s : %s" of the status and the message, cut to 4095 characters.
    EXPECT_EQ(line_end, head.size() - std::string("SCRIPT RUNTIME ERROR : ").size() + 4095);
}

TEST_F(CallsTest, SyntaxErrorsInChunksAreReportedAndTheChunkIsNotMarkedLoaded) {
    WriteScript("broken", "function (\n");
    Start();
    // A syntax error is found before anything runs; it is reported under "loading buffer", an
    // error raised by the running chunk under "executing buffer".
    EXPECT_FALSE(LoadScript(PathOf("broken").c_str()));
    EXPECT_TRUE(log.contains("script\\LuaScript : loading buffer : SCRIPT SYNTAX ERROR : "));
    // Loaded scripts are kept by path, and a failed one is left out.
    EXPECT_EQ(GetScriptEngine()->loaded_scripts.count(PathOf("broken")), 0u);

    // The note comes before the error, so "ran" shows that the chunk was executed up to that
    // point.
    WriteScript("throws", "note('ran') error('at load')\n");
    EXPECT_FALSE(LoadScript(PathOf("throws").c_str()));
    EXPECT_TRUE(log.contains("script\\LuaScript : executing buffer : SCRIPT RUNTIME ERROR : "));

    WriteScript("good", "note('good')\n");
    EXPECT_TRUE(LoadScript(PathOf("good").c_str()));
    EXPECT_TRUE(LoadScript(PathOf("good").c_str()));  // runs once per state
    EXPECT_EQ(Notes(), "ran,good");
}

TEST_F(CallsTest, LabelQueriesAskTheExistFunction) {
    WriteScript("main",
                "function _main_exist_(label) return label == 'top' end\nfunction _main_jump_() end\n");
    WriteScript("other", "function _other_exist_(label) return label == 'here' end\n");
    WriteScript("odd", "function _odd_exist_(label) return 1 end\n");
    Start();
    // Without any frame the answer is false, whatever the script holds.
    EXPECT_FALSE(ScriptHasLabel(PathOf("other").c_str(), "here"));

    ASSERT_TRUE(ExecScript(PathOf("main").c_str(), "top"));
    // A null path asks the script of the current frame, here "main".
    EXPECT_TRUE(ScriptHasLabel(nullptr, "top"));
    EXPECT_FALSE(ScriptHasLabel(nullptr, "elsewhere"));
    std::string upper = PathOf("main");
    // The cast matters for bytes of 0x80 and above: toupper() is undefined for negative values
    // other than EOF.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(ScriptHasLabel(upper.c_str(), "top"));             // a frame's script, any case
    EXPECT_TRUE(ScriptHasLabel(PathOf("other").c_str(), "here"));  // loaded on demand
    // The number 1 counts as true in a Lua condition, but the query accepts the boolean alone.
    EXPECT_FALSE(ScriptHasLabel(PathOf("odd").c_str(), "x"));      // not the boolean true
    // A script that cannot be found gives false like an unknown label.
    EXPECT_FALSE(ScriptHasLabel(PathOf("missing").c_str(), "x"));
}

TEST_F(CallsTest, PrintWritesItsArgumentsThroughTostring) {
    Load("function show() print('a', 1, nil, true) print() end\n");
    log.clear();
    ASSERT_TRUE(CallLuaFunction({"show", nullptr, 0, nullptr}));
    // Arguments are separated by tabs and each call ends its line with CR LF, so the empty print()
    // adds a bare line end.
    EXPECT_EQ(log.text(), "a\t1\tnil\ttrue\r\n\r\n");
}

TEST_F(CallsTest, TheStandardLibrariesCannotStartProgramsOrLoadNativeCode) {
    // The brackets make an empty cpath visible in the note. One package loader is left, and
    // requiring a native module fails through pcall instead of ending the probe.
    Load(
        "function probe()\n"
        "  note(tostring(os.execute), tostring(io.popen), tostring(package.loadlib), #package.loaders,\n"
        "       '[' .. package.cpath .. ']', type(os.time), type(string.format))\n"
        "  local ok = pcall(require, 'socket.core')\n"
        "  note(tostring(ok))\n"
        "end\n");
    ASSERT_TRUE(CallLuaFunction({"probe", nullptr, 0, nullptr}));
    EXPECT_EQ(Notes(), "nil nil nil 1 [] function function,false");
}

TEST_F(CallsTest, CoroutineResumeCarriesTheCoroutinesStackInItsError) {
    // The first coroutine yields 1 + 1 = 2, then gets 5 and returns 10, and is dead at the third
    // resume. The failing one keeps a local so that its value can be looked for in the attached
    // stack. The searches pass true as the last argument for plain text, since "-" has a meaning
    // in Lua patterns. The last coroutine resumes itself from inside.
    Load(
        "function run()\n"
        "  local co = coroutine.create(function(a) local b = coroutine.yield(a + 1) return b * 2 end)\n"
        "  note(coroutine_resume(co, 1))\n"
        "  note(coroutine_resume(co, 5))\n"
        "  note(coroutine_resume(co))\n"
        "  local bad = coroutine.create(function() local inside = 42 error('in co') end)\n"
        "  local ok, text = coroutine_resume(bad)\n"
        "  note(ok, text:find('in co', 1, true) ~= nil, text:find('-- Lua call stack', 1, true) ~= nil,\n"
        "       text:find('inside=42', 1, true) ~= nil)\n"
        "  note(pcall(coroutine_resume, 5))\n"
        "  local self\n"
        "  self = coroutine.create(function() return coroutine_resume(self) end)\n"
        "  note(coroutine_resume(self))\n"
        "end\n");
    ASSERT_TRUE(CallLuaFunction({"run", nullptr, 0, nullptr}));
    const auto& notes = script_notes();
    // Fatal, because the checks below index the notes directly.
    ASSERT_EQ(notes.size(), 6u);
    EXPECT_EQ(notes[0], "true 2");
    EXPECT_EQ(notes[1], "true 10");
    // An exact match: no stack is attached to the error of a dead coroutine.
    EXPECT_EQ(notes[2], "false cannot resume dead coroutine");
    EXPECT_EQ(notes[3], "false true true true");
    EXPECT_EQ(notes[4].rfind("false ", 0), 0u);
    EXPECT_NE(notes[4].find("coroutine expected"), std::string::npos);
    // The outer resume succeeds with true; the false and the text after it are what the inner
    // resume returned.
    EXPECT_EQ(notes[5], "true false cannot resume running coroutine");
}

}  // namespace
}  // namespace quenlow::script_testing
