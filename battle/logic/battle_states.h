// How the battle-wide states end: stopped time and loss run down at the start of
// each of the player's turns, darkness ends when it is asked to and no unit on the
// floor upholds it.
//
// The states live in the battle's floor event (system_t::floor_event); the actions
// of the catalogue start them. Each end is shown by its own order (or sub-order
// within a skill use) and logged under the given subject, or under no unit.
#pragma once

#include "battle/base/act_records.h"

namespace quenlow::battle {
class system_t;
namespace unit {
class unit_t;
}

namespace logic {

// Called with the player at the start of the player's turn.
void run_down_the_world(unit::unit_t& unit, act::order_list_t& orders, const unit::unit_t* subject);
void run_down_loss(unit::unit_t& unit, act::order_list_t& orders, const unit::unit_t* subject);

// Ends the darkness unless a unit of the battle holds a passive of kind 131; true
// when it ended.
bool clear_darkness(system_t& system);
// clear_darkness, shown by a show_dark_t order (its sub-container flag: chained).
void end_darkness(system_t& system, act::order_list_t& orders, const unit::unit_t* subject, bool chained);
// clear_darkness, shown by a show_dark_so of the action.
void end_darkness_in_action(system_t& system, act::action_t& order);

}  // namespace logic
}  // namespace quenlow::battle
