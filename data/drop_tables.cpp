/*
 * Picks one drop table from the floor context and filters its records by the category in the top
 * byte of their key, giving either weighted candidates or the ids due on a floor. The table is
 * chosen again on every call, so results follow a change of mode or rank at once. The floor and
 * difficulty lookups further down use their own tables and do not depend on that context.
 */
#include "data/drop_tables.h"

#include <algorithm>

#include "data/game_data.h"
#include "data/record_tables.h"

namespace quenlow {

namespace {

struct drop_range_t {
    const info::droppedinf_t* first;
    const info::droppedinf_t* last;
};

template <class Table>
drop_range_t range_of(Table& table) {
    return {table.begin(), table.end()};
}

// The table of the current dungeon mode and maze rank (loaded on first use).
drop_range_t current_drop_table() {
    const data::floor_context_t& context = data::game_data().inf;
    const int32_t rank = context.maze_rank;
    // Ranks outside 1 to 3 use btDropped in every mode. Kodoku has one table for all three ranks,
    // where kaerazu has one for each.
    const bool ranked = rank >= 1 && rank <= 3;
    if (context.dungeon_mode == dungeon_mode_kaerazu && ranked) {
        if (rank == 1) return range_of(btDroppedkaeraz1);
        if (rank == 2) return range_of(btDroppedkaeraz2);
        return range_of(btDroppedkaeraz3);
    }
    if (context.dungeon_mode == dungeon_mode_kodoku && ranked) return range_of(btDroppedkodoku);
    return range_of(btDropped);
}

uint32_t category_of(int32_t id) {
    return static_cast<uint32_t>(id) >> 24;
}

bool is_item_id(int32_t id) {
    // This drops negative ids and small keys such as the seal rows 1 to 39 of drop_table_key,
    // which would otherwise pass as items of category 0.
    if (id < 0x01000000) return false;
    const uint32_t category = category_of(id);
    return category != 0x01 && category != 0x26 && category != 0x29 && category != 0x2a;
}

uint32_t stop_category(int32_t selector) {
    return selector < 0 ? 0x29 : selector > 0 ? 0x2a : 0x26;
}

bool is_trap_id(int32_t id) {
    return category_of(id) == 0x01;
}

// The total is the plain sum of the kept weights and need not be 1: weights 0.3 and 0.5 give 0.8,
// so a draw has to be scaled to it.
template <class Accept>
drop_lottery_t lottery(int32_t floor, Accept&& accept) {
    const drop_range_t table = current_drop_table();
    drop_lottery_t result;
    result.candidates.reserve(static_cast<size_t>(table.last - table.first));
    for (const info::droppedinf_t* record = table.first; record != table.last; ++record) {
        if (!accept(record->key())) continue;
        const double weight = drop_weight_for_floor(record, floor);
        if (!(weight > 0.0)) continue;
        result.candidates.push_back({weight, record->key()});
        result.total += weight;
    }
    return result;
}

template <class Accept>
std::vector<int32_t> placements(int32_t floor, Accept&& accept) {
    const drop_range_t table = current_drop_table();
    std::vector<int32_t> ids;
    ids.reserve(5);
    for (const info::droppedinf_t* record = table.first; record != table.last; ++record) {
        if (!accept(record->key())) continue;
        const int32_t first = record->first_floor();
        const int32_t last = record->last_floor();
        const int32_t period = record->period();
        // A period of 0 places nothing (there is no multiple to be on).
        if (period == 0 || floor < first || floor > last) continue;
        // Counting starts at the first floor of the range: first 3, last 10 and period 4 place the
        // id on floors 3 and 7. The range check above keeps the difference from going negative.
        if ((floor - first) % period == 0) ids.push_back(record->key());
    }
    return ids;
}

}  // namespace

int32_t dungeon_mode_of(int32_t dungeon_id) {
    switch (static_cast<uint32_t>(dungeon_id)) {
        case 0x25100004u:
        case 0x25100005u:
        case 0x25100006u:
            return dungeon_mode_kaerazu;
        case 0x25100007u:
            return dungeon_mode_kodoku;
        default:
            return dungeon_mode_normal;
    }
}

counted_string_t dungeon_mode_name(int32_t mode) {
    switch (mode) {
        case dungeon_mode_normal:
            return counted_string_t::from_cstr("Normal");
        case dungeon_mode_kaerazu:
            return counted_string_t::from_cstr("Kaerazu");
        case dungeon_mode_rouge:
            return counted_string_t::from_cstr("_rouge");
        case dungeon_mode_kodoku:
            return counted_string_t::from_cstr("Kodoku");
        default:
            return counted_string_t{}.format("%d", mode);
    }
}

// Begin and end look at the floor context separately, so mode and rank must not change between the
// two calls, or the pointers belong to different tables.
const info::droppedinf_t* drop_table_begin() {
    return current_drop_table().first;
}

const info::droppedinf_t* drop_table_end() {
    return current_drop_table().last;
}

const info::droppedinf_t* drop_table_find(int32_t id) {
    const drop_range_t table = current_drop_table();
    const info::droppedinf_t* it =
        std::lower_bound(table.first, table.last, id,
                         [](const info::droppedinf_t& record, int32_t key) { return record.key() < key; });
    // The search stops at the first key not below the id, which may be a larger one, hence the
    // test for equality. It relies on ascending keys.
    return it != table.last && it->key() == id ? it : nullptr;
}

// Kind 4 gives 4 for a weapon and 24 for protection, the same pairing of kinds that seal_name
// uses.
int32_t drop_table_key(int32_t seal_kind, bool weapon) {
    if ((seal_kind >= 1 && seal_kind <= 9) || seal_kind == 19) return weapon ? seal_kind : seal_kind + 20;
    return 0;
}

double drop_weight_for_floor(const info::droppedinf_t* record, int32_t floor) {
    if (record == nullptr) return 0.0;
    // The first curve that contains the floor decides, even when its weight is 0; the second
    // counts only for floors outside the first.
    for (int c = 0; c < 2; ++c) {
        const info::droppedinf_t::curve_t curve = record->curve(c);
        if (curve.from > floor || floor > curve.to) continue;
        // A curve of a single floor would divide 0 by 0, so it takes its end weight. For floors 5
        // to 15 with weights 20 to 60, floor 10 gives t = 0.5, w = 40 and a result of 0.4.
        const double t = curve.to == curve.from ? 1.0
                                                : (static_cast<double>(floor) - curve.from) /
                                                      (static_cast<double>(curve.to) - curve.from);
        double w = curve.weight_from;
        if (curve.weight_from != curve.weight_to) w = w + (static_cast<double>(curve.weight_to) - w) * t;
        return std::max(0.0, w / 100.0);
    }
    return 0.0;
}

drop_lottery_t trap_lottery_for_floor(int32_t floor) {
    return lottery(floor, is_trap_id);
}

drop_lottery_t stop_lottery_for_floor(int32_t floor, int32_t selector) {
    const uint32_t category = stop_category(selector);
    return lottery(floor, [category](int32_t id) { return category_of(id) == category; });
}

drop_lottery_t item_lottery_for_floor(int32_t floor) {
    return lottery(floor, is_item_id);
}

std::vector<int32_t> fixed_trap_ids_for_floor(int32_t floor) {
    return placements(floor, is_trap_id);
}

std::vector<int32_t> fixed_item_ids_for_floor(int32_t floor) {
    return placements(floor, is_item_id);
}

std::vector<int32_t> fixed_stop_ids_for_floor(int32_t floor, int32_t selector) {
    const uint32_t category = stop_category(selector);
    return placements(floor, [category](int32_t id) { return category_of(id) == category; });
}

// ---- floors and difficulty ----------------------------------------------------------------------

const info::floorinf_t* find_floorinf_for(int32_t id) {
    // Several floors can carry the same dungeon id, so it is found by a scan in table order, not
    // by key.
    if (category_of(id) != 0x25) return find_floorinf(id);
    for (const info::floorinf_t* record = btFloor.begin(); record != btFloor.end(); ++record)
        if (record->dungeon_id() == id) return record;
    return nullptr;
}

// Built once on first use and kept until the program ends, so unlike a table record the reference
// survives a table reset.
const info::difficultyinf_t& difficulty_default_record() {
    static const info::difficultyinf_t record = [] {
        info::difficultyinf_t r{};
        for (size_t offset : {92u, 96u, 100u}) r.write_f32(offset, 1.0f);
        return r;
    }();
    return record;
}

const info::difficultyinf_t* find_difficultyinf_for(int32_t value) {
    const info::difficultyinf_t* first = btDifficulty.begin();
    const info::difficultyinf_t* last = btDifficulty.end();
    if (value == 0) {
        const info::difficultyinf_t* zero = btDifficulty.find(0);
        return zero != nullptr ? zero : &difficulty_default_record();
    }
    // An empty table has no record to fall back on.
    if (first == last) return nullptr;
    // Values between thresholds go to the neighbour nearer zero: with thresholds -10, -5, 5 and
    // 10, -7 finds -5 here and 7 finds 5 below. Both searches need ascending thresholds.
    if (value < 0) {
        const info::difficultyinf_t* it = std::lower_bound(
            first, last, value, [](const info::difficultyinf_t& r, int32_t v) { return r.threshold() < v; });
        return it != last ? it : first;
    }
    const info::difficultyinf_t* it = std::upper_bound(
        first, last, value, [](int32_t v, const info::difficultyinf_t& r) { return v < r.threshold(); });
    return it != first ? it - 1 : last - 1;
}

// Entry 0x0003000A holds threshold 10 and result 3, so values up to 10 answer 3 if no earlier
// entry took them. Both halves are signed. The array needs six entries unless a zero threshold
// ends it sooner.
int32_t packed_threshold_lookup(int32_t value, const int32_t entries[6]) {
    for (int i = 0; i < 6; ++i) {
        const auto bits = static_cast<uint32_t>(entries[i]);
        const auto threshold = static_cast<int16_t>(bits & 0xFFFFu);
        const auto result = static_cast<int16_t>(bits >> 16);
        // This test has to come before the comparison, or a value of 0 or less would match the end
        // mark.
        if (threshold == 0) break;
        if (threshold >= value) return result;
    }
    return 0;
}

}  // namespace quenlow
