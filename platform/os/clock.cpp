// Clocks over clock_gettime.
#include "platform/os/clock.h"

#include <errno.h>
#include <time.h>

#include <cstdio>

namespace platform::os {
namespace {

constexpr uint64_t kNanosecondsPerSecond = 1000000000ull;
// Seconds between 1601-01-01 and 1970-01-01.
constexpr int64_t kFileTimeEpochOffset = 11644473600ll;

// The zeroed ts makes a failed clock read count as 0. In 64 bits the nanoseconds last for over 500
// years.
uint64_t Nanoseconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * kNanosecondsPerSecond + static_cast<uint64_t>(ts.tv_nsec);
}

}  // namespace

uint64_t MonotonicTicks() {
    return Nanoseconds(CLOCK_MONOTONIC);
}
uint64_t MonotonicFrequency() {
    return kNanosecondsPerSecond;
}

uint32_t MonotonicMilliseconds() {
    return static_cast<uint32_t>(Nanoseconds(CLOCK_MONOTONIC) / 1000000ull);
}

void SleepMilliseconds(uint32_t ms) {
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // A signal ends nanosleep early and leaves the remaining time in left, so the loop sleeps only
    // the rest. Any other error ends the wait.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

uint64_t CurrentFileTime() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return FileTimeFromUnix(ts.tv_sec, static_cast<uint32_t>(ts.tv_nsec));
}

uint64_t FileTimeFromUnix(int64_t seconds, uint32_t nanoseconds) {
    // Times before 1601 have no file time; they clamp to its start.
    if (seconds < -kFileTimeEpochOffset) return 0;
    // Unix time 0 gives 116444736000000000; nanoseconds below a full 100 are dropped.
    return static_cast<uint64_t>(seconds + kFileTimeEpochOffset) * 10000000ull + nanoseconds / 100;
}

std::string FormatLocalDateTime(uint64_t file_time) {
    // The subtraction is signed, so file times before 1970 become negative Unix seconds.
    const time_t seconds =
        static_cast<time_t>(static_cast<int64_t>(file_time / 10000000ull) - kFileTimeEpochOffset);
    tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return {};
    char text[64];
    // The short date and the time as a Japanese user's defaults write them.
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

}  // namespace platform::os
