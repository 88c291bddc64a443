// The logic actions that give, remove, copy or re-show conditions: the condition
// action of type 4 (condition_t), the passive-driven inflict_t, greed_t,
// bad_condition_t and hug_condition_t, and refresh_t, balloon_t and
// copy_conditions_t.
//
// Unless a class says otherwise, a per-target step does nothing for a target that
// was not hit, is down or is inert.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "battle/logic/action.h"

namespace quenlow::info {
struct passiveinf_t;
}

namespace quenlow::battle::logic {

// Gives the record's condition to every hit target, or turns it back on the user
// when the target reflects it.
class condition_t : public base_add_condition_t, public has_is_hit_t {
public:
    using base_add_condition_t::base_add_condition_t;

    bool compute(act::subject_t& subject, unit_snapshot_t& target) override;
    bool is_hit(unit_snapshot_t& target) override;
    int32_t roll_chance(const unit_snapshot_t& target, const info::conditioninf_t& condition) override;

    // compute with the hit given as a flag; `notice` (may be empty) is called by the
    // reflection notice.
    bool condition_compute(act::subject_t& subject, unit_snapshot_t& target, bool hit,
                           const std::function<void()>& notice);
    // condition_applicable, then condition_lands remembered per target unit.
    bool condition_hit_memo(const unit_snapshot_t& target, const info::conditioninf_t* condition,
                            bool forced);
    // Gives the conditions with the record's durations; true when any was given.
    bool apply_conditions(act::subject_t& subject, unit_snapshot_t& recipient, unit_snapshot_t& giver,
                          const std::vector<const info::conditioninf_t*>& conditions,
                          act::subject_t* reflecting);
    // The reflecting subject is marked and the reflector named once per use.
    void reflection_notice(act::subject_t& reflecting, const unit::unit_t& unit);

private:
    std::function<void()> notice_;
};

// The conditions of the user's (or its item's) kind-2 passives on every target hit,
// and those of its kind-62 passives on itself.
class inflict_t : public base_add_condition_t, public has_global_before_compute_t {
public:
    using base_add_condition_t::base_add_condition_t;

    bool compute(act::subject_t& subject, unit_snapshot_t& target) override;
    bool before_compute(const target_list_t& targets) override;
    bool is_global() const override { return false; }
    int32_t roll_chance(const unit_snapshot_t& target, const info::conditioninf_t& condition) override;

    // The passive being applied: its four parameters and three chances by side code.
    std::array<int32_t, 7> passive_params{};

private:
    void copy_params(const info::passiveinf_t& record);
};

// One of three conditions, at random, on a target open to it (kind 78); no
// resistance test.
class greed_t : public base_add_condition_t {
public:
    using base_add_condition_t::base_add_condition_t;
    bool compute(act::subject_t& subject, unit_snapshot_t& target) override;
};

// Units that received a bad condition react with their kind-114 conditions.
class bad_condition_t : public base_add_condition_t, public has_global_after_compute_t {
public:
    using base_add_condition_t::base_add_condition_t;
    void after_compute(const target_list_t& targets, int32_t hit_mode) override;
};

// A user that started carrying gains its kind-120 conditions.
class hug_condition_t : public base_add_condition_t, public has_global_after_compute_t {
public:
    using base_add_condition_t::base_add_condition_t;
    void after_compute(const target_list_t& targets, int32_t hit_mode) override;
};

// Removes a condition (or every removable one) from the targets, or from every
// unit of the chosen groups after them.
class refresh_t : public action_t, public has_global_after_compute_t {
public:
    using action_t::action_t;
    bool compute(act::subject_t& subject, unit_snapshot_t& target) override;
    void after_compute(const target_list_t& targets, int32_t hit_mode) override;

private:
    bool refreshable(const unit::unit_t& unit) const;
    void refresh_unit(unit_snapshot_t& target, bool show);
};

// Re-shows the target's (and the user's) conditions.
class balloon_t : public action_t {
public:
    using action_t::action_t;
    bool compute(act::subject_t& subject, unit_snapshot_t& target) override;
};

// Copies the user's copyable conditions to the target.
class copy_conditions_t : public action_t {
public:
    using action_t::action_t;
    bool compute(act::subject_t& subject, unit_snapshot_t& target) override;
};

}  // namespace quenlow::battle::logic
