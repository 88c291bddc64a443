// The graphics layer's implementation of the draw-device interface the scene cores
// use (graphics/draw_device.h). D3DApplication::SetDevice installs it once the device
// exists; the record's teardown removes it.
#pragma once

namespace quenlow::graphic {

void install_draw_device();
void remove_draw_device();

}  // namespace quenlow::graphic
