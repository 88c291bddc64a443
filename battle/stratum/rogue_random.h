// The draws of the floor generator.
//
// A floor is reproducible from its 16-byte seed: every number the generator takes
// comes, in a fixed order, either from a local copy of the seed (the room record
// pick and the room count) or from the program-wide xorshift128 generator after it
// has been set to the seed. Integers in a range are drawn by rejection as below, so
// that the sequence does not depend on the standard library.
#pragma once

#include <cstdint>

#include "olib/xorshift.h"

namespace quenlow::ROGUE {

// The 16-byte floor seed: the four words of an xorshift128 state.
using floor_seed_t = xorshift128_state_t;

// A local xorshift128 engine (the same step as the program-wide one).
struct xorshift128_t {
    using result_type = uint32_t;
    static constexpr int bits = 32;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return 0xFFFFFFFFu; }

    xorshift128_state_t state;

    result_type operator()() {
        const uint32_t t = state.x ^ (state.x << 11);
        state.x = state.y;
        state.y = state.z;
        state.z = state.w;
        state.w = state.w ^ (state.w >> 19) ^ t ^ (t >> 8);
        return state.w;
    }
};

// A uniform integer in [lo, hi]: n = hi - lo + 1 in unsigned 32-bit arithmetic; a
// full range takes one draw, n = 1 takes none; otherwise draws v until
// v / n < 0xFFFFFFFF / n or 0xFFFFFFFF mod n = n - 1 and answers lo + v mod n.
template <class Engine>
int32_t uniform_int(int32_t lo, int32_t hi, Engine& engine) {
    const uint32_t n = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo) + 1u;
    if (n == 0) return static_cast<int32_t>(static_cast<uint32_t>(lo) + engine());
    if (n == 1) return lo;
    for (;;) {
        const uint32_t v = engine();
        if (v / n < 0xFFFFFFFFu / n || 0xFFFFFFFFu % n == n - 1)
            return static_cast<int32_t>(static_cast<uint32_t>(lo) + v % n);
    }
}

// uniform_int on the program-wide generator.
int32_t global_uniform_int(int32_t lo, int32_t hi);
// global_uniform_int(0, 0x7FFFFFFF): exactly one draw, its top bit cleared.
int32_t R();

}  // namespace quenlow::ROGUE
