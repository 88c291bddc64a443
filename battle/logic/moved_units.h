// Units that changed cell during a command or an NPC's turn, and the updates each
// move brings: the player's cover, radar, trail, last door and the door memory of
// the enemies in the room it left, then the hidden units and its sight scope; an
// NPC's view from the player, cover, priority turns of fragile units it tramples,
// trail, chain cell and door memory.
//
// install_sight_services() puts these procedures into the turn step's and the
// skill logic's service slots; the battle system calls it when it starts.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "battle/base/act_records.h"
#include "battle/base/logic_records.h"
#include "battle/logic/services.h"
#include "battle/logic/sight_scope.h"

namespace quenlow::battle {
class system_t;
namespace unit {
class unit_t;
class player_unit_t;
struct sight_t;
}  // namespace unit

namespace logic {

// The aura kind of the floor aura that a unit's standing state shows.
inline constexpr int32_t kCoverAura = 2;

// What the position updates ask of the battle system (nothing when not installed).
struct position_services_t {
    std::function<void()> wake_all_enemies;
    std::function<void()> drop_inert_cells_cache;
};
inline position_services_t& position_services() {
    static position_services_t services;
    return services;
}

// The cell number of a unit's left and top cell, -1 outside the grid.
int32_t unit_cell_number(const unit::unit_t& unit);
// Puts a cell at the front of a most-recent-first list of distinct cells, at most
// limit long (a -1 is never added; a -1 in front gives way to a real cell).
void remember_cell(cell_memory_t& list, int32_t cell, size_t limit);
// The move update of a unit's logic record: the trail gets the cell left and the cell
// entered (only the entered one after a restart at `now`), and the record is marked
// moved. A cell equal to the one left is no move.
void update_trail(log_t& log, int32_t now, int32_t new_cell, int32_t old_cell);

// ---- before-list and moved units ----
// Empties the list of moved objects and takes every unit's area, in id order.
std::vector<unit_position_t> record_unit_positions(system_t& system);
// The units whose cell differs from the list (mapped to the cell they left; the
// list follows them), then the live objects of the moved-object list not yet
// mapped (mapped to their cell). Empties the moved-object list.
moved_unit_map_t collect_moved_units(system_t& system, std::vector<unit_position_t>& before);

// ---- cover (passive kind 79) ----
// 1 on a floor that gives cover or over a cover object, -1 otherwise or without the
// aura.
int32_t cover_state_of(const unit::unit_t& unit);
// Stores the unit's new cover state and reports a change through the callback; true
// when it changed. A unit that never held the aura never changes.
bool update_cover_state(unit::unit_t& unit, log_t& log, const std::function<void(bool covered)>& on_cover);
void emit_change_aura_order(act::order_list_t& orders, unit::unit_t& unit, bool shown, bool chained);
// Re-evaluates the unit's cover state and, when it changed, appends the aura change
// as a suborder of the action.
void update_cover_state_in_action(act::action_t& action, unit::unit_t& unit);

// ---- the player's move ----
void update_player_position(unit::player_unit_t& player, int32_t new_cell, int32_t old_cell,
                            const unit::sight_t& sight, const std::function<void(bool covered)>& on_cover);
void update_sight_and_hidden_npcs(act::order_list_t& orders, unit::player_unit_t& player, int32_t new_cell,
                                  int32_t old_cell, bool chained, bool force_marker);
void update_sight_and_hidden_npcs_in_action(act::action_t& action, unit::player_unit_t& player,
                                            int32_t new_cell, int32_t old_cell);

// ---- an NPC's move ----
void update_npc_position(unit::unit_t& npc, int32_t new_cell, int32_t old_cell, bool scope_check,
                         const scope_callback& on_scope, const std::function<void(bool covered)>& on_cover);
void update_npc_position_to_orders(act::order_list_t& orders, unit::unit_t& npc, int32_t old_cell,
                                   bool scope_check);

// ---- the marker refresh ----
// Refreshes the player's sight in place, stores its kind-16 flags as the player's
// base marker mask, and plays what changed (the sight's orders, an upd_marker_t when
// the combined mask changed) at once. Run when the player's marker flags may have
// changed outside a turn step.
void emit_update_marker(unit::player_unit_t& player);

// ---- the moved-unit reports ----
// 1 when the player moved (its sight was refreshed); otherwise, when NPCs moved,
// 0 with refresh_now (the scan ran) and -1 without; 0 with no move.
int32_t report_moved_units(act::order_list_t& orders, const moved_unit_map_t& moved, bool refresh_now);
int32_t report_moved_units_to_action(act::action_t& action, const moved_unit_map_t& moved, bool refresh_now);

// Installs the procedures above and the sight scans into their service slots;
// exclamation points at the "BtlExclamation" option (null: always on).
void install_sight_services(const int32_t* exclamation);

}  // namespace logic
}  // namespace quenlow::battle
