/*
 * Turns a turn's order list into facade commands. One context lives for the whole list; each
 * non-null order is matched by its dynamic class to an emitter in a shared table, and the emitters
 * of toppable classes run through the chaining rule. That rule chooses a push point, lets the
 * class's own part push behind it, and stores the returned node so that later chained orders of
 * the same units start there. The table must be filled before the first pass, because an order
 * whose class is missing from it is logged and passed over.
 */
#include "battle/act/emission.h"

#include <memory>
#include <set>
#include <typeindex>
#include <unordered_map>

#include "engine/driver.h"
#include "olib/log.h"

namespace quenlow::battle::act {

namespace {

// The table is a function-local static, so it exists by the time the first registration reaches
// it, whichever file that comes from.
std::unordered_map<std::type_index, order_emitter_t>& emitters() {
    static std::unordered_map<std::type_index, order_emitter_t> table;
    return table;
}

// A node of the container that has already ended: what is pushed behind it starts at
// once as a new chain there.
Interface::node_ptr ended_point(driver::container_t& container) {
    auto point = container.push(make_pre_shared<driver::node_t>());
    point->finish();
    return point;
}

// Clears the order's context however its own part leaves.
struct context_scope_t {
    toppable_t& order;
    ~context_scope_t() { order.context = nullptr; }
};

// The barrier of a waiting order: a new sub chain that starts once the running
// commands of its units in the chosen container have finished.
Interface::node_ptr waiting_start(const toppable_t& order, const Interface::interface_t& facade) {
    // The token links the two nodes: the returned point watches it, and the discard behind the
    // barrier gives it up once the units' commands have passed.
    auto token = std::make_shared<int>(0);
    auto point = facade.get_sub_container()->push(facade.make_wait_watch(token));
    Interface::node_ptr barrier;
    if (order.barrier_scope == 2) {
        barrier = order.subject != 0 ? facade.push_after_actor(order.subject)
                                     : facade.push_after_actors(order.targets);
    } else {
        barrier = order.subject != 0
                      ? facade.push_after_actor_sub(order.subject)
                      : facade.get_sub_container()->after_all_if(facade.is_actors(order.targets));
    }
    barrier->push(facade.discard(std::move(token)));
    return point;
}

}  // namespace

// A second registration for the same class replaces the first.
void set_order_emitter(std::type_index type, order_emitter_t emitter) {
    emitters()[type] = std::move(emitter);
}

void emit_toppable(toppable_t& order, emit_context_t& context, const emit_own_t& emit_own, bool emittable) {
    if (!emittable) return;
    const Interface::interface_t& facade = *context.facade;
    const bool has_units = order.subject != 0 || !order.targets.empty();
    const bool chained = has_units && order.follows_last;
    Interface::node_ptr point;
    // A unit without a recorded command yields a null node here, and the order then falls through
    // to the container choice below.
    if (chained) point = context.last_command[order.subject];
    if (!point) {
        // The subject is folded into the targets so that one barrier covers all the units: subject
        // 7 with targets {3} becomes subject 0 with targets {3, 7}. The order itself is changed,
        // so its own part sees the merged form too.
        if (order.subject != 0 && !order.targets.empty()) {
            order.targets.push_back(order.subject);
            order.subject = 0;
        }
        if (order.waits_for_units && has_units) {
            point = waiting_start(order, facade);
        } else if (order.subject != 0) {
            point = facade.push_after_actor(order.subject);
        } else if (!order.targets.empty()) {
            point = facade.push_after_actors(order.targets);
        } else if (order.waits_for_units) {
            point = ended_point(*facade.get_sub_container());
        } else {
            point = facade.get_main_container()->after_all();
        }
    }
    Interface::node_ptr result;
    {
        order.context = &context;
        context_scope_t scope{order};
        result = emit_own(facade, std::move(point));
    }
    // A null result leaves the units' earlier last commands in place. A merged subject is recorded
    // through the target loop.
    if (chained && result) {
        if (order.subject != 0) context.last_command[order.subject] = result;
        for (const int32_t target : order.targets) context.last_command[target] = result;
    }
    // Reached only when the own part returns normally; an exception leaves the order pending.
    order.pending = false;
}

void emit_order(order_t& order, emit_context_t& context) {
    const std::type_index type = typeid(order);
    const auto it = emitters().find(type);
    if (it != emitters().end() && it->second) {
        it->second(order, context);
        return;
    }
    static std::set<std::type_index> reported;
    if (reported.insert(type).second)
        WriteLogLine("battle::act::emit_order: no emission for %s", type.name());
}

void emit_orders(const Interface::interface_t& facade, const order_list_t& orders) {
    // The context's destructor runs after the loop and pushes whatever camera return or warp
    // release is still due, so it has to outlive the last order.
    emit_context_t context(&facade);
    for (const auto& order : orders)
        if (order) emit_order(*order, context);
}

int32_t& move_pace_state() {
    static int32_t state = 0;
    return state;
}

}  // namespace quenlow::battle::act
