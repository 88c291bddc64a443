// Monotonic clock and sleeping.
#pragma once

#include <cstdint>
#include <string>

namespace platform::os {

// Ticks of a monotonic clock that never steps back, and its frequency per second.
uint64_t MonotonicTicks();
uint64_t MonotonicFrequency();
// Milliseconds of a monotonic clock, wrapping at 2^32 like the multimedia timer.
uint32_t MonotonicMilliseconds();
void SleepMilliseconds(uint32_t ms);

// The current wall-clock time as a file time: 100 ns ticks since 1601-01-01 UTC.
uint64_t CurrentFileTime();
// Unix seconds and nanoseconds <-> file time ticks.
uint64_t FileTimeFromUnix(int64_t seconds, uint32_t nanoseconds);
// A file time in local time as the user's short date and time ("2026/12/15 9:05:07").
std::string FormatLocalDateTime(uint64_t file_time);

}  // namespace platform::os
