/*
 * Passes a callback to the registry walk, once to gather the companions within reach and once to
 * ask whether one stands where the unit's attack lands.
 */
#include "battle/ai/valet_walks.h"

#include <optional>

#include "battle/ai/reach.h"
#include "battle/ai/think.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_walk.h"

namespace quenlow::battle::logic {

namespace {

constexpr uint32_t kValetFoes = 2;  // side code of the pair test

}  // namespace

void collect_valets_in_reach(system_t& system, const unit::unit_t& unit, int32_t room,
                             const margin_entry_t& entry, std::multimap<int32_t, unit::unit_t*>& out) {
    unit::for_each_valet(system, [&](unit::valet_unit_t& valet) {
        if (in_reach(unit, valet, room, entry)) out.emplace(unit_room(valet), &valet);
        // False keeps the walk going, so no match ends it early.
        return false;
    });
}

bool any_valet_in_attack_range(system_t& system, const unit::unit_t& unit) {
    std::optional<cell_list_t> cells;  // asked once, for the first candidate
    return unit::for_each_valet(system, [&](unit::valet_unit_t& valet) {
        // Tested before the cells are asked for, so a walk without a candidate never builds the
        // list.
        if (&valet == &unit || !can_target(unit, valet, kValetFoes)) return false;
        if (!cells) cells = attack_range_cells(unit);
        return target_in_cells(unit, valet.area(), true, *cells);
    });
}

}  // namespace quenlow::battle::logic
