// Small shared pieces of the action catalogue's classes: the factory maker of a
// class and the side tests of units.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "battle/base/system.h"
#include "battle/logic/action.h"
#include "battle/logic/skill_use.h"
#include "battle/logic/unit_outcome.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_walk.h"
#include "data/record_types.h"

namespace quenlow::battle::actions {

template <class T>
std::unique_ptr<logic::action_t> make_action(act::action_t* order, logic::unit_snapshot_t* user,
                                             logic::skill_use_t* use, const info::skillinf_t* record,
                                             const info::skillinf_t* lead_record) {
    return std::make_unique<T>(order, user, use, record, lead_record);
}

// An integer parameter of an action record that is not set.
inline constexpr int32_t kUnsetParam = INT32_MIN;
// The condition that holds a unit in place, which many actions test.
inline constexpr int32_t kHoldCondition = logic::kConditionCarry;
// Voice cues of the battle log's lines.
inline constexpr int32_t kCueLoss = 12;
inline constexpr int32_t kCueLinked = 13;
inline constexpr int32_t kCueFellSameSide = 16;
inline constexpr int32_t kCueFellOtherSide = 17;
// The "called" line of the call actions and its log timing.
inline constexpr int32_t kTextCalled = 114;
inline constexpr int32_t kCallTiming = 4;

// A use linked from another skill's record.
inline bool linked(const logic::action_t& action) {
    return action.use != nullptr && action.use->source_record != nullptr;
}
// The cell of a unit's top-left corner.
inline stratum::cell_t cell_of(const unit::unit_t& u) {
    return {u.left(), u.top()};
}
// Whether a rectangle (its ends exclusive) holds the cell.
inline bool contains(const stratum::both_edge_t& r, stratum::cell_t c) {
    return r.begin.x <= c.x && c.x < r.end.x && r.begin.z <= c.z && c.z < r.end.z;
}

inline bool is_player(const unit::unit_t& u) {
    return (u.flags() & unit::kTypePlayer) != 0;
}
inline bool is_valet(const unit::unit_t& u) {
    return (u.flags() & unit::kTypeValet) != 0;
}
// The party side: the type word's low byte.
inline bool is_party(const unit::unit_t& u) {
    return u.party_flags() != 0;
}
// The other side: the type word's byte 1.
inline bool is_enemy(const unit::unit_t& u) {
    return u.hostile_flags() != 0;
}
// Both enemies, or both not.
inline bool same_side(const unit::unit_t& a, const unit::unit_t& b) {
    return is_enemy(a) == is_enemy(b);
}
// The unit's record has the speech flag (byte 70, 0x20).
inline bool speaks(const unit::unit_t& u) {
    return u.data() != nullptr && (u.data()->raw[70] & 0x20) != 0;
}

// The companions of the party chain that still exist, in chain order.
inline std::vector<std::shared_ptr<unit::valet_unit_t>> party_chain(system_t* system) {
    if (system == nullptr) return {};
    return unit::collect_valets(*system);
}

}  // namespace quenlow::battle::actions
