// The program's clock over the platform's monotonic ticks.
#include "olib/time_utils.h"

#include <atomic>
#include <cstdint>

#include "platform/os/clock.h"

namespace {

struct clock_start_t {
    uint64_t ticks = platform::os::MonotonicTicks();
    double frequency = static_cast<double>(platform::os::MonotonicFrequency());
};

std::atomic<double (*)()> g_clock_override{nullptr};

}  // namespace

void SetClockOverride(double (*clock)()) {
    g_clock_override.store(clock, std::memory_order_release);
}

double GetTimeSeconds() {
    // One load serves both the test and the call, so a concurrent reset to null cannot slip in
    // between them.
    if (double (*clock)() = g_clock_override.load(std::memory_order_acquire)) return clock();
    return GetRealTimeSeconds();
}

double GetRealTimeSeconds() {
    static const clock_start_t start;
    static quenlow::monotonic_seconds_t last;
    const uint64_t now = platform::os::MonotonicTicks();
    // The ticks are unsigned, so a reading at or before the origin is caught before the
    // subtraction; otherwise it would wrap to a huge time, which `last` would then keep answering.
    const double elapsed = start.frequency > 0.0 && now > start.ticks
                               ? static_cast<double>(now - start.ticks) / start.frequency
                               : 0.0;
    return last.update(elapsed);
}
