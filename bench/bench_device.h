// The device of the drawing benchmarks: a 1280 × 720 back buffer on the offscreen
// video driver. The benchmark skips with a reason when no device can be made.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "graphics/d3d_app.h"
#include "platform/d3d/counters.h"
#include "tests/graphics/d3d/device_probe.h"

namespace bench {

// True when g_d3d_app holds a device; otherwise the state is skipped and g_d3d_app empty.
inline bool OpenBenchDevice(benchmark::State& state, d3d::Format depth_stencil) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    g_d3d_app = D3DApplication::Create();
    if (!g_d3d_app) {
        state.SkipWithError("no video");
        return false;
    }
    d3d::PresentParameters p = g_present_template;
    p.back_buffer_width = 1280;
    p.back_buffer_height = 720;
    if (depth_stencil != d3d::Format::Unknown) p.auto_depth_stencil_format = depth_stencil;
    if (g_d3d_app->SetDevice(&p, d3d::DeviceType::Hal) != S_OK) {
        state.SkipWithError("no device");
        g_d3d_app.reset();
        return false;
    }
    return true;
}

// Reads the device's running work counters before a benchmark's frames.
inline d3d::frame_counters_t DeviceCountsNow() {
    d3d::Device* device = D3DDevice();
    return device ? d3d::DeviceCounters(*device) : d3d::frame_counters_t{};
}

// Prints a frame's device work beside its time: the counts since `before`, per iteration.
inline void ReportDeviceCounts(benchmark::State& state, const d3d::frame_counters_t& before) {
    d3d::Device* device = D3DDevice();
    if (!device || state.iterations() == 0) return;
    const d3d::frame_counters_t c = d3d::CountersSince(d3d::DeviceCounters(*device), before);
    const auto per_frame = [&](uint64_t n) {
        return static_cast<double>(n) / static_cast<double>(state.iterations());
    };
    state.counters["draws"] = per_frame(c.draw_calls);
    state.counters["states"] = per_frame(c.state_changes);
    state.counters["same_states"] = per_frame(c.redundant_states);
    state.counters["uploads"] = per_frame(c.texture_uploads);
    state.counters["upload_KiB"] = per_frame(c.upload_bytes) / 1024.0;
    state.counters["targets"] = per_frame(c.target_switches);
    state.counters["clears"] = per_frame(c.clears);
}

}  // namespace bench
