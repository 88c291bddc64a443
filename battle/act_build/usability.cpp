/*
 * Screens one action record against one candidate unit by choosing a predicate from the record's
 * action type, running it through the evaluation that shares the caller's memo, and reading two
 * results back: the returned usability and the mark left on the candidate entry.
 */
#include "battle/act_build/usability.h"

#include "battle/logic/action_predicates.h"
#include "battle/unit/unit.h"
#include "data/record_types.h"

namespace quenlow::battle::act_build {

bool ai_action_usable(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                      logic::usability_memo_t& memo, bool& worth, std::set<int32_t>& dirs) {
    // The same gate as the catalogue's usability dispatch: flag bits 44 and 53.
    if ((record.raw[0x56] & 0x20) != 0 || (record.raw[0x55] & 0x10) == 0) return false;
    const int32_t code = record.word28();
    logic::usability_predicate_t predicate;
    if (code == kTrapFieldActionCode) {
        predicate = [](logic::usability_context_t&, unit::unit_t&, const info::skillinf_t&, int32_t) {
            return 0;
        };
    } else if (const logic::action_predicate_t found = logic::find_action_predicate(code)) {
        // Adapts the catalogue's predicate, which wants the user as its first argument, to the
        // signature the evaluation calls.
        predicate = [&user, found](logic::usability_context_t&, unit::unit_t& unit,
                                   const info::skillinf_t& rec,
                                   int32_t extra) { return found(user, unit, rec, extra); };
    } else {
        return false;
    }
    logic::usability_context_t context;
    context.key = user.dir();
    // A refused candidate is one the action is worth using on.
    logic::usability_candidate_t entry{&candidate, 0};
    const bool usable = logic::evaluate_unit(context, entry, record, memo, predicate, &dirs);
    // Only ever raised here, so one flag can gather the answer over several candidates.
    if (entry.refused != 0) worth = true;
    return usable;
}

}  // namespace quenlow::battle::act_build
