// How battle code below the presentation plays an order list.
//
// The presentation (battle/act) installs `emit_orders` at start-up: it runs one
// emission pass over the list with the facade, in list order, skipping null entries.
// Callers below it (the screen controller, the marker update of the logic) play their
// lists through this slot; when it is not installed nothing is played. The battle
// system installs the creation of a unit's actor, which the presentation pushes when
// a unit enters. Main thread.
#pragma once

#include <functional>

#include "battle/base/act_records.h"
#include "battle/base/interface.h"

namespace quenlow::battle::act {

struct emission_services_t {
    std::function<void(const Interface::interface_t& facade, const order_list_t& orders)> emit_orders;
    // The battle system's actor-creation command of the unit, pushed behind the node;
    // nothing when the battle is not the running process or this is not installed.
    std::function<void(const Interface::interface_t& facade, const Interface::node_ptr& node,
                       unit::unit_t& unit)>
        push_unit_actor;
};

inline emission_services_t& emission_services() {
    static emission_services_t services;
    return services;
}

}  // namespace quenlow::battle::act
