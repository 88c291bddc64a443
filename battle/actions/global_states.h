// Floor-wide states raised by skills: alert (type 31) and its end (52), loss (56),
// darkness (72) and stopped time (76). Each creates or extends its state in the
// battle's floor event, shows it with a sub-order and logs a line; the turn end runs
// the states down. A state already on keeps the longer duration; darkness and the
// alert's spawn factors are replaced.
#pragma once

#include <cstdint>

#include "battle/logic/action_classes.h"

namespace quenlow::battle::actions {

class alert_action_t : public logic::alert_t {
public:
    using logic::alert_t::alert_t;
    bool before_compute(const logic::target_list_t& targets) override;
};

class dealert_action_t : public logic::dealert_t {
public:
    using logic::dealert_t::dealert_t;
    bool before_compute(const logic::target_list_t& targets) override;
};

class loss_action_t : public logic::loss_t {
public:
    using logic::loss_t::loss_t;
    bool before_compute(const logic::target_list_t& targets) override;
};

class dark_kfh_action_t : public logic::dark_kfh_t {
public:
    using logic::dark_kfh_t::dark_kfh_t;
    bool before_compute(const logic::target_list_t& targets) override;
};

class the_world_action_t : public logic::the_world_t {
public:
    using logic::the_world_t::the_world_t;
    bool before_compute(const logic::target_list_t& targets) override;
};

// True when the unit covers exactly one cell and a class-5 trap lies on it.
bool stands_on_trap_class5(const system_t* system, const unit::unit_t& unit);

// Usability: 0 worth using on the candidate, 2 not.
int32_t loss_usability(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                       int32_t previous);
int32_t alert_usability(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                        int32_t previous);
int32_t dealert_usability(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                          int32_t previous);

void install_global_states();

}  // namespace quenlow::battle::actions
