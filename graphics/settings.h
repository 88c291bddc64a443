// Settings and screen values the graphics layer reads.
//
// The shell's settings reader writes them at start-up and the settings pages when
// they change; until then they hold their built-in defaults. The graphics layer
// only reads them.
#pragma once

#include <cstdint>

namespace quenlow::graphic::settings {

// "EnableImageCache": decoded images are kept in the image-file cache. Built in: on
// when the machine has at least 1 GiB of memory (`init_image_cache_flag`, run before
// main and before the settings are read).
extern int32_t enable_image_cache;
void init_image_cache_flag();
// The built-in value for a total physical memory: the 64-bit count when `has_64` is
// set, else the 32-bit count of the older query.
int32_t image_cache_flag_for(bool has_64, uint64_t total_64, uint32_t total_32);
// "MipMap": file textures are loaded with mip levels (cleared when the device cannot mip-map).
extern int32_t mip_map;
// "TextureFilterMin", "TextureFilterMag": 0 point, 1 linear, n ≥ 2 anisotropic 2^(n−1).
extern int32_t texture_filter_min;
extern int32_t texture_filter_mag;
// The scale of the 1280 × 720 design area in the back buffer.
extern float screen_scale;

// The 1280 × 720 design area placed in a back buffer of that size (the letterbox
// rectangle, where every 2D output stands): scaled by min(width / 1280, height / 720),
// its size truncated, centred with integer halves of the free width and height.
struct design_area_t {
    int32_t left = 0, top = 0, right = 1280, bottom = 720;
    double scale = 1.0;
};
design_area_t place_design_area(uint32_t width, uint32_t height);
// The letterbox the shell placed for its back buffer (`place_letterbox`, with the
// back buffer's size), and the design area of a back buffer of that size: the
// letterbox, or the whole back buffer while none was placed for that size (placing
// an empty back buffer forgets the letterbox).
void place_letterbox(uint32_t width, uint32_t height);
design_area_t design_area_of(uint32_t width, uint32_t height);

}  // namespace quenlow::graphic::settings
