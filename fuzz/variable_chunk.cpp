// The variables' "SCR " chunk: read into a map, then updated in place from it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/script/game_variables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NamedVarMap variables;
    ReadVariableChunk(variables, std::span<const uint8_t>(data, size));
    std::vector<uint8_t> chunk(data, data + size);
    UpdateVariableChunk(std::span<uint8_t>(chunk), variables);
    return 0;
}
