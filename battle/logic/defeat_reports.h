// The count lines of the defeat procedure and of the executor's award step: how much
// a unit gained, how many bond points a companion got, how many points a defeat gave;
// and the darkness and DP changes of a defeat.
//
// The same callbacks serve three places, told apart by their sink: the defeat
// procedure writes top-level orders into an order list, addressed through the
// defeated unit; the executor's per-target defeat and its award step write log lines
// at timing 8 of the action order. The defeat reports leave out counts of 0, the
// award step logs them too.
#pragma once

#include <cstdint>
#include <string>

#include "battle/base/act_records.h"

namespace quenlow::battle {
class system_t;
namespace unit {
class unit_t;
}
}  // namespace quenlow::battle

namespace quenlow::battle::logic {

// Where the lines go: exactly one of the list and the action order is set. Orders of
// the list are addressed to the addressee (and the subject, when there is one).
struct report_sink_t {
    act::order_list_t* orders = nullptr;
    act::action_t* action = nullptr;
    bool award = false;
    const unit::unit_t* addressee = nullptr;
    const unit::unit_t* subject = nullptr;
    bool address_to_unit = false;

    static report_sink_t to_orders(act::order_list_t& orders, const unit::unit_t& addressee,
                                   const unit::unit_t* subject, bool address_to_unit) {
        return {&orders, nullptr, false, &addressee, subject, address_to_unit};
    }
    static report_sink_t to_action(act::action_t& action) { return {nullptr, &action, false}; }
    static report_sink_t to_award(act::action_t& action) { return {nullptr, &action, true}; }

    // Whether a count is worth a line here.
    bool reports(int32_t n) const { return award || n != 0; }
    // Appends a line (nothing for an empty one).
    void log(std::string text) const;
};

// btText 275: "<unit>" the unit, "<num>" n.
struct unit_count_report_t {
    report_sink_t sink;
    void operator()(const unit::unit_t& unit, int32_t n) const;
};
// btText 253: the race's name, "<num>" n; the unit is not read.
struct race_count_report_t {
    report_sink_t sink;
    void operator()(int32_t race_id, const unit::unit_t& unit, int32_t n) const;
};
// btText 33 naming the first unit, "<num>" n. In the award step the line names the
// second unit with btText 231 instead when the first is the player.
struct defeat_count_report_t {
    report_sink_t sink;
    void operator()(const unit::unit_t& first, const unit::unit_t& second, int32_t n) const;
};

// The defeated unit upheld the darkness: it ends unless another unit upholds it,
// shown by a top-level order or a sub-order of the action (the award step has none).
struct darkness_report_t {
    report_sink_t sink;
    system_t& system;
    void operator()() const;
};
// The defeat changes the active player's DP by the amount: DP orders into the list
// (addressed through the subject), or the DP sub-order of the action.
struct dp_report_t {
    report_sink_t sink;
    system_t& system;
    void operator()(int32_t amount) const;
};

}  // namespace quenlow::battle::logic
