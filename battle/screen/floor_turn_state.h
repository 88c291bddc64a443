// Two updates of the battle that the controller runs between the player's turns:
// the floor's miasma stages that the passing turns reach, and the player's floor
// state after an equipment change. Installed as the controller's slots by
// install_screen_services. Main thread only.
#pragma once

#include "battle/base/act_records.h"

namespace quenlow::battle {

class battle_system_t;

// Shows the miasma stages the turns passed since the last shown one have reached: a
// log line (not when restoring) and the cockpit's overlay. Records the turn checked.
// On a floor of kind 2 nothing is ever shown.
void check_miasma(battle_system_t& system, bool restoring);

// The player's marker update (played at once) and the orders of its cover state
// check; none without an active player.
act::order_list_t player_floor_state_orders(battle_system_t& system);

}  // namespace quenlow::battle
