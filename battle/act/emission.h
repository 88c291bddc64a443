// The emission pass: how a turn's order list becomes facade commands.
//
// Orders are plain records of battle/base; their emission lives here in a table keyed
// by the order's class, filled at start-up by `install_act_emitters`. A toppable
// order is emitted by the chaining rule (`emit_toppable`), which finds its push
// point and records its result as the last command of its units; its class's own
// part (`emit_own`) pushes the commands behind that point and returns the command
// later chained orders of its units wait for (the point itself when they need not
// wait). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <typeindex>
#include <utility>

#include "battle/act/emit_context.h"
#include "battle/base/act_records.h"
#include "battle/base/interface.h"

namespace quenlow::battle::act {

using order_emitter_t = std::function<void(order_t& order, emit_context_t& context)>;
// A toppable class's own part: pushes behind the push point, returns the result.
using emit_own_t =
    std::function<Interface::node_ptr(const Interface::interface_t& facade, Interface::node_ptr point)>;

// ---- the table ----
void set_order_emitter(std::type_index type, order_emitter_t emitter);
// Registers every order emission of this folder and installs the emission service.
void install_act_emitters();

// The chaining rule around a toppable order's own part; an order that is not
// `emittable` produces and records nothing and stays pending.
void emit_toppable(toppable_t& order, emit_context_t& context, const emit_own_t& emit_own, bool emittable);

template <class T, class EmitOwn>
void set_toppable_emitter(EmitOwn emit_own) {
    set_order_emitter(typeid(T), [emit_own](order_t& order, emit_context_t& context) {
        T& own = static_cast<T&>(order);
        emit_toppable(
            own, context,
            [&](const Interface::interface_t& facade, Interface::node_ptr point) {
                return emit_own(own, facade, std::move(point));
            },
            own.emittable != 0);
    });
}

// ---- the pass ----
// Emits one order with the pass's context; an order of a class without an emission
// is logged once per class and skipped.
void emit_order(order_t& order, emit_context_t& context);
// Plays the list in one pass: a context over the facade, every non-null order in
// list order, then the context's end.
void emit_orders(const Interface::interface_t& facade, const order_list_t& orders);

// The program-wide pace of walks: +1 or -1 as the last walk set it, reset to 0 by
// a turn end that closes the turn.
int32_t& move_pace_state();

}  // namespace quenlow::battle::act
