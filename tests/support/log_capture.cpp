/*
 * Gathers debug output while the object lives; nested captures must end in reverse order, as each
 * puts back the hook it found.
 */
#include "tests/support/log_capture.h"

#include "olib/log.h"
#include "platform/os/debug_output.h"

namespace testing_support {

LogCapture::LogCapture() : saved_enabled_(g_log_enabled) {
    g_log_enabled = 1;
    previous_ = platform::os::SetDebugOutputHook([this](const char* text) {
        std::lock_guard lock(mutex_);
        text_ += text;
    });
}

LogCapture::~LogCapture() {
    platform::os::SetDebugOutputHook(previous_);
    g_log_enabled = saved_enabled_;
}

// Returns a copy, as other threads may still append.
std::string LogCapture::text() {
    std::lock_guard lock(mutex_);
    return text_;
}

void LogCapture::clear() {
    std::lock_guard lock(mutex_);
    text_.clear();
}

size_t LogCapture::count(const std::string& part) {
    const std::string all = text();
    size_t n = 0;
    // Moving on by one counts overlaps: "aa" occurs twice in "aaa".
    for (size_t at = all.find(part); at != std::string::npos; at = all.find(part, at + 1)) ++n;
    return n;
}

}  // namespace testing_support
