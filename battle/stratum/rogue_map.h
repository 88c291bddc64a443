// The generated map of a floor: a coarse grid of blocks and the final grid of cells.
//
// A random floor is made in three stages: SplitRect decides for every block whether
// it is empty, a passage or part of a room; SetPass decides for every side between
// two blocks whether it is a wall or an opening, so that the floor is one connected
// maze with few dead ends; SetTip sizes the blocks in cells and draws the rooms and
// corridors into the cells. Every draw is taken from the program-wide xorshift128
// generator in a fixed order, so one seed always gives one floor.
//
// Every loop that waits for a lucky draw is bounded: a map that cannot be made makes
// its stage answer false (CreateRogueMap then throws). Nothing is written outside
// the block or cell grid. The map is owned by the floor object; main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/stratum/grid.h"
#include "graphics/d3d_texture.h"

namespace quenlow::ROGUE {

// One block of the coarse grid (fifteen 32-bit integers, the saved form's order).
struct block_t {
    // Side order: 0 left, 1 up, 2 right, 3 down; the opposite of d is (d + 2) % 4.
    enum kind_e : int32_t { kUndecided = 0, kEmpty = 1, kPassage = 2, kRoom = 3 };
    // Side values besides 1..3 (open toward a neighbour of that kind).
    static constexpr int32_t kSideUndecided = 0;
    static constexpr int32_t kSideSameRoom = 3;
    static constexpr int32_t kSideWall = 9;
    static constexpr int32_t kSideOpenedFromOther = 10;

    int32_t kind = kUndecided;
    int32_t room = 0;  // 0 undecided, -1 none, n >= 1 the room number
    int32_t mark = 0;  // scratch of the region count and the searches
    int32_t side[4] = {0, 0, 0, 0};
    stratum::cell_t tip[4] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
};

// One cell of the final grid (25 bytes in the saved form).
struct cell_t {
    enum kind_e : int32_t { kWall = 1, kCorridor = 2, kRoom = 3 };

    int32_t block = -1;  // the block the cell was drawn for; -1 for a wall
    int32_t kind = kWall;
    int32_t room = 0;    // >= 1 for a room cell, 0 for a wall, -1 for a corridor
    uint8_t floor = 0;   // 1 where a unit can stand
    uint32_t flags = 0;  // radar flags
    uint8_t reserved[8] = {};
};

// A rectangle {x, y, w, h} in blocks or cells.
struct rect_t {
    int32_t x = 0, y = 0, w = 0, h = 0;

    friend bool operator==(const rect_t&, const rect_t&) = default;
};

// Limits that keep a map from a strange record small enough to build at once.
inline constexpr int64_t kMaxBlocks = 4096;
inline constexpr int64_t kMaxCells = int64_t{1} << 20;

class CRogueMap {
public:
    // ---- the radar minimap: the floor's drawing and the mask of what was discovered ----
    TextureRef radar_map;  // "RadarMap": walls outlined, floor cells filled
    TextureRef open_map;   // "OpenMap": white where the player discovered the floor
    int32_t cell_pixels = 0;
    uint8_t has_open_map = 0;
    uint8_t placement = 0;  // the last placement given to DrawRadar
    float draw_scale = 0, draw_width = 0, draw_height = 0;

    int32_t cols = 0, rows = 0;
    std::vector<block_t> blocks;  // rows * cols, row by row
    std::vector<rect_t> rooms;    // in blocks; room n is entry n - 1
    int32_t cell_cols = 0, cell_rows = 0;
    std::vector<cell_t> cells;       // cell_rows * cell_cols, row by row
    std::vector<rect_t> room_rects;  // in cells, one per room

    // ---- the three stages ----
    bool SplitRect(int32_t min_count, int32_t max_count, int32_t cols, int32_t rows, int32_t min_w,
                   int32_t min_h, int32_t max_w, int32_t max_h);
    bool SetPass();
    bool SetTip(int32_t w1, int32_t h1, int32_t w2, int32_t h2, int32_t margin_x, int32_t margin_y);
    // The open floor: W x H room cells inside a wall margin, no randomness. Throws
    // std::domain_error("rouge map error.") for a size that cannot be built.
    void FillOpen(int32_t width, int32_t height);

    // ---- radar ----
    // Sets the seen flag on the inclusive cell rectangle, clamped to the grid, and
    // opens that part of the open map (and the visited cells next to it).
    void MarkSeen(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    // Makes both textures again at `pixels` per cell and draws the floor into the
    // radar map; false when a texture cannot be made (the radar then stays without it).
    bool CreateRadar(int32_t pixels, bool with_open_map);
    // Rebuilds the open map from the cell flags.
    void RedrawRadar();
    // Clears the open map (nothing discovered).
    void ClearOpenMap();
    // Draws the radar map, masked by the open map, `size` pixels a cell at the
    // layout scale; placement 0 puts it at the right and bottom edge, 1 centres it.
    void DrawRadar(float size, uint8_t placement);
    void ReleaseRadar();
    // The device-reset callback (user: the map): drops the textures before a reset
    // and makes and redraws them after it.
    static void RadarReset(int phase, int ok, uintptr_t user);

    // ---- queries ----
    // The cells just outside room n where corridors meet it; true when any.
    bool GetRoomDoors(int32_t room, std::vector<stratum::cell_t>& out) const;
    // The smallest and largest x and y of the cells of room n; false when none
    // (then x0 = y0 = INT_MAX and x1 = y1 = -1).
    bool GetRoomBounds(int32_t room, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const;
    // The cell at (x, y), null outside the grid.
    const cell_t* cell_at(int32_t x, int32_t y) const;
    // Debug listing of the block grid to the log.
    void DumpBlocks();

    // ---- helpers over the block grid (public for tests) ----
    int32_t CountRegions();
    void InitSides();
    bool FixDeadEnds();
    int32_t CountRoomSides(int32_t room, int32_t value) const;
    bool IsDeadEndAt(int32_t x, int32_t y) const;
    bool IsDeadEnd(int32_t index) const;
    int32_t BlockDistance(int32_t ax, int32_t ay, int32_t bx, int32_t by);

private:
    bool inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < cols && y < rows; }
    block_t& block(int32_t x, int32_t y) { return blocks[static_cast<size_t>(y) * cols + x]; }
    const block_t& block(int32_t x, int32_t y) const { return blocks[static_cast<size_t>(y) * cols + x]; }
    bool room_is_dead_end(int32_t room) const;
    bool room_has_open_side(int32_t room) const;
    std::vector<std::vector<int32_t>> FindExtensions(int32_t x, int32_t y, int32_t length, bool require);
    int32_t choose_pass_block() const;
    void fill_cells(stratum::cell_t a, stratum::cell_t b, const cell_t& value);
};

}  // namespace quenlow::ROGUE
