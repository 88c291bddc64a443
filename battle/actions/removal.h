// Actions that take things out of the battle: retreat (type 17) records the battle's
// result as a retreat and holds the battle core until its presentation has run,
// cremation (type 18) burns items of one class from the belongings, remove (type 19)
// clears floor objects and hides targets outside the party.
#pragma once

#include <cstdint>

#include "battle/logic/action_classes.h"

namespace quenlow::battle::actions {

class retreat_action_t : public logic::retreat_t {
public:
    using logic::retreat_t::retreat_t;
    bool before_compute(const logic::target_list_t& targets) override;
};

class cremation_action_t : public logic::cremation_t {
public:
    using logic::cremation_t::cremation_t;
    bool before_compute(const logic::target_list_t& targets) override;
};

class remove_action_t : public logic::remove_t {
public:
    using logic::remove_t::remove_t;
    bool before_compute(const logic::target_list_t& targets) override;
    bool compute(act::subject_t& subject, logic::unit_snapshot_t& target) override;
};

void install_removal_actions();

}  // namespace quenlow::battle::actions
