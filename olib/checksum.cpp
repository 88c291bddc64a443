/*
 * One zlib crc32 call; the caller must supply 128 readable bytes.
 */
#include "olib/checksum.h"

#include <zlib.h>

uint32_t Crc32Of128(const void* block) {
    return static_cast<uint32_t>(crc32(0L, static_cast<const Bytef*>(block), 128));
}
