/*
 * Lets the player spread a valet's youkon over three stats in a grid of buttons, holding the
 * changes in `pending` until they are confirmed. Button presses are queued as events carrying the
 * refusal code their cell had at that moment, and on_input() later acts on the first allowed one
 * or reports a refusal; the fill-up and single-step inputs change `pending` directly through
 * step_row(). After a change to `pending`, refresh_grid() must run, since it renews the texts,
 * colours and codes that the next press relies on. Game data is written only in commit(), once the
 * question has been accepted.
 */
#include "camp/menus/distribute_menu.h"

#include <algorithm>
#include <cstdio>

#include "battle/hud/message_box.h"
#include "battle/system/battle_texts.h"
#include "camp/core/screen_flash.h"
#include "camp/core/texts.h"
#include "camp/itemlike/menu_helpers.h"
#include "camp/menus/valet_menus.h"
#include "camp/viewers/descriptions.h"
#include "camp/viewers/valet_description.h"
#include "camp/viewers/valet_panels.h"
#include "camp/viewers/valet_report.h"
#include "camp/viewers/youkon_viewer.h"
#include "data/companions.h"
#include "data/game_data.h"
#include "graphics/d3d_font.h"
#include "menu/widget/menu.h"
#include "olib/any.h"
#include "olib/float_utils.h"

namespace quenlow::camp {

namespace distribute_menu_local {

// Columns 0 to 2 are plain cells with the stat name in column 1, 3 to 5 form the increase button
// and 6 to 8 the decrease button. Rows 0 to 2 are the stats, followed by the two command rows.
constexpr int32_t kColumns = 9;
constexpr int32_t kStatRows = 3;
constexpr int32_t kDecideRow = 3, kBackRow = 4;
constexpr int32_t kIncreaseMiddle = 4, kDecreaseMiddle = 7;
constexpr int32_t kFirstStatName = 247, kIncreaseText = 23, kDecreaseText = 24, kDecideText = 73,
                  kBackText = 57, kNoMoney = 154, kQuestion = 208;
constexpr int32_t kFirstRefusalText = 214;  // + code: 215 to 219
constexpr int32_t kGridWidth = 450;
constexpr uint32_t kHeadColour = 0xFF00FFFFu, kShadow = 0xFF000000u;
constexpr uint32_t kIncreaseColour = 0xFF6AB5FFu, kIncreaseShadow = 0xFF355A7Fu;
constexpr uint32_t kDecreaseColour = 0xFFFF796Au, kDecreaseShadow = 0xFF7F3C35u;
constexpr uint32_t kGrey = 0xFF808080u, kWhite = 0xFFFFFFFFu, kValueShadow = 0xFF7F7F7Fu;
constexpr uint32_t kDecideColour = 0xFFFFFF00u;
constexpr uint32_t kFiller = menu2::kItemUnselectable | menu2::kItemNoCursorBar;

bool in_increase(int32_t column) {
    return column >= 3 && column <= 5;
}
bool in_decrease(int32_t column) {
    return column >= 6 && column <= 8;
}

// Buttons and command labels stand in the middle of their cells, the values of column
// 6 and the total in the head at the right, the stat names at the left.
menu2::CMenu2Item cell(const std::string& text, const distribute_menu_t::datum_t& datum, uint32_t colour,
                       uint32_t shadow, uint32_t alignment = menu2::kAlignCentre) {
    // The datum travels in the item's data, where colour_cell() and cursor_datum() find it again
    // by type; cells made by filler() have none and yield null.
    menu2::CMenu2Item item(alignment, text, colour, any::CAny::Box(datum));
    item.outline = shadow;
    return item;
}

menu2::CMenu2Item filler(const std::string& text = std::string(), uint32_t colour = kWhite) {
    menu2::CMenu2Item item(kFiller, text, colour);
    item.outline = kShadow;
    return item;
}

menu2::CMenu2Item* item_at(widget::menu::menu_t* window, int32_t column, int32_t row) {
    return window ? window->grid().GetItem({column, row}) : nullptr;
}

void colour_cell(menu2::CMenu2Item* item, uint32_t colour, int32_t code) {
    if (item == nullptr) return;
    // The code is stored even when the colour stays the same, because different refusals share one
    // grey: a button going from kStockShort to kAtCeiling looks alike but needs another message.
    if (auto* datum = item->data.Unbox<distribute_menu_t::datum_t>()) datum->code = code;
    if (item->colours[0] != colour) item->SetColor(colour);
}

void set_text(menu2::CMenu2Item* item, const std::string& text) {
    if (item != nullptr && item->text != text) item->SetText(text);
}

int32_t sign_of(int32_t v) {
    return (v > 0) - (v < 0);
}

}  // namespace distribute_menu_local

std::shared_ptr<void> youkon_sheet(system_t& camp, int32_t valet, const std::array<int32_t, 4>* change,
                                   int32_t stat, int32_t delta) {
    if (!camp.balloon_part) return nullptr;
    // Without a change the plain balloon is made; with one, the sheet marks the given stat and
    // delta. Entries 1 to 3 of the array are the stats.
    if (change == nullptr) return make_valet_balloon(camp, valet, kValetRowYoukon);
    return show_valet_sheet(camp, valet, valet_sheet_youkon_stat(*change, stat, delta));
}

const distribute_menu_t::datum_t* datum_of(const any::CAny& data) {
    return data.Unbox<distribute_menu_t::datum_t>();
}

distribute_menu_t::distribute_menu_t(const std::shared_ptr<camp::node_t>& self, system_t* camp,
                                     const node_path_t& parent_path, int32_t valet_id)
    : menu_node_t(self, camp, parent_path), valet(valet_id) {
    // Set before the node is added to the inputters, so that it is registered with this priority.
    inputter::node_t::priority = kWindowInputPriority + 1;
    if (camp) {
        // The aliasing shared_ptr shares ownership with `self` while pointing at this object's
        // inputter base.
        camp->inputters.add(std::shared_ptr<inputter::node_t>(self, static_cast<inputter::node_t*>(this)));
        // The token is held in pool_target until on_suicide() releases it.
        if (auto* youkon = dynamic_cast<dynamic_youkon_viewer_t*>(camp->place_part.get()))
            pool_target = youkon->add_target(std::make_shared<int32_t>(kPoolTarget), true);
    }
    open();
}

// ---- the rules -------------------------------------------------------------------------------------------

int32_t distribute_menu_t::stock() const {
    return data::get_ivalue(kYoukonIvalue);
}

int32_t distribute_menu_t::total() const {
    // The record holds only what has been committed, so the pending amount is added to show and
    // check the total as it would be after committing.
    return data::valet_record_counter(valet, 4) + pending_sum();
}

int32_t distribute_menu_t::limit() const {
    return data::valet_counter_limit(valet, 4);
}

// The same answer holds for all three stats, as both limits concern the sum. Pending youkon has
// not left the stock yet, so the whole pending sum plus one step is compared with it. When both
// limits are hit, the stock shortage is the one reported.
int32_t distribute_menu_t::increase_code() const {
    const int32_t pend = pending_sum();
    if (total() + kStep <= limit() && pend + kStep <= stock()) return kAllowed;
    return pend + kStep > stock() ? kStockShort : kAtCeiling;
}

// Only pending steps can be taken back, never committed youkon. Requiring a full step keeps the
// pending amount from dropping below zero; the two refusals tell a stat with committed points from
// an empty one.
int32_t distribute_menu_t::decrease_code(int32_t row) const {
    const int32_t stat = row + 1;
    if (pending[static_cast<size_t>(stat)] >= kStep) return kAllowed;
    return data::valet_record_counter(valet, stat) >= 1 ? kOnlyCommitted : kNothingThere;
}

int32_t distribute_menu_t::cost_of(const std::array<int32_t, 4>& change) const {
    // Added up in 64 bits because the three costs together can pass the 32-bit range: two of
    // 1,500,000,000 make 3,000,000,000, which is returned as 2,147,483,647.
    int64_t sum = 0;
    for (int32_t s = 1; s <= 3; ++s)
        if (change[static_cast<size_t>(s)] != 0)
            sum += data::compute_add_youkon_cost(valet, s, change[static_cast<size_t>(s)]);
    return static_cast<int32_t>(std::clamp<int64_t>(sum, 0, INT32_MAX));
}

// ---- the grid --------------------------------------------------------------------------------------------

void distribute_menu_t::open() {
    window_options_t fill;
    fill.customise = [this](widget::menu::menu_t& window) { build(window.grid()); };
    open_window(25, point_t{}, -1, distribute_menu_local::kGridWidth, false, point_t{0, 0}, fill);
}

void distribute_menu_t::build(menu2::CMenu2& grid) {
    using namespace distribute_menu_local;
    grid.SetColumnCount(kColumns);
    grid.SetWrap(false, true);
    for (int32_t c = 0; c < kColumns; ++c) {
        // Items are added to the current column from the top, so the three stat rows, decide and
        // back must be added in this order to land on rows 0 to 4.
        grid.current_column = c;
        for (int32_t r = 0; r < kStatRows; ++r) {
            // All three cells of a button carry the same kind and row, so the press works from any
            // of them; only the middle one has the label. The codes given here are replaced by
            // refresh_grid() at the end.
            if (in_increase(c))
                grid.AddItem(cell(c == kIncreaseMiddle ? camp_text(kIncreaseText) : std::string(),
                                  {kIncrease, r, 0}, kIncreaseColour, kIncreaseShadow));
            else if (in_decrease(c))
                grid.AddItem(cell(c == kDecreaseMiddle ? camp_text(kDecreaseText) : std::string(),
                                  {kDecrease, r, 0}, kDecreaseColour, kDecreaseShadow,
                                  c == 6 ? menu2::kAlignRight : menu2::kAlignCentre));
            else
                grid.AddItem(filler(c == 1 ? camp_text(kFirstStatName + r) : std::string()));
        }
        // Every column of a command row carries the command, so the cursor may stand anywhere in
        // it; the label is only in column 4. Row -1 marks a command without a stat.
        grid.AddItem(cell(c == kIncreaseMiddle ? camp_text(kDecideText) : std::string(), {kDecide, -1, -1},
                          kDecideColour, kShadow));
        grid.AddItem(cell(c == kIncreaseMiddle ? camp_text(kBackText) : std::string(), {kBack, -1, -1},
                          kWhite, kShadow));
    }
    grid.current_column = 0;
    menu2::CMenu2Item name(0, battle::get_bt_text(1, valet).to_std_string(), kHeadColour);
    name.outline = kShadow;
    grid.SetColumnHeader(std::move(name), 1);
    // Left empty here; refresh_grid() writes the total and the limit into it.
    menu2::CMenu2Item head(menu2::kAlignRight, std::string(), kHeadColour);
    head.outline = kShadow;
    grid.SetColumnHeader(std::move(head), kColumns - 1);

    // The callbacks are stored in the window this menu holds, so a strong pointer in them would
    // form a cycle and keep the menu alive.
    std::weak_ptr<camp::node_t> weak = weak_from_this();
    auto self_of = [weak]() { return std::dynamic_pointer_cast<distribute_menu_t>(weak.lock()); };
    grid.on_selection = [self_of](menu2::CMenu2&, menu2::grid_t) {
        if (auto self = self_of()) self->cursor_moved();
    };
    window->on_decide = [self_of](inputter::state_t&, menu2::CMenu2Item*, any::CAny*, bool) {
        auto self = self_of();
        // Takes the item under the cursor at this moment and counts as a fresh press, not a
        // repeat.
        if (self && self->window) self->choose(true, self->window->grid().GetCursorItem(), false);
    };
    window->on_cancel = [self_of](inputter::state_t&, menu2::CMenu2Item*, any::CAny*, bool) {
        if (auto self = self_of()) self->choose(false, nullptr, false);
    };

    cursor = std::make_shared<CCursorAppearance>();
    cursor->reshape = [](distribute_cursor_t& look, int32_t column) {
        look.Layout();
        // The frame covers the whole three-cell group around its middle cell.
        const float w = look.size.width;
        const int32_t middle = in_increase(column) ? kIncreaseMiddle : kDecreaseMiddle;
        // Moves the frame from the cursor's own column to the middle of the group: in column 5
        // with w = 50 the shift is -50.5.
        const float shift = static_cast<float>(middle - column) * (w + 0.5f);
        const float reach = (w + 0.5f) / 2.0f;
        // Corners 1 and 2 are pushed right and 0 and 3 left. In the example the right ones move by
        // -25.25 and the left ones by -75.75, so the frame grows by 50.5.
        for (int i = 0; i < 4; ++i) look.positions[i].x += shift + (i == 1 || i == 2 ? reach : -reach);
    };
    grid.SetCursorAppearance(cursor);
    // The flag is read for the argument before refresh_grid() clears it, so the first fill also
    // shows a preview.
    refresh_grid(first_refresh);
}

// `describe` asks for the cursor's preview too; step_row() and commit() leave it out.
void distribute_menu_t::refresh_grid(bool describe) {
    using namespace distribute_menu_local;
    // Dropped before the new page is made, so the sheet of the old state does not stay beside it.
    previews.clear();
    if (system && system->balloon_part)
        if (auto page = youkon_sheet(*system, valet, nullptr, 0, 0)) previews.push_back(std::move(page));
    if (!window) return;
    menu2::CMenu2& grid = window->grid();
    char text[48];
    std::snprintf(text, sizeof text, "%d / %d", total(), limit());
    set_text(grid.ColumnHeader(kColumns - 1), text);

    // Worked out once because increasing depends on shared limits, while decreasing is judged for
    // each row.
    const int32_t up = increase_code();
    for (int32_t r = 0; r < kStatRows; ++r) {
        const int32_t down = decrease_code(r);
        for (int32_t c = 3; c <= 5; ++c)
            colour_cell(item_at(window.get(), c, r), up == kAllowed ? kIncreaseColour : kGrey, up);
        for (int32_t c = 6; c <= 8; ++c)
            colour_cell(item_at(window.get(), c, r), down == kAllowed ? kDecreaseColour : kGrey, down);
        const int32_t stat = r + 1;
        // Column 6 is part of the decrease button but also shows the stat's value. It must be set
        // after the loop above, which has just given it the button's colour; its code from that
        // loop stays.
        if (menu2::CMenu2Item* value = item_at(window.get(), 6, r)) {
            std::snprintf(text, sizeof text, "%d  ",
                          data::valet_record_counter(valet, stat) + pending[static_cast<size_t>(stat)]);
            set_text(value, text);
            value->SetColor(kWhite);
            value->outline = kValueShadow;
        }
    }
    // Decide is allowed only with something pending. The back row is never touched, so it remains
    // available.
    const bool any = pending_sum() > 0;
    for (int32_t c = 0; c < kColumns; ++c)
        colour_cell(item_at(window.get(), c, kDecideRow), any ? kDecideColour : kGrey,
                    any ? kAllowed : kNothingPending);
    grid.dirty |= menu2::kDirtyItems;

    if (first_refresh) {
        // Cleared before the cursor is placed, so a refresh set off by the placing would not place
        // it again.
        first_refresh = false;
        place_first_cursor(grid);
    }
    if (describe) preview(cursor_datum());
}

// Prefers the increase button of the first stat, then the first stat that can be decreased, and
// falls back to the back command when neither is possible.
void distribute_menu_t::place_first_cursor(menu2::CMenu2& grid) {
    using namespace distribute_menu_local;
    menu2::grid_t at{kColumns - 1, kBackRow};
    if (increase_code() == kAllowed) {
        at = {kIncreaseMiddle, 0};
    } else {
        for (int32_t r = 0; r < kStatRows; ++r)
            if (decrease_code(r) == kAllowed) {
                at = {kDecreaseMiddle, r};
                break;
            }
    }
    grid.SelectItem(at, false);
}

const distribute_menu_t::datum_t* distribute_menu_t::cursor_datum() {
    menu2::CMenu2Item* item = window ? window->grid().GetCursorItem() : nullptr;
    return item ? datum_of(item->data) : nullptr;
}

// ---- preview
// -------------------------------------------------------------------------------------------------

void distribute_menu_t::on_cursor(menu2::CMenu2Item*, parts_t&) {
    preview(cursor_datum());
}

void distribute_menu_t::preview(const datum_t* datum) {
    // Letting go of the old tokens first ends the previews of the last cell, also when the new
    // cell has nothing to show.
    hover_tokens.clear();
    if (datum == nullptr) return;
    // A copy, so the step under the cursor can be tried out without changing `pending`.
    std::array<int32_t, 4> p = pending;
    int32_t delta = 0, stat = 0;
    bool help = false;
    switch (datum->kind) {
        case kDecrease:
        case kIncrease:
            stat = datum->row + 1;
            if (stat < 1 || stat > 3) return;
            // A refused button keeps delta at 0 and previews just what is already pending.
            if (datum->code == kAllowed) {
                delta = datum->kind == kIncrease ? kStep : -kStep;
                p[static_cast<size_t>(stat)] += delta;
            }
            break;
        case kDecide:
            stat = 4;
            break;
        default:
            // Going back discards the plan, so it is previewed as no change: an empty array, a
            // cost of 0 and the help text in place of the sheet.
            p = {};
            help = true;
            break;
    }
    // The cost covers everything in `p`, the pending steps and the one being tried, not that step
    // alone.
    const int32_t cost = cost_of(p);
    if (system) {
        if (auto* money = dynamic_cast<dynamic_money_viewer_t*>(system->place_part.get()))
            hover_tokens.push_back(money->preview_change(-cost));
        // Negative because the points leave the pool: 10 and 20 planned on two stats preview as
        // -30.
        if (auto* youkon = dynamic_cast<dynamic_youkon_viewer_t*>(system->place_part.get()))
            hover_tokens.push_back(youkon->preview(-(p[1] + p[2] + p[3])));
        if (system->balloon_part) {
            if (help)
                hover_tokens.push_back(
                    describe_help(*system->balloon_part, distribute_menu_local::kBackText));
            else
                hover_tokens.push_back(youkon_sheet(*system, valet, &p, stat, delta));
        }
    }
    if (stat != 0)
        if (auto panel = show_youkon_marks(valet, stat, p.data(), distribute_menu_local::sign_of(delta)))
            hover_tokens.push_back(std::move(panel));
    const uint8_t command_rows = datum->kind == kDecide || datum->kind == kBack ? 1 : 0;
    // Only crossing between stat rows and command rows changes the cursor's form. The column is
    // set to -1, which no cell has, so the shape made for the old row is not kept.
    if (cursor && cursor->row != command_rows) {
        cursor->row = command_rows;
        cursor->shaped_column = -1;
        cursor->dirty = 1;
        // A command row's bar spans the row: the grid sizes the bar anew.
        if (window) window->grid().dirty |= menu2::kDirtyCursorBar;
    }
}

// ---- input
// ----------------------------------------------------------------------------------------------------

void distribute_menu_t::queue(const datum_t& datum, bool pressed) {
    // Only records the press; on_input() does the work. The code is the one valid now, which is
    // why on_input() drops the rest of the queue after acting.
    events.push_back({datum.kind, datum.row, datum.code, pressed});
}

// False means the cursor is on a cell without a datum and nothing was queued.
bool distribute_menu_t::queue_cell(bool pressed) {
    const datum_t* datum = cursor_datum();
    if (datum == nullptr) return false;
    queue(*datum, pressed);
    return true;
}

void distribute_menu_t::choose(bool decided, menu2::CMenu2Item* item, bool repeated) {
    if (!decided) {
        // Cancelling queues the same event as the back command, so both leave through one path in
        // on_input().
        queue({kBack, -1, -1}, !repeated);
        return;
    }
    const datum_t* datum = item ? datum_of(item->data) : nullptr;
    if (datum == nullptr) {
        play_sound("se003");
        return;
    }
    queue(*datum, !repeated);
}

bool distribute_menu_t::step_row(int32_t row, bool increase, bool all) {
    const size_t stat = static_cast<size_t>(row + 1);
    bool changed = false;
    // The code is asked again before each step, and each step brings the limit closer, so the loop
    // ends. If kStep were 10, a stat with 30 pending would take three passes down to 0.
    while (increase ? increase_code() == kAllowed : decrease_code(row) == kAllowed) {
        pending[stat] += increase ? kStep : -kStep;
        changed = true;
        refresh_grid(false);
        if (!all) break;
    }
    return changed;
}

int32_t distribute_menu_t::translate_input(int32_t id, bool repeated, bool) {
    using namespace distribute_menu_local;
    if (!window) return 0;
    menu2::CMenu2& grid = window->grid();
    // Read once at the start: the moves below change the column and keep this row.
    const menu2::grid_t at = grid.GetCursor();
    const bool stat_row = at.row >= 0 && at.row < kStatRows;
    const auto move_to = [&grid, &at](int32_t column) { grid.SelectItem({column, at.row}, false); };
    // Columns 0 to 5 lead to 4 and columns 6 to 8 to 7, so a cursor from a command row arrives in
    // the middle of a button.
    const auto middle = [&at] { return at.column <= 5 ? kIncreaseMiddle : kDecreaseMiddle; };
    switch (id) {
        case 1:
            if (at.row == kDecideRow) move_to(middle());
            return 0;
        case 2:
            if (!repeated && grid.wrap_vertical && at.row == kBackRow) move_to(middle());
            return 0;
        case 3:
            if (!stat_row) return -1;
            // Inside the increase button this input queues a step; from elsewhere in the row it
            // only moves the cursor to column 5. Input 4 mirrors this with column 6, the facing
            // edge of the decrease button.
            if (in_increase(at.column)) return queue_cell(!repeated) ? -1 : 19;
            move_to(5);
            return 3;
        case 4:
            if (!stat_row) return -1;
            if (in_decrease(at.column)) return queue_cell(!repeated) ? -1 : 19;
            move_to(6);
            return 4;
        case 9:
        case 11:
            move_to(middle());
            return 13;
        case 10:
        case 12:
            return 14;
        case 13:
        case 15:
        case 14:
        case 16: {
            // Repeats are ignored, since one press already takes every step that is allowed.
            if (!stat_row || repeated) return -1;
            const bool increase = id == 13 || id == 15;
            step_row(at.row, increase, true);
            // step_row() refreshes without a preview, so the cursor is reported once after the
            // last step.
            cursor_moved();
            play_sound("se004");
            move_to(increase ? 5 : 6);
            return increase ? 3 : 4;
        }
        case 19:
            if (!stat_row) return 0;
            return queue_cell(!repeated) ? -1 : 0;
        case 23:
        case 24:
            // The row test must come first: a command row would make step_row() index `pending`
            // past its last entry, as row 3 gives index 4.
            if (stat_row && step_row(at.row, id == 23, false)) {
                cursor_moved();
                play_sound("se004");
            }
            return -1;
        default:
            return 0;
    }
}

void distribute_menu_t::refuse(int32_t code) {
    play_sound("se003");
    // Codes outside this range have no text and get only the sound. Code 3, for example, shows
    // text 217.
    if (code >= kStockShort && code <= kNothingPending && system)
        Interface::make_notice_msgbox(*system, camp_text(distribute_menu_local::kFirstRefusalText + code),
                                      nullptr);
}

void distribute_menu_t::on_input(inputter::state_t& state) {
    if (!state.input_allowed || events.empty()) return;
    // Holds the menu until this function returns, since on_cancel() below may end it.
    auto keep = pre_shared_from_this();
    int32_t first_code = kAllowed;
    bool commands = false, repeat_in_rows = false;
    // One handled event uses up the input. The others are dropped because their codes were worked
    // out before `pending` changed.
    const auto stop = [this, &state] {
        events.clear();
        state.input_allowed = 0;
    };
    while (!events.empty()) {
        // Copied, because pop_front() destroys the element.
        const event_t e = events.front();
        events.pop_front();
        if (e.code == kAllowed) {
            if (e.kind == kDecrease || e.kind == kIncrease) {
                if (e.row >= 0 && e.row < 3) {
                    pending[static_cast<size_t>(e.row + 1)] += e.kind == kIncrease ? kStep : -kStep;
                    refresh_grid(true);
                    play_sound("se004");
                }
                stop();
                return;
            }
            if (e.kind == kDecide) {
                const int32_t money = data::get_ivalue(3);
                const int32_t cost = cost_of(pending);
                // Money equal to the cost is enough.
                if (money < cost) {
                    play_sound("se003");
                    if (system)
                        Interface::make_notice_msgbox(*system, camp_text(distribute_menu_local::kNoMoney),
                                                      nullptr);
                } else {
                    // The question may be answered after the menu has gone, in which case nothing
                    // is committed. Money and cost are the amounts from when the question was put.
                    std::weak_ptr<camp::node_t> weak = weak_from_this();
                    const bool asked = confirm_and_apply(
                        *this, valet, distribute_menu_local::kQuestion, 0,
                        [weak, money, cost] {
                            if (auto self = std::dynamic_pointer_cast<distribute_menu_t>(weak.lock()))
                                self->commit(money, cost);
                        },
                        true);
                    play_sound(asked ? "se001" : "se003");
                }
                stop();
                return;
            }
            if (e.kind == kBack) {
                // The queue is emptied before leaving, so no event is left for a menu that is
                // closing.
                stop();
                on_cancel(state, false);
                return;
            }
        }
        if (e.kind == kDecide || e.kind == kBack) commands = true;
        if ((e.kind == kDecrease || e.kind == kIncrease) && !e.pressed) repeat_in_rows = true;
        // Only refused events get this far; the first one decides which message is shown.
        if (first_code == kAllowed && e.code != kAllowed) first_code = e.code;
    }
    state.input_allowed = 0;
    // A button held down against its limit goes quiet instead of repeating the message; a refused
    // command in the queue is still reported. The input counts as used in both cases.
    if (!commands && repeat_in_rows) return;
    refuse(first_code);
}

void distribute_menu_t::commit(int32_t money, int32_t cost) {
    if (system) show_camp_flash(*system);
    play_sound("se087");
    // Both amounts are read before anything is written, so the new stock is worked out from the
    // old state: 100 in stock with 30 pending leaves 70.
    const int32_t pend = pending_sum();
    const int32_t before = stock();
    for (int32_t s = 1; s <= 3; ++s)
        if (pending[static_cast<size_t>(s)] != 0)
            data::add_valet_youkon(valet, s, pending[static_cast<size_t>(s)]);
    // The stock stays within [0, btConfig 169] (set_youkon clamps it).
    if (pend != 0) data::set_youkon(before - pend);
    data::set_ivalue(3, std::max(money - cost, 0));
    // Must follow the writes and precede the refresh: the records now contain these points, and
    // total() would count them twice.
    pending = {};
    if (auto* money_block = system ? dynamic_cast<money_viewer_t*>(system->place_part.get()) : nullptr)
        money_block->refresh();
    refresh_grid(false);
}

void distribute_menu_t::on_suicide(bool owner_ends) {
    // The previews and the pool target are released before the base class ends the node.
    hover_tokens.clear();
    previews.clear();
    pool_target.reset();
    menu_node_t::on_suicide(owner_ends);
}

}  // namespace quenlow::camp
