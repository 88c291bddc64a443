// Events over a mutex and condition variable.
#include "platform/os/sync.h"

#include <chrono>

namespace platform::os {

void Event::Set() {
    {
        std::lock_guard lock(mutex_);
        set_ = true;
    }
    // Every waiter rechecks the flag, so an auto-reset event still releases one.
    cond_.notify_all();
}

bool Event::IsSet() const {
    std::lock_guard lock(mutex_);
    return set_;
}

bool Event::Wait(uint32_t timeout_ms) {
    std::unique_lock lock(mutex_);
    auto is_set = [this] { return set_; };
    if (timeout_ms == kWaitInfinite)
        cond_.wait(lock, is_set);
    else if (!cond_.wait_for(lock, std::chrono::milliseconds(timeout_ms), is_set))
        return false;
    if (!manual_reset_) set_ = false;
    return true;
}

}  // namespace platform::os
