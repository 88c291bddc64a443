#include "olib/xorshift.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <mutex>
#include <random>

#include "olib/log.h"

namespace {

// One value from the system's cryptographic source. Should it fail, the clock
// stands in, so that seeding never stops the program.
uint32_t system_random_value() {
    try {
        std::random_device device;
        return device();
    } catch (const std::exception& e) {
        WriteLogLine("SeedRandomGenerator: system random source failed: %s", e.what());
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        return static_cast<uint32_t>(ticks) ^ static_cast<uint32_t>(static_cast<uint64_t>(ticks) >> 32);
    }
}

void init_twister(std::mt19937& twister, uint32_t system_value) {
    twister.seed(system_value);
    twister.discard(100);
}

// The twister's output already spans the full 32-bit range, so a uniform draw
// over that range is the output itself.
void fill_from_twister(std::mt19937& twister, random_seed_t& seed) {
    Xorshift::detail::fill_seed_words([&twister] { return static_cast<uint32_t>(twister()); }, seed);
}

struct seed_source_t {
    std::mutex lock;
    std::mt19937 twister;
    bool ready = false;
};

// Function-local so that static initialisers of other files can ask for seeds.
// Its members need no clean-up, so late callers during exit are safe too.
seed_source_t& seed_source() {
    static seed_source_t source;
    return source;
}

// Jump-ahead for the xorshift engines: a step is linear over GF(2), so n steps
// are the step matrix raised to n, applied to the state. Columns hold the images
// of the unit vectors. This makes any count (a save may store a large one) cost
// at most a few hundred thousand bit operations, with the very state that n
// single steps would reach.
template <class Word>
using matrix_t = std::array<Word, sizeof(Word) * 8>;

template <class Word>
Word apply_matrix(const matrix_t<Word>& m, Word v) {
    Word r = 0;
    for (size_t i = 0; v != 0; ++i, v >>= 1)
        if (v & 1) r ^= m[i];
    return r;
}

template <class Word, class Step>
Word jump(Step step, Word state, uint64_t n) {
    matrix_t<Word> m;
    for (size_t i = 0; i < m.size(); ++i) m[i] = step(static_cast<Word>(Word{1} << i));
    while (n != 0) {
        if (n & 1) state = apply_matrix(m, state);
        n >>= 1;
        if (n == 0) break;
        matrix_t<Word> squared;
        for (size_t i = 0; i < m.size(); ++i) squared[i] = apply_matrix(m, m[i]);
        m = squared;
    }
    return state;
}

// Below this count stepping is cheaper than building the matrix powers.
constexpr uint64_t kStepLimit = 4096;

xorshift128_state_t seeded_xorshift128() {
    random_seed_t s;
    SeedRandomGenerator(s);
    return {s[0], s[1], s[2], s[3]};
}

// Seed the program-wide generator before main runs.
[[maybe_unused]] const bool xorshift128_ready = (xorshift128_state(), true);

uint32_t rotl32(uint32_t v, int r) {
    return (v << r) | (v >> (32 - r));
}
uint32_t rotr32(uint32_t v, int r) {
    return (v >> r) | (v << (32 - r));
}

}  // namespace

void SeedRandomGenerator(random_seed_t& seed) {
    seed_source_t& source = seed_source();
    std::lock_guard<std::mutex> hold(source.lock);
    if (!source.ready) {
        init_twister(source.twister, system_random_value());
        source.ready = true;
    }
    fill_from_twister(source.twister, seed);
}

void ReseedRandomSource(uint32_t value) {
    {
        seed_source_t& source = seed_source();
        std::lock_guard<std::mutex> hold(source.lock);
        init_twister(source.twister, value);
        source.ready = true;
    }
    xorshift128_state() = seeded_xorshift128();
}

random_seed_t make_random_seed() {
    random_seed_t seed;
    SeedRandomGenerator(seed);
    return seed;
}

uint32_t seed_sequence_next(random_seed_t& state) {
    uint32_t& a = state[0];
    uint32_t& b = state[1];
    uint32_t& c = state[2];
    uint32_t& d = state[3];
    a = rotl32(a - 1, 1);
    b = b + 1;
    c = c - 1;
    d = rotr32(d + 1, 1);
    // Refill a word that became zero from the others; the classic xorshift128
    // start words are the last resort.
    if (a == 0) a = (b ^ c ^ d) != 0 ? (b ^ c ^ d) : 123456789u;
    if (b == 0) b = (a ^ c ^ d) != 0 ? (a ^ c ^ d) : 362436069u;
    if (c == 0) c = (a ^ b ^ d) != 0 ? (a ^ b ^ d) : 521288629u;
    if (d == 0) d = (a ^ b ^ c) != 0 ? (a ^ b ^ c) : 88675123u;
    return a;
}

namespace Xorshift {

xorshift_t<64>::xorshift_t() {
    xorshift64_seed(*this);
}
xorshift_t<32>::xorshift_t() {
    xorshift32_seed(*this);
}

void xorshift_t<64>::discard(uint64_t n) {
    xorshift64_discard(*this, n);
}
void xorshift_t<32>::discard(uint64_t n) {
    xorshift32_discard(*this, n);
}

xorshift128_engine_t::result_type xorshift128_engine_t::operator()() {
    return xorshift128_next();
}

}  // namespace Xorshift

uint32_t xorshift64_next(Xorshift::xorshift_t<64>& engine) {
    return engine();
}
uint32_t xorshift32_next(Xorshift::xorshift_t<32>& engine) {
    return engine();
}

void xorshift64_seed(Xorshift::xorshift_t<64>& engine) {
    random_seed_t s;
    SeedRandomGenerator(s);
    engine.x = (static_cast<uint64_t>(s[0]) << 32) | s[1];
}

void engine_seed_global(Xorshift::xorshift_t<64>& engine) {
    xorshift64_seed(engine);
}

void xorshift32_seed(Xorshift::xorshift_t<32>& engine) {
    random_seed_t s;
    SeedRandomGenerator(s);
    engine.y = s[0];
}

void xorshift64_discard(Xorshift::xorshift_t<64>& engine, uint64_t n) {
    if (n <= kStepLimit) {
        for (uint64_t i = 0; i < n; ++i) engine();
        return;
    }
    auto step = [](uint64_t x) {
        Xorshift::xorshift_t<64> e(x);
        e();
        return e.x;
    };
    engine.x = jump<uint64_t>(step, engine.x, n);
}

void xorshift32_discard(Xorshift::xorshift_t<32>& engine, uint64_t n) {
    if (n <= kStepLimit) {
        for (uint64_t i = 0; i < n; ++i) engine();
        return;
    }
    auto step = [](uint32_t y) {
        Xorshift::xorshift_t<32> e(y);
        e();
        return e.y;
    };
    engine.y = jump<uint32_t>(step, engine.y, n);
}

xorshift128_state_t& xorshift128_state() {
    static xorshift128_state_t state = seeded_xorshift128();
    return state;
}

uint32_t xorshift128_next() {
    return xorshift128_step(xorshift128_state());
}

uint32_t xorshift128_step(xorshift128_state_t& s) {
    const uint32_t t = s.x ^ (s.x << 11);
    s.x = s.y;
    s.y = s.z;
    s.z = s.w;
    s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
    return s.w;
}

float random_float_between(const float_range_t& range) {
    Xorshift::xorshift128_engine_t engine;
    const float u = Xorshift::canonical_float(engine);
    return range.lo + (range.hi - range.lo) * u;
}

double random_double_between(const double_range_t& range) {
    Xorshift::xorshift128_engine_t engine;
    const double u = Xorshift::canonical_double(engine);
    return range.lo + (range.hi - range.lo) * u;
}

int32_t random_between(int32_t a, int32_t b) {
    if (a == b) return a;
    Xorshift::xorshift128_engine_t engine;
    return Xorshift::uniform_int<int32_t>(engine, std::min(a, b), std::max(a, b));
}
