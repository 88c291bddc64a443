#include "battle/unit/placed_units.h"

#include <algorithm>
#include <cstddef>

#include "battle/unit/unit.h"

namespace quenlow::battle::unit {

namespace {

// A unit wider or taller than this, or with an empty rectangle, is met by every walk.
constexpr int64_t kMostCells = 16;

// A unit's cells beside its place in the list, so that a walk over a band of rows
// reads one run of memory and not a line of the list for every unit it passes.
struct cell_place_t {
    stratum::both_edge_t area;
    uint32_t place;
};

struct placed_t {
    std::vector<placed_unit_t> list;
    std::vector<cell_place_t> by_cell;  // by top row then left column
    std::vector<uint32_t> odd;          // places of units met by every walk
    int32_t reach = 1;                  // the widest and tallest rectangle of by_cell
    uint64_t version = 0;
    uint64_t moves = 0;
};

bool row_major(const cell_place_t& a, const cell_place_t& b) {
    return a.area.begin.z != b.area.begin.z ? a.area.begin.z < b.area.begin.z
                                            : a.area.begin.x < b.area.begin.x;
}

placed_t& placed(const unit_map_t& units) {
    // One list, for the map asked last: the battle walks one map at a time.
    static placed_t p;
    if (p.version == units.version() && p.moves == has_area_t::area_changes()) return p;
    p.list.clear();
    p.by_cell.clear();
    p.odd.clear();
    p.reach = 1;
    for (const unit_map_t::flat_entry_t& e : units.flat()) {
        const auto place = static_cast<uint32_t>(p.list.size());
        p.list.push_back({e.id, e.unit, e.held, e.unit->area()});
        const stratum::both_edge_t& a = e.unit->area();
        const int64_t width = int64_t{a.end.x} - a.begin.x;
        const int64_t height = int64_t{a.end.z} - a.begin.z;
        if (width < 1 || height < 1 || width > kMostCells || height > kMostCells) {
            p.odd.push_back(place);
            continue;
        }
        p.by_cell.push_back({a, place});
        p.reach = static_cast<int32_t>(std::max({int64_t{p.reach}, width, height}));
    }
    std::sort(p.by_cell.begin(), p.by_cell.end(), row_major);
    p.version = units.version();
    p.moves = has_area_t::area_changes();
    return p;
}

}  // namespace

void placed_units_near(const unit_map_t& units, stratum::cell_t low, stratum::cell_t high,
                       std::vector<const placed_unit_t*>& out) {
    out.clear();
    const placed_t& p = placed(units);
    // A rectangle of at most `reach` rows that reaches row low.z begins after
    // low.z - reach.
    const int64_t first_row = int64_t{low.z} - p.reach + 1;
    auto it = std::lower_bound(p.by_cell.begin(), p.by_cell.end(), first_row,
                               [](const cell_place_t& c, int64_t row) { return c.area.begin.z < row; });
    static std::vector<uint32_t> met;  // storage, reused
    met.assign(p.odd.begin(), p.odd.end());
    for (; it != p.by_cell.end() && it->area.begin.z <= high.z; ++it) {
        const stratum::both_edge_t& a = it->area;
        if (a.begin.x <= high.x && low.x < a.end.x && low.z < a.end.z) met.push_back(it->place);
    }
    std::sort(met.begin(), met.end());
    for (const uint32_t place : met) out.push_back(&p.list[place]);
}

}  // namespace quenlow::battle::unit
