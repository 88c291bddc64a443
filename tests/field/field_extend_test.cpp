/*
 * Checks how the text of a field description becomes an SFieldExtend record: commands that start
 * with @, their optional values and defaults, and the logged errors for malformed input. Most
 * tests pass text through parse, which runs a loader over a record the test owns, and then compare
 * the record's fields. The last one goes through LoadFieldDescription and real files in a sandbox
 * instead.
 */
#include "field/field_extend.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/decimal_comma_locale.h"
#include "tests/support/log_capture.h"
#include "tests/support/sandbox.h"

namespace field_extend_test {

using quenlow::field::CFieldExtend;
using quenlow::field::SFieldExtend;

// The loader writes straight into the caller's record, so a second call on the same record adds to
// what the first one left. The path opens no file here; it is the name that error messages report.
bool parse(SFieldExtend& record, const std::string& text, const char* path = "t_env.txt") {
    CFieldExtend loader(record);
    loader.set_path(path);
    return loader.LoadFromMemory(text.data(), text.size());
}

TEST(FieldExtend, ReadsTheDescription) {
    // Commands need no line breaks between them: @specular ends the optional values of @shadowmap,
    // whose bias therefore keeps its default of 0.01.
    SFieldExtend r;
    ASSERT_TRUE(parse(r,
                      "@glare\r\n@camera_axis 300 20\r\n@bg_color 256 0 0\r\n@shadowmap 0.5 @specular\r\n"
                      "@light 255 0 0 0 90"));
    // A bare @glare still switches to a full set of default values.
    EXPECT_EQ(r.glare.streaks, 4);
    EXPECT_EQ(r.glare.steps, 2);
    EXPECT_FLOAT_EQ(r.glare.spread, 0.06f);
    EXPECT_FLOAT_EQ(r.glare.level, 0.3f);
    EXPECT_FLOAT_EQ(r.glare.scene_alpha, 0.0f);
    EXPECT_FLOAT_EQ(r.limits.lower[3], 5.2359877f);
    // The upper limit of 20 degrees lies below the lower one of 300, so a full turn is added: 380
    // degrees is 6.632 radians.
    EXPECT_FLOAT_EQ(r.limits.upper[3], 6.6322513f);
    // Colour parts keep only their low eight bits, so a red of 256 becomes 0 and the result is
    // opaque black.
    EXPECT_EQ(r.background.colour, 0xFF000000u);
    EXPECT_FLOAT_EQ(r.shadow.map_strength, 0.5f);
    EXPECT_FLOAT_EQ(r.shadow.map_bias, 0.01f);
    EXPECT_EQ(r.specular, 1);
    const auto& l = r.lights[0];
    EXPECT_EQ(l.enabled, 1);
    EXPECT_FLOAT_EQ(l.light.diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(l.light.diffuse.g, 0.0f);
    EXPECT_FLOAT_EQ(l.light.diffuse.a, 1.0f);
    // Ambient is a tenth of the diffuse colour, alpha included.
    EXPECT_FLOAT_EQ(l.light.ambient.r, 0.1f);
    EXPECT_FLOAT_EQ(l.light.ambient.a, 0.1f);
    // The angles 0 and 90 give a unit vector along +y; the tolerance absorbs the rounding of sine
    // and cosine.
    EXPECT_NEAR(l.light.direction.x, 0.0f, 1e-6f);
    EXPECT_NEAR(l.light.direction.y, 1.0f, 1e-6f);
    EXPECT_NEAR(l.light.direction.z, 0.0f, 1e-6f);
    // The text names neither perspective nor camera, so both keep the record's initial values.
    EXPECT_FLOAT_EQ(r.perspective.fov_y, 0.19634955f);
    EXPECT_FLOAT_EQ(r.camera.distance, 80.0f);
}

// A desktop language that writes "1,5" must not cut the description's reals at the
// point: "0.25" is a quarter, not 0.
TEST(FieldExtend, RealsReadTheSameUnderADecimalCommaLocale) {
    testing_support::DecimalCommaLocale comma;
    // The machine may not have such a locale installed, and the test proves nothing without it.
    if (!comma.active()) GTEST_SKIP() << comma.why();
    SFieldExtend r;
    ASSERT_TRUE(parse(r, "@shadowmap 0.25 0.125\r\n@perspective 45 1.5 500.75 1.25"));
    EXPECT_FLOAT_EQ(r.shadow.map_strength, 0.25f);
    EXPECT_FLOAT_EQ(r.shadow.map_bias, 0.125f);
    EXPECT_FLOAT_EQ(r.perspective.z_near, 1.5f);
    EXPECT_FLOAT_EQ(r.perspective.z_far, 500.75f);
    EXPECT_FLOAT_EQ(r.perspective.aspect, 1.25f);
}

TEST(FieldExtend, OptionalValuesAndTheirDefaults) {
    SFieldExtend r;
    ASSERT_TRUE(parse(r, "@shadowmap"));
    EXPECT_FLOAT_EQ(r.shadow.map_strength, 0.7f);
    EXPECT_FLOAT_EQ(r.shadow.map_bias, 0.01f);

    SFieldExtend p;
    ASSERT_TRUE(parse(p, "@perspective 45 2 500"));
    EXPECT_FLOAT_EQ(p.perspective.aspect, quenlow::field::DefaultAspect());
    EXPECT_FLOAT_EQ(p.perspective.z_far, 500.0f);
    // The glare values come in the order level, scene alpha, spread, streaks, steps.
    ASSERT_TRUE(parse(p, "@perspective 45 2 500 1.5 @glare 0.5 0.25 0.1 1 3"));
    EXPECT_FLOAT_EQ(p.perspective.aspect, 1.5f);
    EXPECT_EQ(p.glare.streaks, 1);
    EXPECT_EQ(p.glare.steps, 3);
    EXPECT_FLOAT_EQ(p.glare.spread, 0.1f);
    EXPECT_FLOAT_EQ(p.glare.level, 0.5f);
    EXPECT_FLOAT_EQ(p.glare.scene_alpha, 0.25f);

    SFieldExtend b;
    ASSERT_TRUE(parse(b, "@bg_image sky.png 2 3"));
    // With no @bg_color the image is tinted white, which leaves its own colours as they are;
    // below, a black given before the image is kept.
    EXPECT_EQ(b.background.colour, 0xFFFFFFFFu);
    EXPECT_EQ(b.background.image, "sky.png");
    ASSERT_TRUE(
        parse(b, "@bg_color 0 0 0 @bg_image \"far hills.png\" 1 1 @bg_form landscape @sky s.png 0.5 0"));
    EXPECT_EQ(b.background.colour, 0xFF000000u);
    EXPECT_EQ(b.background.image, "far hills.png");
    EXPECT_EQ(b.background.form, 3);
    EXPECT_FLOAT_EQ(b.background.landscape, 0.0f);
    EXPECT_EQ(b.sky.image, "s.png");
    EXPECT_FLOAT_EQ(b.sky.scroll_u, 0.5f);
}

// A text without commands is a success, not an error, and the record keeps its defaults.
TEST(FieldExtend, EmptyTextsChangeNothing) {
    for (const char* text : {"", "// a comment\r\n\r\n"}) {
        SFieldExtend r;
        ASSERT_TRUE(parse(r, text));
        EXPECT_EQ(r.ambient, 0xFF000000u);
        EXPECT_EQ(r.lights[0].enabled, 0);
        EXPECT_FLOAT_EQ(r.limits.upper[5], 240.0f);
    }
}

TEST(FieldExtend, ErrorsNameTheCommandAndToken) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The first case shows that comment lines count towards the reported line number. A value
    // missing at the end of the text is reported as null, a number too large for a real is
    // refused, and a command standing where a value is required is named as the bad token.
    const Case cases[] = {
        {"@specular\r\n// c\r\n@bogus",
         "CFieldExtend: error: file(t_env.txt): line(3): 拡張データの記述が間違ってます。@bogus"},
        {"@texture a.png", "拡張データの記述が間違ってます。@texture"},
        {"flat", "拡張データの記述が間違ってます。flat"},
        {"@fog 10 100 255 x 0", "フォグの指定が間違ってます。x"},
        {"@camera 0 0 0 0 0", "カメラの指定が間違ってます。null"},
        {"@camera_axis 1e999 0", "カメラ方角範囲の指定が間違ってます。1e999"},
        {"@bg_form round", "バックグラウンド形状の指定が間違ってます。round"},
        {"@glare 0.1 x", "グレアの指定が間違ってます。x"},
        {"@bg_image @sky", "バックグラウンド画像の指定が間違ってます。@sky"},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps the message of an earlier one from satisfying a later
        // check.
        testing_support::LogCapture log;
        SFieldExtend r;
        EXPECT_FALSE(parse(r, c.text)) << c.text;
        EXPECT_TRUE(log.contains(c.message)) << c.text << "\n" << log.text();
    }
}

TEST(FieldExtend, FarApartAzimuthLimitsEnd) {
    SFieldExtend r;
    // At this size a float cannot register one added turn, so raising the upper limit turn by turn
    // would never reach the lower one. Loading must still return, with the limits in order.
    ASSERT_TRUE(parse(r, "@camera_axis 1e30 -1e30"));
    EXPECT_GE(r.limits.upper[3], r.limits.lower[3]);
}

TEST(FieldExtend, TitleTakesSixToTwelveIntegers) {
    SFieldExtend r;
    EXPECT_TRUE(parse(r, "@title t 1 2 3 4 5 6 @specular"));
    EXPECT_EQ(r.specular, 1);
    // After the twelfth integer, further words are passed over until the next command, which is
    // still read.
    EXPECT_TRUE(parse(r, "@title t 1 2 3 4 5 6 7 8 9 10 11 12 skipped @ambient 1 2 3"));
    EXPECT_EQ(r.ambient, 0xFF010203u);
    testing_support::LogCapture log;
    // Five integers are one short, and the text ends there, so the error names null.
    EXPECT_FALSE(parse(r, "@title t 1 2 3 4 5"));
    EXPECT_TRUE(log.contains("タイトルの指定が間違ってます。null"));
}

TEST(FieldExtend, LoadsFromTheDataFolders) {
    testing_support::Sandbox sandbox;
    sandbox.WriteFile("program/mesh/map/c_env.txt", "@ambient 10 20 30\r\n@fog 5 50 1 2 3\r\n");
    SFieldExtend r;
    // A missing file makes the load return false.
    EXPECT_FALSE(quenlow::field::LoadFieldDescription(r, "mesh\\map\\none_env.txt"));
    // The path uses backslashes and is relative to a data folder; the sandbox holds the file under
    // program.
    EXPECT_TRUE(quenlow::field::LoadFieldDescription(r, "mesh\\map\\c_env.txt"));
    // The parts 10, 20, 30 are packed as 0A, 14, 1E below an alpha of FF.
    EXPECT_EQ(r.ambient, 0xFF0A141Eu);
    EXPECT_EQ(r.fog.enabled, 1);
    EXPECT_EQ(r.fog.colour, 0xFF010203u);
    EXPECT_FLOAT_EQ(r.fog.end, 50.0f);
}

}  // namespace field_extend_test
