// Filters of floor objects and items, and the counters of the usage-rate checks.
//
// A floor-object filter answers for one object of the floor index (lower_index_t);
// the index's "any" queries stop at the first true. An item filter answers for one
// item record. A counter answers an unsigned count when it is called. Each keeps
// references to what it was made with and lives for one call of its walker.
#pragma once

#include <cstdint>

namespace quenlow::info {
struct unitinf_t;
}
namespace quenlow::data {
struct item_t;
}
namespace quenlow::battle {
class system_t;
namespace act {
struct action_t;
}
namespace logic {
class pc_t;
}
namespace unit {
class lower_t;
class unit_t;
}  // namespace unit
}  // namespace quenlow::battle

namespace quenlow::battle::logic {

// ---- floor objects ----
// True for a trap.
struct trap_filter_t {
    bool operator()(const unit::lower_t& object) const;
};
// True for a floor object of the data id (1014: the standing aura's floor).
struct data_id_filter_t {
    int32_t id;
    bool operator()(const unit::lower_t& object) const;
};
// True for a trap whose record's class (the word at byte 20) is 5.
struct trap_class5_filter_t {
    bool operator()(const unit::lower_t& object) const;
};
// The placement test's blocker: false for an item-kind object (record kind 6 to 11)
// whose object id is the filter id, true for every other object.
struct placement_blocker_t {
    int32_t filter_id;
    bool operator()(const unit::lower_t& object) const;
};
// The warp's traps under the player: a trap already shown (ext clear) enters the
// player's pending-object set, made empty first when missing. Never stops.
struct warp_trap_filter_t {
    pc_t& pc;
    bool operator()(const unit::lower_t& object) const;
};
// The add-zone line: appends to the action order, at timing 4, battle message 127
// with the object's name and the plain colour; stops at the first object.
struct zone_log_filter_t {
    act::action_t& action;
    bool operator()(const unit::lower_t& object) const;
};

// ---- items ----
// The thief's loot: an item with a unit record, when the thief is no money thief
// (bit 1 of byte 72 of its record clear) or the item's class is 0x21000060.
struct loot_filter_t {
    const info::unitinf_t& thief;
    bool operator()(const data::item_t& item) const;
};

// ---- usage-rate counters ----
// Traps on the floor of record kind 4: all of them, or only those shown (ext clear).
struct trap_counter_t {
    const system_t& system;
    bool shown_only = false;
    uint32_t operator()() const;
};
// Living units (raw HP of 1 or more, the unit included) on the unit's side: the
// party's when its low type byte is set, else the other side's when its second type
// byte is set; 0 for a unit of neither.
struct friendly_counter_t {
    const unit::unit_t& unit;
    uint32_t operator()() const;
};
// The distance in cells (Chebyshev, 0 when overlapping) between the unit's area and
// the active player's; 0 without a player.
struct player_distance_counter_t {
    const unit::unit_t& unit;
    uint32_t operator()() const;
};

}  // namespace quenlow::battle::logic
