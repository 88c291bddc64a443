// Presentation records of actors that come and go, panels, overlays and log lines:
// the sub-orders an action shows at a moment of its motion and the standalone orders
// of the same requests. Plain records, filled by the logic and played by the
// presentation.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/base/act_records.h"
#include "battle/base/cells.h"

namespace quenlow::driver {
class node_t;
}
namespace quenlow::battle {
class system_t;
}

namespace quenlow::battle::act {

// A unit's pose when the logic recorded it: its actor is built there, not where the
// unit stands when the presentation runs.
struct base_add_unit_actor_t {
    std::weak_ptr<unit::unit_t> unit;
    int32_t cell_x = 0;
    int32_t cell_y = 0;
    int32_t direction = 0;
};

// ---- sub-orders of an action ----

// A new unit's actor enters: 1 falls in, 2 and 3 come with an effect, 4 is hidden for
// its first second, 5 plays its entry animation, anything else appears plainly.
// `held` is released once the entrance has begun; `unit_ref` keeps the unit alive.
struct add_actor_t : suborder_t, base_add_unit_actor_t {
    int32_t unit_id = 0;
    double hp = 0.0;
    double max_hp = 0.0;
    std::vector<int32_t> condition_ids;
    std::vector<std::pair<int32_t, float>> passive_entries;
    int32_t entrance = 0;
    bool entrance_flag = false;
    std::shared_ptr<unit::unit_t> unit_ref;
    std::vector<std::shared_ptr<void>> held;
    std::weak_ptr<void> hide_owner;  // alive: the new actor stays hidden while it lives
};

// A unit's actor is removed at the hit (after it when `late`).
struct erase_actor_t : suborder_t {
    int32_t unit = 0;
    bool late = false;
};

// Dropped items rise and fall, each once `held` is released and its own predecessor
// (`after`, when still alive) has ended.
struct drop_item_entry {
    int32_t unit = 0;
    std::weak_ptr<driver::node_t> after;
};
struct drop_items_t : suborder_t {
    std::vector<drop_item_entry> items;
    std::shared_ptr<void> held;
};

// A unit's actor turns and is set on a cell at the end of the motion; `regard` turns
// the camera to the cell first.
struct turn_actor_t {
    int32_t unit = 0;
    int32_t direction = 0;
};
struct move_actor_t : suborder_t, turn_actor_t {
    int32_t cell_x = 0;
    int32_t cell_y = 0;
    bool regard = false;
    int32_t mover = 0;
};

// Floor cells (y * width + x; 0xFFFFFFFF none) are marked on the radar.
struct touch_ladar_so : suborder_t {
    std::vector<uint32_t> cells;
};

// A companion's panel added to the cockpit: its unit-info id, level, HP and the
// panel's own value and flag.
struct valet_cockpit_fields_t {
    int32_t race = 0;
    int32_t level = 0;
    double hp = 0.0;
    double max_hp = 0.0;
    int32_t unit = 0;
    int32_t panel_value = 0;
    bool panel_flag = false;
};
struct add_valet_cockpit_so : suborder_t, valet_cockpit_fields_t {};

// The flash of a single effect over one unit.
struct flash_unit_so : singly_so {
    flash_unit_so() { effect = 25; }
};

// A text under a unit's actor at the end of the action, or the path a shot took
// over the floor.
struct footer_so : suborder_t {
    int32_t unit = 0;
    std::string text;
    std::vector<stratum::cell_t> path;
};

// Overlays switched at the hit: the alert, the loss state.
struct show_alert_so : suborder_t {
    bool on = false;
};
struct show_loss_so : suborder_t {
    bool on = true;
};

// Time stops at the end of the motion; the battle's stopped-time record keeps the
// presentation's handle.
struct the_world_so : suborder_t {
    battle::system_t* system = nullptr;
};

// A companion's turn display; nothing is shown for it.
struct show_valet_turn_t : suborder_t {
    int32_t race = 0;
    int32_t zero = 0;
    int32_t turn_a = 0;
    int32_t turn_b = 0;
};

// Items knocked out of a unit's hands fly from its centre (cells) to their cells;
// kind 0 lands intact, 1 breaks and is gone, 2 loses pieces of its stack (with the
// line to show). The tokens are held here so that the items stay hidden until the
// flight is played.
struct knocked_item_t {
    int32_t object_id = 0;
    std::shared_ptr<int32_t> token;
    std::weak_ptr<void> handle;
    int32_t cell_x = 0;
    int32_t cell_y = 0;
    int32_t kind = 0;
    std::string message;
};
struct scatter_items_so : suborder_t {
    float centre_x = 0.0f;
    float centre_y = 0.0f;
    std::vector<knocked_item_t> entries;
};

// ---- standalone orders ----

// A companion's panel is added to the cockpit.
struct add_valet_cockpit_t : toppable_t, valet_cockpit_fields_t {};

// A companion's turn count changed; nothing is shown for it.
struct change_valet_turn_t : toppable_t {
    int32_t unit = 0;
    int32_t value_a = 0;
    int32_t value_b = 0;
};

}  // namespace quenlow::battle::act
