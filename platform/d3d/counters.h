// The device's work counters: what it was asked to do, the figures a frame's cost
// follows on a software renderer. Counts are exact and repeatable, unlike times, so
// benchmarks print them beside their times and the debug overlay shows the last frame's.
#pragma once

#include <cstdint>

namespace platform::d3d {

class Device;

struct frame_counters_t {
    uint64_t draw_calls = 0;
    uint64_t primitives = 0;
    uint64_t state_changes = 0;     // a state, texture, transform or vertex format set to a new value
    uint64_t redundant_states = 0;  // the same, set to the value it already had
    uint64_t texture_uploads = 0;   // texture pictures sent to the GPU
    uint64_t upload_bytes = 0;      // their size as sent (4 bytes a pixel)
    uint64_t target_switches = 0;   // render target or depth buffer changed
    uint64_t clears = 0;            // rectangles cleared or colour-filled
    uint64_t read_backs = 0;        // pixels read back from a target: a GPU drains its pipeline first
};

// The work done between two readings of running totals.
inline frame_counters_t CountersSince(const frame_counters_t& now, const frame_counters_t& then) {
    return {now.draw_calls - then.draw_calls,
            now.primitives - then.primitives,
            now.state_changes - then.state_changes,
            now.redundant_states - then.redundant_states,
            now.texture_uploads - then.texture_uploads,
            now.upload_bytes - then.upload_bytes,
            now.target_switches - then.target_switches,
            now.clears - then.clears,
            now.read_backs - then.read_backs};
}

// The work between the device's last two Presents: the last frame shown.
const frame_counters_t& LastFrameCounters(const Device& device);

}  // namespace platform::d3d
