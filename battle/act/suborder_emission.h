// How an action's sub-orders become facade commands at the moments of its motion.
//
// Sub-orders are plain records of battle/base; their emission lives here in a table
// keyed by the record's class, filled at start-up. The action emits each of its
// sub-orders once, in list order, with its timelines and timing record; a sub-order
// hangs its commands on the main timeline's node of its moment, so everything of one
// moment starts together. What a sub-order hands over to its commands (tokens,
// owners, lists) is moved out of it. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <typeindex>

#include "battle/act/timeline.h"
#include "battle/base/act_records.h"
#include "battle/base/interface.h"

namespace quenlow::battle::act {

using suborder_emitter_t = std::function<void(suborder_t& suborder, const Interface::interface_t& facade,
                                              action_timelines& lines, const timing_t& timing)>;

// ---- the table ----
void set_suborder_emitter(std::type_index type, suborder_emitter_t emitter);

template <class T, class Emit>
void set_suborder_emitter_of(Emit emit) {
    set_suborder_emitter(typeid(T), [emit](suborder_t& suborder, const Interface::interface_t& facade,
                                           action_timelines& lines, const timing_t& timing) {
        emit(static_cast<T&>(suborder), facade, lines, timing);
    });
}

// Registers the sub-orders on actors, markers and held objects, and those of
// effects, sounds, log lines and gauges.
void install_actor_suborder_emitters();
void install_effect_suborder_emitters();
// The flight of items knocked out of a unit's hands or dropped by a fallen unit.
void install_scatter_emitter();

// ---- emission ----
// Emits one sub-order; one of a class without an emission is logged once per class
// and skipped.
void emit_suborder(suborder_t& suborder, const Interface::interface_t& facade, action_timelines& lines,
                   const timing_t& timing);

// The main timeline's node at time t, and at the moment of a timing kind.
Interface::node_ptr node_at(action_timelines& lines, double t);
Interface::node_ptr node_of_moment(action_timelines& lines, const timing_t& timing, int32_t kind);

}  // namespace quenlow::battle::act
