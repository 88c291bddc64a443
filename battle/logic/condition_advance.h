// The report of a unit's condition advance: conditions kept by passives are given
// back first, the advance runs, and what ended becomes standalone orders: the
// outcome of the ended conditions and the refreshed icons; for the player also the
// end of timed floor effects, the traps that ran out and the counts of the others.
// Run at the units' turn starts and by the turn step. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/base/act_records.h"

namespace quenlow::battle {
namespace unit {
class unit_t;
class ltrap_t;
}  // namespace unit

namespace logic {

// skip_advance: only the kept conditions are given back.
void report_condition_advance(unit::unit_t& unit, act::order_list_t& orders,
                              const std::shared_ptr<unit::unit_t>& subject, bool skip_advance);
// Announces the end of the marker bits 0x08 (before 0x02) that no timed effect
// carries any more, then the combined mask.
void report_marker_end(act::order_list_t& orders, const unit::unit_t& unit, int32_t before, int32_t now,
                       int32_t combined, const unit::unit_t* subject);
// Removes the traps' actors, each with its line.
void report_vanished_traps(act::order_list_t& orders, const unit::unit_t& unit,
                           const std::vector<std::shared_ptr<unit::ltrap_t>>& vanished,
                           const unit::unit_t* subject);

}  // namespace logic
}  // namespace quenlow::battle
