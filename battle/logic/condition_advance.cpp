// The condition advance report.
#include "battle/logic/condition_advance.h"

#include "battle/base/sight_records.h"
#include "battle/base/system.h"
#include "battle/base/turn_records.h"
#include "battle/logic/conditions.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/order_makers.h"
#include "battle/logic/outcome_reporters.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/unit_outcome.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_names.h"

namespace quenlow::battle::logic {

namespace {

constexpr int32_t kKeptConditionKind = 135;
constexpr int32_t kMarkerBitA = 0x08;
constexpr int32_t kMarkerBitB = 0x02;
constexpr int32_t kTextMarkerAEnded = 89;
constexpr int32_t kTextMarkerBEnded = 87;
constexpr int32_t kTextTrapVanished = 36;

// Gives back the conditions that passives of kind 135 keep on the unit.
void restore_kept_conditions(unit::unit_t& unit) {
    // The early test saves the walk for a unit that has no passive of this kind.
    if (!unit.has_passive_effect(kKeptConditionKind)) return;
    unit.for_each_passive_effect(kKeptConditionKind, [&](const info::passiveinf_t& record) {
        // Parameter 0 names the kept condition. Returning false goes on to the next passive, so
        // several kept conditions can come back in one pass, and one the unit still holds is
        // skipped so that its remaining turns are not touched.
        const int32_t id = record.parameter(0);
        if (unit.has_passive(id)) return false;
        // Grade 0 with the duration from the record and a bonus of -1, the unit counting as its
        // own giver: a table value of 5 becomes 4 before the group byte is added, and a 1 stays 1.
        // An id without a record is passed over.
        if (const info::conditioninf_t* condition = condition_record(id))
            grant_condition(unit, *condition, 0, kUnsetValue, -1, &unit);
        return false;
    });
}

}  // namespace

void report_marker_end(act::order_list_t& orders, const unit::unit_t& unit, int32_t before, int32_t now,
                       int32_t combined, const unit::unit_t* subject) {
    // At most one line is logged. With before 0x0A and now 0x00 both bits ended, but just text 89
    // appears; with now 0x08 it is text 87.
    int32_t text = 0;
    if ((before & kMarkerBitA) != 0 && (now & kMarkerBitA) == 0)
        text = kTextMarkerAEnded;
    else if ((before & kMarkerBitB) != 0 && (now & kMarkerBitB) == 0)
        text = kTextMarkerBEnded;
    if (text != 0)
        if (const auto message = plain_text(text))
            orders.push_back(make_log_order(unit, subject, narrow_text(*message)));
    // The marker order goes out even when no text was chosen, since the combined mask may have
    // changed without either bit ending.
    auto marker = std::make_shared<act::upd_marker_t>();
    address_order(*marker, unit, subject);
    marker->flag = true;
    marker->mask = combined;
    orders.push_back(std::move(marker));
}

void report_vanished_traps(act::order_list_t& orders, const unit::unit_t& unit,
                           const std::vector<std::shared_ptr<unit::ltrap_t>>& vanished,
                           const unit::unit_t* subject) {
    for (const auto& trap : vanished) {
        if (!trap) continue;
        // The actor's removal is queued ahead of its line and does not depend on the text being
        // found.
        auto removal = std::make_shared<act::del_unit_actor_t>();
        address_order(*removal, unit, subject);
        removal->unit_id = trap->id;
        orders.push_back(std::move(removal));
        if (const auto message = plain_text(kTextTrapVanished)) {
            unit::append_lower_name(*message, *trap);
            orders.push_back(make_log_order(unit, subject, narrow_text(*message)));
        }
    }
}

void report_condition_advance(unit::unit_t& unit, act::order_list_t& orders,
                              const std::shared_ptr<unit::unit_t>& subject, bool skip_advance) {
    // This comes before the skip test and before the advance, so the kept conditions are back in
    // place in both cases.
    restore_kept_conditions(unit);
    if (skip_advance) return;
    const std::unique_ptr<unit::advance_conditions_result_t> result = unit.advance_conditions();
    if (!result) return;
    unit::unit_t* const by = subject.get();
    if (result->ended) {
        // The advance has already changed the unit, so the earlier ids come from its result and
        // the later ones are read from the unit now.
        apply_unit_outcome_to_order_list(orders, unit, result->ids_before, unit.passive_id_list(), {},
                                         subject);
        add_actor_condition_order(orders, unit, by);
    }
    // Floor effects and traps exist just in the extended result; for a plain one the report ends
    // here.
    const auto* player = dynamic_cast<const unit::advance_conditions_result_ex*>(result.get());
    if (player == nullptr) return;
    if (player->floor_effects_ended && unit.system != nullptr) {
        const floor_event_t& event = unit.system->floor_event;
        // The event already holds the state after the advance, which is why the old mask has to
        // come from the result.
        report_marker_end(orders, unit, player->floor_mask_before, event.timed_mask(), event.marker.combined,
                          by);
    }
    if (player->traps_expired) report_vanished_traps(orders, unit, player->expired_traps, by);
    for (const auto& trap : player->ticking_traps) {
        orders.push_back(make_footer_order(*trap, by, trap->id, trap->detailed_name().to_std_string()));
    }
}

}  // namespace quenlow::battle::logic
