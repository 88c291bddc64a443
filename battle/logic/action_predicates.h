// The usability predicates of the action types, by type code.
//
// The action catalogue (above the skill logic) installs one predicate per action
// type that has one; the usability evaluator asks it whether a use of a record on a
// candidate unit is worth it. Answers: 0 worth it, 1 usable (the caller remembers
// the candidate's cell), 2 usable but not worth it. A code without a predicate has
// none (null). The skill logic's own types (the attack, the condition, the refresh
// and the condition copy) have theirs from the start. Main thread only.
#pragma once

#include <cstdint>

namespace quenlow::info {
struct skillinf_t;
}

namespace quenlow::battle {
namespace unit {
class unit_t;
}

namespace logic {

using action_predicate_t = int32_t (*)(unit::unit_t& user, unit::unit_t& candidate,
                                       const info::skillinf_t& record, int32_t previous);

// False for a code outside the action codes.
bool install_action_predicate(int32_t code, action_predicate_t predicate);
// The code's predicate, or null.
action_predicate_t find_action_predicate(int32_t code);
// Puts back the skill logic's own predicates and drops the catalogue's.
void reset_action_predicates();

}  // namespace logic
}  // namespace quenlow::battle
