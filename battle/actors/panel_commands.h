// The commands that change the player and companion panels.
//
// Each returns an unpushed callback command; when a chain starts it, it hands the
// change to the battle's cockpit (none, or no panel: nothing). The facade's panel
// operations are these; orders and the battle system may also call them directly.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/actors/cockpit_service.h"

namespace quenlow::driver {
class node_t;
}

namespace quenlow::Interface {

class facade_t;
using node_ptr = std::shared_ptr<driver::node_t>;

// The MP panel's value and maximum, the number rolling unless `immediate` (the panel
// clamps the value to [0, the maximum]).
node_ptr make_set_mp_command(const facade_t& facade, int32_t value, int32_t max_mp, bool immediate);
// at_once: the number and gauge jump instead of rolling.
node_ptr make_set_pc_hp_command(const facade_t& facade, double hp, double max_hp, bool at_once);
node_ptr make_set_pc_level_command(const facade_t& facade, int32_t level);
node_ptr make_set_pc_face_command(const facade_t& facade, int32_t unit);

node_ptr make_add_valet_cockpit_command(const facade_t& facade, int32_t unit, int32_t valet, int32_t level,
                                        double hp, double max_hp, valet_order_t order);
// Every companion panel jumps to its row when it runs.
node_ptr make_relocate_valets_command(const facade_t& facade);
node_ptr make_set_valet_hp_command(const facade_t& facade, int32_t unit, double hp, double max_hp);
node_ptr make_set_valet_hp_by_valet_command(const facade_t& facade, int32_t valet, double hp, double max_hp);
node_ptr make_set_valet_level_command(const facade_t& facade, int32_t unit, int32_t level);
node_ptr make_set_valet_level_by_valet_command(const facade_t& facade, int32_t valet, int32_t level);

}  // namespace quenlow::Interface
