// The toppable orders between actions: actors that enter, leave, hide, show, change
// or are set down; markers, scope and held objects; gauges, pop-ups, log lines,
// speech and overlays.
//
// Each order's own part pushes behind the push point the chaining rule gives it and
// returns either that point (the unit's later chained orders do not wait) or the
// tail of what it pushed (they wait for it).
#pragma once

#include <cstdint>

#include "battle/base/interface.h"
#include "battle/base/suborder_records.h"

namespace quenlow::battle::act {

// Registers the orders on actors and visibility, and those on gauges, logs and
// messages.
void install_actor_order_emitters();
void install_gauge_order_emitters();

// The single effect `id` from the source's rectangle at the target unit and its
// rectangle.
Interface::node_ptr play_area_singly(const Interface::interface_t& facade, int32_t id,
                                     const Interface::singly_entry& source,
                                     const Interface::singly_entry& target);

// A companion's panel command, in its order and its sub-order form.
Interface::node_ptr add_valet_cockpit(const Interface::interface_t& facade,
                                      const valet_cockpit_fields_t& panel);

}  // namespace quenlow::battle::act
