// The persistent game data's saved document: restored, then written again.
#include "data/game_data.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (quenlow::data::game_data_read(data, data + size)) {
        std::vector<uint8_t> out;
        quenlow::data::game_data_write(out);
    }
    quenlow::data::game_data_reset();
    return 0;
}
