// The presentation orders and sub-orders of a turn's end: refreshed condition icons,
// footers, HP pop-ups, deaths and vanishing units, and the shakes, sounds and actor
// removals of a unit replaced by others.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/base/act_records.h"

namespace quenlow::battle::act {

// ---- standalone orders ----

// A unit's displayed condition icons are rewritten.
struct actor_condition_t : toppable_t, has_target_t {
    std::vector<int32_t> ids;                      // sorted
    std::vector<std::pair<int32_t, float>> marks;  // passive condition marks
};

// A text shown under an object (a counting trap's name and count).
struct footer_t : toppable_t, has_target_t {
    std::string text;
};

// One HP pop-up: heals positive, damage (damage true) zero or negative.
struct pop_hp_t : toppable_t, has_target_t {
    int32_t value = 0;
    bool damage = false;
    double delay = 0.0;
    stratum::both_edge_t area{};
};

// A unit's death animation, `delay` seconds after the order's point.
struct dead_anime_t : toppable_t, has_target_t {
    double delay = 0.0;
};

// A unit speaks the event entries {data id, 0, kind}.
struct speak_t : toppable_t {
    std::vector<std::array<int32_t, 3>> events;
};

// A unit's picture appears on every actor of the list.
struct mirror_t : toppable_t, has_target_t {
    int32_t data_id = 0;
    stratum::both_edge_t area{};
};

// A unit vanishes when the last rank unit fell: the death motion without animation
// or event, `delay` seconds after the order's point (`dead_flag`: no waits).
struct dead_to_hide_like_t : toppable_t, has_target_t {
    int32_t race = 0;
    bool dead_flag = false;
    double delay = 0.0;
};

// A defeated unit leaves the floor: `friendly` a unit of the party side (no event),
// `result_flag` the event result of a kill (type bit 0x0400), `dead_flag` no death
// animation and no waits.
struct dead_to_hide_t : toppable_t, has_target_t {
    int32_t race = 0;
    stratum::both_edge_t area{};
    bool friendly = false;
    bool result_flag = false;
    bool dead_flag = false;
    dead_reason reason = 0;
};

// ---- sub-orders of an action ----

struct dead_to_hide_like_so : suborder_t {
    int32_t unit = 0;
    int32_t race = 0;
    bool animate = true;
    bool dead_flag = false;
};

// Removes a replaced unit's actor; its new units carry the same token. A removal
// of floor objects lists their ids instead (unit 0, no token).
struct erase_actors_t : suborder_t {
    int32_t unit_id = 0;
    std::shared_ptr<int32_t> token;
    bool flag = false;
    std::vector<int32_t> ids;
    int32_t erase_effect = 0;  // the pieces scattered before each erase; 0 none
};

// The screen shakes with two strengths.
struct shake_so : suborder_t {
    double x = 0.0;
    double y = 0.0;
    bool late = false;  // after the hit instead of at it
    double lead = 0.0;  // the fraction of the shake that comes before its moment
};

// A sound played by name.
struct sound_so : suborder_t {
    std::string name;
    double volume = 1.0;
    bool flag = false;
};

// Actors shown at timing point 3, each while its shared token lives.
struct shows_so : suborder_t {
    int32_t timing = 3;
    std::vector<std::pair<int32_t, std::shared_ptr<int32_t>>> entries;
    bool first = true;
    bool second = true;
    int32_t value = -2;
};

}  // namespace quenlow::battle::act
