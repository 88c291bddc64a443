// Text: the mark-up grammar, measuring, and a line with colour, icon and transform
// mark-up drawn on the device against its golden picture.
#include "platform/os/text.h"

#include <gtest/gtest.h>

#include "graphics/d3d_font.h"
#include "graphics/font_faces.h"
#include "graphics/font_icons.h"
#include "graphics/font_text.h"
#include "tests/graphics/golden.h"
#include "tests/graphics/graphics_fixture.h"

namespace graphics_test {
namespace text_test {

// Goes from UTF-8 through wide characters to code page 932, the encoding of the text these tests
// hand to the font. A failed conversion marks the test as failed but does not end it.
std::string Sjis(const char* utf8) {
    std::string out;
    EXPECT_TRUE(platform::os::WideToMultiByte(932, platform::os::WideFromUtf8(utf8), out));
    return out;
}

TEST(TextMarkup, ColoursScaleTheirAlphaByTheDefaultColour) {
    struct Case {
        const char* text;
        uint32_t value;
        uint32_t default_colour;
        uint32_t colour;
    };
    // An alpha of zero counts as opaque, a value of zero as the default colour itself, and a ninth
    // digit pushes the first one out of the 32 bits. Alpha is scaled: 0xFF under a default alpha
    // of 0x80 gives 0x80. Digits run on past f, so {g} is 16. The brace cases test the parser
    // alone and leave both colour columns at 0.
    const Case cases[] = {
        {"[ff0000]", 0xff0000, 0xFFFFFFFF, 0xFFFF0000},
        {"[80ff0000]", 0x80ff0000, 0xFFFFFFFF, 0x80FF0000},
        {"[00ff0000]", 0xff0000, 0xFFFFFFFF, 0xFFFF0000},
        {"[0]", 0, 0xFF123456, 0xFF123456},
        {"[ff0000]", 0xff0000, 0x80FFFFFF, 0x80FF0000},
        {"[1ff0000ff]", 0xff0000ff, 0xFFFFFFFF, 0xFF0000FF},
        {"{0a}", 10, 0, 0},
        {"{g}", 16, 0, 0},
    };
    for (const Case& c : cases) {
        const char* p = c.text;
        const char* end = p + std::strlen(p);
        // The parser must also move p past the closing bracket, which is what the comparison with
        // end checks.
        EXPECT_EQ(ParseMarkupHex(&p, end), c.value) << c.text;
        EXPECT_EQ(p, end) << c.text;
        if (c.text[0] == '[') {
            EXPECT_EQ(MarkupColour(c.value, c.default_colour), c.colour) << c.text;
        }
    }
    // An icon takes the alpha of the text colour but not its hue, so half-transparent red becomes
    // half-transparent white. The second argument darkens white to 0x7F and leaves alpha alone.
    EXPECT_EQ(MarkupIconColor(0x80FF0000, false), 0x80FFFFFFu);
    EXPECT_EQ(MarkupIconColor(0xFFFF0000, true), 0xFF7F7F7Fu);
    const char* n = "-12>";
    EXPECT_EQ(ParseMarkupNumber(&n, n + 4), -12.0f);
    // This one starts on the opening bracket and returns the character that ended the number, here
    // the colon after +5.
    const char* s = "<+5:1>";
    EXPECT_EQ(SkipMarkupNumber(&s, s + 6), ':');
}

class TextTest : public GraphicsTest {
protected:
    TextTest() {
        width_ = 96;
        height_ = 48;
    }
    void SetUp() override {
        GraphicsTest::SetUp();
        // The preset is copied, so the new height stays local to this fixture. At 16 the tests can
        // count on full cells of 16 pixels and half cells of 8.
        FontDesc d = FacePresets()[1].records[0];
        d.lf.lfHeight = 16;
        ASSERT_EQ(D3DFont::New(&font_, &d, 0), S_OK);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the fonts go first, while the base fixture is still standing.
        FreeAllFonts();
        GraphicsTest::TearDown();
    }
    void UseIcons() {
        // Two 16-pixel cells: blue, then green.
        std::vector<uint32_t> p(32 * 16);
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 32; ++x) p[y * 32 + x] = x < 16 ? 0xFF0000FFu : 0xFF00FF00u;
        ASSERT_TRUE(SetDefaultIconSheet(WritePicture("icons", 32, 16, p).c_str(), 2, 1, 16));
    }
    void Draw(int32_t x, int32_t y, const std::string& text) {
        ASSERT_EQ(font_->Draw(x, y, nullptr, 0, text.data(), text.data() + text.size()), S_OK);
    }
    // Counts in columns x0 up to but not including x1, over the full height, so two lines of text
    // drawn in one picture both add to the result.
    uint32_t CountPixels(const d3d::ArgbImage& image, uint32_t x0, uint32_t x1, bool (*pick)(uint32_t)) {
        uint32_t n = 0;
        for (uint32_t y = 0; y < image.height; ++y)
            for (uint32_t x = x0; x < x1; ++x) n += pick(At(image, x, y));
        return n;
    }
    D3DFont* font_ = nullptr;
};

// The thresholds leave room for the blended edges of glyphs; a fully covered pixel is not
// required.
bool Reddish(uint32_t p) {
    return ((p >> 16) & 0xFF) > 0x60 && ((p >> 8) & 0xFF) < 0x30 && (p & 0xFF) < 0x30;
}
bool Greenish(uint32_t p) {
    return ((p >> 8) & 0xFF) > 0x60 && ((p >> 16) & 0xFF) < 0x30;
}
bool Whitish(uint32_t p) {
    return ((p >> 16) & 0xFF) > 0x60 && ((p >> 8) & 0xFF) > 0x60 && (p & 0xFF) > 0x60;
}

// Colour mark-up takes no room: a text measures as its visible characters alone.
TEST_F(TextTest, MarkupMeasuresAsTheVisibleCharactersOnly) {
    const std::string kanji = Sjis("表");  // its trail byte is a backslash
    struct Case {
        std::string in, out;
    };
    // The expected texts go through Measure too, so a bracket that should show is escaped on both
    // sides. An embedded zero byte, an unclosed bracket and a lone backslash at the end take no
    // room. Were the kanji's trail byte read as an escape, the [ff] after it would be measured as
    // text.
    const Case cases[] = {
        {"[ff0000]AB[]C\\[x", "ABC\\[x"},
        {std::string("x\0y", 3), "xy"},
        {kanji + "[ff]" + kanji, kanji + kanji},
        {"ab[ff", "ab"},
        {"ab\\", "ab"},
    };
    for (const Case& c : cases) {
        // The start values differ between the pairs, so a Measure that writes nothing fails the
        // comparison.
        int32_t width = -1, height = -1, want_width = -2, want_height = -2;
        font_->Measure(c.in.data(), c.in.data() + c.in.size(), &width, &height);
        font_->Measure(c.out.data(), c.out.data() + c.out.size(), &want_width, &want_height);
        EXPECT_EQ(width, want_width) << c.in;
        EXPECT_EQ(height, want_height) << c.in;
    }
}

TEST_F(TextTest, MeasureCountsHalfCellsAndOneHeightPerLine) {
    const D3DFont::SSharedObject& so = *font_->shared;
    EXPECT_EQ(so.cellWidth, 16);
    const int32_t line = so.ascii[0].bottom - so.ascii[0].top;
    struct Case {
        std::string text;
        int32_t width, height;
    };
    // The width is that of the widest line, and the empty line between AB and C adds no height.
    // Two kana and an x give 16 + 16 + 8 = 40. An escaped bracket counts as one half cell.
    const Case cases[] = {
        {"AB\r\n\r\nC", 16, 2 * line},
        {"[ff0000]AB[]", 16, line},
        {Sjis("あい") + "x", 40, line},
        {"\\[x", 16, line},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        int32_t w = -1, h = -1;
        font_->Measure(c.text.data(), c.text.data() + c.text.size(), &w, &h);
        EXPECT_EQ(w, c.width) << c.text;
        EXPECT_EQ(h, c.height) << c.text;
    }
}

TEST_F(TextTest, ALineWithColourIconAndTransformMarkupDrawsAsTheGoldenPicture) {
    UseIcons();
    font_->drawFlags |= kFontTransforms;
    device()->Clear(0, nullptr, d3d::kClearTarget, 0xFF000000, 1.0f, 0);
    Prepare2D();
    // Half cells of 8 pixels: A B C at 2, 10, 18, the icon cell at 26, the kana at 42.
    Draw(2, 2, "[ff0000]AB[]C{01}" + Sjis("あ") + "[8000ff00]x");
    // The last colour mark-up was not closed, so its colour is still current after the call.
    EXPECT_EQ(font_->currentColor, 0x8000FF00u);
    Draw(2, 24, "<90:50>A<>B\\[");
    const auto image = BackBuffer();
    EXPECT_GT(CountPixels(image, 2, 18, Reddish), 20u);
    EXPECT_GT(CountPixels(image, 18, 26, Whitish), 10u);
    // The point (34, 10) is the middle of the icon cell, which spans 26 to 42 across and 2 to 18
    // down.
    EXPECT_EQ(At(image, 34, 10) & 0xFFFFFFu, 0x00FF00u);  // icon 1 of the sheet, untinted
    EXPECT_GT(CountPixels(image, 42, 58, Whitish), 30u);
    EXPECT_TRUE(MatchesGolden(image, "text_line.png", 24, 12));
}

TEST_F(TextTest, IgnoredColoursDrawInTheDefaultColourAndMissingIconsTakeNoRoom) {
    font_->drawFlags |= kFontIgnoreColours;
    device()->Clear(0, nullptr, d3d::kClearTarget, 0xFF000000, 1.0f, 0);
    Prepare2D();
    // Without an icon sheet the icon is dropped with its width: "x" starts at 2.
    Draw(2, 2, "{01}[00ff00]x");
    const auto image = BackBuffer();
    EXPECT_EQ(CountPixels(image, 0, image.width, Greenish), 0u);
    EXPECT_GT(CountPixels(image, 2, 10, Whitish), 5u);
    // The x ends at column 10. Had the dropped icon kept its 16 pixels, the x would start at 18
    // and be counted here.
    EXPECT_EQ(CountPixels(image, 12, image.width, Whitish), 0u);
}

}  // namespace text_test
}  // namespace graphics_test
