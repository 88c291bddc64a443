/*
 * Starts and ends holds between two units, searches for a cell where a unit can be put down, and
 * lists hiding NPCs. A hold stores plain cells and weak links, so it keeps neither unit alive; it
 * lives through the holder's pointer and ends when that is cleared. The release cell is worked out
 * from the holder's recorded position, so holder_x and holder_y must follow the holder's moves for
 * the result to be right.
 */
#include "battle/unit/hold.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "battle/base/system.h"
#include "battle/stratum/area_geometry.h"
#include "battle/unit/unit.h"

namespace quenlow::battle::unit {

// A null unit gives id 0 and an empty link.
id_link_t::id_link_t(const std::shared_ptr<unit_t>& u) : id(u ? u->id : 0), unit(u) {}

stratum::cell_t hug_t::release_cell() const {
    // With the holder starting at (3, 3) and the held unit at (4, 3), the answer is (4, 3) until
    // the holder moves; with the holder at (6, 3) and an offset of (1, 0) it is (7, 3).
    if (holder_x == start_x && holder_y == start_y) return {held_x, held_y};
    const stratum::cell_t& o = stratum::direction_offset(dir);
    return {holder_x + o.x, holder_y + o.z};
}

void release_hold_links(unit_t& unit) {
    unit.held_in.reset();
    unit.hug.reset();
}

std::shared_ptr<hug_t> begin_hold(const std::shared_ptr<unit_t>& held,
                                  const std::shared_ptr<unit_t>& holder) {
    // Clearing both units first means the held unit also lets go of anything it was holding
    // itself.
    release_hold_links(*held);
    release_hold_links(*holder);
    auto hug = std::make_shared<hug_t>();
    hug->holder_link = id_link_t(holder);
    hug->held_link = id_link_t(held);
    hug->holder_x = hug->start_x = holder->left();
    hug->holder_y = hug->start_y = holder->top();
    const stratum::both_edge_t held_area = held->effective_rect();
    hug->held_x = held_area.begin.x;
    hug->held_y = held_area.begin.z;
    const stratum::float2_t from = holder->center();
    const stratum::float2_t to = stratum::grid_area_center(held_area);
    const float dx = to.x - from.x, dz = to.z - from.z;
    int32_t dir = 0;
    // Centres no more than 0.1 apart give no useful angle, so the direction stays 0.
    if (dx * dx + dz * dz > 0.01f) {
        const float angle = stratum::vector2_angle(dx, dz);
        dir = std::isnan(angle) ? 0 : stratum::angle_to_direction(angle);
    }
    // The direction must lie in 0 to 7 for the later offset lookup; the unsigned cast turns a
    // negative value into a large one, so one comparison covers both ends.
    hug->dir = static_cast<uint32_t>(dir) <= 7 ? dir : 0;
    held->held_in = hug;
    holder->hug = hug;
    return hug;
}

std::pair<std::shared_ptr<hug_t>, int32_t> begin_hold_facing(const std::shared_ptr<unit_t>& held,
                                                             const std::shared_ptr<unit_t>& holder) {
    auto hug = begin_hold(held, holder);
    // The opposite of eight directions is four steps on: 6 gives (6 + 4) % 8 = 2.
    const int32_t back = static_cast<uint32_t>(hug->dir) <= 7 ? (hug->dir + 4) % 8 : -1;
    return {std::move(hug), back};
}

std::optional<hold_end_t> end_hold(std::shared_ptr<hug_t>& holder_hug) {
    if (!holder_hug) return std::nullopt;
    const std::shared_ptr<hug_t> hug = holder_hug;  // keeps it alive while it ends
    const auto held = hug->held();
    const auto holder = hug->holder();
    const stratum::cell_t cell = hug->release_cell();
    // The holder's side is cleared even if the held unit is gone and nothing is returned.
    holder_hug.reset();
    if (!held) return std::nullopt;
    held->held_in.reset();
    // Only the held unit has been checked, so the holder in the result can be null.
    return hold_end_t{cell, holder, held};
}

place_result_t find_place_near(stratum::cell_t wanted, const unit_t& subject, const unit_t& area_unit) {
    auto passes = [&](stratum::cell_t cell) {
        // The rectangle's end is exclusive and uses the subject's size, not the area unit's. A
        // subject without a battle system passes nowhere.
        const stratum::both_edge_t rect{cell, {cell.x + subject.size, cell.z + subject.size}};
        return subject.system != nullptr && subject.system->can_place_rect(rect, subject.data());
    };
    if (passes(wanted)) return {wanted, true};

    const stratum::float2_t c = area_unit.center();
    const float ox = static_cast<float>(wanted.x) - c.x, oy = static_cast<float>(wanted.z) - c.z;
    float tx = static_cast<float>(wanted.x), ty = static_cast<float>(wanted.z);
    // The target lies 0.1 farther out than the wanted cell and one degree round from it, which
    // breaks most ties between cells on either side of that line. A wanted cell exactly at the
    // centre has no direction and is used as it is.
    if (ox != 0.0f || oy != 0.0f) {
        const auto [angle, distance] = stratum::vector_polar(ox, oy);
        const float length = distance + 0.1f;
        const float a = angle + 0.017453292f;
        tx = c.x + length * std::cos(a);
        ty = c.z + length * std::sin(a);
    }
    const stratum::both_edge_t& area = area_unit.area();
    std::vector<stratum::cell_t> ring;
    for (int32_t r = 1; r <= 8; ++r) {
        ring.clear();
        // The area's end is exclusive, hence the - 1: for a single cell at (5, 5), ring 1 runs
        // from 4 to 6 both ways and has 8 cells.
        const int32_t x0 = area.begin.x - r, x1 = area.end.x - 1 + r;
        const int32_t y0 = area.begin.z - r, y1 = area.end.z - 1 + r;
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                if (y == y0 || y == y1 || x == x0 || x == x1) ring.push_back({x, y});
        auto distance = [&](const stratum::cell_t& cell) {
            const double dx = cell.x - static_cast<double>(tx), dy = cell.z - static_cast<double>(ty);
            return dx * dx + dy * dy;
        };
        // The stable sort leaves equally distant cells in row order, so the choice is repeatable.
        std::stable_sort(ring.begin(), ring.end(), [&](const stratum::cell_t& a, const stratum::cell_t& b) {
            return distance(a) < distance(b);
        });
        // Distance ranks cells only within a ring; a passing cell on an inner ring wins over a
        // closer one farther out.
        for (const stratum::cell_t& cell : ring)
            if (passes(cell)) return {cell, true};
    }
    // This cell has not passed the test, so the caller has to look at the flag before using it as
    // a free place.
    return {{area.begin.x, area.begin.z}, false};
}

void watch_npc(const std::shared_ptr<npc_unit_t>& npc) {
    if (!npc || npc->watch_state >= 0) return;
    // Marks the NPC as listed, so later calls return early and it is entered once.
    npc->watch_state = 1;
    npc_watch_list.push_back(npc);
}

}  // namespace quenlow::battle::unit
