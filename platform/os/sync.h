// Locks and events, with the semantics of the kernel objects the game's code was
// written for: a critical section may be entered again by the thread that holds it,
// and an event is manual- or auto-reset.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform::os {

class CriticalSection {
public:
    void Enter() { mutex_.lock(); }
    bool TryEnter() { return mutex_.try_lock(); }
    void Leave() { mutex_.unlock(); }
    // Lockable, so std::lock_guard / std::scoped_lock work on it.
    void lock() { Enter(); }
    void unlock() { Leave(); }
    bool try_lock() { return TryEnter(); }

private:
    std::recursive_mutex mutex_;
};

inline constexpr uint32_t kWaitInfinite = 0xFFFFFFFFu;

class Event {
public:
    Event(bool manual_reset, bool initially_set) : manual_reset_(manual_reset), set_(initially_set) {}
    void Set();
    bool IsSet() const;
    // Waits until the event is set or the time runs out; true when it was set.
    // An auto-reset event is cleared by the wait that sees it set.
    bool Wait(uint32_t timeout_ms = kWaitInfinite);

private:
    mutable std::mutex mutex_;
    std::condition_variable cond_;
    const bool manual_reset_;
    bool set_;
};

}  // namespace platform::os
