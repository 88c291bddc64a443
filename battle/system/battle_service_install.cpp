/*
 * Fills the function slots through which the decision making, the skill logic and the action
 * catalogue ask about the running battle. install_battle_system_services runs the other
 * installers, then sets slots of its own for time stops, bosses, objects of data id 1015, the
 * sacrifice state and the floor level. Those queries capture no battle: they look it up through
 * battle_system() at the moment of the call, so they can be installed before a battle exists and
 * answer false or 0 while there is none. The two field slots are filled only when empty, so a
 * loader that was installed earlier keeps its place.
 */
#include "battle/system/battle_service_install.h"

#include <algorithm>

#include "battle/actions/action_catalogue.h"
#include "battle/actions/action_services.h"
#include "battle/actions/turn_callbacks.h"
#include "battle/ai/ai_services.h"
#include "battle/ai/alternate_form.h"
#include "battle/ai/logic_save.h"
#include "battle/ai/placement.h"
#include "battle/ai/range_service.h"
#include "battle/ai/step_service.h"
#include "battle/ai/unit_step.h"
#include "battle/ai/warp_placement.h"
#include "battle/logic/moved_units.h"
#include "battle/logic/services.h"
#include "battle/logic/skill_reactions.h"
#include "battle/logic/turn_starts.h"
#include "battle/stratum/piece_field.h"
#include "battle/system/battle_options.h"
#include "battle/system/battle_services.h"
#include "battle/system/battle_system.h"
#include "battle/system/population_script.h"
#include "battle/system/presentation_script.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "data/deviltry.h"
#include "data/game_data.h"

namespace quenlow::battle {

namespace {

// A plain function, so that both 1015 queries below can hand the same predicate to the floor
// object index.
bool is_kind_1015(const unit::lower_t& object) {
    return object.data_id() == 1015;
}

// A cell near the start where the unit can stand; with a point, the nearest to it
// among the start's neighbours first, by the larger of the column and row differences.
bool placeable_cell_near(const unit::unit_t& unit, stratum::cell_t start, int32_t dir,
                         std::optional<stratum::float2_t> toward, stratum::cell_t& found) {
    // The unit itself is needed only here: the searches below work from the request built out of
    // it, not from the unit.
    const logic::placement_params_t params = logic::unit_placement_request(unit);
    const logic::placeable_cell_t cell = toward
                                             ? logic::find_placeable_cell_toward(start, dir, params, toward)
                                             : logic::find_placeable_cell(start, dir, params);
    // The out parameter is written only on success. After a false result the caller's cell still
    // holds its old value, so the return value must be tested first.
    if (cell.found) found = cell.cell;
    return cell.found;
}

}  // namespace

// Sets the catalogue's placement slots by plain assignment. It needs no running battle, since each
// function works from its arguments or, for the deviltry skills, from the game data.
void install_placement_services() {
    actions::action_services_t& a = actions::action_services();
    a.can_place_unit_at = [](const unit::unit_t& unit, int32_t mode, stratum::cell_t cell) {
        return logic::can_place_unit_at_cell(unit, mode, cell);
    };
    a.can_place_rect = [](const system_t* system, stratum::cell_t cell, int32_t race, int32_t size) {
        // Callers of the slot choose the cell, the race and the size; the last three arguments are
        // the same for every call made through it.
        return logic::can_place_rect(system, cell, race, size, 1, false, 0);
    };
    a.find_placeable_cell_near = [](const unit::unit_t& unit, stratum::cell_t start, int32_t dir,
                                    stratum::cell_t& found) {
        // The empty point selects the plain search; the slot below passes a real point and so gets
        // the directed one.
        return placeable_cell_near(unit, start, dir, std::nullopt, found);
    };
    a.find_placeable_cell_toward = [](const unit::unit_t& unit, stratum::cell_t start, int32_t dir,
                                      stratum::float2_t toward, stratum::cell_t& found) {
        return placeable_cell_near(unit, start, dir, toward, found);
    };
    // The deviltry skills open at the number of roster kinds that take part.
    a.deviltry_skills = [] {
        // Only records whose flag is 0 count. With five records of which two have another flag,
        // kinds is 3 and the lists for level 3 are read. The count is taken anew on each call, so
        // a changed roster shows at once.
        int32_t kinds = 0;
        for (const auto& [id, record] : data::game_data().dvalet.get())
            if (record.flag == 0) ++kinds;
        std::vector<int32_t> skills;
        // An entry without a runtime has no skill id to read and is passed over, so the result can
        // be shorter than the entries; the rest keep their order.
        for (const deviltry_entry_t& entry : deviltry_lists_for_level(kinds).entries)
            if (entry.runtime != nullptr) skills.push_back(entry.runtime->skill_id());
        return skills;
    };
}

// Runs before the battle is constructed (see make_battle_system), so nothing called directly here
// may count on a current battle.
void install_battle_system_services() {
    logic::install_range_service();
    logic::install_logic_record_writers();
    logic::install_alternate_form_service();
    logic::install_warp_service();
    logic::install_sight_services(&BtlExclamation);
    logic::install_step_service();
    actions::install_turn_callbacks();
    actions::install_action_catalogue();
    install_placement_services();
    logic::install_reaction_steps();
    logic::install_turn_starts();
    install_reaction_services();
    install_summon_services();
    install_move_services();
    install_defeat_drops();
    install_skill_ai_services();
    install_defeat_reward_services();
    install_turn_spawn_services();

    // Until a field scene loads the floors' field files, the floor lays its own
    // pieces into the battle's 3D layer.
    if (!battle_services().load_field_files) {
        battle_services().load_field_files = [](battle_system_t& system, const counted_string_t& field_name,
                                                int32_t field_mode, bool) {
            // Pieces can be laid only for a floor that has been built; without one the load
            // reports failure instead of reading a null floor.
            if (system.floor == nullptr) return false;
            const ROGUE::floor_seed_t seed{system.seed[0], system.seed[1], system.seed[2], system.seed[3]};
            return stratum::show_floor_field(system, *system.floor, seed, field_mode,
                                             field_name.to_std_string());
        };
    }

    // A floor of a fixed size (kinds 2 and 5, a record's fixed cell) is an open floor
    // of that many cells, until a field scene brings maps of its own.
    if (!battle_services().build_floor_at) {
        battle_services().build_floor_at = [](battle_system_t& system, stratum::cell_t size) {
            // The four seed words of the battle are passed on unchanged, here and in the loader
            // above, so both work from the same floor seed.
            const ROGUE::floor_seed_t seed{system.seed[0], system.seed[1], system.seed[2], system.seed[3]};
            return system.stratum.build_at(seed, &system, &system, size);
        };
    }

    logic::ai_services_t& ai = logic::ai_services();
    ai.time_stopped = [] {
        const battle_system_t* system = battle_system();
        // Time counts as stopped exactly while the floor event holds a stop object; no separate
        // flag has to be kept in step.
        return system != nullptr && system->floor_event.stw != nullptr;
    };
    ai.skip_enabled = [] { return BtlSkipEnable != 0; };
    ai.kind_1015_in_rect = [](const stratum::both_edge_t& rect) {
        battle_system_t* system = battle_system();
        return system != nullptr && system->lowers_index.any_in_rect_if(rect, is_kind_1015);
    };
    ai.any_kind_1015 = [] {
        battle_system_t* system = battle_system();
        if (system == nullptr || system->floor == nullptr) return false;
        // Built from the current floor's measures, which is why a missing floor is answered first.
        // A floor 40 wide and 30 high gives {0, 0} and {40, 30}.
        const stratum::both_edge_t whole{{0, 0}, {system->floor->width, system->floor->height}};
        return system->lowers_index.any_in_rect_if(whole, is_kind_1015);
    };

    // Items, states and the small actions of the catalogue.
    actions::action_services_t& catalogue = actions::action_services();
    catalogue.reverse_memory = [](logic::ai_t& record, const stratum::floor_t& floor, stratum::cell_t cell) {
        logic::reverse_memory(record, floor, cell);
    };
    // The battle core stays busy while a token the catalogue registers lives.
    catalogue.register_wait_token = [](std::weak_ptr<void> token) {
        // The token arrives as a weak pointer, so its owner decides how long it lives. Without a
        // battle it is simply dropped.
        if (battle_system_t* system = battle_system()) system->keep_alive(std::move(token));
    };
    catalogue.any_boss_alive = [] {
        const battle_system_t* system = battle_system();
        return system != nullptr && boss_alive(*system);
    };
    // This copies the function just assigned, so it must come after that assignment. Replacing the
    // catalogue's slot later does not change the one used here.
    ai.any_boss_alive = catalogue.any_boss_alive;
    ai.sacrifice_state = [] {
        const battle_system_t* system = battle_system();
        return system != nullptr ? system->floor_event.sacrifice_state : 0;
    };

    logic::position_services().wake_all_enemies = [] {
        if (battle_system_t* system = battle_system()) logic::wake_all_enemies(*system);
    };

    install_population_services();
    install_presentation_services();

    install_battle_query_services();

    // The record pointer starts null in a new battle, so the battle and the record are tested
    // separately; 0 stands for either one missing.
    logic::logic_services().floor_level = [] {
        const battle_system_t* system = battle_system();
        return system != nullptr && system->floor_info.record != nullptr
                   ? system->floor_info.record->second_word()
                   : 0;
    };
}

}  // namespace quenlow::battle
