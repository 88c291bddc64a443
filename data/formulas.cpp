/*
 * Works out stats, prices and random picks from data records and from configuration values read by
 * id. A stat starts as a base, grows level by level, and equipment and passives then add amounts
 * computed from the base; stat_to_ints turns the result into whole numbers. Prices start from a
 * top price at the limit and walk down to the wanted plus value, and item values and cost rules
 * build on that walk. The picks advance the engine the caller passes in. plus_price_table keeps
 * the values of its first call, while plus_price reads the configuration afresh.
 */
#include "data/formulas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "data/btConfig.h"
#include "data/record_tables.h"
#include "olib/float_utils.h"
#include "olib/tagged_convert.h"

namespace quenlow::data {

namespace {

// The plus prices are defined downwards from the top price at the limit; a limit
// past this (a broken configuration) would take too long to walk.
constexpr int32_t kPlusLimitCap = 0x7fff;

int32_t plus_limit() {
    return std::min(config_table_get_int(9, 99), kPlusLimitCap);
}

// The price one step below, from the price of the step above.
int32_t plus_price_below(int32_t above, double ratio, int32_t step) {
    // The price is cut to whole tens: 1000 with ratio 0.5 and step 52 gives 552, then 55 tens, so
    // 550. Working in 64 bits lets the clamp catch a result too large for int32_t.
    const int64_t tens =
        float_to_i64((static_cast<double>(above) * ratio + static_cast<double>(step)) / 10.0);
    return static_cast<int32_t>(std::clamp<int64_t>(tens * 10, INT32_MIN, INT32_MAX));
}

}  // namespace

// ---- stats --------------------------------------------------------------------------------------

stat_quad_t growth_stats(int32_t level, const stat_quad_t& base, const stat_quad_t& rates,
                         const stat_quad_t& steps) {
    stat_quad_t result = base;
    // Each rate is applied to the base, not to the running sum, so growth does not compound. Base
    // 100, rate 0.1 and step 2 at level 3 give 100 + 10 + 4 = 114, then 114 + 10 + 6 = 130. At
    // level 1 or below the base comes back unchanged.
    for (int32_t l = 2; l <= level; ++l) {
        for (size_t i = 0; i < 4; ++i) {
            result[i] = result[i] + base[i] * rates[i];
            result[i] = result[i] + steps[i] * static_cast<double>(l);
        }
    }
    return result;
}

namespace {

stat_quad_t grown(int32_t level, const stat_quad_t& base, const info::growinf_t* grow) {
    if (grow == nullptr) return base;
    stat_quad_t rates;
    stat_quad_t steps;
    for (int i = 0; i < 4; ++i) {
        rates[static_cast<size_t>(i)] = grow->rate(i);
        steps[static_cast<size_t>(i)] = grow->step(i);
    }
    return growth_stats(level, base, rates, steps);
}

}  // namespace

stat_quad_t compute_stat_doubles(int32_t level, bool bonus_a, bool bonus_b, bool bonus_c,
                                 const stat_quad_t& base, const info::growinf_t* grow) {
    if (!bonus_a && !bonus_b) return grown(level, base, grow);
    const int32_t bonus = config_table_get_int(102, 0);
    // With a bonus of 10 at level 50, bonus_b alone grows the stats as at level 60 and scales stat
    // 0 by 1.5; adding bonus_c grows them at level 50 and scales by 1.4. These figures take
    // configuration 104 as 1.0.
    const bool raise = bonus_a || (bonus_b && !bonus_c);
    const int64_t growth_level = static_cast<int64_t>(level) + (raise ? bonus : 0);
    stat_quad_t result =
        grown(static_cast<int32_t>(std::clamp<int64_t>(growth_level, INT32_MIN, INT32_MAX)), base, grow);
    const int64_t scale_level = static_cast<int64_t>(level) - (bonus_b && bonus_c ? bonus : 0);
    result[0] *= 1.0 + static_cast<double>(scale_level) / 100.0 * config_table_get_double(104, 1.0);
    return result;
}

stat_quad_t unit_base_stats(const info::unitinf_t& unit) {
    return {static_cast<double>(unit.base_stat(0)), static_cast<double>(unit.base_stat(1)),
            static_cast<double>(unit.base_stat(2)), static_cast<double>(unit.base_stat(3))};
}

stat_quad_t compute_stat_doubles(int32_t level, bool bonus_a, bool bonus_b, bool bonus_c,
                                 const info::unitinf_t& unit) {
    return compute_stat_doubles(level, bonus_a, bonus_b, bonus_c, unit_base_stats(unit),
                                btGrow.find(unit.growth_id()));
}

// First settles which items count, then adds their own stats, and adds the set bonus last, because
// its condition looks at the ids of all counted items. The result is the added amount alone,
// without the base.
stat_quad_t equipment_stats(const stat_quad_t& base, int32_t unit, item_list_t& list, const item_t* compared,
                            bool replace) {
    stat_quad_t result{};
    if (unit == 0) return result;
    std::vector<const item_t*> counted;
    const int32_t compared_kind = compared != nullptr ? compared->kind() : 0;
    for (const item_t& item : list.entries()) {
        if (item.info == nullptr || !item.is_equipment() || item.owner != unit) continue;
        // The compared item is left out here in both modes. With replace it is added once after
        // the loop, so an item already in the list is not counted twice.
        if (compared != nullptr && (&item == compared || (replace && item.kind() == compared_kind))) continue;
        counted.push_back(&item);
    }
    if (compared != nullptr && replace) counted.push_back(compared);

    std::array<int32_t, 3> filter{};
    std::map<const info::passiveinf_t*, uint32_t> set_bonus;
    for (const item_t* item : counted) {
        item->add_equipment_stats(result, base, nullptr);
        const passive_map_t granted = item->granted_passives(0, true);
        const auto [first, last] = granted.equal_range(60);
        for (auto it = first; it != last; ++it) set_bonus[it->second.first.record] += it->second.second;
        const int32_t k = item->kind();
        // Kinds 7, 8 and 9 fill places 0, 1 and 2; a kind with no counted item leaves 0 there, and
        // the last of several wins.
        if (k >= 7 && k <= 9) filter[static_cast<size_t>(k - 7)] = item->id;
    }
    for (const auto& [record, count] : set_bonus) {
        const std::array<int32_t, 3> triple{record->parameter(0), record->parameter(1), record->parameter(2)};
        if (!triple_filter_match(filter, triple)) continue;
        // The bonus goes to stat 1 alone. Rate 0.1 and value 5 with base 200 and count 2 add (20 +
        // 5) * 2 = 50.
        result[1] += (static_cast<double>(record->rate()) * base[1] + static_cast<double>(record->value())) *
                     static_cast<double>(count);
    }
    return result;
}

bool triple_filter_match(const std::array<int32_t, 3>& values, const std::array<int32_t, 3>& filter) {
    for (size_t i = 0; i < 3; ++i) {
        // A filter entry of 5 demands the value 5, -5 refuses it and 0 accepts anything. Widening
        // to 64 bits lets the smallest int32_t be negated without overflow.
        const int64_t f = filter[i];
        if (f > 0 && values[i] != f) return false;
        if (f < 0 && values[i] == -f) return false;
    }
    return true;
}

stat_quad_t add_stat_doubles(const stat_quad_t& a, const stat_quad_t& b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2], a[3] + b[3]};
}

std::array<int32_t, 4> stat_to_ints(const stat_quad_t& stats) {
    return {float_to_i32(stats[0]), float_to_i32(stats[1]), float_to_i32(stats[2]), float_to_i32(stats[3])};
}

stat_quad_t apply_passive_stats(const stat_quad_t& base, const passive_map_t& map) {
    stat_quad_t result = base;
    const auto [first, last] = map.equal_range(1);
    for (auto it = first; it != last; ++it) {
        const info::passiveinf_t* record = it->second.first.record;
        const int32_t p = record->parameter(0);
        if (p < 0 || p > 3) continue;  // a parameter the data should not hold
        const auto at = static_cast<size_t>(p);
        // The rate applies to the untouched base, so several passives add up without compounding,
        // and their order in the map matters for rounding at most.
        result[at] +=
            (static_cast<double>(record->rate()) * base[at] + static_cast<double>(record->value())) *
            static_cast<double>(it->second.second);
    }
    return result;
}

double apply_passive_hit_points(const stat_quad_t& base, const passive_map_t& map) {
    double result = base[0];
    const auto [first, last] = map.equal_range(1);
    for (auto it = first; it != last; ++it) {
        const info::passiveinf_t* record = it->second.first.record;
        if (record->parameter(0) != 0) continue;
        result += (static_cast<double>(record->rate()) * base[0] + static_cast<double>(record->value())) *
                  static_cast<double>(it->second.second);
    }
    return result;
}

learned_skills_t open_master_skills(const info::masterinf_t* record, int32_t level, int32_t rank) {
    // The list holds addresses of entries inside the record, so the record must outlive it.
    learned_skills_t learned;
    if (record == nullptr) return learned;
    for (int i = 0; i < info::masterinf_t::kEntryCount; ++i) {
        const info::master_entry_t& entry = record->entry(i);
        if (entry.skill_id() == 0) continue;
        const int32_t first = entry.first_level();
        const int32_t end = entry.end_level();
        // The second test uses the end field as a rank: first 32767 with end 3 opens at rank 3 and
        // above.
        if ((first <= level && level < end) || (first == 32767 && end <= rank))
            learned.push_back({&entry, true});
    }
    return learned;
}

stat_quad_t companion_stats(const stat_quad_t& base, const info::unitinf_t& unit,
                            const learned_skills_t& learned) {
    passive_map_holder_t holder;
    const std::shared_ptr<const passive_map_t> map = companion_passive_map(holder, unit, learned, false);
    return map ? apply_passive_stats(base, *map) : base;
}

double companion_hit_points(const stat_quad_t& base, int32_t unit, int32_t level, int32_t rank) {
    const info::unitinf_t* record = find_unitinf(unit);
    if (record == nullptr) return base[0];
    const learned_skills_t learned = open_master_skills(btMaster.find(unit), level, rank);
    passive_map_holder_t holder;
    return apply_passive_hit_points(base, *companion_passive_map(holder, *record, learned, false));
}

// ---- prices -------------------------------------------------------------------------------------

int32_t plus_price(int32_t n) {
    if (n <= 0) return 0;
    const int32_t limit = plus_limit();
    const int32_t top = config_table_get_int(10, 999999);
    if (n >= limit) return top;
    const int32_t step = config_table_get_int(12, 100);
    const double ratio = config_table_get_double(11, 1.0);
    int32_t price = top;
    // Every call walks from the limit down to n, so low values cost the most: with limit 99,
    // plus_price(97) takes two steps, through 98.
    for (int32_t k = limit - 1; k >= n; --k) price = plus_price_below(price, ratio, step);
    return price;
}

std::vector<int32_t> build_plus_price_table() {
    const int32_t limit = std::max(plus_limit(), 0);
    std::vector<int32_t> prices(static_cast<size_t>(limit) + 1, 0);
    if (limit == 0) return prices;
    const int32_t top = config_table_get_int(10, 999999);
    const int32_t step = config_table_get_int(12, 100);
    const double ratio = config_table_get_double(11, 1.0);
    prices[static_cast<size_t>(limit)] = top;
    int32_t price = top;
    for (int32_t k = limit - 1; k >= 1; --k) {
        price = plus_price_below(price, ratio, step);
        prices[static_cast<size_t>(k)] = price;
    }
    return prices;
}

const std::vector<int32_t>& plus_price_table() {
    static const std::vector<int32_t> table = build_plus_price_table();
    return table;
}

int32_t item_value(const info::unitinf_t* record, const item_t* item) {
    if (record == nullptr) return 0;
    const int32_t k = record->kind();
    if (k < 6 || k > 11) return 0;
    const int64_t price = record->price();
    if (k != 7 && k != 8 && k != 9) return static_cast<int32_t>(price * 10);
    int64_t v = price * 10;
    if (item != nullptr && v > 0 && (k == 7 || k == 8)) {
        // The plus price is added before rounding down to tens, and seals multiply the sum last.
        // Price 123 with plus price 456 gives 1230 + 456 = 1686, so 1680; two seals at 1.5 make it
        // 1680 * 2.25 = 3780.
        if (item->is_equipment() && item->plus_value != 0) v = 10 * ((v + plus_price(item->plus_value)) / 10);
        const int32_t t = item->seal_count_with_flag();
        if (t != 0)
            v = float_to_i64(std::pow(config_table_get_double(15, 1.0), static_cast<double>(t)) *
                             static_cast<double>(v));
    }
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int32_t item_sell_price(const info::unitinf_t* record, const item_t* item) {
    // item_value gives 0 for a null record, so returning on 0 here also guards the record->kind()
    // call below.
    const int32_t v = item_value(record, item);
    if (v <= 0) return 0;
    const int32_t k = record->kind();
    const double factor = config_table_get_double(k == 7 || k == 8 ? 13 : 14, 1.0);
    // Anything with a positive value sells for at least 1: value 10 at factor 0.05 comes to 0.5,
    // which truncates to 0 and is raised to 1.
    return std::max(1, float_to_i32(static_cast<double>(v) * factor));
}

int32_t cost_rule_value(const cost_rule_t& rule, int32_t n) {
    switch (rule.mode) {
        case 0:
            return std::max(1, rule.fixed);
        case 1: {
            // Rounded up, so a plus price of 250 at rate 0.25 comes to 62.5 and costs 63. Both
            // modes charge at least 1, while an unknown mode costs 0.
            const float cost = std::ceil(static_cast<float>(plus_price(n)) * rule.rate);
            return std::max(1, float_to_i32(static_cast<double>(cost)));
        }
        default:
            return 0;
    }
}

// ---- draws --------------------------------------------------------------------------------------

bool chance_test(Xorshift::xorshift_t<32>& engine, double p) {
    if (p >= 1.0) return true;
    // Written as a negation so that a NaN also fails here, before a number is drawn.
    if (!(p > 0.0)) return false;
    return p > Xorshift::canonical_double(engine);
}

bool xorshift64_chance(Xorshift::xorshift_t<64>& engine, double p) {
    if (p >= 1.0) return true;
    if (!(p > 0.0)) return false;
    return p > Xorshift::canonical_double(engine);
}

int32_t pick_config_weighted(Xorshift::xorshift_t<64>& engine, bool short_list) {
    const uint32_t first = short_list ? 129 : 111;
    const uint32_t pairs = short_list ? 4 : 8;
    weighted_list_t list;
    for (uint32_t i = 0; i < pairs; ++i) {
        // Each pair is a weight id followed by its value id: 111 and 112 up to 125 and 126, or 129
        // and 130 up to 135 and 136 for the short list. A pair whose value is 0 is left out, so
        // its weight plays no part.
        const uint32_t d = first + 2 * i;
        const int32_t value = config_table_get_int(d + 1, 0);
        if (value == 0) continue;
        list.push_back({config_table_get_double(d, 0.0), value});
    }
    return list.empty() ? 0 : pick_weighted_entry(engine, list);
}

int32_t uniform_int_in_range(Xorshift::xorshift_t<64>& engine, std::pair<int32_t, int32_t> range) {
    if (range.second < range.first) return range.first;
    return Xorshift::uniform_int<int32_t>(engine, range.first, range.second);
}

Xorshift::xorshift_t<32>& thread_xorshift32() {
    thread_local Xorshift::xorshift_t<32> engine;
    return engine;
}

bool read_optional_engine(const tagged_node_t& array, size_t& cursor, engine_holder_t& holder) {
    // Past the end the cursor stays put; a present element is consumed even when its value is
    // refused, so the caller stays in step with the array.
    const tagged_node_t* element = array.at(cursor);
    if (element == nullptr) return false;
    if (element->scalar_type() == kTaggedNull) {
        holder.reset();
        ++cursor;
        return true;
    }
    ++cursor;
    const auto state = tagged_get_uint64(*element);
    // A zero state would stay zero for ever.
    const bool ok = state.ok && state.value != 0;
    if (holder) {
        // The engine is changed in place, so every owner of the shared pointer sees the restored
        // state. A refused value leaves the present engine as it was.
        if (ok) holder->x = state.value;
        return ok;
    }
    if (!ok) return false;
    holder = std::make_shared<Xorshift::xorshift_t<64>>(state.value);
    return true;
}

}  // namespace quenlow::data
