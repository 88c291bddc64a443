/*
 * Loads image files as raw bytes or through a process-wide cache of pictures re-encoded as BMP. A
 * cached load looks up the lower-cased path under the graphics lock. A hit shares the stored
 * block; a miss reads the file, converts it, drops the least recently used entries until the new
 * one fits and stores it. The entries and their byte total have to change together, because
 * eviction trusts the total.
 */
#include "graphics/image_cache.h"

#include <mutex>

#include "graphics/d3d_app.h"
#include "graphics/image_cache_state.h"
#include "olib/file.h"
#include "platform/d3d/image.h"
#include "platform/os/clock.h"
#include "platform/os/text.h"

uint8_t image_cache_bypass = 0;

namespace {

double Now() {
    return static_cast<double>(platform::os::MonotonicTicks()) /
           static_cast<double>(platform::os::MonotonicFrequency());
}

void ReadWhole(ImageBytes* out, const char* path) {
    *out = ImageBytes{};
    if (!path) return;
    uint32_t size = 0;
    local_block_t block = LoadFileToMemoryA(path, &size, 0);
    if (!block) return;
    out->buffer = std::move(block);
    out->size = size;
    out->data = out->buffer.get();
}

}  // namespace

int32_t ImageCacheBudgetFor(uint64_t total_physical, uint64_t total_virtual) {
    // With 4 GiB of memory and a large address space this gives 512 MiB, with 2 GiB it gives 256
    // MiB; with 512 MiB an eighth is only 64 MiB, which the floor raises to 128 MiB. The largest
    // result, 0x20000000, fits the signed return type.
    const uint64_t base = total_virtual >= 0xA0000000ull ? 0x20000000ull : 0x10000000ull;
    uint64_t budget = std::min(base, total_physical / 8);
    budget = std::max<uint64_t>(budget, 0x8000000ull);
    return static_cast<int32_t>(budget);
}

image_cache_t& TheImageCache() {
    static image_cache_t cache = [] {
        image_cache_t c;
        c.budget = ImageCacheBudgetFor(d3d::PhysicalMemoryBytes(), uint64_t{1} << 47);
        return c;
    }();
    return cache;
}

std::string ImageCacheKey(const char* path) {
    std::string key = path ? path : "";
    // ASCII letters only, and never the second byte of a Shift-JIS character.
    for (size_t i = 0; i < key.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(key[i]);
        if (platform::os::IsShiftJisLeadByte(c)) {
            // A trail byte can equal a capital letter: in 0x83 0x41 the second byte is 'A' and has
            // to stay.
            ++i;
            continue;
        }
        if (c >= 'A' && c <= 'Z') key[i] = static_cast<char>(c + ('a' - 'A'));
    }
    return key;
}

std::shared_ptr<const std::vector<uint8_t>> ConvertImageToBmp(const void* bytes, size_t count) {
    // LoadImageFileCached already holds this lock when it calls here, so the lock must let one
    // thread take it twice.
    std::lock_guard lock(GraphicsLock());
    d3d::ArgbImage picture;
    d3d::ImageInfo info;
    if (d3d::Failed(d3d::DecodeImage(bytes, count, &picture, &info))) return nullptr;
    return std::make_shared<const std::vector<uint8_t>>(
        d3d::EncodeBmp(picture, info.format == d3d::Format::A8R8G8B8));
}

void LoadImageFile(ImageBytes* out, const char* path, bool use_cache) {
    if (use_cache) {
        LoadImageFileCached(out, path);
        return;
    }
    ReadWhole(out, path);
}

void LoadImageFileCached(ImageBytes* out, const char* path) {
    std::lock_guard lock(GraphicsLock());
    image_cache_t& cache = TheImageCache();
    const std::string key = ImageCacheKey(path);
    if (auto it = cache.entries.find(key); it != cache.entries.end()) {
        // A hit does not look at the disk, so a file changed since its load keeps coming back in
        // its old form until the entry goes.
        it->second.last_used = Now();
        *out = ImageBytes{};
        out->block = it->second.bmp;
        out->size = static_cast<uint32_t>(out->block->size());
        out->data = out->block->data();
        return;
    }
    ReadWhole(out, path);
    if (!out->data) return;
    auto bmp = ConvertImageToBmp(out->data, out->size);
    if (!bmp) return;  // not an image we decode: the raw bytes go out uncached
    const int64_t n = static_cast<int64_t>(bmp->size());
    while (int64_t{cache.total_bytes} + n > cache.budget) {
        // An image larger than the whole budget gets here once everything else is dropped, and is
        // stored all the same.
        if (cache.entries.empty()) {
            cache.total_bytes = 0;
            break;
        }
        auto oldest = cache.entries.begin();
        for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it)
            if (it->second.last_used < oldest->second.last_used) oldest = it;
        cache.total_bytes -= static_cast<int32_t>(oldest->second.bmp->size());
        cache.entries.erase(oldest);
    }
    // The lookup above missed under the same lock, so no older entry is replaced and adding n
    // keeps the total exact.
    cache.entries[key] = image_cache_entry_t{bmp, Now()};
    cache.total_bytes += static_cast<int32_t>(n);
    *out = ImageBytes{};
    out->block = std::move(bmp);
    out->size = static_cast<uint32_t>(n);
    out->data = out->block->data();
}

void ClearImageFileCache() {
    std::lock_guard lock(GraphicsLock());
    TheImageCache().entries.clear();
    TheImageCache().total_bytes = 0;
}
