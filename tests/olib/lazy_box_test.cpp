#include "olib/lazy_box.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace {

using quenlow::olib::lazy_box;

// Read before any write, a box reads as a value made by default and makes nothing;
// written, it keeps what was written; copies are deep and a moved-from box is empty.
TEST(LazyBoxTest, ReadsEmptyUntilWrittenAndCopiesDeeply) {
    lazy_box<std::map<int, std::string>> box;
    EXPECT_TRUE(box.get().empty());
    EXPECT_FALSE(box.made());
    box.to_write()[3] = "three";
    ASSERT_TRUE(box.made());
    EXPECT_EQ(box.get().at(3), "three");

    lazy_box<std::map<int, std::string>> copy = box;
    copy.to_write()[4] = "four";
    EXPECT_EQ(box.get().size(), 1u);
    EXPECT_EQ(copy.get().size(), 2u);
    copy = box;
    EXPECT_EQ(copy.get().size(), 1u);
    const lazy_box<std::map<int, std::string>> empty;
    copy = empty;
    EXPECT_FALSE(copy.made());

    lazy_box<std::map<int, std::string>> moved = std::move(box);
    EXPECT_EQ(moved.get().at(3), "three");
    EXPECT_FALSE(box.made());  // NOLINT(bugprone-use-after-move): moved-from is empty
    EXPECT_TRUE(box.get().empty());
}

}  // namespace
