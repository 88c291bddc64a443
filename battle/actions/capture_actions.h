// The capture actions: capture (type 11) tries to add a weakened enemy's kind to
// the companion roster, with a chance that grows with the tries kept in "cvalet",
// or takes one of the party's companions back; auto capture (type 74) records the
// kind of an enemy the player destroyed with the damage of a single use.
#pragma once

#include <cstdint>

#include "battle/logic/action_classes.h"

namespace quenlow::info {
struct captureinf_t;
struct unitinf_t;
}  // namespace quenlow::info

namespace quenlow::battle::actions {

// What a capture of the target would record.
struct capture_source_t {
    int32_t kind_id = 0;
    const info::captureinf_t* capture = nullptr;
    const info::unitinf_t* record = nullptr;
};
capture_source_t capture_source(const unit::unit_t& target);

class capture_action_t : public logic::capture_t {
public:
    using logic::capture_t::capture_t;
    bool compute(act::subject_t& subject, logic::unit_snapshot_t& target) override;
    bool is_hit(logic::unit_snapshot_t& target) override;
    // 0 captured, 1 the chance failed, -1 not capturable, -2 not weakened; a value
    // other than -1 is kept per target, so a target counts one try per use.
    int32_t capture_roll(const unit::unit_t& target, const capture_source_t& source);
};

class auto_capture_action_t : public logic::auto_capture_t {
public:
    using logic::auto_capture_t::auto_capture_t;
    bool compute(act::subject_t& subject, logic::unit_snapshot_t& target) override;
};

// Removes the hold condition from the unit (and shows it); false without a unit.
bool release_hold(logic::action_t& action, unit::unit_t* unit);

void install_capture_actions();

}  // namespace quenlow::battle::actions
