/*
 * Builds the widgets of the save and load screens, turns their input into calls on the editor and
 * draws the result. The constructor measures, loads pictures and picks the first page; attach must
 * follow once a shared_ptr owns the object, because the handlers hold weak pointers to it. Changes
 * of page go through show_page_at, which makes a page's menu when it is first shown. Input arrives
 * by two ways: the menus' filters and choice handlers, and advance, which polls the keys and the
 * mouse for the page keys, Delete and dragging. Drawing reads the cached slot entries and the
 * editor's marks.
 */
#include "system/save_load_menu.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "graphics/d3d_font.h"
#include "graphics/d3d_texture.h"
#include "graphics/di_application.h"
#include "graphics/input_state.h"
#include "graphics/shell_services.h"
#include "menu/appearance.h"
#include "menu/frame_appearance.h"
#include "menu/lock.h"
#include "menu/menu2.h"
#include "menu/widgets.h"
#include "platform/input/key_layout.h"
#include "scenario/scene_services.h"
#include "system/game_save.h"
#include "system/save_load_actions.h"
#include "system/save_slot_files.h"
#include "system/save_slot_table.h"
#include "system/toplevel_actions.h"

namespace quenlow::system {

namespace save_load_menu_local {

constexpr uint32_t kHighlight = 0xFF7FF4FFu;
constexpr uint32_t kGrey = 0xFF808080u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kNoPosition = 0x10;  // a decide on the item reports no cursor position
constexpr uint32_t kLabelFlags = 0x1A;
constexpr uint32_t kTabBacking = 0x6400FFA0u;
constexpr uint32_t kSourceBacking = 0x64C0FF00u;
constexpr uint32_t kPendingBacking = 0xA0FF0000u;
constexpr uint32_t kPromptColour = 0xFFC8FFFFu;
constexpr uint8_t kKeyDelete = 211;
// A scan code, like kKeyDelete. The digit row runs on from here without a gap, so page n is shown
// by key 2 + n, up to 11 for the tenth page.
constexpr uint8_t kKeyOne = 2;
constexpr int32_t kDigitPages = 10;

// In page order. The save screen has ten pages and uses the first ten texts.
constexpr const char* kTabTexts[kLoadMenuPages] = {"1", "2", "3", "4",  "5",    "6",
                                                   "7", "8", "9", "10", "Auto", "中断"};
constexpr const char* kEditTexts[3] = {"コピー", "移動", "削除"};

// Gives 0 for a missing item or a missing number, which is also the data of "ロード"; a caller that
// must tell them apart has to check the item first.
int32_t DataOf(const menu2::CMenu2Item* item) {
    if (!item) return 0;
    const int64_t* value = item->data.GetInt64();
    return value ? static_cast<int32_t>(*value) : 0;
}

menu2::CMenu2Item Entry(const std::string& text, uint32_t colour, int32_t data, uint32_t flags = 0) {
    return menu2::CMenu2Item(flags, text, colour, any::CAny(data));
}

std::shared_ptr<D3DTexture> Picture(const char* name) {
    return menu2::LoadMenuPicture(name);
}

// The 16:9 area's origin and the layout scale of the screen.
void ScreenArea(float* scale, float* ox, float* oy) {
    const toplevel_screen_t screen = ToplevelScreen();
    *scale = static_cast<float>(screen.layout_scale());
    *ox = (static_cast<float>(screen.width) - 1280.0f * *scale) / 2.0f;
    *oy = (static_cast<float>(screen.height) - 720.0f * *scale) / 2.0f;
}

// Null both for a menu of another kind and for an empty pointer, so handlers can pass the result
// of a weak lock straight in and test once.
save_load_menu_t* AsScreen(const std::shared_ptr<toplevel_menu_t>& menu) {
    return dynamic_cast<save_load_menu_t*>(menu.get());
}

}  // namespace save_load_menu_local

using namespace save_load_menu_local;

// Prepares what needs no link back to the object. The menus that need one are made in attach,
// since weak_from_this yields nothing useful during construction.
save_load_menu_t::save_load_menu_t(bool nested_flag, bool save_mode, bool forced, int32_t requested_page,
                                   int32_t requested_cursor, int32_t last_manual)
    : toplevel_menu_t(nested_flag), save_load_editor_t(save_mode, nested_flag), switch_forced(forced) {
    last_manual_page = std::clamp(last_manual, 0, kAutoPage - 1);
    // Saving needs system flag 1, loading system flag 0: the other mode's flag offers it.
    switch_offered = forced || (nested_flag && ::systemFlags[save_mode ? 0 : 1]);
    ScanSaveSlots(true);
    FillSaveMenus(nullptr);
    float scale = 1, ox = 0, oy = 0;
    ScreenArea(&scale, &ox, &oy);
    // The fonts, the cells and the menu positions are all derived from these measures, so they
    // have to be set before any of those are made.
    measures_ = MeasureSaveMenu(scale, ox, oy, page_count);
    fonts_ = MakeSlotFonts(measures_);
    pictures_.badge_new = Picture("new");
    pictures_.badge_quick = Picture("quick");
    pictures_.empty_thumbnail = Picture("thumbnail_empty");
    title_image_ = Picture(save_mode ? "save" : "load");
    bin_image_ = Picture("bin");
    prompt_font_ = MakeSaveMenuFont(RoundUnit(22 * measures_.unit));
    pages_.resize(static_cast<size_t>(page_count));
    // first_page falls back on the newest save, so that must be known before the next lines.
    find_newest();
    // A requested cursor counts only with a page this mode has. Switching from the load screen's
    // page 11 to saving finds no such page among ten, so the newest save decides the page, the
    // cursor request is dropped and the page takes the focus.
    const bool requested = requested_page >= 0 && requested_page < page_count;
    current_page = first_page(requested_page);
    if (current_page < kAutoPage) last_manual_page = current_page;
    pending_cursor_ = requested ? requested_cursor : -1;
    focus_page_ = !requested;
    prompt = default_prompt();
}

// Runs under the menu lock, so that no menu is drawn or advanced under that lock while its hooks
// are being taken away.
save_load_menu_t::~save_load_menu_t() {
    std::lock_guard<quenlow::critical_section_t> lock(menu2::GetLock());
    // The hooks that reach this object go; the choice handlers hold only a weak
    // pointer and stay, since this end may come from inside one of them.
    const auto unhook = [](menu2::CMenu2* menu) {
        if (!menu) return;
        // The draw hooks hold a bare pointer to this object. A menu that is kept by someone else
        // for a moment longer would otherwise call into a destroyed screen.
        menu->item_draw = nullptr;
        menu->filter_before = nullptr;
        menu->post_draw = nullptr;
        menu->on_advance = nullptr;
    };
    for (auto& page : pages_) unhook(page.get());
    unhook(list_.get());
    unhook(side_.get());
    unhook(edit_.get());
    unhook(panel_.get());
    pages_.clear();
    side_.reset();
    edit_.reset();
    panel_.reset();
}

// Needs an object already owned by a shared_ptr, and has to run before the screen is used. The
// groups are made from the bottom up: panel, tab row, side and edit menus, then the first page.
void save_load_menu_t::attach() {
    std::lock_guard<quenlow::critical_section_t> lock(menu2::GetLock());
    std::weak_ptr<toplevel_menu_t> weak = weak_from_this();
    self_ = weak;
    menu2::CWidgets& widgets = menu2::CWidgets::GetInstance();
    const save_menu_measures_t& m = measures_;

    // The panel lies under the tabs and the pages: its frame, the row lines, the
    // mode's title, the bin and the prompt.
    panel_ = std::make_shared<menu2::CMenu2>(
        menu2::vec2_t{static_cast<float>(m.panel_x), static_cast<float>(m.panel_y)},
        menu2::vec2_t{static_cast<float>(m.panel_width), static_cast<float>(m.panel_height)}, nullptr);
    widgets.NewTopGroup(panel_.get());
    panel_->SetStandardFrame();
    panel_->show_cursor = 0;
    panel_->show_scroll_bars = 0;
    panel_->show_arrows = 0;
    panel_->SetFont(RoundUnit(15 * m.unit), 0.0f);
    panel_->SetCellSize({static_cast<float>(RoundUnit(60 * m.unit)), static_cast<float>(m.tab_height)});
    panel_->AddItem(Entry(ShiftJis("ページ"), kHighlight, 0, kLabelFlags));
    // The panel is only a backdrop, so it must not take the focus or the input from the menus
    // above it.
    panel_->SetActive(false);
    panel_->post_draw = [this](menu2::CMenu2&, bool stencil_pass) {
        if (!stencil_pass) draw_decorations();
    };

    // The tab row is the menu's own list, above the panel.
    widgets.NewTopGroup(list_.get());
    build_tabs();
    list_->on_choice = [weak](menu2::CMenu2&, bool decided, const menu2::CMenu2::position_t& position, bool) {
        const std::shared_ptr<toplevel_menu_t> self = weak.lock();
        save_load_menu_t* screen = AsScreen(self);
        if (!screen) return;
        if (!decided) {
            screen->cancel();
            return;
        }
        // A decide without a position becomes -1 and is refused by the range check below.
        const int32_t tab = position ? position->column : -1;
        if (tab < 0 || tab >= screen->page_count) {
            screen->sound("se003");
            return;
        }
        screen->sound("se001");
        screen->show_page_at(tab, screen->cursor_index(), false);
        // The tab row is put in front again after the page change, so the player can go on along
        // the tabs.
        screen->list_->BringToFront();
    };
    // The filters return -1 when they have dealt with the input themselves and 0 to leave it to
    // the menu. With the screen gone, the menu goes on by itself.
    list_->filter_before = [weak](menu2::CMenu2&, int32_t id, bool repeated, bool from_pointer, bool) {
        const std::shared_ptr<toplevel_menu_t> self = weak.lock();
        save_load_menu_t* screen = AsScreen(self);
        return screen ? screen->filter_tabs(id, repeated, from_pointer) : 0;
    };
    // Ties the polling of keys and mouse to the tab row's own advance, so the screen needs no
    // timer of its own.
    list_->on_advance = [weak](menu2::CMenu2&, double) {
        const std::shared_ptr<toplevel_menu_t> self = weak.lock();
        if (save_load_menu_t* screen = AsScreen(self)) screen->advance();
    };
    list_->post_draw = [this](menu2::CMenu2&, bool stencil_pass) {
        if (!stencil_pass) draw_dragged();
    };
    build_side_menu();
    build_edit_menu();
    // Comes last: it makes the first page, which takes its group from the tab row, and it moves
    // the tab row's cursor to that page.
    show_page_at(current_page, pending_cursor_, focus_page_);
}

void save_load_menu_t::on_select(menu2::CMenu2&, bool decided, const int32_t*) {
    // The tab row reports through its own handler (it needs the column); a cancel
    // reaching here is still a cancel.
    if (!decided) cancel();
}

// ---- building ---------------------------------------------------------------------------------------

void save_load_menu_t::build_tabs() {
    const save_menu_measures_t& m = measures_;
    menu2::CMenu2& tabs = *list_;
    tabs.Clear();
    tabs.SetPosition({m.tab_row_x, m.tab_row_y});
    tabs.SetSize({static_cast<float>(m.tab_row_width), static_cast<float>(m.tab_height)});
    tabs.SetCellSize({static_cast<float>(m.tab_width), static_cast<float>(m.tab_height)});
    tabs.SetFont(RoundUnit(16 * m.unit), 0.0f);
    tabs.show_frame = 0;
    tabs.show_scroll_bars = 0;
    tabs.show_arrows = 0;
    tabs.SetColumnCount(static_cast<uint32_t>(page_count));
    for (int32_t page = 0; page < page_count; ++page) {
        // AddItem puts the entry into the current column, so stepping the column gives one row of
        // tabs instead of a single column. It is set back to 0 after the loop.
        tabs.current_column = page;
        tabs.AddItem(Entry(ShiftJis(kTabTexts[page]), kWhite, page));
    }
    tabs.current_column = 0;
    tabs.item_draw = [this](menu2::CMenu2& menu, const menu2::CMenu2Item::SDrawParam& p) {
        // The page shown has its own backing, which wins when the source also lies there. On
        // another page the source's tab is tinted, so the player can find the way back to it.
        const bool current = p.column == current_page;
        const bool source_here = source >= 0 && PageOfSlot(source) == p.column;
        if (current) FillScreenRect(p.x, p.y, p.x + p.width, p.y + p.height, kTabBacking);
        if (source_here && !current) FillScreenRect(p.x, p.y, p.x + p.width, p.y + p.height, kSourceBacking);
        if (!p.item) return;
        int32_t w = 0, h = 0;
        D3DFont* font = menu.GetFont();
        if (font) font->Measure(p.item->text.data(), p.item->text.data() + p.item->text.size(), &w, &h);
        const float x = p.x + (p.width - static_cast<float>(w)) / 2,
                    y = p.y + (p.height - static_cast<float>(h)) / 2;
        DrawOutlinedText(font, x, y, p.item->text, current ? 0xFF000000u : kWhite, current ? 0u : 0xFF000000u,
                         false);
    };
}

// Shared by the side and the edit menu. `decide` is a plain function pointer and so can hold no
// screen; the handler passes in the one it has just locked. `which` is the menu's place in the
// focus cycle of filter_common.
std::shared_ptr<menu2::CMenu2> save_load_menu_t::make_side_list(int32_t which,
                                                                void (*decide)(save_load_menu_t&,
                                                                               int32_t data)) {
    auto menu = std::make_shared<menu2::CMenu2>(menu2::vec2_t{menu2::kAuto, menu2::kAuto},
                                                menu2::vec2_t{menu2::kAuto, menu2::kAuto}, nullptr);
    menu2::CWidgets::GetInstance().NewTopGroup(menu.get());
    // In the tab row's stack, so that the focus inputs can move between them.
    menu->group = list_->group;
    menu->SetFont(RoundUnit(18 * measures_.unit), 0.0f);
    menu->SetStandardFrame();
    std::weak_ptr<toplevel_menu_t> weak = self_;
    menu->on_choice = [weak, decide](menu2::CMenu2& list, bool decided,
                                     const menu2::CMenu2::position_t& position, bool) {
        const std::shared_ptr<toplevel_menu_t> self = weak.lock();
        save_load_menu_t* screen = AsScreen(self);
        if (!screen) return;
        const menu2::CMenu2Item* item = position ? list.GetItem(*position) : nullptr;
        if (!decided)
            screen->cancel();
        else if (!item || (item->flags & kNoPosition))  // an entry that cannot be chosen
            screen->sound("se003");
        else
            decide(*screen, DataOf(item));
    };
    // While the screen exists its common keys are tried first, so changing pages also works with
    // the focus on this list.
    menu->filter_before = [weak, which](menu2::CMenu2&, int32_t id, bool repeated, bool from_pointer, bool) {
        const std::shared_ptr<toplevel_menu_t> self = weak.lock();
        save_load_menu_t* screen = AsScreen(self);
        return screen ? screen->filter_common(id, repeated, from_pointer, which) : 0;
    };
    return menu;
}

void save_load_menu_t::build_side_menu() {
    const save_menu_measures_t& m = measures_;
    const float u = m.unit;
    side_ = make_side_list(1, [](save_load_menu_t& screen, int32_t data) { screen.side_command(data); });
    const int32_t mode = is_save ? 1 : 0;
    auto add = [&](const char* text, int32_t data) {
        uint32_t colour = data == mode ? kHighlight : kWhite;
        uint32_t flags = 0;
        // Without the switch both mode entries lose their cursor position and are refused by the
        // choice handler; the other mode is greyed as well, while the current one keeps its
        // highlight. "戻る" stays usable.
        if (!switch_offered) {
            flags = kNoPosition;
            if (data != mode) colour = kGrey;
        }
        side_->AddItem(Entry(ShiftJis(text), colour, data, flags));
    };
    add("セーブ", 1);
    add("ロード", 0);
    side_->AddItem(Entry(ShiftJis("戻る"), kWhite, 2));
    // Starts on the entry that is of use: row 1, "ロード", on the save screen, row 0, "セーブ", on the
    // load screen, and row 2, "戻る", when the switch is not offered.
    side_->SelectItem({0, switch_offered ? (mode == 1 ? 1 : 0) : 2}, false);
    // Left of the panel, below the mode's title.
    const float title_h = title_image_ ? static_cast<float>(title_image_->image_height) : 0.0f;
    // The gap under the title grows faster than the unit: at 1 it is 32, at 1.5 it is 2.25 * 32 =
    // 72. Without a title picture the list lines up with the panel's top.
    const float top = title_image_
                          ? std::floor(16 * u + m.origin_y + 0.5f) + title_h + ((u - 1) * 2.5f + 1) * 32
                          : static_cast<float>(m.panel_y);
    // Leaves room for three full-width characters, the length of "セーブ", and a margin that is 67.2
    // at unit 1 and 91.2 at 1.5.
    const float left = std::trunc(static_cast<float>(m.panel_x) -
                                  3.0f * static_cast<float>(RoundUnit(18 * u)) - 67.2f - (u - 1) * 48 + 0.5f);
    side_->SetPosition({left, top});
}

void save_load_menu_t::build_edit_menu() {
    const save_menu_measures_t& m = measures_;
    const float u = m.unit;
    edit_ = make_side_list(2, [](save_load_menu_t& screen, int32_t data) { screen.edit_command(data); });
    size_t longest = 0;
    for (int32_t i = 0; i < 3; ++i) {
        const std::string text = ShiftJis(kEditTexts[i]);
        longest = std::max(longest, text.size());
        // The data starts at 1, because 0 is what DataOf gives for an entry without a number and
        // edit_command refuses it.
        edit_->AddItem(Entry(text, kWhite, i + 1));
    }
    const float row = static_cast<float>(RoundUnit(18 * u));
    // The length is in Shift-JIS bytes, two for a full-width character: "コピー" has 6 bytes, and 6 *
    // row / 2 is three characters' width.
    const float left = std::trunc(static_cast<float>(m.panel_x) - static_cast<float>(longest) * row / 2 -
                                  67.2f - (u - 1) * 48 + 0.5f);
    // Three rows of 1.2 times the font height are taken off the panel's lower edge, so the list
    // ends about level with it.
    const float top =
        static_cast<float>(m.panel_y + m.panel_height) - static_cast<float>(RoundUnit(3 * row * 1.2f));
    edit_->SetPosition({left, top});
    edit_->item_draw = [this](menu2::CMenu2& menu, const menu2::CMenu2Item::SDrawParam& p) {
        if (!p.item) return;
        const int32_t data = DataOf(p.item);
        // Copy and move each cover two states, so their entries stay lit while the destination is
        // being chosen.
        const bool running = (data == 1 && (state == 1 || state == 4)) ||
                             (data == 2 && (state == 2 || state == 5)) || (data == 3 && state == 3);
        if (running) FillScreenRect(p.x, p.y, p.x + p.width, p.y + p.height, kTabBacking);
        // The menu's width is that of its longest entry in this font: the text starts at
        // the cell's left edge, so that the frame's margin stays free on both sides.
        int32_t w = 0, h = 0;
        D3DFont* font = menu.GetFont();
        if (font) font->Measure(p.item->text.data(), p.item->text.data() + p.item->text.size(), &w, &h);
        DrawOutlinedText(font, p.x, p.y + (p.height - static_cast<float>(h)) / 2, p.item->text,
                         running ? 0xFF000000u : kWhite, running ? 0u : 0xFF000000u, false);
    };
}

// Makes a page's menu without any save data: ten entries with empty texts, whose look comes from
// draw_cell. show_page_at fills in which of them can be chosen.
std::shared_ptr<menu2::CMenu2> save_load_menu_t::make_page(int32_t page) {
    const save_menu_measures_t& m = measures_;
    auto menu = std::make_shared<menu2::CMenu2>(
        menu2::vec2_t{static_cast<float>(m.page_menu_x), static_cast<float>(m.page_menu_y)},
        menu2::vec2_t{static_cast<float>(m.grid_width), static_cast<float>(m.grid_height)}, nullptr);
    menu2::CWidgets::GetInstance().NewTopGroup(menu.get());
    // The pages share the tab row's stacking number.
    menu->group = list_->group;
    menu->SetFont(RoundUnit(15 * m.unit), 0.0f);
    menu->SetCellSize({static_cast<float>(m.cell_width), static_cast<float>(m.cell_height)});
    menu->show_frame = 0;
    menu->show_scroll_bars = 0;
    menu->show_arrows = 0;
    menu->SetStandardCursor({static_cast<float>(m.cell_width), static_cast<float>(m.cell_height)});
    menu->SetColumnCount(2);
    for (int32_t column = 0; column < 2; ++column) {
        menu->current_column = column;
        // The first column holds indexes 0 to 4 and the second 5 to 9, the same order SlotOfCell
        // expects.
        for (int32_t row = 0; row < 5; ++row) menu->AddItem(Entry("", kWhite, column * 5 + row));
    }
    menu->current_column = 0;
    // The page number is captured with the handler, so a menu keeps drawing its own slots whatever
    // current_page is at that moment.
    menu->item_draw = [this, page](menu2::CMenu2&, const menu2::CMenu2Item::SDrawParam& p) {
        draw_cell(page, p.x, p.y, p.column, p.row);
    };
    std::weak_ptr<toplevel_menu_t> weak = self_;
    menu->on_choice = [weak, page](menu2::CMenu2&, bool decided, const menu2::CMenu2::position_t& position,
                                   bool) {
        const std::shared_ptr<toplevel_menu_t> self = weak.lock();
        if (save_load_menu_t* screen = AsScreen(self)) screen->on_page_choice(page, decided, position);
    };
    menu->filter_before = [weak](menu2::CMenu2& self_menu, int32_t id, bool repeated, bool from_pointer,
                                 bool) {
        const std::shared_ptr<toplevel_menu_t> self = weak.lock();
        save_load_menu_t* screen = AsScreen(self);
        return screen ? screen->filter_page(self_menu, id, repeated, from_pointer) : 0;
    };
    return menu;
}

// Brings the ten cells into line with the current state and must run after each change of state.
// It works on the cached entries first and then on the menu's items.
void save_load_menu_t::fill_page(int32_t page) {
    for (int32_t index = 0; index < 10; ++index) {
        const int32_t slot = SlotOfCell(page, index);
        // On the interrupt page index 0 is a real slot; the nine numbers after it are refused
        // here, whatever the state allows.
        const bool enabled = slot <= kInterruptSlot && slot_enabled(slot);
        const int32_t kind = slot_kind(slot);
        const auto cached = entries_.find(slot);
        // A cached cell keeps its texts and thumbnail; only the enabling follows the state.
        if (cached != entries_.end() && cached->second.kind == kind)
            cached->second.enabled = enabled;
        else
            FillSlotEntry(entries_[slot], slot, kind, enabled, measures_, fonts_, pictures_);
        if (menu2::CMenu2* menu = pages_[static_cast<size_t>(page)].get()) {
            // Column first, then row: index 7 is column 1, row 2.
            menu2::CMenu2Item* item = menu->GetItem({index / 5, index % 5});
            if (item) {
                item->SetColor(enabled ? kWhite : kGrey);
                // With this flag a decide arrives without a position, and on_page_choice answers
                // it with the refusal sound.
                item->flags = enabled ? 0u : kNoPosition;
                item->Touch();
            }
        }
    }
}

// ---- pages --------------------------------------------------------------------------------------------

menu2::CMenu2* save_load_menu_t::page_menu(int32_t page) const {
    return page >= 0 && page < static_cast<int32_t>(pages_.size()) ? pages_[static_cast<size_t>(page)].get()
                                                                   : nullptr;
}

// The pointer leads into the cache and goes stale when page_changed(true) clears it, so use it at
// once and do not store it.
const slot_entry_t* save_load_menu_t::slot_entry(int32_t slot) const {
    const auto it = entries_.find(slot);
    return it == entries_.end() ? nullptr : &it->second;
}

// The cursor as an index of 0 to 9, which callers hand to show_page_at to stay on the same cell
// across pages. Column 1, row 2 gives 7; without a menu it is 0.
int32_t save_load_menu_t::cursor_index() const {
    menu2::CMenu2* menu = page_menu(current_page);
    if (!menu) return 0;
    const menu2::grid_t cursor = menu->GetCursor();
    return std::clamp(cursor.column, 0, 1) * 5 + std::clamp(cursor.row, 0, 4);
}

// Also used to redraw the page already shown. A cursor of -1 leaves the page's cursor where it
// was, and a page outside the range is ignored.
void save_load_menu_t::show_page_at(int32_t page, int32_t cursor, bool focus_page) {
    if (page < 0 || page >= page_count) return;
    menu2::CMenu2* old = page_menu(current_page);
    // The old page is hidden only when another one replaces it; a mere refill must not switch the
    // page off and on again.
    if (old && current_page != page) {
        old->visible = 0;
        old->SetActive(false);
    }
    current_page = page;
    // The auto and interrupt pages are left out, so this keeps the last page of manual slots.
    if (page < kAutoPage) last_manual_page = page;
    std::shared_ptr<menu2::CMenu2>& menu = pages_[static_cast<size_t>(page)];
    if (!menu) menu = make_page(page);
    // Filled before it becomes visible, so that no cell is drawn from entries that are missing or
    // out of date.
    fill_page(page);
    menu->visible = 1;
    menu->SetActive(true);
    if (cursor >= 0) menu->SelectItem({std::clamp(cursor / 5, 0, 1), std::clamp(cursor % 5, 0, 4)}, false);
    if (focus_page) menu->BringToFront();
    // Keeps the tab row's cursor on the page shown, whichever way the page was changed.
    if (list_) list_->SelectItem({page, 0}, false);
}

void save_load_menu_t::page_changed(bool refreshed) {
    if (refreshed) entries_.clear();
    // The editor can report changes before the tab row or a first page exists; there is nothing to
    // show then.
    if (list_ && current_page >= 0) show_page_at(current_page, -1, false);
}

void save_load_menu_t::state_changed() {
    if (edit_) edit_->Refresh();
}

// ---- the editor's screen operations ------------------------------------------------------------------

void save_load_menu_t::pick(int32_t slot) {
    if (slot < 0) {
        close(false);
        return;
    }
    // The answer may come long after this call, when the screen is gone, so the callback holds a
    // weak pointer and then does nothing.
    std::weak_ptr<toplevel_menu_t> weak = self_;
    auto callback = [weak](int32_t result) {
        const std::shared_ptr<toplevel_menu_t> self = weak.lock();
        if (save_load_menu_t* screen = AsScreen(self)) screen->on_result(result);
    };
    if (is_save) {
        // Marked before the action starts, because the action can answer at once and on_result
        // then takes the mark off; marking afterwards would leave it standing.
        pending = slot;
        page_changed(false);
        SaveAndNotify(slot, 0, is_nested, 0, 0, callback);
    } else {
        loading = slot;
        page_changed(false);
        LoadAndNotify(slot, 0, is_nested, 0, 0, callback);
    }
}

// Saving takes any manual slot, empty ones included. Loading needs a slot that holds a save, and
// may also take the auto-saves and the interrupt save.
bool save_load_menu_t::slot_allowed(int32_t slot) const {
    if (is_save) return slot >= 0 && slot < 100;
    return slot >= 0 && slot <= kInterruptSlot && slot_info(slot);
}

void save_load_menu_t::close_screen() {
    close(false);
}

void save_load_menu_t::close_nested(bool interrupted) {
    CloseNestedMenus(interrupted);
}

void save_load_menu_t::switch_mode(int32_t mode) {
    // Closing may drop the last other reference to this screen, so it is held until the function
    // ends.
    const std::shared_ptr<toplevel_menu_t> keep = self_.lock();
    // The overlay lives on through the replacement, which holds it before this one goes.
    const std::shared_ptr<toplevel_t> overlay = overlay_;
    // Built before the close, while the page and the cursor can still be read from the menus. It
    // is attached and pushed after the close, so the two screens do not stand in the stack
    // together.
    auto other = std::make_shared<save_load_menu_t>(is_nested, mode == 1, switch_forced, current_page,
                                                    cursor_index(), last_manual_page);
    close(false);
    other->attach();
    PushToplevelMenu(other);
}

// ---- input ------------------------------------------------------------------------------------------------

void save_load_menu_t::on_page_choice(int32_t page, bool decided,
                                      const std::optional<menu2::grid_t>& position) {
    if (!decided) {
        cancel();
        return;
    }
    if (!position) {
        sound("se003");
        return;
    }
    // The entry must be in the cache and the slot no higher than the interrupt slot; the empty
    // cells after it are turned away here.
    const int32_t slot = SlotOfCell(page, position->column * 5 + position->row);
    const slot_entry_t* entry = slot_entry(slot);
    if (!entry || slot > kInterruptSlot) {
        sound("se003");
        return;
    }
    FlushChoiceInput();
    choose_slot(slot, entry->enabled);
}

void save_load_menu_t::focus(menu2::CMenu2* menu, bool from_pointer) {
    if (!menu) return;
    menu->BringToFront();
    // With keys the pointer is brought along to the new cursor. When the input came from the mouse
    // itself, it must not be pulled away from the player's hand.
    if (!from_pointer) menu->MovePointerToCursor(false, true);
}

// Handles the inputs that work the same from every list, those for changing the page and for
// moving the focus. Anything else gives 0 and goes back to the menu.
int32_t save_load_menu_t::filter_common(int32_t id, bool repeated, bool from_pointer, int32_t which) {
    int32_t target = -1;
    switch (id) {
        case 9:
        case 11:
        case 23:
            target = current_page - 1;
            // Only a fresh press of 9 or 11 wraps round. On the load screen's page 0 it goes to
            // page 11, while a held key or id 23 stops at page 0.
            if (target < 0) target = id != 23 && !repeated ? page_count - 1 : 0;
            break;
        case 10:
        case 12:
        case 24:
            target = current_page + 1;
            if (target >= page_count) target = id != 24 && !repeated ? 0 : page_count - 1;
            break;
        case 13:
        case 15:
            target = 0;
            break;
        case 14:
        case 16:
            target = page_count - 1;
            break;
        case 17:
        case 18: {
            // 17 cycles page, side menu, edit menu; 18 the other way.
            menu2::CMenu2* order[3] = {page_menu(current_page), side_.get(), edit_.get()};
            // A step of 2 in a cycle of 3 is one step back: from the page, place 0, id 17 leads to
            // the side menu and id 18 to the edit menu.
            const int32_t step = id == 17 ? 1 : 2;
            const int32_t next = (std::max(which, 0) + step) % 3;
            focus(order[next] ? order[next] : order[0], from_pointer);
            return -1;
        }
        default:
            return 0;
    }
    // The cursor stays on the same cell, and the focus goes to the page even when the input came
    // from the side or edit menu.
    show_page_at(target, cursor_index(), false);
    focus(page_menu(current_page), from_pointer);
    return -1;
}

int32_t save_load_menu_t::filter_page(menu2::CMenu2& menu, int32_t id, bool repeated, bool from_pointer) {
    const menu2::grid_t cursor = menu.GetCursor();
    switch (id) {
        case 1:
        case 2:
            // Leaving the top or bottom row leads to the tab row. A held key is swallowed at the
            // edge, so it stops there instead of running on into the tabs.
            if ((id == 1 && cursor.row == 0) || (id == 2 && cursor.row == 4)) {
                if (!repeated) focus(list_.get(), from_pointer);
                return -1;
            }
            return 0;
        case 3:
        case 4: {
            const bool left = id == 3;
            // Inside the page the menu moves the cursor between the two columns itself; only a
            // step over the outer edge changes the page.
            if ((left && cursor.column != 0) || (!left && cursor.column != 1)) return 0;
            int32_t target = current_page + (left ? -1 : 1);
            if (target < 0 || target >= page_count) {
                if (repeated) return -1;
                target = left ? page_count - 1 : 0;
            }
            // The cursor enters the new page from the near side and keeps its row. Going left from
            // column 0, row 2 of page 3 gives page 2, index 5 + 2 = 7, which is its right column.
            show_page_at(target, (left ? 5 : 0) + cursor.row, true);
            focus(page_menu(current_page), from_pointer);
            return -1;
        }
        default:
            return filter_common(id, repeated, from_pointer, 0);
    }
}

int32_t save_load_menu_t::filter_tabs(int32_t id, bool repeated, bool from_pointer) {
    switch (id) {
        case 3:
        case 4: {
            int32_t target = current_page + (id == 3 ? -1 : 1);
            if (target < 0 || target >= page_count) {
                if (repeated) return -1;
                target = id == 3 ? page_count - 1 : 0;
            }
            // The page changes under the tab row, but the focus stays on the tabs, so the player
            // can keep stepping through them.
            show_page_at(target, cursor_index(), false);
            focus(list_.get(), from_pointer);
            return -1;
        }
        case 1:
        case 2: {
            if (repeated) return -1;
            // Enters the page in the column its cursor was in: id 1 at the bottom row, id 2 at the
            // top one. From index 7, which is column 1, that gives index 9 or 5.
            const int32_t column = cursor_index() / 5;
            show_page_at(current_page, column * 5 + (id == 1 ? 4 : 0), true);
            focus(page_menu(current_page), from_pointer);
            return -1;
        }
        default:
            return filter_common(id, repeated, from_pointer, 0);
    }
}

// The slot under a screen point on the page shown, or -1 outside its two columns and five rows. On
// the interrupt page it can be a number above the interrupt slot, so callers still have to check
// it.
int32_t save_load_menu_t::slot_under(float x, float y) const {
    menu2::CMenu2* menu = page_menu(current_page);
    if (!menu) return -1;
    const menu2::hit_t hit = menu->HitTest({x, y}, false);
    if (hit.column < 0 || hit.column > 1 || hit.row < 0 || hit.row > 4) return -1;
    return SlotOfCell(current_page, hit.column * 5 + hit.row);
}

// Takes one sample of the keys and the mouse and compares it with the last one. Presses and
// releases are found from that difference, so it must see the samples in order and once each.
void save_load_menu_t::read_input(const uint8_t* keys, bool left_button, float x, float y, bool shift,
                                  bool control) {
    uint8_t pressed[256] = {};
    for (int k = 0; k < 256; ++k) {
        const bool down = keys && keys[k] != 0;
        pressed[k] = down && !keys_[k] ? 1 : 0;
        keys_[k] = down ? 1 : 0;
    }
    mouse_x_ = x;
    mouse_y_ = y;
    // "1" to "0" (by their place) and "-" (the key that prints it) show the pages while
    // the tab row or a page has the focus. Where the layout prints "-" on a digit key (a
    // French one, on the 6), that key shows the auto page, and with Shift, which types
    // its digit there, the digit's page.
    const uint8_t minus = platform::input::ScanCodeOfLetter('-');
    // With "-" on the 6 key, minus is 7, the same code as page 5. The loop meets that key twice,
    // at page 5 and at page 10, and the Shift test lets one of them through.
    const bool minus_on_digit = minus >= kKeyOne && minus < kKeyOne + kDigitPages;
    for (int32_t page = 0; page <= kDigitPages; ++page) {
        const uint8_t key = page < kDigitPages ? static_cast<uint8_t>(kKeyOne + page) : minus;
        if (!pressed[key]) continue;
        if (minus_on_digit && key == minus && shift != (page < kDigitPages)) continue;
        // The save screen has ten pages, so the key for the auto page does nothing there.
        if (page >= page_count) continue;
        show_page_at(page, cursor_index(), true);
        focus(page_menu(current_page), false);
        sound("se001");
    }
    if (pressed[kKeyDelete]) {
        menu2::CMenu2* menu = page_menu(current_page);
        // The key acts on the page's cursor, so it is refused while another list has the focus or
        // a slot is being dragged.
        if (!dragging() && menu && menu->IsFocused())
            delete_key(SlotOfCell(current_page, cursor_index()));
        else
            sound("se003");
    }
    // Dragging a slot.
    if (left_button && !left_down_) {
        const int32_t slot = slot_under(x, y);
        drag_press(slot, x, y);
        if (slot >= 0) {
            menu2::CMenu2* menu = page_menu(current_page);
            // The index within the page is the distance from its first slot: slot 37 on page 3 is
            // 37 - 30 = 7.
            const int32_t index = slot - SlotOfCell(current_page, 0);
            const menu2::rect4_t cell = menu->GetCellRect({index / 5, index % 5});
            // Where the cell's corner lies from the pointer, so the dragged picture does not jump.
            // A cell at 200 gripped at 230 gives -30, and with the pointer at 500 it is drawn at
            // 470.
            grab_x_ = cell.left - x;
            grab_y_ = cell.top - y;
        }
    } else if (left_button && !dragging()) {
        // The press point is looked up again, since the page may have changed since the press and
        // another slot may now lie there. Once a drag runs, the side and edit menus are switched
        // off until the release.
        if (drag_move(x, y, slot_under(press_x, press_y) == press_slot)) {
            if (side_) side_->SetActive(false);
            if (edit_) edit_->SetActive(false);
        }
    } else if (left_button && dragging()) {
        drag_keys(shift, control);
        // Hovering another page's tab shows that page.
        const menu2::hit_t tab = list_->HitTest({x, y}, false);
        if (tab.column >= 0 && tab.column < page_count && tab.column != current_page)
            show_page_at(tab.column, cursor_index(), false);
        const float* bin = bin_rect_;
        const bool over_bin = x >= bin[0] && x < bin[2] && y >= bin[1] && y < bin[3];
        // An auto-save cannot go into the bin, so the cursor does not change for it. Comparing
        // with the last state sets the cursor when the edge is crossed and not on every sample.
        if (drag_source < 100 && over_bin != over_bin_) {
            over_bin_ = over_bin;
            if (app::shell_services) app::shell_services->SetCursorKind(over_bin ? 2 : 1);
        }
    } else if (!left_button && left_down_) {
        // Kept in a local because drag_release ends the drag, while the target and the bin below
        // still depend on it.
        const bool was_dragging = dragging();
        if (was_dragging) {
            if (edit_) edit_->SetActive(true);
            if (side_) side_->SetActive(true);
            if (over_bin_ && app::shell_services) app::shell_services->SetCursorKind(1);
            over_bin_ = false;
        }
        const float* bin = bin_rect_;
        const bool on_bin = x >= bin[0] && x < bin[2] && y >= bin[1] && y < bin[3];
        menu2::CMenu2* menu = page_menu(current_page);
        // The cell under the pointer: the pointer over a page gives it the focus.
        const int32_t target = was_dragging && menu && menu->visible ? slot_under(x, y) : -1;
        // Also called after a plain click, with no target and no bin; it then just forgets the
        // press.
        drag_release(target, on_bin && was_dragging);
    }
    left_down_ = left_button;
}

void save_load_menu_t::advance() {
    DIApplication* input = DIApplication::current;
    const DIApplicationState* state_now = input ? input->DeviceState() : nullptr;
    uint8_t keys[256] = {};
    if (input)
        for (uint32_t k = 0; k < 256; ++k) keys[k] = input->IsKeyDown(k) ? 1 : 0;
    const bool left = state_now && state_now->mouse_down(0);
    const menu2::CWidgets& widgets = menu2::CWidgets::GetInstance();
    // The left and the right key count alike, for Shift here and for Control below.
    const bool shift = keys[0x2A] || keys[0x36];
    const bool control = keys[0x1D] || keys[0x9D];
    // Keys and the mouse act only while the screen is in front (no box over it).
    if (!list_->IsActive() || !list_->IsInFrontGroup()) {
        std::memcpy(keys_, keys, sizeof keys_);
        left_down_ = left;
        press_slot = -1;
        return;
    }
    read_input(keys, left, static_cast<float>(widgets.last_x), static_cast<float>(widgets.last_y), shift,
               control);
}

// ---- drawing
// ------------------------------------------------------------------------------------------------

void save_load_menu_t::draw_cell(int32_t page, float x, float y, int32_t column, int32_t row) {
    const int32_t slot = SlotOfCell(page, column * 5 + row);
    const slot_entry_t* entry = slot_entry(slot);
    if (!entry) return;
    slot_draw_t how;
    // Pending is tested first, so the slot about to be overwritten or deleted shows the stronger
    // colour even when it is also the source.
    if (slot == pending)
        how.backing = kPendingBacking;
    else if (slot == source || slot == loading)
        how.backing = kSourceBacking;
    DrawSlotCell(*entry, x, y, how, measures_, fonts_);
}

// Drawn after the tab row, so the slot can be carried over the tabs. The entry comes from the
// cache, so it is found even after another page has been shown.
void save_load_menu_t::draw_dragged() {
    if (!dragging()) return;
    const slot_entry_t* entry = slot_entry(drag_source);
    if (!entry) return;
    slot_draw_t how;
    how.dragged = true;
    DrawSlotCell(*entry, mouse_x_ + grab_x_, mouse_y_ + grab_y_, how, measures_, fonts_);
}

// Draws everything on the panel that is not a menu entry. The positions are worked out afresh on
// each call from the measures and the picture sizes.
void save_load_menu_t::draw_decorations() {
    const save_menu_measures_t& m = measures_;
    const float u = m.unit, x = static_cast<float>(m.panel_x), y = static_cast<float>(m.panel_y);
    const uint32_t line = is_save ? 0xFF72869Eu : 0xFF9B7979u;
    // Lines between the rows of cells and between the tabs.
    const float grid_top = static_cast<float>(m.page_menu_y);
    // Starts at 1, so lines fall between the rows and not along the outer edge: four for the five
    // rows.
    for (int32_t row = 1; row < 5; ++row) {
        const float ly = grid_top + static_cast<float>(row * m.cell_height);
        FillScreenRect(x, ly, x + static_cast<float>(m.grid_width), ly + 1, line);
    }
    for (int32_t tab = 1; tab < page_count; ++tab) {
        const float lx = m.tab_row_x + static_cast<float>(tab * m.tab_width);
        FillScreenRect(lx, m.tab_row_y, lx + 1, m.tab_row_y + static_cast<float>(m.tab_height), line);
    }
    // The pictures have their own size at a unit of 1.25; at unit 1 they are drawn at 0.8 of it.
    const float scale = u / 1.25f;
    if (title_image_) {
        const float w = static_cast<float>(title_image_->image_width) * scale;
        const float h = static_cast<float>(title_image_->image_height) * scale;
        // Centres the title between the left edge of the 16:9 area and the panel. With an origin
        // of 0, a panel at 300 and a width of 200, it starts at 150 - 100 = 50.
        const float left = std::floor((x - m.origin_x) / 2 + m.origin_x - w / 2 + 0.5f);
        const float top = std::floor(16 * u + m.origin_y + 0.5f);
        D3DTexture::DrawRectF(title_image_.get(), {left, top, left + w, top + h}, nullptr, kWhite, 0);
    }
    if (bin_image_) {
        const float w = static_cast<float>(bin_image_->image_width) * scale;
        const float h = static_cast<float>(bin_image_->image_height) * scale;
        const float left = std::trunc(std::trunc(x + static_cast<float>(m.grid_width) + 16) + w / 2);
        const float top =
            std::trunc(std::trunc(y + static_cast<float>(m.panel_height) - (u - 1) * 32) - h / 2);
        // The rectangle drawn is the one read_input tests the pointer against, so the drop target
        // moves with the picture.
        bin_rect_[0] = left;
        bin_rect_[1] = top;
        bin_rect_[2] = left + w;
        bin_rect_[3] = top + h;
        D3DTexture::DrawRectF(bin_image_.get(), {left, top, left + w, top + h}, nullptr, kWhite, 0);
    }
    if (!prompt.empty() && prompt_font_) {
        int32_t w = 0, h = 0;
        prompt_font_->Measure(prompt.data(), prompt.data() + prompt.size(), &w, &h);
        const toplevel_screen_t screen = ToplevelScreen();
        // Centred a little right of the middle, at 55 percent of the whole screen's width: on 1280
        // that is 704, so a prompt 200 wide starts at 604.
        const float left = 0.55f * static_cast<float>(screen.width) - static_cast<float>(w) / 2;
        const float top = y - static_cast<float>(RoundUnit(22 * u)) - ((u - 1) * 0.5f + 1) * 36;
        DrawOutlinedText(prompt_font_.get(), left, top, prompt, kPromptColour, 0xFF000000u, false);
    }
}

// ---- opening and querying
// -----------------------------------------------------------------------------------

bool IsSaveLoadMenuOpen() {
    // Counts the nested screens too, those opened from other menus, unlike IsSaveLoadMenuActive.
    for (const auto& menu : ToplevelMenus())
        if (AsScreen(menu)) return true;
    return false;
}

bool IsSaveLoadMenuActive() {
    // Looks for a screen that is not nested, which OpenScreen makes for scripts.
    for (const auto& menu : ToplevelMenus())
        if (AsScreen(menu) && !menu->nested()) return true;
    return false;
}

namespace save_load_menu_local {

// The option asks for the switch to the other mode whatever the screen's nesting (the
// switch itself still refuses a mode the system flags forbid).
bool OpenScreen(bool save_mode, bool from_script, int32_t option_value) {
    // While a script's screen is open, no second one is put on top of it. The caller learns of it
    // from the false result, and nothing has been built by then.
    if (IsSaveLoadMenuActive()) return false;
    auto menu = std::make_shared<save_load_menu_t>(!from_script, save_mode, option_value != 0, -1, -1, 0);
    // Comes after make_shared, which gives the object its owner, and before the push, so the stack
    // receives a finished screen.
    menu->attach();
    PushToplevelMenu(menu);
    return true;
}

}  // namespace save_load_menu_local

bool OpenSaveMenu(bool from_script, int32_t option_value) {
    return OpenScreen(true, from_script, option_value);
}

bool OpenLoadMenu(bool from_script) {
    // The option is 0, so nothing forces the switch: a load screen opened by a script does not
    // offer saving, and a nested one offers it when system flag 1 is set.
    return OpenScreen(false, from_script, 0);
}

}  // namespace quenlow::system
