// Combine (type 22): an enemy and a partner of a matching kind act as a pair. The
// gather form pulls the partner next to the target; the merge form replaces both by
// a new enemy with their summed HP and all their passives. The usability predicate
// tries the gather with a chance that grows once per turn it is considered and the
// merge with one that grows with the blows the pair has taken.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/logic/action_classes.h"

namespace quenlow::battle::actions {

class combine_action_t : public logic::combine_t {
public:
    using logic::combine_t::combine_t;
    bool compute(act::subject_t& subject, logic::unit_snapshot_t& target) override;
};

// The first living unit of the other side, in unit id order, whose data id is the
// record's partner kind; the target itself is never its own partner. Null when none
// (or when it is not a non-player unit).
std::shared_ptr<unit::unit_t> find_combine_partner(const unit::unit_t& target,
                                                   const info::skillinf_t& record);

bool combine_check(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                   int32_t previous);
// 0 when combine_check holds, else 2.
int32_t combine_usable(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                       int32_t previous);

void install_combine_action();

}  // namespace quenlow::battle::actions
