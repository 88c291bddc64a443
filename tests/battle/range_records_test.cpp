// The range code's area records and its unit and cell filters.
#include "battle/ai/range_records.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/battle/logic_fixture.h"

namespace quenlow::battle_testing {
namespace range_records_test {

using namespace battle::logic;
using stratum::both_edge_t;
using stratum::cell_t;

// Rectangles exclude their right and bottom edges: (2, 3) to (4, 5) holds four cells, listed row
// by row.
TEST(RangeRecordsTest, AreaRecordsTakeTheirCellsFromTheRectangleOrTheCaller) {
    const both_edge_t r{{2, 3}, {4, 5}};
    const range_area_t plain(r);
    EXPECT_EQ(plain.cells, (cell_list_t{{2, 3}, {3, 3}, {2, 4}, {3, 4}}));
    EXPECT_TRUE(plain.extra.empty());

    // With one list, the cells still come from the rectangle and the list goes to extra; with two,
    // the first list replaces the cells.
    const range_area_t carried(r, cell_list_t{{9, 9}});
    EXPECT_EQ(carried.cells, plain.cells);
    EXPECT_EQ(carried.extra, (cell_list_t{{9, 9}}));

    const range_area_t given(r, cell_list_t{{7, 7}}, cell_list_t{{8, 8}});
    EXPECT_EQ(given.rect, r);
    EXPECT_EQ(given.cells, (cell_list_t{{7, 7}}));

    // A single cell becomes a rectangle one cell wide and high, hence the far corner (7, 2).
    const range_area_t one(cell_t{6, 1}, cell_list_t{{6, 1}}, cell_list_t{});
    EXPECT_EQ(one.rect, (both_edge_t{{6, 1}, {7, 2}}));

    EXPECT_NE(make_range_offsets(true)->table, nullptr);
    EXPECT_EQ(make_range_offsets(false)->table, nullptr);
}

class RangeRecordsUnitTest : public LogicTest {};

// Like std::remove, the filters return the new end, so the caller must erase the tail.
TEST_F(RangeRecordsUnitTest, FiltersDropNullReferencesAndKeepTheOrder) {
    WriteUnits();
    auto player = Player({5, 5});
    auto left = Enemy({2, 2});
    auto touching = Enemy({8, 2});  // its left edge is the rectangle's right edge
    auto inside = Enemy({6, 3});

    unit_ref_list_t units{left, nullptr, player, inside};
    units.erase(remove_player_units(units.begin(), units.end()), units.end());
    EXPECT_EQ(units, (unit_ref_list_t{left, inside}));

    units = {touching, inside, nullptr, left};
    // The unit at x = 2 stays because the left edge is inside; the one at x = 8 goes because the
    // right edge is not.
    units.erase(remove_units_outside_rect(units.begin(), units.end(), {{2, 2}, {8, 4}}), units.end());
    EXPECT_EQ(units, (unit_ref_list_t{inside, left}));
}

}  // namespace range_records_test
}  // namespace quenlow::battle_testing
