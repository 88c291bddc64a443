// The pick of the best unit among candidates: the one the AI's candidate test
// accepts, then the one in the reference direction, then the nearest to the
// reference area; ties keep the earlier unit.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/base/cells.h"

namespace quenlow::battle::unit {
class unit_t;
}

namespace quenlow::battle::act_build {

struct candidate_context_t {
    // The AI's candidate test (none: no unit passes it).
    std::function<bool(const unit::unit_t& unit)> passes;
    stratum::float2_t point{};
    int32_t direction = -1;
    stratum::both_edge_t area{};
};

using candidate_iterator = std::vector<std::shared_ptr<unit::unit_t>>::const_iterator;

// The best candidate of the range; `first` for an empty range.
candidate_iterator choose_candidate(candidate_iterator first, candidate_iterator last,
                                    const candidate_context_t& context);

}  // namespace quenlow::battle::act_build
