// The run of "btSkill" records that share one skill id (the skill's head record and
// its action records), found by binary search in the table sorted by id.
#pragma once

#include <cstdint>
#include <utility>

namespace quenlow::info {
struct skillinf_t;
}

namespace quenlow::battle::act_build {

// [first record with id >= the id, first record with id > the id), loading the
// table first; an absent id gives an empty range at the place it would stand.
std::pair<const info::skillinf_t*, const info::skillinf_t*> skillinf_equal_range(int32_t skill_id);

}  // namespace quenlow::battle::act_build
