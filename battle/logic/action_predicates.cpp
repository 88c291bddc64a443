#include "battle/logic/action_predicates.h"

#include <array>

#include "battle/logic/action_factory.h"

namespace quenlow::battle::logic {

namespace {

std::array<action_predicate_t, kLastActionCode + 1>& predicates() {
    static std::array<action_predicate_t, kLastActionCode + 1> table{};
    return table;
}

}  // namespace

bool install_action_predicate(int32_t code, action_predicate_t predicate) {
    if (code < kFirstActionCode || code > kLastActionCode) return false;
    predicates()[static_cast<size_t>(code)] = predicate;
    return true;
}

action_predicate_t find_action_predicate(int32_t code) {
    if (code < kFirstActionCode || code > kLastActionCode) return nullptr;
    return predicates()[static_cast<size_t>(code)];
}

void reset_action_predicates() {
    predicates() = {};
}

}  // namespace quenlow::battle::logic
