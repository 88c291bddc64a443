// The player's floor state after an equipment change, which the controller runs
// between the player's turns. Installed as the controller's slots by
// install_screen_services. Main thread only.
#pragma once

#include "battle/base/act_records.h"

namespace quenlow::battle {

class battle_system_t;

// The player's marker update (played at once) and the orders of its cover state
// check; none without an active player.
act::order_list_t player_floor_state_orders(battle_system_t& system);

}  // namespace quenlow::battle
