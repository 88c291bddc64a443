// The floor tables, the floor object (rooms, doors, corridors, routes and their
// queries), the floor holder and the map's saved form.
#include "battle/stratum/floor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "battle/stratum/floor_tables.h"
#include "tests/battle/battle_fixture.h"
#include "tests/battle/drawn_map.h"

namespace quenlow::battle_testing {
namespace floor_test {

using ROGUE::floor_seed_t;
using stratum::cell_t;
using stratum::grid_no;

// Only x, y and z vary with n. The fixed non-zero w keeps the state from being all zero, a state
// that a xorshift generator can never leave. The products wrap modulo 2^32.
floor_seed_t SeedOf(uint32_t n) {
    return {0x9E3779B9u * n + 1u, 362436069u ^ n, 521288629u + 7u * n, 88675123u};
}

// One generator step written out independently, so a test can predict a draw without using the
// engine under test. The braced list is evaluated in full before the assignment, so each entry
// still reads the old state.
uint32_t reference_next(floor_seed_t& s) {
    const uint32_t t = s.x ^ (s.x << 11);
    s = {s.y, s.z, s.w, s.w ^ (s.w >> 19) ^ t ^ (t >> 8)};
    return s.w;
}

// One room whose two doors are also joined by a corridor around it.
DrawnMap LoopedRoom() {
    // Room 1 fills columns 2 to 4 of rows 3 to 5. Its doors (3, 2) and (5, 4) are corridor cells
    // just outside it, and the corridor between them runs over the top and down column 7.
    return {{
                "#########",
                "###.....#",
                "###.###.#",
                "##111##.#",
                "##111...#",
                "##111####",
                "#########",
            },
            {RoomBlock(1, {{1, {3, 2}}, {2, {5, 4}}})},
            1,
            {{0, 0, 1, 1}}};
}

grid_no G(int32_t x, int32_t y) {
    return stratum::cell_to_grid_no({x, y});
}

// Each test gets its own holder, which owns the floor. Build checks with EXPECT because gtest's
// ASSERT macros need a function returning void. The reference it returns is good only until the
// holder is released.
class FloorObjectTest : public FloorTest {
protected:
    stratum::floor_t& Build(const ROGUE::map_generator_t& generator) {
        EXPECT_TRUE(holder.create(SeedOf(1), nullptr, nullptr, generator));
        return *holder.floor;
    }
    stratum::floor_holder_t holder;
};

// ---- tables ----

TEST_F(FloorTest, RoomRecordsArePickedByGroupOrExactId) {
    std::vector<std::string> records;
    // Markers follow file order, not id: 1002 gets 100, 7 gets 101, the two records of id 5 get
    // 102 and 104, 3 gets 103 and 1000 gets 105.
    int32_t marker = 100;
    for (uint32_t id : {1002u, 7u, 5u, 3u, 5u, 1000u}) {
        std::vector<int32_t> v = BuiltInRoomValues();
        v[0] = marker++;  // tells the records apart
        records.push_back(RoomRecord(id, v));
    }
    WriteRooms(records);
    // Value 0 of a record is its column count, so the marker can be read back through cols; -1
    // stands for no record found.
    auto cols_of = [](const stratum::roominf_t* r) { return r ? stratum::room_values(r).cols : -1; };

    for (uint32_t n = 1; n <= 8; ++n) {
        ROGUE::xorshift128_t engine{SeedOf(n)};
        floor_seed_t reference = SeedOf(n);
        const uint32_t v = reference_next(reference);
        // The two records of id 5 in file order are markers 102 and 104.
        EXPECT_EQ(cols_of(stratum::pick_room_record(5, engine)), v % 2 == 0 ? 102 : 104) << n;
        // Equal states after the pick show that choosing between two records costs exactly one
        // draw. A further draw would shift every later random choice of the floor.
        EXPECT_EQ(engine.state.w, reference.w);
    }
    ROGUE::xorshift128_t engine{SeedOf(1)};
    const floor_seed_t before = engine.state;
    // Ids 4, 2 and 8 have no record and are answered by a neighbour: 5, 3 and 7. Id 4 gets the
    // first record of id 5 without a draw, unlike an exact request for 5.
    EXPECT_EQ(cols_of(stratum::pick_room_record(4, engine)), 102);
    EXPECT_EQ(cols_of(stratum::pick_room_record(2, engine)), 103);
    EXPECT_EQ(cols_of(stratum::pick_room_record(8, engine)), 101);
    EXPECT_EQ(cols_of(stratum::pick_room_record(3, engine)), 103);
    // From 1000 upward only an exact match counts: 1001 finds nothing although 1000 and 1002
    // exist.
    EXPECT_EQ(cols_of(stratum::pick_room_record(1001, engine)), -1);
    EXPECT_EQ(cols_of(stratum::pick_room_record(1002, engine)), 100);
    EXPECT_EQ(cols_of(stratum::pick_room_record(0xFFFFFFFFu, engine)), -1);
    EXPECT_EQ(engine.state.w, before.w);  // none of these drew
}

TEST_F(FloorTest, GroupIdsNeedRecordsBelowOneThousand) {
    WriteRooms({RoomRecord(1000, BuiltInRoomValues())});
    ROGUE::xorshift128_t engine{SeedOf(1)};
    // The one record present has id 1000, so a group request for 5 gets null instead of falling
    // back to it. Callers pass that null on to room_values, which answers with the built-in
    // values.
    EXPECT_EQ(stratum::pick_room_record(5, engine), nullptr);
    EXPECT_NE(stratum::pick_room_record(1000, engine), nullptr);
    const stratum::room_values_t builtin = stratum::room_values(nullptr);
    EXPECT_EQ(builtin.id, 0xFFFFFFFFu);
    EXPECT_EQ(builtin.min_count, 9);
    EXPECT_EQ(builtin.open_w, 21);
}

// Layout of the 40 bytes: name at 0, zero-padded to 16, the double at 16, the mark at 24 and the
// flags byte at 36. Longer names are cut, and a name of exactly 16 bytes has no terminator.
std::string FieldRecord(const std::string& name, double value, uint32_t mark = 0) {
    std::string bytes(40, '\0');
    std::memcpy(bytes.data(), name.data(), std::min<size_t>(name.size(), 16));
    std::memcpy(bytes.data() + 16, &value, 8);
    std::memcpy(bytes.data() + 24, &mark, 4);
    bytes[36] = 0x05;
    return bytes;
}

TEST_F(FloorTest, FieldRecordsAreFoundByNameWithoutCase) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The record with the empty name is the default. Its value 9.0 is used by no other record
    // here, so a 9.0 in the checks below means that the lookup or the value fell back to it.
    WriteData("btField",
              Fld1(40, {FieldRecord("cave", 2.0), FieldRecord("", 9.0), FieldRecord("forest", nan),
                        FieldRecord("hidden", 3.0, 0x2DFFFFFFu), FieldRecord("ABCDEFGHIJKLMNOP", 4.0)}));
    EXPECT_EQ(stratum::fieldinf_value(stratum::find_fieldinf_by_name("CaVe")), 2.0);
    EXPECT_EQ(stratum::fieldinf_flags(stratum::find_fieldinf_by_name("cave")), 0x05);
    // The name comes back in upper case, although the record stores it in lower case.
    EXPECT_EQ(stratum::find_fieldinf_by_name("cave").name(), "CAVE");
    EXPECT_EQ(stratum::fieldinf_value(stratum::find_fieldinf_by_name("forest")), 9.0);  // NaN: the default's
    EXPECT_EQ(stratum::fieldinf_value(stratum::find_fieldinf_by_name("")), 9.0);
    EXPECT_EQ(stratum::fieldinf_value(stratum::find_fieldinf_by_name(nullptr)), 9.0);
    EXPECT_EQ(stratum::fieldinf_value(stratum::find_fieldinf_by_name("nowhere")), 9.0);
    // A marked record answers only to ":".
    EXPECT_EQ(stratum::fieldinf_value(stratum::find_fieldinf_by_name("hidden")), 9.0);
    EXPECT_EQ(stratum::fieldinf_value(stratum::find_fieldinf_by_name(":")), 3.0);
    // A name filling its 16 bytes ends there; the value after it is untouched.
    EXPECT_EQ(stratum::fieldinf_value(stratum::find_fieldinf_by_name("abcdefghijklmnop")), 4.0);
    EXPECT_EQ(stratum::fieldinf_value(stratum::default_fieldinf()), 9.0);
}

TEST_F(FloorTest, WithoutADefaultFieldTheDefaultIsZero) {
    WriteData("btField", Fld1(40, {FieldRecord("cave", 2.0)}));
    // A lookup that misses still has to be usable when the table holds no record with an empty
    // name; its value is then 0.0.
    EXPECT_EQ(stratum::fieldinf_value(stratum::find_fieldinf_by_name("elsewhere")), 0.0);
}

// ---- building floors ----

TEST_F(FloorObjectTest, AnOpenFloorIsOneRoomWithoutDoors) {
    cell_t size{};
    ASSERT_TRUE(holder.build_stratum(SeedOf(1), nullptr, nullptr, 3, 0, size));
    // The size counts only the walkable room. The floor adds a border of 2 cells left, right and
    // above and 3 below, hence 21 + 4 = 25 by 15 + 5 = 20.
    EXPECT_EQ(size, (cell_t{21, 15}));
    const stratum::floor_t& floor = *holder.floor;
    EXPECT_EQ(floor.width, 25);
    EXPECT_EQ(floor.height, 20);
    // These namespace-level sizes are shared state that follows the floor just built: 25 * 20 =
    // 500 cells.
    EXPECT_EQ(stratum::grid_width, 25);
    EXPECT_EQ(stratum::grid_height, 20);
    EXPECT_EQ(stratum::grid_cell_count, 500u);
    EXPECT_EQ(floor.room_count, 1);
    // The end corner is exclusive: 2 + 21 = 23 and 2 + 15 = 17, so columns 2 to 22 and rows 2 to
    // 16 belong to the room.
    EXPECT_EQ(holder.areas->floor->stratum_room_area(0), (stratum::both_edge_t{{2, 2}, {23, 17}}));
    EXPECT_TRUE(holder.areas->stratum_room_at(0).empty());
    EXPECT_TRUE(floor.corridors.empty());
    EXPECT_TRUE(floor.routes.empty());
    EXPECT_EQ(holder.cells->floor->stratum_room_of_cell(G(2, 2)), 0);
    // Column 1 lies in the border, one cell left of the room.
    EXPECT_EQ(holder.cells->room_index_at({1, 2}), -1);
}

TEST_F(FloorObjectTest, OpenFloorSizesByMode) {
    std::vector<int32_t> v = BuiltInRoomValues();
    // Values 14 and 15 are the width and height of an open floor. They differ from the built-in 21
    // x 15, so the cases can tell a record's size from the fallback.
    v[14] = 30;
    v[15] = 12;
    WriteRooms({RoomRecord(1000, v)});
    struct Case {
        int32_t mode;
        uint32_t room;
        cell_t expected;
    };
    // Mode 2 draws the height, then the width, on a copy of the seed (10 to 20 each).
    floor_seed_t copy = SeedOf(4);
    ROGUE::xorshift128_t engine{copy};
    // Two separate statements fix the order of the draws. Swapping them would swap the expected
    // width and height.
    const int32_t h = ROGUE::uniform_int(10, 20, engine);
    const int32_t w = ROGUE::uniform_int(10, 20, engine);
    // Mode 1 takes the record's 30 x 12 and mode 2 the drawn size. Mode 7, and room 1234 with no
    // record, both end at the built-in 21 x 15.
    const Case cases[] = {{1, 1000, {30, 12}}, {2, 1000, {w, h}}, {7, 1000, {21, 15}}, {1, 1234, {21, 15}}};
    for (const Case& c : cases) {
        // A holder that still has a floor refuses to build another, so each round must release
        // first.
        holder.release();
        cell_t size{};
        const floor_seed_t seed = SeedOf(4);
        ASSERT_TRUE(holder.build_stratum(seed, nullptr, nullptr, c.mode, c.room, size)) << c.mode;
        EXPECT_EQ(size, c.expected) << c.mode;
        EXPECT_EQ(holder.floor->width, c.expected.x + 4);
        EXPECT_EQ(holder.floor->height, c.expected.z + 5);
        EXPECT_EQ(seed.w, SeedOf(4).w);
    }
}

TEST_F(FloorObjectTest, TheHolderKeepsOneFloorAndSurvivesFailedGenerators) {
    // The generator's exception must not escape create: it becomes a false result, and the holder
    // stays empty. An empty generator is refused the same way, and the build further down shows
    // that the holder is still usable afterwards.
    EXPECT_FALSE(holder.create(SeedOf(1), nullptr, nullptr,
                               [](ROGUE::CRogueMap&) { throw std::domain_error("rouge map error."); }));
    EXPECT_FALSE(holder.floor);
    EXPECT_FALSE(holder.create(SeedOf(1), nullptr, nullptr, ROGUE::map_generator_t{}));
    EXPECT_EQ(holder.cells, nullptr);

    cell_t size{};
    ASSERT_TRUE(holder.build_stratum(SeedOf(2), nullptr, nullptr, 0, 1, size));
    // A floor of generated rooms, mode 0, reports no open size.
    EXPECT_EQ(size, (cell_t{0, 0}));
    EXPECT_EQ(holder.cells->floor, holder.floor.get());
    // A second build without a release is refused rather than replacing the floor, because cells
    // and areas refer to the one that is held.
    EXPECT_FALSE(holder.build_stratum(SeedOf(3), nullptr, nullptr, 0, 1, size));
    holder.release();
    EXPECT_EQ(holder.areas, nullptr);
}

TEST_F(FloorObjectTest, CorridorsAreWalkedFromEveryDoorAndMergedFromBothEnds) {
    const stratum::floor_t& floor = Build(TwoRooms());
    // Columns 1 and 2 and rows 1 to 3 are the room; the door (3, 2) sits on the first column past
    // the exclusive end.
    EXPECT_EQ(floor.room_areas[0], (stratum::both_edge_t{{1, 1}, {3, 4}}));
    EXPECT_EQ(floor.room_doors[0], (std::vector<grid_no>{G(3, 2)}));
    EXPECT_EQ(floor.room_doors[1], (std::vector<grid_no>{G(8, 2)}));

    // Both doors lead into the same junction at (5, 2). The way between the rooms is found from
    // each side but kept once, with the lower room as room_a; the blind branch is kept once per
    // room, which gives 1 + 2 = 3.
    ASSERT_EQ(floor.corridors.size(), 3u);
    auto it = floor.corridors.begin();
    const stratum::corridor_t& joined = it->second;
    EXPECT_EQ(it->first, stratum::corridor_key(0, 1));
    EXPECT_EQ(joined.room_a, 0);
    EXPECT_EQ(joined.room_b, 1);
    EXPECT_EQ(joined.door_a, G(3, 2));
    EXPECT_EQ(joined.door_b, G(8, 2));
    EXPECT_EQ(joined.path, (std::vector<grid_no>{G(3, 2), G(4, 2), G(5, 2), G(6, 2), G(7, 2), G(8, 2)}));
    // The branch down from (5, 2) ends blind, seen from each room; blind ones come last.
    const stratum::corridor_t& blind0 = (++it)->second;
    EXPECT_EQ(it->first, stratum::corridor_key(0, -1));
    EXPECT_EQ(blind0.path, (std::vector<grid_no>{G(3, 2), G(4, 2), G(5, 2), G(5, 3)}));
    EXPECT_EQ(blind0.door_b, G(5, 3));
    const stratum::corridor_t& blind1 = (++it)->second;
    EXPECT_EQ(blind1.room_a, 1);
    // Unlike path, cells is sorted by grid number, row by row. So (5, 3) comes last here and the
    // door (8, 2), where the walk began, comes fourth. Code that needs walking order must use
    // path.
    EXPECT_EQ(blind1.cells, (std::vector<grid_no>{G(5, 2), G(6, 2), G(7, 2), G(8, 2), G(5, 3)}));

    // Routes only between rooms.
    ASSERT_EQ(floor.routes.size(), 2u);
    const stratum::route_t& route = floor.routes.at(G(3, 2)).at(G(8, 2));
    // The distance counts cells with both doors included: columns 3 to 8 make 6, though only 5
    // steps are taken.
    EXPECT_EQ(route.distance, 6);
    // The route points at the corridor's own list instead of holding a copy, so the corridor must
    // stay in place as long as the route is used.
    EXPECT_EQ(route.cells, &joined.cells);
}

TEST_F(FloorObjectTest, DoorsOfOneRoomAreRoutedThroughTheRoom) {
    const stratum::floor_t& floor = Build(LoopedRoom());
    ASSERT_EQ(floor.room_doors[0], (std::vector<grid_no>{G(3, 2), G(5, 4)}));
    ASSERT_EQ(floor.corridors.size(), 1u);
    // The corridor takes 2 cells in column 3, 4 more along row 1, 3 down column 7 and 2 back along
    // row 4, which makes 11.
    EXPECT_EQ(floor.corridors.begin()->second.path.size(), 11u);
    const stratum::route_t& route = floor.routes.at(G(3, 2)).at(G(5, 4));
    // Through the room the distance is |3 - 5| + |2 - 4| = 4, which beats the 11 cells around it.
    // Null cells mark a route that uses no corridor.
    EXPECT_EQ(route.distance, 4);
    EXPECT_EQ(route.cells, nullptr);
    EXPECT_EQ(floor.routes.at(G(5, 4)).at(G(3, 2)).cells, nullptr);
}

TEST_F(FloorObjectTest, CorridorStepsGoAlongTheCorridorTowardTheTarget) {
    Build(TwoRooms());
    const stratum::floor_cells_t& cells = *holder.cells;
    const std::vector<grid_no> none;

    // lower and upper bound the cells strictly between start and target, in path order. Going
    // forward the first cell to enter is lower; with reversed set it is upper, as the way back
    // from (7, 2) shows.
    const stratum::corridor_step_t forward = cells.corridor_step(G(4, 2), G(7, 2), none);
    ASSERT_EQ(forward.valid, 1);
    EXPECT_EQ(forward.reversed, 0);
    EXPECT_EQ(*forward.lower, G(5, 2));
    EXPECT_EQ(*forward.upper, G(6, 2));

    const stratum::corridor_step_t back = cells.corridor_step(G(7, 2), G(4, 2), none);
    ASSERT_EQ(back.valid, 1);
    EXPECT_EQ(back.reversed, 1);
    EXPECT_EQ(*back.upper, G(6, 2));

    const stratum::corridor_step_t close = cells.corridor_step(G(4, 2), G(6, 2), none);
    EXPECT_EQ(close.valid, 1);
    // With only (5, 2) in between, the step is valid yet lower is null, so valid alone does not
    // allow lower to be dereferenced.
    EXPECT_EQ(close.lower, nullptr);

    // A blocked cell between them closes the way; the cell next to the target does not.
    EXPECT_EQ(cells.corridor_step(G(4, 2), G(7, 2), {G(5, 2)}).valid, 0);
    EXPECT_EQ(cells.corridor_step(G(4, 2), G(7, 2), {G(6, 2)}).valid, 1);
    // The blind branch: a step from (5, 3) toward (3, 2) goes through (5, 2).
    const stratum::corridor_step_t branch = cells.corridor_step(G(5, 3), G(3, 2), none);
    // The blind path is (3, 2), (4, 2), (5, 2), (5, 3). Going from its last cell to its first runs
    // against that order, so upper, (5, 2), is the next cell.
    ASSERT_EQ(branch.valid, 1);
    EXPECT_EQ(branch.reversed, 1);
    EXPECT_EQ(*branch.upper, G(5, 2));

    EXPECT_EQ(cells.corridor_step(G(4, 2), G(4, 2), none).valid, 0);
    EXPECT_EQ(cells.corridor_step(G(2, 2), G(4, 2), none).valid, 0);  // a room cell
    EXPECT_EQ(cells.corridor_step(G(4, 2), stratum::kNoGridNo, none).valid, 0);
}

TEST_F(FloorObjectTest, RoomQueriesOutsideTheListAnswerNothing) {
    Build(TwoRooms());
    // Room indexes start at 0 while the drawn digits start at 1, so a cell drawn as 2 answers 1.
    EXPECT_EQ(holder.cells->floor->stratum_room_of_cell(G(9, 2)), 1);
    EXPECT_EQ(holder.cells->floor->stratum_room_of_cell(stratum::kNoGridNo), -1);
    // The grid has 12 * 5 = 60 cells, so 1000 is a number past its end rather than the special
    // no-cell value.
    EXPECT_EQ(holder.cells->floor->stratum_room_of_cell(static_cast<grid_no>(1000)), -1);
    EXPECT_EQ(holder.cells->room_index_at({-1, 2}), -1);
    // Two rooms give indexes 0 and 1. Index 2 is the first one past the list, and it answers with
    // an empty rectangle, as a negative index does.
    EXPECT_EQ(holder.areas->floor->stratum_room_area(2), (stratum::both_edge_t{{0, 0}, {0, 0}}));
    EXPECT_EQ(holder.areas->floor->stratum_room_area(-1), (stratum::both_edge_t{{0, 0}, {0, 0}}));
    EXPECT_TRUE(holder.areas->stratum_room_at(5).empty());
}

TEST_F(FloorObjectTest, GeneratedFloorsHaveConsistentCorridorsAndRoutes) {
    cell_t size{};
    // Records whether some corridor left and re-entered the same room. Without one among the 40
    // floors, the seeds would not cover that case and the final check fails.
    bool looped = false;
    for (uint32_t n = 1; n <= 40; ++n) {
        holder.release();
        ASSERT_TRUE(holder.build_stratum(SeedOf(n), nullptr, nullptr, 0, 1, size));
        const stratum::floor_t& floor = *holder.floor;
        for (const auto& [key, c] : floor.corridors) {
            ASSERT_FALSE(c.path.empty());
            EXPECT_EQ(key, stratum::corridor_key(c.room_a, c.room_b));
            EXPECT_EQ(c.path.front(), c.door_a);
            EXPECT_EQ(c.path.back(), c.door_b);
            EXPECT_TRUE(std::is_sorted(c.cells.begin(), c.cells.end()));
            for (size_t i = 1; i < c.path.size(); ++i) {
                const cell_t a = stratum::grid_no_to_cell(c.path[i - 1]),
                             b = stratum::grid_no_to_cell(c.path[i]);
                // A sum of 1 means that neighbours on the path share an edge: no diagonals, jumps
                // or repeated cells.
                EXPECT_EQ(std::abs(a.x - b.x) + std::abs(a.z - b.z), 1);
            }
            // A blind corridor has room_b -1, and its door_b is merely the cell where it ends, so
            // only joined corridors are checked against the door lists.
            if (c.room_b >= 0) {
                const auto& doors_a = floor.room_doors[c.room_a];
                // The binary search relies on the door lists being in ascending order.
                EXPECT_TRUE(std::binary_search(doors_a.begin(), doors_a.end(), c.door_a));
            }
            looped |= c.room_a == c.room_b;
        }
        for (const std::vector<grid_no>& doors : floor.room_doors)
            for (grid_no p : doors)
                for (grid_no q : doors)
                    if (p != q) {
                        // Two doors of one room are routed through it even where a corridor also
                        // joins them. at() throws when a route is missing, which gtest reports as
                        // a failure.
                        EXPECT_EQ(floor.routes.at(p).at(q).cells, nullptr);
                    }
    }
    EXPECT_TRUE(looped);
}

uint64_t Fnv1a(uint64_t h, int64_t value) {
    // Every value is fed as eight bytes, lowest first, whatever its type. The result therefore
    // does not depend on the byte order of the host, and -1 goes in as eight 0xFF bytes. The
    // multiplication wraps by design.
    for (int i = 0; i < 8; ++i) h = (h ^ static_cast<uint8_t>(value >> (8 * i))) * 1099511628211ull;
    return h;
}

// The room areas and doors, every corridor record (in key order, path included) and
// every route of the floor.
uint64_t CorridorsAndRoutesHash(const stratum::floor_t& floor) {
    uint64_t h = 1469598103934665603ull;
    for (const stratum::both_edge_t& area : floor.room_areas)
        for (int32_t v : {area.begin.x, area.begin.z, area.end.x, area.end.z}) h = Fnv1a(h, v);
    for (const std::vector<grid_no>& doors : floor.room_doors)
        for (grid_no g : doors) h = Fnv1a(h, g);
    // The hash depends on the order of visiting as well as on the contents, so reordering these
    // loops changes the goldens. The sorted cells of a corridor enter only as a count, through the
    // routes.
    for (const auto& [key, c] : floor.corridors) {
        h = Fnv1a(h, static_cast<int64_t>(key));
        for (int32_t v : {c.room_a, c.room_b, static_cast<int32_t>(c.door_a), static_cast<int32_t>(c.door_b)})
            h = Fnv1a(h, v);
        for (grid_no g : c.path) h = Fnv1a(h, g);
    }
    for (const auto& [from, targets] : floor.routes)
        for (const auto& [to, route] : targets) {
            h = Fnv1a(h, from);
            h = Fnv1a(h, to);
            h = Fnv1a(h, route.distance);
            // -1 keeps a route through a room apart from any real cell count.
            h = Fnv1a(h, route.cells != nullptr ? static_cast<int64_t>(route.cells->size()) : -1);
        }
    return h;
}

// Pinned rooms, corridors and routes of floors of ordinary records; a change here changes
// how enemies find their way.
TEST_F(FloorObjectTest, RoomCorridorAndRouteGoldens) {
    std::vector<int32_t> wide = BuiltInRoomValues();
    wide[0] = 7;  // 7 x 6 blocks, 12 to 14 rooms of up to 3 x 2 blocks
    wide[1] = 6;
    wide[4] = 3;
    wide[6] = 12;
    wide[7] = 14;
    WriteRooms({RoomRecord(1000, wide)});
    struct Golden {
        uint32_t room;
        uint64_t hash;
        size_t corridors;
    };
    // Only record 1000 exists, so room 1 finds nothing in its group and runs on the built-in
    // values. The corridor count is a total over the 30 floors; it helps to tell a changed number
    // of corridors from changed contents.
    const Golden goldens[] = {{1, 6213813686318208827ull, 471}, {1000, 15744559867395442255ull, 716}};
    for (const Golden& g : goldens) {
        uint64_t h = 1469598103934665603ull;
        size_t count = 0;
        for (uint32_t n = 1; n <= 30; ++n) {
            holder.release();
            cell_t size{};
            ASSERT_TRUE(holder.build_stratum(SeedOf(n), nullptr, nullptr, 0, g.room, size));
            // Folding each floor's hash into the running one makes the result depend on the seed
            // order too.
            h = Fnv1a(h, static_cast<int64_t>(CorridorsAndRoutesHash(*holder.floor)));
            count += holder.floor->corridors.size();
        }
        EXPECT_EQ(h, g.hash) << g.room;
        EXPECT_EQ(count, g.corridors) << g.room;
    }
}

// The number of corridor cells on the shortest way from a door to every corridor
// cell it reaches without crossing a room (0 where it reaches none).
std::vector<int32_t> CorridorDistances(const stratum::floor_t& floor, grid_no door) {
    const ROGUE::CRogueMap& map = *floor.map;
    std::vector<int32_t> distance(map.cells.size(), 0);
    std::vector<grid_no> queue{door};
    // Starting at 1 makes the numbers comparable with route.distance, which counts both end cells,
    // and frees 0 to mean not reached. The same 0 serves as the unvisited test below.
    distance[door] = 1;
    for (size_t head = 0; head < queue.size(); ++head) {
        const cell_t at = stratum::grid_no_to_cell(queue[head]);
        for (const auto& [dx, dy] : {std::pair{0, -1}, {1, 0}, {0, 1}, {-1, 0}}) {
            const ROGUE::cell_t* n = map.cell_at(at.x + dx, at.z + dy);
            const grid_no next = G(at.x + dx, at.z + dy);
            // The null test must come first: off the map, next is no valid index into distance.
            // Doors carry no room number, so the walk can reach them but never goes on into a
            // room.
            if (n == nullptr || n->kind == ROGUE::cell_t::kWall || n->room >= 1 || distance[next] != 0)
                continue;
            distance[next] = distance[queue[head]] + 1;
            queue.push_back(next);
        }
    }
    return distance;
}

TEST_F(FloorObjectTest, CorridorWalksOfACrowdedFloorAreBoundedAndKeepTheShortestWays) {
    // 20 x 20 blocks with 80 rooms: the corridors of this seed hold tens of thousands
    // of paths through their junctions.
    WriteRooms({RoomRecord(1000, {20, 20, 1, 1, 2, 2, 80, 80, 10, 10, 13, 13, 6, 6, 21, 15})});
    cell_t size{};
    ASSERT_TRUE(holder.build_stratum(SeedOf(5), nullptr, nullptr, 0, 1000, size));
    const stratum::floor_t& floor = *holder.floor;
    // The log entry proves that the limit was really hit. Otherwise the comparison below would say
    // nothing about what survives a cut.
    EXPECT_TRUE(log.contains("corridor walks cut"));
    EXPECT_LT(floor.corridors.size(), floor.cell_count);

    // Every door still has its shortest corridor route to the doors of other rooms.
    int checked = 0;
    for (int32_t a = 0; a < floor.room_count; ++a)
        for (grid_no from : floor.room_doors[a]) {
            // One breadth-first walk per door gives the shortest distance to all the other doors,
            // independently of the floor's own bounded walks.
            const std::vector<int32_t> distance = CorridorDistances(floor, from);
            for (int32_t b = 0; b < floor.room_count; ++b) {
                if (b == a) continue;
                for (grid_no to : floor.room_doors[b]) {
                    // Skips doors that no corridor links to this one, and a door that both rooms
                    // share.
                    if (distance[to] == 0 || to == from) continue;
                    const auto& own = floor.room_doors[a];
                    if (std::binary_search(own.begin(), own.end(), to)) continue;  // routed through the room
                    ASSERT_EQ(floor.routes.at(from).at(to).distance, distance[to]) << from << " " << to;
                    ++checked;
                }
            }
        }
    // Guards against the skips above leaving nothing to compare.
    EXPECT_GT(checked, 100);
}

TEST_F(FloorObjectTest, DumpGridWritesOneLinePerRow) {
    Build(TwoRooms()).dump_grid();
    EXPECT_TRUE(log.contains("grid        12 x 5"));
    // Rooms print as their index from 0 and corridor cells as blanks: the six blanks are columns 3
    // to 8 of row 2, between the two doors.
    EXPECT_TRUE(log.contains("        #00      11#"));
}

// ---- the saved form ----

class SavedMapTest : public FloorObjectTest {
protected:
    void SetUp() override {
        FloorObjectTest::SetUp();
        cell_t size{};
        ASSERT_TRUE(holder.build_stratum(SeedOf(9), nullptr, nullptr, 0, 1, size));
        saved = holder.floor->radar_saved_bytes();
    }
    // Offsets into the saved form.
    size_t blocks_at() const { return 16; }
    // Blocks take 60 bytes each, so 25 of them would put the rooms at 16 + 1500 = 1516. The sizes
    // come from the floor in the holder, so the offsets fit only bytes saved from that floor.
    size_t rooms_at() const { return blocks_at() + 60 * holder.floor->map->blocks.size(); }
    // After the room count and 16 bytes per room come 12 bytes that start with the cell columns,
    // then the cells at 25 bytes each.
    size_t cells_at() const { return rooms_at() + 4 + 16 * holder.floor->map->rooms.size() + 12; }
    void put(std::vector<uint8_t>& bytes, size_t offset, int32_t value) {
        std::memcpy(&bytes[offset], &value, 4);
    }

    std::vector<uint8_t> saved;
};

TEST_F(SavedMapTest, TheMapComesBackFromItsSavedForm) {
    stratum::floor_t& floor = *holder.floor;
    EXPECT_EQ(floor.radar_dirty, 0);
    ROGUE::cell_t& first_room_cell = *std::find_if(floor.map->cells.begin(), floor.map->cells.end(),
                                                   [](const ROGUE::cell_t& c) { return c.room >= 1; });
    // The changed flag is written into the bytes and later cleared in memory, so it can only
    // return through the restore.
    first_room_cell.flags = 5;
    floor.radar_dirty = 1;
    std::vector<uint8_t> touched = floor.radar_saved_bytes();
    // The eight trailing bytes of a cell are not taken from the bytes.
    touched[cells_at() + 17] = 0x7F;

    // The restore reads this copy, which keeps the 0x7F. The other one has that byte set back to 0
    // and becomes the expected result.
    std::vector<uint8_t> rebuilt_from = touched;
    first_room_cell.flags = 0;
    ASSERT_TRUE(floor.restore_radar_map(rebuilt_from.data(), rebuilt_from.size()));
    EXPECT_EQ(floor.radar_dirty, 1);
    touched[cells_at() + 17] = 0;
    EXPECT_EQ(floor.radar_saved_bytes(), touched);
    EXPECT_EQ(stratum::grid_width, floor.map->cell_cols);
}

TEST_F(SavedMapTest, BytesThatDoNotFitTheFloorAreRefused) {
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    // Room numbers in the bytes run from 1, with 0 for none, so room_count + 1 is the first number
    // out of range.
    const int32_t room_count = static_cast<int32_t>(holder.floor->map->rooms.size());
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }},
        {"one byte short", [](auto& b) { b.pop_back(); }},
        {"a byte too many", [](auto& b) { b.push_back(0); }},
        {"block count", [&](auto& b) { put(b, 12, 26); }},
        {"negative block grid", [&](auto& b) { put(b, 4, -5); }},
        // No block columns and 2^31-1 rows: the product matches an empty block list.
        {"empty block grid with rows",
         [&](auto& b) {
             std::vector<uint8_t> empty(b.begin(), b.begin() + 16);
             put(empty, 4, 0);
             put(empty, 8, 0x7FFFFFFF);
             put(empty, 12, 0);
             empty.insert(empty.end(), 4, 0);  // no rooms
             // The copied range takes in the 12 bytes before the cells, which is why first lies 12
             // past the old end. It stops at the last cell, so steps of 25 come out even.
             const size_t cells = cells_at() - 12, end = cells_at() + 25 * holder.floor->map->cells.size();
             const size_t first = empty.size() + 12;
             empty.insert(empty.end(), b.begin() + cells, b.begin() + end);
             for (size_t at = first; at < empty.size(); at += 25) {
                 // With no blocks or rooms left, each cell must refer to none. Otherwise the bytes
                 // could be refused for a bad cell instead of for the shape of the block grid.
                 put(empty, at, -1);     // no block
                 put(empty, at + 8, 0);  // no room
             }
             empty.insert(empty.end(), 4, 0);  // no room rectangles
             b = empty;
         }},
        {"block room", [&](auto& b) { put(b, blocks_at() + 4, room_count + 1); }},
        {"block tip", [&](auto& b) { put(b, blocks_at() + 28, 100000); }},
        {"room outside the blocks", [&](auto& b) { put(b, rooms_at() + 4, 5); }},
        {"room count", [&](auto& b) { put(b, rooms_at(), 1000); }},
        {"cell grid size", [&](auto& b) { put(b, cells_at() - 12, holder.floor->map->cell_cols + 1); }},
        {"cell block", [&](auto& b) { put(b, cells_at(), 25); }},
        {"cell kind", [&](auto& b) { put(b, cells_at() + 4, 4); }},
        {"cell room", [&](auto& b) { put(b, cells_at() + 8, room_count + 1); }},
        {"room rectangle count",
         [&](auto& b) { put(b, cells_at() + 25 * holder.floor->map->cells.size(), room_count - 1); }},
        {"room rectangle outside the cells",
         [&](auto& b) { put(b, cells_at() + 25 * holder.floor->map->cells.size() + 4, -1); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = saved;
        c.spoil(bytes);
        EXPECT_FALSE(holder.floor->restore_radar_map(bytes.data(), bytes.size())) << c.name;
        // A refused restore must leave the map exactly as it was, even when the bad value comes
        // late in the bytes. This also lets all cases share one floor.
        EXPECT_EQ(stratum::write_map_bytes(*holder.floor->map), saved) << c.name;
    }
    // The size is not 0, so this case is about the null pointer and not about empty input.
    EXPECT_FALSE(holder.floor->restore_radar_map(nullptr, 100));
    EXPECT_TRUE(log.contains("floor_save"));
}

TEST_F(SavedMapTest, AnOpenFloorRestoresItsSingleBlockCells) {
    // SetUp has already built a floor with rooms, which must go before the open one can be built.
    holder.release();
    cell_t size{};
    ASSERT_TRUE(holder.build_stratum(SeedOf(1), nullptr, nullptr, 1, 0, size));
    const std::vector<uint8_t> bytes = holder.floor->radar_saved_bytes();
    EXPECT_TRUE(holder.floor->restore_radar_map(bytes.data(), bytes.size()));
}

}  // namespace floor_test
}  // namespace quenlow::battle_testing
