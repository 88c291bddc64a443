// Blocks of raw memory handed between loaders and their callers.
//
// Loaded files, packed and unpacked data blocks are single allocations that the
// caller owns and frees; here that ownership is a unique_ptr. A block of size 0 is
// still a valid, non-null allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

struct local_free_t {
    void operator()(void* p) const noexcept { std::free(p); }
};
using local_block_t = std::unique_ptr<uint8_t[], local_free_t>;

// Allocates `size` bytes (at least one, so that size 0 is not null); null on failure.
inline local_block_t LocalAllocBlock(size_t size) {
    return local_block_t(static_cast<uint8_t*>(std::malloc(size ? size : 1)));
}
