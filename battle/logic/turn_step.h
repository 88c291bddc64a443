// The turn step: the commanding unit carries out its command, then the companions
// and the enemies take their turns in a fixed schedule of (pass, stage) entries and
// queued counters are served. Everything that happened is returned as orders, the
// last always a turnend_t.
//
// The NPC turns themselves, the group turn starts, the turn orders, the reach tests,
// the moved-unit reports, the player's sight scan, the pick-up at the player's cell
// and the spawning of enemies belong to the subsystems above the skill logic; they
// are reached through turn_services(), which the battle system installs and tests
// fake.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <vector>

#include "battle/base/act_records.h"
#include "battle/base/cells.h"
#include "battle/logic/services.h"

namespace quenlow::info {
struct skillinf_t;
}

namespace quenlow::battle {
class system_t;
namespace unit {
class unit_t;
class player_unit_t;
class litem_t;
struct sight_t;
}  // namespace unit

namespace logic {

struct schedule_entry_t {
    int32_t pass;
    int32_t stage;  // 0, 1 companions; 2, 3 enemies; 1 and 3 the fast stages
};
inline constexpr schedule_entry_t turn_schedule[11] = {{1, 0}, {2, 0}, {3, 0}, {4, 1}, {2, 1}, {3, 1},
                                                       {1, 2}, {2, 2}, {4, 3}, {1, 3}, {2, 3}};
inline constexpr schedule_entry_t short_turn_schedule[1] = {{0, 0}};

// The command of a step: appends its orders, may store the order of the skill it
// ran, sets the flick value to FLICK_WEAPON for the back attack; true when carried out.
using turn_command =
    std::function<bool(act::order_list_t& orders, std::shared_ptr<act::action_t>& action, int32_t& flick)>;

struct npc_turn_result_t {
    int32_t code = 0;   // > 0 acted, < 0 passed, 0 nothing
    bool stop = false;  // the NPC moved the player onto a trap cell
    // The report of the units the turn moved: -1 NPCs moved and the player's sight
    // waits for a refresh, 1 the player moved (its sight was refreshed), 0 neither.
    int32_t moved_report = 0;
    // The unit a pending summon brought in before the NPC thought, or null.
    std::shared_ptr<unit::unit_t> summoned = nullptr;
};

// What the pick-up at the player's cell did: the items taken into the party's list
// and those left on the floor, in floor order; stop: another floor object there
// ends the player's move.
struct pick_up_result_t {
    std::vector<std::shared_ptr<unit::litem_t>> left;
    std::vector<std::shared_ptr<unit::litem_t>> picked;
    bool stop = false;
};

// The to-act order a turn keeps from one run of a stage to the next: each run hands
// it the stage's candidates in map order and gets them back in turn order, exactly
// as sort_to_act_list would sort them. The candidates are alive for the call (the turn
// holds them); it holds no unit alive.
//
// Between two runs most units stand as they stood: a run may instead hand it only
// the units whose standing may have changed (update), and then walk its order
// (next). A run that does neither makes it forget, since it missed the changes.
class to_act_memory_t {
public:
    // A unit whose standing in the enemies' list may have changed since the run
    // before: its keys may differ, and `listed` tells whether it is to act now.
    struct change_t {
        unit::unit_t* unit = nullptr;
        bool listed = false;
    };

    virtual ~to_act_memory_t() = default;
    virtual void order(std::vector<unit::unit_t*>& candidates, bool enemies, unit::unit_t& commanding,
                       int32_t room) = 0;
    // The enemies' order of the run before, brought up to date with the changes
    // (every unit not among them stands as it stood, and is listed as it was).
    // False when the kept order cannot answer: the run then gives order() the whole
    // list.
    virtual bool update(std::span<const change_t> /*changes*/, unit::unit_t& /*commanding*/,
                        int32_t /*room*/) {
        return false;
    }
    // After a true update: the listed units in turn order, one a call, from a cursor
    // that starts at 0; null at the end.
    virtual unit::unit_t* next(size_t& /*cursor*/) const { return nullptr; }
    // Whether the last answer lists the unit.
    virtual bool lists(const unit::unit_t* /*unit*/) const { return false; }
    // A run went by without it: it answers no update until order() sorts again.
    virtual void forget() {}
};

struct turn_services_t {
    // The battle screen holds a pending record: no schedule runs (false when not installed).
    std::function<bool()> has_pending_record;
    // The battle is decided (the result section's result is set when not installed).
    std::function<bool()> battle_decided;
    // One NPC's turn in a stage with a think mode; `flag` lets it use skills and
    // `may_move` move; `countered` tells a companion that a counter use already ran in
    // this step; the moves it makes are shown in the command's action when there is
    // one (nothing when not installed).
    std::function<npc_turn_result_t(act::order_list_t& orders, unit::unit_t& npc, int32_t think_mode,
                                    int32_t pass, bool flag, bool may_move, bool countered,
                                    act::action_t* action)>
        act_in_stage;
    // The group turn starts (nothing when not installed).
    std::function<void(act::order_list_t& orders, unit::unit_t& valet, bool short_form,
                       unit::unit_t* subject)>
        valet_turn_start;
    std::function<void(act::order_list_t& orders, unit::unit_t& enemy, unit::unit_t* subject)>
        enemy_turn_start;
    // A slow unit's turn HP effects of a fast stage (nothing when not installed).
    std::function<void(act::order_list_t& orders, unit::unit_t& unit, unit::unit_t* subject)> slow_hp_effects;
    // Sorts two or more candidates of a group (id order when not installed); the
    // enemies' order is given the commanding unit's room index (-1 for none).
    std::function<void(std::vector<std::shared_ptr<unit::unit_t>>& candidates, bool enemies,
                       unit::unit_t& commanding, int32_t room)>
        sort_to_act_list;
    // Makes the order a turn keeps across its stages' runs (sort_to_act_list then sorts
    // every run afresh when not installed).
    std::function<std::unique_ptr<to_act_memory_t>()> make_to_act_memory;
    // Tests only: each run that walks the kept order after an update also lists its
    // units afresh (reading every unit, sorted by sort_to_act_list) and hands both lists
    // over, the kept one first.
    std::function<void(const std::vector<unit::unit_t*>& kept, const std::vector<unit::unit_t*>& fresh)>
        check_kept_order;
    // The unit holds a follow-up passive matching the command's action (false when not installed).
    std::function<bool(unit::unit_t& unit, const act::action_t& action)> follows_up;
    // Whether the skill reaches the target from the user facing dir, and whether the
    // user's passives allow the skill (both false when not installed).
    std::function<bool(unit::unit_t& user, const info::skillinf_t& skill, unit::unit_t& target, int32_t dir)>
        skill_reaches_unit;
    std::function<bool(unit::unit_t& user, const info::skillinf_t& skill)> skill_allowed_by_passives;

    // ---- the hidden units ----
    // Opens the scope under which hidden units are targets like any other unit; the
    // step holds it while it runs (none when not installed).
    std::function<std::shared_ptr<void>()> open_meddling_scope;

    // ---- the command's moves (nothing when not installed) ----
    // Opens the range code's shared cache for the rest of the step; the step holds
    // the token until it returns.
    std::function<std::shared_ptr<void>()> open_range_cache_scope;
    // Reports moved units into the list, or into the command's action; the result
    // is 1 when the player moved, 0 or -1 otherwise (0 when not installed).
    std::function<int32_t(act::order_list_t& orders, const moved_unit_map_t& moved, bool refresh_now)>
        report_moved_units;
    std::function<int32_t(act::action_t& action, const moved_unit_map_t& moved, bool refresh_now)>
        report_moved_units_to_action;
    // Takes the floor items at the unit's cell into the party's list (nothing
    // picked and no stop when not installed).
    std::function<pick_up_result_t(unit::unit_t& unit)> pick_up_at_cell;

    // ---- the player's sight scan (nothing when not installed) ----
    // Into the list, or into the command's action.
    std::function<void(act::order_list_t& orders, unit::player_unit_t& player, int32_t cell,
                       const unit::sight_t& sight, bool chained, bool force_marker)>
        scan_nearby_units;
    std::function<void(act::action_t& action, unit::player_unit_t& player, int32_t cell,
                       const unit::sight_t& sight, bool chained, bool force_marker)>
        scan_nearby_units_in_action;
    // Into the list, the scope's orders addressed to the given subject ids.
    std::function<void(act::order_list_t& orders, unit::player_unit_t& player, int32_t cell,
                       const unit::sight_t& sight, bool chained, bool force_marker,
                       const std::vector<int32_t>& subject_ids)>
        scan_nearby_units_for;

    // ---- reinforcements ----
    // Spawns up to count enemies at placeable cells at a distance from the centre
    // (an unset cell: anywhere); none when not installed.
    std::function<std::vector<std::shared_ptr<unit::unit_t>>(stratum::cell_t centre, int32_t distance,
                                                             int32_t count)>
        spawn_enemies_around;
};

inline turn_services_t& turn_services() {
    static turn_services_t services;
    return services;
}

// One step of the battle; not re-entrant.
act::order_list_t battle_turn_step(unit::unit_t& unit, const turn_command& command, bool short_step,
                                   bool continuation);

// The skill and facing of a counter (no skill: nullptr with the unit's direction).
struct counter_aim_t {
    const info::skillinf_t* skill = nullptr;
    int32_t dir = 0;
};
counter_aim_t aim_counter(unit::unit_t& user, unit::unit_t& target, const info::skillinf_t* skill);

// After the player's move: the pick-up at its cell with the orders of what was
// taken and left; true when a floor object there ends the move.
bool report_arrival_at_cell(act::order_list_t& orders, unit::unit_t& unit);

// Clears the active player's command record.
void clear_player_command(system_t& system);

}  // namespace logic
}  // namespace quenlow::battle
