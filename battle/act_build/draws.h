// The weighted picks, uniform draws and the damped kind choice that the logic and
// the AI share.
//
// Each draw is made exactly as its callers expect it, so that a saved engine replays
// the same choices: pick_weighted divides one 64-bit quotient of two engine outputs,
// choose_weighted_kind draws a 53-bit double. A pick from an empty table gives the
// caller's default (null) instead of reading past the end. Main thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "olib/xorshift.h"

namespace quenlow::battle::act_build {

// ---- weighted picks ----

// Entries {weight, value}; the weights need not sum to 1. `total` is kept by the
// table's owner (the sum of the weights).
template <class V>
struct weighted_table_t {
    std::vector<std::pair<double, V>> entries;
    double total = 0.0;
};

// u in [0, 1) as (o1 + o2 * 2^w) / 2^(2w) from two outputs of w bits; rounding may
// give 1, which the picks' last-entry fallback takes.
template <class Engine>
double uniform_unit_double(Engine& engine) {
    return Xorshift::canonical_double(engine);
}

// The walk of the picks: the first entry whose weight is at least x (x reduced by
// each weight passed); the last entry when rounding left none; null when empty.
template <class V>
const V* pick_by_point(const std::vector<std::pair<double, V>>& entries, double x) {
    if (entries.empty()) return nullptr;
    for (const auto& [weight, value] : entries) {
        if (x <= weight) return &value;
        x -= weight;
    }
    return &entries.back().second;
}

// One entry drawn by weight with d = u * the table's total.
template <class Engine, class V>
const V* pick_weighted(Engine& engine, const weighted_table_t<V>& table) {
    if (table.entries.empty()) return nullptr;
    return pick_by_point(table.entries, uniform_unit_double(engine) * table.total);
}

// The same over a bare list with the caller's total.
template <class Engine, class V>
const V* pick_weighted_given_total(Engine& engine, const std::vector<std::pair<double, V>>& entries,
                                   double total) {
    if (entries.empty()) return nullptr;
    return pick_by_point(entries, uniform_unit_double(engine) * total);
}

// The same with the total summed from the list.
template <class Engine, class V>
const V* pick_weighted_summed(Engine& engine, const std::vector<std::pair<double, V>>& entries) {
    double total = 0.0;
    for (const auto& entry : entries) total += entry.first;
    return pick_weighted_given_total(engine, entries, total);
}

// ---- uniform draws ----

// An int in the closed range between a and b (either order) from the program-wide
// generator; a itself when a = b. The span is taken in 64 bits.
int32_t random_between(int32_t a, int32_t b);
// low + (value - low) modulo (high - low), the modulo taken non-negative; low when
// high = low. The difference is taken in 64 bits.
int32_t wrap_into_range(int32_t value, int32_t low, int32_t high);
// A uniform integer in [lo, hi] (lo <= hi) from the executor's 64-bit engine; the
// full range takes two outputs.
int64_t uniform_int64(Xorshift::xorshift_t<64>& engine, int64_t lo, int64_t hi);

// Shuffles the range with the executor's 32-bit engine: for position i from 1 up an
// index in [0, i] is drawn (rejection over 31-bit outputs) and the two are swapped
// when it differs from i.
template <class It>
void shuffle_targets(It first, It last, Xorshift::xorshift_t<32>& engine) {
    if (first == last) return;
    uint32_t i = 1;
    for (It next = first + 1; next != last; ++next, ++i) {
        const uint32_t off = Xorshift::uniform_int<uint32_t>(engine, 0, i);
        if (off != i) std::iter_swap(next, first + off);
    }
}

// ---- the damped choice of a kind ----

// The program-wide stamp the kind histories compare with; a history forgets when
// each kind was last chosen once the stamp moves on. Nothing here advances it.
int32_t& kind_history_stamp();

// The recent choices of one unit's AI.
struct kind_history_t {
    kind_history_t() : stamp(kind_history_stamp()) {}

    char last_kind = 0;
    int32_t streak = 0;  // choices in a row of last_kind
    int32_t stamp = 0;
    int32_t choices = 0;
    std::map<char, int32_t> last_seen;  // kind -> `choices` when it was last chosen

    // Forgets last_seen when the program-wide stamp moved on.
    void refresh_stamp();
    // Notes a choice of k and returns it.
    char record(char k);
};

struct weighted_kind_t {
    double weight = 0.0;
    char kind = 0;
};

// Whether a repetition of a choice of share s (rewritten in place by the easing
// curve) is accepted after n choices.
bool ease_repeat_test(double& share, int32_t n);

// Chooses a kind by weight, damped against long runs of one kind; candidates of no
// weight are dropped first (the list is changed). Without candidates the default
// (0 when null) is returned and nothing recorded. With two or more, the caller's
// engine advances by exactly one step; the draws use a copy of it.
char choose_weighted_kind(kind_history_t& history, Xorshift::xorshift_t<64>& engine,
                          std::vector<weighted_kind_t>& candidates, const char* default_kind);

}  // namespace quenlow::battle::act_build
