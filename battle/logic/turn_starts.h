// The turn starts of the battle's units: begin_turn opens a player turn (the
// battle screen runs it), and the player's, a companion's and an enemy's own turn
// start run their conditions down, land their per-turn HP effects, regenerate or
// drain hit points and, for the player, consume TP. An enemy holding a passive of
// effect kind 84 may lurk in a quiet room under condition 0x24000019 and wakes when
// a party member stands next to it.
//
// Everything that happened is appended to the caller's order list; the subject is
// the unit on whose behalf the orders are made (may be empty).
#pragma once

#include <memory>

#include "battle/base/act_records.h"

namespace quenlow::battle {
class system_t;
namespace unit {
class unit_t;
class player_unit_t;
}  // namespace unit

namespace logic {

inline constexpr int32_t kLurkCondition = 0x24000019;

act::order_list_t begin_turn(system_t& system);
void player_turn_start(unit::player_unit_t& player, act::order_list_t& orders,
                       const std::shared_ptr<unit::unit_t>& subject);
// full false: the short form of the short schedule (only the turn HP effects).
void valet_turn_start(unit::unit_t& valet, act::order_list_t& orders,
                      const std::shared_ptr<unit::unit_t>& subject, bool full);
void enemy_turn_start(unit::unit_t& enemy, act::order_list_t& orders,
                      const std::shared_ptr<unit::unit_t>& subject);
// True when the enemy lurks on and its turn start ends here.
bool lurk_or_wake(unit::unit_t& enemy, act::order_list_t& orders,
                  const std::shared_ptr<unit::unit_t>& subject);
// Removes the lurking condition and reports it; true when it was removed.
bool wake_lurker(unit::unit_t& enemy, act::order_list_t& orders,
                 const std::shared_ptr<unit::unit_t>& subject);

// Installs the three turn starts into the turn step's services.
void install_turn_starts();

}  // namespace logic
}  // namespace quenlow::battle
