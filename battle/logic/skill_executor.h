// The skill executor: one use of a skill by one unit, from its order to its costs.
//
// execute_skill makes the use's presentation order, finds the targets, turns the
// skill's action records into logic actions and runs them in a before pass, a
// per-target pass (hit step, then compute) and an after pass, reports defeats and
// captures, and appends the finished order to the caller's list. The reactions,
// defeat reports, replacement requests, costs and follow-ups are the steps of
// skill_use_steps_t, called at fixed points of the road; the turn step and the
// battle screen use execute_skill_use.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "battle/base/act_records.h"
#include "battle/logic/action.h"
#include "battle/logic/skill_use.h"

namespace quenlow::battle {
class system_t;
namespace unit {
class unit_t;
}

namespace logic {

class warping_t;
class unit_snapshot_t;

using result_list_t = std::unique_ptr<std::map<int32_t, int32_t>>;

// Everything one use carries through its steps. Snapshots do not move while it runs;
// a use that reaches nobody and is not committed has no snapshots and no actions.
struct skill_use_state_t {
    system_t* system = nullptr;
    std::shared_ptr<act::action_t> order;
    std::shared_ptr<unit::unit_t> user;
    skill_use_t* use = nullptr;
    const info::skillinf_t* skill = nullptr;    // A
    const info::skillinf_t* display = nullptr;  // D
    const info::skillinf_t* effect = nullptr;   // C
    const info::skillinf_t* lead_record = nullptr;
    bool user_is_player = false;
    bool user_is_companion = false;
    bool confused = false;
    bool committed = false;
    bool executed = false;
    stratum::both_edge_t user_rect{};                         // where the user stood at the start
    std::vector<std::unique_ptr<unit_snapshot_t>> snapshots;  // owns the targets
    target_list_t targets;
    std::unique_ptr<unit_snapshot_t> user_snapshot;
    std::vector<std::unique_ptr<action_t>> actions;
    int32_t hit_mode = 1;
    std::set<int32_t> reported_units;
    std::vector<int32_t> hidden_user_cells;
    bool rank_unit_removed = false;
    std::shared_ptr<unit::unit_t> user_defeater;
    int32_t item_line_text = 0;  // held for the item line
    bool unnamed_use = false;
    std::shared_ptr<warping_t> warp;
    uint8_t order_flags = 0;
    result_list_t result_list;
};

// The steps of a use that other parts of the skill logic own: reactions, defeat
// reports, replacement requests, costs and follow-ups. The installed steps are
// called at the executor's fixed points in its order; this base plays the
// replacement requests, pays captures and runs the fall of the rank units, does
// nothing else and reports no defeat.
class skill_use_steps_t {
public:
    virtual ~skill_use_steps_t() = default;

    // ---- per target ----
    // The counter attack or the reaction skills of a target.
    virtual void react(skill_use_state_t&, unit_snapshot_t& /*target*/) {}
    // The alarm of the dormant NPCs.
    virtual void alarm(skill_use_state_t&, unit_snapshot_t& /*target*/) {}
    // An NPC target remembers the cells of a hidden user.
    virtual void remember_cells(skill_use_state_t&, unit_snapshot_t& /*target*/) {}
    // The target's replacement requests (the base plays them).
    virtual void play_transform(skill_use_state_t&, unit_snapshot_t& target);
    virtual void play_split(skill_use_state_t&, unit_snapshot_t& target);
    virtual void play_release(skill_use_state_t&, unit_snapshot_t& target);
    // True when a defeat was reported for the subject.
    virtual bool report_defeat(skill_use_state_t&, act::subject_t& /*subject*/, unit::unit_t* /*defeater*/,
                               unit_snapshot_t& /*defeated*/) {
        return false;
    }
    // The rewards of a captured enemy (the base pays them).
    virtual void capture_rewards(skill_use_state_t&, unit_snapshot_t& target, int32_t code);
    // After the after pass: the target's defeat and its chained entries' marks.
    virtual void report_after_pass_defeats(skill_use_state_t&, act::subject_t& /*subject*/,
                                           unit_snapshot_t& /*target*/) {}

    // ---- end of the passes ----
    virtual void report_user_defeat(skill_use_state_t&) {}
    virtual int32_t wear_check(skill_use_state_t&) { return 0; }
    // The fall of the rank units (the base runs it, reporting each vanished unit).
    virtual void clear_hostiles(skill_use_state_t&);
    // A hostile unit that vanished with the last rank unit, reported once per use; the
    // base pays an enemy's defeat without rewards.
    virtual void report_vanished(skill_use_state_t&, unit::unit_t& unit);

    // ---- follow-ups ----
    virtual void player_followups(skill_use_state_t&) {}
    virtual void item_line_and_throw(skill_use_state_t&) {}
    virtual void charge_costs(skill_use_state_t&) {}
    virtual void consume_item(skill_use_state_t&) {}
    virtual void warp_bookkeeping(skill_use_state_t&) {}
};

// The installed steps (the base when none is installed); null puts the base back.
skill_use_steps_t& skill_use_steps();
void install_skill_use_steps(std::unique_ptr<skill_use_steps_t> steps);

// One use; 0 nothing executed, 2 an action asked for an extra step of the user, 1
// otherwise.
int32_t execute_skill(act::order_list_t& orders, std::shared_ptr<act::action_t>* order_out,
                      unit::unit_t& user, uint8_t turned, skill_use_t& use,
                      const skill_use_flags_t* use_flags, int32_t commit, int32_t user_mark,
                      int32_t* wear_out, uint8_t order_flags, result_list_t* result_out,
                      std::shared_ptr<unit::unit_t> fixed_target, std::shared_ptr<warping_t> warp,
                      int32_t required_mode, int32_t any_of_mode);

// The committed use of the turn step: -1 when the user's cell changed, else 1 when
// something executed, else 0.
int32_t execute_skill_use(act::order_list_t& orders, unit::unit_t& user, skill_use_t& use,
                          const skill_use_flags_t* use_flags, result_list_t* result_out, uint8_t turned);

// The executor's built-in action record of a type (28, 60, 64 or 74), made once.
const info::skillinf_t& builtin_action_record(int32_t type);

}  // namespace logic
}  // namespace quenlow::battle
