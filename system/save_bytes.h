// Little-endian 32-bit fields of the save files and thumbnails.
#pragma once

#include <cstdint>
#include <vector>

namespace quenlow::system {

// Each byte is widened before its shift, since a promoted int would overflow at `<< 24` for bytes
// from 0x80 up. The bytes 78 56 34 12 give 0x12345678.
inline uint32_t ReadLe32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}
// Needs four writable bytes, with no alignment.
inline void StoreLe32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
inline void AppendLe32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace quenlow::system
