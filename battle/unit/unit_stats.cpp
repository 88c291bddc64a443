// Stats, hit points and levels of the units, and the player's gauges.
//
// Where the values live differs by class: the player's HP and gauges are the status
// section's, a companion's HP its status entry's, an enemy's its status holder's.
// Values from records and saves are range-checked on the way (no signed overflow,
// float-to-integer only through the checked helpers).
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "battle/base/system.h"
#include "battle/unit/unit.h"
#include "data/btConfig.h"
#include "data/companions.h"
#include "data/formulas.h"
#include "data/game_data.h"
#include "data/record_tables.h"
#include "data/run_state.h"
#include "olib/float_utils.h"

namespace quenlow::battle::unit {

namespace {

// Stands in for an exact zero when a companion's HP is stored. It is far below 1, so the HP
// queries still answer 0 for it.
constexpr double kSmallestNormal = 2.2250738585072014e-308;
// An enemy HP value from here up is a request for the maximum, not an amount: with a maximum of
// 500, setting 99999 stores 500.
constexpr double kEnemyHpMeansMax = 99999.0;

bool is_fragile(const info::unitinf_t* record) {
    return record != nullptr && (record->unit_flags() & kFragileFlag) != 0;
}

// Without a system or a difficulty record the option word is 0, so the option counts as off.
bool keeps_one_hp(const system_t* system) {
    return (battle_option_word(system) & kOptionPartyKeepsOneHp) != 0;
}

// Callers add in 64 bits first and narrow here, so a sum past either end of int32_t stops at that
// end instead of wrapping.
int32_t saturate(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The reference leads straight into the status section and records no change by itself. Code that
// writes must also go through mark_changed() or modify(), as the setters below do.
data::status_form_t& status_form() {
    return data::get_status_section().form();
}

}  // namespace

uint32_t battle_option_word(const system_t* system) {
    if (system == nullptr || system->difficulty == nullptr) return 0;
    return system->difficulty->read_u32(120);
}

// ---- stats ------------------------------------------------------------------------------------------

const stat_quad_t& unit_t::base_stats_now() const {
    // The cached quad is keyed on level and flags alone. A change of race is not noticed here, so
    // whoever changes it has to clear base_stats_valid. The reference stays bound to the member,
    // and a later call may overwrite what it shows.
    const int32_t lv = level();
    if (base_stats_valid && base_stats_level == lv && base_stats_flags == flags()) return base_stats;
    base_stats = race != nullptr ? data::compute_stat_doubles(
                                       lv, (flags() & (kTypePlayerForm | kTypeValetForm)) != 0,
                                       (flags() & kTypeEnemyForm) != 0, (flags() & 0x0800u) != 0, *race)
                                 : stat_quad_t{};
    base_stats_level = lv;
    base_stats_flags = flags();
    base_stats_valid = true;
    return base_stats;
}

stat_quad_t unit_t::passive_stat_bonus(const stat_quad_t& base) const {
    stat_quad_t out{};
    if (!has_passive_effect(1)) return out;
    for_each_passive_effect(1, [&](const info::passiveinf_t& record) {
        const int32_t s = record.parameter(0);
        // A stat index outside the four names nothing.
        if (s < 0 || s > 3) return false;
        const auto i = static_cast<size_t>(s);
        // Each passive is measured against the untouched base, so rates add up rather than
        // compound: base 200 with rates 0.1 and 0.2 gives a bonus of 60, not 64.
        out[i] += static_cast<double>(record.rate()) * base[i] + static_cast<double>(record.value());
        return false;
    });
    return out;
}

stat_quad_t unit_t::stats() const {
    return stat_bonus(base_stats_now());
}

stat_quad_t player_unit_t::stat_bonus(const stat_quad_t& base) const {
    const uint32_t generation = data::passive_generation();
    // Neither the data id nor the item list is part of the key. A change there shows only once the
    // passive generation or the base stats differ, or after the cache is reset, as set_data does
    // when the form flag flips.
    if (stat_bonus_cache && stat_bonus_cache->generation == generation && stat_bonus_cache->stats == base)
        return stat_bonus_cache->bonus;
    // The new entry is filled completely before it replaces the old one, so an exception from
    // equipment_stats leaves the previous cache whole.
    auto cache = std::make_unique<stat_bonus_cache_t>();
    cache->generation = generation;
    cache->stats = base;
    cache->bonus = data::equipment_stats(base, data_id(), data::items_list(), nullptr, false);
    stat_bonus_cache = std::move(cache);
    return stat_bonus_cache->bonus;
}

void player_unit_t::apply_stat_bonus(stat_quad_t& values, const stat_quad_t& base) const {
    const stat_quad_t bonus = stat_bonus(base);
    for (size_t i = 0; i < values.size(); ++i) values[i] += bonus[i];
}

// Adds base, passive bonus and the class's own bonus, the last two both worked out from the same
// base so that neither scales the other. Index 0 of the quad is HP. The floor of 1 keeps the
// ratios in the low-HP checks from dividing by zero.
double unit_t::max_hp() const {
    const stat_quad_t& base = base_stats_now();
    stat_quad_t sum = passive_stat_bonus(base);
    for (size_t i = 0; i < sum.size(); ++i) sum[i] += base[i];
    apply_stat_bonus(sum, base);
    return std::max(1.0, sum[0]);
}

double unit_t::nominal_max_hp() const {
    return max_hp();
}

// An enemy that is not inert may hold more HP than its stats give, and its maximum then rises to
// match: 700 HP on a stat maximum of 500 answers 700. nominal_max_hp leaves that surplus out.
double enemy_unit_t::max_hp() const {
    if (unit_t::is_inert()) return is_fragile(data()) ? 1.0 : unit_t::max_hp();
    return std::max(unit_t::max_hp(), status().hp);
}

double enemy_unit_t::nominal_max_hp() const {
    return is_fragile(data()) ? 1.0 : unit_t::max_hp();
}

// ---- HP queries -----------------------------------------------------------------------------------

double unit_t::hp_capped(double x) const {
    const double raw = raw_hp();
    return raw >= 1.0 ? std::min(x, raw) : 0.0;
}

double unit_t::current_hp() const {
    const double raw = raw_hp();
    return raw >= 1.0 ? std::min(raw, max_hp()) : 0.0;
}

double player_unit_t::raw_hp() const {
    return status_form().hit_points;
}

// The dead flag overrides whatever HP the status entry still holds. Looking up with find keeps a
// mere query from adding an entry; a companion without one reads as 0, and so does a negative
// stored value.
double valet_unit_t::raw_hp() const {
    if (dead != 0) return 0.0;
    auto& units = status_form().units;
    const auto it = units.find(valet_id);
    if (it == units.end()) return 0.0;
    return std::max(0.0, it->second.form().hit_points);
}

double enemy_unit_t::raw_hp() const {
    return status().hp;
}

bool unit_t::is_hp_low_base() const {
    if (!unit_is_alive(*this)) return true;
    const double m = std::max(1.0, max_hp());
    // The limit itself counts as low: at the default of 0.2, 40 HP out of 200 is low and 41 is
    // not.
    return config_table_get_double(25, 0.2) >= hp_capped(m) / m;
}

bool unit_t::is_hp_low() const {
    return is_hp_low_base();
}

// Enemies with the rank flag use the common fixed limit. For the others the limit slides with
// level, from config value 27 at level 1 to value 28 at level 100.
bool enemy_unit_t::is_hp_low() const {
    if ((flags() & kTypeRankEnemy) != 0) return is_hp_low_base();
    const double raw = raw_hp();
    if (raw < 1.0) return true;
    const double m = std::max(1.0, max_hp());
    const double ratio = std::min(raw, m) / m;
    const double hi = config_table_get_double(28, 0.4);
    const double lo = config_table_get_double(27, 0.1);
    // With the defaults 0.1 and 0.4, level 1 gives 0.1, level 50 about 0.25 and level 100 gives
    // 0.4.
    double t = hi == lo ? lo : lo + (static_cast<double>(level()) - 1.0) / 99.0 * (hi - lo);
    // Levels above 100 would overshoot, so the limit is held between the two ends. They are sorted
    // first because the configuration may put hi below lo, and std::clamp requires ordered bounds.
    t = std::clamp(t, std::min(lo, hi), std::max(lo, hi));
    return t >= ratio;
}

// ---- HP changes -----------------------------------------------------------------------------------

void set_player_hp(const system_t* system, double value) {
    // Written as a negated comparison so that a NaN is raised to 1 as well, which value < 1.0
    // would let through.
    if (keeps_one_hp(system) && !(value >= 1.0)) value = 1.0;
    data::status_section_t& status = data::get_status_section();
    status.mark_changed();
    status.form().hit_points = value;
}

// The player's HP takes neither the limit nor the maximum into account: the value is stored as
// given, apart from the one-HP option. The answer is always false, unlike the enemy's, which can
// report a value above the maximum.
bool player_unit_t::set_hp(double value, bool, double) {
    set_player_hp(system, value);
    return false;
}

bool player_unit_t::set_hp(double value, bool) {
    set_player_hp(system, value);
    return false;
}

void valet_unit_t::store_hp(double value) {
    // The old HP has to be read before the write, since the comparison at the end needs both
    // sides.
    const double old = raw_hp();
    double stored = value == 0.0 ? kSmallestNormal : value;
    if (keeps_one_hp(system) && std::max(value, 0.0) < 1.0) stored = 1.0;
    data::status_section_t& status = data::get_status_section();
    data::status_entry_t& entry = status.entry(valet_id);
    entry.modify().hit_points = stored;
    status.mark_changed();
    // The counter moves only when the companion crosses the line of 1 HP, in either direction: 5
    // to 0 counts, 5 to 3 does not.
    if ((old >= 1.0) != (unit_is_alive(*this))) ++party_revision_counter;
}

bool valet_unit_t::set_hp(double value, bool, double) {
    store_hp(value);
    return false;
}

bool valet_unit_t::set_hp(double value, bool) {
    store_hp(value);
    return false;
}

// With the limit set, a raise stops at max and answers false. Otherwise the value is stored
// unchanged and the answer tells whether it exceeds max. From 400 HP with max 500, setting 650
// stores 500 under the limit, but 650 and true without it. Lowering HP never clamps, and neither
// does a fragile record.
bool enemy_unit_t::set_hp(double value, bool limit, double max) {
    if (value >= kEnemyHpMeansMax) value = max;
    enemy_status_t& s = status();
    s.document_current = false;
    if (limit && value > s.hp && !is_fragile(data())) {
        s.hp = std::min(max, value);
        return false;
    }
    s.hp = value;
    return value > max;
}

bool enemy_unit_t::set_hp(double value, bool limit) {
    // Worked out before the write, because the current HP is part of it. An enemy at 700 on a stat
    // maximum of 500 can be set to 600 without being cut to 500, while a limited raise to 800
    // stops at 700.
    const double max = unit_t::is_inert() ? (is_fragile(data()) ? 1.0 : unit_t::max_hp())
                                          : std::max(unit_t::max_hp(), status().hp);
    return set_hp(value, limit, max);
}

// ---- the player's gauges ----------------------------------------------------------------------------

int32_t get_player_mp_raw() {
    return status_form().value1;
}
int32_t get_player_tp() {
    return status_form().value2;
}
float get_player_dp() {
    return status_form().value3;
}
void set_player_mp(int32_t value) {
    data::get_status_section().modify().value1 = value;
}
void set_player_tp(int32_t value) {
    data::get_status_section().modify().value2 = value;
}
void set_player_dp(float value) {
    data::get_status_section().modify().value3 = value;
}
int32_t get_player_max_mp() {
    const std::vector<int32_t>& values = data::get_ivalues();
    // Index 14 needs at least 15 values; with a shorter list the maximum is 0, and get_player_mp
    // then answers 0 too.
    return values.size() < 15 ? 0 : values[14];
}
int32_t get_player_mp() {
    // The upper bound is lifted to 0 first, since a negative maximum would hand std::clamp bounds
    // in the wrong order.
    return std::clamp(get_player_mp_raw(), 0, std::max(0, get_player_max_mp()));
}
int32_t get_player_tp_clamped() {
    return std::clamp(get_player_tp(), 0, std::max(0, config_table_get_int(3, 1)));
}

// The returned reference is to one shared object, so its contents change under a holder when a
// later call rebuilds it.
const deviltry_lists_t& dp_curve() {
    // Kept for the load of the table it was built from; a reload (new game data) builds
    // it again, also one that lands where the last one stood.
    static deviltry_lists_t lists;
    static uint64_t built_for = 0;
    const uint64_t generation = btDeviltry.generation();
    // While the table has no data, the lists are built anew on every call, so nothing from an
    // earlier load is served.
    if (built_for != generation || btDeviltry.begin() == nullptr) {
        lists = deviltry_lists_for_level(99);
        built_for = generation;
    }
    return lists;
}

float get_player_max_dp() {
    return static_cast<float>(dp_curve().highest_value);
}

// Splits off the whole units and leaves the remainder in value, both with the original sign. With
// a unit of 10000, 25000 returns 2 and leaves 5000; -25000 returns -2 and leaves -5000.
int32_t take_whole_units(int32_t& value) {
    const int64_t b = config_table_get_int(98, 10000);
    // A unit of zero or less from the configuration would divide by zero.
    if (b <= 0) return 0;
    const int64_t v = value;
    // Negating in 64 bits matters for INT32_MIN, whose magnitude does not fit an int32_t.
    const int64_t magnitude = v < 0 ? -v : v;
    if (magnitude < b) return 0;
    const int64_t sign = v < 0 ? -1 : 1;
    value = static_cast<int32_t>(sign * (magnitude % b));
    return static_cast<int32_t>(sign * (magnitude / b));
}

// ---- levels ---------------------------------------------------------------------------------------

info::level_result_t enemy_unit_t::set_level(int32_t new_level) {
    enemy_status_t& s = status();
    const int32_t old = s.level_record.level;
    if (new_level == old) return {};
    const info::level_result_t result =
        level_record_set_level(s.level_record, 0x7FFF, new_level, new_level < old);
    // Shifts the spawn level by the change the record really made, not by the one asked for: a
    // move from 12 to 15 turns a spawn level of 10 into 13.
    s.spawn_level = saturate(int64_t{s.spawn_level} + s.level_record.level - old);
    s.document_current = false;
    // Only a new peak drops the battle caches. Base stats follow any other level change by
    // themselves, since the level is in their key.
    if (result.code == info::level_new_peak) drop_battle_caches();
    return result;
}

const level_record_t& valet_unit_t::level_state() const {
    const data::valet_record_t* record = data::find_valet_record(valet_id);
    // A companion without a record reads its level and peak from the shared default record,
    // whereas the setters below return an empty result and change nothing.
    return record != nullptr ? record->level : default_level_record();
}

int32_t valet_unit_t::level() const {
    return level_state().level;
}

int32_t valet_unit_t::peak_level() const {
    return level_state().peak_level;
}

info::level_result_t valet_unit_t::set_level(int32_t new_level) {
    data::valet_record_t* record = data::modify_valet_record(valet_id);
    if (record == nullptr) return {};
    const info::level_result_t result =
        data::valet_set_level(*record, new_level, new_level < record->level.level);
    if (result.code == info::level_new_peak) drop_battle_caches();
    return result;
}

info::level_result_t valet_unit_t::add_experience(int32_t amount) {
    if (amount == 0) return {};
    data::valet_record_t* record = data::modify_valet_record(valet_id);
    if (record == nullptr) return {};
    const info::level_result_t result = data::valet_add_exp(*record, amount);
    // Runs after the experience is added because it reads the updated record; a loss of experience
    // skips it.
    if (amount > 0) data::raise_bexp_from_record(*record);
    if (result.code == info::level_new_peak) drop_battle_caches();
    return result;
}

info::level_result_t player_unit_t::add_experience(int32_t amount) {
    if (amount == 0) return {};
    level_record_t& record = data::modify_pc_section();
    // The total stays between 0 and INT32_MAX: losing 50 from 30 leaves 0. The level is then
    // derived from this stored total, so the order of the two steps matters.
    record.experience = saturate(std::max<int64_t>(0, int64_t{record.experience} + amount));
    const info::level_result_t result =
        level_record_set_level(record, max_level(), data::level_for_exp(record.experience), false);
    if (result.code == info::level_new_peak) drop_battle_caches();
    return result;
}

void player_unit_t::normalize_experience(bool reset) {
    level_record_clamp_exp(data::modify_pc_section(), reset);
}

info::level_result_t player_unit_t::player_set_level(int32_t new_level) {
    const info::level_result_t result =
        level_record_set_level(data::modify_pc_section(), max_level_for(0), new_level, false);
    if (result.code == info::level_new_peak) drop_battle_caches();
    return result;
}

// ---- records and forms ----------------------------------------------------------------------------

bool unit_t::set_data(const info::unitinf_t* record, bool) {
    // A null record means a return to the unit's own race. If that record is already in place, the
    // caches survive and the answer is false.
    if (record == nullptr) record = race;
    if (record == data()) return false;
    set_data_record(record);
    drop_battle_caches();
    return true;
}

bool player_unit_t::set_data(const info::unitinf_t* record, bool form) {
    bool changed = false;
    if (form != ((flags() & kTypePlayerForm) != 0)) {
        set_flags(form ? (flags() | kTypePlayerForm) : (flags() & ~kTypePlayerForm));
        // Equipment bonuses and party passives are discarded along with the flag, since the bonus
        // cache has no form in its key.
        stat_bonus_cache.reset();
        data::invalidate_party_passives();
        drop_battle_caches();
        changed = true;
    }
    // The base call stands left of the || on purpose: the other way round, a changed flag would
    // short-circuit it and the new record would never be set.
    return unit_t::set_data(record, form) || changed;
}

bool valet_unit_t::set_data(const info::unitinf_t* record, bool form) {
    bool changed = false;
    if (form != ((flags() & kTypeValetForm) != 0)) {
        set_flags(form ? (flags() | kTypeValetForm) : (flags() & ~kTypeValetForm));
        drop_battle_caches();
        changed = true;
    }
    return unit_t::set_data(record, form) || changed;
}

bool enemy_unit_t::set_data(const info::unitinf_t* record, bool form) {
    bool changed = unit_t::set_data(record, form);
    if (form != ((flags() & kTypeEnemyForm) != 0)) {
        set_flags(form ? (flags() | kTypeEnemyForm) : (flags() & ~kTypeEnemyForm));
        drop_battle_caches();
        changed = true;
    }
    if (!changed) return false;
    enemy_status_t& s = status();
    // Zero stands for wearing its own race, so the id is kept only while the two differ. This runs
    // after the record is set, because data_id() has to give the new one.
    s.race_override = race_id() == data_id() ? 0 : data_id();
    s.document_current = false;
    return true;
}

// ---- take amount (enemy) -----------------------------------------------------------------------------

namespace {

// The record's cost rule (after its action type code: mode, fixed value, rate) at a level.
int32_t cost_rule_at(const info::skillinf_t& record, int32_t level) {
    return data::cost_rule_value({record.read_i32(0x20), record.read_i32(0x24), record.read_f32(0x28)},
                                 level);
}

}  // namespace

int32_t enemy_unit_t::take_amount_value(const info::skillinf_t& record) const {
    const enemy_status_t& s = status();
    // An amount once set wins over the record's rule, even when it is 0; the rule applies only
    // while nothing is set.
    if (s.take_amount_set) return std::max(0, s.take_amount);
    if (record.read_i32(0x1C) == 62) return cost_rule_at(record, level());
    return 0;
}

// Starts from 0 when nothing is set, not from the record's cost, and ignores a negative a. The
// answer is what was really added, which is less than a when the sum reaches INT32_MAX.
int32_t enemy_unit_t::take_amount_add(int32_t a) {
    enemy_status_t& s = status();
    const int64_t b = s.take_amount_set ? std::max(0, s.take_amount) : 0;
    const int64_t c = std::min<int64_t>(b + std::max(0, a), INT32_MAX);
    if (c - b <= 0) return 0;
    s.take_amount = static_cast<int32_t>(c);
    s.take_amount_set = true;
    s.document_current = false;
    return static_cast<int32_t>(c - b);
}

// Starts from the rule's cost when nothing is set, and one call takes at most that cost. With a
// cost of 10 and nothing set, a = 4 leaves 6 and returns 4; a = 25 leaves 0 and returns 10. With 3
// set, a = 8 returns 3.
int32_t enemy_unit_t::take_amount_spend(const info::skillinf_t& record, int32_t a) {
    if (record.read_i32(0x1C) != 62) return 0;
    enemy_status_t& s = status();
    const int32_t d = cost_rule_at(record, level());
    const int64_t c = s.take_amount_set ? std::max(0, s.take_amount) : d;
    const int64_t spent = std::min<int64_t>(std::max(0, a), d);
    const int64_t now = std::max<int64_t>(0, c - spent);
    if (c - now <= 0) return 0;
    s.take_amount = static_cast<int32_t>(now);
    s.take_amount_set = true;
    s.document_current = false;
    return static_cast<int32_t>(c - now);
}

}  // namespace quenlow::battle::unit
