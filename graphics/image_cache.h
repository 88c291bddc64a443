// The image-file cache.
//
// Texture files are decoded once and kept in memory re-encoded as BMP, so that a
// texture released and loaded again (as at every scene change) costs a fast BMP
// read instead of a PNG or JPEG decode. Entries are keyed by the path, lower-cased
// (Shift-JIS trail bytes untouched); the cache holds at most a byte budget derived
// from the machine's memory and drops the least recently used image first. Every
// operation runs under the graphics lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "olib/local_block.h"

// What a load hands back: the bytes of a file read whole, or a cached BMP block (kept
// alive by the holder even if the cache drops it meanwhile).
struct ImageBytes {
    local_block_t buffer;
    std::shared_ptr<const std::vector<uint8_t>> block;
    uint32_t size = 0;
    const uint8_t* data = nullptr;
};

// Set by callers for loads that must not enter the cache; they put the previous value back.
extern uint8_t image_cache_bypass;
// Keeps the loads made while it lives out of the cache; the setting before it comes
// back when it goes, also when an exception leaves the scope.
class image_cache_bypass_t {
public:
    image_cache_bypass_t() : saved_(image_cache_bypass) { image_cache_bypass = 1; }
    ~image_cache_bypass_t() { image_cache_bypass = saved_; }
    image_cache_bypass_t(const image_cache_bypass_t&) = delete;
    image_cache_bypass_t& operator=(const image_cache_bypass_t&) = delete;

private:
    uint8_t saved_;
};

// With use_cache, LoadImageFileCached; else the file read whole. A missing file gives
// data null and size 0.
void LoadImageFile(ImageBytes* out, const char* path, bool use_cache);
void LoadImageFileCached(ImageBytes* out, const char* path);
// A BMP file of the picture, or null when the bytes are not an image.
std::shared_ptr<const std::vector<uint8_t>> ConvertImageToBmp(const void* bytes, size_t count);
void ClearImageFileCache();

// The byte budget for a machine: min(512 MiB, or 256 MiB with less than 0xA0000000 bytes of
// address space; physical / 8), at least 128 MiB.
int32_t ImageCacheBudgetFor(uint64_t total_physical, uint64_t total_virtual);
// Lower-cased key as the cache forms it.
std::string ImageCacheKey(const char* path);
