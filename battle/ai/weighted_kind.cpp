/*
 * Draws a kind by weight, then lets the history overrule the draw in two cases: a repeated kind
 * with under half the weight, and a kind with over half that breaks a run. The kind finally
 * settled on, not the one first drawn, goes through history.record, so later choices see what was
 * really played.
 */
#include "battle/ai/weighted_kind.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "olib/repeat_curve.h"

namespace quenlow::battle::logic {

namespace {

double sum_weights(const std::vector<weighted_kind_t>& v) {
    double sum = 0.0;
    for (const weighted_kind_t& c : v) sum += c.weight;
    return sum;
}

// x = u * (the largest double below the sum), u the canonical double of two
// outputs; the first candidate with x below its weight, else the last.
const weighted_kind_t& draw_candidate(Xorshift::xorshift_t<64>& engine, const std::vector<weighted_kind_t>& v,
                                      double sum) {
    // With weights 3 and 1, x = 3.2 passes the first, becomes 0.2 and takes the second.
    double x = Xorshift::canonical_double(engine) * std::nextafter(sum, 0.0);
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

    // Copied before the step, so a second draw below continues on the copy and the caller's engine
    // does not notice it.
    Xorshift::xorshift_t<64> local = engine;
    engine();
    // A fixed order makes the result independent of how the caller listed the candidates.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const weighted_kind_t& a, const weighted_kind_t& b) {
                         if (a.weight != b.weight) return a.weight > b.weight;
                         return a.kind > b.kind;
                     });
    double sum = sum_weights(candidates);
    const weighted_kind_t chosen = draw_candidate(local, candidates, sum);
    const char k = chosen.kind;
    double share = chosen.weight / sum;
    if (history.streak == 0) return history.record(k);

    if (share < 0.5) {
        if (k == history.last_kind && ease_repeat_test(share, history.streak)) {
            std::erase_if(candidates, [k](const weighted_kind_t& c) { return c.kind == k; });
            // Happens when all entries carry one kind, such as three equal ones with a share of
            // 1/3 each; a draw needs at least one entry.
            if (candidates.empty()) return history.record(k);
            sum = sum_weights(candidates);
            return history.record(draw_candidate(local, candidates, sum).kind);
        }
        return history.record(k);
    }
    if (share > 0.5 && k != history.last_kind) {
        history.refresh_stamp();
        // The fewest choices since a kind other than k was seen: at 10 choices, kinds seen at 9
        // and 4 give 1. Without another kind it stays at the maximum.
        int32_t m = std::numeric_limits<int32_t>::max();
        for (const auto& [kind, seen] : history.last_seen)
            if (kind != k) m = std::min(m, history.choices - seen);
        if (ease_repeat_test(share, m)) return history.record(history.last_kind);
        return history.record(k);
    }
    return history.record(k);
}

}  // namespace quenlow::battle::logic
