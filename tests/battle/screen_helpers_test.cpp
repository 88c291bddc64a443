// The screen's small helpers: direction names, the floor after an id, the nearest
// cell, and the description lines of floor objects queued as chained log lines.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "battle/screen/controller_helpers.h"
#include "battle/screen/lower_notes.h"
#include "battle/screen/screen_services.h"
#include "data/record_tables.h"
#include "engine/driver.h"
#include "tests/battle/battle_fixture.h"
#include "tests/battle/bt_text_fixture.h"

namespace quenlow::battle_testing {
namespace screen_helpers_test {

TEST(ScreenHelpers, DirectionsPointsAndCellsAsText) {
    // Of the values outside 0 to 7 tried here, -1 has a word of its own, while 8 and -2 come back
    // as their own digits.
    const std::pair<int32_t, const char*> names[] = {{-1, "Unknown"}, {0, "North"}, {3, "SE"},
                                                     {7, "NW"},       {8, "8"},     {-2, "-2"}};
    for (const auto& [dir, name] : names) EXPECT_EQ(battle::direction_name(dir), name);
    std::ostringstream out;
    out << stratum::cell_t{3, -4} << stratum::float2_t{1.5f, 2} << platform::d3d::Vector3{1, 2.5f, -3};
    EXPECT_EQ(out.str(), "(3,-4)(1.5,2)(1,2.5,-3)");
}

TEST(ScreenHelpers, TheNearestCellIsTheEarlierOnATie) {
    using C = std::vector<stratum::cell_t>;
    // An empty list gives 0, the same answer as a hit on the first cell, so a caller has to rule
    // out an empty list before indexing with the result.
    EXPECT_EQ(battle::nearest_cell(C{}, {0, 0}), 0u);
    EXPECT_EQ(battle::nearest_cell(C{{9, 9}}, {0, 0}), 0u);
    // The distances are 4, 2, 2 and 2: a later cell replaces the best one only when strictly
    // nearer, so index 1 stands.
    EXPECT_EQ(battle::nearest_cell(C{{4, 0}, {0, 2}, {2, 0}, {-2, 0}}, {0, 0}), 1u);
    EXPECT_EQ(battle::nearest_cell(C{{4, 0}, {1, 0}, {-1, 0}}, {0, 0}), 1u);
}

class FloorAfterTest : public FloorTest {};

TEST_F(FloorAfterTest, TheFloorAfterAnIdIsTheFirstWithAGreaterId) {
    WriteData("btFloor",
              Fld1(168, {Record(168, {{0, 0x100}}), Record(168, {{0, 0x102}}), Record(168, {{0, 0x105}})}));
    btFloor.reset();
    // The id asked for need not exist: 0x101 finds 0x102. An existing id is passed over, so 0x102
    // finds 0x105, and nothing follows 0x105.
    const std::pair<int32_t, int32_t> cases[] = {{0, 0x100}, {0x101, 0x102}, {0x102, 0x105}, {0x105, 0}};
    for (const auto& [id, next] : cases) {
        const info::floorinf_t* found = battle::find_floor_after(id);
        // A null result is read as 0, an id none of the three records has, so 0 in the table of
        // cases means no floor was found.
        EXPECT_EQ(found != nullptr ? found->read_i32(0) : 0, next) << id;
    }
    btFloor.reset();
}

TEST(ScreenHelpers, LogOrdersStandTogetherAtThePositionInTheirOrder) {
    FakeSystem system;
    battle::lower_notes_t notes(system);
    battle::act::order_list_t orders{std::make_shared<battle::act::order_t>(),
                                     std::make_shared<battle::act::order_t>()};
    // Held by pointer, because the insertion moves this order from index 1 to index 3.
    const auto last = orders.back();
    auto position = orders.begin() + 1;
    auto skip = std::make_shared<bool>(false);
    battle::make_log_orders({"a", "b"}, orders, position, notes, skip);
    ASSERT_EQ(orders.size(), 4u);
    std::vector<std::string> texts;
    for (size_t i = 1; i < 3; ++i) {
        // The cast to a reference throws if the order is of another type, so a wrong order fails
        // the test instead of being read as a log line.
        const auto& log = dynamic_cast<battle::act::log_t&>(*orders[i]);
        texts.push_back(log.text);
        EXPECT_EQ(log.skip.lock(), skip) << "the order watches the flag without keeping it";
    }
    // The pointers made by lock() above are gone by now, so a count of 1 is the test's own; an
    // order holding the flag strongly would raise it.
    EXPECT_EQ(skip.use_count(), 1);
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "b"}));
    // Inserting can invalidate iterators, so the call has to leave the position on the order it
    // stood at before. A further insertion there would land after "b".
    EXPECT_EQ(*position, last);
    EXPECT_TRUE(notes.queued);
}

class LowerNotesTest : public BtTextTest {
protected:
    void TearDown() override {
        // The callbacks capture locals of the test body by reference, and those are gone by now,
        // so the services are emptied before anything else is torn down.
        battle::screen_services() = {};
        BtTextTest::TearDown();
    }
    FakeSystem system;
};

TEST_F(LowerNotesTest, AnObjectsVariantsBecomeChainedLinesFollowedByAPause) {
    tagged_writer_t root = tagged_writer_t::open_root_object();
    root.put_string("1");
    {
        tagged_writer_t g = root.open_child_object();
        // This key is the id of the trap's record below, and its text is the name that takes the
        // place of <trap>.
        g.put_string("900");
        g.put_string("Spikes");
    }
    root.put_string("2");
    {
        tagged_writer_t g = root.open_child_object();
        g.put_string("146");
        {
            tagged_writer_t a = g.open_child_array();
            a.put_string("one <trap>");
            a.put_null();  // an empty variant is counted and writes no line
            a.put_string("two");
            a.put_string("three");
        }
        g.put_string("145");
        g.put_string("other kinds");
    }
    WriteBtText(root.close_scope());
    EXPECT_EQ(battle::bt_variant_count(146), 4);
    // A plain string counts as one variant, and a key absent from the group as none.
    EXPECT_EQ(battle::bt_variant_count(145), 1);
    EXPECT_EQ(battle::bt_variant_count(147), 0);

    std::vector<std::string> chain;
    auto& s = battle::screen_services();
    s.log_guarded = [&](const Interface::node_ptr& head, uint64_t, const std::string& line,
                        std::weak_ptr<bool>) {
        chain.push_back((head ? "after " : "") + line);
        // The node must not be null: it becomes the head of the next line, which is how "two" and
        // "three" come to be recorded with "after".
        return driver::make_dummy();
    };
    s.wait_after = [&](const Interface::node_ptr& head, double seconds) {
        chain.push_back((head ? "after wait " : "wait ") + std::to_string(seconds));
        return head;
    };

    const info::unitinf_t trap_record = UnitRecord(900, 4);
    const info::unitinf_t other_record = UnitRecord(901, 12);
    auto trap = battle::unit::create_lower(system, &trap_record, {2, 2});
    auto other = battle::unit::create_lower(system, &other_record, {2, 2});
    battle::lower_notes_t notes(system);
    const auto skip = std::make_shared<bool>(false);

    // Nothing collected: the head comes back and no pause follows.
    notes.add(*other);
    EXPECT_EQ(notes.flush(nullptr, skip), nullptr);
    // The pause depends on the flush before it having written lines, and this one wrote none.
    notes.pause_after(nullptr);
    EXPECT_TRUE(chain.empty());

    notes.add(*trap);
    const Interface::node_ptr tail = notes.flush(nullptr, skip);
    notes.pause_after(tail);
    notes.pause_after(tail);  // once per flush
    // Four variants less the null one give three lines, and the two pause calls add a single
    // entry.
    ASSERT_EQ(chain.size(), 4u);
    EXPECT_EQ(chain[0].rfind("one ", 0), 0u);
    EXPECT_NE(chain[0].find("Spikes"), std::string::npos);
    // std::to_string writes six decimals, so a pause of half a second reads 0.500000.
    EXPECT_EQ(std::vector<std::string>(chain.begin() + 1, chain.end()),
              (std::vector<std::string>{"after two", "after three", "after wait 0.500000"}));
}

}  // namespace
}  // namespace quenlow::battle_testing
