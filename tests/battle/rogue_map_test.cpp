// The random floor generator: reproducible floors, the order of its draws, the
// shape every floor must have, and records that cannot give a floor.
#include "battle/stratum/rogue_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "battle/stratum/floor.h"
#include "battle/stratum/rogue_generators.h"
#include "battle/stratum/rogue_random.h"
#include "tests/battle/battle_fixture.h"

namespace quenlow::battle_testing {
namespace rogue_map_test {

using ROGUE::block_t;
using ROGUE::CRogueMap;
using ROGUE::floor_seed_t;

// The xorshift128 step, written out again for the expectations.
uint32_t reference_next(floor_seed_t& s) {
    const uint32_t t = s.x ^ (s.x << 11);
    // The right side is built in full from the old words before it is assigned, so every word
    // moves down one place and the new w is what the step returns.
    s = {s.y, s.z, s.w, s.w ^ (s.w >> 19) ^ t ^ (t >> 8)};
    return s.w;
}

uint64_t fnv1a(const std::vector<uint8_t>& bytes) {
    uint64_t h = 1469598103934665603ull;
    // The XOR comes before the multiplication, and the product wraps at 64 bits. The pinned map
    // hashes below hold only for this order and these exact constants.
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

floor_seed_t SeedOf(uint32_t n) {
    // The last word is a fixed non-zero number, so no n can give the all-zero state, from which
    // xorshift only ever produces zeros. The products wrap at 32 bits by design of unsigned
    // arithmetic.
    return {0x9E3779B9u * n + 1u, 362436069u ^ n, 521288629u + 7u * n, 88675123u};
}

CRogueMap Generate(uint32_t room_id, const floor_seed_t& seed) {
    CRogueMap map;
    // The maker takes pointers to the id and the seed, both of which live until the call is over.
    // A record that gives no floor throws out of here, and the program-wide generator is left
    // where the last draw put it.
    ROGUE::CreateRogueMap{&room_id, &seed}(map);
    return map;
}

struct CountingEngine {
    using result_type = uint32_t;
    uint32_t operator()() {
        ++draws;
        // The count has already gone up, so the first draw reads value 0. The list starts over
        // when it runs out, and an empty list gives 0.
        return values.empty() ? 0u : values[(draws - 1) % values.size()];
    }
    std::vector<uint32_t> values;
    int draws = 0;
};

// Two helpers serve the tests below: one checks the shape of a finished floor, the other checks
// that a record or seed fails in the expected stage.
class RogueMapTest : public FloorTest {
protected:
    // The shape every generated floor must have.
    static void ExpectWellFormed(CRogueMap& map) {
        // These sizes are asserted first because the loops below index by them. A failed ASSERT
        // only leaves this helper, so a caller in a loop has to look at HasFatalFailure itself.
        ASSERT_EQ(map.blocks.size(), static_cast<size_t>(map.cols) * map.rows);
        ASSERT_EQ(map.cells.size(), static_cast<size_t>(map.cell_cols) * map.cell_rows);
        ASSERT_EQ(map.room_rects.size(), map.rooms.size());
        EXPECT_EQ(map.CountRegions(), 1);
        for (const block_t& b : map.blocks)
            for (int32_t side : b.side) EXPECT_NE(side, 0);
        const auto room_count = static_cast<int32_t>(map.rooms.size());
        for (int32_t y = 0; y < map.cell_rows; ++y)
            for (int32_t x = 0; x < map.cell_cols; ++x) {
                const ROGUE::cell_t& c = *map.cell_at(x, y);
                ASSERT_TRUE(c.kind >= 1 && c.kind <= 3);
                ASSERT_TRUE(c.room >= -1 && c.room <= room_count);
                ASSERT_TRUE(c.block >= -1 && c.block < static_cast<int32_t>(map.blocks.size()));
                if (c.room >= 1) {
                    // Room numbers start at 1 and the rectangles at 0, so room 1 is found at
                    // room_rects[0].
                    const ROGUE::rect_t& r = map.room_rects[c.room - 1];
                    EXPECT_TRUE(x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h);
                }
            }
        // Door tips lie one cell outside the room, never beside its corners.
        std::vector<stratum::cell_t> doors;
        for (int32_t n = 1; n <= room_count; ++n) {
            const ROGUE::rect_t& r = map.room_rects[n - 1];
            // The vector is used again for each room, so the call has to replace what it holds.
            // Doors left from room 1 would fail against the rectangle of room 2.
            map.GetRoomDoors(n, doors);
            for (const stratum::cell_t& d : doors) {
                // For a room at (2, 2) of 3 x 3 cells, a left or right door has x = 1 or x = 5,
                // and z can only be 3, the one row that is not beside a corner.
                const bool left_right =
                    (d.x == r.x - 1 || d.x == r.x + r.w) && d.z > r.y && d.z < r.y + r.h - 1;
                const bool top_bottom =
                    (d.z == r.y - 1 || d.z == r.y + r.h) && d.x > r.x && d.x < r.x + r.w - 1;
                EXPECT_TRUE(left_right || top_bottom) << "room " << n << " door " << d.x << "," << d.z;
                EXPECT_EQ(map.cell_at(d.x, d.z)->kind, ROGUE::cell_t::kCorridor);
            }
        }
    }

    void ExpectRougeMapError(uint32_t room_id, const floor_seed_t& seed, const char* stage) {
        CRogueMap map;
        try {
            ROGUE::CreateRogueMap{&room_id, &seed}(map);
            ADD_FAILURE() << "made a floor";
        } catch (const std::domain_error& e) {
            // All stages throw the same text, spelled just so. The stage that failed can only be
            // told from the log, which is checked after the catch.
            EXPECT_STREQ(e.what(), "rouge map error.");
        }
        EXPECT_TRUE(log.contains(std::string("CreateRogueMap: ") + stage + " error.")) << stage;
    }
};

TEST(UniformIntTest, DrawsOnlyWhenTheRangeNeedsIt) {
    CountingEngine engine{{7}};
    // A range of one value has nothing to choose, so it must not use up a draw. An extra draw here
    // would shift everything generated after it.
    EXPECT_EQ(ROGUE::uniform_int(5, 5, engine), 5);
    EXPECT_EQ(engine.draws, 0);
    EXPECT_EQ(ROGUE::uniform_int(0, 0x7FFFFFFF, engine), 7);
    EXPECT_EQ(engine.draws, 1);
    // The full range has 2^32 values, a count that wraps to 0 in 32 bits and cannot be divided by.
    // The raw draw is added to the lower end instead.
    EXPECT_EQ(ROGUE::uniform_int(INT32_MIN, INT32_MAX, engine), INT32_MIN + 7);
    EXPECT_EQ(engine.draws, 2);
    // n = 3: 0xFFFFFFFF / 3 = 0x55555555, and 0xFFFFFFFF mod 3 = 0 != 2, so v = 0xFFFFFFFF
    // (v / n = 0x55555555) is drawn again.
    CountingEngine rejecting{{0xFFFFFFFFu, 10u}};
    // The second value, 10, is accepted: 10 mod 3 = 1, so the result is 4 + 1 = 5.
    EXPECT_EQ(ROGUE::uniform_int(4, 6, rejecting), 4 + 10 % 3);
    EXPECT_EQ(rejecting.draws, 2);
}

TEST_F(RogueMapTest, OneSeedGivesOneFloorAndOneGeneratorState) {
    const floor_seed_t seed = SeedOf(42);
    xorshift128_state() = {1, 2, 3, 4};
    const CRogueMap a = Generate(1, seed);
    const xorshift128_state_t after_a = xorshift128_state();
    xorshift128_state() = {5, 6, 7, 8};  // the state before does not matter
    const CRogueMap b = Generate(1, seed);
    const xorshift128_state_t after_b = xorshift128_state();

    EXPECT_EQ(stratum::write_map_bytes(a), stratum::write_map_bytes(b));
    // Equal states mean that both runs also made the same number of draws, which equal maps alone
    // would not prove.
    EXPECT_EQ(after_a.x, after_b.x);
    EXPECT_EQ(after_a.y, after_b.y);
    EXPECT_EQ(after_a.z, after_b.z);
    EXPECT_EQ(after_a.w, after_b.w);
    EXPECT_NE(stratum::write_map_bytes(a), stratum::write_map_bytes(Generate(1, SeedOf(43))));
}

// Pinned results of the built-in layout (the stages were checked draw by draw on the
// two-block floor below); a change here changes every saved dungeon.
TEST_F(RogueMapTest, BuiltInLayoutGoldens) {
    struct Golden {
        uint32_t seed;
        uint64_t map_hash;
        // The generator's last word after the floor is done. It catches an added or missing draw
        // even when the map comes out the same.
        uint32_t state_w;
    };
    const Golden goldens[] = {
        {1, 14627777518947414391ull, 3087799612u},
        {2, 14232544855347803425ull, 4204191042u},
        {3, 3593699965164674567ull, 840248652u},
    };
    for (const Golden& g : goldens) {
        const CRogueMap map = Generate(1, SeedOf(g.seed));
        EXPECT_EQ(fnv1a(stratum::write_map_bytes(map)), g.map_hash) << g.seed;
        EXPECT_EQ(xorshift128_state().w, g.state_w) << g.seed;
    }
}

// uniform_int as the rules state it, for the expectations.
int32_t reference_uniform(int32_t lo, int32_t hi, floor_seed_t& s) {
    // The count is taken in 32 bits, so this must not be used for the full range, where it would
    // be 0. Unlike uniform_int it draws even when lo equals hi, so the callers leave such draws
    // out.
    const uint32_t n = static_cast<uint32_t>(hi - lo + 1);
    for (;;) {
        const uint32_t v = reference_next(s);
        // Draws again in the incomplete last group, which would favour the low results. For n = 7
        // these are the four values from 4294967292 up. For n = 2 the groups come out even and
        // every draw is accepted.
        if (v / n < 0xFFFFFFFFu / n || 0xFFFFFFFFu % n == n - 1) return lo + static_cast<int32_t>(v % n);
    }
}

TEST_F(RogueMapTest, SplitRectStartsFromTheSeedWhenNothingIsDrawnForTheCount) {
    // One room at most: a seed whose first roll makes block (0, 0) a room succeeds at
    // the first attempt, so the room's size comes from the next two draws.
    std::vector<int32_t> values = BuiltInRoomValues();
    // Entries 6 and 7 are the least and greatest number of rooms. With both at 1 the count needs
    // no draw, and the first draw is the roll for block (0, 0).
    values[6] = values[7] = 1;
    WriteRooms({RoomRecord(1000, values)});
    bool checked_room = false, checked_passage = false;
    for (uint32_t n = 1; n < 200 && !(checked_room && checked_passage); ++n) {
        floor_seed_t s = SeedOf(n);
        // The top bit is dropped before the remainder is taken. A roll of 2 makes a room and 1 a
        // passage; seeds that roll 0 are passed over here.
        const uint32_t roll = (reference_next(s) & 0x7FFFFFFFu) % 3;
        const CRogueMap map = Generate(1000, SeedOf(n));
        const block_t& first = map.blocks[0];
        if (roll == 2 && !checked_room) {
            // Width, then height, each uniform_int(1, 2).
            const int32_t w = reference_uniform(1, 2, s);
            const int32_t h = reference_uniform(1, 2, s);
            EXPECT_EQ(first.kind, block_t::kRoom);
            EXPECT_EQ(first.room, 1);
            EXPECT_EQ(map.rooms[0], (ROGUE::rect_t{0, 0, w, h}));
            checked_room = true;
        } else if (roll == 1 && !checked_passage) {
            EXPECT_EQ(first.kind, block_t::kPassage);
            checked_passage = true;
        }
    }
    // Without this the test would pass even if no seed had reached one of the two branches.
    EXPECT_TRUE(checked_room && checked_passage);
}

TEST_F(RogueMapTest, TheRecordPickAndCountDrawFromACopyOfTheSeed) {
    std::vector<int32_t> values = BuiltInRoomValues();
    values[6] = 1;  // 1 or 2 rooms: a count draw
    values[7] = 2;
    WriteRooms({RoomRecord(5, values), RoomRecord(5, values)});
    int checked = 0;
    for (uint32_t n = 1; n < 60; ++n) {
        floor_seed_t local = SeedOf(n);
        // Both records have the id 5, so one is picked by a draw. A choice between two is not
        // drawn again, so a single step is enough here.
        reference_next(local);  // the pick among two records
        const int32_t count = reference_uniform(1, 2, local);
        const CRogueMap map = Generate(5, SeedOf(n));
        EXPECT_EQ(static_cast<int32_t>(map.rooms.size()), count) << n;
        // The program-wide draws start at the seed itself: with one room asked for, a
        // first roll of 2 makes block (0, 0) that room.
        floor_seed_t global = SeedOf(n);
        // This copy starts over from the seed, so the pick and the count do not show in it. If
        // they had advanced the program-wide state, the first roll would not match the room seen
        // in block (0, 0).
        if (count == 1 && (reference_next(global) & 0x7FFFFFFFu) % 3 == 2) {
            EXPECT_EQ(map.blocks[0].room, 1) << n;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

// A two-block floor traced by hand through the three stages: a one-block room on
// the left, a passage on the right, one opening between them.
TEST_F(RogueMapTest, ATwoBlockFloorFollowsTheRulesDrawByDraw) {
    // Two blocks by one, rooms of exactly 1 x 1 block, exactly one room, columns and rows of
    // exactly 7 cells. Each of these ranges holds one value and needs no draw, which keeps the
    // trace below short.
    WriteRooms({RoomRecord(1000, {2, 1, 1, 1, 1, 1, 1, 1, 7, 7, 7, 7, 3, 3, 21, 15})});
    uint32_t n = 1;
    for (;; ++n) {
        floor_seed_t s = SeedOf(n);
        const uint32_t r1 = reference_next(s) & 0x7FFFFFFFu, r2 = reference_next(s) & 0x7FFFFFFFu;
        // Looks for a seed whose first two rolls give a room on the left and a passage on the
        // right. Any other outcome would not fit the trace.
        if (r1 % 3 == 2 && r2 % 2 == 0) break;
    }
    floor_seed_t s = SeedOf(n);
    reference_next(s);  // block 0: a room (its size needs no draw)
    reference_next(s);  // block 1: a passage
    // No dead end can be extended and the only side is opened as the room's way out:
    // SetPass draws nothing. SetTip: columns and rows of 7 cells need no draws; the
    // room's span is drawn until it is 3 cells wide and high.
    int32_t x1, x2, y1, y2;
    // Both ends are drawn again when the span is too short, not just one. From 2 to 4 only the
    // pair 2 and 4 is 3 cells wide, so the room is sure to cover 2 to 4, but the number of draws
    // depends on the seed.
    do {
        x1 = reference_uniform(2, 4, s);
        x2 = reference_uniform(2, 4, s);
    } while (x2 - x1 + 1 < 3);
    do {
        y1 = reference_uniform(2, 4, s);
        y2 = reference_uniform(2, 4, s);
    } while (y2 - y1 + 1 < 3);
    // The results do not matter, because the room's rows and columns 2 to 4 leave only 3 as a
    // place for a door. The draws still have to be made to keep the state in step.
    for (int i = 0; i < 4; ++i) reference_uniform(0, 6, s);  // the door draws, all clamped to the middle
    // The row of the passage's point is drawn before its column, and the declaration keeps that
    // order.
    const int32_t dy = reference_uniform(2, 4, s), dx = reference_uniform(2, 4, s);

    const CRogueMap map = Generate(1000, SeedOf(n));
    // Each column or row takes its 7 cells and one more: 2 * (7 + 1) = 16 across and 1 * (7 + 1) =
    // 8 down.
    ASSERT_EQ(map.cell_cols, 16);
    ASSERT_EQ(map.cell_rows, 8);
    // Side 0 faces left and side 2 faces right, so these are the two faces of the one opening
    // between the blocks.
    EXPECT_EQ(map.blocks[1].side[0], block_t::kSideOpenedFromOther);
    EXPECT_EQ(map.blocks[0].side[2], block_t::kPassage);
    EXPECT_EQ(map.room_rects[0], (ROGUE::rect_t{2, 2, 3, 3}));
    // The room ends at x = 4, so its right door tip lies at x = 5, in the middle row 3.
    EXPECT_EQ(map.blocks[0].tip[2], (stratum::cell_t{5, 3}));
    EXPECT_EQ(map.blocks[1].tip[0], (stratum::cell_t{8 + dx, dy}));

    std::vector<std::string> expected(8, std::string(16, '#'));
    for (int32_t y = y1; y <= y2; ++y)
        for (int32_t x = x1; x <= x2; ++x) expected[y][x] = 'R';
    for (int32_t x = 5; x <= 7; ++x) expected[3][x] = 'a';
    for (int32_t x = 7; x <= 8 + dx; ++x) expected[dy][x] = x == 7 ? 'a' : 'b';
    // Column 7 joins the two corridors when they lie in different rows. With dy = 2 it fills rows
    // 2 and 3; with dy = 3 it adds nothing new.
    for (int32_t y = std::min(3, dy); y <= std::max(3, dy); ++y) expected[y][7] = 'a';
    std::vector<std::string> actual(8, std::string(16, '?'));
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            const ROGUE::cell_t& c = *map.cell_at(x, y);
            actual[y][x] = c.kind == ROGUE::cell_t::kWall   ? '#'
                           : c.kind == ROGUE::cell_t::kRoom ? 'R'
                           : c.block == 0                   ? 'a'
                                                            : 'b';
        }
    EXPECT_EQ(actual, expected);
    // The same state at the end shows that the trace accounts for every draw, including those
    // whose results were thrown away.
    EXPECT_EQ(xorshift128_state().w, s.w);
    EXPECT_EQ(xorshift128_state().x, s.x);
}

TEST_F(RogueMapTest, EveryFloorIsOneMazeWithDoorsOutsideItsRooms) {
    for (uint32_t n = 1; n <= 150; ++n) {
        CRogueMap map = Generate(1, SeedOf(n));
        ExpectWellFormed(map);
        EXPECT_EQ(map.rooms.size(), 9u);
        // Stops at the first broken floor, since an ASSERT inside the helper does not end this
        // loop.
        if (HasFatalFailure()) return;
    }
}

TEST_F(RogueMapTest, NarrowColumnsAreWidenedToSevenCells) {
    std::vector<int32_t> values = BuiltInRoomValues();
    values[8] = values[9] = 2;  // SetTip bounds below 7
    values[10] = values[11] = 3;
    WriteRooms({RoomRecord(1000, values)});
    CRogueMap map = Generate(1000, SeedOf(7));
    // The record asks for 2 to 3 cells. Raised to 7, with the one extra cell, the five columns
    // give 5 * 8 = 40.
    EXPECT_EQ(map.cell_cols, 5 * 8);
    EXPECT_EQ(map.cell_rows, 5 * 8);
    ExpectWellFormed(map);
}

TEST_F(RogueMapTest, RoomRollsThatDoNotFitStayInsideTheGrid) {
    // Rooms of at least 2 x 2 blocks leave blocks whose room roll did not fit.
    std::vector<int32_t> values = {6, 6, 2, 2, 3, 3, 2, 3, 10, 10, 13, 13, 6, 6, 21, 15};
    WriteRooms({RoomRecord(1001, values)});
    int built = 0, unfitted = 0;
    for (uint32_t n = 1; n <= 60; ++n) {
        CRogueMap map;
        const uint32_t id = 1001;
        const floor_seed_t seed = SeedOf(n);
        try {
            ROGUE::CreateRogueMap{&id, &seed}(map);
        } catch (const std::domain_error&) {
            // Some seeds cannot place rooms this large. They are skipped, and the count of built
            // floors below makes sure that not all of them were.
            continue;
        }
        ++built;
        // A block can have rolled a room and still belong to none, because the room would not have
        // fitted. Such blocks keep -1 as their room.
        for (const block_t& b : map.blocks) unfitted += b.kind == block_t::kRoom && b.room == -1 ? 1 : 0;
        ExpectWellFormed(map);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(built, 0);
    EXPECT_GT(unfitted, 0);
}

// Cells a unit can stand on that cannot be reached from the first one (steps to
// the four neighbours).
int32_t UnreachableFloorCells(const CRogueMap& map) {
    const auto count = static_cast<size_t>(map.cell_cols) * map.cell_rows;
    std::vector<uint8_t> seen(count, 0);
    std::vector<size_t> stack;
    int32_t floor_cells = 0;
    for (size_t i = 0; i < count; ++i) {
        if (map.cells[i].floor == 0) continue;
        ++floor_cells;
        // Only the first floor cell starts the search. The others are just counted, to be compared
        // with what was reached.
        if (floor_cells == 1) {
            seen[i] = 1;
            stack.push_back(i);
        }
    }
    int32_t reached = 0;
    while (!stack.empty()) {
        const size_t at = stack.back();
        stack.pop_back();
        ++reached;
        const int32_t x = static_cast<int32_t>(at % map.cell_cols),
                      y = static_cast<int32_t>(at / map.cell_cols);
        for (const auto& [dx, dy] : {std::pair{0, -1}, {1, 0}, {0, 1}, {-1, 0}}) {
            const ROGUE::cell_t* n = map.cell_at(x + dx, y + dy);
            const auto index = static_cast<size_t>(y + dy) * map.cell_cols + (x + dx);
            // The null check has to come first: outside the grid the index means nothing and must
            // not be used to read seen.
            if (n == nullptr || n->floor == 0 || seen[index] != 0) continue;
            // Marked when it is pushed and not when it is taken off, so a cell with several
            // reached neighbours is counted once.
            seen[index] = 1;
            stack.push_back(index);
        }
    }
    return floor_cells - reached;
}

TEST_F(RogueMapTest, EveryFloorIsOneConnectedMazeOfCells) {
    struct Case {
        const char* name;
        uint32_t id;
        std::vector<int32_t> values;
    };
    const Case cases[] = {
        {"the built-in layout", 1, {}},
        {"rooms of 2 x 2 blocks and up", 1001, {6, 6, 2, 2, 3, 3, 2, 3, 10, 10, 13, 13, 6, 6, 21, 15}},
        {"tall rooms", 1002, {7, 5, 1, 2, 2, 3, 3, 5, 10, 10, 13, 13, 6, 6, 21, 15}},
        {"wide rooms", 1003, {5, 7, 2, 1, 3, 2, 3, 5, 10, 10, 13, 13, 6, 6, 21, 15}},
        {"a larger grid", 1004, {9, 8, 2, 2, 3, 3, 4, 8, 7, 7, 9, 9, 3, 3, 21, 15}},
    };
    std::vector<std::string> records;
    for (const Case& c : cases)
        if (!c.values.empty()) records.push_back(RoomRecord(c.id, c.values));
    WriteRooms(records);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int built = 0;
        for (uint32_t n = 1; n <= 400; ++n) {
            CRogueMap map;
            const floor_seed_t seed = SeedOf(n);
            try {
                ROGUE::CreateRogueMap{&c.id, &seed}(map);
            } catch (const std::domain_error&) {
                continue;
            }
            ++built;
            EXPECT_EQ(UnreachableFloorCells(map), 0) << "seed " << n;
        }
        // More than 300 of the 400 seeds must give a floor, so that skipped failures cannot hollow
        // out the check.
        EXPECT_GT(built, 300);
    }
}

TEST_F(RogueMapTest, RecordsThatCannotGiveAFloorFailWithTheMapError) {
    struct Case {
        const char* name;
        std::vector<int32_t> values;
        const char* stage;
    };
    // Starts from the built-in values, so a case differs from a working record only in the entries
    // it names.
    auto with = [](std::initializer_list<std::pair<int, int32_t>> changes) {
        std::vector<int32_t> v = BuiltInRoomValues();
        for (const auto& [i, value] : changes) v[i] = value;
        return v;
    };
    // The built-in grid is 5 x 5, so 30 rooms cannot fit, and 25 rooms of one block would use up
    // every block. A grid of 100000 x 100000 is 10^10 blocks, too many for a 32-bit count. Margins
    // of 56 cells leave nothing of a column only 7 wide.
    const Case cases[] = {
        {"no room width", with({{2, 0}}), "SplitRect"},
        {"negative maximum", with({{4, -3}}), "SplitRect"},
        {"more rooms than blocks", with({{6, 30}, {7, 30}}), "SplitRect"},
        {"every block a room", with({{4, 1}, {5, 1}, {6, 25}, {7, 25}}), "SplitRect"},
        {"a huge block grid", with({{0, 100000}, {1, 100000}}), "SplitRect"},
        {"a huge cell grid", with({{8, 100000}, {10, 100000}}), "SetTip"},
        {"margins wider than a narrow column", with({{8, 7}, {10, 60}, {12, 56}, {4, 1}, {5, 1}}), "SetTip"},
    };
    uint32_t id = 2000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRooms({RoomRecord(id, c.values)});
        // The pass before has already read the table, so it is dropped here to let the new record
        // be found.
        btRoom.reset();
        ExpectRougeMapError(id, SeedOf(3), c.stage);
        ++id;
    }
}

TEST_F(RogueMapTest, AZeroSeedFailsInsteadOfSpinning) {
    // From an all-zero state every draw is 0, so each new attempt goes the same way as the last.
    // The number of attempts has to be limited for this to end in an error.
    ExpectRougeMapError(1, floor_seed_t{0, 0, 0, 0}, "SplitRect");
}

TEST_F(RogueMapTest, OpenFloorsHaveOneRoomInsideAWallMargin) {
    CRogueMap map;
    ROGUE::CreateOpenMap{21, 15}(map);
    // The width gains 4 and the height 5: 21 + 4 = 25 and 15 + 5 = 20. The room begins at 2, which
    // leaves two wall columns on the right and three wall rows below.
    EXPECT_EQ(map.cell_cols, 25);
    EXPECT_EQ(map.cell_rows, 20);
    int32_t x0, y0, x1, y1;
    // The bounds include their last cell: 2 to 22 is 21 cells and 2 to 16 is 15.
    ASSERT_TRUE(map.GetRoomBounds(1, x0, y0, x1, y1));
    EXPECT_EQ(x0, 2);
    EXPECT_EQ(y0, 2);
    EXPECT_EQ(x1, 22);
    EXPECT_EQ(y1, 16);
    EXPECT_EQ(map.cell_at(2, 2)->block, 1);
    EXPECT_EQ(map.cell_at(1, 2)->kind, ROGUE::cell_t::kWall);
    EXPECT_EQ(map.rooms, (std::vector<ROGUE::rect_t>{{0, 0, 1, 1}}));
    // On an open floor the rectangle covers the whole floor with its walls, so the room proper has
    // to be taken from GetRoomBounds.
    EXPECT_EQ(map.room_rects, (std::vector<ROGUE::rect_t>{{0, 0, 25, 20}}));
    EXPECT_FALSE(map.GetRoomBounds(2, x0, y0, x1, y1));

    for (auto [w, h] : {std::pair{0, 5}, std::pair{5, -1}, std::pair{100000, 100000}}) {
        CRogueMap bad;
        // The extra parentheses keep the comma inside the braces from splitting the macro's first
        // argument.
        EXPECT_THROW((ROGUE::CreateOpenMap{w, h}(bad)), std::domain_error);
    }
}

TEST_F(RogueMapTest, DumpBlocksListsTheMaze) {
    CRogueMap map = Generate(1, SeedOf(4));
    // The dump is written to the log, which the fixture catches, so the checks read it there.
    map.DumpBlocks();
    EXPECT_TRUE(log.contains("room: 9"));
    EXPECT_TRUE(log.contains("rink: 1"));
    EXPECT_TRUE(log.contains("-+-") || log.contains("001"));
}

}  // namespace
}  // namespace quenlow::battle_testing
