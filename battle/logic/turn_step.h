// The turn step: the commanding unit carries out its command, then the companions
// and the enemies take their turns in a fixed schedule of (pass, stage) entries and
// queued counters are served. Everything that happened is returned as orders, the
// last always a turnend_t.
//
// The NPC turns themselves, the group turn starts, the turn orders and the reach
// tests belong to the subsystems above the skill logic; they are reached through
// turn_services(), which the battle system installs and tests fake.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "battle/base/act_records.h"

namespace quenlow::info {
struct skillinf_t;
}

namespace quenlow::battle {
class system_t;
namespace unit {
class unit_t;
}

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
};

struct turn_services_t {
    // The battle screen holds a pending record: no schedule runs (false when not installed).
    std::function<bool()> has_pending_record;
    // The battle is decided (false when not installed).
    std::function<bool()> battle_decided;
    // One NPC's turn in a stage with a think mode (nothing when not installed).
    std::function<npc_turn_result_t(act::order_list_t& orders, unit::unit_t& npc, int32_t think_mode,
                                    int32_t pass, bool flag)>
        act_in_stage;
    // The group turn starts (nothing when not installed).
    std::function<void(act::order_list_t& orders, unit::unit_t& valet, bool short_form,
                       unit::unit_t* subject)>
        valet_turn_start;
    std::function<void(act::order_list_t& orders, unit::unit_t& enemy, unit::unit_t* subject)>
        enemy_turn_start;
    // A slow unit's turn HP effects of a fast stage (nothing when not installed).
    std::function<void(act::order_list_t& orders, unit::unit_t& unit, unit::unit_t* subject)> slow_hp_effects;
    // Sorts two or more candidates of a group (id order when not installed).
    std::function<void(std::vector<std::shared_ptr<unit::unit_t>>& candidates, bool enemies,
                       unit::unit_t& commanding)>
        turn_order;
    // The unit holds a follow-up passive matching the command's action (false when not installed).
    std::function<bool(unit::unit_t& unit, const act::action_t& action)> follows_up;
    // Whether the skill reaches the target from the user facing dir, and whether the
    // user's passives allow the skill (both false when not installed).
    std::function<bool(unit::unit_t& user, const info::skillinf_t& skill, unit::unit_t& target, int32_t dir)>
        skill_reaches_unit;
    std::function<bool(unit::unit_t& user, const info::skillinf_t& skill)> skill_allowed_by_passives;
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

}  // namespace logic
}  // namespace quenlow::battle
