// The look of the save and load screens: where the slot panel, the page tabs, the
// side and edit menus, the mode title, the bin and the prompt go, and how one slot
// cell is filled and drawn.
//
// Sizes are design units of a 1024 × 576 area: one unit is 1.25 × the layout scale
// pixels, rounded by adding a half. The cells show a slot's number, title, comment,
// date and thumbnail. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class D3DFont;
class D3DTexture;

namespace quenlow::system {

// r(x): x + 0.5 truncated.
int32_t RoundUnit(float x);

struct save_menu_measures_t {
    float unit = 1.25f;  // U
    float origin_x = 0, origin_y = 0;
    int32_t pages = 12;
    int32_t cell_width = 0;   // A
    int32_t cell_height = 0;  // B
    int32_t grid_width = 0;   // W
    int32_t grid_height = 0;
    int32_t tab_row_width = 0, tab_height = 0, tab_width = 0;
    int32_t panel_width = 0, panel_height = 0;
    int32_t panel_x = 0, panel_y = 0;
    float tab_row_x = 0, tab_row_y = 0;
    int32_t page_menu_x = 0, page_menu_y = 0;
    int32_t thumb_width = 0, thumb_height = 0;
    int32_t margin = 0;  // m
};

// The measures for a layout scale, the 16:9 area's origin and a page count.
save_menu_measures_t MeasureSaveMenu(float layout_scale, float origin_x, float origin_y, int32_t pages);

// Slot kinds of a page.
inline constexpr int32_t kSlotKindNormal = 1;
inline constexpr int32_t kSlotKindQuick = 4;
inline constexpr int32_t kSlotKindNewest = 5;

struct slot_line_t {
    std::string text;  // Shift-JIS
    float x = 0, y = 0;
};

// One slot's cell; a shared texture reference is held for the thumbnail.
struct slot_entry_t {
    bool present = false;
    bool enabled = false;
    int32_t kind = kSlotKindNormal;
    int32_t slot = -1;
    slot_line_t lines[5];
    std::shared_ptr<D3DTexture> thumbnail;
    bool point_sampling = false;
    std::shared_ptr<D3DTexture> badge;
};

// The five fonts of a cell's lines (numbers, titles, comments, dates, labels).
struct slot_fonts_t {
    std::shared_ptr<D3DFont> lines[5];
};
slot_fonts_t MakeSlotFonts(const save_menu_measures_t& m);
// A font of a pixel height, the face the menus use.
std::shared_ptr<D3DFont> MakeSaveMenuFont(int32_t height);

// The pictures the screens share: "new", "quick", "thumbnail_empty".
struct slot_pictures_t {
    std::shared_ptr<D3DTexture> badge_new, badge_quick, empty_thumbnail;
};

// Width in pixels of a Shift-JIS text (the line-2 font in the screens).
using text_width_t = std::function<int32_t(const std::string& text)>;

// The longest beginning of a Shift-JIS text, of whole characters, whose width is at
// most `limit`.
std::string CutToWidth(const std::string& text, int32_t limit, const text_width_t& width);

// Fills a slot's entry: present, lines, thumbnail and badge; `enabled` is the
// caller's. Slots above 110 stay blank and pictureless.
void FillSlotEntry(slot_entry_t& entry, int32_t slot, int32_t kind, bool enabled,
                   const save_menu_measures_t& m, const slot_fonts_t& fonts, const slot_pictures_t& pictures);

// Places the filled lines inside the cell (the measured sizes of their fonts).
void PlaceSlotLines(slot_entry_t& entry, const save_menu_measures_t& m, const slot_fonts_t& fonts);

// How a cell is drawn: its backing, the dragged copy, a caller's text colour.
struct slot_draw_t {
    uint32_t backing = 0;  // 0: none
    bool dragged = false;
    uint32_t text_override = 0;  // 0: the line colours
};
// Draws a cell with its top-left corner at (x, y).
void DrawSlotCell(const slot_entry_t& entry, float x, float y, const slot_draw_t& how,
                  const save_menu_measures_t& m, const slot_fonts_t& fonts);

// Draws a Shift-JIS text with an outline (a faint wide pass, then a full one) when
// `outline` is not 0, then the text.
void DrawOutlinedText(D3DFont* font, float x, float y, const std::string& text, uint32_t colour,
                      uint32_t outline, bool wide);

// A filled rectangle of a colour (no texture).
void FillScreenRect(float left, float top, float right, float bottom, uint32_t argb);

}  // namespace quenlow::system
