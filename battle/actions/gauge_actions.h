// The gauge actions: repair (type 3) restores or drains a gauge of each target,
// down (type 26) lowers one by a fixed amount, and add TP (type 58) gives the
// player TP once after a use that dealt damage; with the usability predicate of
// type 3.
//
// The classes keep the factory's class of their code and give it its steps;
// install_gauge_actions puts their makers and the predicate in place.
#pragma once

#include <cstdint>

#include "battle/logic/action_classes.h"

namespace quenlow::battle::actions {

class repair_action_t : public logic::repair_t {
public:
    using logic::repair_t::repair_t;
    bool compute(act::subject_t& subject, logic::unit_snapshot_t& target) override;
};

class down_mtg_action_t : public logic::down_mtg_t {
public:
    using logic::down_mtg_t::down_mtg_t;
    bool compute(act::subject_t& subject, logic::unit_snapshot_t& target) override;
};

class add_tp_action_t : public logic::add_tp_t {
public:
    using logic::add_tp_t::add_tp_t;
    void after_compute(const logic::target_list_t& targets, int32_t hit_mode) override;
};

// Type 3: 0 when restoring the record's gauge of the candidate is worth it, else 2.
int32_t repair_usability(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                         int32_t previous);

// Whether a gauge write of the kind reaches the target's gauge: HP always, MP and DP
// of the player only, TP of the player or a companion (it is the party's).
bool gauge_writable(const unit::unit_t& target, int32_t kind);

void install_gauge_actions();

}  // namespace quenlow::battle::actions
