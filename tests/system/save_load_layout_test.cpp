// The save and load screens' measures and slot cells: the sizes at 1280 × 720 and
// other screens, comments cut on character boundaries, and what an empty, a used,
// a quick-save and an interrupt-page cell hold.
#include <gtest/gtest.h>

#include <string>

#include "system/save_menu_layout.h"
#include "tests/system/save_fixture.h"

namespace save_load_layout_test {

namespace sys = quenlow::system;
using save_fixture::SaveFolderTest;

TEST(SaveLoadLayout, MeasuresAt1280By720) {
    const sys::save_menu_measures_t load = sys::MeasureSaveMenu(1.0f, 0, 0, 12);
    EXPECT_EQ(load.cell_width, 450);
    EXPECT_EQ(load.cell_height, 110);
    EXPECT_EQ(load.thumb_width, 166);
    EXPECT_EQ(load.thumb_height, 94);
    EXPECT_EQ(load.margin, 8);
    EXPECT_EQ(load.tab_height, 30);
    EXPECT_EQ(load.tab_width, 68);
    EXPECT_EQ(load.panel_width, 900);
    EXPECT_EQ(load.panel_height, 580);
    EXPECT_EQ(load.panel_x, 255);
    EXPECT_EQ(load.panel_y, 85);
    EXPECT_EQ(load.page_menu_x, 255);
    EXPECT_EQ(load.page_menu_y, 115);
    EXPECT_FLOAT_EQ(load.tab_row_x, 330);
    EXPECT_FLOAT_EQ(load.tab_row_y, 80);
    EXPECT_EQ(sys::MeasureSaveMenu(1.0f, 0, 0, 10).tab_width, 82);
}

TEST(SaveLoadLayout, MeasuresFollowTheLayoutScaleAndTheOrigin) {
    // 1920 × 1080: scale 1.5; a 16:9 area inside a wider window starts further right.
    const sys::save_menu_measures_t big = sys::MeasureSaveMenu(1.5f, 0, 0, 12);
    EXPECT_EQ(big.cell_width, 675);
    EXPECT_EQ(big.cell_height, 165);
    EXPECT_EQ(big.thumb_height, 140);  // 140.25
    const sys::save_menu_measures_t shifted = sys::MeasureSaveMenu(1.0f, 100, 20, 12);
    EXPECT_EQ(shifted.panel_x, 355);
    EXPECT_EQ(shifted.panel_y, 105);
}

TEST(SaveLoadLayout, CommentsAreCutOnCharacterBoundaries) {
    // Six pixels a byte: a limit of 27 holds four bytes and a half.
    const sys::text_width_t width = [](const std::string& t) { return static_cast<int32_t>(t.size()) * 6; };
    const std::string kanji = "\x88\x9F\x88\xA0\x88\xA1";  // three double-byte characters
    EXPECT_EQ(sys::CutToWidth(kanji, 27, width), "\x88\x9F\x88\xA0");
    EXPECT_EQ(sys::CutToWidth(kanji, 17, width), "\x88\x9F");
    EXPECT_EQ(sys::CutToWidth("ab" + kanji, 27, width), "ab\x88\x9F");
    EXPECT_EQ(sys::CutToWidth("ab" + kanji, 24, width), "ab\x88\x9F");
    EXPECT_EQ(sys::CutToWidth("ab" + kanji, 23, width), "ab");
    EXPECT_EQ(sys::CutToWidth(kanji, 100, width), kanji);
    EXPECT_EQ(sys::CutToWidth(kanji, 5, width), "");
}

class SlotCellTest : public SaveFolderTest {};

TEST_F(SlotCellTest, CellsHoldTheirNumberTitleAndBadge) {
    WriteSlot(0, "quick");
    WriteSlot(4, "five");
    sys::ScanSaveSlots(true);
    const sys::save_menu_measures_t m = sys::MeasureSaveMenu(1.0f, 0, 0, 12);
    const sys::slot_fonts_t no_fonts;
    sys::slot_pictures_t pictures;
    sys::slot_entry_t cell;

    sys::FillSlotEntry(cell, 4, sys::kSlotKindNewest, true, m, no_fonts, pictures);
    EXPECT_TRUE(cell.present);
    EXPECT_EQ(cell.lines[0].text, "005");
    EXPECT_EQ(cell.lines[1].text, "five");
    EXPECT_FALSE(cell.lines[3].text.empty());
    EXPECT_EQ(cell.lines[4].text, "New");  // no badge picture
    EXPECT_FLOAT_EQ(cell.lines[0].x, 8);
    EXPECT_FLOAT_EQ(cell.lines[1].x, 8 + 38);
    EXPECT_FLOAT_EQ(cell.lines[1].y, 16);

    // Slot 0 is the quick save whatever its age; an empty slot shows "データ無し".
    sys::FillSlotEntry(cell, 0, sys::kSlotKindQuick, true, m, no_fonts, pictures);
    EXPECT_EQ(cell.lines[4].text, "Quick");
    sys::FillSlotEntry(cell, 6, sys::kSlotKindNormal, false, m, no_fonts, pictures);
    EXPECT_FALSE(cell.present);
    EXPECT_EQ(cell.lines[0].text, "007");
    EXPECT_EQ(cell.lines[1].text, "\x83\x66\x81\x5B\x83\x5E\x96\xB3\x82\xB5");
    EXPECT_TRUE(cell.lines[2].text.empty());

    // The interrupt page's slots past 110 stay blank.
    sys::FillSlotEntry(cell, 113, sys::kSlotKindNormal, false, m, no_fonts, pictures);
    for (const sys::slot_line_t& line : cell.lines) EXPECT_TRUE(line.text.empty());
    EXPECT_FALSE(cell.thumbnail);
}

}  // namespace save_load_layout_test
