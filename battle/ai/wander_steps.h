// The AI's other ways of moving one cell per think, each ending in move_step: walking
// on along a corridor without turning back, heading for a room's exit (a patrol's
// next exit, or the exit a thief reaches before its pursuer), and stepping away from
// a set of points such as the party.
//
// Draws come from the unit's engine_a; the AI record's target_cell holds the exit a
// unit heads for across thinks. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/base/act_records.h"
#include "battle/base/cells.h"

namespace quenlow::battle {
class system_t;
namespace unit {
class unit_t;
}
}  // namespace quenlow::battle

namespace quenlow::battle::logic {

// 0 when the unit's trail is empty (nothing done); 1 it stepped, preferring cells
// it has not stood on lately; -1 no neighbour cell could be taken.
int32_t wander_step(act::order_list_t& orders, unit::unit_t& unit, int32_t think_mode);
// Heads for an exit of the room (index), kept in target_cell over several thinks:
// one not in the unit's recent exits first; true when the approach did not answer 0.
bool exit_step(act::order_list_t& orders, unit::unit_t& unit, int32_t think_mode, int32_t room);
// Heads for the nearest exit of the room that the pursuer is farther from.
bool escape_exit_step(act::order_list_t& orders, unit::unit_t& unit, int32_t think_mode, int32_t room,
                      const unit::unit_t& pursuer);
// Steps in the direction that lies farthest from the farthest point (Chebyshev in a
// room, Manhattan in a corridor); true when a step was taken.
bool flee_step(act::order_list_t& orders, unit::unit_t& unit, int32_t think_mode,
               const std::vector<stratum::float2_t>& points);
// flee_step from the other unit's centre and the centres of the living party.
bool flee_from_party(act::order_list_t& orders, unit::unit_t& unit, int32_t think_mode,
                     const unit::unit_t& other);

// The area centres of the living party: the player, then the companions in chain
// order.
void party_centres(system_t* system, std::vector<stratum::float2_t>& points);

}  // namespace quenlow::battle::logic
