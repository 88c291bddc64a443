/*
 * Fills the shop's two lists and runs the quantity window that opens from a decided row. A row
 * carries a signed money change per unit, and that sign decides whether it can be used, what the
 * money block previews and what a trade costs or earns. Opening the window works out the largest
 * quantity from room or holdings, the purse and the money limit, or picks a message instead.
 * Deciding a quantity moves the items first, then writes the new total to the money block, so only
 * units that really moved are paid for.
 */
#include "camp/menus/shop_menus.h"

#include <algorithm>
#include <limits>

#include "camp/itemlike/menu_fills.h"
#include "camp/itemlike/sort_items.h"
#include "camp/menus/belongings_menu.h"
#include "camp/places/places.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp/viewers/descriptions.h"
#include "camp/viewers/money_viewer.h"
#include "data/btConfig.h"
#include "data/camp_io.h"
#include "data/formulas.h"
#include "data/game_data.h"
#include "menu/widget/menu.h"
#include "olib/any.h"
#include "olib/float_utils.h"

namespace quenlow::camp {

namespace shop_menus_local {

constexpr int32_t kKnownIvalue = 17;
// Key and fallback of the upper limit on money. Only the buy_menu_t window applies it, because
// sell_menu_t never raises the total.
constexpr int32_t kMoneyCapConfig = 8;
constexpr int32_t kMoneyCapDefault = 99999999;

// A consumable learnt once (use kind 5): its bit in game value 17.
bool learnt_once(const data::item_t& item) {
    return item.info && consumable_kind(item.kind()) && item.info->use_type() == 5;
}
// The item's consumable value serves as a bit mask here, so callers test learnt_once first.
bool known(const data::item_t& item) {
    return (data::get_ivalue(kKnownIvalue) & item.consumable_value()) != 0;
}

std::string list_title(int32_t id) {
    data::item_list_t& items = data::items_list();
    char text[64];
    std::snprintf(text, sizeof text, " %u/%u", static_cast<unsigned>(items.size()),
                  static_cast<unsigned>(items.capacity()));
    return camp_text(id) + text;
}

// Opens the quantity window T for a decided list row.
template <class T>
int32_t open_quantity(itemlike_menu_t& menu, menu2::CMenu2Item* item, const itemlike_data_t& row) {
    // The constructor of T already calls open(), so the window can be asked at once whether it
    // holds just a message, which selects the other sound.
    auto sub = make_pre_shared<T>(menu.system, menu.path, row);
    const bool message = sub && sub->window && sub->window->message_only();
    return row_submenu_opened(menu, item, sub, message ? "se003" : "se001");
}

// The decided quantity: > 0, 0 for the closing row, -1 for anything else.
int32_t quantity_of(widget::menu::menu_t* window, menu2::CMenu2Item* item);

// The closing row or a datum that is no quantity closes the window (true).
bool closes(trade_menu_t& menu, menu2::CMenu2Item* item, inputter::state_t& state, int32_t& n) {
    // n is written on both paths: callers may use it as a count only when this returns false. A
    // value of -1 closes the window silently, while 0 plays the closing sound first.
    n = quantity_of(menu.window.get(), item);
    if (n == 0) play_sound("se002");
    if (n > 0) return false;
    menu.handle_result(2, state);
    return true;
}
int32_t quantity_of(widget::menu::menu_t* window, menu2::CMenu2Item* item) {
    const any::CAny* value = window && item ? window->data_of_item(item) : nullptr;
    if (value == nullptr) return -1;
    // The type of the datum tells the rows apart: a bool true is the closing row, a positive
    // integer is a quantity. A null window, item or datum, a false bool and a number below 1 end
    // as -1.
    if (const bool* b = value->GetBool()) return *b ? 0 : -1;
    if (const int64_t* n = value->GetInt64()) return *n > 0 ? static_cast<int32_t>(*n) : -1;
    return -1;
}

int32_t free_entries() {
    data::item_list_t& items = data::items_list();
    const auto capacity = static_cast<uint32_t>(items.capacity());
    const auto size = static_cast<uint32_t>(items.size());
    // The comparison comes before the unsigned subtraction, which would wrap to a huge number for
    // an overfull list. The cap of 1048576 keeps the result within int32_t.
    return capacity > size ? static_cast<int32_t>(std::min<uint32_t>(capacity - size, 1u << 20)) : 0;
}

}  // namespace shop_menus_local

money_viewer_t* money_viewer_of(system_t* camp) {
    return camp ? dynamic_cast<money_viewer_t*>(camp->place_part.get()) : nullptr;
}

int32_t trade_window_x(int32_t width) {
    // Width 462 gives 409 - 50 = 359. Width 399 gives 440.5 - 50 = 390.5, which rounds to the even
    // 390.
    return static_cast<int32_t>(round_half_even_f((1280.0f - static_cast<float>(width)) * 0.5f - 50.0f));
}

int32_t goods_room(const data::item_t& item) {
    const int32_t free = shop_menus_local::free_entries();
    // An item that is not a consumable takes a whole entry, so the free entries are the answer.
    if (!consumable_kind(item.kind())) return free;
    const int64_t limit = item.stack_limit();
    // Computed in 64 bits and clamped at the end. With 2 free entries, a limit of 99 and one stack
    // of 90 with the same id, the room is 2 * 99 + 9 = 207. Stacks at or over the limit add
    // nothing, so they can't reduce the room.
    int64_t room = free * limit;
    for (const data::item_t& entry : data::items_list().entries())
        if (entry.id == item.id && !entry.is_equipment() && entry.stack < limit) room += limit - entry.stack;
    return static_cast<int32_t>(std::min<int64_t>(room, std::numeric_limits<int32_t>::max()));
}

// ---- rows -----------------------------------------------------------------------------------------------

void trade_menu_t::data_t::show_detail(parts_t& parts, int32_t mode) const {
    if (money_viewer_t* viewer = money_viewer_of(system); viewer && money_delta != 0)
        parts.push_back(viewer->preview_change(money_delta));
    item_data_t::show_detail(parts, mode);
}

// Unlike show_detail, this pushes a money preview even when the change is 0. A delta of -300 with
// a count of 5 previews -1500.
void trade_menu_t::data_t::preview_quantity(parts_t& parts, int32_t count) const {
    if (money_viewer_t* viewer = money_viewer_of(system))
        parts.push_back(viewer->preview_change(money_delta * count));
    item_data_t::show_detail(parts, detail_mode());
}

void sell_menu_t::data_ex::count_text(std::string& out) const {
    uint32_t carried = static_cast<uint32_t>(owned);
    // Buying such an item sets its bit and adds nothing to the belongings, so the number carried
    // comes from the bit, as 1 or 0.
    if (shop_menus_local::learnt_once(item)) carried = shop_menus_local::known(item) ? 1 : 0;
    char text[48];
    std::snprintf(text, sizeof text, "    %u %6d", carried, -money_delta);
    out = text;
}

void buy_menu_t::data_t::count_text(std::string& out) const {
    char text[48];
    if (item.is_equipment())
        std::snprintf(text, sizeof text, "%6d", money_delta);
    else
        std::snprintf(text, sizeof text, "x%d %6d", item.stack, money_delta);
    out = text;
}

int32_t sell_menu_t::data_t::act(itemlike_menu_t& menu, menu2::CMenu2Item* item, inputter::state_t&,
                                 bool) const {
    return shop_menus_local::open_quantity<sell_menu_t>(menu, item, *this);
}

int32_t buy_menu_t::data_t::act(itemlike_menu_t& menu, menu2::CMenu2Item* item, inputter::state_t&,
                                bool) const {
    return shop_menus_local::open_quantity<buy_menu_t>(menu, item, *this);
}

// ---- lists ----------------------------------------------------------------------------------------------

void trade_menu_t::plugin_t::window_position(point_t& out) {
    out = {trade_window_x(window_width()), 133};
}

sell_menu_t::plugin_t::plugin_t(system_t* camp, int32_t currency_mode)
    : trade_menu_t::plugin_t(camp), mode(currency_mode) {
    // The running shop's trade mode overrides the constructor argument, which stays in force only
    // when the place is no shop.
    if (auto* shop = camp ? dynamic_cast<shop_t*>(camp->place_raw) : nullptr) mode = shop->trade_mode;
}

void sell_menu_t::plugin_t::title(std::string& out) {
    out = shop_menus_local::list_title(mode == 0 ? kCommandSell : kCommandExchange);
}

void sell_menu_t::plugin_t::header(std::string& out) {
    out = camp_text(mode == 0 ? 176 : 177);
}

void sell_menu_t::plugin_t::fill_rows(widget::menu::menu_t& window, itemlike_menu_t&) {
    auto* shop = system ? dynamic_cast<shop_t*>(system->place_raw) : nullptr;
    if (!shop) return;
    // Adds up the counts per id over all entries, so two stacks of 5 and 7 show as 12. Looking up
    // an id that isn't carried yields 0. The rows keep these sums as they were when the list was
    // filled.
    std::map<int32_t, int32_t> owned;
    for (const data::item_t& entry : data::items_list().entries()) owned[entry.id] += entry.count();
    for (const info::unitinf_t* goods : shop->stock) {
        data::item_t item = data::item_t::make(goods->game_id(), 2);
        // The delta is the negated price, since the player pays. Mode 0 uses the item's value; any
        // other mode reads the price from the top 11 bits of a record word. A price of 0 leaves
        // the row disabled.
        const int32_t delta = mode == 0 ? -data::item_value(goods, &item) : -(goods->read_i32(20) >> 21);
        add_row(window, std::make_shared<data_ex>(system, item, delta, owned[item.id]));
    }
}

void buy_menu_t::plugin_t::title(std::string& out) {
    out = shop_menus_local::list_title(kCommandBuy);
}

void buy_menu_t::plugin_t::header(std::string& out) {
    out = camp_text(178);
}

void buy_menu_t::plugin_t::fill_rows(widget::menu::menu_t& window, itemlike_menu_t&) {
    const std::vector<data::item_t> entries = data::items_list().entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const data::item_t& item = entries[i];
        // The row stores its position in the list, which the quantity window uses to find the
        // entry again. The index fits only the current order, so rows have to be refilled after a
        // sort or a removal.
        add_row(window, std::make_shared<data_t>(system, item, data::item_sell_price(item.info, &item),
                                                 static_cast<int32_t>(i)));
    }
}

std::vector<int32_t> buy_menu_t::plugin_t::sort_keys() {
    std::vector<int32_t> keys = packed_sort_keys();
    // Places the two price-list keys second and third, ahead of the remaining packed keys.
    // Inserting at begin() + 1 requires packed_sort_keys to return at least one key.
    keys.insert(keys.begin() + 1, {116, 115});
    return keys;
}

std::vector<data::item_t>* buy_menu_t::plugin_t::items_for_sort() {
    return &data::items_list().modify_entries();
}

std::size_t buy_menu_t::plugin_t::item_count() {
    return data::items_list().entries().size();
}

void buy_menu_t::plugin_t::sort(int32_t key) {
    io_t* io = system ? system->io_raw : nullptr;
    // Without a game-data interface the sort still runs, with zeroed stats and player 0.
    io_t::stat_quad_t status{};
    if (io) io->base_status(status);
    sort_items(data::items_list().modify_entries(), key, io ? io->active_player() : 0, status);
}

// ---- quantity windows ------------------------------------------------------------------------------------

trade_menu_t::trade_menu_t(const std::shared_ptr<camp::node_t>& self, system_t* camp,
                           const node_path_t& parent_path, const itemlike_data_t& decided)
    : itemlike_submenu_t(self, camp, parent_path, decided) {
    // Borrowed from `row`, which must outlive its use. It is null when the decided row is no trade
    // row, and both open() methods then return without a window. The derived constructors call
    // open() after this one, so both fields are set by then.
    trade_row = dynamic_cast<const data_t*>(row.get());
    position = row_position(0, 1);
}

int32_t quantity_window_input(int32_t id) {
    if (id == 3) return 10;
    if (id == 4) return 9;
    return 0;
}

bool closing_row_parts(system_t* camp, const any::CAny& value, parts_t& parts) {
    const bool* back = value.GetBool();
    if (back == nullptr) return false;
    // A change of 0 replaces the preview of the quantity the cursor was on. A false bool gets this
    // too and counts as handled, but adds no help.
    if (money_viewer_t* viewer = money_viewer_of(camp)) parts.push_back(viewer->preview_change(0));
    if (*back && camp && camp->balloon_part)
        parts.push_back(describe_help(*camp->balloon_part, kCommandClose));
    return true;
}

int32_t trade_menu_t::translate_input(int32_t id, bool, bool) {
    return quantity_window_input(id);
}

void trade_menu_t::on_cursor(menu2::CMenu2Item* item, parts_t& parts) {
    const any::CAny* value = window && item ? window->data_of_item(item) : nullptr;
    if (value == nullptr || closing_row_parts(system, *value, parts)) return;
    money_viewer_t* viewer = money_viewer_of(system);
    const int64_t* n = value->GetInt64();
    // A number below 1 is previewed as one unit.
    if (n && viewer && trade_row)
        trade_row->preview_quantity(parts, std::max<int32_t>(static_cast<int32_t>(*n), 1));
}

void sell_menu_t::open() {
    if (!trade_row) return;
    money_viewer_t* viewer = money_viewer_of(system);
    const int32_t money = viewer ? viewer->value() : 0;
    const bool other = viewer && (viewer->currency == 1 || viewer->currency == 2);
    const int32_t row_text = other ? 163 : 160, shortage = other ? 155 : 154;
    const data::item_t& item = trade_row->item;
    int32_t most = goods_room(item);
    // Room in the belongings doesn't matter for an item learnt once: it can be bought one time, or
    // not at all when its bit is set.
    if (shop_menus_local::learnt_once(item)) most = shop_menus_local::known(item) ? 0 : 1;
    int32_t message = 0;
    // Lack of room is reported before lack of money. The price is divided by only when the delta
    // is negative, which rules out a division by zero. With 1000 in the purse, a delta of -300 and
    // room for 99, the most is 1000 / 300 = 3.
    if (most < 1) {
        message = 156;
    } else if (trade_row->money_delta < 0) {
        most = std::min(most, money / -trade_row->money_delta);
        if (most < 1) message = shortage;
    } else {
        most = 1;
    }
    offered = message ? 0 : most;
    window_options_t options;
    // Captured by value, so the callback doesn't depend on the locals of open().
    options.customise = [message, most, row_text](widget::menu::menu_t& window) {
        fill_trade_quantity(window, false, message, most, row_text);
    };
    open_window_at(20, message ? point_t{} : position, message ? -1 : quantity_window_rows(most + 1), -1,
                   false, options);
}

void sell_menu_t::on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny*, bool) {
    int32_t n = 0;
    if (shop_menus_local::closes(*this, item, state, n)) return;
    money_viewer_t* viewer = money_viewer_of(system);
    if (!viewer || !trade_row || !io) {
        play_sound("se003");
        return;
    }
    // Holds a reference to this menu until the function returns, so its members stay valid if
    // handle_result drops the other owners.
    auto keep = pre_shared_from_this();
    const int32_t before = viewer->value();
    int32_t money = before;
    // The price as a number of 0 or more: a delta of -300 gives 300, a positive delta gives 0.
    const int32_t price = -std::min(trade_row->money_delta, 0);
    int32_t result = -1;
    const data::item_t& goods = trade_row->item;
    // The quantity is ignored here: setting the bit is the whole purchase, paid once.
    if (shop_menus_local::learnt_once(goods)) {
        if (money >= price) {
            data::set_ivalue(shop_menus_local::kKnownIvalue,
                             data::get_ivalue(shop_menus_local::kKnownIvalue) | goods.consumable_value());
            money -= price;
            result = 2;
        }
    } else {
        for (int32_t i = 0; i < n; ++i) {
            // Purse and room are checked again before each unit, and a unit is paid for only after
            // it was received. A purchase that stops early thus charges for the units received so
            // far; `result` keeps the highest code among them, or -1.
            if (money < price || !io->can_receive_item(goods)) break;
            const int32_t r = io->receive_item(goods);
            result = std::max(result, r);
            if (r == -1) break;
            money -= price;
        }
    }
    if (money != before) {
        viewer->set_value(money);
        viewer->refresh();
        if (auto* shop = dynamic_cast<shop_t*>(place)) shop->bought = true;
    }
    play_sound(money != before ? "se087" : "se003");
    handle_result(result, state);
}

void buy_menu_t::open() {
    auto* sold = trade_row ? dynamic_cast<const buy_menu_t::data_t*>(trade_row) : nullptr;
    if (!sold) return;
    money_viewer_t* viewer = money_viewer_of(system);
    const int32_t money = viewer ? viewer->value() : 0;
    // Reads the entry from the live list through the stored index, not from the row's copy of the
    // item.
    data::item_list_t& list = *sold->held.list;
    const data::item_t* entry = list.at(sold->held.index);
    int32_t total = 0;
    if (entry && entry->is_equipment()) {
        // Equipment is sold one entry at a time, while other items are counted across all stacks
        // with the same id.
        total = 1;
    } else if (entry) {
        for (const data::item_t& other : list.entries())
            if (other.id == entry->id) total += other.count();
    }
    int32_t message = 0, single = 0, most = 0;
    if (total < 1) {
        message = 157;
    } else {
        const int64_t cap =
            config_table_get_int(shop_menus_local::kMoneyCapConfig, shop_menus_local::kMoneyCapDefault);
        // Whole units that fit under the money limit. With 99999579 in the purse, a limit of
        // 99999999 and a delta of 50, 420 / 50 = 8 fit, so 12 units held are offered as 8.
        const int64_t fits = sold->money_delta > 0 ? (cap - money) / sold->money_delta : total;
        most = static_cast<int32_t>(std::min<int64_t>(total, fits));
        if (most < 1)
            message = 153;
        else if (most == 1 && entry->is_equipment())
            single = 233;
    }
    offered = message ? 0 : most;
    window_options_t options;
    options.customise = [message, most, single](widget::menu::menu_t& window) {
        fill_trade_quantity(window, true, message, most, single);
    };
    open_window_at(25, message ? point_t{} : position,
                   message ? -1 : (single ? 2 : quantity_window_rows(most + 1)), -1, false, options);
}

void buy_menu_t::on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny*, bool) {
    int32_t n = 0;
    if (shop_menus_local::closes(*this, item, state, n)) return;
    auto* sold = trade_row ? dynamic_cast<const buy_menu_t::data_t*>(trade_row) : nullptr;
    money_viewer_t* viewer = money_viewer_of(system);
    if (!sold || sold->money_delta < 1 || !viewer || !io) {
        play_sound("se003");
        return;
    }
    auto keep = pre_shared_from_this();
    const int64_t cap =
        config_table_get_int(shop_menus_local::kMoneyCapConfig, shop_menus_local::kMoneyCapDefault);
    const int32_t delta = sold->money_delta;
    data::item_list_t& list = *sold->held.list;
    const data::item_t* first = list.at(sold->held.index);
    // Copied before the loop, because taking items can change the list and the entry behind
    // `first`.
    const int32_t id = first ? first->id : 0;
    int64_t money = viewer->value();
    const int64_t before = money;
    int32_t remaining = n, i = sold->held.index;
    // Each pass takes what it can from one position, then looks for another stack with the same
    // id. The condition tests the limit for a single unit only; the offered quantity keeps the
    // whole sale below it, and the total is clamped when written.
    while (money + delta <= cap) {
        const int32_t size_before = list.size();
        const data::item_t* entry = list.at(i);
        // Read before take_items, after which the entry pointer may no longer be valid.
        const bool equipment = entry && entry->is_equipment();
        io_t::count_result_t taken;
        io->take_items(taken, list, i, remaining);
        if (taken.count == 0) break;
        remaining -= taken.count;
        money += int64_t{taken.count} * delta;
        // An unchanged list size means the entry wasn't used up, so the search for another stack
        // is skipped. Equipment stops after one pass, which keeps other pieces with the same id
        // from being sold.
        if (remaining < 1 || list.size() == size_before || equipment) break;
        int32_t next = -1;
        // Searches from the current position first, since later entries may have moved down into
        // the gap, then backwards from the end. For 5 units out of stacks of 3 and 4, a first pass
        // that takes 3 leaves 2 for the next stack.
        for (int32_t j = i; j < list.size() && next < 0; ++j)
            if (list.at(j)->id == id) next = j;
        for (int32_t j = list.size() - 1; j >= 0 && next < 0; --j)
            if (list.at(j)->id == id) next = j;
        if (next < 0) break;
        i = next;
    }
    if (money != before) {
        viewer->set_value(static_cast<int32_t>(std::min<int64_t>(money, cap)));
        viewer->refresh();
    }
    // Success is judged by units taken, so a partly filled sale still counts and closes with
    // result 2. When nothing was taken, the window stays open.
    if (remaining < n) {
        if (auto* shop = dynamic_cast<shop_t*>(place)) shop->sold = true;
        play_sound("se087");
        handle_result(2, state);
        return;
    }
    play_sound("se003");
}

}  // namespace quenlow::camp
