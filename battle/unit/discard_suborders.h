// The sub-orders that release a held token at a timing point of an action. They sit
// with the units because a hidden unit's show appends them itself; the logic's
// order makers offer the same names.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/base/act_records.h"

namespace quenlow::battle::unit {

std::unique_ptr<act::discard_object_t> make_discard_object(int32_t timing, std::shared_ptr<void> token);
// Releases the token at timing point `timing`.
act::discard_object_t& add_discard_object(act::action_t& action, int32_t timing, std::shared_ptr<void> token);

}  // namespace quenlow::battle::unit
