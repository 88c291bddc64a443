// The base of every logic action of a skill (action_t) and its mix-ins.
//
// The action factory (action_factory.h) turns each action record of a skill into
// one object derived from action_t. The skill executor holds them as action_t and
// finds the optional steps by a run-time cross-cast to the mix-in types: a per-target
// hit test (has_is_hit_t), a step before the targets (has_global_before_compute_t)
// and a step after them (has_global_after_compute_t); base_add_condition_t adds the
// chance roll of actions that give conditions. An action lives for one skill use;
// what its pointers name outlives it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/base/act_records.h"

namespace quenlow::info {
struct skillinf_t;
struct conditioninf_t;
}  // namespace quenlow::info

namespace quenlow::battle {
class system_t;
namespace unit {
class unit_t;
}

namespace logic {

class unit_snapshot_t;
struct skill_use_t;

// The target snapshots of a use, in the executor's order. The snapshots are owned
// elsewhere and do not move while the passes run.
using target_list_t = std::vector<unit_snapshot_t*>;

class action_t {
public:
    action_t(act::action_t* order, unit_snapshot_t* user, skill_use_t* use, const info::skillinf_t* record,
             const info::skillinf_t* lead_record);
    action_t(const action_t&) = delete;
    action_t& operator=(const action_t&) = delete;
    virtual ~action_t();

    // Whether the action affected the target. Default: false.
    virtual bool compute(act::subject_t& subject, unit_snapshot_t& target);
    // compute, for classes that do not need the whole target list.
    virtual bool call(act::subject_t& subject, unit_snapshot_t& target, const target_list_t& targets);

    // 0 none, 1 certain, 2 by chance; asked at most once per unit and action.
    int32_t reflection_of(const unit_snapshot_t& target);
    // The order's subject of the unit, appended when it has none.
    act::subject_t& subject_of(const unit::unit_t& unit);

    // ---- stat values and gauges (stat_values.h) ----
    double stat_value_of_user(const unit_snapshot_t& b, int32_t code, double fallback) const;
    double stat_value_or_maximum(const unit_snapshot_t& b, int32_t code, int32_t second_code,
                                 double fallback) const;
    bool set_gauge(unit_snapshot_t& target, int32_t code, double value);

    system_t* system = nullptr;
    act::action_t* order = nullptr;
    unit_snapshot_t* user = nullptr;
    skill_use_t* use = nullptr;
    const info::skillinf_t* record = nullptr;
    const info::skillinf_t* lead_record = nullptr;
    std::map<int32_t, int32_t> reflections;

    // ---- targets reached beyond the use's own ----
    // The snapshot of the unit in the target list, appended (and owned by the use)
    // when there is none. Snapshots never move, so pointers into the list stay valid;
    // a pass over the list must walk it by index.
    unit_snapshot_t& target_snapshot_of(const std::shared_ptr<unit::unit_t>& unit);
    // Set by the executor: where appended snapshots go. Without them the action keeps
    // them itself and they reach no list.
    target_list_t* target_list = nullptr;
    std::vector<std::unique_ptr<unit_snapshot_t>>* snapshot_owner = nullptr;
    std::vector<std::unique_ptr<unit_snapshot_t>> own_snapshots;
};

struct give_result_t {
    bool done = false;
    bool given = false;
};

class base_add_condition_t : public action_t {
public:
    using action_t::action_t;
    // 1 lands whatever the target resists, 0 the resistance decides, -1 failed.
    virtual int32_t roll_chance(const unit_snapshot_t& target, const info::conditioninf_t& condition);

    // ---- giving (conditions.cpp) ----
    // The chance and resistance test; `forced` asks the chance alone.
    bool condition_lands(const unit_snapshot_t& target, const info::conditioninf_t& condition, bool forced);
    // Grants the condition with the acting unit as giver and reports it into the
    // order under the subject; the first line is always shown, the second when given.
    give_result_t give_condition(act::subject_t& subject, unit_snapshot_t& recipient,
                                 const info::conditioninf_t& condition, int32_t grade, int32_t turns,
                                 int32_t bonus, bool announce, const std::string& first_line,
                                 const std::string& second_line);
    give_result_t give_condition_quiet(act::subject_t& subject, unit_snapshot_t& recipient,
                                       const info::conditioninf_t& condition, int32_t turns, int32_t bonus,
                                       bool announce);
};

// What the hit memo keeps per unit; every reader and writer of a use (the actions and
// the executor) keeps to it, so that a second question reads what the first stored.
inline constexpr int32_t kHitMemoHit = 0;
inline constexpr int32_t kHitMemoMissed = 1;

class has_is_hit_t {
public:
    virtual ~has_is_hit_t() = default;
    virtual bool is_hit(unit_snapshot_t& target) = 0;

    std::map<const unit::unit_t*, int32_t> hit_memo;  // kHitMemoHit or kHitMemoMissed, or a class's own code
};

struct has_global_before_compute_t {
    virtual ~has_global_before_compute_t() = default;
    // For a global action: true when the use took effect.
    virtual bool before_compute(const target_list_t& targets) = 0;
    virtual bool is_global() const { return true; }
};

struct has_global_after_compute_t {
    virtual ~has_global_after_compute_t() = default;
    // hit_mode: 1 every target was taken in untested, 2 some went through the hit test.
    virtual void after_compute(const target_list_t& targets, int32_t hit_mode) = 0;
};

}  // namespace logic
}  // namespace quenlow::battle
