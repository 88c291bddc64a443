// CRC-32 of the fixed-size headers the save slots carry.
#pragma once

#include <cstdint>

// CRC-32 (reflected polynomial 0xEDB88320, initial value and final complement
// 0xFFFFFFFF, as zlib computes it) over exactly 128 bytes.
uint32_t Crc32Of128(const void* block);
