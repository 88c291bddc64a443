/*
 * Prices and carries out the raising of a weapon's plus value, first in a list of items and then
 * in a window of levels. refine_options is the common price source, mapping a number of steps to
 * the change in money; the list's preview, the level rows and the payment all use it. Deciding a
 * list row builds refine_menu_t, whose open() shows either the levels the player can pay for or
 * one message with the reason there are none. on_decide lets io do the raising and then charges
 * for the count that io reports.
 */
#include "camp/menus/refine_menu.h"

#include <algorithm>

#include "camp/core/screen_flash.h"
#include "camp/core/texts.h"
#include "camp/itemlike/menu_fills.h"
#include "camp/menus/belongings_menu.h"
#include "camp/menus/shop_menus.h"
#include "camp/places/places.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp/viewers/descriptions.h"
#include "camp/viewers/money_viewer.h"
#include "camp/viewers/status_viewer.h"
#include "data/camp_io.h"
#include "data/formulas.h"
#include "data/record_tables.h"
#include "menu/widget/menu.h"
#include "olib/any.h"
#include "olib/checked_format.h"
#include "olib/log.h"

namespace quenlow::camp {

namespace refine_menu_local {

constexpr int32_t kWeaponKind = 7;
constexpr int32_t kNoRecord = 157, kNotWeapon = 227, kAtTop = 158, kNoMoney = 154, kLevelsLabel = 162;
constexpr uint32_t kRaisableColour = 0xFFFFFFFFu, kOtherColour = 0xFF808080u;

// Null without a camp, or when its status part is some other viewer, so callers must test the
// result.
status_viewer_t* status_of(system_t* camp) {
    return camp ? dynamic_cast<status_viewer_t*>(camp->status_part.get()) : nullptr;
}

// Works on a copy, so a preview leaves the item itself unchanged.
data::item_t raised_by(const data::item_t& item, int32_t steps) {
    data::item_t copy = item;
    copy.plus_value += steps;
    return copy;
}

}  // namespace refine_menu_local

// Maps each number of steps to its total price as a negative amount. With prices {0, 100, 200,
// 400}, an item at +1 and 500 money, step 1 gives -200, and step 2 would need 600, so the map ends
// there; all_levels adds -600 as well. False means there is no record, no table or no higher
// level. True with an empty map means that even the first step is too dear.
bool refine_options(std::map<int32_t, int32_t>& out, const data::item_t& item, int64_t money,
                    bool all_levels) {
    out.clear();
    const std::vector<int32_t>& table = data::plus_price_table();
    const int64_t p = item.is_equipment() ? item.plus_value : 0;
    // The last index of the table is the highest plus value: four entries allow +3, and an item
    // already at +3 returns false.
    if (item.info == nullptr || table.empty() || p + 1 >= static_cast<int64_t>(table.size())) return false;
    const auto top = static_cast<int64_t>(table.size()) - 1;
    int64_t sum = 0;
    int32_t step = 1;
    const auto add = [&](int64_t price) {
        sum += price;
        if (!all_levels && money < sum) return false;
        // Negative, so that callers can simply add it to the money. The limit keeps a very large
        // sum within 32 bits.
        out[step++] = static_cast<int32_t>(std::max<int64_t>(-sum, INT32_MIN));
        return true;
    };
    // Below zero each step up to 0 costs the same unit: table[0], or table[1] if table[0] is 0 and
    // a second entry exists. From -2 with a unit of 50, the first two steps total 50 and 100, and
    // the loop below goes on with table[1] for +1.
    if (p < 0 && item.is_equipment()) {
        const int64_t unit = table[0] != 0 ? table[0] : table[1 < table.size() ? 1 : 0];
        for (int64_t level = p + 1; level <= 0; ++level)
            if (!add(unit)) return true;
    }
    for (int64_t i = std::max<int64_t>(p + 1, 1); i <= top; ++i)
        if (!add(table[static_cast<size_t>(i)])) return true;
    return true;
}

// ---- the list -----------------------------------------------------------------------------------------

bool refine_menu_t::data_t::raisable() const {
    io_t* io = system ? system->io_raw : nullptr;
    return io && item.kind() == refine_menu_local::kWeaponKind &&
           io->can_refine(data::items_list(), held.index, 1);
}

uint32_t refine_menu_t::data_t::text_colour(bool enabled) const {
    // Grey marks a weapon that cannot be raised, but act() makes no such test and still builds the
    // levels window, which can then give the reason.
    return enabled && raisable() ? refine_menu_local::kRaisableColour : refine_menu_local::kOtherColour;
}

void refine_menu_t::data_t::show_detail(parts_t& parts, int32_t mode) const {
    status_viewer_t* status = refine_menu_local::status_of(system);
    if (!status || !raisable()) {
        item_data_t::show_detail(parts, mode);
        return;
    }
    const data::item_t next = refine_menu_local::raised_by(item, 1);
    parts.push_back(status->preview(&next, true, 1));
    money_viewer_t* money = money_viewer_of(system);
    std::map<int32_t, int32_t> options;
    // Asks for all levels, so the price of the first step is shown even when the player cannot pay
    // it.
    refine_options(options, item, money ? money->value() : 0, true);
    if (money && options.contains(1)) parts.push_back(money->preview_change(options[1]));
    item_data_t::show_detail(parts, -1);
}

int32_t refine_menu_t::data_t::act(itemlike_menu_t& menu, menu2::CMenu2Item* item, inputter::state_t&,
                                   bool) const {
    auto sub = make_pre_shared<refine_menu_t>(menu.system, menu.path, *this);
    // A window that holds only a message still counts as opened, but with the refusal sound.
    const bool message = sub && sub->message != 0;
    return row_submenu_opened(menu, item, sub, message ? "se003" : "se001");
}

void refine_menu_t::plugin_t::window_position(point_t& out) {
    out = {trade_window_x(window_width()), 133};
}

void refine_menu_t::plugin_t::title(std::string& out) {
    char counts[64];
    // Used and total places, such as " 12/40". Two 32-bit numbers take at most 10 digits each, so
    // 64 bytes are enough.
    std::snprintf(counts, sizeof counts, " %u/%u", static_cast<unsigned>(list->size()),
                  static_cast<unsigned>(list->capacity()));
    out = camp_text(kCommandRefine) + counts;
}

std::unique_ptr<itemlike_plugin_t> make_refine_plugin(system_t& system) {
    auto plugin = std::make_unique<refine_menu_t::plugin_t>(&system);
    status_viewer_t* status = refine_menu_local::status_of(&system);
    const info::unitinf_t* player = system.io_raw ? find_unitinf(system.io_raw->active_player()) : nullptr;
    // The remark is optional: without a status viewer or a player record the plugin is returned
    // without one.
    if (status && player) plugin->remark = status->remark((player->byte72() & 0x40u) != 0 ? 3 : 1);
    return plugin;
}

// ---- the levels window --------------------------------------------------------------------------------

refine_menu_t::refine_menu_t(const std::shared_ptr<camp::node_t>& self, system_t* camp,
                             const node_path_t& parent_path, const itemlike_data_t& decided)
    : itemlike_submenu_t(self, camp, parent_path, decided) {
    // Null when the decided row is not of this list's type; open() then returns without making a
    // window.
    refine_row = dynamic_cast<const data_t*>(row.get());
    position = row_position(0, 1);
    if (refine_row && camp && camp->balloon_part)
        item_part = describe_item(*camp->balloon_part, refine_row->item, 0, io);
    open();
}

void refine_menu_t::open() {
    if (!refine_row) return;
    money_viewer_t* money = money_viewer_of(system);
    const int32_t value = money ? money->value() : 0;
    // Read from the item list each time, not from the decided row, so a rebuilt window starts from
    // the entry's present plus value.
    const data::item_t* entry = data::items_list().at(refine_row->held.index);
    message = 0;
    if (entry == nullptr || entry->info == nullptr) {
        message = refine_menu_local::kNoRecord;
    } else if (entry->kind() == refine_menu_local::kWeaponKind) {
        if (!refine_options(options, *entry, value, false))
            message = refine_menu_local::kAtTop;
        else if (options.empty())
            message = refine_menu_local::kNoMoney;
    } else {
        message = refine_menu_local::kNotWeapon;
    }
    if (message == refine_menu_local::kNoMoney) refine_options(options, *entry, value, true);
    window_options_t fill;
    fill.customise = [this](widget::menu::menu_t& window) {
        if (message != 0) {
            // The row carries an empty value, so on_decide would find neither a bool nor a number
            // and just leave with result 2.
            window.add_item(camp_text(message), any::CAny(), static_cast<int32_t>(0xFFFFFFFFu),
                            menu2::kItemNoCursorBar);
            window.set_message_only(true);
            return;
        }
        const std::string label = camp_text(refine_menu_local::kLevelsLabel);
        // Cleared at the first failure, so a label that does not fit is logged once per window and
        // not once per level. The rows lose their text but keep their step numbers.
        bool fits = true;
        for (const auto& [steps, change] : options) {
            std::string text;
            if (fits && !checked_format(text, label.c_str(), "d", steps)) {
                fits = false;
                WriteLogLine("camp: text %d does not fit \"d\"; shown empty",
                             refine_menu_local::kLevelsLabel);
            }
            window.add_text_pair_prefixed(text, std::string(), any::CAny(int32_t{steps}));
        }
        // The back row holds a bool and the level rows hold integers; on_decide tells them apart
        // by that type.
        window.add_item(camp_text(kCommandBack), any::CAny(true));
        // The cursor starts on the highest level offered. With three levels in rows 0 to 2 that is
        // row 2, just above the back row.
        if (!options.empty()) select_row_now(window, static_cast<int32_t>(options.size()) - 1);
    };
    open_window_at(20, message ? point_t{} : position,
                   message ? 1 : quantity_window_rows(static_cast<int32_t>(options.size()) + 1), -1, false,
                   fill);
}

int32_t refine_menu_t::translate_input(int32_t id, bool, bool) {
    return quantity_window_input(id);
}

void refine_menu_t::on_cursor(menu2::CMenu2Item* item, parts_t& parts) {
    const any::CAny* value = window && item ? window->data_of_item(item) : nullptr;
    if (value == nullptr || !refine_row || closing_row_parts(system, *value, parts)) return;
    money_viewer_t* money = money_viewer_of(system);
    const int64_t* n = value->GetInt64();
    if (n == nullptr || *n < 0) return;
    // A 0 is priced as one step, but the test of *n below keeps it from the preview of the raised
    // weapon.
    const auto steps = static_cast<int32_t>(std::max<int64_t>(*n, 1));
    if (!options.contains(steps)) {
        refine_row->show_detail_default(parts);
        return;
    }
    if (money) parts.push_back(money->preview_change(options[steps]));
    status_viewer_t* status = refine_menu_local::status_of(system);
    if (refine_row->item.kind() == refine_menu_local::kWeaponKind && status && *n != 0) {
        // For a weapon the player cannot equip, only the change in money is shown; the return
        // below also leaves out the general detail.
        if (io && io->can_equip(refine_row->held.index, false)) {
            data::item_t next = refine_menu_local::raised_by(refine_row->item, steps);
            parts.push_back(status->preview(&next, true, 1));
            if (system->balloon_part) parts.push_back(describe_item(*system->balloon_part, next, steps, io));
        }
        return;
    }
    refine_row->item_data_t::show_detail(parts, 1);
}

void refine_menu_t::on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny*, bool) {
    const any::CAny* value = window && item ? window->data_of_item(item) : nullptr;
    if (value && value->GetBool() && *value->GetBool()) {
        play_sound("se002");
        handle_result(2, state);
        return;
    }
    const int64_t* n = value ? value->GetInt64() : nullptr;
    // Leaves with the same result as the back row, but without a sound.
    if (n == nullptr || *n <= 0 || !refine_row) {
        handle_result(2, state);
        return;
    }
    money_viewer_t* money = money_viewer_of(system);
    if (!money || !io) {
        play_sound("se003");
        return;
    }
    auto keep = pre_shared_from_this();
    io_t::count_result_t made;
    io->refine(made, data::items_list(), refine_row->held.index, static_cast<int32_t>(*n));
    // The charge follows the steps made, not those asked for: 3 asked and 2 made adds options[2].
    // A count without an entry, such as 0, costs nothing and does not mark the refinery as used.
    if (options.contains(made.count)) {
        // Added in 64 bits and then limited, so the sum cannot overflow before it is stored.
        money->set_value(static_cast<int32_t>(
            std::clamp<int64_t>(int64_t{money->value()} + options[made.count], INT32_MIN, INT32_MAX)));
        money->refresh();
        if (auto* refinery = dynamic_cast<refinery_t*>(place)) refinery->refined = true;
    }
    if (made.result != -1) {
        if (system) show_camp_flash(*system);
        play_sound("se087");
    } else {
        play_sound("se003");
    }
    // Comes last because it may close this menu; keep holds the node until the method returns.
    handle_result(made.result, state);
}

}  // namespace quenlow::camp
