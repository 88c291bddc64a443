/*
 * Runs one non-player unit's turn and hooks it into the turn step's slots. A pending summon is
 * served first, then positions are recorded, the unit thinks, and its answer goes into the turn
 * bytes of its AI record. Comparing the recorded positions with the present ones yields the moved
 * units, which are reported and then searched for a player who ended up on a trap.
 */
#include "battle/ai/think_service.h"

#include "battle/actions/summons.h"
#include "battle/ai/ai_services.h"
#include "battle/ai/target_tests.h"
#include "battle/ai/think.h"
#include "battle/base/logic_records.h"
#include "battle/base/system.h"
#include "battle/logic/floor_filters.h"
#include "battle/logic/services.h"
#include "battle/stratum/grid.h"
#include "battle/unit/lower_index.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"

namespace quenlow::battle::logic {

namespace think_service_local {

// The player was moved off the cell whose objects were last handled, where a trap
// lies under any of its cells: the player's move ends there.
bool player_stepped_on_trap(system_t& system, const moved_unit_map_t& moved) {
    const auto player = system.get_active_player();
    if (!player || system.lower_index == nullptr) return false;
    for (const auto& [object, old_cell] : moved.moved) {
        if (object.get() != player.get()) continue;
        // With the service set, its cell decides: if it equals the player's present cell, the
        // objects there were already handled. An empty answer settles nothing and the trap test
        // still runs. The old cell counts only without the service.
        if (const auto& last = ai_services().player_last_cell) {
            const std::optional<stratum::cell_t> handled = last();
            if (handled && *handled == player->area().begin) return false;
        } else if (static_cast<int32_t>(stratum::cell_to_grid_no(player->area().begin)) == old_cell) {
            return false;
        }
        return system.lower_index->any_in_area_if(player->area(), logic::trap_filter_t{});
    }
    return false;
}

}  // namespace think_service_local

npc_turn_result_t run_npc_turn(act::order_list_t& orders, unit::unit_t& npc, int32_t think_mode, int32_t pass,
                               bool flag, bool may_move, bool countered, act::action_t* action) {
    npc_turn_result_t result;
    system_t* system = npc.system;
    if (system == nullptr) return result;
    // A unit that left with a summon-on-leaving passive is replaced before anyone acts.
    result.summoned = actions::serve_pending_summon(*system, orders);
    const auto player = system->get_active_player();
    std::vector<unit_position_t> before;
    // Taken after the summon and before the think, so the comparison below covers what the think
    // moved.
    if (logic_services().unit_positions) before = logic_services().unit_positions(*system);

    think_request_t request;
    request.orders = &orders;
    request.unit = &npc;
    request.mode = think_mode;
    request.player = player.get();
    request.pass = pass;
    request.may_use_skills = flag;
    request.may_move = may_move;
    request.after_skill = countered;
    result.code = think(request);

    const std::shared_ptr<ai_t> ai = npc.get_ai();
    // Only the sign counts: 2 sets the done mark, -1 sets both skip bytes, and 0 leaves all of
    // these bytes as they were.
    if (result.code > 0) ai->set_turn_done(1);
    if (result.code < 0) {
        ai->set_turn_skip_a(1);
        ai->turn_skip_b = 1;
    }
    if (result.code != 0) {
        ai->acted_this_turn = 0;
        ai->attacker_kinds = 0;
    }
    if (logic_services().collect_moved_units) {
        const moved_unit_map_t moved = logic_services().collect_moved_units(*system, before);
        const auto& services = turn_services();
        // An action gets the report only for a non-empty map, the order list even for an empty
        // one. With neither slot usable, -1 tells that units moved.
        if (action != nullptr && services.report_moved_units_to_action) {
            if (!moved.empty())
                result.moved_report = services.report_moved_units_to_action(*action, moved, false);
        } else if (services.report_moved_units) {
            result.moved_report = services.report_moved_units(orders, moved, false);
        } else if (!moved.empty())
            result.moved_report = -1;
        result.stop = think_service_local::player_stepped_on_trap(*system, moved);
    }
    return result;
}

void install_think_service() {
    turn_services().act_in_stage = run_npc_turn;
    // The returned pointer owns the scope, which lasts until its last copy goes.
    turn_services().open_meddling_scope = [] { return std::shared_ptr<void>(push_meddling_scope_all()); };
}

}  // namespace quenlow::battle::logic
