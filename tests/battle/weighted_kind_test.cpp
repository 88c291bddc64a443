// The AI's damped choice of a kind: the draw, the caller's one step, the runs it
// damps and the history it keeps.
#include "battle/ai/weighted_kind.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace quenlow::battle_testing {
namespace weighted_kind_test {

namespace bl = battle::logic;

TEST(WeightedKinds, NoOrOneCandidateDrawsNothing) {
    bl::kind_history_t history;
    Xorshift::xorshift_t<64> engine{12345};
    const Xorshift::xorshift_t<64> before = engine;
    std::vector<bl::weighted_kind_t> none{{0.0, 1}, {-2.0, 2}};
    const char fallback = 7;
    EXPECT_EQ(bl::choose_weighted_kind(history, engine, none, &fallback), 7);
    EXPECT_EQ(history.choices, 0);
    EXPECT_TRUE(none.empty());
    std::vector<bl::weighted_kind_t> empty;
    EXPECT_EQ(bl::choose_weighted_kind(history, engine, empty, nullptr), 0);
    std::vector<bl::weighted_kind_t> one{{0.0, 1}, {3.0, 4}};
    EXPECT_EQ(bl::choose_weighted_kind(history, engine, one, nullptr), 4);
    EXPECT_EQ(engine, before);
    EXPECT_EQ(history.choices, 1);
    EXPECT_EQ(history.last_kind, 4);
    EXPECT_EQ(history.streak, 1);
}

TEST(WeightedKinds, TheCallersEngineMovesOneStepAndRunsAreDamped) {
    int ones = 0;
    for (uint64_t seed = 1; seed <= 64; ++seed) {
        // A fresh history takes the draw as it is.
        bl::kind_history_t fresh;
        Xorshift::xorshift_t<64> engine{seed * 0x9E3779B97F4A7C15ull};
        Xorshift::xorshift_t<64> once = engine;
        once();
        std::vector<bl::weighted_kind_t> v{{0.9, 0}, {0.1, 1}};
        Xorshift::xorshift_t<64> draw = engine;
        const double x = Xorshift::canonical_double(draw) * std::nextafter(1.0, 0.0);
        const char plain = bl::choose_weighted_kind(fresh, engine, v, nullptr);
        EXPECT_EQ(plain, x < 0.9 ? 0 : 1) << seed;  // the canonical double of two outputs
        EXPECT_EQ(engine, once);
        ones += plain;

        // After a long run of kind 1 seen 9 choices ago, a draw of the likely kind 0
        // repeats kind 1, while a draw of kind 1 is drawn again without it: the
        // answer flips.
        bl::kind_history_t run;
        run.last_kind = 1;
        run.streak = 3;
        run.choices = 10;
        run.last_seen = {{1, 1}};
        Xorshift::xorshift_t<64> same{seed * 0x9E3779B97F4A7C15ull};
        std::vector<bl::weighted_kind_t> w{{0.1, 1}, {0.9, 0}};
        EXPECT_EQ(bl::choose_weighted_kind(run, same, w, nullptr), plain == 0 ? 1 : 0) << seed;
        EXPECT_EQ(same, once);
        EXPECT_EQ(run.choices, 11);
    }
    EXPECT_GT(ones, 0);
    EXPECT_LT(ones, 32);
}

TEST(WeightedKinds, RecordForgetsWhenTheStampMoves) {
    bl::kind_history_t history;
    history.record(2);
    history.record(2);
    EXPECT_EQ(history.streak, 2);
    EXPECT_EQ(history.last_seen.at(2), 2);
    ++bl::kind_history_stamp();
    history.record(3);
    EXPECT_EQ(history.last_seen.size(), 1u);
    EXPECT_EQ(history.last_kind, 3);
    EXPECT_EQ(history.streak, 1);
    EXPECT_EQ(history.choices, 3);
    --bl::kind_history_stamp();  // the stamp is program-wide: put it back for later tests
}

}  // namespace weighted_kind_test
}  // namespace quenlow::battle_testing
