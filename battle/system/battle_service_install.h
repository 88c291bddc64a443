// The services that the lower battle folders leave to the battle system: the range
// resolution, the logic records' writers, the alternate forms, warps, the sight
// updates, and the queries of the decision making and the skill logic about the
// running battle. The battle system installs them whenever a battle is made; what
// a later subsystem provides stays empty until that subsystem installs it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "battle/base/cells.h"

namespace quenlow::info {
struct unitinf_t;
}

namespace quenlow::battle {

class battle_system_t;
class system_t;
namespace unit {
class unit_t;
}

// Installing again replaces the same functions; main thread only.
void install_battle_system_services();
// The decision making's placement tests as the action catalogue's placement slots
// (part of the above; tests of the catalogue install it alone).
void install_placement_services();
// The skill logic's reaction and turn-start slots (part of the above).
void install_reaction_services();
// The spawners and floor contents behind the catalogue's summons, calls and traps
// (part of the above).
void install_summon_services();
// The moved-unit report of a party unit that its own use moved (part of the above).
void install_move_services();
// The items a defeated unit leaves on the floor (part of the above).
void install_defeat_drops();
// The decision making's companion queries and its executor (part of the above).
void install_skill_ai_services();
// The battle's floor, walk engines, placement search, actors and kind-4 floor objects
// as the decision making, the skill logic and the position updates ask for them (part
// of the above).
void install_battle_query_services();
// The floor type (byte 2 of the floor's kind word) and whether the floor record
// marks a boss floor.
uint8_t floor_type(const battle_system_t& system);
bool boss_floor(const battle_system_t& system);
// The cell whose floor objects were last handled for the player (the battle's
// reference cell); none after a warp.
std::optional<stratum::cell_t> player_last_cell(const battle_system_t& system);
// The placeable cell for the subject nearest the cell among it and its ring (searched
// from the direction), else the first further out on the spiral; none when none.
std::optional<stratum::cell_t> placeable_cell_near(const battle_system_t& system, stratum::cell_t cell,
                                                   int32_t dir, const info::unitinf_t* subject);
// The defeat rewards' reads of the battle (part of the above).
void install_defeat_reward_services();
// The turn step's reads of the battle, its reinforcements and the periodic waves of
// floor objects (part of the above).
void install_turn_spawn_services();
// Takes the current floor record's reinforcement rule into the battle.
void note_floor_reinforcement(battle_system_t& system);
// The companion query of a summon skill: false when some living companion that was
// called or summons on leaving is there but none of them came by this skill.
bool summoner_present(const system_t& system, int32_t skill_id);
// The unmarked roster kinds that have no companion on the floor.
int32_t absent_companion_count(const system_t& system);
// The party chain links the two: one of them follows the other.
bool chain_linked(const unit::unit_t& mover, const unit::unit_t& companion);

// The active player may throw the party item at the index and have it come back (an
// unbound throwable, returning item; the player's restrictions allow items).
bool can_throw_returning_weapon(int32_t item_index);
// n scaled by the living boss's factor, the miasma stage's factor and the
// difficulty's amount factor, rounded half up.
int32_t scaled_amount(const battle_system_t& system, int32_t n, bool boss_factor);
// A unit of the battle's boss list still lives.
bool boss_alive(const battle_system_t& system);

}  // namespace quenlow::battle
