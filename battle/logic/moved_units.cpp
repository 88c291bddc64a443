// Moved units and the position updates of the player and the NPCs.
#include "battle/logic/moved_units.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "battle/base/system.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/floor_filters.h"
#include "battle/logic/order_makers.h"
#include "battle/logic/outcome_reporters.h"
#include "battle/logic/turn_step.h"
#include "battle/stratum/area_geometry.h"
#include "battle/stratum/floor.h"
#include "battle/unit/hold.h"
#include "battle/unit/lower_index.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"

namespace quenlow::battle::logic {

namespace {

constexpr int32_t kCoverKind = 79;
constexpr int32_t kCoverObject = 1014;
// A trail holds at most the eight latest distinct cells, newest in front.
constexpr size_t kTrailLimit = 8;
// Door memories are shorter than trails: when a room has more doors than fit, the ones remembered
// last push out the earlier ones.
constexpr size_t kDoorMemoryLimit = 5;

// Gives -1 for a negative cell or when there is no floor, so callers can treat "outside the grid"
// and "in no room" alike. Any other result therefore also proves that system and floor exist.
int32_t room_of_number(const system_t* system, int32_t cell) {
    if (system == nullptr || system->floor == nullptr || cell < 0) return -1;
    return system->floor->stratum_room_of_cell(static_cast<stratum::grid_no>(cell));
}

int32_t room_of_area(const system_t* system, const stratum::both_edge_t& area) {
    if (system == nullptr || system->floor == nullptr) return -1;
    return system->floor->room_index_at(area.begin);
}

// The binary search relies on stratum_room_at() giving the room's door cells in ascending order;
// an unsorted list would make doors go unnoticed.
bool is_door_of(const system_t* system, int32_t room, int32_t cell) {
    if (system == nullptr || system->floor == nullptr || room < 0) return false;
    const auto& doors = system->floor->stratum_room_at(room);
    return std::binary_search(doors.begin(), doors.end(), static_cast<stratum::grid_no>(cell));
}

// The scope orders of an NPC's own update, addressed for the NPC, through the
// builders' basic flush.
void append_npc_scope_orders(act::order_list_t& orders, scoped_t& collector, unit::unit_t& npc,
                             bool chained) {
    // With the slot unset the collected scope is dropped and no order is added.
    if (const auto& flush = scope_builders().flush_basic_orders) flush(orders, collector, npc, chained);
}

// Hidden NPCs on the watch list are looked at again; gone ones leave it.
template <class F>
void walk_watch_list(F&& look) {
    // The list holds weak references, so an NPC that is gone is erased here while walking. The
    // look callback runs with the iterator live and must not erase the entry it is given.
    auto& list = unit::npc_watch_list;
    for (auto it = list.begin(); it != list.end();) {
        const auto npc = it->lock();
        if (!npc) {
            it = list.erase(it);
            continue;
        }
        look(*npc);
        ++it;
    }
}

}  // namespace

// The trail restarts at the step (player) or turn (NPC) its break names; otherwise
// it keeps the cell left. The new cell always goes in front.
void update_trail(log_t& log, int32_t now, int32_t new_cell, int32_t old_cell) {
    if (new_cell == old_cell) return;  // an update in place is no move
    log.moved = true;
    // With trail 12, 11 and a move from 12 to 13, the result is 13, 12, 11. If the restart was set
    // for `now`, the result is 13 alone. Setting the restart back to -1 makes it work once, so a
    // second move in the same step or turn extends the new trail instead of clearing it again.
    if (log.trail_restart_turn == now) {
        log.trail_restart_turn = -1;
        log.trail_cleared_turn = now;
        log.trail.clear();
    } else {
        remember_cell(log.trail, old_cell, kTrailLimit);
        log.trail_changed = true;
    }
    remember_cell(log.trail, new_cell, kTrailLimit);
    log.trail_changed = true;
}

static int32_t cell_number(stratum::cell_t c) {
    // The cast to unsigned turns a negative coordinate into a huge value, so one comparison per
    // axis rejects both sides of the grid.
    if (static_cast<uint32_t>(c.x) >= static_cast<uint32_t>(stratum::grid_width) ||
        static_cast<uint32_t>(c.z) >= static_cast<uint32_t>(stratum::grid_height))
        return -1;
    return static_cast<int32_t>(stratum::cell_to_grid_no(c));
}

// Only the first cell of the area counts, so a unit whose area changes while that cell stays the
// same is not seen as moved.
int32_t unit_cell_number(const unit::unit_t& unit) {
    return cell_number(unit.area().begin);
}

void remember_cell(cell_memory_t& list, int32_t cell, size_t limit) {
    // An empty list takes whatever cell comes, even -1. That -1 is dropped from the front as soon
    // as a real cell follows: a first placement from -1 to 13 passes through -1 and ends as 13
    // alone.
    if (list.empty()) {
        list.push_front(cell);
        return;
    }
    if (cell == list.front() || cell == -1) return;
    if (list.front() == -1) list.pop_front();
    // An older entry of the same cell is removed before the push, which keeps the cells distinct
    // and the order by latest use: 5, 7, 9 with 9 added becomes 9, 5, 7. Without it, a unit
    // stepping back and forth would fill the list with two cells.
    list.erase(std::remove(list.begin(), list.end(), cell), list.end());
    list.push_front(cell);
    while (list.size() > limit) list.pop_back();
}

// ---- before-list and moved units ----

std::vector<unit_position_t> record_unit_positions(system_t& system) {
    // Clearing here starts a new window: what collect_moved_units() later finds in the list was
    // noted after these areas were taken.
    moved_object_list.clear();
    std::vector<unit_position_t> list;
    list.reserve(system.units.size());
    for (const auto& [id, u] : system.units)
        if (u) list.push_back({u, u->area()});
    return list;
}

// Pairs with record_unit_positions(), whose list it takes and updates. Units are compared by cell
// number, so one that was and still is outside the grid (-1 both times) is not reported.
moved_unit_map_t collect_moved_units(system_t& /*system*/, std::vector<unit_position_t>& before) {
    moved_unit_map_t map;
    for (unit_position_t& entry : before) {
        const auto u = entry.unit.lock();
        if (!u) continue;
        const int32_t left = cell_number(entry.area.begin);
        if (unit_cell_number(*u) == left) continue;
        map.moved.emplace(std::static_pointer_cast<unit::object_t>(u), left);
        // Moving the entry forward lets the same list be used again: a later call reports only
        // moves made since this one.
        entry.area = u->area();
    }
    for (const auto& weak : moved_object_list) {
        const auto object = weak.lock();
        if (!object) continue;
        // emplace() keeps an existing entry, so a unit already found above retains the cell it
        // left, and an object noted twice appears once. An object added here is mapped to the cell
        // it stands on, which the position updates take as an update in place.
        map.moved.emplace(object, cell_number(object->position_record().begin));
        map.noted = true;
    }
    moved_object_list.clear();
    return map;
}

// ---- cover ----

int32_t cover_state_of(const unit::unit_t& unit) {
    if (!unit.has_passive_effect(kCoverKind)) return -1;
    const system_t* system = unit.system;
    if (system == nullptr) return -1;
    // Tests bit 0x200 of the floor flags: 0x200 shifted right by 8 gives 2, which matches the
    // mask. Such a floor covers the unit wherever it stands, so no object lookup is needed.
    if (((system->floor_setting_flags >> 8) & 0x02u) != 0) return 1;
    if (system->lower_index == nullptr) return -1;
    const data_id_filter_t is_cover{kCoverObject};
    // A unit larger than one cell is covered as soon as a cover object lies anywhere in its area,
    // not just under its first cell.
    const bool one_cell = stratum::is_single_cell(unit.area());
    const bool found =
        one_cell ? system->lower_index->any_at_cell_if(stratum::cell_to_grid_no(unit.area().begin), is_cover)
                 : system->lower_index->any_in_rect_if(unit.area(), is_cover);
    return found ? 1 : -1;
}

bool update_cover_state(unit::unit_t& unit, log_t& log, const std::function<void(bool covered)>& on_cover) {
    int32_t state;
    if (!unit.has_passive_effect(kCoverKind)) {
        // Without the passive only a stored positive state matters: it falls to -1 and is reported
        // once as uncovered. Any other stored value is left as it is, and the object lookup is
        // skipped.
        if (log.standing_state <= 0) return false;
        state = -1;
    } else {
        state = cover_state_of(unit);
    }
    // The raw values are compared, not just their sign. A unit with the passive that goes from 0
    // to -1 therefore counts as changed and reports uncovered.
    if (state == log.standing_state) return false;
    log.standing_state = state;
    if (on_cover) on_cover(state > 0);
    return true;
}

void update_cover_state_in_action(act::action_t& action, unit::unit_t& unit) {
    const std::shared_ptr<log_t> log = unit.get_log();
    if (!log) return;
    update_cover_state(unit, *log, [&](bool covered) {
        add_change_aura_so(action, unit.id, {kCoverAura, unit.actor_scale_factor()}, covered);
    });
}

void emit_change_aura_order(act::order_list_t& orders, unit::unit_t& unit, bool shown, bool chained) {
    auto order = std::make_shared<act::change_aura_t>();
    order->subject = unit.id;
    // A chained order does not wait for the units; a free-standing one does.
    order->waits_for_units = chained ? 0 : 1;
    order->follows_last = 0;
    order->target = unit.id;
    order->kind = kCoverAura;
    order->scale = unit.actor_scale_factor();
    order->on = shown;
    orders.push_back(std::move(order));
}

// ---- the player's move ----

void update_player_position(unit::player_unit_t& player, int32_t new_cell, int32_t old_cell,
                            const unit::sight_t& sight, const std::function<void(bool covered)>& on_cover) {
    system_t* system = player.system;
    const int32_t room = room_of_number(system, new_cell);
    const auto pc = player.get_pc();
    // Cover is updated before the check for a system: without one, cover_state_of() gives -1, so a
    // unit that was covered still reports losing it.
    update_cover_state(player, *pc, on_cover);
    if (system == nullptr) return;
    if (system->floor != nullptr) {
        const stratum::floor_radar_t& radar = system->floor->radar_accessor;
        // A blind player does not enter the room on the radar, and the cell it stands on is
        // touched with 0 instead of 1.
        if (!sight.blind && room != -1) radar.radar_enter_room(room);
        if (new_cell >= 0) radar.radar_touch_at(static_cast<stratum::grid_no>(new_cell), sight.blind ? 0 : 1);
    }
    // The player's trail is timed by step_count and an NPC's by turn_number, so a restart value
    // must be set from the matching counter.
    update_trail(*pc, static_cast<int32_t>(system->step_count), new_cell, old_cell);
    // The exit is noted when the player steps from a room onto one of that room's door cells,
    // which themselves belong to no room. A step to some other cell outside leaves exit_cell
    // unchanged.
    if (room == -1 && new_cell != old_cell) {
        const int32_t left = room_of_number(system, old_cell);
        if (is_door_of(system, left, new_cell)) pc->exit_cell = new_cell;
    }
    if (old_cell == -1) return;
    const int32_t left = room_of_number(system, old_cell);
    // From here on the player has really left a room, for a corridor or another room. As `left` is
    // not -1, the floor is known to exist for the lookup below.
    if (left == -1 || left == room) return;
    const auto& doors = system->floor->stratum_room_at(left);
    for (const auto& [id, u] : system->units) {
        if (!u || u->hostile_flags() == 0 || dynamic_cast<unit::enemy_unit_t*>(u.get()) == nullptr) continue;
        if (room_of_area(system, u->area()) != left) continue;
        const auto ai = u->get_ai();
        // Each enemy still in the room remembers its doors except the one the player stepped onto.
        // With doors 10, 20 and 30 and the player on 20, 10 and then 30 are put in front. If the
        // player's new cell is none of the doors, all of them are remembered, up to the limit.
        for (const stratum::grid_no door : doors)
            if (static_cast<int32_t>(door) != new_cell)
                remember_cell(ai->avoid_cells, static_cast<int32_t>(door), kDoorMemoryLimit);
    }
}

void update_sight_and_hidden_npcs(act::order_list_t& orders, unit::player_unit_t& player, int32_t new_cell,
                                  int32_t old_cell, bool chained, bool force_marker) {
    // The sight is read once and shared by the radar update and the scan, so both work with the
    // same range and blindness. The scan comes last and sees the hidden NPCs as the walk before it
    // left them.
    const unit::sight_t sight = player.sight();
    update_player_position(player, new_cell, old_cell, sight,
                           [&](bool covered) { emit_change_aura_order(orders, player, covered, chained); });
    walk_watch_list([&](unit::npc_unit_t& npc) { npc.update_hidden(orders, true, &player); });
    scan_nearby_units(orders, player, new_cell, sight, chained, force_marker);
}

void update_sight_and_hidden_npcs_in_action(act::action_t& action, unit::player_unit_t& player,
                                            int32_t new_cell, int32_t old_cell) {
    // Only a real change of cell wakes the enemies; an entry noted in place does not.
    if (new_cell != old_cell && position_services().wake_all_enemies) position_services().wake_all_enemies();
    const unit::sight_t sight = player.sight();
    update_player_position(player, new_cell, old_cell, sight, [&](bool covered) {
        add_change_aura_so(action, player.id, {kCoverAura, player.actor_scale_factor()}, covered);
    });
    walk_watch_list([&](unit::npc_unit_t& npc) { npc.update_hidden_in_action(action); });
    scan_nearby_units_in_action(action, player, new_cell, sight, false, true);
}

// ---- an NPC's move ----

void update_npc_position(unit::unit_t& npc, int32_t new_cell, int32_t old_cell, bool scope_check,
                         const scope_callback& on_scope, const std::function<void(bool covered)>& on_cover) {
    system_t* system = npc.system;
    // Done before anything else and even without a move, so that no later step here reads the
    // cache as it was before the update.
    if (npc.data() != nullptr && (npc.data()->unit_flags() & unit::kInertFlag) != 0 &&
        position_services().drop_inert_cells_cache)
        position_services().drop_inert_cells_cache();
    const int32_t room_new = room_of_number(system, new_cell);
    const int32_t room_old = room_of_number(system, old_cell);
    const auto ai = npc.get_ai();
    const auto player = system != nullptr ? system->get_active_player() : nullptr;
    if (scope_check && player) {
        const auto pc = player->get_pc();
        // With a scope token, this NPC alone is checked against the player's open scope, on every
        // update and not only when it changes rooms.
        if (pc->scope_token) {
            scoped_t collector(pc->scope_marker);
            // The collector starts from the player's current marker, so the callback can work out
            // the change this one NPC makes.
            scope_object(collector, *player, *pc->scope_token, npc);
            if (on_scope) on_scope(&collector);
        } else if (const int32_t room = room_of_area(system, player->area());
                   room != -1 && (new_cell == old_cell || (room_new == room) != (room_old == room))) {
            // Reached when the player stands in a room and the NPC was updated in place or crossed
            // that room's border. With the player in room 3, a move from 3 to 5 or from 5 to 3
            // gets here; one from 5 to 6, or within room 3, does not.
            const unit::sight_t sight = player->sight();
            scoped_t collector(pc->scope_marker);
            // A hidden NPC is never marked. A shown one is marked when it is in the player's room
            // or within the sight range around the player, so an NPC that just stepped out may
            // stay marked.
            const bool mark = npc.is_shown() && (room_of_area(system, npc.area()) == room ||
                                                 area_contains_with_margin(*player, npc, sight.range));
            mark_object(collector, npc, true, mark);
            // The collector has looked at one NPC only, so it must not be taken for a full scan.
            collector.partial = true;
            if (on_scope) on_scope(&collector);
        }
    }
    update_cover_state(npc, *ai, on_cover);
    if (system == nullptr) return;
    if (npc.data() != nullptr && (npc.data()->raw[0x4A] & 1) != 0) {
        // Every fragile unit whose area overlaps the NPC's is queued by id. The queue is created
        // on first use, so a null priority_turns means nothing was queued yet.
        for (const auto& [id, u] : system->units) {
            if (!u || u->data() == nullptr || (u->data()->unit_flags() & unit::kFragileFlag) == 0) continue;
            if (!stratum::areas_overlap(u->area(), npc.area())) continue;
            if (!system->priority_turns) system->priority_turns = std::make_unique<std::deque<int32_t>>();
            system->priority_turns->push_back(u->id);
        }
    }
    update_trail(*ai, static_cast<int32_t>(system->turn_number), new_cell, old_cell);
    // A valet stores the cell of the chain entry ahead of it. With no entry ahead, the last
    // leader_cell stays; a leader outside the grid is stored as -1 cast to unsigned.
    if ((npc.party_flags() & unit::kTypeValet) != 0)
        if (const auto* member = dynamic_cast<const unit::has_unit_chain_t*>(&npc))
            if (const auto ahead = member->chain_entry(true, true))
                ai->leader_cell = static_cast<uint32_t>(unit_cell_number(*ahead));
    // On entering a room, the NPC remembers the door cell it came through. Coming from door cell
    // 40 into a room whose doors include 40 puts 40 in front of its avoid_cells; a move within the
    // room or out of it adds nothing.
    if (old_cell != -1 && room_new != -1 && room_new != room_old && is_door_of(system, room_new, old_cell))
        remember_cell(ai->avoid_cells, old_cell, kDoorMemoryLimit);
}

// Call this after the NPC has been moved: the new cell is read from the unit, and only the old one
// is passed in.
void update_npc_position_to_orders(act::order_list_t& orders, unit::unit_t& npc, int32_t old_cell,
                                   bool scope_check) {
    update_npc_position(
        npc, unit_cell_number(npc), old_cell, scope_check,
        [&](scoped_t* collector) { append_npc_scope_orders(orders, *collector, npc, false); },
        [&](bool covered) { emit_change_aura_order(orders, npc, covered, false); });
}

namespace {

void update_npc_position_in_action(act::action_t& action, unit::unit_t& npc, int32_t old_cell) {
    update_npc_position(
        npc, unit_cell_number(npc), old_cell, true,
        [&](scoped_t* collector) {
            // The blind state comes from the collector's own marker, which was copied from the
            // player's scope marker.
            flush_scope_to_action(action, *collector, false, collector->marker.blind_state, false);
        },
        [&](bool covered) {
            add_change_aura_so(action, npc.id, {kCoverAura, npc.actor_scale_factor()}, covered);
        });
}

// Walks the moved units: every NPC's update, then the player's (the first player
// entry; later ones are not presented); the player's move and whether an NPC moved.
template <class Npc, class Player>
std::pair<bool, bool> walk_moved(const moved_unit_map_t& moved, Npc&& on_npc, Player&& on_player) {
    // The player is held back until the loop ends, so its sight scan runs over NPCs that are all
    // up to date, wherever it stands in the map.
    unit::player_unit_t* player = nullptr;
    int32_t player_left = -1;
    bool npc_moved = false;
    for (const auto& [object, left] : moved.moved) {
        auto* u = dynamic_cast<unit::unit_t*>(object.get());
        // Objects that are not units are skipped and do not count as a move, so a map holding only
        // such objects ends in a report of 0.
        if (u == nullptr) continue;
        if (auto* p = dynamic_cast<unit::player_unit_t*>(u)) {
            if (player == nullptr) {
                player = p;
                player_left = left;
            }
            continue;
        }
        on_npc(*u, left);
        npc_moved = true;
    }
    if (player != nullptr) on_player(*player, player_left);
    return {player != nullptr, npc_moved};
}

// 1 the player moved; after NPCs only, 0 when the sight was refreshed or there is no
// player to refresh, else -1 (the caller refreshes it later).
int32_t report_result(std::pair<bool, bool> moved, bool refresh_now, bool has_player) {
    if (moved.first) return 1;
    if (moved.second) return refresh_now || !has_player ? 0 : -1;
    return 0;
}

bool has_active_player(const moved_unit_map_t& moved) {
    // The first object that has a system decides for the whole map, and an empty map counts as
    // having no player.
    for (const auto& [object, left] : moved.moved)
        if (object && object->system != nullptr) return object->system->get_active_player() != nullptr;
    return false;
}

}  // namespace

int32_t report_moved_units(act::order_list_t& orders, const moved_unit_map_t& moved, bool refresh_now) {
    const auto walked = walk_moved(
        moved,
        [&](unit::unit_t& npc, int32_t left) { update_npc_position_to_orders(orders, npc, left, true); },
        [&](unit::player_unit_t& player, int32_t left) {
            update_sight_and_hidden_npcs(orders, player, unit_cell_number(player), left, false, true);
        });
    // When the player moved, its own update has already scanned, so this runs only after NPC
    // moves. The break after the first object with a system keeps it to a single scan, however
    // many NPCs moved.
    if (!walked.first && walked.second && refresh_now)
        for (const auto& [object, left] : moved.moved)
            if (object && object->system != nullptr) {
                if (const auto player = object->system->get_active_player())
                    scan_nearby_units(orders, *player, unit_cell_number(*player), player->sight(), false,
                                      false);
                break;
            }
    return report_result(walked, refresh_now, has_active_player(moved));
}

int32_t report_moved_units_to_action(act::action_t& action, const moved_unit_map_t& moved, bool refresh_now) {
    const auto walked = walk_moved(
        moved,
        [&](unit::unit_t& npc, int32_t left) {
            // A companion that moved in the action wakes the enemies.
            if (npc.party_flags() != 0 && unit_cell_number(npc) != left &&
                position_services().wake_all_enemies)
                position_services().wake_all_enemies();
            update_npc_position_in_action(action, npc, left);
        },
        [&](unit::player_unit_t& player, int32_t left) {
            update_sight_and_hidden_npcs_in_action(action, player, unit_cell_number(player), left);
        });
    // The same single catch-up scan as in report_moved_units(), but written into the action
    // instead of an order list.
    if (!walked.first && walked.second && refresh_now)
        for (const auto& [object, left] : moved.moved)
            if (object && object->system != nullptr) {
                if (const auto player = object->system->get_active_player())
                    scan_nearby_units_in_action(action, *player, unit_cell_number(*player), player->sight(),
                                                false, false);
                break;
            }
    return report_result(walked, refresh_now, has_active_player(moved));
}

// ---- the marker refresh ----

void emit_update_marker(unit::player_unit_t& player) {
    act::order_list_t orders;
    const int32_t cell = unit_cell_number(player);
    // Passing the same cell twice refreshes cover, radar, hidden NPCs and sight without a move:
    // the trail stays as it is, and no enemy learns any doors.
    update_sight_and_hidden_npcs(orders, player, cell, cell, false, true);
    if (system_t* system = player.system) {
        floor_event_t& event = system->floor_event;
        // Read after the sight refresh, so only a change made by the recompute below leads to an
        // upd_marker_t.
        const int32_t before = event.marker.combined;
        const int32_t flags = player.kind16_flags();
        if (flags != event.marker.base[kPlayerMarkerBase]) {
            event.marker.base[kPlayerMarkerBase] = flags;
            event.recompute_marker();
        }
        // The player's own mask can change while the combined one stays the same; the new base is
        // then kept but no order is sent.
        if (event.marker.combined != before) {
            auto order = std::make_shared<act::upd_marker_t>();
            order->subject = player.id;
            order->follows_last = 0;
            order->waits_for_units = 1;
            order->flag = true;
            order->mask = event.marker.combined;
            orders.push_back(std::move(order));
        }
    }
    // The orders live only in this function, so without an installed play_orders_now they are
    // discarded.
    if (!orders.empty() && logic_services().play_orders_now) logic_services().play_orders_now(orders);
}

// ---- installation ----

void install_sight_services(const int32_t* exclamation) {
    // The address is kept, not the value, so the option must outlive the sight services; later
    // changes to it are seen without installing again.
    exclamation_option = exclamation;
    logic_services_t& logic = logic_services();
    // These slots pass cells as coordinates, while the procedures work with cell numbers.
    // cell_number() bridges the two and turns a position outside the grid into -1, which they read
    // as "no cell".
    logic.update_sight_and_hidden_npcs = [](act::order_list_t& orders, unit::player_unit_t& player,
                                            stratum::cell_t cell, stratum::cell_t old_cell, bool chained,
                                            bool force_marker) {
        update_sight_and_hidden_npcs(orders, player, cell_number(cell), cell_number(old_cell), chained,
                                     force_marker);
    };
    logic.update_npc_position_to_orders = [](act::order_list_t& orders, unit::unit_t& npc,
                                             stratum::cell_t old_cell, bool scope_check) {
        update_npc_position_to_orders(orders, npc, cell_number(old_cell), scope_check);
    };
    logic.unit_positions = [](system_t& system) { return record_unit_positions(system); };
    logic.collect_moved_units = [](system_t& system, std::vector<unit_position_t>& before) {
        return collect_moved_units(system, before);
    };
    // Unlike the watch-list walk in update_sight_and_hidden_npcs(), this slot has no player at
    // hand and passes null for it.
    logic.update_hidden = [](act::order_list_t& orders, unit::npc_unit_t& npc) {
        npc.update_hidden(orders, true, nullptr);
    };
    turn_services_t& turn = turn_services();
    turn.report_moved_units = report_moved_units;
    turn.report_moved_units_to_action = report_moved_units_to_action;
    turn.scan_nearby_units = scan_nearby_units;
    turn.scan_nearby_units_in_action = scan_nearby_units_in_action;
    turn.scan_nearby_units_for = scan_nearby_units_for;
}

}  // namespace quenlow::battle::logic
