/*
 * Turns a layout scale into pixel measures, fills a slot's entry from the slot table and its
 * thumbnail file, and draws it as one cell. FillSlotEntry gathers the texts and pictures and ends
 * in PlaceSlotLines, which stores each line's position relative to the cell's corner; DrawSlotCell
 * then adds the corner and draws. Filling, placing and drawing share one set of measures and
 * fonts, so a new scale needs new measures, new fonts and refilled entries, in that order. The
 * slot table is read as it stands: nothing here scans the disk for saves.
 */
#include "system/save_menu_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graphics/d3d_app.h"
#include "graphics/d3d_font.h"
#include "graphics/d3d_texture.h"
#include "graphics/settings.h"
#include "menu/draw_scopes.h"
#include "platform/os/clock.h"
#include "system/save_slot_files.h"
#include "system/save_slot_table.h"
#include "system/save_thumbnails.h"

namespace quenlow::system {

namespace save_menu_layout_local {

namespace d3d = platform::d3d;

// "データ無し" in Shift-JIS.
constexpr const char* kCellNoDataText = "\x83\x66\x81\x5B\x83\x5E\x96\xB3\x82\xB5";

// Indexed by line, like the fonts: number, title, comment, date, label. The date's outline is 0,
// which makes DrawOutlinedText skip its outline passes.
constexpr uint32_t kLineColours[5] = {0xFFFFFFFFu, 0xFFC0FFC0u, 0xFFFFFFFFu, 0xFFFFFF80u, 0xFFFFFF80u};
constexpr uint32_t kLineOutlines[5] = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0u, 0xFF000000u};
constexpr uint32_t kDisabledText = 0xFF7F7F7Fu;
constexpr uint32_t kDisabledOutline = 0xFF303030u;

// The gap from 0xA0 to 0xDF holds the single-byte half-width katakana, so 0x83 starts a pair while
// 0xB1 stands alone.
bool CellLeadByte(uint8_t c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Half brightness, alpha kept.
uint32_t CellHalfBright(uint32_t argb) {
    // The shift moves each channel's lowest bit into the top of the next one, and the 7F masks
    // drop it: 0xFF8040C0 becomes 0xFF402060.
    return (argb & 0xFF000000u) | ((argb >> 1) & 0x007F7F7Fu);
}

// At unit 1.25 the heights are 19 and 15 pixels: 18.75 rounds up, and 12 units are exactly 15. The
// line must be 0 to 4.
int32_t CellLineHeight(const save_menu_measures_t& m, int line) {
    const float sizes[5] = {15, 12, 15, 12, 15};
    return RoundUnit(sizes[line] * m.unit);
}

// Both sizes are zeroed first, so a missing font measures as 0 by 0 instead of leaving them unset.
void CellMeasureText(D3DFont* font, const std::string& text, int32_t* w, int32_t* h) {
    *w = 0;
    *h = 0;
    if (font) font->Measure(text.data(), text.data() + text.size(), w, h);
}

}  // namespace save_menu_layout_local

using namespace save_menu_layout_local;

// The cast truncates towards zero, so this rounds to nearest for values from 0 up; -1.2 gives 0,
// not -1.
int32_t RoundUnit(float x) {
    return static_cast<int32_t>(x + 0.5f);
}

// At scale 1 with origin 0 and 12 pages: cells are 450 by 110, the grid 900 by 550, the panel 580
// high at (255, 85), thumbnails 166 by 94 and the margin 8. The scale must be above 0, because the
// panel position divides by the unit. Sizes are rounded before they are multiplied, so two cells
// fill the grid's width exactly.
save_menu_measures_t MeasureSaveMenu(float layout_scale, float origin_x, float origin_y, int32_t pages) {
    save_menu_measures_t m;
    const float u = 1.25f * layout_scale;
    m.unit = u;
    m.origin_x = origin_x;
    m.origin_y = origin_y;
    m.pages = pages;
    m.cell_width = RoundUnit(360 * u);
    m.cell_height = RoundUnit(88 * u);
    m.grid_width = 2 * m.cell_width;
    m.grid_height = 5 * m.cell_height;
    m.tab_row_width = m.grid_width - RoundUnit(60 * u);
    m.tab_height = RoundUnit(24 * u);
    // Whole pixels only: 825 / 12 gives 68, and the 9 pixels left over stay at the row's end. A
    // page count of 0 would divide by zero without the test.
    m.tab_width = pages > 0 ? m.tab_row_width / pages : m.tab_row_width;
    m.panel_width = m.grid_width;
    m.panel_height = 5 * m.cell_height + RoundUnit(24 * u);
    // The free width goes 67% to the left of the panel: at scale 1 it is 304 units or 380 pixels,
    // of which 254.6 come before the panel.
    m.panel_x = RoundUnit((1024.0f - static_cast<float>(m.grid_width) / u) * u * 0.67f + origin_x);
    m.panel_y = RoundUnit((576.0f - static_cast<float>(m.panel_height) / u) * u * 0.5f + origin_y + 12 * u);
    // The tabs start 60 units in and their row is 60 units narrower than the grid, so both end at
    // the same right edge.
    m.tab_row_x = static_cast<float>(m.panel_x + RoundUnit(60 * u));
    m.tab_row_y = static_cast<float>(m.panel_y) - 4 * u;
    m.page_menu_x = m.panel_x;
    m.page_menu_y = RoundUnit(static_cast<float>(m.panel_y + RoundUnit(24 * u)));
    const float b = static_cast<float>(m.cell_height);
    // The thumbnail takes 85% of the cell's height at 16:9; half of the remaining height becomes
    // the margin used throughout the cell.
    m.thumb_width = RoundUnit(b * 16.0f / 9.0f * 85.0f / 100.0f);
    m.thumb_height = RoundUnit(b * 85.0f / 100.0f);
    m.margin = (m.cell_height - m.thumb_height) / 2;
    return m;
}

std::shared_ptr<D3DFont> MakeSaveMenuFont(int32_t height) {
    // The menus' own face, with room for the double-byte glyphs.
    FontSpec spec;
    spec.size = height;
    spec.face = 2;
    spec.first_switch = 0;
    spec.second_switch = 1;
    spec.cells = 256;
    spec.parameter = 0.0f;
    return D3DFont::CreateShared(spec);
}

// A font's index is its line's index, in placing as well as in drawing. The heights follow the
// unit, so these fonts fit only measures of the same scale.
slot_fonts_t MakeSlotFonts(const save_menu_measures_t& m) {
    slot_fonts_t fonts;
    for (int line = 0; line < 5; ++line) fonts.lines[line] = MakeSaveMenuFont(CellLineHeight(m, line));
    return fonts;
}

// Without a width function the text comes back whole. If even the first character is too wide, the
// result is empty.
std::string CutToWidth(const std::string& text, int32_t limit, const text_width_t& width) {
    if (!width || width(text) <= limit) return text;
    size_t end = 0, fitting = 0;
    while (end < text.size()) {
        // A lead byte takes its trail byte along, so a cut never splits a pair; a lead byte that
        // ends the text counts as one character.
        const size_t next =
            end + (CellLeadByte(static_cast<uint8_t>(text[end])) && end + 1 < text.size() ? 2 : 1);
        // The whole beginning is measured each time, not single characters added up. With 10
        // pixels per byte and a limit of 25, "A" plus one double-byte character measures 30, so
        // just "A" is kept.
        if (width(text.substr(0, next)) > limit) break;
        fitting = end = next;
    }
    return text.substr(0, fitting);
}

void FillSlotEntry(slot_entry_t& entry, int32_t slot, int32_t kind, bool enabled,
                   const save_menu_measures_t& m, const slot_fonts_t& fonts,
                   const slot_pictures_t& pictures) {
    // A reused entry drops its old texts and its references to the old thumbnail and badge here.
    entry = slot_entry_t{};
    entry.slot = slot;
    entry.kind = kind;
    entry.enabled = enabled;
    const SaveSlotRecord* record = SlotRecord(slot);
    // SlotRecord gives null outside 0 to 110, and such a slot counts as absent.
    entry.present = record && record->present;
    std::string comment;
    if (entry.present) {
        D3DTexture* texture = nullptr;
        uint32_t flag = 0;
        std::string caption;
        if (ReadSlotThumbnail(slot, &texture, &flag, &caption) == 0 && texture) {
            // The reference received from ReadSlotThumbnail passes to the shared pointer, which
            // gives it back with Release, not delete. A texture that comes with a failure code is
            // released in the branch below.
            entry.thumbnail = std::shared_ptr<D3DTexture>(texture, [](D3DTexture* t) { t->Release(); });
            entry.point_sampling = flag != 0;
            comment = caption;
        } else if (texture) {
            texture->Release();
        }
        D3DFont* font = fonts.lines[2].get();
        // The comment starts a margin and 12 units in and must end where the thumbnail begins: at
        // scale 1 the limit is 450 - 15 - 166 - 16 = 253, and 23 + 253 = 276 is the thumbnail's
        // left edge.
        const int32_t limit = m.cell_width - RoundUnit(12 * m.unit) - m.thumb_width - 2 * m.margin;
        comment = CutToWidth(comment, limit, [font](const std::string& t) {
            int32_t w = 0, h = 0;
            CellMeasureText(font, t, &w, &h);
            return w;
        });
    }
    if (slot <= kInterruptSlot) {
        char number[16];
        // The number shown is slot + 1, as in the file name: slot 0 shows 001 and slot 110 shows
        // 111.
        std::snprintf(number, sizeof number, "%03d", slot + 1);
        entry.lines[0].text = number;
        if (entry.present) {
            entry.lines[1].text = HeaderText(record->header.title);
            entry.lines[2].text = comment;
            entry.lines[3].text = platform::os::FormatLocalDateTime(record->time);
        } else {
            entry.lines[1].text = record ? AbsentSlotText(*record) : kCellNoDataText;
        }
        if (kind == kSlotKindQuick) entry.badge = pictures.badge_quick;
        if (kind == kSlotKindNewest) entry.badge = pictures.badge_new;
        // The word stands in when the badge picture is missing, so the mark is not lost.
        if ((kind == kSlotKindQuick || kind == kSlotKindNewest) && !entry.badge)
            entry.lines[4].text = kind == kSlotKindQuick ? "Quick" : "New";
        if (!entry.thumbnail) {
            entry.thumbnail = pictures.empty_thumbnail;
            entry.point_sampling = false;
        }
    }
    // Placing comes last because the date and the label are positioned by the measured size of
    // their final texts.
    PlaceSlotLines(entry, m, fonts);
}

void PlaceSlotLines(slot_entry_t& entry, const save_menu_measures_t& m, const slot_fonts_t& fonts) {
    const float u = m.unit, mm = static_cast<float>(m.margin), b = static_cast<float>(m.cell_height);
    const float a = static_cast<float>(m.cell_width), tw_thumb = static_cast<float>(m.thumb_width);
    const float big = static_cast<float>(RoundUnit(15 * u)), small = static_cast<float>(RoundUnit(12 * u));
    int32_t w = 0, h = 0;
    entry.lines[0].x = mm;
    // The number's font is taller than the title's, so it starts higher by the difference, less a
    // small nudge: 13.875 against 16 at scale 1, which brings their feet close together.
    entry.lines[0].y = 2 * mm - (big - small) + 1.5f * u;
    entry.lines[1].x = mm + static_cast<float>(RoundUnit(30 * u));
    entry.lines[1].y = 2 * mm;
    entry.lines[2].x = mm + static_cast<float>(RoundUnit(12 * u));
    entry.lines[2].y = 2.75f * u + (b - 3 * mm) / 2;
    CellMeasureText(fonts.lines[3].get(), entry.lines[3].text, &w, &h);
    // Subtracting the measured width right-aligns the date, one margin short of the thumbnail.
    entry.lines[3].x = a - tw_thumb - 2 * mm - static_cast<float>(w);
    entry.lines[3].y = b - mm - static_cast<float>(h) + 7 * u;
    CellMeasureText(fonts.lines[4].get(), entry.lines[4].text, &w, &h);
    entry.lines[4].x = mm + big / 2;
    entry.lines[4].y = (big - small) + b - mm - static_cast<float>(h) + (u - 1) * 2.5f;
}

void FillScreenRect(float left, float top, float right, float bottom, uint32_t argb) {
    const RectF dest{left, top, right, bottom};
    const RectF source{0, 0, 0, 0};
    // The scope has a name so that it lives past the draw; an unnamed temporary would end before
    // it.
    menu2::texture_scope_t no_texture(nullptr);
    D3DTexture::DrawRectF(nullptr, dest, &source, argb, 0);
}

void DrawOutlinedText(D3DFont* font, float x, float y, const std::string& text, uint32_t colour,
                      uint32_t outline, bool wide) {
    if (!font || text.empty()) return;
    // Fractions are cut off, so the text and its outline passes share the same whole-pixel origin.
    const int32_t ix = static_cast<int32_t>(x), iy = static_cast<int32_t>(y);
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (outline != 0) {
        if (wide) {
            static const FontOffset kWide[4] = {{-2, 0}, {2, 0}, {0, -2}, {0, 2}};
            // The wide pass keeps the outline's colour at a third of its alpha: 0xFF becomes 0x55.
            font->pendingColor = (outline & 0x00FFFFFFu) | (((outline >> 24) / 3) << 24);
            font->Draw(ix, iy, kWide, 4, begin, end);
        }
        static const FontOffset kNear[8] = {{-1, 0},  {1, 0},  {0, -1}, {0, 1},
                                            {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        font->pendingColor = outline;
        font->Draw(ix, iy, kNear, 8, begin, end);
    }
    // Draw uses the pending colour, so it must change from the outline's before the last pass.
    // That pass comes last to lie on top of the outline.
    font->pendingColor = colour;
    font->Draw(ix, iy, nullptr, 0, begin, end);
}

// The order is the stacking: backing, thumbnail, texts, then badge.
void DrawSlotCell(const slot_entry_t& entry, float x, float y, const slot_draw_t& how,
                  const save_menu_measures_t& m, const slot_fonts_t& fonts) {
    const float a = static_cast<float>(m.cell_width), b = static_cast<float>(m.cell_height);
    const float mm = static_cast<float>(m.margin);
    // The dragged copy has its own translucent black backing, and the caller's backing colour is
    // then ignored.
    if (how.dragged) {
        FillScreenRect(x, y, x + a, y + b, 0xA0000000u);
    } else if (how.backing != 0) {
        FillScreenRect(x, y, x + a, y + b, entry.enabled ? how.backing : CellHalfBright(how.backing));
    }
    if (entry.thumbnail) {
        uint32_t colour = entry.enabled ? 0xFFFFFFFFu : 0xFF7F7F7Fu;
        // Only the alpha is replaced, so a disabled cell's dragged picture stays dimmed as well as
        // half transparent.
        if (how.dragged) colour = (colour & 0x00FFFFFFu) | 0x80000000u;
        const uint32_t filter = entry.point_sampling ? d3d::filter::kPoint : d3d::filter::kLinear;
        menu2::filter_scope_t filtering(filter);
        // A smoothly drawn picture blends its mip levels when the player wants mip-maps.
        const bool mips = !entry.point_sampling && graphic::settings::mip_map != 0;
        menu2::sampler_scope_t mip_filtering(d3d::ss::kMipFilter,
                                             mips ? d3d::filter::kLinear : d3d::filter::kNone);
        const float left = x + a - static_cast<float>(m.thumb_width) - mm, top = y + mm;
        const RectF dest{left, top, left + static_cast<float>(m.thumb_width),
                         top + static_cast<float>(m.thumb_height)};
        // The whole picture is stretched to the thumbnail box, whatever its own proportions.
        const RectF source{0, 0, static_cast<float>(entry.thumbnail->image_width),
                           static_cast<float>(entry.thumbnail->image_height)};
        D3DTexture::DrawRectF(entry.thumbnail.get(), dest, &source, colour, 0);
    }
    for (int line = 0; line < 5; ++line) {
        const slot_line_t& l = entry.lines[line];
        if (l.text.empty()) continue;
        uint32_t text = kLineColours[line], outline = kLineOutlines[line];
        // Disabled colours win over a caller's text colour and give even the date an outline. The
        // override below changes the text colour alone.
        if (!entry.enabled) {
            text = kDisabledText;
            outline = kDisabledOutline;
        } else if (how.text_override != 0) {
            text = how.text_override;
        }
        DrawOutlinedText(fonts.lines[line].get(), x + l.x, y + l.y, l.text, text, outline, true);
    }
    if (entry.badge) {
        // Dividing by 1.25 recovers the layout scale, so badges have their own pixel size at scale
        // 1. Their lower edge lines up with the thumbnail's.
        const float scale = m.unit / 1.25f;
        const float bw = static_cast<float>(entry.badge->image_width) * scale;
        const float bh = static_cast<float>(entry.badge->image_height) * scale;
        const float top = y + mm + static_cast<float>(m.thumb_height) - bh;
        const RectF dest{x + mm, top, x + mm + bw, top + bh};
        D3DTexture::DrawRectF(entry.badge.get(), dest, nullptr, 0xFFFFFFFFu, 0);
    }
}

}  // namespace quenlow::system
