// What kind of renderer the device draws with, from the adapter's description or
// the device itself. Work that reads pixels back each frame is worth it only where
// the renderer draws in software: a GPU waits for its pipeline to drain first.
#pragma once

namespace platform::d3d {

class Device;

// True when the description (the GL renderer's own name) names a renderer that draws
// on the processor: there every full-screen pass costs milliseconds.
bool RendererDrawsInSoftware(const char* description);
// The same of the renderer the device draws with.
bool DrawsInSoftware(const Device& device);

}  // namespace platform::d3d
