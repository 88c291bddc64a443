// Party passives: the cache and its invalidation, the queries with their overlay,
// unit and companion maps, and the timed passive maps.
#include "data/passives.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/game_data.h"
#include "data/items.h"
#include "olib/tagged_convert.h"
#include "tests/data/rules_fixture.h"

namespace quenlow::data_testing {
namespace passives_test {

using namespace quenlow::data;

// Units, items and plain passives share one range of ids in btPassive, so the same number links a
// row in btUnit to the effects it brings.
constexpr int32_t kHero = 201;
constexpr int32_t kFriend = 202;
constexpr int32_t kSword = 111;  // kind 7
constexpr int32_t kRing = 114;   // kind 9, its kind 61 effects reach the party from a companion
constexpr int32_t kCharm = 116;  // kind 6, a passive itself
// This id has rows in btPassive but none in btUnit; it reaches the party through value 15 and not
// through a unit or an item.
constexpr int32_t kBonus = 0x2a000001;

// Lists the first parameter of each effect of one kind, repeated by its count: an entry counted
// twice appears twice and one counted 0 disappears. The map's own order is kept, so the expected
// lists also check the order in which sources were added.
std::vector<int32_t> Parameters(const passive_map_t& map, info::passive kind) {
    std::vector<int32_t> out;
    const auto [first, last] = map.equal_range(kind);
    for (auto it = first; it != last; ++it)
        for (uint32_t n = 0; n < it->second.second; ++n) out.push_back(it->second.first.record->parameter(0));
    return out;
}

// The flags sit in byte 50. The tests of timed passives use bits 0x04, 0x20 and 0x40 of it.
std::string ConditionRecord(int32_t id, uint8_t flags) {
    return RecordBytes(54).i32(0, id).u8(50, flags);
}

class PassivesTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        WriteTable("btUnit", 76,
                   {
                       ItemRecord({.id = kSword, .kind = 7, .stack_limit = 0x02}),
                       ItemRecord({.id = kRing, .kind = 9, .flags = 0x400}),
                       ItemRecord({.id = kCharm, .kind = 6, .flags = 0x41, .stack_limit = 9}),
                       UnitRecord(kHero, 0x02),
                       UnitRecord(kFriend, 0x02),
                   });
        // Each row has a different parameter, so a number in an expected list points to exactly
        // one source. The ring has two rows, 20 for kind 1 and 21 for kind 61, to tell its own
        // effects from those it passes on to the party.
        WriteTable("btPassive", 48,
                   {
                       PassiveRecord({.id = kSword, .kind = 1, .parameter = {10}}),
                       PassiveRecord({.id = kRing, .kind = 1, .parameter = {20}}),
                       PassiveRecord({.id = kRing, .kind = 61, .parameter = {21}}),
                       PassiveRecord({.id = kCharm, .kind = 1, .parameter = {30}}),
                       PassiveRecord({.id = kHero, .kind = 1, .parameter = {40}}),
                       PassiveRecord({.id = kFriend, .kind = 1, .parameter = {50}}),
                       PassiveRecord({.id = kBonus, .kind = 1, .parameter = {60}}),
                   });
    }
    // The owner is the id of the wearing unit, and 0 means that nobody wears the item.
    static item_t Worn(int32_t id, int32_t owner) {
        item_t item = item_t::make(id, 2);
        item.owner = owner;
        return item;
    }
};

// Value 0 names the active unit, value 15 a bonus id and value 16 the unit that bonus is for. The
// list reads as the unit itself (40), the bonus (60), the sword it wears (10) and the charm twice
// for its stack of 2. The unworn sword adds nothing, and the ring on another unit adds its kind 61
// effect but not its kind 1 effect of 20.
TEST_F(PassivesTest, ThePartyMapGathersTheActiveUnitAndItsItems) {
    set_ivalue(0, kHero);
    set_ivalue(15, kBonus);
    set_ivalue(16, kHero);
    PushCopy(items_list(), Worn(kSword, kHero));
    PushCopy(items_list(), Worn(kSword, 0));       // worn by nobody
    PushCopy(items_list(), Worn(kRing, kFriend));  // only its kind 61 effect
    item_t charm = item_t::make(kCharm, 2);
    charm.stack = 2;
    PushCopy(items_list(), charm);

    // The pointer is kept beyond the next change of a value. A later query builds a new map and
    // leaves this one untouched, so code that is reading a map is not disturbed by an
    // invalidation.
    const std::shared_ptr<const passive_map_t> party = party_passives();
    EXPECT_EQ(Parameters(*party, 1), (std::vector<int32_t>{40, 60, 10, 30, 30}));
    EXPECT_EQ(Parameters(*party, 61), (std::vector<int32_t>{21}));

    // Value 16 no longer naming the active unit drops the bonus id.
    set_ivalue(16, kFriend);
    EXPECT_EQ(Parameters(*party_passives(), 1), (std::vector<int32_t>{40, 10, 30, 30}));
    // The holder of the old map keeps a valid map.
    EXPECT_EQ(Parameters(*party, 1).size(), 5u);
}

// The sword's owner is 0 and no active unit is set, so a plain comparison of the two must not make
// the sword count as worn. The charm works by being carried and needs no unit.
TEST_F(PassivesTest, WithoutAnActiveUnitOnlyCarriedPassivesCount) {
    PushCopy(items_list(), Worn(kSword, 0));
    PushCopy(items_list(), item_t::make(kCharm, 2));
    EXPECT_EQ(Parameters(*party_passives(), 1), (std::vector<int32_t>{30}));
}

// Invalidation itself builds nothing; it raises the generation and leaves the work to the next
// query. Two invalidations raise it by 2, yet lead to one new map, which the query after that
// returns again.
TEST_F(PassivesTest, TheCacheIsRebuiltOncePerInvalidation) {
    const std::shared_ptr<const passive_map_t> first = party_passives();
    EXPECT_EQ(party_passives(), first);
    const uint32_t generation = passive_generation();
    invalidate_party_passives();
    invalidate_party_passives();
    EXPECT_EQ(passive_generation(), generation + 2);
    const std::shared_ptr<const passive_map_t> second = party_passives();
    // The first pointer is still held here, so its memory can't be reused for the new map, and
    // different addresses do mean different maps.
    EXPECT_NE(second, first);
    EXPECT_EQ(party_passives(), second);

    int resets = 0;
    // The hook counts how often the derived status is reset. The expected 2 are the equipping and
    // the first change of value 0; writing the same unit again must not count, or each repeated
    // write would cost a rebuild.
    passive_hooks::reset_status_derived = [&] { ++resets; };
    // Equipping, and a change of the active unit, invalidate.
    PushCopy(items_list(), item_t::make(kSword, 2));
    // The sword is put on kHero before that unit becomes active. It shows in the party map once
    // value 0 names its wearer.
    items_list().equip(0, kHero, false, nullptr);
    set_ivalue(0, kHero);
    set_ivalue(0, kHero);  // unchanged: nothing
    EXPECT_EQ(resets, 2);
    EXPECT_EQ(Parameters(*party_passives(), 1), (std::vector<int32_t>{40, 10}));
}

// The map holds the sword three times and the ring with a count of 0. Collecting adds the overlay
// to the counts, so the sword goes from 3 to 4, and keeps the ring with 0. Visiting calls the
// predicate once per count, so it sees the sword four times and the ring not at all.
TEST_F(PassivesTest, CountsAndOverlaysInQueries) {
    const info::passiveinf_t* sword = btPassive.find(kSword);
    const info::passiveinf_t* ring = btPassive.find(kRing);
    passive_map_t map;
    map.emplace(1, std::make_pair(passive_t{kSword, 0, sword}, 3u));
    map.emplace(1, std::make_pair(passive_t{kRing, 0, ring}, 0u));
    timed_passive_map_t overlay;
    overlay.emplace(1, timed_passive_t{kSword, 0, sword, nullptr, 2.0});
    // An overlay entry without a record has no effect to offer and is passed over; otherwise the
    // sword would be counted five times.
    overlay.emplace(1, timed_passive_t{kSword, 0, nullptr, nullptr, 2.0});

    EXPECT_EQ(passives_collect_effects(1, map, nullptr), (effect_totals_t{{sword, 3}, {ring, 0}}));
    EXPECT_EQ(passives_collect_effects(1, map, &overlay), (effect_totals_t{{sword, 4}, {ring, 0}}));

    std::vector<const info::passiveinf_t*> seen;
    auto record = [&](const info::passiveinf_t& r) {
        seen.push_back(&r);
        return false;
    };
    // The result says whether some call of the predicate returned true. This one returns false
    // each time, so the walk runs to the end and records the overlay's sword as well.
    EXPECT_FALSE(passives_visit_effects(1, map, &overlay, record));
    EXPECT_EQ(seen, (std::vector<const info::passiveinf_t*>{sword, sword, sword, sword}));
    int calls = 0;
    // The walk stops at the first true: the second of four calls ends it, so a predicate with side
    // effects can't count on seeing the rest.
    EXPECT_TRUE(
        passives_visit_effects(1, map, &overlay, [&](const info::passiveinf_t&) { return ++calls == 2; }));
    EXPECT_EQ(calls, 2);

    calls = 0;
    EXPECT_TRUE(passives_collect_effects(9, map, &overlay).empty());
    // The predicate would return true on its first call, so the false result and the 0 calls both
    // show that nothing is visited for a kind missing from map and overlay.
    EXPECT_FALSE(
        passives_visit_effects(9, map, &overlay, [&](const info::passiveinf_t&) { return ++calls > 0; }));
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(passive_maps_have_kind(9, map, &overlay));
    // An entry in the overlay is enough for a kind to be present, even when the map itself is
    // empty.
    EXPECT_TRUE(passive_maps_have_kind(1, passive_map_t{}, &overlay));
    // Kind 1 has entries, so the empty std::function really is called and throws. A predicate must
    // be given even when no overlay is.
    EXPECT_THROW(passives_visit_effects(1, map, nullptr, passive_predicate_t{}), std::bad_function_call);
}

// For the party map the status passives take the place of the caller's overlay. With the status
// holding the sword, a query without an overlay returns sword and hero; with an overlay of the
// hero, the expected hero count of 2 and the missing sword show that the given overlay is used
// instead.
TEST_F(PassivesTest, ThePartyMapUsesTheStatusPassivesAsItsOverlay) {
    set_ivalue(0, kHero);
    const info::passiveinf_t* hero = btPassive.find(kHero);
    const info::passiveinf_t* sword = btPassive.find(kSword);
    timed_passive_map_t status;
    status.emplace(1, timed_passive_t{kSword, 0, sword, nullptr, 1.0});
    timed_passive_map_t given;
    given.emplace(1, timed_passive_t{kHero, 0, hero, nullptr, 1.0});
    int asked = 0;
    // The counter shows whether a query asks for the status passives at all, which the totals
    // alone could not tell.
    passive_hooks::status_passives = [&]() -> const timed_passive_map_t* {
        ++asked;
        return &status;
    };
    const std::shared_ptr<const passive_map_t> party = party_passives();
    EXPECT_EQ(passives_collect_effects(1, *party, nullptr), (effect_totals_t{{sword, 1}, {hero, 1}}));
    EXPECT_EQ(passives_collect_effects(1, *party, &given), (effect_totals_t{{hero, 2}}));

    // Another map with no overlay never looks at the status section.
    asked = 0;
    // The copy has the same entries at another address. It gets no status overlay, so the party
    // map is recognised by its address and not by its contents. Passing a copy around therefore
    // changes the answers.
    const passive_map_t copy = *party;
    EXPECT_EQ(passives_collect_effects(1, copy, nullptr), (effect_totals_t{{hero, 1}}));
    EXPECT_EQ(asked, 0);

    // Without a status section the party map takes no overlay at all.
    passive_hooks::status_passives = [] { return nullptr; };
    EXPECT_EQ(passives_collect_effects(1, *party, &given), (effect_totals_t{{hero, 1}}));
}

// Parameter 1 belongs to the unit without a condition, 2 needs skill 77, and 3 has flag 0x04,
// which turns the condition round: it counts while skill 77 is not learned. Parameter 5 is the
// default passive 0x24010003, taken when the last argument is true, unless the unit's own flag
// 0x04 forbids it, as for kUnit + 1.
TEST_F(PassivesTest, UnitMapsFollowLearnedSkillsAndAreBuiltOnce) {
    const int32_t kUnit = 301;
    WriteTable("btUnit", 76, {UnitRecord(kUnit), UnitRecord(kUnit + 1, 0, 0, {}, 0x04)});
    WriteTable("btPassive", 48,
               {
                   PassiveRecord({.id = kUnit, .kind = 1, .parameter = {1}}),
                   PassiveRecord({.id = kUnit, .skill = 77, .kind = 1, .parameter = {2}}),
                   PassiveRecord({.id = kUnit, .skill = 77, .kind = 1, .parameter = {3}, .flags = 0x04}),
                   PassiveRecord({.id = kUnit + 1, .kind = 1, .parameter = {4}}),
                   PassiveRecord({.id = 0x24010003, .kind = 1, .parameter = {5}}),
                   PassiveRecord({.id = 0x2C010101, .kind = 1, .parameter = {6}}),
                   PassiveRecord({.id = 0x2C010102, .kind = 1, .parameter = {7}}),
                   PassiveRecord({.id = 0x2C010301, .kind = 1, .parameter = {8}}),
               });
    // The record is copied out of the temporary string, which dies at the end of this statement.
    // The list of learned skills below keeps a pointer into master, so master has to outlive its
    // use.
    const info::masterinf_t master =
        *reinterpret_cast<const info::masterinf_t*>(std::string(RecordBytes(128).i32(8, 77)).data());
    const learned_skills_t learned{{&master.entry(0), true}};

    // Each case needs its own holder. Once a holder has a map, later calls return it without
    // looking at their arguments, which is why the second call with a learned skill still gives 1,
    // 3, 5.
    passive_map_holder_t holder;
    EXPECT_EQ(Parameters(*unit_passive_map(holder, *btUnit.find(kUnit), {}, true), 1),
              (std::vector<int32_t>{1, 3, 5}));
    // The holder's map is kept.
    EXPECT_EQ(Parameters(*unit_passive_map(holder, *btUnit.find(kUnit), learned, false), 1),
              (std::vector<int32_t>{1, 3, 5}));
    passive_map_holder_t learned_holder;
    EXPECT_EQ(Parameters(*unit_passive_map(learned_holder, *btUnit.find(kUnit), learned, false), 1),
              (std::vector<int32_t>{1, 2}));
    passive_map_holder_t no_default;
    EXPECT_EQ(Parameters(*unit_passive_map(no_default, *btUnit.find(kUnit + 1), {}, true), 1),
              (std::vector<int32_t>{4}));

    // The count given for k adds rows 0x2C01, then k, then 1 up to the count. A count of 2 for k =
    // 1 brings parameters 6 and 7. For k = 3 the count of 1000 brings just 8, because 0x2C010301
    // is the one row written for it.
    passive_hooks::valet_counter = [](int32_t, int32_t k) { return k == 1 ? 2 : k == 3 ? 1000 : 0; };
    passive_map_holder_t companion;
    EXPECT_EQ(Parameters(*companion_passive_map(companion, *btUnit.find(kUnit), {}, false), 1),
              (std::vector<int32_t>{1, 3, 6, 7, 8}));
}

// ---- timed passive maps -------------------------------------------------------------------------------

class TimedPassivesTest : public RulesTest {
protected:
    // Each row has its own effect kind, 30 to 34, and since the maps are keyed by kind, a test can
    // fetch one entry by that number.
    void SetUp() override {
        RulesTest::SetUp();
        WriteTable("btPassive", 48,
                   {
                       PassiveRecord({.id = 0x24000001, .second = 1, .kind = 30}),
                       PassiveRecord({.id = 0x24000001, .second = 2, .kind = 31}),
                       PassiveRecord({.id = 0x24000002, .second = 0, .kind = 32}),
                       PassiveRecord({.id = 0x24000004, .second = 0, .kind = 33}),
                       PassiveRecord({.id = 0x24000005, .second = 0, .kind = 34}),
                       // Speeds up the count-down of condition 0x24000001.
                       PassiveRecord({.id = 0x50, .kind = 70, .parameter = {0x24000001}, .value = 0.5f}),
                   });
        WriteTable("btCondition", 54,
                   {
                       ConditionRecord(0x24000001, 0x40),
                       ConditionRecord(0x24000002, 0x40 | 0x04),
                       ConditionRecord(0x24000004, 0x00),
                       ConditionRecord(0x24000005, 0x20),
                   });
    }
    // find gives the first row of an id, and rows with the same id stand next to each other, so
    // the walk ends where the id changes. The end is tested before the row is read. An id without
    // a matching second number gives null.
    static const info::passiveinf_t* Passive(int32_t id, int32_t second) {
        for (const info::passiveinf_t* r = btPassive.find(id);
             r != nullptr && r != btPassive.end() && r->passive_id() == id; ++r)
            if (r->second_id() == second) return r;
        return nullptr;
    }
    static timed_passive_t Entry(int32_t id, int32_t second, double turns) {
        return {id, second, Passive(id, second), btCondition.find(id), turns};
    }
    // The key comes from the record, and an entry without one goes under kind 0. Reading a saved
    // map uses the same rule, so maps built here compare with maps read back.
    static void Add(timed_passive_map_t& map, const timed_passive_t& entry) {
        map.emplace(entry.record != nullptr ? entry.record->effect_kind() : 0, entry);
    }
};

// The saved form is three arrays side by side: ids, second numbers and turns, where one position
// across the three makes up one entry. 603979777 is 0x24000001 in decimal.
TEST_F(TimedPassivesTest, SavedFormRoundTrip) {
    timed_passive_map_t map;
    Add(map, Entry(0x24000001, 2, 3.5));
    Add(map, Entry(0x24000002, 0, 1.0));
    tagged_writer_t writer = tagged_writer_t::open_root_array();
    write_timed_passives(map, writer);
    const std::vector<uint8_t> bytes = writer.close_scope();
    tagged_node_t root;
    const uint8_t* cursor = bytes.data();
    tagged_parse(root, cursor, bytes.data() + bytes.size(), false);
    EXPECT_EQ(tagged_print_text(root), "[[603979777,603979778],[2,0],[3.5,1]]");

    timed_passive_map_t read;
    size_t at = 0;
    read_timed_passives(read, root, at);
    // The position moves past the three arrays, so the caller can go on reading whatever follows
    // them in the same parent.
    EXPECT_EQ(at, 3u);
    ASSERT_EQ(read.size(), 2u);
    const timed_passive_t& first = read.find(31)->second;
    // The record and the condition are not saved. They are looked up again from the tables by id
    // and second number, so both tables must be filled before reading.
    EXPECT_EQ(first.record, Passive(0x24000001, 2));
    EXPECT_EQ(first.condition, btCondition.find(0x24000001));
    EXPECT_EQ(first.turns, 3.5);
}

// The arrays may differ in length or type. The ids decide how many entries there are; a missing
// turns array leaves the turns at 0. An id without a record is kept, with a null record, under
// kind 0.
TEST_F(TimedPassivesTest, ReadingSkipsWhatItCannotUse) {
    tagged_writer_t writer = tagged_writer_t::open_root_array();
    {
        // The braces end the child writer's life before the parent is written to again, so the
        // children follow one another in the parent.
        tagged_writer_t ids = writer.open_child_array();
        ids.put_int32(0x24000001);
        ids.put_int32(0);           // skipped
        ids.put_string("x");        // skipped
        ids.put_int32(0x24000009);  // no record: kind 0
    }
    {
        tagged_writer_t seconds = writer.open_child_array();
        seconds.put_int32(1);
    }
    writer.put_int32(5);  // not an array: no turns
    const std::vector<uint8_t> bytes = writer.close_scope();
    tagged_node_t root;
    const uint8_t* cursor = bytes.data();
    tagged_parse(root, cursor, bytes.data() + bytes.size(), false);
    timed_passive_map_t map;
    size_t at = 0;
    read_timed_passives(map, root, at);
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.find(30)->second.turns, 0.0);
    EXPECT_EQ(map.find(0)->second.id, 0x24000009);
    EXPECT_EQ(map.find(0)->second.record, nullptr);
    EXPECT_EQ(timed_passive_ids(map), (std::vector<int32_t>{0x24000001, 0x24000009}));
}

// Both operations report the ids as they were before the change, sorted by id and not in the map's
// order by kind: the map holds 0x24000009 first, under kind 0, yet it is listed last.
TEST_F(TimedPassivesTest, RemovingAndMoving) {
    timed_passive_map_t empty;
    EXPECT_FALSE(remove_timed_passives(empty, 1).changed);
    const timed_move_t none = move_timed_passives(empty, empty, false);
    EXPECT_FALSE(none.moved);
    EXPECT_TRUE(none.source_before.empty() && none.destination_before.empty());

    timed_passive_map_t map;
    Add(map, Entry(0x24000002, 0, 1.0));
    Add(map, Entry(0x24000001, 1, 1.0));
    Add(map, timed_passive_t{0x24000009, 0, nullptr, nullptr, 1.0});  // no record: always removed
    // No entry has the id 0x24000005, yet the call reports a change, because the entry without a
    // record goes in any removal. A caller can't read changed as proof that its id was there.
    const timed_change_t removed = remove_timed_passives(map, 0x24000005);
    EXPECT_TRUE(removed.changed);
    EXPECT_EQ(removed.ids_before, (std::vector<int32_t>{0x24000001, 0x24000002, 0x24000009}));
    EXPECT_EQ(map.size(), 2u);

    timed_passive_map_t destination;
    Add(destination, Entry(0x24000004, 0, 2.0));
    // With true, entries whose condition has flag 0x04 stay in the source, so 0x24000001 moves and
    // 0x24000002 remains. With false, as in the second move, the flag is ignored and the source
    // ends up empty.
    const timed_move_t skipped = move_timed_passives(map, destination, true);
    EXPECT_TRUE(skipped.moved);
    EXPECT_EQ(skipped.source_before, (std::vector<int32_t>{0x24000001, 0x24000002}));
    EXPECT_EQ(skipped.destination_before, (std::vector<int32_t>{0x24000004}));
    EXPECT_EQ(timed_passive_ids(map), (std::vector<int32_t>{0x24000002}));  // flag bit 2: kept
    const timed_move_t all = move_timed_passives(map, destination, false);
    EXPECT_TRUE(all.moved);
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(timed_passive_ids(destination), (std::vector<int32_t>{0x24000001, 0x24000002, 0x24000004}));
}

// An entry loses a step of 1, plus the speed-up effects aimed at its condition, and is dropped
// when its turns fall below -0.1. The last argument turns on halving, which applies to conditions
// with flag 0x40. Entry 0x24000001 loses (1 + 2 x 0.5) / 2 = 1 and goes from 3 to 2; without the
// effect it would lose 0.5.
TEST_F(TimedPassivesTest, CountingDown) {
    timed_passive_map_t empty;
    EXPECT_FALSE(count_down_timed_passives(empty, {}, false).changed);

    timed_passive_map_t map;
    Add(map, Entry(0x24000001, 1, 3.0));   // step 1 + 2 x 0.5, halved: 1.0
    Add(map, Entry(0x24000004, 0, 2.0));   // never halved: 1.0
    Add(map, Entry(0x24000005, 0, -5.0));  // flag bit 5: does not count down, but is below -0.1
    // Without a condition there are no flags to read, so the full step of 1 applies even while
    // halving is on.
    timed_passive_t no_condition{0x24000002, 0, Passive(0x24000002, 0), nullptr, 0.9};
    Add(map, no_condition);  // 0.9 - 1.0 is not below -0.1
    const effect_totals_t totals{{btPassive.find(0x50), 2}};
    const timed_change_t first = count_down_timed_passives(map, totals, true);
    EXPECT_TRUE(first.changed);
    EXPECT_EQ(first.ids_before, (std::vector<int32_t>{0x24000001, 0x24000002, 0x24000004, 0x24000005}));
    // Four entries went in and three remain: the one at -5 is removed although it didn't count
    // down, so the limit is checked for entries that stand still too.
    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(map.find(30)->second.turns, 2.0);
    EXPECT_EQ(map.find(33)->second.turns, 1.0);
    // 0.9 - 1.0 is slightly above -0.1 in doubles, which keeps the entry by a hair and makes an
    // exact comparison unsuitable here.
    EXPECT_NEAR(map.find(32)->second.turns, -0.1, 1e-12);

    map.clear();
    // 0.05 - 1 is -0.95, well below the limit, so the last entry goes and leaves an empty map.
    Add(map, Entry(0x24000004, 0, 0.05));
    EXPECT_TRUE(count_down_timed_passives(map, {}, false).changed);
    EXPECT_TRUE(map.empty());
}

}  // namespace passives_test
}  // namespace quenlow::data_testing
