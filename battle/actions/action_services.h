// What the callbacks of the action catalogue need of the decision making above it.
//
// The battle system installs these functions when a battle starts (the decision
// making's own operations); tests install the real ones or fakes. A function that is
// not installed answers the neutral value given beside it. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "battle/base/act_records.h"

namespace quenlow::battle::unit {
class unit_t;
}

namespace quenlow::battle::actions {

struct action_services_t {
    // The one-cell step of a unit towards a direction, appending its move order;
    // true when the step counts as taken (false).
    std::function<bool(act::order_list_t& orders, unit::unit_t& unit, int32_t think_mode, int32_t avoid,
                       int32_t dir, bool no_confusion)>
        move_step;
};

inline action_services_t& action_services() {
    static action_services_t services;
    return services;
}

}  // namespace quenlow::battle::actions
