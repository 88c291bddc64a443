/*
 * Counts down or clears the battle-wide states held in the floor event and queues the orders that
 * show each end. Both countdowns drop by one per call and, once they run out, reset the state
 * before append_end queues an order and its log line. Darkness has no counter: clear_darkness
 * decides whether it goes, and its two callers add nothing when it answers false.
 */
#include "battle/logic/battle_states.h"

#include "battle/base/system.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/order_makers.h"
#include "battle/logic/texts.h"
#include "battle/unit/unit.h"

namespace quenlow::battle::logic {

namespace {

constexpr int32_t kTextTimeFlows = 297;
constexpr int32_t kTextLossEnds = 252;
constexpr int32_t kUpholdsDarkness = 131;

// An end's own order, then its line under the subject (or no unit).
void append_end(act::order_list_t& orders, std::shared_ptr<act::toppable_t> order, const unit::unit_t& unit,
                const unit::unit_t* subject, int32_t text) {
    // The text is built from unit, while subject only supplies the id on both orders, 0 when null.
    const std::string line = unit_line(text, unit);
    order->subject = subject != nullptr ? subject->id : 0;
    order->follows_last = 0;
    order->waits_for_units = 1;
    orders.push_back(std::move(order));
    auto log = new_text_log_order(line);
    log->subject = subject != nullptr ? subject->id : 0;
    orders.push_back(std::move(log));
}

}  // namespace

void run_down_the_world(unit::unit_t& unit, act::order_list_t& orders, const unit::unit_t* subject) {
    if (unit.system == nullptr) return;
    auto& stw = unit.system->floor_event.stw;
    if (!stw) return;
    // With turns at 2, the first call leaves 1 and returns; the second reaches 0 and ends the
    // state.
    if (--stw->turns > 0) return;
    stw.reset();
    auto order = std::make_shared<act::restore_the_world_t>();
    order->flag = false;
    append_end(orders, std::move(order), unit, subject, kTextTimeFlows);
}

void run_down_loss(unit::unit_t& unit, act::order_list_t& orders, const unit::unit_t* subject) {
    if (unit.system == nullptr) return;
    auto& loss = unit.system->floor_event.loss;
    if (!loss) return;
    // The decrement works on the count inside loss; reset() then empties loss itself, so later
    // calls stop at the test above.
    if (--*loss > 0) return;
    loss.reset();
    auto order = std::make_shared<act::show_loss_t>();
    order->shown = false;
    append_end(orders, std::move(order), unit, subject, kTextLossEnds);
}

bool clear_darkness(system_t& system) {
    if (!system.floor_event.dkfh) return false;
    // One upholding unit is enough to keep the darkness, and null entries are skipped.
    for (const auto& [id, u] : system.units)
        if (u && u->has_passive_effect(kUpholdsDarkness)) return false;
    system.floor_event.dkfh.reset();
    return true;
}

void end_darkness(system_t& system, act::order_list_t& orders, const unit::unit_t* subject, bool chained) {
    if (!clear_darkness(system)) return;
    auto order = std::make_shared<act::show_dark_t>();
    order->subject = subject != nullptr ? subject->id : 0;
    order->follows_last = 0;
    order->waits_for_units = chained ? 1 : 0;
    order->level = 0;
    order->mode = 1;
    orders.push_back(std::move(order));
}

void end_darkness_in_action(system_t& system, act::action_t& order) {
    if (!clear_darkness(system)) return;
    auto& so = order.add<act::show_dark_so>();
    so.level = 0;
    so.mode = 1;
}

}  // namespace quenlow::battle::logic
