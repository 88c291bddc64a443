// The articulated-sprite kit's reader and its curves.
#include <gtest/gtest.h>

#include <map>

#include "platform/articulated/project.h"
#include "tests/puppet/articulated_fixture.h"
#include "tests/support/decimal_comma_locale.h"

namespace puppet_test {
namespace articulated_kit_test {

namespace kit = platform::articulated;

// Serves files from memory in place of a disk. The map is captured by value, so the reader stays
// valid after a temporary argument is gone. Lookup is by exact path, which means the keys also pin
// down how the loader joins folder and name: "maps/body.ssce" in "data/hero.sspj" must be asked
// for as "data/maps/body.ssce".
kit::FileReader Files(const std::map<std::string, std::string>& files) {
    return [files](const std::string& path, std::string& bytes) {
        auto it = files.find(path);
        if (it == files.end()) return false;
        bytes = it->second;
        return true;
    };
}

// Loads one project that packs many special cases into little XML: overridden defaults, an unknown
// attribute tag, a repeated key time, a nested value and an animation with no frames.
TEST(ArticulatedKit, ReadsTheFieldsThePlayerUses) {
    const std::string pack = Pack(
        "Hero",
        Part("root", 0, -1, "<inheritType>self</inheritType>") +
            Part("arm", 1, 0,
                 "<alphaBlendType>add</alphaBlendType><ineheritRates><HIDE>0</HIDE></ineheritRates>"),
        Values({"body.ssce"}),
        Anime(
            "walk", 24, 12,
            PartAnime("arm",
                      Attr("POSX", Key(0, "1.5") +
                                       "<key time=\"4\" ipType=\"bezier\"><curve>1 2 3 "
                                       "4</curve><value>3</value></key>" +
                                       Key(0, "9")) +
                          Attr("NOPE", Key(0, "1")) +
                          Attr("VCOL", Key(0, "<target>whole</target><color><rgba>FF00FF00</rgba></color>"))),
            "<overrideSettings>1</overrideSettings>") +
            Anime("idle", 0, 0, ""),
        "z");
    const std::string cells =
        "<SpriteStudioCellMap><imagePath>img\\body.png</imagePath><overrideTexSettings>true</"
        "overrideTexSettings>"
        "<wrapMode>mirror</wrapMode><filterMode>linear</filterMode><cells>" +
        Cell("head", "1 2", "3 4", "<pivot>0.25 -0.5</pivot><rotated>1</rotated>") +
        "</cells></SpriteStudioCellMap>";
    std::string error;
    auto project =
        kit::LoadProject("data/hero.sspj",
                         Files({{"data/hero.sspj", ProjectXml({"maps/body.ssce"}, {"hero.ssae"}, "images")},
                                {"data/maps/body.ssce", cells},
                                {"data/hero.ssae", pack}}),
                         &error);
    ASSERT_TRUE(project) << error;
    EXPECT_EQ(project->image_base_directory, "images");
    ASSERT_EQ(project->cell_maps.size(), 1u);
    const kit::CellMap& map = project->cell_maps[0];
    EXPECT_EQ(map.name, "body");  // a cell map without a name takes its file's
    // The path stays as written: the backslash is kept and the project's image base directory is
    // not put in front.
    EXPECT_EQ(map.image_path, "img\\body.png");
    // This flag is spelled "true" in the XML, while the cell's rotated flag and the animation's
    // override are spelled "1". Both spellings have to count as set.
    EXPECT_TRUE(map.override_tex_settings);
    EXPECT_EQ(map.wrap_mode, 2);
    EXPECT_EQ(map.filter_mode, 1);
    ASSERT_EQ(map.cells.size(), 1u);
    const kit::Cell& c = map.cells[0];
    EXPECT_EQ(std::vector<float>({c.x, c.y, c.w, c.h, c.pivot_x, c.pivot_y}),
              std::vector<float>({1, 2, 3, 4, 0.25f, -0.5f}));
    EXPECT_TRUE(c.rotated);

    ASSERT_EQ(project->anime_packs.size(), 1u);
    const kit::AnimePack& p = project->anime_packs[0];
    EXPECT_EQ(p.name, "Hero");
    EXPECT_EQ(p.sort_mode, 1);
    // The pack's own list is kept verbatim, extension included, although the map it means loads
    // under the name "body".
    EXPECT_EQ(p.cellmap_names, std::vector<std::string>{"body.ssce"});
    ASSERT_EQ(p.parts.size(), 2u);
    EXPECT_EQ(p.parts[0].inherit_type, 1);
    EXPECT_EQ(p.parts[1].parent_index, 0);
    EXPECT_EQ(p.parts[1].type, 1);
    // The arm holds both "add" from the test and the fixture's default "mix" after it. The first
    // element wins, giving 2.
    EXPECT_EQ(p.parts[1].alpha_blend_type, 2);
    // The rates sit under the tag spelled "ineheritRates", which the reader must accept as well as
    // "inheritRates". HIDE is given as 0, and ALPH, which is not listed, keeps the default of 1.
    EXPECT_EQ(p.parts[1].inherit_rates[kit::kHide], 0.0f);
    EXPECT_EQ(p.parts[1].inherit_rates[kit::kAlph], 1.0f);
    ASSERT_EQ(p.animations.size(), 2u);
    const kit::Animation& walk = p.animations[0];
    EXPECT_EQ(walk.fps, 24);
    EXPECT_EQ(walk.frame_count, 12);
    EXPECT_TRUE(walk.override_settings);
    // The "idle" animation has an fps and frame count of 0 and no parts; it is still kept, with
    // its flag off.
    EXPECT_FALSE(p.animations[1].override_settings);
    ASSERT_EQ(walk.part_animes.size(), 1u);
    const auto& attrs = walk.part_animes[0].attributes;
    ASSERT_EQ(attrs.size(), 2u);  // the unknown tag is dropped
    EXPECT_EQ(attrs[0].kind, kit::kPosX);
    ASSERT_EQ(attrs[0].keys.size(), 2u);  // a second key at frame 0 is dropped
    // Scalar values stay text at this stage; "1.5" also shows that the first key at frame 0 won
    // over the later "9".
    EXPECT_EQ(attrs[0].keys[0].value.text, "1.5");
    EXPECT_EQ(attrs[0].keys[1].ip_type, kit::kIpBezier);
    // The four curve numbers are read in order, so the last one of "1 2 3 4" is the end value.
    EXPECT_EQ(attrs[0].keys[1].curve.end_value, 4.0f);
    // A value with child elements becomes name and value pairs in document order: member 0 is
    // target, member 1 is color, and the first member of color is rgba.
    ASSERT_EQ(attrs[1].keys[0].value.members.size(), 2u);
    EXPECT_EQ(attrs[1].keys[0].value.members[1].second.members[0].second.text, "FF00FF00");
}

// A desktop language that writes "1,5": the fractions of a project read as they are
// written, a part's inherited rates as well as a cell's pivot and a key's curve.
TEST(ArticulatedKit, ReadsFractionsUnderADecimalCommaLocale) {
    // Must exist before LoadProject runs, since the locale in force during parsing is what is
    // under test. Where it can't be activated, the test skips, because a pass would prove nothing.
    testing_support::DecimalCommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << comma.why();
    const std::string pack =
        Pack("Hero", Part("arm", 0, -1, "<inheritRates><ALPH>0.25</ALPH><HIDE>0.5</HIDE></inheritRates>"),
             Values({"body.ssce"}),
             Anime("walk", 24, 12,
                   PartAnime("arm", Attr("POSX",
                                         "<key time=\"4\" ipType=\"bezier\"><curve>1.5 2 3 "
                                         "4.75</curve><value>3</value></key>"))),
             "z");
    const std::string cells = "<SpriteStudioCellMap><imagePath>body.png</imagePath><cells>" +
                              Cell("head", "1 2", "3 4", "<pivot>0.25 -0.5</pivot>") +
                              "</cells></SpriteStudioCellMap>";
    std::string error;
    auto project = kit::LoadProject("data/hero.sspj",
                                    Files({{"data/hero.sspj", ProjectXml({"body.ssce"}, {"hero.ssae"})},
                                           {"data/body.ssce", cells},
                                           {"data/hero.ssae", pack}}),
                                    &error);
    ASSERT_TRUE(project) << error;
    ASSERT_EQ(project->anime_packs.size(), 1u);
    const kit::AnimePack& p = project->anime_packs[0];
    ASSERT_EQ(p.parts.size(), 1u);
    // Parsing that followed the locale would stop at the point and read 0.25 as 0. The fractions
    // used here are exact in binary, so comparing floats for equality is sound.
    EXPECT_EQ(p.parts[0].inherit_rates[kit::kAlph], 0.25f);
    EXPECT_EQ(p.parts[0].inherit_rates[kit::kHide], 0.5f);
    ASSERT_EQ(p.animations.size(), 1u);
    ASSERT_EQ(p.animations[0].part_animes.size(), 1u);
    ASSERT_EQ(p.animations[0].part_animes[0].attributes.size(), 1u);
    // at() throws on an empty key list, so a missing key fails the test without reading out of
    // bounds.
    const kit::Keyframe& key = p.animations[0].part_animes[0].attributes[0].keys.at(0);
    EXPECT_EQ(key.curve.start_time, 1.5f);
    EXPECT_EQ(key.curve.end_value, 4.75f);
    ASSERT_EQ(project->cell_maps.size(), 1u);
    ASSERT_EQ(project->cell_maps[0].cells.size(), 1u);
    EXPECT_EQ(project->cell_maps[0].cells[0].pivot_x, 0.25f);
    EXPECT_EQ(project->cell_maps[0].cells[0].pivot_y, -0.5f);
}

// LoadProject must return null and fill in the error text for each case, whether the project or a
// file it names is at fault.
TEST(ArticulatedKit, FailsOnMissingOrWrongFilesAndNamesOutsideTheProject) {
    const std::string pack = Pack("p", "", "", "");
    struct Case {
        const char* what;
        std::string project;
        std::map<std::string, std::string> files;
    };
    // In the "parent folder" and "absolute" cases a valid pack does exist at the path the name
    // leads to. From folder "d", "..\p.ssae" leads to "p.ssae". A loader that followed the name
    // would succeed, so the failure has to come from rejecting the name itself, with the backslash
    // treated as a separator.
    const Case cases[] = {
        {"missing pack", ProjectXml({}, {"p.ssae"}), {}},
        {"wrong root", ProjectXml({}, {"p.ssae"}), {{"d/p.ssae", "<SpriteStudioCellMap/>"}}},
        {"not XML", ProjectXml({}, {"p.ssae"}), {{"d/p.ssae", "<<"}}},
        {"parent folder", ProjectXml({}, {"..\\p.ssae"}), {{"p.ssae", pack}}},
        {"absolute", ProjectXml({}, {"/d/p.ssae"}), {{"/d/p.ssae", pack}}},
        {"project of another kind", "<SpriteStudioAnimePack/>", {}},
    };
    for (const Case& c : cases) {
        auto files = c.files;
        // Added to a copy, because the cases are const and the project text is a field of its own.
        files["d/x.sspj"] = c.project;
        std::string error;
        EXPECT_EQ(kit::LoadProject("d/x.sspj", Files(files), &error), nullptr) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(ArticulatedKit, Curves) {
    const kit::Curve flat{};
    const kit::Curve handles{0, 2, 0, -1, 0, 0};
    struct Case {
        int type;
        kit::Curve curve;
        float t, expected;
    };
    // All cases run from 2 to 10, a range of 8. Types none and invalid hold the start value.
    // Linear at 0.25 gives 2 + 8 * 0.25 = 4. At 0.5, acceleration squares the time, 2 + 8 * 0.25 =
    // 4, and deceleration mirrors it, 2 + 8 * 0.75 = 8. Hermite handles count relative to the key
    // values: zero handles give 6 + 0.125 * (0 - 2) - 0.125 * (0 - 10) = 7, and handles 2 and -1
    // give 6 + 0 + 0.125 * 11 = 7.375.
    for (const Case& c : {Case{kit::kIpNone, flat, 0.5f, 2}, Case{kit::kIpInvalid, flat, 0.5f, 2},
                          Case{kit::kIpLinear, flat, 0.25f, 4}, Case{kit::kIpAcceleration, flat, 0.5f, 4},
                          Case{kit::kIpDeceleration, flat, 0.5f, 8}, Case{kit::kIpHermite, flat, 0.5f, 7},
                          Case{kit::kIpHermite, handles, 0.5f, 7.375f}}) {
        EXPECT_FLOAT_EQ(kit::CurveValue(c.type, c.curve, c.t, 2, 10), c.expected) << c.type << " " << c.t;
    }
    // Bézier with zero handles is the straight line within the search's resolution.
    for (float t : {0.1f, 0.3f, 0.5f, 0.9f}) {
        const kit::Curve keys{0, 0, 0, 0, 0, 10};
        // At t = 0.3 the line gives 2 + 8 * 0.3 = 4.4. The tolerance is 1/256 of the value range,
        // 0.03125, since the search for the curve parameter ends at a finite step.
        EXPECT_NEAR(kit::CurveValue(kit::kIpBezier, keys, t, 2, 10), 2 + 8 * t, 8.0f / 256) << t;
    }
}

}  // namespace articulated_kit_test
}  // namespace puppet_test
