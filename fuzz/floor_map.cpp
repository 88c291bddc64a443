// Saved floor maps: the first two bytes are the floor's cell grid (columns, rows),
// the rest the saved form; what reads back is written again.
#include <cstddef>
#include <cstdint>

#include "battle/stratum/floor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    quenlow::ROGUE::CRogueMap map;
    if (quenlow::stratum::read_map_bytes(data + 2, size - 2, data[0], data[1], map))
        quenlow::stratum::write_map_bytes(map);
    return 0;
}
