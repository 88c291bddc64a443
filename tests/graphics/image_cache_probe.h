// What the image-file cache holds now, for tests: its entries, their bytes, and a budget
// a test can lower for a while. Each reads the cache under the graphics lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "graphics/d3d_app.h"
#include "graphics/image_cache_state.h"

inline size_t ImageCacheEntryCount() {
    std::lock_guard lock(GraphicsLock());
    return TheImageCache().entries.size();
}

inline int32_t ImageCacheTotalBytes() {
    std::lock_guard lock(GraphicsLock());
    return TheImageCache().total_bytes;
}

// Sets the budget and gives the one it replaced.
inline int32_t SetImageCacheBudget(int32_t budget) {
    std::lock_guard lock(GraphicsLock());
    const int32_t before = TheImageCache().budget;
    TheImageCache().budget = budget;
    return before;
}
