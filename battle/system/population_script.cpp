/*
 * Populates a battle on behalf of scripts and of the lower battle folders. Small Lua wrappers read
 * the arguments and push one result, while the btl_ functions do the work or hand it to the
 * spawning and setup code. A cell given by a script passes through from_script, is settled by the
 * placement search, and then goes to spawn_enemy or add_floor_object. The battle is looked up with
 * battle_system() at the time of each operation, so the service slots filled by
 * install_population_services hold no pointer to it and give an empty or default answer when there
 * is none.
 */
#include "battle/system/population_script.h"

#include <climits>
#include <map>

#include "battle/actions/action_services.h"
#include "battle/ai/ai_services.h"
#include "battle/logic/services.h"
#include "battle/system/active_player.h"
#include "battle/system/battle_system.h"
#include "battle/system/enemy_spawning.h"
#include "battle/system/floor_contents.h"
#include "battle/system/floor_setup.h"
#include "battle/system/placement_services.h"
#include "battle/system/record_layout.h"
#include "battle/system/script_api.h"
#include "battle/system/unit_factories.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "data/game_data.h"
#include "data/record_tables.h"
#include "engine/script/extra_globals.h"
#include "olib/float_utils.h"
#include "olib/log_stream.h"

namespace quenlow::battle {

namespace {

constexpr int32_t kNone = stratum::kUnsetCoord;

// Script cells are grid cells minus 2; "none" passes unchanged.
int32_t from_script(int32_t v) {
    // Script 5 becomes grid 7. The unset mark must not be shifted, or cell_is_set would take it
    // for a real coordinate and no cell would be searched for.
    return v == kNone ? kNone : v + 2;
}

int set_player(lua_State* L) {
    return push_script_bool(L, btl_set_player_script(script_int(L, 1), script_int(L, 2), script_int(L, 3)));
}
int get_active_player(lua_State* L) {
    return push_script_int(L, data::get_ivalue(0));
}
int set_active_player(lua_State* L) {
    return push_script_bool(L, btl_set_active_player(script_int(L, 1)));
}
int next_active_player(lua_State* L) {
    return push_script_int(L, btl_next_active_player());
}
int prev_active_player(lua_State* L) {
    return push_script_int(L, btl_prev_active_player());
}
int add_any_unit(lua_State* L) {
    return push_script_int(L, btl_add_any_unit(script_int(L, 1), script_int(L, 2), script_int(L, 3),
                                               script_int(L, 4), script_int(L, 5), script_int(L, 6)));
}
int add_initial_enemy(lua_State* L) {
    return push_script_bool(L, btl_add_initial_enemy(script_int(L, 1), script_int(L, 2)));
}
// Takes nothing from the script; the fixed pair 0, 1 is what sets it apart from add_initial_enemy.
int add_initial_rescue_enemy(lua_State* L) {
    return push_script_bool(L, btl_add_initial_enemy(0, 1));
}
int add_initial_stop(lua_State* L) {
    return push_script_bool(L, btl_add_initial_stops());
}
// Read with lua_toboolean, so a script passing the number 0 turns the option on.
int add_initial_trap(lua_State* L) {
    return push_script_bool(L, btl_add_initial_trap(false, lua_toboolean(L, 1) != 0));
}
int add_initial_item(lua_State* L) {
    return push_script_bool(L, btl_add_initial_item(false));
}

std::optional<stratum::cell_t> exit_cell() {
    battle_system_t* system = battle_system();
    if (system == nullptr) return std::nullopt;
    const exit_result_t exit = find_exit_trap(*system);
    if (!exit.trap) return std::nullopt;
    return exit.trap->cell();
}

// Searches room cells outside the avoid rectangle for one that fits the unit. The unit's own
// record is preferred and its race is the fallback. The cell starts unset because a set one would
// be kept as it is, and direction 4 is below the limit above which a random one is drawn. The
// generator step taken by collect_cells is spent even when no cell is found.
std::optional<stratum::cell_t> placement_cell(const unit::unit_t& unit, const stratum::both_edge_t& avoid) {
    battle_system_t* system = battle_system();
    const info::unitinf_t* record = unit.data() != nullptr ? unit.data() : unit.race;
    if (system == nullptr || record == nullptr) return std::nullopt;
    stratum::cell_t cell{kNone, kNone};
    int32_t dir = 4;
    const std::vector<int32_t> candidates = collect_cells(*system, 0, false, false, true, &avoid);
    if (!place_in_sparse_region(*system, *record, cell, dir, candidates, 0.0)) return std::nullopt;
    return cell;
}

constexpr const char* kPopulationSource = "battle\\btSystem";

void log_entry(const char* what, int index) {
    get_logstream() << kPopulationSource << "(" << __LINE__ << "): error: BTL_AddInitialStopSp: " << what
                    << " x[" << index << "]" << std::endl;
}

}  // namespace

// Builds a weight per stop id from the script's table and passes it on with the percentage. It
// leaves no result for the script, whether it works or returns early.
int btl_add_initial_stop_sp(lua_State* L) {
    battle_system_t* system = battle_system();
    if (system == nullptr || !lua_istable(L, 1)) return 0;
    lua_rawgeti(L, 1, 1);
    const double percentage = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0.0;
    lua_pop(L, 1);
    // Written as a negated test so that NaN also ends the call here, along with zero and negative
    // values.
    if (!(percentage > 0.0)) return 0;

    // Repeated ids add up: {30, 101, 101, {102, 3}} gives a percentage of 30, weight 2 for id 101
    // and weight 3 for id 102. The map is ordered by id, so the order of the script's entries is
    // not kept.
    std::map<int32_t, double> weights;
    const int n = static_cast<int>(lua_objlen(L, 1));
    for (int i = 2; i <= n; ++i) {
        lua_rawgeti(L, 1, i);
        // The strict type test leaves out numeric strings, which end up logged as unknown; inside
        // an {id, weight} pair they are accepted. A nil within the length is logged as unknown
        // too.
        if (lua_type(L, -1) == LUA_TNUMBER) {
            const int32_t id = float_to_i32(lua_tonumber(L, -1));
            if (id != 0) weights[id] += 1.0;
        } else if (lua_istable(L, -1)) {
            lua_rawgeti(L, -1, 1);
            // The entry table has moved to -2 because the id was just pushed. After this line the
            // id is at -2 and the weight at -1.
            lua_rawgeti(L, -2, 2);
            if (!lua_isnumber(L, -2)) {
                log_entry("empty", i);
            } else {
                const int32_t id = float_to_i32(lua_tonumber(L, -2));
                // A pair without a numeric weight counts as 1, the same as a bare id.
                const double weight = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 1.0;
                if (id != 0) weights[id] += weight;
            }
            // Removes the id and the weight; the pop at the end of the loop then removes the entry
            // itself, keeping the stack level between rounds.
            lua_pop(L, 2);
        } else {
            log_entry("unknown", i);
        }
        lua_pop(L, 1);
    }
    add_scattered_stops(*system, percentage, weights);
    return 0;
}

bool btl_set_player_script(int32_t x, int32_t z, int32_t dir) {
    int32_t id = data::get_ivalue(0);
    const std::set<int32_t>& members = data::get_exist_section();
    // Value 0 holds the active member's id. A stale id is replaced in the stored value too, and
    // this happens before the battle is looked up, so the correction stays even when the call then
    // returns false.
    if (members.count(id) == 0) {
        if (members.empty()) {
            data::set_ivalue(0, 0);
            return false;
        }
        id = *members.begin();
        data::set_ivalue(0, id);
    }
    battle_system_t* system = battle_system();
    if (system == nullptr) return false;
    const set_player_result_t setup = set_player(*system, id, {from_script(x), from_script(z)}, dir);
    if (!setup.ok) return false;
    // Runs only after a successful set_player, whose result it needs.
    finish_player_setup(*system, setup);
    return true;
}

// Places first and creates second: the record's kind decides how the cell is searched for and then
// what is made at it. The direction reaches the placement and an enemy, but not a floor object.
int32_t btl_add_any_unit(int32_t id, int32_t x, int32_t z, int32_t dir, int32_t level, int32_t flags) {
    battle_system_t* system = battle_system();
    const info::unitinf_t* record = find_unitinf(id);
    if (system == nullptr || record == nullptr) return 0;
    stratum::cell_t cell{from_script(x), from_script(z)};
    const int32_t kind = record->kind();
    int32_t radius = 0;
    bool region = false;
    // Only kinds 3 to 5 may ask for distance from the player. Sub kinds 2 to 4 also leave out the
    // player's region and need the distance only on floor kind 1; the other sub kinds start at 6.
    // The remaining kinds keep radius 0 and get a single try.
    if (kind >= 3 && kind <= 5) {
        const int32_t sub = record_sub_kind(*record);
        if (sub >= 2 && sub <= 4) {
            region = true;
            radius = floor_kind_of(system->floor_info.kind_word) == 1 ? 6 : 0;
        } else {
            radius = 6;
        }
    }
    bool placed = false;
    // Relaxes the distance one cell at a time: a start of 6 allows up to seven tries, 6 down to 0.
    // A failed try leaves the cell unchanged, so the next one starts from the script's own
    // request.
    for (int32_t r = radius; r >= 0 && !placed; --r)
        placed = place_unit(*system, *record, cell, dir, r, region, 0.0);
    if (!placed) return 0;
    if (kind == 1) {
        enemy_options_t options;
        options.record = record;
        options.cell = cell;
        options.dir = dir;
        options.level = level;
        // Bit 0 makes a boss and bit 1 a mutant, so flags 3 asks for both. For floor objects the
        // flags are passed on undivided.
        options.boss = (flags & 1) != 0;
        options.mutant = (flags & 2) != 0;
        const auto enemy = spawn_enemy(*system, options);
        return enemy ? enemy->id : 0;
    }
    // The placement has already run, so anything it drew from the generators stays drawn although
    // nothing is added. Testing this earlier could change the later random results of the battle.
    if (kind == 0 || kind == 2) return 0;
    const auto object = add_floor_object(*system, *record, cell, level, flags);
    return object ? object->id : 0;
}

const luaL_Reg* population_script_functions() {
    // Static, so the returned pointer stays valid. New functions go before the null pair, which
    // ends the list for its reader.
    static const luaL_Reg functions[] = {
        {"_BTL_SetPlayer", set_player},
        {"BTL_GetActivePlayer", get_active_player},
        {"_BTL_SetActivePlayer", set_active_player},
        {"BTL_NextActivePlayer", next_active_player},
        {"BTL_PrevActivePlayer", prev_active_player},
        {"_BTL_AddAnyUnit", add_any_unit},
        {"_BTL_AddInitialEnemy", add_initial_enemy},
        {"_BTL_AddInitialRescueEnemy", add_initial_rescue_enemy},
        {"BTL_AddInitialStop", add_initial_stop},
        {"BTL_AddInitialTrap_", add_initial_trap},
        {"BTL_AddInitialItem", add_initial_item},
        {nullptr, nullptr},
    };
    return functions;
}

void install_population_services() {
    actions::action_services_t& a = actions::action_services();
    // The battle's plain globals, until the full set is installed.
    if (!script::register_battle_globals)
        script::register_battle_globals = [](lua_State* L) {
            lua_register(L, "BTL_AddInitialStopSp", btl_add_initial_stop_sp);
        };
    a.exit_cell = exit_cell;
    a.placement_cell = placement_cell;
    // Without a battle or a record the caller still gets an item, made from the id and 0 instead
    // of rolled.
    a.floor_equipment = [](int32_t id) {
        battle_system_t* system = battle_system();
        const info::unitinf_t* record = find_unitinf(id);
        if (system == nullptr || record == nullptr) return data::item_t::make(id, 0);
        return roll_floor_item(*system, *record, system->floor_info.record);
    };
    // Uses only the area's begin corner as the cell, with no placement search, and passes level 0
    // and flags 0.
    a.add_floor_object = [](const info::unitinf_t& record, const stratum::both_edge_t& area,
                            std::shared_ptr<int32_t> token) -> std::shared_ptr<unit::lower_t> {
        battle_system_t* system = battle_system();
        if (system == nullptr) return nullptr;
        return add_floor_object(*system, record, area.begin, 0, 0, std::move(token));
    };
    a.any_boss_alive = [] {
        battle_system_t* system = battle_system();
        return system != nullptr && has_living_boss(*system);
    };
    // Copies the slot assigned just above, so it must come after it; earlier, it would copy
    // whatever the slot held before.
    logic::ai_services().any_boss_alive = a.any_boss_alive;
    logic::ai_services().fixed_unit_cells = [] {
        battle_system_t* system = battle_system();
        return system != nullptr ? static_unit_cells(*system) : std::vector<int32_t>{};
    };
    logic::logic_services().show_unit_now = [](int32_t unit_id, const std::shared_ptr<int32_t>& token) {
        battle_system_t* system = battle_system();
        if (system == nullptr) return;
        const auto it = system->units.find(unit_id);
        // An id that is unknown or maps to an empty pointer is ignored, and the token is then not
        // passed on.
        if (it != system->units.end() && it->second) show_unit_actor(*system, *it->second, token);
    };
    // The request's cell goes straight to spawn_enemy without a placement search, unlike in
    // btl_add_any_unit. Its rank becomes the boss option, its form the mutant option and its token
    // the chain.
    logic::logic_services().spawn_enemy =
        [](const logic::spawn_request_t& request) -> std::shared_ptr<unit::unit_t> {
        battle_system_t* system = battle_system();
        if (system == nullptr) return nullptr;
        enemy_options_t options;
        options.record = request.record;
        options.cell = request.cell;
        options.dir = request.dir;
        options.level_mode = 0;
        options.level = request.level;
        options.boss = request.rank;
        options.mutant = request.form;
        options.chain = request.token;
        return spawn_enemy(*system, options);
    };
}

}  // namespace quenlow::battle
