/*
 * Formats printf-style trace lines into a fixed buffer, hands them to the log and counts them, all
 * behind a switch taken once from the environment.
 */
#include "olib/trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "olib/log.h"
#include "platform/os/c_numbers.h"

namespace {
std::atomic<unsigned> g_lines_written{0};
}  // namespace

bool TraceEnabled() {
    static const bool enabled = [] {
        const char* value = std::getenv("QUENLOW_TRACE");
        return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
    }();
    return enabled;
}

void WriteTraceLine(const char* format, ...) {
    if (!TraceEnabled() || format == nullptr) return;
    const platform::os::scoped_c_locale_t c_rules;  // numbers as "1.5" whatever the locale
    // A longer line is cut to 511 characters plus the NUL.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Passed as an argument, so a percent sign in the text is not read as a format.
    WriteLogLine("trace: %s", text);
    ++g_lines_written;
}

unsigned TraceLinesWritten() {
    return g_lines_written;
}
