// A skill use the decision making settled on, as it hands it to the skill executor:
// the request, where it turns, the empty-target rule, the position in a chain of
// follow-up uses, the usability memo of the evaluation, the carried target, the
// held warp and the two passive screens.
//
// execute_ai_use runs the installed executor slot (tests install a recording fake)
// or, without one, the skill logic's executor. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/ai/aim_helpers.h"
#include "battle/base/act_records.h"
#include "battle/logic/skill_executor.h"

namespace quenlow::battle::logic {

// Where a use stands in a chain of follow-up uses.
struct chain_flags_t {
    bool first_use = true;
    bool last_use = true;
};

struct ai_use_request_t {
    act::order_list_t* orders = nullptr;
    result_list_t* result_slot = nullptr;
    unit::unit_t* unit = nullptr;
    bool turned = false;
    skill_use_t* use = nullptr;
    const skill_use_flags_t* use_flags = nullptr;  // none: the executor computes them
    bool keep_empty = false;                       // the use may go into empty space
    bool extra_action = false;
    chain_flags_t chain;
    aim_memo_t* memo = nullptr;
    std::shared_ptr<unit::unit_t> carried_target;
    std::shared_ptr<warping_t> warping;
    // Passive screens of effect kinds 116 and 130: 1 built in any case, -1 none, 0
    // built when the user holds one.
    int32_t screen116 = 0;
    int32_t screen130 = 0;
};

// The order flags of a use in a chain of uses, as the player's double use gives
// them: bit 0 the first use (its line; with bit 2 no costs), bit 1 the last, bit 2
// a use of a longer chain. A single use is 0x03.
uint8_t ai_order_flags(const chain_flags_t& chain);

// The executor's answer: 0 refused, else its non-zero result.
int32_t execute_ai_use(const ai_use_request_t& request);
// The skill logic's executor itself, which the battle installs as the slot.
int32_t execute_ai_use_directly(const ai_use_request_t& request);

}  // namespace quenlow::battle::logic
