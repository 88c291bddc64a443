/*
 * Gives Lua scripts their functions for looking at, changing, making, moving and erasing items.
 * Much of it works on one shared selection, which is either an entry of a list (list plus index)
 * or a made item held as a copy. A script first selects or makes an item; the readers, setters,
 * checks and moves then reach it through that selection. Without one, the selection's readers
 * answer 0, false or an empty string and the setters answer false. Arguments come from the Lua
 * stack, results are pushed back onto it, and the table at the end binds each function to its
 * script name.
 */
#include "battle/system/item_script.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/system/script_api.h"
#include "data/game_data.h"
#include "data/item_ops.h"
#include "data/items.h"
#include "data/passives.h"
#include "data/record_tables.h"
#include "olib/float_utils.h"
#include "olib/xorshift.h"

namespace quenlow::battle {

namespace {

using data::item_list_t;
using data::item_ref_t;
using data::item_t;

// Result codes of the checks beyond the item lists' own.
constexpr int32_t kNothingSelected = 2;
constexpr int32_t kWrongGroup = 3;
// can_equip answers this when the list is still set but the index no longer yields an entry.
constexpr int32_t kOutsideList = 4;

// The latest result's flag under which nothing is lost.
constexpr uint32_t kItemSacrificeFlag = 0x200u;
// btUnit flags (byte 68) naming what the two clean-ups remove.
constexpr uint32_t kRemovedLeavingDungeon = 0x2;
constexpr uint32_t kRemovedWhenLost = 0x100;

// Script flag word: seal kinds 1 and 3 to 9 appear as bits 8 and 10 to 16.
constexpr uint32_t kStoredLowBits = 0xFFu;
// Bit 9 is the place kind 2 would get from seal_bit (7 + 2), so kind 2 must stay out of the loop
// in select_flags or the two meanings would mix.
constexpr uint32_t kSpecialSealBit = 0x200u;
// Bits 17 to 31. Together with the low byte these are copied from the item as stored; bits 8 to 16
// are left out of both masks because select_flags works them out anew.
constexpr uint32_t kStoredHighBits = 0xFFFE0000u;
// Kind 3 gives 1 << 10 = 0x400 and kind 9 gives 1 << 16 = 0x10000, the last bit below the stored
// high bits.
constexpr uint32_t seal_bit(int32_t kind) {
    return kind == 1 ? 0x100u : 1u << (7 + kind);
}

// Returned by reference, so that assigning to its list or copy, as make_item does, changes the
// selection every other function sees.
item_ref_t& ref() {
    return data::selected_item_ref();
}

// A list entry is selected and its index still lies in the list.
bool entry_selected() {
    // Callers use the list and index right after this without testing them again, so all three
    // conditions must hold. A made item gives false here although it can be read and changed.
    return !ref().copy && ref().list != nullptr && ref().get() != nullptr;
}

// The selected item to be changed, its list marked changed; null when nothing is
// selected.
item_t* selected_for_change() {
    if (ref().get() == nullptr) return nullptr;
    // A copy belongs to no list, so there is nothing to mark. The pointer is fetched again after
    // modify(), so the caller gets the entry as it stands after that call.
    if (!ref().copy && ref().list != nullptr) ref().list->modify();
    return ref().get();
}

// The record an id argument names. The smallest 32-bit integer asks for the selected
// item's record instead, and so does a number that does not fit 32 bits (or NaN):
// scripts pass any out-of-range value for "the selection", so the conversion is
// spelt out here rather than left to the shared saturating one.
const info::unitinf_t* record_argument(lua_State* L, int position) {
    // Lua turns a missing or non-numeric argument into 0, so such a call looks up record 0 and
    // does not fall back to the selection.
    const double number = lua_tonumber(L, position);
    const int64_t wide = float_to_i64(number);
    // -2147483648 and 2147483648 both mean the selection, while -2147483647 and 2147483647 are
    // still looked up as ids. NaN is tested on the double, because the converted integer can no
    // longer show it.
    if (std::isnan(number) || wide <= INT32_MIN || wide > INT32_MAX) {
        const item_t* item = data::selected_item();
        // Null when nothing is selected or the selected item has no record; the callers turn that
        // into 0.
        return item != nullptr ? item->info : nullptr;
    }
    return find_unitinf(static_cast<int32_t>(wide));
}

// For places that hold only a record and have no item to ask. Kind 9 counts as equipment here,
// though auto_level_and_appends takes just 7 and 8.
bool is_equipment_kind(int32_t kind) {
    return kind == 7 || kind == 8 || kind == 9;
}

// Any group other than 1 or 2 falls to the delivery list; the templates below are used with 1, 2
// and 3.
item_list_t& list_of(int group) {
    return group == 1 ? data::items_list() : group == 2 ? data::strage_list() : data::delivery_list();
}

// ---- the selection ----
int has_select(lua_State* L) {
    return push_script_bool(L, data::selected_item() != nullptr);
}
int unselect(lua_State*) {
    data::clear_selected_item();
    return 0;
}
int select_id(lua_State* L) {
    const item_t* item = data::selected_item();
    return push_script_int(L, item != nullptr ? item->id : 0);
}
int select_group(lua_State* L) {
    return push_script_int(L, data::selected_item() != nullptr ? data::selected_item_group() : 0);
}
int select_index(lua_State* L) {
    // Scripts count from 1: index 0 is reported as 1, the same number select_number takes for that
    // entry. 0 means no list entry, which includes a made item.
    return push_script_int(L, entry_selected() ? ref().index + 1 : 0);
}
int push_name(lua_State* L, bool long_form) {
    const item_t* item = data::selected_item();
    if (item == nullptr) {
        // An empty string and not nil, since joining nil to a string raises an error in Lua.
        lua_pushstring(L, "");
        return 1;
    }
    const counted_string_t name = long_form
                                      ? data::item_display_name(*item, 0, 5, 10, 3, 8, true, true, false)
                                      : data::item_display_name(*item, 0, 3, 8, 3, 8, true, true, false);
    // Lua makes its own copy of the bytes, so the local name may go out of scope afterwards.
    lua_pushlstring(L, name.c_str(), static_cast<size_t>(name.length()));
    return 1;
}
int short_name(lua_State* L) {
    return push_name(L, false);
}
int long_name(lua_State* L) {
    return push_name(L, true);
}

// ---- readers ----
int static_flags(lua_State* L) {
    const info::unitinf_t* record = record_argument(L, 1);
    return push_script_int(L, record != nullptr ? static_cast<int32_t>(data::item_static_flags(*record)) : 0);
}
int select_flags(lua_State* L) {
    const item_t* item = data::selected_item();
    uint32_t word = 0;
    if (item != nullptr) {
        // Equipment with stored flags 0x5 and seals of kinds 1 and 4 ends up as 0x5 | 0x100 |
        // 0x800 = 0x905. Items that are not equipment show only the stored bits.
        word = item->flags & (kStoredLowBits | kStoredHighBits);
        if (item->is_equipment()) {
            word |= item->flags & kSpecialSealBit;
            for (int32_t kind : {1, 3, 4, 5, 6, 7, 8, 9})
                if (item->has_seal(kind)) word |= seal_bit(kind);
        }
    }
    // The word passes through a signed integer, so a script sees a negative number when bit 31 is
    // set.
    lua_pushnumber(L, static_cast<lua_Number>(static_cast<int32_t>(word)));
    return 1;
}
int select_type(lua_State* L) {
    const item_t* item = data::selected_item();
    if (item == nullptr) return push_script_int(L, 0);
    // 0 means nothing is selected; 11 stands for an item without a record.
    return push_script_int(L, item->info != nullptr ? item->kind() : 11);
}
int stack_init(lua_State* L) {
    const info::unitinf_t* record = record_argument(L, 1);
    return push_script_int(L, record != nullptr ? data::item_stack_init(*record) : 0);
}
int stack_limit(lua_State* L) {
    const info::unitinf_t* record = record_argument(L, 1);
    return push_script_int(L, record != nullptr ? data::item_stack_limit(*record) : 0);
}
int select_stack(lua_State* L) {
    const item_t* item = data::selected_item();
    return push_script_int(L, item != nullptr ? item->count() : 0);
}
int select_rot(lua_State* L) {
    const item_t* item = data::selected_item();
    // Equipment answers 0 here, just as other items do for level and owner, so a 0 does not tell
    // an unsuitable item from a real zero.
    lua_pushnumber(L, item != nullptr && !item->is_equipment() ? item->rot : 0.0f);
    return 1;
}
int select_level(lua_State* L) {
    const item_t* item = data::selected_item();
    return push_script_int(L, item != nullptr && item->is_equipment() ? item->plus_value : 0);
}
int select_owner(lua_State* L) {
    const item_t* item = data::selected_item();
    return push_script_int(L, item != nullptr && item->is_equipment() ? item->owner : 0);
}
// How many seals the kind of item can hold, read from its record: 0 for anything but equipment,
// otherwise 1 or 2.
int appends_limit(lua_State* L) {
    const info::unitinf_t* record = record_argument(L, 1);
    if (record == nullptr || !is_equipment_kind(record->kind())) return push_script_int(L, 0);
    return push_script_int(L, (record->unit_flags() & data::kUnitTwoSealSlots) != 0 ? 2 : 1);
}
// Counts filled slots, not available ones: two slots holding 5 and 0 give 1.
int select_appends(lua_State* L) {
    const item_t* item = data::selected_item();
    int32_t count = 0;
    if (item != nullptr && item->is_equipment())
        for (int32_t slot = 0; slot < item->seal_slots(); ++slot)
            if (item->seals[static_cast<size_t>(slot)] > 0) ++count;
    return push_script_int(L, count);
}

// ---- setters ----
int set_stack(lua_State* L) {
    const int32_t count = script_int(L, 1);
    const item_t* current = data::selected_item();
    // All refusals come before selected_for_change, so that a refused call does not mark the list
    // as changed.
    if (count <= 0 || current == nullptr || current->is_equipment()) return push_script_bool(L, false);
    item_t* item = selected_for_change();
    // Too large a count is cut, not refused: 50 with a limit of 20 stores 20 and still answers
    // true.
    item->stack = std::min(count, item->stack_limit());
    return push_script_bool(L, true);
}
int set_rot(lua_State* L) {
    const double rot = lua_tonumber(L, 1);
    const item_t* current = data::selected_item();
    // Written as a negated comparison so that NaN is refused too; a test for rot < 0.0 would let
    // it through.
    if (!(rot >= 0.0) || current == nullptr || current->is_equipment()) return push_script_bool(L, false);
    selected_for_change()->rot = static_cast<float>(rot);
    return push_script_bool(L, true);
}
int set_level(lua_State* L) {
    const item_t* current = data::selected_item();
    if (current == nullptr || !current->is_equipment()) return push_script_bool(L, false);
    selected_for_change()->plus_value = script_int(L, 1);
    return push_script_bool(L, true);
}
int set_flags(lua_State* L) {
    // A flag word: numbers up to 2^32 - 1 keep their bits.
    return push_script_bool(L, data::set_selected_item_flags(script_uint(L, 1)));
}
int auto_level_and_appends(lua_State* L) {
    // Its own generator, from the same seed at every start and never saved.
    static Xorshift::xorshift_t<64> appends_engine{88172645463325252ull};
    const int32_t floor_id = script_int(L, 1);
    const item_t* current = data::selected_item();
    if (current == nullptr) return push_script_bool(L, false);
    if (current->kind() != 7 && current->kind() != 8) return push_script_bool(L, false);
    const info::floorinf_t* floor = find_floorinf(floor_id);
    if (floor == nullptr) return push_script_bool(L, false);
    // The kind and the floor have been checked by now, so a refused call leaves the item's old
    // seals and level in place. The resets below make the roll start from an item with no seals
    // and no plus value.
    item_t* item = selected_for_change();
    item->flags &= ~data::kItemSpecialSeal;
    item->seals = {};
    item->plus_value = 0;
    data::floor_drop_context_t context;
    context.floor = floor->second_word();
    context.dungeon_id = floor->dungeon_id();
    context.weapon_range = {floor->read_i16(36), floor->read_i16(38)};
    context.protection_range = {floor->read_i16(40), floor->read_i16(42)};
    item->roll_new_equipment(context, appends_engine);
    return push_script_bool(L, true);
}

// ---- clean-ups of the inventory ----
int erase_dungeon_items(lua_State*) {
    // The ids are gathered first because removing entries while walking the list would disturb the
    // loop. An id held in several entries is gathered several times, so a later call may find
    // nothing left.
    std::vector<int32_t> ids;
    for (const item_t& entry : data::items_list().entries())
        if ((entry.unit_flags() & kRemovedLeavingDungeon) != 0) ids.push_back(entry.id);
    for (int32_t id : ids) data::remove_items_by_id(id, INT32_MAX);
    return 0;
}
int lost_item(lua_State* L) {
    const bool all = lua_toboolean(L, 1) != 0;
    // Leaves before the list is marked and before the selection is cleared, so under this flag the
    // call changes nothing.
    if ((data::get_result_section().flags & kItemSacrificeFlag) != 0) return 0;
    item_list_t& items = data::items_list();
    items.modify();
    // Erasing an equipped entry also refreshes the party's passives.
    for (int32_t i = items.size() - 1; i >= 0; --i) {
        const item_t& entry = *items.at(i);
        if ((entry.unit_flags() & kRemovedWhenLost) == 0) continue;
        // Without "all", equipment that has an owner is spared. Going from the end keeps the
        // indexes still to be visited valid: after erasing entry 3 of 0 to 4, entry 2 is next and
        // has not moved.
        if (all || !entry.is_equipment() || entry.owner == 0) items.erase(i);
    }
    // The erasures may have shifted the entries, so a kept index could now name a different item.
    data::clear_selected_item();
    return 0;
}

// ---- making an item ----
int make_item(lua_State* L) {
    const int32_t id = script_int(L, 1);
    const int32_t count = script_int(L, 2);
    const int32_t level = script_int(L, 3);
    const uint32_t flags = script_uint(L, 4);
    // Detaches the selection from any list before the copy takes its place; can_erase and the
    // equip functions tell the two cases apart.
    ref().list = nullptr;
    const info::unitinf_t* record = find_unitinf(id);
    if (record == nullptr) {
        data::clear_selected_item();
        return push_script_bool(L, false);
    }
    // Bits 3 and 4: the trait left open (0), decided false (1) or true (2 and 3).
    const int32_t mode = static_cast<int32_t>((flags >> 3) & 3u);
    auto item = std::make_unique<item_t>();
    item->init_from_info(record, mode == 3 ? 2 : mode);
    if (item->is_equipment())
        item->plus_value = level;
    else
        item->stack = count;
    // The copy must be in place before the flags are set, because set_selected_item_flags works on
    // the selection. The local pointer is empty after the move.
    ref().copy = std::move(item);
    data::set_selected_item_flags(flags);
    return push_script_bool(L, true);
}

// ---- the lists ----
int item_limit(lua_State* L) {
    return push_script_int(L, data::items_list().capacity());
}
int storage_limit(lua_State* L) {
    return push_script_int(L, data::strage_list().capacity());
}
int set_item_limit(lua_State* L) {
    data::items_list().set_capacity(script_int(L, 1));
    return 0;
}
int set_storage_limit(lua_State* L) {
    data::strage_list().set_capacity(script_int(L, 1));
    return 0;
}
// Lua calls a plain function with no room for a list argument, so the group is fixed at compile
// time and the table names one instance per list.
template <int Group>
int list_count(lua_State* L) {
    return push_script_int(L, list_of(Group).size());
}
// Number n: 1 the first entry, -1 the last; 0 or past either end clears.
template <int Group>
int select_number(lua_State* L) {
    item_list_t& list = list_of(Group);
    const int32_t n = script_int(L, 1);
    // With five entries, -1 becomes 5 and -5 becomes 1, while -6 becomes 0 and clears the
    // selection below. Zero and positive numbers go on unchanged to select_entry_number.
    const int32_t from_start = n < 0 ? list.size() + n + 1 : n;
    if (n < 0 && from_start <= 0) {
        data::clear_selected_item();
        return push_script_bool(L, false);
    }
    return push_script_bool(L, data::select_entry_number(list, from_start));
}
template <int Group>
int has_id(lua_State* L) {
    const int32_t id = script_int(L, 1);
    // 0 is also what select_id answers without a selection, so passing that result on gives false.
    if (id == 0) return push_script_bool(L, false);
    for (const item_t& entry : list_of(Group).entries())
        if (entry.id == id) return push_script_bool(L, true);
    return push_script_bool(L, false);
}
template <int Group>
int find_like(lua_State* L) {
    return push_script_bool(L, data::find_selected_in(list_of(Group)));
}

// ---- erasing ----
int can_erase(lua_State* L) {
    // The copy is tested before the list: a made item has no list and would otherwise be reported
    // as nothing selected.
    if (ref().copy) return push_script_int(L, kWrongGroup);
    if (ref().list == nullptr) return push_script_int(L, kNothingSelected);
    return push_script_int(L, ref().list->check_removable(ref().index));
}
int erase_one(lua_State* L) {
    if (!entry_selected()) {
        data::clear_selected_item();
        return push_script_bool(L, false);
    }
    item_list_t& list = *ref().list;
    list.modify();
    // The result tells whether the entry is still there, not whether a piece was taken; false also
    // comes back when no entry was selected. Once the entry is gone its index is stale, so the
    // selection is cleared.
    const bool remains = list.use_one(ref().index, false);
    if (!remains) data::clear_selected_item();
    return push_script_bool(L, remains);
}
// Summed in 64 bits so that many large stacks cannot overflow the total.
int64_t pieces_of(int32_t id) {
    int64_t pieces = 0;
    for (const item_t& entry : data::items_list().entries())
        if (entry.id == id) pieces += entry.count();
    return pieces;
}
int erase_by_id(lua_State* L) {
    const int32_t id = script_int(L, 1);
    // Must be counted before the removal. For an id that is not held both counts are 0, and the
    // answer is false.
    const int64_t before = pieces_of(id);
    data::remove_items_by_id(id, script_int(L, 2));
    // Pieces taken off a stack count as removed too.
    return push_script_bool(L, pieces_of(id) != before);
}

// ---- equipping ----
int can_equip(lua_State* L) {
    const int32_t unit = script_int(L, 1);
    if (!ref().copy && ref().list == nullptr) return push_script_int(L, kNothingSelected);
    // Only entries of the inventory can be equipped, so a made item and an entry of storage or
    // delivery both get this code. The conflict check is reached only with a valid entry.
    if (ref().copy || ref().list != &data::items_list()) return push_script_int(L, kWrongGroup);
    const item_t* item = ref().get();
    if (item == nullptr) return push_script_int(L, kOutsideList);
    return push_script_int(L, data::items_list().check_equip_conflict(*item, ref().index, unit));
}
int equip(lua_State* L) {
    const int32_t unit = script_int(L, 1);
    if (!entry_selected() || ref().list != &data::items_list()) return push_script_bool(L, false);
    // Only equipment has an owner: anything else is left as it is, and the call
    // still counts as done.
    if (!ref().get()->is_equipment()) return push_script_bool(L, true);
    item_list_t& items = data::items_list();
    items.modify();
    items.equip(ref().index, unit, false, {});
    return push_script_bool(L, true);
}
int can_unequip(lua_State* L) {
    if (ref().copy) return push_script_int(L, kWrongGroup);
    if (ref().list == nullptr) return push_script_int(L, kNothingSelected);
    return push_script_int(L, ref().list->check_equipment(ref().index));
}
int unequip(lua_State* L) {
    if (!entry_selected()) return push_script_bool(L, false);
    // Cannot be null here, since entry_selected has just held. An item that is not equipment stays
    // as it is and the call still answers true, but its list is marked changed.
    item_t* item = selected_for_change();
    if (item->is_equipment()) item->unequip();
    return push_script_bool(L, true);
}

// ---- moving into a list ----
template <int Group>
int can_add(lua_State* L) {
    item_list_t& target = list_of(Group);
    // An entry that left its list is reported by the move check (4, or 6 for the same list).
    if (!ref().copy && ref().list != nullptr && ref().get() == nullptr)
        return push_script_int(L, target.check_move(*ref().list, ref().index));
    return push_script_int(L, data::can_add_selected(target));
}
template <int Group>
int add(lua_State* L) {
    return push_script_bool(L, data::add_selected_to(list_of(Group)));
}
int can_store_all(lua_State* L) {
    return push_script_int(L, data::can_store_all(lua_toboolean(L, 1) != 0));
}
int store_all(lua_State* L) {
    return push_script_bool(L, data::store_all(lua_toboolean(L, 1) != 0));
}

}  // namespace

// The table is static, so the pointer stays valid after the return, and the null pair marks its
// end. Scripts must use the names exactly as spelt here, so changing a string breaks the scripts
// that call it.
const luaL_Reg* item_script_functions() {
    static const luaL_Reg functions[] = {
        {"DAT_HasSelectItem", has_select},
        {"DAT_UnselectItem", unselect},
        {"DAT_GetSelectItemID", select_id},
        {"DAT_GetSelectItemGroup", select_group},
        {"DAT_GetSelectItemIndex", select_index},
        {"_DAT_GetSelectItemShortName", short_name},
        {"_DAT_GetSelectItemLongName", long_name},
        {"_DAT_GetSelectItemStaticFlags", static_flags},
        {"DAT_GetSelectItemFlags", select_flags},
        {"DAT_GetSelectItemType", select_type},
        {"_DAT_GetSelectItemStackInit", stack_init},
        {"_DAT_GetSelectItemStackLimit", stack_limit},
        {"DAT_GetSelectItemStack", select_stack},
        {"DAT_GetSelectItemRot", select_rot},
        {"DAT_GetSelectItemLevel", select_level},
        {"DAT_GetSelectItemOwner", select_owner},
        {"_DAT_GetSelectItemAppendsLimit", appends_limit},
        {"DAT_GetSelectItemAppends", select_appends},
        {"DAT_SetSelectItemStack", set_stack},
        {"DAT_SetSelectItemRot", set_rot},
        {"DAT_SetSelectItemLevel", set_level},
        {"DAT_SetSelectItemFlags", set_flags},
        {"DAT_SetSelectEquopmentAutoLF", auto_level_and_appends},
        {"DAT_EraseItemDungeon", erase_dungeon_items},
        {"DAT_LostItem", lost_item},
        {"_DAT_MakeItem", make_item},
        {"DAT_GetItemLimit", item_limit},
        {"DAT_GetStorageLimit", storage_limit},
        {"DAT_SetItemLimit", set_item_limit},
        {"DAT_SetStorageLimit", set_storage_limit},
        {"DAT_GetItemCount", list_count<1>},
        {"DAT_GetStorageCount", list_count<2>},
        {"DAT_GetDeliveryCount", list_count<3>},
        {"DAT_SelectItem", select_number<1>},
        {"DAT_SelectStorage", select_number<2>},
        {"DAT_SelectDelivery", select_number<3>},
        {"DAT_HasItem", has_id<1>},
        {"DAT_HasStorage", has_id<2>},
        {"DAT_HasDelivery", has_id<3>},
        {"DAT_FindItem", find_like<1>},
        {"DAT_FindStorage", find_like<2>},
        {"DAT_FindDelivery", find_like<3>},
        {"DAT_CanEraseItem", can_erase},
        {"DAT_EraseItem", erase_one},
        {"DAT_EraseItem2", erase_by_id},
        {"DAT_CanEquip", can_equip},
        {"DAT_Equip", equip},
        {"DAT_CanUnequip", can_unequip},
        {"DAT_Unequip", unequip},
        {"DAT_CanAddItem", can_add<1>},
        {"DAT_AddItem", add<1>},
        {"DAT_CanAddStorage", can_add<2>},
        {"DAT_AddStorage", add<2>},
        {"DAT_CanAllStorage", can_store_all},
        {"DAT_AllStorage", store_all},
        {"DAT_CanAddDelivery", can_add<3>},
        {"DAT_AddDelivery", add<3>},
        {nullptr, nullptr},
    };
    return functions;
}

}  // namespace quenlow::battle
