// The state of a game in progress: the status, dungeon and dung2 sections, their
// saved forms through whole documents, and the hooks the items and passives use.
#include "data/run_state.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "data/game_data.h"
#include "data/items.h"
#include "olib/tagged_convert.h"
#include "olib/tagged_writer.h"
#include "tests/data/data_fixture.h"

namespace quenlow::data_testing {
namespace run_state_test {

using namespace quenlow::data;
using bytes_t = std::vector<uint8_t>;
using fill_t = std::function<void(tagged_writer_t&)>;

// Checks the saved game state by pushing it through whole documents: one group of tests changes
// the sections, saves and loads them again, the other writes a document by hand with chosen bad
// elements and looks at what the reader keeps. Both go through the one global game data, so a load
// replaces what the test set up before it and references into a section should not be used after
// it. The fixture resets that data around each test and installs the hooks through which items and
// passives ask for it. The last test needs none of this and works on random engines of its own.
bytes_t Save() {
    bytes_t out;
    EXPECT_TRUE(game_data_write(out));
    return out;
}

// Reads into the global game data and returns the reader's verdict. Tests assert on it, because
// the checks that follow read that same global data and would mean nothing after a failed load.
bool Reload(const bytes_t& doc) {
    return game_data_read(doc.data(), doc.data() + doc.size());
}

// A document of one member (key and the writer of its value).
bytes_t Document(const char* key, const fill_t& value) {
    // An object member is written as its key and then its value, so the callback must write
    // exactly one value: a block, an array or a scalar.
    tagged_writer_t root = tagged_writer_t::open_root_object();
    root.put_string(key);
    value(root);
    return root.close_scope();
}

// Turns the writer of an array's elements into the writer of a binary value. The array is encoded
// as a document of its own and its bytes become the member, which is how the status and dungeon
// sections are fed here; dung2 is written as a plain nested array instead. The callback is
// captured by copy because the returned function outlives the argument it was made from.
fill_t BlockOf(const fill_t& array) {
    return [array](tagged_writer_t& w) {
        tagged_writer_t a = tagged_writer_t::open_root_array();
        array(a);
        const bytes_t bytes = a.close_scope();
        w.put_binary(bytes.data(), bytes.size());
    };
}

// The text of a member (a block is shown as the text of its array).
std::string MemberText(const bytes_t& doc, const char* key) {
    tagged_node_t root;
    const uint8_t* cursor = doc.data();
    tagged_parse(root, cursor, doc.data() + doc.size(), false);
    const tagged_node_t* node = root.find(key);
    // A missing member gets a text of its own, so a test can tell a section that was not saved
    // from one that was saved empty.
    if (node == nullptr) return "(absent)";
    const tagged_bytes_t block = tagged_get_binary(*node);
    // A member that is not binary, such as dung2, is printed as it stands; a block is parsed a
    // second time to reach the array in it.
    if (!block.ok) return tagged_print_text(*node);
    tagged_node_t inner;
    const uint8_t* at = block.begin;
    tagged_parse(inner, at, block.end, false);
    return tagged_print_text(inner);
}

// The hooks are global, so the teardown clears them by hand; left installed, they would still
// answer in the next test of the same process.
class RunStateTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        game_data_reset();
        install_run_state_hooks();
    }
    void TearDown() override {
        game_data_reset();
        passive_hooks::status_passives = nullptr;
        passive_hooks::reset_status_derived = nullptr;
        item_hooks::identification_state = nullptr;
        item_hooks::mark_identified = nullptr;
        DataTest::TearDown();
    }
};

// ---- status
// ------------------------------------------------------------------------------------------------

TEST_F(RunStateTest, AbsentStatusIsNotSavedAndReadsAsFull) {
    const bytes_t doc = Save();
    EXPECT_EQ(MemberText(doc, "status"), "(absent)");
    ASSERT_TRUE(Reload(doc));
    EXPECT_FALSE(game_data().status);
    EXPECT_EQ(status_unit_hp(5), DBL_MAX);
    EXPECT_FALSE(game_data().status);  // asking does not create it
    EXPECT_EQ(passive_hooks::status_passives(), nullptr);
    // Unlike the questions above, this call creates the section, filled with its defaults. From
    // here on the passives hook has a list to hand out instead of null.
    EXPECT_EQ(get_status_section().get().hit_points, DBL_MAX);
    EXPECT_EQ(get_status_section().get().value1, INT32_MAX);
    EXPECT_NE(passive_hooks::status_passives(), nullptr);
}

TEST_F(RunStateTest, UnitHitPointsRoundTrip) {
    // Unit 0 is refused before anything is created: the call returns false and the status section
    // is still absent.
    EXPECT_FALSE(status_set_unit_hp(0, 3.0));
    EXPECT_FALSE(game_data().status);
    ASSERT_TRUE(status_set_unit_hp(7, 12.5));
    ASSERT_TRUE(status_set_unit_hp(3, 4.0));
    get_status_section().modify().value2 = -8;
    get_status_section().modify().value3 = 0.25f;
    const bytes_t doc = Save();
    EXPECT_EQ(MemberText(doc, "status").substr(0, 1), "[");
    ASSERT_TRUE(Reload(doc));
    ASSERT_TRUE(game_data().status);
    EXPECT_EQ(status_unit_hp(7), 12.5);
    EXPECT_EQ(status_unit_hp(3), 4.0);
    // A unit that was never stored reads as full even though the section now exists, the same
    // answer as without a section.
    EXPECT_EQ(status_unit_hp(9), DBL_MAX);
    EXPECT_EQ(get_status_section().get().value2, -8);
    EXPECT_EQ(get_status_section().get().value3, 0.25f);
    // A second save of unchanged data gives the same bytes.
    EXPECT_EQ(Save(), doc);
}

TEST_F(RunStateTest, StatusReadingKeepsDefaultsForBadElements) {
    // The stored form of one unit: an array with the hit points alone, written as the integer 30
    // and read back as the real 30.0.
    const bytes_t entry = [] {
        tagged_writer_t a = tagged_writer_t::open_root_array();
        a.put_int32(30);
        return a.close_scope();
    }();
    // Each child array has a block of its own, so its writer is gone before the parent writes the
    // next element.
    ASSERT_TRUE(Reload(Document("status", BlockOf([&](tagged_writer_t& w) {
                                    {
                                        // The head values are judged one by one: the string and
                                        // the null leave the first two at their defaults, and the
                                        // 6 after them is still read into value2.
                                        tagged_writer_t head = w.open_child_array();
                                        head.put_string("not a number");
                                        head.put_null();
                                        head.put_int32(6);
                                    }
                                    {
                                        tagged_writer_t unit = w.open_child_array();
                                        unit.put_int32(0);  // no unit: skipped
                                        unit.put_binary(entry.data(), entry.size());
                                    }
                                    {
                                        tagged_writer_t unit = w.open_child_array();
                                        unit.put_int32(4);
                                        unit.put_binary(entry.data(), entry.size());
                                    }
                                    w.put_int32(9);  // not an element pair
                                }))));
    const status_form_t& form = get_status_section().get();
    EXPECT_EQ(form.hit_points, DBL_MAX);
    EXPECT_EQ(form.value1, INT32_MAX);
    EXPECT_EQ(form.value2, 6);
    // Of the three elements after the head only unit 4 counts; id 0 and the bare 9 are passed over
    // without ending the read.
    EXPECT_EQ(form.units.size(), 1u);
    EXPECT_EQ(status_unit_hp(4), 30.0);
    // The document holds nothing for the derived values, so they stand at 0, -1, 0, the same
    // values an invalidation restores.
    EXPECT_EQ(form.derived, (std::array<int32_t, 3>{0, -1, 0}));
}

// The reset marks the section modified only when it changes the values: a status
// saved and loaded again keeps its bytes through an invalidation.
TEST_F(RunStateTest, InvalidationResetsDerivedValues) {
    get_status_section().modify().derived = {5, 6, 7};
    ASSERT_TRUE(Reload(Save()));
    // form() gives write access without marking the section modified, as the next line confirms:
    // has_bytes is still 1. The change to 0 further down is therefore the work of the invalidation
    // and not of this assignment.
    get_status_section().form().derived = {5, 6, 7};
    ASSERT_EQ(get_status_section().has_bytes, 1);
    invalidate_party_passives();
    EXPECT_EQ(get_status_section().get().derived, (std::array<int32_t, 3>{0, -1, 0}));
    EXPECT_EQ(get_status_section().has_bytes, 0);

    // Second round: the derived values were reset before this save, so the invalidation finds
    // nothing to change and the loaded bytes stay valid.
    ASSERT_TRUE(Reload(Save()));
    get_status_section().get();
    invalidate_party_passives();
    EXPECT_EQ(get_status_section().has_bytes, 1);
}

// ---- dungeon
// ---------------------------------------------------------------------------------------------------

TEST_F(RunStateTest, FreshDungeonRecordFollowsGameValues) {
    // The fresh record is worked out from these game values. Two records made in a row are equal,
    // and changing value 8 from 11 to 12 is enough to give other words.
    set_ivalue(8, 11);
    set_ivalue(9, 22);
    set_ivalue(10, 33);
    set_ivalue(11, 44);
    const dungeon_record_t a = make_fresh_dungeon_record();
    const dungeon_record_t b = make_fresh_dungeon_record();
    EXPECT_EQ(a, b);
    EXPECT_NE(a.words[0], a.words[1]);
    set_ivalue(8, 12);
    EXPECT_NE(make_fresh_dungeon_record().words, a.words);
    // Holds because no game value changes between the creation of the section and the record made
    // for the comparison.
    EXPECT_EQ(get_dungeon_section().get(), make_fresh_dungeon_record());
}

TEST_F(RunStateTest, DungeonRecordRoundTrips) {
    dungeon_record_t& r = get_dungeon_section().modify();
    r.head = 0x11;
    r.words[15].y = 0xCAFEu;
    r.music_number = -3;
    r.per_turn_flag = true;
    r.key_map[5] = {0xFFFFFFF0u, -9};
    r.key_map[-2] = {1, 2};
    r.sub = dungeon_sub_record_t{};
    r.sub->ids = {4, 8};
    r.marked_cells = {3, 70};
    r.tail = 0x77;
    get_dungeon_section().mark_identified(42);
    // Copied before the reload, because r refers into the section that the reload replaces.
    const dungeon_record_t saved = r;

    const bytes_t doc = Save();
    const std::string text = MemberText(doc, "dungeon");
    // The tail 0x77 prints as 119, so the text must end with the marker and then the tail.
    EXPECT_NE(text.find(",3203383023,119]"), std::string::npos) << text;  // the 0xBEEFBEEF marker
    ASSERT_TRUE(Reload(doc));
    ASSERT_TRUE(game_data().dungeon);
    dungeon_record_t loaded = get_dungeon_section().get();
    // The two time-advanced generators are compared apart.
    loaded.words[1] = saved.words[1];
    loaded.words[2] = saved.words[2];
    EXPECT_EQ(loaded, saved);
    // State 2 is what marking gives and 0 is the answer for an id that was never marked. The hook
    // must agree with the section, since items ask through the hook.
    EXPECT_EQ(get_dungeon_section().identification_state(42), 2);
    EXPECT_EQ(item_hooks::identification_state(42), 2);
    EXPECT_EQ(item_hooks::identification_state(43), 0);
}

TEST_F(RunStateTest, DungeonEnginesContinueAfterReload) {
    dungeon_section_t& section = get_dungeon_section();
    // One draw moves the engine off its starting word, so a reload that merely made a fresh engine
    // would not pass.
    section.engine(dungeon_engine_t::critical)();
    // Purposes draw from words of their own.
    Xorshift::xorshift_t<32> expected = section.engine(dungeon_engine_t::critical);
    const Xorshift::xorshift_t<32> other = section.engine(dungeon_engine_t::lethal);
    // Steps the copy and leaves the section's engine alone. Its y is now the state the reloaded
    // engine reaches on its next draw, and the number drawn is that state without its lowest bit,
    // hence the shift by one.
    expected();
    ASSERT_TRUE(Reload(Save()));
    EXPECT_EQ(get_dungeon_section().engine(dungeon_engine_t::critical)(), expected.y >> 1);
    EXPECT_EQ(get_dungeon_section().engine(dungeon_engine_t::lethal), other);
    // These two purposes share one word, unlike critical and lethal above.
    EXPECT_EQ(dungeon_engine_word(dungeon_engine_t::general), dungeon_engine_word(dungeon_engine_t::range));

    // A zero state would stay zero; it restarts from the standard seed.
    get_dungeon_section().modify().words[dungeon_engine_word(dungeon_engine_t::warp)].y = 0;
    EXPECT_NE(get_dungeon_section().engine(dungeon_engine_t::warp)(), 0u);
}

TEST_F(RunStateTest, IdentificationMapSkipsBadPairs) {
    // The map is a flat run of id and bool. A bad pair is dropped as a pair, both values together,
    // so the pairs after it stay aligned: 0 and 5 go, 6 and 7 are read, and the 8 at the end has
    // no partner.
    const bytes_t map = [] {
        tagged_writer_t a = tagged_writer_t::open_root_array();
        a.put_int32(0);  // id 0
        a.put_bool(true);
        a.put_int32(5);
        a.put_int32(1);  // not a bool
        a.put_int32(6);
        a.put_bool(false);
        a.put_int32(7);
        a.put_bool(true);
        a.put_int32(8);  // a lone id
        return a.close_scope();
    }();
    ASSERT_TRUE(Reload(Document("dungeon", BlockOf([&](tagged_writer_t& w) {
                                    w.put_uint32(1);
                                    w.put_binary(map.data(), map.size());
                                }))));
    // A stored false becomes state 1 and a stored true becomes state 2, so an id stored with false
    // still differs from an absent one, which reads as 0.
    EXPECT_EQ(get_dungeon_section().identification_map(), (std::map<int32_t, uint8_t>{{6, 1}, {7, 2}}));
}

TEST_F(RunStateTest, IdentifyingWithoutARunCreatesTheDungeonSection) {
    // Asking has no side effect; marking is what creates the section.
    EXPECT_EQ(item_hooks::identification_state(9), 0);
    EXPECT_FALSE(game_data().dungeon);
    item_hooks::mark_identified(9);
    ASSERT_TRUE(game_data().dungeon);
    EXPECT_EQ(item_hooks::identification_state(9), 2);
    EXPECT_EQ(game_data().dungeon->has_bytes, 0);  // the next save writes it again
}

// ---- dung2
// -------------------------------------------------------------------------------------------------------

TEST_F(RunStateTest, Dung2RoundTripsInline) {
    dung2_record_t& r = get_dung2_record();
    EXPECT_EQ(r, dung2_record_t{});
    r.a = -4;
    r.b = 3;
    r.d = true;
    r.pairs = {{9, 1}, {-2, 7}};
    r.queue = {5, 6};
    r.key_map[3] = {8, -1};
    const dung2_record_t saved = r;
    const bytes_t doc = Save();
    // dung2 is a nested array and not a block. Its pairs are flattened behind their stride, so {9,
    // 1} and {-2, 7} become 2,9,1,-2,7, while an entry of the key map is an array of key and both
    // values.
    EXPECT_EQ(MemberText(doc, "dung2"), "[-4,[2,9,1,-2,7],true,0,3,-1,[5,6],0,[[3,8,-1]]]");
    ASSERT_TRUE(Reload(doc));
    EXPECT_EQ(get_dung2_record(), saved);
}

// The callback writes the whole pairs array, stride first, so a case can also give a stride that
// the game's own save does not write.
struct dung2_case_t {
    const char* name;
    fill_t pairs;
    std::vector<std::pair<int32_t, uint32_t>> expected;
};

TEST_F(RunStateTest, Dung2PairsAreReadWithTheirStride) {
    const dung2_case_t cases[] = {
        {"stride 1 ignored",
         [](tagged_writer_t& p) {
             p.put_uint32(1);
             p.put_int32(4);
             p.put_uint32(5);
         },
         {}},
        {"stride 3 skips the third",
         [](tagged_writer_t& p) {
             // With stride 3 the reader takes 4 and 5, steps over 99 and goes on at 6. The last
             // group lacks its third value and is kept all the same.
             p.put_uint32(3);
             p.put_int32(4);
             p.put_uint32(5);
             p.put_int32(99);
             p.put_int32(6);
             p.put_uint32(7);
         },
         {{4, 5}, {6, 7}}},
        {"bad pairs skipped",
         [](tagged_writer_t& p) {
             // Here a first value of 0 drops its pair, and so does a second value of 0xFFFFFFFF.
             // Only 8 and 9 form a good pair.
             p.put_uint32(2);
             p.put_int32(0);
             p.put_uint32(5);
             p.put_int32(6);
             p.put_uint32(0xFFFFFFFFu);
             p.put_int32(8);
             p.put_uint32(9);
             p.put_int32(10);  // a lone first value
         },
         {{8, 9}}},
    };
    for (const dung2_case_t& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Reload(Document("dung2", [&](tagged_writer_t& w) {
            tagged_writer_t a = w.open_child_array();
            // A null keeps the default of its place, checked below as INT32_MAX, and the pairs
            // after it are still read.
            a.put_null();
            tagged_writer_t pairs = a.open_child_array();
            c.pairs(pairs);
        })));
        EXPECT_EQ(get_dung2_record().pairs, c.expected);
        EXPECT_EQ(get_dung2_record().a, INT32_MAX);
    }
}

TEST_F(RunStateTest, Dung2SkipsMarkedQueueValuesAndKeyZero) {
    ASSERT_TRUE(Reload(Document("dung2", [](tagged_writer_t& w) {
        tagged_writer_t a = w.open_child_array();
        a.put_int32(1);
        a.put_null();
        a.put_bool(true);
        a.put_int32(2);
        a.put_uint32(3);
        a.put_int32(4);
        {
            tagged_writer_t queue = a.open_child_array();
            queue.put_uint32(0xFFFFFFFFu);
            queue.put_uint32(7);
        }
        a.put_int32(5);
        tagged_writer_t map = a.open_child_array();
        // Key 0 is skipped like unit 0 and item 0 elsewhere, and key 6 shows that the reader
        // carries on after it.
        for (int32_t key : {0, 6}) {
            tagged_writer_t entry = map.open_child_array();
            entry.put_int32(key);
            entry.put_uint32(1);
            entry.put_int32(2);
        }
    })));
    const dung2_record_t& r = get_dung2_record();
    EXPECT_EQ(r.queue, (std::deque<uint32_t>{7}));
    EXPECT_EQ(r.key_map, (keyed_pair_map_t{{6, {1, 2}}}));
    // The numbers are all different, so two fields read in the wrong order would show up here.
    EXPECT_EQ(std::make_tuple(r.a, r.d, r.e, r.b, r.c, r.f), std::make_tuple(1, true, 2, 3u, 4, 5));
}

TEST_F(RunStateTest, TheResetDropsAllThree) {
    // The getters create their sections, which gives the reset something to drop. The save further
    // down must not bring them back.
    get_status_section();
    get_dungeon_section();
    get_dung2_record();
    game_data_reset();
    EXPECT_FALSE(game_data().status);
    EXPECT_FALSE(game_data().dungeon);
    EXPECT_FALSE(game_data().dung2);
    const bytes_t doc = Save();
    EXPECT_EQ(MemberText(doc, "dungeon"), "(absent)");
    EXPECT_EQ(MemberText(doc, "dung2"), "(absent)");
}

// ---- draws
// ---------------------------------------------------------------------------------------------------------

TEST(ChanceTest, CertainAndImpossibleDrawNothing) {
    // A chance of 1 or more succeeds, and one of 0 or less, or NaN, fails. The engine must still
    // hold its seed 5 afterwards, because a needless draw would shift every later number taken
    // from it.
    struct {
        double p;
        bool expected;
    } const cases[] = {{1.0, true}, {2.0, true}, {0.0, false}, {-1.0, false}, {std::nan(""), false}};
    for (const auto& c : cases) {
        Xorshift::xorshift_t<64> engine(5);
        EXPECT_EQ(chance_test(engine, c.p), c.expected) << c.p;
        EXPECT_EQ(engine.x, 5u) << c.p;
    }
    Xorshift::xorshift_t<64> first(5);
    Xorshift::xorshift_t<64> second(9);
    Xorshift::xorshift_t<64> reference(9);
    // The reference has the same seed as the second engine, so u is exactly the number that engine
    // is about to draw. A chance a hair above u must then succeed.
    const double u = Xorshift::canonical_double(reference);
    EXPECT_EQ(chance_test(first, second, true, u + 1e-9), true);
    // The flag chose the second engine: the first keeps its seed, and the second has moved on by a
    // single draw.
    EXPECT_EQ(first.x, 5u);
    EXPECT_EQ(second.x, reference.x);
}

}  // namespace
}  // namespace quenlow::data_testing
