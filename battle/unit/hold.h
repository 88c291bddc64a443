// Holds between units (one unit holding or carrying another), the placement of a
// unit put down near a cell, and the watch list of hiding NPCs.
//
// A hold is owned by its holder (unit_t::hug) and watched by the held unit
// (unit_t::held_in); it records where both stood when it began and the direction
// from the holder to the held unit, from which the cell where the held unit is let
// go follows. Main thread only.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>

#include "battle/stratum/grid.h"

namespace quenlow::battle::unit {

class unit_t;
class npc_unit_t;

// A unit named by id, with a weak reference to it.
struct id_link_t {
    int32_t id = 0;
    std::weak_ptr<unit_t> unit;

    id_link_t() = default;
    explicit id_link_t(const std::shared_ptr<unit_t>& u);
};

struct hug_t {
    id_link_t holder_link;
    id_link_t held_link;
    int32_t holder_x = 0, holder_y = 0;  // the holder's cell as last recorded
    int32_t start_x = 0, start_y = 0;    // the holder's cell when the hold began
    int32_t held_x = 0, held_y = 0;      // the held unit's cell when the hold began
    int32_t dir = 0;                     // from the holder to the held unit

    // The linked units, empty when gone.
    std::shared_ptr<unit_t> holder() const { return holder_link.unit.lock(); }
    std::shared_ptr<unit_t> held() const { return held_link.unit.lock(); }
    // The held unit's start cell while the holder has not moved; else the cell next
    // to the holder in `dir`.
    stratum::cell_t release_cell() const;
};

// Clears the unit's held_in and its hug.
void release_hold_links(unit_t& unit);
// Begins a hold of `held` by `holder` (releasing every earlier link of both).
std::shared_ptr<hug_t> begin_hold(const std::shared_ptr<unit_t>& held, const std::shared_ptr<unit_t>& holder);
// begin_hold, and the direction back from the held unit (-1 for none).
std::pair<std::shared_ptr<hug_t>, int32_t> begin_hold_facing(const std::shared_ptr<unit_t>& held,
                                                             const std::shared_ptr<unit_t>& holder);

struct hold_end_t {
    stratum::cell_t cell;
    std::shared_ptr<unit_t> holder;
    std::shared_ptr<unit_t> held;
};
// Ends the hold kept in a holder's `hug` (cleared): the release cell and both units
// while the held unit lives, else nothing.
std::optional<hold_end_t> end_hold(std::shared_ptr<hug_t>& holder_hug);

struct place_result_t {
    stratum::cell_t cell;
    bool found;
};
// A cell near `wanted` where the subject's rectangle passes the battle system's
// placement test: `wanted` itself, else the nearest cell (toward `wanted`, turned by
// one degree) on the eight rings around the area unit; else the area unit's cell.
place_result_t find_place_near(stratum::cell_t wanted, const unit_t& subject, const unit_t& area_unit);

// ---- hiding NPCs ----
// Every NPC that has been hidden once, weakly.
inline std::list<std::weak_ptr<npc_unit_t>> npc_watch_list;
// Puts an NPC on the watch list the first time (watch_state below 0).
void watch_npc(const std::shared_ptr<npc_unit_t>& npc);

}  // namespace quenlow::battle::unit
