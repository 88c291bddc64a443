/*
 * Asks a skill's predicate about units and keeps the answers, which evaluate_unit turns into a
 * refusal mark or a collected key. The memo is keyed by unit alone, so one memo must serve a
 * single record, predicate and extra value.
 */
#include "battle/logic/usability_memo.h"

#include "battle/unit/unit.h"
#include "data/display_names.h"
#include "data/record_types.h"

namespace quenlow::battle::logic {

int32_t evaluate_unit_memo(usability_context_t& context, unit::unit_t* unit, const info::skillinf_t& record,
                           usability_memo_t& memo, const usability_predicate_t& predicate, int32_t extra) {
    if (unit == nullptr || !flag_mask_match(record.raw[0x48], unit->party_flags(), unit->hostile_flags()))
        return kUsabilityUntargetable;
    // Presence is tested with find because 0 is a real answer.
    if (const auto it = memo.find(unit); it != memo.end()) return it->second;
    const int32_t answer = predicate(context, *unit, record, extra);
    memo[unit] = answer;
    return answer;
}

bool evaluate_unit(usability_context_t& context, usability_candidate_t& candidate,
                   const info::skillinf_t& record, usability_memo_t& memo,
                   const usability_predicate_t& predicate, std::set<int32_t>* ids) {
    switch (evaluate_unit_memo(context, candidate.unit, record, memo, predicate, 0)) {
        case 0:
            candidate.refused = 1;
            return true;
        case 1:
            if (ids != nullptr) ids->insert(context.key);
            return true;
        case kUsabilityUntargetable:
            return false;
        // An answer of 2 leaves both the candidate and the id set untouched.
        default:
            return true;
    }
}

}  // namespace quenlow::battle::logic
