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
#include "olib/xorshift.h"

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
class ai_t;
}
namespace unit {
class unit_t;
class lower_t;
class litem_t;
class valet_unit_t;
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

    // ---- summons, calls, drops and traps (the battle system's spawners) ----
    // count enemies called around the area (flag and factor as the record gives
    // them); none when not installed or none could be placed.
    std::function<std::vector<std::shared_ptr<unit::unit_t>>(const stratum::both_edge_t& area, int32_t dir,
                                                             int32_t count, int32_t flag, float factor)>
        call_enemies_around;
    // Runs the player's sight over a unit just called in, appending what changes to
    // the order; the live object through which the player already sees the unit
    // (null: unseen, or not installed).
    std::function<std::shared_ptr<void>(act::action_t* order, unit::unit_t& unit)> called_unit_sight;
    // Brings a companion of the kind onto the floor near the anchor (the last
    // companion or the player when none) or at the position; `held` is filled with
    // what keeps its appearance alive. Null when not installed or not placed.
    std::function<std::shared_ptr<unit::valet_unit_t>(int32_t kind, int32_t skill,
                                                      const std::optional<stratum::both_edge_t>& anchor,
                                                      const std::optional<stratum::cell_t>& position,
                                                      int32_t called_mark, std::shared_ptr<void>& held)>
        spawn_companion;
    // Lays a floor item for a belongings entry at the cell, hidden while the token
    // lives; its object id and the weak handle the presentation follows (null when
    // not installed or refused).
    std::function<std::shared_ptr<unit::litem_t>(const data::item_t& item, stratum::cell_t cell,
                                                 std::shared_ptr<int32_t> token, std::weak_ptr<void>& handle)>
        add_floor_item;
    // The cell for an item of the record near the start, tried along the spiral
    // from index 1 oriented by the direction (none when not installed or none fits).
    std::function<std::optional<stratum::cell_t>(const info::unitinf_t& record, stratum::cell_t start,
                                                 int32_t dir)>
        item_cell_near;
    // Whether an item of the record may lie on the cell (false when not installed).
    std::function<bool(const info::unitinf_t& record, stratum::cell_t cell)> item_fits;
    // Lays a trap of the record on the cell, ignited (shown) or as its record says,
    // hidden while the token lives (null when not installed or refused).
    std::function<std::shared_ptr<unit::lower_t>(const info::unitinf_t& record, stratum::cell_t cell,
                                                 bool ignited, std::shared_ptr<int32_t> token, int32_t flag)>
        lay_trap;
    // The battle's trap engine, stepped in place (null when not installed: the
    // actions then draw from a fixed start).
    std::function<Xorshift::xorshift_t<64>*()> trap_engine;
};

inline action_services_t& action_services() {
    static action_services_t services;
    return services;
}

}  // namespace quenlow::battle::actions
