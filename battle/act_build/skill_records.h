// The run of "btSkill" records that share one skill id (the units' own search,
// offered to the builders).
#pragma once

#include "battle/unit/record_ranges.h"

namespace quenlow::battle::act_build {

using unit::skillinf_equal_range;

}  // namespace quenlow::battle::act_build
