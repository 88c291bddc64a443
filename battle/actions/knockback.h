// Knockback (type 21) shoves every reached target a number of cells away from the
// user (or along the user's facing). A unit in the way takes over the push; a unit
// that runs into a wall or into a unit that cannot be pushed crashes and loses a
// share of its maximum HP; each link of the collision chain becomes a pile-up
// record for the screen. The usability predicate runs the same push and undoes it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "battle/logic/action_classes.h"

namespace quenlow::battle::actions {

// What one push remembers, keyed by unit.
struct push_state_t {
    std::set<unit::unit_t*> moved;
    std::map<unit::unit_t*, stratum::both_edge_t> start_area;
    std::map<unit::unit_t*, unit::unit_t*> blocked_by;  // null: a wall
};
// The targets the use has already killed; they still stand in the way while it runs.
using dead_set_t = std::set<std::shared_ptr<unit::unit_t>>;

// Pushes the unit for real (the caller undoes it when it only wants to know); the
// push direction, -1 when there is none.
int32_t simulate_push(const unit::unit_t& user, unit::unit_t& unit, const info::skillinf_t& record,
                      push_state_t& state, const dead_set_t& dead, bool* anything_moved);

class knockback_action_t : public logic::knockback_t {
public:
    using logic::knockback_t::knockback_t;
    void after_compute(const logic::target_list_t& targets, int32_t hit_mode) override;
    // True when the target could be knocked and was.
    bool knock_back_target(act::subject_t& subject, logic::unit_snapshot_t& target, dead_set_t& dead);
};

void install_knockback();

}  // namespace quenlow::battle::actions
