// The game's random engines and the seed source behind them.
//
// Xorshift::xorshift_t<64> and Xorshift::xorshift_t<32> are small value engines
// owned by the game data, units and the AI; their state words are what a save keeps.
// The program-wide xorshift128 generator (xorshift128_next) serves effects, the AI,
// floor generation and the scripts. Every engine starts from SeedRandomGenerator,
// the one locked process-wide source of 4-word seeds, which may be called from any
// thread and from static initialisers.
//
// Saved games and tests depend on exact sequences, so every draw built on the
// engines (uniform integers, canonical reals, ranges) is our own code here; never
// feed these engines to the standard distributions.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <type_traits>

// Four seed words; also the state of a seed sequence (a, b, c, d = words 0..3).
using random_seed_t = std::array<uint32_t, 4>;

// Fills `seed` with four words from the process-wide twister, none of them zero.
// Thread-safe; usable during static initialisation.
void SeedRandomGenerator(random_seed_t& seed);
// A fresh seed from SeedRandomGenerator.
random_seed_t make_random_seed();
// Restarts the seed source from `value` instead of the system's random source and
// seeds the program-wide xorshift128 state from it again, so that a run started this
// way draws the same numbers every time (recorded replays).
void ReseedRandomSource(uint32_t value);
// Returns the next 32-bit seed of a seed sequence and advances `state`.
uint32_t seed_sequence_next(random_seed_t& state);

namespace Xorshift {

template <int Bits>
struct xorshift_t;

// 64-bit state (shifts 13, 7, 17), 32-bit output: the low half of the new state.
// Invariant: x != 0 (a zero state stays zero for ever).
template <>
struct xorshift_t<64> {
    using result_type = uint32_t;
    static constexpr int bits = 32;  // bits per output

    uint64_t x;

    // A fresh engine takes its state from the seed source.
    xorshift_t();
    explicit constexpr xorshift_t(uint64_t state) : x(state) {}

    // The saved form: two 32-bit words, low word first.
    constexpr uint32_t low_word() const { return static_cast<uint32_t>(x); }
    constexpr uint32_t high_word() const { return static_cast<uint32_t>(x >> 32); }
    static constexpr xorshift_t from_words(uint32_t low, uint32_t high) {
        return xorshift_t((static_cast<uint64_t>(high) << 32) | low);
    }

    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return 0xFFFFFFFFu; }
    result_type operator()() {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return static_cast<uint32_t>(x);
    }
    void discard(uint64_t n);
    friend constexpr bool operator==(const xorshift_t&, const xorshift_t&) = default;
};

// 32-bit state (shifts 13, 17, 5), 31-bit output: the new state shifted right by 1.
// Invariant: y != 0.
template <>
struct xorshift_t<32> {
    using result_type = uint32_t;
    static constexpr int bits = 31;

    uint32_t y;

    xorshift_t();
    explicit constexpr xorshift_t(uint32_t state) : y(state) {}

    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return 0x7FFFFFFFu; }
    result_type operator()() {
        y ^= y << 13;
        y ^= y >> 17;
        y ^= y << 5;
        return y >> 1;
    }
    void discard(uint64_t n);
    friend constexpr bool operator==(const xorshift_t&, const xorshift_t&) = default;
};

// The program-wide generator seen as an engine, for the draws below.
struct xorshift128_engine_t {
    using result_type = uint32_t;
    static constexpr int bits = 32;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return 0xFFFFFFFFu; }
    result_type operator()();
};

// A uniform integer in [lo, hi] (lo <= hi). Outputs are gathered in whole engine
// words into an unsigned word as wide as T; an out-of-range candidate is drawn
// again from scratch. [lo, lo] draws nothing.
template <class T, class Engine>
T uniform_int(Engine& engine, T lo, T hi) {
    static_assert(std::is_integral_v<T> && sizeof(T) >= 4, "32- or 64-bit integers only");
    using U = std::make_unsigned_t<T>;
    constexpr int kBits = Engine::bits;
    constexpr U kMask = static_cast<U>(Engine::max());
    // Shifting in two parts keeps a shift by the full width defined.
    auto shift_in = [](U acc, U word) { return static_cast<U>(((acc << (kBits - 1)) << 1) | word); };

    const U ulo = static_cast<U>(lo);
    const U span = static_cast<U>(static_cast<U>(hi) - ulo);
    if (span == std::numeric_limits<U>::max()) {
        U r = 0;
        for (int got = 0; got < std::numeric_limits<U>::digits; got += kBits) r = shift_in(r, engine());
        return static_cast<T>(static_cast<U>(ulo + r));
    }
    const U n = static_cast<U>(span + 1);
    for (;;) {
        U r = 0;
        U m = 0;
        while (m < n - 1) {
            r = shift_in(r, engine());
            m = shift_in(m, kMask);
        }
        if (r / n < m / n || m % n == n - 1) return static_cast<T>(static_cast<U>(ulo + r % n));
    }
}

// Shuffles the range: for position i from 1 up an index j in [0, i] is drawn
// (uniform_int over the engine's outputs) and the two are swapped when j differs
// from i. The order the engine gives is what saved games replay.
template <class It, class Engine>
void shuffle_targets(It first, It last, Engine& engine) {
    if (first == last) return;
    uint32_t i = 1;
    for (It next = first + 1; next != last; ++next, ++i) {
        const uint32_t j = uniform_int<uint32_t>(engine, 0, i);
        if (j != i) std::iter_swap(next, first + j);
    }
}

// A uniform 64-bit integer in [lo, hi] (lo <= hi) from a 64-bit engine; the full
// range takes two outputs.
inline uint64_t uniform_int64(xorshift_t<64>& engine, uint64_t lo, uint64_t hi) {
    return uniform_int<uint64_t>(engine, lo, hi);
}

// Canonical reals in [0, 1] from whole engine outputs: (d1 + d2 * 2^w + ...) / 2^(w*k),
// summed in the result's precision (so a sum near the top can round to exactly 1).
// A float takes one output, a double two.
template <class Engine>
float canonical_float(Engine& engine) {
    constexpr float kRange = static_cast<float>(uint64_t{1} << Engine::bits);
    return static_cast<float>(engine()) / kRange;
}
template <class Engine>
double canonical_double(Engine& engine) {
    constexpr double kRange = static_cast<double>(uint64_t{1} << Engine::bits);
    const double d1 = static_cast<double>(engine());
    const double d2 = static_cast<double>(engine());
    return (d1 + d2 * kRange) / (kRange * kRange);
}

}  // namespace Xorshift

// Steps and seeding of the two value engines.
uint32_t xorshift64_next(Xorshift::xorshift_t<64>& engine);
uint32_t xorshift32_next(Xorshift::xorshift_t<32>& engine);
// x = word 0 of a fresh seed as the high half, word 1 as the low half; never 0.
void xorshift64_seed(Xorshift::xorshift_t<64>& engine);
void engine_seed_global(Xorshift::xorshift_t<64>& engine);
// y = word 0 of a fresh seed; never 0.
void xorshift32_seed(Xorshift::xorshift_t<32>& engine);
// Advance by n steps, with exactly the state n single steps would leave.
void xorshift64_discard(Xorshift::xorshift_t<64>& engine, uint64_t n);
void xorshift32_discard(Xorshift::xorshift_t<32>& engine, uint64_t n);

// The program-wide generator's four words. Filled from SeedRandomGenerator
// (x, y, z, w = words 0..3) before main runs; only the floor generator replaces
// the whole state (with a stored seed). Main thread only.
struct xorshift128_state_t {
    uint32_t x, y, z, w;
};
xorshift128_state_t& xorshift128_state();
// One step (shifts 11, 8, 19); returns the new w.
uint32_t xorshift128_next();
// The same step on a state of the caller's own.
uint32_t xorshift128_step(xorshift128_state_t& s);

struct float_range_t {
    float lo, hi;
};
struct double_range_t {
    double lo, hi;
};
inline constexpr float_range_t floatRange01{0.0f, 1.0f};

// lo + (hi - lo) * u in single precision, u the canonical float of one step of the
// program-wide generator; u can be exactly 1, so the result can be exactly hi.
float random_float_between(const float_range_t& range);
// The same in double precision with the canonical double of two steps.
double random_double_between(const double_range_t& range);
// An int in the closed range between a and b (either order) from the program-wide
// generator: a itself without a draw when a = b; the whole 32-bit range takes one
// full draw.
int32_t random_between(int32_t a, int32_t b);

namespace Xorshift::detail {

// Four draws go to words 3, 2, 1, 0; then each zero word (in order 0..3) is drawn
// again until it is not zero.
template <class Draw>
void fill_seed_words(Draw&& draw, random_seed_t& seed) {
    for (int i = 3; i >= 0; --i) seed[i] = draw();
    for (auto& word : seed)
        while (word == 0) word = draw();
}

}  // namespace Xorshift::detail
