// What the player sees of the floor. Inside a room with normal sight everything is
// shown and the objects of the room or within sight are marked (room scope); in a
// corridor, or blind, a scope token holding the sight range lives and only what
// lies within range is shown (distance scope). A scan fills a collector, which a
// callback turns into orders of a list or sub-orders of an action.
//
// An object's attachment token exists exactly while the scope hides its actor.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "battle/base/act_records.h"
#include "battle/base/logic_records.h"
#include "battle/base/sight_records.h"

namespace quenlow::battle {
class system_t;
namespace unit {
class unit_t;
class object_t;
class player_unit_t;
struct sight_t;
}  // namespace unit

namespace logic {

// The collector of one scan.
struct scoped_t {
    explicit scoped_t(pc_t::scope_marker_t& marker_record) : marker(marker_record) {}

    std::vector<std::shared_ptr<void>> revealed;  // tokens to discard
    std::set<int32_t> marked;
    bool changed = false;
    pc_t::scope_marker_t& marker;
    bool partial = false;  // one object was looked at
    std::vector<act::hide_entry_t> hidden;
};

using scope_token_callback =
    std::function<void(unit::unit_t& player, int32_t range, std::shared_ptr<int32_t> token, bool chained)>;
using scope_callback = std::function<void(scoped_t* collector)>;

// The "BtlExclamation" option as the scan reads it (on when not set): the battle
// options own the value and point this at it.
inline const int32_t* exclamation_option = nullptr;

// ---- the scan ----
void nearby_unit_scan(unit::player_unit_t& player, int32_t cell, const unit::sight_t& sight, bool chained,
                      bool force_marker, const scope_token_callback& on_token,
                      const scope_callback& on_scope);
void scan_nearby_units(act::order_list_t& orders, unit::player_unit_t& player, int32_t cell,
                       const unit::sight_t& sight, bool chained, bool force_marker);
// The same with the scope's orders addressed to the given ids.
void scan_nearby_units_for(act::order_list_t& orders, unit::player_unit_t& player, int32_t cell,
                           const unit::sight_t& sight, bool chained, bool force_marker,
                           const std::vector<int32_t>& subject_ids);
void scan_nearby_units_in_action(act::action_t& action, unit::player_unit_t& player, int32_t cell,
                                 const unit::sight_t& sight, bool chained, bool force_marker);

// ---- the per-object tests ----
void mark_object(scoped_t& collector, unit::object_t& object, bool visible, bool mark);
void scope_object(scoped_t& collector, unit::unit_t& player, int32_t range, unit::object_t& object);
void room_scope(scoped_t& collector, system_t& system, unit::unit_t& player, int32_t range,
                std::unique_ptr<std::set<int32_t>>& memo, int32_t room);
void distance_scope(scoped_t& collector, system_t& system, unit::unit_t& player, int32_t range);

// ---- the order builders' flushes ----
// The builders turn a collector into standalone orders (hides, discards, the
// marker blind state, markers, in that order) and make the scope sub-order of a new
// token; they install these at start-up. Not installed: nothing is appended and the
// collector keeps what it holds.
struct scope_builders_t {
    // About one unit; blind_state 1 blind, 2 not blind.
    std::function<void(act::order_list_t& orders, scoped_t& scope, const unit::unit_t& unit, bool follow,
                       int32_t blind_state, bool force_markers)>
        flush_orders;
    // About a group of unit ids (subject 0, the ids as targets).
    std::function<void(act::order_list_t& orders, scoped_t& scope, const std::vector<int32_t>& ids,
                       bool follow, int32_t blind_state, bool force_markers)>
        flush_group_orders;
    std::function<std::unique_ptr<act::scope_so>(int32_t range, const std::shared_ptr<int32_t>& token,
                                                 bool flag)>
        new_scope_so;
    // About one unit whose own position changed: no blind state of its own (the
    // unit's stored one is reset), and its discards follow only when asked.
    std::function<void(act::order_list_t& orders, scoped_t& scope, const unit::unit_t& unit, bool follow)>
        flush_basic_orders;
};
scope_builders_t& scope_builders();

// ---- the collector's orders ----
// mode: 1 blind sight, 2 normal. The orders are the player's, or addressed to
// subject_ids when given (an empty list addresses nobody); the builders' flush.
void append_scope_orders(act::order_list_t& orders, scoped_t& collector, unit::unit_t& player, bool chained,
                         int32_t mode, bool force_marker, const std::vector<int32_t>* subject_ids = nullptr);
void flush_scope_to_action(act::action_t& action, scoped_t& collector, bool chained, int32_t mode,
                           bool force_marker);

// Whether an object's rectangle (its cell for one without an area) overlaps the
// unit's area grown by the margin (a negative margin counts as 0).
bool area_contains_with_margin(const unit::unit_t& unit, const unit::object_t& object, int32_t margin);

}  // namespace logic
}  // namespace quenlow::battle
