/*
 * Appends rows to a window passed in by reference, each quantity or command row pairing a text
 * with a value that tells the rows apart. The trade fill picks the texts for buying or selling and
 * hands them to the shared quantity filler; the action fill puts a name above command rows. Rows
 * go in from top to bottom, because the cursor is placed by index afterwards.
 */
#include "camp/itemlike/menu_fills.h"

#include "camp/itemlike/itemlike.h"
#include "data/items.h"
#include "menu/widget/menu.h"
#include "olib/any.h"
#include "olib/checked_format.h"
#include "olib/log.h"

namespace quenlow::camp {

void add_command(widget::menu::menu_t& window, int32_t text_id, bool enabled, uint32_t colour) {
    const int32_t data = enabled ? text_id : -text_id;
    window.add_item(camp_text(text_id), any::CAny(data), static_cast<int32_t>(enabled ? colour : kGreyColour),
                    0);
}

void make_quantity_rows(widget::menu::menu_t& window, int32_t n, const std::string& label,
                        const std::string& message) {
    if (n == 1 && !message.empty()) {
        window.add_item(message, any::CAny(int32_t{1}));
        return;
    }
    bool fits = true;
    for (int32_t count = n; count >= 1; --count) {
        std::string text;
        // After the first failed format the label is not tried again, so one fill logs it once;
        // the rows still carry their counts.
        if (fits && !checked_format(text, label.c_str(), "d", count)) {
            fits = false;
            WriteLogLine("camp: the quantity label \"%s\" does not fit one number; rows shown empty",
                         label.c_str());
        }
        window.add_text_pair_prefixed(text, std::string(), any::CAny(count));
    }
    window.add_item(camp_text(kCommandBack), any::CAny(true));
    // With n = 3 the rows 3, 2, 1 sit at indices 0 to 2 and the closing row at 3, so index 2 is
    // the row for 1. With n below 1 just the closing row exists and the cursor is left alone.
    if (n >= 1) window.select_row(n - 1);
}

void fill_trade_quantity(widget::menu::menu_t& window, bool buy, int32_t refusal_id, int32_t n,
                         int32_t second_id) {
    if (refusal_id != 0) {
        window.add_item(camp_text(refusal_id), any::CAny(), static_cast<int32_t>(0xFFFFFFFFu),
                        menu2::kItemNoCursorBar);
        window.set_message_only(true);
        // Returns before the flag is set, so a refusal does not count as quantities shown.
        return;
    }
    if (buy)
        make_quantity_rows(window, n, camp_text(kBuyQuantityLabel), camp_text(second_id));
    else
        make_quantity_rows(window, n, camp_text(second_id), std::string());
    trade_quantity_shown = true;
}

void fill_item_actions(widget::menu::menu_t& window, const data::item_t& item,
                       const std::vector<std::pair<int32_t, bool>>& actions) {
    window.add_text(data::item_display_name(item, 0, 3, 8, 3, 8, true, true, false).to_std_string(),
                    kHeaderColour);
    for (const auto& [id, enabled] : actions) add_command(window, id, enabled, 0xFFFFFFFFu);
}

}  // namespace quenlow::camp
