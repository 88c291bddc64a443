/*
 * Gives the dungeon screen its lookups, log orders and debug text forms. The functions keep no
 * state of their own: the floor lookup reads the shared table, and the log helper writes into the
 * list, position and notes its caller passes in. The stream operators sit in the namespaces of
 * their types so that argument-dependent lookup finds them.
 */
#include "battle/screen/controller_helpers.h"

#include <algorithm>

#include "battle/base/logic_serial.h"
#include "battle/base/system.h"
#include "battle/screen/lower_notes.h"
#include "data/record_tables.h"

namespace quenlow::battle {

std::string direction_name(int32_t dir) {
    static constexpr const char* kNames[8] = {"North", "NE", "East", "SE", "South", "SW", "West", "NW"};
    if (dir == -1) return "Unknown";
    if (dir >= 0 && dir < 8) return kNames[dir];
    return std::to_string(dir);
}

// The binary search relies on the table being sorted by the id at offset 0. With ids 1, 4, 9,
// asking for 4 gives 9 and asking for 9 gives null.
const info::floorinf_t* find_floor_after(int32_t floor_id) {
    const info::floorinf_t* end = btFloor.end();
    const info::floorinf_t* found =
        std::upper_bound(btFloor.begin(), end, floor_id,
                         [](int32_t id, const info::floorinf_t& record) { return id < record.read_i32(0); });
    return found == end ? nullptr : found;
}

size_t nearest_cell(const std::vector<stratum::cell_t>& cells, std::pair<float, float> point) {
    size_t best = cells.size();
    float best_distance = 0.0f;
    for (size_t i = 0; i < cells.size(); ++i) {
        const float dx = static_cast<float>(cells[i].x) - point.first;
        const float dy = static_cast<float>(cells[i].z) - point.second;
        const float distance = dx * dx + dy * dy;
        // The first cell is always taken, so best_distance needs no sentinel. For cells (0,0) and
        // (3,0) and the point (2,0) the distances are 4 and 1, and the result is 1.
        if (best == cells.size() || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

void make_log_orders(const std::vector<std::string>& lines, act::order_list_t& orders,
                     act::order_list_t::iterator& position, lower_notes_t& notes,
                     const std::shared_ptr<bool>& skip) {
    for (const std::string& line : lines) {
        // Set inside the loop, so an empty list of lines leaves the mark alone.
        notes.queued = true;
        auto order = std::make_shared<act::log_t>();
        order->logic_serial = logic_serial;
        order->text = line;
        order->skip = skip;
        // Continues from the iterator that insert returns, since the old one may no longer be
        // valid; one step further puts the next line behind this one.
        position = orders.insert(position, std::move(order)) + 1;
    }
}

}  // namespace quenlow::battle

namespace quenlow::stratum {
std::ostream& operator<<(std::ostream& out, const cell_t& cell) {
    return out << '(' << cell.x << ',' << cell.z << ')';
}
std::ostream& operator<<(std::ostream& out, const float2_t& point) {
    return out << '(' << point.x << ',' << point.z << ')';
}
}  // namespace quenlow::stratum

namespace platform::d3d {
std::ostream& operator<<(std::ostream& out, const Vector3& point) {
    return out << '(' << point.x << ',' << point.y << ',' << point.z << ')';
}
}  // namespace platform::d3d
