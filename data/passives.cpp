/*
 * Builds the maps of passives that apply to the party or to a unit, answers queries on them by
 * effect kind, and maintains the timed passives that run out. Maps are built on first use and then
 * shared: the party map until invalidate_party_passives drops it, a unit's map for as long as its
 * holder is filled. The passives_ queries lay a timed map over the permanent one, choosing it
 * through choose_overlay. Timed entries can lack a btPassive record, so the code that reads them
 * checks for null.
 */
#include "data/passives.h"

#include <algorithm>
#include <functional>

#include "data/game_data.h"
#include "data/items.h"
#include "data/record_tables.h"
#include "olib/tagged_convert.h"
#include "olib/tagged_writer.h"

namespace quenlow::data {

namespace {

// Callers receive shared ownership, so a map they hold stays alive after an invalidation but no
// longer reflects the current state.
std::shared_ptr<const passive_map_t>& party_cache() {
    static std::shared_ptr<const passive_map_t> cache;
    return cache;
}

uint32_t& generation() {
    static uint32_t value = 0;
    return value;
}

// Every btPassive record keyed by `id`, in table order.
template <class Visit>
void for_each_passive_record(int32_t id, Visit&& visit) {
    // The walk ends at the first record with another id, so it relies on records of one id
    // standing next to each other in btPassive.
    const info::passiveinf_t* record = btPassive.find(id);
    if (record == nullptr) return;
    for (const info::passiveinf_t* end = btPassive.end(); record != end && record->passive_id() == id;
         ++record)
        visit(*record);
}

// The key is the effect kind, not the passive id, so a passive with records of several kinds is
// spread over the map. The entry points at the btPassive record and does not copy it.
void insert_entry(passive_map_t& map, const info::passiveinf_t& record, uint32_t count) {
    map.emplace(record.effect_kind(),
                std::make_pair(passive_t{record.passive_id(), record.second_id(), &record}, count));
}

// The overlay a query uses: for the party map, the status section's temporary
// passives stand in for a null overlay, and without a status section there is none.
const timed_passive_map_t* choose_overlay(const passive_map_t& map, const timed_passive_map_t* overlay) {
    // The party map is recognised by address. A copy, or a map kept from before an invalidation,
    // counts as an ordinary map and uses just the overlay it was given. The call may build the
    // party map if none is cached.
    if (&map != party_passives().get()) return overlay;
    const timed_passive_map_t* status =
        passive_hooks::status_passives ? passive_hooks::status_passives() : nullptr;
    if (status == nullptr) return nullptr;
    return overlay != nullptr ? overlay : status;
}

bool learned_has(const learned_skills_t& learned, int32_t skill) {
    return std::any_of(learned.begin(), learned.end(), [skill](const learned_skill_t& s) {
        return s.entry != nullptr && s.entry->skill_id() == skill;
    });
}

// The entry's btPassive record: the one of the passive id whose byte-4 value is
// the second id.
const info::passiveinf_t* find_second(int32_t id, int32_t second) {
    // The visitor cannot stop the walk, so the null test is what makes the first match win.
    const info::passiveinf_t* found = nullptr;
    for_each_passive_record(id, [&](const info::passiveinf_t& record) {
        if (found == nullptr && record.second_id() == second) found = &record;
    });
    return found;
}

}  // namespace

void add_passive_by_id(passive_map_t& map, int32_t id, uint32_t strength) {
    if (strength == 0) return;
    for_each_passive_record(id,
                            [&](const info::passiveinf_t& record) { insert_entry(map, record, strength); });
}

// ---- the party cache ----------------------------------------------------------------------------------

std::shared_ptr<const passive_map_t> party_passives() {
    std::shared_ptr<const passive_map_t>& cache = party_cache();
    if (cache) return cache;
    auto map = std::make_shared<passive_map_t>();
    // The cache is set before the map is filled, so a nested call to party_passives during the
    // build returns this unfinished map instead of starting another build.
    cache = map;

    const int32_t active = get_ivalue(0);
    add_passive_by_id(*map, active, 1);
    // The passive in game value 15 counts only while game value 16 names the active player held in
    // game value 0.
    if (get_ivalue(16) == active) add_passive_by_id(*map, get_ivalue(15), 1);

    // Kind 61 effects of items that companions wear reach the whole party.
    passive_map_t from_owners;
    for (const item_t& item : items_list().entries()) {
        item.add_record_passives(*map, active, false);
        item.add_seal_passives(*map, active, false);
        // Items of other owners go into a separate map because add_record_passives is not limited
        // to one kind; the loop below then copies just kind 61 into the party map. The active
        // player's own items are left out here, having been handled above.
        if (item.info != nullptr && (item.unit_flags() & kUnitPartyPassives) != 0 && item.is_equipment() &&
            item.owner != 0 && item.owner != active)
            item.add_record_passives(from_owners, item.owner, false);
    }
    const auto [first, last] = from_owners.equal_range(61);
    for (auto it = first; it != last; ++it) map->emplace(it->first, it->second);
    return cache;
}

void invalidate_party_passives() {
    uint32_t& g = generation();
    // Wrapping skips 0: after 0xFFFFFFFF comes 1. The value 0 therefore means that nothing has
    // been invalidated yet.
    g = g + 1 == 0 ? 1 : g + 1;
    party_cache().reset();
    // The hook runs after the cache is dropped, so party passives requested from inside it are
    // built anew.
    if (passive_hooks::reset_status_derived) passive_hooks::reset_status_derived();
}

uint32_t passive_generation() {
    return generation();
}

// ---- queries
// ------------------------------------------------------------------------------------------------

effect_totals_t passive_map_collect_effects(info::passive kind, const passive_map_t& map) {
    effect_totals_t totals;
    const auto [first, last] = map.equal_range(kind);
    // Entries that point at the same record are summed: counts of 2 and 1 give a total of 3.
    for (auto it = first; it != last; ++it) totals[it->second.first.record] += it->second.second;
    return totals;
}

effect_totals_t passive_maps_collect_effects(info::passive kind, const passive_map_t& map,
                                             const timed_passive_map_t& overlay) {
    effect_totals_t totals = passive_map_collect_effects(kind, map);
    const auto [first, last] = overlay.equal_range(kind);
    // A timed entry adds 1 however many turns it has left; entries without a record add nothing.
    for (auto it = first; it != last; ++it)
        if (it->second.record != nullptr) totals[it->second.record] += 1;
    return totals;
}

effect_totals_t passives_collect_effects(info::passive kind, const passive_map_t& map,
                                         const timed_passive_map_t* overlay) {
    overlay = choose_overlay(map, overlay);
    return overlay != nullptr ? passive_maps_collect_effects(kind, map, *overlay)
                              : passive_map_collect_effects(kind, map);
}

bool passive_map_visit_effects(info::passive kind, const passive_map_t& map,
                               const passive_predicate_t& predicate) {
    const auto [first, last] = map.equal_range(kind);
    for (auto it = first; it != last; ++it) {
        const info::passiveinf_t* record = it->second.first.record;
        // The predicate sees a record once per count, so a count of 3 means up to three calls. A
        // predicate that returns false throughout can add up stacked effects this way; the first
        // true ends the visit.
        for (uint32_t n = 0; n < it->second.second; ++n)
            if (predicate(*record)) return true;
    }
    return false;
}

bool passive_maps_visit_effects(info::passive kind, const passive_map_t& map,
                                const timed_passive_map_t& overlay, const passive_predicate_t& predicate) {
    if (passive_map_visit_effects(kind, map, predicate)) return true;
    const auto [first, last] = overlay.equal_range(kind);
    for (auto it = first; it != last; ++it)
        if (it->second.record != nullptr && predicate(*it->second.record)) return true;
    return false;
}

bool passives_visit_effects(info::passive kind, const passive_map_t& map, const timed_passive_map_t* overlay,
                            const passive_predicate_t& predicate) {
    // An empty predicate is a programming error, reported even when nothing is visited.
    if (!predicate) throw std::bad_function_call();
    overlay = choose_overlay(map, overlay);
    return overlay != nullptr ? passive_maps_visit_effects(kind, map, *overlay, predicate)
                              : passive_map_visit_effects(kind, map, predicate);
}

// This does not go through choose_overlay, so the status section's passives count only if the
// caller passes them. Overlay entries are not checked for a record, and read_timed_passives files
// those without one under kind 0.
bool passive_maps_have_kind(info::passive kind, const passive_map_t& map,
                            const timed_passive_map_t* overlay) {
    if (map.find(kind) != map.end()) return true;
    return overlay != nullptr && overlay->find(kind) != overlay->end();
}

// ---- unit maps
// ----------------------------------------------------------------------------------------------

namespace {

std::shared_ptr<passive_map_t> build_unit_map(const info::unitinf_t& unit, const learned_skills_t& learned,
                                              bool add_default) {
    auto map = std::make_shared<passive_map_t>();
    for_each_passive_record(unit.game_id(), [&](const info::passiveinf_t& record) {
        // A record that names a skill counts only once it is learned (inverted:
        // only while it is not).
        if (const int32_t skill = record.skill_condition(); skill != 0) {
            const bool inverted = (record.flag_byte() & 0x04) != 0;
            // Equal values mean the condition fails: a plain record (false) whose skill is not
            // learned (false) is skipped, and so is an inverted one (true) whose skill is learned
            // (true).
            if (learned_has(learned, skill) == inverted) return;
        }
        insert_entry(*map, record, 1);
    });
    // Bit 0x04 of byte 72 exempts a unit from the default passive even when the caller asks for
    // it.
    if (add_default && (unit.byte72() & 0x04) == 0) add_passive_by_id(*map, 0x24010003, 1);
    return map;
}

}  // namespace

std::shared_ptr<const passive_map_t> unit_passive_map(passive_map_holder_t& holder,
                                                      const info::unitinf_t& unit,
                                                      const learned_skills_t& learned, bool add_default) {
    // The learned skills and add_default matter only while the holder is empty. After a change to
    // either, the holder must be emptied before the map can follow it.
    if (!holder) holder = build_unit_map(unit, learned, add_default);
    return holder;
}

std::shared_ptr<const passive_map_t> companion_passive_map(passive_map_holder_t& holder,
                                                           const info::unitinf_t& unit,
                                                           const learned_skills_t& learned,
                                                           bool add_default) {
    if (holder) return holder;
    // The map is completed locally and stored in the holder at the end, so the holder does not
    // expose one that still lacks its rank passives.
    std::shared_ptr<passive_map_t> map = build_unit_map(unit, learned, add_default);
    // Rank passives: ids 0x2C0101nn, 0x2C0102nn and 0x2C0103nn for the three counters.
    for (int32_t k = 1; k <= 3; ++k) {
        // The id keeps the rank in its low byte; a larger counter (from a save) stops there.
        const int32_t n = std::min<int32_t>(
            passive_hooks::valet_counter ? passive_hooks::valet_counter(unit.game_id(), k) : 0, 0xFF);
        // For counter 2 the base is 0x2C010200, and rank 3 gives 0x2C010203. Ranks accumulate: a
        // counter at 3 adds the passives of ranks 1, 2 and 3. A counter of 0, or no hook, adds
        // none.
        const uint32_t base = static_cast<uint32_t>((k & 0xFEFF) | 0x2C0100) << 8;
        for (int32_t i = 1; i <= n; ++i)
            add_passive_by_id(*map, static_cast<int32_t>(base | static_cast<uint32_t>(i)), 1);
    }
    holder = map;
    return holder;
}

// ---- timed passive maps -----------------------------------------------------------------------------------

std::vector<int32_t> timed_passive_ids(const timed_passive_map_t& map) {
    std::vector<int32_t> ids;
    ids.reserve(map.size());
    for (const auto& [kind, entry] : map) ids.push_back(entry.id);
    // The map is ordered by effect kind, so sorting makes id lists comparable whatever kinds the
    // entries have. Duplicate ids stay in the list.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Writes three parallel columns: ids, second ids and turns. All loops walk the unchanged map in
// the same order, so position i means the same entry in each. Records and conditions are not
// written, because reading looks them up from the ids.
void write_timed_passives(const timed_passive_map_t& map, tagged_writer_t& array) {
    {
        tagged_writer_t ids = array.open_child_array();
        for (const auto& [kind, entry] : map) ids.put_int32(entry.id);
    }
    {
        tagged_writer_t seconds = array.open_child_array();
        for (const auto& [kind, entry] : map) seconds.put_int32(entry.second);
    }
    tagged_writer_t turns = array.open_child_array();
    for (const auto& [kind, entry] : map) turns.put_double(entry.turns);
}

void read_timed_passives(timed_passive_map_t& map, const tagged_node_t& array, size_t& cursor) {
    static const tagged_node_t empty = tagged_node_t::make_array();
    const tagged_node_t* columns[3];
    for (const tagged_node_t*& column : columns) {
        const tagged_node_t* node = array.at(cursor);
        // A missing column leaves the cursor in place, while a node that is not an array is
        // stepped over and read as an empty column.
        if (node != nullptr) ++cursor;
        column = node != nullptr && node->is_array() ? node : &empty;
    }
    const size_t count = columns[0]->size();
    for (size_t i = 0; i < count; ++i) {
        const auto id = tagged_to_int(*columns[0]->at(i));
        // A bad or zero id drops the whole row; the shared index still advances, so the later rows
        // stay aligned across the columns.
        if (!id.ok || id.value == 0) continue;
        const int32_t second = tagged_to_int_or(columns[1]->at(i), 0);
        const tagged_node_t* turns_node = columns[2]->at(i);
        const auto turns = turns_node != nullptr ? tagged_get_double(*turns_node) : tagged_result_t<double>{};
        timed_passive_t entry;
        entry.id = id.value;
        entry.second = second;
        entry.record = find_second(id.value, second);
        entry.condition = btCondition.find(id.value);
        // Unreadable or missing turns become 0, and such an entry is normally removed by the next
        // countdown, as 0 - 1 is below -0.1.
        entry.turns = turns.ok ? turns.value : 0.0;
        // An id without a matching record is still kept, under kind 0, until a removal or
        // countdown pass discards it.
        map.emplace(entry.record != nullptr ? entry.record->effect_kind() : 0, entry);
    }
}

timed_change_t remove_timed_passives(timed_passive_map_t& map, int32_t passive_id) {
    timed_change_t result;
    for (auto it = map.begin(); it != map.end();) {
        const timed_passive_t& entry = it->second;
        // Entries without a record are swept out on the way, whatever id was asked for, and they
        // too set changed.
        if (entry.record == nullptr || entry.record->passive_id() == passive_id) {
            if (!result.changed) {
                // The ids are taken before the first erase, so the caller can compare the old set
                // with what is left.
                result.ids_before = timed_passive_ids(map);
                result.changed = true;
            }
            it = map.erase(it);
        } else {
            ++it;
        }
    }
    return result;
}

timed_move_t move_timed_passives(timed_passive_map_t& source, timed_passive_map_t& destination,
                                 bool skip_flagged) {
    timed_move_t result;
    for (auto it = source.begin(); it != source.end();) {
        const timed_passive_t& entry = it->second;
        const uint8_t flags = entry.condition != nullptr ? entry.condition->flags50() : 0;
        // An entry moves only if its condition has bit 0x40. With skip_flagged, bit 0x04 holds it
        // back, so flags of 0x44 move only when skip_flagged is false.
        const bool moves =
            entry.condition != nullptr && (flags & 0x40) != 0 && (!skip_flagged || (flags & 0x04) == 0);
        if (!moves) {
            ++it;
            continue;
        }
        if (!result.moved) {
            // Both id lists are taken before the first transfer touches either map, and they stay
            // empty when nothing moves.
            result.destination_before = timed_passive_ids(destination);
            result.source_before = timed_passive_ids(source);
            result.moved = true;
        }
        // The entry is a reference into the source map, so it has to be copied over before the
        // erase destroys it.
        destination.emplace(it->first, entry);
        it = source.erase(it);
    }
    return result;
}

timed_change_t count_down_timed_passives(timed_passive_map_t& map, const effect_totals_t& totals,
                                         bool halve) {
    timed_change_t result;
    auto remove = [&](timed_passive_map_t::iterator it) {
        if (!result.changed) {
            result.ids_before = timed_passive_ids(map);
            result.changed = true;
        }
        return map.erase(it);
    };
    for (auto it = map.begin(); it != map.end();) {
        timed_passive_t& entry = it->second;
        if (entry.record == nullptr) {
            it = remove(it);
            continue;
        }
        if (entry.condition == nullptr) {
            // Without a condition the entry loses exactly one turn; neither the totals nor halving
            // applies.
            entry.turns -= 1.0;
        } else if ((entry.condition->flags50() & 0x20) == 0) {
            const int32_t condition = entry.condition->condition_id();
            double step = 1.0;
            for (const auto& [record, count] : totals) {
                // Only effects whose first parameter names this condition change the step. A count
                // of 2 with a value of 0.5 makes it 1 + 1 = 2, and halving brings it back to 1.
                if (record == nullptr || record->parameter(0) != condition) continue;
                step += static_cast<double>(static_cast<float>(count) * record->value());
            }
            if (halve && condition != 0x24000004) step *= 0.5;
            entry.turns -= step;
        }
        // An entry that reaches 0 survives this pass: with a step of 1, 2 turns go to 1, 0 and
        // then -1, and the third call removes it. The margin of 0.1 keeps small rounding errors
        // below 0 from ending it a call early.
        if (entry.turns < -0.1)
            it = remove(it);
        else
            ++it;
    }
    return result;
}

}  // namespace quenlow::data
