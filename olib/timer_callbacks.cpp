/*
 * Keeps callbacks in one mutex-guarded map and runs those whose interval has passed. Registering
 * stamps an entry with the current time; a pass gathers the due ids under the lock, then for each
 * id locks again, copies out callback and context, and calls with the lock released. No thread is
 * started here: callbacks run on the thread that makes the pass.
 */
#include "olib/timer_callbacks.h"

#include <map>
#include <mutex>
#include <vector>

#include "olib/time_utils.h"

namespace {

struct timer_entry_t {
    TimerCallback callback;
    void* context;
    double last_run;  // seconds of the last run (of the registration at first)
};

struct timer_registry_t {
    std::mutex lock;
    std::map<uint32_t, timer_entry_t> entries;
    uint32_t next_id = 1;
};

timer_registry_t& Registry() {
    static timer_registry_t registry;
    return registry;
}

}  // namespace

uint32_t RegisterTimerCallback(TimerCallback callback, void* context) {
    if (callback == nullptr) return 0;
    // Read before locking, so an installed override clock does not run while the registry is held.
    const double now = GetTimeSeconds();
    timer_registry_t& registry = Registry();
    std::lock_guard guard(registry.lock);
    // Ids wrap after 2^32 registrations; skip 0 and ids still in use.
    while (registry.next_id == 0 || registry.entries.count(registry.next_id) != 0) ++registry.next_id;
    const uint32_t id = registry.next_id++;
    registry.entries[id] = timer_entry_t{callback, context, now};
    return id;
}

void UnregisterTimerCallback(uint32_t id) {
    timer_registry_t& registry = Registry();
    std::lock_guard guard(registry.lock);
    registry.entries.erase(id);
}

int RunDueTimerCallbacks(double now_seconds) {
    timer_registry_t& registry = Registry();
    std::vector<uint32_t> due;
    {
        std::lock_guard guard(registry.lock);
        for (const auto& [id, entry] : registry.entries)
            if (now_seconds - entry.last_run >= kTimerCallbackInterval) due.push_back(id);
    }
    int run = 0;
    for (uint32_t id : due) {
        // Looked up again: an earlier callback may have removed this one.
        TimerCallback callback = nullptr;
        void* context = nullptr;
        {
            std::lock_guard guard(registry.lock);
            auto it = registry.entries.find(id);
            if (it == registry.entries.end()) continue;
            // Stamped with the pass's time, so missed intervals are not made up: last run at 1.000
            // and a pass at 1.035 give one run, the next due from about 1.045.
            it->second.last_run = now_seconds;
            callback = it->second.callback;
            context = it->second.context;
        }
        callback(id, context);
        ++run;
    }
    return run;
}
