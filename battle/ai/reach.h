// Questions about reach that the decision making and the battle screen ask: the
// cells a unit's normal attack covers, whether it can hit a given unit, the first
// unit it can hit, and how far its skills reach at most. None changes any state.
//
// Units are visited in the battle system's unit order (ascending id); the first
// match wins. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/ai/range_table.h"
#include "battle/ai/target_tests.h"

namespace quenlow::battle::logic {

// The request of the unit's normal attack: its weapon's range id and extension
// passives.
range_key_t normal_attack_key(const unit::unit_t& unit);
// A skill record's side code (targeting byte bits 4..5) and line check (bit 6).
uint32_t record_side_code(const info::skillinf_t& record);
bool record_line_check(const info::skillinf_t& record);

// ---- cell sets ----
cell_list_t attack_cells_in_direction(const unit::unit_t& unit, int32_t dir);
cell_list_t range_cells_with_key(const range_key_t& key, const unit::unit_t& unit, int32_t variant,
                                 int32_t dir);
// Every facing: the unit's threat zone.
cell_list_t attack_range_cells(const unit::unit_t& unit);

// ---- hit tests ----
bool can_hit_by_skill_in_direction(const unit::unit_t& unit, const unit::unit_t& other,
                                   const info::skillinf_t& record, int32_t dir);
bool can_hit_by_skill(const unit::unit_t& unit, const unit::unit_t& other, const info::skillinf_t& record);
bool can_hit_foe(const unit::unit_t& unit, const unit::unit_t& other);

// ---- first targets (null when none) ----
using unit_ptr_t = std::shared_ptr<unit::unit_t>;
unit_ptr_t first_unit_on_cells(const unit::unit_t& unit, uint32_t code, bool line, const cell_list_t& cells,
                               const margin_entry_t* margin, bool use_holder);
unit_ptr_t first_unit_in_attack_reach(const unit::unit_t& unit, uint32_t code, bool line,
                                      const margin_entry_t* margin, bool use_holder);
unit_ptr_t first_foe_in_attack_reach(const unit::unit_t& unit);
unit_ptr_t first_unit_in_direction(const unit::unit_t& unit, uint32_t code, int32_t dir,
                                   const margin_entry_t* margin);
unit_ptr_t first_unit_for_skill(const unit::unit_t& unit, const info::skillinf_t& record,
                                const margin_entry_t* margin, bool use_holder);
// The unit standing on `cell` (mode 1: a held unit counts at its holder's
// rectangle) that the unit could hit.
unit_ptr_t cell_occupant_hit(stratum::cell_t cell, const unit::unit_t& unit, uint32_t code, bool line,
                             const cell_list_t& cells, int32_t mode, const margin_entry_t* margin);

// ---- largest reach ----
// The Chebyshev radius the skills (by id) cover for the unit.
int32_t skill_reach(const std::vector<int32_t>& skill_ids, const unit::unit_t& unit);

}  // namespace quenlow::battle::logic
