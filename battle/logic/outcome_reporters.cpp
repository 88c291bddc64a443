/*
 * Copies the current state of a unit (HP, area, look, condition icons) into battle orders. The
 * values are read at the moment of the call, so the caller has to change or place the unit first.
 * The reporters append to the action order they are given, except add_actor_condition_order, which
 * pushes an order of its own; both condition routes take their marks from condition_marks.
 */
#include "battle/logic/outcome_reporters.h"

#include <algorithm>

#include "battle/base/turn_records.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/order_makers.h"
#include "battle/logic/snapshot.h"
#include "battle/unit/unit.h"

namespace quenlow::battle::logic {

namespace {}

// HP goes in first, then the look, then the form aura. The look takes its scale from the caller,
// while the aura takes its scale from the unit; ally_form is stored in the look and also handed to
// the aura helper.
void report_footer_to_action(act::action_t& order, const unit::unit_t& unit, int32_t race_id, float scale,
                             bool ally_form, bool disguise_only, Interface::marker marker,
                             const act::footer_value_t& value) {
    const bool low = unit.is_hp_low();
    const double max_hp = unit.max_hp();
    const double raw = unit.raw_hp();
    auto& hp = order.add<act::show_hp_t>();
    hp.unit_id = unit.id;
    hp.data = unit.data();
    hp.raw_hp = raw;
    hp.max_hp = max_hp;
    hp.low = low;
    hp.unit_flags = unit.flags();  // which panel, if any, follows the figure's HP
    auto& look = order.add<act::modify_actor_s>();
    look.unit_id = unit.id;
    look.area = unit.area();
    look.race_id = race_id;
    look.scale = scale;
    look.ally_form = ally_form;
    look.disguise_only = disguise_only;
    look.marker = marker;
    look.value = value;
    add_change_aura_so(order, unit.id, {kFormAura, unit.actor_scale_factor()}, ally_form);
}

void report_carry_to_action(act::action_t& order, unit::unit_t& carried, bool ended) {
    note_moved_object(std::static_pointer_cast<unit::object_t>(carried.shared_from_this()));
    if (!ended) {
        // A carry that goes on just has its flag cleared; a user without a carry record is left
        // alone.
        if (order.user.carry) order.user.carry->flag = 0;
        return;
    }
    auto& end = order.add<act::end_hug_so>();
    end.unit_id = carried.id;
    end.x = carried.area().begin.x;
    // The order's flat y is the cell's z, because areas are measured along x and z.
    end.y = carried.area().begin.z;
    end.dir = carried.dir();
    // The carried unit was already set down: every record of it follows.
    for (act::subject_t& subject : order.subjects)
        if (subject.id == carried.id) subject.area_after = carried.area();
    // The user's record is held apart from the subjects, so the loop above does not reach it.
    if (order.user.id == carried.id) order.user.area_after = carried.area();
}

void report_target_outcome(act::action_t& order, unit_snapshot_t& target, const condition_ids_t& before,
                           const condition_ids_t& after, const excluded_ids_t& excluded) {
    // Set without comparing before and after, so equal condition lists still mark the target as
    // changed.
    target.condition_changed = 1;
    apply_unit_outcome_to_orders(order, *target.unit, before, after, excluded, 0, 0);
}

namespace {

std::vector<std::pair<int32_t, float>> condition_marks(const unit::unit_t& unit) {
    std::vector<std::pair<int32_t, float>> out;
    for (const unit::condition_mark_t& mark : unit.passive_condition_marks())
        out.emplace_back(mark.id, mark.scale);
    return out;
}

}  // namespace

void emit_actor_condition(act::action_t& order, const unit::unit_t& unit, int32_t timing) {
    auto& icons = order.add<act::actor_condition_so>();
    icons.unit_id = unit.id;
    icons.late = timing == 2;
    icons.second = false;
    icons.ids = unit.display_condition_ids();
    icons.marks = condition_marks(unit);
}

void add_actor_condition_order(act::order_list_t& orders, const unit::unit_t& unit,
                               const unit::unit_t* subject) {
    // Sorting this local list makes the order independent of the sequence the unit reports;
    // emit_actor_condition keeps that sequence.
    std::vector<int32_t> ids = unit.display_condition_ids();
    std::sort(ids.begin(), ids.end());
    orders.push_back(
        make_actor_condition_order(unit, subject, unit.id, std::move(ids), condition_marks(unit)));
}

}  // namespace quenlow::battle::logic
