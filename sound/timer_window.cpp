/*
 * Keeps timers by id and runs the due ones against a clock that does not move backwards.
 */
#include "sound/timer_window.h"

#include <algorithm>
#include <vector>

namespace quenlow::sound {

namespace {
constexpr uint32_t kMinimumPeriodMs = 10;
}

void timer_table_t::set_timer(uint32_t id, uint32_t period_ms, timer_proc_t proc) {
    if (proc == nullptr) return;
    const uint32_t period = std::max(period_ms, kMinimumPeriodMs);
    timers_[id] = timer_t{period, proc, now_ms_ + period};
}

void timer_table_t::kill_timer(uint32_t id) {
    timers_.erase(id);
}

int timer_table_t::run_due(uint64_t now_ms) {
    now_ms_ = std::max(now_ms_, now_ms);
    std::vector<uint32_t> due;
    // Ids are collected first because a procedure may change the map during the pass.
    for (const auto& [id, timer] : timers_)
        if (timer.due_ms <= now_ms_) due.push_back(id);
    int ran = 0;
    for (uint32_t id : due) {
        auto it = timers_.find(id);
        // Killed or replaced by an earlier procedure of this pass: not due any more.
        if (it == timers_.end() || it->second.due_ms > now_ms_) continue;
        // Rescheduled before the call, since the procedure may erase this entry. With period 10
        // and due time 50, a run at 95 sets 105.
        it->second.due_ms = now_ms_ + it->second.period_ms;
        timer_proc_t proc = it->second.proc;
        proc(id);
        ++ran;
    }
    return ran;
}

}  // namespace quenlow::sound
