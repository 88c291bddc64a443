// One running copy of the game per user.
//
// The running copy holds an exclusive lock on a file in the per-user folder; a
// second copy fails to take it and knows another runs. The operating system drops
// the lock when its holder ends in any way, so a crashed or killed copy never
// blocks the next start.
#pragma once

#include <string>

namespace platform::window {

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock() { Release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock on the file at `path` (UTF-8, made with its folders when
    // missing). False when another holder has it or the file cannot be made (logged).
    bool Acquire(const std::string& path);
    void Release();
    // Lets the lock go while this copy ends after a failure (its box may still wait):
    // the next holder learns it (previous_failed), so as not to make its log anew.
    void ReleaseAfterFailure();
    bool held() const { return fd_ >= 0; }
    // The holder before this one let the lock go after a failure.
    bool previous_failed() const { return previous_failed_; }

private:
    int fd_ = -1;
    bool previous_failed_ = false;
};

}  // namespace platform::window
