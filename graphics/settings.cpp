#include "graphics/settings.h"

#include "platform/d3d/device.h"

namespace quenlow::graphic::settings {

int32_t enable_image_cache = platform::d3d::PhysicalMemoryBytes() >= (uint64_t{1} << 30) ? 1 : 0;
int32_t mip_map = 1;
int32_t texture_filter_min = 1;
int32_t texture_filter_mag = 1;
float screen_scale = 1.0f;

}  // namespace quenlow::graphic::settings
