/*
 * Stirs game variables into a four-word seed and makes the battle's generators from it. The same
 * variables give the same result because the steps depend on nothing else, except when the stirred
 * words are all 0.
 */
#include "battle/system/battle_seed.h"

#include <bit>
#include <cstddef>
#include <utility>

#include "battle/stratum/rogue_random.h"

namespace quenlow::battle {

namespace {

int32_t variable(const std::vector<int32_t>& ivalues, size_t index) {
    return index < ivalues.size() ? ivalues[index] : 0;
}

void advance(ROGUE::xorshift128_t& engine, uint32_t steps) {
    for (uint32_t i = 0; i < steps; ++i) engine();
}

Xorshift::xorshift_t<64> generator(uint32_t high, uint64_t steps) {
    auto engine = Xorshift::xorshift_t<64>::from_words(0xCBBF7A44u, high);
    xorshift64_discard(engine, steps);
    return engine;
}

}  // namespace

battle_seed_t derive_battle_seed(const std::vector<int32_t>& ivalues) {
    ROGUE::xorshift128_t engine{
        {static_cast<uint32_t>(variable(ivalues, 8)), static_cast<uint32_t>(variable(ivalues, 9)),
         static_cast<uint32_t>(variable(ivalues, 10)), static_cast<uint32_t>(variable(ivalues, 11))}};
    const uint32_t h = static_cast<uint32_t>(variable(ivalues, 6)) >> 16;
    uint32_t n;
    if (ivalues.size() > 7) {
        const int32_t f = ivalues[7];
        // The step count lies between 3 and 34. With h = 5 and f = 9 it is (5 ^ 9) + 3 = 15; 9 % 7
        // = 2 then swaps x and z, and the engine advances another 15 steps.
        n = ((h ^ static_cast<uint32_t>(f)) & 31u) + 3u;
        advance(engine, n);
        // The remainder keeps the sign of f: a negative floor id swaps nothing.
        uint32_t* w[4] = {&engine.state.x, &engine.state.y, &engine.state.z, &engine.state.w};
        static constexpr std::pair<int, int> kSwaps[7] = {{0, 0}, {0, 1}, {0, 2}, {0, 3},
                                                          {1, 2}, {1, 3}, {2, 3}};
        const int32_t r = f % 7;
        if (r > 0) std::swap(*w[kSwaps[r].first], *w[kSwaps[r].second]);
    } else {
        n = (h & 31u) + 3u;
        advance(engine, n);
    }
    advance(engine, n);
    battle_seed_t seed{engine.state.x, engine.state.y, engine.state.z, engine.state.w};
    if (seed == battle_seed_t{}) SeedRandomGenerator(seed);
    return seed;
}

battle_generators_t make_battle_generators(const battle_seed_t& seed) {
    battle_generators_t g;
    // The step counts must stay distinct: reloc and acquire start from the same rotated word, and
    // only their 11 and 7 steps keep their draws apart.
    g.locate = generator(seed[0], 3);
    g.trap = generator(std::rotr(seed[2], 2), 13);
    g.reloc = generator(std::rotr(seed[0], 16), 11);
    g.item = generator(std::rotl(seed[2], 2), 5);
    g.acquire = generator(std::rotr(seed[0], 16), 7);
    g.bomb = generator(std::rotl(seed[2], 22), 17);
    return g;
}

}  // namespace quenlow::battle
