/*
 * Stores description pages as lists of parts and turns the newest live page into widgets under one
 * root node. Callers fill a page through `open_page`, `add_text` and `add_under_line`, which touch
 * page data and create no widgets; `advance` later notices the new serial and, after a short
 * countdown, runs each part's `build`. The viewer keeps weak references to its tokens, so a page,
 * the visibility or the blur ends when its last holder lets go. Parts must be added before the
 * countdown ends, because a built page is not built again until the displayed page changes.
 */
#include "camp/viewers/balloon_viewer.h"

#include <algorithm>
#include <cmath>
#include <regex>

#include "battle/hud/screen_layout.h"
#include "camp/core/system.h"
#include "data/btConfig.h"
#include "data/camp_io.h"
#include "menu/widget/font_text.h"
#include "menu/widget/line.h"
#include "menu/widget/shapes.h"
#include "menu/widget/text_width.h"
#include "olib/float_utils.h"
#include "olib/text_convert.h"

namespace quenlow::camp {

namespace balloon_viewer_local {

constexpr int32_t kImageDefaultIcons = 1013;
// A full change from 0 to 1 takes half a second at this rate.
constexpr double kAlphaPerSecond = 2.0;

// Makes the root node's alpha 0 when the last holder of the show token drops it.
struct show_t {
    // Weak, so a token that outlives the viewer neither keeps it alive nor touches it afterwards.
    std::weak_ptr<base_viewer_t> viewer;
    ~show_t() {
        if (auto v = viewer.lock()) v->root->alpha = 0.0;
    }
};

// Switches the box's blurred backdrop on while some holder keeps it.
struct bokeh_t {
    std::weak_ptr<widget::balloon_box_t> box;
    ~bokeh_t() {
        if (auto b = box.lock()) b->set_backdrop(false);
    }
};

// Text parts: size 20, half-width columns of 10 design pixels, a text widget's own
// flags without 0x800 (as the parts clear it).
constexpr int32_t kTextSize = 20;
constexpr double kColumnWidth = 20.0 * 0.5;
constexpr uint32_t kTextFlags = 0x10C00u & ~0x800u;

double view_scale() {
    // The viewer's constructor divides by this scale, so a scale of 0 or less is replaced by 1.
    const double s = Interface::ui_scale();
    return s > 0.0 ? s : 1.0;
}

}  // namespace balloon_viewer_local

// ---- the viewer base -------------------------------------------------------------------------------------

base_viewer_t::base_viewer_t(const std::shared_ptr<base_viewer_t>& self, system_t* camp, int32_t priority)
    : system(camp) {
    if (self) _weak_this = self;
    root = std::make_shared<viewer_root_t>(priority);
    owned.push_back(root);
    if (system) system->draw_nodes.add(root);
}

base_viewer_t::~base_viewer_t() {
    owned.clear();
    root.reset();
}

// ---- splitting
// ---------------------------------------------------------------------------------------------

std::vector<split_piece_t> split_lines(const std::string& text) {
    // Cuts a text at line breaks and slashes: "a\r\nb" gives "a" and "b" with advance 4 each,
    // while "a\nb" gives "a" with advance 1, so the second text starts a quarter line lower and
    // not a whole one.
    std::vector<split_piece_t> pieces;
    if (text.empty()) return pieces;
    const std::wstring wide = ToWide(text);
    // The two-character break comes first in the pattern; otherwise a CR LF pair would match as
    // two separators with an empty piece between them.
    static const std::wregex separator(L"\r\n|[\r\n/]", std::regex_constants::ECMAScript);
    std::size_t start = 0;
    for (std::wsregex_iterator it(wide.begin(), wide.end(), separator), end; it != end; ++it) {
        const auto at = static_cast<std::size_t>(it->position(0));
        // An empty piece between two separators is kept: "a//b" leaves a blank line of four rows
        // between the texts.
        pieces.push_back({ToMultiByte(wide.substr(start, at - start)), it->str(0) == L"\n" ? 1 : 4});
        start = at + static_cast<std::size_t>(it->length(0));
    }
    // A separator at the very end adds no empty last piece, so "a/" gives just "a".
    if (start < wide.size()) pieces.push_back({ToMultiByte(wide.substr(start)), 4});
    return pieces;
}

// ---- parts
// -------------------------------------------------------------------------------------------------

void text_part_t::build(draw::has_children_t& root, std::vector<std::shared_ptr<void>>& out,
                        balloon_viewer_t& viewer) {
    using balloon_viewer_local::kColumnWidth, balloon_viewer_local::kTextSize;
    const float x = round_half_even_f(static_cast<float>(column * kColumnWidth));
    // Works out as row * 7 + 16.25: row 1 gives 23.25, drawn at 23, and row 5 gives 51.25, drawn
    // at 51.
    const float y = round_half_even_f(static_cast<float>(row * 2800 / 100.0 * 0.25 + 20.0 - 3.75));
    auto widget = std::make_shared<widget::font_text_t>(kTextSize, platform::d3d::Vector2{x, y}, colour, 1.0);
    widget->set_text(text);
    widget->set_align(alignment, 1);
    widget->text_flags &= ~0x800u;
    // A part added while no icon sheet was pushed carries null and falls back to the viewer's
    // default sheet.
    widget->icon_sheet = icon_sheet ? icon_sheet : viewer.default_icon_sheet;
    if (emphasis)
        widget->text_flags |= 0x2000000u;
    else
        widget->text_flags &= ~0x2000000u;
    if (viewer.in_dungeon) {
        widget->edge_mode = 3;
        widget->edge_color = 0xFFF0F1DAu;
    }
    root.add(widget);
    // The list ends up in `displayed_widgets`, which `advance` clears or replaces when the page
    // changes.
    out.push_back(widget);
}

double balloon_viewer_t::text_columns(const std::string& text) const {
    // Measured with the size and flags the text parts draw with, so both must change together. A
    // width of 95 gives 9.5 columns.
    return widget::font_text_width(balloon_viewer_local::kTextSize, balloon_viewer_local::view_scale(),
                                   balloon_viewer_local::kTextFlags, text) /
           balloon_viewer_local::kColumnWidth;
}

void under_line_part_t::build(draw::has_children_t& root, std::vector<std::shared_ptr<void>>& out,
                              balloon_viewer_t&) {
    // In design pixels, as the row's texts: the design space's transform already places
    // both inside the letterbox, so its offset is not taken off again here.
    const double s = balloon_viewer_local::view_scale();
    const float x1 = round_half_even_f(static_cast<float>(first_column * 20.0 * 0.5));
    const float x2 = round_half_even_f(static_cast<float>(last_column * 20.0 * 0.5));
    // The texts of a row are drawn lower by the shift of the face that draws them: the
    // line follows them, so that it stays under their baseline.
    const double shift = widget::font_text_shift(balloon_viewer_local::kTextSize, s);
    // Four pixels below the text position of the same row, before the shift: row 1 with no shift
    // gives 27.25, drawn at 27.
    const float y = round_half_even_f(static_cast<float>(row * 7 + 16.25 + 4 + shift));
    auto line =
        std::make_shared<widget::line_segment_t>(platform::d3d::Vector2{x1, y}, platform::d3d::Vector2{x2, y},
                                                 colour, static_cast<float>(width * s), 1.0);
    root.add(line);
    out.push_back(line);
}

// ---- the viewer
// ----------------------------------------------------------------------------------------------

balloon_viewer_t::balloon_viewer_t(const std::shared_ptr<balloon_viewer_t>& self, system_t* camp)
    : base_viewer_t(self, camp, kBalloonPriority) {
    advancer::node_t::priority = kBalloonAdvancePriority;
    default_icon_sheet = widget::make_icon_sheet(balloon_viewer_local::kImageDefaultIcons);
    const camp_layout_t& layout = camp_layout();
    const auto s = static_cast<float>(balloon_viewer_local::view_scale());
    root->bone = draw::make_offset_matrix(layout.balloon_left, layout.balloon_top);
    root->alpha = 0.0;
    // The inset is divided by the scale so that the margin on the screen stays the same: at scale
    // 2 it is 2 design pixels on each side.
    box = std::make_shared<widget::balloon_box_t>(widget::rect_t{
        4.0f / s, 4.0f / s, layout.balloon_width - 4.0f / s, layout.balloon_height - 4.0f / s});
    box->alpha = 1.0;
    root->add(box);
    owned.push_back(box);
    in_dungeon = camp && camp->io_raw && camp->io_raw->in_dungeon();
    // An aliasing pointer: it shares ownership with `self` but points at the advancer base of this
    // object.
    if (camp && self)
        camp->advancers.add(std::shared_ptr<advancer::node_t>(self, static_cast<advancer::node_t*>(this)));
}

balloon_viewer_t::~balloon_viewer_t() {
    displayed_widgets.clear();
}

std::shared_ptr<void> balloon_viewer_t::show() {
    // Holders share one token, so a second menu asking for it causes no new start, and the balloon
    // hides when the last of them drops it.
    if (auto token = show_token.lock()) return token;
    auto token = std::make_shared<balloon_viewer_local::show_t>();
    token->viewer = weak_from_this();
    root->alpha = 0.0;
    // Makes the next `advance` jump to the target level; without it a reopened balloon would fade
    // on from the alpha the box had before.
    just_shown = true;
    show_token = token;
    return token;
}

balloon_viewer_t::backing_t balloon_viewer_t::backing(uint8_t k) {
    // Overlapping backings share one blur token, so the backdrop is switched off when the last of
    // them goes and not when the first does.
    std::shared_ptr<void> blur = bokeh.lock();
    if (!blur) {
        auto made = std::make_shared<balloon_viewer_local::bokeh_t>();
        made->box = box;
        if (box) box->set_backdrop(true);
        bokeh = made;
        blur = made;
    }
    const double wanted = config_table_get_double(207u + k, 0.5);
    std::shared_ptr<sheer_host_t> self(pre_shared_from_this(), static_cast<sheer_host_t*>(this));
    auto sheer = make_sheer(self, wanted);
    // Both parts travel in one pointer, so the caller releases the translucency and the blur
    // together.
    return std::make_shared<std::pair<std::shared_ptr<balloon_sheer_t>, std::shared_ptr<void>>>(sheer, blur);
}

balloon_viewer_t::page_ref_t balloon_viewer_t::open_page() {
    for (auto it = pages.begin(); it != pages.end();)
        it = it->second.token.expired() ? pages.erase(it) : std::next(it);
    // Unsigned: the counter wraps past 0xFFFFFFFF to 0, which it skips.
    if (++page_counter == 0) page_counter = 1;
    // One above the last key, so the new page sorts last and is the one displayed. Keys come back
    // into use: with pages 0 and 1, closing 1 makes the next page 1 again, and its new serial
    // tells `advance` that the contents differ.
    const int32_t key = pages.empty() ? 0 : pages.rbegin()->first + 1;
    page_ref_t ref{std::make_shared<int32_t>(key), key};
    page_t& page = pages[key];
    page.token = ref.token;
    page.serial = static_cast<int32_t>(page_counter);
    while (!tokens.empty() && tokens.back().expired()) tokens.pop_back();
    tokens.push_back(ref.token);
    return ref;
}

balloon_viewer_t::page_t* balloon_viewer_t::live_page(const page_ref_t& ref) {
    // An empty reference must stop here: a dead page's token also locks to null and would compare
    // equal to it.
    if (!ref.token) return nullptr;
    const auto it = pages.find(ref.key);
    // The key alone is not enough, since a later page may have taken it; comparing tokens keeps an
    // old reference from writing into that page.
    if (it == pages.end() || it->second.token.lock() != ref.token) return nullptr;
    return &it->second;
}

int32_t balloon_viewer_t::add_text(const page_ref_t& ref, int32_t row, int32_t alignment,
                                   const std::string& text, bool split, bool emphasis, double column) {
    page_t* page = live_page(ref);
    if (page == nullptr) return row;
    // The sheet is taken when the text is added, so the caller may pop it before the widgets are
    // built.
    const std::shared_ptr<D3DFont_UserIcon> sheet = icon_sheets.empty() ? nullptr : icon_sheets.back();
    auto add_piece = [&](const std::string& piece, int32_t advance) {
        auto part = std::make_shared<text_part_t>();
        part->column = column;
        part->row = row;
        part->alignment = alignment;
        part->text = piece;
        part->advance = advance;
        part->emphasis = emphasis;
        part->icon_sheet = sheet;
        page->parts.push_back(part);
        row += advance;
    };
    if (!split) {
        // An unsplit text is one line whatever separators it contains.
        add_piece(text, 4);
        return row;
    }
    // With "a/b\nc" at row 5, the pieces land on rows 5, 9 and 10, and the returned row is 14.
    for (const split_piece_t& piece : split_lines(text)) add_piece(piece.text, piece.advance);
    return row;
}

void balloon_viewer_t::add_under_line(const page_ref_t& ref, int32_t row, double first_column,
                                      double last_column, float width) {
    page_t* page = live_page(ref);
    if (page == nullptr) return;
    auto part = std::make_shared<under_line_part_t>();
    part->first_column = first_column;
    part->last_column = last_column;
    part->row = row;
    part->width = width;
    page->parts.push_back(part);
}

void balloon_viewer_t::advance(const inputter::state_t& state) {
    // While the state is not running, fades and page changes both wait.
    if (!state.running) return;
    if (!show_token.expired() && box) {
        if (just_shown) {
            just_shown = false;
            root->alpha = 1.0;
            box->set_alpha(target_level);
        } else if (box->alpha != target_level) {
            const double step = balloon_viewer_local::kAlphaPerSecond * state.step;
            const double a = box->alpha;
            // Clamped so that a long step cannot overshoot: from 0.9 towards 0.5 a step of 0.1
            // seconds gives 0.7, and one of a full second stops at 0.5.
            box->set_alpha(a > target_level ? std::max(target_level, a - step)
                                            : std::min(target_level, a + step));
        }
    }
    while (!pages.empty() && pages.rbegin()->second.token.expired()) pages.erase(std::prev(pages.end()));
    // Dead pages at the end are already gone here, so closing the top page brings back the live
    // one beneath it. Dead pages further down remain until they reach the end or `open_page`
    // sweeps them.
    if (pages.empty()) {
        if (displayed_serial != 0) {
            displayed_serial = 0;
            rebuild_countdown = 2;
        }
    } else if (pages.rbegin()->second.serial != displayed_serial) {
        displayed_serial = pages.rbegin()->second.serial;
        // Counted down once in this same advance and once in the next. Another page change in
        // between restarts the count, so a quickly moving cursor does not build each page it
        // passes, and the old widgets stay up meanwhile.
        rebuild_countdown = 2;
    }
    if (rebuild_countdown > 0 && --rebuild_countdown == 0) {
        if (pages.empty()) {
            displayed_serial = 0;
            displayed_widgets.clear();
        } else {
            // The new widgets are built completely before the assignment lets the old ones go.
            std::vector<std::shared_ptr<void>> built;
            for (const auto& part : pages.rbegin()->second.parts) part->build(*root, built, *this);
            displayed_widgets = std::move(built);
        }
    }
}

}  // namespace quenlow::camp
