#include "platform/window/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/os/debug_output.h"
#include "platform/os/files.h"

namespace platform::window {

bool InstanceLock::Acquire(const std::string& path) {
    Release();
    const std::string native = os::NativePath(path);
    const size_t slash = native.rfind('/');
    if (slash != std::string::npos && slash > 0) os::CreateFolders(native.substr(0, slash));
    const int fd = ::open(native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        os::DebugOutput(("InstanceLock: " + native + ": " + std::strerror(errno) + "\n").c_str());
        return false;
    }
    // flock belongs to this open file, so a second open in the same process is refused too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // The file holds a word only while a copy that failed is still ending; taken, it is
    // emptied for the next holder.
    char word = 0;
    previous_failed_ = ::pread(fd, &word, 1, 0) == 1;
    if (previous_failed_ && ::ftruncate(fd, 0) != 0)
        os::DebugOutput(("InstanceLock: " + native + ": " + std::strerror(errno) + "\n").c_str());
    fd_ = fd;
    return true;
}

void InstanceLock::ReleaseAfterFailure() {
    if (fd_ < 0) return;
    static constexpr char kWord[] = "failed\n";
    if (::pwrite(fd_, kWord, sizeof kWord - 1, 0) != static_cast<ssize_t>(sizeof kWord - 1))
        os::DebugOutput((std::string("InstanceLock: ") + std::strerror(errno) + "\n").c_str());
    Release();
}

void InstanceLock::Release() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace platform::window
