// Runs `body` on a thread of its own that file permissions hold to even when the tests
// run as root, so that a read-only folder refuses it as it refuses a player:
//
//   testing_support::RunHeldToPermissions([&] { ok = WriteFileSafely(path, writer, true); });
//
// The thread gives up the capabilities that pass over permissions; capabilities are a
// thread's own on Linux, so the rest of the process keeps them. Header only, so that
// the test programs of the lowest layers use it without the support library.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <functional>
#include <thread>

namespace testing_support {

inline void RunHeldToPermissions(const std::function<void()>& body) {
    std::thread thread([&body] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
        if (syscall(SYS_capget, &header, data) == 0) {
            for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
                data[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
            syscall(SYS_capset, &header, data);
        }
        body();
    });
    thread.join();
}

}  // namespace testing_support
