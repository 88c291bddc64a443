// Hidden units: the rule that keeps them out of sight while the player is near, and
// the orders and sub-orders that hide and show their actors.
#include "battle/unit/hidden.h"

#include <algorithm>

#include "battle/base/logic_records.h"
#include "battle/base/sight_records.h"
#include "battle/base/system.h"
#include "battle/unit/discard_suborders.h"
#include "battle/unit/hold.h"
#include "battle/unit/unit.h"

namespace quenlow::battle::unit {

namespace {

// The Chebyshev distance in cells between two rectangles, 0 when they overlap.
int64_t rect_distance(const stratum::both_edge_t& a, const stratum::both_edge_t& b) {
    // Ends are exclusive, so touching ranges are 1 apart: for 2..4 and 6..7 the result is 6 - 4 +
    // 1 = 3, the step from cell 3 to cell 6. The 64-bit type keeps the subtraction from
    // overflowing.
    const auto gap = [](int64_t a0, int64_t a1, int64_t b0, int64_t b1) -> int64_t {
        if (b0 >= a1) return b0 - a1 + 1;
        if (a0 >= b1) return a0 - b1 + 1;
        return 0;
    };
    return std::max(gap(a.begin.x, a.end.x, b.begin.x, b.end.x), gap(a.begin.z, a.end.z, b.begin.z, b.end.z));
}

std::shared_ptr<void> new_token() {
    return std::make_shared<int32_t>(0);
}

}  // namespace

// Answers 0 for no change, 1 for hide and 2 for show. It is not a pure query: a near player also
// stamps the current turn into the record, which later calls compare with.
int32_t npc_unit_t::decide_hidden(bool force) {
    if (hidden == 0) return 0;
    const uint32_t turn = system != nullptr ? system->turn_number : 0;
    const auto& services = hidden_services();
    const auto record = get_ai();
    // In turns 0 and 1 a near player does not hide the unit unless the end condition already
    // holds.
    if (turn > 1 || (services.is_end_condition_met && services.is_end_condition_met())) {
        const auto player = system != nullptr ? system->get_active_player() : nullptr;
        if (player && rect_distance(area(), player->area()) <= kHiddenNearDistance) {
            record->last_near_turn = turn;
            return 1;
        }
    }
    // Unforced, a full turn must pass without the player near: if last near on turn 5, turn 6
    // answers 0 and turn 7 answers 2.
    if (force || record->last_near_turn + 1u < turn) return 2;
    return 0;
}

void npc_unit_t::update_hidden(act::order_list_t& orders, bool force, unit_t* subject) {
    if (hidden == 0) return;
    // Listed before the decision, so the NPC is on the watch list even if no order follows. The
    // unit must already be owned by a shared pointer, or shared_from_this fails.
    watch_npc(std::static_pointer_cast<npc_unit_t>(shared_from_this()));
    switch (decide_hidden(force)) {
        case 1:
            emit_hide_orders(orders, subject);
            break;
        case 2:
            emit_show_orders(orders, false, subject);
            break;
        default:
            break;
    }
}

void npc_unit_t::update_hidden_in_action(act::action_t& action) {
    if (hidden == 0) return;
    watch_npc(std::static_pointer_cast<npc_unit_t>(shared_from_this()));
    // Forced, so the answer here is hide or show and the waiting turn does not apply.
    switch (decide_hidden(true)) {
        case 1:
            emit_hide_suborders(action);
            break;
        case 2:
            emit_show_suborders(action, false);
            break;
        default:
            break;
    }
}

void npc_unit_t::emit_hide_orders(act::order_list_t& orders, unit_t* subject) {
    get_ai()->hidden = true;
    // A unit that is already hidden reuses its token, so repeated hides share one token and a
    // single show can let go of it.
    if (!hide_token) hide_token = std::make_shared<int32_t>(0);
    auto order = std::make_shared<act::hide_t>();
    order->unit_id = id;
    order->token = hide_token;
    if (subject == nullptr) {
        order->subject = id;
    } else {
        // The order runs under the subject's id instead of the unit's own. A busy actor gets
        // flag_a and leaves waits_for_units at its default; otherwise that wait is cleared.
        order->subject = subject->id;
        const auto& busy = hidden_services().is_actor_busy;
        if (busy && busy(id)) {
            order->flag_a = true;
        } else {
            order->waits_for_units = 0;
        }
    }
    order->follows_last = 0;
    orders.push_back(std::move(order));
}

void npc_unit_t::emit_hide_suborders(act::action_t& action) {
    get_ai()->hidden = true;
    if (!hide_token) hide_token = std::make_shared<int32_t>(0);
    auto& so = action.add<act::hides_so>();
    so.timing = 7;
    so.entries.push_back({id, hide_token});
}

void npc_unit_t::emit_show_orders(act::order_list_t& orders, bool animate, unit_t* subject) {
    // Without a token there is no hide to undo, so only the flag is brought into line and no order
    // is sent.
    if (!hide_token) {
        get_ai()->hidden = false;
        return;
    }
    const auto discard = std::make_shared<act::discard_t>();
    discard->tokens.push_back(hide_token);
    discard->subject = id;
    // The animated form queues three orders: a show with a token of its own, a discard of that
    // token with a wait of 0.1, and last the discard of the hide token. The subject is considered
    // only when there is no animation.
    if (animate) {
        const auto token = new_token();
        auto show = std::make_shared<act::show_t>();
        show->subject = id;
        show->unit_id = id;
        show->token = token;
        orders.push_back(std::move(show));
        auto waited = std::make_shared<act::waited_discard_t>();
        waited->subject = id;
        waited->wait = 0.1;
        waited->tokens.push_back(token);
        orders.push_back(std::move(waited));
    } else if (subject != nullptr) {
        discard->subject = subject->id;
        discard->waits_for_units = 0;
    }
    orders.push_back(discard);
    // The discard already has its copy of the token. Dropping the unit's reference lets that order
    // release it, and the next hide makes a new one.
    hide_token.reset();
    get_ai()->hidden = false;
}

void npc_unit_t::emit_show_suborders(act::action_t& action, bool animate) {
    if (!hide_token) {
        get_ai()->hidden = false;
        return;
    }
    // The show entry gets its own token, released at timing point 6, apart from the hide token,
    // which goes at point 3.
    if (animate) {
        const auto token = new_token();
        auto& show = action.add<act::show_hide_so>();
        show.entries.push_back({id, token});
        add_discard_object(action, 6, token);
    }
    // Must come before the reset below, which would otherwise leave nothing to hand over.
    add_discard_object(action, 3, hide_token);
    hide_token.reset();
    get_ai()->hidden = false;
}

}  // namespace quenlow::battle::unit
