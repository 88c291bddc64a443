/*
 * Checks the parser that turns a mesh's material text into entries. @texture or @material takes
 * the next token as a name and opens an entry, and the items after it fill that entry until the
 * next block begins. A mistake ends the parse with a logged message and a false result, but the
 * entries read so far stay. LoadMaterialExtension finds the text beside the mesh by its path and
 * returns those entries even after such an error.
 */
#include "field/xfile_extend.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/log_capture.h"
#include "tests/support/sandbox.h"

namespace xfile_extend_test {

using quenlow::field::CXFileExtend;
using quenlow::field::kUnset;
using quenlow::field::SMaterialEntry;

bool parse(CXFileExtend& loader, const std::string& text) {
    loader.set_path("m.txt");
    return loader.LoadFromMemory(text.data(), text.size());
}

TEST(XFileExtend, ReadsBlocksAndItems) {
    CXFileExtend x;
    ASSERT_TRUE(
        parse(x,
              "@texture Wall.PNG\r\n@trans 2 51\r\n@material Metal @blend alpha3 @zbias 20 @cull cw_ccw "
              "@water 0.1 0"));
    ASSERT_EQ(x.entries.size(), 2u);
    const SMaterialEntry& a = x.entries[0];
    EXPECT_EQ(a.kind, 1);
    EXPECT_EQ(a.flags, 0x3008u);
    EXPECT_FLOAT_EQ(a.translucency, 2.0f);
    // The second value of @trans is on a scale of 255: 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(a.translucency_alpha, 0.2f);
    EXPECT_EQ(a.translucency_int, 0);
    EXPECT_EQ(a.blend, 1);
    EXPECT_EQ(a.depth_test, 2147483647);
    const SMaterialEntry& b = x.entries[1];
    EXPECT_EQ(b.kind, 2);
    EXPECT_EQ(b.blend, 11);
    // @zbias is held to the range 0 to 16: 20 becomes 16 here, and -1 becomes 0 in the next test.
    EXPECT_FLOAT_EQ(b.depth_bias, 16.0f);
    EXPECT_EQ(b.culling, 12);
    EXPECT_EQ(b.flags, 0x3011u);
    EXPECT_FLOAT_EQ(b.water[0], 0.1f);
    EXPECT_FLOAT_EQ(b.water[1], 0.0f);
    // Names match whatever their case, but the kind must match too, so wall.png is not found as a
    // material.
    EXPECT_EQ(x.FindEntry(1, "wall.png"), &a);
    EXPECT_EQ(x.FindEntry(2, "wall.png"), nullptr);
    EXPECT_EQ(x.FindEntry(2, "METAL"), &b);
}

TEST(XFileExtend, DefaultsAndOptionalValues) {
    CXFileExtend x;
    ASSERT_TRUE(
        parse(x,
              "@texture plain @texture plain @layer 3\n"
              "@material w @water @trans\n"
              "@material s @scroll 2 0.5 @zbias -1 @caster 0 @receiver 0 @trace 1 0 1\n"
              "@material n @normalmap n.png 0.5 @multi m.png 2 @bump b.png @anime 3 1.5 @cubemap c.dds\n"
              "@material @texture"));
    ASSERT_EQ(x.entries.size(), 6u);
    const SMaterialEntry& plain = x.entries[0];
    EXPECT_EQ(plain.blend, 1);
    // @layer 3 belongs to the second of the two entries named plain; the first keeps 0.
    EXPECT_EQ(plain.layer, 0);
    EXPECT_EQ(plain.flags, 0x3001u);
    EXPECT_EQ(plain.depth_write, kUnset);
    EXPECT_EQ(plain.culling, kUnset);
    EXPECT_EQ(x.FindEntry(1, "PLAIN"), &plain);  // the first of two alike
    const SMaterialEntry& w = x.entries[2];
    EXPECT_EQ(w.flags, 0x4003018u);
    // No numbers follow @water, so its defaults apply, and the @trans after it is still read as an
    // item of its own.
    EXPECT_FLOAT_EQ(w.water[0], 0.06f);
    EXPECT_FLOAT_EQ(w.water[1], 0.02f);
    EXPECT_FLOAT_EQ(w.translucency, 4.0f);
    EXPECT_FLOAT_EQ(w.translucency_alpha, 0.4f);
    const SMaterialEntry& s = x.entries[3];
    EXPECT_EQ(s.scroll_mode, 2);
    EXPECT_FLOAT_EQ(s.scroll[0], 0.5f);
    EXPECT_FLOAT_EQ(s.scroll[1], 0.0f);
    EXPECT_FLOAT_EQ(s.depth_bias, 0.0f);
    // The 0x3000 that a plain entry carries is gone: @caster 0 and @receiver 0 clear it.
    EXPECT_EQ(s.flags, 0x1u | 0x20000u | 0x80000u);
    const SMaterialEntry& n = x.entries[4];
    EXPECT_EQ(n.flags, 0x3001u | 0x100u | 0x40u | 0x80u | 0x800u);
    EXPECT_EQ(n.normal_map, "n.png");
    EXPECT_FLOAT_EQ(n.normal_strength, 0.5f);
    EXPECT_FLOAT_EQ(n.second_scale_u, 2.0f);
    EXPECT_FLOAT_EQ(n.second_scale_v, 1.0f);
    EXPECT_EQ(n.bump_strength, 255);
    EXPECT_EQ(n.frames.size(), 3u);
    EXPECT_FLOAT_EQ(n.anime_period, 1.5f);
    EXPECT_EQ(n.cube_map, "c.dds");
    EXPECT_EQ(x.entries[5].name, "@texture");  // a block's name may be a command word
}

TEST(XFileExtend, ErrorsNameTheToken) {
    struct Case {
        const char* text;
        const char* message;
        size_t entries;
    };
    // An entry is counted once its name is read, so a bad item leaves 1, while an item before any
    // block or a block without a name leaves 0. A missing argument is shown as null, and a count
    // too large for an int is refused, not wrapped.
    const Case cases[] = {
        {"@texture t @layer 16", "レイヤーの指定が間違ってます。16", 1},
        {"@texture t @scroll 3", "スクロールの指定が間違ってます。3", 1},
        {"@layer 1", "拡張データの記述が間違ってます。@layer", 0},
        {"@texture t @camera 0", "拡張データの記述が間違ってます。@camera", 1},
        {"@texture t alpha", "拡張データの記述が間違ってます。alpha", 1},
        {"@texture", "CXFileExtend: error: file(m.txt): line(1): 名前の指定がありません。", 0},
        {"@texture t @blend glow", "ブレンドの指定が間違ってます。glow", 1},
        {"@texture t @bump", "バンプの指定が間違ってます。null", 1},
        {"@texture t @anime 99999999999 1", "アニメーションの指定が間違ってます。99999999999", 1},
        {"@texture t @anime -1 1", "アニメーションの指定が間違ってます。-1", 1},
        {"@texture t @water 0.1 w", "水面の指定が間違ってます。w", 1},
    };
    for (const Case& c : cases) {
        testing_support::LogCapture log;
        CXFileExtend x;
        EXPECT_FALSE(parse(x, c.text)) << c.text;
        EXPECT_EQ(x.entries.size(), c.entries) << c.text;
        EXPECT_TRUE(log.contains(c.message)) << c.text << "\n" << log.text();
    }
    // An item's flag is set before its arguments fail.
    CXFileExtend bump;
    EXPECT_FALSE(parse(bump, "@texture t @bump"));
    EXPECT_EQ(bump.entries[0].flags & 0x80u, 0x80u);
}

TEST(XFileExtend, LoadsTheTextBesideAMesh) {
    testing_support::Sandbox sandbox;
    EXPECT_EQ(quenlow::field::MaterialExtensionPath("mesh\\map\\floor01.x"), "mesh\\map\\floor01.txt");
    // The dot in a folder name is not taken for an extension; .txt is added.
    EXPECT_EQ(quenlow::field::MaterialExtensionPath("a.b\\floor"), "a.b\\floor.txt");
    // No text beside the mesh gives null, which is told apart from a text that fails part way.
    EXPECT_EQ(quenlow::field::LoadMaterialExtension("mesh\\floor01.x"), nullptr);
    sandbox.WriteFile("program/mesh/floor01.txt", "@texture a.png @layer 2 @texture b.png @layer 99");
    testing_support::LogCapture log;
    auto x = quenlow::field::LoadMaterialExtension("mesh\\floor01.x");
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(x->entries.size(), 2u);  // kept up to the error
    EXPECT_EQ(x->entries[0].layer, 2);
    EXPECT_TRUE(log.contains("CXFileExtend: error: file(mesh\\floor01.txt): line(1)"));
}

}  // namespace xfile_extend_test
