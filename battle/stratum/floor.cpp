/*
 * Builds a battle floor from a generated map and answers questions about its rooms and corridors.
 * The constructor's steps feed one another: the map gives the grid size, room rectangles and
 * sorted door lists, the doors start the corridor walks, and the corridors together with the door
 * lists give the route table. The route table points into the stored corridors, so these must stay
 * in place while the floor lives. Queries read the map through one raw pointer, and a restore
 * refills that same map object in place. The holder owns at most one floor and hands out pointers
 * to accessors that live inside it.
 */
#include "battle/stratum/floor.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>

#include "battle/stratum/floor_tables.h"
#include "battle/stratum/grid_marks.h"
#include "data/btConfig.h"
#include "graphics/d3d_app.h"
#include "olib/log.h"

namespace quenlow::stratum {

// The path is left out of the order on purpose: two records with the same rooms, doors and sorted
// cells count as equal, so a std::set keeps just the first of them.
bool operator<(const corridor_t& a, const corridor_t& b) {
    return std::tie(a.room_a, a.room_b, a.door_a, a.door_b, a.cells) <
           std::tie(b.room_a, b.room_b, b.door_a, b.door_b, b.cells);
}

// ---- accessors ------------------------------------------------------------------------------------

int32_t floor_cells_t::room_index_at(cell_t cell) const {
    // The accessors only forward, so a cell or index outside the floor is handled by the floor_t
    // method of the same name.
    return floor->room_index_at(cell);
}
corridor_step_t floor_cells_t::corridor_step(grid_no a, grid_no b,
                                             const std::vector<grid_no>& blocked) const {
    return floor->corridor_step(a, b, blocked);
}
const std::vector<grid_no>& floor_areas_t::stratum_room_at(int32_t room) const {
    return floor->stratum_room_at(room);
}

// ---- construction ---------------------------------------------------------------------------------

namespace {

// How much the corridor walks of one floor may do (cells stepped into plus the cells
// of the records they make): a budget that grows with the floor, and never less than
// a floor of an ordinary record needs by far. Every door's walk gets an equal share.
constexpr int64_t kFloorWorkPerCell = 256;
// This minimum is 4194304 units. At 256 units a cell, the per-cell share takes over only on maps
// of more than 16384 cells.
constexpr int64_t kMinFloorWork = int64_t{1} << 22;

// Neighbour steps in walking order: up, right, down, left.
constexpr int32_t kWalkDx[4] = {0, 1, 0, -1};
// Row numbers grow downward, so a step up is -1 in y.
constexpr int32_t kWalkDy[4] = {-1, 0, 1, 0};

// Walks the paths of corridor cells from one door, recording a corridor record
// wherever a path meets a room (other than at its start) or ends blind. A walk only
// keeps the cells of its own path and of the branches already taken from them out of
// the way, so it enumerates paths through every junction: the number of paths can
// grow exponentially with the loops of a large maze, and a walk that outgrows its
// budget is cut. For a cut walk the shortest way to every room contact and blind end
// is recorded as well (walk_shortest), so that the routes stay exact.
class corridor_walker_t {
public:
    // The per-cell tables are sized once here and reused for each door. This relies on walk
    // leaving visited_ all zero and on walk_shortest taking a new stamp.
    corridor_walker_t(const ROGUE::CRogueMap& map, std::set<corridor_t>& out)
        : map_(map),
          out_(out),
          visited_(map.cells.size(), 0),
          parent_(map.cells.size(), kNoGridNo),
          seen_(map.cells.size(), 0) {}

    // False when the walk was cut after `budget` units of work.
    bool walk(int32_t start_room, grid_no door, int64_t budget) {
        // Depth-first search on an explicit stack, so a long corridor costs heap memory and not
        // call depth. path_ and stack_ grow and shrink together: path_ holds the cells of the open
        // frames, door first.
        start_room_ = start_room;
        start_ = door;
        path_.clear();
        stack_.clear();
        stack_.push_back(frame_t{door, kNoGridNo});
        path_.push_back(door);
        int64_t work = 1;
        bool finished = true;
        while (!stack_.empty()) {
            // The budget is tested between steps, so the last step may overrun it by one record.
            // Records made before the cut stay in out_.
            if (work > budget) {
                finished = false;
                break;
            }
            frame_t& f = stack_.back();
            if (f.dir < 4) {
                // The direction advances before any of the continues below, so a frame tries each
                // neighbour once and the loop must end.
                const int dir = f.dir++;
                const grid_no next = neighbour(f.cell, dir);
                if (next == kNoGridNo || next == f.previous) continue;
                const ROGUE::cell_t& n = map_.cells[static_cast<size_t>(next)];
                if (n.kind == ROGUE::cell_t::kWall) continue;
                // Set even when the cell ahead turns out to be visited. A path that closes a loop
                // therefore stops without being recorded as a blind end; only a cell with nothing
                // but walls, edges and its own predecessor around it is blind.
                f.found = true;
                if (n.room >= 1) {
                    // The starting door touches its own room, and that contact is no corridor. A
                    // path may still come back to the same room at another cell, which gives a
                    // record with both rooms equal.
                    if (f.cell != start_) {
                        record(start_room_, n.room - 1);
                        // A record copies the whole path, so it is charged by length. Otherwise
                        // long paths with many room contacts would cost far more than the budget
                        // shows.
                        work += static_cast<int64_t>(path_.size());
                    }
                    continue;
                }
                if (visited_[next] != 0) continue;
                visited_[next] = 1;
                // The mark belongs to the frame that steps in, not to the cell entered. It
                // outlives the branch, so sibling branches cannot enter the cell again, and is
                // lifted when this frame is left, so that other paths may use the cell. Four slots
                // are enough because a frame tries four directions.
                f.added[f.added_count++] = next;
                // The push below may move the frames and leave f dangling, so f is read before it
                // and fetched again at the top of the loop.
                const grid_no from = f.cell;
                stack_.push_back(frame_t{next, from});
                path_.push_back(next);
                ++work;
                continue;
            }
            if (!f.found) {
                record_blind();
                work += static_cast<int64_t>(path_.size());
            }
            for (int k = 0; k < f.added_count; ++k) visited_[f.added[k]] = 0;
            path_.pop_back();
            stack_.pop_back();
        }
        // Clear the marks a cut walk leaves behind.
        for (const frame_t& f : stack_)
            for (int k = 0; k < f.added_count; ++k) visited_[f.added[k]] = 0;
        // After a finished walk the stack is already empty; after a cut one it must be emptied
        // once its marks are cleared, as they would hide cells from the next door's walk.
        stack_.clear();
        return finished;
    }

    // Breadth first from the door: one shortest path to every corridor cell, recorded
    // where it meets a room or ends blind, as the walk would record it.
    void walk_shortest(int32_t start_room, grid_no door) {
        start_room_ = start_room;
        start_ = door;
        // A new stamp makes the marks of earlier searches stale without clearing seen_. The table
        // starts at 0 and the first stamp is 1, so no cell counts as seen at first. Old entries in
        // parent_ do no harm, as it is read only for cells reached in this search.
        ++stamp_;
        queue_.assign(1, door);
        seen_[door] = stamp_;
        parent_[door] = kNoGridNo;
        // Indexing is needed because the queue grows inside the loop. Cells leave it in order of
        // distance from the door, so the first parent a cell gets lies on a shortest path.
        for (size_t head = 0; head < queue_.size(); ++head) {
            const grid_no cell = queue_[head];
            bool found = false;
            bool path_made = false;
            for (int dir = 0; dir < 4; ++dir) {
                const grid_no next = neighbour(cell, dir);
                if (next == kNoGridNo || next == parent_[cell]) continue;
                const ROGUE::cell_t& n = map_.cells[static_cast<size_t>(next)];
                if (n.kind == ROGUE::cell_t::kWall) continue;
                found = true;
                if (n.room >= 1) {
                    if (cell == start_) continue;
                    // The path is built on the first room contact and shared by further contacts
                    // of the same cell; record leaves path_ unchanged.
                    if (!path_made) make_path_to(cell);
                    path_made = true;
                    record(start_room_, n.room - 1);
                    continue;
                }
                if (seen_[next] == stamp_) continue;
                seen_[next] = stamp_;
                parent_[next] = cell;
                queue_.push_back(next);
            }
            if (!found) {
                make_path_to(cell);
                record_blind();
            }
        }
    }

private:
    grid_no neighbour(grid_no cell, int dir) const {
        const int32_t x = cell % map_.cell_cols + kWalkDx[dir], y = cell / map_.cell_cols + kWalkDy[dir];
        // Column and row are tested apart so that a step cannot wrap into the next row. With 21
        // columns, a step right from cell 20 gives x = 21 and is refused, although cell 21 exists
        // at the start of the row below.
        if (x < 0 || y < 0 || x >= map_.cell_cols || y >= map_.cell_rows) return kNoGridNo;
        return static_cast<grid_no>(y * map_.cell_cols + x);
    }
    void make_path_to(grid_no cell) {
        path_.clear();
        // Follows parents back to the door, whose parent is kNoGridNo, then turns the list round
        // so that the door comes first like in walk.
        for (grid_no at = cell; at != kNoGridNo; at = parent_[at]) path_.push_back(at);
        std::reverse(path_.begin(), path_.end());
    }
    void record(int32_t s, int32_t t) {
        corridor_t c;
        // Gives a corridor one form whichever end it was walked from: lower room first, or lower
        // door cell first when both rooms are the same. A walk from room 3 to room 1 over cells
        // 40, 41, 42 is stored as rooms 1 and 3, doors 42 and 40, path 42, 41, 40, just as the
        // walk from room 1 stores it.
        const bool forward = s < t || (s == t && path_.front() < path_.back());
        if (forward) {
            c = {s, t, path_.front(), path_.back(), path_, {}};
        } else {
            c = {t, s, path_.back(), path_.front(), std::vector<grid_no>(path_.rbegin(), path_.rend()), {}};
        }
        c.cells = c.path;
        // The ascending copy serves the set's order and the binary searches in corridor_step; the
        // path keeps the walking order.
        std::sort(c.cells.begin(), c.cells.end());
        out_.insert(std::move(c));
    }
    void record_blind() {
        // A blind corridor is not turned round: the room it starts from stays room a, and door b
        // is simply its last cell.
        corridor_t c{start_room_, -1, path_.front(), path_.back(), path_, path_};
        std::sort(c.cells.begin(), c.cells.end());
        out_.insert(std::move(c));
    }

    // One cell of the walked path: the next direction to try, whether a way on was
    // found, and the cells it marked visited (unmarked when it is left).
    struct frame_t {
        grid_no cell;
        grid_no previous;
        int dir = 0;
        bool found = false;
        int added_count = 0;
        grid_no added[4] = {};
    };

    const ROGUE::CRogueMap& map_;
    std::set<corridor_t>& out_;
    // Nonzero while a frame on the stack holds a mark on the cell; used by walk only.
    std::vector<uint8_t> visited_;
    std::vector<grid_no> path_;
    std::vector<frame_t> stack_;
    std::vector<grid_no> parent_;
    // The stamp of the last breadth-first search that reached the cell; it counts as seen only
    // when equal to stamp_.
    std::vector<uint32_t> seen_;
    std::vector<grid_no> queue_;
    uint32_t stamp_ = 0;
    int32_t start_room_ = -1;
    grid_no start_ = kNoGridNo;
};

}  // namespace

floor_t::floor_t(const ROGUE::floor_seed_t& seed, core::layer_3d_i* a, core::layer_3d_i* b,
                 const ROGUE::map_generator_t& generator)
    : map(std::make_unique<ROGUE::CRogueMap>()), layer_b(b), layer_a(a) {
    (void)seed;  // the generator holds what it needs of the seed
    // The raw pointer must be set before any query runs, since cell_of and room_index_at read the
    // map through it.
    rogue = map.get();
    generator(*map);
    // Has to come before the doors are converted below: cell_to_grid_no is given only the cell, so
    // it depends on the published grid size.
    set_grid_size(map->cell_cols, map->cell_rows);

    room_count = static_cast<int32_t>(map->rooms.size());
    room_areas.assign(room_count, both_edge_t{{0, 0}, {0, 0}});
    room_doors.assign(room_count, {});
    derive_room_areas();
    std::vector<cell_t> doors;
    // The map numbers rooms from 1 while the floor's lists count from 0, hence n - 1 below.
    for (int32_t n = 1; n <= room_count; ++n) {
        map->GetRoomDoors(n, doors);
        std::vector<grid_no>& list = room_doors[n - 1];
        for (const cell_t& d : doors) {
            const grid_no g = cell_to_grid_no(d);
            if (g != kNoGridNo) list.push_back(g);
        }
        std::sort(list.begin(), list.end());
    }
    // The corridor walks start from the sorted door lists, and the routes keep pointers into the
    // corridors, so this order is fixed.
    derive_corridors();
    derive_routes();
    // The minimap is drawn now and made again after every device reset.
    map->CreateRadar(4, true);
    // Registered as the last step: if anything above throws, the destructor does not run, and no
    // callback is left holding a pointer to a destroyed map.
    if (g_d3d_app != nullptr)
        g_d3d_app->AddResetCallback(&ROGUE::CRogueMap::RadarReset, reinterpret_cast<uintptr_t>(map.get()));
}

floor_t::~floor_t() {
    // Removed with the same function and map pointer that were registered. The map is still alive
    // here, because members are destroyed after the destructor's body.
    if (g_d3d_app != nullptr)
        g_d3d_app->RemoveResetCallback(&ROGUE::CRogueMap::RadarReset, reinterpret_cast<uintptr_t>(map.get()));
}

void floor_t::set_grid_size(int32_t cols, int32_t rows) {
    grid_width = cols;
    grid_height = rows;
    grid_cell_count = static_cast<uint32_t>(cols) * static_cast<uint32_t>(rows);
    width = grid_width;
    height = grid_height;
    cell_count = grid_cell_count;
}

void floor_t::derive_room_areas() {
    // One scan for every room: the bounds of the cells of each room number.
    struct bounds_t {
        // The start values lose against any real cell, and an x1 still at -1 afterwards means that
        // the room has no cells.
        int32_t x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
    };
    std::vector<bounds_t> bounds(static_cast<size_t>(room_count));
    for (int32_t y = 0; y < map->cell_rows; ++y)
        for (int32_t x = 0; x < map->cell_cols; ++x) {
            const int32_t room = map->cells[static_cast<size_t>(y) * map->cell_cols + x].room;
            if (room < 1 || room > room_count) continue;
            bounds_t& b = bounds[static_cast<size_t>(room - 1)];
            b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
        }
    for (int32_t i = 0; i < room_count; ++i) {
        const bounds_t& b = bounds[static_cast<size_t>(i)];
        // The far edge is one past the last cell: cells x 2 to 5 and y 3 to 4 give {2, 3} and {6,
        // 5}. A room without cells keeps the empty rectangle set in the constructor.
        if (b.x1 >= 0) room_areas[i] = {{b.x0, b.y0}, {b.x1 + 1, b.y1 + 1}};
    }
}

void floor_t::derive_corridors() {
    // Most corridors are walked from both ends; the set drops the second copy, and also what
    // walk_shortest finds again after a cut walk.
    std::set<corridor_t> found;
    corridor_walker_t walker(*map, found);
    size_t door_count = 0;
    for (const std::vector<grid_no>& doors : room_doors) door_count += doors.size();
    const int64_t floor_work =
        std::max(kMinFloorWork, kFloorWorkPerCell * static_cast<int64_t>(map->cells.size()));
    // A floor of 2400 cells gets the minimum of 4194304 units, and with 16 doors each walk may use
    // 262144. The lower bound of 1 avoids dividing by zero on a floor without doors.
    const int64_t budget = floor_work / static_cast<int64_t>(std::max<size_t>(door_count, 1));
    int32_t cut = 0;
    for (int32_t i = 0; i < room_count; ++i)
        for (grid_no door : room_doors[i])
            if (!walker.walk(i, door, budget)) {
                walker.walk_shortest(i, door);
                ++cut;
            }
    if (cut > 0)
        WriteLogLine("floor_t: %d of %d corridor walks cut after %lld steps; their shortest ways are kept",
                     cut, static_cast<int>(door_count), static_cast<long long>(budget));
    // A multimap, because two rooms may be joined by several corridors. Room b sits in the high
    // word of the key, so blind corridors, with -1 there, sort after the others and corridor_step
    // tries them last.
    for (const corridor_t& c : found) corridors.emplace(corridor_key(c.room_a, c.room_b), c);
}

void floor_t::add_route(std::map<grid_no, route_t>& from, grid_no to, int32_t distance,
                        const std::vector<grid_no>* cells) {
    auto [it, inserted] = from.try_emplace(to, route_t{distance, cells});
    if (inserted) return;
    route_t& r = it->second;
    // A shorter route replaces a longer one, and a route through a room replaces a corridor route
    // whatever its length. On a tie between routes of the same sort the first one stays.
    if (r.distance > distance || (r.cells != nullptr && cells == nullptr)) r = {distance, cells};
}

void floor_t::derive_routes() {
    for (const auto& [key, c] : corridors) {
        // A blind corridor ends at no room, so its last cell is not a door and cannot be the end
        // of a route.
        if (c.room_a == -1 || c.room_b == -1) continue;
        const auto length = static_cast<int32_t>(c.cells.size());
        // The length counts cells, both doors included, so a path of five cells counts 5. The
        // stored pointer stays good because multimap nodes do not move.
        add_route(routes[c.door_a], c.door_b, length, &c.cells);
        add_route(routes[c.door_b], c.door_a, length, &c.cells);
    }
    for (const std::vector<grid_no>& doors : room_doors) {
        for (grid_no p : doors) {
            for (grid_no q : doors) {
                if (p == q) continue;
                const cell_t cp = grid_no_to_cell(p), cq = grid_no_to_cell(q);
                // Inside a room the distance is columns plus rows, without regard to what stands
                // between: doors at (2, 3) and (7, 5) are 7 apart. The null cells mark the route
                // as one through a room.
                const int32_t distance = std::abs(cp.x - cq.x) + std::abs(cp.z - cq.z);
                add_route(routes[p], q, distance, nullptr);
                add_route(routes[q], p, distance, nullptr);
            }
        }
    }
}

// ---- queries --------------------------------------------------------------------------------------

const ROGUE::cell_t* floor_t::cell_of(grid_no n) const {
    // The cast turns a negative number into a very large one, so one comparison refuses both ends
    // of the range.
    if (static_cast<uint32_t>(n) >= rogue->cells.size()) return nullptr;
    return &rogue->cells[static_cast<size_t>(n)];
}

int32_t floor_t::stratum_room_of_cell(grid_no n) const {
    const ROGUE::cell_t* c = cell_of(n);
    // The map's room 0 means no room, so it answers -1 like a cell outside the floor does.
    return c != nullptr && c->room >= 1 ? c->room - 1 : -1;
}

int32_t floor_t::room_index_at(cell_t cell) const {
    const ROGUE::cell_t* c = rogue->cell_at(cell.x, cell.z);
    return c != nullptr && c->room >= 1 ? c->room - 1 : -1;
}

both_edge_t floor_t::stratum_room_area(int32_t room) const {
    if (static_cast<uint32_t>(room) >= room_areas.size()) return {{0, 0}, {0, 0}};
    return room_areas[room];
}

const std::vector<grid_no>& floor_t::stratum_room_at(int32_t room) const {
    // Static, so that the reference handed out for a bad index stays valid after the call.
    static const std::vector<grid_no> kNone;
    if (static_cast<uint32_t>(room) >= room_doors.size()) return kNone;
    return room_doors[room];
}

corridor_step_t floor_t::corridor_step(grid_no a, grid_no b, const std::vector<grid_no>& blocked) const {
    if (a == b || stratum_room_of_cell(a) >= 0 || stratum_room_of_cell(b) >= 0) return {};
    for (const auto& [key, c] : corridors) {
        // Membership is tested on the sorted cells, which is quick; only a corridor that holds
        // both cells pays for the linear search of their places in the path.
        if (!std::binary_search(c.cells.begin(), c.cells.end(), a) ||
            !std::binary_search(c.cells.begin(), c.cells.end(), b))
            continue;
        const auto pa = std::find(c.path.begin(), c.path.end(), a) - c.path.begin();
        const auto pb = std::find(c.path.begin(), c.path.end(), b) - c.path.begin();
        // These are the places just inside the two cells. With a at 2 and b at 7, lo is 3 and hi
        // is 6: the step from a goes to 3, and with a and b swapped it goes to 6.
        const auto lo = std::min(pa, pb) + 1, hi = std::max(pa, pb) - 1;
        // With fewer than two cells between them the answer is valid but both pointers are null,
        // so a caller has to test them before use.
        if (lo >= hi) return {0, nullptr, nullptr, 1};
        bool is_blocked = false;
        for (auto k = lo; k < hi && !is_blocked; ++k)
            is_blocked = std::binary_search(blocked.begin(), blocked.end(), c.path[k]);
        if (is_blocked) continue;
        // The pointers lead into the stored corridor's path and last only as long as the floor
        // does.
        return {static_cast<uint8_t>(pb < pa ? 1 : 0), c.path.data() + hi, c.path.data() + lo, 1};
    }
    return {};
}

void floor_t::dump_grid() {
    rogue->DumpBlocks();
    WriteLogLine("grid        %d x %d", width, height);
    for (int32_t y = 0; y < rogue->cell_rows; ++y) {
        std::string line(8, ' ');
        for (int32_t x = 0; x < rogue->cell_cols; ++x) {
            // A wall wins over the other signs, and a cell with a zero floor value shows as 'X'
            // even inside a room. Rooms print their index counted from 0.
            const ROGUE::cell_t& c = *rogue->cell_at(x, y);
            if (c.kind == ROGUE::cell_t::kWall)
                line += '#';
            else if (c.floor == 0)
                line += 'X';
            else if (c.room >= 1)
                line += std::to_string(c.room - 1);
            else
                line += ' ';
        }
        WriteLogLine("%s", line.c_str());
    }
}

// ---- saved form -----------------------------------------------------------------------------------

const std::vector<uint8_t>& floor_t::radar_saved_bytes() {
    // The flag starts at 1, so the first call builds the bytes. Code that changes the map must set
    // it again, or the old bytes are returned.
    if (radar_dirty != 0) {
        radar_bytes = write_map_bytes(*rogue);
        radar_dirty = 0;
    }
    return radar_bytes;
}

bool floor_t::restore_radar_map(const uint8_t* bytes, size_t size) {
    // The bytes are read into a separate map first, so a refusal leaves the live one untouched.
    // The parts are then moved over one by one, which keeps the map object at the address the
    // reset callback was given. Areas, doors, corridors and routes are not derived again, hence
    // the need for a form of this same floor.
    ROGUE::CRogueMap restored;
    if (!read_map_bytes(bytes, size, rogue->cell_cols, rogue->cell_rows, restored)) return false;
    rogue->cols = restored.cols;
    rogue->rows = restored.rows;
    rogue->blocks = std::move(restored.blocks);
    rogue->rooms = std::move(restored.rooms);
    rogue->cell_cols = restored.cell_cols;
    rogue->cell_rows = restored.cell_rows;
    rogue->cells = std::move(restored.cells);
    rogue->room_rects = std::move(restored.room_rects);
    set_grid_size(rogue->cell_cols, rogue->cell_rows);
    // Marked dirty so that the next save is written from the restored map and not from bytes kept
    // from before.
    radar_dirty = 1;
    rogue->RedrawRadar();
    return true;
}

// ---- the holder -----------------------------------------------------------------------------------

bool floor_holder_t::create(const ROGUE::floor_seed_t& seed, core::layer_3d_i* layer_a,
                            core::layer_3d_i* layer_b, const ROGUE::map_generator_t& generator) {
    if (floor) return false;
    try {
        // The floor is finished before the holder takes it, so after an exception the holder is
        // still empty and create may be called again.
        auto made = std::make_unique<floor_t>(seed, layer_a, layer_b, generator);
        floor = std::move(made);
    } catch (const std::exception& e) {
        WriteLogLine("floor_holder_t::create: %s", e.what());
        return false;
    } catch (...) {
        WriteLogLine("floor_holder_t::create: unknown exception");
        return false;
    }
    // The accessors are members of the floor on the heap, so these pointers hold until release
    // destroys it.
    cells = &floor->cells_accessor;
    areas = &floor->areas_accessor;
    radar = &floor->radar_accessor;
    return true;
}

bool floor_holder_t::build_stratum(const ROGUE::floor_seed_t& seed, core::layer_3d_i* layer_a,
                                   core::layer_3d_i* layer_b, int32_t mode, uint32_t room_id,
                                   cell_t& out_size) {
    if (mode == 0) {
        out_size = {0, 0};
        // The generator gets the addresses of the parameter and the seed. That is enough because
        // the map is generated inside create, while both still exist.
        return create(seed, layer_a, layer_b, ROGUE::CreateRogueMap{&room_id, &seed});
    }
    ROGUE::xorshift128_t local{seed};
    const roominf_t* record = pick_room_record(room_id, local);
    // This size stands when no record is found, even in modes 1 and 2, and for any other nonzero
    // mode.
    int32_t w = 21, h = 15;
    if (record != nullptr && mode == 1) {
        const room_values_t v = room_values(record);
        w = v.open_w;
        h = v.open_h;
    } else if (record != nullptr && mode == 2) {
        // A second generator starts from the seed again, so the size does not depend on how many
        // draws the record choice took. Height is drawn before width; swapping the two would give
        // other sizes for the same seed.
        ROGUE::xorshift128_t fresh{seed};
        h = ROGUE::uniform_int(config_table_get_int(74, 10), config_table_get_int(76, 20), fresh);
        w = ROGUE::uniform_int(config_table_get_int(73, 10), config_table_get_int(75, 20), fresh);
    }
    out_size = {w, h};
    return create(seed, layer_a, layer_b, ROGUE::CreateOpenMap{w, h});
}

bool floor_holder_t::build_at(const ROGUE::floor_seed_t& seed, core::layer_3d_i* layer_a,
                              core::layer_3d_i* layer_b, cell_t size) {
    return create(seed, layer_a, layer_b, ROGUE::CreateOpenMap{size.x, size.z});
}

void floor_holder_t::release() {
    // The accessor pointers lead into the floor, so they are cleared before it is destroyed.
    // Afterwards create accepts a new floor.
    cells = nullptr;
    areas = nullptr;
    radar = nullptr;
    floor.reset();
}

}  // namespace quenlow::stratum
