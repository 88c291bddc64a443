// Making the battle's units and joining them to the battle: the player set-up that
// `_BTL_SetPlayer` runs (the player made from the saved game, placed, and joined by
// the party's companions), the adding of companions, the queueing of a new
// object's actor, and the questions the logic, the AI and the controller ask about
// the battle's units.
//
// Every maker enters what it made into the battle (its unit map, the companion
// container, the NPC watch list) and queues its actor: into the set-up container
// while the battle is being set up, else into the container of the moment.
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "battle/base/system.h"

namespace quenlow::info {
struct unitinf_t;
}
namespace quenlow::driver {
class node_t;
}

namespace quenlow::battle {

class battle_system_t;
namespace unit {
class object_t;
class lower_t;
struct event_entry_t;
}  // namespace unit

// The race whose figure a record shows: its third word, or its own id when that is
// 0x21FFFFFF.
int32_t appearance_race(const info::unitinf_t& record);
// The actor flag of a new object: 0 while the battle is being set up, else 2.
int32_t actor_flag_now(const battle_system_t& system);
// Queues a new unit's actor and its after-creation commands.
void queue_unit_actor(battle_system_t& system, unit::unit_t& unit);
// An enemy's actor, hidden while the chain lives when one is given; once the battle
// has been set up such an actor goes to the second container.
void queue_enemy_actor(battle_system_t& system, unit::unit_t& enemy, const std::shared_ptr<void>& chain,
                       uint8_t hide_detail);
// A floor object's actor, hidden while the chain lives when one is given.
void queue_lower_actor(battle_system_t& system, unit::lower_t& object,
                       const std::shared_ptr<void>& chain = nullptr);

// ---- the player ----
// The node behind everything queued for a new unit so far (null without a facade).
using command_node_t = std::shared_ptr<driver::node_t>;

struct set_player_result_t {
    bool ok = false;
    std::map<int32_t, std::shared_ptr<unit::valet_unit_t>> companions;  // by unit id
    std::map<int32_t, command_node_t> companion_nodes;                  // by unit id
    std::shared_ptr<unit::player_unit_t> player;
    command_node_t player_node;
};
// Without a cell: the centre of the room the next locate value points to (the
// generator is not advanced). A direction of -1 faces 4. The party's companions
// follow: those of "dvalet" in "avalet", then the rest of "avalet".
set_player_result_t set_player(battle_system_t& system, int32_t race, stratum::cell_t cell, int32_t dir);
// The player unit of the race with its persistent state, replacing every other
// player unit; null without a record. Silent: no voice.
std::shared_ptr<unit::player_unit_t> make_player_from_save(battle_system_t& system, int32_t race,
                                                           stratum::cell_t cell, int32_t dir, bool silent);

// Refreshes the player (flag 1) and every companion (flag 0) after a set-up, each
// behind the node the set-up queued for it (the container of the moment when it
// has none): an emptied passive list shows its displayed conditions again. Then
// every unit's status entry is saved afresh.
void finish_player_setup(battle_system_t& system, const set_player_result_t& setup);
void refresh_player_actor(battle_system_t& system, unit::unit_t& unit, const command_node_t& node,
                          int32_t flag);

// ---- companions ----
struct add_companion_options_t {
    int32_t value = 0;                      // kept and saved by the companion
    bool player_direction = false;          // face as the player (else two steps clockwise)
    std::optional<stratum::cell_t> centre;  // the search centre (default: the player's cell)
    std::optional<stratum::cell_t> cell;    // an exact cell
    bool key_flag = false;                  // the flag of the companion's order key
    // Presentation on request: the actor stays hidden while this lives and shows
    // again once it is released; the HUD panel is added with the companion's HP.
    std::shared_ptr<void> hidden_while;
    bool add_panel = false;
};
struct added_companion_t {
    std::shared_ptr<unit::valet_unit_t> valet;
    command_node_t node;  // behind everything queued for it

    explicit operator bool() const { return valet != nullptr; }
    unit::valet_unit_t* operator->() const { return valet.get(); }
};
// Empty when the valet is on the floor already, there is no player or no record, or
// no cell is found.
added_companion_t add_companion(battle_system_t& system, int32_t valet_id,
                                const add_companion_options_t& options = {});

// ---- questions about the units ----
bool has_valet(const battle_system_t& system, int32_t valet_id, bool living_only);
std::shared_ptr<unit::valet_unit_t> find_valet(const battle_system_t& system, int32_t valet_id,
                                               bool living_only);
// Sorted cell numbers of the units whose record marks them as never moving (cached).
const std::vector<int32_t>& static_unit_cells(battle_system_t& system);
// Whether a cell of the rectangle holds a floor object of data id 1015 (cached).
bool rect_has_object_1015(battle_system_t& system, const stratum::both_edge_t& rect);

// The active player's event entries of the kind; none without a player.
std::vector<unit::event_entry_t> player_event_entries(battle_system_t& system, int32_t kind);

}  // namespace quenlow::battle
