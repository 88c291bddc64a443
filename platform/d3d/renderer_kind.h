// What kind of renderer the device draws with, from the adapter's description.
#pragma once

namespace platform::d3d {

// True when the description (the GL renderer's own name) names a renderer that draws
// on the processor: there every full-screen pass costs milliseconds.
bool RendererDrawsInSoftware(const char* description);

}  // namespace platform::d3d
