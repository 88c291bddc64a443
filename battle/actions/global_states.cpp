/*
 * Writes the floor event held by the battle's system, the state that the actions and usability
 * functions here share. Each action does its work in before_compute without reading the target
 * list: it refuses a use before anything is written, then changes the state, then adds a sub-order
 * if there is an order. The state changes even without an order, so only the display depends on
 * one. The predicates are a separate step, and the actions don't ask them again.
 */
#include "battle/actions/global_states.h"

#include <algorithm>
#include <bit>
#include <memory>

#include "battle/actions/catalogue_helpers.h"
#include "battle/actions/item_lines.h"
#include "battle/base/suborder_records.h"
#include "battle/base/system.h"
#include "battle/logic/action_factory.h"
#include "battle/logic/action_predicates.h"
#include "battle/logic/conditions.h"
#include "battle/logic/floor_filters.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/order_makers.h"
#include "battle/logic/skill_use.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/texts.h"
#include "battle/stratum/grid.h"
#include "battle/unit/lower_index.h"
#include "battle/unit/unit.h"
#include "data/record_types.h"

namespace quenlow::battle::actions {

namespace {

constexpr int32_t kStateTiming = 4;
// In each pair the lower number is the text for extending a state that is on, the next one the
// text for starting it.
constexpr int32_t kTextAlertExtended = 185;
constexpr int32_t kTextAlertRaised = 186;
constexpr int32_t kTextLossExtended = 250;
constexpr int32_t kTextLossStarted = 251;
constexpr int32_t kTextWorldExtended = 295;
constexpr int32_t kTextWorldStopped = 296;

// A linked use counts only when its source passed its test.
bool link_refused(const logic::action_t& action) {
    // The link is tested first, so action.use is read only for a linked use and a direct use is
    // not refused here.
    return linked(action) && action.use->source_tested == 0;
}

void log(logic::action_t& action, std::string text) {
    if (action.order != nullptr && !text.empty())
        logic::add_show_log(*action.order, std::move(text), kStateTiming);
}

// The cue goes with the user's own record of the order: the user is no target.
void cue_linked_player(logic::action_t& action) {
    if (action.order != nullptr && linked(action) && is_player(*action.user->unit))
        action.order->user.voice_kinds.push_back(kCueLinked);
}

bool adjacent(const stratum::both_edge_t& a, const stratum::both_edge_t& b) {
    // The comparisons include equality, so areas that only touch count, corners included. Along x,
    // 3..4 and 4..5 pass with 3 <= 5 and 4 <= 4, while 3..4 and 5..6 fail on 5 <= 4. Overlapping
    // areas pass too.
    return a.begin.x <= b.end.x && b.begin.x <= a.end.x && a.begin.z <= b.end.z && b.begin.z <= a.end.z;
}

}  // namespace

bool alert_action_t::before_compute(const logic::target_list_t&) {
    if (link_refused(*this) || system == nullptr) return false;
    const int32_t message = record->read_i32(40);
    std::unique_ptr<alert_state_t>& alert = system->floor_event.alert;
    int32_t text;
    if (!alert) {
        alert = std::make_unique<alert_state_t>();
        alert->turns_left = record->read_i32(32);
        text = kTextAlertRaised;
    } else {
        // A short alert can't cut a long one: with 5 turns left, a record of 3 leaves 5 and a
        // record of 8 gives 8.
        alert->turns_left = std::max(alert->turns_left, record->read_i32(32));
        text = kTextAlertExtended;
    }
    alert->period_factor = record->read_f32(52);
    alert->count_bonus = record->read_i32(36);
    // A message number in the record replaces the default text, whether the alert was raised or
    // extended.
    if (message != kUnsetParam) text = message;
    if (order != nullptr) logic::add_show_alert_so(*order, true);
    log(*this, plain_line(text));
    cue_linked_player(*this);
    return true;
}

bool dealert_action_t::before_compute(const logic::target_list_t&) {
    if (system == nullptr || !system->floor_event.alert) return false;
    system->floor_event.alert.reset();
    if (order != nullptr) logic::add_show_alert_so(*order, false);
    return true;
}

bool loss_action_t::before_compute(const logic::target_list_t&) {
    if (link_refused(*this) || system == nullptr) return false;
    std::optional<int32_t>& loss = system->floor_event.loss;
    const int32_t turns = record->read_i32(32);
    int32_t text;
    // Presence decides, not the value: a stored count of 0 still means that a loss is on and takes
    // the extending branch.
    if (loss) {
        loss = std::max(*loss, turns);
        text = kTextLossExtended;
    } else {
        loss = turns;
        text = kTextLossStarted;
    }
    if (order != nullptr) order->add<act::show_loss_so>().on = true;
    log(*this, logic::unit_line(text, *user->unit));
    cue_linked_player(*this);
    return true;
}

bool dark_kfh_action_t::before_compute(const logic::target_list_t&) {
    // A linked use is refused outright here, whatever its source's test gave, unlike alert and
    // loss.
    if (linked(*this) || system == nullptr) return false;
    // Keeps the float's bits, not its rounded value: 1.0f is stored as 0x3F800000, not as 1. A
    // reader of dkfh or of the sub-order's level has to cast the bits back to get the number.
    const int32_t level = std::bit_cast<int32_t>(record->read_f32(52));
    system->floor_event.dkfh = level;
    if (order != nullptr) {
        auto& so = order->add<act::show_dark_so>();
        so.level = level;
        so.mode = 1;
    }
    return true;
}

bool the_world_action_t::before_compute(const logic::target_list_t&) {
    if (linked(*this) || system == nullptr) return false;
    std::unique_ptr<stopped_time_t>& stw = system->floor_event.stw;
    const int32_t turns = record->read_i32(32);
    int32_t text;
    if (!stw) {
        stw = std::make_unique<stopped_time_t>();
        stw->turns = turns;
        text = kTextWorldStopped;
    } else {
        stw->turns = std::max(stw->turns, turns);
        text = kTextWorldExtended;
    }
    if (order != nullptr) order->add<act::the_world_so>().system = system;
    log(*this, logic::unit_line(text, *user->unit));
    return true;
}

bool stands_on_trap_class5(const system_t* system, const unit::unit_t& unit) {
    if (system == nullptr || system->lower_index == nullptr) return false;
    const stratum::both_edge_t& a = unit.area();
    // The end edge lies one past the last cell, so a span of 1 is a single cell. Larger units give
    // false even with such a trap under them, since only the begin cell is looked up.
    if (a.end.x - a.begin.x != 1 || a.end.z - a.begin.z != 1) return false;
    return system->lower_index->any_at_cell_if(stratum::cell_to_grid_no(a.begin),
                                               logic::trap_class5_filter_t{});
}

int32_t loss_usability(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t&, int32_t) {
    // A running alert rules out loss as well as a second alert; a loss that is already on isn't
    // looked at.
    const bool alert = user.system != nullptr && user.system->floor_event.alert != nullptr;
    if (candidate.is_inert() || is_party(user) || alert || is_enemy(candidate)) return 2;
    return adjacent(user.area(), candidate.area()) ? 0 : 2;
}

int32_t alert_usability(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                        int32_t previous) {
    // User and candidate must agree: both on such a trap or neither. The rules of loss then apply
    // in full, so this gives 2 while an alert is on, although the action itself could extend it.
    if (stands_on_trap_class5(user.system, user) != stands_on_trap_class5(user.system, candidate)) return 2;
    return loss_usability(user, candidate, record, previous);
}

int32_t dealert_usability(unit::unit_t& user, unit::unit_t&, const info::skillinf_t&, int32_t) {
    if (!is_party(user)) return 2;
    return user.system != nullptr && user.system->floor_event.alert != nullptr ? 0 : 2;
}

void install_global_states() {
    logic::install_action_maker(31, make_action<alert_action_t>);
    logic::install_action_maker(52, make_action<dealert_action_t>);
    logic::install_action_maker(56, make_action<loss_action_t>);
    logic::install_action_maker(72, make_action<dark_kfh_action_t>);
    logic::install_action_maker(76, make_action<the_world_action_t>);
    // Types 72 and 76 get a maker above but no predicate here.
    logic::install_action_predicate(31, alert_usability);
    logic::install_action_predicate(52, dealert_usability);
    logic::install_action_predicate(56, loss_usability);
}

}  // namespace quenlow::battle::actions
