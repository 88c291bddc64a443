// The animated figures: the description's own keys, automatic motion priorities,
// chaining of main and overlay groups, lip-sync windows, blinking about a base
// value, fade-outs, the offscreen size, shared and mip-mapped textures and the deferred
// release.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/settings.h"
#include "platform/d3d/resources.h"
#include "tests/scenario/live2d_fixture.h"

namespace live2d_test {

using scenario_test::Live2DTest;
namespace sc = quenlow::scenario;

// Drives the animated figures through small steps of time and checks the parameters, indices,
// lists and pixels they leave behind. The settings and premultiply tests call plain functions. The
// others take a figure from the fixture's Load(), start motions by group and index, and advance it
// with UpdateModel(), so a result depends on the steps summed so far. The live list, the texture
// records, the offscreen size and the mip-map setting are global, so tests that loop over rows
// reset or release what a row has used before the next one begins.
TEST(Live2DSettingsTest, GameKeysReadTheirDefaultsWhenMissingNullOrWrong) {
    sc::ModelSettingJsonEx s(scenario_test::Live2DTest::Description());
    ASSERT_TRUE(s.HasRoot());
    EXPECT_EQ(s.GetJumpIndex("Tap", 0), -1);   // null
    EXPECT_EQ(s.GetJumpIndex("Idle", 0), -1);  // missing
    EXPECT_EQ(s.GetJumpIndex("Idle", 1), 0);
    // One vector serves several calls, so a call must replace its contents: were Far's timers
    // appended to Tap's weights, the comparison with {2, -1} would meet four values.
    std::vector<float> values;
    EXPECT_EQ(s.GetLipWeights("Tap", 0, values), 2u);
    EXPECT_EQ(values, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(s.GetLipTimers("Far", 0, values), 2u);
    EXPECT_EQ(values, (std::vector<float>{2.0f, -1.0f}));
    EXPECT_EQ(s.GetLipWeights("Idle", 0, values), 0u);
    EXPECT_DOUBLE_EQ(s.GetBreathWeight("Tap", 0), 0.25);
    EXPECT_DOUBLE_EQ(s.GetBreathWeight("Idle", 0), 1.0);
    EXPECT_DOUBLE_EQ(s.GetEndDelay("Far", 0), 0.5);
    EXPECT_DOUBLE_EQ(s.GetMotionFadeOutTimeValue("Idle", 0), -1.0);
    EXPECT_EQ(s.GetMotionMemo("Idle"), "breathing");
    EXPECT_EQ(s.GetPartsNo(0), 1);
    EXPECT_EQ(s.GetPartsNo(1), 0);
    EXPECT_FLOAT_EQ(s.GetHitAreaScaleX(1), 2.0f);
    EXPECT_FLOAT_EQ(s.GetHitAreaScaleY(1), 1.0f);
    EXPECT_EQ(s.GetEyeBlinkParameterIds(), (std::vector<std::string>{"ParamEyeOpen"}));
    // The array and the null are well-formed JSON, yet they count as no root either: the top level
    // has to be an object.
    for (const char* bad : {"", "[1, 2]", "{\"a\": ", "null"})
        EXPECT_FALSE(sc::ModelSettingJsonEx(bad).HasRoot()) << bad;
}

TEST_F(Live2DTest, LoadFailsWithoutADescriptionAndJoinsTheLiveListOtherwise) {
    // A file that does not parse and a folder that does not exist both give nullptr. The exact
    // list at the end also shows that neither failed load left an entry behind.
    sandbox_.WriteFile("program/model/bad/bad.model3.json", "not json");
    EXPECT_EQ(Load("bad"), nullptr);
    EXPECT_EQ(Load("none"), nullptr);
    sc::LAppModel* hero = Load();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(sc::LiveModels(), std::vector<sc::LAppModel*>{hero});
}

TEST_F(Live2DTest, AutomaticPrioritiesRiseToThreeAndAnExplicitOneCanBeRefused) {
    sc::LAppModel* hero = Load();
    ASSERT_NE(hero, nullptr);
    std::vector<int32_t> priorities;
    // With -1 a start takes one more than the priority now playing, up to 3. The fourth start is
    // still accepted at 3 over a playing 3, while the explicit 2 after the loop is refused.
    for (int i = 0; i < 4; ++i) {
        EXPECT_GT(hero->StartMotionAt("Idle", 0, -1), 0);
        priorities.push_back(hero->priority);
    }
    EXPECT_EQ(priorities, (std::vector<int32_t>{1, 2, 3, 3}));
    EXPECT_EQ(hero->StartMotionAt("Idle", 0, 2), -1);  // a priority 3 motion plays
    // An unknown group gives 0, distinct from the -1 of a refusal and the positive result of a
    // start.
    EXPECT_EQ(hero->StartMotionAt("Nothing", 0, 3), 0);
}

TEST_F(Live2DTest, MainGroupInOrderLoopsThroughItsJumpIndex) {
    sc::LAppModel* hero = Load();
    ASSERT_NE(hero, nullptr);
    hero->StartMotionGroup("Idle", 2);
    // The first index is noted before any update and later ones only when they change. Index 0 has
    // no jump index and goes on to 1, whose jump index is 0, so 4.5 seconds hold four hand-overs.
    std::vector<int32_t> indices{hero->index};
    for (int frame = 0; frame < 45; ++frame) {
        hero->UpdateModel(0.1);
        if (indices.back() != hero->index) indices.push_back(hero->index);
    }
    EXPECT_EQ(indices, (std::vector<int32_t>{0, 1, 0, 1, 0}));
    // Chaining keeps the priority at 1; it does not climb as repeated starts with -1 do.
    EXPECT_EQ(hero->priority, 1);
}

TEST_F(Live2DTest, OverlayJumpingBackwardsEndsAndHandsBackToTheMainGroup) {
    sc::LAppModel* hero = Load();
    ASSERT_NE(hero, nullptr);
    hero->StartMotionGroup("Idle", 2);
    // Puts the main group in mid-motion before the overlay arrives.
    hero->UpdateModel(0.3);
    hero->StartMotionGroup("Wave", 1);
    EXPECT_EQ(hero->overlay_group, "Wave");
    for (int frame = 0; frame < 6; ++frame) hero->UpdateModel(0.1);
    EXPECT_EQ(hero->overlay_group, "Wave");
    EXPECT_EQ(hero->index, 1);
    // After 0.6 s the overlay is on its index 1; by 1.2 s its name is empty and a motion is
    // playing again under the main group.
    for (int frame = 0; frame < 6; ++frame) hero->UpdateModel(0.1);
    EXPECT_EQ(hero->overlay_group, "");
    EXPECT_EQ(hero->main_group, "Idle");
    EXPECT_FALSE(hero->Motions().IsFinished());
}

TEST_F(Live2DTest, LipTimersOpenOneWindowPerLipId) {
    sc::LAppModel* hero = Load();
    ASSERT_NE(hero, nullptr);
    hero->StartMotionAt("Tap", 0, -1);
    ASSERT_TRUE(hero->lip_sync);
    // With a lip value of 1 an open window shows the weight itself: 0.5 for A at 0.5 s, 1.0 for B
    // at 1.5 s.
    hero->lip_value = 1.0f;
    struct row_t {
        double until;
        float a, b;
    };
    // Weights 0.5 and 1.0 blend toward the lip value; outside a window toward 0.
    for (const row_t& row : {row_t{0.5, 0.5f, 0.0f}, row_t{1.5, 0.0f, 1.0f}, row_t{2.6, 0.0f, 0.0f}}) {
        while (hero->motion_time < row.until - 1e-9) hero->UpdateModel(0.1);
        // Time runs on from row to row, so the rows must stay in rising order. The 1e-9 in the
        // loop above keeps rounding in the summed 0.1 steps from adding one more step.
        EXPECT_NEAR(hero->Parameters().Get("ParamMouthA"), row.a, 1e-4) << row.until;
        EXPECT_NEAR(hero->Parameters().Get("ParamMouthB"), row.b, 1e-4) << row.until;
    }
}

TEST_F(Live2DTest, HalfClosedEyesBlinkBetweenTheirBaseAndZero) {
    sc::LAppModel* hero = Load();
    ASSERT_NE(hero, nullptr);
    // Each bound starts at the far end, so the first frame already replaces it. The 20 seconds
    // must contain a blink, in steps fine enough to catch the eye fully closed.
    float low = 1.0f, high = 0.0f;
    for (int frame = 0; frame < 2000; ++frame) {
        hero->UpdateModel(0.01);
        low = std::min(low, hero->Parameters().Get("ParamEyeOpen"));
        high = std::max(high, hero->Parameters().Get("ParamEyeOpen"));
    }
    EXPECT_FLOAT_EQ(high, 0.5f);
    EXPECT_FLOAT_EQ(low, 0.0f);
}

TEST_F(Live2DTest, ExpressionsLayerByPartNumber) {
    sc::LAppModel* hero = Load();
    ASSERT_NE(hero, nullptr);
    hero->SetExpression("smile");
    hero->UpdateModel(0.1);
    EXPECT_FLOAT_EQ(hero->Parameters().Get("ParamMouthB"), 0.5f);
    hero->SetExpression("missing");  // logs nothing without the debug switch, keeps the smile
    // The value is 0.5 again rather than 1.0, so an expression does not pile up on the frame
    // before.
    hero->UpdateModel(0.1);
    EXPECT_FLOAT_EQ(hero->Parameters().Get("ParamMouthB"), 0.5f);
}

TEST_F(Live2DTest, HitAreaScaleWidensTheRectangleAboutItsCentre) {
    sc::LAppModel* hero = Load();
    ASSERT_NE(hero, nullptr);
    hero->position_x = 32, hero->position_y = 24;
    float l1, t1, r1, b1, l2, t2, r2, b2;
    ASSERT_TRUE(hero->GetHitAreaRect("Head", l1, t1, r1, b1));
    ASSERT_TRUE(hero->GetHitAreaRect("Wide", l2, t2, r2, b2));
    // The failed lookup must leave its outputs alone, since the checks below still read Wide's
    // rectangle from them.
    EXPECT_FALSE(hero->GetHitAreaRect("Feet", l2, t2, r2, b2));
    EXPECT_NEAR(r2 - l2, 2 * (r1 - l1), 1e-3);
    EXPECT_NEAR((l2 + r2) / 2, (l1 + r1) / 2, 1e-3);
    EXPECT_NEAR(t2 - t1, 4.0f, 1e-3);  // OffsetY moves it down by 4 design pixels
    EXPECT_TRUE(hero->HitTest("Head", (l1 + r1) / 2, (t1 + b1) / 2));
    // Wide shares Head's centre at twice the width, so a point just inside its right edge lies
    // outside Head.
    EXPECT_FALSE(hero->HitTest("Head", r2 - 0.1f, (t1 + b1) / 2));
    EXPECT_FALSE(hero->HitTest("Feet", 32, 24));
}

TEST_F(Live2DTest, OffscreenSizeIsThePowerOfTwoAboveTheLargerClientSide) {
    struct row_t {
        int32_t w, h;
        uint32_t size;
    };
    for (const row_t& row : {row_t{1280, 720, 2048}, row_t{1920, 1080, 2048}, row_t{2560, 1440, 4096},
                             row_t{1000, 4100, 8192}}) {
        // The size is computed once and kept, so without this every row would see the first row's
        // 2048.
        sc::ResetOffscreenSize();
        sc::live2d_view.client_width = row.w, sc::live2d_view.client_height = row.h;
        EXPECT_EQ(sc::GetOffscreenSize(), row.size) << row.w;
        sc::live2d_view.client_width = 1;  // kept once computed
        EXPECT_EQ(sc::GetOffscreenSize(), row.size);
    }
}

TEST_F(Live2DTest, OneTexturePathMakesTwoRecordsOverOneTexture) {
    const std::string path = sandbox_.program() + "model/hero/hero.png";
    const sc::live2d_texture_t* first = sc::LoadLive2DTexture(path.c_str(), false, 1);
    ASSERT_NE(first, nullptr);
    D3DTexture* texture = first->texture.get();
    // The id and the texture pointer are copied out before the second load, and nothing after it
    // reads through the first record.
    const uint32_t first_id = first->id;
    const sc::live2d_texture_t* second = sc::LoadLive2DTexture(path.c_str(), true, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->texture.get(), texture);
    EXPECT_NE(second->id, first_id);
    EXPECT_EQ(sc::Live2DTextures().size(), 2u);
    EXPECT_EQ(sc::LoadLive2DTexture((path + "x").c_str(), false, 1), nullptr);
    // Releasing one record leaves the other in place.
    sc::ReleaseLive2DTexture(first_id);
    EXPECT_EQ(sc::Live2DTextures().size(), 1u);
}

// A figure's textures get their mip chain only while mip maps are on; premultiplying
// reaches every level, so a figure drawn small keeps its colours.
TEST_F(Live2DTest, TexturesTakeTheirMipChainFromTheSettingAndPremultiplyEveryLevel) {
    // One colour throughout makes every level alike. At alpha 0x80 the factor is 129/256, so FF,
    // 80, 40 become 80, 40, 20. A side of 8 gives four levels: 8, 4, 2, 1.
    const std::vector<uint8_t> png = Png(8, 8, std::vector<uint32_t>(64, 0x80FF8040u), true);
    sandbox_.WriteFile("program/half.png", std::string(png.begin(), png.end()));
    const std::string path = sandbox_.program() + "half.png";
    const int32_t saved = quenlow::graphic::settings::mip_map;
    for (const int32_t mip_map : {0, 1}) {
        quenlow::graphic::settings::mip_map = mip_map;
        const sc::live2d_texture_t* t = sc::LoadLive2DTexture(path.c_str(), true, 0);
        ASSERT_NE(t, nullptr);
        d3d::Texture* plain = t->texture->plain();
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->level_count(), mip_map ? 4u : 1u) << mip_map;
        const uint32_t last = plain->level_count() - 1;
        d3d::LockedRect locked;
        ASSERT_TRUE(d3d::Succeeded(plain->LockRect(last, &locked, nullptr, 0)));
        EXPECT_EQ(*static_cast<const uint32_t*>(locked.bits), 0x80804020u) << "level " << last;
        plain->UnlockRect(last);
        // Records of one path share a texture, so the second pass would otherwise meet the one
        // made without mip maps.
        sc::ReleaseAllLive2DTextures();
    }
    quenlow::graphic::settings::mip_map = saved;
}

// The first motion of a figure ends without a fade; a later one takes its own fade-out
// time from the description when it hands over.
TEST_F(Live2DTest, TheFirstMotionEndsWithoutAFadeOutAndAHandOverGivesTheNewOnesFadeOut) {
    struct row_t {
        bool after_another;
        float angle;  // ParamAngleX 0.1 s before the end: 9 at full weight
    };
    for (const row_t row : {row_t{false, 9.0f}, row_t{true, 4.5f}}) {
        sc::LAppModel* hero = Load();
        ASSERT_NE(hero, nullptr);
        // Without breath records only the motion moves the angle.
        hero->breath.records.clear();
        if (row.after_another) hero->StartMotionAt("Idle", 0, -1);
        ASSERT_GT(hero->StartMotionAt("Idle", 1, -1), 0);
        hero->UpdateModel(0.9);
        EXPECT_NEAR(hero->Parameters().Get("ParamAngleX"), row.angle, 1e-3) << row.after_another;
        // Each row needs a figure that has played nothing yet, so the old one goes before the next
        // Load().
        sc::ReleaseAllModels();
        sc::FlushReleasedModels(true);
        sc::ReleaseAllLive2DTextures();
    }
}

TEST(Live2DPremultiplyTest, ChannelsScaleByAlphaPlusOneOver256) {
    // Alpha itself is kept. FF gives 256/256 and changes nothing; 7F gives 128/256, so FF becomes
    // 7F (127.5 cut down) and 80 becomes 40.
    EXPECT_EQ(sc::PremultiplyPixel(0xFF102030u), 0xFF102030u);
    EXPECT_EQ(sc::PremultiplyPixel(0x00FFFFFFu), 0x00000000u);
    EXPECT_EQ(sc::PremultiplyPixel(0x7FFF8000u), 0x7F7F4000u);
}

TEST_F(Live2DTest, ReleasedModelsGoAtTheSecondDrawingAndTheClockGathersSmallSteps) {
    sc::LAppModel* hero = Load();
    ASSERT_NE(hero, nullptr);
    // A step of 0.001 is held back rather than lost: the next 0.0015 moves the clock by the whole
    // 0.0025.
    sc::UpdateAllModels(0.001);
    EXPECT_DOUBLE_EQ(hero->model_time, 0.0);
    sc::UpdateAllModels(0.0015);
    EXPECT_DOUBLE_EQ(hero->model_time, 0.0025);
    sc::ReleaseAllModels();
    // The figure leaves the live list at once, but its textures last until the second flush.
    EXPECT_TRUE(sc::LiveModels().empty());
    // A figure that is gone has given its textures back.
    ASSERT_FALSE(sc::Live2DTextures().empty());
    sc::FlushReleasedModels();
    EXPECT_FALSE(sc::Live2DTextures().empty()) << "kept through the first drawing";
    sc::FlushReleasedModels();
    EXPECT_TRUE(sc::Live2DTextures().empty()) << "gone at the second";
}

}  // namespace live2d_test
