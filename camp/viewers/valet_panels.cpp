/*
 * Builds the balloon panels of youriki ranks and youkon marks, and loads a companion's figure
 * after a short wait. A row builder turns the valet's record and a pending change into coloured
 * rows; these go into a `valet_panel_t`, which is laid out once and then handed to a custom
 * balloon that draws it and deletes it through its events. The figure runs on its own path:
 * `show_figure` finds or registers a holder, and the holder's `advance` counts the wait down
 * before making the puppet. Both kinds of result last only while something holds them, since the
 * shared list of holders keeps weak pointers. Rows must be complete before `layout`, because
 * drawing relies on the widths measured there.
 */
#include "camp/viewers/valet_panels.h"

#include <algorithm>
#include <cmath>
#include <list>

#include "battle/actors/actor_record.h"
#include "battle/hud/screen_layout.h"
#include "battle/system/battle_texts.h"
#include "camp/core/system.h"
#include "camp/core/texts.h"
#include "camp/viewers/status_viewer.h"
#include "camp/viewers/valet_report.h"
#include "data/btConfig.h"
#include "data/companions.h"
#include "data/record_tables.h"
#include "data/record_types.h"
#include "engine/balloon.h"
#include "graphics/d3d_font.h"
#include "graphics/di_application.h"
#include "graphics/font_icons.h"
#include "graphics/input_state.h"
#include "menu/draw/font_calls.h"
#include "olib/file_ids.h"
#include "olib/float_utils.h"

namespace quenlow::camp {

namespace valet_panels_local {

constexpr int32_t kRankHeading = 79, kMarkHeading = 212, kCounterNames = 343, kMarkLabel = 206;
constexpr int32_t kMarkCountConfig = 170;
constexpr uint32_t kBalloonFlags = 0x04010000u;
constexpr int32_t kSpriteKind = 83;  // 'S'
constexpr double kFigureExtraDelay = 0.1;

// Falls back to 1 when the interface reports no positive scale, so the font size and positions
// derived from it never collapse to zero.
double screen_scale() {
    const double s = Interface::ui_scale();
    return s > 0.0 ? s : 1.0;
}

// The balloon's anchor: the design point (192, 360) on the screen as it is now (a
// value kept from the first use would miss a later change of the window's size).
std::pair<int32_t, int32_t> panel_anchor() {
    // At scale 1.5 with the view's corner at (0, 0) this gives (288, 540); the view's offset is
    // added before rounding, so the sum is rounded only once.
    const double s = screen_scale();
    const platform::d3d::Rect view = Interface::view_rect();
    return {static_cast<int32_t>(round_half_even(192.0 * s + view.left)),
            static_cast<int32_t>(round_half_even(360.0 * s + view.top))};
}

// `user` is the panel's address, passed in by `show_panel`. After the destroyed event the panel is
// gone, so nothing may keep using that address once the balloon has been deleted.
int32_t balloon_event(CBalloon* balloon, int event, const void* data, uintptr_t user) {
    auto* panel = reinterpret_cast<valet_panel_t*>(user);
    if (event == CBalloon::kEventCreated) {
        balloon->text_visible = 1;
    } else if (event == CBalloon::kEventAfterDraw && data != nullptr) {
        const auto* origin = static_cast<const CBalloon::origin_t*>(data);
        panel->draw(origin->x, origin->y);
    } else if (event == CBalloon::kEventDestroyed) {
        delete panel;
    }
    return 0;
}

// The balloon that shows a panel: the pointer deletes the balloon (and so the panel).
std::shared_ptr<void> show_panel(std::vector<panel_row_t> rows) {
    // No rows, or rows without height, give no balloon at all; callers get an empty pointer and
    // need no check of their own beforehand.
    if (rows.empty()) return nullptr;
    auto panel = std::make_unique<valet_panel_t>();
    panel->rows = std::move(rows);
    panel->layout();
    if (panel->height <= 0) return nullptr;
    const auto [x, y] = panel_anchor();
    // The raw address goes to the balloon while the unique pointer still owns the panel, so a
    // creation that yields no balloon frees the panel on return.
    valet_panel_t* raw = panel.get();
    // The width comes from the panel's fixed width and not from the measured columns: long texts
    // do not widen the balloon. At scale 1.875 the font is 37, the width 444 and the margin 8,
    // which makes 460.
    std::unique_ptr<CBalloon> balloon =
        CBalloon::CreateCustom(x, y, raw->width + 2 * raw->margin, raw->height + 2 * raw->margin,
                               balloon_event, reinterpret_cast<uintptr_t>(raw), kBalloonFlags);
    if (!balloon) return nullptr;
    panel.release();  // the balloon's destroy event deletes it
    // The pointer is built as one to `CBalloon` before it turns into `void`, so its deleter still
    // knows the real type.
    return std::shared_ptr<CBalloon>(std::move(balloon));
}

// A heading does not size the columns, so a long title runs across them without pushing the
// numbers and names below it to the right. It is a quarter taller than a line: 30 for a line
// height of 24.
panel_row_t heading_row(const std::string& text, int32_t line_height) {
    panel_row_t row;
    row.cells = {{text, 0, -1, true}, {std::string(), 0, -1, false}};
    row.colour = kPanelHeadingColour;
    row.height = line_height * 5 / 4;
    return row;
}

// The value is right-aligned so that numbers of one and two digits line up, and its gap keeps them
// off the text that follows. All mark rows share these three cells, which is what lets the columns
// match between rows.
panel_row_t mark_row(int32_t value, const std::string& text, uint32_t colour, int32_t line_height) {
    panel_row_t row;
    row.cells = {
        {camp_text(kMarkLabel), 0, -1, false}, {std::to_string(value), 0, 1, true}, {text, 0, -1, true}};
    row.colour = colour;
    row.height = line_height;
    row.sizes_columns = true;
    return row;
}

// Table entry 180 holds the highest bound, and the values sit at every second index from 181:
// bound 1 reads 181, bound 3 reads 185. A bound outside the range gives 0, which the rows show as
// an empty cell.
int32_t rank_value(int32_t bound) {
    if (bound > 0 && bound <= config_table_get_int(180, 0)) return config_table_get_int(179 + 2 * bound, 0);
    return 0;
}

// The list only finds holders again and never keeps one alive; expired entries are dropped while
// `show_figure` searches.
std::list<std::weak_ptr<figure_holder_t>>& figure_holders() {
    static std::list<std::weak_ptr<figure_holder_t>> holders;
    return holders;
}

// Read afresh at each call, so a changed repeat interval counts from the next wait on. Without an
// input device the wait is the extra tenth of a second alone.
double figure_delay() {
    const DIApplication* input = DIApplication::current;
    const DIApplicationState* state = input ? input->DeviceState() : nullptr;
    return (state ? state->repeat_interval : 0.0) + kFigureExtraDelay;
}

}  // namespace valet_panels_local

// ---- the panel ----------------------------------------------------------------------------------------

valet_panel_t::valet_panel_t() {
    // All sizes are fixed here from the scale of this moment; a panel does not follow a later
    // change of the window. At scale 1 the font is 20, the line height 24 and the width 240.
    const double s = valet_panels_local::screen_scale();
    font_size = static_cast<int32_t>(s * 20.0);
    line_height = font_size * 120 / 100;
    width = 12 * font_size;
    // Grows linearly with the scale: 0 at scale 1 and 8 at scale 1.875.
    margin = static_cast<int32_t>((s - 1.0) / 0.875 * 8.0);
    font = D3DFont::MakeShared(font_size, 2, false, 256, 0.0f);
    if (font)
        if (const char* path = GetDataPathA(g_data_file_table, 18, "battle\\bt_icons16"))
            font->iconSheet = std::make_shared<D3DFont_UserIcon>(path, 20);
}

void valet_panel_t::add_heading(const std::string& text) {
    rows.push_back(valet_panels_local::heading_row(text, line_height));
}

// A value of 0 leaves the number cell empty but keeps it in the row, so the text still starts in
// the second column.
void valet_panel_t::add_rank_row(int32_t rank_value, const std::string& text) {
    panel_row_t row;
    row.cells = {{rank_value != 0 ? std::to_string(rank_value) : std::string(), 0, 1, true},
                 {text, 0, -1, true}};
    row.height = line_height;
    row.sizes_columns = true;
    rows.push_back(std::move(row));
}

void valet_panel_t::add_mark_row(int32_t value, const std::string& text, uint32_t colour) {
    rows.push_back(valet_panels_local::mark_row(value, text, colour, line_height));
}

// Starts from nothing each time, so it may be called again after the rows change. It must run
// before `draw`, which uses the cell widths and columns stored here.
void valet_panel_t::layout() {
    columns.clear();
    height = 0;
    for (panel_row_t& row : rows) {
        // The column count follows the row with the most cells; rows with fewer cells simply leave
        // the rest unused.
        if (columns.size() < row.cells.size()) columns.resize(row.cells.size(), 0);
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            panel_cell_t& cell = row.cells[i];
            // The font has its icon sheet, so an icon mark takes its place in the column.
            cell.width = graphic::measure_font_text(
                             font.get(), (font ? font->drawFlags : 0) | kFontMeasureIcons, cell.text)
                             .width;
            // Rows that don't size the columns are still measured, since their own width is needed
            // for centring or right alignment.
            if (row.sizes_columns) columns[i] = std::max(columns[i], cell.width);
        }
        height += row.height;
    }
}

void valet_panel_t::draw(int32_t x, int32_t y) {
    if (!font) return;
    const double s = valet_panels_local::screen_scale();
    const int32_t x0 = x + margin + static_cast<int32_t>(4.0 * s);
    // Scales with the font but stays at least one pixel, so a number never touches its text.
    const int32_t gap = std::max(1, font_size / 4);
    int32_t top = y + margin - static_cast<int32_t>(2.0 * s);
    // The rows change the font's default colour, so it is put back at the end for whoever else
    // holds this font.
    const uint32_t saved = font->defaultColor;
    for (const panel_row_t& row : rows) {
        font->defaultColor = row.colour;
        font->pendingColor = 0;
        int32_t start = x0;
        // The smaller count guards against a row that gained cells after the last `layout`.
        const std::size_t n = std::min(row.cells.size(), columns.size());
        for (std::size_t i = 0; i < n; ++i) {
            const panel_cell_t& cell = row.cells[i];
            int32_t at = start;
            // For a column 40 wide and a cell 30 wide, a centred cell moves right by 5 and a
            // right-aligned one by 10.
            if (cell.alignment == 0) at = start + (columns[i] - cell.width) / 2;
            if (cell.alignment > 0) at = start + columns[i] - cell.width;
            if (!cell.text.empty()) graphic::draw_font_text(font.get(), at, top, cell.text);
            start += columns[i] + (cell.gap ? gap : 0);
        }
        top += row.height;
    }
    font->defaultColor = saved;
}

// ---- the rows
// ----------------------------------------------------------------------------------------------

std::vector<panel_row_t> youkon_mark_rows(int32_t valet, int32_t counter, const int32_t* pending,
                                          int32_t sign, int32_t line_height) {
    using namespace valet_panels_local;
    std::vector<panel_row_t> rows;
    const data::valet_record_t* record = data::find_valet_record(valet);
    if (record == nullptr) return rows;
    // Bounds the list for a single counter only; the view of all counters stops at the valet's own
    // values instead.
    const int32_t n = config_table_get_int(kMarkCountConfig, 0);
    auto heading = [&](int32_t i) {
        return heading_row(camp_text_with(kMarkHeading, camp_text(kCounterNames + i)), line_height);
    };
    // A null `pending` counts as no change, so the code below needs no second case for it.
    auto addition = [pending](int32_t i) { return pending ? pending[i] : 0; };
    if (counter >= 1 && counter <= 3) {
        // The heading is added before any mark is looked up, so this form is never empty for a
        // valet with a record, even if no mark has a text.
        rows.push_back(heading(counter));
        const int32_t value = record->counters[static_cast<std::size_t>(counter)] + addition(counter);
        for (int32_t v = 1; v <= n; ++v) {
            const std::string mark = youkon_mark_text(counter, v);
            if (!mark.empty())
                rows.push_back(
                    mark_row(v, mark, v <= value ? kPanelReachedColour : kPanelOpenColour, line_height));
        }
        // Rows stand in ascending order, so the last reached row is the newest mark. With marks at
        // 2, 4 and 7 and a value of 5 after the addition, a positive sign recolours 4. One row
        // changes at most, however large the addition.
        if (sign > 0) {
            for (auto it = rows.rbegin(); it != rows.rend(); ++it)
                if (it->colour == kPanelReachedColour) {
                    it->colour = kPanelGainColour;
                    break;
                }
        } else if (sign < 0) {
            // The first open row is the nearest mark above the reduced value: in the same example
            // a negative sign recolours 7.
            for (panel_row_t& row : rows)
                if (row.colour == kPanelOpenColour) {
                    row.colour = kPanelLossColour;
                    break;
                }
        }
        return rows;
    }
    for (int32_t i = 1; i <= 3; ++i) {
        const int32_t base = record->counters[static_cast<std::size_t>(i)];
        const int32_t add = addition(i);
        const int32_t now = base + add;
        // Runs to the larger of the old and new value, so marks about to be lost still appear.
        // From 5 with -2, marks 4 and 5 show as losses; from 3 with +2, marks 4 and 5 show as
        // gains.
        const int32_t top = add < 0 ? base : now;
        bool first = true;
        for (int32_t v = 1; v <= top; ++v) {
            const std::string mark = youkon_mark_text(i, v);
            if (mark.empty()) continue;
            // The heading waits for the first mark that has a text, so a counter without any
            // leaves no bare title.
            if (first) {
                first = false;
                // The space between groups is added to the last row of the group before, which
                // keeps the first heading at the top of the panel.
                if (!rows.empty()) rows.back().height += 2 * line_height / 5;
                rows.push_back(heading(i));
            }
            const uint32_t colour =
                v > base ? kPanelGainColour : (v > now ? kPanelLossColour : kPanelReachedColour);
            rows.push_back(mark_row(v, mark, colour, line_height));
        }
    }
    return rows;
}

std::vector<panel_row_t> youriki_rank_rows(int32_t valet, int32_t extra_ranks, int32_t line_height) {
    using namespace valet_panels_local;
    std::vector<panel_row_t> rows;
    const data::valet_record_t* record = data::find_valet_record(valet);
    const info::masterinf_t* master = btMaster.find(valet);
    if (record == nullptr) return rows;
    // Added before the check of `master`, so a valet with a record but no skill table still gets a
    // panel with the title alone.
    rows.push_back(heading_row(camp_text(kRankHeading), line_height));
    if (master == nullptr) return rows;
    const int32_t limit = data::valet_youriki_rank_limit(valet);
    const int32_t max_level = data::valet_max_level();
    // These are the same shades as `kPanelOpenColour` and `kPanelGainColour`, written as text
    // marks because they colour the skill's text inside a row and not the whole row.
    const std::string grey = "[a0a0a0]", blue = "[3f7fff]";
    // Keeps only entries bound to a youriki rank: the first level is the marker 0x7FFF and the end
    // level then holds the rank, here 1 to 9.
    auto rank_entry = [master](int i) {
        const info::master_entry_t& entry = master->entry(i);
        return entry.first_level() == 0x7FFF && entry.end_level() > 0 && entry.end_level() < 10;
    };
    // The skills the extra ranks would bring, in blue; kept per entry (two skills of one
    // rank keep their own names).
    std::vector<std::string> gained(info::masterinf_t::kEntryCount);
    if (extra_ranks != 0)
        for (const skill_row_t& row :
             skill_rows(valet, max_level, data::get_ryriki(valet) + extra_ranks, blue))
            if (row.flag != 0 && rank_entry(row.entry)) gained[static_cast<size_t>(row.entry)] = row.text;
    // Every rank up to the companion's limit: had now plainly, the rest in grey.
    for (const skill_row_t& row : skill_rows(valet, max_level, limit, grey)) {
        if (!rank_entry(row.entry)) continue;
        const int32_t value = rank_value(master->entry(row.entry).end_level());
        // Non-empty only for a skill the extra ranks would bring; its blue text then takes the
        // place of the text from the list up to the limit.
        const std::string& preview = gained[static_cast<size_t>(row.entry)];
        panel_row_t panel_row;
        panel_row.cells = {{value != 0 ? std::to_string(value) : std::string(), 0, 1, true},
                           {preview.empty() ? row.text : preview, 0, -1, true}};
        panel_row.height = line_height;
        panel_row.sizes_columns = true;
        rows.push_back(std::move(panel_row));
    }
    return rows;
}

std::shared_ptr<void> show_youriki_ranks(int32_t valet, int32_t extra_ranks) {
    // Built only for its line height, which the rows need before the real panel exists;
    // `show_panel` makes another one from the same scale.
    const valet_panel_t sizes;
    return valet_panels_local::show_panel(youriki_rank_rows(valet, extra_ranks, sizes.line_height));
}

std::shared_ptr<void> show_youkon_marks(int32_t valet, int32_t counter, const int32_t* pending,
                                        int32_t sign) {
    const valet_panel_t sizes;
    return valet_panels_local::show_panel(youkon_mark_rows(valet, counter, pending, sign, sizes.line_height));
}

// ---- the figure
// ---------------------------------------------------------------------------------------------

figure_puppet_maker_t& figure_puppet_maker() {
    static figure_puppet_maker_t maker;
    return maker;
}

// Runs on each step of the camp core, and does its work once, when the wait has run out.
void figure_holder_t::advance(const inputter::state_t& state) {
    if (loaded) return;
    delay -= state.step;
    if (delay > 0.0) return;
    // Set before the attempt, so a missing record, an empty maker or another kind of figure is not
    // tried again on every step.
    loaded = true;
    const Interface::actorinf_t* record = Interface::find_actorinf(race);
    if (record != nullptr && camp != nullptr && figure_puppet_maker()) {
        const Interface::actor_record_t actor{record};
        if (actor.kind() == valet_panels_local::kSpriteKind) {
            const double s = valet_panels_local::screen_scale();
            const platform::d3d::Rect view = Interface::view_rect();
            // The figure's offsets are multiplied by the same factor as its size, so it keeps its
            // place at any scale. With a base size of 1 and a scale of 1.5 the factor is 0.6 and
            // the point before offsets is (1776, 1026) from the view's corner.
            const double k = 0.4 * actor.base_size() * s;
            const auto x = static_cast<float>(1184.0 * s + view.left + k * actor.figure_offset_x());
            const auto y = static_cast<float>(684.0 * s + view.top + k * actor.figure_offset_y());
            puppet = figure_puppet_maker()(*camp, *record, x, y, static_cast<float>(k));
        }
    }
}

std::shared_ptr<figure_holder_t> show_figure(system_t& camp, int32_t race) {
    using namespace valet_panels_local;
    if (race == 0) return nullptr;
    auto& holders = figure_holders();
    for (auto it = holders.begin(); it != holders.end();) {
        std::shared_ptr<figure_holder_t> holder = it->lock();
        if (!holder) {
            it = holders.erase(it);
            continue;
        }
        // The camp is compared too, so a holder left from another camp core is never handed out
        // for this one.
        if (holder->race == race && holder->camp == &camp) {
            // Only a wait still running is restarted. Once the delay has run out the holder is
            // returned as it is, so asking again does not make a loaded figure vanish and reload.
            if (holder->delay > 0.0) holder->delay = figure_delay();
            return holder;
        }
        ++it;
    }
    auto holder = std::make_shared<figure_holder_t>();
    holder->camp = &camp;
    holder->race = race;
    holder->delay = figure_delay();
    // The holder needs the core's steps to count down; without this its delay would never pass.
    camp.advancers.add(std::shared_ptr<advancer::node_t>(holder));
    holders.push_back(holder);
    return holder;
}

}  // namespace quenlow::camp
