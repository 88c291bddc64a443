// The alternate form of a unit that can change into another kind: picked once from
// the kinds its passives of effect kind 84 name.
#pragma once

#include "battle/base/logic_records.h"

namespace quenlow::battle::unit {
class unit_t;
}

namespace quenlow::battle::logic {

// The record takes a copy of the unit's engine (the unit's own is not moved on);
// the race is one of the named kinds the unit table holds, drawn with one step of
// the record's engine, or 0 when none is held.
alternate_form_t pick_alternate_form(const unit::unit_t& unit);

// Installs pick_alternate_form as the skill logic's disguise pick.
void install_alternate_form_service();

}  // namespace quenlow::battle::logic
