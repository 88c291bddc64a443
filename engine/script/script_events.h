// The scene player's side of the script host.
//
// Every script frame owns one "Script" process on the process stack. The host tells
// of pushed and popped frames through its event callback; OnScriptEngineEvent, the
// callback StartScriptEngine installs, answers them through the scene player, which
// owns the "Script" processes. The script call queue of the scene cores reaches the
// scene player's script call and its auto and skip modes through the same interface.
//
// The scene player installs itself in `scene_player` when it starts; while none is
// installed the events create and release nothing and queued calls do not run.
#pragma once

#include <cstdint>

#include "engine/script/LuaScript.h"

class CProcess;

namespace quenlow::script {

class scene_player_i {
public:
    virtual ~scene_player_i() = default;

    // ---- the "Script" process of each frame
    // Event 4: makes a new "Script" process, which pushes itself on the process stack.
    virtual void create_script_process() = 0;
    // Event 5: drops the popped frame's process (the top one, or the newest "Script"
    // process when a menu the frame opened covers it), destroying it at 0.
    virtual void release_process(CProcess* process) = 0;

    // ---- calls queued by the scene cores
    // Pushes a script frame for a call; true when it took over (a new frame runs).
    virtual bool call_script(const char* path, const char* label) = 0;
    // Turns the message window's auto mode off.
    virtual void clear_auto_mode() = 0;
    // Switches skipping (app::skip_mode) on or off, and the auto mode off.
    virtual void toggle_skip_mode() = 0;
};

inline scene_player_i* scene_player = nullptr;

}  // namespace quenlow::script

// 3: 1 when the top process is a "Script" process, else 0. 4: a new "Script" process.
// 5: the top process released. Every code but 3 answers 1.
int32_t OnScriptEngineEvent(ScriptEngine* engine, int32_t code, int32_t result, uint32_t user);
