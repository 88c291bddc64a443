// The screen settings turned into the device's presentation parameters.
//
// Before the main window exists the screen settings are read and checked against
// the adapter (the device type, whether a window can be presented, the cursor and
// shader capabilities, the adapter and refresh rate chosen); every time a screen
// mode is applied, ReadPresentationSettings fills the presentation template
// (`g_present_template`) from them. Main thread only.
#pragma once

#include <cstdint>

namespace quenlow::app {

// The refresh rate and adapter of the chosen display mode, kept for the next
// device creation.
extern uint32_t g_chosen_refresh_rate;
extern uint32_t g_chosen_adapter;

// Reads the screen settings, checks the adapter for the device type, decides
// window or full screen, clears "HWCursor" and "ShaderEnable" where the device
// lacks them, sets the back-buffer size and the chosen adapter and refresh rate,
// then ReadPresentationSettings. Needs the `D3DApplication` record.
void PrepareScreenSettings();

// Back-buffer format, depth-stencil format, refresh rate, presentation interval and
// multisampling of `g_present_template` from "Fullcolor", "DepthFormat" and "Vsync".
void ReadPresentationSettings();

}  // namespace quenlow::app
