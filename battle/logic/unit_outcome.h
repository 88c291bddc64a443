// What follows when the conditions a unit holds change: a different record with
// rescaled HP, a level gain, the end or start of a carry, the floor aura, and a
// message for each other condition that ended.
//
// apply_unit_outcome compares the unit's sorted condition ids from before and after
// the change and reports every consequence through eight callbacks. Two standard
// sets exist: apply_unit_outcome_to_orders writes sub-orders of the skill being
// played, apply_unit_outcome_to_order_list standalone orders of an order list (after
// a turn's condition advance and in the unit procedures).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/base/act_records.h"
#include "data/levels.h"

namespace quenlow::info {
struct unitinf_t;
}

namespace quenlow::battle {
namespace unit {
class unit_t;
}

namespace logic {

// A signed timing code of a message, -4 to 5; 0 is the reporter's default.
using CL_TIMING = int32_t;

using condition_ids_t = std::vector<int32_t>;  // sorted ascending
using excluded_ids_t = std::set<int32_t>;

struct outcome_callbacks_t {
    std::function<void(std::string& text, CL_TIMING timing, bool emphasis)> message;
    std::function<void(bool)> spare;
    std::function<void(int32_t race_id, float scale, bool in_form, bool disguise_only,
                       Interface::marker marker, act::footer_value_t& value)>
        footer;
    std::function<void(bool now_held)> moved;
    std::function<void(unit::unit_t& carried, bool ended)> carry;
    std::function<void(bool covered)> cover;
    std::function<bool()> doom_ended;
    std::function<void(info::level_result_t result, std::string& text)> level;
};

// Condition ids with a role in the outcome.
inline constexpr int32_t kConditionMoved = 0x24000006;
inline constexpr int32_t kConditionCarry = 0x24000007;
inline constexpr int32_t kConditionFixedForm = 0x24000011;
inline constexpr int32_t kConditionInForm = 0x24000012;
inline constexpr int32_t kConditionDisguise = 0x24000019;
inline constexpr int32_t kConditionDoom = 0x24000028;
inline constexpr int32_t kConditionLevelGain = 0x2400002d;

void apply_unit_outcome(unit::unit_t& unit, const condition_ids_t& before, const condition_ids_t& after,
                        const excluded_ids_t& excluded, uint8_t text_offset,
                        const outcome_callbacks_t& callbacks);

void apply_unit_outcome_to_orders(act::action_t& order, unit::unit_t& unit, const condition_ids_t& before,
                                  const condition_ids_t& after, const excluded_ids_t& excluded,
                                  uint8_t text_offset = 0, CL_TIMING default_timing = 0);
void apply_unit_outcome_to_order_list(act::order_list_t& orders, unit::unit_t& unit,
                                      const condition_ids_t& before, const condition_ids_t& after,
                                      const excluded_ids_t& excluded,
                                      const std::shared_ptr<unit::unit_t>& subject);

struct condition_end_message_t {
    std::string text;
    CL_TIMING timing = 0;
    bool emphasis = false;
};
condition_end_message_t condition_end_message(const unit::unit_t& unit, int32_t condition_id,
                                              uint8_t text_offset);

struct disguise_info_t {
    std::string text;
    Interface::marker marker = 0;
    const info::unitinf_t* record = nullptr;
};
disguise_info_t enemy_disguise_info(unit::unit_t& enemy);

// A message line of the action at a timing code (0: the default timing).
void add_timed_log(act::action_t& order, std::string text, CL_TIMING timing, CL_TIMING default_timing);

}  // namespace logic
}  // namespace quenlow::battle
