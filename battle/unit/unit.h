// The acting units of a battle: the player's unit, the companions ("valet") and the
// enemies, with the interfaces they share.
//
// unit_t adds to the battle object a square area of cells, a facing, its own 64-bit
// random generator, a type word (party byte and hostility byte), the logic records
// of the decision making, the hold links and the per-battle caches. Its operations
// form one table, in a fixed order; the player and the companions also form the
// party's chain (has_unit_chain_t).
//
// Passives, the normal attack, weapon, sight and displayed conditions are answered
// in unit_passives.cpp; stats, hit points, levels and the player's gauges in
// unit_stats.cpp. Main thread only.
#pragma once

#include <array>
#include <cfloat>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "battle/base/turn_marks.h"
#include "battle/unit/object.h"
#include "data/deviltry.h"
#include "data/levels.h"
#include "data/passives.h"
#include "olib/start_globals.h"
#include "olib/xorshift.h"

namespace quenlow::battle::act {
struct order_t;
struct action_t;
using order_list_t = std::vector<std::shared_ptr<order_t>>;
}  // namespace quenlow::battle::act

namespace quenlow::battle::unit {

class npc_unit_t;
class player_unit_t;
class valet_unit_t;

// Type word bits (party byte, hostility byte).
inline constexpr uint32_t kTypePlayer = 0x0001;
inline constexpr uint32_t kTypeValet = 0x0002;
inline constexpr uint32_t kTypePlayerForm = 0x0004;
inline constexpr uint32_t kTypeValetForm = 0x0008;
inline constexpr uint32_t kTypeEnemy = 0x0100;
inline constexpr uint32_t kTypeRankEnemy = 0x0200;
inline constexpr uint32_t kTypeEnemyForm = 0x0400;
inline constexpr uint32_t kTypeThirdSpawn = 0x0C00;

using stat_quad_t = data::stat_quad_t;
using passive_table_t = data::passive_map_t;
using passive_list_t = data::timed_passive_map_t;

// A unit's weapon as the skills see it.
struct weapon_entry_t {
    bool flag0 = false;
    int32_t item_id = 0;
    std::map<const info::passiveinf_t*, int32_t> kind86;
    uint8_t extra = 0;
    bool bare = true;
};

// How far a unit sees.
struct sight_t {
    int32_t range = 0;
    bool blind = false;
};

// A unit's normal attack: its skill, the skill's record and the weapon item id.
struct normal_attack_t {
    int32_t skill_id = 0;
    const info::skillinf_t* skill = nullptr;
    int32_t weapon_item_id = 0;
};

// What a change of the passive list did: whether it changed, and the sorted
// distinct passive ids just before the first change (empty when nothing changed).
struct passive_change_t {
    bool changed = false;
    std::vector<int32_t> ids_before;
};

// A displayed condition of a passive of effect kind 95 and its actor scale.
struct condition_mark_t {
    int32_t id = 0;
    float scale = 1.0f;

    friend bool operator==(const condition_mark_t&, const condition_mark_t&) = default;
};

// A unit's skill list: the entries of its btMaster record that apply, each with a
// flag, and the decision making's stamp.
struct skill_list_t {
    data::learned_skills_t entries;
    int32_t stamp = 0;
    // The entry that stands for the normal attack (step 2 of the build).
    info::master_entry_t own_entry{};
};

// What a condition advance changed: whether an entry ended, and the sorted ids held
// just before the first removal (empty when nothing ended).
struct advance_conditions_result_t {
    virtual ~advance_conditions_result_t() = default;
    bool ended = false;
    std::vector<int32_t> ids_before;
};

class ltrap_t;
// The player's advance also runs down the floor event's timed effects and the lives
// of the floor traps.
struct advance_conditions_result_ex : advance_conditions_result_t {
    bool floor_effects_ended = false;
    int32_t floor_mask_before = 0;  // the timed effects' masks before the first ended
    bool notice = false;
    bool traps_expired = false;
    std::vector<std::shared_ptr<ltrap_t>> expired_traps;  // removed from the floor, in index order
    std::vector<std::shared_ptr<ltrap_t>> ticking_traps;  // counted down, still alive
};

// A place a unit's rectangle is drawn at instead of its area (a unit on the move).
struct position_source_t {
    int32_t kind = 0;
    int32_t x = 0;
    int32_t y = 0;
};

// The unit's own random generator.
class has_seeds_t {
public:
    explicit has_seeds_t(uint64_t state) : seeds(state) {}
    virtual ~has_seeds_t() = default;
    // Advances the generator by ((ms / 55) + c) mod 13 steps, c a process-wide count.
    virtual void reseed();

    Xorshift::xorshift_t<64> seeds;
};
// The step count of the next plain reseed (advances the process-wide count).
uint64_t reseed_steps();

// The unit's square of cells: right = left + size, bottom = top + size. The to-act
// list reads the cells: they are written through set_area and place_at, which tell
// area_written.
class has_area_t {
public:
    has_area_t() = default;
    has_area_t(const has_area_t& other) : size(other.size), area_(other.area_) {}
    has_area_t& operator=(const has_area_t& other) {
        size = other.size;
        set_area(other.area_);
        return *this;
    }
    virtual ~has_area_t() = default;

    int32_t size = 1;
    const stratum::both_edge_t& area() const { return area_; }

    int32_t left() const { return area_.begin.x; }
    int32_t top() const { return area_.begin.z; }
    stratum::float2_t center() const { return stratum::grid_area_center(area_); }
    void set_area(const stratum::both_edge_t& area);
    // Moves the square so that its left/top cell is `cell`.
    void place_at(stratum::cell_t cell);
    // Counts the changes of any unit's cells: what keeps units' cells aside reads
    // them again once it moved on.
    static uint64_t area_changes() { return area_changes_; }

protected:
    virtual void area_written() {}

private:
    stratum::both_edge_t area_{};
    static inline uint64_t area_changes_ = 0;
};

// The unit's facing 0..7, read by the to-act list: written through set_dir.
class has_dir_t {
public:
    has_dir_t() = default;
    has_dir_t(const has_dir_t& other) : dir_(other.dir_) {}
    has_dir_t& operator=(const has_dir_t& other) {
        set_dir(other.dir_);
        return *this;
    }
    virtual ~has_dir_t() = default;

    int32_t dir() const { return dir_; }
    void set_dir(int32_t dir) {
        if (dir_ == dir) return;
        dir_ = dir;
        dir_written();
    }

protected:
    virtual void dir_written() {}

private:
    int32_t dir_ = 0;
};

class unit_t : public object_t, public has_seeds_t, public has_area_t, public has_dir_t {
public:
    explicit unit_t(const object_params_t& params);
    ~unit_t() override;

    // ---- object operations ----
    void save(tagged_writer_t& writer) const override;
    // Begins again the hold this unit had as holder (ids mapped), else releases it.
    void relink_after_load(const id_map_t& ids) override;
    std::vector<event_entry_t> event_entries(int32_t kind) const override;
    void append_event_entry(std::vector<event_entry_t>& list, int32_t kind) const override;
    bool accepts_event(int32_t kind) const override;
    stratum::both_edge_t position_record() const override;
    // Units keep their generator as it is; enemies override this.
    void reseed() override {}

    // ---- the unit's operations, in order ----
    virtual int32_t level() const = 0;
    virtual int32_t current_level() const = 0;
    virtual int32_t peak_level() const = 0;
    virtual int32_t max_level() const = 0;
    virtual info::level_result_t set_level(int32_t level) = 0;
    virtual info::level_result_t add_experience(int32_t amount) = 0;
    virtual void normalize_experience(bool reset) = 0;
    // The element word of `data`.
    virtual int32_t data_word1() const;
    virtual int32_t element() const;
    virtual double hp_capped(double x) const;  // min(x, raw HP) while alive, else 0
    virtual double current_hp() const;         // min(raw HP, max_hp) while alive, else 0
    virtual double raw_hp() const = 0;
    virtual double max_hp() const;
    virtual double nominal_max_hp() const;
    // Both answer whether the value exceeded the maximum (only an enemy's can).
    virtual bool set_hp(double value, bool limit, double max) = 0;
    virtual bool set_hp(double value, bool limit) = 0;
    virtual bool is_hp_low() const;
    virtual void weapon_entry(weapon_entry_t& out, int32_t& second) const;
    virtual weapon_entry_t weapon_entry_of_self() const;
    virtual bool has_weapon() const;
    virtual sight_t sight() const = 0;
    // Counts the timed passives down once (halved under 0x24000009, sped up by kind
    // 56) and steps the turn-skip state; the player's also counts the battle's turns.
    virtual std::unique_ptr<advance_conditions_result_t> advance_conditions();
    virtual stat_quad_t stats() const;
    virtual stat_quad_t stat_bonus(const stat_quad_t& base) const = 0;
    virtual void apply_stat_bonus(stat_quad_t& values, const stat_quad_t& base) const = 0;
    // NPCs: a copy of the AI record's door memory.
    virtual std::vector<int32_t> ai_entry_list() const;
    // True when the record or the form changed.
    virtual bool set_data(const info::unitinf_t* record, bool form);
    virtual bool is_inert() const;
    virtual bool has_inert_condition() const;
    virtual bool is_inert_alt() const;
    virtual bool is_inert_ordinary() const;
    virtual bool is_actor_hidden() const;
    // The turn-skip state of the unit's logic record. Asking settles it: a state the
    // unit no longer holds a slowing passive (kind 28) for is cleared first, so a
    // record shared by several units is settled by the first of them that asks.
    int32_t turn_skip_state();
    // What turn_skip_state would answer for a record holding `stored`; writes nothing
    // (checks and displays ask this, and a walk that settles a copy of the records).
    int32_t turn_skip_state_of(int32_t stored) const;
    virtual const passive_table_t* passive_table() const = 0;
    virtual passive_list_t* passive_list_for_write() = 0;
    virtual void display_condition_ids_raw(std::vector<int32_t>& out) const;
    virtual const passive_list_t* passive_list() const = 0;
    virtual void drop_battle_caches();
    virtual int32_t peak_level_alt() const;
    virtual int32_t ryriki_value() const;

    // ---- type word ----
    // The to-act list reads it: written through set_flags.
    uint32_t flags() const { return flags_; }
    void set_flags(uint32_t flags);
    uint8_t party_flags() const { return static_cast<uint8_t>(flags_ & 0xFF); }
    uint8_t hostile_flags() const { return static_cast<uint8_t>((flags_ >> 8) & 0xFF); }
    // 2 for a rank unit, 1 for another hostile unit, 0 for the party.
    int32_t side_code() const;

    // ---- logic records (made on first use) ----
    // An NPC's AI record, the player's control record, else a plain record.
    std::shared_ptr<logic::log_t> get_log();
    std::shared_ptr<logic::ai_t> get_ai();
    std::shared_ptr<logic::pc_t> get_pc();
    // The same records, in place: for the walks that ask them of every unit.
    logic::log_t& log_record();
    logic::ai_t& ai_record();

    // ---- passives (unit_passives.cpp) ----
    // The passive list holds an entry of that passive (or condition) id.
    bool has_passive(int32_t passive_id) const;
    // The table or the list holds an entry of that effect kind.
    bool has_passive_effect(int32_t kind) const;
    // Every held record of the kind, in btPassive order, with how often it is held.
    std::map<const info::passiveinf_t*, int32_t> passive_effects_of(int32_t kind) const;
    // Calls the predicate once per holding of each record of the kind; true as soon
    // as it answers true.
    bool for_each_passive_effect(int32_t kind, const data::passive_predicate_t& predicate) const;
    // The sorted distinct passive ids of the passive list.
    std::vector<int32_t> passive_id_list() const;
    passive_change_t grant_passive(int32_t id, double strength);
    passive_change_t remove_passive(int32_t id);
    passive_change_t clear_passives();
    passive_change_t remove_removable_passives();
    passive_change_t count_down_passive_0x24000015();
    // The action-speed and the second speed state: -1, 0 or 1.
    int32_t kind27_tri_state() const;
    int32_t kind28_tri_state() const;
    // The control record's kind-27 flag, cleared first when no kind-27 passive is held.
    bool kind27_flag();
    std::vector<int32_t> display_condition_ids() const;
    std::vector<condition_mark_t> passive_condition_marks() const;
    float actor_scale_factor() const;
    const normal_attack_t& normal_attack() const;
    const skill_list_t& skill_list() const;
    // Makes the unit's extra skill entry and appends it to the candidates.
    void npc_skill_list_add(int32_t skill_id, data::learned_skills_t& candidates) const;

    // ---- stats (unit_stats.cpp) ----
    // The cached base stats at the unit's level and type word.
    const stat_quad_t& base_stats_now() const;
    // The bonus of the unit's kind-1 passives over the base.
    stat_quad_t passive_stat_bonus(const stat_quad_t& base) const;
    bool is_hp_low_base() const;

    // ---- holds (hold.h) ----
    std::shared_ptr<unit_t> held_by() const;
    std::shared_ptr<unit_t> carried_unit() const;
    bool in_hold() const;

    // The rectangle where the unit is drawn: at its newest live position source, else
    // its area. Drops the expired sources it meets.
    stratum::both_edge_t effective_rect();

    // The countdown and turn-skip step of every unit's advance, into a result.
    void advance_own_conditions(advance_conditions_result_t& result);

    // Marks the unit for the to-act list's next read (battle/base/turn_marks.h). What
    // the list reads of the unit is written through setters that mark it; the turn
    // marks it too when it changes the unit's place in its own acted set.
    void mark_turn_standing() { turn_marks().mark_unit(id, turn_seen_); }

    // An NPC's AI record (null until made, see get_ai), shared with the units made
    // from the same template. The to-act list reads it: it is replaced through
    // set_ai, which marks the unit.
    const std::shared_ptr<logic::ai_t>& ai() const { return ai_; }
    void set_ai(std::shared_ptr<logic::ai_t> record);

    std::shared_ptr<logic::log_t> log;
    std::shared_ptr<logic::pc_t> pc;
    std::shared_ptr<hug_t> hug;    // the hold in which this unit is the holder
    std::weak_ptr<hug_t> held_in;  // the hold in which this unit is held
    std::vector<std::weak_ptr<position_source_t>> position_links;  // newest last
    std::vector<std::weak_ptr<logic::warping_t>> warps;            // made for this unit, newest last
    int32_t general;

    // Per-battle caches, freed by drop_battle_caches (mutable: filled by queries).
    struct skill_list_slot_t {
        int32_t key = 0;
        std::unique_ptr<skill_list_t> list;
    };
    mutable skill_list_slot_t skill_list_cache[2];  // outer, inner (a nested call)
    mutable int32_t skill_list_nesting = 0;
    mutable int32_t normal_attack_key = 0;
    mutable std::unique_ptr<normal_attack_t> normal_attack_cache;
    mutable uint32_t base_stats_flags = 0;
    mutable int32_t base_stats_level = 0;
    mutable bool base_stats_valid = false;
    mutable stat_quad_t base_stats{};
    // An NPC's extra skill-list entries, one per skill id; kept until the caches go,
    // since cached lists point at them.
    mutable std::vector<std::unique_ptr<info::master_entry_t>> skill_list_tail;

protected:
    void area_written() override { mark_turn_standing(); }
    void dir_written() override { mark_turn_standing(); }
    void data_written() override { mark_turn_standing(); }

private:
    std::shared_ptr<logic::ai_t> ai_;
    uint32_t flags_;
    turn_marks_t::seen_t turn_seen_;
};

// A unit counts as alive while its raw HP is at least 1.
inline bool unit_is_alive(const unit_t& unit) {
    return unit.raw_hp() >= 1.0;
}

// The party's chain: the player first, then the companions in container order.
class has_unit_chain_t {
public:
    virtual ~has_unit_chain_t() = default;
    // The member ahead of this one.
    virtual std::shared_ptr<unit_t> chain_entry(bool player_alive_only, bool member_alive_only) const = 0;
    // The member behind this one.
    virtual std::shared_ptr<unit_t> chain_query(bool alive_only) const = 0;
    // The run of party members standing next to each other around this one, and
    // this one's index in it ({empty, -1} when it is not in the living party).
    virtual std::pair<std::vector<std::shared_ptr<unit_t>>, int32_t> connected_chain() const = 0;
};

// A complete-resistance record shared by NPCs of one group.
struct complete_resist_passives_t;

class npc_unit_t : public unit_t {
public:
    explicit npc_unit_t(const object_params_t& params);

    bool is_shown() const override;
    std::vector<int32_t> ai_entry_list() const override;
    bool is_actor_hidden() const override;
    // The shared complete-resistance record of the NPC's group (unit ids 110..199 and
    // 310..399), null for other units.
    complete_resist_passives_t* complete_resist();

    std::shared_ptr<complete_resist_passives_t> complete_resist_record;
    int32_t complete_resist_group = -1;
    complete_resist_passives_t* complete_resist_raw = nullptr;
    // ---- hiding (hidden.cpp) ----
    // 0 nothing to do, 1 stay hidden, 2 reappear; 0 for a unit that is not hidden.
    // A forced look reappears as soon as the player is not near.
    int32_t decide_hidden(bool force);
    // Watches the unit and hides or shows its actor as decide_hidden says (nothing
    // for a unit that is not hidden). subject: the unit the orders are made for.
    void update_hidden(act::order_list_t& orders, bool force, unit_t* subject);
    void update_hidden_in_action(act::action_t& action);
    void emit_hide_orders(act::order_list_t& orders, unit_t* subject);
    void emit_hide_suborders(act::action_t& action);
    void emit_show_orders(act::order_list_t& orders, bool animate, unit_t* subject);
    void emit_show_suborders(act::action_t& action, bool animate);

    int32_t watch_state = 1;  // -1: hidden and not yet watched
    uint8_t hidden = 0;
    std::shared_ptr<int32_t> hide_token;

protected:
    // Hidden when the unit holds a passive of effect kind 91.
    void init_hidden();
};

// The enemy's own state, made on first use.
struct enemy_status_t {
    level_record_t level_record{1, 1, 0};
    int32_t spawn_level = 1;
    double hp = DBL_MAX;  // DBL_MAX: full
    passive_list_t passives;
    std::deque<data::item_t> carried;
    int32_t take_amount = 0;
    bool take_amount_set = false;
    int32_t race_override = 0;
    bool built = false;
    std::vector<uint8_t> saved_document;
    bool document_current = false;
};

class enemy_unit_t : public npc_unit_t {
public:
    explicit enemy_unit_t(const object_params_t& params);

    void save(tagged_writer_t& writer) const override;
    int32_t level() const override;
    int32_t current_level() const override { return level(); }
    int32_t peak_level() const override;
    int32_t max_level() const override { return 0x7FFF; }
    info::level_result_t set_level(int32_t level) override;
    info::level_result_t add_experience(int32_t) override { return {}; }
    void normalize_experience(bool) override {}
    double raw_hp() const override;
    double max_hp() const override;
    double nominal_max_hp() const override;
    bool set_hp(double value, bool limit, double max) override;
    bool set_hp(double value, bool limit) override;
    bool is_hp_low() const override;
    sight_t sight() const override;
    stat_quad_t stat_bonus(const stat_quad_t&) const override { return {}; }
    void apply_stat_bonus(stat_quad_t&, const stat_quad_t&) const override {}
    bool set_data(const info::unitinf_t* record, bool form) override;
    bool is_inert() const override;
    bool has_inert_condition() const override;
    bool is_inert_ordinary() const override;
    const passive_table_t* passive_table() const override;
    passive_list_t* passive_list_for_write() override;
    const passive_list_t* passive_list() const override;
    void drop_battle_caches() override;
    // Reseeds only a unit of the second spawn option, with its AI engines.
    void reseed() override;

    enemy_status_t& status() const;
    // The take action's amount (records of action type 62).
    int32_t take_amount_value(const info::skillinf_t& record) const;
    int32_t take_amount_add(int32_t a);
    int32_t take_amount_spend(const info::skillinf_t& record, int32_t a);

    mutable std::unique_ptr<enemy_status_t> status_holder;
    mutable std::shared_ptr<const passive_table_t> passives_table;
    mutable int32_t sight_range_cache = -1;
};

class valet_unit_t : public npc_unit_t, public has_unit_chain_t {
public:
    explicit valet_unit_t(const object_params_t& params);
    ~valet_unit_t() override;

    void save(tagged_writer_t& writer) const override;
    void detach_actor() override;
    // Level, peak and experience are the companion's persistent record (a default
    // record when it has none).
    int32_t level() const override;
    int32_t current_level() const override { return level(); }
    int32_t peak_level() const override;
    int32_t max_level() const override;
    info::level_result_t set_level(int32_t level) override;
    info::level_result_t add_experience(int32_t amount) override;
    void normalize_experience(bool reset) override;
    // The "ryriki" value of its unit id.
    int32_t ryriki_value() const override;
    double raw_hp() const override;
    bool set_hp(double value, bool limit, double max) override;
    bool set_hp(double value, bool limit) override;
    sight_t sight() const override;
    stat_quad_t stat_bonus(const stat_quad_t&) const override { return {}; }
    void apply_stat_bonus(stat_quad_t&, const stat_quad_t&) const override {}
    bool set_data(const info::unitinf_t* record, bool form) override;
    const passive_table_t* passive_table() const override;
    passive_list_t* passive_list_for_write() override;
    const passive_list_t* passive_list() const override;
    void drop_battle_caches() override;

    std::shared_ptr<unit_t> chain_entry(bool player_alive_only, bool member_alive_only) const override;
    std::shared_ptr<unit_t> chain_query(bool alive_only) const override;
    std::pair<std::vector<std::shared_ptr<unit_t>>, int32_t> connected_chain() const override;

    // Stores the companion's HP in its status entry (the never-below-1 option and the
    // alive/dead crossing counted in party_revision_counter).
    void store_hp(double value);
    // What leaving the party undoes (also run when the companion object goes).
    void leave_cleanup();

    int32_t valet_id;
    int32_t spare;
    int32_t cockpit;  // -2: no panel
    bool cockpit_flag;
    uint8_t dp_bound;
    uint8_t first_detach = 0;  // set at construction, cleared by the first detach
    uint8_t dead = 0;
    mutable std::shared_ptr<const passive_table_t> passives_table;
    mutable int32_t sight_range_cache = -1;

private:
    const level_record_t& level_state() const;
};

class player_unit_t : public unit_t, public has_unit_chain_t {
public:
    explicit player_unit_t(const object_params_t& params);

    void detach_actor() override;
    int32_t level() const override;
    int32_t current_level() const override { return level(); }
    int32_t peak_level() const override;
    int32_t max_level() const override;
    info::level_result_t set_level(int32_t) override { return {}; }
    info::level_result_t add_experience(int32_t amount) override;
    void normalize_experience(bool reset) override;
    // The element of the equipped weapon's record, else the unit's own.
    int32_t element() const override;
    double raw_hp() const override;
    bool set_hp(double value, bool limit, double max) override;
    bool set_hp(double value, bool limit) override;
    void weapon_entry(weapon_entry_t& out, int32_t& second) const override;
    bool has_weapon() const override;
    sight_t sight() const override;
    stat_quad_t stat_bonus(const stat_quad_t& base) const override;
    void apply_stat_bonus(stat_quad_t& values, const stat_quad_t& base) const override;
    bool set_data(const info::unitinf_t* record, bool form) override;
    void display_condition_ids_raw(std::vector<int32_t>& out) const override;
    const passive_table_t* passive_table() const override;
    passive_list_t* passive_list_for_write() override;
    const passive_list_t* passive_list() const override;
    void drop_battle_caches() override;
    std::vector<int32_t> ai_entry_list() const override { return {}; }

    std::shared_ptr<unit_t> chain_entry(bool player_alive_only, bool member_alive_only) const override;
    std::shared_ptr<unit_t> chain_query(bool alive_only) const override;
    std::pair<std::vector<std::shared_ptr<unit_t>>, int32_t> connected_chain() const override;

    std::unique_ptr<advance_conditions_result_t> advance_conditions() override;

    // The level change of the "pc" record that bypasses set_level.
    info::level_result_t player_set_level(int32_t level);
    // The weapon item id of the status section's cache (computed first when 0).
    int32_t weapon_item_id() const;
    // The OR of the first parameters of the player's kind-16 records (cached in the
    // status section).
    int32_t kind16_flags() const;

    std::set<int32_t> identified_units;
    bool dp_change_active = false;
    std::vector<const info::deviltryinf_t*> dp_unusable;
    struct stat_bonus_cache_t {
        uint32_t generation = 0;
        stat_quad_t stats{};
        stat_quad_t bonus{};
    };
    mutable std::unique_ptr<stat_bonus_cache_t> stat_bonus_cache;
    // The party's passives as last asked for (kept alive while in use).
    mutable std::shared_ptr<const passive_table_t> party_table;
};

// ---- the player's gauges (the status section) ----
int32_t get_player_mp_raw();
int32_t get_player_tp();
float get_player_dp();
void set_player_hp(const system_t* system, double value);
void set_player_mp(int32_t value);
void set_player_tp(int32_t value);
void set_player_dp(float value);
int32_t get_player_mp();
int32_t get_player_max_mp();
int32_t get_player_tp_clamped();
float get_player_max_dp();
// The DP gain curve (the deviltry lists of level 99), built once per loaded table.
const deviltry_lists_t& dp_curve();

// Whole units of a fraction accumulator (btConfig 98 a unit).
int32_t take_whole_units(int32_t& value);

// The battle's option word (0 without a battle system or difficulty record).
uint32_t battle_option_word(const system_t* system);

// Incremented whenever a companion is made or destroyed and whenever a companion's
// stored HP crosses between alive and dead (the battle system refreshes its party
// data when it sees a new value).
inline uint32_t party_revision_counter = 0;

}  // namespace quenlow::battle::unit
