/*
 * Exercises stable_list, which stores its elements in blocks of doubling size, so that an element
 * keeps its address while the list grows or is moved. The tests compare addresses, walk the list
 * through its iterators, and count live elements across copies, moves, clearing and a failing
 * copy. The counting relies on static members of the element type, so a test has to leave them as
 * it found them.
 */
#include "olib/stable_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using quenlow::olib::stable_list;

// Counts the live copies, so that every element made is seen to go once.
struct counted_t {
    static inline int live = 0;
    static inline int copies_left = -1;  // a copy throws once this reaches 0 (-1: never)
    std::string text;
    explicit counted_t(std::string t) : text(std::move(t)) { ++live; }
    // The throw comes before the count goes up, because no destructor runs for an object whose
    // constructor throws; counting first would leave live one too high.
    counted_t(const counted_t& o) : text(o.text) {
        if (copies_left == 0) throw std::runtime_error("copy refused");
        if (copies_left > 0) --copies_left;
        ++live;
    }
    ~counted_t() { --live; }
};

TEST(StableListTest, ElementsStayWhereTheyWereMadeAsTheListGrowsAcrossItsBlocks) {
    stable_list<std::string> list;
    std::vector<const std::string*> made;
    // 1 + 2 + 4 + ... : 300 elements reach the ninth block.
    for (int i = 0; i < 300; ++i) made.push_back(&list.emplace_back(std::to_string(i)));
    ASSERT_EQ(list.size(), 300u);
    for (int i = 0; i < 300; ++i) {
        // The addresses were taken while the list grew. Eight blocks hold 255 elements, so the
        // last ones lie in the ninth, and an element relocated on the way would differ here.
        EXPECT_EQ(made[static_cast<size_t>(i)], &list[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(list.at(static_cast<size_t>(i)), std::to_string(i));
    }
    EXPECT_EQ(list.front(), "0");
    EXPECT_EQ(list.back(), "299");
    EXPECT_THROW(list.at(300), std::out_of_range);
}

TEST(StableListTest, WalksForwardAndBackInOrderAndFindsWithTheStandardAlgorithms) {
    stable_list<int> list;
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.begin(), list.end());
    for (int i = 0; i < 10; ++i) list.push_back(i * i);
    std::vector<int> forward(list.begin(), list.end());
    std::vector<int> back(list.rbegin(), list.rend());
    EXPECT_EQ(forward, (std::vector<int>{0, 1, 4, 9, 16, 25, 36, 49, 64, 81}));
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, forward);
    const stable_list<int>& seen = list;
    const auto found = std::find_if(seen.begin(), seen.end(), [](int v) { return v > 20; });
    ASSERT_NE(found, seen.end());
    EXPECT_EQ(*found, 25);
    EXPECT_EQ(found - seen.begin(), 5);
    EXPECT_EQ(std::distance(list.begin(), list.end()), 10);
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [](int v) { return v == 49; }));
}

TEST(StableListTest, CopiesAreWholeMovesTakeTheBlocksAndEveryElementGoesOnce) {
    {
        // The inner scope ends before the last check, so all three lists are destroyed by then and
        // a leaked or doubly destroyed element shows as a count other than 0.
        stable_list<counted_t> list;
        for (int i = 0; i < 7; ++i) list.emplace_back(std::to_string(i));
        const counted_t* third = &list[2];
        EXPECT_EQ(counted_t::live, 7);

        stable_list<counted_t> copy = list;
        EXPECT_EQ(counted_t::live, 14);
        ASSERT_EQ(copy.size(), 7u);
        EXPECT_EQ(copy[6].text, "6");
        EXPECT_NE(&copy[2], third);

        stable_list<counted_t> moved = std::move(list);
        EXPECT_EQ(&moved[2], third);  // the elements themselves, not copies
        EXPECT_TRUE(list.empty());    // NOLINT(bugprone-use-after-move): a moved-from list is empty
        EXPECT_EQ(counted_t::live, 14);

        copy = moved;
        // The assignment destroys the 7 old elements of the copy and makes 7 new ones, so the
        // total stays at 14.
        EXPECT_EQ(counted_t::live, 14);
        copy.clear();
        EXPECT_EQ(counted_t::live, 7);
        copy.emplace_back("again");  // a cleared list grows anew
        EXPECT_EQ(copy.back().text, "again");
    }
    EXPECT_EQ(counted_t::live, 0);
}

TEST(StableListTest, ACopyThatFailsPartWayUndoesWhatItMade) {
    stable_list<counted_t> list;
    for (int i = 0; i < 6; ++i) list.emplace_back(std::to_string(i));
    counted_t::copies_left = 4;  // the fifth copy, in the third block, fails
    EXPECT_THROW(stable_list<counted_t>{list}, std::runtime_error);
    // Copying is allowed again, since the counter is shared by every test that uses this type.
    counted_t::copies_left = -1;
    EXPECT_EQ(counted_t::live, 6);  // the copies made went again; the sanitized build sees no block left
}

}  // namespace
