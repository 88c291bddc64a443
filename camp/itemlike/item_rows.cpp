/*
 * Builds the rows of the item lists and fills and sorts the lists themselves. A plugin walks its
 * saved list and makes a row from a copy of each record; the row then gives the menu its texts,
 * its key and its detail view. The detail view collects its parts in order: range preview, refine
 * preview, equipment comparison, then the balloon's description. Sorting reorders the saved list,
 * so the index in a belongings row holds only until the next sort.
 */
#include "camp/itemlike/item_rows.h"

#include <algorithm>

#include "camp/itemlike/sort_items.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp/viewers/descriptions.h"
#include "camp/viewers/status_viewer.h"
#include "data/btConfig.h"
#include "data/camp_io.h"
#include "data/record_tables.h"
#include "menu/data/image_table.h"
#include "menu/widget/menu.h"

namespace quenlow::camp {

namespace item_rows_local {

int32_t wearer_icon(const data::item_t& item) {
    if (!item.is_equipment() || item.owner == 0) return 0;
    // The owner's low 20 bits go into the image id, so owner 3 looks up 0x21100003; an image that
    // is not found gives icon 0.
    const imageinf_t* image = find_imageinf(0x21100000 | (item.owner & 0xFFFFF));
    return image ? image->icon_number() : 0;
}

status_viewer_t* status_of(system_t* camp) {
    return camp ? dynamic_cast<status_viewer_t*>(camp->status_part.get()) : nullptr;
}

}  // namespace item_rows_local

// The unidentified flag wins if both flags are set. With neither flag the unit decides, and the
// answer is written to the record passed in, which for a row is its own copy and not the list's
// entry. An empty record (id 0) counts as unidentified and is not written.
bool is_unidentified(data::item_t& item) {
    if (item.id == 0) return true;
    if ((item.flags & data::kItemUnidentified) != 0) return true;
    if ((item.flags & data::kItemIdentified) != 0) return false;
    if ((item.unit_flags() & data::kUnitIdentifiedAtStart) != 0) {
        item.flags |= data::kItemIdentified;
        return false;
    }
    item.flags |= data::kItemUnidentified;
    return true;
}

const std::vector<int32_t>& packed_sort_keys() {
    static const std::vector<int32_t> keys = {110, 113, 118, 119, 120, 121, 122, 123, 124, 125,
                                              126, 127, 128, 129, 130, 131, 132, 133, 134};
    return keys;
}

// ---- rows ---------------------------------------------------------------------------------------------

void item_data_t::key(item_key_t& out) const {
    // Only equipment keeps its plus value in the key, so a +1 and a +2 piece with the same id have
    // different keys, while stacks of one consumable share a key.
    out = {item.id, item.is_equipment() ? item.plus_value : 0};
}

void item_data_t::name_text(std::string& out) const {
    char icon[8];
    std::snprintf(icon, sizeof icon, "{%02x}", item_rows_local::wearer_icon(item) & 0xFF);
    out = icon + data::item_display_name(item, 0, 3, 8, 3, 8, true, true, false).to_std_string();
}

void item_data_t::count_text(std::string& out) const {
    out.clear();
    if (item.is_equipment()) return;
    // A single piece still shows "x1" when its item can stack; with a stack limit of 1 it shows no
    // count.
    if (item.stack > 1 || item.stack_limit() > 1) out = "x" + std::to_string(item.stack > 1 ? item.stack : 1);
}

bool item_data_t::is_marked() const {
    const int32_t kind = item.kind();
    const data::item_t& shown = item;
    return kind >= 6 && kind <= 10 && shown.is_identified();
}

void item_data_t::add_equip_comparison(parts_t& parts, const data::item_t& shown) const {
    status_viewer_t* status = item_rows_local::status_of(system);
    io_t* io = system ? system->io_raw : nullptr;
    if (!status || !io) return;
    const holding_t* held = holding();
    // A row with a holding is checked by its index in the list; a row without one is checked by
    // its record, with -1 as the index.
    const bool possible = held ? io->can_equip(held->index, true)
                               : data::items_list().check_equip_conflict(shown, -1, io->active_player()) == 0;
    if (possible) parts.push_back(status->preview(&shown, true, 1));
}

void item_data_t::show_detail(parts_t& parts, int32_t mode) const {
    if (item.id == 0) return;
    io_t* io = system ? system->io_raw : nullptr;
    balloon_viewer_t* balloon = system ? system->balloon_part.get() : nullptr;
    // An item nobody knows yet shows nothing of what it does, but the balloon still
    // names it (its generic name), as the belongings do: an empty balloon reads as a fault.
    if (is_unidentified(item)) {
        if (balloon) parts.push_back(describe_item(*balloon, item, 0, io));
        return;
    }
    status_viewer_t* status = item_rows_local::status_of(system);
    const int32_t kind = item.kind();
    const info::skillinf_t* skill = find_skillinf_by_value(item.id);
    if (io && system) {
        io_t::range_preview_t range;
        if (kind != 6 && !item.is_equipment() && skill)
            system->add_detail_parts(parts, {io->skill_preview(range, skill, nullptr).drawables, false});
        else if (kind == 6 && skill)
            system->add_detail_parts(parts, {io->item_preview(range, skill, skill).drawables, false});
    }
    if (status && io && !item.is_equipment()) add_refine_preview(parts, item, *status, *io);
    if (kind >= 7 && kind <= 9 && status && io) {
        const holding_t* held = holding();
        if (mode == 3) mode = held && item.owner != 0 && item.owner == io->active_player() ? 2 : 1;
        // Mode 3 is settled before this call, so an override sees 1 or 2 in its place and may
        // replace it with a negative number of levels.
        preview_value(mode);
        if (mode < 0) {
            const int32_t limit = config_table_get_int(9, 99);
            // Mode -2 on a +5 piece shows a copy at +7, and the balloon describes that copy, hence
            // the early return. A piece already at the limit falls back to mode 1.
            if (item.plus_value < limit) {
                data::item_t raised = item;
                raised.plus_value += -mode;
                add_equip_comparison(parts, raised);
                if (balloon) parts.push_back(describe_item(*balloon, raised, -mode, io));
                return;
            }
            mode = 1;
        }
        if (mode == 1)
            add_equip_comparison(parts, item);
        else if (mode == 2 && held)
            parts.push_back(status->preview(&item, false, -1));
    }
    if (balloon) parts.push_back(describe_item(*balloon, item, 0, io));
}

// Previews only the first equipped piece of the target kind, and on a copy, so the real entry
// keeps its plus value.
void add_refine_preview(parts_t& parts, const data::item_t& item, status_viewer_t& status, io_t& io) {
    const info::skillinf_t* effect = find_skillinf_by_value(item.id);
    const int32_t player = io.active_player();
    if (effect == nullptr || effect->word28() != kRefineEffect || player == 0) return;
    const int32_t target_kind = effect->read_i32(kEffectTargetKind);
    for (const data::item_t& entry : data::items_list().entries()) {
        if (!entry.is_equipment() || entry.owner != player || entry.kind() != target_kind) continue;
        const int64_t limit = config_table_get_int(9, 99);
        // The sum is taken in 64 bits so that it cannot overflow before the clamp: with a limit of
        // 99, a +98 piece and an amount of 5 give 99, a change of 1.
        const int64_t raised =
            std::clamp<int64_t>(int64_t{entry.plus_value} + effect->read_i32(kEffectAmount), -limit, limit);
        const auto change = static_cast<int32_t>(raised - entry.plus_value);
        if (change == 0) return;
        data::item_t shown = entry;
        shown.plus_value = static_cast<int32_t>(raised);
        parts.push_back(status.preview(&shown, true, change > 0 ? 1 : -1));
        return;
    }
}

belongings_item_data_t::belongings_item_data_t(system_t* camp, const data::item_t& record, int32_t index)
    : item_data_t(camp, record), held{&data::items_list(), index} {}

// ---- the packed list ----------------------------------------------------------------------------------

void packed_itemlike_plugin_t::fill_rows(widget::menu::menu_t& window, itemlike_menu_t&) {
    // The walk is over a copy of the entries, so a row maker that touches the list cannot disturb
    // it.
    const std::vector<data::item_t> entries = list->entries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        add_row(window, make_row(entries[i], static_cast<int32_t>(i)));
}

std::vector<int32_t> packed_itemlike_plugin_t::sort_keys() {
    return packed_sort_keys();
}

std::vector<data::item_t>* packed_itemlike_plugin_t::items_for_sort() {
    return &list->modify_entries();
}

void packed_itemlike_plugin_t::sort(int32_t key) {
    io_t* io = system ? system->io_raw : nullptr;
    // Without an `io` the sort still runs, with player 0 and this zeroed status.
    io_t::stat_quad_t status{};
    if (io) io->base_status(status);
    sort_items(list->modify_entries(), key, io ? io->active_player() : 0, status);
}

}  // namespace quenlow::camp
