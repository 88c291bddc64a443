// What the callbacks of the action catalogue need of the decision making above it.
//
// The battle system installs these functions when a battle starts (the decision
// making's own operations); tests install the real ones or fakes. A function that is
// not installed answers the neutral value given beside it. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "battle/base/act_records.h"
#include "battle/base/cells.h"

namespace quenlow::info {
struct unitinf_t;
}
namespace quenlow::stratum {
class floor_t;
}
namespace quenlow::data {
struct item_t;
}
namespace quenlow::battle {
class system_t;
namespace logic {
struct ai_t;
}
namespace unit {
class unit_t;
class lower_t;
}  // namespace unit
}  // namespace quenlow::battle

namespace quenlow::battle::actions {

struct action_services_t {
    // The one-cell step of a unit towards a direction, appending its move order;
    // true when the step counts as taken (false).
    std::function<bool(act::order_list_t& orders, unit::unit_t& unit, int32_t think_mode, int32_t avoid,
                       int32_t dir, bool no_confusion)>
        move_step;

    // ---- placement (the decision making's tests) ----
    // Whether the unit's square may stand with its top-left at the cell; modes 0
    // normal, 1 the player's own movement, 2 the floor alone, 3 strict (false when
    // not installed).
    std::function<bool(const unit::unit_t& unit, int32_t mode, stratum::cell_t cell)> can_place_unit_at;
    // Whether a square of `size` at the cell can receive a unit of the race (false
    // when not installed).
    std::function<bool(const system_t* system, stratum::cell_t cell, int32_t race, int32_t size)>
        can_place_rect;
    // The placeable cell for the unit near a cell, searched along the spiral from the
    // direction; found false when none (or not installed).
    std::function<bool(const unit::unit_t& unit, stratum::cell_t start, int32_t dir, stratum::cell_t& found)>
        find_placeable_cell_near;
    // The same, the cells next to the start taken by their nearness to a point first
    // (found false when none, or not installed).
    std::function<bool(const unit::unit_t& unit, stratum::cell_t start, int32_t dir, stratum::float2_t toward,
                       stratum::cell_t& found)>
        find_placeable_cell_toward;

    // The skill ids of the battle's deviltry list, in order (empty when not installed).
    std::function<std::vector<int32_t>()> deviltry_skills;

    // ---- items, detection, removal and the small actions ----
    // Turns a logic record's memory round at the unit's cell (nothing when not
    // installed).
    std::function<void(logic::ai_t& record, const stratum::floor_t& floor, stratum::cell_t cell)>
        reverse_memory;
    // Some unit of the battle's boss list still lives (false when not installed).
    std::function<bool()> any_boss_alive;
    // Holds the battle core while the token lives (nothing when not installed).
    std::function<void(std::weak_ptr<void> token)> register_wait_token;
    // Lays a floor object of the record on the area, hidden while the token lives
    // (null when not installed or refused).
    std::function<std::shared_ptr<unit::lower_t>(
        const info::unitinf_t& record, const stratum::both_edge_t& area, std::shared_ptr<int32_t> token)>
        add_floor_object;
    // Seconds of the monotonic clock for the message fills (the program clock when
    // not installed).
    std::function<double()> now;

    // ---- the battle system's floor ----
    // The cell of the floor's exit the battle system chooses (none when not installed).
    std::function<std::optional<stratum::cell_t>()> exit_cell;
    // A free cell for the unit outside the rectangle, picked by the battle system in
    // a few attempts (none when not installed or not found).
    std::function<std::optional<stratum::cell_t>(const unit::unit_t& unit, const stratum::both_edge_t& avoid)>
        placement_cell;
    // A new piece of equipment of the id made by the floor's equipment generator
    // (unset seals and plus value when not installed).
    std::function<data::item_t(int32_t id)> floor_equipment;
};

inline action_services_t& action_services() {
    static action_services_t services;
    return services;
}

}  // namespace quenlow::battle::actions
