// The battle system: one battle, the scene core of the process "Battle".
//
// It owns everything a battle consists of: the floor (through its holder) and the
// floor object index, the units, the seed and the six generators, the battle-wide
// rule state, the presentation facade of the dungeon screen and the counters and
// flags the script functions read and write. Exactly one exists at a time; the rest
// of the game reaches it through battle_system() (null without a battle) and tests
// for null. It implements the battle view of battle/base, through which the lower
// battle folders see it.
//
// Made only by make_battle_system (the pre-shared scheme: the core hands out its
// shared self while it is being built). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle/base/system.h"
#include "battle/stratum/floor.h"
#include "battle/system/battle_seed.h"
#include "battle/system/battle_services.h"
#include "battle/system/placement_services.h"
#include "battle/unit/lower_index.h"
#include "engine/core.h"
#include "engine/has_3d.h"
#include "engine/process_body.h"
#include "engine/script/has_adv.h"
#include "olib/counted_string.h"
#include "olib/xorshift.h"

namespace quenlow::info {
struct floorinf_t;
}

namespace quenlow::battle {

namespace unit {
class lower_t;
}

// The battle-wide rule state: condition masks that apply to everyone, and the
// global effects (their records live in the base view's floor event).
struct general_t {
    // Word 0 is the union of words 1 to 4 and of every global condition's mask.
    std::array<uint32_t, 5> masks{};
    std::vector<std::pair<int32_t, uint32_t>> global_conditions;  // saved as "gacnd"
    bool flag = false;
    // The general state's signed value (saved as its element 7) is the sacrifice
    // state, kept in the floor event (floor_event_t::sacrifice_state) where the
    // sacrifice action and the turn starts use it.
    int32_t sight_range = 0;  // the player's sight range when 3 or more

    void update_union();
};

// How the current floor was built, so that a backup can build it again.
struct stratum_request_t {
    int32_t kind = 0;  // 1 a raw floor, 2 a field loaded at a cell
    int32_t field_mode = 0;
    int32_t map_argument = 0;  // kind 1
    int16_t x = 0, z = 0;      // kind 2
    counted_string_t field_name;
};

// The floor's generation record.
struct floor_info_t {
    uint32_t kind_word = 0;  // game variable 6
    int32_t floor_id = 0;    // game variable 7
    int32_t floor_word = 0;  // game variable 18
    int32_t dungeon_mode = 0;
    const info::floorinf_t* record = nullptr;
    int32_t room_size_x = 0;
    int32_t room_size_z = 0;
};

// The battle's turn counters are the turn step's own (system_t): the saved "turn"
// block's player counter is `step_count`, its enemy counter `turn_number`, its
// condition and blocked counters `condition_advance_count` and
// `blocked_advance_count`, its two stage flags the NPC groups' turn-start marks.
// Only the screen's record of the last turn it showed lives here.
struct turn_counters_t {
    std::array<uint32_t, 2> seen_turns{};
};

// The battle state proper.
struct battle_state_t {
    std::vector<std::pair<int32_t, std::shared_ptr<unit::lower_t>>> lowers;  // saved as "lowers"
    int32_t next_lower_id = 0;
    Xorshift::xorshift_t<64> rng_item{1}, rng_acquire{1}, rng_bomb{1};
    turn_counters_t turn;
    int32_t reference_cell = -1;
    int32_t win_event = 0;
    int32_t status_accumulator = 0;
    bool reserve_zako = false;
    int32_t reserve_mutant = 0;
    bool effect_flag = false;
    bool script_flag = false;
    int32_t last_object_id = 0;
    // Kotodama, youkon and youriki of common enemies and of the boss, in that order.
    std::array<bool, 6> cancel_flags{true, true, true, true, true, true};
    bool finish_asap = false;
    bool save_disabled = false;
    uint32_t miasma_checked_turn = 0;
    bool first_enemy_turn = true;
    std::vector<std::weak_ptr<unit::unit_t>> boss_list;
};

// The floor's miasma: the stage shown last (-1 before the first; it scales the DP
// amounts) and the next threshold, read lazily.
struct miasma_state_t {
    uint32_t elapsed = 0;
    uint32_t threshold = 0;
    int32_t next_stage = -1;
    int32_t stage = -1;
    bool final = false;
};

class battle_system_t : public core::stepping::core_t,
                        public core::has_3d_t,
                        public core::has_adv_t,
                        public system_t {
public:
    battle_system_t(const std::shared_ptr<battle_system_t>& self, bool script_flag, bool mp_raised);
    ~battle_system_t() override;

    using core::core_t::attach;
    using core::core_t::draw;

    // ---- the base view ----
    bool can_place_rect(const stratum::both_edge_t& rect, const info::unitinf_t* subject) override;
    std::shared_ptr<actors::actor_t> find_actor(int32_t object_id) override;
    int32_t living_chain_count(int32_t unused) override;

    // ---- the core ----
    // 1.0 while the controller waits for the player's command (unless skipping is
    // always enabled), else 5.0.
    double fast_forward_rate() override;

    // ---- lifecycle (battle_lifecycle.cpp) ----
    // The opening of every run: caption, radar, the controller's factory.
    void opening();
    // Acts once per battle: the camera, the markers and the start cell's effects.
    void on_initialized();
    // The player's panels for a new floor.
    void run_floor_start(unit::player_unit_t& player);
    void show_dp_and_companions();

    // ---- the floor (floor_setup.cpp) ----
    bool load_stratum(bool field_flag);
    bool load_raw_stratum(int32_t map_mode, int32_t map_argument, const counted_string_t& field_name,
                          int32_t field_mode, bool field_flag);
    bool load_stratum_at(int32_t x, int32_t z, const counted_string_t& field_name, int32_t field_mode,
                         bool field_flag);

    // The first unit (in id order) whose flag word marks the player, or null.
    std::shared_ptr<unit::unit_t> find_player_unit() const;

    // ---- members ----
    general_t general;
    stratum::floor_holder_t stratum;
    unit::lower_index_t lowers_index;
    std::unique_ptr<presentation_t> interface;
    std::unique_ptr<stratum_request_t> stratum_request;
    std::unique_ptr<std::set<int32_t>> marked_units;  // saved as "marker"
    floor_info_t floor_info;
    uint32_t floor_weather = 0;
    std::weak_ptr<controller_t> main;
    Xorshift::xorshift_t<64> rng_locate{1}, rng_trap{1}, rng_reloc{1};
    std::shared_ptr<int32_t> init_token;
    std::shared_ptr<int32_t> run_token;
    // Made at the controller's first step command; hides the unit footers while it
    // lives, released when the player may act again.
    std::shared_ptr<int32_t> walk_token;
    bool floor_start_pending = false;
    bool mp_raised = false;
    std::shared_ptr<void> end_holder;
    // Presentation tokens that last as long as the battle (an exit's last pose).
    std::vector<std::shared_ptr<void>> held_tokens;
    // The owner of the scripts' light on the bosses: from the first lit boss framing
    // to the next look at the player.
    std::shared_ptr<void> spotlight;
    std::set<int32_t> lyki;    // saved as "lyki"
    std::set<int32_t> lyriki;  // saved as "lyriki"
    battle_state_t state;

    // ---- the party (active_player.cpp) ----
    // Indexes of the companion container: each companion's key by unit id, and the
    // companions by valet record id and by unit id.
    std::map<int32_t, companion_key_t> valet_key_by_id;
    std::map<int32_t, std::weak_ptr<unit::valet_unit_t>> valet_by_record;
    std::map<int32_t, std::weak_ptr<unit::valet_unit_t>> valet_by_id;
    miasma_state_t miasma;
    // ---- population (enemy_spawning.cpp, floor_contents.cpp) ----
    std::unique_ptr<race_distributer_t> enemy_distributer;
    double stop_weight_factor = std::numeric_limits<double>::quiet_NaN();
    // Cached sorted cell numbers: units that never move, and objects of data id 1015.
    std::unique_ptr<std::vector<int32_t>> floor_object_list_a;
    std::unique_ptr<std::vector<int32_t>> floor_object_list_b;

private:
    bool finish_floor(const counted_string_t& field_name, int32_t field_mode, bool field_flag);
    bool build_floor_of_kind(const info::floorinf_t& record, bool field_flag);
    // Drops a floor whose load failed part-way, so that none is left to draw.
    bool abandon_floor();
    void publish_floor();
};

// The process object of the battle: its body (null without a battle) is the
// "Battle" process, whose core is the battle system.
process::stepping::process_t& battle_process_object();
// The battle of the current "Battle" body, or null.
battle_system_t* battle_system();
// A "Battle" body exists and runs (between its run and its suspension).
bool battle_body_running();
// Tells the game data's item rolls whether a battle runs (battle_body_running).
void install_battle_running_hook();
// Builds a battle (the core factory of the process starter calls it).
std::shared_ptr<battle_system_t> make_battle_system(bool script_flag, bool mp_raised);

// The companions that stay with the party after the battle: living ones that are
// bound to the player or hold passive kind 134, and any holding passive kind 131.
std::vector<int32_t> surviving_companions(battle_system_t& system);
// Adds them to the game data's "avalet" set. The battle's destruction takes them
// before its units go and adds them after, so that a fallen companion's leave
// clean-up does not take out one that stays.
void record_surviving_companions(const std::vector<int32_t>& staying);

}  // namespace quenlow::battle
