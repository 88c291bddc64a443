// The floor's way-finding queries over its corridors and route table: a segment of
// one corridor's path, and the shortest way from a cell to another through the
// room doors.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <queue>
#include <utility>

#include "battle/stratum/floor.h"

namespace quenlow::stratum {

std::vector<grid_no> floor_cells_t::floor_route(grid_no from, grid_no to,
                                                const std::vector<grid_no>& avoid) const {
    return floor->floor_route(from, to, avoid);
}

namespace {

bool holds(const std::vector<grid_no>& sorted, grid_no n) {
    return std::binary_search(sorted.begin(), sorted.end(), n);
}

size_t position_in(const corridor_t& c, grid_no n) {
    return static_cast<size_t>(std::find(c.path.begin(), c.path.end(), n) - c.path.begin());
}

// The path's cells walked from position i to position j: j included, i not.
std::vector<grid_no> path_piece(const std::vector<grid_no>& path, size_t i, size_t j) {
    std::vector<grid_no> out;
    if (i < j)
        out.assign(path.begin() + static_cast<ptrdiff_t>(i) + 1,
                   path.begin() + static_cast<ptrdiff_t>(j) + 1);
    else
        for (size_t k = i; k-- > j;) out.push_back(path[k]);
    return out;
}

int64_t manhattan(grid_no a, grid_no b) {
    const cell_t ca = grid_no_to_cell(a), cb = grid_no_to_cell(b);
    return std::abs(int64_t{ca.x} - cb.x) + std::abs(int64_t{ca.z} - cb.z);
}

// A way between two nodes of the search: its length and the cells walked, the
// end node's cell (or the goal) last.
struct leg_t {
    int64_t node = 0;
    int64_t cost = 0;
    std::vector<grid_no> cells;
};

constexpr int64_t kStart = -3;
constexpr int64_t kGoal = -2;

}  // namespace

passage_segment_t floor_t::passage_segment(grid_no a, grid_no b) const {
    if (a == b || stratum_room_of_cell(a) >= 0 || stratum_room_of_cell(b) >= 0) return {};
    for (const auto& [key, c] : corridors) {
        if (!holds(c.cells, a) || !holds(c.cells, b)) continue;
        const size_t pa = position_in(c, a), pb = position_in(c, b);
        passage_segment_t segment{true, pb < pa, {}};
        const size_t lo = std::min(pa, pb) + 1, end = std::max(pa, pb);
        if (lo < end)
            segment.cells.assign(c.path.begin() + static_cast<ptrdiff_t>(lo),
                                 c.path.begin() + static_cast<ptrdiff_t>(end));
        return segment;
    }
    return {};
}

std::vector<grid_no> floor_t::floor_route(grid_no from, grid_no to, const std::vector<grid_no>& avoid) const {
    if (static_cast<uint32_t>(from) >= cell_count || static_cast<uint32_t>(to) >= cell_count) return {};
    const int32_t from_room = stratum_room_of_cell(from);
    if (from == to || (from_room >= 0 && from_room == stratum_room_of_cell(to))) return {from, to};
    const int32_t to_room = stratum_room_of_cell(to);

    // The legs between a cell and the doors it reaches without passing another
    // door: its room's doors, or the two ends of each corridor holding it. Outward
    // legs end at the door, inward legs (toward the cell) at the cell.
    auto cell_legs = [&](grid_no cell, int32_t room, bool outward) {
        std::vector<leg_t> legs;
        if (room >= 0) {
            for (grid_no door : stratum_room_at(room))
                legs.push_back({door, manhattan(cell, door), {outward ? door : cell}});
            return legs;
        }
        for (const auto& [key, c] : corridors) {
            if (!holds(c.cells, cell)) continue;
            const size_t p = position_in(c, cell), last = c.path.size() - 1;
            for (size_t end : {size_t{0}, last})
                legs.push_back({c.path[end], std::abs(static_cast<int64_t>(p) - static_cast<int64_t>(end)),
                                outward ? path_piece(c.path, p, end) : path_piece(c.path, end, p)});
        }
        return legs;
    };
    std::map<int64_t, std::vector<leg_t>> into_goal;
    for (leg_t& leg : cell_legs(to, to_room, false)) {
        const int64_t door = leg.node;
        leg.node = kGoal;
        into_goal[door].push_back(std::move(leg));
    }
    std::vector<leg_t> out_of_start = cell_legs(from, from_room, true);
    // Both in one corridor: straight along it.
    if (from_room < 0 && to_room < 0)
        for (const auto& [key, c] : corridors)
            if (holds(c.cells, from) && holds(c.cells, to)) {
                const size_t pf = position_in(c, from), pt = position_in(c, to);
                out_of_start.push_back({kGoal, std::abs(static_cast<int64_t>(pf) - static_cast<int64_t>(pt)),
                                        path_piece(c.path, pf, pt)});
            }

    std::map<const std::vector<grid_no>*, const corridor_t*> corridor_of;
    for (const auto& [key, c] : corridors) corridor_of[&c.cells] = &c;
    auto door_legs = [&](int64_t door) {
        std::vector<leg_t> legs;
        if (const auto it = routes.find(static_cast<grid_no>(door)); it != routes.end())
            for (const auto& [next, route] : it->second) {
                const auto found = route.cells != nullptr ? corridor_of.find(route.cells) : corridor_of.end();
                if (found == corridor_of.end()) {
                    legs.push_back({next, route.distance, {next}});
                    continue;
                }
                const corridor_t& c = *found->second;
                const size_t last = c.path.size() - 1;
                legs.push_back(
                    {next, route.distance,
                     c.door_a == door ? path_piece(c.path, 0, last) : path_piece(c.path, last, 0)});
            }
        if (const auto it = into_goal.find(door); it != into_goal.end())
            legs.insert(legs.end(), it->second.begin(), it->second.end());
        return legs;
    };
    // The goal's own cell may be listed (a unit standing there); no other cell may.
    auto passable = [&](const leg_t& leg) {
        for (grid_no c : leg.cells)
            if (!(leg.node == kGoal && c == to) && holds(avoid, c)) return false;
        return true;
    };

    struct reached_t {
        int64_t cost = 0;
        int64_t previous = kStart;
        std::vector<grid_no> cells;
    };
    std::map<int64_t, reached_t> reached{{kStart, {}}};
    using entry_t = std::pair<int64_t, int64_t>;  // cost, node
    std::priority_queue<entry_t, std::vector<entry_t>, std::greater<>> open;
    open.push({0, kStart});
    while (!open.empty()) {
        const auto [cost, node] = open.top();
        open.pop();
        if (node == kGoal) break;
        if (cost > reached[node].cost) continue;
        for (leg_t& leg : node == kStart ? out_of_start : door_legs(node)) {
            if (!passable(leg)) continue;
            const int64_t total = cost + leg.cost;
            const auto it = reached.find(leg.node);
            if (it != reached.end() && it->second.cost <= total) continue;
            reached[leg.node] = {total, node, std::move(leg.cells)};
            open.push({total, leg.node});
        }
    }
    if (!reached.contains(kGoal)) return {};
    std::vector<const std::vector<grid_no>*> legs;
    for (int64_t node = kGoal; node != kStart; node = reached[node].previous)
        legs.push_back(&reached[node].cells);
    std::vector<grid_no> way{from};
    for (auto it = legs.rbegin(); it != legs.rend(); ++it)
        way.insert(way.end(), (*it)->begin(), (*it)->end());
    if (way.back() != to) way.push_back(to);
    return way;
}

}  // namespace quenlow::stratum
