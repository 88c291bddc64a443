/*
 * Answers status, skill and item queries from the persistent game data and carries out the item
 * operations on its lists. Most queries fill a result object owned by the caller and return it,
 * starting from an empty value so that nothing from an earlier call remains. The item operations
 * are split into can_ tests, which report whether a step is allowed, and actions, which repeat
 * only part of those tests, so a caller asks first and acts second. Actions open a list through
 * its modify calls before changing it, and taking off a worn entry also invalidates the party
 * passives.
 */
#include "data/io.h"

#include <algorithm>
#include <cmath>

#include "data/btConfig.h"
#include "data/bt_text_hooks.h"
#include "data/formulas.h"
#include "data/game_data.h"
#include "data/items.h"
#include "data/levels.h"
#include "data/passives.h"
#include "data/record_tables.h"
#include "data/run_state.h"
#include "olib/float_utils.h"

namespace quenlow::data {

namespace {

bool inside(item_list_t& list, int32_t index) {
    return list.at(index) != nullptr;
}

// Truncated toward zero; NaN and values outside int32 saturate.
int32_t truncate_stat(double v) {
    // The range is tested before the cast because converting NaN or an out-of-range double to
    // int32 is undefined in C++. NaN becomes 0.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The skill behind a usable item: byte 28 of its btSkill record, or 0.
int32_t item_skill_word(int32_t id) {
    const info::skillinf_t* skill = find_skillinf_by_value(id);
    return skill != nullptr ? skill->word28() : 0;
}

}  // namespace

camp::io_t::foot_info_t& io_t::object_at_feet(foot_info_t& out) {
    out = {};
    return out;
}

int32_t io_t::active_player() {
    // Game value 0 holds the active unit's id. An unset value reads as 0, which status_block
    // treats as no unit.
    return get_ivalue(0);
}

camp::io_t::hit_points_t& io_t::hp(hit_points_t& out) {
    double h = get_status_section().get().hit_points;
    if (h < 0.0) h = 0.0;
    // Both fields receive the same figure, so a stored -5 gives 0 and 0.
    out = {h, h};
    return out;
}

camp::io_t::magic_points_t& io_t::secondary_gauge(magic_points_t& out) {
    const int32_t c = std::max(get_ivalue(14), 0);
    const int32_t ceiling = get_status_section().get().value1;
    // The value is capped by the ceiling and never goes below 0: 30 against a ceiling of 20 gives
    // 20, and 0 against a ceiling of -3 gives 0.
    const int32_t v = c < ceiling ? c : std::max(ceiling, 0);
    out = {v, v};
    return out;
}

camp::io_t::level_info_t& io_t::level_record(level_info_t& out) {
    out = {};
    out.flag = true;
    out.unit_id = active_player();
    const level_record_t& pc = get_pc_section();
    out.level = pc.level;
    out.peak_level = pc.peak_level;
    // This reading falls back to a cap of 1 (not the levelling default of 100): without the
    // setting every level counts as capped.
    if (pc.level < config_table_get_int(5, 1)) {
        out.experience = pc.experience;
        // The test for INT32_MAX keeps level + 1 from overflowing.
        const int32_t next = pc.level == INT32_MAX ? INT32_MAX : level_exp_threshold(pc.level + 1);
        const int64_t needed = int64_t{next} - pc.experience;
        // At least 1 is reported below the cap, even when the experience has already passed the
        // threshold: threshold 500 with experience 520 gives -20, shown as 1.
        out.needed = static_cast<int32_t>(std::clamp<int64_t>(needed, 1, INT32_MAX));
    }
    return out;
}

camp::io_t::stat_quad_t& io_t::base_status(stat_quad_t& out) {
    out = {};
    // A unit without a record keeps the empty result.
    if (const info::unitinf_t* unit = find_unitinf(active_player()))
        out = compute_stat_doubles(get_pc_section().level, false, false, false, *unit);
    return out;
}

// Adds up what the party's passives give to each of the four stats. Every effect is worked out
// from the unmodified base and not from the running total, so effects do not compound and their
// order does not change what each one contributes.
camp::io_t::stat_quad_t& io_t::passive_totals(stat_quad_t& out, const stat_quad_t& base) {
    out = {};
    const std::shared_ptr<const passive_map_t> party = party_passives();
    if (!party) return out;
    for (const auto& [record, count] : passives_collect_effects(1, *party, nullptr)) {
        if (record == nullptr) continue;
        const int32_t p = record->parameter(0);
        // The parameter is used as the stat index, so a value outside 0 to 3 must be skipped
        // before it reaches the array.
        if (p < 0 || p > 3) continue;
        const auto at = static_cast<size_t>(p);
        // With rate 2, value 5, a base of 10 and a count of 3, the stat gains (20 + 5) * 3 = 75.
        out[at] += (static_cast<double>(record->rate()) * base[at] + static_cast<double>(record->value())) *
                   static_cast<double>(count);
    }
    return out;
}

// Builds the displayed stats, the change that a candidate item would bring, and the names of the
// worn equipment. The base is computed first because both the passive bonus and the equipment
// stats are derived from it.
camp::io_t::status_block_t& io_t::status_block(status_block_t& out, const data::item_t* item, bool replace,
                                               int32_t colour) {
    out = {};
    const int32_t unit = active_player();
    stat_quad_t base;
    base_status(base);
    stat_quad_t bonus;
    passive_totals(bonus, base);
    item_list_t& items = items_list();
    const stat_quad_t equip = equipment_stats(base, unit, items, nullptr, true);
    for (size_t i = 0; i < 4; ++i) out.stats[i] = truncate_stat((base[i] + equip[i]) + bonus[i]);
    if (item != nullptr) {
        // Only the equipment part is recomputed for the candidate; base and bonus stay the same on
        // both sides. Each total is truncated before subtracting, so the difference matches the
        // displayed numbers: 10.6 against 11.2 shows 10 and 11, a difference of 1.
        const stat_quad_t compared = equipment_stats(base, unit, items, item, replace);
        for (size_t i = 0; i < 4; ++i)
            out.differences[i] = static_cast<int32_t>(
                static_cast<int64_t>(truncate_stat((base[i] + compared[i]) + bonus[i])) - out.stats[i]);
    }
    // The coloured comparison applies only when an equipment item is compared as a replacement;
    // otherwise the plain names are used.
    if (item == nullptr || !replace || !item->is_equipment()) colour = 0;
    // Owner 0 means not worn, so without this return unit 0 would match every unworn piece of
    // equipment. The stats are already filled in by now.
    if (unit == 0) return out;
    for (const item_t& entry : items.entries()) {
        if (entry.info == nullptr || !entry.is_equipment() || entry.owner != unit) continue;
        const int32_t kind = entry.kind();
        if (kind < 7 || kind > 9) continue;
        // Kinds 7, 8 and 9 go to texts 0, 1 and 2. If the unit wears two entries of one kind, the
        // later one in the list overwrites the earlier.
        counted_string_t& text = out.texts[static_cast<size_t>(kind - 7)];
        if (colour != 0 && item != nullptr && item->id == entry.id) {
            text = item_display_name(entry, 0, 3, 8, 3, 8, true, false, false);
            const auto c = static_cast<uint32_t>(colour);
            // The low 24 bits of the colour become six hex digits, followed by the candidate's
            // level and not the worn entry's: 0xFF8000 with level 3 appends " [ff8000]+3[]".
            text.append_format(" [%02x%02x%02x]%+d[]", (c >> 16) & 0xFFu, (c >> 8) & 0xFFu, c & 0xFFu,
                               item->plus_value);
        } else {
            text = item_display_name(entry, 0, 3, 8, 3, 8, true, true, false);
        }
    }
    return out;
}

std::vector<int32_t>& io_t::present_valets(std::vector<int32_t>& out) {
    out.clear();
    return out;
}
std::vector<camp::io_t::valet_row_t>& io_t::companions(std::vector<valet_row_t>& out) {
    out.clear();
    return out;
}
std::vector<deviltry_entry_t>& io_t::devil_list(std::vector<deviltry_entry_t>& out) {
    out.clear();
    return out;
}
camp::io_t::range_preview_t& io_t::skill_preview(range_preview_t& out, const info::skillinf_t*,
                                                 const info::skillinf_t*) {
    out = {};
    return out;
}
camp::io_t::range_preview_t& io_t::item_preview(range_preview_t& out, const info::skillinf_t*,
                                                const info::skillinf_t*) {
    out = {};
    return out;
}
counted_string_t& io_t::skill_note(counted_string_t& out, const info::skillinf_t*) {
    out = {};
    return out;
}

std::vector<camp::io_t::skill_entry_t>& io_t::skill_list(std::vector<skill_entry_t>& out) {
    out.clear();
    const info::masterinf_t* master = btMaster.find(active_player());
    if (master == nullptr) return out;
    // The peak level is used instead of the current one, so a lowered level does not take skills
    // off the list.
    const int32_t peak = get_pc_section().peak_level;
    const int32_t rank = 0;
    for (int i = 0; i < info::masterinf_t::kEntryCount; ++i) {
        const info::master_entry_t& entry = master->entry(i);
        if (entry.skill_id() == 0) continue;
        // The upper bound is exclusive: an entry from 5 to 10 is listed at peak levels 5 to 9.
        const bool by_level = entry.first_level() <= peak && peak < entry.end_level();
        // A first level of 32767 marks an entry that is judged by rank, with the end level as the
        // rank it needs. With rank at 0, only an end level of 0 or less passes.
        const bool by_rank = entry.first_level() == 32767 && entry.end_level() <= rank;
        if (by_level || by_rank) out.push_back({&entry, true});
    }
    return out;
}

counted_string_t& io_t::skill_text(counted_string_t& out, int32_t id, const info::skillinf_t*) {
    // Without an installed hook the text is empty.
    out = bt_text_hooks::get_text_variant ? bt_text_hooks::get_text_variant(1, id, 1) : counted_string_t{};
    return out;
}

// ---- item lists ----------------------------------------------------------------------------------------

bool io_t::can_receive_item(const data::item_t& item) {
    // Equipment that still has an owner is refused before the list is asked whether it fits.
    if (item.is_equipment() && item.owner != 0) return false;
    return items_list().check_add(item) == item_result::kFits;
}

camp::io_t::result_id io_t::receive_item(const data::item_t& item) {
    return items_list().add(item) < 0 ? -1 : 2;
}

bool io_t::can_take_entry(data::item_list_t& list, int32_t index) {
    const item_t* entry = list.at(index);
    if (entry == nullptr) return false;
    // Only equipment that is both bound and worn is refused; a bound piece that nobody wears may
    // be taken. take_items does not repeat this test.
    return !(entry->is_equipment() && entry->is_bound() && entry->owner != 0);
}

camp::io_t::count_result_t& io_t::take_items(count_result_t& out, data::item_list_t& list, int32_t index,
                                             int32_t count) {
    // Scripts reach this with indices of their own: an index outside is refused.
    if (!inside(list, index)) {
        out = {item_result::kOutside, 0};
        return out;
    }
    std::vector<item_t>& items = list.modify_entries();
    int32_t taken = 0;
    // A negative count from a script takes nothing, like 0.
    if (count <= 0) {
        out = {2, 0};
        return out;
    }
    item_t& entry = items[static_cast<size_t>(index)];
    // Units come off this one entry only, and the last unit is left for the erase below. A stack
    // of 5 with a count of 3 ends here with 2 left. A stack of 2 with a count of 5 loses one unit
    // here and one by the erase, so the result reports 2. Equipment skips the loop and goes as one
    // unit.
    while (!entry.is_equipment() && entry.stack > 1) {
        --entry.stack;
        ++taken;
        if (taken == count) {
            out = {2, taken};
            return out;
        }
    }
    // A worn entry is taken off before it goes, bound or not (a sale takes it too): the
    // party's passives must not keep counting it.
    if (entry.is_equipment() && entry.owner != 0) {
        entry.owner = 0;
        invalidate_party_passives();
    }
    // Later entries move down by one, so indices and references a caller holds into this list are
    // no longer valid.
    items.erase(items.begin() + index);
    ++taken;
    out = {2, taken};
    return out;
}

bool io_t::can_refine(data::item_list_t& list, int32_t index, int32_t delta) {
    const item_t* entry = list.at(index);
    if (entry == nullptr || entry->info == nullptr) return false;
    const int32_t kind = entry->kind();
    if (kind < 7 || kind > 9) return false;
    const int64_t limit = config_table_get_int(9, 99);
    // An item that is not equipment has no level of its own: only the maximum's sign decides.
    if (!entry->is_equipment()) return delta < 0 ? limit < 0 : limit > 0;
    const int64_t v = entry->plus_value;
    // With a limit of 99, level 99 can still be lowered but not raised, and level -99 the reverse.
    // A delta of 0 is judged like a raise here, while refine rejects it.
    return delta < 0 ? v > -limit : v < limit;
}

// Changes an entry's level by delta and reports the change that really took place. The kind of
// item is not tested here; can_refine does that.
camp::io_t::count_result_t& io_t::refine(count_result_t& out, data::item_list_t& list, int32_t index,
                                         int32_t delta) {
    if (delta == 0) {
        out = {-1, 0};
        return out;
    }
    list.modify();
    item_t* entry = list.at(index);
    out = {2, 0};
    if (entry == nullptr) return out;
    const int64_t limit = config_table_get_int(9, 99);
    const int64_t v = entry->plus_value;
    // A raise stops at the maximum and a lowering (a tool of negative amount) at its
    // negative; a level already past the bound in that direction stays as it is.
    int64_t now = v;
    // The sums are 64-bit, so a large delta cannot overflow. With a limit of 99, level 97 raised
    // by 5 becomes 99 and counts 2, while level 105 raised by 3 stays at 105 and counts 0.
    if (delta > 0 && v < limit) now = std::min<int64_t>(v + delta, limit);
    if (delta < 0 && v > -limit) now = std::max<int64_t>(v + delta, -limit);
    entry->plus_value = static_cast<int32_t>(now);
    out.count = static_cast<int32_t>(now - v);
    return out;
}

bool io_t::can_move_item(data::item_list_t& destination, data::item_list_t& source, int32_t index) {
    return destination.check_move(source, index) == item_result::kFits;
}

camp::io_t::result_id io_t::move_item(data::item_list_t& destination, data::item_list_t& source,
                                      int32_t index, bool all) {
    destination.modify();
    source.modify();
    // The return value does not depend on this call, so a refusal has to be found beforehand with
    // can_move_item.
    destination.move_units(source, index, all);
    return 1;
}

bool io_t::can_use_item(int32_t index) {
    item_list_t& items = items_list();
    items.modify();
    const item_t* entry = items.at(index);
    if (entry == nullptr || entry->info == nullptr || entry->is_equipment()) return false;
    // Type 2 is enough by itself, type 3 needs skill word 15, and type 4 takes 14 or 15. An item
    // without a skill record has word 0 and is refused for types 3 and 4.
    switch (entry->info->use_type()) {
        case 2:
            return true;
        case 3:
            return item_skill_word(entry->id) == 15;
        case 4: {
            const int32_t word = item_skill_word(entry->id);
            return word == 14 || word == 15;
        }
        default:
            return false;
    }
}

bool io_t::can_equip(int32_t index, bool allow_bound) {
    item_list_t& items = items_list();
    const item_t* entry = items.at(index);
    const result_id code =
        entry == nullptr ? item_result::kOutside : items.check_equip_conflict(*entry, index, active_player());
    // allow_bound lifts only the bound refusal; any other code still refuses.
    return code == item_result::kFits || (allow_bound && code == item_result::kBound);
}

bool io_t::can_unequip(int32_t index, bool allow_bound) {
    const result_id code = items_list().check_equipment(index);
    return code == item_result::kFits || (allow_bound && code == item_result::kBound);
}

camp::io_t::result_id io_t::use_item(int32_t index, inputter::state_t&, const data::item_t* target,
                                     const data::item_t* second) {
    item_list_t& items = items_list();
    const item_t* entry = items.at(index);
    if (entry == nullptr || entry->info == nullptr || entry->is_equipment()) return -1;
    const int32_t use = entry->info->use_type();
    // Both the target and the second item must be given, and nothing is consumed when this test
    // fails.
    if ((use != 3 && use != 4) || target == nullptr || second == nullptr) return -1;
    const int32_t word = find_skillinf_by_value(entry->id) != nullptr ? item_skill_word(entry->id) : -1;
    if (!(word == 15 || (word == 14 && use == 4))) return -1;
    std::vector<item_t>& list = items.modify_entries();
    item_t& used = list[static_cast<size_t>(index)];
    // The last unit removes the entry and returns 4, so the caller can tell that the index now
    // names another entry or none. Otherwise the stack shrinks by one and the result is 1.
    if (used.stack < 2) {
        list.erase(list.begin() + index);
        return 4;
    }
    --used.stack;
    return 1;
}

camp::io_t::result_id io_t::equip(int32_t index, inputter::state_t&) {
    return equip_now(index);
}

camp::io_t::result_id io_t::equip_now(int32_t index) {
    item_list_t& items = items_list();
    items.modify();
    // equip checks the index itself and changes nothing outside the list.
    items.equip(index, active_player(), in_dungeon(), [this] { return active_player_has_effect_107(); });
    return 2;
}

camp::io_t::result_id io_t::unequip(int32_t index) {
    item_list_t& items = items_list();
    // The index is checked before the list is opened, so a refused index neither modifies the list
    // nor reaches the unchecked subscript.
    if (items.at(index) == nullptr) return item_result::kOutside;
    item_t& entry = items.modify_entries()[static_cast<size_t>(index)];
    if (entry.is_equipment() && entry.owner != 0) {
        // The owner is cleared before the passives are invalidated, so a rebuild no longer finds
        // the entry worn. An entry that is not worn is left alone and still gives 2.
        entry.owner = 0;
        invalidate_party_passives();
    }
    return 2;
}

}  // namespace quenlow::data
