/*
 * Draws integers without overflow at the ends of their types, and picks a kind by weight while
 * damping the outcome with the history. The kind choice draws first, then weighs the drawn kind's
 * share of the total against the history. A small share that repeats the last kind may be drawn
 * again without it, and a large share that breaks the run may be replaced by the last kind. The
 * result is recorded, so each choice shapes the next one.
 */
#include "battle/act_build/draws.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quenlow::battle::act_build {

int32_t random_between(int32_t a, int32_t b) {
    if (a == b) return a;
    const int32_t lo = std::min(a, b);
    const uint64_t span = static_cast<uint64_t>(int64_t{std::max(a, b)} - int64_t{lo});
    Xorshift::xorshift128_engine_t engine;
    // At the full span every 32-bit output is already a valid offset, so it is taken as it comes.
    const uint32_t draw = span == std::numeric_limits<uint32_t>::max()
                              ? engine()
                              : Xorshift::uniform_int<uint32_t>(engine, 0, static_cast<uint32_t>(span));
    // Unsigned addition wraps back into range: lo = -5 with a draw of 7 gives 4294967291 + 7,
    // which is 2.
    return static_cast<int32_t>(static_cast<uint32_t>(lo) + draw);
}

int32_t wrap_into_range(int32_t value, int32_t low, int32_t high) {
    const int64_t n = int64_t{high} - int64_t{low};
    if (n == 0) return low;
    const int64_t d = int64_t{value} - int64_t{low};
    // In C++ the remainder takes the sign of the dividend: for value -1 in 0..8, -1 % 8 is -1, and
    // adding 8 gives 7.
    const int64_t r = d < 0 ? ((d % n) + n) % n : d % n;
    return static_cast<int32_t>(static_cast<uint32_t>(low) + static_cast<uint32_t>(r));
}

int64_t uniform_int64(Xorshift::xorshift_t<64>& engine, int64_t lo, int64_t hi) {
    return Xorshift::uniform_int<int64_t>(engine, lo, hi);
}

int32_t& kind_history_stamp() {
    static int32_t stamp = 0;
    return stamp;
}

void kind_history_t::refresh_stamp() {
    // Only last_seen depends on the stamp; last_kind, streak and choices survive a change of it.
    if (stamp == kind_history_stamp()) return;
    stamp = kind_history_stamp();
    last_seen.clear();
}

char kind_history_t::record(char k) {
    // Must come before the write below, or the next refresh after a moved stamp would wipe the new
    // entry too.
    refresh_stamp();
    ++choices;
    last_seen[k] = choices;
    if (k == last_kind) {
        ++streak;
    } else {
        last_kind = k;
        streak = 1;
    }
    return k;
}

// True makes the caller overrule its draw. Shares near 0 or 1 need fewer choices: 0.1 needs n of
// 1, 0.2 needs 2 and 0.5 needs 3, while 0.4 never passes. The outer bands are tested first, so
// each later test sees only what they left.
bool ease_repeat_test(double& s, int32_t n) {
    constexpr double kSlope = 0.176 / 0.15;
    if (s <= 0.15) {
        s = s * 0.175 / 0.15;
        return n >= 1;
    }
    if (s >= 0.85) {
        s = (s - 0.85) * kSlope + 0.825;
        return n >= 1;
    }
    if (s <= 0.3) {
        s = (s - 0.15) * kSlope + 0.149;
        return n >= 2;
    }
    if (s >= 0.7) {
        s = (s - 0.7) * kSlope + 0.675;
        return n >= 2;
    }
    if (s <= 0.45) {
        s = (s - 0.3) * kSlope + 0.299;
        return false;
    }
    if (s >= 0.55) {
        s = (s - 0.55) * kSlope + 0.525;
        return false;
    }
    return n >= 3;
}

namespace {

// A double in [0, 1) of 53 random bits from two 32-bit outputs.
double uniform53(Xorshift::xorshift_t<64>& engine) {
    // Separate statements fix which output becomes a (27 bits) and which b (26 bits); inside one
    // expression the order of the two calls would be open.
    const uint32_t a = engine() >> 5;
    const uint32_t b = engine() >> 6;
    return (a * 67108864.0 + b) / 9007199254740992.0;
}

double sum_weights(const std::vector<weighted_kind_t>& v) {
    double sum = 0.0;
    for (const weighted_kind_t& c : v) sum += c.weight;
    return sum;
}

// Step 5: x = u * (the largest double below the sum); the first candidate with x
// below its weight, else the last.
const weighted_kind_t& draw_candidate(Xorshift::xorshift_t<64>& engine, const std::vector<weighted_kind_t>& v,
                                      double sum) {
    // With weights 3 and 1 and u near 0.8, x is about 3.2: not below 3, so it drops to 0.2 and the
    // second candidate is taken.
    double x = uniform53(engine) * std::nextafter(sum, 0.0);
    for (const weighted_kind_t& c : v) {
        if (x < c.weight) return c;
        x -= c.weight;
    }
    return v.back();
}

}  // namespace

char choose_weighted_kind(kind_history_t& history, Xorshift::xorshift_t<64>& engine,
                          std::vector<weighted_kind_t>& candidates, const char* default_kind) {
    // Weights that are not above 0 (NaN included) take no part.
    std::erase_if(candidates, [](const weighted_kind_t& c) { return !(c.weight > 0.0); });
    if (candidates.empty()) return default_kind != nullptr ? *default_kind : char{0};
    if (candidates.size() == 1) return history.record(candidates.front().kind);

    // One draw takes two outputs and a redraw two more, all from this copy, so the caller's engine
    // moves equally far on both paths.
    Xorshift::xorshift_t<64> local = engine;
    engine();
    // A fixed order makes the draw independent of how the caller listed the candidates.
    std::stable_sort(candidates.begin(), candidates.end(), [](const weighted_kind_t& a, const weighted_kind_t& b) {
        if (a.weight != b.weight) return a.weight > b.weight;
        return a.kind > b.kind;
    });
    double sum = sum_weights(candidates);
    const weighted_kind_t chosen = draw_candidate(local, candidates, sum);
    const char k = chosen.kind;
    double share = chosen.weight / sum;
    // A streak of 0 means nothing was recorded yet, so last_kind is no real choice to compare
    // with.
    if (history.streak == 0) return history.record(k);

    if (share < 0.5) {
        if (k == history.last_kind && ease_repeat_test(share, history.streak)) {
            std::erase_if(candidates, [k](const weighted_kind_t& c) { return c.kind == k; });
            // Reached when all candidates shared the kind k; there is nothing else to draw, so the
            // repetition stands.
            if (candidates.empty()) return history.record(k);
            sum = sum_weights(candidates);
            return history.record(draw_candidate(local, candidates, sum).kind);
        }
        return history.record(k);
    }
    if (share > 0.5 && k != history.last_kind) {
        history.refresh_stamp();
        // The largest int stands as the distance when last_seen holds no kind other than k.
        int32_t m = std::numeric_limits<int32_t>::max();
        for (const auto& [kind, seen] : history.last_seen)
            if (kind != k) m = std::min(m, history.choices - seen);
        if (ease_repeat_test(share, m)) return history.record(history.last_kind);
        return history.record(k);
    }
    return history.record(k);
}

}  // namespace quenlow::battle::act_build
