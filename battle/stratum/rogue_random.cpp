/*
 * Routes range draws through the program-wide generator, so call order shapes the floor.
 */
#include "battle/stratum/rogue_random.h"

namespace quenlow::ROGUE {

int32_t global_uniform_int(int32_t lo, int32_t hi) {
    Xorshift::xorshift128_engine_t engine;
    return uniform_int(lo, hi, engine);
}

int32_t R() {
    // The range size 2^31 divides 2^32, so no draw is rejected.
    return global_uniform_int(0, 0x7FFFFFFF);
}

}  // namespace quenlow::ROGUE
