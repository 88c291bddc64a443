// The companion walks that ask the decision making's reach and attack tests; they
// follow the registry walk's rules (battle/unit/valet_walk.h).
#pragma once

#include <cstdint>
#include <map>

#include "battle/ai/target_tests.h"

namespace quenlow::battle {
class system_t;
namespace unit {
class unit_t;
}
}  // namespace quenlow::battle

namespace quenlow::battle::logic {

// The companions that the reach test (in_reach) accepts for the unit, the room and
// the margin entry, keyed by the room of their top-left cell (-1 none).
void collect_valets_in_reach(system_t& system, const unit::unit_t& unit, int32_t room,
                             const margin_entry_t& entry, std::multimap<int32_t, unit::unit_t*>& out);
// A companion other than the unit that the unit may strike (side code 2) and whose
// rectangle lies on the cells of its normal attack in some facing.
bool any_valet_in_attack_range(system_t& system, const unit::unit_t& unit);

}  // namespace quenlow::battle::logic
