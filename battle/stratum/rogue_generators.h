// The two ways a floor's map is made, as callables the floor object runs on its map.
//
// CreateRogueMap lays out a random floor from a "btRoom" record and the battle's
// 16-byte floor seed: it picks the record and the room count with a local copy of
// the seed, then sets the program-wide xorshift128 generator to the seed and runs
// the three stages. The generator is left where the stages leave it. A stage that
// fails logs which one and throws std::domain_error("rouge map error.").
//
// CreateOpenMap fills an open floor of a given size, without randomness.
#pragma once

#include <cstdint>
#include <functional>

#include "battle/stratum/rogue_map.h"
#include "battle/stratum/rogue_random.h"

namespace quenlow::ROGUE {

// What the floor object runs on its new map; it throws on failure.
using map_generator_t = std::function<void(CRogueMap&)>;

struct CreateRogueMap {
    const uint32_t* room_id;   // null: room id 0
    const floor_seed_t* seed;  // null: the program-wide state is used as it is

    void operator()(CRogueMap& map) const;
};

struct CreateOpenMap {
    int32_t width;
    int32_t height;

    void operator()(CRogueMap& map) const { map.FillOpen(width, height); }
};

}  // namespace quenlow::ROGUE
