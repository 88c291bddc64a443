// The item operations behind the item script functions: the scripts handle items
// through the one selected item (items.h) and these operations select entries,
// find them again, move them between the lists, remove items by id, carry
// everything into storage and read static flags of item records.
//
// Failures clear the selection. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "data/items.h"

namespace quenlow::data {

// 1 "items", 2 "strage", 3 "delivery", 0 any other list (or none), -1 an owned copy.
int32_t selected_item_group();

// Flags built from the btUnit record alone (see the bits in the source).
uint32_t item_static_flags(const info::unitinf_t& record);
// Kinds 6, 10 and 11: the record's int32 at byte 28 (init) or 24 (limit); others 1.
int32_t item_stack_init(const info::unitinf_t& record);
int32_t item_stack_limit(const info::unitinf_t& record);

// Seals asked by bits 8 and 10 to 16, bits 5, 7, 9 and 17 to 31 copied; false
// without a selection.
bool set_selected_item_flags(uint32_t flags);
// Selects entry n - 1; false (and the selection cleared) for n <= 0 or past the end.
bool select_entry_number(item_list_t& list, int32_t n);
// The first entry of the list that stacks with the selected item becomes the
// selection.
bool find_selected_in(item_list_t& list);
// Removes n units of the id, newest first, equipped pieces last; true when an
// entry was erased.
bool remove_items_by_id(int32_t id, int32_t n);
// 2 without a selection; else the move or add check of one unit.
result_id can_add_selected(item_list_t& list);
bool add_selected_to(item_list_t& list);
// 0 when everything in "items" would fit into storage (equipped pieces kept with
// keep_equipped), -1 when some would remain, or the first refusing check. Changes
// nothing.
int32_t can_store_all(bool keep_equipped);
// Moves everything into storage; equipped pieces kept come back to "items" and
// are equipped again on their owners. True when "items" became empty in the walk.
bool store_all(bool keep_equipped);

// The name of the first piece of the kind equipped on the unit (empty when none),
// with its plus value and effect list when decorated. The script layer keeps the
// text for the scripts.
counted_string_t equipped_item_name(int32_t kind, int32_t unit, bool short_form, bool decorated);
// Fills a "%s" format from the text table with one argument: only "%s" and "%%" are
// taken as conversions; a text with any other conversion is used as it stands.
counted_string_t format_one_string(const counted_string_t& format, const counted_string_t& argument);

// An independent copy (entries and capacity).
std::unique_ptr<item_list_t> copy_item_list(item_list_t& list);

}  // namespace quenlow::data
