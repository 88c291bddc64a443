/*
 * Fills the emitter table and publishes the pass through the emission service, so that callers
 * holding only the service can play an order list. It must run before the first pass.
 */
#include "battle/act/action_sequence.h"
#include "battle/act/death_orders.h"
#include "battle/act/emission.h"
#include "battle/act/suborder_emission.h"
#include "battle/act/toppable_orders.h"
#include "battle/base/emission_service.h"
#include "battle/base/race_reactions.h"
#include "battle/base/turn_records.h"

namespace quenlow::battle::act {

void install_act_emitters() {
    // A turn end pushes no commands; its whole effect is the pace reset, and only when it closes
    // the turn.
    set_order_emitter(typeid(turnend_t), [](order_t& order, emit_context_t&) {
        if (static_cast<turnend_t&>(order).ends_turn) move_pace_state() = 0;
    });
    install_death_emitters();
    install_actor_order_emitters();
    install_gauge_order_emitters();
    install_actor_suborder_emitters();
    install_effect_suborder_emitters();
    install_scatter_emitter();
    install_race_reactions();
    install_action_emitters();
    emission_services().emit_orders = [](const Interface::interface_t& facade, const order_list_t& orders) {
        emit_orders(facade, orders);
    };
}

}  // namespace quenlow::battle::act
