/*
 * Turns what a scope has gathered (hidden, revealed and marked entries) into presentation orders
 * and empties those lists on the way. A full flush appends hides, discards, a blind-marker order
 * and markers in that sequence, each only when there is something to send. The unit and group
 * forms differ only in addressing, while the basic form sends no blind order and chains
 * differently. The scope also remembers the blind state and the shown markers, so later flushes
 * send only changes unless forced.
 */
#include "battle/act_build/scope_flushes.h"

#include <utility>

#include "battle/unit/unit.h"

namespace quenlow::battle::act_build {

namespace {

// Either one subject or a list of targets with subject 0. The list is borrowed and must last
// through the flush; make_order copies it into each order.
struct addressing_t {
    int32_t subject = 0;
    const std::vector<int32_t>* targets = nullptr;
};

// The defaults match by_follow(false): do not follow, but wait for the units.
struct chaining_t {
    bool follows_last = false;
    bool waits_for_units = true;
};

// The common chaining of the flushes: follow (true, false), else (false, true).
chaining_t by_follow(bool follow) {
    return follow ? chaining_t{true, false} : chaining_t{false, true};
}

template <class Order>
std::shared_ptr<Order> make_order(const addressing_t& to, chaining_t chaining) {
    auto order = std::make_shared<Order>();
    order->subject = to.subject;
    if (to.targets != nullptr) order->targets = *to.targets;
    order->follows_last = chaining.follows_last;
    order->waits_for_units = chaining.waits_for_units;
    order->barrier_scope = 0;
    order->context = nullptr;
    order->pending = true;
    return order;
}

void append_hides(act::order_list_t& orders, logic::scoped_t& scope, const addressing_t& to,
                  chaining_t chaining, bool follow) {
    if (scope.hidden.empty()) return;
    auto order = make_order<act::hides_t>(to, chaining);
    // Taking the entries out leaves the scope's list empty, so the next flush does not send them
    // again.
    order->entries = std::exchange(scope.hidden, {});
    order->at_once = follow;
    orders.push_back(std::move(order));
}

void append_discards(act::order_list_t& orders, logic::scoped_t& scope, const addressing_t& to,
                     chaining_t chaining) {
    if (scope.revealed.empty()) return;
    auto order = make_order<act::discard_t>(to, chaining);
    order->tokens = std::exchange(scope.revealed, {});
    orders.push_back(std::move(order));
}

// Step 4: an empty marker set clears the shown set; otherwise a forced flush or a
// set that differs from the shown one marks the markers changed.
void decide_markers(logic::scoped_t& scope, bool force_markers) {
    if (scope.marked.empty()) {
        // The changed flag is not touched here: if it was already set, append_markers still sends
        // a marker order, with no ids. As an example of the other branch, marking 3 while 3 and 5
        // are shown sets the flag.
        scope.marker.ids.clear();
    } else if (force_markers || scope.marked != scope.marker.ids) {
        scope.changed = true;
    }
}

void append_markers(act::order_list_t& orders, logic::scoped_t& scope, const addressing_t& to,
                    chaining_t chaining) {
    if (scope.changed) {
        scope.changed = false;
        auto order = make_order<act::marker_t>(to, chaining);
        order->ids = std::exchange(scope.marked, {});
        order->partial = scope.partial;
        orders.push_back(std::move(order));
    }
    // Cleared even when nothing was sent, so the next flush starts from an empty set.
    scope.marked.clear();
}

void flush(act::order_list_t& orders, logic::scoped_t& scope, const addressing_t& to, bool follow,
           int32_t blind_state, bool force_markers) {
    append_hides(orders, scope, to, by_follow(follow), follow);
    // Discards follow the previous order whatever follow says, unlike the other orders of this
    // flush.
    append_discards(orders, scope, to, chaining_t{true, false});
    // Only a change of state matters. From 1 to 2 an order with mode false is sent; from 2 to 0
    // the new state is just remembered.
    if (scope.marker.blind_state != blind_state) {
        scope.marker.blind_state = blind_state;
        if (blind_state != 0) {
            auto order = make_order<act::marker_blind_t>(to, by_follow(follow));
            order->mode = blind_state == 1;
            orders.push_back(std::move(order));
        }
    }
    decide_markers(scope, force_markers);
    append_markers(orders, scope, to, by_follow(follow));
}

}  // namespace

void flush_scope_orders(act::order_list_t& orders, logic::scoped_t& scope, const unit::unit_t& unit,
                        bool follow, int32_t blind_state, bool force_markers) {
    flush(orders, scope, addressing_t{unit.id, nullptr}, follow, blind_state, force_markers);
}

void flush_scope_group_orders(act::order_list_t& orders, logic::scoped_t& scope,
                              const std::vector<int32_t>& ids, bool follow, int32_t blind_state,
                              bool force_markers) {
    flush(orders, scope, addressing_t{0, &ids}, follow, blind_state, force_markers);
}

void flush_scope_orders_basic(act::order_list_t& orders, logic::scoped_t& scope, const unit::unit_t& unit,
                              bool follow) {
    const addressing_t to{unit.id, nullptr};
    // With follow the hides neither follow nor wait, where a full flush would make them follow.
    append_hides(orders, scope, to, follow ? chaining_t{false, false} : chaining_t{false, true}, follow);
    append_discards(orders, scope, to, by_follow(follow));
    // Reset without an order, so a later full flush with a non-zero state sees a change and sends
    // its blind order.
    scope.marker.blind_state = 0;
    decide_markers(scope, false);
    append_markers(orders, scope, to, by_follow(follow));
}

// The scope key is stored as the sub-order's range; the caller owns the result and has to attach
// it.
std::unique_ptr<act::scope_so> new_scope_so(int32_t scope_key, const std::shared_ptr<void>& token,
                                            bool flag) {
    auto so = std::make_unique<act::scope_so>();
    so->range = scope_key;
    so->token = token;
    so->scope_flag = flag;
    return so;
}

}  // namespace quenlow::battle::act_build
