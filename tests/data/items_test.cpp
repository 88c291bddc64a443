// Items and the item lists: saved form, adding and stacking, seals, equipping,
// moving, names with their mark-up, granted passives and stat contributions, and
// the rolls of new items.
#include "data/items.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/formulas.h"
#include "data/game_data.h"
#include "olib/tagged_convert.h"
#include "tests/data/rules_fixture.h"

namespace quenlow::data_testing {
namespace items_test {

using namespace quenlow::data;

constexpr int32_t kPotion = 101;  // kind 6, limit 5, identified from the start
constexpr int32_t kHerb = 102;    // kind 10, limit 3
constexpr int32_t kSword = 111;   // kind 7, two seal slots, weapon type 0x02
constexpr int32_t kDagger = 112;  // kind 7, one slot, weapon type 0x01
constexpr int32_t kShield = 113;  // kind 8, binds in the dungeon, two slots
constexpr int32_t kRing = 114;    // kind 9
constexpr int32_t kCursed = 115;  // kind 7, always seal 1, two slots
constexpr int32_t kCharm = 116;   // kind 6, the item itself is a passive
constexpr int32_t kHero = 201;    // wields weapon type 0x02
constexpr int32_t kFriend = 202;  // wields weapon type 0x01
// Class key of the sword's record. ItemNamesTest gives this key an image record and the text
// "Blade", which is the name an unidentified sword shows.
constexpr int32_t kSwordClass = 0x21000020;

// Compares lists as text, so that a failed expectation shows which saved field differs. The bytes
// come from stored_bytes(), go through the tagged parser and are printed as nested arrays, the
// list's capacity first and then one array per item.
std::string SavedText(game_data_section_t& section) {
    const std::vector<uint8_t>& bytes = section.stored_bytes();
    tagged_node_t root;
    const uint8_t* cursor = bytes.data();
    tagged_parse(root, cursor, bytes.data() + bytes.size(), false);
    return tagged_print_text(root);
}

// Fixture with one set of items and two units. Each item differs from its neighbours in a property
// that some check depends on: kind, seal slots, binding, stack limit or weapon type. A change to a
// record here can therefore alter the expected numbers in many tests below.
class ItemsTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        // Items and units share this table. For stackable items stack_limit is the real limit,
        // while for equipment the same field carries the weapon type in its low bits: the dagger's
        // 0x11 contains type 0x01, which kFriend wields. Among the item flags, 0x1 means
        // identified from the start, 0x4 binding in the dungeon, 0x8 a second seal slot and 0x200
        // a fixed seal 1.
        WriteTable(
            "btUnit", 76,
            {
                ItemRecord({.id = kPotion, .kind = 6, .flags = 0x1, .stack_limit = 5, .price = 30}),
                ItemRecord({.id = kHerb, .kind = 10, .stack_limit = 3, .use_type = 2, .consumable = 40}),
                ItemRecord({.id = kSword,
                            .kind = 7,
                            .flags = 0x8,
                            .stack_limit = 0x02,
                            .item_class = kSwordClass,
                            .base_value = 0.5f,
                            .price = 100}),
                ItemRecord({.id = kDagger, .kind = 7, .stack_limit = 0x11, .base_value = 3.0f}),
                ItemRecord({.id = kShield, .kind = 8, .flags = 0x4 | 0x8, .base_value = 4.0f}),
                ItemRecord({.id = kRing, .kind = 9, .flags = 0x20}),
                ItemRecord({.id = kCursed, .kind = 7, .flags = 0x200 | 0x8, .stack_limit = 0x02}),
                ItemRecord({.id = kCharm, .kind = 6, .flags = 0x1 | 0x40, .stack_limit = 9}),
                UnitRecord(kHero, 0x02),
                UnitRecord(kFriend, 0x01),
            });
        btUnit.reset();
    }

    // The mode sets how far identification has gone: 0 leaves it open, 1 makes the item
    // unidentified, and the default 2 makes it identified. That is why a plain sword is saved with
    // flags 17, which is 0x10 for identified plus 0x1 for equipment.
    static item_t Make(int32_t id, int32_t mode = 2) { return item_t::make(id, mode); }
    // Sets the count directly, without cutting it to the limit, so a test can offer 7 potions
    // where one stack holds 5, or an empty stack of 0.
    static item_t Stack(int32_t id, int32_t n) {
        item_t item = Make(id);
        item.stack = n;
        return item;
    }
    // Uses count() and not the stack field, because equipment has no stack of its own and still
    // counts as 1, as the dagger does in {5, 1, 5}.
    static std::vector<int32_t> Stacks(item_list_t& list) {
        std::vector<int32_t> out;
        for (const item_t& item : list.entries()) out.push_back(item.count());
        return out;
    }
};

// ---- saved form ---------------------------------------------------------------------------------------

TEST_F(ItemsTest, ListsSaveTheirItemsInTheirSavedForm) {
    item_list_t& items = items_list();
    item_t potion = Stack(kPotion, 3);
    item_t herb = Stack(kHerb, 1);
    herb.rot = 0.5f;
    item_t plain = Make(kSword);
    item_t worn = Make(kSword);
    worn.owner = kHero;
    worn.plus_value = -2;
    worn.seals = {3, 0};
    worn.flags |= kItemBound;
    item_t empty;
    // PushCopy appends each record as it stands and does not merge stacks, so owner, seals and the
    // bound flag reach the list unchanged. The empty record goes in as well, to show that saving
    // drops it: five are pushed and four come back.
    for (const item_t* item : {&potion, &herb, &plain, &worn, &empty}) PushCopy(items, *item);

    // Equipment keeps bits 1, 2 and 6 of its saved flags for owner, plus value and
    // seals; stackable items write their rot only when it is not 0; an empty record
    // is not saved.
    EXPECT_EQ(SavedText(items), "[15,[101,16,3],[102,16,1,0.5],[111,17],[111,119,201,-2,3,0]]");

    std::vector<uint8_t> document;
    ASSERT_TRUE(game_data_write(document));
    ASSERT_TRUE(game_data_read(document.data(), document.data() + document.size()));
    const std::vector<item_t>& loaded = items_list().entries();
    ASSERT_EQ(loaded.size(), 4u);
    EXPECT_EQ(loaded[1].rot, 0.5f);
    // The three presence bits exist only in the saved form. The worn sword has 0x31 in memory
    // (equipment 0x1, identified 0x10, bound 0x20) and is saved as 119, which is 0x77. Reading
    // takes the added 0x46 off again, otherwise the bits would pile up in the live flags.
    EXPECT_EQ(loaded[3].flags, 0x31u);
    EXPECT_EQ(loaded[3].owner, kHero);
    EXPECT_EQ(loaded[3].plus_value, -2);
    EXPECT_EQ(loaded[3].seals, (std::array<int32_t, 2>{3, 0}));
    // The saved array holds the id but no record pointer, so reading has to look the record up in
    // btUnit again.
    EXPECT_EQ(loaded[3].info, btUnit.find(kSword));
    // An unchanged list goes back byte for byte.
    EXPECT_EQ(SavedText(items_list()), "[15,[101,16,3],[102,16,1,0.5],[111,17],[111,119,201,-2,3,0]]");
}

// The first value of a saved list is its capacity, so a lone 20 is an empty list with room for 20
// entries. The delivery box ignores the stored number and keeps -1, which stands for no limit;
// taking the 20 would let the box fill up.
TEST_F(ItemsTest, ReadingTakesTheStoredCapacityExceptForTheDeliveryBox) {
    tagged_writer_t list = tagged_writer_t::open_root_array();
    list.put_uint32(20);
    std::vector<uint8_t> bytes = list.close_scope();
    for (item_list_t* target : {&items_list(), &strage_list(), &delivery_list()}) {
        target->assign_bytes(bytes.data(), bytes.data() + bytes.size());
    }
    EXPECT_EQ(items_list().capacity(), 20);
    EXPECT_EQ(strage_list().capacity(), 20);
    EXPECT_EQ(delivery_list().capacity(), -1);
}

TEST_F(ItemsTest, ASavedStackAboveItsLimitIsCutToTheLimit) {
    tagged_writer_t list = tagged_writer_t::open_root_array();
    list.put_uint32(15);
    // Two saved stacks of the same potion: 1000 must come back as 5, while 4 is under the limit
    // and must pass unchanged. The second also shows that reading does not merge stacks, since 4
    // stays an entry of its own.
    for (int32_t saved : {1000, 4}) {
        tagged_writer_t item = list.open_child_array();
        item.put_int32(kPotion);  // stack limit 5
        item.put_uint32(16);
        item.put_int32(saved);
    }
    std::vector<uint8_t> bytes = list.close_scope();
    // The capture has to exist before assign_bytes runs, because the message about the cut stack
    // is logged during reading.
    LogCapture log;
    items_list().assign_bytes(bytes.data(), bytes.data() + bytes.size());
    const std::vector<item_t>& loaded = items_list().entries();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].stack, 5);
    EXPECT_EQ(loaded[1].stack, 4);
    EXPECT_TRUE(log.contains("saved stack 1000 exceeds its limit 5"));
}

TEST_F(ItemsTest, MalformedItemsReadAsZerosWhereTheyAreShort) {
    tagged_writer_t list = tagged_writer_t::open_root_array();
    list.put_string("cap");  // not an integer: capacity 0
    list.put_int32(7);       // not an array: skipped
    {
        // Each child array is written in a block of its own, so its writer is destroyed before the
        // parent list is written to again.
        tagged_writer_t item = list.open_child_array();
        item.put_int32(kSword);
        item.put_uint32(0x1 | 0x2 | 0x4 | 0x40);  // says owner, plus and seals follow
        item.put_int32(kHero);                    // ... but only the owner does
    }
    {
        tagged_writer_t item = list.open_child_array();
        item.put_string("id");
    }
    {
        tagged_writer_t item = list.open_child_array();
        item.put_int32(kPotion);
        item.put_uint32(0x10);
    }
    std::vector<uint8_t> bytes = list.close_scope();
    items_list().assign_bytes(bytes.data(), bytes.data() + bytes.size());
    const std::vector<item_t>& items = items_list().entries();
    // The stray 7 makes no entry, but the array whose id is a string does: it is kept as an entry
    // with id 0 and no record. Code that walks a loaded list must therefore expect a null info.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items_list().capacity(), 0);
    // The saved flags 0x47 promise owner, plus value and seals. Only the owner is there, so the
    // other fields read as 0, and the promise bits are removed, which leaves 0x1.
    EXPECT_EQ(items[0].flags, 0x1u);
    EXPECT_EQ(items[0].owner, kHero);
    EXPECT_EQ(items[0].plus_value, 0);
    EXPECT_EQ(items[0].seals, (std::array<int32_t, 2>{0, 0}));
    EXPECT_EQ(items[1].id, 0);
    EXPECT_EQ(items[1].info, nullptr);
    EXPECT_EQ(items[2].stack, 0);
    EXPECT_EQ(items[2].rot, 0.0f);
}

// ---- adding and stacking ---------------------------------------------------------------------------------

TEST_F(ItemsTest, AddingFillsStacksAndReportsRoom) {
    item_list_t& items = items_list();
    // Two entries fill this list: potions at 3 of 5 and a dagger. From here on the only room is
    // the 2 units left in the potion stack, until the capacity is raised.
    items.set_capacity(2);
    items.add(Stack(kPotion, 3));
    items.add(Make(kDagger));
    // Full: a stack of 7 finds 2 of room.
    EXPECT_EQ(items.check_add(Stack(kPotion, 7)), item_result::kNoRoom);
    EXPECT_EQ(items.check_add(Stack(kPotion, 2)), item_result::kFits);
    EXPECT_EQ(items.check_add(Make(kSword)), item_result::kNoRoom);
    // An unidentified potion does not join the identified stack, although that still has 2 units
    // of room. It needs an entry of its own, and no entry is free.
    EXPECT_EQ(items.check_add(Make(kPotion, 1)), item_result::kNoRoom);  // unidentified

    items.set_capacity(3);
    EXPECT_EQ(items.check_add(Stack(kPotion, 7)), item_result::kFits);
    // The 7 potions are split: 2 fill the first stack up to 5 and the remaining 5 open the third
    // entry. The dagger between them is left alone, which gives {5, 1, 5}.
    EXPECT_EQ(items.add(Stack(kPotion, 7)), 2);
    EXPECT_EQ(Stacks(items), (std::vector<int32_t>{5, 1, 5}));
}

// Each item breaks one rule: it needs an id, the id needs a record, the record must belong to that
// id, the equipment flag must agree with the record's kind in both directions, and a stack must
// hold at least one unit.
TEST_F(ItemsTest, InvalidItemsAreRefused) {
    item_t no_id;
    item_t unknown = Make(999);
    item_t wrong_record = Make(kPotion);
    // Changing the id after make() leaves info pointing at the potion's record, so the id and the
    // record disagree.
    wrong_record.id = kHerb;
    item_t stackable_weapon = Make(kSword);
    stackable_weapon.flags &= ~kItemEquipment;
    stackable_weapon.stack = 1;
    item_t equipment_potion = Make(kPotion);
    equipment_potion.flags |= kItemEquipment;
    item_t empty_stack = Stack(kPotion, 0);
    for (const item_t* item :
         {&no_id, &unknown, &wrong_record, &stackable_weapon, &equipment_potion, &empty_stack})
        EXPECT_EQ(items_list().check_add(*item), item_result::kInvalid) << item->id;
}

TEST_F(ItemsTest, TheDeliveryBoxNeverRunsOutOfEntries) {
    // Equipment never shares an entry, so the 60 swords take 60 entries, far more than the
    // capacities of 15 or 20 used for the lists above.
    for (int i = 0; i < 60; ++i) delivery_list().add(Make(kSword));
    EXPECT_EQ(delivery_list().check_add(Make(kSword)), item_result::kFits);
}

TEST_F(ItemsTest, MergingMovesUnitsFromTheLastEntriesOfAnId) {
    item_list_t& items = items_list();
    items.set_capacity(-1);
    for (const item_t& item : {Stack(kPotion, 2), Stack(kHerb, 1), Stack(kPotion, 2), Stack(kPotion, 2)})
        PushCopy(items, item);
    // Merging works on the bare entry vector. Six potions in stacks of 2, 2 and 2 become 5 and 1:
    // the last stack empties into the first, making 4, and the middle one gives 1 more and keeps
    // 1. The herb keeps its place between them, so the remaining potion ends up at index 2.
    merge_item_stacks(items.modify_entries());
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(Stacks(items), (std::vector<int32_t>{5, 1, 1}));
    EXPECT_EQ(items.entries()[2].id, kPotion);
}

// ---- seals
// --------------------------------------------------------------------------------------------------

TEST_F(ItemsTest, SealsFillSlotsAndRefuseWhatTheyHold) {
    // One attempt to put a seal on an item: the slots before it, the seal's number, whether the
    // item changes, and the slots afterwards. A refused seal must leave the slots as they were.
    struct seal_case {
        int32_t id;
        std::array<int32_t, 2> before;
        int32_t kind;
        bool changed;
        std::array<int32_t, 2> after;
    };
    // A single slot is overwritten by a different seal, and two full slots refuse a seal that both
    // already hold. Seal 1 is special: {1, 3} refuses another 1, while {4, 3} accepts another 4.
    // Every changed two-slot result here has equal seals or one empty slot, so the random order of
    // placing cannot alter the expected values.
    const seal_case cases[] = {
        {kDagger, {0, 0}, 0, false, {0, 0}},
        {kDagger, {0, 0}, 3, true, {3, 0}},
        {kDagger, {3, 0}, 3, false, {3, 0}},
        {kDagger, {3, 0}, 4, true, {4, 0}},
        {kSword, {0, 0}, 3, true, {3, 0}},
        {kSword, {3, 0}, 3, true, {3, 3}},  // an empty slot takes it even so
        {kSword, {3, 3}, 3, false, {3, 3}},
        {kSword, {1, 3}, 1, false, {1, 3}},
        {kSword, {4, 3}, 4, true, {4, 4}},  // the one slot without it takes it
        {kRing, {0, 0}, 3, false, {0, 0}},
        {kPotion, {0, 0}, 3, false, {0, 0}},
    };
    set_ivalue(23, 7);
    for (const seal_case& c : cases) {
        item_t item = Make(c.id);
        item.seals = c.before;
        // try_seal is asked first, on the same item that apply_seal then changes. Were try_seal to
        // place anything, the dagger from {0, 0} would already hold seal 3 and apply_seal would
        // refuse it.
        EXPECT_EQ(item.try_seal(c.kind), c.changed) << c.id << " " << c.kind;
        EXPECT_EQ(item.apply_seal(c.kind), c.changed) << c.id << " " << c.kind;
        EXPECT_EQ(item.seals, c.after) << c.id << " " << c.kind;
    }
}

TEST_F(ItemsTest, SlotsOutsideTheItemAreRefused) {
    item_t dagger = Make(kDagger);
    // The seals array has two elements for every item, but the valid slot range comes from the
    // item's own slot count. Index 1 fits the array and is still refused for the dagger.
    EXPECT_FALSE(dagger.place_seal(1, 3));  // one slot only
    EXPECT_FALSE(dagger.place_seal(-1, 3));
    item_t sword = Make(kSword);
    EXPECT_FALSE(sword.place_seal(2, 3));
    EXPECT_EQ(sword.seals, (std::array<int32_t, 2>{0, 0}));
    EXPECT_TRUE(sword.place_seal(1, 3));
    EXPECT_EQ(sword.seals, (std::array<int32_t, 2>{3, 0}));  // filled slots move to the front
    EXPECT_FALSE(items_list().erase(0));
    EXPECT_EQ(items_list().at(-1), nullptr);
}

// Seal 41 is the binding and shows up as the bound state. It is refused when the item is already
// bound, when its record makes it bind in the dungeon anyway, as for the shield, and when the item
// is not equipment.
TEST_F(ItemsTest, BindingSealWorksOnceAndNotOnItemsThatBindThemselves) {
    item_t sword = Make(kSword);
    EXPECT_TRUE(sword.apply_seal(41));
    EXPECT_TRUE(sword.is_bound());
    EXPECT_FALSE(sword.apply_seal(41));
    item_t shield = Make(kShield);
    EXPECT_FALSE(shield.apply_seal(41));
    item_t potion = Make(kPotion);
    EXPECT_FALSE(potion.apply_seal(41));
}

TEST_F(ItemsTest, PickingBetweenTwoSlotsFollowsGameValue23) {
    set_ivalue(23, 12345);
    item_t sword = Make(kSword);
    sword.seals = {3, 4};
    const item_t before = sword;
    // try_seal is a dry run: neither the seals nor the seed in game value 23 may move. If it
    // advanced the seed, merely asking would change the slot that the following apply_seal picks.
    ASSERT_TRUE(sword.try_seal(5));
    EXPECT_EQ(sword.seals, before.seals);
    EXPECT_EQ(get_ivalue(23), 12345);

    // The pick draws one index from the seed; the seed after it is stored, and the
    // placing shuffle starts from it.
    Xorshift::xorshift_t<32> picker(12345);
    const int32_t slot = Xorshift::uniform_int<int32_t>(picker, 0, 1);
    std::array<int32_t, 2> expected = {3, 4};
    expected[static_cast<size_t>(slot)] = 5;
    // Two generators are involved. The first, seeded with 12345, picks the slot and its next state
    // goes back into game value 23. The second starts from that same state and orders the slots,
    // and its own state is not stored, so the shuffle never shows in the saved seed.
    Xorshift::xorshift_t<32> shuffler(picker.y);
    const int32_t j = Xorshift::uniform_int<int32_t>(shuffler, 0, 1);
    // Shuffling two slots comes down to one swap: with j = 0 the seals change places, with j = 1
    // the slot is swapped with itself and the order stays.
    std::swap(expected[1], expected[static_cast<size_t>(j)]);

    ASSERT_TRUE(sword.apply_seal(5));
    EXPECT_EQ(sword.seals, expected);
    // The game value is a signed integer and the generator state is unsigned, so the bits are
    // compared after a cast; a state with the top bit set would otherwise look negative.
    EXPECT_EQ(static_cast<uint32_t>(get_ivalue(23)), picker.y);

    // The same seed gives the same outcome.
    set_ivalue(23, 12345);
    item_t again = before;
    again.apply_seal(5);
    EXPECT_EQ(again.seals, expected);
}

// Seal 19 is kept as a flag and not in a slot, so seal_count() stays 0 and only
// seal_count_with_flag() sees it. An item whose own passive record, kind 3 here, already has
// parameter 0x24000014 refuses the seal.
TEST_F(ItemsTest, SpecialSealSetsTheFlagUnlessTheItemGrantsTheGuard) {
    WriteTable("btPassive", 48, {PassiveRecord({.id = kDagger, .kind = 3, .parameter = {0x24000014, 0, 0}})});
    item_t sword = Make(kSword);
    EXPECT_TRUE(sword.apply_seal(19));
    EXPECT_EQ(sword.flags & kItemSpecialSeal, kItemSpecialSeal);
    EXPECT_EQ(sword.seal_count(), 0);
    EXPECT_EQ(sword.seal_count_with_flag(), 1);
    item_t dagger = Make(kDagger);
    EXPECT_TRUE(dagger.grants_passive_0x24000014());
    EXPECT_FALSE(dagger.apply_seal(19));
}

// ---- identification
// -------------------------------------------------------------------------------------------

TEST_F(ItemsTest, IdentificationDecidesOnceAndFollowsTheRun) {
    item_t herb = Make(kHerb, 0);
    // is_identified() has two overloads. The const one only reports, while the other settles an
    // open state and writes the result into the flags. A check that must not change the item has
    // to go through a const reference, hence std::as_const here and further down.
    EXPECT_FALSE(std::as_const(herb).is_identified());
    EXPECT_EQ(herb.flags & (kItemIdentified | kItemUnidentified), 0u);
    EXPECT_FALSE(herb.is_identified());
    EXPECT_EQ(herb.flags & kItemUnidentified, kItemUnidentified);
    EXPECT_TRUE(Make(kPotion, 0).is_identified());

    Xorshift::xorshift_t<64> engine(99);
    struct roll_case {
        int32_t id;
        uint32_t extra_flags;
        bool battle;
        int32_t state;
        bool identified;
    };
    // The order of the rules shows in the combinations. The potion's record wins over its
    // unidentified flag, binding or an earlier decision holds even outside a battle, and only an
    // open item reaches the battle check. During a battle the run's state decides: 1 gives
    // unidentified, 2 identified, and 0 leaves it to the chance.
    const roll_case cases[] = {
        {kPotion, kItemUnidentified, true, 1, true},  // identified from the start
        {kSword, kItemBound, false, 0, false},        // bound equipment
        {kShield, 0, false, 0, false},                // binds in the dungeon
        {kHerb, kItemUnidentified, false, 0, false},  // already decided
        {kHerb, 0, false, 0, true},                   // no battle
        {kHerb, 0, true, 1, false},
        {kHerb, 0, true, 2, true},
        {kHerb, 0, true, 0, false},  // chance 0 by default
    };
    for (const roll_case& c : cases) {
        item_hooks::battle_running = [&] { return c.battle; };
        item_hooks::identification_state = [&](int32_t) { return c.state; };
        item_t item = Make(c.id, 0);
        item.flags |= c.extra_flags;
        // None of these cases may advance the engine, not even the one with chance 0. Otherwise an
        // item that was already decided would shift every later roll made with the same engine.
        const uint64_t state = engine.x;
        item.roll_identified(engine);
        EXPECT_EQ(item.is_identified(), c.identified) << c.id;
        EXPECT_EQ(engine.x, state);  // nothing drawn
    }
}

TEST_F(ItemsTest, IdentifyingAnIdReachesEveryEntryAndTheRun) {
    std::vector<int32_t> marked;
    item_hooks::identification_state = [](int32_t) { return 1; };
    item_hooks::mark_identified = [&](int32_t id) { marked.push_back(id); };
    items_list().add(Make(kSword, 1));
    items_list().add(Make(kSword, 1));
    items_list().add(Make(kDagger, 1));
    // The run is told once per id, not once per entry: two swords become identified and marked
    // still holds a single 111. The dagger is unaffected. entries() gives const items, so the
    // checks below cannot settle a state themselves.
    identify_item_id(kSword);
    EXPECT_EQ(marked, std::vector<int32_t>{kSword});
    EXPECT_TRUE(items_list().entries()[0].is_identified());
    EXPECT_TRUE(items_list().entries()[1].is_identified());
    EXPECT_FALSE(items_list().entries()[2].is_identified());
}

// ---- equipping
// ----------------------------------------------------------------------------------------------------

TEST_F(ItemsTest, WhoCanEquipWhat) {
    item_t bad = Make(kSword);
    // The id is gone but info still points at the sword's record, so the check has to look at the
    // id as well as the record.
    bad.id = 0;
    item_t potion = Make(kPotion);
    item_t odd = Make(kHerb);
    odd.flags |= kItemEquipment;
    struct equip_case {
        item_t item;
        int32_t unit;
        result_id code;
    };
    // Only weapons are compared with the unit's record: kHero wields type 0x02 like the sword,
    // kFriend does not. A shield therefore fits even unit 777, which has no record, while a sword
    // gives kNoUnit there. The potion fails as kInvalid for want of the equipment flag; the herb
    // with that flag set by hand fails on its kind.
    const equip_case cases[] = {
        {Make(kSword), 0, item_result::kNoUnit},
        {bad, kHero, item_result::kInvalid},
        {Make(999), kHero, item_result::kInvalid},
        {potion, kHero, item_result::kInvalid},
        {Make(kSword), 777, item_result::kNoUnit},
        {Make(kSword), kHero, item_result::kFits},
        {Make(kSword), kFriend, item_result::kNotEquipment},
        {Make(kShield), 777, item_result::kFits},
        {Make(kRing), kHero, item_result::kFits},
        {odd, kHero, item_result::kNotEquipment},
    };
    for (const equip_case& c : cases) EXPECT_EQ(c.item.check_equippable(c.unit), c.code) << c.item.id;
}

TEST_F(ItemsTest, BoundEquipmentBlocksItsKind) {
    item_list_t& items = items_list();
    item_t worn = Make(kSword);
    worn.owner = kFriend;
    worn.flags |= kItemBound;
    PushCopy(items, worn);
    PushCopy(items, Make(kSword));
    // A bound item another unit owns.
    EXPECT_EQ(items.check_equip_conflict(items.entries()[0], 0, kHero), item_result::kBound);
    // Another bound weapon of the same unit.
    items.modify_entries()[0].owner = kHero;
    EXPECT_EQ(items.check_equip_conflict(items.entries()[1], 1, kHero), item_result::kBound);
    // Entry 0 is now bound and worn by kHero, so it can be neither changed nor taken out of the
    // list. Positions outside the list, negative ones included, are reported before any entry is
    // read.
    EXPECT_EQ(items.check_equipment(0), item_result::kBound);
    EXPECT_EQ(items.check_removable(0), item_result::kBound);
    EXPECT_EQ(items.check_equipment(5), item_result::kOutside);
    EXPECT_EQ(items.check_equipment(-1), item_result::kOutside);
    PushCopy(items, Stack(kPotion, 1));
    EXPECT_EQ(items.check_equipment(2), item_result::kNotEquipment);
    // The two checks differ for stackable items: a potion cannot be equipped, but nothing stops it
    // from leaving the list.
    EXPECT_EQ(items.check_removable(2), item_result::kFits);
}

TEST_F(ItemsTest, EquippingOutsideAndInsideTheDungeon) {
    item_list_t& items = items_list();
    PushCopy(items, Make(kSword, 1));
    PushCopy(items, Make(kSword));
    PushCopy(items, Make(kShield));
    PushCopy(items, Make(kShield));
    // Equipping changes which passives are active, so this counter has to differ afterwards. The
    // exact step is left open; only the change matters to code that compares generations.
    const uint32_t generation = passive_generation();

    EXPECT_EQ(items.equip(0, kHero, false, nullptr), item_result::kDone);
    EXPECT_EQ(items.entries()[0].owner, kHero);
    EXPECT_TRUE(std::as_const(items.entries()[0]).is_identified());
    EXPECT_NE(passive_generation(), generation);
    EXPECT_EQ(items.equip(0, kHero, false, nullptr), item_result::kDone);

    // The new weapon replaces the unit's other unbound weapon.
    EXPECT_EQ(items.equip(1, kHero, false, nullptr), item_result::kDone);
    // equip() takes the old weapon off itself by clearing its owner. A caller does not unequip
    // first, and a unit does not end up with two unbound weapons.
    EXPECT_EQ(items.entries()[0].owner, 0);
    EXPECT_EQ(items.entries()[1].owner, kHero);

    // An item that binds in the dungeon stays bound unless the callback lifts it.
    EXPECT_EQ(items.equip(2, kHero, true, nullptr), item_result::kDoneStaysBound);
    EXPECT_TRUE(items.entries()[2].is_bound());
    // Entry 2 is bound to kHero, so it is not replaced, yet equipping entry 3 still succeeds and
    // both shields now belong to the same unit. A callback that returns false has the same effect
    // as a null one.
    EXPECT_EQ(items.equip(3, kHero, true, [] { return false; }), item_result::kDoneStaysBound);
    EXPECT_EQ(items.entries()[2].owner, kHero);  // bound: not taken off
    // Entry 3 was left bound and worn by kHero, and a bound item owned by another unit counts as a
    // conflict. Clearing the owner lets kFriend equip it, so that the callback returning true can
    // be seen lifting the binding.
    items.modify_entries()[3].owner = 0;
    EXPECT_EQ(items.equip(3, kFriend, true, [] { return true; }), item_result::kDone);
    EXPECT_FALSE(items.entries()[3].is_bound());

    EXPECT_EQ(items.equip(9, kHero, false, nullptr), item_result::kOutside);
}

// ---- using and moving
// ------------------------------------------------------------------------------------------------

TEST_F(ItemsTest, UsingAndMovingUnits) {
    item_list_t& items = items_list();
    item_list_t& storage = strage_list();
    PushCopy(items, Stack(kPotion, 3));
    PushCopy(items, Stack(kHerb, 2));
    // The result says whether the entry still exists, not whether something was used. With false
    // one unit goes, 3 to 2; with true the whole herb stack goes at once and the entry is removed.
    // A position outside the list also gives false.
    EXPECT_TRUE(items.use_one(0, false));
    EXPECT_EQ(items.entries()[0].stack, 2);
    EXPECT_FALSE(items.use_one(1, true));
    EXPECT_EQ(items.size(), 1);
    EXPECT_FALSE(items.use_one(4, false));

    EXPECT_EQ(items.check_move(items, 0), item_result::kSameList);
    EXPECT_EQ(storage.check_move(items, 3), item_result::kOutside);
    EXPECT_EQ(storage.check_move(items, 0), item_result::kFits);
    // The receiving list is the one called and the source is passed in. One of the 2 potions moves
    // first and the source entry remains; the second call moves the rest and the entry disappears.
    // Both land in storage entry 0, which ends with a stack of 2.
    const item_list_t::move_result_t one = storage.move_units(items, 0, false);
    EXPECT_TRUE(one.source_remains);
    EXPECT_EQ(one.received, 0);
    const item_list_t::move_result_t rest = storage.move_units(items, 0, true);
    EXPECT_FALSE(rest.source_remains);
    EXPECT_EQ(rest.received, 0);
    EXPECT_EQ(items.size(), 0);
    EXPECT_EQ(Stacks(storage), (std::vector<int32_t>{2}));

    // Equipment moves without its owner; bound and worn it does not move.
    item_t worn = Make(kSword);
    worn.owner = kHero;
    PushCopy(items, worn);
    const uint32_t generation = passive_generation();
    storage.move_units(items, 0, false);
    EXPECT_EQ(storage.entries()[1].owner, 0);
    // Taking a worn sword away removes its owner and with it the passives it gave, so the
    // generation has to change here as it does when equipping.
    EXPECT_NE(passive_generation(), generation);
    worn.flags |= kItemBound;
    PushCopy(items, worn);
    EXPECT_EQ(storage.check_move(items, 0), item_result::kBound);

    // Storage holds the potion stack and the sword by now, so a capacity of 2 makes it full. The
    // ring is unbound and unworn, which leaves the lack of room as the only reason to refuse it.
    storage.set_capacity(2);
    items.modify_entries()[0] = Make(kRing);
    EXPECT_EQ(storage.check_move(items, 0), item_result::kNoRoom);
}

TEST_F(ItemsTest, FindingEntries) {
    item_list_t& items = items_list();
    item_t worn = Make(kSword);
    worn.owner = kHero;
    item_t shield = Make(kShield);
    shield.owner = kHero;
    PushCopy(items, Stack(kHerb, 3));
    PushCopy(items, worn);
    PushCopy(items, Stack(kHerb, 1));
    PushCopy(items, shield);
    PushCopy(items, Make(kHerb, 1));  // unidentified: not for use
    EXPECT_EQ(items.find_equipped_weapon(kHero), 1);
    EXPECT_EQ(items.find_equipped_kind8(kHero), 3);
    EXPECT_EQ(items.find_equipped(kHero, 2), -1);
    // Owner 0 marks an item nobody wears, so a search for unit 0 must find nothing instead of
    // matching unworn pieces.
    EXPECT_EQ(items.find_equipped_weapon(0), -1);
    // Three herb entries compete: 3 units at index 0, 1 unit at index 2, and an unidentified one
    // at index 4. The stack of 1 is chosen over the earlier stack of 3.
    EXPECT_EQ(items.find_for_use(kHerb), 2);
    // The filter turns down the only sword because kHero wears it. Without a filter the same sword
    // is found, so a caller that must not use up worn equipment has to pass one.
    EXPECT_EQ(items.find_for_use(kSword, [](const item_t& item) { return item.owner == 0; }), -1);
    EXPECT_EQ(items.find_for_use(kSword), 1);
    EXPECT_EQ(items.find_for_use(0), -1);
}

TEST_F(ItemsTest, AShortcutFindsItsPieceOfThatPlusValueTheActivePlayersFirst) {
    item_list_t& items = items_list();
    item_t other = Make(kSword);
    other.owner = kHero + 1;
    other.plus_value = 2;
    item_t plain = Make(kSword);
    item_t own = Make(kSword);
    own.owner = kHero;
    own.plus_value = 2;
    // The other unit's piece is placed before the active player's on purpose. A search that
    // stopped at the first sword with plus 2 would return 0 where 2 is expected.
    PushCopy(items, other);
    PushCopy(items, plain);
    PushCopy(items, own);
    PushCopy(items, Stack(kHerb, 3));
    EXPECT_EQ(find_belongings_entry(kSword, 2, kHero), 2);
    // Nobody else's piece of that plus: the one another unit wears.
    EXPECT_EQ(find_belongings_entry(kSword, 2, kHero + 2), 0);
    EXPECT_EQ(find_belongings_entry(kSword, 0, kHero), 1);
    EXPECT_EQ(find_belongings_entry(kSword, 5, kHero), -1);
    EXPECT_EQ(find_belongings_entry(kHerb, 0, kHero), 3);
    EXPECT_EQ(find_belongings_entry(0, 0, kHero), -1);
}

// ---- names
// --------------------------------------------------------------------------------------------------------

class ItemNamesTest : public ItemsTest {
protected:
    // Adds an image record and texts to the item set. Seal names sit at 0x137 plus the seal's
    // number, so seal 3 reads 0x13a and seal 4 reads 0x13b; the last number of a key selects the
    // form. 0x8f serves unidentified items, with -1 for an item without a class and 4 for the
    // template around the class name.
    void SetUp() override {
        ItemsTest::SetUp();
        WriteTable("btImage", 64, {RecordBytes(64).i32(0, kSwordClass).i32(4, 0x2a)});
        texts[{1, kSword, 0}] = "Sword";
        texts[{0, 0x13a, 3}] = "Fire";
        texts[{0, 0x13b, 3}] = "Ice";
        texts[{0, 0x13a, 5}] = "Fiery ";
        texts[{0, 0x139, 3}] = "Holy";
        texts[{0, 0x8f, -1}] = "???";
        texts[{0, 0x8f, 4}] = "%s (unknown)";
        texts[{1, kSwordClass, -1}] = "Blade";
    }
};

TEST_F(ItemNamesTest, NamesCarrySealsPlusValueAndColour) {
    item_t sword = Make(kSword);
    sword.seals = {3, 4};
    sword.plus_value = 2;
    EXPECT_STREQ(sword.short_name(false).c_str(), "Fire-Sword-Ice");
    EXPECT_STREQ(sword.short_name(true).c_str(), "{2a}Fire-Sword-Ice +2");
    // With form 5 the first seal reads "Fiery ", whose own trailing space joins it to the name,
    // while short_name() puts a hyphen there. The second seal keeps the hyphen in both.
    EXPECT_STREQ(item_display_name(sword, 0, 5, 10, 3, 8, false, false, true).c_str(), "Fiery Sword-Ice");
    sword.plus_value = -3;
    sword.flags |= kItemBound;
    // The mark-up nests from the outside in: the image value 0x2a in braces, then the colour for
    // bound items, which is closed by the empty brackets after the plus value. Passing false
    // leaves all of this out, the plus value included.
    EXPECT_STREQ(sword.short_name(true).c_str(), "{2a}[ff8080]Fire-Sword-Ice -3[]");

    item_t holy = Make(kSword);
    holy.seals = {3, 0};
    holy.flags |= kItemSpecialSeal;
    // The special seal takes the leading place, so the ordinary seal 3 moves behind the name.
    EXPECT_STREQ(holy.short_name(false).c_str(), "Holy-Sword-Fire");
}

TEST_F(ItemNamesTest, UnidentifiedItemsShowTheirClassUntilIdentified) {
    items_list().add(Make(kSword, 1));
    EXPECT_STREQ(items_list().entries()[0].short_name(false).c_str(), "Blade (unknown)");
    // The last argument makes the function use the real name although the item is still
    // unidentified, so it must not be set where the player should not learn the name yet.
    EXPECT_STREQ(item_display_name(items_list().entries()[0], 0, 5, 10, 3, 8, false, false, true).c_str(),
                 "Sword");
    identify_item_id(kSword);
    EXPECT_STREQ(items_list().entries()[0].short_name(false).c_str(), "Sword");

    item_t no_class = Make(kDagger, 1);
    EXPECT_STREQ(no_class.short_name(false).c_str(), "???");
    EXPECT_STREQ(no_class.short_name(true).c_str(), "{00}???");  // no image record
    item_t none;
    // A record without an item yields an empty text, without even the colour mark-up that an item
    // with no image record gets as {00}.
    EXPECT_STREQ(none.short_name(true).c_str(), "");
}

// The template is not handed to a printf function, which would look for arguments that are not
// there for %d and %n. Traced through: %d stays, %s becomes Blade, %% shrinks to one percent sign,
// and %n stays, which together read "%dBlade%%n".
TEST_F(ItemNamesTest, TemplatesTakeOnlyTheClassName) {
    texts[{0, 0x8f, 4}] = "%d%s%%%n";
    EXPECT_STREQ(Make(kSword, 1).short_name(false).c_str(), "%dBlade%%n");
}

// One description replaces another; they are not joined. Seal 3 has no text here, so the text for
// seal 4 is used, and the special seal's text wins over both although the two seals remain in
// their slots.
TEST_F(ItemNamesTest, Descriptions) {
    texts[{1, kSword, 1}] = "plain";
    texts[{1, kSword, 7}] = "seal 4";
    texts[{1, kSword, 5}] = "holy";
    item_t sword = Make(kSword);
    EXPECT_STREQ(sword.description().c_str(), "plain");
    sword.seals = {3, 4};
    EXPECT_STREQ(sword.description().c_str(), "seal 4");
    sword.flags |= kItemSpecialSeal;
    EXPECT_STREQ(sword.description().c_str(), "holy");
}

// ---- passives and stats
// --------------------------------------------------------------------------------------------

TEST_F(ItemsTest, PassivesAnItemGrants) {
    WriteTable("btPassive", 48,
               {
                   PassiveRecord({.id = kSword, .kind = 5, .parameter = {1, 0, 0}}),
                   PassiveRecord({.id = kSword, .kind = 5, .parameter = {2, 0, 0}, .flags = 0x02}),
                   PassiveRecord({.id = kRing, .kind = 6, .parameter = {3, 0, 0}, .flags = 0x02}),
                   PassiveRecord({.id = kCharm, .kind = 7, .parameter = {4, 0, 0}}),
                   PassiveRecord({.id = 0x800000 | 0x24000001, .kind = 8, .parameter = {5, 0, 0}}),
                   PassiveRecord({.id = 0x800000 | 0x24010001, .kind = 8, .parameter = {6, 0, 0}}),
                   PassiveRecord({.id = 0x400000 | 0x24000001, .kind = 8, .parameter = {7, 0, 0}}),
               });
    item_t sword = Make(kSword);
    sword.owner = kHero;
    sword.seals = {3, 3};
    sword.flags |= kItemSpecialSeal;
    // The result maps a passive's first parameter to how many times it applies. The sword has two
    // records of kind 5, with parameters 1 and 2, and each applies once.
    EXPECT_EQ(sword.effect_totals(5, kHero, false), (std::map<int32_t, uint32_t>{{1, 1}, {2, 1}}));
    // Another unit gets nothing: the sword's btUnit flags keep its passives to the owner.
    EXPECT_TRUE(sword.effect_totals(5, kFriend, false).empty());
    // Seals grant passives through records of their own. Seal 3 sits in both slots, so parameter 5
    // counts twice, and the special seal adds parameter 6 once. The shield below reads the same
    // seal under 0x400000 instead of 0x800000 and gets parameter 7.
    EXPECT_EQ(sword.effect_totals(8, kHero, false), (std::map<int32_t, uint32_t>{{5, 2}, {6, 1}}));
    EXPECT_TRUE(sword.effect_totals(8, kFriend, false).empty());
    EXPECT_EQ(sword.effect_totals(8, kFriend, true).size(), 2u);

    item_t ring = Make(kRing);
    EXPECT_TRUE(ring.effect_totals(6, kHero, false).empty());  // nobody wears it
    ring.owner = kFriend;
    // The ring's passive reaches kHero although kFriend wears it, while with no owner at all it
    // gave nothing. Being worn by somebody is the condition here, not being worn by the unit asked
    // about.
    EXPECT_EQ(ring.effect_totals(6, kHero, false), (std::map<int32_t, uint32_t>{{3, 1}}));

    item_t charm = Stack(kCharm, 3);
    // The charm works without an owner, and each unit in the stack counts, so 3 charms give 3.
    // record_passives() lists records and ignores the stack, hence its size of 1.
    EXPECT_EQ(charm.effect_totals(7, 0, false), (std::map<int32_t, uint32_t>{{4, 3}}));
    EXPECT_EQ(charm.record_passives().size(), 1u);

    item_t shield = Make(kShield);
    shield.owner = kHero;
    shield.seals = {3, 0};
    EXPECT_EQ(shield.effect_totals(8, kHero, false), (std::map<int32_t, uint32_t>{{7, 1}}));
}

TEST_F(ItemsTest, StatContributions) {
    // Replaces the fixture's table. Each descriptor takes four bits: 0x8 marks it as used, 0x4
    // multiplies by the unit's value instead of adding, and the low two bits choose the parameter.
    // So 0x8 adds 2.5 to parameter 0, and 0xE gives 0.5 x 300 = 150 for parameter 2.
    WriteTable("btUnit", 76,
               {
                   ItemRecord({.id = kSword,
                               .kind = 7,
                               .stack_limit = 0x02,
                               .base_value = 10.0f,
                               // parameter 0 plus 2.5; parameter 2 plus 0.5 x the unit's
                               .descriptors = 0x8u | (0xEu << 4),
                               .descriptor = {2.5f, 0.5f, 0, 0}}),
                   ItemRecord({.id = kDagger, .kind = 7, .stack_limit = 0x10, .base_value = 4.0f}),
                   ItemRecord({.id = kRing, .kind = 9, .descriptors = 0x9u, .descriptor = {1.0f, 0, 0, 0}}),
               });
    WriteTable("btPassive", 48, {PassiveRecord({.id = kSword, .kind = 66, .value = 1.5f, .rate = 7.0f})});
    const stat_quad_t unit = {100, 200, 300, 400};
    item_t sword = Make(kSword);
    sword.plus_value = 3;
    // {plus sum, passive sum, parameter 1, base}
    EXPECT_EQ(sword.stat_contribution(unit, nullptr), (stat_quad_t{3.0, 1.5, 0.0, 10.0}));
    stat_quad_t acc{};
    sword.add_equipment_stats(acc, unit, nullptr);
    // Parameter 1 collects the plus value, the passive and the base: 3 + 1.5 + 10 = 14.5. The
    // dagger below has 0x10 in its weapon type field, which sends its base value to parameter 3
    // instead.
    EXPECT_EQ(acc, (stat_quad_t{2.5, 14.5, 150.0, 0.0}));

    // With a given passive map the item's own passives are not read.
    passive_map_t none;
    // An empty map is not the same as a null pointer: null makes the item read its own passives,
    // 1.5 here, while an empty map means there are none and the sum is 0.
    EXPECT_EQ(sword.stat_contribution(unit, &none), (stat_quad_t{3.0, 0.0, 0.0, 10.0}));

    item_t dagger = Make(kDagger);
    stat_quad_t dagger_acc{};
    dagger.add_equipment_stats(dagger_acc, unit, nullptr);
    EXPECT_EQ(dagger_acc, (stat_quad_t{0, 0, 0, 4.0}));

    item_t ring = Make(kRing);
    EXPECT_EQ(ring.stat_contribution(unit, nullptr), (stat_quad_t{}));
    stat_quad_t ring_acc{};
    ring.add_equipment_stats(ring_acc, unit, nullptr);
    EXPECT_EQ(ring_acc, (stat_quad_t{0, 1.0, 0, 0}));
}

TEST_F(ItemsTest, ConsumableValues) {
    EXPECT_EQ(Make(kHerb).consumable_value(), 40);
    // Items without a consumable value return the constant, so a caller has to compare with it
    // before using the number.
    EXPECT_EQ(Make(kPotion).consumable_value(), kNoConsumableValue);
    EXPECT_EQ(Make(kSword).consumable_value(), kNoConsumableValue);
}

// ---- the selected item
// ----------------------------------------------------------------------------------------------

TEST_F(ItemsTest, TheSelectedItemIsCheckedAndClearedWithTheData) {
    PushCopy(items_list(), Stack(kPotion, 2));
    select_item(&items_list(), 0);
    ASSERT_NE(selected_item(), nullptr);
    EXPECT_EQ(selected_item()->id, kPotion);
    // A copy placed in the selection takes precedence over the list position, so the ring is
    // returned although the list holds only potions. Selecting again drops the copy; otherwise the
    // next check would still see the ring and not null.
    selected_item_ref().copy = std::make_unique<item_t>(Make(kRing));
    EXPECT_EQ(selected_item()->id, kRing);
    select_item(&items_list(), 1);
    EXPECT_EQ(selected_item(), nullptr);
    select_item(&items_list(), -1);
    EXPECT_EQ(selected_item(), nullptr);
    select_item(&items_list(), 0);
    // The selection refers to a list that the reset empties, so it must be cleared along with the
    // data and not keep pointing at entry 0.
    game_data_reset();
    EXPECT_EQ(selected_item(), nullptr);
}

// ---- new equipment
// ----------------------------------------------------------------------------------------------------

// A drop record whose weight is `percent` on every floor from 1 to 50.
std::string DropRow(int32_t key, int16_t percent) {
    // The floor range is stored at offsets 16 and 18 and the weight at 20 and 22. Writing the same
    // weight twice keeps it constant over the range.
    return RecordBytes(32).i32(0, key).i16(16, 1).i16(18, 50).i16(20, percent).i16(22, percent);
}

// The shared engine moves exactly one step per item, whether the item is a potion that has nothing
// to roll or a sword with several rolls. Later results from the same engine thus do not depend on
// how many rolls an item needed, and a second engine stepped by hand stays level with it.
TEST_F(ItemsTest, NewEquipmentConsumesOneStepOfTheEngine) {
    Xorshift::xorshift_t<64> engine(0x1234567);
    Xorshift::xorshift_t<64> expected(0x1234567);
    item_t potion = Make(kPotion, 0);
    potion.roll_new_equipment({}, engine);
    expected();
    EXPECT_EQ(engine.x, expected.x);
    item_t sword = Make(kSword, 0);
    sword.roll_new_equipment({.floor = 3}, engine);
    expected();
    EXPECT_EQ(engine.x, expected.x);
}

TEST_F(ItemsTest, NewEquipmentTakesSealsBindingAndPlusFromTheFloor) {
    WriteTable("btDropped", 32, {DropRow(4, 100), DropRow(19, 100), DropRow(24, 100), DropRow(41, 100)});
    // Both ends of each range are equal, so together with weights of 100 nothing in the expected
    // values depends on the engine's seed.
    floor_drop_context_t context{
        .floor = 5, .dungeon_id = 0x25000002, .weapon_range = {2, 2}, .protection_range = {-1, -1}};
    Xorshift::xorshift_t<64> engine(77);
    item_t dagger = Make(kDagger, 0);
    dagger.roll_new_equipment(context, engine);
    EXPECT_EQ(dagger.seals, (std::array<int32_t, 2>{4, 0}));
    // Seals 19 and 41 end up as flags and take no slot, which is why the dagger's single slot
    // still holds seal 4.
    EXPECT_EQ(dagger.flags & (kItemSpecialSeal | kItemBound), kItemSpecialSeal | kItemBound);
    // Bound equipment is unidentified.
    EXPECT_FALSE(std::as_const(dagger).is_identified());
    // 2 less the base value 3.0.
    EXPECT_EQ(dagger.plus_value, -1);

    // The first dungeon never binds; protection reads its own rows and range.
    context.dungeon_id = 0x25000001;
    item_t shield = Make(kShield, 0);
    shield.roll_new_equipment(context, engine);
    EXPECT_EQ(shield.seals, (std::array<int32_t, 2>{4, 4}));
    EXPECT_FALSE(shield.is_bound());
    // The range gives -1 and the shield's base value of 4.0 is taken off, which makes -5.
    EXPECT_EQ(shield.plus_value, -5);
}

TEST_F(ItemsTest, NewEquipmentPlusValueGrowsWithSealsAndIsClamped) {
    WriteConfig({{86, 1.0}, {88, 1.0}, {9, 3}});
    WriteTable("btPassive", 48, {PassiveRecord({.id = kCursed, .kind = 2})});
    floor_drop_context_t context{.floor = 1, .weapon_range = {0, 0}};
    Xorshift::xorshift_t<64> engine(5);
    // Always seal 1: one seal and one counted record make n = 2, so low = 2; the
    // base value 0 leaves 2.
    item_t cursed = Make(kCursed, 0);
    // Seal 1 comes from the record's own flag, as no drop table is written here. The range is {0,
    // 0}, yet the result is 2, so the raised low end may pass the top of the range.
    cursed.roll_new_equipment(context, engine);
    EXPECT_EQ(cursed.seals, (std::array<int32_t, 2>{1, 0}));
    EXPECT_EQ(cursed.plus_value, 2);
    // A range {10, 12} with low raised to 12: 12 - 0.5 = 11.5, even 12, clamped to 3.
    item_t sword = Make(kSword, 0);
    context.weapon_range = {10, 12};
    sword.seals = {3, 4};
    // The two seals set beforehand count as n = 2 and raise the low end from 10 to 12. That meets
    // the top of the range, so 12 is the only value left to roll.
    sword.roll_new_equipment(context, engine);
    EXPECT_EQ(sword.plus_value, 3);
}

}  // namespace items_test
}  // namespace quenlow::data_testing
