#include "olib/zf_block.h"

#include <zlib.h>

#include <algorithm>

#include "olib/zstream.h"

namespace {

// Deflate cannot expand data by more than about 1032:1, so a header that claims
// more is damaged; the absolute cap keeps a bad header from asking for the moon.
constexpr uint64_t kMaxUnpackedSize = 1ull << 30;
constexpr uint64_t kMaxRatio = 1032;
constexpr uint64_t kRatioSlack = 64;

void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

local_block_t PackZfBlock(int level, const void* data, uint32_t size, uint32_t* total_out) {
    // The traditional capacity, raised to zlib's own bound so that one call always
    // finishes whatever the level.
    auto capacity = static_cast<uint64_t>((static_cast<double>(size) + 12.0) * 1.001);
    capacity = std::max<uint64_t>(capacity, compressBound(size));
    local_block_t block = LocalAllocBlock(kZfHeaderSize + capacity);
    if (!block) return nullptr;
    Put16(block.get(), kZfMagic);
    Put16(block.get() + 2, kZfVersion);
    Put32(block.get() + 4, size);

    ZStream stream;
    if (stream.begin_deflate(level) != Z_OK) return nullptr;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    size_t in_size = size;
    uint8_t* out = block.get() + kZfHeaderSize;
    size_t out_size = capacity;
    if (stream.pump(in, in_size, out, out_size, Z_FINISH) != Z_STREAM_END) return nullptr;
    uint32_t packed = static_cast<uint32_t>(capacity - out_size);
    Put32(block.get() + 8, packed);
    if (total_out) *total_out = static_cast<uint32_t>(kZfHeaderSize) + packed;
    return block;
}

local_block_t UnpackZfBlock(const void* block, size_t block_size, uint32_t* size_out) {
    if (size_out) *size_out = 0;
    if (!block || block_size < kZfHeaderSize) return nullptr;
    // The magic and the version are written, never checked: a block is known by
    // where it is stored, and its deflate data tells whether it is sound.
    const uint8_t* head = static_cast<const uint8_t*>(block);
    uint32_t unpacked = Get32(head + 4);
    uint32_t packed = Get32(head + 8);
    if (packed > block_size - kZfHeaderSize) return nullptr;
    if (unpacked > kMaxUnpackedSize || unpacked > packed * kMaxRatio + kRatioSlack) return nullptr;

    local_block_t out_block = LocalAllocBlock(unpacked);
    if (!out_block) return nullptr;
    ZStream stream;
    if (stream.begin_inflate() != Z_OK) return nullptr;
    const uint8_t* in = head + kZfHeaderSize;
    size_t in_size = packed;
    uint8_t* out = out_block.get();
    size_t out_size = unpacked;
    // A stream that runs past the recorded size or breaks is damage; one that ends
    // cleanly sooner delivers what it holds.
    if (stream.pump(in, in_size, out, out_size, Z_FINISH) != Z_STREAM_END) return nullptr;
    if (size_out) *size_out = unpacked - static_cast<uint32_t>(out_size);
    return out_block;
}
