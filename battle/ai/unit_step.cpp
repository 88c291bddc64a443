/*
 * Carries out one-cell steps on the unit itself and queues the matching orders. Lists of candidate
 * cells go through try_cells_ex to move_step, which may bend or drop the asked direction, changes
 * facing and area, and only then works out the player's stop from the new area. The last enemy to
 * stop the player stays remembered between calls. The functions at the end compare cells before
 * and after a move to update the trail and exit cell and to set wake requests.
 */
#include "battle/ai/unit_step.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "battle/ai/ai_callbacks.h"
#include "battle/ai/ai_services.h"
#include "battle/ai/cell_math.h"
#include "battle/ai/logic_save.h"
#include "battle/ai/placement.h"
#include "battle/ai/target_tests.h"
#include "battle/base/logic_records.h"
#include "battle/base/system.h"
#include "battle/logic/moved_units.h"
#include "battle/logic/services.h"
#include "battle/stratum/area_geometry.h"
#include "battle/stratum/floor.h"
#include "battle/unit/lower_index.h"
#include "battle/unit/unit.h"
#include "data/btConfig.h"
#include "data/formulas.h"
#include "data/run_state.h"
#include "olib/float_utils.h"

namespace quenlow::battle::logic {

using stratum::both_edge_t;
using stratum::cell_t;

namespace {

constexpr int32_t kRandomWalkKind = 26;
constexpr int32_t kSidestepKind = 43;

// The enemy that last stopped the player's walk.
std::weak_ptr<unit::unit_t>& stop_watch() {
    // Held weakly, so this memory does not keep a removed unit alive; lock() then gives nothing
    // and the full scan decides.
    static std::weak_ptr<unit::unit_t> watched;
    return watched;
}

// Two separate streams: 0 picks the first, any other number the second. Adding or reordering a
// chance test shifts the later draws of its stream.
Xorshift::xorshift_t<32>& walk_engine(int32_t which) {
    if (ai_services().walk_engine) return ai_services().walk_engine(which);
    return data::get_dungeon_section().engine(which == 0 ? data::dungeon_engine_t::walk_first
                                                         : data::dungeon_engine_t::walk_second);
}
bool screen_has_pending() {
    return ai_services().screen_has_pending && ai_services().screen_has_pending();
}
bool valid_dir(int32_t dir) {
    return dir >= 0 && dir <= 7;
}
cell_t step_offset(int32_t dir) {
    return valid_dir(dir) ? stratum::direction_offset(dir) : cell_t{0, 0};
}

// The random walk of effect kind 26: the direction to take, or nothing when the unit
// loses its step.
std::optional<int32_t> random_walk(const unit::unit_t& unit, int32_t dir) {
    if ((unit.flags() & unit::kTypePlayer) != 0 && screen_has_pending()) return dir;
    // With both chances at 0.5, half the steps keep the asked direction, a quarter are lost and a
    // quarter go on to the random pick.
    if (!data::chance_test(walk_engine(0), config_table_get_double(31, 0.5))) return dir;
    Xorshift::xorshift_t<32>& second = walk_engine(1);
    if (data::chance_test(second, config_table_get_double(32, 0.5))) return std::nullopt;
    const int32_t r = Xorshift::uniform_int<int32_t>(second, 0, 7);
    // Goes round from the drawn direction: r = 6 tries 6, 7, 0 and so on up to 5. The present
    // facing is skipped, not the asked direction, so the result may still equal dir.
    for (int32_t k = 0; k < 8; ++k) {
        const int32_t d = (r + k) % 8;
        if (d != unit.dir() && can_step_dir(unit, d, 0)) return d;
    }
    return dir;
}

// The sidestep of effect kind 43: 45 degrees to a random side, then the other.
int32_t sidestep(const unit::unit_t& unit, int32_t think_mode, int32_t avoid, int32_t dir) {
    // Mode 1 always tries the sidestep and takes no draw from the first stream; other modes try it
    // half the time.
    if (think_mode != 1 && !data::chance_test(walk_engine(0), 0.5)) return dir;
    int32_t s = data::chance_test(walk_engine(1), 0.5) ? -1 : 1;
    const std::shared_ptr<unit::player_unit_t> player =
        unit.system != nullptr ? unit.system->get_active_player() : nullptr;
    // A companion's sidestep must end next to the player, so the disturbance does not part them.
    const bool near_player = (unit.flags() & unit::kTypeValet) != 0 && player != nullptr;
    const bool avoid_1015 = avoid == 1 && ai_services().any_kind_1015 && ai_services().any_kind_1015();
    for (int32_t attempt = 0; attempt < 2; ++attempt, s = -s) {
        // Directions wrap: 7 + 1 gives 0, and 0 - 1 gives 7. If both sides fail, the asked
        // direction stands.
        const int32_t d = wrap_into_range(dir + s, 0, 8);
        if (!can_step_dir(unit, d, 0)) continue;
        const both_edge_t moved = moved_rect(unit.area(), d);
        if (near_player && !stratum::areas_adjacent(moved, player->area())) continue;
        if (avoid_1015 && ai_services().kind_1015_in_rect && ai_services().kind_1015_in_rect(moved)) continue;
        return d;
    }
    return dir;
}

// The region ahead of the new area in which a floor object stops the walk.
both_edge_t front_region(const both_edge_t& a, int32_t dir) {
    const int32_t x1 = a.begin.x, y1 = a.begin.z, x2 = a.end.x, y2 = a.end.z;
    // A straight step widens the area by one ahead and to both sides, not behind: with both
    // corners at (5, 5), direction 0 gives (4, 4) to (6, 5). A diagonal step only shifts the area
    // one cell further: direction 1 gives (6, 4) for both corners.
    switch (dir) {
        case 0:
            return {{x1 - 1, y1 - 1}, {x2 + 1, y2}};
        case 1:
            return {{x1 + 1, y1 - 1}, {x2 + 1, y2 - 1}};
        case 2:
            return {{x1, y1 - 1}, {x2 + 1, y2 + 1}};
        case 3:
            return {{x1 + 1, y1 + 1}, {x2 + 1, y2 + 1}};
        case 4:
            return {{x1 - 1, y1}, {x2 + 1, y2 + 1}};
        case 5:
            return {{x1 - 1, y1 + 1}, {x2 - 1, y2 + 1}};
        case 6:
            return {{x1 - 1, y1 - 1}, {x2, y2 + 1}};
        case 7:
            return {{x1 - 1, y1 - 1}, {x2 - 1, y2 - 1}};
        default:
            return a;
    }
}

// Whether the player's walk stops after stepping onto the unit's new area.
bool player_stops(const unit::unit_t& unit, int32_t dir) {
    if (ai_services().skip_enabled && ai_services().skip_enabled()) return false;
    system_t* system = unit.system;
    if (system == nullptr) return false;
    if (system->lower_index != nullptr) {
        // Under the unit any object stops the walk, without a filter; ahead of it only visible
        // ones do.
        if (system->lower_index->any_in_rect(unit.area())) return true;
        // A trap still hidden does not count.
        if (system->lower_index->any_in_rect_if(front_region(unit.area(), dir), visible_object_filter()))
            return true;
    }
    // The unit already stands on its new area, so shifting the grown area back by the step gives
    // the surroundings of the cell it left. After a step from x 5 to x 6 the two begin at 5 and 4.
    // An enemy near either one stops the walk.
    const both_edge_t grown_new = grown_rect(unit.area(), 1);
    const cell_t back = step_offset(dir);
    const both_edge_t grown_old = {offset_cell(grown_new.begin, {-back.x, -back.z}),
                                   offset_cell(grown_new.end, {-back.x, -back.z})};
    auto near_path = [&](const unit::unit_t& other) {
        return unit::unit_is_alive(other) && (stratum::areas_overlap(other.area(), grown_old) ||
                                              stratum::areas_overlap(other.area(), grown_new));
    };
    if (const std::shared_ptr<unit::unit_t> watched = stop_watch().lock(); watched && near_path(*watched))
        return true;
    for (const auto& [id, other] : system->units) {
        if (other && other->hostile_flags() != 0 && near_path(*other)) {
            stop_watch() = other;
            return true;
        }
    }
    return false;
}

}  // namespace

neighbour_cell_t neighbour_cell(cell_t origin, int32_t dir) {
    const cell_t c = offset_cell(origin, step_offset(dir));
    // The unsigned casts turn a negative coordinate into a huge value, so one comparison per axis
    // rejects both sides. The coordinates are kept even when the index is -1.
    const bool inside = static_cast<uint32_t>(c.x) < static_cast<uint32_t>(stratum::grid_width) &&
                        static_cast<uint32_t>(c.z) < static_cast<uint32_t>(stratum::grid_height);
    return {dir, c.x, c.z, inside ? c.z * stratum::grid_width + c.x : -1};
}

std::vector<neighbour_cell_t> shuffled_neighbour_cells(unit::unit_t& unit) {
    std::vector<neighbour_cell_t> cells;
    for (int32_t d = 0; d < 8; ++d) cells.push_back(neighbour_cell(unit.area().begin, d));
    // Each call advances the unit's own engine, even if no step follows.
    Xorshift::shuffle_targets(cells.begin(), cells.end(), unit.get_ai()->engine_a);
    return cells;
}

bool move_step(act::order_list_t& orders, unit::unit_t& unit, int32_t think_mode, int32_t avoid, int32_t dir,
               bool no_confusion) {
    // Kind 26 goes before kind 43, but with no_confusion set a unit holding both can still
    // sidestep. Extra actions (mode 2) never sidestep.
    if (unit.has_passive_effect(kRandomWalkKind) && !no_confusion) {
        const std::optional<int32_t> walked = random_walk(unit, dir);
        if (!walked) return true;  // the step is lost, yet counts as taken
        dir = *walked;
    } else if (unit.has_passive_effect(kSidestepKind) && think_mode != 2) {
        dir = sidestep(unit, think_mode, avoid, dir);
    }

    // A staying direction moves nothing; the facing stays a direction.
    if (valid_dir(dir)) {
        const cell_t step = stratum::direction_offset(dir);
        // Facing and area must change before the order is filled, because the order and
        // player_stops read the unit's new state.
        unit.set_dir(dir);
        unit.place_at(offset_cell(unit.area().begin, step));
    }

    auto order = std::make_shared<act::move_t>();
    order->unit_id = unit.id;
    order->x = unit.left();
    order->y = unit.top();
    order->dir = unit.dir();
    const int32_t frames = unit.data() != nullptr ? unit.data()->read_i32(24) : 0;
    // The value counts as frames at 30 per second: 15 gives 0.5. Zero, or a unit without data,
    // gives NaN instead of a step of no length.
    order->duration = frames != 0 ? frames / 30.0 : std::numeric_limits<double>::quiet_NaN();
    order->player = (unit.flags() & unit::kTypePlayer) != 0;
    order->companion = (unit.flags() & unit::kTypeValet) != 0;
    if (!order->player) {
        order->code = think_mode != 0 ? 1 : 0;
    } else {
        order->watcher = unit.id;
        order->stop = player_stops(unit, dir);
        // player_stops has already run here, so the remembered enemy may have changed even though
        // the stop is cleared.
        if (screen_has_pending()) {
            order->stop = false;
            order->code = 2;
        }
    }
    orders.push_back(std::move(order));
    return true;
}

int32_t try_cells_ex(act::order_list_t& orders, unit::unit_t& unit, int32_t think_mode, int32_t avoid,
                     const std::vector<neighbour_cell_t>& cells, int32_t step_mode) {
    for (const neighbour_cell_t& cell : cells) {
        // A staying entry ends the search, so cells behind it are not tried.
        if (cell.direction == -1) return -1;
        if (can_step_dir(unit, cell.direction, step_mode)) {
            // The answer is 1 even when the random walk loses the step.
            move_step(orders, unit, think_mode, avoid, cell.direction, false);
            return 1;
        }
    }
    return 0;
}

bool try_cells(act::order_list_t& orders, unit::unit_t& unit, int32_t think_mode,
               const std::vector<neighbour_cell_t>& cells) {
    // The -1 of a staying entry also gives true; false means that no cell could be taken.
    return try_cells_ex(orders, unit, think_mode, 0, cells, step_mode_of(think_mode)) != 0;
}

// ---- the move update's memory ----

void note_cell_change(unit::unit_t& unit, cell_t old_cell, cell_t new_cell) {
    if (old_cell == new_cell) return;  // the update run again in place is no move
    const int32_t left = stratum::cell_to_grid_no(old_cell);
    const int32_t entered = stratum::cell_to_grid_no(new_cell);
    const auto turn = static_cast<int32_t>(unit.system != nullptr ? unit.system->turn_number : 0);
    update_trail(*unit.get_log(), turn, entered, left);

    const stratum::floor_t* floor = unit.system != nullptr ? unit.system->floor : nullptr;
    if ((unit.flags() & unit::kTypePlayer) == 0 || floor == nullptr || left < 0 || entered < 0) return;
    const int32_t room = floor->stratum_room_of_cell(static_cast<stratum::grid_no>(left));
    if (room < 0) return;
    // Only an exit of the room just left is remembered; any other move leaves the earlier
    // exit_cell in place.
    const std::vector<stratum::grid_no>& exits = floor->stratum_room_at(room);
    if (std::find(exits.begin(), exits.end(), static_cast<stratum::grid_no>(entered)) != exits.end())
        unit.get_pc()->exit_cell = entered;
}

void wake_all_enemies(system_t& system) {
    for (const auto& [id, u] : system.units)
        if (u && dynamic_cast<unit::enemy_unit_t*>(u.get()) != nullptr) u->get_ai()->wake = true;
}

bool wake_enemies_after_moves(system_t& system, const std::vector<unit_position_t>& before) {
    for (const unit_position_t& entry : before) {
        const std::shared_ptr<unit::unit_t> u = entry.unit.lock();
        // Only the top-left cell is compared, and a unit that no longer exists is skipped.
        if (!u || u->area().begin == entry.area.begin) continue;
        // The player's flag word is never 0.
        if (u->flags() != 0) {
            // The request goes to all enemies at once, so the first moved unit found is enough.
            wake_all_enemies(system);
            return true;
        }
    }
    return false;
}

}  // namespace quenlow::battle::logic
