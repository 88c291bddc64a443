// Collects what reaches the debugger output while it lives. Every log line goes to
// the debugger output, so tests read the log's text from here. Logging is switched
// on for the capture's lifetime and put back afterwards.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

namespace testing_support {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text();
    void clear();
    bool contains(const std::string& part) { return text().find(part) != std::string::npos; }
    // How often `part` occurs (overlapping occurrences count).
    size_t count(const std::string& part);

private:
    std::function<void(const char*)> previous_;
    int saved_enabled_ = 1;
    std::mutex mutex_;
    std::string text_;
};

}  // namespace testing_support
