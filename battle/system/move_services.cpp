#include <memory>
#include <vector>

#include "battle/ai/unit_step.h"
#include "battle/logic/moved_units.h"
#include "battle/logic/services.h"
#include "battle/stratum/grid.h"
#include "battle/system/battle_service_install.h"
#include "battle/unit/unit.h"

namespace quenlow::battle {

namespace move_services_local {

// The cell number of a cell, -1 off the grid (the moved-unit map's "cell left").
int32_t grid_number_or_none(stratum::cell_t cell) {
    if (static_cast<uint32_t>(cell.x) >= static_cast<uint32_t>(stratum::grid_width) ||
        static_cast<uint32_t>(cell.z) >= static_cast<uint32_t>(stratum::grid_height))
        return -1;
    return static_cast<int32_t>(stratum::cell_to_grid_no(cell));
}

// A party unit's own use moved it: the moved-unit report for it alone (its sight or
// its visibility and trail), then the enemies wake as after any move of a side's unit.
void report_moved_user(act::order_list_t& orders, unit::unit_t& user, const stratum::both_edge_t& left) {
    logic::moved_unit_map_t moved;
    moved.moved[user.shared_from_this()] = grid_number_or_none(left.begin);
    logic::report_moved_units(orders, moved, false);
    if (user.system == nullptr) return;
    const std::shared_ptr<unit::unit_t> self =
        std::static_pointer_cast<unit::unit_t>(user.shared_from_this());
    const std::vector<logic::unit_position_t> before{{self, left}};
    logic::wake_enemies_after_moves(*user.system, before);
}

}  // namespace move_services_local

void install_move_services() {
    logic::logic_services().report_moved_user = move_services_local::report_moved_user;
}

}  // namespace quenlow::battle
