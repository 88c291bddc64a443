// Item actions on the player's belongings: refine (type 14) changes the refinement
// of the user's equipped item of a kind, append (type 15) seals the user's equipped
// weapons, forget item (type 29) turns the trait of carried items back to false,
// with the usability predicate of type 29.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "battle/logic/action_classes.h"
#include "olib/xorshift.h"

namespace quenlow::battle::actions {

class refine_action_t : public logic::refine_t {
public:
    using logic::refine_t::refine_t;
    bool before_compute(const logic::target_list_t& targets) override;
};

class append_action_t : public logic::append_t {
public:
    using logic::append_t::append_t;
    bool before_compute(const logic::target_list_t& targets) override;
};

class forget_item_action_t : public logic::forget_item_t {
public:
    using logic::forget_item_t::forget_item_t;
    bool compute(act::subject_t& subject, logic::unit_snapshot_t& target) override;
};

// 0 when the candidate is the player and carries a forgettable item whose trait is
// true; else 2.
int32_t forget_item_usable(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                           int32_t previous);

void install_item_actions();

}  // namespace quenlow::battle::actions
