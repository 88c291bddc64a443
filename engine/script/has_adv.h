// The script call queue of a scene core (`has_adv_t`).
//
// The game asks for scenario scripts to be called while a core runs (an event of
// the battle queues a script at a label). The queue runs a call at the next
// sub-step in which its core's process is on top, through the scene player, which
// pushes a script frame whose "Script" process then covers the core until the
// script returns. While calls wait, a token in the core's keep-alive list keeps the
// core alive; when the last call has run and the core is on top again, the token is
// given up and input is frozen for a moment, so that the key that ended the script
// does not reach the game.
//
// The owning system makes the queue and hands it to its core; main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "engine/core.h"
#include "engine/core_parts.h"
#include "olib/counted_string.h"

namespace quenlow::core {

struct ScriptCallEntry {
    counted_string_t script;            // a script name; empty: the queue's script path
    counted_string_t label;             // empty: the empty label
    std::function<void()> before_call;  // run just before the call
    std::function<void()> on_complete;  // run at the gate after the call
};

class has_adv_t : public script_queue_i {
public:
    // The script path starts as CurrentScriptPath().
    has_adv_t();
    has_adv_t(const has_adv_t&) = delete;
    has_adv_t& operator=(const has_adv_t&) = delete;
    // Calls a pending one-shot function, gives up the token, collects the Lua
    // garbage and drops the waiting calls without running them.
    ~has_adv_t() override;

    void push(ScriptCallEntry entry) { entries.push_back(std::move(entry)); }

    bool gate(core_t& core, CProcess* owner) override;
    void on_draw(core_t& core, CProcess* owner) override;

    counted_string_t script_path;
    std::deque<ScriptCallEntry> entries;  // oldest first
    std::function<void()> pending;        // called once at the next gate
    std::shared_ptr<void> token;          // registered in the core while calls wait
    std::shared_ptr<step_state_t> state;
    int32_t busy = 0;  // set when a queued call took over

private:
    // Runs the queued calls until one takes over; true when one did.
    bool run_calls();
    void hold_core(core_t& core);
};

// The path of the script the game is running: the topmost frame that is not a test
// script ("test", "battle_test"), else the top frame, as a script path; empty with no
// engine or no frame.
counted_string_t CurrentScriptPath();

}  // namespace quenlow::core
