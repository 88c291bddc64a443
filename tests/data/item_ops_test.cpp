// The item operations behind the item script functions: selection by number and by
// likeness, removal by id, adding the selection, flags, and storing everything.
#include "data/item_ops.h"

#include <gtest/gtest.h>

#include "data/game_data.h"
#include "tests/data/rules_fixture.h"

namespace quenlow::data_testing {
namespace item_ops_test {

using namespace quenlow::data;

// Exercises the operations that scripts run on one shared selection. A test fills the lists,
// selects an entry by number or by likeness, and then adds, flags or removes items; the selection
// is read back through selected_item, its group number and its reference. Several operations move
// or clear that selection, so the order of calls matters. The checking functions return 0 when the
// operation may go ahead and otherwise a number for the reason, and they change nothing
// themselves.
constexpr int32_t kPotion = 101;  // kind 6, stack limit 9
constexpr int32_t kSword = 111;   // kind 7
constexpr int32_t kHero = 201;

class ItemOpsTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        WriteTable("btUnit", 76,
                   {ItemRecord({.id = kPotion, .kind = 6, .flags = 0x1 | 0x4, .stack_limit = 9}),
                    ItemRecord({.id = kSword, .kind = 7, .flags = 0x1, .stack_limit = 0x02}),
                    UnitRecord(kHero, 0x02)});
    }
    // Only the argument that suits the item is used: equipment takes the owner and drops the
    // count, other items take the count and drop the owner. An owner other than 0 makes the piece
    // equipped.
    static item_t Item(int32_t id, int32_t count = 1, int32_t owner = 0) {
        item_t item = item_t::make(id, 2);
        if (item.is_equipment())
            item.owner = owner;
        else
            item.stack = count;
        return item;
    }
    // Replaces the whole list without merging, so two potion stacks stay two entries.
    static void Fill(item_list_t& list, const std::vector<item_t>& items) { list.modify_entries() = items; }
    static std::vector<std::pair<int32_t, int32_t>> Content(item_list_t& list) {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const item_t& item : list.entries()) out.emplace_back(item.id, item.count());
        return out;
    }
};

TEST_F(ItemOpsTest, SelectingByNumber) {
    EXPECT_FALSE(select_entry_number(items_list(), 1));
    Fill(items_list(), {Item(kPotion), Item(kPotion, 2), Item(kSword)});
    // Numbers count from 1, so 3 is the last of the three entries, and 0 and 4 are both out of
    // range.
    EXPECT_TRUE(select_entry_number(items_list(), 3));
    EXPECT_EQ(selected_item()->id, kSword);
    EXPECT_EQ(selected_item_group(), 1);
    EXPECT_FALSE(select_entry_number(items_list(), 4));
    // A failed selection also drops the earlier one; the sword does not stay selected.
    EXPECT_EQ(selected_item(), nullptr);
    EXPECT_FALSE(select_entry_number(items_list(), -1));
    EXPECT_FALSE(select_entry_number(items_list(), 0));
    // 2 is the answer when nothing is selected.
    EXPECT_EQ(can_add_selected(strage_list()), 2);
    EXPECT_FALSE(add_selected_to(strage_list()));
}

TEST_F(ItemOpsTest, FindingTheSelectionAgain) {
    Fill(items_list(), {Item(kPotion, 3)});
    Fill(strage_list(), {Item(kSword), Item(kPotion, 1)});
    ASSERT_TRUE(select_entry_number(items_list(), 1));
    // The stacks hold 3 and 1, so likeness does not depend on the count. The selection moves to
    // the entry found, in group 2.
    EXPECT_TRUE(find_selected_in(strage_list()));
    EXPECT_EQ(selected_item_group(), 2);
    // The stored index counts from 0, while select_entry_number counts from 1.
    EXPECT_EQ(selected_item_ref().index, 1);
    Fill(delivery_list(), {});
    // A search without a match clears the selection instead of leaving it on the old entry.
    EXPECT_FALSE(find_selected_in(delivery_list()));
    EXPECT_EQ(selected_item(), nullptr);
}

TEST_F(ItemOpsTest, RemovingById) {
    // The result is true in the cases where a whole entry disappears, not whenever units are
    // taken: 2 from a stack of 5 leaves 3 and gives false. Removal starts at the end of the list:
    // asking for 3 from stacks of 5 and 2 uses up the 2, then takes 1 from the 5 and leaves 4.
    struct {
        const char* name;
        std::vector<item_t> items;
        int32_t n;
        bool result;
        std::vector<std::pair<int32_t, int32_t>> left;
    } const cases[] = {
        {"units of one stack", {Item(kPotion, 5)}, 2, false, {{kPotion, 3}}},
        {"newest first", {Item(kPotion, 5), Item(kPotion, 2)}, 3, true, {{kPotion, 4}}},
        {"equipped last", {Item(kSword, 1, kHero), Item(kSword)}, 1, true, {{kSword, 1}}},
        {"equipped too", {Item(kSword, 1, kHero), Item(kSword)}, 2, true, {}},
        {"nothing asked", {Item(kPotion, 5)}, 0, false, {{kPotion, 5}}},
        {"id 0", {Item(kPotion, 5)}, 0, false, {{kPotion, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(items_list(), c.items);
        // Selects an entry first so that the later check means something: the selection is dropped
        // even when nothing was removed.
        select_entry_number(items_list(), 1);
        // The id comes from the case's first item, except for the case named "id 0"; that name
        // takes part in the test and must match the string here.
        EXPECT_EQ(remove_items_by_id(std::string(c.name) == "id 0" ? 0 : c.items[0].id, c.n), c.result);
        EXPECT_EQ(Content(items_list()), c.left);
        EXPECT_EQ(selected_item(), nullptr);
    }
    Fill(items_list(), {Item(kSword, 1, kHero), Item(kSword)});
    remove_items_by_id(kSword, 1);
    ASSERT_EQ(items_list().size(), 1);
    EXPECT_EQ(items_list().entries()[0].owner, kHero);  // the unequipped piece went first
}

TEST_F(ItemOpsTest, AddingTheSelectionMovesOneUnit) {
    Fill(items_list(), {Item(kPotion, 3)});
    ASSERT_TRUE(select_entry_number(items_list(), 1));
    EXPECT_EQ(can_add_selected(strage_list()), 0);
    // The selected potion is already in this list, which is refused with 6.
    EXPECT_EQ(can_add_selected(items_list()), 6);  // the same list
    // One unit moves, not the stack: 3 becomes 2 here and 1 arrives there. The selection follows
    // the unit into group 2.
    EXPECT_TRUE(add_selected_to(strage_list()));
    EXPECT_EQ(Content(items_list()), (std::vector<std::pair<int32_t, int32_t>>{{kPotion, 2}}));
    EXPECT_EQ(Content(strage_list()), (std::vector<std::pair<int32_t, int32_t>>{{kPotion, 1}}));
    EXPECT_EQ(selected_item_group(), 2);

    // The selection can also own an item that stands in no list; it then belongs to group -1.
    selected_item_ref().copy = std::make_unique<item_t>(Item(kSword, 1, kHero));
    EXPECT_EQ(selected_item_group(), -1);
    EXPECT_EQ(can_add_selected(items_list()), 1);  // equipment with an owner
}

TEST_F(ItemOpsTest, FlagsOfNonEquipmentNeverBind) {
    Fill(items_list(), {Item(kPotion, 2), Item(kSword)});
    EXPECT_FALSE(set_selected_item_flags(0x20));
    ASSERT_TRUE(select_entry_number(items_list(), 1));
    // Taken as a value, since the next call overwrites the flags.
    const uint32_t before = items_list().entries()[0].flags;
    EXPECT_TRUE(set_selected_item_flags(0x20 | 0x100 | 0x80000));
    // For the potion 0x20 and 0x100 are filtered out and 0x80000 gets through; of the old flags
    // only the kept bits survive.
    EXPECT_EQ(items_list().entries()[0].flags, (before & kItemScriptKeptBits) | 0x80000);
    EXPECT_EQ(items_list().entries()[0].seals, (std::array<int32_t, 2>{}));

    ASSERT_TRUE(select_entry_number(items_list(), 2));
    // The same 0x20 does bind the sword, which is equipment.
    EXPECT_TRUE(set_selected_item_flags(0x20));
    EXPECT_TRUE(items_list().entries()[1].is_bound());
}

TEST_F(ItemOpsTest, StaticFlagsAndStacks) {
    const info::unitinf_t* potion = btUnit.find(kPotion);
    const info::unitinf_t* sword = btUnit.find(kSword);
    ASSERT_NE(potion, nullptr);
    ASSERT_NE(sword, nullptr);
    // Both records have flag 0x1 and both results contain 0x10; the potion's additional flag 0x4
    // goes with 0x20.
    EXPECT_EQ(item_static_flags(*potion), 0x10u | 0x20u);
    EXPECT_EQ(item_static_flags(*sword), 0x11u);
    EXPECT_EQ(item_stack_limit(*potion), 9);
    // The sword's limit field holds 2, but equipment does not stack, so the limit is 1.
    EXPECT_EQ(item_stack_limit(*sword), 1);
}

TEST_F(ItemOpsTest, StoringEverything) {
    EXPECT_EQ(can_store_all(true), 0);  // nothing to store
    set_ivalue(0, kHero);
    Fill(items_list(), {Item(kSword, 1, kHero), Item(kPotion, 3)});
    Fill(strage_list(), {});
    EXPECT_EQ(can_store_all(true), 0);
    // The check answered 0 but moved nothing; store_all does the moving.
    EXPECT_EQ(Content(items_list()).size(), 2u);  // nothing changed
    EXPECT_TRUE(store_all(true));
    // The worn sword stays with its owner while the potion moves as a whole stack of 3.
    EXPECT_EQ(Content(items_list()), (std::vector<std::pair<int32_t, int32_t>>{{kSword, 1}}));
    EXPECT_EQ(items_list().entries()[0].owner, kHero);
    EXPECT_EQ(Content(strage_list()), (std::vector<std::pair<int32_t, int32_t>>{{kPotion, 3}}));

    // The sword left behind is still worn; once bound, it makes the check answer 9 for either
    // argument.
    items_list().modify_entries()[0].flags |= kItemBound;
    EXPECT_EQ(can_store_all(true), 9);
    EXPECT_EQ(can_store_all(false), 9);
}

TEST_F(ItemOpsTest, EquippedItemNames) {
    texts[{0, 274, 1}] = "bound";
    Fill(items_list(), {Item(kSword, 1, kHero)});
    items_list().modify_entries()[0].plus_value = 2;
    // No kind 8 piece is worn, and unit 0 wears nothing, so both names are empty.
    EXPECT_TRUE(equipped_item_name(8, kHero, true, true).empty());
    EXPECT_TRUE(equipped_item_name(7, 0, true, true).empty());
    const std::string plain = equipped_item_name(7, kHero, true, false).to_std_string();
    EXPECT_EQ(
        plain,
        item_display_name(items_list().entries()[0], 0, 3, 8, 3, 8, false, false, false).to_std_string());
    EXPECT_EQ(equipped_item_name(7, kHero, true, true).to_std_string(), plain + "+2");
    items_list().modify_entries()[0].flags |= kItemBound;
    // The last argument appends the plus value and, for a bound piece, a comma and the stored
    // text.
    EXPECT_EQ(equipped_item_name(7, kHero, true, true).to_std_string(), plain + "+2,bound");
}

TEST(FormatOneString, OnlyTheStringConversionIsTaken) {
    // A format is filled in when it has exactly one %s and no other conversion, with %% becoming a
    // single percent sign. Otherwise it comes back unchanged: "%d %s" and "%s%s" keep their
    // conversions, and a lone percent sign at the end is left alone.
    struct {
        const char* format;
        const char* expected;
    } const cases[] = {
        {"[%s]", "[x]"},  {"100%% %s", "100% x"}, {"%d %s", "%d %s"},
        {"%s%s", "%s%s"}, {"end%", "end%"},       {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_one_string(counted_string_t::from_cstr(c.format), counted_string_t::from_cstr("x"))
                      .to_std_string(),
                  c.expected)
            << c.format;
}

TEST_F(ItemOpsTest, CopiesAreIndependent) {
    Fill(items_list(), {Item(kPotion, 3)});
    // The caller owns the copy, which has entries of its own: clearing them leaves the original's
    // one entry in place.
    const std::unique_ptr<item_list_t> copy = copy_item_list(items_list());
    copy->modify_entries().clear();
    EXPECT_EQ(items_list().size(), 1);
    EXPECT_EQ(copy->capacity(), items_list().capacity());
}

}  // namespace
}  // namespace quenlow::data_testing
