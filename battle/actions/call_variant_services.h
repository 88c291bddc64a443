// What the ring, crowd and ambush summons, the bomb throw and the companion
// formation need of the battle system and the decision making above them: its
// enemy maker, race lottery, room cells and floor kind list, and the placement and
// range tests.
//
// The battle system installs these with its summon services; tests install the
// placement ones from there and fakes for the rest. A function that is not
// installed answers the neutral value given beside it. Main thread only.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "battle/base/cells.h"

namespace quenlow::info {
struct unitinf_t;
struct skillinf_t;
}  // namespace quenlow::info
namespace quenlow::battle {
class system_t;
namespace unit {
class unit_t;
}
}  // namespace quenlow::battle

namespace quenlow::battle::actions {

// One enemy to make: its record at the cell and facing; level_mode 1 adds the
// difficulty bonus of the floor; level INT_MIN is the floor's own; a silent enemy
// gets no actor (the caller presents it); while the tag lives its actor stays hidden.
struct enemy_request_t {
    const info::unitinf_t* record = nullptr;
    stratum::cell_t cell{};
    int32_t dir = 4;
    int32_t level_mode = 1;
    int32_t level = INT_MIN;
    bool silent = true;
    std::shared_ptr<int32_t> tag;
};

struct call_variant_services_t {
    // The new enemy, or null (also when not installed).
    std::function<std::shared_ptr<unit::unit_t>(const enemy_request_t& request)> spawn_enemy;
    // One kind id drawn from the floor's race lottery (0 when none or not installed).
    std::function<int32_t()> draw_race;
    // The room cells less the blocks around the exits as cell numbers, shuffled;
    // empty when fewer than 10 remain (or not installed).
    std::function<std::vector<int32_t>()> room_cells;
    // The current floor's enemy kind list as stored (16 floats; empty when none or
    // not installed).
    std::function<std::vector<float>()> floor_enemy_kinds;

    // ---- placement and ranges ----
    // Whether a square of the record's size and kind can take the record's race at
    // the cell, with the given placement kind (false when not installed).
    std::function<bool(const system_t* system, const info::unitinf_t& record, stratum::cell_t cell,
                       int32_t kind)>
        kind_fits;
    // The placeable cell for the record nearest the start along the spiral oriented
    // by the direction, from its centre on (none when not installed or none found).
    std::function<std::optional<stratum::cell_t>(const system_t* system, const info::unitinf_t& record,
                                                 stratum::cell_t start, int32_t dir)>
        kind_cell_near;
    // The n-th cell of the spiral around the centre oriented by the direction (the
    // unset cell when not installed).
    std::function<stratum::cell_t(stratum::cell_t centre, int32_t n, int32_t dir)> spiral_cell;
    // The cells an item-style use of the record reaches from the unit facing the
    // direction, in the order found, each once (empty when not installed).
    std::function<std::vector<stratum::cell_t>(const info::skillinf_t& record, const unit::unit_t& user,
                                               int32_t dir)>
        item_range_cells;
};

inline call_variant_services_t& call_variant_services() {
    static call_variant_services_t services;
    return services;
}

}  // namespace quenlow::battle::actions
