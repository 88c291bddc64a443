// The item script functions over the one selection: selecting by number and by
// likeness, made items, the record readers and their "selected item" id, setters,
// checks, moves between the lists, erasing and losing items, storing everything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/game_data.h"
#include "data/items.h"
#include "data/passives.h"
#include "tests/battle/script_family_fixture.h"

namespace quenlow::battle_testing {
namespace item_script_test {

using data_testing::RecordBytes;
using data_testing::UnitRecord;

constexpr int32_t kStack = 0x06000001;
// Its record carries flag 0x100, as does kLostWeapon's. DAT_LostItem takes entries with that flag
// and leaves kStack alone.
constexpr int32_t kLostStack = 0x06000002;
constexpr int32_t kDungeonStack = 0x06000003;
constexpr int32_t kOther = 0x06000004;
constexpr int32_t kWeapon = 0x07000001;
constexpr int32_t kLostWeapon = 0x07000003;
constexpr int32_t kArmour = 0x08000001;  // two append slots
constexpr int32_t kWielder = 401;        // can use weapon class 1
constexpr int32_t kFloor = 0x20000001;

// Builds a 76-byte item record. Offset 24 has two meanings: for a stack it is the stack limit (99
// by default), for a weapon the weapon class. That is why the stack limit reader answers 1 for
// kWeapon, whose class is 1.
std::string Item(int32_t id, int32_t kind, uint32_t flags = 0, int32_t limit_or_class = 99,
                 int32_t init = 3) {
    return RecordBytes(76).i32(0, id).i32(12, kind).i32(24, limit_or_class).i32(28, init).u32(68, flags);
}

class ItemScriptTest : public ScriptFamilyTest {
protected:
    void SetUp() override {
        ScriptFamilyTest::SetUp();
        WriteUnits({Item(kStack, 6), Item(kLostStack, 6, 0x100), Item(kDungeonStack, 6, 0x2), Item(kOther, 6),
                    Item(kWeapon, 7, 0, 1), Item(kLostWeapon, 7, 0x100, 1), Item(kArmour, 8, 0x8, 0),
                    UnitRecord(kWielder, 1)});
        // The pair at offsets 36 and 38 is 3 and 3, which leaves the level roll for this floor no
        // spread. The last test relies on that when it expects level 3.
        Table("btFloor", 168,
              {RecordBytes(168)
                   .i32(0, kFloor)
                   .i32(4, 5)
                   .i32(8, 0x25000002)
                   .i16(36, 3)
                   .i16(38, 3)
                   .i16(40, 4)
                   .i16(42, 4)});
    }
    // Appends an entry: a stack of `count`, or equipment worn by `count`.
    static void Add(data::item_list_t& list, int32_t id, int32_t count = 1) {
        // For equipment `count` is the wearer's unit id and 0 means not worn, so tests must pass 0
        // explicitly: the default of 1 would give the item an owner.
        data::item_t item = data::item_t::make(id, 2);
        if (item.is_equipment())
            item.owner = count;
        else
            item.stack = count;
        // The entry goes straight into the list, past the script functions, so neither the item
        // limit nor the selection plays a part.
        list.modify_entries().push_back(item);
    }
    // The ids in list order with duplicates kept, so a comparison also checks that the surviving
    // entries did not change places.
    static std::vector<int32_t> Ids(data::item_list_t& list) {
        std::vector<int32_t> ids;
        for (const data::item_t& item : list.entries()) ids.push_back(item.id);
        return ids;
    }
    data::item_list_t& items = data::items_list();
    data::item_list_t& strage = data::strage_list();
};

// Script indices start at 1 and negative ones count from the end: with three entries -1 is index
// 3, while 0, 4 and -4 fail. The group tells where the selection lives: 0 for none, 1 for the
// items, 2 for the storage, -1 for a made item that is in no list yet.
TEST_F(ItemScriptTest, SelectingAndMakingItems) {
    Add(items, kOther);
    Add(items, kWeapon, 0);
    Add(items, kArmour, 0);
    // The steps share one selection, so their order matters. The made stack of 5 becomes entry 4,
    // DAT_AddStorage moves one piece, and 4 remain in the bag with 1 in the storage.
    Steps({
        "DAT_SelectItem(1) and DAT_GetSelectItemIndex() == 1 and DAT_GetSelectItemGroup() == 1",
        "DAT_GetSelectItemID() == 0x06000004",
        "DAT_SelectItem(-1) and DAT_GetSelectItemIndex() == 3 and DAT_GetSelectItemType() == 8",
        "DAT_SelectItem(0) == false and not DAT_HasSelectItem() and DAT_GetSelectItemGroup() == 0",
        "DAT_SelectItem(4) == false and DAT_SelectItem(-4) == false and DAT_SelectStorage(1) == false",
        "_DAT_MakeItem(0x06000001, 5, 0, 16) and DAT_GetSelectItemGroup() == -1",
        "DAT_GetSelectItemIndex() == 0 and DAT_GetSelectItemStack() == 5 and DAT_CanAddItem() == 0",
        "DAT_AddItem() and DAT_GetSelectItemGroup() == 1 and DAT_GetSelectItemIndex() == 4",
        "DAT_GetItemCount() == 4 and DAT_CanAddItem() == 6",
        // One piece moves; the selection follows it.
        "DAT_AddStorage() and DAT_GetSelectItemGroup() == 2 and DAT_GetStorageCount() == 1",
        "DAT_SelectItem(4) and DAT_GetSelectItemStack() == 4",
        "DAT_FindStorage() and DAT_GetSelectItemGroup() == 2 and DAT_GetSelectItemStack() == 1",
        "DAT_HasItem(0x06000001) and DAT_HasStorage(0x06000001) and not DAT_HasDelivery(0x06000001)",
        "not DAT_HasItem(0)",
        "do DAT_UnselectItem() end",
        "DAT_FindItem() == false",
        "_DAT_MakeItem(0x05999999, 1, 0, 0) == false and not DAT_HasSelectItem()",
    });
}

// The smallest 32-bit integer stands for the selected item. Without a selection it reads as 0, the
// same answer as for an id that has no record.
TEST_F(ItemScriptTest, RecordReadersTakeTheSelectionForTheSmallestId) {
    Add(items, kStack, 2);
    Steps({
        "DAT_GetSelectItemID() == 0 and DAT_GetSelectItemType() == 0 and DAT_GetSelectItemStack() == 0",
        "DAT_GetSelectItemFlags() == 0 and _DAT_GetSelectItemShortName() == ''",
        "_DAT_GetSelectItemStackLimit(-2147483648) == 0 and _DAT_GetSelectItemStackLimit(0x07000001) == 1",
        "_DAT_GetSelectItemStackLimit(0x06000001) == 99 and _DAT_GetSelectItemStackInit(0x06000001) == 3",
        "_DAT_GetSelectItemStackInit(0x05999999) == 0",
        "_DAT_GetSelectItemAppendsLimit(0x08000001) == 2 and _DAT_GetSelectItemAppendsLimit(0x07000001) == 1",
        "_DAT_GetSelectItemAppendsLimit(0x06000001) == 0 and _DAT_GetSelectItemStaticFlags(0x07000001) == 1",
        "DAT_SelectItem(1)",
    });
    // Any number that does not fit 32 bits asks for the selection as well.
    for (const char* id : {"-2147483648", "1e12", "-1e12", "0/0"})
        Steps({std::string("_DAT_GetSelectItemStackLimit(") + id + ") == 99"});
    // The largest 32-bit integer still fits, so it is looked up as an ordinary id and finds
    // nothing. The stack is still selected here, so taking it for the selection would give 99.
    Steps({"_DAT_GetSelectItemStackLimit(2147483647) == 0"});
    // An entry that left its list counts as no selection; the checks report the index.
    items.modify_entries().clear();
    // Code 4 marks a selection whose entry is gone. With nothing selected at all the same checks
    // answer 2, as the equipping test shows.
    Steps({"DAT_HasSelectItem() == false and DAT_SetSelectItemStack(3) == false",
           "DAT_CanEraseItem() == 4 and DAT_CanUnequip() == 4 and DAT_CanEquip(401) == 4",
           "DAT_CanAddStorage() == 4 and DAT_CanAddItem() == 6"});
}

TEST_F(ItemScriptTest, SettersOfTheSelectedItem) {
    Add(items, kStack, 3);
    Add(items, kWeapon, 0);
    // A stack of 0 is refused, but 1000 is cut to the limit of 99. Negative and NaN values of Rot
    // are refused and leave it at 0. The flags add up to 0x200A0, of which the stack does not take
    // 0x20.
    Steps({
        "DAT_SelectItem(1) and DAT_SetSelectItemStack(0) == false",
        "DAT_SetSelectItemStack(1000) and DAT_GetSelectItemStack() == 99",
        "DAT_SetSelectItemRot(-0.5) == false and DAT_SetSelectItemRot(0/0) == false",
        "DAT_GetSelectItemRot() == 0 and DAT_SetSelectItemRot(0.25) and DAT_GetSelectItemRot() == 0.25",
        "DAT_SetSelectItemLevel(5) == false",
        "DAT_SetSelectItemFlags(32 + 128 + 131072)",
    });
    // Only equipment can be bound; the script bits are kept.
    EXPECT_EQ(items.at(0)->flags & 0x200A0u, 0x20080u);
    // Flag 256 stands for append kind 1 and 1024 for kind 3. The weapon has one slot, so only 1024
    // can be read back; the armour has two and keeps both 256 and 2048.
    Steps({
        "DAT_SelectItem(2) and DAT_SetSelectItemStack(3) == false and DAT_SetSelectItemLevel(-4)",
        "DAT_GetSelectItemLevel() == -4 and DAT_GetSelectItemRot() == 0",
        // Kind 1 fills the one slot first and kind 3 replaces it.
        "DAT_SetSelectItemFlags(256 + 1024) and DAT_GetSelectItemAppends() == 1",
        "DAT_GetSelectItemFlags() == 1 + 16 + 1024",
        "_DAT_MakeItem(0x08000001, 1, 2, 256 + 2048) and DAT_GetSelectItemLevel() == 2",
        "DAT_GetSelectItemAppends() == 2 and DAT_GetSelectItemFlags() == 1 + 256 + 2048",
    });
    // The C++ index starts at 0, so this is the weapon the script selected as 2. The armour was
    // made but never added, so it is not in the list.
    EXPECT_EQ(items.at(1)->seals[0], 3);
}

TEST_F(ItemScriptTest, ErasingAndLosingItems) {
    Add(items, kStack, 3);
    // Each call takes one piece from the stack of 3. The third empties the entry and returns
    // false, so false does not mean here that nothing was erased. A made item belongs to no list
    // and is refused with code 3.
    Steps({"DAT_SelectItem(1) and DAT_EraseItem() and DAT_EraseItem()",
           "DAT_EraseItem() == false and not DAT_HasSelectItem() and DAT_GetItemCount() == 0",
           "_DAT_MakeItem(0x06000001, 1, 0, 0) and DAT_CanEraseItem() == 3 and DAT_EraseItem() == false"});

    for (int32_t stack : {2, 1}) {
        Add(items, kDungeonStack, stack);
        Add(items, kStack, 3);
    }
    // DAT_EraseItemDungeon removes both flagged entries whole, the stack of 2 included.
    // DAT_EraseItem2 then takes a single piece of kStack, and fails for kOther, which is not in
    // the bag.
    Steps({"do DAT_EraseItemDungeon() end",
           "DAT_EraseItem2(0x06000001, 1) and DAT_EraseItem2(0x06000004, 1) == false"});
    // Both ordinary entries survive, because one piece out of a stack of 3 does not empty it.
    EXPECT_EQ(Ids(items), (std::vector<int32_t>{kStack, kStack}));

    // The argument decides whether worn equipment is lost too. With false the worn kLostWeapon
    // stays and only the unworn one goes; with true both go. Result flag 0x200 stops the loss
    // altogether, even with true.
    struct Case {
        const char* call;
        uint32_t result_flags;
        std::vector<int32_t> left;
        bool passives_refreshed;
    } cases[] = {
        {"DAT_LostItem(false)", 0, {kLostWeapon, kStack}, false},
        {"DAT_LostItem(true)", 0, {kStack}, true},
        {"DAT_LostItem(true)", 0x200, {kLostStack, kLostWeapon, kLostWeapon, kStack}, false},
    };
    for (const Case& c : cases) {
        items.modify_entries().clear();
        Add(items, kLostStack, 2);
        Add(items, kLostWeapon, kWielder);
        Add(items, kLostWeapon, 0);
        Add(items, kStack);
        // Set on every pass, so the 0x200 of one row cannot leak into another.
        data::modify_result_section().flags = c.result_flags;
        // Read after the list is rebuilt, so that only the script call can account for a change.
        const uint32_t generation = data::passive_generation();
        // select('#', ...) counts the returned values, so this demands that the call returns
        // nothing at all; a returned nil would count as 1.
        Steps({std::string("select('#', ") + c.call + ") == 0"});
        EXPECT_EQ(Ids(items), c.left) << c.call;
        // Losing worn equipment refreshes the party's passives like any other removal.
        EXPECT_EQ(data::passive_generation() != generation, c.passives_refreshed) << c.call;
    }
}

TEST_F(ItemScriptTest, EquippingAndTheChecks) {
    Add(items, kWeapon, 0);
    Add(items, kStack, 2);
    Add(items, kArmour, 0);
    // The same weapon as in the bag, also unworn, so the refusal that follows comes from its being
    // in the storage and not from the item.
    Add(strage, kWeapon, 0);
    // The checks answer 0 when the action is allowed and otherwise a reason: 2 no selection, 3 not
    // in the bag, 5 no room, 6 already in the bag, 9 bound. An action can be laxer than its check:
    // DAT_Unequip succeeds on the bound weapon right after DAT_CanUnequip gave 9.
    Steps({
        "DAT_CanEquip(401) == 2 and DAT_CanUnequip() == 2 and DAT_CanEraseItem() == 2 and DAT_CanAddItem() "
        "== 2",
        "DAT_SelectStorage(1) and DAT_CanEquip(401) == 3 and DAT_Equip(401) == false",
        "DAT_SelectItem(1) and DAT_CanEquip(0) == 8 and DAT_CanEquip(400) == 7 and DAT_CanEquip(9999) == 8",
        "DAT_CanEquip(401) == 0 and DAT_Equip(401) and DAT_GetSelectItemOwner() == 401",
        "DAT_CanUnequip() == 0 and DAT_SetSelectItemFlags(32)",
        "DAT_CanUnequip() == 9 and DAT_CanEraseItem() == 9 and DAT_CanAddStorage() == 9",
        "DAT_Unequip() and DAT_GetSelectItemOwner() == 0",
        // A stack never gets an owner: equipping it is done and leaves it as it is.
        "DAT_SelectItem(2) and DAT_Equip(401) == true and DAT_GetSelectItemStack() == 2 and "
        "DAT_GetSelectItemOwner() == 0",
        "DAT_CanUnequip() == 7",
        "_DAT_MakeItem(0x07000001, 1, 0, 0) and DAT_CanEquip(401) == 3 and DAT_Unequip() == false",
        "DAT_SelectItem(3) and DAT_CanAddItem() == 6 and DAT_CanAddDelivery() == 0",
        "DAT_GetItemLimit() == 15 and DAT_GetStorageLimit() == 50",
        "do DAT_SetStorageLimit(1) end",
        // The action itself does not test the room.
        "DAT_CanAddStorage() == 5 and DAT_AddStorage() and DAT_GetStorageCount() == 2",
        "do DAT_SetItemLimit(2) end",
        "DAT_GetItemLimit() == 2",
    });
}

TEST_F(ItemScriptTest, StoringEverythingKeepsWornEquipment) {
    // With an empty bag there is nothing to move, and that counts as success.
    Steps({"DAT_CanAllStorage(true) == 0 and DAT_AllStorage(true)"});
    Add(items, kWeapon, kWielder);
    Add(items, kArmour, kWielder);
    // No entry fits any more. With true the worn pieces are left out, so no room is needed and the
    // check gives 0; with false they count and it gives 5.
    strage.set_capacity(0);
    Steps({"DAT_CanAllStorage(true) == 0 and DAT_CanAllStorage(false) == 5", "DAT_AllStorage(true)"});
    // An ASSERT, because the lines below dereference both entries and must not run if one has
    // gone.
    ASSERT_EQ(Ids(items), (std::vector<int32_t>{kWeapon, kArmour}));
    EXPECT_EQ(items.at(0)->owner, kWielder);
    EXPECT_EQ(items.at(1)->owner, kWielder);
    EXPECT_EQ(strage.size(), 0);
}

TEST_F(ItemScriptTest, RollingLevelAndAppendsForAFloor) {
    Add(items, kWeapon, 0);
    Add(items, kStack, 1);
    // Starts the weapon with a seal and the special seal flag, so the test can see that a
    // successful roll clears both.
    items.modify_entries()[0].seals = {3, 0};
    items.modify_entries()[0].flags |= data::kItemSpecialSeal;
    // The three refusals are no selection, a stack, and a floor id without a record. They come
    // before the one call that succeeds.
    Steps({
        "DAT_SetSelectEquopmentAutoLF(0x20000001) == false",
        "DAT_SelectItem(2) and DAT_SetSelectEquopmentAutoLF(0x20000001) == false",
        "DAT_SelectItem(1) and DAT_SetSelectEquopmentAutoLF(0x29999999) == false",
        "DAT_SetSelectEquopmentAutoLF(0x20000001) and DAT_GetSelectItemLevel() == 3",
        "DAT_GetSelectItemAppends() == 0",
    });
    EXPECT_EQ(items.at(0)->flags & data::kItemSpecialSeal, 0u);
}

}  // namespace item_script_test
}  // namespace quenlow::battle_testing
