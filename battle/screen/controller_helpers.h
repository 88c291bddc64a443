// Small helpers of the dungeon screen: the names of the eight directions, the text
// form of points and cells in the debug views, the floor record after an id, and
// the cell of a list nearest to a point.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "battle/base/act_records.h"
#include "battle/base/cells.h"
#include "platform/d3d/math.h"

namespace quenlow::info {
struct floorinf_t;
}

namespace quenlow::battle {

class system_t;
class lower_notes_t;

// "North", "NE" ... "NW", "Unknown" for -1, other values as decimal numbers.
std::string direction_name(int32_t dir);

// The first "btFloor" record whose id is greater than the id; null at the end of
// the table.
const info::floorinf_t* find_floor_after(int32_t floor_id);

// The position of the cell nearest to the point (squared distance, the earlier on a
// tie); `cells.size()` for an empty list.
size_t nearest_cell(const std::vector<stratum::cell_t>& cells, std::pair<float, float> point);

// Inserts one log order per line at the position, in order, stamped with the current
// logic serial and watching the skip flag weakly; the batch is marked queued. The
// position ends behind the last.
void make_log_orders(const std::vector<std::string>& lines, act::order_list_t& orders,
                     act::order_list_t::iterator& position, lower_notes_t& notes,
                     const std::shared_ptr<bool>& skip);

}  // namespace quenlow::battle

namespace quenlow::stratum {
// "(x,y)" with integers.
std::ostream& operator<<(std::ostream& out, const cell_t& cell);
// "(x,y)".
std::ostream& operator<<(std::ostream& out, const float2_t& point);
}  // namespace quenlow::stratum

namespace platform::d3d {
// "(x,y,z)".
std::ostream& operator<<(std::ostream& out, const Vector3& point);
}  // namespace platform::d3d
