/*
 * Reads a side code from 0 to 3 and the sight range off a unit.
 */
#include "battle/act_build/geometry.h"

namespace quenlow::battle::act_build {

int32_t unit_side_code(const unit::unit_t& unit) {
    // Bit 4 counts 1 and bit 5 counts 2, so flags of 0x30 give 3.
    const uint8_t party = unit.party_flags();
    return ((party >> 4) & 1) + (((party >> 5) & 1) != 0 ? 2 : 0);
}

int32_t unit_sight_range(const unit::unit_t& unit) {
    return unit.sight().range;
}

}  // namespace quenlow::battle::act_build
