// Puts items into a list as they stand, for tests that need a list in an exact state
// (no stacking, no capacity check, no ownership rules).
#pragma once

#include <cstdint>
#include <vector>

#include "data/items.h"

namespace quenlow::data_testing {

// A copy of the item at the end of the list; its index.
inline int32_t PushCopy(data::item_list_t& list, const data::item_t& item) {
    std::vector<data::item_t>& entries = list.modify_entries();
    entries.push_back(item);
    return static_cast<int32_t>(entries.size()) - 1;
}

}  // namespace quenlow::data_testing
