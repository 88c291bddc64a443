// The party of a battle: the active player (the member the user steers), switching
// and cycling it, the order of the companions, and the floor's miasma stages.
//
// The companion container is kept in key order with strictly increasing keys; its
// indexes by unit id and by valet record id follow every registration. Cycling
// walks the "exist" set of the saved game around game variable 0. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/base/system.h"

namespace quenlow::battle {

class battle_system_t;

// The cached active player, else the first unit (by id) whose type word marks the
// player, which becomes the cache; null when there is none.
std::shared_ptr<unit::player_unit_t> find_active_player(battle_system_t& system);

// Makes the party member of `id` the active player (game variable 0 without a
// battle); during a battle only while the controller waits for a command or a camp
// is open. False for id 0 or when it cannot.
bool btl_set_active_player(int32_t id);
// The next / previous member of the "exist" set around game variable 0 that became
// active, or 0.
int32_t btl_next_active_player();
int32_t btl_prev_active_player();

// ---- the companion container ----
companion_key_t valet_key(const unit::valet_unit_t& valet);
void set_valet_key(unit::valet_unit_t& valet, const companion_key_t& key);
// Enters a companion (once) and its indexes; an equal key is moved behind the last.
void register_valet(battle_system_t& system, const std::shared_ptr<unit::valet_unit_t>& valet);
// Enters restored companions in key order behind the present ones, then resequences.
void register_valets(battle_system_t& system, std::vector<std::shared_ptr<unit::valet_unit_t>> list);
// Brings the container into key order with strictly increasing keys.
void resequence_valets(battle_system_t& system);

// ---- the floor ----
// Shows the miasma stages the passing turns have reached (restoring: no log lines,
// and every reached stage is taken at once).
void check_miasma(battle_system_t& system, bool restoring);
// Asks the presentation to load the figures of the roster's companions.
void preload_valet_actors(battle_system_t& system);

}  // namespace quenlow::battle
