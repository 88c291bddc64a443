/*
 * Turns counts of units, races and defeats into log lines and passes darkness and DP changes on.
 * Text goes to the sink's action when there is one, else to its order list as a separate text
 * order, and is dropped when it has neither. The sink's award flag changes whom the defeat line
 * names and silences the darkness and DP reports.
 */
#include "battle/actions/defeat_reports.h"

#include <cstdio>

#include "battle/base/system.h"
#include "battle/logic/battle_states.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/order_makers.h"
#include "battle/logic/services.h"
#include "battle/logic/texts.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_names.h"

namespace quenlow::battle::actions {

namespace {

constexpr int32_t kGainText = 275;
constexpr int32_t kRaceText = 253;
constexpr int32_t kDefeatText = 33;
constexpr int32_t kPlayerDefeatText = 231;
constexpr int32_t kLogTiming = 8;

}  // namespace

void report_sink_t::log(std::string text) const {
    // Empty text adds nothing, so callers may hand over a line that could not be built.
    if (text.empty()) return;
    if (action != nullptr)
        logic::add_show_log(*action, std::move(text), kLogTiming);
    else if (orders != nullptr)
        orders->push_back(logic::new_text_log_order(std::move(text)));
}

void unit_count_report_t::operator()(const unit::unit_t& unit, int32_t n) const {
    if (sink.reports(n)) sink.log(logic::unit_number_line(kGainText, unit, n));
}

// The line names the race by its id; the unit passed along is not used.
void race_count_report_t::operator()(int32_t race_id, const unit::unit_t&, int32_t n) const {
    if (!sink.reports(n)) return;
    auto message = logic::plain_text(kRaceText);
    if (!message) return;
    logic::fill_name(*message, race_id);
    message->fill(kMessageNumber, logic::number_text(n).c_str(), nullptr);
    sink.log(logic::narrow_text(*message));
}

void defeat_count_report_t::operator()(const unit::unit_t& first, const unit::unit_t& second,
                                       int32_t n) const {
    if (!sink.reports(n)) return;
    // Under award, a player in first place gives the line that names second; all other cases name
    // first.
    if (sink.award && (first.flags() & unit::kTypePlayer) != 0)
        sink.log(logic::unit_number_line(kPlayerDefeatText, second, n));
    else
        sink.log(logic::unit_number_line(kDefeatText, first, n));
}

void darkness_report_t::operator()() const {
    if (sink.award) return;
    if (sink.action != nullptr)
        logic::end_darkness_in_action(system, *sink.action);
    else if (sink.orders != nullptr)
        logic::end_darkness(system, *sink.orders, nullptr, false);
}

void dp_report_t::operator()(int32_t amount) const {
    if (sink.award) return;
    if (sink.action != nullptr) {
        logic::show_dp(system, *sink.action, amount);
    } else if (sink.orders != nullptr) {
        // Without an action the change needs an active player, and nothing happens when there is
        // none.
        if (const auto player = system.get_active_player())
            logic::apply_dp_change(*player, *sink.orders, amount, nullptr);
    }
}

}  // namespace quenlow::battle::actions
