/*
 * Creates the player and companion units, enters them into the battle's shared maps and queues
 * their actors with the interface. set_player makes the player first, then the companions around
 * it, and hands back a command node for each; finish_player_setup later pushes condition updates
 * behind those nodes, so they run after the commands already queued for the unit. The units map
 * holds the strong references, while the companion containers are read through weak links. The
 * lookups at the end answer from these containers, two of them through sorted cell lists built on
 * first use.
 */
#include "battle/system/unit_factories.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>

#include "battle/ai/placement.h"
#include "battle/base/interface.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/conditions.h"
#include "battle/logic/moved_units.h"
#include "battle/system/active_player.h"
#include "battle/system/actor_descriptions.h"
#include "battle/system/battle_lifecycle.h"
#include "battle/system/battle_system.h"
#include "battle/unit/create.h"
#include "battle/unit/hold.h"
#include "battle/unit/unit.h"
#include "data/btConfig.h"
#include "data/companions.h"
#include "data/game_data.h"
#include "data/record_tables.h"
#include "data/run_state.h"
#include "engine/driver.h"

namespace quenlow::battle {

namespace {

constexpr int32_t kNoAppearance = 0x21FFFFFF;
constexpr int32_t kObject1015 = 0x3F7;
// The skill whose condition actions a pending floor-entry blessing gives the player.
constexpr int32_t kEntryConditionSkill = 0x01000055;
constexpr int32_t kConditionActionType = 4;

// The companions of the container that can still be locked, in party order.
std::vector<std::shared_ptr<unit::valet_unit_t>> live_companions(const battle_system_t& system) {
    // Holds strong references, so the companions stay alive while a caller walks the list, and
    // changes to system.companions cannot upset that walk.
    std::vector<std::shared_ptr<unit::valet_unit_t>> out;
    for (const auto& [key, weak] : system.companions)
        if (auto valet = weak.lock()) out.push_back(std::move(valet));
    return out;
}

// The room a set-up without a cell starts in: the next locate value, not stored.
stratum::both_edge_t start_room(const battle_system_t& system) {
    const stratum::floor_t* floor = system.floor;
    // Without a floor or rooms the area is empty at 0,0, and set_player then takes 0,0 as the
    // centre.
    if (floor == nullptr || floor->room_count <= 0) return {{0, 0}, {0, 0}};
    // The draw is made on a copy of the generator. Drawing from rng_locate itself would shift
    // every later value taken from it. With 5 rooms, a drawn value of 13 picks room 3.
    Xorshift::xorshift_t<64> peek = system.rng_locate;
    const uint32_t index = peek() % static_cast<uint32_t>(floor->room_count);
    return floor->stratum_room_area(static_cast<int32_t>(index));
}

// Distance in steps when a diagonal step counts as one: from 2,3 to 5,4 it is max(3, 1) = 3.
int32_t chebyshev(stratum::cell_t a, stratum::cell_t b) {
    return std::max(std::abs(a.x - b.x), std::abs(a.z - b.z));
}

// Among the centre and its ring the fitting cell nearest the target (the first on a
// tie), else the first fitting cell further out.
std::optional<stratum::cell_t> find_cell_toward(battle_system_t& system, const info::unitinf_t& record,
                                                stratum::cell_t centre, int32_t dir, stratum::cell_t target) {
    // The size word at 16 is raised to at least 1, so a record holding 0 is still tested as one
    // cell.
    auto fits = [&](stratum::cell_t c) {
        return logic::can_place_rect(&system, c, record.game_id(), std::max(1, record.read_i32(16)), 1, false,
                                     0);
    };
    // add_companion passes -1 when the player's direction is outside 0 to 7; the spiral then
    // starts from direction 0.
    const int32_t spiral_dir = dir >= 0 && dir <= 7 ? dir : 0;
    std::optional<stratum::cell_t> best;
    int32_t best_distance = 0;
    // When centre and target are the same cell, as in add_companion without a given centre, the
    // whole ring lies at distance 1, so the first fitting ring cell in spiral order wins unless
    // the centre itself fits. The strict comparison below is what keeps the earlier cell on a tie.
    for (int32_t n = 0; n < 9; ++n) {
        const stratum::cell_t c = logic::spiral_cell(centre, n, spiral_dir);
        if (!fits(c)) continue;
        const int32_t d = chebyshev(c, target);
        if (!best || d < best_distance) {
            best = c;
            best_distance = d;
        }
    }
    if (best) return best;
    // Distance to the target no longer counts here: spiral order decides, and the search gives up
    // after index 199.
    for (int32_t n = 9; n < 200; ++n) {
        const stratum::cell_t c = logic::spiral_cell(centre, n, spiral_dir);
        if (fits(c)) return c;
    }
    return std::nullopt;
}

// Behind everything the first container holds now: what was just queued for a unit
// runs before whatever is chained here.
command_node_t node_behind_queue(const battle_system_t& system) {
    const Interface::interface_t* f = system.interface ? system.interface->commands() : nullptr;
    return f != nullptr ? f->get_main_container()->after_all() : nullptr;
}

// Removes the other player-type units together with their actors, and empty map entries as well.
// The actor is erased first because its id is read from the unit, which may be gone once the map
// lets go of it. The walk continues from the iterator that erase returns, since the erased one is
// no longer valid.
void drop_player_units_but(battle_system_t& system, int32_t keep) {
    for (auto it = system.units.begin(); it != system.units.end();) {
        const auto& unit = it->second;
        if (!unit) {
            it = system.units.erase(it);
        } else if (unit->id != keep && (unit->flags() & unit::kTypePlayer) != 0) {
            if (system.interface) system.interface->erase_actor(unit->id);
            it = system.units.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

int32_t appearance_race(const info::unitinf_t& record) {
    const int32_t third = record.read_i32(8);
    return third == kNoAppearance ? record.game_id() : third;
}

int32_t actor_flag_now(const battle_system_t& system) {
    return system.init_token ? 0 : 2;
}

void queue_unit_actor(battle_system_t& system, unit::unit_t& unit) {
    if (!system.interface) return;
    // The flag is read once and given to both calls, so the actor and its follow-up commands agree
    // on it. The follow-up comes second because it refers to an actor already queued.
    const int32_t flag = actor_flag_now(system);
    system.interface->add_actor(describe_unit_actor(system, unit), flag);
    after_unit_actor(system, unit, flag);
}

void queue_enemy_actor(battle_system_t& system, unit::unit_t& enemy, const std::shared_ptr<void>& chain,
                       uint8_t hide_detail) {
    if (!chain) return queue_unit_actor(system, enemy);
    if (!system.interface) return;
    const int32_t flag = actor_flag_now(system);
    system.interface->add_hidden_actor(describe_unit_actor(system, enemy), flag, chain, hide_detail,
                                       flag == 2);
    after_unit_actor(system, enemy, flag);
}

void queue_lower_actor(battle_system_t& system, unit::lower_t& object, const std::shared_ptr<void>& chain) {
    if (!system.interface) return;
    const int32_t flag = actor_flag_now(system);
    // Unlike queue_enemy_actor, the last argument stays false even after the set-up, so a hidden
    // floor object is not sent the way a hidden enemy is.
    if (chain)
        system.interface->add_hidden_actor(describe_lower_actor(system, object), flag, chain, 0, false);
    else
        system.interface->add_actor(describe_lower_actor(system, object), flag);
    after_lower_actor(system, object, flag);
}

// ---- the player ----

set_player_result_t set_player(battle_system_t& system, int32_t race, stratum::cell_t cell, int32_t dir) {
    // One unset coordinate is enough to look up the room, but each is filled in separately: a
    // given x of 9 with an unset z keeps the 9. A room from 4 to 11 has its centre at (11 - 4) / 2
    // + 4 = 7.
    if (cell.x == stratum::kUnsetCoord || cell.z == stratum::kUnsetCoord) {
        const stratum::both_edge_t room = start_room(system);
        const stratum::cell_t centre{(room.end.x - room.begin.x) / 2 + room.begin.x,
                                     (room.end.z - room.begin.z) / 2 + room.begin.z};
        if (cell.x == stratum::kUnsetCoord) cell.x = centre.x;
        if (cell.z == stratum::kUnsetCoord) cell.z = centre.z;
    }
    if (dir == -1) dir = 4;

    set_player_result_t result;
    result.player = make_player_from_save(system, race, cell, dir, true);
    if (!result.player) return {};
    // Taken before any companion is made, so the node stands behind the player's own commands and
    // not behind the companions'.
    result.player_node = node_behind_queue(system);
    system.state.reference_cell = index_of_cell(system, result.player->area().begin);

    // The roster's order first, then the rest of the active set by id.
    const std::set<int32_t>& active = data::game_data().avalet.get();
    // The order matters: add_companion gives each newcomer a cockpit number after the last one, so
    // the ids listed first also come first in the party. The find in the second loop keeps an id
    // from being listed twice.
    std::vector<int32_t> ids;
    for (const auto& [id, record] : data::game_data().dvalet.get())
        if (active.count(id) != 0) ids.push_back(id);
    for (const int32_t id : active)
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    for (const int32_t id : ids) {
        add_companion_options_t options;
        options.centre = result.player->area().begin;
        // A companion that cannot be added is left out without failing the set-up; result.ok
        // depends on the player alone.
        if (const added_companion_t added = add_companion(system, id, options)) {
            result.companions[added->id] = added.valet;
            result.companion_nodes[added->id] = added.node;
        }
    }

    if (system.floor_start_pending) {
        // Cleared before the start runs, so a set_player call made from inside it would not start
        // the floor a second time. The start comes after the companions so that it finds the party
        // in place.
        system.floor_start_pending = false;
        preload_valet_actors(system);
        system.run_floor_start(*result.player);
    }
    result.ok = true;
    return result;
}

std::shared_ptr<unit::player_unit_t> make_player_from_save(battle_system_t& system, int32_t race,
                                                           stratum::cell_t cell, int32_t dir, bool silent) {
    const info::unitinf_t* record = find_unitinf(race);
    if (record == nullptr) return nullptr;
    // This strong reference keeps the replaced unit alive until the function returns, even after
    // drop_player_units_but has taken it out of the units map. Its HP and id are still needed
    // along the way.
    const auto previous = find_active_player(system);
    const double previous_hp = previous ? previous->current_hp() : DBL_MAX;

    auto player = unit::create_player(system, record, cell, dir, unit::kTypePlayer, previous.get());
    if (!player) return nullptr;
    // A change of player never heals and never kills: with 50 HP of its own and 30 on the previous
    // player the new one gets 30, and with 0 on the previous one it gets 1. Without a previous
    // player DBL_MAX leaves the 50 as they are.
    unit::set_player_hp(&system, std::max(std::min(player->current_hp(), previous_hp), 1.0));
    // The new player's sight is computed afresh.
    data::get_status_section().modify().derived[0] = 0;
    system.active_player = player;
    system.units.insert_or_assign(player->id, player);
    queue_unit_actor(system, *player);
    if (system.interface) {
        system.interface->set_focus(player->id);
        system.interface->set_pc_gauge_value(race);
        if (!silent && (record->raw[70] & 0x20) != 0) system.interface->voice(race);
    }

    // A carried unit goes on with the new player.
    if (player->hug) {
        // The holder link and the actors are moved over before drop_player_units_but runs, because
        // end_hug_of names the old player's actor, which is erased there.
        if (auto carried = player->hug->held()) {
            player->hug->holder_link = unit::id_link_t(player);
            if (system.interface && previous) {
                system.interface->hug_actor(player->id, carried->id);
                system.interface->end_hug_of(previous->id);
            }
        }
    }
    drop_player_units_but(system, player->id);
    data::set_ivalue(0, race);
    logic::emit_update_marker(*player);

    if (system.interface) {
        const double hp = player->raw_hp();
        const double hp_max = player->max_hp();
        // Anything below 1 is shown as 0 and anything above the maximum as the maximum: 0.6 of 40
        // shows 0, and 45 of 40 shows 40.
        system.interface->set_pc_hp(hp < 1.0 ? 0.0 : std::min(hp, hp_max), hp_max, true);
        system.interface->set_tp(unit::get_player_tp_clamped(), std::max(0, config_table_get_int(3, 1)),
                                 player->id);
    }
    return player;
}

void refresh_player_actor(battle_system_t& system, unit::unit_t& unit, const command_node_t& node,
                          int32_t flag) {
    // Stays false when neither the passive list nor the conditions were touched, and then no
    // command is sent to the interface.
    bool changed = false;
    const unit::passive_list_t* list = unit.passive_list();
    if (list != nullptr && !list->empty()) {
        if (unit::passive_list_t* writable = unit.passive_list_for_write()) writable->clear();
        changed = true;
    }
    // A pending floor-entry blessing: the condition actions of its skill, once.
    if (flag != 0 && data::get_ivalue(22) > 0) {
        // The value is used up before the skill is looked up, so it is spent even if no record is
        // found or no condition takes hold.
        data::set_ivalue(22, -1);
        if (const info::skillinf_t* head = find_skillinf_by_value(kEntryConditionSkill)) {
            const uint8_t kind = unit.hostile_flags();
            // Picks which of three turn counts applies, stored 4 bytes apart from 36. Flags of 0
            // read offset 36, flags of 0x01 read 40, and flags of 0x03 read 44 because bit 0x02
            // outranks the rest.
            const size_t side = kind == 0 ? 0 : (kind & 0x02) != 0 ? 2 : 1;
            for (const info::skillinf_t* action : logic::skill_action_records(*head)) {
                if (action->word28() != kConditionActionType) continue;
                const info::conditioninf_t* condition = logic::condition_record(action->read_i32(32));
                if (condition == nullptr) continue;
                const int32_t turns = action->read_i32(36 + 4 * side);
                if (logic::grant_condition(unit, *condition, action->read_i32(48), turns, 0, nullptr).added)
                    changed = true;
            }
        }
    }
    if (changed && system.interface) {
        std::vector<int32_t> ids = unit.display_condition_ids();
        std::sort(ids.begin(), ids.end());
        std::vector<int32_t> raw;
        unit.display_condition_ids_raw(raw);
        const Interface::interface_t* f = system.interface->commands();
        // With a node the update waits behind the unit's set-up commands; sent directly, it could
        // run before the actor exists. The raw id list goes along only on the direct path.
        if (node && f != nullptr)
            node->push(f->set_conditions(unit.id, ids, {}));
        else
            system.interface->set_conditions(unit.id, ids, raw);
    }
}

void finish_player_setup(battle_system_t& system, const set_player_result_t& setup) {
    if (auto player = find_active_player(system)) refresh_player_actor(system, *player, setup.player_node, 1);
    for (const auto& valet : live_companions(system)) {
        // A companion that joined outside this set-up has no entry here and is refreshed with a
        // null node, which takes the direct path.
        const auto it = setup.companion_nodes.find(valet->id);
        refresh_player_actor(system, *valet, it != setup.companion_nodes.end() ? it->second : nullptr, 0);
    }
    // The set-up changed what the entries hold: each is written afresh at the next save.
    for (auto& [id, entry] : data::get_status_section().modify().units) entry.mark_changed();
}

// ---- companions ----

namespace {

// What add_companion needs before it may start. The shared pointer keeps the player alive while
// the companion is placed beside it.
struct candidate_t {
    std::shared_ptr<unit::player_unit_t> player;
    const info::unitinf_t* record = nullptr;
};

std::optional<candidate_t> companion_candidate(battle_system_t& system, int32_t valet_id) {
    // Asked with living_only false, so a dead companion that still exists also blocks a second one
    // with the same id.
    if (has_valet(system, valet_id, false)) return std::nullopt;
    candidate_t c{find_active_player(system), find_unitinf(valet_id)};
    if (!c.player || c.record == nullptr) return std::nullopt;
    return c;
}

}  // namespace

added_companion_t add_companion(battle_system_t& system, int32_t valet_id,
                                const add_companion_options_t& options) {
    const auto candidate = companion_candidate(system, valet_id);
    if (!candidate) return {};
    const unit::player_unit_t& player = *candidate->player;
    // Two steps on, wrapping at 8: a player facing 7 gives 1.
    int32_t dir = player.dir() >= 0 && player.dir() <= 7 ? (player.dir() + 2) % 8 : -1;
    if (options.player_direction) dir = player.dir();

    stratum::cell_t cell{};
    // An exact cell is used without asking whether the unit fits there, so the caller must have
    // settled that. Otherwise the search runs, and finding no cell adds nothing.
    if (options.cell && options.cell->x != stratum::kUnsetCoord) {
        cell = *options.cell;
    } else {
        const auto found =
            find_cell_toward(system, *candidate->record, options.centre.value_or(player.area().begin), dir,
                             player.area().begin);
        if (!found) return {};
        cell = *found;
    }

    unit::object_params_t::valet_extension_t extension;
    // One past the last key's number, so the newcomer sorts behind the present companions: after a
    // last number of 2 it gets 3, and in an empty container 0. resequence_valets runs once it is
    // registered.
    extension.cockpit =
        system.companions.empty() ? 0 : static_cast<int32_t>(system.companions.rbegin()->first.cockpit) + 1;
    extension.cockpit_flag = options.key_flag;
    extension.spare = options.value;
    auto valet = unit::create_valet(system, candidate->record, cell, dir, extension);
    if (!valet) return {};
    valet->store_hp(DBL_MAX);
    valet->passive_list_for_write()->clear();
    register_valet(system, valet);
    resequence_valets(system);
    system.units.insert_or_assign(valet->id, valet);
    unit::watch_npc(valet);
    // The actor is queued before the panel and the hiding, since hide_actor_while refers to it by
    // unit id. The node returned at the end is taken after all three and so stands behind them.
    queue_unit_actor(system, *valet);
    if (system.interface) {
        if (options.add_panel) system.interface->add_valet_cockpit(valet_panel_of(*valet));
        if (options.hidden_while) system.interface->hide_actor_while(valet->id, options.hidden_while, 0);
    }
    return {valet, node_behind_queue(system)};
}

// ---- questions ----

std::shared_ptr<unit::valet_unit_t> find_valet(const battle_system_t& system, int32_t valet_id,
                                               bool living_only) {
    if (valet_id == 0) return nullptr;
    const auto it = system.valet_by_record.find(valet_id);
    if (it == system.valet_by_record.end()) return nullptr;
    // The record may outlive its unit; a link that no longer locks counts as no companion.
    auto valet = it->second.lock();
    if (!valet || (living_only && !unit::unit_is_alive(*valet))) return nullptr;
    return valet;
}

bool has_valet(const battle_system_t& system, int32_t valet_id, bool living_only) {
    return find_valet(system, valet_id, living_only) != nullptr;
}

const std::vector<int32_t>& static_unit_cells(battle_system_t& system) {
    // The list is built once and then returned unchanged until floor_object_list_a is reset, so
    // code that adds, removes or moves such a unit has to reset it. The returned reference does
    // not outlive that reset.
    if (!system.floor_object_list_a) {
        auto list = std::make_unique<std::vector<int32_t>>();
        for (const auto& [id, unit] : system.units)
            if (unit && unit->race != nullptr && (unit->race->raw[70] & 0x02) != 0)
                list->push_back(index_of_cell(system, unit->area().begin));
        std::sort(list->begin(), list->end());
        system.floor_object_list_a = std::move(list);
    }
    return *system.floor_object_list_a;
}

bool rect_has_object_1015(battle_system_t& system, const stratum::both_edge_t& rect) {
    // Kept like the list above, so a change to these objects needs floor_object_list_b reset. The
    // sort is required by the binary search below.
    if (!system.floor_object_list_b) {
        auto list = std::make_unique<std::vector<int32_t>>();
        for (const auto& entry : system.lowers_index.entries)
            if (entry.object && entry.object->data_id() == kObject1015)
                list->push_back(index_of_cell(system, entry.object->cell()));
        std::sort(list->begin(), list->end());
        system.floor_object_list_b = std::move(list);
    }
    const std::vector<int32_t>& cells = *system.floor_object_list_b;
    // The end is exclusive: from 2,2 to 4,3 only the cells 2,2 and 3,2 are checked, and an empty
    // rectangle gives false.
    for (int32_t z = rect.begin.z; z < rect.end.z; ++z)
        for (int32_t x = rect.begin.x; x < rect.end.x; ++x) {
            const int32_t index = index_of_cell(system, {x, z});
            if (index >= 0 && std::binary_search(cells.begin(), cells.end(), index)) return true;
        }
    return false;
}

std::vector<unit::event_entry_t> player_event_entries(battle_system_t& system, int32_t kind) {
    const auto player = find_active_player(system);
    if (!player) return {};
    return player->event_entries(kind);
}

}  // namespace quenlow::battle
