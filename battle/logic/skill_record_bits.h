// Small readers of a skill record shared by the executor and its reaction steps; a
// missing record reads as all zero.
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/record_types.h"

namespace quenlow::battle::logic {

inline bool bit(const info::skillinf_t* r, size_t byte, int b) {
    return r != nullptr && (r->raw[byte] & (1u << b)) != 0;
}

// The action type of an item's use.
inline constexpr int32_t kItemUseType = 1;

// The record's action type.
inline int32_t type_of(const info::skillinf_t* r) {
    return r != nullptr ? r->word28() : 0;
}

}  // namespace quenlow::battle::logic
