/*
 * Forwards the callback's new state to the aura order maker, unchanged and unfiltered.
 */
#include "battle/actions/standing_callbacks.h"

#include "battle/logic/moved_units.h"

namespace quenlow::battle::actions {

void standing_aura_order_t::operator()(bool on) const {
    logic::emit_change_aura_order(orders, unit, on, true);
}

}  // namespace quenlow::battle::actions
