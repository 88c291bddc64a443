// The save and load screens as top-level menus: ten slots a page in two columns of
// five, a row of page tabs above them, a side menu to switch between saving and
// loading, an edit menu for copying, moving and deleting, the mode's title, the bin
// a slot can be dragged onto and the prompt of the running command.
//
// The save screen has the ten manual pages; the load screen adds the auto-save and
// interrupt pages. What the choices do is save_load_editor_t's; this class lays the
// screen out (save_menu_layout.h) and feeds the input in. Open them through
// OpenSaveMenu and OpenLoadMenu. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "system/save_load_editor.h"
#include "system/save_menu_layout.h"
#include "system/toplevel.h"

namespace menu2 {
class CMenu2;
template <class C, class R>
struct GridT;
using grid_t = GridT<int32_t, int32_t>;
}  // namespace menu2

namespace quenlow::system {

class save_load_menu_t : public toplevel_menu_t, public save_load_editor_t {
public:
    // requested_page -1: the newest save's page; requested_cursor: the cell index
    // (column × 5 + row) on that page, -1 for none.
    save_load_menu_t(bool nested, bool save_mode, bool switch_forced, int32_t requested_page,
                     int32_t requested_cursor, int32_t last_manual_page);
    ~save_load_menu_t() override;

    void attach() override;
    void on_select(menu2::CMenu2& menu, bool decided, const int32_t* cursor_row) override;

    // ---- what the screen shows (tests read it) ----------------------------------------------------
    const save_menu_measures_t& measures() const { return measures_; }
    menu2::CMenu2* page_menu(int32_t page) const;
    menu2::CMenu2* side_menu() const { return side_.get(); }
    menu2::CMenu2* edit_menu() const { return edit_.get(); }
    // The entry of a slot shown on a made page (null when not made).
    const slot_entry_t* slot_entry(int32_t slot) const;
    // The bin's rectangle (left, top, right, bottom) in client pixels.
    const float* bin_rect() const { return bin_rect_; }
    // The cell index of the current page's cursor.
    int32_t cursor_index() const;
    // Feeds one frame of keys and mouse (the tab row's advance does it in the game).
    void read_input(const uint8_t* keys, bool left_button, float mouse_x, float mouse_y, bool shift,
                    bool control);

    bool switch_forced;

    void pick(int32_t slot) override;
    bool slot_allowed(int32_t slot) const override;

protected:
    void page_changed(bool refreshed) override;
    void state_changed() override;
    void close_screen() override;
    void close_nested(bool interrupted) override;
    void switch_mode(int32_t mode) override;

private:
    // The side or the edit menu (which 1 or 2), its decide handed to `decide`.
    std::shared_ptr<menu2::CMenu2> make_side_list(int32_t which,
                                                  void (*decide)(save_load_menu_t&, int32_t data));
    void build_side_menu();
    void build_edit_menu();
    void build_tabs();
    std::shared_ptr<menu2::CMenu2> make_page(int32_t page);
    void fill_page(int32_t page);
    void show_page_at(int32_t page, int32_t cursor, bool focus_page);
    void draw_cell(int32_t page, float x, float y, int32_t column, int32_t row);
    void draw_dragged();
    void draw_decorations();
    int32_t filter_page(menu2::CMenu2& menu, int32_t id, bool repeated, bool from_pointer);
    int32_t filter_tabs(int32_t id, bool repeated, bool from_pointer);
    // which: 0 the page or the tab row, 1 the side menu, 2 the edit menu.
    int32_t filter_common(int32_t id, bool repeated, bool from_pointer, int32_t which);
    void focus(menu2::CMenu2* menu, bool from_pointer);
    void on_page_choice(int32_t page, bool decided, const std::optional<menu2::grid_t>& position);
    void advance();
    int32_t slot_under(float x, float y) const;

    std::weak_ptr<toplevel_menu_t> self_;
    int32_t pending_cursor_ = -1;
    bool focus_page_ = true;
    bool over_bin_ = false;
    save_menu_measures_t measures_;
    slot_fonts_t fonts_;
    slot_pictures_t pictures_;
    std::shared_ptr<D3DTexture> title_image_, bin_image_;
    std::shared_ptr<D3DFont> prompt_font_;
    std::shared_ptr<menu2::CMenu2> panel_, side_, edit_;
    std::vector<std::shared_ptr<menu2::CMenu2>> pages_;
    std::map<int32_t, slot_entry_t> entries_;
    float bin_rect_[4] = {0, 0, 0, 0};
    float title_x_ = 0, title_y_ = 0;
    float grab_x_ = 0, grab_y_ = 0, mouse_x_ = 0, mouse_y_ = 0;
    uint8_t keys_[256] = {};
    bool left_down_ = false;
};

// ---- opening and querying the screens ----------------------------------------------------------
// Opens the save screen (false while a script-opened save or load screen is open); a
// non-zero option offers the switch to loading even on a screen not nested.
bool OpenSaveMenu(bool from_script, int32_t option_value);
bool OpenLoadMenu(bool from_script);
// Some save or load screen is open.
bool IsSaveLoadMenuOpen();
// A save or load screen opened without the system menu (by a script, the camp or a
// button) is open.
bool IsSaveLoadMenuActive();

// Installs the actions' boxes, voices and sounds, and the screens' openers for the
// scripts, the camp and the message window.
void InstallSaveLoadScreens();

}  // namespace quenlow::system
