// Fields of the record tables that only the battle's population reads, by byte
// offset: the counts and chances of a btFloor record, a btUnit record's trap words
// and the btDifficulty record's level bonuses, rare factors and floor shifts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "data/record_types.h"

namespace quenlow::battle {

// ---- btFloor: pairs of signed bytes {minimum, maximum} ----
inline constexpr size_t kItemPairsOffset = 44;  // 13 pairs: the total, then 12 categories
inline constexpr int32_t kItemPairs = 13;
inline constexpr size_t kTrapPairOffset = 70;
inline constexpr size_t kInitialEnemiesOffset = 72;
inline constexpr size_t kStopPairsOffset = 80;   // the first pass, then the second at 82
inline constexpr size_t kRareChanceOffset = 84;  // two floats

inline std::pair<int32_t, int32_t> floor_pair(const info::floorinf_t& record, size_t offset) {
    return {static_cast<int8_t>(record.raw[offset]), static_cast<int8_t>(record.raw[offset + 1])};
}

// ---- btUnit ----
// A trap's kind within its kind: 2 marks the floor's exits, 5 a trap with uses.
inline int32_t record_sub_kind(const info::unitinf_t& record) {
    return record.read_i32(20);
}
inline int32_t record_default_extension(const info::unitinf_t& record) {
    return record.read_i32(32);
}
inline int32_t record_use_count(const info::unitinf_t& record) {
    return record.read_i32(36);
}

// ---- btDifficulty ----
inline constexpr size_t kRareFactorOffset = 92;   // two floats
inline constexpr size_t kFloorShiftOffset = 104;  // three words of two 16-bit shifts

}  // namespace quenlow::battle
