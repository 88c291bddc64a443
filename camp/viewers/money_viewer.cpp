/*
 * Reads and writes the amount of one currency and draws it in a framed block. The static block
 * reads the amount once, at construction; the dynamic one rereads it at each refresh. Proposed
 * changes are kept as weak tokens with rising serials, so a menu withdraws one just by dropping
 * its token, and `advance` redraws when the serial on show is out of date. Captions and numbers
 * are held apart so that a refresh replaces the numbers alone.
 */
#include "camp/viewers/money_viewer.h"

#include <algorithm>
#include <cstdlib>

#include "camp/core/system.h"
#include "data/game_data.h"
#include "data/items.h"
#include "engine/inputter.h"
#include "engine/script/game_variables.h"
#include "menu/draw/group.h"
#include "menu/widget/font_text.h"
#include "olib/float_utils.h"

namespace quenlow::camp {

namespace money_viewer_local {

constexpr float kStaticTop = 145.0f - 0.6f * 24.0f;
constexpr float kDynamicTop = 145.0f - 2.6f * 24.0f;
constexpr float kAmountRow = 6.0f, kChangeRow = 30.0f, kResultRow = 62.0f;

// Takes `count` currency items out of the belongings, the last entries first.
void remove_currency_items(int32_t count) {
    // Walking from the back keeps `erase` from shifting entries still to be visited. With stacks
    // of 5 and 3 and a count of 4, the 3 is erased and the 5 becomes 4.
    data::item_list_t& list = data::items_list();
    std::vector<data::item_t>& entries = list.modify_entries();
    for (std::size_t i = entries.size(); i-- > 0 && count > 0;) {
        data::item_t& item = entries[i];
        if (item.id != kCurrencyItemId) continue;
        const int32_t taken = std::min(count, item.count());
        count -= taken;
        if (item.is_equipment() || item.stack <= taken)
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        else
            item.stack -= taken;
    }
}

}  // namespace money_viewer_local

// An entry with flag bit 0 set counts as one whatever its `stack` holds; an unknown currency
// yields 0.
int32_t currency_amount(int32_t currency) {
    switch (currency) {
        case 0:
            return data::get_ivalue(kMoneyIvalue);
        case 1: {
            int32_t count = 0;
            for (const data::item_t& item : data::items_list().entries())
                if (item.id == kCurrencyItemId) count += (item.flags & 1u) != 0 ? 1 : item.stack;
            return count;
        }
        case 2:
            return GetNamedVarInt("TMP_KOTODAMA");
        default:
            return 0;
    }
}

// Currency 0 uses texts 0x93 to 0x95, the others share 0x96 to 0x98; `row` is not range checked.
int32_t currency_caption(int32_t currency, int32_t row) {
    return (currency == 0 ? 0x93 : 0x96) + row;
}

uint32_t change_colour(int32_t change) {
    if (change > 0) return kRiseColour;
    if (change < 0) return kFallColour;
    return 0xFFFFFFFFu;
}

money_viewer_t::money_viewer_t(const std::shared_ptr<base_viewer_t>& self, system_t* camp, int32_t mode,
                               float top)
    : base_viewer_t(self, camp, kMoneyViewerPriority), currency(mode) {
    const camp_layout_t& layout = camp_layout();
    // The top is rounded before both uses, so origin and frame height agree: 130.6 becomes 131,
    // leaving a frame 14 high.
    const float y = round_half_even_f(top);
    root->bone = draw::make_offset_matrix(layout.camp_panel_left, y);
    add_frame(layout.camp_panel_width, kMoneyFrameBottom - y);
}

float money_viewer_t::width() const {
    return camp_layout().camp_panel_width;
}

static_money_viewer_t::static_money_viewer_t(const std::shared_ptr<static_money_viewer_t>& self,
                                             system_t* camp, float right_margin)
    : money_viewer_t(self, camp, 0, money_viewer_local::kStaticTop) {
    add_bt_label(currency_caption(0), 0.0f, 10.0f);
    add_number(value(), round_half_even_f(width() - right_margin), 10.0f);
}

dynamic_money_viewer_t::dynamic_money_viewer_t(const std::shared_ptr<dynamic_money_viewer_t>& self,
                                               system_t* camp, int32_t mode, float margin, bool refresh_now)
    : money_viewer_t(self, camp, mode, money_viewer_local::kDynamicTop), right_margin(margin) {
    serial_counter = 0;
    // The aliasing pointer shares ownership with `self` but points at the `advancer::node_t` base.
    if (camp && self)
        camp->advancers.add(std::shared_ptr<advancer::node_t>(self, static_cast<advancer::node_t*>(this)));
    using money_viewer_local::kAmountRow, money_viewer_local::kChangeRow, money_viewer_local::kResultRow;
    add_bt_label(currency_caption(currency, 0), 0.0f, kAmountRow);
    add_bt_label(currency_caption(currency, 1), 0.0f, kChangeRow);
    add_bt_label(currency_caption(currency, 2), 0.0f, kResultRow);
    // The labels were added to `texts`; moving them out keeps them alive when `refresh` empties
    // that list.
    captions = std::move(texts);
    texts.clear();
    if (refresh_now) dynamic_money_viewer_t::refresh();
}

void dynamic_money_viewer_t::rebuild_money_part() {
    using money_viewer_local::kAmountRow, money_viewer_local::kChangeRow, money_viewer_local::kResultRow;
    clear_texts();
    captions.clear();
    const std::shared_ptr<money_t> token = newest_change();
    add_bt_label(currency_caption(currency), 0.0f, kAmountRow);
    if (token) {
        add_bt_label(currency_caption(currency, 1), 0.0f, kChangeRow);
        add_bt_label(currency_caption(currency, 2), 0.0f, kResultRow);
    }
    add_money_numbers(token.get());
}

// Expired tokens are dropped from the back until a live one is found; without one, null is
// returned and `shown_serial` stays as it was.
std::shared_ptr<dynamic_money_viewer_t::money_t> dynamic_money_viewer_t::newest_change() {
    while (!changes.empty() && changes.back().expired()) changes.pop_back();
    std::shared_ptr<money_t> token = changes.empty() ? nullptr : changes.back().lock();
    if (token) shown_serial = token->serial;
    return token;
}

void dynamic_money_viewer_t::add_money_numbers(const money_t* change) {
    const float x = round_half_even_f(width() - right_margin);
    const int32_t amount = value();
    add_number(amount, x, money_viewer_local::kAmountRow);
    if (!change) return;
    const int32_t c = change->change;
    // The sign is carried by the colour alone: -250 gives "[ffff796a]250". The width 06 is a
    // minimum, so the alpha digits are printed too.
    add_format_right(x, money_viewer_local::kChangeRow, "[%06x]%d", change_colour(c), std::abs(c));
    add_format_right(x, money_viewer_local::kResultRow, "[%06x]%d", kResultColour, amount + c);
}

void dynamic_money_viewer_t::set_value(int32_t amount) {
    switch (currency) {
        case 0:
            data::set_ivalue(kMoneyIvalue, amount);
            break;
        case 1: {
            // Lowering is the one direction handled: with 7 held, 4 removes three and 9 does
            // nothing. A negative amount counts as 0.
            const int32_t now = currency_amount(1);
            const int32_t wanted = std::max(amount, 0);
            if (now > wanted) money_viewer_local::remove_currency_items(now - wanted);
            break;
        }
        case 2:
            SetNamedVar("TMP_KOTODAMA", amount);
            break;
        default:
            break;
    }
}

std::shared_ptr<void> dynamic_money_viewer_t::preview_change(int32_t change) {
    return preview(change);
}

std::shared_ptr<dynamic_money_viewer_t::money_t> dynamic_money_viewer_t::preview(int32_t change) {
    while (!changes.empty() && changes.front().expired()) changes.pop_front();
    while (!changes.empty() && changes.back().expired()) changes.pop_back();
    // The deque holds only a weak reference, so this local must live through `refresh`, which
    // would otherwise discard the new entry as expired. Tokens that expire between live ones stay
    // until they reach an end.
    auto token = std::make_shared<money_t>(money_t{++serial_counter, change});
    changes.push_back(token);
    refresh();
    return token;
}

void dynamic_money_viewer_t::refresh() {
    const std::shared_ptr<money_t> token = newest_change();
    // Holds the old texts until the function returns, so they are released after the new numbers
    // have been built.
    std::vector<std::shared_ptr<widget::font_text_t>> previous = std::move(texts);
    texts.clear();
    add_money_numbers(token.get());
}

void dynamic_money_viewer_t::advance(const inputter::state_t& state) {
    // Nothing is redrawn while the state is not running, so a dropped token's numbers stay visible
    // until it runs again or something else calls `refresh`.
    if (state.running && token_view_stale(changes, shown_serial)) refresh();
}

}  // namespace quenlow::camp
