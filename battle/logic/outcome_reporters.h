// The sub-orders by which a skill being played shows what it did to one unit: the
// footer (HP, the actor's new look and its form aura), the end of a carry, the
// executor's per-target outcome and the condition icons of a unit's actor.
//
// All of them append to the sub-orders of the action order they are given.
#pragma once

#include <cstdint>

#include "battle/base/act_records.h"
#include "battle/logic/unit_outcome.h"

namespace quenlow::battle {
namespace unit {
class unit_t;
}

namespace logic {

class unit_snapshot_t;

void report_footer_to_action(act::action_t& order, const unit::unit_t& unit, int32_t race_id, float scale,
                             bool ally_form, bool disguise_only, Interface::marker marker,
                             const act::footer_value_t& value);
void report_carry_to_action(act::action_t& order, unit::unit_t& carried, bool ended);
// Marks the target's conditions changed and reports its outcome into the order.
void report_target_outcome(act::action_t& order, unit_snapshot_t& target, const condition_ids_t& before,
                           const condition_ids_t& after, const excluded_ids_t& excluded);
// The unit's condition icons; timing 2 changes them late in the motion.
void emit_actor_condition(act::action_t& order, const unit::unit_t& unit, int32_t timing);
// The same as a standalone order made for the unit (over [unit, subject] with a subject).
void add_actor_condition_order(act::order_list_t& orders, const unit::unit_t& unit,
                               const unit::unit_t* subject);

}  // namespace logic
}  // namespace quenlow::battle
