// Fonts: faces by the names the data uses, the face presets, shared glyph textures,
// texture sizes and coverage curves, the glyph cache and its reuse, the atlas limit.
#include "platform/text/font.h"

#include <gtest/gtest.h>

#include <cstring>

#include "graphics/d3d_font.h"
#include "graphics/font_faces.h"
#include "graphics/font_render.h"
#include "platform/os/text.h"
#include "tests/graphics/graphics_fixture.h"

namespace graphics_test {
namespace font_test {

namespace pt = platform::text;

// Face names and text are compared as code page 932 bytes, while the literals here are UTF-8, so
// they pass through wide characters. A kana takes two bytes in the result, and the cache tests
// step through strings by that width.
std::string Sjis(const char* utf8) {
    std::string out;
    EXPECT_TRUE(platform::os::WideToMultiByte(932, platform::os::WideFromUtf8(utf8), out));
    return out;
}

// The braces zero every field not set here, so two calls with the same arguments describe the same
// font.
FontDesc Desc(const std::string& face, int32_t height, uint8_t charset = kShiftJisCharset,
              uint32_t flags = 0) {
    FontDesc d{};
    d.lf.lfHeight = height;
    d.lf.lfWeight = 400;
    d.lf.lfCharSet = charset;
    d.flags = flags;
    SetFaceName(d.lf, face.c_str());
    return d;
}

class FontTest : public GraphicsTest {
protected:
    // The fonts go while the device that made their textures still exists.
    void TearDown() override {
        FreeAllFonts();
        GraphicsTest::TearDown();
    }
    // The description is taken by value because New wants the address of one that may be changed.
    D3DFont* Make(FontDesc d, uint32_t size = 0) {
        D3DFont* f = nullptr;
        EXPECT_EQ(D3DFont::New(&f, &d, size), S_OK);
        return f;
    }
};

// Opening a face needs no device, so this test does without the fixture. The last name in the list
// belongs to no known face and must still open something that draws Japanese.
TEST(FontFaces, JapaneseSystemFacesOpenAnInstalledCjkFace) {
    for (const char* name : {"ＭＳ ゴシック", "ＭＳ Ｐ明朝", "メイリオ", "BIZ UDゴシック", "知らない書体"}) {
        pt::FontSpec spec;
        spec.face = name;
        // A negative height asks for the size of the em, so em() has to give 24 back.
        spec.height = -24;
        auto font = pt::Font::Open(spec);
        ASSERT_TRUE(font) << name;
        // The face has Japanese glyphs: "あ" draws something.
        pt::CoverageBitmap bitmap;
        bitmap.Resize(32, 32);
        font->Draw(U'あ', -font->padding(), 0, bitmap);
        int covered = 0;
        // Counts texels with any ink at all; an empty glyph would leave the sum at 0.
        for (uint8_t v : bitmap.levels) covered += v > 0;
        EXPECT_GT(covered, 20) << name << " opened " << font->family();
        EXPECT_EQ(font->em(), 24.0f);
    }
}

TEST(FontFaces, PresetsFallBackToTheLastFaceOfEachList) {
    // Neither the preferred Gothic nor any brush face is installed here: the lists'
    // last names stand, unchecked.
    ASSERT_FALSE(FaceInstalled(Sjis("BIZ UDゴシック")));
    const FacePreset* presets = FacePresets();
    EXPECT_STREQ(presets[0].records[0].lf.lfFaceName, "Arial");
    EXPECT_EQ(presets[0].records[0].lf.lfCharSet, kAnsiCharset);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::string(presets[1].records[i].lf.lfFaceName), Sjis("ＭＳ ゴシック"));
    EXPECT_EQ(std::string(presets[4].records[0].lf.lfFaceName), Sjis("ＭＳ Ｐ明朝"));
    EXPECT_EQ(presets[3].records[0].flags, 3u);
    EXPECT_EQ(presets[1].records[1].lf.lfWeight, 700);
    EXPECT_EQ(presets[1].records[2].lf.lfQuality, kQualityNonAntialiased);
    // An installed face is taken before the last name.
    EXPECT_EQ(FirstInstalledFace({"IPAGothic", "nothing"}), "IPAGothic");
    // Neither name is installed, yet the second comes back: the last name is the answer when the
    // others fail.
    EXPECT_EQ(FirstInstalledFace({"nothing", "also nothing"}), "also nothing");
    EXPECT_EQ(FirstInstalledFace({"only"}), "only");
}

// Fonts are separate objects that may point to one shared set of textures. The height's sign is
// ignored in the comparison, but the texture size asked for counts, so 1024 gives c a set of its
// own.
TEST_F(FontTest, EqualDescriptionsShareTexturesUntilALargerTextureIsAsked) {
    const std::string gothic = Sjis("ＭＳ ゴシック");
    D3DFont* a = Make(Desc(gothic, 24));
    D3DFont* b = Make(Desc(gothic, -24));  // the sign of the height does not matter
    D3DFont* c = Make(Desc(gothic, 24), 1024);
    EXPECT_EQ(a->shared, b->shared);
    EXPECT_NE(a->shared, c->shared);
    // A Shift-JIS face has an atlas and a glyph cache; an ANSI one only its atlas.
    EXPECT_TRUE(a->shared->atlas);
    EXPECT_TRUE(a->shared->glyphTexture);
    D3DFont* arial = Make(Desc("Arial", 24, kAnsiCharset));
    EXPECT_TRUE(arial->shared->atlas);
    EXPECT_FALSE(arial->shared->glyphTexture);
    EXPECT_EQ(arial->shared->cellWidth, 0);
    // a, b, c and arial are four entries even though a and b share their textures.
    EXPECT_EQ(FontList().size(), 4u);
    EXPECT_EQ(a->Release(), 0);
    EXPECT_EQ(FontList().size(), 3u);
    // Releasing a must not take the textures with it, since b still uses them.
    EXPECT_TRUE(b->shared->glyphTexture);
}

TEST_F(FontTest, TextureSizeAndCoverageCurveFollowTheDescription) {
    // One description in the first four fields, then the texture size, hint and gamma expected of
    // it. At height 24, flag 2 doubles the size from 256 to 512, weight 700 drops gamma from 60 to
    // 0, and quality 3 turns hint 4 into 1 and gamma into 0. With plain flags, weight and quality,
    // gamma is 60 at 24 and 25, 80 at 30 and 0 from 35.
    struct Case {
        int32_t height;
        uint32_t flags;
        uint32_t weight;
        uint8_t quality;
        uint32_t size;
        int32_t hint;
        int32_t gamma;
    };
    const Case cases[] = {
        {24, 0, 400, 0, 256, 4, 60}, {40, 0, 400, 0, 512, 4, 0},  {48, 0, 400, 0, 768, 4, 0},
        {24, 2, 400, 0, 512, 4, 60}, {25, 0, 400, 0, 256, 4, 60}, {30, 0, 400, 0, 512, 4, 80},
        {35, 0, 400, 0, 512, 4, 0},  {24, 0, 700, 0, 256, 4, 0},  {24, 0, 400, 3, 256, 1, 0},
    };
    const std::string gothic = Sjis("ＭＳ ゴシック");
    for (const Case& c : cases) {
        FontDesc d = Desc(gothic, c.height, kShiftJisCharset, c.flags);
        d.lf.lfWeight = static_cast<int32_t>(c.weight);
        d.lf.lfQuality = c.quality;
        EXPECT_EQ(DefaultGlyphTextureSize(d), c.size) << c.height;
        D3DFont* f = Make(d);
        EXPECT_EQ(f->shared->renderHint, c.hint) << c.height;
        EXPECT_EQ(f->shared->gamma, c.gamma) << c.height << " weight " << c.weight;
        // Released inside the loop so that one case's font is gone before the next is made.
        f->Release();
    }
}

TEST_F(FontTest, FullCacheReplacesTheCellRenderedLongestAgo) {
    // A 64-texel cache of a 24-pixel face holds four cells.
    D3DFont* f = Make(Desc(Sjis("ＭＳ ゴシック"), 24), 64);
    D3DFont::SSharedObject& so = *f->shared;
    ASSERT_EQ(so.cellCount, 4u);
    const std::string kana = Sjis("あいうえお");
    // Five kana for four cells, each at byte offset 2 * i. The first four fill the cells, and the
    // fifth, at offset 8, has to take one over.
    for (int i = 0; i < 5; ++i) D3DFont::RenderGlyph(so, CharCode(kana.data() + 2 * i, 2));
    // "あ" was rendered first and has made room for "お".
    EXPECT_EQ(so.FindCell(CharCode(kana.data(), 2)), -1);
    EXPECT_EQ(so.FindCell(CharCode(kana.data() + 8, 2)), 0);
    // A lower age means rendered longer ago. The cell just rendered stands at 32766; cell 1 has
    // seen three later renders and stands three lower, at 32763.
    EXPECT_EQ(so.cells[0].age, 32766u);
    EXPECT_EQ(so.cells[1].age, 32765u - 2);
    // A rendered kana covers texels of its cell.
    d3d::ArgbImage texels;
    ASSERT_EQ(d3d::ReadSurfacePixels(so.glyphTexture->plain()->GetSurfaceLevel(0).get(), &texels), S_OK);
    // Counts texels of the cell whose alpha is above 0x80, so faint edge texels do not help reach
    // the 30.
    uint32_t covered = 0;
    for (int32_t y = so.cells[0].source.top; y < so.cells[0].source.bottom; ++y)
        for (int32_t x = so.cells[0].source.left; x < so.cells[0].source.right; ++x)
            covered += (At(texels, static_cast<uint32_t>(x), static_cast<uint32_t>(y)) >> 24) > 0x80;
    EXPECT_GT(covered, 30u);
}

TEST_F(FontTest, SpacesAdvanceHalfACellAndIdeographicSpacesAWholeOne) {
    // Without the ASCII atlas the plain space goes through the glyph cache like the wide one, so
    // both have a cell whose advance can be read.
    D3DFont* f = Make(Desc(Sjis("ＭＳ ゴシック"), 24, kShiftJisCharset, kFontNoAsciiAtlas));
    D3DFont::SSharedObject& so = *f->shared;
    const int space = D3DFont::RenderGlyph(so, ' ');
    const std::string wide = Sjis("　");
    const int ideographic = D3DFont::RenderGlyph(so, CharCode(wide.data(), 2));
    // The halving is done on integers before the conversion, so an odd width rounds down: a cell
    // of 25 would give 12, not 12.5.
    EXPECT_EQ(so.cells[static_cast<size_t>(space)].advance, static_cast<float>(so.cellWidth / 2));
    EXPECT_EQ(so.cells[static_cast<size_t>(ideographic)].advance, static_cast<float>(so.cellWidth));
}

TEST_F(FontTest, AnAtlasThatWouldPassTheLimitIsLeftOutAndTheCacheServes) {
    // Letters 600 pixels high would need too large an atlas. The font is still made, and its cache
    // must hold at least one cell.
    D3DFont* f = Make(Desc(Sjis("ＭＳ ゴシック"), 600), 2048);
    D3DFont::SSharedObject& so = *f->shared;
    EXPECT_EQ(so.atlas, nullptr);
    ASSERT_TRUE(so.glyphTexture);
    EXPECT_GE(so.cellCount, 1u);
    // Without an atlas the ASCII table is measured: (0, 0, width + 2, height).
    EXPECT_EQ(so.ascii['A' - 0x20].left, 0);
    EXPECT_GT(so.ascii['A' - 0x20].right, 100);
    EXPECT_GE(so.lineHeight, 600);
}

// Initialize answers true when it starts the renderer and false when it already runs, so this test
// needs whatever ran before it in the process to have shut the renderer down.
TEST(FontRenderer, StartsOnceAndConvertsCoverageForEveryGlyphFormat) {
    EXPECT_TRUE(GDIPLUS::Initialize());
    EXPECT_FALSE(GDIPLUS::Initialize());
    GDIPLUS::Shutdown();

    pt::CoverageBitmap cover;
    cover.Resize(2, 1);
    // Coverage runs from 0 to 64. One pixel is empty and one is covered 40/64, so each format
    // shows both ends of its conversion.
    cover.levels = {0, 40};
    struct Case {
        d3d::Format format;
        uint32_t bytes;
        uint32_t value;  // of the covered pixel, linear curve
    };
    // The level moves into the alpha bits of each format and the colour bits are all ones. Eight
    // alpha bits hold 40 * 4 + 3 = 163, four hold 40 / 4 = 10, two hold 40 / 16 = 2 and one holds
    // 40 / 32 = 1.
    const Case cases[] = {
        {d3d::Format::A8R8G8B8, 4, (40u << 26) | 0x03FFFFFF},
        {d3d::Format::A8, 1, (40u << 2) | 3},
        {d3d::Format::A8L8, 2, (40u << 10) | 0x3FF},
        {d3d::Format::A4R4G4B4, 2, (10u << 12) | 0xFFF},
        {d3d::Format::A4L4, 1, (10u << 4) | 0xF},
        {d3d::Format::A2B10G10R10, 4, (2u << 30) | 0x3FFFFFFF},
        {d3d::Format::A1R5G5B5, 2, 0xFFFF},
    };
    for (const Case& c : cases) {
        uint8_t row[8];
        // Filled with a pattern other than zero, so the empty pixel reads as 0 only if the
        // conversion wrote it.
        std::memset(row, 0xAA, sizeof row);
        ConvertGlyphPixels(c.format, row, 8, cover, 2, 1, 0);
        uint32_t first = 0, second = 0;
        // Pixels are 1, 2 or 4 bytes wide. Copying just those bytes into a zeroed integer lets one
        // comparison serve all formats on a little-endian machine.
        std::memcpy(&first, row, c.bytes);
        std::memcpy(&second, row + c.bytes, c.bytes);
        EXPECT_EQ(first, 0u) << static_cast<int>(c.format);
        EXPECT_EQ(second, c.value) << static_cast<int>(c.format);
    }
    // The curve brightens: 40/64 at exponent 0.6 is 48.
    uint8_t a8 = 0;
    pt::CoverageBitmap one;
    one.Resize(1, 1);
    one.levels = {40};
    // The last argument is the exponent in hundredths: 64 * (40 / 64) ^ 0.6 is about 48.3, cut to
    // 48, and with the two low bits set the byte is 195. In the loop above, 0 left the curve
    // linear.
    ConvertGlyphPixels(d3d::Format::A8, &a8, 1, one, 1, 1, 60);
    EXPECT_EQ(a8, (48 << 2) | 3);
}

}  // namespace
}  // namespace graphics_test
