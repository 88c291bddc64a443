/*
 * Turns the results of a defeat into log lines or orders. The count reports build a text and hand
 * it to report_sink_t::log, which picks the destination; the darkness and DP reports bypass log
 * and choose between action and list themselves. The action is tested first throughout, so a sink
 * with both set would write to the action only.
 */
#include "battle/logic/defeat_reports.h"

#include <cstdio>

#include "battle/base/system.h"
#include "battle/logic/battle_states.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/order_makers.h"
#include "battle/logic/services.h"
#include "battle/logic/texts.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_names.h"

namespace quenlow::battle::logic {

namespace {

constexpr int32_t kReportGainText = 275;
constexpr int32_t kReportRaceText = 253;
constexpr int32_t kReportDefeatText = 33;
constexpr int32_t kReportPlayerDefeatText = 231;
constexpr int32_t kReportLineTiming = 8;

}  // namespace

// Without an addressee the list gets a plain text order and the subject is ignored; with neither
// destination the text is dropped.
void report_sink_t::log(std::string text) const {
    if (text.empty()) return;
    if (action != nullptr)
        add_show_log(*action, std::move(text), kReportLineTiming);
    else if (orders != nullptr && addressee != nullptr)
        orders->push_back(make_log_order(*addressee, subject, std::move(text)));
    else if (orders != nullptr)
        orders->push_back(new_text_log_order(std::move(text)));
}

void unit_count_report_t::operator()(const unit::unit_t& unit, int32_t n) const {
    // Only 0 is filtered outside the award step: a count of -2 still gives a line.
    if (sink.reports(n)) sink.log(unit_number_line(kReportGainText, unit, n));
}

void race_count_report_t::operator()(int32_t race_id, const unit::unit_t&, int32_t n) const {
    if (!sink.reports(n)) return;
    auto message = plain_text(kReportRaceText);
    if (!message) return;
    fill_name(*message, race_id);
    message->fill(kMessageNumber, number_text(n).c_str(), nullptr);
    sink.log(narrow_text(*message));
}

void defeat_count_report_t::operator()(const unit::unit_t& first, const unit::unit_t& second,
                                       int32_t n) const {
    if (!sink.reports(n)) return;
    if (sink.award && (first.flags() & unit::kTypePlayer) != 0)
        sink.log(unit_number_line(kReportPlayerDefeatText, second, n));
    else
        sink.log(unit_number_line(kReportDefeatText, first, n));
}

void darkness_report_t::operator()() const {
    // Must come before the action test, because an award sink also carries an action and would end
    // the darkness there.
    if (sink.award) return;
    if (sink.action != nullptr)
        end_darkness_in_action(system, *sink.action);
    else if (sink.orders != nullptr)
        end_darkness(system, *sink.orders, sink.subject, sink.address_to_unit);
}

// The amount is not filtered, so 0 is passed on too.
void dp_report_t::operator()(int32_t amount) const {
    if (sink.action != nullptr) {
        show_dp(system, *sink.action, amount);
    } else if (sink.orders != nullptr) {
        // Without an active player the list stays unchanged.
        if (const auto player = system.get_active_player())
            apply_dp_change(*player, *sink.orders, amount, sink.subject);
    }
}

}  // namespace quenlow::battle::logic
