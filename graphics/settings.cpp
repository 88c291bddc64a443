/*
 * Holds the graphics settings and computes the image-cache default and the placement of the design
 * area. The cache default is worked out from the machine's memory during static initialisation.
 * One placement is stored with its back buffer size, and design_area_of hands it out only for that
 * size.
 */
#include "graphics/settings.h"

#include <algorithm>

#include "platform/os/system_info.h"

namespace quenlow::graphic::settings {

// Constant-initialised, so this 0 is in place before the dynamic initialiser below writes its
// result.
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

design_area_t place_design_area(uint32_t width, uint32_t height) {
    // For 1920 × 1200 the scale is min(1.5, 1.667) = 1.5, giving a 1920 × 1080 area with left 0
    // and top 60.
    const double scale = std::min(width / 1280.0, height / 720.0);
    const auto w = static_cast<int32_t>(1280.0 * scale);
    const auto h = static_cast<int32_t>(720.0 * scale);
    const int32_t left = (static_cast<int32_t>(width) - w) / 2;
    const int32_t top = (static_cast<int32_t>(height) - h) / 2;
    return {left, top, left + w, top + h, scale};
}

namespace {
struct placed_t {
    uint32_t width = 0, height = 0;
    design_area_t area;
};
placed_t g_placed;
}  // namespace

void place_letterbox(uint32_t width, uint32_t height) {
    g_placed = {width, height, place_design_area(width, height)};
}

design_area_t design_area_of(uint32_t width, uint32_t height) {
    // The width test keeps the initial 0 × 0 record from matching.
    if (g_placed.width == width && g_placed.height == height && width > 0) return g_placed.area;
    return {0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height), 1.0};
}

}  // namespace quenlow::graphic::settings
