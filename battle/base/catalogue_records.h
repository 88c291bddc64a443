// Sub-orders of the action catalogue's movements (a unit's dash along a line, a
// warped unit's marker). Plain records, filled by the
// logic and played by the presentation.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/base/act_records.h"
#include "battle/base/cells.h"

namespace quenlow::battle::act {

// A unit slides to a cell facing its direction.
struct dash_actor_t : suborder_t {
    int32_t unit_id = 0;
    int32_t dir = 0;
    stratum::cell_t cell{};
    uint8_t flag = 0;
    int32_t second_id = 0;
};

// Hides a marked unit's marker while the token lives; the token goes to a discard
// sub-order (variant 6) that shows it again.
struct hide_marker_t : suborder_t {
    int32_t object_id = 0;
    std::shared_ptr<int32_t> token;
};

}  // namespace quenlow::battle::act
