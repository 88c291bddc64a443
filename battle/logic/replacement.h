// Replacement requests and the fall of the rank units.
//
// A use may leave requests on a target's snapshot: turn it into another unit, split
// it into several, or make it release units from inside it. After the target's
// compute step the executor plays them in that order; each makes its new enemies
// near the replaced unit (its own cells count as free), moves the presentation over
// to them under one shared token and writes the lines, shakes and sounds of the
// event. The replaced unit stays when no new unit found a cell.
//
// The rank units (type bit 0x0200) rule the other hostile units: when the last of
// them is gone, every hostile unit vanishes with the items it carries.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "battle/base/act_records.h"

namespace quenlow::battle {
namespace unit {
class unit_t;
}

namespace logic {

class unit_snapshot_t;

void play_transform_request(act::action_t& order, act::subject_t& subject, unit_snapshot_t& replaced);
void play_split_request(act::action_t& order, act::subject_t& subject, unit_snapshot_t& replaced);
void play_release_request(act::action_t& order, act::subject_t& subject, unit_snapshot_t& replaced);

// The fall of the rank units after a use, into the use's order; `report` is called
// for every hostile unit that vanishes.
using vanish_report_t = std::function<void(unit::unit_t& unit)>;
void clear_hostiles_into_order(act::action_t& order, const vanish_report_t& report, unit::unit_t& unit);

// The sound of a release's cue number ("sc%03d").
std::string release_sound_name(int32_t cue);

}  // namespace logic
}  // namespace quenlow::battle
