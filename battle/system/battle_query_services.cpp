// The battle system's answers to what the decision making, the skill logic and the
// position updates ask of the running battle: its floor, its walk engines, its
// placement search, its actors and its floor objects. Installed with the other
// services at each battle's start.
#include <algorithm>

#include "battle/ai/ai_services.h"
#include "battle/ai/placement.h"
#include "battle/base/act_records.h"
#include "battle/base/interface.h"
#include "battle/base/turn_records.h"
#include "battle/logic/moved_units.h"
#include "battle/logic/order_makers.h"
#include "battle/logic/services.h"
#include "battle/system/battle_service_install.h"
#include "battle/system/battle_services.h"
#include "battle/system/battle_system.h"
#include "battle/system/floor_setup.h"
#include "battle/unit/hidden.h"
#include "battle/unit/lower_index.h"
#include "battle/unit/object.h"
#include "data/run_state.h"

namespace quenlow::battle {

namespace battle_query_services_local {

// Compared with element 14 of the floor record, not with the kind word that floor_type uses.
constexpr int32_t kBossFloorKind = 3;

// Without a battle, an interface or its command facade no actor counts as busy, so callers need
// not test for a battle first.
bool actor_busy(int32_t unit_id) {
    const battle_system_t* system = battle_system();
    if (system == nullptr || !system->interface) return false;
    const Interface::interface_t* facade = system->interface->commands();
    return facade != nullptr && facade->is_actor_busy(unit_id);
}

}  // namespace battle_query_services_local

uint8_t floor_type(const battle_system_t& system) {
    return static_cast<uint8_t>(floor_kind_of(system.floor_info.kind_word) & 0xFF);
}

// Splits the reference cell's index by the floor width: with a width of 64, index 133 gives x 5
// and z 2. A negative index means there is no such cell, and the width test also keeps the
// division from meeting 0 when no floor is loaded.
std::optional<stratum::cell_t> player_last_cell(const battle_system_t& system) {
    const int32_t index = system.state.reference_cell;
    const int32_t width = system.floor != nullptr ? system.floor->width : 0;
    if (index < 0 || width <= 0) return std::nullopt;
    return stratum::cell_t{index % width, index / width};
}

bool boss_floor(const battle_system_t& system) {
    const info::floorinf_t* record = system.floor_info.record;
    return record != nullptr && record->raw[14] == battle_query_services_local::kBossFloorKind;
}

// Without a subject the race, size and kind keep the defaults of the placement parameters.
std::optional<stratum::cell_t> placeable_cell_near(const battle_system_t& system, stratum::cell_t cell,
                                                   int32_t dir, const info::unitinf_t* subject) {
    logic::placement_params_t params;
    params.system = &system;
    if (subject != nullptr) {
        params.race = subject->read_i32(0);
        // A record size of 0 or less searches as size 1.
        params.size = std::max(1, subject->read_i32(16));
        params.kind = subject->kind();
    }
    // The nearest of the cell and its ring first, then the spiral further out.
    const stratum::float2_t centre{static_cast<float>(cell.x), static_cast<float>(cell.z)};
    const logic::placeable_cell_t found = logic::find_placeable_cell_near(cell, dir, params, 0, centre, 0);
    if (!found.found) return std::nullopt;
    return found.cell;
}

// The functions look up the battle at each call and capture nothing, so they stay valid when one
// battle ends and another begins. Those that need a battle answer false, 0 or no cell without one,
// or do nothing.
void install_battle_query_services() {
    logic::ai_services_t& ai = logic::ai_services();
    // Returns a reference into the run's dungeon section, so each draw advances the engine kept
    // there. It needs no battle; 0 picks the first walk engine, any other number the second.
    ai.walk_engine = [](int32_t which) -> Xorshift::xorshift_t<32>& {
        return data::get_dungeon_section().engine(which == 0 ? data::dungeon_engine_t::walk_first
                                                             : data::dungeon_engine_t::walk_second);
    };
    ai.floor_type = [] {
        const battle_system_t* system = battle_system();
        // A caller cannot tell a missing battle from a floor whose type is 0.
        return system != nullptr ? floor_type(*system) : uint8_t{0};
    };
    ai.boss_floor = [] {
        const battle_system_t* system = battle_system();
        return system != nullptr && boss_floor(*system);
    };
    ai.player_last_cell = []() -> std::optional<stratum::cell_t> {
        const battle_system_t* system = battle_system();
        if (system == nullptr) return std::nullopt;
        return player_last_cell(*system);
    };

    // An inert unit that moves makes the cached cells of the units that never move stale.
    logic::position_services().drop_inert_cells_cache = [] {
        if (battle_system_t* system = battle_system()) system->floor_object_list_a.reset();
    };

    logic::logic_services_t& logic = logic::logic_services();
    logic.find_placeable_cell_near = [](stratum::cell_t cell, int32_t dir,
                                        const info::unitinf_t* subject) -> std::optional<stratum::cell_t> {
        const battle_system_t* system = battle_system();
        if (system == nullptr) return std::nullopt;
        return placeable_cell_near(*system, cell, dir, subject);
    };
    // Both service tables get the same function, so the skill logic and the hidden-unit code
    // cannot disagree about an actor.
    logic.is_actor_busy = battle_query_services_local::actor_busy;
    unit::hidden_services().is_actor_busy = battle_query_services_local::actor_busy;

    // This variant adds to a whole order list; the next one puts the erasures into a single action
    // that the caller already has.
    logic.remove_kind4_objects = [](act::order_list_t& orders) {
        battle_system_t* system = battle_system();
        if (system == nullptr) return;
        logic::add_del_unit_actor_orders(*system, orders);
    };
    logic.remove_kind4_objects_in_action = [](act::action_t& order) {
        battle_system_t* system = battle_system();
        if (system == nullptr) return;
        std::vector<int32_t> removed = unit::take_removed_object_ids(*system);
        // With nothing removed the action is left untouched instead of getting an empty erase
        // order.
        if (removed.empty()) return;
        logic::add_erase_actors(order, std::move(removed));
    };

    logic.play_orders_now = [](const act::order_list_t& orders) {
        battle_system_t* system = battle_system();
        // Without a battle or an interface the orders are dropped, not kept for later.
        if (system != nullptr && system->interface) system->interface->emit_orders(orders);
    };
}

}  // namespace quenlow::battle
