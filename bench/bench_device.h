// The device of the drawing benchmarks: a 1280 × 720 back buffer on the offscreen
// video driver. The benchmark skips with a reason when no device can be made.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "graphics/d3d_app.h"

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

}  // namespace bench
