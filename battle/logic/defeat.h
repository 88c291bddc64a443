// The defeat of a unit: what the game data gains, and how it is shown.
//
// defeat_rewards changes the saved game at once (bestiary, experience of the party
// and the waiting companions, bond points, money, DP, kotodama, the death position)
// and drops the unit's items; every visible consequence goes through the callbacks
// it is handed. Three sets of callbacks turn them into presentation: sub-orders of
// the running skill's order (defeat_rewards_to_action), standalone orders of an
// order list (handle_unit_defeat, which also adds the unit's dead-to-hide order),
// and the capture of an enemy (capture_rewards).
//
// Beside it stand the small procedures of a defeat: the player's defeat result, the
// record of a companion that leaves the floor, revealing a carried or hidden unit,
// and the dead-to-hide order. The routine runs once per defeated unit and use; the
// caller guards against a second call.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "battle/base/act_records.h"
#include "data/items.h"
#include "data/levels.h"

namespace quenlow::info {
struct skillinf_t;
struct conditioninf_t;
}  // namespace quenlow::info

namespace quenlow::battle {
namespace unit {
class unit_t;
class player_unit_t;
class valet_unit_t;
}  // namespace unit

namespace logic {

// How a unit was defeated: cause 6 gives no rewards, causes below 3 also give
// experience, bond points and money.
inline constexpr int32_t kCauseNoRewards = 6;

struct defeat_callbacks_t {
    std::function<void(unit::unit_t& gainer, unit::unit_t& defeated, int32_t amount)> experience;
    std::function<void(int32_t companion, unit::unit_t& defeated, int32_t points)> bond;
    std::function<void(unit::unit_t& defeated, int32_t amount)> money;
    std::function<void(int32_t amount)> dp;
    std::function<void(int32_t, int32_t, int32_t)> spare;  // never called here
    std::function<void(unit::unit_t& gainer, unit::unit_t& defeated, const info::level_result_t& result,
                       int32_t old_level, bool first)>
        level;
    // Places the item near the defeated unit and reports the throw.
    std::function<void(unit::unit_t& defeated, const data::item_t& item)> drop;
    std::function<void(unit::unit_t& defeated, unit::unit_t& receiver,
                       const std::vector<const info::conditioninf_t*>& records,
                       const std::vector<int32_t>& before, const std::vector<int32_t>& after)>
        conditions;
    std::function<void()> darkness;
};

// ---- the routine and its parts ----
void defeat_rewards(unit::unit_t* killer, unit::unit_t& defeated, const info::skillinf_t* use_record,
                    int32_t cause, int32_t spare, const defeat_callbacks_t& callbacks);
// The experience an enemy is worth before the floor's factor and the shares.
double enemy_experience_value(const unit::unit_t& enemy);
// Shares an amount between the player, the companions on the floor and the waiting
// ones; `first` is true until the defeat's first level report.
void share_experience(unit::unit_t* killer, unit::unit_t& defeated, double amount,
                      const defeat_callbacks_t& callbacks, bool& first);
// Bond rolls of chance set 0 (a defeat) or 1 (a capture).
void grant_bond(unit::unit_t& defeated, int32_t chance_set, const defeat_callbacks_t& callbacks);
// The player collects the enemy's money, up to the purse's cap.
void take_enemy_money(unit::unit_t& defeated, const defeat_callbacks_t& callbacks);
// The items an enemy carries, taken out of it (none for other units).
std::deque<data::item_t> take_all_carried_items(unit::unit_t& unit);
// Drops a defeated unit's item into the skill's order (thrown for flight_time).
void drop_defeat_item_to_action(act::action_t& order, unit::unit_t& defeated, const data::item_t& item,
                                double flight_time);

// ---- the three presentations ----
void defeat_rewards_to_action(act::action_t& order, unit::unit_t* killer, unit::unit_t& defeated,
                              const info::skillinf_t* use_record, int32_t cause, int32_t extra);
void handle_unit_defeat(act::order_list_t& orders, unit::unit_t* killer, unit::unit_t& defeated,
                        int32_t cause, int32_t spare, const std::shared_ptr<unit::unit_t>& subject,
                        int32_t extra, bool address_to_unit);
void capture_rewards(act::action_t& order, unit::unit_t& capturer, unit::unit_t& captured, int32_t code);

// ---- the small procedures ----
void emit_dead_to_hide(act::order_list_t& orders, unit::unit_t& unit, const unit::unit_t* subject,
                       int32_t extra);
// Who defeated the player when no unit is at hand: its race and type word.
struct killer_descriptor_t {
    int32_t race_id = 0;
    uint16_t type = 0;
};
void record_player_defeat(unit::unit_t* killer, unit::player_unit_t& player, int32_t cause,
                          const killer_descriptor_t* descriptor);
void record_companion_leave(unit::valet_unit_t& companion);
void reveal_unit(act::order_list_t& orders, unit::unit_t& unit);
void reveal_unit_to_action(act::action_t& order, unit::unit_t& unit);

}  // namespace logic
}  // namespace quenlow::battle
