// The decision making's usability screening of one action record against one
// candidate unit: the action catalogue's predicate of the record's action type,
// asked once per unit and remembered in the caller's memo.
//
// Answers of a predicate: 0 worth using, 1 usable (the user's facing is remembered),
// 2 usable but not worth it; a unit the record cannot target answers 3 without
// asking. Main thread only.
#pragma once

#include <cstdint>
#include <set>

#include "battle/logic/usability_memo.h"

namespace quenlow::info {
struct skillinf_t;
}
namespace quenlow::battle::unit {
class unit_t;
}

namespace quenlow::battle::act_build {

// False when the record takes no part in usability tests (flag bit 44 clear or bit
// 53 set), its action type has no predicate, or the candidate cannot be targeted;
// otherwise true, setting `worth` for answer 0 and adding the user's facing to
// `dirs` for answer 1.
bool ai_action_usable(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                      logic::usability_memo_t& memo, bool& worth, std::set<int32_t>& dirs);

// The action type whose answer is 0 ("worth it") for every targetable unit: it has
// no predicate of its own.
inline constexpr int32_t kTrapFieldActionCode = 63;

}  // namespace quenlow::battle::act_build
