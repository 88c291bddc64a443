// What the image-file cache holds: one process-wide instance, read and changed only
// under the graphics lock. The cache's own functions (image_cache.h) are its users;
// tests read it to see what a load left behind.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct image_cache_entry_t {
    std::shared_ptr<const std::vector<uint8_t>> bmp;  // a whole BMP file
    double last_used = 0;                             // seconds of the program clock
};

struct image_cache_t {
    int32_t total_bytes = 0;                                       // the sizes of the BMP files held
    int32_t budget = 0;                                            // fixed at start from the machine's memory
    std::unordered_map<std::string, image_cache_entry_t> entries;  // by ImageCacheKey
};

image_cache_t& TheImageCache();
