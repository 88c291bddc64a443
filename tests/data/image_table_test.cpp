// The image table and the image-font records the widgets read.
#include "menu/data/image_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/data/rules_fixture.h"

namespace quenlow::data_testing {
namespace image_table_test {

// Builds small binary tables and checks what the widgets' lookups make of them. The fixture stores
// three image records; each image test finds them by id and hands them to the helpers that work
// out anchors, source parts and picture names. NaN in a geometry field leaves that value open, and
// the helpers then derive it from the others or from the texture size. The font test writes a
// second table of its own.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The two integers take bytes 0 to 7, the six floats bytes 8 to 31 and the name bytes 32 to 63, so
// a name has room for 32 characters.
std::string Image(int32_t id, int32_t icon, std::array<float, 6> geometry, const std::string& name) {
    RecordBytes r(64);
    r.i32(0, id).i32(4, icon);
    for (size_t i = 0; i < 6; ++i) r.f32(8 + 4 * i, geometry[i]);
    r.text(32, name);
    return r;
}

class ImageTableTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        // The ids stand in the order 9, 5, 12, so the lookups have to work on a file that is not
        // sorted by id.
        WriteTable("btImage", 64,
                   {
                       Image(9, 1, {kNaN, kNaN, 10, 20, 50, 100}, "ui\\frame"),
                       Image(5, 3, {kNaN, kNaN, 0, 0, kNaN, kNaN}, "..\\sprite\\abc"),
                       Image(12, 2, {4, -2, 1, 1, 3, 3}, std::string(32, 'n')),
                   });
    }
};

TEST_F(ImageTableTest, LookupsFindOnlyExactIds) {
    EXPECT_TRUE(btImage.pending());
    ASSERT_NE(find_imageinf(5), nullptr);
    EXPECT_FALSE(btImage.pending());
    EXPECT_EQ(find_imageinf(5)->icon_number(), 3);
    EXPECT_EQ(find_imageinf(9)->icon_number(), 1);
    // 4, 7 and 13 lie below, between and above the stored ids, so a search that settles for the
    // nearest record fails here.
    EXPECT_EQ(find_imageinf(4), nullptr);
    EXPECT_EQ(find_imageinf(7), nullptr);
    EXPECT_EQ(find_imageinf(13), nullptr);
    // Loaded once: a later change of the file is not seen.
    WriteData("btImage", Fld1(64, {}));
    EXPECT_NE(find_imageinf(9), nullptr);
}

TEST_F(ImageTableTest, AnchorsAndSourceParts) {
    const imageinf_t& framed = *find_imageinf(9);
    // With no anchor stored, the middle of the source part is used: -(50 - 10) / 2 = -20 across
    // and -(100 - 20) / 2 = -40 down.
    EXPECT_EQ(image_anchor_x(framed), -20.0f);
    EXPECT_EQ(image_anchor_y(framed), -40.0f);
    EXPECT_EQ(image_source_rect(framed, 64, 32).right, 50.0f);
    EXPECT_EQ(image_source_rect(framed, 64, 32).bottom, 100.0f);

    const imageinf_t& whole = *find_imageinf(5);
    // Right and bottom are open too, so there is no size to halve and the anchor stays NaN. The
    // test needs isnan because NaN never compares equal, even to itself.
    EXPECT_TRUE(std::isnan(image_anchor_x(whole)));
    EXPECT_TRUE(std::isnan(image_anchor_y(whole)));
    const image_rect_t rect = image_source_rect(whole, 64, 32);
    EXPECT_EQ(rect.left, 0.0f);
    EXPECT_EQ(rect.right, 64.0f);
    EXPECT_EQ(rect.bottom, 32.0f);

    const imageinf_t& placed = *find_imageinf(12);
    EXPECT_EQ(image_anchor_x(placed), 4.0f);
    EXPECT_EQ(image_anchor_y(placed), -2.0f);
}

TEST_F(ImageTableTest, PictureFolders) {
    // The "..\sprite\" prefix selects file 6 and is cut from the name; the other path selects file
    // 18 and is kept whole.
    const image_picture_t sprite = image_picture(*find_imageinf(5));
    EXPECT_EQ(sprite.file_id, 6);
    EXPECT_EQ(sprite.name, "abc");
    const image_picture_t picture = image_picture(*find_imageinf(9));
    EXPECT_EQ(picture.file_id, 18);
    EXPECT_EQ(picture.name, "ui\\frame");
    // A name that fills its field has no NUL: it ends with the field.
    EXPECT_EQ(image_picture(*find_imageinf(12)).name, std::string(32, 'n'));
}

TEST_F(ImageTableTest, FontRecordsOfAFontInTableOrder) {
    auto font = [](int32_t id, int32_t marker) {
        RecordBytes r(124);
        r.i32(0, id);
        // Entry 0: glyph 7 as image 9; entry 1: kerning 7 -> 8 of -1.5; entry 2: an empty pair.
        r.i32(4, 7).i32(8, 9).f32(12, 0.5f).f32(16, 11.0f).f32(20, 12.0f);
        // Entries are 20 bytes long and start at byte 4, so entry 1 begins at 24. The -1 in place
        // of a glyph index marks a pair, whose two glyphs share the next four bytes.
        r.i32(24, -1).u16(28, 7).u16(30, 8).f32(32, -1.5f);
        r.i32(44, -1);
        r.i32(64, marker);
        return std::string(r);
    };
    WriteTable("btChCode", 124, {font(2, 100), font(1, 200), font(3, 300), font(2, 400)});
    // Font 2 has the first and last rows of the file, yet both must come back as one contiguous
    // range, still in file order: marker 100, then 400.
    const auto [first, last] = charcode_records(2);
    ASSERT_EQ(last - first, 2);
    EXPECT_EQ(first[0].entry(3).glyph_index(), 100);
    EXPECT_EQ(first[1].entry(3).glyph_index(), 400);
    const charcodeinf_t::entry_t glyph = first->entry(0);
    EXPECT_FALSE(glyph.is_kerning_pair());
    EXPECT_EQ(glyph.image_id(), 9);
    EXPECT_EQ(glyph.left_offset(), 0.5f);
    EXPECT_EQ(glyph.advance(), 11.0f);
    EXPECT_EQ(glyph.width(), 12.0f);
    const charcodeinf_t::entry_t pair = first->entry(1);
    EXPECT_TRUE(pair.is_kerning_pair());
    EXPECT_EQ(pair.first_glyph(), 7);
    EXPECT_EQ(pair.second_glyph(), 8);
    EXPECT_EQ(pair.kerning(), -1.5f);
    EXPECT_FALSE(pair.is_empty_pair());
    EXPECT_TRUE(first->entry(2).is_empty_pair());
    // An unknown font gives two equal ends, so a loop over the range simply does not run.
    const auto [none_first, none_last] = charcode_records(4);
    EXPECT_EQ(none_first, none_last);
}

}  // namespace
}  // namespace quenlow::data_testing
