// What the motion parts of an action see of it while it is presented.
//
// The action sequence fills one stage per emission from the action's act units: the
// user, the targets in the order the logic added them (with their knock-back chains)
// and the few action fields the parts read. The schedule pass writes the knock-back
// timings of the pushed units into the stage; the emit pass and the crash pop-ups of
// the act units read them back from there. A stage lives for one emission only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "battle/base/cells.h"
#include "battle/base/interface.h"

namespace quenlow::battle::act {

// One unit as the parts read it.
struct stage_unit_t {
    int32_t id = 0;
    int32_t race = 0;
    // Bit 0 the player's unit, bit 1 a companion; a non-zero low byte the player's side.
    uint32_t kind_flags = 0;
    bool blocks_events = false;  // its voice lines are not played
    bool hidden = false;         // shown shortly before the hit
    stratum::both_edge_t area_before{};
    stratum::both_edge_t area_after{};
    int32_t fell = 0;        // 1: it falls
    bool aux_flag2 = false;  // plays no damage reaction unless it crashed or falls
    // Units a warp places together with this one: id -> {before, after}.
    std::map<int32_t, std::pair<stratum::both_edge_t, stratum::both_edge_t>> aux_map;

    // Cells on a side (1 for a small unit).
    int32_t size() const {
        const int32_t s = area_before.end.x - area_before.begin.x;
        return s > 0 ? s : 1;
    }
};

// The unit a pushed unit crashed into, as the knock-back reads it.
struct stage_crash_t {
    int32_t unit = 0;
    int32_t fell = 0;
    bool stop = false;  // the push shows as a knock-back step, not a slide
    stratum::both_edge_t area_before{};
};

// A unit pushed along a target's knock-back chain, with the timings the schedule
// pass gives it.
struct stage_pushed_t : stage_unit_t {
    int32_t push_direction = -1;
    std::optional<stage_crash_t> crash;         // the unit it crashed into
    std::optional<stage_crash_t> struck_crash;  // its own crash when it was run into
    double start = 0.0;                         // travel time of the unit that pushes it
    double rate = 1.0;                          // fraction of that travel after which it is reached
    double crash_time = 0.0;                    // when it is reached
    double push_time = 0.0;                     // when it starts to move
};

struct stage_target_t : stage_unit_t {
    int32_t push_direction = -1;  // -1: not pushed
    std::optional<stage_crash_t> crash;
    std::vector<stage_pushed_t> pileup;  // in chain order
    bool aux_byte = false;
    bool unlisted = false;
    int32_t hit_level = 0;  // 2 and above: hit, 3 and above: the strong marks

    bool held() const { return !unlisted && hit_level >= 2; }
};

struct stage_user_t : stage_unit_t {
    int32_t direction = 0;
};

struct motion_stage_t {
    stage_user_t user;
    std::vector<stage_target_t> targets;
    std::shared_ptr<Interface::warp_t> warp;
    stratum::both_edge_t user_cell{};  // where the user stood when the action was made
    int32_t participants = 0;          // units of a combined attack
    bool has_toss = false;
    int32_t toss_parts_flag = 1;        // the toss record's parts flag
    std::vector<int32_t> living_units;  // valets alive when the action was made
    bool react_at_user = false;
    std::vector<stratum::cell_t> effect_extra;

    // The targets that were hit and are listed, in target order.
    std::vector<const stage_target_t*> held_targets() const {
        std::vector<const stage_target_t*> held;
        for (const auto& t : targets)
            if (t.held()) held.push_back(&t);
        return held;
    }
};

}  // namespace quenlow::battle::act
