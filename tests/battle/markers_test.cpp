// Actor markers: the detection table, concealers, marker blind, reset, the floor
// reveal and the backup of the remembered units.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "battle/actors/markers.h"
#include "olib/tagged_value.h"
#include "olib/tagged_writer.h"
#include "tests/battle/actors_fixture.h"

namespace quenlow::battle_testing {
namespace markers_test {

// Gives each test one default actor record and marker blindness switched off. The blind flag lives
// outside the fixture, so it is cleared on both sides of a test; otherwise a test that sets it
// would change the next one.
class MarkerTest : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        Records({ActorRecordSpec{}});
        Interface::marker_blind() = false;
    }
    void TearDown() override {
        Interface::marker_blind() = false;
        ActorsTest::TearDown();
    }
    // Adds an actor and sets its marker fields by hand. Kind 13 starts out remembered, the same
    // state that a reset gives it.
    std::shared_ptr<Interface::actor_t> Marked(int32_t unit, int32_t kind) {
        auto a = Add(unit);
        a->marker_kind = kind;
        a->marker_remembered = kind == 13;
        return a;
    }
    Interface::marker_book_t& Book() { return facade->implement->markers; }
};

TEST_F(MarkerTest, OutOfViewMarkersFollowTheDetectionWordOfTheirKind) {
    struct Case {
        int32_t kind;
        int32_t word;
        bool shown;
    };
    // Each kind answers to one bit of the detection word, and other bits do not disturb it: kind 2
    // tests 0x20, so 0x21 shows it and 0x01 does not, and kind 1 still finds its 0x04 in 0x104.
    // Kinds 0 and 14 stay hidden even at 0xFF, while 13 shows at word 0 because it is remembered.
    const Case cases[] = {
        {2, 0x20, true}, {2, 0x21, true}, {2, 0x01, false}, {1, 0x04, true}, {3, 0x10, true},
        {4, 0x08, true}, {5, 0x40, true}, {6, 0x40, true},  {8, 0x02, true}, {12, 0x02, true},
        {8, 0x04, false}, {0, 0xFF, false}, {13, 0, true},  {14, 0xFF, false}, {1, 0x104, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " word " << c.word);
        auto a = Marked(7, c.kind);
        Main(facade->set_marker_value(c.word));
        // With no unit in view, only the word or the memory can show a marker. The word is set
        // first because this call evaluates the markers.
        Main(facade->set_markers({}));
        EXPECT_EQ(a->marker_shown, c.shown);
    }
}

TEST_F(MarkerTest, InViewMarkersAreRememberedOnlyForTheirKindsAndNotWhenConcealedOrBlind) {
    auto five = Marked(1, 5);
    auto eight = Marked(2, 8);
    auto one = Marked(3, 1);
    // The concealment lasts as long as this token lives; the number in it plays no part.
    auto token = std::make_shared<int>(0);
    Main(facade->hide_marker(3, token));
    Main(facade->set_markers({1, 2, 3}));
    EXPECT_TRUE(five->marker_shown);
    EXPECT_TRUE(five->marker_remembered);
    EXPECT_TRUE(eight->marker_shown);
    EXPECT_FALSE(eight->marker_remembered);
    EXPECT_FALSE(one->marker_shown);  // concealed, detection word 0
    // The set holds unit ids, not kinds: unit 1 is the marker of kind 5.
    EXPECT_EQ(Book().remembered, (std::set<int32_t>{1}));

    Main(facade->set_markers({}));
    EXPECT_TRUE(five->marker_shown);  // remembered
    EXPECT_FALSE(eight->marker_shown);
    // Letting go of the token is enough to end the concealment, with no call to undo it. The next
    // evaluation then shows and remembers unit 3.
    token.reset();
    Main(facade->set_markers({3}));
    EXPECT_TRUE(one->marker_shown);
    EXPECT_TRUE(one->marker_remembered);

    // Blind: an in-view marker follows only the detection word and is not remembered.
    auto another = Marked(4, 1);
    Main(facade->set_marker_blind(true));
    Main(facade->set_markers({4}));
    EXPECT_FALSE(another->marker_shown);
    EXPECT_FALSE(another->marker_remembered);

    // Reset hides until the next evaluation and forgets; kind 13 becomes remembered.
    auto always = Marked(5, 13);
    // Cleared by hand, since the helper had set it, so that the check below proves the reset sets
    // it again.
    always->marker_remembered = false;
    Main(facade->reset_markers({1, 5}));
    EXPECT_FALSE(five->marker_shown);
    EXPECT_FALSE(five->marker_remembered);
    EXPECT_TRUE(always->marker_remembered);
    // Unit 3 stays because it was not in the reset list. Unit 5 is flagged as remembered on its
    // actor but is not entered in this set.
    EXPECT_EQ(Book().remembered, (std::set<int32_t>{3}));
}

TEST_F(MarkerTest, BitZeroRevealsTheWholeFloorOncePerChange) {
    std::vector<bool> reveals;
    int redraws = 0;
    Book().floor_reveal = [&](bool on) { reveals.push_back(on); };
    Book().redraw_radar = [&] { ++redraws; };
    Main(facade->set_marker_value(1));
    Main(facade->update_markers());
    Main(facade->update_markers());
    Main(facade->set_marker_value(0));
    Main(facade->update_markers());
    // Three updates give two calls: the first sees bit 0 turn on, the second finds no change, and
    // the third sees it turn off. The radar is redrawn along with each change.
    EXPECT_EQ(reveals, (std::vector<bool>{true, false}));
    EXPECT_EQ(redraws, 2);
}

TEST_F(MarkerTest, TheRememberedUnitsRoundTripThroughTheBackup) {
    // The units are added out of order; the result is compared as a set, so order does not matter.
    for (int32_t unit : {30, 10, 20}) Marked(unit, 2);
    Main(facade->set_markers({10, 20, 30}));

    tagged_writer_t root = tagged_writer_t::open_root_object();
    // The backup writes into the object opened above, so it must come before the scope is closed.
    facade->backup_markers(root);
    const std::vector<uint8_t> document = root.close_scope();
    tagged_node_t parsed;
    const uint8_t* cursor = document.data();
    tagged_parse(parsed, cursor, document.data() + document.size(), false);
    // Restoring only returns the ids and leaves the book's own set empty; remembering them again
    // is a separate step, done by the regate call below.
    EXPECT_EQ(facade->restore_markers(parsed), (std::set<int32_t>{10, 20, 30}));
    EXPECT_TRUE(Book().remembered.empty());

    // Regating with the restored set remembers them again (the actors of a restored
    // battle start unremembered).
    for (auto& [unit, a] : facade->implement->actors) a->marker_remembered = false;
    facade->regate_markers({10, 20, 30});
    EXPECT_EQ(Book().remembered, (std::set<int32_t>{10, 20, 30}));

    // A block that is not a list of unit ids, or no block, restores nothing.
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
    };
    tagged_writer_t strings = tagged_writer_t::open_root_array();
    strings.put_string(std::string_view("x"));
    // The second block is a proper list, but its element is text instead of a unit id.
    const Case cases[] = {{"garbage", {0xFF, 0x00, 0x13}}, {"strings", strings.close_scope()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tagged_writer_t bad = tagged_writer_t::open_root_object();
        // The outer object stays well formed, so only the content of the binary under this key can
        // make the restore come back empty.
        bad.put_string(std::string_view("marker"));
        bad.put_binary(c.block.data(), c.block.size());
        const std::vector<uint8_t> doc = bad.close_scope();
        tagged_node_t node;
        const uint8_t* at = doc.data();
        tagged_parse(node, at, doc.data() + doc.size(), false);
        EXPECT_TRUE(facade->restore_markers(node).empty());
    }
    EXPECT_TRUE(facade->restore_markers(tagged_node_t{}).empty());
}

TEST_F(MarkerTest, TheRadarShowsTheNewestLiveOverride) {
    auto a = Marked(1, 1);
    auto older = std::make_shared<Interface::vec3>(Interface::vec3{1, 2, 3});
    auto newer = std::make_shared<Interface::vec3>(Interface::vec3{4, 5, 6});
    // The list is ordered from oldest to newest and does not keep its entries alive, so dropping
    // the test's pointer ends an override.
    a->radar_overrides = {older, newer};
    EXPECT_FLOAT_EQ(a->radar_position().second.x, 4.0f);
    newer.reset();
    EXPECT_FLOAT_EQ(a->radar_position().second.x, 1.0f);
    older.reset();
    // With no override left, the first half of the pair is null and the position is the one the
    // actor is drawn at. The dead entries are also gone from the list afterwards.
    const auto [keep, at] = a->radar_position();
    EXPECT_EQ(keep, nullptr);
    EXPECT_FLOAT_EQ(at.x, a->drawn_position.x);
    EXPECT_TRUE(a->radar_overrides.empty());
}

}  // namespace
}  // namespace quenlow::battle_testing
