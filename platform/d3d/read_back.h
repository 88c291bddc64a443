// A small part of a render target read back, which a few drawers need and most code
// does not. Each read makes a GPU drain its pipeline: see renderer_kind.h.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d/types.h"

namespace platform::d3d {

class Device;
class Surface;

// The ARGB pixels of a rectangle of a render target, rows top first, without reading
// the whole surface back. kInvalidCall for a rectangle outside the surface.
Result ReadRect(Device& device, Surface* render_target, const Rect& rect, std::vector<uint32_t>* out);

}  // namespace platform::d3d
