// The builders' draws: tables of cases, fixed engines.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "battle/act_build/draws.h"

namespace quenlow::battle_testing {
namespace geometry_draws_test {

namespace ab = battle::act_build;

// An engine that hands out fixed 32-bit words.
struct ScriptedEngine {
    using result_type = uint32_t;
    static constexpr int bits = 32;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return 0xFFFFFFFFu; }
    std::vector<uint32_t> words;
    size_t next = 0;
    result_type operator()() { return words.at(next++); }
};
// u = (o1 + o2 * 2^32) / 2^64 with o1 = 0: u = o2 / 2^32.
ScriptedEngine Unit(uint32_t high) {
    return ScriptedEngine{{0, high}};
}

TEST(ActBuildDraws, WeightedPicksWalkTheirTable) {
    ab::weighted_table_t<int> table{{{1.0, 10}, {1.0, 20}}, 2.0};
    struct Case {
        uint32_t high;
        double total;
        int expected;
    };
    const Case cases[] = {
        {0x80000000u, 2.0, 10},  // d = 1 exactly: the first (d is not above its weight)
        {0xC0000000u, 2.0, 20},
        {0x00000000u, 2.0, 10},
        {0xFFFFFFFFu, 5.0, 20},  // a total above the sum falls through to the last
    };
    for (const Case& c : cases) {
        table.total = c.total;
        ScriptedEngine e = Unit(c.high);
        EXPECT_EQ(*ab::pick_weighted(e, table), c.expected) << c.high;
        ScriptedEngine g = Unit(c.high);
        EXPECT_EQ(*ab::pick_weighted_given_total(g, table.entries, c.total), c.expected) << c.high;
        EXPECT_EQ(e.next, 2u);
    }
    ScriptedEngine half = Unit(0x80000000u), three_quarters = Unit(0xC0000000u);
    EXPECT_EQ(*ab::pick_weighted_summed(half, table.entries), 10);
    EXPECT_EQ(*ab::pick_weighted_summed(three_quarters, table.entries), 20);
    // An empty table draws nothing and gives no entry.
    ScriptedEngine none;
    EXPECT_EQ(ab::pick_weighted(none, ab::weighted_table_t<int>{}), nullptr);
    EXPECT_EQ(ab::pick_weighted_summed(none, std::vector<std::pair<double, int>>{}), nullptr);
}

TEST(ActBuildDraws, WrapAndRandomRanges) {
    const std::tuple<int32_t, int32_t, int32_t, int32_t> wraps[] = {
        {-1, 0, 8, 7}, {8, 0, 8, 0}, {17, 0, 8, 1}, {-9, 0, 8, 7}, {5, 3, 3, 3},  // an empty range gives low
        {INT_MAX, INT_MIN, INT_MAX, INT_MIN},                                      // no overflow in 64 bits
        {INT_MIN, -1, INT_MAX, 0},
    };
    for (const auto& [v, lo, hi, expected] : wraps) EXPECT_EQ(ab::wrap_into_range(v, lo, hi), expected) << v;

    std::set<int32_t> seen;
    for (int i = 0; i < 200; ++i) {
        const int32_t r = ab::random_between(5, 3);
        EXPECT_GE(r, 3);
        EXPECT_LE(r, 5);
        seen.insert(r);
        const int32_t wide = ab::random_between(INT_MAX, INT_MIN + 1);
        EXPECT_GE(wide, INT_MIN + 1);
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(ab::random_between(7, 7), 7);
    ab::random_between(INT_MIN, INT_MAX);  // the whole range: one full draw

    Xorshift::xorshift_t<64> engine{88172645463325252ull};
    for (int i = 0; i < 100; ++i) {
        const int64_t v = ab::uniform_int64(engine, -3, 3);
        EXPECT_GE(v, -3);
        EXPECT_LE(v, 3);
    }
    EXPECT_EQ(ab::uniform_int64(engine, 9, 9), 9);
}

TEST(ActBuildDraws, ShuffleKeepsTheElementsAndFollowsTheEngine) {
    std::vector<int> a{1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<int> b = a;
    Xorshift::xorshift_t<32> e1{2463534242u}, e2{2463534242u};
    ab::shuffle_targets(a.begin(), a.end(), e1);
    ab::shuffle_targets(b.begin(), b.end(), e2);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(std::multiset<int>(a.begin(), a.end()), (std::multiset<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    std::vector<int> empty;
    ab::shuffle_targets(empty.begin(), empty.end(), e1);
}

TEST(ActBuildKinds, NoOrOneCandidateDrawsNothing) {
    ab::kind_history_t history;
    Xorshift::xorshift_t<64> engine{12345};
    const Xorshift::xorshift_t<64> before = engine;
    std::vector<ab::weighted_kind_t> none{{0.0, 1}, {-2.0, 2}};
    const char fallback = 7;
    EXPECT_EQ(ab::choose_weighted_kind(history, engine, none, &fallback), 7);
    EXPECT_EQ(history.choices, 0);
    EXPECT_TRUE(none.empty());
    std::vector<ab::weighted_kind_t> empty;
    EXPECT_EQ(ab::choose_weighted_kind(history, engine, empty, nullptr), 0);
    std::vector<ab::weighted_kind_t> one{{0.0, 1}, {3.0, 4}};
    EXPECT_EQ(ab::choose_weighted_kind(history, engine, one, nullptr), 4);
    EXPECT_EQ(engine, before);
    EXPECT_EQ(history.choices, 1);
    EXPECT_EQ(history.last_kind, 4);
    EXPECT_EQ(history.streak, 1);
}

TEST(ActBuildKinds, TheCallersEngineMovesOneStepAndRunsAreDamped) {
    int ones = 0;
    for (uint64_t seed = 1; seed <= 64; ++seed) {
        // A fresh history takes the draw as it is.
        ab::kind_history_t fresh;
        Xorshift::xorshift_t<64> engine{seed * 0x9E3779B97F4A7C15ull};
        Xorshift::xorshift_t<64> once = engine;
        once();
        std::vector<ab::weighted_kind_t> v{{0.9, 0}, {0.1, 1}};
        const char plain = ab::choose_weighted_kind(fresh, engine, v, nullptr);
        EXPECT_EQ(engine, once);
        ones += plain;

        // After a long run of kind 1 seen 9 choices ago, a draw of the likely kind 0
        // repeats kind 1, while a draw of kind 1 is drawn again without it: the
        // answer flips.
        ab::kind_history_t run;
        run.last_kind = 1;
        run.streak = 3;
        run.choices = 10;
        run.last_seen = {{1, 1}};
        Xorshift::xorshift_t<64> same{seed * 0x9E3779B97F4A7C15ull};
        std::vector<ab::weighted_kind_t> w{{0.1, 1}, {0.9, 0}};
        EXPECT_EQ(ab::choose_weighted_kind(run, same, w, nullptr), plain == 0 ? 1 : 0) << seed;
        EXPECT_EQ(same, once);
        EXPECT_EQ(run.choices, 11);
    }
    EXPECT_GT(ones, 0);
    EXPECT_LT(ones, 32);
}

TEST(ActBuildKinds, RecordForgetsWhenTheStampMoves) {
    ab::kind_history_t history;
    history.record(2);
    history.record(2);
    EXPECT_EQ(history.streak, 2);
    EXPECT_EQ(history.last_seen.at(2), 2);
    ++ab::kind_history_stamp();
    history.record(3);
    EXPECT_EQ(history.last_seen.size(), 1u);
    EXPECT_EQ(history.last_kind, 3);
    EXPECT_EQ(history.streak, 1);
    EXPECT_EQ(history.choices, 3);
}

TEST(ActBuildKinds, EaseRepeatCurve) {
    const std::tuple<double, int32_t, bool, double> cases[] = {
        {0.15, 1, true, 0.175},  {0.15, 0, false, 0.175}, {0.9, 1, true, 0.825 + 0.05 * 0.176 / 0.15},
        {0.2, 1, false, 0.149 + 0.05 * 0.176 / 0.15}, {0.2, 2, true, 0.149 + 0.05 * 0.176 / 0.15},
        {0.4, 9, false, 0.299 + 0.1 * 0.176 / 0.15}, {0.5, 2, false, 0.5}, {0.5, 3, true, 0.5},
    };
    for (const auto& [s, n, accepted, eased] : cases) {
        double share = s;
        EXPECT_EQ(ab::ease_repeat_test(share, n), accepted) << s << " " << n;
        EXPECT_NEAR(share, eased, 1e-12) << s;
    }
}

}  // namespace
}  // namespace quenlow::battle_testing
