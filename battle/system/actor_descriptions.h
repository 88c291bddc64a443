// What the presentation is told when a battle object gets its actor: the object's
// description (look, kind, cell, facing, aura) and the commands that follow the new
// actor (a companion's panel, displayed conditions, the standing aura, a hidden
// trap, an object's footer, and the visibility of everything for the player's
// sight). Main thread only.
#pragma once

#include <cstdint>

#include "battle/system/battle_services.h"

namespace quenlow::battle {

class battle_system_t;
namespace unit {
class unit_t;
class lower_t;
class valet_unit_t;
}  // namespace unit

// The actor kind of a unit by its party byte and enemy kind byte (and record).
int32_t unit_actor_kind(const unit::unit_t& unit);
// The actor kind of a floor object by its record.
int32_t lower_actor_kind(const info::unitinf_t* record);

actor_description_t describe_unit_actor(const battle_system_t& system, const unit::unit_t& unit);
actor_description_t describe_lower_actor(const battle_system_t& system, const unit::lower_t& object);

// A companion's HUD panel: its HP, level and place in the party.
valet_panel_t valet_panel_of(const unit::valet_unit_t& valet);

// flag: 0 while the battle is being set up, 1 in a restore, 2 afterwards.
void after_unit_actor(battle_system_t& system, unit::unit_t& unit, int32_t flag);
void after_lower_actor(battle_system_t& system, unit::lower_t& object, int32_t flag);
// Only for flag 2 with an active player: the visibility for the player's sight.
void refresh_visibility_after_actor(battle_system_t& system, int32_t flag);

// Brings every aura to its end state at once ("sub"), after a restore.
void queue_fast_forward_auras(battle_system_t& system);

}  // namespace quenlow::battle
