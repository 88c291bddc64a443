// The small rules the camp and the battle share: stats at a level, equipment stats
// with the set bonus, prices, cost rules, chance tests and weighted picks on the
// game's engines, and a few numeric helpers.
//
// Every constant comes from the battle configuration by id, with the default the
// rule gives when the id is absent. Every draw uses the game's own engines and
// draws (olib/xorshift.h), so that saved games and tests see exact sequences.
//
// Main thread only (the plus price table is filled once, on first use).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "data/items.h"
#include "data/passives.h"
#include "olib/xorshift.h"

namespace quenlow {

class tagged_node_t;

namespace data {

// ---- stats --------------------------------------------------------------------------------------
// Level by level from level 2: r += base * rates, then r += steps * level.
stat_quad_t growth_stats(int32_t level, const stat_quad_t& base, const stat_quad_t& rates,
                         const stat_quad_t& steps);
// The four stats at a level; the three flags select the level bonus rules.
stat_quad_t compute_stat_doubles(int32_t level, bool bonus_a, bool bonus_b, bool bonus_c,
                                 const stat_quad_t& base, const info::growinf_t* grow);
// The same from a unit record (its base stats and the btGrow record of its growth id).
stat_quad_t compute_stat_doubles(int32_t level, bool bonus_a, bool bonus_b, bool bonus_c,
                                 const info::unitinf_t& unit);
// The unit record's four base stats.
stat_quad_t unit_base_stats(const info::unitinf_t& unit);

// The stats the unit's equipment in `list` adds to `base`, with the set bonus. With
// a compared item: replace puts it in place of the equipment of its kind, otherwise
// it is taken off.
stat_quad_t equipment_stats(const stat_quad_t& base, int32_t unit, item_list_t& list, const item_t* compared,
                            bool replace);

bool triple_filter_match(const std::array<int32_t, 3>& values, const std::array<int32_t, 3>& filter);

stat_quad_t add_stat_doubles(const stat_quad_t& a, const stat_quad_t& b);
// Each value truncated toward zero.
std::array<int32_t, 4> stat_to_ints(const stat_quad_t& stats);

// Effect kind 1 of a passive map on the stats (and on hit points alone).
stat_quad_t apply_passive_stats(const stat_quad_t& base, const passive_map_t& map);
double apply_passive_hit_points(const stat_quad_t& base, const passive_map_t& map);

// The skills of a btMaster record open at a level and rank: first <= level < end,
// or first 32767 and end <= rank.
learned_skills_t open_master_skills(const info::masterinf_t* record, int32_t level, int32_t rank);
stat_quad_t companion_stats(const stat_quad_t& base, const info::unitinf_t& unit,
                            const learned_skills_t& learned);
double companion_hit_points(const stat_quad_t& base, int32_t unit, int32_t level, int32_t rank);

// ---- prices -------------------------------------------------------------------------------------
int32_t plus_price(int32_t n);
// Entries 0 to the limit; built once on first use and kept.
const std::vector<int32_t>& plus_price_table();
// The table as the configuration gives it now.
std::vector<int32_t> build_plus_price_table();
int32_t item_value(const info::unitinf_t* record, const item_t* item);
int32_t item_sell_price(const info::unitinf_t* record, const item_t* item);

struct cost_rule_t {
    int32_t mode = 0;  // 0 fixed, 1 from the plus price
    int32_t fixed = 0;
    float rate = 0.0f;
};
int32_t cost_rule_value(const cost_rule_t& rule, int32_t n);

// ---- draws --------------------------------------------------------------------------------------
// p >= 1 true and p <= 0 false without a draw; otherwise p > one canonical double.
bool chance_test(Xorshift::xorshift_t<32>& engine, double p);
inline bool chance_test_engine(Xorshift::xorshift_t<32>& engine, double p) {
    return chance_test(engine, p);
}
bool xorshift64_chance(Xorshift::xorshift_t<64>& engine, double p);

struct weighted_entry_t {
    double weight = 0.0;
    int32_t value = 0;
};
using weighted_list_t = std::vector<weighted_entry_t>;

// The value of a pair of configuration ids picked by weight (0 when none is set).
int32_t pick_config_weighted(Xorshift::xorshift_t<64>& engine, bool short_list);
// The weighted picks of the data, the logic and the AI: u is the canonical double of
// the engine (two outputs), and the entry where u * total falls is the first whose
// weight is at least what is left of it, each weight passed taken off; the last
// when rounding left none. Callers pass a list with entries; an empty one picks
// nothing (0) and draws nothing. pick_weighted_entry sums the weights for the total.
template <class Engine>
int32_t pick_weighted_with_total(Engine& engine, const weighted_list_t& list, double total) {
    if (list.empty()) return 0;
    double c = Xorshift::canonical_double(engine) * total;
    for (const weighted_entry_t& entry : list) {
        if (c <= entry.weight) return entry.value;
        c -= entry.weight;
    }
    return list.back().value;
}
template <class Engine>
int32_t pick_weighted_entry(Engine& engine, const weighted_list_t& list) {
    double total = 0.0;
    for (const weighted_entry_t& entry : list) total += entry.weight;
    return pick_weighted_with_total(engine, list, total);
}
// A uniform integer in [lo, hi]; lo (without a draw) when hi < lo.
int32_t uniform_int_in_range(Xorshift::xorshift_t<64>& engine, std::pair<int32_t, int32_t> range);

// The thread's shared 32-bit engine (started from the seed source).
Xorshift::xorshift_t<32>& thread_xorshift32();

// Restores an optional shared engine from the element at `cursor` of `array` (its
// saved form: the 64-bit state as one unsigned integer; null: no engine).
using engine_holder_t = std::shared_ptr<Xorshift::xorshift_t<64>>;
bool read_optional_engine(const tagged_node_t& array, size_t& cursor, engine_holder_t& holder);

}  // namespace data
}  // namespace quenlow
