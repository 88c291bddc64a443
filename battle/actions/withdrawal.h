// Units that leave the floor without dying: their HP becomes 0, they leave the unit
// map and the screen hides them with a line. The act form works inside a running
// skill (the units become subjects of its order, their lines sub-orders); the order
// form appends standalone orders to an order list, for the unit-outcome procedure
// and the summons.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/base/act_records.h"

namespace quenlow::battle {
class system_t;
namespace unit {
class unit_t;
}

namespace actions {

// Removes condition 0x2400002b from a unit that holds a summon-on-leaving passive
// (effect kind 134); every other passive stays.
void strip_summon_on_death(unit::unit_t& unit);

// Withdraws every unit of the list as a subject of the order; a handled entry is
// reset, a missed one (subject state 1) is left alone. quiet: no lines.
void withdraw_companions_in_act(system_t& system, act::action_t& order,
                                std::vector<std::shared_ptr<unit::unit_t>>& units, bool quiet);

// The order forms; `concerned` is the unit the caller's event is about (may be null).
bool withdraw_companion_orders(act::order_list_t& orders, unit::unit_t* concerned, unit::unit_t& unit,
                               int32_t context);
bool withdraw_enemy_orders(act::order_list_t& orders, unit::unit_t* concerned, unit::unit_t& unit,
                           int32_t context);
void withdraw_companions_orders(act::order_list_t& orders, unit::unit_t* concerned,
                                std::vector<std::shared_ptr<unit::unit_t>>& units, int32_t context);

// Installs the order forms as the skill logic's withdrawal slots.
void install_withdrawal();

}  // namespace actions
}  // namespace quenlow::battle
