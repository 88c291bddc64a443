/*
 * Plays the active player's marker update at once, then gathers what the cover state check orders
 * into a list for the caller.
 */
#include "battle/screen/floor_turn_state.h"

#include "battle/actions/standing_callbacks.h"
#include "battle/logic/moved_units.h"
#include "battle/screen/screen_services.h"
#include "battle/system/battle_system.h"
#include "battle/unit/unit.h"

namespace quenlow::battle {

act::order_list_t player_floor_state_orders(battle_system_t& system) {
    act::order_list_t orders;
    const auto player = system.get_active_player();
    if (!player) return orders;
    logic::emit_update_marker(*player);
    // Without a log the marker update still stands and the list stays empty.
    if (const auto log = player->get_log()) {
        logic::update_cover_state(*player, *log, actions::standing_aura_order_t{orders, *player});
    }
    return orders;
}

}  // namespace quenlow::battle
