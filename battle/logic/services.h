// What the skill logic needs of the battle subsystems above it and of the parts of
// the turn not built into it: the battle texts of the battle system, the AI's
// usability test, range resolution and warp placement, the action catalogue's level
// change and doom endings, the units' position and sight updates, and the run's
// saved random engines.
//
// The battle system installs these functions when it starts; tests install fakes.
// A function that is not installed answers the neutral value given beside it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "battle/base/act_records.h"
#include "battle/base/bt_message.h"
#include "battle/base/cells.h"
#include "battle/base/logic_records.h"
#include "data/levels.h"
#include "data/run_state.h"
#include "olib/xorshift.h"

namespace quenlow::info {
struct skillinf_t;
struct unitinf_t;
struct passiveinf_t;
}  // namespace quenlow::info
namespace quenlow::data {
struct item_t;
}

namespace quenlow::battle {
class system_t;
namespace unit {
class unit_t;
class npc_unit_t;
class player_unit_t;
class litem_t;
class object_t;
}  // namespace unit

namespace logic {

// The purposes of the dungeon run's saved 32-bit engines that the logic draws from;
// the run record in the game data owns the engines.
using run_engine = data::dungeon_engine_t;

// What a range resolution is given besides the record and the user.
struct range_options_t {
    int32_t value = 0;
    std::set<int32_t> ids;
    uint8_t flag = 0;
};
// The executor's view of the range code's request and result; the range code in
// battle/ai has its own records, and its installer converts.
struct use_range_key_t {
    int32_t weapon_item_id = 0;
    uint64_t seed = 0;
};
// One aimed group of a resolved range.
struct aimed_group_t {
    stratum::both_edge_t area{};
    std::vector<stratum::cell_t> cells;  // row by row
    std::vector<std::shared_ptr<unit::unit_t>> units;
};
struct resolved_range_t {
    std::vector<aimed_group_t> groups;   // in a stable order
    std::vector<stratum::cell_t> cells;  // every cell of the range
    bool nearest_mode = false;           // the reach range aims at the nearest target
};
struct range_request_t {
    const info::skillinf_t* record = nullptr;
    range_options_t options;
    uint8_t range_flag = 0;
    unit::unit_t* user = nullptr;
    int32_t dir = 0;
    uint8_t committed = 0;
    uint8_t flag_byte0 = 0;  // byte 0 of the use flags
    int32_t zero = 0;
    use_range_key_t key;
};

// An item use prepared by the dungeon's data interface.
struct prepared_item_use_t {
    std::shared_ptr<unit::unit_t> user;
    std::shared_ptr<unit::litem_t> item;
    const info::skillinf_t* skill = nullptr;
    const info::skillinf_t* display = nullptr;
    std::shared_ptr<void> extra;
};

// A level change of the action catalogue: its message, result and whether it changed.
struct level_change_t {
    std::string message;
    info::level_result_t result{};
    bool changed = false;
};

// A unit's cell before a use (the before-list of the moved-unit report).
struct unit_position_t {
    std::weak_ptr<unit::unit_t> unit;
    stratum::both_edge_t area{};
};

// The objects that changed cell since a before-list, each with the cell number it
// left (an object that appeared: its current cell), ordered by identity; noted: the
// list of moved objects held a live one.
struct moved_unit_map_t {
    std::map<std::shared_ptr<unit::object_t>, int32_t> moved;
    bool noted = false;
    bool empty() const { return moved.empty(); }
};

// What the defeat rewards read of the battle's current dungeon record: its id and,
// per chance set (0 the first, 1 the second), the bond chance and the bond points.
struct dungeon_rewards_t {
    int32_t id = 0;
    std::array<float, 2> bond_chance{};
    std::array<int32_t, 2> bond_points{};
};

// What a new unit of a replacement is spawned with.
struct spawn_request_t {
    const info::unitinf_t* record = nullptr;
    stratum::cell_t cell{};
    int32_t dir = 0;
    int32_t level = 1;
    bool rank = false;  // the replaced unit's type bit 0x0200
    bool form = false;  // its type bit 0x0400
    std::shared_ptr<int32_t> token;
    // The last two spawn options: the hide-detail byte handed to the hide command,
    // and the caller's group of ids (none here).
    uint8_t hide_detail = 0;
};

struct logic_services_t {
    // The group-2 battle text of an id and line as a plain message (null: none).
    std::function<std::unique_ptr<bt_message_t>(int32_t id, int32_t line)> plain_text;
    // Whether the player may use the skill now (false when not installed).
    std::function<bool(unit::player_unit_t& player, const info::skillinf_t& skill)> can_use_skill_now;
    // Replaces the run's engines (tests); when not installed the dungeon section's
    // engine of the purpose is drawn from and the section marked changed.
    std::function<Xorshift::xorshift_t<32>&(run_engine which)> engine;

    // The current floor's level (0 when not installed).
    std::function<int32_t()> floor_level;

    // ---- decision making and ranges ----
    // The groups a skill reaches (none when not installed).
    std::function<resolved_range_t(const range_request_t& request)> resolve_range;
    // Makes a warp placement (a plain record that places nothing when not installed).
    std::function<std::shared_ptr<warping_t>(warping_t::spot_t final_place, warping_t::spot_t transit_place,
                                             std::weak_ptr<unit::unit_t> partner,
                                             std::weak_ptr<unit::unit_t> mover)>
        make_warping;
    // The alternate form of an enemy (what it disguises as), picked once (race 0 when
    // not installed).
    std::function<alternate_form_t(unit::unit_t& enemy)> enemy_disguise_pick;

    // ---- the action catalogue ----
    // Changes the unit's level by delta (nothing when not installed).
    std::function<level_change_t(unit::unit_t& unit, int32_t delta)> change_unit_level;

    // ---- positions and sight of the turn (nothing when not installed) ----
    std::function<void(act::order_list_t& orders, unit::player_unit_t& player, stratum::cell_t cell,
                       stratum::cell_t old_cell, bool chained, bool force_marker)>
        update_sight_and_hidden_npcs;
    std::function<void(act::order_list_t& orders, unit::unit_t& npc, stratum::cell_t old_cell,
                       bool scope_check)>
        update_npc_position_to_orders;
    // The before-list of the battle's units, and the moved units collected against it
    // (which empties the battle's list of moved objects and moves the list's cells on).
    std::function<std::vector<unit_position_t>(system_t& system)> unit_positions;
    std::function<moved_unit_map_t(system_t& system, std::vector<unit_position_t>& before)>
        collect_moved_units;
    // The moved-unit report after a party unit's use moved it from the area it left.
    std::function<void(act::order_list_t& orders, unit::unit_t& user, const stratum::both_edge_t& left)>
        report_moved_user;
    // An NPC's hidden state after its use.
    std::function<void(act::order_list_t& orders, unit::npc_unit_t& npc)> update_hidden;

    // ---- the battle screen's data interface ----
    // Prepares the use of the party item at an index; false when it cannot be used
    // (false when not installed).
    std::function<bool(int32_t index, int32_t dir, prepared_item_use_t& out)> prepare_item_use;

    // Plays the orders at once through an emit context on the battle system's
    // presentation drivers (nothing when not installed).
    std::function<void(const act::order_list_t& orders)> play_orders_now;

    // ---- defeats and turn HP (the battle system, the order builders, the HUD) ----
    // The cause record {giver data id, giver party byte} of slot 0 (condition
    // 0x24000001) or 1 (0x24000007) ({0, 0} when not installed).
    std::function<std::array<int32_t, 2>(int32_t slot)> condition_cause;
    // Whether a world point projects into the battle view's visible rectangle
    // (false when not installed).
    std::function<bool(float x, float y, float z)> world_point_visible;
    // Removes the battle's floor objects of record kind 4 and reports it (nothing
    // when not installed).
    std::function<void(act::order_list_t& orders)> remove_kind4_objects;
    // Drops an item of a defeated unit next to it and reports the throw (nothing
    // when not installed).
    std::function<void(act::order_list_t& orders, unit::unit_t& defeated, const data::item_t& item)>
        drop_defeat_item;

    // The action catalogue's withdrawal of a companion or an enemy that leaves the
    // floor without dying (a doom that ran out), as orders made for `concerned`
    // (false when not installed).
    std::function<bool(act::order_list_t& orders, unit::unit_t* concerned, unit::unit_t& unit,
                       int32_t context)>
        withdraw_companion;
    std::function<bool(act::order_list_t& orders, unit::unit_t* concerned, unit::unit_t& unit,
                       int32_t context)>
        withdraw_enemy;

    // Records who gave the player condition 0x24000001 (slot 0) or 0x24000007 (slot
    // 1) in the run's saved cause records (nothing when not installed).
    std::function<void(int32_t slot, int32_t giver_data_id, int32_t giver_party)> note_condition_cause;

    // ---- replacements (the battle system, the order builders, the HUD) ----
    // Spawns an enemy on the floor (null when not installed or refused).
    std::function<std::shared_ptr<unit::unit_t>(const spawn_request_t& request)> spawn_enemy;
    // A placeable cell for a subject of the record near the cell, searched from the
    // direction (none when not installed).
    std::function<std::optional<stratum::cell_t>(stratum::cell_t cell, int32_t dir,
                                                 const info::unitinf_t* subject)>
        find_placeable_cell_near;
    // Whether the unit's actor still has a queued part to play (false when not installed).
    std::function<bool(int32_t unit_id)> is_actor_busy;
    // Shows the unit's actor at once while the token lives (nothing when not installed).
    std::function<void(int32_t unit_id, const std::shared_ptr<int32_t>& token)> show_unit_now;
    // The kind-4 removal and a defeated unit's item drop into a skill's order, the
    // item thrown for the given flight time (nothing when not installed).
    std::function<void(act::action_t& order)> remove_kind4_objects_in_action;
    std::function<void(act::action_t& order, unit::unit_t& defeated, const data::item_t& item,
                       double flight_time)>
        drop_defeat_item_in_action;

    // ---- defeat rewards (the battle system and the script host) ----
    // The current floor record's id (0 when not installed).
    std::function<int32_t()> floor_id;
    // The floor table entry's experience factor (0 when not installed: no experience)
    // and its reference level for rank units or ordinary ones (0).
    std::function<double()> floor_experience_factor;
    std::function<int32_t(bool rank)> floor_reference_level;
    // The battle's dungeon record (none when not installed).
    std::function<std::optional<dungeon_rewards_t>()> dungeon_rewards;
    // Bond switch 0 (first) or 1 (second) of the battle system (false when not installed).
    std::function<bool(int32_t which)> bond_switch;
    // Whether the unit is in the battle system's marked list 0 (DP) or 1 (bonds).
    std::function<bool(int32_t list, const unit::unit_t& unit)> is_marked_unit;
    // The DP reward of btConfig id 47 to 50 (0 when not installed).
    std::function<int32_t(int32_t config_id)> dp_reward;
    // The script's opened kotodama of a race (0 when not installed).
    std::function<int32_t(int32_t race_id, bool form)> opened_kotodama;
    // The zako kotodama draw (0 fails) and its count (0 when not installed).
    std::function<int32_t(bool form, int32_t chance_set)> zako_kotodama_chance;
    std::function<int32_t(int32_t result)> zako_kotodama_count;
    // Releases the battle system's pending treasure slot (nothing when not installed).
    std::function<void()> release_treasure_pending;
    // The unit's AI record suppresses its spoils (false when not installed).
    std::function<bool(const unit::unit_t& unit)> spoils_suppressed;
    // ---- reactions and follow-ups of a use ----
    // Appends the reaction entries the unit's passives of effect kinds 117, 87 and
    // 122 give (nothing when not installed).
    std::function<void(unit::unit_t& unit, std::vector<const info::passiveinf_t*>& out)>
        collect_reaction_candidates;
    // The dungeon's data interface is told that the equipped weapon at a party item
    // index wears; false when it does not (false when not installed).
    std::function<bool(int32_t item_index)> weapon_wear;

    // ---- turn starts ----
    // Frees the units bound to the player's DP after a drain (nothing when not installed).
    std::function<void(unit::player_unit_t& player, const std::vector<int32_t>& bound_ids,
                       act::order_list_t& orders, const std::shared_ptr<unit::unit_t>& subject)>
        release_dp_bound_units;
    // The DP the player gains at a turn start while a companion stands (0 when not
    // installed).
    std::function<int32_t()> turn_dp_reward;

    // The battle system's own generator (the thread's engine when not installed).
    std::function<Xorshift::xorshift_t<64>&()> battle_generator;
    // The battle's floor state reports an active value (false when not installed).
    std::function<bool()> floor_state_active;
};

inline logic_services_t& logic_services() {
    static logic_services_t services;
    return services;
}

// The engine of a purpose (the thread's engine when none is installed).
Xorshift::xorshift_t<32>& logic_engine(run_engine which);
// The battle system's generator (a fixed per-thread engine when none is installed).
Xorshift::xorshift_t<64>& battle_generator();
// A uniform double in [0, 1) from the engine of a purpose.
double logic_uniform(run_engine which);
// The plain message of a text id and line, or null.
std::unique_ptr<bt_message_t> plain_text(int32_t id, int32_t line = 0);
// A message's narrow text ("" for none).
std::string narrow_text(const bt_message_t& message);

}  // namespace logic
}  // namespace quenlow::battle
