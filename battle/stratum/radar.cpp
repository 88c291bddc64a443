// The radar's cell flags: what the player visited, saw and was shown of the floor.
// The map's saved form carries the flags, so every change marks it dirty.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "battle/stratum/floor.h"
#include "battle/stratum/rogue_map.h"

namespace quenlow::stratum {

namespace {

// The flags of an inclusive cell rectangle clamped to the map, row by row.
std::vector<uint32_t> flags_in(const ROGUE::CRogueMap& map, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    std::vector<uint32_t> out;
    for (int32_t y = std::max(y0, 0); y <= std::min(y1, map.cell_rows - 1); ++y)
        for (int32_t x = std::max(x0, 0); x <= std::min(x1, map.cell_cols - 1); ++x)
            out.push_back(map.cells[static_cast<size_t>(y) * map.cell_cols + x].flags);
    return out;
}

ROGUE::cell_t* map_cell(ROGUE::CRogueMap& map, cell_t c) {
    if (c.x < 0 || c.z < 0 || c.x >= map.cell_cols || c.z >= map.cell_rows) return nullptr;
    return &map.cells[static_cast<size_t>(c.z) * map.cell_cols + c.x];
}

// Visits the cell and sees the rectangle around it; true when any flag of the
// rectangle changed (not only the centre's: a neighbour first seen counts too).
bool touch(ROGUE::CRogueMap& map, cell_t c, int32_t r) {
    ROGUE::cell_t* cell = map_cell(map, c);
    if (cell == nullptr) return false;
    const auto before = flags_in(map, c.x - r, c.z - r, c.x + r, c.z + r);
    cell->flags |= kRadarVisited;
    map.MarkSeen(c.x - r, c.z - r, c.x + r, c.z + r);
    return flags_in(map, c.x - r, c.z - r, c.x + r, c.z + r) != before;
}

}  // namespace

void floor_radar_t::radar_touch_cell(cell_t cell, int32_t radius) const {
    if (floor == nullptr || floor->rogue == nullptr) return;
    if (touch(*floor->rogue, cell, radius)) floor->radar_dirty = 1;
}

void floor_radar_t::radar_touch_at(grid_no n, int32_t radius) const {
    if (n == kNoGridNo) return;
    radar_touch_cell(grid_no_to_cell(n), radius);
}

void floor_radar_t::radar_touch_cells(const std::vector<grid_no>& cells) const {
    if (cells.empty() || floor == nullptr || floor->rogue == nullptr) return;
    if (cells.size() == 1) {
        radar_touch_at(cells.front(), 0);
        return;
    }
    for (const grid_no n : cells) {
        if (n == kNoGridNo) continue;
        if (touch(*floor->rogue, grid_no_to_cell(n), 0)) floor->radar_dirty = 1;
    }
    floor->rogue->RedrawRadar();
}

void floor_radar_t::radar_enter_room(int32_t room) const {
    if (floor == nullptr || floor->rogue == nullptr || room == floor->current_room) return;
    floor->current_room = room;
    if (room == -1) return;
    ROGUE::CRogueMap& map = *floor->rogue;
    int32_t x0, y0, x1, y1;
    if (!map.GetRoomBounds(room + 1, x0, y0, x1, y1)) return;
    const auto before = flags_in(map, x0, y0, x1, y1);
    map.MarkSeen(x0, y0, x1, y1);
    if (flags_in(map, x0, y0, x1, y1) != before) floor->radar_dirty = 1;
}

void floor_radar_t::radar_forget() const {
    if (floor == nullptr) return;
    if (floor->rogue != nullptr) {
        for (ROGUE::cell_t& cell : floor->rogue->cells) cell.flags = 0;
        floor->rogue->ClearOpenMap();
    }
    floor->radar_bytes.clear();
    floor->radar_dirty = 1;
    floor->current_room = -1;
}

void floor_radar_t::radar_reveal_all() const {
    if (floor == nullptr || floor->rogue == nullptr) return;
    for (ROGUE::cell_t& cell : floor->rogue->cells) cell.flags |= kRadarRevealed;
    floor->rogue->RedrawRadar();
}

}  // namespace quenlow::stratum
