// The battle seed and the battle's six 64-bit generators.
//
// A battle's draws are reproducible from the saved game: the seed is stirred from
// game variables 6 to 11 (the floor kind word, the floor id and the run's four seed
// words), and every generator starts from a fixed low word and one seed word. Two
// battles built from the same variables therefore draw the same numbers.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "olib/xorshift.h"

namespace quenlow::battle {

using battle_seed_t = std::array<uint32_t, 4>;

// The seed from the "ivalue" vector (an absent variable reads 0). A seed whose four
// words are all 0 after the stirring comes from the process-wide seed source.
battle_seed_t derive_battle_seed(const std::vector<int32_t>& ivalues);

struct battle_generators_t {
    Xorshift::xorshift_t<64> locate{1}, trap{1}, reloc{1}, item{1}, acquire{1}, bomb{1};
};
battle_generators_t make_battle_generators(const battle_seed_t& seed);

}  // namespace quenlow::battle
