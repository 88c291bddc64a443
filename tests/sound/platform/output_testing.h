// What the sound output's tests share: the output's format and a record of what the
// output told, which its thread writes (keep one alive until the output is gone).
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/sound/device.h"
#include "platform/sound/types.h"

namespace output_testing {

// 16-bit stereo at 44.1 kHz, the game's output.
inline platform::sound::WaveFormat Stereo16() {
    return {.format_tag = platform::sound::kFormatPcm,
            .channels = 2,
            .samples_per_sec = 44100,
            .avg_bytes_per_sec = 176400,
            .block_align = 4,
            .bits_per_sample = 16};
}

// What the output told, in order.
struct told_t {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::pair<bool, std::string>> events;

    platform::sound::OutputEvents Listener() {
        return [this](bool back, const std::string& what) {
            std::lock_guard guard(lock);
            events.emplace_back(back, what);
            changed.notify_all();
        };
    }
    // False when fewer than `count` came within `give_up`.
    bool WaitFor(size_t count, std::chrono::seconds give_up) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, give_up, [&] { return events.size() >= count; });
    }
    std::vector<std::pair<bool, std::string>> Events() {
        std::lock_guard guard(lock);
        return events;
    }
};

}  // namespace output_testing
