/*
 * Supplies the defaults and shared lookups that the concrete skill actions build on. `call` falls
 * through to `compute`, so a class overrides whichever suits it. The lookups for reflection,
 * target snapshots and order subjects go by unit id and reuse an earlier entry where they find
 * one, adding to the action's memo, the target list or the order otherwise.
 */
#include "battle/logic/action.h"

#include <algorithm>

#include "battle/logic/action_helpers.h"
#include "battle/logic/services.h"
#include "battle/logic/skill_use.h"
#include "battle/logic/snapshot.h"
#include "battle/unit/record_ranges.h"
#include "data/formulas.h"
#include "data/record_tables.h"
#include "data/run_state.h"

namespace quenlow::battle::logic {

// The pointers are borrowed, and a missing user or unit leaves `system` null.
action_t::action_t(act::action_t* o, unit_snapshot_t* u, skill_use_t* request, const info::skillinf_t* r,
                   const info::skillinf_t* lead)
    : system(u != nullptr && u->unit ? u->unit->system : nullptr),
      order(o),
      user(u),
      use(request),
      record(r),
      lead_record(lead) {}

action_t::~action_t() = default;

bool action_t::compute(act::subject_t&, unit_snapshot_t&) {
    return false;
}

bool action_t::call(act::subject_t& subject, unit_snapshot_t& target, const target_list_t&) {
    return compute(subject, target);
}

int32_t base_add_condition_t::roll_chance(const unit_snapshot_t&, const info::conditioninf_t&) {
    return 0;
}

int32_t action_t::reflection_of(const unit_snapshot_t& target) {
    // Each of these early exits answers 0 without storing it; only the tests on the target's
    // passives below are remembered.
    if (record == nullptr || (record->raw[84] & 0x20) == 0) return 0;
    if (use != nullptr && use->skill_record != nullptr && (use->skill_record->raw[83] & 0x01) != 0) return 0;
    if (user != nullptr && target.unit == user->unit) return 0;
    if (lead_record != nullptr) return 0;
    if (use != nullptr && use->source_record != nullptr) return 0;
    const int32_t id = target.unit->id;
    // The stored answer keeps a chance result the same for the whole action; asking again would
    // otherwise roll again.
    if (const auto it = reflections.find(id); it != reflections.end()) return it->second;
    int32_t code = 0;
    // Passive 101 is tested first, so a unit with both passives gets the certain code 1 and no
    // roll.
    if (target.unit->has_passive_effect(101)) {
        code = 1;
    } else if (target.unit->has_passive_effect(137)) {
        bool reflectable = false;
        for (const info::skillinf_t& r : unit::skillinf_equal_range(record->read_i32(0))) {
            if (r.read_i32(0x1C) == 2 && (r.raw[32] & 0x01) != 0 && (r.raw[33] & 0x02) == 0) {
                reflectable = true;
                break;
            }
        }
        if (reflectable) {
            const double v = passive_strength(*target.unit, 137);
            // A strength of 1 or more gives 2 without drawing a random number. At 0.3 the roll
            // decides between 2 and 0, and a failed 0 is stored as well.
            if (v >= 1.0) {
                code = 2;
            } else {
                data::get_dungeon_section().mark_changed();
                code = data::chance_test(logic_engine(run_engine::reaction), v) ? 2 : 0;
            }
        }
    }
    reflections.emplace(id, code);
    return code;
}

unit_snapshot_t& action_t::target_snapshot_of(const std::shared_ptr<unit::unit_t>& unit) {
    // With no list set, nothing is searched and each call makes a new snapshot.
    if (target_list != nullptr)
        for (size_t i = 0; i < target_list->size(); ++i)
            if ((*target_list)[i]->unit->id == unit->id) return *(*target_list)[i];
    auto& owner = snapshot_owner != nullptr ? *snapshot_owner : own_snapshots;
    // The vector owns each snapshot through a pointer, so its growth leaves the returned reference
    // and the pointers in the list valid.
    owner.push_back(std::make_unique<unit_snapshot_t>(unit));
    unit_snapshot_t& snapshot = *owner.back();
    if (target_list != nullptr) target_list->push_back(&snapshot);
    return snapshot;
}

act::subject_t& action_t::subject_of(const unit::unit_t& unit) {
    // `order` is used untested, so an action needs one before asking for a subject.
    for (act::subject_t& subject : order->subjects)
        if (subject.id == unit.id) return subject;
    return append_subject(order->subjects, unit);
}

}  // namespace quenlow::battle::logic
