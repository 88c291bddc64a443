// The one walk over the battle's companion registry (system_t::companions), in
// registry order, that tolerates companions disappearing while it runs, and the
// walks built on it. Every battle folder that looks at all companions goes through
// them.
//
// A walk skips an entry whose companion no longer exists; only the outermost walk
// erases such entries, so that a walk started inside another never changes the
// registry under it. The depth is restored however a walk ends, also by an exception
// out of a visitor. A visitor must not register or erase companions. Main thread
// only, one battle at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "battle/base/act_records.h"
#include "battle/base/cells.h"

namespace quenlow::battle {
class system_t;
namespace unit {
class unit_t;
class valet_unit_t;
}  // namespace unit
}  // namespace quenlow::battle

namespace quenlow::battle::unit {

// Visits every existing companion; a true answer of the visitor stops the walk,
// which then answers true.
bool for_each_valet(system_t& system, const std::function<bool(unit::valet_unit_t& valet)>& visit);

// Raw HP of at least 1, and bound to the player's DP or holding a passive of
// effect kind 134.
bool is_active_valet(const unit::valet_unit_t& valet);

struct area_less {
    bool operator()(const stratum::both_edge_t& a, const stratum::both_edge_t& b) const {
        return std::tie(a.begin.x, a.begin.z, a.end.x, a.end.z) <
               std::tie(b.begin.x, b.begin.z, b.end.x, b.end.z);
    }
};

void collect_valet_areas(system_t& system, std::set<stratum::both_edge_t, area_less>& areas);
// A companion holds passive 0x24000028; one holds 0x24000012 or 0x24000021.
bool any_valet_has_passive(system_t& system);
bool any_valet_has_either_passive(system_t& system);
void for_each_active_valet(system_t& system, const std::function<void(unit::valet_unit_t& valet)>& step);
std::vector<std::shared_ptr<unit::valet_unit_t>> collect_valets(system_t& system);
// Moves the active companions to the front in their order; returns the new end.
std::vector<std::shared_ptr<unit::valet_unit_t>>::iterator remove_inactive_valets(
    std::vector<std::shared_ptr<unit::valet_unit_t>>::iterator first,
    std::vector<std::shared_ptr<unit::valet_unit_t>>::iterator last);

// The first non-empty answer of the functor; empty when none.
template <class T>
std::shared_ptr<T> find_valet_result(system_t& system,
                                     const std::function<std::shared_ptr<T>(unit::valet_unit_t&)>& step) {
    std::shared_ptr<T> result;
    for_each_valet(system, [&](unit::valet_unit_t& valet) {
        result = step(valet);
        return result != nullptr;
    });
    return result;
}
void visit_each_valet(system_t& system, const std::function<void(unit::valet_unit_t& valet)>& step);
// The centres of the companions' rectangles.
void collect_valet_area_centres(system_t& system, std::vector<stratum::float2_t>& centres);
// The companions other than the unit whose top-left cell is the unit's.
void collect_valets_on_cell(system_t& system, const unit::unit_t& unit,
                            std::vector<unit::valet_unit_t*>& out);
bool any_other_valet_on_cell(system_t& system, const unit::unit_t& unit);
// Lowers each minimum to the squared distance between the top-left cells of its
// unit and a companion other than that unit.
void nearest_valet_distances(system_t& system, const unit::unit_t& a, const unit::unit_t& b, int64_t& min_a,
                             int64_t& min_b);
bool any_valet_at_cell(system_t& system, stratum::cell_t cell);
// A companion's rectangle overlaps the unit's grown by the margin on every side.
bool any_valet_near_area(system_t& system, const unit::unit_t& unit, int32_t margin);
// Calls the update with the race id of every companion of at least 1 raw HP.
void update_living_valets(system_t& system, const std::function<void(int32_t race_id)>& update);

// A flash (single effect 25) over every companion as standalone orders of the list.
void add_valet_flash_orders(system_t& system, act::order_list_t& orders);

}  // namespace quenlow::battle::unit
