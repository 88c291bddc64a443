// The action order: one skill use on the dungeon screen.
//
// `build_sequence` turns an action record into facade commands on its two timelines:
// the user turns, the camera frames the scene, the user plays the motion's animation
// while the motion parts run against the action's timing record, voices come at
// their moments, combined attacks throw and scatter their units, every affected unit
// reacts, the suborders play at their timing points, fallen units die with their
// defeat lines, and joins hold later actions until the units are free. Walks
// (`move_t`) and stands (`still_t`) are the other two busy orders. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/act/emit_context.h"
#include "battle/act/motion_table.h"
#include "battle/act/timeline.h"
#include "battle/base/act_records.h"
#include "battle/base/interface.h"

namespace quenlow::battle::act {

// The motion of a combined attack's second unit.
inline constexpr int32_t kSecondMotion = 0x23000005;

// One unit that falls or is taken in an action.
struct outcome_t {
    const pre_unit_t* source = nullptr;  // null for a crash record
    int32_t unit_id = 0;
    int32_t race = 0;
    const info::unitinf_t* info = nullptr;
    stratum::both_edge_t area{};
    uint32_t kind_flags = 0;
    int32_t fell = 0;  // INT32_MIN: it leaves without a body
    int32_t defeat_kind = 0;
    dead_reason reason = 0;
    bool late = false;  // the defeat line waits for the end of the knock-backs
    std::shared_ptr<detail::pre_unit_t> keep;  // the unit that defeated the user
};
// The outcomes in showing order: the targets that fall or are taken, the units their
// knock-backs crashed into, then the user.
std::vector<outcome_t> collect_outcomes(const action_t& action);

// What the action plays and when: the motion (and a toss's second one), the
// animation name and the timing record after the schedule pass.
struct action_plan_t {
    const motion_t* motion = nullptr;
    const motion_t* second = nullptr;
    bool second_motion_mode = false;
    bool parts_run = false;
    counted_string_t name;
    timing_t timing;
};
action_plan_t plan_action(action_t& action, emit_context_t& context, const motion_table_t& table);

// The program-wide number of the latest presentation with a motion (0 is skipped).
uint32_t& sequence_counter();
// The program-wide warp counter: each action with a warp takes its value as the warp's
// number and moves it on; an action without a warp starts it again from 0.
uint32_t& warp_counter();

// The whole presentation; returns the user timeline's base after the advances
// before the motion. The table defaults to the loaded one.
Interface::node_ptr build_sequence(action_t& action, emit_context_t& context);
Interface::node_ptr build_sequence(action_t& action, emit_context_t& context, const motion_table_t& table);

// The voice lines of one act unit, `offset` seconds late (a pushed unit's crash time).
void unit_voice_lines(const Interface::interface_t& facade, action_timelines& lines, const action_t& action,
                      const timing_t& timing, const pre_unit_t& unit, double offset);
// The defeat line of an outcome other than the player's.
counted_string_t defeat_line(const outcome_t& outcome, const action_t& action);

// ---- combined attacks, tosses and scatters ----
void toss_presentation(toss_t& toss, const Interface::interface_t& facade, action_timelines& lines,
                       const timing_t& timing, uint64_t serial);
void scatter_presentation(const scatter_t& scatter, const Interface::interface_t& facade,
                          action_timelines& lines, const timing_t& timing, uint64_t serial);
// Seeds the scatter's program-wide generator (tests; otherwise seeded from the seed
// source on the first draw).
void seed_scatter_generator(uint32_t seed);

// ---- walks and stands ----
void emit_move(const move_t& order, emit_context_t& context);
void emit_still(const still_t& order, emit_context_t& context);

// Registers the emissions of the action, move and still orders.
void install_action_emitters();

}  // namespace quenlow::battle::act
