// Small commands around the skill executor that the turn step and the battle screen
// call: the reset of the per-use player state before a player step, the use of a
// skill on behalf of a source object (a trap), and the weapon flick after a player
// command.
#pragma once

#include <cstdint>

#include "battle/base/act_records.h"

namespace quenlow::info {
struct skillinf_t;
struct unitinf_t;
}  // namespace quenlow::info

namespace quenlow::battle {
class system_t;
namespace unit {
class unit_t;
class player_unit_t;
}  // namespace unit

namespace logic {

// The value of a player command that asks for the weapon flick after it.
inline constexpr int32_t FLICK_WEAPON = 1;

// Advances the warp-mark counters and drops the marks; empties the player's set of
// identified units when a player is given.
void reset_player_use_state(unit::player_unit_t* player);
// The same for the battle's active player.
void reset_all_player_use_state(system_t& system);
// Uses the skill on behalf of a source object; the executor's answer (-1 when the
// user was moved by the use).
int32_t execute_source_use(act::order_list_t& orders, unit::unit_t& user, int32_t source_id,
                           const info::unitinf_t* source_record, const info::skillinf_t* skill_record,
                           uint8_t source_tested);
// Uses the player's equipped weapon backwards (the player faces back during the use
// and its own direction afterwards); true when the use ran.
bool flick_weapon(act::order_list_t& orders, unit::player_unit_t& player);

}  // namespace logic
}  // namespace quenlow::battle
