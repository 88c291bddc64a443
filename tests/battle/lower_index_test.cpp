// The floor object index: lookups by cell, cell list and rectangle, kept sorted
// across moves by its revision.
#include "battle/unit/lower_index.h"

#include <gtest/gtest.h>

#include "battle/unit/create.h"
#include "tests/battle/battle_fixture.h"

namespace quenlow::battle_testing {
namespace lower_index_test {

using namespace battle::unit;
using stratum::both_edge_t;
using stratum::grid_no;

// Runs each test on a floor of 10 by 8 cells by overwriting the global grid sizes, and puts the
// old ones back afterwards so that other tests keep their own floor.
class LowerIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = {stratum::grid_width, stratum::grid_height};
        stratum::grid_width = 10;
        stratum::grid_height = 8;
        stratum::grid_cell_count = 80;
    }
    void TearDown() override {
        stratum::grid_width = saved_.first;
        stratum::grid_height = saved_.second;
        // Only the two sides are saved; the cell count is rebuilt as their product.
        stratum::grid_cell_count = static_cast<uint32_t>(saved_.first * saved_.second);
    }
    // The objects share one record, so the tests tell them apart by id or by pointer. The returned
    // pointer is the one the index was given, so writing to it moves the indexed object.
    std::shared_ptr<lower_t> Put(int32_t x, int32_t z) {
        auto object = create_lower(system, &record, {x, z});
        index.add(object);
        return object;
    }
    static grid_no G(int32_t x, int32_t z) { return stratum::cell_to_grid_no({x, z}); }

    FakeSystem system;
    info::unitinf_t record = UnitRecord(900, 1);
    lower_index_t index;

private:
    std::pair<int32_t, int32_t> saved_;
};

TEST_F(LowerIndexTest, ObjectsOfOneCellAreTestedInTheOrderTheyWereAdded) {
    // An object of another cell goes in first, so the lookup at (3, 3) has to pass over its entry.
    const auto later_cell = Put(6, 2);
    const auto first = Put(3, 3);
    const auto second = Put(3, 3);
    std::vector<int32_t> tested;
    const bool found = index.any_at_cell_if(G(3, 3), [&](const lower_t& o) {
        tested.push_back(o.id);
        // Answering false keeps the search going, so both ids are collected.
        return false;
    });
    EXPECT_FALSE(found);
    EXPECT_EQ(tested, (std::vector<int32_t>{first->id, second->id}));
    EXPECT_EQ(index.objects_at_cell(G(3, 3)), (lower_list_t{first, second}));
    EXPECT_TRUE(index.any_at_cell(G(6, 2)));
    EXPECT_FALSE(index.any_at_cell(G(6, 3)));
    EXPECT_TRUE(index.any_at_cell_if(G(3, 3), [&](const lower_t& o) { return o.id == second->id; }));
}

TEST_F(LowerIndexTest, AMovedObjectIsFoundAtItsNewCellOnceTheRevisionMoves) {
    const auto stone = Put(2, 2);
    EXPECT_TRUE(index.any_at_cell(G(2, 2)));
    // Writing the position directly tells the index nothing; it goes on answering from its last
    // sort until the revision is bumped.
    stone->x = 5;
    EXPECT_TRUE(index.any_at_cell(G(2, 2)));  // not re-sorted yet
    index.bump_revision();
    EXPECT_FALSE(index.any_at_cell(G(2, 2)));
    EXPECT_TRUE(index.any_at_cell(G(5, 2)));

    // Counting up from -1 would give 0, but 1 is expected: the bump skips 0.
    index.revision = -1;
    index.bump_revision();
    EXPECT_EQ(index.revision, 1);
}

TEST_F(LowerIndexTest, RemovalTakesEveryEntryOfTheId) {
    const auto twice = Put(1, 1);
    const auto other = Put(1, 2);
    // Adding does not reject a duplicate, so the id now has two entries and the first removal
    // returns 2, the second 0.
    index.add(twice);
    const int32_t revision = index.revision;
    EXPECT_EQ(index.remove_object(twice->id), 2);
    EXPECT_EQ(index.remove_object(twice->id), 0);
    // Removal leaves the remaining entries in order, so it needs no new revision.
    EXPECT_EQ(index.revision, revision);
    EXPECT_EQ(index.objects_at_cell(G(1, 2)), (lower_list_t{other}));
}

TEST_F(LowerIndexTest, RectanglesAndCellListsFindEachObjectOnce) {
    const auto a = Put(1, 1), b = Put(2, 1), c = Put(2, 3), d = Put(7, 7);
    index.add(b);                            // listed twice
    // The upper edge is exclusive: c at (2, 3) lies outside because its z equals the edge.
    const both_edge_t rect{{1, 1}, {3, 3}};  // cells 1..2 x 1..2
    lower_list_t inside = index.objects_in_rect(rect);
    lower_list_t expected{a, b};
    // The lookup returns its objects in pointer order, which can differ from the order of
    // creation, so the expected list is sorted the same way before comparing.
    std::sort(expected.begin(), expected.end(), std::less<std::shared_ptr<lower_t>>());
    EXPECT_EQ(inside, expected);
    EXPECT_TRUE(index.any_in_rect(rect));
    EXPECT_FALSE(index.any_in_rect({{3, 1}, {7, 3}}));
    EXPECT_FALSE(index.any_in_rect({{3, 3}, {1, 1}}));  // empty rectangle
    EXPECT_TRUE(index.any_in_rect_if({{0, 0}, {10, 8}}, [&](const lower_t& o) { return o.id == d->id; }));

    // Cell (2, 3) is named twice, yet c may come back only once.
    lower_list_t at_cells = index.objects_at_cells({G(2, 3), G(1, 1), G(2, 3)});
    lower_list_t expected_cells{a, c};
    std::sort(expected_cells.begin(), expected_cells.end(), std::less<std::shared_ptr<lower_t>>());
    EXPECT_EQ(at_cells, expected_cells);
    EXPECT_TRUE(index.any_in_cells_if({G(7, 7)}, [](const lower_t&) { return true; }));
    EXPECT_FALSE(index.any_in_cells_if({G(0, 0), G(5, 5)}, [](const lower_t&) { return true; }));

    EXPECT_EQ(index.objects_in_area({{7, 7}, {8, 8}}), (lower_list_t{d}));
    // The count is 2 although b has two entries: the area lookup also drops duplicates.
    EXPECT_EQ(index.objects_in_area(rect).size(), 2u);
    EXPECT_EQ(index.objects_in_area_if(rect, [&](const lower_t& o) { return o.id == a->id; }),
              (lower_list_t{a}));
    EXPECT_TRUE(index.any_in_area_if({{2, 3}, {3, 4}}, [&](const lower_t& o) { return o.id == c->id; }));
    EXPECT_FALSE(index.any_in_area_if(rect, [&](const lower_t& o) { return o.id == c->id; }));
}

TEST_F(LowerIndexTest, ObjectsOffTheFloorAreFoundByNoCell) {
    // On this floor x runs from 0 to 9, so -1 and 10 are each one step outside.
    Put(-1, 0);
    Put(10, 0);
    Put(0, 0);
    EXPECT_FALSE(index.any_at_cell(stratum::kNoGridNo));
    // The area covers (-1, 0), exactly where the first object stands, and still finds nothing.
    EXPECT_TRUE(index.objects_in_area({{-1, 0}, {0, 1}}).empty());
    // The rectangle reaches past the floor on every side and spans all three objects; only the one
    // at (0, 0) counts.
    EXPECT_EQ(index.objects_in_rect({{-5, -5}, {20, 20}}).size(), 1u);
    EXPECT_TRUE(index.objects_at_cells({stratum::kNoGridNo}).empty());
}

}  // namespace
}  // namespace quenlow::battle_testing
