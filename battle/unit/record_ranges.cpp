/*
 * Finds a skill's records with two binary searches over btSkill, which must stay sorted by
 * skill_id.
 */
#include "battle/unit/record_ranges.h"

#include <algorithm>

#include "data/record_tables.h"

namespace quenlow::battle::unit {

record_range_t<info::skillinf_t> skillinf_equal_range(int32_t skill_id) {
    const info::skillinf_t* first = btSkill.begin();
    const info::skillinf_t* last = btSkill.end();
    const auto lower =
        std::lower_bound(first, last, skill_id,
                         [](const info::skillinf_t& record, int32_t id) { return record.skill_id() < id; });
    // Nothing before lower can exceed the id, so the search starts there. For ids 3, 5, 5, 8,
    // asking 5 gives positions 1 to 3 and asking 6 an empty range at 3.
    const auto upper =
        std::upper_bound(lower, last, skill_id,
                         [](int32_t id, const info::skillinf_t& record) { return id < record.skill_id(); });
    return {lower, upper};
}

}  // namespace quenlow::battle::unit
