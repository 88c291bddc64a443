// Warp (type 7) teleports each target to the floor's exit, onto a trap or to a free
// cell; a warped party member takes the whole party along, and they land together.
// Oust (type 23) takes the target's transferable conditions over to the user.
#pragma once

#include <cstdint>

#include "battle/base/cells.h"
#include "battle/logic/action_classes.h"

namespace quenlow::battle::actions {

class warp_action_t : public logic::warp_t {
public:
    using logic::warp_t::warp_t;
    // Takes the living party into the targets when a party member is among them,
    // the player first; true when some target is alive.
    bool before_compute(const logic::target_list_t& targets) override;
    bool compute(act::subject_t& subject, logic::unit_snapshot_t& target) override;
};

// Moves the warped target to the cell: breaks its hold, shows the move and hides a
// marked unit's marker.
void warp_move(logic::action_t& action, act::subject_t& subject, logic::unit_snapshot_t& target,
               stratum::cell_t cell);

class oust_action_t : public logic::oust_t {
public:
    using logic::oust_t::oust_t;
    bool is_hit(logic::unit_snapshot_t& target) override;
    bool compute(act::subject_t& subject, logic::unit_snapshot_t& target) override;
};

// Whether the target holds a condition the user may take over.
bool oust_test(const unit::unit_t& user, const unit::unit_t& target);

void install_warp_oust();

}  // namespace quenlow::battle::actions
