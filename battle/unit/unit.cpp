/*
 * Carries the state and per-turn work of battle units: a base unit, an NPC layer with enemies and
 * companions on top of it, and the player. Constructors fill area, flags and status from the
 * creation record or a saved document, and relink_after_load rebuilds holds once units have fresh
 * ids. Turns pass through advance_conditions, whose player version also counts down floor traps
 * and floor effects. AI, player and log records are made on first use, and get_log finds which of
 * them holds the log. Flags, AI record and area change through setters that ignore a write of the
 * same value.
 */
#include "battle/unit/unit.h"

#include <algorithm>
#include <typeinfo>

#include "battle/base/actor.h"
#include "battle/base/logic_records.h"
#include "battle/base/system.h"
#include "battle/unit/enemy_document.h"
#include "battle/unit/hold.h"
#include "battle/unit/lower_index.h"
#include "data/btConfig.h"
#include "data/companions.h"
#include "data/game_data.h"
#include "data/items.h"
#include "data/levels.h"
#include "data/record_tables.h"
#include "data/run_state.h"
#include "olib/tagged_writer.h"
#include "olib/time_utils.h"

namespace quenlow::battle::unit {

namespace {

constexpr int32_t kConditionNoEvents = 0x24000005;
constexpr int32_t kConditionInert = 0x24000019;
constexpr int32_t kConditionValetForm = 0x24000012;
constexpr int32_t kHalvingCondition = 0x24000009;
// The game value counting the player's condition advances.
constexpr int32_t kTurnCountValue = 32;

void put_unit_key_int(tagged_writer_t& writer, const char* key, int32_t value) {
    writer.put_string(key);
    writer.put_int32(value);
}

// The unit's side in cells from its record (at least one cell).
int32_t size_of(const info::unitinf_t* record) {
    const int32_t size = record != nullptr ? record->read_i32(16) : 1;
    // place_at adds the size to the left/top cell, so a stored 0 or a negative size would make an
    // empty or reversed rectangle.
    return size >= 1 ? size : 1;
}

}  // namespace

// ---- has_seeds_t, has_area_t ------------------------------------------------------------------------

// The game's clock, not the machine's: a recorded replay sets it, and so draws the
// same steps every run.
uint64_t reseed_steps() {
    static uint32_t counter = 0;
    const uint32_t c = counter++;
    // Going through 64 bits keeps the conversion defined once the clock passes 32 bits of
    // milliseconds; the low 32 bits remain.
    const auto ms = static_cast<uint32_t>(static_cast<uint64_t>(GetTimeSeconds() * 1000.0));
    // At 1100 ms with the counter at 3 this is (20 + 3) % 13 = 10. The counter makes consecutive
    // calls within the same 55 ms differ.
    return (ms / 55u + c) % 13u;
}

void has_seeds_t::reseed() {
    // Skips 0 to 12 numbers, so a reseed can also leave the generator where it was.
    seeds.discard(reseed_steps());
}

void has_area_t::set_area(const stratum::both_edge_t& area) {
    // Writing the same rectangle must not raise the change count, because placed_units.cpp
    // rebuilds its whole list when that count moves.
    if (area_ == area) return;
    area_ = area;
    ++area_changes_;
    area_written();
}

void has_area_t::place_at(stratum::cell_t cell) {
    // The end is exclusive: cell {4, 7} with size 2 gives end {6, 9}, covering columns 4 to 5 and
    // rows 7 to 8. The unsigned sum wraps on overflow instead of being undefined.
    set_area({cell,
              {static_cast<int32_t>(static_cast<uint32_t>(cell.x) + static_cast<uint32_t>(size)),
               static_cast<int32_t>(static_cast<uint32_t>(cell.z) + static_cast<uint32_t>(size))}});
}

// ---- unit_t ---------------------------------------------------------------------------------------

unit_t::unit_t(const object_params_t& params)
    : object_t(params),
      has_seeds_t(params.seed),
      log(params.log),
      pc(params.pc),
      hug(params.hug),
      general(params.general),
      ai_(params.ai),
      flags_(params.flags) {
    // The size has to be set before place_at, which derives the far edges from it.
    size = size_of(params.record);
    place_at(params.cell);
    set_dir(params.dir);
}

void unit_t::set_flags(uint32_t flags) {
    // Only a real change is marked. The constructor writes flags_ directly and so marks nothing
    // here.
    if (flags_ == flags) return;
    flags_ = flags;
    mark_turn_standing();
}

unit_t::~unit_t() = default;

void unit_t::set_ai(std::shared_ptr<logic::ai_t> record) {
    // Compares the pointers, so another record with equal contents still counts as a change.
    if (ai_ == record) return;
    ai_ = std::move(record);
    mark_turn_standing();
}

void unit_t::save(tagged_writer_t& writer) const {
    object_t::save(writer);
    put_unit_key_int(writer, "x", left());
    put_unit_key_int(writer, "z", top());
    put_unit_key_int(writer, "dir", dir());
    writer.put_string("seeds");
    writer.put_uint64_ref(seeds.x);
    writer.put_string("type");
    writer.put_uint32(flags());
    // The writers are hooks that may be unset; the key is then left out along with the record.
    // Testing pc and ai() instead of calling get_pc and get_ai keeps a save from creating records.
    // A log held in neither of them is not written.
    const logic::logic_record_writers_t& records = logic::logic_record_writers();
    if (pc && records.pc) {
        writer.put_string("pc");
        records.pc(*pc, writer);
    }
    if (ai() && records.ai) {
        writer.put_string("ai");
        records.ai(*ai(), writer);
    }
    writer.put_string("general");
    {
        tagged_writer_t array = writer.open_child_array();
        array.put_int32(general);
    }
    if (hug) {
        writer.put_string("hug2");
        tagged_writer_t array = writer.open_child_array();
        // The order of these nine numbers is the saved layout. The two ids are the ones valid at
        // the time of saving, so relink_after_load must map them before use.
        for (int32_t v : {hug->held_link.id, hug->holder_link.id, hug->dir, hug->holder_x, hug->holder_y,
                          hug->start_x, hug->start_y, hug->held_x, hug->held_y})
            array.put_int32(v);
    }
}

void unit_t::relink_after_load(const id_map_t& ids) {
    // A unit whose held_in is already live has a renewed hold, which must not be undone here.
    if (!hug || !held_in.expired()) return;
    // Works from a copy, so the saved values stay at hand whatever happens to hug while the hold
    // is renewed or released.
    const hug_t saved = *hug;
    auto mapped = [&](int32_t old_id) {
        const auto it = ids.find(old_id);
        // A partner that was not restored is no one: its old id may be a new one's.
        return it != ids.end() ? it->second : 0;
    };
    // With ids {7: 19}, a saved 7 becomes 19 and a saved 8 becomes 0.
    const int32_t holder_id = mapped(saved.holder_link.id);
    const int32_t held_id = mapped(saved.held_link.id);
    std::shared_ptr<unit_t> held;
    if (system != nullptr) {
        const auto it = system->units.find(held_id);
        if (it != system->units.end()) held = it->second;
    }
    // Only the holder's side renews the hold, and only when its partner is among the system's
    // units. In the other cases the links are released below.
    if (holder_id == id && held) {
        // shared_from_this needs an existing shared owner, so this cannot run from a constructor.
        const auto self = std::static_pointer_cast<unit_t>(shared_from_this());
        const auto renewed = begin_hold(held, self);
        // The saved values go in after begin_hold, over whatever the new hold started with.
        renewed->dir = saved.dir;
        renewed->holder_x = saved.holder_x;
        renewed->holder_y = saved.holder_y;
        renewed->start_x = saved.start_x;
        renewed->start_y = saved.start_y;
        renewed->held_x = saved.held_x;
        renewed->held_y = saved.held_y;
        return;
    }
    release_hold_links(*this);
}

bool unit_t::accepts_event(int32_t kind) const {
    // Kinds 16 and 17 skip the life test, so a dead unit can still accept them. The condition
    // blocks every kind except 22, which a living unit accepts regardless.
    if (kind == 16 || kind == 17) return !has_passive(kConditionNoEvents);
    if (!unit_is_alive(*this)) return false;
    return kind == 22 || !has_passive(kConditionNoEvents);
}

std::vector<event_entry_t> unit_t::event_entries(int32_t kind) const {
    std::vector<event_entry_t> list;
    if (!accepts_event(kind)) return list;
    append_event_entry(list, kind);
    return list;
}

void unit_t::append_event_entry(std::vector<event_entry_t>& list, int32_t kind) const {
    object_t::append_event_entry(list, kind);
}

stratum::both_edge_t unit_t::position_record() const {
    return area();
}

int32_t unit_t::data_word1() const {
    return data() != nullptr ? data()->read_i32(4) : -1;
}

int32_t unit_t::element() const {
    return data_word1();
}

void unit_t::advance_own_conditions(advance_conditions_result_t& result) {
    passive_list_t* list = passive_list_for_write();
    if (list != nullptr && !list->empty()) {
        // Read before the countdown, which may end this very condition; the effect totals are
        // taken beforehand for the same reason.
        const bool halve = has_passive(kHalvingCondition);
        const auto table = passive_table();
        const data::passive_map_t empty;
        const data::effect_totals_t totals =
            data::passive_maps_collect_effects(56, table ? *table : empty, *list);
        const data::timed_change_t change = data::count_down_timed_passives(*list, totals, halve);
        result.ended = change.changed;
        result.ids_before = change.ids_before;
    }
    // A slow unit alternates between its state and 0 from advance to advance.
    const int32_t slow = kind28_tri_state();
    // log_record, called inside get_log, makes a missing record, so the pointer is not null. The
    // unit keeps owning the record after the temporary pointer is gone.
    logic::log_t& record = *get_log();
    // With slow at 1 the extra action runs 0, 1, 0, 1 over successive advances; once slow is 0 it
    // goes back to 0 at the next one.
    record.set_extra_action((slow == 0 || record.extra_action() != 0) ? 0 : slow);
}

std::unique_ptr<advance_conditions_result_t> unit_t::advance_conditions() {
    auto result = std::make_unique<advance_conditions_result_t>();
    advance_own_conditions(*result);
    return result;
}

namespace {

// Counts the floor traps' lives down (those without a count are left alone);
// the traps that ran out leave the floor.
void count_down_traps(lower_index_t& index, advance_conditions_result_ex& result) {
    index.reindex();
    // Ids are gathered first and removed after the loop, since erasing inside it would invalidate
    // the iteration over entries.
    std::vector<int32_t> expired;
    for (const lower_index_t::entry_t& entry : index.entries) {
        const auto trap = std::dynamic_pointer_cast<ltrap_t>(entry.object);
        // 0x7fffffff is INT_MAX, the value that stands for no count. Items fail the cast and are
        // passed over.
        if (!trap || trap->rem >= 0x7fffffff) continue;
        // Keeps a trap that just ran out from being reported again through a second entry.
        if (std::find(expired.begin(), expired.end(), trap->id) != expired.end()) continue;
        // A trap goes when its count reaches 0: rem 2 becomes 1 and ticks on, and the next advance
        // removes it.
        if (--trap->rem <= 0) {
            result.traps_expired = true;
            result.expired_traps.push_back(trap);
            expired.push_back(trap->id);
        } else {
            result.ticking_traps.push_back(trap);
        }
    }
    for (const int32_t id : expired) index.remove_object(id);
    // remove_object leaves the revision alone, so one bump covers all removals.
    if (!expired.empty()) index.bump_revision();
}

// Counts the floor event's timed effects down; those that ran out are removed and
// the combined marker mask recomputed.
void count_down_floor_effects(floor_event_t& event, advance_conditions_result_ex& result) {
    bool removed = false;
    for (auto it = event.timed_effects.begin(); it != event.timed_effects.end();) {
        // An effect goes only below 0, one advance later than a trap with the same count: turns 2
        // becomes 1, then 0, and is removed at the third advance.
        if (--it->turns >= 0) {
            ++it;
            continue;
        }
        if (!result.floor_effects_ended) {
            result.floor_effects_ended = true;
            // The mask is taken once, before the first erase, so it still covers every effect that
            // was running when this advance began.
            result.floor_mask_before = event.timed_mask();
        }
        it = event.timed_effects.erase(it);
        removed = true;
    }
    if (removed) event.recompute_marker();
}

// The run's per-turn marks last until the player's next advance; the section is
// only taken for modification (and so saved again) when there is something to clear.
void clear_per_turn_marks() {
    data::dungeon_section_t& section = data::get_dungeon_section();
    const data::dungeon_record_t& record = section.get();
    if (record.marked_cells.empty() && record.key_map.empty() && !record.per_turn_flag) return;
    data::dungeon_record_t& changed = section.modify();
    changed.marked_cells.clear();
    changed.key_map.clear();  // the companions' remembered formation
    changed.per_turn_flag = false;
}

}  // namespace

std::unique_ptr<advance_conditions_result_t> player_unit_t::advance_conditions() {
    // Read before anything is advanced, so the counter and the trap countdown below go by the same
    // answer even if the state changes in between.
    const bool blocked = system != nullptr && system->floor_event.stw != nullptr;
    auto result = std::make_unique<advance_conditions_result_ex>();
    advance_own_conditions(*result);
    if (system != nullptr) {
        ++system->condition_advance_count;
        if (blocked) ++system->blocked_advance_count;
    }
    data::set_ivalue(kTurnCountValue, data::get_ivalue(kTurnCountValue) + 1);
    clear_per_turn_marks();
    const auto pc = get_pc();
    // While the kind 27 state is not 0 the parity flips between 1 and 0 on each advance; otherwise
    // it is forced to 0, so the next run starts with 1.
    pc->fast_parity = kind27_tri_state() != 0 ? static_cast<uint8_t>(pc->fast_parity == 0) : 0;
    if (system == nullptr) return result;
    // A blocked advance leaves the traps' counts alone, but the floor effects below still count
    // down.
    if (!blocked && system->lower_index != nullptr) count_down_traps(*system->lower_index, *result);
    count_down_floor_effects(system->floor_event, *result);
    return result;
}

std::vector<int32_t> unit_t::ai_entry_list() const {
    return {};
}

bool unit_t::is_inert() const {
    // Looks at data, the record in use, so a changed form can make a unit inert or free it.
    return data() != nullptr && (data()->unit_flags() & kInertFlag) != 0;
}

bool unit_t::has_inert_condition() const {
    return false;
}

bool unit_t::is_inert_alt() const {
    return is_inert();
}

bool unit_t::is_inert_ordinary() const {
    // The qualified call leaves out the conditions that an override adds. The fragile bit comes
    // from race, the unit's own record, and does not change with its form.
    return unit_t::is_inert() && !(race != nullptr && (race->unit_flags() & kFragileFlag) != 0);
}

bool unit_t::is_actor_hidden() const {
    return false;
}

void unit_t::drop_battle_caches() {
    for (skill_list_slot_t& slot : skill_list_cache) slot = {};
    normal_attack_cache.reset();
    normal_attack_key = 0;
    skill_list_tail.clear();
    base_stats_flags = 0;
    base_stats_level = 0;
    base_stats_valid = false;
}

int32_t unit_t::peak_level_alt() const {
    return peak_level();
}

int32_t unit_t::ryriki_value() const {
    return 0;
}

int32_t unit_t::side_code() const {
    // The enemy bit is tested first, so such a unit gives 2 whatever hostile_flags says.
    if ((flags() & kTypeRankEnemy) != 0) return 2;
    return hostile_flags() != 0 ? 1 : 0;
}

std::shared_ptr<logic::log_t> unit_t::get_log() {
    // log_record may create the record, so it has to run before the pointers are compared. The
    // address then tells which shared pointer owns the log, and that owner is returned.
    const logic::log_t& record = log_record();
    if (ai().get() == &record) return ai();
    if (pc.get() == &record) return pc;
    return log;
}

namespace {

// An NPC keeps its log in its AI record. The two kinds of NPC are tried first: the
// cast walks the class tree by name, and the turn asks every unit's record on each
// run of a stage.
bool logs_in_ai_record(const unit_t& unit) {
    // typeid gives the class being built while a constructor runs, so within npc_unit_t's own
    // constructor only the cast below answers true.
    const std::type_info& kind = typeid(unit);
    return kind == typeid(enemy_unit_t) || kind == typeid(valet_unit_t) ||
           dynamic_cast<const npc_unit_t*>(&unit) != nullptr;
}

}  // namespace

logic::log_t& unit_t::log_record() {
    // The class is asked before the flags, so an NPC logs in its AI record whatever its type word
    // says.
    if (logs_in_ai_record(*this)) return ai_record();
    if ((flags() & kTypePlayer) != 0) return pc ? *pc : *get_pc();
    if (!log) log = std::make_shared<logic::log_t>();
    return *log;
}

logic::ai_t& unit_t::ai_record() {
    return ai() ? *ai() : *get_ai();
}

std::shared_ptr<logic::ai_t> unit_t::get_ai() {
    if (!ai_) {
        // Only a unit with the valet bit reads the dung2 record; others pass 0. The flags must
        // therefore be right before the first call, as the record is built once and then kept.
        const bool companion = (flags_ & kTypeValet) != 0;
        const data::dung2_record_t* warps = companion ? &data::get_dung2_record() : nullptr;
        set_ai(std::make_shared<logic::ai_t>(seeds, companion, warps != nullptr ? warps->e : 0,
                                             warps != nullptr ? warps->f : 0));
    }
    return ai_;
}

std::shared_ptr<logic::pc_t> unit_t::get_pc() {
    if (!pc) pc = std::make_shared<logic::pc_t>();
    return pc;
}

std::shared_ptr<unit_t> unit_t::held_by() const {
    const auto hold = held_in.lock();
    return hold ? hold->holder() : nullptr;
}

std::shared_ptr<unit_t> unit_t::carried_unit() const {
    return hug ? hug->held() : nullptr;
}

bool unit_t::in_hold() const {
    // Asks only whether a hold record exists, not whether carried_unit or held_by still finds a
    // partner.
    return hug != nullptr || !held_in.expired();
}

stratum::both_edge_t unit_t::effective_rect() {
    // The newest link is at the back. Dead links are popped on the way, which is why this method
    // is not const, and an older live link or the unit's own area takes over.
    while (!position_links.empty()) {
        const auto source = position_links.back().lock();
        if (!source) {
            position_links.pop_back();
            continue;
        }
        // A source at x 5, y 6 with size 2 gives {5, 6} to {7, 8}: y serves as the row.
        return {{source->x, source->y}, {source->x + size, source->y + size}};
    }
    return area();
}

// ---- npc_unit_t -----------------------------------------------------------------------------------

npc_unit_t::npc_unit_t(const object_params_t& params) : unit_t(params) {}

void npc_unit_t::init_hidden() {
    // The enemy and valet constructors call this as their last step, after status, flags and form
    // are settled.
    hidden = has_passive_effect(91) ? 1 : 0;
    watch_state = hidden != 0 ? -1 : 1;
    // A new hidden unit decides whether it hides once the screen is ready.
    if (hidden != 0 && system != nullptr) system->hidden_enemies_changed = true;
}

bool npc_unit_t::is_shown() const {
    return !is_actor_hidden();
}

std::vector<int32_t> npc_unit_t::ai_entry_list() const {
    if (!ai()) return {};
    return std::vector<int32_t>(ai()->avoid_cells.begin(), ai()->avoid_cells.end());
}

bool npc_unit_t::is_actor_hidden() const {
    // Both marks are needed: the unit must be of the hiding kind and its AI record must currently
    // hide it. Without an AI record it is shown.
    return hidden != 0 && ai() != nullptr && ai()->hidden;
}

// ---- enemy_unit_t ---------------------------------------------------------------------------------

enemy_unit_t::enemy_unit_t(const object_params_t& params) : npc_unit_t(params) {
    enemy_status_t& s = status();
    if (params.enemy.is_new) {
        reseed();
        // Every level below 1, INT_MIN included, becomes 1; a level of 5 stays 5.
        const int32_t level =
            params.enemy.level == INT_MIN || params.enemy.level < 1 ? 1 : params.enemy.level;
        s.level_record = {1, 1, 0};
        level_record_set_level(s.level_record, 0x7FFF, level, false);
        s.spawn_level = level;
        // Full at its maximum: a thing that does not act has its own rule; any other
        // unit takes its own maximum, since the enemy rule would take the full marker.
        s.hp = unit_t::is_inert() ? max_hp() : unit_t::max_hp();
    } else {
        s.saved_document = params.enemy.document;
        s.document_current = true;
        read_enemy_status_document(s, s.saved_document);
        // The steps below may change the status, so the loaded bytes no longer count as current
        // and the next save writes the document again.
        s.document_current = false;
        level_record_clamp_exp(s.level_record, false);
        s.built = true;
        // An override id that finds no record leaves the unit on the record it was created with.
        // This comes before init_hidden, so hiding is decided for the restored form.
        if (s.race_override != 0)
            if (const info::unitinf_t* record = find_unitinf(s.race_override)) set_data(record, false);
    }
    init_hidden();
}

enemy_status_t& enemy_unit_t::status() const {
    // Made on first use even from const methods, so a status exists for every reader.
    if (!status_holder) status_holder = std::make_unique<enemy_status_t>();
    return *status_holder;
}

void enemy_unit_t::save(tagged_writer_t& writer) const {
    unit_t::save(writer);
    enemy_status_t& s = status();
    // The document is rebuilt only when marked out of date. Code that changes the status must
    // clear document_current, or the save repeats the old bytes.
    if (!s.document_current) {
        s.saved_document = write_enemy_status_document(s);
        s.document_current = true;
    }
    const std::vector<uint8_t>& document = s.saved_document;
    writer.put_string("npc");
    writer.put_binary(document.data(), document.size());
}

int32_t enemy_unit_t::level() const {
    return status().level_record.level;
}

int32_t enemy_unit_t::peak_level() const {
    return status().level_record.peak_level;
}

bool enemy_unit_t::is_inert() const {
    return unit_t::is_inert() || has_passive(kConditionInert);
}

bool enemy_unit_t::has_inert_condition() const {
    return has_passive(kConditionInert);
}

bool enemy_unit_t::is_inert_ordinary() const {
    // The condition counts even for a fragile unit, which the base rule leaves out.
    return unit_t::is_inert_ordinary() || has_passive(kConditionInert);
}

void enemy_unit_t::drop_battle_caches() {
    unit_t::drop_battle_caches();
    passives_table.reset();
    sight_range_cache = -1;
}

void enemy_unit_t::reseed() {
    if ((flags() & kTypeRankEnemy) == 0) return;
    // The unit's generator moves before get_ai, so an AI record first made here receives the moved
    // state.
    seeds.discard(reseed_steps());
    const auto record = get_ai();
    // Each engine asks for its own step count. If the unit's generator drew 10 within the same 55
    // ms, the four engines skip 11, 12, 0 and 1.
    for (auto* engine : {&record->engine_a, &record->engine_b, &record->engine_c, &record->engine_d})
        engine->discard(reseed_steps());
    if (record->override_engine) record->override_engine->discard(reseed_steps());
}

// ---- valet_unit_t ---------------------------------------------------------------------------------

valet_unit_t::valet_unit_t(const object_params_t& params)
    : npc_unit_t(params),
      valet_id(race_id()),
      spare(params.valet.spare),
      cockpit(params.valet.cockpit),
      cockpit_flag(params.valet.cockpit_flag),
      dp_bound(params.record != nullptr ? static_cast<uint8_t>((params.record->raw[73] >> 2) & 1) : 0) {
    ++party_revision_counter;
    // Its stored HP: an entry from before keeps its HP (at least 1); a new one is full.
    data::status_section_t& status = data::get_status_section();
    auto& units = status.form().units;
    if (const auto it = units.find(valet_id); it != units.end()) {
        double& hp = it->second.modify().hit_points;
        // Stored HP of -5 or 0.4 becomes 1, while 37 stays 37, so a returning companion does not
        // start out fallen.
        hp = std::max(1.0, std::max(0.0, hp));
    } else {
        status.entry(valet_id).modify().hit_points = data::kFullHitPoints;
        if (data::valet_record_t* record = data::modify_valet_record(valet_id))
            data::valet_clamp_exp(*record, false);
    }
    status.mark_changed();
    // The value 1 means that leave_cleanup has not yet run for this unit; it sets the mark back to
    // 0.
    if (first_detach == 0) {
        first_detach = 1;
        data::set_avalet(valet_id, true);
    }
    // The flag word handed in may disagree with the condition, so the bit is set or cleared here
    // to match it. With the condition the unit also goes back to its own record.
    if (has_passive(kConditionValetForm)) {
        set_flags(flags() | kTypeValetForm);
        unit_t::set_data(race, false);
    } else {
        set_flags(flags() & ~kTypeValetForm);
    }
    init_hidden();
}

void valet_unit_t::save(tagged_writer_t& writer) const {
    unit_t::save(writer);
    writer.put_string("valet");
    tagged_writer_t array = writer.open_child_array();
    // The default -2 is written as 4294967294, so a reader has to cast it back to a signed value.
    array.put_uint32(static_cast<uint32_t>(cockpit));
    array.put_bool(cockpit_flag);
    array.put_int32(spare);
}

valet_unit_t::~valet_unit_t() {
    // Runs again even after detach_actor did. Virtual calls made from here stop at valet_unit_t's
    // versions, as anything derived from it is already gone.
    leave_cleanup();
    ++party_revision_counter;
}

void valet_unit_t::leave_cleanup() {
    if (first_detach != 0) {
        first_detach = 0;
        // Recorded on the first pass only, because the end of this method can refill the HP and a
        // second pass might then answer differently.
        dead = !unit_is_alive(*this) ? 1 : 0;
    }
    remove_passive(kConditionValetForm);
    if (!unit_is_alive(*this) && valet_id != 0) data::set_avalet(valet_id, false);
    // Comes last, so that both life tests above see the HP before it is set back to full.
    if (data::status_unit_hp(valet_id) < 1.0) data::status_set_unit_hp(valet_id, data::kFullHitPoints);
}

void valet_unit_t::detach_actor() {
    // The cleanup asks about life and removes the form condition while the passives are still
    // there; clearing them first would change what it sees.
    leave_cleanup();
    clear_passives();
    object_t::detach_actor();
}

int32_t valet_unit_t::max_level() const {
    return data::valet_max_level();
}

void valet_unit_t::normalize_experience(bool reset) {
    if (data::valet_record_t* record = data::modify_valet_record(valet_id))
        data::valet_clamp_exp(*record, reset);
}

int32_t valet_unit_t::ryriki_value() const {
    return data::get_ryriki(valet_id);
}

void valet_unit_t::drop_battle_caches() {
    unit_t::drop_battle_caches();
    passives_table.reset();
    sight_range_cache = -1;
}

// ---- player_unit_t --------------------------------------------------------------------------------

player_unit_t::player_unit_t(const object_params_t& params) : unit_t(params) {}

void player_unit_t::detach_actor() {
    // The pending node goes to the actor before the base class detaches. When no actor is found it
    // stays in the pc record.
    if (pc && pc->pending_node && system != nullptr)
        if (const auto actor = system->find_actor(id)) actor->adopt_pending_node(std::move(pc->pending_node));
    object_t::detach_actor();
}

int32_t player_unit_t::level() const {
    return data::get_pc_section().level;
}

int32_t player_unit_t::peak_level() const {
    return data::get_pc_section().peak_level;
}

int32_t player_unit_t::element() const {
    data::item_list_t& items = data::items_list();
    const data::item_t* weapon = items.at(items.find_equipped_weapon(data_id()));
    // Without a weapon, or with one that has no info record, the element falls back to the unit's
    // own record.
    return weapon != nullptr && weapon->info != nullptr ? weapon->info->read_i32(4) : data_word1();
}

int32_t player_unit_t::max_level() const {
    return max_level_for(0);
}

void player_unit_t::drop_battle_caches() {
    unit_t::drop_battle_caches();
    stat_bonus_cache.reset();
    party_table.reset();
    // The party's passives are cached outside this unit, so resetting the members alone would
    // leave old totals in use.
    data::invalidate_party_passives();
}

}  // namespace quenlow::battle::unit
