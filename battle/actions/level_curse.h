// Level, curse and appraisal: level (type 8) raises or lowers a target's level,
// curse (type 9) binds or frees the equipment of the party's item list, appraise
// (type 36) settles the hidden trait of items in it. Each decides per target by a
// memoised hit test; curse has the usability predicate of type 9.
#pragma once

#include <cstdint>

#include "battle/logic/action_classes.h"
#include "battle/logic/services.h"

namespace quenlow::battle::actions {

class level_action_t : public logic::level_t {
public:
    using logic::level_t::level_t;
    bool is_hit(logic::unit_snapshot_t& target) override;
    bool compute(act::subject_t& subject, logic::unit_snapshot_t& target) override;
};

class curse_action_t : public logic::curse_t {
public:
    using logic::curse_t::curse_t;
    bool is_hit(logic::unit_snapshot_t& target) override;
    bool compute(act::subject_t& subject, logic::unit_snapshot_t& target) override;
};

class appraise_action_t : public logic::appraise_t {
public:
    using logic::appraise_t::appraise_t;
    bool is_hit(logic::unit_snapshot_t& target) override;
    bool compute(act::subject_t& subject, logic::unit_snapshot_t& target) override;
};

// Changes the unit's level by delta (never below 1); the HP grows by the growth of
// the floor of the nominal maximum. The message names the unit.
logic::level_change_t level_change(unit::unit_t& unit, int32_t delta);

// 2 for a companion and for a player whose equipment is all bound already when the
// record binds; else 0.
int32_t curse_usability(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                        int32_t previous);

// 2 boss, 1 another unit of the other side, 0 otherwise.
int32_t rank_class(const unit::unit_t& unit);

void install_level_curse_actions();

}  // namespace quenlow::battle::actions
