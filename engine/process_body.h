// Process bodies: how a system with a scene core (the camp, the battle) runs as a
// process on the process stack.
//
// An owner (one static object per kind, named after its process) holds at most one
// body; the body is the `CProcess` on the stack and owns the core. Each frame the
// body's Update runs one core step and its Draw draws the core; when the core's draw
// reports that the core is finished, the owner is told: the immediate owner (the camp)
// releases its body, the stepping owner (the battle) suspends it beneath the process
// that covers it, to be run again later.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/process.h"

namespace quenlow::core {
class core_t;
namespace stepping {
class core_t;
}
}  // namespace quenlow::core

namespace quenlow::process {

namespace common {

class process_t {
public:
    class body_t : public CProcess {
    public:
        body_t(process_t& owner, std::shared_ptr<core::core_t> core);
        // Runs one core step with this body as the process; returns 1.
        int32_t Update(double step) override;
        // Draws the core; when the core is finished, tells the owner (which may
        // destroy this body). 1 when the core is alive or the owner's answer was true.
        int32_t Draw() override;
        // Passes the message to the core's window hook (never consumed).
        int32_t OnWindowMessage(window_handle_t hwnd, uint32_t msg, uintptr_t wparam,
                                intptr_t lparam) override;
        void Reserved() override {}

        process_t* owner;  // cleared when the owner goes first
        std::shared_ptr<core::core_t> core;
        int32_t run_state = 0;  // 1 while the core runs
        uint8_t hold = 0;       // the core steps with step 0 and without input while set
        core::stepping::core_t* stepping_core = nullptr;  // the core of a stepping body
    };

    explicit process_t(const char* process_name) : name(process_name) {}
    process_t(const process_t&) = delete;
    process_t& operator=(const process_t&) = delete;
    // Drops the owner's reference of the body.
    virtual ~process_t();

    // Called by the body when its core reports that it is finished.
    virtual bool on_core_finished() = 0;

    const char* name;
    std::shared_ptr<body_t> body;  // null when none
};

}  // namespace common

namespace immediate {

// The camp's owner: a body runs from its start until its core is finished.
class process_t : public common::process_t {
public:
    using common::process_t::process_t;
    using factory_t = std::function<std::shared_ptr<core::core_t>()>;

    // -1 when a body exists; 0 when the factory is empty, throws or gives no core
    // (no body is kept); 1 when a body runs, active and visible.
    int32_t start(const factory_t& factory);
    // Drops the body; returns false.
    bool release();
    bool on_core_finished() override { return release(); }
};

}  // namespace immediate

namespace stepping {

// The battle's owner: a body is made inactive and invisible, lowered beneath the
// process that covers it, run (brought to the top) by the battle's run operation,
// and suspended again when its core is finished; it lives until released.
class process_t : public common::process_t {
public:
    using common::process_t::process_t;
    using factory_t = std::function<std::shared_ptr<core::stepping::core_t>()>;

    // As the immediate start, but the body starts inactive, invisible and not running,
    // and is suspended at once.
    int32_t start(const factory_t& factory);
    // Lowers the body (when on top) just above the nearest "Script" process beneath it;
    // after a run, clears `ran`, stops and deactivates the body and tells its core.
    // Returns true.
    bool suspend();
    // The battle's run: brings the body to the top; on the first run sets `ran`, makes
    // the body run and active and tells its core `on_run`.
    void run();
    // Drops the body.
    void release();
    bool on_core_finished() override { return suspend(); }

    bool ran = false;
};

}  // namespace stepping

}  // namespace quenlow::process
