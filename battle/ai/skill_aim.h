// The second half of the skill evaluator: a candidate that choose_action picked is
// aimed (its range resolved for each direction of the evaluation, the target groups
// thinned, the options screened for worth and narrowed by the option pickers) and
// used on its main target, followed by the skill's follow-up skills.
//
// Only choose_action calls it; the evaluation owns the memo, the family record and
// the held warping for the whole call. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/ai/aim_helpers.h"
#include "battle/base/act_records.h"
#include "battle/logic/skill_executor.h"

namespace quenlow::battle::logic {

class warpable_t;

struct aim_request_t {
    act::order_list_t* orders = nullptr;
    result_list_t* result_slot = nullptr;
    unit::unit_t* unit = nullptr;
    int32_t mode = 0;
    warpable_t* warp = nullptr;
    bool blind = false;
    const info::master_entry_t* entry = nullptr;
    const std::vector<int32_t>* directions = nullptr;
    bool confused = false;
    Xorshift::xorshift_t<64>* ec = nullptr;
    std::shared_ptr<warping_t> warping;
    aim_memo_t* memo = nullptr;
    // Runs between a successful use and its follow-ups (the shunned skill).
    std::function<void(const info::skillinf_t& record)> on_success;
};

struct aim_outcome_t {
    bool success = false;
    int32_t result = 0;
};

aim_outcome_t aim_and_use(const aim_request_t& request);

}  // namespace quenlow::battle::logic
