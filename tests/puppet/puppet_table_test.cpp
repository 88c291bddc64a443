// The puppet table: loading "btPuppet", compiling animations and resolving them.
#include "puppet/puppet_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "olib/file_ids.h"
#include "tests/puppet/tagged_doc.h"
#include "tests/support/log_capture.h"
#include "tests/support/sandbox.h"

namespace puppet_test {
namespace puppet_table_test {

using namespace quenlow::puppet;
using quenlow::counted_string_t;

constexpr double kInf = std::numeric_limits<double>::infinity();
// The smallest double above 0. It is the key a step gets when it would otherwise land on or before
// a step at 0.
const double kUp = std::nextafter(0.0, 1.0);

counted_string_t N(const char* text) {
    return counted_string_t::from_cstr(text);
}

// Runs a literal tree through the real writer and parser, so these tests cover the byte format as
// well as the table. The bytes stay in a named local so that the buffer outlives the from_document
// call that reads the parsed node.
std::shared_ptr<shared_t> Table(const Doc& root) {
    const auto bytes = Bytes(root);
    return shared_t::from_document(Parse(bytes));
}

// A variant length of 1 s for every named animation but "LONG" (3 s).
double Lengths(const name_t& name) {
    // The comparison is exact, yet the tests write "long" in their parts and still expect 3 s, so
    // names must reach this callback already in upper case.
    return std::string(name.c_str()) == "LONG" ? 3.0 : 1.0;
}

// Copies the keys in map order, the end marker's key included, so a timeline of one part gives two
// keys.
std::vector<double> Keys(const anime_inf_t& a) {
    std::vector<double> keys;
    for (const auto& [t, part] : a.timeline) keys.push_back(t);
    return keys;
}

// Letters and names match without regard to case, while the case of a top-level key still matters
// for the flags: "a" gives style 1 and "m" gives model 1, but "Q" and "s" leave both at 0.
TEST(PuppetTable, TypeLettersFlagsPropertiesAndNames) {
    auto table = Table(Obj({
        {"a", Obj({{"hero", Obj({{".l", Arr({"Head", "foot"})},
                                 {".s", Arr({1, int64_t{0xFFFFFFFF}, 0})},
                                 {".x", 5},
                                 {"x.", Arr({Arr({0})})},
                                 {"walk", Obj({{"xA", Arr({Arr({8, "run"})})}})}})}})},
        {"A", Obj({{"hero", Obj({{"walk", Arr({Arr({0})})}})}})},
        {"m", Obj({{"Box", Obj({{"idle", Arr({Arr({0})})}})}})},
        {"s", Obj({{"Coin", Obj({{".l", "spot"}})}})},
        {"Q", Obj({{"thing", Obj({{"idle", Arr({Arr({0})})}})}})},
        {"ab", Obj({{"skipped", Obj({{"idle", Arr({Arr({0})})}})}})},
        {"z", 7},
    }));
    struct Case {
        char letter;
        const char* name;
        uint32_t style, model;
    };
    // "A" and "a" share the letter; the later key in byte order ("a") writes the flags last.
    for (const Case& c : {Case{'A', "HERO", 1, 0}, Case{'M', "BOX", 0, 1}, Case{'Q', "THING", 0, 0},
                          Case{'S', "COIN", 0, 0}}) {
        const definition_t* def = table->find_definition(c.letter, N(c.name));
        // An ASSERT rather than an EXPECT, because the next lines dereference the pointer.
        ASSERT_NE(def, nullptr) << c.name;
        EXPECT_EQ(def->style, c.style) << c.name;
        EXPECT_EQ(def->model, c.model) << c.name;
    }
    // The four are A, M, S and Q: "a" and "A" fill one letter between them.
    EXPECT_EQ(table->letter_count(), 4u);  // "ab" and the non-object "z" are skipped
    const definition_t* hero = table->find_definition('A', N("hero"));
    ASSERT_EQ(hero->locaters.size(), 2u);
    EXPECT_STREQ(hero->locaters[0].c_str(), "Head");  // locater names stay as written
    // The document lists 1, 0xFFFFFFFF and 0; the middle value is dropped and the others keep
    // their order.
    EXPECT_EQ(hero->shadows, (std::vector<uint32_t>{1, 0}));
    // "walk" appears under both "a" and "A" and still makes one entry. A leading dot marks a
    // property, so ".x" is no animation, while "x." with its dot at the end is one.
    EXPECT_EQ(hero->animations.size(), 2u);  // "WALK" and "X."
    EXPECT_TRUE(hero->animations.count(N("X.")));
    // A locater list may be a bare string instead of an array; "spot" counts as a list of one.
    EXPECT_EQ(table->find_definition('S', N("coin"))->locaters.size(), 1u);
}

// Each part starts at the key where the one before it ended, and the end marker's key is also the
// record's length.
TEST(PuppetTable, CompilesTimelinesAndLengths) {
    struct Case {
        const char* name;
        Doc parts;
        std::vector<double> keys;  // the last is the end marker
        double length;
    };
    // Worked rows: "played once" runs LONG for 3 s and then 1 s more, so it ends at 4. "counted"
    // is 2 plays of 3 s, or 6. "start offset" is 2 plays of 1 s less 0.25, or 1.75. A hold with
    // another part behind it lasts 0.5 s, and a last hold runs to infinity. A count with no name
    // has length 0, so its end is nudged just above the start.
    const Case cases[] = {
        {"hold", Arr({Arr({0})}), {0, kInf}, kInf},
        {"timed", Arr({Arr({1, 2.0})}), {0, 2.0}, 2.0},
        {"two holds", Arr({Arr({0}), Arr({0})}), {0, 0.5, kInf}, kInf},
        {"played once", Arr({Arr({8, "long"}), Arr({1, 1.0})}), {0, 3.0, 4.0}, 4.0},
        {"counted", Arr({Arr({10, 2, "long"})}), {0, 6.0}, 6.0},
        {"count without name", Arr({Arr({2, 5})}), {0, std::nextafter(0.0, 1.0)}, std::nextafter(0.0, 1.0)},
        {"start offset", Arr({Arr({14, 2, 0.25, "x"}), Arr({0})}), {0, 1.75, kInf}, kInf},
        // The last step's end counts from the running time (-1), not from its nudged key.
        {"step back", Arr({Arr({1, -1.0}), Arr({1, 0.5})}), {0, kUp, std::nextafter(kUp, 1.0)},
         std::nextafter(kUp, 1.0)},
    };
    for (const Case& c : cases) {
        // A fresh table for each case, since find_anime compiles into the table's own definition
        // and hands back a reference into it.
        auto table = Table(Obj({{"S", Obj({{"U", Obj({{"ANIM", Obj({{"_A", c.parts}})}})}})}}));
        definition_t& def = table->definition('S', N("U"));
        anime_inf_t& a = table->find_anime('S', def, N("anim"), false, Lengths);
        EXPECT_EQ(Keys(a), c.keys) << c.name;
        EXPECT_EQ(a.record.length, c.length) << c.name;
        // Keys() can't tell the end marker from a part, so the flags of the last entry are checked
        // on their own.
        EXPECT_EQ(a.timeline.rbegin()->second.flags, anime_part_t::kEndMarker) << c.name;
    }
}

TEST(PuppetTable, ZeroDurationStepsStillGetIncreasingKeys) {
    // The animation is a bare part array here, not an object with "_A"; both forms compile to the
    // same kind of timeline.
    auto table =
        Table(Obj({{"S", Obj({{"U", Obj({{"A", Arr({Arr({1, 0.0}), Arr({1, 0.0}), Arr({1, 1.0})})}})}})}}));
    anime_inf_t& a = table->find_anime('S', table->definition('S', N("U")), N("A"), false, Lengths);
    const double up = std::nextafter(0.0, 1.0);
    // The keys must differ, or the later part would replace the earlier one in the map. Adding 1.0
    // to so tiny a number rounds to exactly 1.0, so the nudges cost no playing time.
    EXPECT_EQ(Keys(a), (std::vector<double>{0, up, std::nextafter(up, 1.0), std::nextafter(up, 1.0) + 1.0}));
}

// Covers the time left when a number of plays begins part of the way in.
TEST(PuppetTable, PlaysLength) {
    struct Case {
        double length, start;
        int count;
        bool has_start;
        double expected;
    };
    const double big = std::numeric_limits<double>::max();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The finite rows come to count times length minus start, held at 0 from below: 20 plays of
    // 0.5 s from 7.25 leave 10 - 7.25 = 2.75, and a start of -0.5 adds half a second to one play.
    // Near 1.46e18 neighbouring doubles are 256 apart, so taking off 0.5 changes nothing, and a
    // loop that waits for the start to shrink would make no progress. NaN and both infinities give
    // 0.
    for (const Case& c :
         {Case{1, 0, 3, false, 3}, Case{1, 2.5, 3, true, 0.5}, Case{1, 0.25, 2, true, 1.75},
          Case{1, big, 2, true, 0}, Case{0, 5, 2, true, 0}, Case{1, 0.5, 0, true, 0}, Case{1, 3, 3, true, 0},
          Case{0.5, 7.25, 20, true, 2.75}, Case{1, -0.5, 1, true, 1.5},
          // A start so large that taking one play off leaves it as it was.
          Case{0.5, 1.46e18, 1145308228, true, 0}, Case{0.5, 1.46e18, INT32_MAX, true, 0},
          Case{0.5, nan, 3, true, 0}, Case{0.5, kInf, 3, true, 0}, Case{0.5, -kInf, 3, true, 0}}) {
        EXPECT_EQ(plays_length(c.length, c.start, c.count, c.has_start), c.expected)
            << c.length << " " << c.start << " " << c.count;
    }
}

// The sign of "_L" picks its meaning: a negative value becomes a lead of the same size, and a
// positive one is added to the loop start.
TEST(PuppetTable, LeadAndLoopBounds) {
    auto table =
        Table(Obj({{"S", Obj({{"U", Obj({
                                        {"NEG", Obj({{"_A", Arr({Arr({0})})}, {"_L", -0.3}, {"_H", 1.0}})},
                                        {"POS", Obj({{"_A", Arr({Arr({0})})}, {"_L", 0.3}, {"_H", 1.0}})},
                                        {"BACK", Obj({{"_A", Arr({Arr({0})})}, {"_H", 2.0}, {"_D", 1.0}})},
                                        {"NONE", Obj({{"_A", Arr({Arr({0})})}, {"_D", "x"}})},
                                    })}})}}));
    definition_t& def = table->definition('S', N("U"));
    // The lambda returns the record by value, so each check works on its own copy.
    auto rec = [&](const char* n) { return table->find_anime('S', def, N(n), false, Lengths).record; };
    EXPECT_DOUBLE_EQ(rec("NEG").lead, 0.3);
    EXPECT_EQ(rec("NEG").loop_start, 1.0);
    // The loop start of 1.0 from "_H" plus the 0.3 from "_L".
    EXPECT_DOUBLE_EQ(rec("POS").loop_start, 1.3);
    // A loop end of 1.0 lies before the loop start of 2.0, so it is moved to the next double above
    // the start and the loop keeps a length above 0.
    EXPECT_EQ(rec("BACK").loop_end, std::nextafter(2.0, 3.0));
    EXPECT_EQ(rec("BACK").loop, 1);
    EXPECT_EQ(rec("NONE").loop, 0);  // a loop end that is no number is skipped
    EXPECT_EQ(rec("NONE").loop_end, 0.0);
}

TEST(PuppetTable, EventsFollowUpAndFrontOffset) {
    auto table = Table(Obj(
        {{"S",
          Obj({{"U", Obj({{"HIT", Obj({
                                      {"_A", Arr({Arr({0})})},
                                      {"_E", Arr({Arr({1, 0.5, 7, 2.5}), Arr({0, 0.5, "se01"}), Arr({2, 0.1}),
                                                  Arr({0, "soon", "x"}), Arr({1}), Arr({9, 0.0})})},
                                      {"_V", "stand"},
                                      {"_P", 2},
                                  })}})}})}}));
    anime_inf_t& a = table->find_anime('S', table->definition('S', N("U")), N("HIT"), false, Lengths);
    // Six entries go in and three stay. The one whose time is "soon", the one with no time and the
    // one of kind 9 are dropped without disturbing the rest.
    ASSERT_EQ(a.events.size(), 3u);
    auto it = a.events.begin();
    // The smoke stands third in the file but comes first here, because events are ordered by time.
    EXPECT_EQ(it->first, 0.1);
    auto* smoke = dynamic_cast<const smoke_t*>(it->second.get());
    ASSERT_NE(smoke, nullptr);
    // Its array stops after the time, so the locater and cloud keep their defaults; -1 stands for
    // no locater.
    EXPECT_EQ(smoke->locater, -1);
    EXPECT_FALSE(smoke->cloud);
    ++it;  // equal times keep file order
    auto* callback = dynamic_cast<const callback_t*>(it->second.get());
    ASSERT_NE(callback, nullptr);
    EXPECT_EQ(callback->number, 7);
    EXPECT_EQ(callback->value, 2.5);
    ++it;
    auto* sound = dynamic_cast<const sound_t*>(it->second.get());
    ASSERT_NE(sound, nullptr);
    EXPECT_STREQ(sound->sound.c_str(), "se01");
    // The entry gives no volume, and full volume is the default.
    EXPECT_EQ(sound->volume, 1.0f);
    // The document has "stand"; the follow-up name is folded to upper case like the animation
    // names, which lets it be looked up directly.
    EXPECT_STREQ(a.follow.c_str(), "STAND");
    EXPECT_EQ(a.front_offset, 2.0f);
}

TEST(PuppetTable, MalformedPartsAreSkipped) {
    auto table = Table(
        Obj({{"S",
              Obj({{"U", Obj({{"A", Arr({Arr({"x"}), Arr({}), 5, Arr({int64_t{-2147483647}, 1.5})})}})}})}}));
    anime_inf_t& a = table->find_anime('S', table->definition('S', N("U")), N("A"), false, Lengths);
    // The one usable part and the end marker. The string flag, the empty array and the bare 5
    // leave no entries behind.
    ASSERT_EQ(a.timeline.size(), 2u);
    // -2147483647 is 0x80000001 as 32 bits, so with the top bit gone 1 remains: a timed part,
    // which then takes its 1.5 s.
    EXPECT_EQ(a.timeline.begin()->second.flags, 1u);  // bit 31 is cleared
    EXPECT_EQ(a.record.length, 1.5);
}

TEST(PuppetTable, ValuesOfTheWrongTypeAreSkippedAndLoggedWithTheirKeys) {
    // The capture has to exist before the table is built, since bad values can be logged while the
    // document loads.
    testing_support::LogCapture log;
    auto table =
        Table(Obj({{"S", Obj({{"U", Obj({{"HIT", Obj({
                                                     {"_A", "x"},
                                                     {"_E", Arr({Obj({{"a", 1}, {"b", 2}}), Arr({1, 0.5, 3}),
                                                                 Arr({"kind", 0.5}), Arr({0, 0.5, 4})})},
                                                     {"_V", 3},
                                                 })},
                                         {".l", Arr({"head", 5})}})},
                              {"V", 7}})}}));
    anime_inf_t& a = table->find_anime('S', table->definition('S', N("U")), N("HIT"), false, Lengths);
    // The object where an event array belongs is skipped, as are the other bad values.
    ASSERT_EQ(a.events.size(), 2u);
    // Both remaining events are at 0.5 s, so file order puts the callback first. The second is the
    // sound whose name was the number 4: the bad name is logged, but the event itself stays.
    EXPECT_EQ(dynamic_cast<const callback_t*>(a.events.begin()->second.get())->number, 3);
    EXPECT_TRUE(a.follow.empty());
    EXPECT_EQ(table->find_definition('S', N("U"))->locaters.size(), 1u);
    // Checked after find_anime, so lines logged on loading and lines logged on compiling are both
    // in the capture. The paths give the keys from the letter down, with array positions counted
    // from 0.
    for (const char* line : {"\"btPuppet\" S/U/HIT/_E[0]: an event (array) expected",
                             "\"btPuppet\" S/U/HIT/_E[2][0]: an event kind (integer) expected",
                             "\"btPuppet\" S/U/HIT/_E[3][2]: a sound name expected",
                             "\"btPuppet\" S/U/HIT/_A: a part list (array) expected",
                             "\"btPuppet\" S/U/HIT/_V: a follow-up name (string) expected",
                             "\"btPuppet\" S/U/.l[1]: a locater name (string) expected",
                             "\"btPuppet\" S/V: a definition (object) expected"})
        EXPECT_TRUE(log.contains(line)) << line << "\n" << log.text();

    log.clear();
    // A root of the wrong kind still gives a table, just an empty one, so callers get no null
    // pointer.
    EXPECT_EQ(Table(Arr({1}))->letter_count(), 0u);
    EXPECT_TRUE(log.contains("\"btPuppet\" (root): an object at the root expected")) << log.text();
}

TEST(PuppetTable, ResolvesOwnFallbackAndGeneratedAnimations) {
    // The definition with the empty name is the fallback for the other names under its letter.
    auto table = Table(Obj({{"S", Obj({
                                      {"", Obj({{"WALK", Obj({{"_A", Arr({Arr({1, 2.0})})}, {"_H", 0.5}})},
                                                {"RUN", Arr({Arr({0})})}})},
                                      {"U", Obj({{"WALK", Obj({{"_H", 1.0}})},
                                                 {"ONLYE", Obj({{"_E", Arr({Arr({1, 0.0})})}})},
                                                 {"OWN", Arr({Arr({1, 4.0})})}})},
                                  })}}));
    definition_t& u = table->definition('S', N("U"));
    EXPECT_EQ(table->find_anime('S', u, N("own"), false, Lengths).record.length, 4.0);
    // The fallback lends its parts; the own loop start stays.
    anime_inf_t& walk = table->find_anime('S', u, N("walk"), false, Lengths);
    EXPECT_EQ(walk.record.length, 2.0);
    // WALK takes its parts from the fallback but not the fallback's loop start of 0.5.
    EXPECT_EQ(walk.record.loop_start, 1.0);
    // The borrowed parts are compiled into U's own entry; the fallback's entry is left as it was
    // loaded.
    EXPECT_FALSE(table->definition('S', N("")).animations.at(N("WALK"))->compiled());
    // No parts and no fallback: an empty timeline of length 0.
    anime_inf_t& only = table->find_anime('S', u, N("onlye"), false, Lengths);
    // ONLYE does have an entry, so no animation is generated in its place even though it has no
    // parts.
    EXPECT_TRUE(only.timeline.empty());
    EXPECT_EQ(only.record.length, 0.0);
    // Generated: once for active play, held for passive play.
    anime_inf_t& jump = table->find_anime('S', u, N("jump"), false, Lengths);
    EXPECT_EQ(Keys(jump), (std::vector<double>{0, 1.0}));
    // The addresses are compared to show that a generated animation is kept and found again,
    // whatever the case of the name.
    EXPECT_EQ(&table->find_anime('S', u, N("JUMP"), false, Lengths), &jump);
    // Active and passive play need different timelines for one name, 1 s against endless, so each
    // has an object of its own.
    anime_inf_t& held = table->find_anime('S', u, N("jump"), true, Lengths);
    EXPECT_NE(&held, &jump);
    EXPECT_EQ(held.record.length, kInf);
    // A definition without an entry takes everything from the fallbacks.
    definition_t& nobody = table->definition('S', N("nobody"));
    EXPECT_EQ(table->find_anime('S', nobody, N("run"), false, Lengths).record.length, kInf);
}

TEST(PuppetTable, TheLoadedTableIsSharedUntilItsLastHolderGoes) {
    testing_support::Sandbox sandbox;
    InstallFileIdTables();
    const auto bytes = Bytes(Obj({{"S", Obj({{"U", Obj({{"A", Arr({Arr({0})})}})}})}}));
    sandbox.WriteFile("program/data/btPuppet.dat", std::string(bytes.begin(), bytes.end()));
    auto first = shared_t::get();
    auto second = shared_t::get();
    EXPECT_EQ(first, second);
    EXPECT_NE(first->find_definition('S', N("U")), nullptr);
    // Both holders must let go before the file changes; while either one lived, get() would hand
    // out the table already loaded.
    first.reset();
    second.reset();
    sandbox.WriteFile("program/data/btPuppet.dat", "not a document");
    auto reloaded = shared_t::get();
    EXPECT_EQ(reloaded->letter_count(), 0u);  // read again, and a bad file gives an empty table
}

}  // namespace
}  // namespace puppet_test
