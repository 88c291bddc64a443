// The callbacks of a unit's standing state (the floor aura of passive kind 79 over
// objects of data id 1014): the battle screen runs the state's update for the active
// player with an order callback, the battle system's actor set-up with a flag it
// reads afterwards.
#pragma once

#include "battle/base/act_records.h"

namespace quenlow::battle::unit {
class unit_t;
}

namespace quenlow::battle::actions {

// Appends the unit's aura change order (chained to its commands) with the new state.
struct standing_aura_order_t {
    act::order_list_t& orders;
    unit::unit_t& unit;
    void operator()(bool on) const;
};

// Stores the new state into the flag.
struct flag_store_t {
    bool& flag;
    void operator()(bool on) const { flag = on; }
};

}  // namespace quenlow::battle::actions
