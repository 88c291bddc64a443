// Enemy status documents (the "npc" bytes of a battle backup): whatever is read is
// written again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "battle/unit/enemy_document.h"
#include "battle/unit/unit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    quenlow::battle::unit::enemy_status_t status;
    quenlow::battle::unit::read_enemy_status_document(status, bytes);
    quenlow::battle::unit::write_enemy_status_document(status);
    return 0;
}
