#include "data/companions.h"

#include <algorithm>
#include <optional>

#include "data/btConfig.h"
#include "data/formulas.h"
#include "data/game_data.h"
#include "data/passives.h"
#include "data/record_tables.h"
#include "olib/tagged_convert.h"

namespace quenlow::data {

namespace {

int64_t clamp64(int64_t v, int64_t lo, int64_t hi) {
    return std::max(lo, std::min(v, hi));
}

int32_t saturate(int64_t v) {
    return static_cast<int32_t>(clamp64(v, INT32_MIN, INT32_MAX));
}

// The flag is bit 2 of byte 73 of the unit; an id without a unit keeps the default flag.
valet_record_t make_record(int32_t id) {
    valet_record_t record;
    record.id = id;
    if (const info::unitinf_t* unit = btUnit.find(id)) record.flag = (unit->raw[73] & 0x4) != 0 ? 1 : 0;
    return record;
}

// An absent id reads as 0 and is not inserted, so lookups leave the map unchanged.
int32_t map_value(const std::map<int32_t, int32_t>& map, int32_t id) {
    const auto it = map.find(id);
    return it == map.end() ? 0 : it->second;
}

// Value 3 is the purse: build_up_valet and raise_youriki_rank check against it and write the
// remainder back to the same index.
int32_t money() {
    return get_ivalue(3);
}

// The level derived from the experience, under a cap, the reset flag clear.
void level_from_exp(level_record_t& record, int32_t cap) {
    level_record_set_level(record, cap, level_for_exp(record.experience), false);
}

}  // namespace

// ---- the section ---------------------------------------------------------------------------------------

void valet_section_t::read_form(const tagged_node_t& array) {
    // Child 0 holds the ids and children 1 to 6 hold one field each, in the order of the fields
    // array below. Without an id array nothing is read.
    const tagged_node_t* ids = array.at(0);
    if (ids == nullptr || !ids->is_array()) return;
    std::array<size_t, 6> cursors{};
    for (const tagged_node_t& element : *ids->array()) {
        const auto id = tagged_to_int(element);
        // A skipped id does not advance the cursors, so with ids 5, 0, 7 the valet 7 reads
        // position 1 of each column.
        if (!id.ok || id.value == 0) continue;
        // A repeated id reuses its record, and the values at its later position overwrite the
        // earlier ones.
        valet_record_t& record = form_.try_emplace(id.value, make_record(id.value)).first->second;
        int32_t* fields[6] = {&record.level.level, &record.level.peak_level, &record.level.experience,
                              &record.counters[1], &record.counters[2],      &record.counters[3]};
        for (size_t column = 0; column < 6; ++column) {
            const tagged_node_t* values = array.at(column + 1);
            // The cursor advances before the checks, so a missing or unreadable value costs this
            // valet one field and leaves the following valets aligned.
            const size_t at = cursors[column]++;
            if (values == nullptr || !values->is_array()) continue;
            const tagged_node_t* value = values->at(at);
            if (value == nullptr) continue;
            const auto converted = tagged_to_int(*value);
            if (converted.ok) *fields[column] = converted.value;
        }
    }
}

// Each column walks form_ in the same order, so position n belongs to the same valet in all seven.
// The column order must match read_form. The flag is not written; make_record derives it again on
// reading.
void valet_section_t::write_form(tagged_writer_t& array) const {
    auto column = [&](auto field) {
        tagged_writer_t out = array.open_child_array();
        for (const auto& [id, record] : form_) out.put_int32(field(record));
    };
    column([](const valet_record_t& r) { return r.id; });
    column([](const valet_record_t& r) { return r.level.level; });
    column([](const valet_record_t& r) { return r.level.peak_level; });
    column([](const valet_record_t& r) { return r.level.experience; });
    column([](const valet_record_t& r) { return r.counters[1]; });
    column([](const valet_record_t& r) { return r.counters[2]; });
    column([](const valet_record_t& r) { return r.counters[3]; });
}

// ---- records -------------------------------------------------------------------------------------------

const valet_record_t* find_valet_record(int32_t id) {
    // Id 0 stands for no valet and is refused here, which also covers the callers that test only
    // for a null record.
    if (id == 0) return nullptr;
    const auto& records = game_data().dvalet.get();
    const auto it = records.find(id);
    return it == records.end() ? nullptr : &it->second;
}

valet_record_t* modify_valet_record(int32_t id) {
    // The read-only lookup comes first, so an unknown id never asks for write access to the
    // section, and at() cannot fail.
    if (find_valet_record(id) == nullptr) return nullptr;
    return &game_data().dvalet.modify().at(id);
}

// Gives an empty result for id 0 or an unknown unit, and the existing record with false if the
// valet is already there; start_level has no effect in that case.
valet_added_t add_valet_record(int32_t id, int32_t start_level) {
    if (id == 0) return {};
    const info::unitinf_t* unit = btUnit.find(id);
    if (unit == nullptr) return {};
    if (find_valet_record(id) != nullptr) return {modify_valet_record(id), false};
    // The byte is read as signed, so values from 128 up become negative.
    const auto initial = static_cast<int32_t>(static_cast<int8_t>(unit->raw[33]));
    valet_record_t& record = game_data().dvalet.modify().try_emplace(id, make_record(id)).first->second;
    const int32_t cap = valet_max_level();
    level_record_set_level(record.level, cap, initial, false);
    const int32_t start = std::max(start_level, 1);
    // A start level can only lower the valet. With an initial level of 10, a start of 4 puts the
    // record at level 4 and keeps the experience it held at level 10 in bexp, from where a
    // build-up can resume. A start of 15 leaves it at 10.
    if (start < initial) {
        // Must be read before the reset on the next step, which sets the record to the lower
        // level.
        const int32_t experience = record.level.experience;
        level_record_set_level(record.level, cap, start, true);
        game_data().bexp.modify()[id] = experience;
    }
    return {&record, true};
}

valet_added_t add_valet(int32_t id, int32_t start_level) {
    // The cvalet entry goes even if the record already existed, but stays if no record could be
    // made.
    const valet_added_t added = add_valet_record(id, start_level);
    if (added.record != nullptr && game_data().cvalet.get().count(id) != 0)
        game_data().cvalet.modify().erase(id);
    return added;
}

void set_avalet(int32_t id, bool active) {
    if (id == 0) return;
    // Testing the present state first avoids asking for write access when nothing would change.
    const bool present = game_data().avalet.get().count(id) != 0;
    if (present == active) return;
    if (active)
        game_data().avalet.modify().insert(id);
    else
        game_data().avalet.modify().erase(id);
}

// ---- levels and experience -------------------------------------------------------------------------------

int32_t valet_max_level() {
    // Entry 6, with entry 7 and then 99 as fallbacks. The result is fixed at the first call, so
    // the config table must be loaded before then.
    static const int32_t cached = config_table_get_int(6, config_table_get_int(7, 99));
    return cached;
}

// Takes the highest level whose threshold is reached. With thresholds 0, 100 and 300 for levels 1
// to 3, an experience of 250 gives 2. The whole table is scanned, so a missing row is stepped
// over, and the result is at least 1.
int32_t level_for_exp(int32_t experience) {
    int32_t level = 1;
    const size_t count = btLevel.size();
    for (size_t i = 1; i < count && i <= static_cast<size_t>(INT32_MAX); ++i) {
        const info::levelinf_t* record = btLevel.at(i);
        if (record != nullptr && record->threshold() <= experience) level = static_cast<int32_t>(i);
    }
    return level;
}

int32_t valet_level(int32_t id) {
    const valet_record_t* record = find_valet_record(id);
    return record != nullptr ? record->level.level : 0;
}

int32_t valet_remaining_exp(int32_t id) {
    const valet_record_t* record = find_valet_record(id);
    if (record == nullptr || record->level.level >= valet_max_level()) return 0;
    const int32_t next = level_exp_threshold(record->level.level + 1);
    // INT32_MAX is treated as no further level, so nothing remains to be earned.
    if (next == INT32_MAX) return 0;
    const int64_t remaining = int64_t{next} - record->level.experience;
    return remaining < 0 ? 0 : saturate(remaining);
}

info::level_result_t valet_set_level(valet_record_t& record, int32_t level, bool reset) {
    return level_record_set_level(record.level, valet_max_level(), level, reset);
}

// A negative amount takes experience away, down to 0 at the lowest; the level is then derived
// again and can fall as well.
info::level_result_t valet_add_exp(valet_record_t& record, int32_t amount) {
    record.level.experience = saturate(std::max<int64_t>(0, int64_t{record.level.experience} + amount));
    return level_record_set_level(record.level, valet_max_level(), level_for_exp(record.level.experience),
                                  false);
}

void valet_clamp_exp(valet_record_t& record, bool reset) {
    level_record_clamp_exp(record.level, reset);
}

// ---- build-up
// ----------------------------------------------------------------------------------------------

void raise_bexp_from_record(const valet_record_t& record) {
    // The stored best value is only ever raised here: with 500 stored, a record at 300 changes
    // nothing and one at 800 stores 800. A record without experience creates no entry.
    if (record.level.experience == 0) return;
    if (map_value(game_data().bexp.get(), record.id) >= record.level.experience &&
        game_data().bexp.get().count(record.id) != 0)
        return;
    auto& bexp = game_data().bexp.modify();
    bexp[record.id] = std::max(map_value(bexp, record.id), record.level.experience);
}

void raise_bexp_from_valet(int32_t id) {
    if (const valet_record_t* record = find_valet_record(id)) raise_bexp_from_record(*record);
}

// The level that build-up prices count from: the higher of the level bought by the best experience
// and the record's present level. A valet at level 5 whose bexp reaches level 12 starts from 12.
// The temporary record keeps the real one untouched.
int32_t valet_build_up_level(const valet_record_t& record) {
    level_record_t temporary{1, 1, std::max(0, map_value(game_data().bexp.get(), record.id))};
    level_from_exp(temporary, max_level_for(0));
    return std::max(temporary.level, record.level.level);
}

// Element n is the total price of rising n levels above from, so element 0 is 0. With table
// entries 100 for level 5 and 150 for level 6, going from 4 to 6 gives 0, 100, 250; a purse of 120
// with affordable_only ends the list after 100. The list is empty if there is no level to gain.
std::vector<int32_t> build_up_cost_list(int32_t from, int32_t to, bool affordable_only) {
    const std::vector<int32_t>& table = plus_price_table();
    std::vector<int32_t> list;
    if (table.empty()) return list;
    from = std::max(from, 0);
    const auto last = static_cast<int32_t>(std::min<size_t>(table.size() - 1, INT32_MAX));
    to = std::min(to, last);
    if (from >= to || from >= last) return list;
    const int32_t purse = money();
    list.push_back(0);
    int64_t sum = 0;
    for (int32_t level = from + 1; level <= to; ++level) {
        sum += table[static_cast<size_t>(level)];
        if (affordable_only && sum > purse) break;
        list.push_back(saturate(sum));
    }
    return list;
}

std::vector<int32_t> valet_build_up_costs(int32_t id, bool affordable_only) {
    const valet_record_t* record = find_valet_record(id);
    if (record == nullptr) return {};
    return build_up_cost_list(valet_build_up_level(*record), valet_max_level(), affordable_only);
}

build_up_result_t build_up_valet(int32_t id, int32_t levels) {
    if (id == 0 || levels <= 0) return {};
    const valet_record_t* known = find_valet_record(id);
    if (known == nullptr) return {};
    // Prices are taken before the record enters the build-up, while its own level still counts
    // towards the starting level.
    const std::vector<int32_t> list = valet_build_up_costs(id, false);
    // The last index is the largest rise possible, so asking for more is refused as a whole and
    // not shortened.
    if (static_cast<size_t>(levels) >= list.size()) return {};
    const int32_t price = list[static_cast<size_t>(levels)];
    // Value 3 exists only if there are at least four values; otherwise the purse counts as empty.
    const int32_t purse = get_ivalues().size() < 4 ? 0 : money();
    if (price > purse) return {};

    valet_record_t& record = *modify_valet_record(id);
    // From here until the end the record holds the best experience; the valet's own waits in
    // remembered.
    const int32_t remembered = valet_enter_build_up(record);

    const int32_t l0 = record.level.level;
    const int32_t p0 = record.level.peak_level;
    const int32_t cap = valet_max_level();
    // Experience beyond the starting level's threshold is carried over: at 1040 with a threshold
    // of 1000, 40 is added again after the target level is set.
    const int32_t surplus =
        saturate(std::max<int64_t>(0, int64_t{record.level.experience} - level_exp_threshold(l0)));
    const int32_t target = saturate(int64_t{l0} + levels);
    valet_set_level(record, target, false);
    if (surplus > 0) {
        valet_add_exp(record, surplus);
        // The carried surplus may reach past the target, so the level is pulled back to what was
        // paid for.
        if (target < record.level.level) valet_set_level(record, target, false);
    }
    const int32_t l1 = record.level.level;
    // Applies only when this build-up crosses the cap, not when the valet already stood there.
    if (l0 < cap && cap <= l1) valet_clamp_exp(record, true);
    set_ivalue(3, saturate(int64_t{purse} - price));

    build_up_result_t result;
    // 2 is a new peak, 1 a higher level below or at the old peak, 0 no change and -1 a lower
    // level. From level 10 with peak 15, reaching 12 gives 1 and reaching 16 gives 2.
    result.code = l1 > l0 ? (l1 > p0 ? 2 : 1) : l1 == l0 ? 0 : -1;
    result.old_peak = p0;
    result.new_peak = record.level.peak_level;
    result.done = true;

    // Leave: the reached experience becomes the best one; the own record returns.
    raise_bexp_from_record(record);
    // This must follow raise_bexp_from_record, since it overwrites the experience just reached,
    // which would otherwise be lost.
    record.level.experience = std::max(0, remembered);
    level_from_exp(record.level, max_level_for(2));
    return result;
}

// Replaces the record's experience with the best one and returns the old value, which the caller
// has to put back. build_up_valet does so itself, while valet_build_up_view_t leaves it to its
// guard. Without a bexp entry the record continues with 0 experience.
int32_t valet_enter_build_up(valet_record_t& record) {
    const int32_t remembered = record.level.experience;
    record.level.experience = std::max(0, map_value(game_data().bexp.get(), record.id));
    level_from_exp(record.level, max_level_for(2));
    return remembered;
}

// ---- youkon
// ----------------------------------------------------------------------------------------------------

int32_t valet_record_counter(int32_t id, int32_t index) {
    const valet_record_t* record = find_valet_record(id);
    if (record == nullptr || index < 0 || index > 4) return 0;
    if (index == 4) return saturate(int64_t{record->counters[1]} + record->counters[2] + record->counters[3]);
    return record->counters[static_cast<size_t>(index)];
}

std::array<int32_t, 4> valet_record_counters(int32_t id) {
    const valet_record_t* record = find_valet_record(id);
    return record != nullptr ? record->counters : std::array<int32_t, 4>{};
}

// For counters 1 to 3 this is the highest value the counter can take while the other two stay as
// they are. With a pool of 50 and counters 10, 20 and 5, the limit of counter 1 is 50 + 10 - 35 =
// 25.
int32_t valet_counter_limit(int32_t id, int32_t index) {
    if (find_valet_record(id) == nullptr || index < 0 || index > 4) return 0;
    const int32_t pool = config_table_get_int(170, 50);
    if (index == 4) return pool;
    return saturate(int64_t{pool} + valet_record_counter(id, index) - valet_record_counter(id, 4));
}

namespace {
// The lower bound is applied last, so a negative limit still gives 0. With the counters above,
// raising counter 1 by 30 gives 25, not 40.
int32_t youkon_target(int32_t id, int32_t index, int32_t delta) {
    const int64_t wanted = int64_t{valet_record_counter(id, index)} + delta;
    return saturate(std::max<int64_t>(0, std::min<int64_t>(wanted, valet_counter_limit(id, index))));
}
}  // namespace

// Returns the change actually made, 15 in that example. Only the counter changes; no price is
// taken here.
int32_t add_valet_youkon(int32_t id, int32_t index, int32_t delta) {
    if (find_valet_record(id) == nullptr || index < 0 || index > 3) return 0;
    const int32_t old = valet_record_counter(id, index);
    const int32_t now = youkon_target(id, index, delta);
    modify_valet_record(id)->counters[static_cast<size_t>(index)] = now;
    return saturate(int64_t{now} - old);
}

// Uses the same target as add_valet_youkon, so only the steps that would be applied are priced: 15
// steps at 3 cost 45. Call it before the change, because it reads the present counter. Lowering a
// counter costs nothing.
int32_t compute_add_youkon_cost(int32_t id, int32_t index, int32_t delta) {
    if (find_valet_record(id) == nullptr || index < 0 || index > 3) return 0;
    const int64_t step = int64_t{youkon_target(id, index, delta)} - valet_record_counter(id, index);
    return step > 0 ? saturate(int64_t{config_table_get_int(171, 0)} * step) : 0;
}

int32_t set_youkon(int32_t value) {
    const int32_t limit = config_table_get_int(169, 999);
    const int32_t v = std::max(0, std::min(value, limit));
    const int32_t old = get_ivalue(4);
    set_ivalue(4, v);
    // The change after clamping, which may be smaller than the caller asked for.
    return saturate(int64_t{v} - old);
}

// ---- youriki
// ---------------------------------------------------------------------------------------------------

namespace {
// Stores a value between 0 and the limit and returns the change. A value of 0 removes the entry,
// which map_value reads the same way, so the section holds no zeros written from here.
int32_t set_clamped(id_value_section_t& section, int32_t id, int32_t current, int32_t value, int32_t limit) {
    const int32_t v = std::max(0, std::min(value, limit));
    if (v == current) return 0;
    if (v == 0) {
        section.modify().erase(id);
        return saturate(-int64_t{current});
    }
    section.modify()[id] = v;
    return saturate(int64_t{v} - current);
}
}  // namespace

int32_t get_vyriki(int32_t id) {
    return map_value(game_data().vyriki.get(), id);
}

// The caller's current must be the stored value: it decides whether anything is written, and the
// returned change is measured from it.
int32_t set_vyriki(int32_t id, int32_t current, int32_t value) {
    if (id == 0) return 0;
    return set_clamped(game_data().vyriki, id, current, value, youriki_value_limit());
}

int32_t get_ryriki(int32_t id) {
    return map_value(game_data().ryriki.get(), id);
}

int32_t set_ryriki(int32_t id, int32_t value) {
    if (id == 0) return 0;
    return set_clamped(game_data().ryriki, id, get_ryriki(id), value, valet_youriki_rank_limit(id));
}

// Requirements and costs alternate in the config table: rank 1 has its requirement at 181 and its
// cost at 182, rank 2 at 183 and 184. Entry 180 is the number of ranks.
int32_t youriki_rank_requirement(int32_t rank) {
    return config_table_get_int(static_cast<uint32_t>(179 + 2 * int64_t{rank}), 0);
}

// Takes the largest requirement of all ranks, so the requirements need not ascend. The bound on r
// keeps a huge rank count from running on.
int32_t youriki_value_limit() {
    const int32_t ranks = config_table_get_int(180, 0);
    int32_t limit = 0;
    for (int32_t r = 1; r <= ranks && r < 0x10000; ++r) limit = std::max(limit, youriki_rank_requirement(r));
    return limit;
}

int32_t valet_youriki_rank_limit(int32_t id) {
    const info::masterinf_t* master = btMaster.find(id);
    if (master == nullptr) return 0;
    int32_t limit = 0;
    for (int i = 0; i < info::masterinf_t::kEntryCount; ++i) {
        const info::master_entry_t& entry = master->entry(i);
        if (entry.skill_id() == 0) continue;
        // A first level of 0x7fff makes the entry count up to its end level; any other entry lifts
        // the limit to the table's rank count. With 5 ranks, a single marked entry ending at 3
        // gives 3, and adding an ordinary entry gives 5.
        limit = std::max<int32_t>(limit, entry.first_level() == 0x7fff ? entry.end_level() : 0x7fff);
    }
    return std::min(limit, config_table_get_int(180, 0));
}

// The code is 1 if the target is reachable exactly, -1 if it had to be clamped, and 0 if the rank
// would not change or cannot be paid for.
youriki_rank_info_t youriki_rank_info(int32_t id, int32_t target) {
    youriki_rank_info_t info;
    const int32_t current = get_ryriki(id);
    const int32_t limit = valet_youriki_rank_limit(id);
    const int32_t t = std::max(0, std::min(target, limit));
    info.target = t;
    info.code = current == t ? 0 : (t == target ? 1 : -1);
    info.requirement = youriki_rank_requirement(t);
    // The costs of all ranks passed through are added, while the requirement is that of the final
    // rank alone. From rank 2 to 4, entries 186 and 188 are summed.
    int64_t cost = 0;
    // A rank below 0 from a save counts from rank 1.
    for (int32_t r = std::max(current, 0) + 1; r <= t; ++r)
        cost += config_table_get_int(static_cast<uint32_t>(180 + 2 * r), 0);
    info.cost = saturate(cost);
    // Only the code is cleared; target, requirement and cost keep their values for the caller.
    if (info.code != 0 && (money() < info.cost || get_vyriki(id) < info.requirement)) info.code = 0;
    return info;
}

youriki_rank_info_t youriki_rank_info_delta(int32_t id, int32_t delta) {
    return youriki_rank_info(id, saturate(int64_t{get_ryriki(id)} + delta));
}

youriki_raise_t raise_youriki_rank(int32_t id, int32_t delta) {
    if (id == 0 || delta <= 0) return {};
    const int32_t rank = get_ryriki(id);
    const int32_t value = get_vyriki(id);
    const int32_t purse = money();
    const youriki_rank_info_t info = youriki_rank_info_delta(id, delta);
    // The conditions are tested directly and not through the code, so a clamped target is still
    // accepted: rank 2 with limit 4 and a delta of 5 rises to 4. The vyriki value must meet the
    // requirement but is not spent; only the purse is reduced.
    if (rank < info.target && info.requirement <= value && info.cost <= purse) {
        set_ryriki(id, info.target);
        set_ivalue(3, saturate(int64_t{purse} - info.cost));
        return {1, true};
    }
    return {};
}

// Follows the first of the four stats alone. Without a growth record the base value holds at every
// level, and an unknown unit gives 1.0.
double unit_growth_value(int32_t unit_id, int32_t level) {
    const info::unitinf_t* unit = btUnit.find(unit_id);
    if (unit == nullptr) return 1.0;
    const stat_quad_t base = unit_base_stats(*unit);
    double value = base[0];
    if (const info::growinf_t* grow = btGrow.find(unit->growth_id())) {
        stat_quad_t rates{};
        stat_quad_t steps{};
        for (int i = 0; i < 4; ++i) {
            rates[static_cast<size_t>(i)] = grow->rate(i);
            steps[static_cast<size_t>(i)] = grow->step(i);
        }
        value = growth_stats(level, base, rates, steps)[0];
    }
    return value;
}

double valet_growth_value(int32_t id) {
    const info::unitinf_t* unit = btUnit.find(id);
    if (unit == nullptr) return 1.0;
    const valet_record_t* record = find_valet_record(id);
    // A valet without a record is valued at its unit's initial level, the same byte
    // add_valet_record starts from.
    const int32_t level =
        record != nullptr ? record->level.level : static_cast<int32_t>(static_cast<int8_t>(unit->raw[33]));
    return std::max(unit_growth_value(id, level), 1.0);
}

double valet_youkon_rank_status(int32_t id, const std::array<double, 4>& base) {
    return companion_hit_points(base, id, valet_level(id), get_ryriki(id));
}

// Counters that stand in for one valet's record while its values are computed.
struct valet_counter_stand_in_t {
    int32_t id = 0;
    const std::array<int32_t, 4>* counters = nullptr;
};
// Shared state: set only for the duration of valet_values and read by the hook from
// install_companion_hooks.
valet_counter_stand_in_t valet_counter_stand_in;

// Computes the values for any level and rank without touching the record. Given counters replace
// the stored ones for this valet where they are read through the hook; a null pointer leaves the
// current source in place.
std::array<double, 4> valet_values(int32_t id, int32_t level, int32_t rank,
                                   const std::array<int32_t, 4>* counters) {
    const info::unitinf_t* unit = find_unitinf(id);
    if (id == 0 || unit == nullptr) return {};
    const stat_quad_t base = compute_stat_doubles(level, true, false, false, *unit);
    const learned_skills_t learned = open_master_skills(btMaster.find(id), level, rank);
    const valet_counter_stand_in_t before = valet_counter_stand_in;
    if (counters != nullptr) valet_counter_stand_in = {id, counters};
    const stat_quad_t values = companion_stats(base, *unit, learned);
    valet_counter_stand_in = before;
    return values;
}

// Copies the record so that temporary changes can be undone at the end of the scope. Without a
// record nothing is saved and the destructor does nothing.
valet_level_guard_t::valet_level_guard_t(int32_t id) : id_(id) {
    if (const valet_record_t* record = find_valet_record(id)) saved_ = *record;
}

valet_level_guard_t::~valet_level_guard_t() {
    if (!saved_) return;
    // Looked up again by id, because the record may have been removed since the copy was made.
    const valet_record_t* now = find_valet_record(id_);
    if (now == nullptr) return;
    const bool same = now->counters == saved_->counters && now->flag == saved_->flag &&
                      now->level.level == saved_->level.level &&
                      now->level.peak_level == saved_->level.peak_level &&
                      now->level.experience == saved_->level.experience;
    // Writing back only on a difference avoids asking for write access without need. The record
    // alone is restored, not bexp.
    if (!same) *modify_valet_record(id_) = *saved_;
}

// Shows the valet as it stands in the build-up for the lifetime of the object. The guard is
// constructed first and so holds the record before these changes.
valet_build_up_view_t::valet_build_up_view_t(int32_t id) : guard_(id) {
    const valet_record_t* found = find_valet_record(id);
    if (found == nullptr) return;
    // A record whose level was set without its experience stands at least where its
    // prices count from.
    const int32_t level = valet_build_up_level(*found);
    valet_record_t& record = *modify_valet_record(id);
    valet_enter_build_up(record);
    if (record.level.level < level) valet_set_level(record, level, false);
}

void install_companion_hooks() {
    passive_hooks::valet_counter = [](int32_t unit_id, int32_t k) {
        const valet_counter_stand_in_t& stand_in = valet_counter_stand_in;
        if (stand_in.counters != nullptr && stand_in.id == unit_id && k >= 0 && k <= 3)
            return (*stand_in.counters)[static_cast<size_t>(k)];
        return valet_record_counter(unit_id, k);
    };
}

}  // namespace quenlow::data
