// While it lives, no file of the process may grow beyond `bytes` (RLIMIT_FSIZE): a write
// past the limit fails with EFBIG, as it does for a player whose system sets one, and
// the signal the system sends with it (SIGXFSZ) is ignored. Every thread's writes are
// held to it: keep it around the call under test only.
//
//   testing_support::FileSizeLimit limit(4);
//
// Header only, so that the test programs of the lowest layers use it without the
// support library.
#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace testing_support {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &before_);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &signal_before_);
        rlimit limit = before_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &before_);
        sigaction(SIGXFSZ, &signal_before_, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit before_{};
    struct sigaction signal_before_ {};
};

}  // namespace testing_support
