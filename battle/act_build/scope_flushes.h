// A sight scope's collector turned into standalone orders in one fixed sequence:
// hides, discards, the marker blind state, markers.
//
// Three forms: about one unit (flush_scope_orders), about a group of unit ids
// (flush_scope_group_orders, addressed to their list) and the basic form
// (flush_scope_orders_basic) that never shows a blind state and resets it instead.
// The follow flag chooses how the orders chain (behind the last command of their
// units, or waiting for their running commands); the discards of the first two forms
// always follow the last command. The collector's lists and marker set are taken
// over, so a second flush of the same collector appends nothing but a blind change.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/base/act_records.h"
#include "battle/base/sight_records.h"
#include "battle/logic/sight_scope.h"

namespace quenlow::battle::unit {
class unit_t;
}

namespace quenlow::battle::act_build {

// blind_state: 1 blind, 2 not blind (0 stores "none" and shows nothing).
void flush_scope_orders(act::order_list_t& orders, logic::scoped_t& scope, const unit::unit_t& unit,
                        bool follow, int32_t blind_state, bool force_markers);
void flush_scope_group_orders(act::order_list_t& orders, logic::scoped_t& scope,
                              const std::vector<int32_t>& ids, bool follow, int32_t blind_state,
                              bool force_markers);
void flush_scope_orders_basic(act::order_list_t& orders, logic::scoped_t& scope, const unit::unit_t& unit,
                              bool follow);

// The scope sub-order of a distance scope of the key, lasting while the token lives
// (only a weak reference is kept).
std::unique_ptr<act::scope_so> new_scope_so(int32_t scope_key, const std::shared_ptr<void>& token, bool flag);

}  // namespace quenlow::battle::act_build
