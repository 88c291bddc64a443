// Passive queries and changes of the units, and what is built on them: the speed
// states, the normal attack, the weapon, the sight, the displayed conditions and
// the skill list.
#include <algorithm>
#include <cstring>

#include "battle/base/logic_records.h"
#include "battle/base/system.h"
#include "battle/unit/record_ranges.h"
#include "battle/unit/unit.h"
#include "data/btConfig.h"
#include "data/formulas.h"
#include "data/record_tables.h"
#include "data/run_state.h"

namespace quenlow::battle::unit {

namespace {

constexpr int32_t kPassiveCountedDown = 0x24000015;
constexpr int32_t kShownFloorCondition = 0x2400001E;
// Also stored in the weapon cache to say that the search ran and found nothing, as 0 there means
// that it has not run.
constexpr int32_t kNoWeapon = 0x22FFFFFF;
constexpr int32_t kBareWeapon = 0x220000F1;
constexpr int32_t kEquippedWeaponSecond = 0x220000F0;
constexpr int32_t kNoSkillWeapon = 0x22000001;
constexpr int32_t kPlainAttackSkill = 0x10000001;

// Stands in for a missing table where a reference is needed. Being static, it outlives the callers
// that keep a reference or pointer to it.
const passive_table_t& empty_table() {
    static const passive_table_t table;
    return table;
}
const passive_list_t& empty_list() {
    static const passive_list_t list;
    return list;
}

int32_t param(const info::passiveinf_t& record, int i) {
    return record.parameter(i);
}

// Removes the entries the predicate picks, the id list taken before the first.
template <class Pick>
passive_change_t remove_entries(passive_list_t* list, Pick pick) {
    passive_change_t change;
    if (list == nullptr) return change;
    for (auto it = list->begin(); it != list->end();) {
        if (!pick(it->second)) {
            ++it;
            continue;
        }
        // The ids are copied at the first hit only, so a call that removes nothing returns an
        // unchanged result with no ids.
        if (!change.changed) {
            change.ids_before = data::timed_passive_ids(*list);
            change.changed = true;
        }
        it = list->erase(it);
    }
    return change;
}

// The status section's derived values: sight, kind-16 flags, weapon item id.
std::array<int32_t, 3>& status_derived() {
    // Handed out by reference so that the getters can fill it as a cache. Sight and weapon count
    // as not computed at 0, the flags at -1, because 0 is a valid set of flags.
    return data::get_status_section().form().derived;
}

}  // namespace

// ---- queries ----------------------------------------------------------------------------------------

bool unit_t::has_passive(int32_t passive_id) const {
    // Looks for the id of the granting passive in the timed list alone. has_passive_effect asks by
    // effect kind and covers the table too.
    const passive_list_t* list = passive_list();
    if (list == nullptr) return false;
    return std::any_of(list->begin(), list->end(),
                       [&](const auto& entry) { return entry.second.id == passive_id; });
}

bool unit_t::has_passive_effect(int32_t kind) const {
    const passive_table_t* table = passive_table();
    const passive_list_t* list = passive_list();
    return (table != nullptr && table->count(kind) > 0) || (list != nullptr && list->count(kind) > 0);
}

std::map<const info::passiveinf_t*, int32_t> unit_t::passive_effects_of(int32_t kind) const {
    const passive_table_t* table = passive_table();
    const passive_list_t* list = passive_list();
    const data::effect_totals_t totals = data::passive_maps_collect_effects(
        kind, table != nullptr ? *table : empty_table(), list != nullptr ? *list : empty_list());
    // Keyed by record address, so a loop over the result follows addresses and not the order in
    // which passives were gained.
    std::map<const info::passiveinf_t*, int32_t> out;
    // Counts are unsigned in the totals and are capped at INT32_MAX, so the cast cannot turn a
    // large one negative.
    for (const auto& [record, count] : totals)
        out.emplace(record, static_cast<int32_t>(std::min<uint32_t>(count, INT32_MAX)));
    return out;
}

bool unit_t::for_each_passive_effect(int32_t kind, const data::passive_predicate_t& predicate) const {
    const passive_table_t* table = passive_table();
    const passive_list_t* list = passive_list();
    return data::passive_maps_visit_effects(kind, table != nullptr ? *table : empty_table(),
                                            list != nullptr ? *list : empty_list(), predicate);
}

std::vector<int32_t> unit_t::passive_id_list() const {
    const passive_list_t* list = passive_list();
    if (list == nullptr) return {};
    std::vector<int32_t> ids = data::timed_passive_ids(*list);
    // std::unique merges only neighbouring repeats, so equal ids have to arrive side by side to
    // come out once.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// ---- changes ----------------------------------------------------------------------------------------

passive_change_t unit_t::grant_passive(int32_t id, double strength) {
    // Adds one entry for each record of the passive, then thins out the entries of that record's
    // kind. An unknown id or a unit without a list changes nothing and returns an unchanged
    // result.
    const auto records = id_range(btPassive, id);
    if (records.empty()) return {};
    passive_list_t* list = passive_list_for_write();
    if (list == nullptr) return {};
    // Reported as changed even when the new entry loses to a stronger one below. The ids are
    // copied before the first insert.
    passive_change_t change{true, data::timed_passive_ids(*list)};
    const info::conditioninf_t* condition = btCondition.find(id);
    for (const info::passiveinf_t& record : records) {
        const int32_t kind = record.effect_kind();
        list->emplace(kind, data::timed_passive_t{id, record.second_id(), &record, condition, strength});
        // One entry per effect kind and granting passive: the strongest (the first of
        // equals) stays.
        const auto [lo, hi] = list->equal_range(kind);
        // The end iterator means that no entry has been chosen yet. With 3 turns held and 5
        // granted, the entry of 5 is kept and that of 3 erased; granting 2 instead erases the new
        // entry. Entries of the same kind from other passives are passed over.
        auto best = list->end();
        for (auto it = lo; it != hi; ++it)
            if (it->second.id == id && (best == list->end() || it->second.turns > best->second.turns))
                best = it;
        // Neither the chosen entry nor the end of the range is erased, so both iterators stay
        // valid throughout the loop.
        for (auto it = lo; it != hi;) {
            if (it != best && it->second.id == id)
                it = list->erase(it);
            else
                ++it;
        }
    }
    return change;
}

passive_change_t unit_t::remove_passive(int32_t id) {
    return remove_entries(passive_list_for_write(),
                          [&](const data::timed_passive_t& e) { return e.id == id; });
}

passive_change_t unit_t::clear_passives() {
    return remove_entries(passive_list_for_write(), [](const data::timed_passive_t&) { return true; });
}

// An entry goes if bit 0 of the word at offset 44 of its record is set. Entries without a record
// go too.
passive_change_t unit_t::remove_removable_passives() {
    return remove_entries(passive_list_for_write(), [](const data::timed_passive_t& e) {
        return e.record == nullptr || (e.record->read_u32(44) & 1u) != 0;
    });
}

passive_change_t unit_t::count_down_passive_0x24000015() {
    passive_list_t* list = passive_list_for_write();
    if (list == nullptr) return {};
    // Every matching entry is lowered before any is removed. The ids stay the same, so the list of
    // ids taken during removal is still the one from before the call.
    for (auto& [kind, entry] : *list)
        if (entry.id == kPassiveCountedDown) entry.turns -= 1.0;
    // The margin of -0.1 keeps an entry that has just reached 0. One at 1.0 drops to 0.0 and
    // stays, and the next call takes it to -1.0 and removes it. Entries without a record go
    // whatever their id. A call that only lowers turns is reported as unchanged.
    return remove_entries(list, [](const data::timed_passive_t& e) {
        return e.record == nullptr || (e.id == kPassiveCountedDown && e.turns < -0.1);
    });
}

// ---- speed states -------------------------------------------------------------------------------------

namespace {

// Some held record of the kind has a first parameter of 0 or less.
bool any_p1_at_most_0(const unit_t& unit, int32_t kind) {
    const auto map = unit.passive_effects_of(kind);
    return std::any_of(map.begin(), map.end(), [](const auto& e) { return param(*e.first, 0) <= 0; });
}

// The shared sight of enemies and companions (the configured range kept in `cache`).
sight_t npc_sight(const unit_t& unit, int32_t& cache) {
    // Answered before the cache is touched, so the configured range is still there once the effect
    // ends.
    if (unit.has_passive_effect(29)) return {0, true};
    // A negative cache means not read yet, so the config table is asked again only while the value
    // is negative.
    if (cache < 0) cache = config_table_get_int(82, 2);
    return {cache, false};
}

}  // namespace

// A kind-28 record with a first parameter of 0 or less cancels this state. Otherwise kind 27 gives
// 1 if one of its own records has such a parameter, and -1 if none has. A lone record with 5 gives
// -1, one with 0 gives 1, and adding kind 28 with 0 makes it 0.
int32_t unit_t::kind27_tri_state() const {
    if (!has_passive_effect(27)) return 0;
    if (has_passive_effect(28) && any_p1_at_most_0(*this, 28)) return 0;
    return any_p1_at_most_0(*this, 27) ? 1 : -1;
}

// Mirrors kind27_tri_state with the signs swapped. If both kinds hold a record with a parameter of
// 0 or less, each cancels the other and both states are 0.
int32_t unit_t::kind28_tri_state() const {
    if (!has_passive_effect(28)) return 0;
    if (has_passive_effect(27) && any_p1_at_most_0(*this, 27)) return 0;
    return any_p1_at_most_0(*this, 28) ? -1 : 1;
}

// A stored state counts only while a kind-28 effect is held; without one it reads as 0.
int32_t unit_t::turn_skip_state_of(int32_t stored) const {
    return stored != 0 && !has_passive_effect(28) ? 0 : stored;
}

int32_t unit_t::turn_skip_state() {
    logic::log_t& record = log_record();
    // The filtered value is written back, so a state that has lapsed stays cleared even if a
    // kind-28 effect is gained later.
    record.set_extra_action(turn_skip_state_of(record.extra_action()));
    return record.extra_action();
}

bool unit_t::kind27_flag() {
    const auto record = get_pc();
    // Reading also clears the mode once no kind-27 effect is left. This method never switches it
    // on.
    if (record->kind27_mode && !has_passive_effect(27)) record->kind27_mode = false;
    return record->kind27_mode;
}

// ---- displayed conditions ------------------------------------------------------------------------------

void unit_t::display_condition_ids_raw(std::vector<int32_t>& out) const {
    if (!has_passive_effect(32)) return;
    for_each_passive_effect(32, [&](const info::passiveinf_t& record) {
        // Each record can name up to two conditions, in its first two parameters; 0 marks an empty
        // place.
        for (int i : {0, 1})
            if (const int32_t id = param(record, i); id != 0) out.push_back(id);
        return false;
    });
}

void player_unit_t::display_condition_ids_raw(std::vector<int32_t>& out) const {
    unit_t::display_condition_ids_raw(out);
    // The shift and mask together test bit 10 of the floor flags, 0x400. Without a system only the
    // conditions from passives are listed.
    if (system != nullptr && ((system->floor_setting_flags >> 8) & 0x04u) != 0)
        out.push_back(kShownFloorCondition);
}

std::vector<int32_t> unit_t::display_condition_ids() const {
    std::vector<int32_t> ids;
    display_condition_ids_raw(ids);
    // Several records may name the same condition. Sorting brings the repeats together for
    // std::unique, so the result is ascending with each id once.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

std::vector<condition_mark_t> unit_t::passive_condition_marks() const {
    std::vector<condition_mark_t> marks;
    if (!has_passive_effect(95)) return marks;
    // Worked out once, so all marks of the unit share one scale. Unlike the displayed ids,
    // repeated marks are kept.
    const float scale = actor_scale_factor();
    for_each_passive_effect(95, [&](const info::passiveinf_t& record) {
        if (const int32_t id = param(record, 0); id != 0) marks.push_back({id, scale});
        return false;
    });
    return marks;
}

float unit_t::actor_scale_factor() const {
    if (!has_passive_effect(119)) return 1.0f;
    // The largest value wins and values are not multiplied: 0.5 with 1.5 gives 1.5, and 0.5 alone
    // gives 0.5. Starting from 0 means the result is never negative.
    float best = 0.0f;
    for (const auto& [record, count] : passive_effects_of(119)) best = std::max(best, record->value());
    return best;
}

// ---- normal attack and weapon ----------------------------------------------------------------------------

const normal_attack_t& unit_t::normal_attack() const {
    // The key records only whether a kind-94 effect is held. When that changes, the cached attack
    // is destroyed, so a reference returned earlier must not be kept across calls.
    const int32_t key = has_passive_effect(94) ? 1 : 0;
    if (key != normal_attack_key) {
        normal_attack_cache.reset();
        normal_attack_key = key;
    }
    if (normal_attack_cache) return *normal_attack_cache;
    int32_t skill_id = 0;
    if (key != 0)
        for (const auto& [record, count] : passive_effects_of(94))
            if (param(*record, 0) != 0) {
                skill_id = param(*record, 0);
                break;
            }
    // Reached without a kind-94 effect or when its records name no skill. The level range excludes
    // its end: at peak level 10, an entry for 1 to 10 is passed over and one for 10 to 20 is
    // taken.
    if (skill_id == 0) {
        if (const info::masterinf_t* master = btMaster.find(data_id())) {
            const int32_t peak = peak_level();
            for (int i = 0; i < info::masterinf_t::kEntryCount; ++i) {
                const info::master_entry_t& entry = master->entry(i);
                if (entry.skill_id() != 0 && entry.first_level() <= peak && peak < entry.end_level()) {
                    skill_id = entry.skill_id();
                    break;
                }
            }
        }
    }
    const info::skillinf_t* skill = find_skillinf(&skill_id);
    // A skill that is not found is cached as well, with a null record, and weapon_entry relies on
    // that null to choose the bare weapon.
    normal_attack_cache = std::make_unique<normal_attack_t>(
        normal_attack_t{skill_id, skill, skill != nullptr ? skill->read_i32(0x0C) : kNoSkillWeapon});
    return *normal_attack_cache;
}

void unit_t::weapon_entry(weapon_entry_t& out, int32_t& second) const {
    auto kind86 = passive_effects_of(86);
    const normal_attack_t& attack = normal_attack();
    // No skill record means nothing to read the weapon from, so the fixed bare weapon is used with
    // a second value of 0.
    if (attack.skill == nullptr) {
        second = 0;
        out = weapon_entry_t{true, kBareWeapon, std::move(kind86), 0, true};
        return;
    }
    second = attack.skill->read_i32(0x10);
    out = weapon_entry_t{(attack.skill->raw[84] & 0x40) != 0, attack.weapon_item_id, std::move(kind86), 0,
                         true};
}

weapon_entry_t unit_t::weapon_entry_of_self() const {
    weapon_entry_t entry;
    int32_t second = 0;
    weapon_entry(entry, second);
    return entry;
}

bool unit_t::has_weapon() const {
    return false;
}

int32_t player_unit_t::weapon_item_id() const {
    int32_t& cached = status_derived()[2];
    // Once filled, this answers without looking at equipment or passives again, so a change to
    // either shows only after the slot is back at 0.
    if (cached != 0) return cached;
    int32_t id = kNoWeapon;
    if (has_passive_effect(58)) {
        data::item_list_t& items = data::items_list();
        std::array<int32_t, 3> triple{};
        for (int slot = 0; slot < 3; ++slot) {
            const data::item_t* item = items.at(items.find_equipped(data_id(), slot));
            // An empty slot takes part in the match as id 0.
            triple[static_cast<size_t>(slot)] = item != nullptr ? item->id : 0;
        }
        // The first three parameters are the filter for the equipped triple and the fourth is the
        // resulting weapon id. The first record that matches ends the search.
        for (const auto& [record, count] : passive_effects_of(58)) {
            if (data::triple_filter_match(triple,
                                          {param(*record, 0), param(*record, 1), param(*record, 2)})) {
                id = param(*record, 3);
                break;
            }
        }
    }
    cached = id;
    return id;
}

int32_t player_unit_t::kind16_flags() const {
    int32_t& cached = status_derived()[1];
    if (cached == -1) {
        int32_t flags_or = 0;
        // Flags from several records add up bit by bit: 1 and 4 give 5. Without a kind-16 effect
        // the result is 0, which is cached like any other value.
        for (const auto& [record, count] : passive_effects_of(16)) flags_or |= param(*record, 0);
        cached = flags_or;
    }
    return cached;
}

void player_unit_t::weapon_entry(weapon_entry_t& out, int32_t& second) const {
    const int32_t id = weapon_item_id();
    // Without a weapon from the equipment, the entry comes from the normal attack as for other
    // units.
    if (id == kNoWeapon) {
        unit_t::weapon_entry(out, second);
        return;
    }
    second = kEquippedWeaponSecond;
    out = weapon_entry_t{false, id, passive_effects_of(86), 0, false};
}

bool player_unit_t::has_weapon() const {
    const int32_t cached = status_derived()[2];
    // A filled cache settles the question without building an entry. At 0 the search has not run,
    // so the entry is built and its bare mark decides.
    if (cached != 0) return cached != kNoWeapon;
    return !weapon_entry_of_self().bare;
}

// ---- sight ------------------------------------------------------------------------------------------

sight_t enemy_unit_t::sight() const {
    return npc_sight(*this, sight_range_cache);
}

sight_t valet_unit_t::sight() const {
    return npc_sight(*this, sight_range_cache);
}

sight_t player_unit_t::sight() const {
    // Tested before the cache, so a temporary loss of sight does not overwrite the stored range.
    if (has_passive_effect(29)) return {0, true};
    int32_t& cached = status_derived()[0];
    if (cached == 0) {
        const int32_t v = system != nullptr ? system->floor_event.sight : 0;
        // A floor value below 3 becomes 2, and kind-65 effects can only raise the range. Floor 1
        // gives 2; floor 5 with a parameter of 4 stays 5, and with 7 becomes 7. The result is at
        // least 2, so 0 is free to mean not computed.
        int32_t range = v < 3 ? 2 : v;
        for (const auto& [record, count] : passive_effects_of(65)) range = std::max(range, param(*record, 0));
        cached = range;
    }
    return {cached, false};
}

// ---- where the passives are -----------------------------------------------------------------------------

const passive_table_t* player_unit_t::passive_table() const {
    // Kept in a member so that the table behind the returned pointer stays alive after the return.
    // A later call may replace it, so fetch the pointer afresh instead of storing it.
    party_table = data::party_passives();
    return party_table.get();
}

passive_list_t* player_unit_t::passive_list_for_write() {
    return &data::get_status_section().modify().temporary;
}

const passive_list_t* player_unit_t::passive_list() const {
    return &data::get_status_section().form().temporary;
}

const passive_table_t* enemy_unit_t::passive_table() const {
    // Built on first use and then kept. Without unit data nothing is built and the result is null,
    // which the queries treat as an empty table.
    if (!passives_table && data() != nullptr) {
        const bool allied = (flags() & (kTypePlayerForm | kTypeValetForm | kTypeEnemyForm)) != 0;
        const skill_list_t& skills = skill_list();
        // Checked again because skill_list asks for kind 94 and so re-enters this method. The
        // inner call gets the nested skill list and builds the table first; building it again here
        // would replace a table already in use.
        if (!passives_table) data::unit_passive_map(passives_table, *data(), skills.entries, allied);
    }
    return passives_table.get();
}

passive_list_t* enemy_unit_t::passive_list_for_write() {
    // Cleared as soon as the list is handed out for writing, even if the caller then changes
    // nothing.
    status().document_current = false;
    return &status().passives;
}

const passive_list_t* enemy_unit_t::passive_list() const {
    return &status().passives;
}

const passive_table_t* valet_unit_t::passive_table() const {
    if (!passives_table && data() != nullptr) {
        const bool allied = (flags() & (kTypePlayerForm | kTypeValetForm | kTypeEnemyForm)) != 0;
        const skill_list_t& skills = skill_list();
        // The same re-entry through skill_list as for enemies may already have filled the table.
        if (!passives_table) data::companion_passive_map(passives_table, *data(), skills.entries, allied);
    }
    return passives_table.get();
}

passive_list_t* valet_unit_t::passive_list_for_write() {
    data::status_section_t& status = data::get_status_section();
    data::status_entry_t& entry = status.entry(valet_id);
    // Marks the whole section as changed whenever write access is asked for, so plain queries
    // should use passive_list.
    status.mark_changed();
    return &entry.modify().temporary;
}

const passive_list_t* valet_unit_t::passive_list() const {
    data::status_section_t& status = data::get_status_section();
    auto& units = status.form().units;
    const auto it = units.find(valet_id);
    // A companion without a status entry reads as having no timed passives, and the read adds no
    // entry for it.
    if (it == units.end()) return &empty_list();
    return &it->second.form().temporary;
}

// ---- skill list -------------------------------------------------------------------------------------------

const skill_list_t& unit_t::skill_list() const {
    // Counts the calls in progress. The destructor lowers the count on every way out, including
    // the early return and an exception.
    struct nesting_guard_t {
        int32_t& n;
        explicit nesting_guard_t(int32_t& c) : n(c) { ++n; }
        ~nesting_guard_t() { --n; }
    };
    // Read before the guard raises the count; afterwards even the outermost call would look
    // nested.
    const bool nested = skill_list_nesting > 0;
    const nesting_guard_t guard(skill_list_nesting);
    // Nested calls have a slot of their own, so the list built without regard to kind 94 never
    // replaces the full one.
    skill_list_slot_t& slot = skill_list_cache[nested ? 1 : 0];
    // A nested call must not ask for kind 94, since that needs the passive table, which needs the
    // skill list again. The fixed key 0 ends the circle.
    const int32_t key = nested ? 0 : (has_passive_effect(94) ? 1 : 0);
    if (slot.list && slot.key == key) return *slot.list;
    auto list = std::make_unique<skill_list_t>();
    const info::masterinf_t* master = btMaster.find(data_id());
    list->entries = data::open_master_skills(master, peak_level_alt(), ryriki_value());
    if (key != 0) {
        for (data::learned_skill_t& entry : list->entries) {
            const int32_t id = entry.entry->skill_id();
            const info::skillinf_t* skill = find_skillinf(&id);
            // Only the first entry that is the plain attack or has bit 0x80 in byte 84 of its
            // skill record is exchanged.
            if (id != kPlainAttackSkill && (skill == nullptr || (skill->raw[84] & 0x80) == 0)) continue;
            // The entry is copied into the list before its id is changed, so the shared master
            // record stays as it is. The list is on the heap, so the pointer to the copy survives
            // the move into the slot.
            list->own_entry = *entry.entry;
            list->own_entry.write_i32(0, normal_attack().skill_id);
            entry.entry = &list->own_entry;
            break;
        }
    }
    // Skills superseded by others in the list go.
    std::vector<int32_t> removed;
    // All pairs are gathered before anything is erased, so a superseded skill still removes
    // others. If A removes B and B removes C, both B and C go. The pairs of an exchanged normal
    // attack count as well.
    for (const data::learned_skill_t& entry : list->entries)
        for (const info::removerinf_t& pair : id_range(btRemover, entry.entry->skill_id()))
            removed.push_back(pair.read_i32(4));
    std::erase_if(list->entries, [&](const data::learned_skill_t& entry) {
        return std::find(removed.begin(), removed.end(), entry.entry->skill_id()) != removed.end();
    });
    if ((flags() & kTypeRankEnemy) != 0 && data() != nullptr) {
        const uint8_t byte73 = data()->raw[73];
        // Added after the removal, so this skill is not subject to the pairs above. If both bits
        // are set, 0x20 decides and only one skill is added.
        if ((byte73 & 0x20) != 0)
            npc_skill_list_add(0x100801B3, list->entries);
        else if ((byte73 & 0x10) != 0)
            npc_skill_list_add(0x100801B2, list->entries);
    }
    slot.key = key;
    // Replacing the list destroys the one this slot held, together with its copied entry.
    slot.list = std::move(list);
    return *slot.list;
}

void unit_t::npc_skill_list_add(int32_t skill_id, data::learned_skills_t& candidates) const {
    // Lists hold plain pointers to their entries, so made-up entries are owned by the unit and
    // reused by id when a list is rebuilt. Each is allocated on its own, so growth of the tail
    // does not move it.
    const auto it = std::find_if(skill_list_tail.begin(), skill_list_tail.end(),
                                 [&](const auto& entry) { return entry->skill_id() == skill_id; });
    const info::master_entry_t* kept = it != skill_list_tail.end() ? it->get() : nullptr;
    if (kept == nullptr) {
        auto entry = std::make_unique<info::master_entry_t>();
        entry->write_i32(0, skill_id);
        const int16_t levels[2] = {0, 0x7FFF};
        std::memcpy(entry->raw + 4, levels, sizeof levels);
        const float rate = 100.0f;
        std::memcpy(entry->raw + 8, &rate, sizeof rate);
        // Taken before the move below, which leaves the local pointer empty.
        kept = entry.get();
        skill_list_tail.push_back(std::move(entry));
    }
    candidates.push_back({kept, true});
}

}  // namespace quenlow::battle::unit
