// Settings and screen values the graphics layer reads.
//
// The shell's settings reader writes them at start-up and the settings pages when
// they change; until then they hold their built-in defaults. The graphics layer
// only reads them.
#pragma once

#include <cstdint>

namespace quenlow::graphic::settings {

// "EnableImageCache": decoded images are kept in the image-file cache. Built in: on
// when the machine has at least 1 GiB of memory.
extern int32_t enable_image_cache;
// "MipMap": file textures are loaded with mip levels (cleared when the device cannot mip-map).
extern int32_t mip_map;
// "TextureFilterMin", "TextureFilterMag": 0 point, 1 linear, n ≥ 2 anisotropic 2^(n−1).
extern int32_t texture_filter_min;
extern int32_t texture_filter_mag;
// The scale of the 1280 × 720 design area in the back buffer.
extern float screen_scale;

}  // namespace quenlow::graphic::settings
