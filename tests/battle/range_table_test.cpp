// The range table: loading "btRange", lookups with the volume fallback, the party
// size and extension variants and aliases, the turned and mirrored facings and the
// line-only variant.
#include "battle/ai/range_table.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "data/game_data.h"
#include "tests/battle/range_fixture.h"

namespace quenlow::battle_testing {
namespace range_table_test {

using battle::logic::cell_list_t;
using battle::logic::find_range;
using battle::logic::range_cells_all_directions;
using battle::logic::range_cells_for_direction;
using battle::logic::range_key_t;
using battle::logic::rangeinf_t;

// Writes small range tables through the fixture and checks what the lookups give back, from the
// choice of a record down to its cell list. Find picks the record for an id and a volume without
// passives, and Cells passes that record on to get the list for one facing and variant. The loaded
// table outlives a single lookup, so a test that replaces the raw data must drop or reset the
// table before the change shows.
const rangeinf_t* Find(int32_t id, int32_t volume = 1) {
    return find_range(range_key_t{id, {}, false}, volume);
}

cell_list_t Cells(int32_t id, int32_t dir, int32_t volume = 1, int32_t variant = 0) {
    return range_cells_for_direction(Find(id, volume), variant, dir);
}

TEST_F(RangeTest, LookupFallsBackToTheLargestDefinedVolume) {
    // The lookup takes the largest volume not above the one asked for: id 10 at volume 3 gets its
    // record for 2, id 11 its record for 1. Volume 0 lies below both records of id 10, so nothing
    // is found.
    WriteRanges({{10, 1, Shape(0, {0, -1})}, {10, 2, Shape(0, {0, -2})}, {11, 1, Shape(0, {1, 0})}});
    ASSERT_NE(Find(10, 3), nullptr);
    EXPECT_EQ(Find(10, 3)->volume, 2);
    EXPECT_EQ(Find(11, 3)->volume, 1);
    EXPECT_EQ(Find(12, 1), nullptr);
    EXPECT_EQ(Find(10, 0), nullptr);
    // Ids of category 0x22 are written as their unsigned decimal text.
    WriteRanges({{0x22000010, 1, Shape(0, {1, 1})}});
    EXPECT_EQ(Cells(0x22000010, 0), (cell_list_t{C(1, 1)}));
}

TEST_F(RangeTest, FacingsAreTurnedOrMirroredFromTheFirstTwo) {
    WriteRanges({
        {1, 1, Shape(0, {0, -1, 1, -1})},
        {2, 2, Shape(0, {0, -1, 1, -1}, {{2, -1}})},
        {3, 1, Shape(0x20000, {0, -1}, {{1, -1, 2, -2}})},
        {4, 1, FlagsOnly(0x5)},  // no cells
    });
    struct Case {
        int32_t id, volume, dir;
        cell_list_t cells;
    };
    // A quarter turn on a footprint of side v takes (x, z) to (v - 1 - z, x). For id 2, v is 2:
    // (0, -1) goes to (2, 0) for facing 2, then (1, 2) for 4 and (-1, 1) for 6. Odd facings start
    // from the second list, so facing 3 is (2, -1) turned once, (2, 2). The expected lists are
    // ordered by z, then x.
    const Case cases[] = {
        {1, 1, 5, {C(0, -1), C(1, -1)}},  // one list for every facing
        {1, 1, 8, {C(0, -1), C(1, -1)}},
        {2, 2, 0, {C(0, -1), C(1, -1)}},
        {2, 2, 2, {C(2, 0), C(2, 1)}},  // a quarter turn, kept on the 2x2 footprint
        {2, 2, 4, {C(0, 2), C(1, 2)}},
        {2, 2, 6, {C(-1, 0), C(-1, 1)}},
        {2, 2, 3, {C(2, 2)}},
        {2, 2, 8, {}},  // no facing: nothing for a range with facings
        {2, 2, 9, {}},
        {2, 2, -1, {}},
        {3, 1, 3, {C(1, 1), C(2, 2)}},  // mirrored, not turned
        {3, 1, 5, {C(-1, 1), C(-2, 2)}},
        {3, 1, 7, {C(-2, -2), C(-1, -1)}},
        {3, 1, 2, {C(1, 0)}},
        {4, 1, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cells(c.id, c.dir, c.volume), c.cells) << "id " << c.id << " dir " << c.dir;
    EXPECT_EQ(Find(4)->flags, 5u);
    // Four facings with one cell and four with two make 4 + 8 = 12.
    EXPECT_EQ(range_cells_all_directions(Find(3), 0).size(), 12u);
}

TEST_F(RangeTest, CoordinatesThatAreNoIntegersLandOffTheFloor) {
    // {flags, [true, -1, 7], [1, -1]}: the first coordinate is no integer, the 7 has
    // no partner.
    WriteRanges({{6, 1, [](tagged_writer_t& w) {
                      tagged_writer_t array = w.open_child_array();
                      array.put_uint32(0);
                      tagged_writer_t north = array.open_child_array();
                      north.put_bool(true);
                      north.put_int32(-1);
                      north.put_int32(7);
                      north.end_scope();
                      tagged_writer_t north_east = array.open_child_array();
                      north_east.put_int32(1);
                      north_east.put_int32(-1);
                  }}});
    // Even facings are the ones built from the first list. A turn can move the bad value from x to
    // z, so either axis may hold it, and widening to 64 bits keeps abs defined even for the
    // smallest 32-bit value.
    for (int32_t dir = 0; dir < 8; dir += 2) {
        const cell_list_t cells = Cells(6, dir);
        ASSERT_EQ(cells.size(), 1u) << dir;
        EXPECT_TRUE(std::abs(int64_t{cells[0].x}) > 1000 || std::abs(int64_t{cells[0].z}) > 1000) << dir;
    }
}

TEST_F(RangeTest, PartySizeAndExtensionPassivesSelectOtherIds) {
    WriteRanges({{20, 1, Shape(0x10000, {0, -1})},
                 {21, 1, Shape(0, {0, -2})},
                 {22, 1, Shape(0, {0, -3})},
                 {30, 1, Shape(0x1000, {0, -1})},
                 {31, 1, Shape(0, {0, -2})},
                 {33, 1, Shape(0, {0, -4})}});
    // One companion keeps id 20, two take 21 and three 22; an empty party also takes 21. With
    // four, 20 is used again, as no 23 is written.
    const std::pair<int, int32_t> party[] = {{0, 21}, {1, 20}, {2, 21}, {3, 22}, {4, 20}};
    for (const auto& [count, id] : party) {
        auto& active = data::game_data().avalet.modify();
        active.clear();
        for (int i = 0; i < count; ++i) active.insert(600 + i);
        EXPECT_EQ(Find(20)->id, id) << count << " companions";
    }

    info::passiveinf_t one{}, two{};
    one.write_i32(16, 1);
    two.write_i32(16, 2);
    // Each passive adds the value at its offset 16 times the number beside it: 30 + 1 + 2 = 33. A
    // number of 0 adds nothing.
    EXPECT_EQ(find_range(range_key_t{30, {{&one, 1}, {&two, 1}}, false}, 1)->id, 33);
    EXPECT_EQ(find_range(range_key_t{30, {{&one, 2}}, false}, 1)->id, 31);  // 32 is missing
    EXPECT_EQ(find_range(range_key_t{30, {{&two, 0}}, false}, 1)->id, 30);
    EXPECT_EQ(find_range(range_key_t{31, {{&two, 1}}, false}, 1)->id, 31);  // not extensible
}

TEST_F(RangeTest, AliasesResolveInAnyOrderAndCanDropTheFootprint) {
    WriteRanges({
        {43, 1, Alias(44, 1, 0)},  // a chain written before its links
        {44, 1, Alias(40, 1, 2)},
        {40, 1, Shape(0x100, {0, 0, 0, -1})},
        {40, 2, Shape(0, {0, 0, 1, 0, 0, 1, 1, 1, 0, -1})},
        {41, 1, Alias(40, 1, 1)},
        {42, 1, Alias(40, 2, 1)},
        {45, 1, Alias(99, 1, 0)},
        {46, 2, Alias(40, 1, 0)},  // exact volume only: 40 has no volume 3
        {47, 1, Alias(40, 3, 0)},
    });
    EXPECT_EQ(Cells(41, 0), (cell_list_t{C(0, -1)}));
    // The alias has volume 1 but points at the volume 2 record, so the four cells of the 2x2
    // footprint are dropped and only (0, -1) remains.
    EXPECT_EQ(Cells(42, 0), (cell_list_t{C(0, -1)}));
    EXPECT_EQ(Cells(43, 0), (cell_list_t{C(0, -1), C(0, 0)}));
    // The last value of alias 44 joins the target's flags on the way: 0x100 | 2.
    EXPECT_EQ(Find(43)->flags, 0x102u);
    EXPECT_EQ(Find(45), nullptr);
    ASSERT_NE(Find(46, 2), nullptr);
    EXPECT_EQ(Find(46, 2)->offsets, Find(40, 1)->offsets);  // shared, not copied
    EXPECT_EQ(Find(47), nullptr);
}

TEST_F(RangeTest, LineOnlyVariantKeepsTheEightLines) {
    WriteRanges({{50, 1, Shape(0, {0, -2, 1, -2, 2, -2})},
                 {51, 1, Shape(0, {1, -2, 2, 1})},
                 {52, 1, Shape(0, {1, -2}, {{2, -1}})}});
    // A cell is on a line when x or z is 0 or both have the same size, so (1, -2) goes.
    EXPECT_EQ(Cells(50, 0, 1, 1), (cell_list_t{C(0, -2), C(2, -2)}));
    // Neither (1, -2) nor (2, 1) is on a line. A range without facings then yields the single far
    // offset, while id 52, which has facings, yields an empty list.
    EXPECT_EQ(Cells(51, 3, 1, 1), (cell_list_t{battle::logic::kFarOffset}));
    EXPECT_EQ(Cells(52, 0, 1, 1), cell_list_t{});
    EXPECT_EQ(range_cells_all_directions(Find(52), 1), cell_list_t{});
    EXPECT_EQ(range_cells_all_directions(Find(52), 0).size(), 8u);
    // Without facings the all-direction list is the one loaded; variant 1 is its copy.
    EXPECT_EQ(range_cells_all_directions(Find(51), 1), (cell_list_t{C(1, -2), C(2, 1)}));
}

TEST_F(RangeTest, MissingOrBrokenDocumentsLeaveAnEmptyTable) {
    EXPECT_EQ(Find(1), nullptr);
    EXPECT_TRUE(battle::logic::load_ranges().empty());
    WriteData("btRange", std::string("\x01\x02not a document"));
    // Earlier lookups may have left a loaded table behind, and without this drop the new bytes
    // might not be read.
    battle::logic::drop_range_table();
    EXPECT_EQ(Find(1), nullptr);
    tagged_writer_t root = tagged_writer_t::open_root_array();
    root.put_int32(1);
    WriteData("btRange", root.close_scope());
    battle::logic::drop_range_table();
    EXPECT_EQ(Find(1), nullptr);
}

TEST_F(RangeTest, TheGameDataResetDropsTheTable) {
    WriteRanges({{1, 1, Shape(0, {0, -1})}});
    EXPECT_EQ(Cells(1, 0), (cell_list_t{C(0, -1)}));
    WriteData("btRange", RangeDoc({{1, 1, Shape(0, {0, -5})}}));
    EXPECT_EQ(Cells(1, 0), (cell_list_t{C(0, -1)}));  // kept until the reset
    data::game_data_reset();
    EXPECT_EQ(Cells(1, 0), (cell_list_t{C(0, -5)}));
}

TEST_F(RangeTest, LinesOnlyVariantFollowsTheRecordThenTheUnit) {
    WriteUnits();
    auto player = Player();
    auto enemy = Enemy();
    auto boss = Enemy({9, 9}, 1, battle::unit::kTypeEnemy | battle::unit::kTypeRankEnemy);
    struct Case {
        uint8_t byte80, byte84;
        bool player, enemy, boss;
    };
    // The checks rank in order: bit 0x04 of byte 80 says no even beside 0x08, then 0x08 says yes
    // even against 0x80 of byte 84, then 0x80 says no. With none set the unit decides, and only
    // the plain enemy gets true.
    const Case cases[] = {
        {0x04, 0x00, false, false, false}, {0x0C, 0x00, false, false, false}, {0x08, 0x80, true, true, true},
        {0x00, 0x80, false, false, false}, {0x00, 0x00, false, true, false},
    };
    for (const Case& c : cases) {
        info::skillinf_t record{};
        record.raw[80] = c.byte80;
        record.raw[84] = c.byte84;
        EXPECT_EQ(battle::logic::attack_lines_only(*player, &record), c.player);
        EXPECT_EQ(battle::logic::attack_lines_only(*enemy, &record), c.enemy);
        EXPECT_EQ(battle::logic::attack_lines_only(*boss, &record), c.boss);
    }
    // No record gives false, even for the enemy that an all-zero record answers with true.
    EXPECT_FALSE(battle::logic::attack_lines_only(*enemy, nullptr));
}

}  // namespace
}  // namespace quenlow::battle_testing
