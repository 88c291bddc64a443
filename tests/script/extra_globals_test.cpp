// The extra globals of the script host: argument helpers, mark-up removal, file
// and folder listing, the text-input request and the one-time registration.
#include "engine/script/extra_globals.h"

#include <gtest/gtest.h>

#include <functional>
#include <lua.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/script/LuaScript.h"
#include "engine/script/text_input_request.h"
#include "tests/script/script_fixture.h"

namespace quenlow::script_testing {
namespace extra_globals_test {

// Tests the extra Lua globals through short scripts and, for text input and registration, together
// with their native side. Run() executes a chunk and returns its notes, and Eval() adds a
// protected call around one expression. A text input request goes from _input_text() through a
// hook as an id; the native side takes the request by that id, begins and accepts it, and the
// script reads the answer with _inputed_text(). The hooks and the registrar are shared by the
// whole program, so tests set them before use and TearDown() clears them.
class ExtraGlobalsTest : public ScriptTest {
protected:
    // The hooks hold lambdas that refer to locals of the finished test. Left in place, the next
    // Start() would call a registrar whose variables are gone.
    void TearDown() override {
        ScriptTest::TearDown();
        script::text_input_hooks::post_request = nullptr;
        script::text_input_hooks::flush_keyboard_messages = nullptr;
        script::register_battle_globals = nullptr;
        script::ResetTextInputRequests();
    }
    // Runs a chunk in the started engine and gives what it noted.
    std::string Run(const std::string& code) {
        script_notes().clear();
        // Numbered so that each chunk has a path not loaded before; a path already loaded would be
        // skipped and note nothing.
        const std::string name = "run" + std::to_string(++count_);
        WriteScript(name, code);
        EXPECT_TRUE(LoadScript(PathOf(name).c_str()));
        return Notes();
    }
    // "true <results>" or "false <error>" of a protected call of the expression.
    std::string Eval(const std::string& expression) {
        return Run("note(pcall(function() return " + expression + " end))\n");
    }
    int count_ = 0;
};

struct Case {
    const char* expression;
    const char* noted;
};

TEST_F(ExtraGlobalsTest, ArgumentHelpers) {
    // _argv counts from 1, or from the end for negative numbers: of 'a' and 'b', -2 is 'a'.
    // Position 0 and positions outside the list give nil. _reduce drops values from the front for
    // a positive count and from the end for a negative one, so (-1, 1, 2, 3) leaves 1 2; dropping
    // more than there are leaves nothing, noted as a bare "true". _nil_coalescing skips nil but
    // keeps false.
    const Case cases[] = {
        {"_argc()", "true 0"},
        {"_argc(nil, nil)", "true 2"},
        {"_argv(-1, 'a', 'b')", "true b"},
        {"_argv(1, 'a', 'b')", "true a"},
        {"_argv(-2, 'a', 'b')", "true a"},
        {"_argv(3, 'a', 'b')", "true nil"},
        {"_argv(-3, 'a', 'b')", "true nil"},
        {"_argv(0, 'a')", "true nil"},
        {"_argv()", "true nil"},
        {"_reduce(-5, 1, 2)", "true"},
        {"_reduce(1, 1, 2)", "true 2"},
        {"_reduce(0, 1, 2)", "true 1 2"},
        {"_reduce(-1, 1, 2, 3)", "true 1 2"},
        {"_reduce(9, 1, 2)", "true"},
        {"_reduce(1)", "true"},
        {"_reduce()", "false There is nothing in the arguments."},
        {"_nil_coalescing(nil, false, 3)", "true false"},
        {"_nil_coalescing(nil, nil, 'x')", "true x"},
        {"_nil_coalescing(nil, nil)", "false There is no non-nil arguments."},
        {"_nil_coalescing()", "false There is no non-nil arguments."},
    };
    Start();
    for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.noted) << c.expression;
}

TEST_F(ExtraGlobalsTest, MarkUpRemoval) {
    // The flag governs the leading run of control characters alone; the bracketed tags go with
    // either value, the empty pairs included. Brackets around text that is no tag stay. The last
    // case removes everything, which leaves the space after "true".
    const Case cases[] = {
        {"_remove_no_print_char('*@&+x&ytext[red]end{i1}', true)", "true textend"},
        {"_remove_no_print_char('*@&+x&ytext[red]end{i1}', false)", "true *@&+x&ytextend"},
        {"_remove_no_print_char('a*b[]c{}', true)", "true a*bc"},  // only a leading run goes
        {"_remove_no_print_char('[not-a-tag]', true)", "true [not-a-tag]"},
        {"_remove_no_print_char('!!', true)", "true "},
    };
    Start();
    for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.noted) << c.expression;

    // Shift-JIS: tags between double-byte characters go; a trail byte that is '['
    // ("\x83\x5b") never starts a tag.
    EXPECT_EQ(Eval("_remove_no_print_char('\\130\\160[r]\\130\\162{i1}', false)"), "true \x82\xa0\x82\xa2");
    // The escapes are decimal in Lua: 131 and 91 are the bytes 0x83 and 0x5b. The expected text is
    // split into two literals because "a" and "b" are hex digits and would otherwise be read as
    // part of the escape before them.
    EXPECT_EQ(Eval("_remove_no_print_char('\\131\\091ab]', false)"),
              "true \x83\x5b"
              "ab]");
}

TEST_F(ExtraGlobalsTest, ListingFilesAndFoldersBelowTheProgramFolder) {
    // The tree holds one file of each kind that a listing must leave out: a hidden one, ones
    // inside subfolders, and one beside the program folder.
    sandbox.WriteFile("program/list/b.dat", "b");
    sandbox.WriteFile("program/list/a.txt", "a");
    sandbox.WriteFile("program/list/.hidden", "h");
    sandbox.WriteFile("program/list/sub/inner.txt", "i");
    sandbox.WriteFile("program/list/other/inner.txt", "i");
    sandbox.WriteFile("program/top.txt", "t");
    sandbox.WriteFile("outside.txt", "o");
    Start();
    // The names are sorted in Lua, so the checks do not depend on the order in which the folder is
    // read. The count comes first, then the names.
    const std::string sorted = "local function show(t) table.sort(t) note(#t, table.concat(t, ',')) end\n";
    // Four backslashes here are two in the Lua source and one in the pattern. The hidden file and
    // the subfolders are not listed.
    EXPECT_EQ(Run(sorted + "show(_find_file('list\\\\*'))"), "2 a.txt,b.dat");
    EXPECT_EQ(Run(sorted + "show(_find_file('list/*.txt'))"), "1 a.txt");
    // The entries for the folder itself and its parent do not appear among the folders.
    EXPECT_EQ(Run(sorted + "show(_find_dir('list\\\\*'))"), "2 other,sub");
    // Without a pattern the program folder itself is listed.
    EXPECT_EQ(Run(sorted + "show(_find_file())"), "1 top.txt");
    EXPECT_EQ(Run(sorted + "show(_find_file('nothing\\\\*'))"), "0 ");

    // Patterns that leave the program folder list nothing.
    log.clear();
    EXPECT_EQ(Run(sorted + "show(_find_file('..\\\\*'))"), "0 ");
    // Going down one level and up two ends outside, although the pattern begins inside.
    EXPECT_EQ(Run(sorted + "show(_find_file('list/../../*'))"), "0 ");
    EXPECT_EQ(Run(sorted + "show(_find_file('/*'))"), "0 ");
    EXPECT_TRUE(log.contains("error: _find_file: pattern leaves the program folder."));
}

TEST_F(ExtraGlobalsTest, TextInputIsAnsweredOnceThroughItsId) {
    std::vector<uint32_t> posted;
    int flushed = 0;
    // Keeps the ids for the test to serve by hand, so no window or message loop is needed.
    script::text_input_hooks::post_request = [&](uint32_t id) { posted.push_back(id); };
    script::text_input_hooks::flush_keyboard_messages = [&] { ++flushed; };
    Start();

    // The answer -2 means that there is no request to report on.
    EXPECT_EQ(Run("note(_inputed_text())"), "-2");
    EXPECT_EQ(Run("note(_input_text('Name?', 'Alice'))"), "");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(flushed, 1);

    // The window takes the request by its id and runs the dialog over it.
    auto request = script::TakePostedTextInput(posted[0]);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->prompt, "Name?");
    EXPECT_EQ(request->text, "Alice");
    EXPECT_EQ(script::TakePostedTextInput(posted[0]), nullptr);  // a message is served once
    // An id that was not posted finds nothing, just like one already taken.
    EXPECT_EQ(script::TakePostedTextInput(posted[0] + 100), nullptr);
    script::BeginTextInput(*request);
    EXPECT_EQ(request->state, 2);
    script::AcceptTextInput(*request, "Bob");

    // An accepted request gives 1 and the new text, and reading it uses it up: the next read is
    // back at -2.
    EXPECT_EQ(Run("note(_inputed_text())"), "1 Bob");
    EXPECT_EQ(Run("note(_inputed_text())"), "-2");

    // Cancelled: the initial text comes back.
    Run("_input_text('Name?', 'Alice')");
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_NE(posted[1], posted[0]);
    // Begun but not accepted, so the read below gives 0 with the initial text "Alice".
    script::BeginTextInput(*script::TakePostedTextInput(posted[1]));
    EXPECT_EQ(Run("note(_inputed_text())"), "0 Alice");
}

TEST_F(ExtraGlobalsTest, ANewerRequestReplacesOneNotYetShown) {
    std::vector<uint32_t> posted;
    script::text_input_hooks::post_request = [&](uint32_t id) { posted.push_back(id); };
    Start();
    Run("_input_text('first', 'one')");
    Run("_input_text('second', 'two')");
    ASSERT_EQ(posted.size(), 2u);
    // The replaced request can still be taken by its id; its state 4 tells the receiver that it
    // has been superseded.
    auto first = script::TakePostedTextInput(posted[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->state, 4);
    // The second request has not been taken yet and already reads as 0 with its initial text.
    EXPECT_EQ(Run("note(_inputed_text())"), "0 two");
}

TEST_F(ExtraGlobalsTest, BindingRunsARegistrarOncePerState) {
    int runs = 0;
    // Set before Start(), which runs the registrar while it sets up the state. The lambda pops
    // what it pushes, since lua_setglobal() takes the value off the stack.
    script::register_battle_globals = [&](lua_State* state) {
        ++runs;
        lua_pushnumber(state, 42);
        lua_setglobal(state, "battle_global");
    };
    Start();
    EXPECT_EQ(runs, 1);
    // The mark that stops a second run is itself a global, a userdata stored under the
    // registration key.
    EXPECT_EQ(Run("note(battle_global, type(_G['_quenlow::bind_to_global_for_lua']))"), "42 userdata");

    lua_State* state = GetScriptState();
    // One value on the stack lets the checks below notice both missing and surplus entries.
    lua_pushnumber(state, 1);
    const int top = lua_gettop(state);
    // The same key again: the mark is found and the registrar is not called.
    script::bind_to_global_for_lua(state, "_quenlow::bind_to_global_for_lua",
                                   script::register_battle_globals);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(lua_gettop(state), top);

    // Another key is another registration; an empty registrar throws after marking.
    script::bind_to_global_for_lua(state, "other", script::register_battle_globals);
    EXPECT_EQ(runs, 2);
    // Calling an empty std::function throws. The key is marked before the call, so the same
    // registration further down returns quietly, and the stack is level again even after the
    // exception.
    EXPECT_THROW(script::bind_to_global_for_lua(state, "empty", {}), std::bad_function_call);
    EXPECT_EQ(lua_gettop(state), top);
    script::bind_to_global_for_lua(state, "empty", {});  // marked: nothing to call
    // A null state is ignored, which leaves the count at 2.
    script::bind_to_global_for_lua(nullptr, "other", script::register_battle_globals);
    EXPECT_EQ(runs, 2);

    // A new state runs it again.
    StopScriptEngine();
    Start();
    EXPECT_EQ(runs, 3);
}

}  // namespace
}  // namespace quenlow::script_testing
