// The presentation orders and sub-orders of what the player sees: actors hidden and
// shown by the sight scope and by hidden units, the marker display, the scope token
// of a distance scope and the marker mask.
//
// A hiding lasts while its token lives: the orders hold weak references to it, and
// the discard of the last strong reference ends the hiding.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "battle/base/act_records.h"

namespace quenlow::battle::act {

// One actor hidden or shown, with the weak token whose life the state lasts.
struct hide_entry_t {
    int32_t unit_id = 0;
    std::weak_ptr<void> token;
};

// ---- standalone orders ----

// A hidden unit's actor is hidden (mode 2) while the token lives.
struct hide_t : toppable_t {
    int32_t unit_id = 0;
    std::weak_ptr<void> token;
    bool flag_a = false;  // the actor was busy when the order was made
    bool flag_b = false;
    int32_t mode = 2;
};

// A hidden unit's actor appears with its animation (mode 1) while the token lives.
struct show_t : toppable_t {
    int32_t unit_id = 0;
    std::weak_ptr<void> token;
    bool flag_a = true;
    bool flag_b = false;
    int32_t mode = 1;
};

// A discard, addressed like one (by the unit it is made for), that releases its
// tokens after a wait.
struct waited_discard_t : discard_t {
    double wait = 0.0;
};

// The actors the sight scope hides.
struct hides_t : toppable_t {
    std::vector<hide_entry_t> entries;
    bool at_once = false;
};

// The blind marker display is switched on.
struct marker_blind_t : toppable_t {
    bool mode = true;
};

// The objects listed on the marker display; partial: one object was looked at.
struct marker_t : toppable_t {
    std::set<int32_t> ids;
    bool partial = false;
};

// A distance scope of the range begins and lasts while the token lives.
struct scope_t : toppable_t {
    int32_t range = 0;
    std::weak_ptr<void> token;
    bool chained = false;
};

// The combined marker mask of the floor changed.
struct upd_marker_t : toppable_t {
    bool flag = true;
    int32_t mask = 0;
};

// ---- sub-orders of an action ----

// The actors hidden at a timing point (7 for a hidden unit).
struct hides_so : suborder_t {
    int32_t timing = 7;
    std::vector<hide_entry_t> entries;
    uint8_t chained = 0;
    uint8_t second = 0;
    int32_t mode = 2;
};

// Actors shown (show true) or hidden by weak tokens.
struct show_hide_so : suborder_t {
    std::vector<hide_entry_t> entries;
    bool show = true;
    bool second = false;
    int32_t mode = 1;
    int32_t timing = 3;
    bool at_once = true;
};

// Releases several tokens.
struct discard_objects_t : suborder_t {
    std::vector<std::shared_ptr<void>> tokens;
    int32_t timing = 4;
};

struct marker_blind_so : suborder_t {
    bool mode = true;
};

struct marker_so : suborder_t {
    std::set<int32_t> ids;
    bool partial = false;
};

struct scope_so : suborder_t {
    int32_t range = 0;
    std::weak_ptr<void> token;
    bool scope_flag = false;
};

}  // namespace quenlow::battle::act
