// The companions a summon can bring onto the floor: the ids a record names, and the
// candidate list that merges a given set with the companions the player owns,
// shuffled with the dungeon run's summon engine.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

namespace quenlow::battle::logic {

struct summon_candidate_t {
    int32_t id = 0;
    bool from_set = false;

    friend bool operator==(const summon_candidate_t&, const summon_candidate_t&) = default;
};

// Inserts the non-zero ids of the four 32-bit fields at bytes 16 to 31 of a record.
void collect_record_ids(std::set<int32_t>& ids, const uint8_t* record);

// The given set's ids first (flag true), then the owned companions with a btUnit
// record lacking bit 2 of byte 0x49 (flag false), each id once and never the
// excluded one; shuffled. The run's engine advances by exactly one step per call.
std::vector<summon_candidate_t> summon_candidates(const std::set<int32_t>& ids, int32_t excluded);

}  // namespace quenlow::battle::logic
