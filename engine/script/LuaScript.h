// The Lua script host: the one Lua 5.1 state of the game and its stack of script
// frames.
//
// A script frame is one running script at one label. Every frame of the game the
// "Script" process of the top frame runs RunScript, which calls the frame's loop
// function ("_<identifier>_loop_") with its label; the loop function answers nil to
// wait, or a code with a script and a label: "c" calls another script (pushes a
// frame), "e" replaces the frame, "j" jumps to another label, "r" returns to the
// calling frame. Each frame is tied to one "Script" process through the engine
// events 4 (pushed) and 5 (popped), which the scene player answers
// (script_events.h).
//
// A script error is never thrown into the game: it is logged with the Lua call
// stack and raises the error count, which halts RunScript until the next call into
// Lua from anywhere resets it. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct lua_State;

struct ScriptFrame {
    std::string script;      // as given to the push
    std::string base_name;   // file name without folder and extension (at most 255 bytes)
    std::string label;       // the label the frame was started at
    std::string identifier;  // the base name usable inside a Lua function name
};

// A value passed to or returned from a Lua function; kind is the Lua type number.
struct ScriptValue {
    enum Kind : int32_t { kNil = 0, kBoolean = 1, kNumber = 3, kString = 4 };

    int32_t kind = kNil;
    bool boolean = false;
    double number = 0.0;
    std::string text;

    static ScriptValue Nil() { return {}; }
    static ScriptValue Boolean(bool value) { return {kBoolean, value, 0.0, {}}; }
    static ScriptValue Number(double value) { return {kNumber, false, value, {}}; }
    static ScriptValue String(std::string value) { return {kString, false, 0.0, std::move(value)}; }
};

struct ScriptCallRequest {
    const char* function = nullptr;
    std::vector<ScriptValue>* results = nullptr;  // appended to; may be null
    int32_t result_count = 0;
    const std::vector<ScriptValue>* arguments = nullptr;  // may be null
};

// Engine events (code, result flag).
enum ScriptEngineEvent : int32_t {
    kScriptEventExecDone = 0,     // ExecScript (outermost) finished
    kScriptEventPushDone = 1,     // PushScriptFrame (outermost) finished
    kScriptEventJumpDone = 2,     // JumpScript (outermost) finished
    kScriptEventMayResume = 3,    // after a return: may the caller continue? (non-zero: yes)
    kScriptEventFramePushed = 4,  // a frame was pushed
    kScriptEventFramePopped = 5,  // the top frame was popped
};

struct ScriptEngine;
using ScriptEventCallback = int32_t (*)(ScriptEngine* engine, int32_t code, int32_t result, uint32_t user);
using ScriptMessageHandler = int (*)(lua_State* state);

struct lua_state_closer {
    void operator()(lua_State* state) const noexcept;
};

struct ScriptEngine {
    std::vector<ScriptFrame> frames;  // bottom first
    std::set<std::string> loaded_scripts;
    std::unique_ptr<lua_State, lua_state_closer> state;
    ScriptMessageHandler message_handler = nullptr;
    ScriptEventCallback event_callback = nullptr;
    uint32_t user_value = 0;
    // True while no ExecScript, JumpScript or frame return is in progress: only the
    // outermost operation sends the events 0, 1 and 2.
    bool outermost = true;
};

// Reset by every call into Lua (CallLuaFunction, LoadScript, CreateLuaState), raised
// by every reported script error.
extern int32_t g_script_error_count;

// The engine, null while none exists.
ScriptEngine* GetScriptEngine();
// Its Lua state, null without an engine or state.
lua_State* GetScriptState();

// ---- life ----------------------------------------------------------------------------------
// Creates the engine and its state, runs "_global", "reload" and (once per process)
// "init". Always true; nothing happens when an engine exists.
bool StartScriptEngine();
// Resets and destroys the engine and clears the named game variables.
void StopScriptEngine();
// (Re)creates the Lua state with the base registrations; drops every frame. False
// without an engine or when the state cannot be made.
bool CreateLuaState();
// Closes the state and drops every frame and loaded chunk, without events.
void ResetScriptEngine(ScriptEngine* engine);

// ---- chunks and calls ----------------------------------------------------------------------
// Loads and runs a chunk once per state (the name is its path).
bool LoadScript(const char* name);
// Calls a global Lua function by name.
bool CallLuaFunction(ScriptCallRequest request);

// ---- frames ----------------------------------------------------------------------------------
bool PushScriptFrame(const char* script, const char* label, const char* context);
bool ExecScript(const char* script, const char* label);
bool JumpScript(const char* label);
// The per-frame step of the frame stack; false after a script error.
bool RunScript();
// Asks the script's "_<name>_exist_" function about a label (null script: the top frame's).
bool ScriptHasLabel(const char* script, const char* label);
// The base name of the frame at a depth (0 = top), or null.
const char* GetScriptFrameName(int32_t depth);
// The label of the top frame, or null.
const char* GetTopScriptLabel();
// The label the frame at a depth (0 = top) was started at, or null.
const char* GetScriptFrameLabel(int32_t depth);

// ---- errors ----------------------------------------------------------------------------------
// Logs the error on top of the Lua stack with its status text and raises the error count.
void ReportScriptError(lua_State* state, int status, const char* context);

// "init" runs once in the life of the process: set once it has run.
extern bool g_script_init_has_run;
// Forgets that "init" has run, so that the next start runs it again (defined by the
// tests' support library).
void ResetScriptInitFlagForTests();
