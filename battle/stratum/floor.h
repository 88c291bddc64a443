// The floor a battle takes place on, and the holder through which the battle
// system makes and keeps it.
//
// floor_t owns the generated map, publishes its size through the grid globals and
// derives from the map what the battle asks about the floor: each room's rectangle
// and door cells, the corridors between rooms (walked once, from every door), and a
// table of shortest routes between door cells. Other subsystems query it through
// three accessor objects that the holder hands out; they stay valid while the floor
// lives. The map's saved form ("radar" in the battle backup) is written and read
// back here; bytes read back are checked against the floor before anything changes.
//
// Made only by floor_holder_t; main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/stratum/grid.h"
#include "battle/stratum/rogue_generators.h"
#include "battle/stratum/rogue_map.h"
#include "data/record_types.h"

namespace quenlow::core {
class layer_3d_i;
}

namespace quenlow::stratum {

class floor_t;
class field_load_context_i;
namespace implement_t {
class grid_line_t;
class raw_grid_pts_t;
class raw_grid_box_t;
class raw_grid_dir_t;
class grid_dir_t;
class grid_oblique_t;
class grid_enclosed_t;
struct mark_caches_t;
}  // namespace implement_t

// A corridor between two rooms (room indices; room_b is -1 for a blind one).
struct corridor_t {
    int32_t room_a = -1;
    int32_t room_b = -1;
    grid_no door_a = kNoGridNo;
    grid_no door_b = kNoGridNo;
    std::vector<grid_no> path;   // walking order from door_a to door_b
    std::vector<grid_no> cells;  // the same cells, ascending

    // By room a, room b, door a, door b, then the cells.
    friend bool operator<(const corridor_t& a, const corridor_t& b);
};

// One entry of the route table: the distance, and the corridor's cells or null for a
// route through a room.
struct route_t {
    int32_t distance = 0;
    const std::vector<grid_no>* cells = nullptr;
};

// The answer of corridor_step: positions in one corridor's path. The caller steps to
// *lower when reversed is 0 and to *upper when it is 1.
struct corridor_step_t {
    uint8_t reversed = 0;
    const grid_no* upper = nullptr;
    const grid_no* lower = nullptr;
    uint8_t valid = 0;
};

// The cells strictly between two corridor cells on one corridor's path, in path
// order; reversed when the path meets b before a.
struct passage_segment_t {
    bool valid = false;
    bool reversed = false;
    std::vector<grid_no> cells;
};

// ---- accessors ----
// Cells and rooms.
struct floor_cells_t {
    floor_t* floor;
    int32_t room_index_at(cell_t cell) const;
    corridor_step_t corridor_step(grid_no a, grid_no b, const std::vector<grid_no>& blocked) const;
    std::vector<grid_no> floor_route(grid_no from, grid_no to, const std::vector<grid_no>& avoid) const;
};
// Room areas and doors.
struct floor_areas_t {
    floor_t* floor;
    const std::vector<grid_no>& stratum_room_at(int32_t room) const;
};
// The radar (its drawing comes with the minimap).
// Radar flags of a cell: the player stood there, saw it, or the whole floor is shown.
inline constexpr uint32_t kRadarVisited = 1;
inline constexpr uint32_t kRadarSeen = 2;
inline constexpr uint32_t kRadarRevealed = 4;
struct floor_radar_t {
    floor_t* floor;
    // The player stands on the cell and sees the cells within radius; a cell outside
    // the floor does nothing.
    void radar_touch_cell(cell_t cell, int32_t radius) const;
    void radar_touch_at(grid_no n, int32_t radius) const;
    // Cells touched by a command (-1 entries skipped).
    void radar_touch_cells(const std::vector<grid_no>& cells) const;
    // Every cell of the room is seen; nothing when the room is the current one.
    void radar_enter_room(int32_t room) const;
    // Every flag cleared and the current room forgotten.
    void radar_forget() const;
    void radar_reveal_all() const;
};

class floor_t {
public:
    // Builds the map with `generator` and derives rooms, doors, corridors and routes.
    // Throws what the generator throws (std::bad_function_call for an empty one).
    floor_t(const ROGUE::floor_seed_t& seed, core::layer_3d_i* layer_a, core::layer_3d_i* layer_b,
            const ROGUE::map_generator_t& generator);
    floor_t(const floor_t&) = delete;
    floor_t& operator=(const floor_t&) = delete;
    ~floor_t();

    // ---- queries ----
    // The room index of a cell (-1 for no room or a cell outside the floor).
    int32_t stratum_room_of_cell(grid_no n) const;
    int32_t room_index_at(cell_t cell) const;
    // {0, 0, 0, 0} for an index outside the list.
    both_edge_t stratum_room_area(int32_t room) const;
    // An empty list for an index outside the list.
    const std::vector<grid_no>& stratum_room_at(int32_t room) const;
    // A step from a toward b along a corridor whose cells between them are not in
    // `blocked` (ascending).
    corridor_step_t corridor_step(grid_no a, grid_no b, const std::vector<grid_no>& blocked) const;
    // The segment of a corridor's path between two of its cells (both corridor
    // cells, not equal); invalid when no corridor holds both.
    passage_segment_t passage_segment(grid_no a, grid_no b) const;
    // The shortest way through the room doors and the corridors from one cell to
    // another, whose doors and corridor cells avoid the listed cells (ascending): the
    // start, the doors and corridor cells in walking order, the goal; {from, to}
    // within one room; empty when there is no way.
    std::vector<grid_no> floor_route(grid_no from, grid_no to, const std::vector<grid_no>& avoid) const;
    // Debug listing of the blocks and cells to the log.
    void dump_grid();

    // ---- marks drawn on the floor (floor_marks.cpp, grid_marks.h) ----
    // Each answers the live mark made for the same arguments, or makes one that
    // registers in the floor's 3D layer. The floor keeps only weak references.
    std::shared_ptr<implement_t::grid_line_t> grid_lines();
    std::shared_ptr<implement_t::raw_grid_pts_t> grid_outline(const std::vector<grid_no>& cells,
                                                              uint32_t colour);
    std::shared_ptr<implement_t::raw_grid_box_t> grid_boxes(const std::vector<grid_no>& cells,
                                                            uint32_t colour);
    std::shared_ptr<implement_t::raw_grid_dir_t> grid_ray(cell_t start, int32_t direction, uint32_t colour);
    std::shared_ptr<implement_t::grid_dir_t> grid_area_dir(const both_edge_t& area, int32_t direction);
    std::shared_ptr<implement_t::grid_oblique_t> grid_diagonals(cell_t cell);
    std::shared_ptr<implement_t::grid_enclosed_t> grid_frame(const both_edge_t& area);

    // ---- the field model (field_model.cpp) ----
    // Lays the floor's field pieces into the context: the description, a tile piece
    // per cell chosen from the cells around it with a variant drawn from a copy of
    // the seed, the border bands and the water. True when the description was read
    // and every needed piece loaded; loading goes on after a failure. A name that
    // is not a plain field name is refused (false, nothing loaded).
    bool load_field_model(field_load_context_i& context, const ROGUE::floor_seed_t& seed,
                          int32_t variant_mode, const std::string& field_name);

    // ---- saved form ----
    // The map's saved form, rebuilt when the map changed since the last call.
    const std::vector<uint8_t>& radar_saved_bytes();
    // Replaces the map's blocks, rooms, cells and room rectangles from a saved form
    // of this same floor. Bytes that do not describe a map of this floor's size are
    // logged and refused (false), leaving the map as it was.
    bool restore_radar_map(const uint8_t* bytes, size_t size);

    std::unique_ptr<ROGUE::CRogueMap> map;
    fieldinf_t field{};
    int32_t width = 0;
    int32_t height = 0;
    uint32_t cell_count = 0;
    int32_t room_count = 0;
    std::vector<both_edge_t> room_areas;
    std::vector<std::vector<grid_no>> room_doors;
    // Keyed by room a in the low word and room b in the high word.
    std::multimap<uint64_t, corridor_t> corridors;
    std::map<grid_no, std::map<grid_no, route_t>> routes;
    int32_t current_room = -1;
    uint8_t radar_dirty = 1;
    std::vector<uint8_t> radar_bytes;
    // The weak caches of the marks (made on first use).
    std::unique_ptr<implement_t::mark_caches_t> marks;
    core::layer_3d_i* layer_b = nullptr;
    core::layer_3d_i* layer_a = nullptr;
    ROGUE::CRogueMap* rogue = nullptr;  // the map the queries read
    floor_cells_t cells_accessor{this};
    floor_areas_t areas_accessor{this};
    floor_radar_t radar_accessor{this};

private:
    void set_grid_size(int32_t cols, int32_t rows);
    void derive_room_areas();
    void derive_corridors();
    void derive_routes();
    const ROGUE::cell_t* cell_of(grid_no n) const;
    static void add_route(std::map<grid_no, route_t>& from, grid_no to, int32_t distance,
                          const std::vector<grid_no>* cells);
};

// The key of a corridor between rooms a and b.
inline uint64_t corridor_key(int32_t room_a, int32_t room_b) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(room_b)) << 32) | static_cast<uint32_t>(room_a);
}

// The saved form of a map: 32-bit little-endian integers, no padding.
std::vector<uint8_t> write_map_bytes(const ROGUE::CRogueMap& map);
// Reads a saved form into `out`, checking every count, index and rectangle against
// the sizes it declares and that its cell grid is cell_cols x cell_rows. Logs and
// answers false for bytes that do not check out.
bool read_map_bytes(const uint8_t* bytes, size_t size, int32_t cell_cols, int32_t cell_rows,
                    ROGUE::CRogueMap& out);

// The battle system's keeper of the current floor.
struct floor_holder_t {
    std::unique_ptr<floor_t> floor;
    floor_cells_t* cells = nullptr;
    floor_areas_t* areas = nullptr;
    floor_radar_t* radar = nullptr;

    // Builds a floor with the generator; false when a floor exists already or the
    // construction throws (the partly built floor is discarded).
    bool create(const ROGUE::floor_seed_t& seed, core::layer_3d_i* layer_a, core::layer_3d_i* layer_b,
                const ROGUE::map_generator_t& generator);
    // Mode 0: a random floor from the room record; any other mode: an open floor
    // (mode 1 sized by the record, mode 2 by draws on a copy of the seed, else
    // 21 x 15). `out_size` gets the open floor's size, (0, 0) for a random floor.
    // The seed itself is never changed.
    bool build_stratum(const ROGUE::floor_seed_t& seed, core::layer_3d_i* layer_a, core::layer_3d_i* layer_b,
                       int32_t mode, uint32_t room_id, cell_t& out_size);
    // A fixed open floor of `size` cells (a kind-2 or kind-5 floor, or one whose
    // record fixes its cell); false for a size the map cannot hold.
    bool build_at(const ROGUE::floor_seed_t& seed, core::layer_3d_i* layer_a, core::layer_3d_i* layer_b,
                  cell_t size);
    // Drops the floor and the accessor copies.
    void release();
};

}  // namespace quenlow::stratum
