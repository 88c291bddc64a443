// The skill evaluator of the decision making: choose_action weighs an NPC's skills
// (its normal attack included), aims the one a weighted draw picks and uses it
// through the skill executor, with its follow-up skills; or it answers 0, and the
// think goes on with movement.
//
// Every draw of one evaluation comes from copies of the unit's engine_c and engine_d;
// only a successful use advances the stored engines, by one step each, so that a
// failed evaluation leaves them as they were (the attacked-stance and follow-up draws
// use the stored engine_c itself). Bosses draw their chances through a streak plan,
// so that an unlikely outcome does not repeat too often. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/base/act_records.h"
#include "battle/logic/skill_executor.h"
#include "data/passives.h"
#include "olib/xorshift.h"

namespace quenlow::info {
struct skillinf_t;
}

namespace quenlow::battle::unit {
class unit_t;
}

namespace quenlow::battle::logic {

class warpable_t;
struct kind_history_t;

// ---- choose_action ----
// orders: the turn's list; result_slot: handed unchanged to the executor; mode: the
// think mode (2 an extra action); warp: the warp destination (enabled, armed);
// blind: the unit's sight is blind; eval_mode: 3 for a boss in its second schedule
// pass, else 2. 0 when no skill was used, else the executor's non-zero result.
int32_t choose_action(act::order_list_t& orders, result_list_t* result_slot, unit::unit_t& unit,
                      unit::unit_t* player, int32_t mode, warpable_t& warp, bool blind, int32_t eval_mode);

// ---- its helpers ----
// Removes the skills that the unit's passives of effect kinds 117, 87 and 122 forbid
// now, and the once-only skills an NPC has used.
void skill_restrictions(unit::unit_t& unit, data::learned_skills_t& candidates);
// A chance p (0 < p < 1) drawn as a damped choice between a use (p) and none
// (1 - p); the engine moves one step.
bool plan_draw(kind_history_t& plan, Xorshift::xorshift_t<64>& engine, double p);
// The next skill of a chain of follow-ups (an action record of type 50), or null.
// A chance between two next skills draws from the unit's stored engine_c.
const info::skillinf_t* follow_up_skill(const info::skillinf_t& record, unit::unit_t& unit);

// ---- skill records ----
// The side code bits of a skill's first record, and its reserve mark.
bool targets_allies(const info::skillinf_t& record);
bool targets_foes(const info::skillinf_t& record);
bool is_reserve_skill(const info::skillinf_t& record);
// Bit n of the record's 64-bit flag word.
bool skill_flag_bit(const info::skillinf_t& record, int32_t bit);

}  // namespace quenlow::battle::logic
