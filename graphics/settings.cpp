#include "graphics/settings.h"

#include "platform/os/system_info.h"

namespace quenlow::graphic::settings {

int32_t enable_image_cache = 0;

int32_t image_cache_flag_for(bool has_64, uint64_t total_64, uint32_t total_32) {
    const uint64_t total = has_64 ? total_64 : total_32;
    return total >= (uint64_t{1} << 30) ? 1 : 0;
}

void init_image_cache_flag() {
    uint64_t total_64 = 0;
    uint32_t total_32 = 0;
    const bool has_64 = platform::os::QueryTotalPhysicalMemory(total_64);
    if (!has_64) platform::os::QueryTotalPhysicalMemory32(total_32);
    enable_image_cache = image_cache_flag_for(has_64, total_64, total_32);
}

namespace {
// Before main: the shell reads the stored setting over this default.
const bool image_cache_flag_initialised = (init_image_cache_flag(), true);
}  // namespace
int32_t mip_map = 1;
int32_t texture_filter_min = 1;
int32_t texture_filter_mag = 1;
float screen_scale = 1.0f;

}  // namespace quenlow::graphic::settings
