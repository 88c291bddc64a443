/*
 * Answers which cells a unit's attack reaches and which other unit stands there to be hit. The
 * cell functions build a key, look up the range for the unit's footprint, choose the line-only or
 * full variant and pass the offsets through filter_range_cells. The search functions compute those
 * cells once and then walk the system's units, returning the first that passes the target, cell
 * and margin tests. When several units qualify, the order of the system's unit container decides.
 * skill_reach stands apart and measures a distance from unfiltered shapes.
 */
#include "battle/ai/reach.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <tuple>

#include "battle/ai/cell_math.h"
#include "battle/ai/range_filter.h"
#include "battle/ai/special_ranges.h"
#include "battle/base/system.h"
#include "battle/unit/unit.h"
#include "data/btConfig.h"
#include "data/record_tables.h"

namespace quenlow::battle::logic {
namespace {

// The footprint is square and its end exclusive, so the x extent is enough: begin 4 and end 6 give
// 2.
int32_t volume_of(const unit::unit_t& unit) {
    return unit.area().end.x - unit.area().begin.x;
}

// The list arrives by value and is moved on, so the filter works on a private copy and the table's
// cached lists stay as they are.
cell_list_t filtered(cell_list_t offsets, const rangeinf_t* record, const unit::unit_t& unit) {
    return filter_range_cells(std::move(offsets), record, unit.system, &unit, unit.area(),
                              is_carrying(unit) ? 1 : 0, 1);
}

// The unit itself and empty entries are passed over, so no search returns the asking unit. Without
// a system the result is null.
template <class Test>
unit_ptr_t first_unit(const unit::unit_t& unit, Test&& test) {
    if (unit.system == nullptr) return nullptr;
    for (const auto& [id, other] : unit.system->units)
        if (other && other.get() != &unit && test(*other)) return other;
    return nullptr;
}

template <class Test>
unit_ptr_t occupant(stratum::cell_t cell, const unit::unit_t& unit, int32_t mode,
                    const margin_entry_t* margin, Test&& test) {
    return first_unit(unit, [&](const unit::unit_t& u) {
        stratum::both_edge_t rect = u.area();
        // In mode 1 a held unit is looked for on its holder's area instead of its own.
        if (mode == 1)
            if (const auto holder = u.held_by()) rect = holder->area();
        if (!rect_contains(rect, cell) || !test(u)) return false;
        return margin == nullptr || margin->explicit_margin == 0 ||
               area_overlaps_with_margin(unit, u, margin->margin, false);
    });
}

}  // namespace

range_key_t normal_attack_key(const unit::unit_t& unit) {
    unit::weapon_entry_t entry = unit.weapon_entry_of_self();
    return range_key_t{entry.item_id, std::move(entry.kind86), false};
}

// Bits 4 and 5 of the byte form the code: 0x20 gives 2 and 0x70 gives 3, as bit 6, the line check,
// is masked off.
uint32_t record_side_code(const info::skillinf_t& record) {
    return (record.raw[84] >> 4) & 3u;
}

bool record_line_check(const info::skillinf_t& record) {
    return (record.raw[84] & 0x40) != 0;
}

cell_list_t attack_cells_in_direction(const unit::unit_t& unit, int32_t dir) {
    const int32_t variant = attack_lines_only(unit, unit.normal_attack().skill) ? 1 : 0;
    return range_cells_with_key(normal_attack_key(unit), unit, variant, dir);
}

cell_list_t range_cells_with_key(const range_key_t& key, const unit::unit_t& unit, int32_t variant,
                                 int32_t dir) {
    const rangeinf_t* record = find_range(key, volume_of(unit));
    return filtered(range_cells_for_direction(record, variant, dir), record, unit);
}

cell_list_t attack_range_cells(const unit::unit_t& unit) {
    const int32_t variant = attack_lines_only(unit, unit.normal_attack().skill) ? 1 : 0;
    const rangeinf_t* record = find_range(normal_attack_key(unit), volume_of(unit));
    return filtered(range_cells_all_directions(record, variant), record, unit);
}

// Side code and line check come from the given record, but the cells are those of the normal
// attack; the record's own range id is not consulted. The side test runs first and spares the cell
// computation when it fails.
bool can_hit_by_skill_in_direction(const unit::unit_t& unit, const unit::unit_t& other,
                                   const info::skillinf_t& record, int32_t dir) {
    return can_target(unit, other, record_side_code(record)) &&
           target_in_cells(unit, other.area(), record_line_check(record),
                           attack_cells_in_direction(unit, dir));
}

bool can_hit_by_skill(const unit::unit_t& unit, const unit::unit_t& other, const info::skillinf_t& record) {
    return can_target(unit, other, record_side_code(record)) &&
           target_in_cells(unit, other.area(), record_line_check(record), attack_range_cells(unit));
}

bool can_hit_foe(const unit::unit_t& unit, const unit::unit_t& other) {
    return can_target(unit, other, 2) && target_in_cells(unit, other.area(), true, attack_range_cells(unit));
}

// The margin test applies only when an entry is given and its explicit_margin is not 0; otherwise
// standing on the cells is enough.
unit_ptr_t first_unit_on_cells(const unit::unit_t& unit, uint32_t code, bool line, const cell_list_t& cells,
                               const margin_entry_t* margin, bool use_holder) {
    return first_unit(unit, [&](const unit::unit_t& u) {
        if (!can_hit_on_cells(unit, u, code, line, cells)) return false;
        return margin == nullptr || margin->explicit_margin == 0 ||
               area_overlaps_with_margin(unit, u, margin->margin, use_holder);
    });
}

unit_ptr_t first_unit_in_attack_reach(const unit::unit_t& unit, uint32_t code, bool line,
                                      const margin_entry_t* margin, bool use_holder) {
    return first_unit_on_cells(unit, code, line, attack_range_cells(unit), margin, use_holder);
}

unit_ptr_t first_foe_in_attack_reach(const unit::unit_t& unit) {
    return first_unit_on_cells(unit, 5, true, attack_range_cells(unit), nullptr, false);
}

// The caller cannot choose the holder switch or the line check here: the first follows
// is_carrying, the second is always on.
unit_ptr_t first_unit_in_direction(const unit::unit_t& unit, uint32_t code, int32_t dir,
                                   const margin_entry_t* margin) {
    return first_unit_on_cells(unit, code, true, attack_cells_in_direction(unit, dir), margin,
                               is_carrying(unit));
}

unit_ptr_t first_unit_for_skill(const unit::unit_t& unit, const info::skillinf_t& record,
                                const margin_entry_t* margin, bool use_holder) {
    return first_unit_on_cells(unit, record_side_code(record), record_line_check(record),
                               attack_range_cells(unit), margin, use_holder);
}

unit_ptr_t cell_occupant_hit(stratum::cell_t cell, const unit::unit_t& unit, uint32_t code, bool line,
                             const cell_list_t& cells, int32_t mode, const margin_entry_t* margin) {
    return occupant(cell, unit, mode, margin,
                    [&](const unit::unit_t& u) { return can_hit_on_cells(unit, u, code, line, cells); });
}

int32_t skill_reach(const std::vector<int32_t>& skill_ids, const unit::unit_t& unit) {
    // Skills sharing range, variant and foe bit collapse into one entry, so their cells are
    // measured once.
    std::set<std::tuple<int32_t, int32_t, bool>> triples;
    const bool enemy_side = unit.hostile_flags() != 0;
    for (int32_t id : skill_ids) {
        const info::skillinf_t* record = find_skillinf(&id);
        if (record == nullptr) continue;
        // This is the upper bit of the side code, so it is set for codes 2 and 3.
        const bool aims_at_foes = (record->raw[84] & 0x20) != 0;
        if (enemy_side && !aims_at_foes) continue;
        const int32_t range_id = record->read_i32(12);
        if (range_id == kRangeNormalAttack) continue;
        // One such skill settles the answer at once, and the addition at the end is not applied to
        // it.
        if (counts_as_whole_floor_reach(range_id)) return config_table_get_int(166, 10);
        triples.insert({range_id, attack_lines_only(unit, record) ? 1 : 0, aims_at_foes});
    }
    // The configured value is a lower bound: shapes can only raise it.
    int32_t reach = config_table_get_int(165, 3);
    const int32_t volume = unit.data() != nullptr ? unit.data()->read_i32(16) : 1;
    for (const auto& [range_id, variant, foes] : triples) {
        if (is_special_range(range_id)) continue;
        for (const stratum::cell_t& c :
             range_cells_all_directions(find_range(range_key_t{range_id, {}, false}, volume), variant))
            reach = static_cast<int32_t>(
                std::max<int64_t>({int64_t{reach}, std::llabs(int64_t{c.x}), std::llabs(int64_t{c.z})}));
    }
    if (unit.data() != nullptr && (unit.data()->byte72() & 0x08) != 0) reach += config_table_get_int(167, 2);
    return reach;
}

}  // namespace quenlow::battle::logic
