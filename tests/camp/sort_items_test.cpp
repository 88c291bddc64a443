// Sorting an item list: the default order with the active player's equipment first,
// names, the moves to the front, the keys outside the range, and every key on one
// fixture list.
#include "camp/itemlike/sort_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/items.h"
#include "data/record_tables.h"
#include "tests/data/rules_fixture.h"

namespace quenlow::camp {
namespace sort_items_test {

using data::item_t;

constexpr int32_t kSword = 0x07000001, kShield = 0x08000001, kHerb = 0x06000002, kPotion = 0x06000001,
                  kStone = 0x0A000001, kBomb = 0x08100001;
constexpr int32_t kPlayer = 201, kCompanion = 300;

class SortItems : public data_testing::RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        Records(5, 5);
        for (auto [id, name] :
             {std::pair{kSword, "Sword"}, std::pair{kShield, "Shield"}, std::pair{kHerb, "herb"},
              std::pair{kPotion, "Potion"}, std::pair{kStone, "Stone"}, std::pair{kBomb, "Bomb"}})
            for (int32_t v = -1; v <= 3; ++v) texts[{1, id, v}] = name;
    }
    // The herb and the potion share the item class unless told otherwise; the table's
    // order (by id) gives the potion the lower sort number.
    void Records(int32_t herb_class, int32_t potion_class) {
        using data_testing::ItemRecord;
        std::vector<std::string> records = {
            ItemRecord({.id = kHerb, .kind = 6, .flags = 0x1, .stack_limit = 9, .item_class = herb_class}),
            ItemRecord(
                {.id = kPotion, .kind = 6, .flags = 0x0, .stack_limit = 9, .item_class = potion_class}),
            ItemRecord({.id = kSword, .kind = 7, .flags = 0x1, .stack_limit = 0x02}),
            ItemRecord({.id = kShield, .kind = 8, .flags = 0x1}),
            ItemRecord({.id = kBomb, .kind = 8, .flags = 0x1}),
            ItemRecord({.id = kStone, .kind = 10, .flags = 0x1, .stack_limit = 9}),
        };
        std::sort(records.begin(), records.end(), [](const std::string& a, const std::string& b) {
            int32_t ia = 0, ib = 0;
            std::memcpy(&ia, a.data(), 4);
            std::memcpy(&ib, b.data(), 4);
            return ia < ib;
        });
        WriteTable("btUnit", 76, records);
    }
    static item_t Item(int32_t id, int32_t count = 1, int32_t owner = 0) {
        item_t item = item_t::make(id, 2);
        if (item.is_equipment())
            item.owner = owner;
        else
            item.stack = count;
        return item;
    }
    static item_t Unidentified(int32_t id, int32_t count) {
        item_t item = Item(id, count);
        item.set_identified(false);
        return item;
    }
    // The spec list: a potion, a companion's shield, a herb stack, the player's sword,
    // another herb stack.
    std::vector<item_t> List() {
        return {Unidentified(kPotion, 2), Item(kShield, 1, kCompanion), Item(kHerb, 3),
                Item(kSword, 1, kPlayer), Item(kHerb, 4)};
    }
    static std::vector<std::pair<int32_t, int32_t>> Ids(const std::vector<item_t>& items) {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const item_t& i : items) out.push_back({i.id, i.count()});
        return out;
    }
    void Sort(std::vector<item_t>& items, int32_t key) { sort_items(items, key, kPlayer, base_status_t{}); }
};

TEST_F(SortItems, TheDefaultOrderLeadsWithThePlayersEquipmentAndMergesStacks) {
    std::vector<item_t> items = List();
    Sort(items, 110);
    EXPECT_EQ(Ids(items), (std::vector<std::pair<int32_t, int32_t>>{
                              {kSword, 1}, {kShield, 1}, {kHerb, 7}, {kPotion, 2}}));
}

TEST_F(SortItems, AnUnidentifiedItemOfAnotherClassSortsByNumber) {
    Records(5, 6);
    std::vector<item_t> items = List();

    Sort(items, 110);
    EXPECT_EQ(Ids(items), (std::vector<std::pair<int32_t, int32_t>>{
                              {kSword, 1}, {kShield, 1}, {kPotion, 2}, {kHerb, 7}}));
}

// Key 113 in name order, key 114 in the reverse one; unidentified items last under both.
TEST_F(SortItems, NameKeysSortInReverseOrdersAndUnidentifiedGoLast) {
    for (int32_t key : {113, 114}) {
        SCOPED_TRACE(key);
        std::vector<item_t> items = {Item(kStone, 1), Unidentified(kPotion, 1), Item(kHerb, 1),
                                     Item(kBomb, 1), Item(kSword, 1)};
        Sort(items, key);
        std::vector<int32_t> ids;
        for (const item_t& i : items) ids.push_back(i.id);
        // Upper case before lower case, as wide text compares.
        EXPECT_EQ(ids, key == 113 ? (std::vector<int32_t>{kBomb, kStone, kSword, kHerb, kPotion})
                                  : (std::vector<int32_t>{kHerb, kSword, kStone, kBomb, kPotion}));
    }
}

// The name keys read the proper name (variant 2 for an item without a text of its own)
// without the icon, the level or colours: the icons here run against the names.
TEST_F(SortItems, NamesSortByTheProperNameWithoutIconOrLevel) {
    data_testing::RecordBytes sword(64), shield(64), stone(64), bomb(64);
    sword.i32(0, kSword).i32(4, 1);
    shield.i32(0, kShield).i32(4, 2);
    stone.i32(0, kStone).i32(4, 3);
    bomb.i32(0, kBomb).i32(4, 4);
    WriteTable("btImage", 64, {sword, shield, stone, bomb});
    texts[{1, kSword, 2}] = "Dirk";
    texts[{1, kShield, 2}] = "Crest";
    texts[{1, kStone, 2}] = "[ff0000]Bead[]";
    texts[{1, kBomb, 2}] = "Aegis";
    item_t raised = Item(kSword);
    raised.plus_value = 9;
    std::vector<item_t> items = {raised, Item(kShield), Item(kStone), Item(kBomb)};
    Sort(items, 113);
    std::vector<int32_t> ids;
    for (const item_t& i : items) ids.push_back(i.id);
    EXPECT_EQ(ids, (std::vector<int32_t>{kBomb, kStone, kShield, kSword}));
}

// Consumables whose effects (skill records under the item's id) differ only in the
// fields one effect formula reads; the list is sorted by keys 117 and 118 (both put the
// smaller effect first) against `kStatus`.
class SortItemsByEffect : public SortItems {
protected:
    struct effect_t {
        uint8_t flags;
        int32_t index;
        float rate, base, factor;
        double value;  // the formula's result against kStatus
    };
    static constexpr base_status_t kStatus = {10, 20, 30, 40};
    static int32_t IdOf(std::size_t i) { return 0x0A000100 + static_cast<int32_t>(i); }
    // Item i has an effect of `kind` with the fields of case i.
    std::vector<item_t> Consumables(int32_t kind, const std::vector<effect_t>& cases) {
        std::vector<std::string> units, skills;
        std::vector<item_t> items;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            units.push_back(
                data_testing::ItemRecord({.id = IdOf(i), .kind = 10, .flags = 0x1, .stack_limit = 9}));
            data_testing::RecordBytes skill(88);
            skill.i32(0, IdOf(i)).i32(28, kind).i32(32, 7).i32(36, cases[i].index);
            skill.f32(52, cases[i].rate)
                .f32(56, cases[i].base)
                .f32(60, cases[i].factor)
                .u8(84, cases[i].flags);
            skills.push_back(skill);
        }
        WriteTable("btUnit", 76, units);
        WriteTable("btSkill", 88, skills);
        for (std::size_t i = 0; i < cases.size(); ++i) items.push_back(Item(IdOf(i)));
        return items;
    }
    // Each case's value from the formula, then the orders of both keys.
    template <class Formula>
    void Expect(int32_t kind, const std::vector<effect_t>& cases, Formula formula) {
        const std::vector<item_t> items = Consumables(kind, cases);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_DOUBLE_EQ(formula(*find_skillinf_by_value(IdOf(i)), kStatus), cases[i].value);
        }
        std::vector<std::size_t> order(cases.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return cases[a].value < cases[b].value; });
        std::vector<int32_t> up;
        for (std::size_t i : order) up.push_back(IdOf(i));
        for (const int32_t key : {117, 118}) {
            SCOPED_TRACE(key);
            std::vector<item_t> sorted = items;
            sort_items(sorted, key, kPlayer, kStatus);
            std::vector<int32_t> ids;
            for (const item_t& i : sorted) ids.push_back(i.id);
            EXPECT_EQ(ids, up);
        }
    }
};

TEST_F(SortItemsByEffect, RecoveryReadsTheValueItsFlagsNameAndIsAtLeastOne) {
    Expect(2,
           {
               {0x10, 0, 1.0f, 100.0f, 0, 100.0},  // the base alone
               {0x04, 0, 2.0f, 5.0f, 0, 30.0},     // base + first value, times the rate
               {0x08, 0, 1.0f, 5.0f, 0, 10.0},     // half the first value + base
               {0x02, 0, 1.0f, 5.0f, 0, 45.0},     // base + fourth value
               {0x00, 0, 1.0f, 5.0f, 0, 25.0},     // base + second value
               {0x10, 0, 3.0f, 0.5f, 0, 3.0},      // the base counts as 1 before the rate
               {0x10, 0, 0.1f, 2.0f, 0, 1.0},      // never below 1
           },
           recovery_amount);
}

TEST_F(SortItemsByEffect, StrengthReadsTheIndexedValueTimesTheRatePlusBaseTimesTheFactor) {
    Expect(3,
           {
               {0, 1, 1.0f, 0.0f, 1.0f, 10.0},  // first value
               {0, 2, 2.0f, 1.0f, 0.5f, 20.5},  // (2 x second + 1) x 0.5
               {0, 3, 1.0f, 5.0f, 1.0f, 35.0},  // third value + 5
               {0, 4, 1.0f, 0.0f, 2.0f, 80.0},  // fourth value x 2
               {0, 5, 1.0f, 7.0f, 1.0f, 7.0},   // no value past the fourth
               {0, 0, 1.0f, 0.25f, 1.0f, 1.0},  // none before the first; never below 1
           },
           effect_strength);
}

TEST_F(SortItems, MovingKindsToTheFrontKeepsTheOthersInOrder) {
    std::vector<item_t> items = {Item(kStone, 1), Item(kSword, 1), Item(kHerb, 2), Item(kShield, 1),
                                 Item(kPotion, 1)};
    Sort(items, 128);
    std::vector<int32_t> ids;
    for (const item_t& i : items) ids.push_back(i.id);
    EXPECT_EQ(ids, (std::vector<int32_t>{kHerb, kPotion, kStone, kSword, kShield}));
}

TEST_F(SortItems, AKeyOutsideTheRangeOnlyMergesStacks) {
    for (int32_t key : {108, 135, -1}) {
        std::vector<item_t> items = List();
        Sort(items, key);
        EXPECT_EQ(Ids(items), (std::vector<std::pair<int32_t, int32_t>>{
                                  {kPotion, 2}, {kShield, 1}, {kHerb, 7}, {kSword, 1}}));
    }
}

TEST_F(SortItems, EveryKeyKeepsTheItemsAndASecondSortChangesNothing) {
    auto key_of = [](const item_t& i) { return std::tuple(i.id, i.count(), i.owner); };
    std::vector<item_t> base = List();
    base.push_back(Item(kStone, 5));
    base.push_back(Item(kBomb, 1));
    for (int32_t key = 109; key <= 134; ++key) {
        SCOPED_TRACE(key);
        std::vector<item_t> items = base;
        Sort(items, key);
        std::vector<std::tuple<int32_t, int32_t, int32_t>> got, want;
        for (const item_t& i : items) got.push_back(key_of(i));
        std::vector<item_t> merged = base;
        data::merge_item_stacks(merged);
        for (const item_t& i : merged) want.push_back(key_of(i));
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
        if (key == 109) continue;
        std::vector<item_t> again = items;
        Sort(again, key);
        EXPECT_EQ(Ids(again), Ids(items));
    }
}

TEST_F(SortItems, KeysOf111To118LeaveEmptyAndUnidentifiedEntriesLastInTheirOrder) {
    for (int32_t key = 111; key <= 118; ++key) {
        SCOPED_TRACE(key);
        std::vector<item_t> items = {Unidentified(kPotion, 2), item_t{}, Item(kStone, 5),
                                     Item(kSword, 1, kPlayer), Item(kHerb, 3)};
        Sort(items, key);
        ASSERT_GE(items.size(), 2u);
        const std::size_t n = items.size();
        EXPECT_EQ(items[n - 2].id, kPotion);
        EXPECT_EQ(items[n - 1].id, 0);
        for (std::size_t i = 0; i + 2 < n; ++i) EXPECT_TRUE(items[i].id != 0 && items[i].is_identified());
    }
}

}  // namespace sort_items_test
}  // namespace quenlow::camp
