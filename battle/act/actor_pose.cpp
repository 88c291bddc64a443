#include "battle/act/actor_pose.h"

#include "battle/unit/unit.h"

namespace quenlow::battle::act {

pose_scope_t::pose_scope_t(unit::unit_t& unit, int32_t cell_x, int32_t cell_y, int32_t direction)
    : unit_(unit), area_(unit.area()), direction_(unit.dir()) {
    // The size is added in unsigned arithmetic: an unset cell must not overflow.
    const auto end = [&](int32_t begin) {
        return static_cast<int32_t>(static_cast<uint32_t>(begin) + static_cast<uint32_t>(unit.size));
    };
    unit.set_area({{cell_x, cell_y}, {end(cell_x), end(cell_y)}});
    unit.set_dir(direction);
}

pose_scope_t::~pose_scope_t() {
    unit_.set_area(area_);
    unit_.set_dir(direction_);
}

}  // namespace quenlow::battle::act
