/*
 * Lets Lua scripts report to the tests: the native function appends one line per call to a
 * process-wide list, which the fixture empties before each test and joins for comparison.
 */
#include "tests/script/script_fixture.h"

#include <lua.hpp>

#include "engine/script/script_name.h"

namespace quenlow::script_testing {

namespace {

int note(lua_State* state) {
    std::string text;
    for (int i = 1; i <= lua_gettop(state); ++i) {
        if (i > 1) text += " ";
        // Lua's own tostring also gives text for nil, booleans and tables, where lua_tostring
        // alone returns null.
        lua_getglobal(state, "tostring");
        lua_pushvalue(state, i);
        lua_call(state, 1, 1);
        text += lua_tostring(state, -1);
        lua_pop(state, 1);
    }
    script_notes().push_back(text);
    return 0;
}

}  // namespace

std::vector<std::string>& script_notes() {
    static std::vector<std::string> list;
    return list;
}

void ScriptTest::RegisterNote(lua_State* state) {
    lua_register(state, "note", note);
}

std::string ScriptTest::Notes() {
    std::string all;
    for (const auto& n : script_notes()) all += (all.empty() ? "" : ",") + n;
    return all;
}

std::string ScriptTest::PathOf(const std::string& name) {
    return script::script_path_of(name);
}

}  // namespace quenlow::script_testing
