// Locks and scope guards of the engine.
//
// critical_section_t is a recursive lock (the thread holding it may enter again);
// critical_section_guard_t holds one for a scope and leaves it at the scope's end,
// also when an exception passes. depth_guard_t is the end-of-scope half of a
// re-entry counter: the caller refuses to enter while the counter is non-zero,
// increments it on entry, and the guard decrements it on the way out.
#pragma once

#include "platform/os/sync.h"

namespace quenlow {

class critical_section_t {
public:
    critical_section_t() = default;
    critical_section_t(const critical_section_t&) = delete;
    critical_section_t& operator=(const critical_section_t&) = delete;

    void lock() { section_.Enter(); }
    void unlock() { section_.Leave(); }
    bool try_lock() { return section_.TryEnter(); }

private:
    platform::os::CriticalSection section_;
};

class critical_section_guard_t {
public:
    explicit critical_section_guard_t(critical_section_t* section) : section_(section) {
        if (section_ != nullptr) section_->lock();
    }
    ~critical_section_guard_t() {
        if (section_ != nullptr) section_->unlock();
    }
    critical_section_guard_t(const critical_section_guard_t&) = delete;
    critical_section_guard_t& operator=(const critical_section_guard_t&) = delete;

private:
    critical_section_t* section_;
};

// Decrements the re-entry counter the caller incremented on entry.
inline void depth_guard_release(int* counter) {
    if (counter != nullptr) --*counter;
}

class depth_guard_t {
public:
    explicit depth_guard_t(int* counter) : counter_(counter) {}
    ~depth_guard_t() { depth_guard_release(counter_); }
    depth_guard_t(const depth_guard_t&) = delete;
    depth_guard_t& operator=(const depth_guard_t&) = delete;

private:
    int* counter_;
};

}  // namespace quenlow
