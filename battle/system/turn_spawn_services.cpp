// The turn step's reads of the battle and the floor's spawns over time: whether the
// battle is decided, the slow units' HP effects of a fast stage, the step's range
// scope, the reinforcements of the floor record, and the waves of floor objects
// that the player's kind-14 passives bring (their schedule kept in the run record).
//
// The floor record's reinforcement rule: a signed 16-bit period (in turns) at 74,
// the signed bytes at 76 and 77 the least and the most living enemies below which
// one comes. A period of 0 or less brings none.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "battle/logic/defeat.h"
#include "battle/logic/periodic_spawns.h"
#include "battle/logic/turn_hp.h"
#include "battle/logic/turn_step.h"
#include "battle/system/battle_service_install.h"
#include "battle/system/battle_system.h"
#include "battle/system/enemy_spawning.h"
#include "battle/system/floor_contents.h"
#include "battle/unit/unit.h"
#include "data/record_types.h"
#include "data/run_state.h"

namespace quenlow::battle {

namespace turn_spawn_services_local {

constexpr size_t kReinforcePeriodOffset = 74;
constexpr size_t kReinforceMinOffset = 76;
constexpr size_t kReinforceMaxOffset = 77;

std::shared_ptr<unit::unit_t> shared_subject(unit::unit_t* subject) {
    return subject != nullptr ? std::static_pointer_cast<unit::unit_t>(subject->shared_from_this()) : nullptr;
}

// A slow unit's turn in a fast stage brings only the floor's hazard; an enemy takes
// none while time stands still. A unit that dies of it is shown and taken off.
void slow_unit_hp_effects(act::order_list_t& orders, unit::unit_t& unit, unit::unit_t* subject) {
    const std::shared_ptr<unit::unit_t> by = shared_subject(subject);
    const bool enemy = dynamic_cast<unit::enemy_unit_t*>(&unit) != nullptr;
    const bool skip = enemy && unit.system != nullptr && unit.system->floor_event.stw != nullptr;
    logic::pending_hp_change_t change;
    logic::apply_turn_hp_effects(unit, orders, by, change, logic::kTurnHpHazard, skip);
    if (enemy)
        logic::present_hp_change_and_defeat(orders, unit, change, by);
    else
        logic::present_hp_change_and_hide_dead(orders, unit, change, by);
}

}  // namespace turn_spawn_services_local

void note_floor_reinforcement(battle_system_t& system) {
    namespace local = turn_spawn_services_local;
    const info::floorinf_t* record = system.floor_info.record;
    system.floor_reinforcement.reset();
    system.reinforcement_enabled = 0;
    if (record == nullptr) return;
    floor_reinforcement_t rule;
    rule.period = record->read_i16(local::kReinforcePeriodOffset);
    rule.min = static_cast<int8_t>(record->raw[local::kReinforceMinOffset]);
    rule.max = static_cast<int8_t>(record->raw[local::kReinforceMaxOffset]);
    system.floor_reinforcement = rule;
    system.reinforcement_enabled = rule.period > 0 ? 1 : 0;
}

void install_turn_spawn_services() {
    namespace local = turn_spawn_services_local;
    logic::turn_services_t& turn = logic::turn_services();
    turn.battle_decided = [] { return data::get_result_section().result != -1; };
    turn.slow_hp_effects = local::slow_unit_hp_effects;
    // The range code keeps no caches per query that a step could share (its range
    // records are kept for the process), so the scope holds nothing.
    turn.open_range_cache_scope = [] { return std::make_shared<int32_t>(0); };
    turn.spawn_enemies_around = [](stratum::cell_t centre, int32_t dir, int32_t count) {
        std::vector<std::shared_ptr<unit::unit_t>> units;
        battle_system_t* system = battle_system();
        if (system == nullptr || count <= 0) return units;
        std::optional<stratum::cell_t> at;
        if (centre.x != stratum::kUnsetCoord || centre.z != stratum::kUnsetCoord) at = centre;
        for (auto& enemy : spawn_enemies_around(*system, at, dir, count, false, 0.0))
            if (enemy) units.push_back(std::move(enemy));
        return units;
    };

    logic::periodic_spawn_services_t& spawns = logic::periodic_spawn_services();
    spawns.next_spawn_turn = [] { return data::get_dungeon_section().get().next_spawn_turn; };
    spawns.set_next_spawn_turn = [](int32_t turn) {
        if (data::get_dungeon_section().get().next_spawn_turn != turn)
            data::get_dungeon_section().modify().next_spawn_turn = turn;
    };
    spawns.spawn_from_floor_lottery = [](int32_t count, std::shared_ptr<int32_t> token) {
        battle_system_t* system = battle_system();
        if (system == nullptr || count <= 0) return;
        place_traps(*system, system->floor_info.record, count, false, false, false, std::move(token));
    };
}

}  // namespace quenlow::battle
