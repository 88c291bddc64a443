// The special range ids shared by action records, items and the decision making:
// reach ranges and effect areas that are not shapes of the range table.
#pragma once

#include <cstdint>

namespace quenlow::battle::logic {

inline constexpr int32_t kRangeWholeFloor = 0x220000F0;
inline constexpr int32_t kRangeSingleCell = 0x220000F1;
inline constexpr int32_t kRangeFirstHit = 0x220000F2;
inline constexpr int32_t kRangeWholeFloorButSelf = 0x220000F5;
inline constexpr int32_t kRangeRandomCell = 0x220000F6;
inline constexpr int32_t kRangeRandomUnitCell = 0x220000F7;
inline constexpr int32_t kRangeRegisteredUnits = 0x220000F8;
inline constexpr int32_t kRangeAroundEach = 0x220000F9;
inline constexpr int32_t kRangePlayerAndRegistered = 0x220000FA;
inline constexpr int32_t kRangeMarkedCells = 0x220000FB;
inline constexpr int32_t kRangeLivingRegistered = 0x220000FC;
// The reach range "use the unit's normal attack".
inline constexpr int32_t kRangeNormalAttack = 0x22FFFFFF;

// The two random-cell range ids stand for the whole floor where a range item is read;
// every other id is itself.
inline int32_t item_id_alias(int32_t item_id) {
    if (item_id == kRangeRandomCell || item_id == kRangeRandomUnitCell) return kRangeWholeFloor;
    return item_id;
}

inline bool is_special_range(int32_t id) {
    return id >= kRangeWholeFloor && id <= kRangeLivingRegistered;
}

// The ranges that count as reaching the whole floor when the largest reach of a
// unit's skills is asked (the marked cells do not).
inline bool counts_as_whole_floor_reach(int32_t id) {
    return id == kRangeWholeFloor || (id >= kRangeWholeFloorButSelf && id <= kRangePlayerAndRegistered) ||
           id == kRangeLivingRegistered;
}

}  // namespace quenlow::battle::logic
