/*
 * Keeps one usability predicate for each action type code in a shared table built at its first
 * use. find_action_predicate hands out the function for the caller to run, while
 * install_action_predicate and reset_action_predicates change the table for later lookups.
 */
#include "battle/logic/action_predicates.h"

#include <array>

#include "battle/logic/action_factory.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/conditions.h"

namespace quenlow::battle::logic {

namespace {

using predicate_table_t = std::array<action_predicate_t, kLastActionCode + 1>;

// The adapters here give the usability tests the table's signature; the previous answer is not
// used by them.
int32_t attack_predicate(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                         int32_t) {
    return attack_usability(user, candidate, record);
}
int32_t condition_predicate(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                            int32_t) {
    return condition_usability(user, candidate, record);
}
int32_t refresh_predicate(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                          int32_t) {
    return refresh_usability(user, candidate, record);
}
// This test depends on the two units alone, so the record is dropped as well.
int32_t copy_conditions_predicate(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t&,
                                  int32_t) {
    return copy_conditions_usability(user, candidate);
}

// The predicates of the skill logic's own action types; the catalogue adds the rest.
predicate_table_t own_predicates() {
    // Unassigned codes start as null, which a lookup returns as having no predicate.
    predicate_table_t t{};
    t[2] = attack_predicate;
    t[4] = condition_predicate;
    t[5] = refresh_predicate;
    t[61] = copy_conditions_predicate;
    return t;
}

predicate_table_t& predicates() {
    static predicate_table_t table = own_predicates();
    return table;
}

}  // namespace

bool install_action_predicate(int32_t code, action_predicate_t predicate) {
    if (code < kFirstActionCode || code > kLastActionCode) return false;
    // Any code in range is accepted, and a null predicate clears the slot, unlike the maker table,
    // which refuses both gaps and null.
    predicates()[static_cast<size_t>(code)] = predicate;
    return true;
}

action_predicate_t find_action_predicate(int32_t code) {
    // Checked before the cast, as a negative code would become a huge index.
    if (code < kFirstActionCode || code > kLastActionCode) return nullptr;
    return predicates()[static_cast<size_t>(code)];
}

void reset_action_predicates() {
    predicates() = own_predicates();
}

}  // namespace quenlow::battle::logic
