#include "olib/xorshift.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <set>
#include <thread>
#include <vector>

// Expected sequences were computed independently from the engines' definitions
// (shifts, word order, rejection rule), not from this code.

namespace xorshift_test {

using Xorshift::xorshift_t;

uint32_t float_bits(float f) {
    return std::bit_cast<uint32_t>(f);
}
uint64_t double_bits(double d) {
    return std::bit_cast<uint64_t>(d);
}

// Swaps in a known state of the program-wide generator for one test.
class Xorshift128Test : public ::testing::Test {
protected:
    void SetUp() override { saved_ = xorshift128_state(); }
    void TearDown() override { xorshift128_state() = saved_; }
    static void Set(uint32_t x, uint32_t y, uint32_t z, uint32_t w) { xorshift128_state() = {x, y, z, w}; }
    // A state whose next step returns `draw` (x = 0 makes the step w ^ w >> 19).
    static void SetNextDraw(uint32_t w_giving_draw) { Set(0, 1, 2, w_giving_draw); }

    xorshift128_state_t saved_{};
};

TEST_F(Xorshift128Test, RandomBetweenTakesEitherOrderAndTheWholeRange) {
    std::set<int32_t> seen;
    for (int i = 0; i < 200; ++i) {
        const int32_t r = random_between(5, 3);
        EXPECT_GE(r, 3);
        EXPECT_LE(r, 5);
        seen.insert(r);
        EXPECT_GE(random_between(INT32_MAX, INT32_MIN + 1), INT32_MIN + 1);
    }
    EXPECT_EQ(seen.size(), 3u);
    const xorshift128_state_t before = xorshift128_state();
    EXPECT_EQ(random_between(7, 7), 7);  // no draw
    EXPECT_EQ(xorshift128_state().w, before.w);
    SetNextDraw(0x80000000u);
    const uint32_t draw = 0x80000000u ^ (0x80000000u >> 19);
    // The whole range: one full draw added to the low end.
    EXPECT_EQ(random_between(INT32_MAX, INT32_MIN), static_cast<int32_t>(0x80000000u + draw));
}

TEST(XorshiftDraws, SixtyFourBitRangesAndTheShuffle) {
    Xorshift::xorshift_t<64> engine{88172645463325252ull};
    for (int i = 0; i < 100; ++i) {
        const uint64_t v = Xorshift::uniform_int64(engine, 3, 9);
        EXPECT_GE(v, 3u);
        EXPECT_LE(v, 9u);
    }
    const auto before = engine;
    EXPECT_EQ(Xorshift::uniform_int64(engine, 9, 9), 9u);
    EXPECT_EQ(engine, before);
    auto two = engine;
    two();
    two();
    Xorshift::uniform_int64(engine, 0, std::numeric_limits<uint64_t>::max());  // two outputs
    EXPECT_EQ(engine, two);

    std::vector<int> a{1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<int> b = a;
    xorshift_t<32> e1{2463534242u}, e2{2463534242u};
    Xorshift::shuffle_targets(a.begin(), a.end(), e1);
    // The same walk by hand: i from 1 up, j in [0, i] by rejection, swapped.
    for (uint32_t i = 1; i < b.size(); ++i) std::swap(b[i], b[Xorshift::uniform_int<uint32_t>(e2, 0, i)]);
    EXPECT_EQ(a, b);
    EXPECT_EQ(e1, e2);
    EXPECT_NE(a, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    std::vector<int> empty;
    Xorshift::shuffle_targets(empty.begin(), empty.end(), e1);
    EXPECT_EQ(e1, e2);
}

TEST_F(Xorshift128Test, SeededBeforeMain) {
    EXPECT_TRUE(saved_.x != 0 || saved_.y != 0 || saved_.z != 0 || saved_.w != 0);
}

TEST(XorshiftEngines, FixedSeedSequences) {
    xorshift_t<64> a(1);
    for (uint32_t want : {1082269761u, 201397313u, 1854285353u, 1432191013u, 2421789285u, 3847428097u})
        EXPECT_EQ(xorshift64_next(a), want);
    EXPECT_EQ(a.x, 0xf6b05302e5531801u);

    xorshift_t<64> b(0x0123456789ABCDEFu);
    for (uint32_t want : {1453195700u, 1022087351u, 3722234582u, 3213428419u, 3094594574u, 3649036294u})
        EXPECT_EQ(b(), want);
    EXPECT_EQ(b.x, 0x2208ba58d97fe006u);

    xorshift_t<32> c(1);
    const uint32_t states[] = {270369u, 67634689u, 2647435461u, 307599695u, 2398689233u, 745495504u};
    const uint32_t outputs[] = {135184u, 33817344u, 1323717730u, 153799847u, 1199344616u, 372747752u};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(xorshift32_next(c), outputs[i]);
        EXPECT_EQ(c.y, states[i]);
    }

    xorshift_t<32> d(0x9E3779B9u);
    for (uint32_t want : {679879436u, 1880566431u, 1037879197u, 12702810u, 1931064975u, 2093279515u})
        EXPECT_EQ(d(), want);
}

TEST(XorshiftEngines, ZeroStateStaysZeroAndSeedingNeverGivesZero) {
    xorshift_t<64> zero64(0);
    xorshift_t<32> zero32(0u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(zero64(), 0u);
        EXPECT_EQ(zero32(), 0u);
    }
    for (int i = 0; i < 1000; ++i) {
        xorshift_t<64> e64;
        xorshift_t<32> e32;
        ASSERT_NE(e64.x, 0u);
        ASSERT_NE(e32.y, 0u);
        // The seed's word 0 is the high half; no word is zero.
        ASSERT_NE(e64.high_word(), 0u);
        ASSERT_NE(e64.low_word(), 0u);
    }
}

TEST(XorshiftEngines, SavedWordsRestoreTheSequence) {
    xorshift_t<64> e(0x0123456789ABCDEFu);
    EXPECT_EQ(e.low_word(), 0x89ABCDEFu);
    EXPECT_EQ(e.high_word(), 0x01234567u);
    uint64_t raw;
    std::memcpy(&raw, &e, sizeof raw);  // stored low word first
    EXPECT_EQ(raw, 0x0123456789ABCDEFu);
    e();
    auto restored = xorshift_t<64>::from_words(e.low_word(), e.high_word());
    EXPECT_EQ(restored(), e());
}

TEST(XorshiftEngines, DiscardMatchesSingleSteps) {
    for (uint64_t n : {0ull, 1ull, 5ull, 4096ull, 4097ull, 100000ull}) {
        xorshift_t<64> jumped(0x0123456789ABCDEFu), stepped = jumped;
        xorshift_t<32> jumped32(0x9E3779B9u), stepped32 = jumped32;
        xorshift64_discard(jumped, n);
        xorshift32_discard(jumped32, n);
        for (uint64_t i = 0; i < n; ++i) {
            stepped();
            stepped32();
        }
        EXPECT_EQ(jumped.x, stepped.x) << n;
        EXPECT_EQ(jumped32.y, stepped32.y) << n;
    }
}

TEST(XorshiftEngines, DiscardOfHugeCounts) {
    struct Case64 {
        uint64_t start, n, want;
    };
    const Case64 cases64[] = {
        {1, (1ull << 32) + 1, 0x26f213dbb40ee9e0u},
        {1, ~0ull, 1},  // the full period returns to the start
        {0x0123456789ABCDEFu, 1ull << 63, 0x87ebbc024de6664au},
    };
    for (const auto& c : cases64) {
        xorshift_t<64> e(c.start);
        e.discard(c.n);
        EXPECT_EQ(e.x, c.want) << c.n;
    }
    struct Case32 {
        uint64_t n;
        uint32_t want;
    };
    const Case32 cases32[] = {
        {(1ull << 32) - 1, 1}, {123456789, 965243491u}, {~0ull, 1}, {1ull << 32, 270369u}};
    for (const auto& c : cases32) {
        xorshift_t<32> e(1u);
        e.discard(c.n);
        EXPECT_EQ(e.y, c.want) << c.n;
    }
}

TEST(UniformInt, DrawsFromTheEngines) {
    struct Case {
        const char* name;
        std::vector<int64_t> got, want;
        int steps, want_steps;
    };
    // Draws `count` values, and counts the engine steps taken by replaying a copy
    // of the engine up to the state reached.
    auto draw = [](auto engine, int count, auto lo, auto hi, int& steps) {
        const auto start = engine;
        std::vector<int64_t> out;
        for (int i = 0; i < count; ++i)
            out.push_back(static_cast<int64_t>(Xorshift::uniform_int(engine, lo, hi)));
        auto replay = start;
        for (steps = 0; std::memcmp(&replay, &engine, sizeof engine) != 0; ++steps) replay();
        return out;
    };
    auto draw64 = [&](uint64_t seed, int count, auto lo, auto hi, int& steps) {
        return draw(xorshift_t<64>(seed), count, lo, hi, steps);
    };
    auto draw32 = [&](uint32_t seed, int count, auto lo, auto hi, int& steps) {
        return draw(xorshift_t<32>(seed), count, lo, hi, steps);
    };

    std::vector<Case> cases;
    int s = 0;
    cases.push_back({"64 [0,5]", draw64(1, 10, 0, 5, s), {3, 5, 5, 1, 3, 1, 5, 3, 1, 2}, s, 10});
    cases.push_back(
        {"64 [-100,100]", draw64(1, 8, -100, 100, s), {35, 37, -47, -15, 83, -36, -53, 89}, s, 8});
    cases.push_back({"64 full int32",
                     draw64(1, 4, INT32_MIN, INT32_MAX, s),
                     {-1065213887, -1946086335, -293198295, -715292635},
                     s,
                     4});
    cases.push_back({"64 rejections",
                     draw64(1, 12, 0u, 0xBFFFFFFFu, s),
                     {1082269761, 201397313, 1854285353, 1432191013, 2421789285, 349788429, 2591623423,
                      843851054, 2320250596, 932943753, 2519491302, 151143331},
                     s,
                     14});
    cases.push_back({"64 single value", draw64(1, 3, 7, 7, s), {7, 7, 7}, s, 0});
    cases.push_back({"64 wide word",
                     draw64(1, 4, uint64_t{0}, uint64_t{1} << 40, s),
                     {279370043937, 177518606847, 437629664879, 485665643375},
                     s,
                     8});
    cases.push_back({"32 [0,5]", draw32(1, 10, 0, 5, s), {4, 0, 4, 5, 2, 2, 5, 3, 2, 2}, s, 10});
    cases.push_back({"32 full uint32",
                     draw32(1, 4, 0u, 0xFFFFFFFFu, s),
                     {33817344, 153799847, 372747752, 2365361753},
                     s,
                     8});
    cases.push_back({"32 two words",
                     draw32(1, 6, 0u, 3000000000u, s),
                     {33817344, 153799847, 372747752, 2365361753, 1458049466, 2895006619},
                     s,
                     12});
    cases.push_back({"32 two words rejections",
                     draw32(0x9E3779B9u, 6, 1u, 0xBFFFFFFFu, s),
                     {1880566432, 2160186459, 2122184416, 1521297885, 2744625311, 569418544},
                     s,
                     16});
    for (const auto& c : cases) {
        EXPECT_EQ(c.got, c.want) << c.name;
        EXPECT_EQ(c.steps, c.want_steps) << c.name;
    }
}

TEST(CanonicalDraws, FixedSeedSequences) {
    xorshift_t<64> a(1);
    for (uint64_t want : {0x3fa8022882810441u, 0x3fd55760095ba18au, 0x3fecaa6300320b32u, 0x3fb4d9590debbd9eu})
        EXPECT_EQ(double_bits(Xorshift::canonical_double(a)), want);
    xorshift_t<32> b(1u);
    for (uint64_t want : {0x3f90201800002101u, 0x3fb255994f3b9952u, 0x3fc637ade88ef918u, 0x3fb9f91cb24b6466u})
        EXPECT_EQ(double_bits(Xorshift::canonical_double(b)), want);
    xorshift_t<64> c(1);
    for (uint32_t want : {0x3e810441u, 0x3d401144u, 0x3edd0c4cu, 0x3eaabb00u})
        EXPECT_EQ(float_bits(Xorshift::canonical_float(c)), want);
    xorshift_t<32> d(1u);
    for (uint32_t want : {0x38840400u, 0x3c8100c0u, 0x3f1dcca9u, 0x3d92accau})
        EXPECT_EQ(float_bits(Xorshift::canonical_float(d)), want);
}

TEST_F(Xorshift128Test, ClassicStartSequence) {
    Set(123456789, 362436069, 521288629, 88675123);
    for (uint32_t want : {3701687786u, 458299110u, 2500872618u, 3633119408u, 516391518u, 2377269574u})
        EXPECT_EQ(xorshift128_next(), want);
    const auto& s = xorshift128_state();
    EXPECT_EQ(s.x, 2500872618u);
    EXPECT_EQ(s.w, 2377269574u);
}

TEST_F(Xorshift128Test, RangeDraws) {
    Set(123456789, 362436069, 521288629, 88675123);
    for (uint32_t want : {0x41045f8fu, 0xbf954531u, 0x4098e974u, 0x41012e29u, 0xbf7f4222u})
        EXPECT_EQ(float_bits(random_float_between({-2.5f, 10.0f})), want);

    Set(123456789, 362436069, 521288629, 88675123);
    for (uint64_t want : {0xbff2a8a61ba3a071u, 0x402025c5113e8e97u, 0x4011acd0bfb202f7u})
        EXPECT_EQ(double_bits(random_double_between({-2.5, 10.0})), want);
}

TEST_F(Xorshift128Test, RangeDrawsAtTheTop) {
    const float below1 = std::bit_cast<float>(0x3F7FFFFFu);
    struct Case {
        uint32_t w;  // gives the draw in the comment
        float_range_t range;
        float want;
    };
    const Case cases[] = {
        {0xffffe000u, {0.0f, 1.0f}, 1.0f},      // 0xFFFFFFFF: u rounds to exactly 1
        {0xffffe000u, {0.0f, below1}, below1},  // ... and the range below 1 stays below 1
        {0xffffe07fu, {0.0f, 1.0f}, 1.0f},      // 0xFFFFFF80: the smallest draw rounding to 1
        {0xffffe080u, {0.0f, 1.0f}, below1},    // 0xFFFFFF7F
        {0xffffe000u, {3.5f, 3.5f}, 3.5f},      // lo = hi
        {0xffffe000u, floatRange01, 1.0f},
    };
    for (const auto& c : cases) {
        SetNextDraw(c.w);
        EXPECT_EQ(float_bits(random_float_between(c.range)), float_bits(c.want)) << std::hex << c.w;
    }

    // Two top draws (0xFFFFFFFF each): the canonical double rounds to exactly 1.
    Set(0, 0xf8ff1fe0u, 0, 0xffffe000u);
    EXPECT_EQ(random_double_between({0.0, 1.0}), 1.0);
}

TEST(SeedSequence, StepsAndRefills) {
    random_seed_t edge{1, 0xFFFFFFFFu, 1, 0xFFFFFFFFu};
    EXPECT_EQ(seed_sequence_next(edge), 123456789u);
    EXPECT_EQ(edge, (random_seed_t{123456789u, 123456789u, 521288629u, 521288629u}));

    random_seed_t only_a{1, 5, 7, 9};  // a becomes 0 and is refilled from b ^ c ^ d
    EXPECT_EQ(seed_sequence_next(only_a), 5u);
    EXPECT_EQ(only_a, (random_seed_t{5, 6, 6, 5}));

    random_seed_t s{0x12345678u, 0x9ABCDEF0u, 0x0F1E2D3Cu, 0x4B5A6978u};
    for (uint32_t want : {610839790u, 1221679578u, 2443359154u, 591751011u, 1183502020u})
        EXPECT_EQ(seed_sequence_next(s), want);
    EXPECT_EQ(s, (random_seed_t{0x468acec4u, 0x9abcdef5u, 0x0f1e2d37u, 0xba5ad34cu}));
}

TEST(SeedSource, TwisterSetUpAndWordOrder) {
    // Seeded with the system value, 100 outputs skipped; the first four outputs
    // fill words 3, 2, 1, 0.
    // Reseeding hands the source's first seed to the program-wide generator.
    const xorshift128_state_t saved = xorshift128_state();
    const auto first_seed_for = [](uint32_t system_value) {
        ReseedRandomSource(system_value);
        const xorshift128_state_t& s = xorshift128_state();
        return random_seed_t{s.x, s.y, s.z, s.w};
    };
    EXPECT_EQ(first_seed_for(1), (random_seed_t{3937889446u, 2915576403u, 359158073u, 83180453u}));
    EXPECT_EQ(first_seed_for(0xDEADBEEFu),
              (random_seed_t{3990447149u, 3592728916u, 3195719588u, 4283739022u}));
    xorshift128_state() = saved;
}

TEST(SeedSource, ZeroWordsAreDrawnAgain) {
    // Draws fill words 3, 2, 1, 0; then zeros are replaced in the order 0..3,
    // each drawn again for as long as it comes out zero.
    const std::vector<uint32_t> script{0, 7, 0, 0, 0, 0, 11, 12, 13};
    size_t next = 0;
    random_seed_t seed{};
    Xorshift::detail::fill_seed_words([&] { return script.at(next++); }, seed);
    EXPECT_EQ(seed, (random_seed_t{11, 12, 7, 13}));
    EXPECT_EQ(next, script.size());
}

TEST(SeedSource, NeverZeroAndSafeAcrossThreads) {
    constexpr int kThreads = 6;
    constexpr int kPerThread = 2000;
    std::vector<std::vector<random_seed_t>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&drawn, t] {
            for (int i = 0; i < kPerThread; ++i) drawn[t].push_back(make_random_seed());
        });
    for (auto& th : threads) th.join();

    std::set<random_seed_t> distinct;
    for (const auto& list : drawn)
        for (const auto& seed : list) {
            for (uint32_t word : seed) ASSERT_NE(word, 0u);
            distinct.insert(seed);
        }
    // A race on the twister would hand out repeated seeds.
    EXPECT_EQ(distinct.size(), size_t{kThreads * kPerThread});
}

}  // namespace xorshift_test
