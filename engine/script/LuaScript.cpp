/*
 * Runs the game's Lua scripts through one process-wide engine that holds a Lua state and a stack
 * of script frames. Entering a frame loads its chunk and calls its `jump` function with a label.
 * `RunScript` then calls the top frame's `loop` function again and again and carries out the call,
 * exec, jump or return it asks for, until it answers nil, the stack is empty, an event answer says
 * wait, or an error occurs. Failures are tallied in `g_script_error_count`, which keeps
 * `RunScript` from starting while it is not 0. Script code and event callbacks may stop or replace
 * the engine, so code that goes on after one fetches or compares the engine pointer again.
 */
#include "engine/script/LuaScript.h"

#include <cstdio>
#include <cstring>
#include <lua.hpp>
#include <string_view>
#include <utility>

#include "engine/script/fpu_precision.h"
#include "engine/script/script_events.h"
#include "engine/script/script_hooks.h"
#include "engine/script/script_name.h"
#include "engine/script/script_sandbox.h"
#include "engine/script/script_trace.h"
#include "olib/file.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "olib/text_convert.h"
#include "platform/os/c_numbers.h"

// Set back to 0 by `CreateLuaState`, `LoadScript` and `CallLuaFunction`, so it tells about the
// latest load or call, not the whole session. After a failed `RunScript` it stays above 0, and
// further `RunScript` calls return false until one of those three resets it.
int32_t g_script_error_count = 0;

namespace {

using quenlow::script::scoped_fpu_precision_t;

constexpr const char* kSourceName = "script\\LuaScript";
// Limits the identifier alone, not the finished name: with the suffix "loop" a name can reach 1 +
// 255 + 1 + 4 + 1 = 262 bytes.
constexpr size_t kMaxFunctionName = 255;

// Sole owner of the engine. Being a static inside a function, it exists from the first call on,
// whatever order other static objects are built in.
std::unique_ptr<ScriptEngine>& engine_storage() {
    static std::unique_ptr<ScriptEngine> engine;
    return engine;
}

// Null must not reach a `%s` or a `std::string` constructor, so optional texts pass through here
// first.
const char* or_empty(const char* text) {
    return text != nullptr ? text : "";
}

// "_<identifier>_<suffix>_" with the identifier cut to 255 bytes.
std::string frame_function(std::string_view identifier, const char* suffix) {
    // Identifier "title" with suffix "loop" gives "_title_loop_".
    std::string name = "_";
    name += identifier.substr(0, kMaxFunctionName);
    name += "_";
    name += suffix;
    name += "_";
    return name;
}

// Without a callback the answer is 1, which `run_action` reads as leave to go on; 0 would mean
// wait. The callback may end the engine, so a caller must compare it with `GetScriptEngine()`
// before touching it again.
int32_t send_event(ScriptEngine* engine, int32_t code, bool result) {
    if (engine == nullptr || engine->event_callback == nullptr) return 1;
    return engine->event_callback(engine, code, result ? 1 : 0, engine->user_value);
}

void log_frame_stack(const ScriptEngine* engine) {
    WriteLogLine("-- Script call stack");
    if (engine != nullptr) {
        // Innermost frame first, as in a usual call stack.
        for (auto it = engine->frames.rbegin(); it != engine->frames.rend(); ++it)
            WriteLogLine("%s[%s]:", quenlow::script::script_path_of(it->base_name).c_str(),
                         it->label.c_str());
    }
    WriteLogLine("--");
}

bool call_with_string(const std::string& function, const std::string& argument,
                      std::vector<ScriptValue>* results, int32_t result_count) {
    // The request holds bare pointers to this vector and to the function name, so both have to
    // live until `CallLuaFunction` returns.
    const std::vector<ScriptValue> arguments{ScriptValue::String(argument)};
    ScriptCallRequest request;
    request.function = function.c_str();
    request.results = results;
    request.result_count = result_count;
    request.arguments = &arguments;
    return CallLuaFunction(request);
}

// Runs inside the protected call made by `push_global`: the name is its one argument, and
// `lua_gettable` replaces it with the global's value, which becomes the result.
int fetch_global(lua_State* state) {
    lua_gettable(state, LUA_GLOBALSINDEX);
    return 1;
}

// Pushes a global; fetched under protection, since a metatable on the globals (a
// strict mode for undefined names) may raise an error, and an error outside a
// protected call would end the program. A failed fetch pushes nil.
void push_global(lua_State* state, const char* name) {
    lua_pushcfunction(state, fetch_global);
    lua_pushstring(state, name);
    if (lua_pcall(state, 1, 1, 0) != 0) {
        // The error message goes and nil takes its place, so exactly one value is pushed on either
        // path. The failure is not counted here; `CallLuaFunction` then finds no function and
        // counts that.
        lua_pop(state, 1);
        lua_pushnil(state);
    }
}

// Keeps the outermost flag cleared for a nested operation and gives back the value
// it had.
class nested_scope_t {
public:
    explicit nested_scope_t(ScriptEngine* engine) : engine_(engine), was_(engine->outermost) {
        engine_->outermost = false;
    }
    ~nested_scope_t() {
        // The nested operation may have destroyed the engine. The saved pointer is therefore
        // compared with the current one first, and the flag is written back only when they match.
        if (ScriptEngine* engine = GetScriptEngine(); engine == engine_) engine_->outermost = was_;
    }
    nested_scope_t(const nested_scope_t&) = delete;
    nested_scope_t& operator=(const nested_scope_t&) = delete;

private:
    ScriptEngine* engine_;
    bool was_;
};

}  // namespace

// `lua_close` also runs the remaining `__gc` metamethods, so code can still be called while the
// state is going away.
void lua_state_closer::operator()(lua_State* state) const noexcept {
    if (state != nullptr) lua_close(state);
}

// A borrowed pointer, null before the start and after the stop. Do not keep it across a call into
// Lua or an event without checking it again.
ScriptEngine* GetScriptEngine() {
    return engine_storage().get();
}

// Null both when there is no engine and when the engine has no state, as after a reset.
lua_State* GetScriptState() {
    ScriptEngine* engine = GetScriptEngine();
    return engine != nullptr ? engine->state.get() : nullptr;
}

// Outlives the engine: after a stop and a second start, `reload` is called again but `init` is
// not.
bool g_script_init_has_run = false;

// ---- life --------------------------------------------------------------------------------------

bool StartScriptEngine() {
    if (GetScriptEngine() != nullptr) return true;
    engine_storage() = std::make_unique<ScriptEngine>();
    CreateLuaState();
    ScriptEngine* engine = GetScriptEngine();
    // Set after `CreateLuaState`, which clears the callback, and before the first script runs, so
    // that events sent from here on arrive.
    engine->event_callback = OnScriptEngineEvent;
    engine->user_value = 0;

    LoadScript(quenlow::script::script_path_of("_global").c_str());
    // The state is fetched afresh, since the chunk just run may have replaced it.
    if (quenlow::script_hooks::register_extra_globals && GetScriptState() != nullptr)
        quenlow::script_hooks::register_extra_globals(GetScriptState());
    // No arguments and no results. A missing `reload` is logged and counted, but the start goes
    // on.
    CallLuaFunction({"reload", nullptr, 0, nullptr});
    if (!g_script_init_has_run) {
        CallLuaFunction({"init", nullptr, 0, nullptr});
        g_script_init_has_run = true;
    }
    if (quenlow::script_hooks::add_default_memory_variables)
        quenlow::script_hooks::add_default_memory_variables();
    return true;
}

void StopScriptEngine() {
    if (ScriptEngine* engine = GetScriptEngine()) {
        // The state is closed while the engine can still be found, so a collector that asks for it
        // gets an engine with no frames. Only then is the engine itself deleted.
        ResetScriptEngine(engine);
        engine_storage().reset();
    }
    if (quenlow::script_hooks::clear_named_variables) quenlow::script_hooks::clear_named_variables();
}

// Empties the engine but keeps the object, its callback and its `outermost` flag. Until a new
// state is made, `LoadScript` and `CallLuaFunction` return false.
void ResetScriptEngine(ScriptEngine* engine) {
    if (engine == nullptr) return;
    // The frames go first: closing the state may run collectors that ask for them.
    engine->frames.clear();
    // The loaded chunks' functions die with the state. If their names stayed, `LoadScript` would
    // report them as loaded in the next state and skip running them.
    engine->loaded_scripts.clear();
    engine->state.reset();
    engine->message_handler = nullptr;
}

// Gives the existing engine a fresh state. This drops the frames and the event callback too, so a
// caller who wants events must set the callback again.
bool CreateLuaState() {
    ScriptEngine* engine = GetScriptEngine();
    if (engine == nullptr) return false;
    ResetScriptEngine(engine);
    g_script_error_count = 0;
    lua_State* state = luaL_newstate();
    if (state == nullptr) return false;
    // Handed over at once, so `GetScriptState` already returns the new state while the libraries
    // below are opened.
    engine->state.reset(state);
    quenlow::script::OpenScriptSandbox(state);
    engine->message_handler = quenlow::script::ScriptTraceback;
    // Set after the sandbox is open, so this `print` replaces one the sandbox may have defined.
    lua_pushcfunction(state, quenlow::script::LuaPrint);
    lua_setglobal(state, "print");
    // Lua calls the panic function for an error outside any protected call and ends the program
    // once it returns.
    lua_atpanic(state, quenlow::script::LuaPrint);
    if (quenlow::script_hooks::open_bit_libraries) quenlow::script_hooks::open_bit_libraries(state);
    lua_pushcfunction(state, quenlow::script::CoroutineResume);
    lua_setglobal(state, "coroutine_resume");
    if (quenlow::script_hooks::open_script_api) quenlow::script_hooks::open_script_api(state);
    engine->event_callback = nullptr;
    engine->user_value = 0;
    engine->outermost = true;
    return true;
}

// ---- chunks and calls ----------------------------------------------------------------------------

bool LoadScript(const char* name) {
    ScriptEngine* engine = GetScriptEngine();
    if (name == nullptr || engine == nullptr || !engine->state) return false;
    // A chunk runs once per state; a repeated load succeeds without running it and leaves the
    // error count as it was.
    if (engine->loaded_scripts.count(name) != 0) return true;

    // Lua does not check precompiled chunks: one runs only from the game's archives
    // and only when its bytes match the check value the archive holds for it.
    const quenlow::script::script_chunk_t chunk = quenlow::script::ReadScriptChunk(name);
    // Nothing is logged or counted here; `PushScriptFrame` writes its own line when a load fails.
    if (!chunk.found) return false;
    const char* refusal = chunk.refusal;

    lua_State* state = engine->state.get();
    g_script_error_count = 0;
    scoped_fpu_precision_t precision;
    // Scripts read and write numbers as "1.5" (tonumber, tostring, coercions, the
    // lexer) whatever locale a library gave the process; so at every entry into Lua.
    const platform::os::scoped_c_locale_t c_rules;
    // The state may be in the middle of an outer call when a script calls back into this code.
    // Each exit below returns to this height, so the outer call finds its values untouched.
    const int top = lua_gettop(state);
    lua_pushcfunction(state, engine->message_handler);
    const int handler = lua_gettop(state);
    int status;
    if (refusal != nullptr) {
        // A refusal takes the place of a failed load: the message lies on top of the stack, where
        // `ReportScriptError` looks for it, and the common error path below does the rest.
        lua_pushfstring(state, "%s: %s.", name, refusal);
        status = LUA_ERRSYNTAX;
    } else {
        status = luaL_loadbuffer(state, reinterpret_cast<const char*>(chunk.bytes.get()), chunk.size, name);
    }
    if (status != 0) {
        ReportScriptError(state, status, "loading buffer");
        lua_settop(state, top);
        return false;
    }
    {
        // The time limit covers the running chunk alone; it ends with this block, before any error
        // is reported.
        quenlow::script::script_time_scope_t time_limit;
        status = lua_pcall(state, 0, 0, handler);
    }
    if (status != 0) {
        ReportScriptError(state, status, "executing buffer");
        lua_settop(state, top);
        return false;
    }
    lua_settop(state, top);
    // `lua_pcall` can succeed although a load or call nested in the chunk left the count above 0.
    // The chunk is then not recorded as loaded, and the next `LoadScript` runs it again.
    if (g_script_error_count != 0) return false;
    // The chunk may have replaced the engine (a script that restarts it).
    if (GetScriptEngine() == engine) engine->loaded_scripts.insert(name);
    return true;
}

// Calls a global by name in protected mode. Results are appended to `request.results`, which is
// not cleared first.
bool CallLuaFunction(ScriptCallRequest request) {
    ScriptEngine* engine = GetScriptEngine();
    if (engine == nullptr || !engine->state) return false;
    lua_State* state = engine->state.get();
    g_script_error_count = 0;
    scoped_fpu_precision_t precision;
    const platform::os::scoped_c_locale_t c_rules;

    char context[320];
    // The prefix has 17 characters, the name at most 299, then ">" and the closing zero: 318 bytes
    // at most, within the 320 of the buffer.
    std::snprintf(context, sizeof(context), "calling function<%.299s>", or_empty(request.function));

    const int top = lua_gettop(state);
    lua_pushcfunction(state, engine->message_handler);
    const int handler = lua_gettop(state);
    push_global(state, or_empty(request.function));
    // Only a real function passes; a table with a `__call` metamethod counts as not found.
    if (!lua_isfunction(state, -1)) {
        WriteLogLine("%s : %s : %s", kSourceName, context, "the function not found.");
        ++g_script_error_count;
        lua_settop(state, top);
        return false;
    }
    int arguments = 0;
    if (request.arguments != nullptr) {
        // Lua guarantees a C caller just a small number of free stack slots, so room for a longer
        // argument list must be asked for before pushing.
        if (!lua_checkstack(state, static_cast<int>(request.arguments->size()))) {
            WriteLogLine("%s : %s : %s", kSourceName, context, "too many arguments.");
            ++g_script_error_count;
            lua_settop(state, top);
            return false;
        }
        for (const ScriptValue& value : *request.arguments) {
            switch (value.kind) {
                case ScriptValue::kBoolean:
                    lua_pushboolean(state, value.boolean ? 1 : 0);
                    break;
                case ScriptValue::kNumber:
                    lua_pushnumber(state, value.number);
                    break;
                case ScriptValue::kString:
                    // Pushed with its length, so a text with zero bytes inside arrives whole.
                    lua_pushlstring(state, value.text.data(), value.text.size());
                    break;
                default:
                    lua_pushnil(state);
                    break;
            }
            ++arguments;
        }
    }
    // A negative count, including `LUA_MULTRET`, becomes 0. Lua pads or cuts to the wanted number:
    // with 3 wanted, a function returning just "j" yields "j", nil, nil.
    const int wanted = request.result_count > 0 ? request.result_count : 0;
    int status = 0;
    {
        quenlow::script::script_time_scope_t time_limit;
        status = lua_pcall(state, arguments, wanted, handler);
    }
    if (status != 0) {
        // Must come before `lua_settop`, since the report reads the message from the top of the
        // stack.
        ReportScriptError(state, status, context);
        lua_settop(state, top);
        return false;
    }
    if (request.results != nullptr) {
        // With `top` 4 the handler sits at 5, and three results take the function's place at 6 to
        // 8: 8 - 3 + 1 = 6.
        const int first = lua_gettop(state) - wanted + 1;
        for (int i = 0; i < wanted; ++i) {
            const int index = first + i;
            switch (lua_type(state, index)) {
                case LUA_TBOOLEAN:
                    request.results->push_back(ScriptValue::Boolean(lua_toboolean(state, index) != 0));
                    break;
                case LUA_TNUMBER:
                    request.results->push_back(ScriptValue::Number(lua_tonumber(state, index)));
                    break;
                case LUA_TSTRING: {
                    size_t size = 0;
                    // The pointer is good only while the value is on the stack, so the text is
                    // copied before `lua_settop` below.
                    const char* text = lua_tolstring(state, index, &size);
                    request.results->push_back(ScriptValue::String(std::string(text, size)));
                    break;
                }
                // Tables, functions and userdata are not carried over; they arrive as nil.
                default:
                    request.results->push_back(ScriptValue::Nil());
                    break;
            }
        }
    }
    lua_settop(state, top);
    // False when a nested load or call left an error behind, even though this function returned
    // normally and its results were stored.
    return g_script_error_count == 0;
}

// ---- frames ----------------------------------------------------------------------------------------

bool PushScriptFrame(const char* script, const char* label, const char* context) {
    // Loaded before the frame is made, so a failed load leaves the stack unchanged. A null script
    // fails here too, so `script` is not null below.
    if (!LoadScript(script)) {
        WriteLogLine("error%s script is not found. %s[%s]", or_empty(context), or_empty(script),
                     or_empty(label));
        log_frame_stack(GetScriptEngine());
        return false;
    }
    ScriptEngine* engine = GetScriptEngine();
    ScriptFrame frame;
    frame.script = script;
    frame.base_name = quenlow::script::base_name_of(frame.script);
    frame.label = or_empty(label);
    frame.identifier = quenlow::script::identifier_of(frame.base_name);
    const std::string jump = frame_function(frame.identifier, "jump");
    const std::string start_label = frame.label;
    // Pushed before `jump` runs, so queries made from inside it see the new frame as the top. The
    // frame stays even when `jump` fails.
    engine->frames.push_back(std::move(frame));

    const bool result = call_with_string(jump, start_label, nullptr, 0);
    engine = GetScriptEngine();
    if (engine == nullptr) return result;
    send_event(engine, kScriptEventFramePushed, result);
    // The engine is compared first, because the event just sent may have destroyed it. Within an
    // exec or jump the flag is off, and the outer operation sends its own closing event instead.
    if (engine == GetScriptEngine() && engine->outermost) send_event(engine, kScriptEventPushDone, result);
    return result;
}

bool ExecScript(const char* script, const char* label) {
    ScriptEngine* engine = GetScriptEngine();
    if (engine == nullptr) return false;
    // Copies: the texts may live in the frame that is popped here.
    const std::string script_copy = or_empty(script);
    const std::string label_copy = or_empty(label);
    // Null stays null here, because `LoadScript` rejects a null name but would try to load "".
    const char* script_arg = script != nullptr ? script_copy.c_str() : nullptr;
    const char* label_arg = label != nullptr ? label_copy.c_str() : nullptr;
    // Exec replaces the top frame, or simply pushes when there is none. The old frame is gone
    // before the new script is loaded, so a failed load does not bring it back.
    if (!engine->frames.empty()) {
        engine->frames.pop_back();
        send_event(engine, kScriptEventFramePopped, true);
        engine = GetScriptEngine();
        if (engine == nullptr) return false;
    }
    if (!engine->outermost) return PushScriptFrame(script_arg, label_arg, ": ExecScript:");
    bool result = false;
    {
        nested_scope_t nested(engine);
        result = PushScriptFrame(script_arg, label_arg, ": ExecScript:");
    }
    // Sent after the scope has closed, so the callback sees the `outermost` flag restored.
    if (GetScriptEngine() == engine) send_event(engine, kScriptEventExecDone, result);
    return result;
}

bool JumpScript(const char* label) {
    ScriptEngine* engine = GetScriptEngine();
    if (engine == nullptr || engine->frames.empty()) {
        WriteLogLine("error: JumpScript: script is not found. [%s]", or_empty(label));
        return false;
    }
    // `ExecScript` pops the frame this text lives in, hence the copy.
    const std::string script = engine->frames.back().script;
    const std::string label_copy = or_empty(label);
    if (!engine->outermost) return ExecScript(script.c_str(), label_copy.c_str());
    bool result = false;
    {
        // Marks the exec and push inside as nested: an outermost jump sends frame popped, frame
        // pushed and then jump done, without their own done events.
        nested_scope_t nested(engine);
        result = ExecScript(script.c_str(), label_copy.c_str());
    }
    if (GetScriptEngine() == engine) send_event(engine, kScriptEventJumpDone, result);
    return result;
}

namespace {

// The script or label named by a loop result: nil none, "" the top frame's own.
const char* named_or_own(const ScriptValue& value, const std::string& own) {
    // The result points into `value` or `own`, so both must outlive its use.
    if (value.kind != ScriptValue::kString) return nullptr;
    return value.text.empty() ? own.c_str() : value.text.c_str();
}

// `wait` ends `RunScript` with success, `next` calls the new top frame's loop, and `fail` ends it
// with an error.
enum class step_t { wait, next, fail };

// Runs the action a loop function asked for.
step_t run_action(const std::vector<ScriptValue>& results) {
    // `RunScript` has checked that the engine exists, a frame is present and there are three
    // results.
    ScriptEngine* engine = GetScriptEngine();
    // A copy, since the actions below pop the frame while `script` and `label` may still point
    // into its texts.
    const ScriptFrame top = engine->frames.back();
    // Only the first byte decides, so "c" and "call" do the same. A result that is no string, or
    // an empty one, gives '\0' and ends in the default case.
    const char code =
        results[0].kind == ScriptValue::kString && !results[0].text.empty() ? results[0].text[0] : '\0';
    const char* script = named_or_own(results[1], top.base_name);
    const char* label = named_or_own(results[2], top.label);
    bool ok = false;
    switch (code) {
        case 'c': {
            const std::string path = quenlow::script::script_path_of(or_empty(script));
            ok = PushScriptFrame(path.c_str(), label, ": CallScript:");
            break;
        }
        case 'e': {
            const std::string path = quenlow::script::script_path_of(or_empty(script));
            ok = ExecScript(path.c_str(), label);
            break;
        }
        case 'j':
            ok = JumpScript(label);
            break;
        case 'r': {
            engine->frames.pop_back();
            if (engine->event_callback != nullptr) {
                send_event(engine, kScriptEventFramePopped, true);
                if (GetScriptEngine() != engine) return step_t::wait;
                // On 0 the caller's frame stays on top without a jump; the next `RunScript` goes
                // on with that frame's loop and stored label.
                if (send_event(engine, kScriptEventMayResume, true) == 0) return step_t::wait;
                if (GetScriptEngine() != engine) return step_t::wait;
            }
            if (engine->frames.empty()) {
                ok = true;
            } else {
                // Returning enters the caller anew at its label. With frames A[x], B[y], the
                // return pops B, then replaces A with a fresh A[x] and calls A's `jump` with "x".
                // The scope keeps this from sending a jump done event.
                const std::string caller_label = engine->frames.back().label;
                nested_scope_t nested(engine);
                ok = JumpScript(caller_label.c_str());
            }
            break;
        }
        default: {
            std::string text;
            if (results[0].kind == ScriptValue::kString) text = results[0].text;
            WriteLogLine("error: RunScript: result code error. %c", code);
            WriteLogLine("%s", text.c_str());
            log_frame_stack(engine);
            return step_t::fail;
        }
    }
    return ok ? step_t::next : step_t::fail;
}

}  // namespace

bool RunScript() {
    if (g_script_error_count != 0) return false;
    scoped_fpu_precision_t precision;
    const platform::os::scoped_c_locale_t c_rules;
    for (;;) {
        ScriptEngine* engine = GetScriptEngine();
        if (engine == nullptr || engine->frames.empty()) return true;
        const ScriptFrame& top = engine->frames.back();
        // Function name and label are copied before the call, because the loop may change the
        // frames that `top` refers to.
        const std::string loop = frame_function(top.identifier, "loop");
        const std::string label = top.label;
        std::vector<ScriptValue> results;
        const bool ok = call_with_string(loop, label, &results, 3);
        if (!ok || g_script_error_count != 0) {
            // Makes sure the count is above 0 even if the call failed without counting, as it does
            // when there is no state.
            ++g_script_error_count;
            return false;
        }
        if (results.size() < 3) {
            WriteLogLine("error: RunScript: result size error. %d", static_cast<int>(results.size()));
            ++g_script_error_count;
            return false;
        }
        // Nil means nothing to do for now: the frames stay, and the next `RunScript` calls the
        // same loop again.
        if (results[0].kind == ScriptValue::kNil) return true;
        // The loop may have stopped the engine or emptied the stack, and `run_action` relies on
        // both being there.
        engine = GetScriptEngine();
        if (engine == nullptr || engine->frames.empty()) return true;
        switch (run_action(results)) {
            case step_t::wait:
                return true;
            case step_t::fail:
                ++g_script_error_count;
                return false;
            case step_t::next:
                break;
        }
    }
}

bool ScriptHasLabel(const char* script, const char* label) {
    ScriptEngine* engine = GetScriptEngine();
    // False without a running frame, even when a script is named.
    if (engine == nullptr || engine->frames.empty()) return false;
    std::string name;
    if (script == nullptr) {
        name = engine->frames.back().identifier;
    } else {
        bool found = false;
        for (const ScriptFrame& frame : engine->frames) {
            if (quenlow::script::equal_ignoring_case(frame.script, script)) {
                name = frame.identifier;
                found = true;
                break;
            }
        }
        if (!found) {
            if (!LoadScript(script)) return false;
            name = quenlow::script::base_name_of(script);
        }
    }
    std::vector<ScriptValue> results;
    const bool ok = call_with_string(frame_function(name, "exist"), or_empty(label), &results, 1);
    // Only a Lua `true` counts; a number or string result is taken as no.
    return ok && !results.empty() && results[0].kind == ScriptValue::kBoolean && results[0].boolean;
}

const char* GetScriptFrameName(int32_t depth) {
    ScriptEngine* engine = GetScriptEngine();
    // Depth 0 is the top. With three frames, depth 0 reads index 2 and depth 2 reads index 0,
    // while 3 gives null. The returned text belongs to the frame, so use it before the frames
    // change.
    if (engine == nullptr || depth < 0 || static_cast<size_t>(depth) >= engine->frames.size()) return nullptr;
    return engine->frames[engine->frames.size() - 1 - static_cast<size_t>(depth)].base_name.c_str();
}

const char* GetScriptFrameLabel(int32_t depth) {
    ScriptEngine* engine = GetScriptEngine();
    if (engine == nullptr || depth < 0 || static_cast<size_t>(depth) >= engine->frames.size()) return nullptr;
    return engine->frames[engine->frames.size() - 1 - static_cast<size_t>(depth)].label.c_str();
}

const char* GetTopScriptLabel() {
    ScriptEngine* engine = GetScriptEngine();
    if (engine == nullptr || engine->frames.empty()) return nullptr;
    return engine->frames.back().label.c_str();
}

// ---- errors --------------------------------------------------------------------------------------------

void ReportScriptError(lua_State* state, int status, const char* context) {
    const char* status_text = "";
    switch (status) {
        case LUA_ERRRUN:
            status_text = "SCRIPT RUNTIME ERROR";
            break;
        case LUA_ERRSYNTAX:
            status_text = "SCRIPT SYNTAX ERROR";
            break;
        case LUA_ERRMEM:
            status_text = "SCRIPT MEMORY ERROR";
            break;
        case 6:  // a chunk file that could not be read
            status_text = "SCRIPT FILE ERROR";
            break;
        // An error raised inside the message handler (`LUA_ERRERR`) ends up here and is logged
        // with an empty status text.
        default:
            break;
    }
    // Null when the error value is neither a string nor a number, for example a table; the report
    // then has an empty message.
    const char* message = state != nullptr ? lua_tostring(state, -1) : nullptr;
    // The report is cut to its buffer, never written past it.
    char text[4096];
    FormatBuffer4K(text, "%s : %s", status_text, or_empty(message));
    WriteLogLine("%s : %s : %s", kSourceName, or_empty(context), text);
    ++g_script_error_count;
}
