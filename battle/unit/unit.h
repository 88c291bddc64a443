// The acting units of a battle: the player's unit, the companions ("valet") and the
// enemies, with the interfaces they share.
//
// unit_t adds to the battle object a square area of cells, a facing, its own 64-bit
// random generator, a type word (party byte and hostility byte), the logic records
// of the decision making, the hold links and the per-battle caches. Its operations
// form one table, in a fixed order; the player and the companions also form the
// party's chain (has_unit_chain_t).
//
// Stats, levels, hit points, passives, weapon and sight are answered by the rules
// that own them; where those rules are not in place yet, the operations give the
// plain values noted beside them. Main thread only.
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

#include "battle/unit/object.h"
#include "data/levels.h"
#include "data/passives.h"
#include "olib/start_globals.h"
#include "olib/xorshift.h"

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

// What a condition advance changed.
struct advance_conditions_result_t {
    virtual ~advance_conditions_result_t() = default;
    bool ended = false;
    std::vector<int32_t> ids_before;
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

// The unit's square of cells: right = left + size, bottom = top + size.
struct has_area_t {
    int32_t size = 1;
    stratum::both_edge_t area{};

    int32_t& left() { return area.begin.x; }
    int32_t& top() { return area.begin.z; }
    int32_t left() const { return area.begin.x; }
    int32_t top() const { return area.begin.z; }
    stratum::float2_t center() const { return stratum::grid_area_center(area); }
    // Moves the square so that its left/top cell is `cell`.
    void place_at(stratum::cell_t cell);
};

struct has_dir_t {
    int32_t dir = 0;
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
    virtual double hp_capped(double x) const;  // min(x, max_hp)
    virtual double current_hp() const;         // hp_capped(raw_hp)
    virtual double raw_hp() const = 0;
    virtual double max_hp() const;  // the first base stat
    virtual double nominal_max_hp() const;
    virtual void set_hp(double value, double limit, double max) = 0;
    virtual void set_hp(double value, double limit) = 0;
    virtual bool is_hp_low() const;
    virtual void weapon_entry(weapon_entry_t& out, int32_t& second) const;
    virtual weapon_entry_t weapon_entry_of_self() const;
    virtual bool has_weapon() const;
    virtual sight_t sight() const = 0;
    virtual std::unique_ptr<advance_conditions_result_t> advance_conditions();
    virtual stat_quad_t stats() const;
    virtual stat_quad_t stat_bonus(const stat_quad_t& base) const = 0;
    virtual void apply_stat_bonus(stat_quad_t& values, const stat_quad_t& base) const = 0;
    // NPCs: a copy of the AI record's door memory.
    virtual std::vector<int32_t> ai_entry_list() const;
    virtual void set_data(const info::unitinf_t* record, bool form);
    virtual bool is_inert() const;
    virtual bool has_inert_condition() const;
    virtual bool is_inert_alt() const;
    virtual bool is_inert_ordinary() const;
    virtual bool is_actor_hidden() const;
    virtual int32_t turn_skip_state() const;
    virtual const passive_table_t* passive_table() const = 0;
    virtual passive_list_t* passive_list_for_write() = 0;
    virtual void display_condition_ids_raw(std::vector<int32_t>& out) const;
    virtual const passive_list_t* passive_list() const = 0;
    virtual void drop_battle_caches();
    virtual int32_t peak_level_alt() const;
    virtual int32_t ryriki_value() const;

    // ---- type word ----
    uint8_t party_flags() const { return static_cast<uint8_t>(flags & 0xFF); }
    uint8_t hostile_flags() const { return static_cast<uint8_t>((flags >> 8) & 0xFF); }
    // 2 for a rank unit, 1 for another hostile unit, 0 for the party.
    int32_t side_code() const;

    // ---- logic records (made on first use) ----
    // An NPC's AI record, the player's control record, else a plain record.
    std::shared_ptr<logic::log_t> get_log();
    std::shared_ptr<logic::ai_t> get_ai();
    std::shared_ptr<logic::pc_t> get_pc();

    // ---- passives ----
    // The passive list holds an entry of that passive (or condition) id.
    bool has_passive(int32_t passive_id) const;
    // The table or the list holds an entry of that effect kind.
    bool has_passive_effect(int32_t kind) const;

    // ---- holds (hold.h) ----
    std::shared_ptr<hug_t> hug_held_in() const;
    std::shared_ptr<unit_t> held_by() const;
    std::shared_ptr<unit_t> carried_unit() const;
    bool in_hold() const;

    // The rectangle where the unit is drawn: at its newest live position source, else
    // its area. Drops the expired sources it meets.
    stratum::both_edge_t effective_rect();

    uint32_t flags;
    std::shared_ptr<logic::log_t> log;
    std::shared_ptr<logic::ai_t> ai;
    std::shared_ptr<logic::pc_t> pc;
    std::shared_ptr<hug_t> hug;    // the hold in which this unit is the holder
    std::weak_ptr<hug_t> held_in;  // the hold in which this unit is held
    std::vector<std::weak_ptr<position_source_t>> position_links;  // newest last
    int32_t general;

    // Per-battle caches, freed by drop_battle_caches.
    struct skill_list_slot_t {
        int32_t key = 0;
        std::unique_ptr<std::vector<const info::master_entry_t*>> list;
    };
    skill_list_slot_t skill_list_cache[2];
    int32_t skill_list_nesting = 0;
    int32_t normal_attack_key = 0;
    struct normal_attack_t {
        int32_t skill_id = 0;
        const info::skillinf_t* skill = nullptr;
        int32_t weapon_item_id = 0;
    };
    std::unique_ptr<normal_attack_t> normal_attack_cache;
    uint32_t base_stats_flags = 0;
    int32_t base_stats_level = 0;
    stat_quad_t base_stats{};
    struct skill_list_tail_t {
        int32_t skill_id = 0;
        int16_t first_level = 0;
        int16_t end_level = 0;
        float rate = 0.0f;
    };
    std::unique_ptr<skill_list_tail_t> skill_list_tail;
};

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

    std::shared_ptr<complete_resist_passives_t> complete_resist_record;
    int32_t complete_resist_group = -1;
    complete_resist_passives_t* complete_resist_raw = nullptr;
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
    void set_hp(double value, double limit, double max) override;
    void set_hp(double value, double limit) override;
    sight_t sight() const override;
    stat_quad_t stat_bonus(const stat_quad_t&) const override { return {}; }
    void apply_stat_bonus(stat_quad_t&, const stat_quad_t&) const override {}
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

    mutable std::unique_ptr<enemy_status_t> status_holder;
    std::shared_ptr<passive_table_t> passives_table;
    int32_t sight_range_cache = -1;
};

class valet_unit_t : public npc_unit_t, public has_unit_chain_t {
public:
    explicit valet_unit_t(const object_params_t& params);

    void save(tagged_writer_t& writer) const override;
    void detach_actor() override;
    int32_t level() const override { return level_record.level; }
    int32_t current_level() const override { return level(); }
    int32_t peak_level() const override { return level_record.peak_level; }
    int32_t max_level() const override;
    info::level_result_t set_level(int32_t level) override;
    info::level_result_t add_experience(int32_t) override { return {}; }
    void normalize_experience(bool reset) override;
    double raw_hp() const override { return stored_hp; }
    void set_hp(double value, double limit, double max) override;
    void set_hp(double value, double limit) override;
    sight_t sight() const override;
    stat_quad_t stat_bonus(const stat_quad_t&) const override { return {}; }
    void apply_stat_bonus(stat_quad_t&, const stat_quad_t&) const override {}
    const passive_table_t* passive_table() const override;
    passive_list_t* passive_list_for_write() override;
    const passive_list_t* passive_list() const override;
    void drop_battle_caches() override;

    std::shared_ptr<unit_t> chain_entry(bool player_alive_only, bool member_alive_only) const override;
    std::shared_ptr<unit_t> chain_query(bool alive_only) const override;
    std::pair<std::vector<std::shared_ptr<unit_t>>, int32_t> connected_chain() const override;

    int32_t valet_id;
    int32_t spare;
    int32_t cockpit;  // -2: no panel
    bool cockpit_flag;
    uint8_t dp_bound;
    uint8_t first_detach = 1;
    uint8_t dead = 0;
    std::shared_ptr<passive_table_t> passives_table;
    int32_t sight_range_cache = -1;
    // Kept here until the companion's persistent record serves them.
    level_record_t level_record{1, 1, 0};
    double stored_hp = DBL_MAX;
    passive_list_t passives;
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
    info::level_result_t add_experience(int32_t) override { return {}; }
    void normalize_experience(bool) override {}
    double raw_hp() const override { return status_hp; }
    void set_hp(double value, double limit, double max) override;
    void set_hp(double value, double limit) override;
    sight_t sight() const override;
    stat_quad_t stat_bonus(const stat_quad_t&) const override { return {}; }
    void apply_stat_bonus(stat_quad_t&, const stat_quad_t&) const override {}
    const passive_table_t* passive_table() const override;
    passive_list_t* passive_list_for_write() override;
    const passive_list_t* passive_list() const override;
    void drop_battle_caches() override;
    std::vector<int32_t> ai_entry_list() const override { return {}; }

    std::shared_ptr<unit_t> chain_entry(bool player_alive_only, bool member_alive_only) const override;
    std::shared_ptr<unit_t> chain_query(bool alive_only) const override;
    std::pair<std::vector<std::shared_ptr<unit_t>>, int32_t> connected_chain() const override;

    std::set<int32_t> identified_units;
    bool dp_change_active = false;
    std::vector<const info::deviltryinf_t*> dp_unusable;
    struct stat_bonus_cache_t {
        uint32_t generation = 0;
        stat_quad_t stats{};
        stat_quad_t bonus{};
    };
    std::unique_ptr<stat_bonus_cache_t> stat_bonus_cache;
    // The party's passives as last asked for (kept alive while in use).
    mutable std::shared_ptr<const passive_table_t> party_table;
    // Kept here until the status section serves them.
    double status_hp = DBL_MAX;
    passive_list_t passives;
};

// Incremented whenever a companion is made (the battle system refreshes its party
// data when it sees a new value).
inline uint32_t party_revision_counter = 0;

}  // namespace quenlow::battle::unit
