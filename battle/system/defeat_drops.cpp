#include <memory>
#include <optional>
#include <utility>

#include "battle/actions/action_services.h"
#include "battle/base/act_records.h"
#include "battle/base/suborder_records.h"
#include "battle/logic/order_makers.h"
#include "battle/logic/services.h"
#include "battle/system/battle_service_install.h"
#include "battle/system/battle_system.h"
#include "battle/system/floor_contents.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "data/items.h"
#include "data/record_types.h"

namespace quenlow::battle {

namespace defeat_drops_local {

// A defeated unit's item put on the floor: on a free cell near the unit, on the
// unit's own cell when none is free. The item stays hidden while the token lives,
// so that it shows once its throw is played. Null for an item without a record.
std::shared_ptr<unit::litem_t> place_drop(unit::unit_t& defeated, const data::item_t& item,
                                          const std::shared_ptr<int32_t>& token) {
    battle_system_t* system = battle_system();
    if (system == nullptr || item.info == nullptr) return nullptr;
    std::optional<stratum::cell_t> cell;
    if (const auto& near = actions::action_services().item_cell_near)
        cell = near(*item.info, defeated.area().begin, defeated.dir());
    return btl_add_select_item(*system, *item.info, cell.value_or(defeated.area().begin), item, true, token);
}

// The throw of a dropped item: it flies from the defeated unit's centre to its cell.
act::knocked_item_t thrown_entry(const unit::litem_t& dropped, std::shared_ptr<int32_t> token) {
    act::knocked_item_t entry;
    entry.object_id = dropped.id;
    entry.token = std::move(token);
    entry.cell_x = dropped.cell().x;
    entry.cell_y = dropped.cell().z;
    return entry;
}

void drop_into_orders(act::order_list_t& orders, unit::unit_t& defeated, const data::item_t& item) {
    auto token = std::make_shared<int32_t>(0);
    const std::shared_ptr<unit::litem_t> dropped = place_drop(defeated, item, token);
    if (!dropped) return;
    // The item shows when the order of the defeated unit that holds it is played.
    orders.push_back(logic::new_discard_order(defeated, std::move(token)));
}

void drop_into_action(act::action_t& order, unit::unit_t& defeated, const data::item_t& item, double) {
    auto token = std::make_shared<int32_t>(0);
    const std::shared_ptr<unit::litem_t> dropped = place_drop(defeated, item, token);
    if (!dropped) return;
    auto& scatter = order.add<act::scatter_items_so>();
    scatter.centre_x = static_cast<float>(defeated.area().begin.x + defeated.area().end.x) / 2.0f;
    scatter.centre_y = static_cast<float>(defeated.area().begin.z + defeated.area().end.z) / 2.0f;
    scatter.entries.push_back(thrown_entry(*dropped, std::move(token)));
}

}  // namespace defeat_drops_local

void install_defeat_drops() {
    logic::logic_services_t& logic = logic::logic_services();
    logic.drop_defeat_item = defeat_drops_local::drop_into_orders;
    logic.drop_defeat_item_in_action = defeat_drops_local::drop_into_action;
}

}  // namespace quenlow::battle
