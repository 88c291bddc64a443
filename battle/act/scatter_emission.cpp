#include <utility>

#include "battle/act/suborder_emission.h"
#include "battle/base/interface.h"
#include "battle/base/suborder_records.h"
#include "engine/driver.h"

namespace quenlow::battle::act {

namespace scatter_emission_local {

// How long an item knocked out or dropped takes to land.
constexpr double kScatterFlight = 0.25;

// Items knocked out of a unit's hands, or dropped by a unit that fell: at the hit
// each is shown at the unit's centre and flies to its cell; a broken one is gone once
// it lands, and a stack that lost pieces says so in the log.
void emit_scatter(scatter_items_so& so, const Interface::interface_t& facade, action_timelines& lines,
                  const timing_t& timing) {
    const Interface::node_ptr base = node_of_moment(lines, timing, 3);
    for (knocked_item_t& entry : so.entries) {
        Interface::node_ptr tail =
            base->push(facade.place_at(entry.object_id, so.centre_x, so.centre_y, 0.0f));
        if (entry.token) tail = tail->push(facade.discard(std::exchange(entry.token, {})));
        tail = tail->push(facade.fly(entry.object_id, {entry.cell_x, entry.cell_y}, kScatterFlight));
        if (entry.kind == 1) tail = tail->push(facade.erase_actor(entry.object_id));
        if (!entry.message.empty())
            tail->push(facade.log_guarded(0, counted_string_t::from_std_string(entry.message), {}, {}));
    }
}

}  // namespace scatter_emission_local

void install_scatter_emitter() {
    set_suborder_emitter_of<scatter_items_so>(scatter_emission_local::emit_scatter);
}

}  // namespace quenlow::battle::act
