// Giving conditions: whether a condition may be given at all, how long it lasts,
// what giving it changes besides the passive, and how it is reported.
//
// A condition is a passive with a duration, named by its btCondition id. Every
// action that gives conditions (the condition action, the further condition actions
// and the retaliation of a hit) goes through these operations; the chance and
// resistance test and the gift with its presentation are members of
// base_add_condition_t (action.h), since they draw through the action's chance roll
// and write into its order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/base/act_records.h"
#include "battle/logic/services.h"
#include "battle/logic/unit_outcome.h"

namespace quenlow::info {
struct conditioninf_t;
}

namespace quenlow::battle {
namespace unit {
class unit_t;
}

namespace logic {

class unit_snapshot_t;

// A duration or condition field that is not set (take the duration from the record;
// every condition).
inline constexpr int32_t kUnsetValue = INT32_MIN;
inline constexpr int32_t kUnlimitedTurns = INT32_MAX;

inline constexpr int32_t kConditionConfusion = 0x24000006;
inline constexpr int32_t kConditionBlind = 0x24000008;
inline constexpr int32_t kConditionMark = 0x24000009;
inline constexpr int32_t kConditionWeaponWear = 0x24000014;

// The btCondition record of an id, or null.
const info::conditioninf_t* condition_record(int32_t id);
// The condition names a counterpart for reflection.
bool has_counterpart(const info::conditioninf_t& condition);
// Both or neither of the units belong to the party.
bool same_group(const unit::unit_t& a, const unit::unit_t& b);
// The inert flag of the unit's btUnit record.
bool has_inert_flag(const unit::unit_t& unit);
// The side code whose durations the unit gets (rank units' in battle mode 3 for
// conditions that ask for it).
int32_t duration_side(const unit::unit_t& unit, const info::conditioninf_t& condition);
// The chance engine of a unit: one for the party's side code, one for the others.
run_engine condition_engine(const unit::unit_t& unit);
// A chance test on an engine, drawing only strictly between 0 and 1.
bool chance_roll(run_engine engine, double p);

// Whether the condition may be given to the target; `acting` is the unit that
// gives it (may be null).
bool condition_applicable(const unit_snapshot_t& target, const info::conditioninf_t* condition,
                          const unit::unit_t* acting);

struct grant_result_t {
    int32_t facing = -1;          // a new carry's direction, else -1
    std::vector<int32_t> before;  // the unit's sorted condition ids before the grant
    bool added = false;
};
// Puts the condition on the unit for `turns` (kUnsetValue: from the record's table
// at the grade), with the giver's bonus and the group adjustments.
grant_result_t grant_condition(unit::unit_t& unit, const info::conditioninf_t& condition, int32_t grade,
                               int32_t turns, int32_t bonus, const unit::unit_t* giver);

struct condition_message_t {
    std::string text;
    int32_t code = 0;  // the condition reaction code, 0 none
};
condition_message_t condition_message(const unit::unit_t& unit, const info::conditioninf_t& condition,
                                      bool announce, bool has_now, bool had_before);

// The messages and outcome reports after a grant: into the order, the subject's
// facing and condition reactions.
void report_condition_given(act::action_t& order, act::subject_t& subject, unit_snapshot_t& recipient,
                            const info::conditioninf_t& condition, const condition_ids_t& before,
                            bool announce);

// The usability tests of the condition types (0 worth using, 2 not).
int32_t condition_usability(const unit::unit_t& user, const unit::unit_t& target,
                            const info::skillinf_t& record);
int32_t refresh_usability(const unit::unit_t& user, const unit::unit_t& target,
                          const info::skillinf_t& record);
int32_t copy_conditions_usability(const unit::unit_t& user, const unit::unit_t& target);

}  // namespace logic
}  // namespace quenlow::battle
