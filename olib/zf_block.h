// "ZF" blocks: a 12-byte header followed by raw deflate data.
//
// Save data and the stored account of the network settings are kept in this form.
// Header, little-endian: "ZF", version 1 (16 bits), unpacked size (32 bits),
// packed size (32 bits); the packed bytes follow. Both functions return one
// allocation that the caller owns; neither logs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "olib/local_block.h"

inline constexpr size_t kZfHeaderSize = 12;
inline constexpr uint16_t kZfMagic = 0x465A;  // the bytes "ZF"
inline constexpr uint16_t kZfVersion = 1;

// Packs `size` bytes at `level` (0-9, or -1 for zlib's default) into a new block;
// `total_out` (may be null) receives 12 + packed size. Null on failure.
local_block_t PackZfBlock(int level, const void* data, uint32_t size, uint32_t* total_out);

// Unpacks a block of which the caller holds `block_size` bytes; the magic and the
// version are not checked. Fails (null, and 0 in `size_out`) when the header is
// short, when the recorded packed size runs past the caller's bytes, when the
// recorded unpacked size is absurd for the packed size (or above 1 GiB), or when the
// data is damaged or inflates to more than the recorded unpacked size. `size_out`
// (may be null) receives the bytes produced, which a stream that ends early makes
// fewer than recorded.
local_block_t UnpackZfBlock(const void* block, size_t block_size, uint32_t* size_out);
