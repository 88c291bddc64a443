// Whether a unit may act at all and whether it may use an action record now: the
// unit's kind, its conditions, the time stop and, above all, its restriction
// passives (effect kind 25), whose first parameters together forbid categories of
// actions. The tests change nothing.
//
// Restriction bits: 1 acting at all, 3/4/5 records with flags bits 39/40/43, 7
// offensive records, 8 items from the inventory and header records, 9/10/11 item
// records of item classes 0x21000060/61/63.
#pragma once

#include <cstdint>

namespace quenlow::info {
struct skillinf_t;
}

namespace quenlow::battle::unit {
class unit_t;
class player_unit_t;
}  // namespace quenlow::battle::unit

namespace quenlow::battle::logic {

// Block codes: 0 free; 1 the unit is inert; 2 to 5 a passive of effect kind 54
// with neither, only 0x24000004, only 0x24000002 or both conditions; 6 frozen by the
// time stop (or, from the extended code, every category forbidden).
int32_t action_block_code(const unit::unit_t& unit);
int32_t action_block_code_ex(const unit::unit_t& unit);
bool can_act(const unit::unit_t& unit);
// Some category of action is left to the unit.
bool has_allowed_action(const unit::unit_t& unit);
bool may_use_items(const unit::unit_t& unit);

// Whether the record is an offensive action (what restriction bit 7 forbids).
bool is_offensive_record(const info::skillinf_t& record);
bool skill_allowed_by_passives(const unit::unit_t& unit, const info::skillinf_t& record);
// The passives and the MP cost (skipped under the no-MP-cost option; 127 all MP).
bool can_use_with_mp(const unit::player_unit_t& player, const info::skillinf_t& record);
// The player's skill command (only_cost false) and the executor's cost check
// (only_cost true, which looks at the DP cost alone).
bool can_use_skill_now(const unit::player_unit_t& player, const info::skillinf_t& record, bool only_cost);

}  // namespace quenlow::battle::logic
