/*
 * Supplies the table of Lua functions through which scripts ask about the player and place or hand
 * over the selected item. Those that need the battle fetch it on every call and, when there is
 * none, answer with an unset coordinate, -1, false or nothing. The selected item is state shared
 * between calls: add_select_item leaves it in place, while carry_enemy uses it up.
 */
#include "battle/system/unit_script.h"

#include <memory>

#include "battle/system/battle_system.h"
#include "battle/system/floor_contents.h"
#include "battle/system/placement_services.h"
#include "battle/system/script_api.h"
#include "battle/system/unit_factories.h"
#include "battle/unit/unit.h"
#include "data/game_data.h"
#include "data/items.h"
#include "data/record_tables.h"

namespace quenlow::battle {

namespace {

constexpr int32_t kNone = stratum::kUnsetCoord;
// An enemy with this flag may carry more than one item; see carry_enemy.
constexpr uint32_t kBossBit = 0x200u;

// Script coordinates lie 2 below the battle's, so battle cell 2 is 0 to a script, and from_script
// turns it back into 2. The unset value passes unshifted in both directions, or neither side would
// recognise it.
int32_t to_script(int32_t v) {
    return v == kNone ? kNone : v - 2;
}
int32_t from_script(int32_t v) {
    return v == kNone ? kNone : v + 2;
}

std::shared_ptr<unit::player_unit_t> active_player() {
    const battle_system_t* system = battle_system();
    return system != nullptr ? system->get_active_player() : nullptr;
}

int player_x(lua_State* L) {
    const auto player = active_player();
    return push_script_int(L, player ? to_script(player->area().begin.x) : kNone);
}
int player_z(lua_State* L) {
    const auto player = active_player();
    return push_script_int(L, player ? to_script(player->area().begin.z) : kNone);
}
int player_dir(lua_State* L) {
    const auto player = active_player();
    return push_script_int(L, player ? player->dir() : -1);
}

int drop_inf_name(lua_State* L) {
    const data::floor_context_t& inf = data::game_data().inf;
    const char* name = "droppedinf_normal_t";
    // The rank test also guards the array index: rank 3 reads entry 2, while rank 0 or 4 keeps the
    // normal name.
    if (inf.dungeon_mode == 1 && inf.maze_rank >= 1 && inf.maze_rank <= 3) {
        static const char* const kKaerazu[] = {"droppedinf_kaeraz1_t", "droppedinf_kaeraz2_t",
                                               "droppedinf_kaeraz3_t"};
        name = kKaerazu[inf.maze_rank - 1];
    } else if (inf.dungeon_mode == 3 && inf.maze_rank >= 1 && inf.maze_rank <= 3) {
        name = "droppedinf_kodoku_t";
    }
    lua_pushstring(L, name);
    return 1;
}

int has_restore(lua_State* L) {
    return push_script_bool(L, !data::game_data().battle_backup_bytes.empty());
}

int add_select_item(lua_State* L) {
    battle_system_t* system = battle_system();
    const data::item_t* item = data::selected_item();
    // The item's id doubles as the key of its unit record; an item without such a record cannot be
    // laid.
    const info::unitinf_t* record = item != nullptr ? find_unitinf(item->id) : nullptr;
    if (system == nullptr || record == nullptr) return push_script_bool(L, false);
    stratum::cell_t cell{from_script(script_int(L, 1)), from_script(script_int(L, 2))};
    int32_t dir = 4;
    if (!place_unit(*system, *record, cell, dir, 1, false, 0.0)) return push_script_bool(L, false);
    // The selection stays: the script may lay the same item again.
    return push_script_bool(L, btl_add_select_item(*system, *record, cell, *item, true) != nullptr);
}

int carry_enemy(lua_State* L) {
    battle_system_t* system = battle_system();
    if (system == nullptr) return push_script_bool(L, false);
    const auto it = system->units.find(script_int(L, 1));
    // The cast turns away ids that belong to the player, a companion or another kind of unit.
    auto* enemy = it != system->units.end() ? dynamic_cast<unit::enemy_unit_t*>(it->second.get()) : nullptr;
    if (enemy == nullptr) return push_script_bool(L, false);
    const data::item_t* item = data::selected_item();
    // Without the flag an enemy takes an item only while it carries none, so a second call for it
    // returns false. A refusal leaves the selection as it was.
    const bool may_carry = (enemy->flags() & kBossBit) != 0 || enemy->status().carried.empty();
    if (!may_carry || item == nullptr) return push_script_bool(L, false);
    // Copied before the selection is cleared, because item points at the selected item itself.
    enemy->status().carried.push_back(*item);
    data::clear_selected_item();
    return push_script_bool(L, true);
}

int add_rescued_item(lua_State* L) {
    return push_script_bool(L, false);
}

int preload(lua_State* L) {
    battle_system_t* system = battle_system();
    const info::unitinf_t* record = find_unitinf(script_int(L, 1));
    if (system != nullptr && record != nullptr && system->interface)
        system->interface->preload_actor(appearance_race(*record));
    return 0;
}

}  // namespace

const luaL_Reg* battle_unit_script_functions() {
    // Static, so the returned pointer stays valid; the null pair marks the end for Lua.
    static const luaL_Reg functions[] = {
        {"BTL_GetPlayerX", player_x},     {"BTL_GetPlayerZ", player_z},
        {"BTL_GetPlayerDir", player_dir}, {"BTL_GetDropInfName", drop_inf_name},
        {"BTL_HasRestore", has_restore},  {"_BTL_AddSelectItem", add_select_item},
        {"_BTL_CarryEnemy", carry_enemy}, {"_BTL_AddRescuedItem", add_rescued_item},
        {"BTL_PreLoad", preload},         {nullptr, nullptr},
    };
    return functions;
}

}  // namespace quenlow::battle
