// DP and level changes and how they are reported: as sub-orders of the running
// skill's action order, or as standalone orders of an order list.
//
// The player's DP moves along a gain curve (the deviltry lists of level 99): the
// band of the current DP gives the factor of a change, and the change is capped at
// the curve's maximum. A change lists the deviltry skills it made usable; a level
// rise lists the skills the unit newly learned.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "battle/base/act_records.h"
#include "battle/unit/unit.h"
#include "data/levels.h"

namespace quenlow::battle {
class system_t;
}

namespace quenlow::battle::logic {

struct dp_change_result_t {
    std::vector<int32_t> ids;  // skills made usable (the drain: DP-bound unit ids)
    int32_t dp = 0;
    bool changed = false;
};

dp_change_result_t player_dp_change(unit::player_unit_t& player, int32_t amount);
// The active player's DP change as sub-orders of the action order.
void show_dp(system_t& system, act::action_t& order, int32_t amount);
// The DP change as orders.
void apply_dp_change(unit::player_unit_t& player, act::order_list_t& orders, int32_t amount,
                     const unit::object_t* subject);
// One DP order (below 0 shown as 0).
void add_change_dp_order(act::order_list_t& orders, const unit::object_t& unit, int32_t dp,
                         const unit::object_t* subject);
// The turn start's drain while a live unit is bound to the player's DP.
dp_change_result_t drain_player_dp(unit::player_unit_t& player);

struct level_messages_t {
    std::vector<std::string> messages;
    std::map<int32_t, stratum::both_edge_t> effects;  // unit id -> rectangle of the learn effect
};
level_messages_t level_change_messages(const unit::unit_t& unit, const info::level_result_t& result,
                                       int32_t old_level, std::optional<stratum::cell_t> effect_position);
// The level display of a unit (its HP as given) as a sub-order, and as an order.
act::show_levelup_t& add_show_levelup(act::action_t& order, const unit::unit_t& unit, int32_t code, double hp,
                                      bool first);
void report_level_to_action(act::action_t& order, const unit::unit_t& unit,
                            const info::level_result_t& result, int32_t old_level, bool first,
                            std::optional<stratum::cell_t> effect_position);
void report_level_to_orders(act::order_list_t& orders, const unit::unit_t& gainer,
                            const unit::object_t& addressee, const info::level_result_t& result,
                            const unit::object_t* subject, int32_t old_level, bool first);

// A log line at a timing point of the action's motion (0: at once), stamped with
// the current logic serial.
act::show_log_t& add_show_log(act::action_t& order, std::string text, int32_t timing);

}  // namespace quenlow::battle::logic
