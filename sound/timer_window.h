// Window timers for the sound subsystem.
//
// Sounds fade and free themselves on timers of the game window, and the music
// window fades on a timer of its own. A timer is named by an id unique within its
// window; setting an id that runs replaces it (new period, new procedure). The
// procedure receives the id only and finds its object by it, so that a timer never
// outlives what it works on.
//
// timer_table_t keeps a window's timers and runs them from the main loop (or from a
// test, with a clock of its own); like window timers, a timer that is late fires
// once, not once per missed period. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

namespace quenlow::sound {

using timer_proc_t = void (*)(uint32_t id);

class timer_window_t {
public:
    virtual ~timer_window_t() = default;
    // Starts or replaces timer `id`; a period below 10 ms counts as 10 ms.
    virtual void set_timer(uint32_t id, uint32_t period_ms, timer_proc_t proc) = 0;
    // Unknown ids are ignored.
    virtual void kill_timer(uint32_t id) = 0;
};

class timer_table_t final : public timer_window_t {
public:
    void set_timer(uint32_t id, uint32_t period_ms, timer_proc_t proc) override;
    void kill_timer(uint32_t id) override;

    // Makes `now_ms` the table's time and runs every timer due by then, each once,
    // in id order. A procedure may set or kill timers, its own included; a timer set
    // during the pass is first due a period after `now_ms`. Returns the count run.
    int run_due(uint64_t now_ms);
    // Advances the table's time by `ms` and runs what is due.
    int advance(uint64_t ms) { return run_due(now_ms_ + ms); }

    bool has_timer(uint32_t id) const { return timers_.count(id) != 0; }
    size_t count() const { return timers_.size(); }
    uint64_t now_ms() const { return now_ms_; }

private:
    // The sound tests read a timer's period.
    friend struct timer_table_test_access_t;
    struct timer_t {
        uint32_t period_ms;
        timer_proc_t proc;
        uint64_t due_ms;
    };
    std::map<uint32_t, timer_t> timers_;
    uint64_t now_ms_ = 0;
};

}  // namespace quenlow::sound
