// Greedy steps that bring a unit closer to a target rectangle, one cell per think,
// without a path search: the unit's own cell and its neighbours are scored against
// the target and the best cell it can step to is taken with move_step, which moves
// the unit and appends its move order at once.
//
// The candidate cells are shuffled with the unit's engine_a before a stable sort,
// so that equal candidates are taken in a random but repeatable order; staying
// wins every full tie. Every step clears the AI record's target_cell before it
// walks its candidates. Main thread only.
#pragma once

#include <cstdint>

#include "battle/base/act_records.h"
#include "battle/base/cells.h"

namespace quenlow::battle::unit {
class unit_t;
}

namespace quenlow::battle::logic {

// The AI record's target_cell when no cell is set.
inline constexpr uint32_t kNoTargetCell = 0xFFFFFFFFu;

// 1 the unit stepped, -1 staying ranks best (nothing moved), 0 no candidate could
// be taken. no_stay 1: staying is no candidate; avoid 1: cells of floor objects of
// data id 1015 rank last (and the sidestep avoids them).
int32_t approach_step(act::order_list_t& orders, unit::unit_t& unit, int32_t think_mode, int32_t no_stay,
                      int32_t avoid, const stratum::both_edge_t& target);
// approach_step toward one cell; true when it did not answer 0.
bool approach_cell(act::order_list_t& orders, unit::unit_t& unit, int32_t think_mode, int32_t no_stay,
                   int32_t avoid, stratum::cell_t cell);
// The chase of enemies and companions: candidate cells weighed with the danger of
// the other units' normal attacks, then, when no candidate was taken, a route out of
// the unit's room (room: its room index, -1 in a corridor), the corridor toward the
// target, and (unless direct_off) approach_step. Positive stepped, negative staying
// ranks best, 0 nothing. out_attack (when given) tells that a unit the normal attack
// can hit blocks the corridor.
int32_t chase_step(act::order_list_t& orders, unit::unit_t& unit, int32_t think_mode, int32_t no_stay,
                   int32_t direct_off, bool use_candidates, int32_t room, const stratum::both_edge_t& target,
                   bool* out_attack);

}  // namespace quenlow::battle::logic
