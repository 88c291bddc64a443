// Walk (type 51) and dash (type 20) move the acting unit in a straight line along
// its facing. Walk works out where the user would end (passing through and trading
// places with units in the way) and leaves it as a pending move in the user's
// record; dash moves at once, stopping in front of the use's focus area, and a
// dashing player pushes back a unit left on its end cell. Both do all their work
// in the global step before the targets.
#pragma once

#include <cstdint>

#include "battle/logic/action_classes.h"

namespace quenlow::battle::actions {

class walk_action_t : public logic::walk_t {
public:
    using logic::walk_t::walk_t;
    bool before_compute(const logic::target_list_t& targets) override;
};

class dash_action_t : public logic::dash_t {
public:
    using logic::dash_t::dash_t;
    bool before_compute(const logic::target_list_t& targets) override;
};

// A unit that carries another and is not itself held.
bool is_carrying(const unit::unit_t& unit);
// Logs that a carrying user cannot use the action's skill (btText 279, timing 3).
void refuse_while_carrying(logic::action_t& action);

void install_walk_dash();

}  // namespace quenlow::battle::actions
