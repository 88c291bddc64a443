// The program's clock: seconds since its first reading, never going back.
//
// Every animation and frame step reads GetTimeSeconds. Any thread may call it.
#pragma once

#include <atomic>

// Seconds since the first call (which returns 0); never smaller than a value
// returned before. While a clock override is set, the override's reading instead.
double GetTimeSeconds();

// The monotonic clock itself, whatever override is set: for pacing the frames.
double GetRealTimeSeconds();

// While set, GetTimeSeconds answers `clock()`: a recorded replay puts its own frame
// time here, so that everything the game times by the clock (key holds, waits,
// deadlines) repeats exactly from run to run. The clock must never go back. Null
// restores the monotonic clock.
void SetClockOverride(double (*clock)());

namespace quenlow {

// Keeps a series of clock readings from going back: a reading below the largest
// one seen so far answers that largest one again.
class monotonic_seconds_t {
public:
    double update(double elapsed) noexcept {
        double last = last_.load(std::memory_order_relaxed);
        while (elapsed > last) {
            if (last_.compare_exchange_weak(last, elapsed, std::memory_order_relaxed)) return elapsed;
        }
        return last;
    }

private:
    std::atomic<double> last_{0.0};
};

}  // namespace quenlow
