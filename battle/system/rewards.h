// A scripted reward: items from the dungeon's drop table fall onto the floor around
// a cell, each with its name shown, sometimes with one rare item, and the answer
// whether a kotodama or youkon comes with it. Also the fall of an item onto the
// floor that the drops and the dungeon's item commands share.
//
// The reward's draws use the battle's item and acquisition generators and put them
// back afterwards, so the same battle state always gives the same reward. Main
// thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/base/cells.h"

namespace quenlow::driver {
class node_t;
}

namespace quenlow::battle {

class battle_system_t;

// The reward around the cell (unset: the first room's centre), searched from the
// direction's side (outside 0..7: 4). Returns the kind (1 to 15) of a kotodama
// granted, minus the youkon granted, or 0.
int32_t btl_add_reward_item(battle_system_t& system, stratum::cell_t cell, int32_t dir, float rare_factor,
                            int32_t kotodama_level);

// The start cell of a reward without one: the centre of the floor's first room
// ((0, 0) without a room).
stratum::cell_t reward_start_cell(const battle_system_t& system);

// Behind the node the object's actor is lifted to 2.0; in the sub container it then
// waits until the watched object has gone (an empty reference at once) and the delay
// has passed, and sinks to the floor over 1 s. Nothing without a node or a facade.
void queue_drop_fall(battle_system_t& system, const std::shared_ptr<driver::node_t>& node, int32_t object_id,
                     std::weak_ptr<void> watched, double delay);

}  // namespace quenlow::battle
