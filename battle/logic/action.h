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
};

class base_add_condition_t : public action_t {
public:
    using action_t::action_t;
    // 1 lands whatever the target resists, 0 the resistance decides, -1 failed.
    virtual int32_t roll_chance(const unit_snapshot_t& target, const info::conditioninf_t& condition);
};

class has_is_hit_t {
public:
    virtual ~has_is_hit_t() = default;
    virtual bool is_hit(unit_snapshot_t& target) = 0;

    std::map<const unit::unit_t*, int32_t> hit_memo;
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
