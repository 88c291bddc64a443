// The range cell filters on hand-drawn floors: passability, the spread walk, walls
// next to the user, the user's room and the connection to the user.
#include "battle/ai/range_filter.h"

#include <gtest/gtest.h>

#include "battle/unit/hold.h"
#include "tests/battle/range_fixture.h"

namespace quenlow::battle_testing {
namespace range_filter_test {

using battle::logic::cell_list_t;
using battle::logic::filter_range_cells;
using battle::logic::rangeinf_t;

rangeinf_t Flags(uint32_t flags) {
    rangeinf_t record;
    record.flags = flags;
    return record;
}

stratum::both_edge_t At(int32_t x, int32_t y) {
    return stratum::one_cell_area({x, y});
}

cell_list_t Sorted(cell_list_t cells) {
    battle::logic::sort_cells(cells);
    return cells;
}

TEST_F(RangeTest, FiltersKeepWhatTheirFlagsSay) {
    DrawFloor({
        "##########",
        "#1111#...#",
        "#1#11#.#.#",
        "#11111..##",
        "##########",
    });
    const cell_list_t column{C(0, -1), C(0, -2)};  // from (2, 3): a wall, then a room cell
    struct Case {
        const char* what;
        uint32_t flags;
        stratum::both_edge_t user;
        cell_list_t offsets;
        cell_list_t kept;
    };
    const Case cases[] = {
        {"no floor flags", 0x100 | 0x400, At(2, 3), column, {C(2, 2), C(2, 1)}},
        {"passable only", 0x200, At(2, 3), column, {C(2, 1)}},
        {"walls next to the user",
         0x200 | 0x8000,
         At(3, 2),
         {C(-1, 0), C(-2, 0), C(-1, 1), C(1, -1), C(0, -2)},
         {C(2, 2), C(1, 2), C(4, 1), C(2, 3)}},
        {"same room",
         0x200 | 0x400,
         At(4, 3),
         {C(1, 0), C(2, 0), C(0, -1), C(-1, 0)},
         {C(4, 2), C(3, 3), C(5, 3)}},
        {"same corridor: connected through range cells",
         0x200 | 0x400,
         At(7, 1),
         {C(-1, 0), C(1, 0), C(-1, 1), C(-1, 2), C(-2, 2), C(-6, 2)},
         {C(6, 1), C(8, 1), C(6, 2), C(6, 3), C(5, 3)}},
        {"connected to the user",
         0x200 | 0x100,
         At(6, 1),
         {C(0, 1), C(0, 2), C(2, 1), C(2, 0)},
         {C(6, 2), C(6, 3)}},
    };
    for (const Case& c : cases) {
        const rangeinf_t record = Flags(c.flags);
        EXPECT_EQ(Sorted(filter_range_cells(c.offsets, &record, &system, nullptr, c.user, 0, 1)),
                  Sorted(c.kept))
            << c.what;
    }
    // Offsets are laid onto the footprint's top-left cell; without a record nothing is
    // filtered.
    EXPECT_EQ(filter_range_cells({C(1, 1)}, nullptr, &system, nullptr, {{2, 2}, {4, 4}}, 0, 1),
              (cell_list_t{C(3, 3)}));
}

TEST_F(RangeTest, SpreadStopsAtTheFirstCellItCannotReach) {
    DrawFloor({
        "#########",
        "#..#.#..#",
        "#########",
    });
    const cell_list_t east{C(1, 0), C(2, 0), C(3, 0), C(5, 0), C(6, 0)};
    for (const uint32_t flags : {0x800u, 0x800u | 0x100u}) {
        const rangeinf_t record = Flags(flags);
        const cell_list_t cells = filter_range_cells(east, &record, &system, nullptr, At(1, 1), 0, 1);
        ASSERT_FALSE(cells.empty());
        EXPECT_EQ(cells.front(), C(2, 1)) << flags;
        // The cell between the walls cannot be reached; the passable cells behind it
        // are gone too.
        for (const stratum::cell_t& c : cells) EXPECT_LT(c.x, 4) << flags;
    }
}

TEST_F(RangeTest, CarriedUnitsCellIsAddedBeforeTheFloorFilters) {
    WriteUnits();
    DrawFloor({
        "######",
        "#1111#",
        "#1111#",
        "######",
    });
    auto player = Player({1, 1});
    auto valet = Valet({2, 1});
    battle::unit::begin_hold(valet, player);
    ASSERT_TRUE(battle::logic::is_carrying(*player));
    EXPECT_FALSE(battle::logic::is_carrying(*valet));

    const rangeinf_t plain = Flags(0);
    EXPECT_EQ(filter_range_cells({C(0, 1)}, &plain, &system, player.get(), player->area(), 1, 1),
              (cell_list_t{C(2, 1), C(1, 2)}));
    EXPECT_EQ(filter_range_cells({C(0, 1)}, &plain, &system, player.get(), player->area(), 1, 0),
              (cell_list_t{C(1, 2)}));

    // Standing on the user's own cell, the carried unit stays with nearest_target.
    valet->place_at({1, 1});
    const rangeinf_t nearest = Flags(0x100 | 0x200);
    EXPECT_EQ(filter_range_cells({C(1, 0)}, &nearest, &system, player.get(), player->area(), 1, 1),
              (cell_list_t{C(1, 1), C(2, 1)}));
}

}  // namespace range_filter_test
}  // namespace quenlow::battle_testing
