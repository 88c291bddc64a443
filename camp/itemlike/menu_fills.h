// Rows of the camp's menu windows that more than one menu fills the same way: a
// command row, the quantity rows of the trade, refine and raise menus, and the
// action rows under an item's name. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quenlow::data {
struct item_t;
}
namespace quenlow::widget::menu {
class menu_t;
}

namespace quenlow::camp {

inline constexpr uint32_t kHeaderColour = 0xFF00FFFFu;
inline constexpr uint32_t kGreyColour = 0xFF808080u;
inline constexpr int32_t kQuantityVisibleRows = 10;

// The rows a quantity, level or rank window shows for `rows` rows (its choices and
// its back row): all of them up to ten, a longer list scrolling. A short list keeps a
// short window, clear of the balloon and the blocks below it.
inline int32_t quantity_window_rows(int32_t rows) {
    return rows < 1 ? 1 : rows < kQuantityVisibleRows ? rows : kQuantityVisibleRows;
}
inline constexpr int32_t kBuyQuantityLabel = 161;

// A command row: the text of the id; data +id when enabled, -id (drawn grey) when not.
void add_command(widget::menu::menu_t& window, int32_t text_id, bool enabled, uint32_t colour);

// With n 1 and a message: one row of the message (data 1). Otherwise the rows n down
// to 1, the label (a format of one number) formatted with the count (data the count),
// then the closing row (data true); the cursor on the row for 1 (the menus open with
// `kQuantityVisibleRows` rows). A label that does
// not fit one number gives empty rows and is logged.
void make_quantity_rows(widget::menu::menu_t& window, int32_t n, const std::string& label,
                        const std::string& message);

// Set by the trade menus' quantity fills once they listed quantities.
inline bool trade_quantity_shown = false;

// The buy and sell menus' quantity fill: a refusal (a text id not 0) is the only row
// (flags 2) of a message-only list, which any decide closes; else the quantities n, labelled 161 with
// `second_id` as the message for n 1 (buy), or labelled `second_id` (sell).
void fill_trade_quantity(widget::menu::menu_t& window, bool buy, int32_t refusal_id, int32_t n,
                         int32_t second_id);

// The item's name as the header, then each (text id, enabled) as a command row.
void fill_item_actions(widget::menu::menu_t& window, const data::item_t& item,
                       const std::vector<std::pair<int32_t, bool>>& actions);

}  // namespace quenlow::camp
