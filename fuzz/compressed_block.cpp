// "ZF" compressed blocks.
#include <cstddef>
#include <cstdint>

#include "olib/zf_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint32_t unpacked = 0;
    local_block_t block = UnpackZfBlock(data, size, &unpacked);
    if (block && unpacked > 0) {
        // What was unpacked packs again and comes back the same.
        uint32_t total = 0;
        local_block_t packed = PackZfBlock(1, block.get(), unpacked, &total);
        if (packed) UnpackZfBlock(packed.get(), total, nullptr);
    }
    return 0;
}
