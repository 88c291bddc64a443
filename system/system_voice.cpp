/*
 * Looks up a named function in a global Lua table, runs it protected and under a time limit, and
 * plays a menu sound if the script did not claim the moment.
 */
#include "system/system_voice.h"

#include <lua.hpp>

#include "engine/script/LuaScript.h"
#include "engine/script/script_sandbox.h"
#include "platform/os/c_numbers.h"
#include "system/toplevel.h"

namespace quenlow::system {

bool PlaySystemVoice(const char* name, const char* fallback) {
    bool handled = false;
    ScriptEngine* engine = GetScriptEngine();
    lua_State* state = GetScriptState();
    if (state && name) {
        const int top = lua_gettop(state);
        lua_getglobal(state, "system_voice");
        if (lua_istable(state, -1)) {
            lua_getfield(state, -1, name);
            if (lua_isfunction(state, -1)) {
                int handler = 0;
                if (engine && engine->message_handler) {
                    lua_pushcfunction(state, engine->message_handler);
                    lua_insert(state, -2);
                    // From an empty stack: table at 1, handler at 2, function at 3. The handler
                    // must sit below the function to outlive the call.
                    handler = top + 2;
                }
                // With no results the top ends below this index; without that test the handler
                // itself would be read as a true result.
                const int function_index = lua_gettop(state);
                int status = 0;
                {
                    quenlow::script::script_time_scope_t time_limit;
                    const platform::os::scoped_c_locale_t c_rules;
                    status = lua_pcall(state, 0, LUA_MULTRET, handler);
                }
                if (status == 0) {
                    // Results start where the function stood; the last one decides.
                    handled = lua_gettop(state) >= function_index && lua_toboolean(state, -1) != 0;
                } else {
                    ReportScriptError(state, status, "system_voice");
                }
            }
        }
        // Drops the table, the handler and results or error alike.
        lua_settop(state, top);
    }
    if (!handled && fallback) PlayMenuSound(fallback);
    return handled;
}

}  // namespace quenlow::system
