/*
 * Runs queued script calls on behalf of a core and steers input around them. The gate first
 * finishes the previous call by running its pending function, then starts the next call if the
 * core's process is on top. on_draw takes a token while calls wait and gives it up once the queue
 * is empty and the core is on top again.
 */
#include "engine/script/has_adv.h"

#include <lua.hpp>
#include <string>
#include <utility>

#include "engine/process.h"
#include "engine/script/LuaScript.h"
#include "engine/script/script_events.h"
#include "engine/script/script_name.h"
#include "graphics/shell_services.h"

namespace quenlow::core {

namespace {

constexpr double kFreezeSeconds = 0.25;

bool main_window_active() {
    // Without shell services the window counts as active.
    return !app::shell_services || app::shell_services->IsMainWindowActive();
}

bool is_test_script(const std::string& base_name) {
    return script::equal_ignoring_case(base_name, "test") ||
           script::equal_ignoring_case(base_name, "battle_test");
}

}  // namespace

counted_string_t CurrentScriptPath() {
    ScriptEngine* engine = GetScriptEngine();
    if (engine == nullptr || engine->frames.empty()) return {};
    // Starts with the top frame, which stays the answer when every frame is a test script. Frames
    // "story", "test" from bottom to top give "story".
    const std::string* name = &engine->frames.back().base_name;
    for (auto it = engine->frames.rbegin(); it != engine->frames.rend(); ++it) {
        if (!is_test_script(it->base_name)) {
            name = &it->base_name;
            break;
        }
    }
    return counted_string_t::from_std_string(script::script_path_of(*name));
}

has_adv_t::has_adv_t() : script_path(CurrentScriptPath()), state(get_step_state()) {}

has_adv_t::~has_adv_t() {
    if (pending) {
        // Moved out and cleared before the call, so that a function which sets or checks pending
        // does not meet itself there.
        auto once = std::move(pending);
        pending = nullptr;
        once();
    }
    token.reset();
    if (lua_State* lua = GetScriptState()) lua_gc(lua, LUA_GCCOLLECT, 0);
    entries.clear();
    script_path.release();
}

void has_adv_t::hold_core(core_t& core) {
    if (!entries.empty() && !token) {
        // The number is never used; only shared ownership of it matters.
        token = std::make_shared<int32_t>(0);
        core.keep_alive(token);
    }
}

bool has_adv_t::gate(core_t& core, CProcess* owner) {
    hold_core(core);
    if (pending) {
        auto once = std::move(pending);
        pending = nullptr;
        once();
    }
    // Checked after the pending function has run, so calls it pushes can start at this same gate.
    if (!entries.empty() && owner != nullptr && owner == GetTopProcess()) return run_calls();
    return false;
}

void has_adv_t::on_draw(core_t& core, CProcess* owner) {
    if (!entries.empty() && !token) {
        hold_core(core);
    } else if (entries.empty() && token && owner != nullptr && owner == GetTopProcess()) {
        token.reset();
        if (main_window_active()) {
            state->deactivated = true;
            state->freeze = kFreezeSeconds;
        }
        if (state->current != nullptr) state->current->input_allowed = 0;
    }
}

bool has_adv_t::run_calls() {
    while (!entries.empty()) {
        // The entry leaves the queue before its callbacks run, so before_call may push more
        // entries without disturbing this one.
        ScriptCallEntry entry = std::move(entries.front());
        entries.pop_front();
        pending = std::move(entry.on_complete);
        if (entry.before_call) entry.before_call();

        script::scene_player_i* player = script::scene_player;
        if (player != nullptr) {
            player->clear_auto_mode();
            // Toggled only when skip mode is on, so this can only ask for it to be turned off.
            if (app::skip_mode != 0) player->toggle_skip_mode();
        }
        const std::string path =
            entry.script.empty() ? script_path.to_std_string() : script::script_path_of(entry.script.c_str());
        const std::string label = entry.label.to_std_string();
        if (player != nullptr && player->call_script(path.c_str(), label.c_str())) {
            busy = 1;
            return true;
        }
    }
    return false;
}

}  // namespace quenlow::core
