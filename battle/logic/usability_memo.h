// Helpers of the usability evaluator (the action catalogue's test whether a skill is
// usable now): each predicate is asked at most once per unit in one evaluation, and
// units that the action record cannot target at all are skipped. The memo belongs
// to the caller for one evaluation.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>

namespace quenlow::info {
struct skillinf_t;
}

namespace quenlow::battle {
namespace unit {
class unit_t;
}

namespace logic {

// The evaluator's context; the catalogue derives its own.
struct usability_context_t {
    virtual ~usability_context_t() = default;
    int32_t key = 0;
};

// A predicate's answer: 0, 1 or 2; the memo adds 3 for a unit the record cannot target.
inline constexpr int32_t kUsabilityUntargetable = 3;

using usability_memo_t = std::map<const unit::unit_t*, int32_t>;
using usability_predicate_t = std::function<int32_t(usability_context_t& context, unit::unit_t& unit,
                                                    const info::skillinf_t& record, int32_t extra)>;

// The caller's record of one candidate unit.
struct usability_candidate_t {
    unit::unit_t* unit = nullptr;
    uint8_t refused = 0;
};

// The predicate's answer for the unit, asked once per unit; 3 (without asking) for no
// unit or a unit outside the record's target mask.
int32_t evaluate_unit_memo(usability_context_t& context, unit::unit_t* unit, const info::skillinf_t& record,
                           usability_memo_t& memo, const usability_predicate_t& predicate, int32_t extra);
// The memo's answer for the candidate: 0 marks it refused, 1 adds the context's key
// to the id set when one is given; false only for an untargetable unit.
bool evaluate_unit(usability_context_t& context, usability_candidate_t& candidate,
                   const info::skillinf_t& record, usability_memo_t& memo,
                   const usability_predicate_t& predicate, std::set<int32_t>* ids);

}  // namespace logic
}  // namespace quenlow::battle
