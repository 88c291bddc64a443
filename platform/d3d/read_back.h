// Looks at the device that a few drawers need and most code does not: a small part of
// a render target read back, and whether a texture stage can add a product.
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

// Whether a stage's multiply-add (arg0 + arg1 × arg2) is done as such; without it the
// stage adds its first two arguments only.
bool StagesMultiplyAdd(const Device& device);
// Tests: makes StagesMultiplyAdd answer false on this device.
void HideStageMultiplyAddForTesting(Device& device);

}  // namespace platform::d3d
