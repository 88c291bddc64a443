#include "battle/ai/warp_placement.h"

#include <cmath>

#include "battle/logic/services.h"
#include "battle/logic/warp_follow.h"
#include "battle/unit/hold.h"
#include "battle/unit/unit.h"
#include "data/run_state.h"

namespace quenlow::battle::logic {

namespace {

bool is_none(const warping_t::spot_t& spot) {
    return spot.x == stratum::kUnsetCoord && spot.y == stratum::kUnsetCoord;
}

// The facing that leads from the final cell to the holder's centre, rounded half
// to even onto the eight directions; the final facing when there is no such line.
int32_t facing_to_holder(const warping_t::spot_t& final_spot, const unit::unit_t& holder) {
    const stratum::float2_t centre = holder.center();
    if (is_none(final_spot)) return final_spot.dir;
    const double dx = static_cast<double>(centre.x) - final_spot.x;
    const double dy = static_cast<double>(centre.z) - final_spot.y;
    if (dx == 0.0 && dy == 0.0) return final_spot.dir;
    constexpr double kPi = 3.14159265358979323846;
    double angle = std::fmod(std::atan2(dy, dx) + kPi / 2, 2 * kPi);
    if (angle < 0) angle += 2 * kPi;
    const double steps = std::nearbyint(angle * 8 / (2 * kPi));  // the default mode rounds half to even
    return static_cast<int32_t>(steps) % 8;
}

}  // namespace

void place_unit(const std::weak_ptr<unit::unit_t>& unit, stratum::cell_t cell, int32_t dir) {
    const std::shared_ptr<unit::unit_t> u = unit.lock();
    if (!u) return;
    u->place_at(cell);
    // An unset facing (-1) leaves the unit's own, so that it stays a direction.
    if (dir >= 0 && dir <= 7) u->set_dir(dir);
}

void warp_placement_t::place() {
    place_unit(mover, {transit_place.x, transit_place.y}, transit_place.dir);
}

void warp_placement_t::complete() {
    const std::shared_ptr<unit::unit_t> u = mover.lock();
    if (u) {
        if (const std::shared_ptr<unit::unit_t> holder = u->held_by()) {
            place_unit(u, holder->area().begin, facing_to_holder(final_place, *holder));
        } else if (u->hug) {
            place_unit(u, {u->hug->holder_x, u->hug->holder_y}, final_place.dir);
        } else if (!is_none(final_place)) {
            place_unit(u, {final_place.x, final_place.y}, final_place.dir);
        }  // no final cell: the unit stays where it waited rather than leave the floor
    }
    mover.reset();
}

std::shared_ptr<warping_t> make_warp_placement(warping_t::spot_t final_place, warping_t::spot_t transit_place,
                                               std::weak_ptr<unit::unit_t> anchor,
                                               std::weak_ptr<unit::unit_t> unit) {
    auto made =
        std::make_shared<warp_placement_t>(final_place, transit_place, std::move(anchor), std::move(unit));
    made->place();
    return made;
}

void install_warp_service() {
    logic_services().make_warping = make_warp_placement;
}

}  // namespace quenlow::battle::logic
