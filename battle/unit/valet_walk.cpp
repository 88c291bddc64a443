/*
 * Runs questions, collections and updates over a battle's companions through one shared loop,
 * for_each_valet. Each function passes it a visitor whose answer steers the loop: the yes-or-no
 * questions return their test and so stop at the first match, while collectors and updates return
 * false to reach every companion. The registry holds weak references, which the loop locks one at
 * a time. A file-wide depth counter tells it whether another walk is already running.
 */
#include "battle/unit/valet_walk.h"

#include <algorithm>
#include <memory>

#include "battle/base/suborder_records.h"
#include "battle/base/system.h"
#include "battle/stratum/grid.h"
#include "battle/unit/unit.h"

namespace quenlow::battle::unit {

namespace {

// One counter serves every system, so a walk over one battle counts as nested inside a walk over
// another.
int32_t walk_depth = 0;

bool same_top_left(const unit::unit_t& a, const unit::unit_t& b) {
    return a.area().begin == b.area().begin;
}

int64_t squared_cell_distance(stratum::cell_t a, stratum::cell_t b) {
    // Widened before subtracting, so that coordinates of opposite sign cannot overflow 32 bits.
    // Cells (2,3) and (5,7) give 9 + 16 = 25.
    const int64_t dx = int64_t{a.x} - b.x;
    const int64_t dz = int64_t{a.z} - b.z;
    return dx * dx + dz * dz;
}

struct depth_guard_t {
    depth_guard_t() { ++walk_depth; }
    ~depth_guard_t() { --walk_depth; }
    depth_guard_t(const depth_guard_t&) = delete;
    depth_guard_t& operator=(const depth_guard_t&) = delete;
};

}  // namespace

bool for_each_valet(system_t& system, const std::function<bool(unit::valet_unit_t& valet)>& visit) {
    // Has to be read before the guard is built, which raises the depth and would make every walk
    // look nested.
    const bool outermost = walk_depth == 0;
    const depth_guard_t guard;
    auto& registry = system.companions;
    for (auto it = registry.begin(); it != registry.end();) {
        // The locked pointer owns the companion for the length of the visit, so it cannot be
        // destroyed while the visitor uses it.
        if (const std::shared_ptr<unit::valet_unit_t> valet = it->second.lock()) {
            if (visit(*valet)) return true;
            ++it;
        } else if (outermost) {
            it = registry.erase(it);
        } else {
            ++it;
        }
    }
    return false;
}

bool is_active_valet(const unit::valet_unit_t& valet) {
    return unit_is_alive(valet) && (valet.dp_bound != 0 || valet.has_passive_effect(134));
}

void collect_valet_areas(system_t& system, std::set<stratum::both_edge_t, area_less>& areas) {
    for_each_valet(system, [&](unit::valet_unit_t& valet) {
        // Companions with identical rectangles leave a single entry in the set.
        areas.insert(valet.area());
        return false;
    });
}

bool any_valet_has_passive(system_t& system) {
    return for_each_valet(system, [](unit::valet_unit_t& valet) { return valet.has_passive(0x24000028); });
}

bool any_valet_has_either_passive(system_t& system) {
    return for_each_valet(system, [](unit::valet_unit_t& valet) {
        return valet.has_passive(0x24000012) || valet.has_passive(0x24000021);
    });
}

void for_each_active_valet(system_t& system, const std::function<void(unit::valet_unit_t& valet)>& step) {
    for_each_valet(system, [&](unit::valet_unit_t& valet) {
        if (is_active_valet(valet)) step(valet);
        return false;
    });
}

// The returned pointers share ownership, so the companions outlive the walk, and the caller may
// change the registry while going through the list.
std::vector<std::shared_ptr<unit::valet_unit_t>> collect_valets(system_t& system) {
    std::vector<std::shared_ptr<unit::valet_unit_t>> valets;
    for_each_valet(system, [&](unit::valet_unit_t& valet) {
        valets.push_back(std::static_pointer_cast<unit::valet_unit_t>(valet.shared_from_this()));
        return false;
    });
    return valets;
}

std::vector<std::shared_ptr<unit::valet_unit_t>>::iterator remove_inactive_valets(
    std::vector<std::shared_ptr<unit::valet_unit_t>>::iterator first,
    std::vector<std::shared_ptr<unit::valet_unit_t>>::iterator last) {
    // Partitioning, unlike std::remove_if, keeps the inactive and null pointers intact behind the
    // returned position, also in their order.
    return std::stable_partition(first, last, [](const std::shared_ptr<unit::valet_unit_t>& valet) {
        return valet != nullptr && is_active_valet(*valet);
    });
}

void visit_each_valet(system_t& system, const std::function<void(unit::valet_unit_t& valet)>& step) {
    for_each_valet(system, [&](unit::valet_unit_t& valet) {
        step(valet);
        return false;
    });
}

void collect_valet_area_centres(system_t& system, std::vector<stratum::float2_t>& centres) {
    for_each_valet(system, [&](unit::valet_unit_t& valet) {
        centres.push_back(stratum::grid_area_center(valet.area()));
        return false;
    });
}

void collect_valets_on_cell(system_t& system, const unit::unit_t& unit,
                            std::vector<unit::valet_unit_t*>& out) {
    for_each_valet(system, [&](unit::valet_unit_t& valet) {
        // Only the top-left cells are compared: a larger companion that covers the unit's cell but
        // begins elsewhere is not found. The raw pointers do not keep the companions alive.
        if (&valet != &unit && same_top_left(valet, unit)) out.push_back(&valet);
        return false;
    });
}

bool any_other_valet_on_cell(system_t& system, const unit::unit_t& unit) {
    return for_each_valet(
        system, [&](unit::valet_unit_t& valet) { return &valet != &unit && same_top_left(valet, unit); });
}

// The caller must seed both minimums, as they are only ever lowered. When a is itself a companion,
// it is skipped for min_a but still counts towards min_b.
void nearest_valet_distances(system_t& system, const unit::unit_t& a, const unit::unit_t& b, int64_t& min_a,
                             int64_t& min_b) {
    for_each_valet(system, [&](unit::valet_unit_t& valet) {
        if (&valet != &a) min_a = std::min(min_a, squared_cell_distance(a.area().begin, valet.area().begin));
        if (&valet != &b) min_b = std::min(min_b, squared_cell_distance(b.area().begin, valet.area().begin));
        return false;
    });
}

bool any_valet_at_cell(system_t& system, stratum::cell_t cell) {
    return for_each_valet(system, [&](unit::valet_unit_t& valet) {
        const stratum::both_edge_t& r = valet.area();
        // The end edges are exclusive: a rectangle from 2 to 4 covers cells 2 and 3.
        return r.begin.x <= cell.x && cell.x < r.end.x && r.begin.z <= cell.z && cell.z < r.end.z;
    });
}

bool any_valet_near_area(system_t& system, const unit::unit_t& unit, int32_t margin) {
    const stratum::both_edge_t& u = unit.area();
    const int64_t m = margin;
    return for_each_valet(system, [&](unit::valet_unit_t& valet) {
        const stratum::both_edge_t& r = valet.area();
        // Merely touching is no overlap. For a unit from 5 to 6 with margin 1, a companion from 3
        // to 5 matches and one from 2 to 4 does not. The unit is not left out, so a companion
        // passed as the unit can match itself.
        return r.begin.x < u.end.x + m && u.begin.x - m < r.end.x && r.begin.z < u.end.z + m &&
               u.begin.z - m < r.end.z;
    });
}

void update_living_valets(system_t& system, const std::function<void(int32_t race_id)>& update) {
    for_each_valet(system, [&](unit::valet_unit_t& valet) {
        // Race ids are not merged, so two living companions of one race call the update twice.
        if (unit_is_alive(valet)) update(valet.race_id());
        return false;
    });
}

void add_valet_flash_orders(system_t& system, act::order_list_t& orders) {
    for_each_valet(system, [&](unit::valet_unit_t& valet) {
        // Each companion gets its own order, whether or not it is alive.
        auto order = std::make_shared<act::flash_unit_t>();
        order->subject = 0;
        order->waits_for_units = false;
        order->target = valet.id;
        order->unit_id = valet.id;
        orders.push_back(std::move(order));
        return false;
    });
}

}  // namespace quenlow::battle::unit
