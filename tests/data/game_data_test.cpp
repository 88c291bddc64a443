// The persistent game data: reset, typed values, the sections' saved forms, and
// whole documents written and read back.
#include "data/game_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "olib/tagged_convert.h"
#include "olib/tagged_writer.h"
#include "tests/data/data_fixture.h"

namespace quenlow::data_testing {
namespace game_data_test {

using namespace quenlow::data;

using bytes_t = std::vector<uint8_t>;

// A parsed document with the bytes it views.
struct parsed_t {
    // Has to be declared before root and must not be changed later: root points into this buffer.
    // The constructor moves the caller's vector in first and parses the member, not the parameter.
    bytes_t bytes;
    tagged_node_t root;
    explicit parsed_t(bytes_t b) : bytes(std::move(b)) {
        const uint8_t* cursor = bytes.data();
        tagged_parse(root, cursor, bytes.data() + bytes.size(), false);
    }
    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        if (root.is_object())
            for (const auto& member : *root.object()) out.emplace_back(member.key.text());
        return out;
    }
    // A member's binary block, as bytes.
    bytes_t block(const char* key) const {
        // A missing key and a member that is not binary both come back as an empty vector. Tests
        // that must tell them apart look at root.find themselves.
        const tagged_node_t* node = root.find(key);
        if (node == nullptr) return {};
        const tagged_bytes_t b = tagged_get_binary(*node);
        return b.ok ? bytes_t(b.begin, b.end) : bytes_t{};
    }
    // A member's binary block as the text of its tagged array.
    std::string section(const char* key) const { return tagged_print_text(parsed_t(block(key)).root); }
    std::string text(const char* key) const {
        const tagged_node_t* node = root.find(key);
        return node != nullptr ? tagged_print_text(*node) : "(absent)";
    }
};

// A section's saved form: a tagged array written by `fill`.
bytes_t Array(const std::function<void(tagged_writer_t&)>& fill) {
    tagged_writer_t w = tagged_writer_t::open_root_array();
    // Child writers opened inside `fill` are locals of that function, so they are gone before the
    // root scope is closed here.
    fill(w);
    return w.close_scope();
}

bytes_t Save() {
    bytes_t out;
    EXPECT_TRUE(game_data_write(out));
    return out;
}

class GameDataTest : public DataTest {
protected:
    void SetUp() override {
        // The base fixture goes first, because the reset reads btConfig.
        DataTest::SetUp();
        game_data_reset();
    }
    void TearDown() override {
        // The hooks go before the reset, which calls them: those set by a test capture its local
        // variables by reference, and these no longer exist at this point.
        game_data_hooks::release_game_bodies = nullptr;
        game_data_hooks::invalidate_party_passives = nullptr;
        game_data_hooks::write_battle_backup = nullptr;
        game_data_hooks::clear_game_caches.clear();
        game_data_reset();
        DataTest::TearDown();
    }
    // Reads a document made of `members` (key, writer of the value) in that order.
    static bool Load(
        const std::vector<std::pair<const char*, std::function<void(tagged_writer_t&)>>>& members) {
        // The members are given as a vector, not a map, so that the document keeps their order and
        // a test can leave out any key.
        tagged_writer_t root = tagged_writer_t::open_root_object();
        for (const auto& [key, value] : members) {
            root.put_string(key);
            value(root);
        }
        const bytes_t bytes = root.close_scope();
        return game_data_read(bytes.data(), bytes.data() + bytes.size());
    }
    static std::function<void(tagged_writer_t&)> Block(const bytes_t& bytes) {
        // The writer function keeps its own copy of the bytes, so it does not depend on the life
        // of the caller's vector.
        return [bytes](tagged_writer_t& w) { w.put_binary(bytes.data(), bytes.size()); };
    }
};

TEST_F(GameDataTest, ASaveRightAfterAResetHoldsTheDefaults) {
    const parsed_t doc(Save());
    EXPECT_EQ(doc.keys(),
              (std::vector<std::string>{"inf", "ivalue", "fvalue", "svalue", "pc", "exist", "dvalet",
                                        "avalet", "cvalet", "vyriki", "ryriki", "rdrp", "items", "strage",
                                        "delivery", "shortcut", "kill", "bexp", "result"}));
    // inf is stored as a plain array in the document, the sections below as binary blocks that
    // hold a tagged array of their own; hence text() here and section() there.
    EXPECT_EQ(doc.text("inf"), "[false,0,0,0,false]");
    // Zeros are written as null. The reset leaves 2 at index 5 and 1 at indices 13 and 14; the
    // last is the start value that the configuration can replace.
    EXPECT_EQ(doc.section("ivalue"), "[null,null,null,null,null,2,null,null,null,null,null,null,null,1,1]");
    EXPECT_EQ(doc.section("fvalue"), "[]");
    EXPECT_EQ(doc.section("pc"), "[1,1,0,0]");
    EXPECT_EQ(doc.section("exist"), "[]");
    EXPECT_EQ(doc.section("dvalet"), "[[],[],[],[],[],[],[]]");
    EXPECT_EQ(doc.section("cvalet"), "[]");
    EXPECT_EQ(doc.section("items"), "[15]");
    EXPECT_EQ(doc.section("strage"), "[50]");
    EXPECT_EQ(doc.section("delivery"), "[4294967295]");
    EXPECT_EQ(doc.section("shortcut"), "[0,0,0,0,0,0,0,0,0,0]");
    EXPECT_EQ(doc.section("result"), "[-1,0,0,false]");
}

TEST_F(GameDataTest, ResetTakesTheStartValueFromTheConfiguration) {
    tagged_writer_t config = tagged_writer_t::open_root_array();
    // A table of three entries with ids 0 to 2. The 7 at id 2 has to appear at index 14, where the
    // reset otherwise puts 1.
    for (int32_t id = 0; id < 3; ++id) config.put_int32(id == 2 ? 7 : 0);
    WriteData("btConfig", config.close_scope());
    game_data_reset();
    EXPECT_EQ(get_ivalues(), (std::vector<int32_t>{0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 7}));
    // The reset frees the configuration, so that it is read again.
    EXPECT_FALSE(btConfig.loaded());
}

TEST_F(GameDataTest, SettingTypedValues) {
    struct set_case {
        std::vector<int32_t> before;
        int32_t index, value;
        std::vector<int32_t> after;
        bool changed;
    };
    // The vector never ends in a 0 after a change: writing past the end fills the gap with zeros,
    // and clearing the last element also trims the zeros before it, so {5, 0, 0, 9} shrinks to
    // {5}. Reading past the end gives 0, so storing 0 there is no change.
    const set_case cases[] = {
        {{4, 6}, 3, 7, {4, 6, 0, 7}, true},
        {{4, 6}, 3, 0, {4, 6}, false},
        {{4, 6}, 1, 6, {4, 6}, false},
        {{5, 0, 0, 9}, 3, 0, {5}, true},
        {{5, 0, 0, 9}, 1, 0, {5, 0, 0, 9}, false},
        {{5, 0, 0, 9}, 0, 0, {0, 0, 0, 9}, true},
        {{}, 0, -3, {-3}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const bytes_t saved = Array([&](tagged_writer_t& w) {
            for (int32_t v : c.before) w.put_int32(v);
        });
        game_data().ivalue.assign_bytes(saved.data(), saved.data() + saved.size());
        EXPECT_TRUE(set_ivalue(c.index, c.value));
        EXPECT_EQ(get_ivalues(), c.after);
        // The section keeps its saved bytes until a value really changes. An unchanged write must
        // keep them, so that the next save can reuse them, and still returns true.
        EXPECT_EQ(game_data().ivalue.has_bytes, c.changed ? 0 : 1);
    }
    EXPECT_EQ(get_ivalue(100), 0);
    EXPECT_EQ(get_ivalue(-1), 0);
}

TEST_F(GameDataTest, IndicesFromScriptsAreCheckedBeforeTheVectorsGrow) {
    const std::vector<int32_t> before = get_ivalues();
    EXPECT_FALSE(set_ivalue(-1, 5));
    EXPECT_FALSE(set_ivalue(kGameValueLimit, 5));
    EXPECT_FALSE(set_ivalue(INT32_MAX, 5));
    EXPECT_FALSE(set_fvalue(-7, 1.5));
    EXPECT_FALSE(set_svalue(kGameValueLimit, counted_string_t::from_cstr("x")));
    EXPECT_EQ(get_ivalues(), before);
    EXPECT_TRUE(get_fvalues().empty());
    // The limit is exclusive: the highest index allowed grows the vector to exactly
    // kGameValueLimit elements. Without the check, one huge index from a script would ask for
    // gigabytes.
    EXPECT_TRUE(set_ivalue(kGameValueLimit - 1, 5));
    EXPECT_EQ(get_ivalues().size(), static_cast<size_t>(kGameValueLimit));
}

TEST_F(GameDataTest, RealAndStringValuesFollowTheSameRule) {
    EXPECT_TRUE(set_fvalue(2, 0.25));
    EXPECT_TRUE(set_svalue(1, counted_string_t::from_cstr("name")));
    EXPECT_EQ(get_fvalues(), (std::vector<double>{0.0, 0.0, 0.25}));
    EXPECT_EQ(get_fvalue(2), 0.25);
    EXPECT_STREQ(get_svalue(1).c_str(), "name");
    EXPECT_STREQ(get_svalue(0).c_str(), "");
    EXPECT_STREQ(get_svalue(9).c_str(), "");
    // Element 1 was the last one set, and element 0 was only filler. Clearing the first therefore
    // trims both, and the section is saved as an empty array.
    EXPECT_TRUE(set_svalue(1, {}));
    EXPECT_TRUE(get_svalues().empty());
    const parsed_t doc(Save());
    EXPECT_EQ(doc.section("fvalue"), "[null,null,0.25]");
    EXPECT_EQ(doc.section("svalue"), "[]");
}

TEST_F(GameDataTest, PassiveInputsInvalidateThePartyPassives) {
    int invalidations = 0;
    game_data_hooks::invalidate_party_passives = [&] { ++invalidations; };
    set_ivalue(1, 5);
    set_ivalue(0, 0);  // unchanged
    EXPECT_EQ(invalidations, 0);
    // Indices 0, 15 and 16 feed the passives, index 1 does not. The count of 3 comes from one real
    // change to each; the repeated write of 1 to index 16 adds nothing.
    set_ivalue(0, 3);
    set_ivalue(15, 1);
    set_ivalue(16, 1);
    set_ivalue(16, 1);
    EXPECT_EQ(invalidations, 3);
}

TEST_F(GameDataTest, ADocumentComesBackByteForByte) {
    set_ivalue(3, 7);
    set_fvalue(1, 2.5);
    set_fvalue(2, 1e300);
    // Bytes above 0x7F must come back unchanged, without any conversion of the text.
    set_svalue(2, counted_string_t::from_cstr("\x93\xfa\x96\x7b"));
    modify_pc_section() = {5, 9, 1234};
    modify_exist_section() = {4, 2};
    game_data().cvalet.modify()[3] = 30;
    game_data().kill.modify().insert(0x21000001);
    // Negative numbers show that sign extension of one half does not spill into the other when the
    // two are packed into one 64-bit integer.
    modify_shortcut_section()[0] = {-1, 2};
    modify_shortcut_section()[9] = {7, -8};
    modify_result_section() = {3, 4, 0x80000001u, true};
    game_data().inf = {.maze_rank = 2, .dungeon_mode = 1, .floor_parameter = 77, .floor_flag = true};
    const uint64_t state0 = get_rdrp_generators()[0].engine.x;
    const bytes_t first = Save();

    game_data_reset();
    ASSERT_TRUE(game_data_read(first.data(), first.data() + first.size()));
    // This comparison comes before the getters below, since they parse the sections. At this point
    // each block is still the bytes that were read.
    EXPECT_EQ(Save(), first);  // nothing parsed, nothing re-serialised

    EXPECT_EQ(get_ivalue(3), 7);
    EXPECT_EQ(get_fvalue(2), 1e300);
    EXPECT_STREQ(get_svalue(2).c_str(), "\x93\xfa\x96\x7b");
    EXPECT_EQ(get_pc_section().experience, 1234);
    EXPECT_EQ(get_exist_section(), (std::set<int32_t>{2, 4}));
    EXPECT_EQ(game_data().cvalet.get().at(3), 30);
    EXPECT_EQ(get_shortcut_section()[0].a, -1);
    EXPECT_EQ(get_shortcut_section()[9].b, -8);
    EXPECT_EQ(get_result_section().flags, 0x80000001u);
    EXPECT_TRUE(get_result_section().flag);
    EXPECT_EQ(get_rdrp_generators()[0].engine.x, state0);
    EXPECT_EQ(game_data().inf.maze_rank, 2);
    EXPECT_EQ(game_data().inf.floor_parameter, 77);
    EXPECT_EQ(game_data().inf.dungeon_mode, 1);
    EXPECT_TRUE(game_data().inf.floor_flag);
    // Parsed again and serialised again, still the same bytes.
    game_data().ivalue.mark_changed();
    game_data().shortcut.mark_changed();
    EXPECT_EQ(Save(), first);
}

TEST_F(GameDataTest, SectionsOwnedElsewhereAndTheBattleBackupAreKeptAsTheyCame) {
    const bytes_t items = Array([](tagged_writer_t& w) {
        w.put_uint32(20);
        tagged_writer_t item = w.open_child_array();
        item.put_int32(0x21000005);
        item.put_uint32(0x11);
    });
    const bytes_t status = {0x08, 0x14, 0x05};  // whatever its owner wrote
    const bytes_t backup = {1, 2, 3};
    // Blocks such as items and status are carried as raw bytes and written back as they came.
    // dung2 is an array directly in the document, so it is read and rebuilt element by element,
    // including the null and the unsigned value near 2^32.
    ASSERT_TRUE(Load({
        {"items", Block(items)},
        {"status", Block(status)},
        {"dungeon", Block({})},
        {"dung2",
         [](tagged_writer_t& w) {
             tagged_writer_t a = w.open_child_array();
             a.put_int32(-4);
             a.put_null();
             a.put_bool(true);
             tagged_writer_t pairs = a.open_child_array();
             pairs.put_uint32(2);
             pairs.put_int32(9);
             pairs.put_uint32(0xFFFFFFFEu);
         }},
        {"battle", Block(backup)},
        {"unknown", Block({9})},
    }));
    // The backup is held in memory after loading, but a save does not pass it on. A key that the
    // reader does not know is dropped.
    EXPECT_EQ(game_data().battle_backup_bytes, backup);
    EXPECT_FALSE(game_data().dungeon);  // an empty block creates nothing

    const parsed_t doc(Save());
    EXPECT_EQ(doc.block("items"), items);
    EXPECT_EQ(doc.block("status"), status);
    EXPECT_EQ(doc.text("dung2"), "[-4,null,true,[2,9,4294967294]]");
    EXPECT_EQ(doc.text("dungeon"), "(absent)");
    EXPECT_EQ(doc.text("battle"), "(absent)");  // only a running battle writes one
    EXPECT_EQ(doc.text("unknown"), "(absent)");
    const std::vector<std::string> keys = doc.keys();
    ASSERT_GE(keys.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(keys.end() - 3, keys.end()),
              (std::vector<std::string>{"status", "dung2", "result"}));
}

TEST_F(GameDataTest, MissingKeysReadAsDefaultsAndSaveAsEmptyBlocks) {
    // A value from the game before, to show that loading replaces every section and does not
    // merge: with no ivalue key the vector ends up empty, without even the values a reset would
    // set.
    set_ivalue(20, 3);
    ASSERT_TRUE(Load({{"pc", Block(Array([](tagged_writer_t& w) { w.put_int32(4); }))}}));
    EXPECT_TRUE(get_ivalues().empty());
    EXPECT_EQ(get_pc_section().level, 4);
    EXPECT_EQ(get_pc_section().peak_level, 1);
    EXPECT_EQ(get_result_section().result, -1);
    EXPECT_FALSE(game_data().status);
    const parsed_t doc(Save());
    EXPECT_TRUE(doc.block("ivalue").empty());
    // block() gives the same empty result for a missing key, so the presence and type of the
    // member are checked separately.
    ASSERT_NE(doc.root.find("ivalue"), nullptr);
    EXPECT_EQ(doc.root.find("ivalue")->scalar_type(), unsigned{kTaggedBinary});
    EXPECT_TRUE(doc.block("result").empty());
    // Reading level and peak_level parsed the section but did not change it, so the single element
    // is not filled up to the four that a fresh section has.
    EXPECT_EQ(doc.section("pc"), "[4]");  // untouched: its bytes as they came
}

TEST_F(GameDataTest, SectionElementsAreReadWithTheirDefaults) {
    // Elements that do not fit are skipped one at a time and the rest of the section is still
    // read.
    ASSERT_TRUE(Load({
        {"cvalet", Block(Array([](tagged_writer_t& w) {
             w.put_int32(3);
             w.put_int32(30);
             w.put_string("key");  // not an integer: the pair is skipped
             w.put_int32(40);
             w.put_int32(3);
             w.put_int32(31);  // a repeated key overwrites
             w.put_int32(5);   // odd trailing element
         }))},
        {"exist", Block(Array([](tagged_writer_t& w) {
             // Neither 0 nor the string enters the set, and the repeated 8 counts once.
             w.put_int32(0);
             w.put_int32(8);
             w.put_string("x");
             w.put_int32(8);
         }))},
        {"shortcut", Block(Array([](tagged_writer_t& w) {
             // Twelve elements for ten places: the surplus is ignored, so the last place holds 10.
             for (int64_t i = 1; i <= 12; ++i) w.put_int64((i << 32) | i);
         }))},
        {"result", Block(Array([](tagged_writer_t& w) { w.put_int32(5); }))},
        {"ivalue", Block(Array([](tagged_writer_t& w) {
             w.put_null();
             w.put_int32(2);
             w.put_string("3");
         }))},
    }));
    EXPECT_EQ(game_data().cvalet.get(), (std::map<int32_t, int32_t>{{3, 31}}));
    EXPECT_EQ(get_exist_section(), (std::set<int32_t>{8}));
    EXPECT_EQ(get_shortcut_section()[9].a, 10);
    EXPECT_EQ(get_shortcut_section()[9].b, 10);
    const battle_result_t result = get_result_section();
    EXPECT_EQ(result.result, 5);
    EXPECT_EQ(result.value, 0);
    EXPECT_EQ(result.flags, 0u);
    EXPECT_FALSE(result.flag);
    // On reading, null and a string both become 0, and "3" is not converted to a number. The
    // trailing 0 stays, since trimming belongs to the setters.
    EXPECT_EQ(get_ivalues(), (std::vector<int32_t>{0, 2, 0}));
}

TEST_F(GameDataTest, TheFloorContextIsClampedWhenRead) {
    struct inf_case {
        bool in_dungeon;
        int32_t rank, mode;
        int32_t expected;
    };
    // The rank is held between 0 and 3, and the lower end rises to 1 when the mode is not 0. So 7
    // becomes 3, -2 becomes 0 with mode 0, and -5 becomes 1 with mode 2.
    const inf_case cases[] = {
        {false, 0, 1, 1}, {false, 7, 0, 3}, {false, -2, 0, 0}, {true, 2, 3, 2}, {true, -5, 2, 1},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Load({{"inf", [&](tagged_writer_t& w) {
                               tagged_writer_t a = w.open_child_array();
                               a.put_bool(c.in_dungeon);
                               a.put_int32(0);
                               a.put_int32(c.rank);
                               a.put_int32(c.mode);
                           }}}));
        EXPECT_EQ(game_data().inf.maze_rank, c.expected) << c.rank << " " << c.mode;
        // The arrays here stop after four elements; the missing fifth reads as false.
        EXPECT_FALSE(game_data().inf.floor_flag);
    }
    // Without a rank the dungeon flag gives it.
    ASSERT_TRUE(Load({{"inf", [](tagged_writer_t& w) {
                           tagged_writer_t a = w.open_child_array();
                           a.put_bool(true);
                       }}}));
    EXPECT_EQ(game_data().inf.maze_rank, 1);
}

TEST_F(GameDataTest, ABadDocumentChangesNothing) {
    set_ivalue(7, 42);
    modify_pc_section().level = 9;
    game_data().items.assign_bytes(nullptr, nullptr);
    const bytes_t good = Save();
    const bytes_t root_array = Array([](tagged_writer_t& w) { w.put_int32(1); });
    // An empty input, bytes that are no document, a valid document whose root is not an object,
    // and a good one cut in half. The last shows that the whole input is checked before any
    // section is replaced.
    const std::vector<bytes_t> bad = {
        {},
        {0xff, 0x00, 0x13},
        root_array,
        bytes_t(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)),
    };
    int bodies_released = 0;
    game_data_hooks::release_game_bodies = [&] { ++bodies_released; };
    for (const bytes_t& bytes : bad) {
        EXPECT_FALSE(game_data_read(bytes.data(), bytes.data() + bytes.size()));
        EXPECT_EQ(get_ivalue(7), 42);
        EXPECT_EQ(get_pc_section().level, 9);
    }
    EXPECT_FALSE(game_data_read(nullptr, nullptr));
    // The bodies belong to the game in progress, so they may be released only once the new
    // document has proved readable.
    EXPECT_EQ(bodies_released, 0);
    EXPECT_EQ(Save(), good);
}

TEST_F(GameDataTest, TheRandomGeneratorsContinueAcrossASave) {
    rdrp_generators_t& generators = get_rdrp_generators();
    generators[1].cached_flag = 1;
    generators[1].cached_value = -6;
    xorshift64_next(generators[1].engine);
    // The generators were changed through the reference from the getter, which does not record a
    // change. Marking the section makes the save write the current state.
    game_data().rdrp.mark_changed();
    const uint64_t state = generators[1].engine.x;
    const bytes_t saved = Save();
    game_data_reset();
    EXPECT_NE(get_rdrp_generators()[1].engine.x, state);  // reseeded
    ASSERT_TRUE(game_data_read(saved.data(), saved.data() + saved.size()));
    EXPECT_EQ(get_rdrp_generators()[1].engine.x, state);
    EXPECT_EQ(get_rdrp_generators()[1].cached_value, -6);
    EXPECT_EQ(get_rdrp_generators()[1].cached_flag, 1);

    // A stored state of 0 would never move: the fresh seed stays.
    ASSERT_TRUE(Load({{"rdrp", Block(Array([](tagged_writer_t& w) {
                           w.put_bool(true);
                           w.put_int32(3);
                           w.put_unsigned(0);
                       }))}}));
    // The state of 0 is refused by itself; the cached value beside it in the same block is still
    // taken over.
    EXPECT_NE(get_rdrp_generators()[0].engine.x, 0u);
    EXPECT_EQ(get_rdrp_generators()[0].cached_value, 3);
}

TEST_F(GameDataTest, TheResetReleasesWhatDependsOnAGameInProgress) {
    std::vector<std::string> calls;
    game_data_hooks::release_game_bodies = [&] { calls.push_back("bodies"); };
    game_data_hooks::invalidate_party_passives = [&] { calls.push_back("passives"); };
    game_data_hooks::clear_game_caches = {[&] { calls.push_back("caches"); }};
    WriteData("btUnit", Fld1(76, {Record(76, {{0, 1}})}));
    // The lookup loads the table. Without it, pending() after the reset would be true anyway and
    // prove nothing.
    ASSERT_NE(btUnit.find(1), nullptr);
    ASSERT_TRUE(Load({{"status", Block({1})}, {"battle", Block({2})}}));
    ASSERT_TRUE(game_data().status);
    // Loading a document calls the hooks as well, so the list is emptied to leave just the calls
    // of the reset.
    calls.clear();

    game_data_reset();
    EXPECT_EQ(calls, (std::vector<std::string>{"bodies", "passives", "passives", "caches"}));
    EXPECT_TRUE(btUnit.pending());
    EXPECT_FALSE(game_data().status);
    EXPECT_TRUE(game_data().battle_backup_bytes.empty());
}

TEST_F(GameDataTest, ARunningBattleWritesItsBackup) {
    game_data_hooks::write_battle_backup = [](tagged_writer_t& root) {
        // The hook receives an object scope, so it writes a key and then its value. Its return
        // value decides whether the battle member appears: false leaves result as the last key.
        root.put_string("turn");
        root.put_int32(12);
        return true;
    };
    const parsed_t doc(Save());
    EXPECT_EQ(doc.keys().back(), "battle");
    EXPECT_EQ(tagged_print_text(parsed_t(doc.block("battle")).root), "{\"turn\":12}");

    game_data_hooks::write_battle_backup = [](tagged_writer_t&) { return false; };
    EXPECT_EQ(parsed_t(Save()).keys().back(), "result");
}

}  // namespace
}  // namespace quenlow::data_testing
