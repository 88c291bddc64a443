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

TEST(RangeRecordsTest, AreaRecordsTakeTheirCellsFromTheRectangleOrTheCaller) {
    const both_edge_t r{{2, 3}, {4, 5}};
    const range_area_t plain(r);
    EXPECT_EQ(plain.cells, (cell_list_t{{2, 3}, {3, 3}, {2, 4}, {3, 4}}));
    EXPECT_TRUE(plain.extra.empty());

    const range_area_t carried(r, cell_list_t{{9, 9}});
    EXPECT_EQ(carried.cells, plain.cells);
    EXPECT_EQ(carried.extra, (cell_list_t{{9, 9}}));

    const range_area_t given(r, cell_list_t{{7, 7}}, cell_list_t{{8, 8}});
    EXPECT_EQ(given.rect, r);
    EXPECT_EQ(given.cells, (cell_list_t{{7, 7}}));

    const range_area_t one(cell_t{6, 1}, cell_list_t{{6, 1}}, cell_list_t{});
    EXPECT_EQ(one.rect, (both_edge_t{{6, 1}, {7, 2}}));

    EXPECT_NE(make_range_offsets(true)->table, nullptr);
    EXPECT_EQ(make_range_offsets(false)->table, nullptr);
}

TEST(RangeRecordsTest, TheDirectionOfACellFromTheOrigin) {
    const stratum::float2_t origin{5.0f, 5.0f};
    const struct {
        cell_t cell;
        int32_t dir;
    } rows[] = {
        {{5, 5}, -1}, {{6, 5}, 2}, {{5, 6}, 4}, {{5, 4}, 0},
        {{4, 5}, 6},  {{6, 6}, 3}, {{4, 4}, 7}, {{stratum::kUnsetCoord, 5}, -1},
    };
    for (const auto& r : rows)
        EXPECT_EQ(direction_from(r.cell, origin), r.dir) << r.cell.x << "," << r.cell.z;
}

class RangeRecordsUnitTest : public LogicTest {};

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
    units.erase(remove_units_outside_rect(units.begin(), units.end(), {{2, 2}, {8, 4}}), units.end());
    EXPECT_EQ(units, (unit_ref_list_t{inside, left}));

    player->set_dir(2);  // east
    cell_list_t cells{{4, 5}, {7, 5}, {5, 5}, {6, 5}, {5, 7}};
    const auto rest = partition_cells_facing(cells.begin(), cells.end(), {5.0f, 5.0f}, *player);
    cell_list_t facing(cells.begin(), rest);
    std::sort(facing.begin(), facing.end(), [](cell_t a, cell_t b) { return a.x < b.x; });
    EXPECT_EQ(facing, (cell_list_t{{6, 5}, {7, 5}}));
    EXPECT_EQ(cells.end() - rest, 3);
}

}  // namespace
}  // namespace quenlow::battle_testing
