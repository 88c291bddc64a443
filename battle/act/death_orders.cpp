/*
 * Lays a unit's death out as nodes pushed behind a given point. The registered emitters turn an
 * order's fields into a request or plain arguments, look up the waits for the race and hand over
 * to death_sequence or death_motion. Both of these end with the take-down followed by the discard
 * of the token. The two script variables are written later by a callback, not while the nodes are
 * being laid.
 */
#include "battle/act/death_orders.h"

#include "battle/act/emission.h"
#include "battle/base/turn_records.h"
#include "data/record_tables.h"
#include "data/record_types.h"
#include "engine/driver.h"
#include "engine/script/game_variables.h"

namespace quenlow::battle::act {

namespace {

constexpr uint32_t kWaitExactFlag = 0x2000;
constexpr uint32_t kWaitAnimFlag = 0x40000;
constexpr int32_t kSeizeEffect = 31;

Interface::node_ptr after_delay(const Interface::interface_t& facade, const Interface::node_ptr& point,
                                double delay) {
    // A zero or negative delay adds no node, and the caller goes on from the very same point.
    return delay > 0.0 ? point->push(facade.wait_time(delay)) : point;
}

// The "DEAD" animation as a side branch behind the node, held by the token.
void start_dead_anime(const Interface::interface_t& facade, const Interface::node_ptr& node, int32_t unit,
                      const std::shared_ptr<int>& token) {
    // The second push gives the actor its own hold on the token, so the animation can outlast the
    // reference of whoever started it.
    node->push(facade.play_anime_state_tracked(unit, Interface::kAnimeDead, token, nullptr))
        ->push(facade.keep_with_actor(unit, token));
}

Interface::node_ptr wait_for_dead_anime(const Interface::interface_t& facade, const Interface::node_ptr& node,
                                        int32_t unit, death_waits_t waits) {
    // The exact flag has no effect unless the animation wait is set too. With both set, a 1.2 s
    // animation is waited for 1.2 s; with the animation flag alone, 1.7 s.
    if (!waits.wait_anim) return node;
    const double length = facade.get_anime_length(unit, counted_string_t::from_cstr("DEAD"));
    return node->push(facade.wait_time(waits.wait_exact ? length : length + 0.5));
}

}  // namespace

death_waits_t death_waits_of(int32_t race) {
    const info::unitinf_t* record = find_unitinf(race);
    if (record == nullptr) return {};
    const uint32_t flags = record->unit_flags();
    return {(flags & kWaitAnimFlag) != 0, (flags & kWaitExactFlag) != 0};
}

Interface::node_ptr death_sequence(const Interface::interface_t& facade, const Interface::node_ptr& point,
                                   const death_request_t& request, std::shared_ptr<int> token) {
    // `out` follows the main chain while `point` stays put, so the animation starts beside the
    // event and not behind it.
    Interface::node_ptr out = point;
    if (!request.dead_flag) {
        // Reason 3 drops only the start of the animation; the event and the race's wait below
        // still apply.
        if (request.reason != 3) start_dead_anime(facade, point, request.unit, token);
        if (!request.friendly) {
            const bool kill = request.reason <= 0;
            // A kill passes on the order's own result, a seizure derives it from the reason.
            // Reason 5, for example, runs "seize" with BtlResult 0. The callback captures the race
            // and this result by value because it runs after the request may be gone.
            const bool result = kill ? request.result_flag : request.reason == 1 || request.reason == 4;
            // Runs when the facade takes the request up, before the event's script reads them.
            auto prepare = [race = request.race, result] {
                SetNamedVar("BtlParam", race);
                SetNamedVar("BtlResult", result ? 1 : 0);
            };
            out = out->push(
                         facade.push_order(counted_string_t::from_cstr(kill ? "kill" : "seize"), prepare, {}))
                      ->push(facade.make_wait_adv());
        }
        // For a unit outside the party this wait is counted from the end of the event, not from
        // the start of the animation.
        out = wait_for_dead_anime(facade, out, request.unit, request.waits);
    }
    // The effect is a side branch, so the take-down does not wait for it. It also plays when
    // `dead_flag` has skipped everything above.
    if (request.reason == 4 || request.reason == 5)
        out->push(facade.play_singly(kSeizeEffect, request.area, request.unit, request.area));
    // The token goes last, so this reference to it lasts until the actor has been taken down.
    return out->push(facade.dead(request.unit, request.dead_flag))->push(facade.discard(std::move(token)));
}

Interface::node_ptr death_motion(const Interface::interface_t& facade, Interface::node_ptr node, int32_t unit,
                                 bool dead_flag, std::shared_ptr<int> token, death_waits_t waits) {
    if (!dead_flag) node = wait_for_dead_anime(facade, node, unit, waits);
    return node->push(facade.dead(unit, dead_flag))->push(facade.discard(std::move(token)));
}

void install_death_emitters() {
    set_toppable_emitter<dead_anime_t>(
        [](dead_anime_t& order, const Interface::interface_t& facade, Interface::node_ptr point) {
            // No discard is pushed for this token: once the emission returns, only the nodes and
            // the actor can keep the animation going.
            start_dead_anime(facade, after_delay(facade, point, order.delay), order.target,
                             std::make_shared<int>(0));
            return point;
        });
    set_toppable_emitter<dead_to_hide_t>(
        [](dead_to_hide_t& order, const Interface::interface_t& facade, Interface::node_ptr point) {
            death_request_t request;
            request.unit = order.target;
            request.race = order.race;
            request.area = order.area;
            request.friendly = order.friendly;
            request.result_flag = order.result_flag;
            request.dead_flag = order.dead_flag != 0;
            request.reason = order.reason;
            request.waits = death_waits_of(order.race);
            // The returned tail is dropped on purpose of the contract in the header: the unit's
            // next order continues from `point`.
            death_sequence(facade, point, request, std::make_shared<int>(0));
            return point;
        });
    set_toppable_emitter<dead_to_hide_like_t>(
        [](dead_to_hide_like_t& order, const Interface::interface_t& facade, Interface::node_ptr point) {
            // The order's delay comes first and the wait for the animation is added behind it.
            death_motion(facade, after_delay(facade, point, order.delay), order.target, order.dead_flag,
                         std::make_shared<int>(0), death_waits_of(order.race));
            return point;
        });
}

}  // namespace quenlow::battle::act
