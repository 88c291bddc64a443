// Stand pictures at their places (poses, moves, removal, side variants), the face
// picture, the eyes of a figure following the cursor, and the pictures of a
// cross-fade half way and of a figure at rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <lua.hpp>
#include <string>
#include <vector>

#include "battle/system/script_api.h"
#include "graphics/image_cache.h"
#include "platform/d3d/counters.h"
#include "platform/d3d/device.h"
#include "platform/d3d/gl_core.h"
#include "scenario/commands/scene_commands.h"
#include "scenario/layers/l2d_layer.h"
#include "scenario/layers/layer_actions.h"
#include "scenario/layers/layer_commands.h"
#include "scenario/layers/scene_draw.h"
#include "scenario/live2d/live2d_model.h"
#include "scenario/live2d/live2d_runtime.h"
#include "scenario/live2d/live2d_target.h"
#include "scenario/script_api/script_api.h"
#include "scenario/script_api/title_services.h"
#include "scenario/stand_pictures.h"
#include "scenario/windows/face_picture.h"
#include "scenario/windows/message_window.h"
#include "tests/engine/fakes.h"
#include "tests/graphics/d3d/device_probe.h"
#include "tests/graphics/golden.h"
#include "tests/graphics/image_cache_probe.h"
#include "tests/scenario/fake_title.h"
#include "tests/scenario/live2d_fixture.h"

namespace stands_test {

namespace sc = quenlow::scenario;

class StandTest : public scenario_test::Live2DTest {
protected:
    void SetUp() override {
        Live2DTest::SetUp();
        WriteFlat("stand", "s_a01b", 16, 24, 0xFFFF0000u);
        WriteFlat("stand", "s_a01c", 16, 24, 0xFF0000FFu);
        WriteFlat("stand", "s_x01l", 8, 8, 0xFF00FF00u);
        WriteFlat("stand", "s_x01r", 8, 8, 0xFF00FFFFu);
        WriteFlat("face", "hero", 8, 8, 0xFFFFFF00u);
    }
    void TearDown() override {
        sc::L2DReactions().clear();
        sc::ReleaseFacePictures();
        Live2DTest::TearDown();
    }
    static bool Has(const std::string& name) {
        const auto names = Names();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    static void Step(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.1) sc::StepSceneLayers(0.1);
    }
};

TEST_F(StandTest, AnotherPoseAtCodeOneCrossFadesAtTheOldPlace) {
    ASSERT_NE(sc::ShowStand("s_a01b", 4, 0.0, 0), nullptr);
    CLayer* c = sc::ShowStand("s_a01c", 1, 0.5, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(Has("FADE"));
    EXPECT_FALSE(Has("s_a01b"));
    EXPECT_EQ(c->stand_position, 4);
    EXPECT_FLOAT_EQ(c->position.x, 64 * 0.25f);
    EXPECT_EQ(sc::FindLayer("s_a01c")->priority, 108);
    // With a place of its own the other pose stays.
    ASSERT_NE(sc::ShowStand("s_a01b", 5, 0.0, 0), nullptr);
    EXPECT_TRUE(Has("s_a01b") && Has("s_a01c"));
    // A prefix of a stand's name is that stand.
    EXPECT_EQ(sc::ShowStand("s_a01", 1, 0.0, 0), sc::FindLayerPlane("s_a01c"));
}

TEST_F(StandTest, TheSameStandStaysAtItsCodeAndGlidesToAnother) {
    CLayer* b = sc::ShowStand("s_a01b", 4, 0.0, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(sc::ShowStand("s_a01b", 4, 0.5, 0), b);
    EXPECT_TRUE(b->program.empty());
    EXPECT_EQ(sc::ShowStand("s_a01b", 5, 0.5, 0), b);
    EXPECT_EQ(b->stand_position, 5);
    EXPECT_EQ(sc::FindLayer("s_a01b")->priority, 109);
    Step(0.6);
    EXPECT_FLOAT_EQ(b->position.x, 64 * 0.75f);
    EXPECT_FLOAT_EQ(b->scale.x, 0.8f);
}

TEST_F(StandTest, AnEmptyNameRemovesTheStandAtTheCode) {
    ASSERT_NE(sc::ShowStand("s_a01b", 4, 0.0, 0), nullptr);
    EXPECT_EQ(sc::ShowStand("", 4, 0.0, 0), nullptr);
    EXPECT_FALSE(Has("s_a01b"));
    ASSERT_NE(sc::ShowStand("s_a01b", 4, 0.0, 0), nullptr);
    EXPECT_EQ(sc::ShowStand("", 4, 0.3, 0), nullptr);
    EXPECT_TRUE(Has("s_a01b"));
    Step(0.5);
    EXPECT_FALSE(Has("s_a01b"));
}

TEST_F(StandTest, AStandWithoutItsOwnPictureTakesTheSideVariant) {
    for (int32_t code = 2; code <= 10; ++code) {
        CLayer* x = sc::ShowStand("s_x01", code, 0.0, 0);
        ASSERT_NE(x, nullptr) << code;
        const bool left = code == 4 || code == 7 || code == 9;
        const std::string path = x->texture->path;
        EXPECT_NE(path.find(left ? "s_x01l" : "s_x01r"), std::string::npos) << code << " " << path;
        sc::RemoveLayers(nullptr);
    }
}

TEST_F(StandTest, SetFaceShowsAPictureAndAStarRemovesIt) {
    sc::SetFace("hero");
    EXPECT_TRUE(sc::Window(sc::CurrentWindowIndex()).face_shown);
    sc::SetFace("*");
    EXPECT_FALSE(sc::Window(sc::CurrentWindowIndex()).face_shown);
    sc::SetFace("missing");
    EXPECT_FALSE(sc::Window(sc::CurrentWindowIndex()).face_shown);
}

TEST_F(StandTest, EyesFollowTheCursorAndReturnEightSecondsAfterTheLastMove) {
    WriteHero("s_hero");
    CL2DModel* model = sc::ShowL2DStand("s_hero", 3, 0.0, 0);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->stand_position, 3);
    sc::L2DReaction eyes;
    eyes.layer = "s_hero";
    eyes.kind = 1;
    sc::L2DReactions().push_back(eyes);
    sc::reaction_input_t input{64.0f, 0.0f, true, false};  // top right
    sc::UpdateL2DReactions(1.0, input);
    EXPECT_DOUBLE_EQ(sc::L2DReactions()[0].countdown, 8.0);
    EXPECT_GT(model->drag_target_x, 0.5f);
    EXPECT_GT(model->drag_target_y, 0.5f);
    input.active = false;
    for (int s = 0; s < 7; ++s) sc::UpdateL2DReactions(1.0, input);
    EXPECT_GT(model->drag_weight, 0.0);
    sc::UpdateL2DReactions(1.0, input);
    EXPECT_DOUBLE_EQ(sc::L2DReactions()[0].countdown, 0.0);
    EXPECT_DOUBLE_EQ(model->drag_weight, 0.0);
    // A removed figure takes its reactions with it.
    sc::RemoveLayers(nullptr);
    sc::UpdateL2DReactions(1.0, input);
    EXPECT_TRUE(sc::L2DReactions().empty());
}

// A figure follows the stand pictures' steps: a new one fades in, one sent to another
// place glides and zooms there with the ease, the scene's own actions run as its
// program, and an empty name at its place fades it out and takes it away.
TEST_F(StandTest, AFigureFadesInGlidesWithItsEaseAndFadesOut) {
    WriteHero("s_hero");
    CL2DModel* model = sc::ShowL2DStand("s_hero", 4, 0.5, 0);
    ASSERT_NE(model, nullptr);
    EXPECT_FLOAT_EQ(model->opacity, 0.0f);
    Step(0.6);
    EXPECT_FLOAT_EQ(model->opacity, 1.0f);
    const float from = 64 * 0.25f, to = 64 * 0.75f;
    EXPECT_EQ(sc::ShowL2DStand("s_hero", 5, 1.0, 2), model);  // an ease that starts slowly
    EXPECT_EQ(model->stand_position, 5);
    EXPECT_EQ(sc::FindLayer("s_hero")->priority, 109);
    EXPECT_FLOAT_EQ(model->position_x, from);
    Step(0.5);
    EXPECT_GT(model->position_x, from);
    EXPECT_LT(model->position_x, (from + to) / 2) << "half the time, less than half the way";
    Step(0.6);
    EXPECT_FLOAT_EQ(model->position_x, to);
    EXPECT_FLOAT_EQ(model->scale_x, 0.8f);
    EXPECT_EQ(sc::ShowL2DStand("", 5, 0.3, 0), nullptr);
    EXPECT_TRUE(Has("s_hero"));
    Step(0.5);
    EXPECT_FALSE(Has("s_hero"));
    // A move given by the scene: the figure stands where the script put it.
    model = sc::ShowL2DStand("s_hero", 4, 0.0, 0);
    ASSERT_NE(model, nullptr);
    sc::AddLayerAction(3, 0, 0, 0, 0, "", 0, 0.01f, 0.0f, 0.0);
    sc::AddLayerAction(0, 0, 0, 0, 0, "s_hero", 0, 0.0f, 0.0f, 0.0);
    EXPECT_FLOAT_EQ(model->position_x, from + 12.8f);
    EXPECT_EQ(model->stand_position, 1);
}

// A touch area answers a click on it with its motion only while its switch is on.
TEST_F(StandTest, ATouchAreaAnswersAClickWhileItsSwitchIsOn) {
    WriteHero("s_hero");
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        CL2DModel* model = sc::ShowL2DStand("s_hero", 3, 0.0, 0);
        ASSERT_NE(model, nullptr);
        sc::L2DReaction touch;
        touch.layer = "s_hero";
        touch.kind = 2;
        touch.area = "Head";
        touch.motion = "Tap";
        touch.enabled = on;
        sc::L2DReactions() = {touch};
        float l, t, r, b;
        ASSERT_TRUE(model->GetHitAreaRect("Head", l, t, r, b));
        sc::UpdateL2DReactions(0.0, {(l + r) / 2, (t + b) / 2, true, true});
        EXPECT_EQ(!model->Motions().IsFinished(), on);
        sc::RemoveLayers(nullptr);
    }
}

// `_l2d_layer` loads "<name>\\<name>" into the layer "BG" unless named (priority 0, or 1
// when named), makes the layer current and marks the model seen; motions and
// expressions are marked under the model's name; "#" copies a figure where it stands.
TEST_F(StandTest, ScriptFiguresLoadFromTheirFolderAndAreMarkedSeen) {
    scenario_test::FakeTitle title;
    sc::InstallTitleServices(&title);
    quenlow::battle::add_script_functions(sc::StandScriptFunctions());
    lua_State* L = luaL_newstate();
    OpenScriptApi(L);
    const auto run = [L](const char* chunk) {
        if (luaL_dostring(L, chunk) == 0) return std::string();
        std::string error = lua_tostring(L, -1);
        lua_pop(L, 1);
        return error;
    };
    ClearImageFileCache();
    ASSERT_EQ(run("_l2d_layer('hero', '', -1)"), "");
    sc::SceneLayer* bg = sc::FindLayer("BG");
    ASSERT_TRUE(bg && bg->model);
    EXPECT_EQ(ImageCacheEntryCount(), 0u) << "a figure's textures are not kept in the image cache";
    EXPECT_EQ(bg->priority, 0);
    EXPECT_EQ(sc::CurrentLayerName(), "BG");
    ASSERT_EQ(run("_l2d_motion('Wave', '', 2) _l2d_express('smile', '')"), "");
    EXPECT_EQ(title.seen, (std::vector<std::string>{"hero", "hero_Wave", "hero_smile"}));
    bg->model->position_x = 5.0f;
    ASSERT_EQ(run("_l2d_layer('#', 'copy', -1) _l2d_layer('#missing', 'none', 3)"), "");
    CL2DModel* copy = sc::FindLayerModel("copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(sc::FindLayer("copy")->priority, 1);
    EXPECT_FLOAT_EQ(copy->position_x, 5.0f);
    EXPECT_EQ(sc::FindLayerModel("none"), nullptr);
    EXPECT_EQ(title.seen.size(), 3u) << "a copy is not marked again";
    lua_close(L);
    quenlow::battle::clear_script_functions();
    sc::InstallTitleServices(nullptr);
}

// `_wait` given a figure's layer answers what its program holds, as for pictures and
// sprites; a new speaker (`_name`) and a movie take the face beside the message away.
TEST_F(StandTest, AScriptWaitAsksAFigureAndANewSpeakerTakesTheFaceAway) {
    quenlow::battle::add_script_functions(sc::SceneScriptFunctions());
    lua_State* L = luaL_newstate();
    OpenScriptApi(L);
    const auto number = [L](const char* expression) {
        EXPECT_EQ(luaL_dostring(L, (std::string("return ") + expression).c_str()), 0) << expression;
        const double v = lua_tonumber(L, -1);
        lua_settop(L, 0);
        return v;
    };
    ASSERT_NE(sc::CreateL2DLayer("fig", sc::kLayerL2D, "hero\\hero", 1), nullptr);
    CL2DModel* model = sc::FindLayerModel("fig");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(number("_wait('fig', 0, false)"), 1.0) << "nothing pending";
    model->program.emplace_back(sc::kActionFade, 0.0f, 0.0f, 1.0, 0);
    model->program.back().state = sc::kActionActive;
    EXPECT_EQ(number("_wait('fig', 0, false)"), 2.0) << "a fade pending";
    EXPECT_EQ(number("_wait('nobody', 0, false)"), 0.0);

    const int window = sc::CurrentWindowIndex();
    sc::SetFace("hero");
    ASSERT_TRUE(sc::Window(window).face_shown);
    ASSERT_EQ(luaL_dostring(L, "_name('Aya')"), 0);
    EXPECT_FALSE(sc::Window(window).face_shown) << "a new speaker";
    sc::SetFace("hero");
    ASSERT_TRUE(sc::Window(window).face_shown);
    EXPECT_FALSE(sc::PlayMovie("opening"));
    EXPECT_FALSE(sc::Window(window).face_shown) << "a movie";
    lua_close(L);
    quenlow::battle::clear_script_functions();
}

// `_l2d_stand` with a fade longer than a frame asks the frame loop for two frames that
// start with a fresh clock; a shorter one, or one while skipping, asks for none.
TEST_F(StandTest, AFiguresFadeAsksForFramesWithAFreshClock) {
    quenlow::testing::FakeShell shell;
    WriteHero("s_hero");
    quenlow::battle::add_script_functions(sc::StandScriptFunctions());
    lua_State* L = luaL_newstate();
    OpenScriptApi(L);
    ASSERT_EQ(luaL_dostring(L, "_l2d_stand('s_hero', 4, 0.02, 0)"), 0);
    EXPECT_TRUE(shell.raised_frames.empty()) << "within a frame";
    ASSERT_EQ(luaL_dostring(L, "_l2d_stand('s_hero', 5, 0.5, 0)"), 0);
    EXPECT_EQ(shell.raised_frames, std::vector<int32_t>{2});
    quenlow::app::skip_mode = 1;
    ASSERT_EQ(luaL_dostring(L, "_l2d_stand('s_hero', 4, 0.5, 0)"), 0);
    quenlow::app::skip_mode = 0;
    EXPECT_EQ(shell.raised_frames.size(), 1u) << "no fade while skipping";
    lua_close(L);
    quenlow::battle::clear_script_functions();
}

TEST_F(StandTest, PictureOfACrossFadeHalfWay) {
    ASSERT_EQ(sc::ShowPicture("", "", 0xFF404040u, -1, 64.0f, 48.0f), S_OK);
    ASSERT_NE(sc::ShowStand("s_a01b", 4, 0.0, 0), nullptr);
    ASSERT_NE(sc::ShowStand("s_a01c", 1, 1.0, 0), nullptr);
    Step(0.5);
    sc::DrawScene(1.0f);
    EXPECT_TRUE(graphics_test::MatchesGolden(BackBuffer(), "stand_cross_fade_half_way.png", 2, 0));
}

TEST_F(StandTest, PictureOfAFigureAtRest) {
    ASSERT_EQ(sc::ShowPicture("", "", 0xFF404040u, -1, 64.0f, 48.0f), S_OK);
    CL2DModel* model = sc::CreateL2DLayer("hero", sc::kLayerL2D, "hero\\hero", 10);
    ASSERT_NE(model, nullptr);
    model->UpdateModel(0.0);
    sc::DrawScene(1.0f);
    EXPECT_TRUE(graphics_test::MatchesGolden(BackBuffer(), "figure_at_rest.png", 2, 0));
}

// While skipping, a figure is posed once at the normal pace before its first picture,
// even with the shared clock stopped; the clock's scale stays the script's.
TEST_F(StandTest, WhileSkippingANewFigureIsPosedBeforeItsFirstPicture) {
    for (const bool skipping : {false, true}) {
        ASSERT_EQ(sc::ShowPicture("", "", 0xFF404040u, -1, 64.0f, 48.0f), S_OK);
        CL2DModel* model = sc::CreateL2DLayer("hero", sc::kLayerL2D, "hero\\hero", 10);
        ASSERT_NE(model, nullptr);
        sc::Live2DClock().time_scale = 0.0;
        quenlow::app::skip_mode = skipping ? 1 : 0;
        sc::DrawScene(1.0f);
        const double posed = model->model_time;
        EXPECT_EQ(posed > 0.0, skipping) << skipping;
        EXPECT_EQ(sc::Live2DClock().time_scale, 0.0);
        sc::DrawScene(1.0f);
        EXPECT_EQ(model->model_time, posed) << "drawn once, it waits for the clock";
        quenlow::app::skip_mode = 0;
        sc::Live2DClock().time_scale = 1.0;
    }
}

// A figure whose pictures are premultiplied on loading looks as the straight one does:
// its colour is taken as it stands and covers by its alpha. (One colour under two
// alphas: between texels of different colour and alpha the filtered straight picture
// differs from the premultiplied one by its nature.)
TEST_F(StandTest, APremultipliedFigureLooksAsTheStraightOne) {
    std::vector<uint32_t> pixels(64);
    for (uint32_t i = 0; i < 64; ++i) pixels[i] = i / 8 < 4 ? 0x80FF8040u : 0x40FF8040u;
    const std::vector<uint8_t> png = Png(8, 8, pixels, true);
    sandbox_.WriteFile("program/model/hero/hero.png", std::string(png.begin(), png.end()));
    d3d::ArgbImage pictures[2];
    for (const bool premultiplied : {false, true}) {
        ASSERT_EQ(sc::ShowPicture("", "", 0xFF406080u, -1, 64.0f, 48.0f), S_OK);
        auto* model = new sc::LAppModel;
        ASSERT_TRUE(model->LoadModel(ModelPath("hero"), premultiplied));
        model->UpdateModel(0.0);
        ASSERT_EQ(sc::Live2DTextures().size(), 1u);
        sc::DrawScene(1.0f);
        model->DrawModel();
        pictures[premultiplied] = BackBuffer();
        sc::ReleaseAllModels();
        sc::FlushReleasedModels(true);
        sc::ReleaseAllLive2DTextures();
    }
    ASSERT_EQ(pictures[0].pixels.size(), pictures[1].pixels.size());
    uint32_t worst = 0, changed = 0;
    for (size_t i = 0; i < pictures[0].pixels.size(); ++i) {
        const uint32_t a = pictures[0].pixels[i], b = pictures[1].pixels[i];
        if (a != 0xFF406080u) ++changed;
        for (int shift : {0, 8, 16}) {
            const int32_t d =
                static_cast<int32_t>((a >> shift) & 0xFF) - static_cast<int32_t>((b >> shift) & 0xFF);
            worst = std::max(worst, static_cast<uint32_t>(std::abs(d)));
        }
    }
    EXPECT_GT(changed, 50u) << "the figure is drawn";
    EXPECT_LE(worst, 2u);
}

// Through the offscreen target (modes 1 and 2) a half-faded figure is its full picture
// at half strength: its face does not let the body beneath show through, as it does
// when the parts are drawn one by one (mode 0). Mode 3 ends the target's drawing and shows
// nothing; every mode leaves the sampler's addressing as it found it.
TEST_F(StandTest, AFadedFigureFadesAsOnePictureThroughItsTarget) {
    d3d::Device* device = D3DDevice();
    ASSERT_NE(device, nullptr);
    // A body reaching up behind the face.
    sandbox_.WriteFile("program/model/hero/hero.parts.json", R"({
  "Parts": [{"Id": "body", "Texture": 0, "Rect": [-0.2, -0.5, 0.4, 0.9], "UV": [0, 0, 1, 0.5]},
            {"Id": "head", "Texture": 0, "Rect": [-0.15, 0.1, 0.3, 0.3], "UV": [0, 0.5, 0.5, 1]}]})");
    auto draw = [&](int32_t mode, float opacity) {
        sc::Live2DViewRecord().mode = mode;
        EXPECT_EQ(sc::ShowPicture("", "", 0xFF406080u, -1, 64.0f, 48.0f), S_OK);
        auto* model = new sc::LAppModel;
        EXPECT_TRUE(model->LoadModel(ModelPath("hero"), false));
        model->UpdateModel(0.0);
        model->opacity = opacity;
        model->position_x = 32.0f, model->position_y = 24.0f;
        sc::DrawScene(1.0f);
        device->SetSamplerState(0, d3d::ss::kAddressU, d3d::address::kWrap);
        model->DrawModel();
        uint32_t address = 0;
        device->GetSamplerState(0, d3d::ss::kAddressU, &address);
        EXPECT_EQ(address, d3d::address::kWrap) << "mode " << mode;
        d3d::ArgbImage picture = BackBuffer();
        sc::ReleaseAllModels();
        sc::FlushReleasedModels(true);
        sc::ReleaseAllLive2DTextures();
        return picture;
    };
    const d3d::ArgbImage direct = draw(0, 1.0f), full = draw(2, 1.0f), half = draw(2, 0.5f),
                         own = draw(1, 0.5f), faded_direct = draw(0, 0.5f), none = draw(3, 1.0f);
    ASSERT_EQ(direct.pixels.size(), full.pixels.size());
    uint32_t worst_full = 0, worst_half = 0, worst_own = 0, shown = 0, see_through = 0;
    for (size_t i = 0; i < full.pixels.size(); ++i) {
        if (full.pixels[i] != 0xFF406080u) ++shown;
        EXPECT_EQ(none.pixels[i], 0xFF406080u) << "mode 3 shows nothing";
        bool differs = false;
        for (int shift : {0, 8, 16}) {
            auto c = [shift](uint32_t p) { return static_cast<int32_t>((p >> shift) & 0xFF); };
            const int32_t bg = c(0xFF406080u), expected = (c(full.pixels[i]) + bg) / 2;
            worst_full = std::max(worst_full,
                                  static_cast<uint32_t>(std::abs(c(full.pixels[i]) - c(direct.pixels[i]))));
            worst_half = std::max(worst_half, static_cast<uint32_t>(std::abs(c(half.pixels[i]) - expected)));
            worst_own =
                std::max(worst_own, static_cast<uint32_t>(std::abs(c(own.pixels[i]) - c(half.pixels[i]))));
            differs |= std::abs(c(faded_direct.pixels[i]) - c(half.pixels[i])) > 8;
        }
        if (differs) ++see_through;
    }
    EXPECT_GT(shown, 50u) << "the figure is drawn";
    EXPECT_LE(worst_full, 2u) << "at full opacity the target changes nothing";
    EXPECT_LE(worst_half, 2u) << "half the picture over half the scene, untinted";
    EXPECT_LE(worst_own, 1u) << "a figure's own target composes as the shared one";
    EXPECT_GT(see_through, 0u) << "drawn part by part, the body shows through the face";
    EXPECT_TRUE(graphics_test::MatchesGolden(half, "figure_half_opacity.png", 4, 8));
}

// A figure's parts are sampled linearly whatever filter the layer drawn before left
// (here a point filter): a black and white texel magnified show greys between them.
// The samplers are put back afterwards.
TEST_F(StandTest, AFiguresPartsAreSampledLinearlyWhateverTheFilterLeftBehind) {
    d3d::Device* device = D3DDevice();
    ASSERT_NE(device, nullptr);
    const std::vector<uint8_t> png = Png(2, 1, {0xFF000000u, 0xFFFFFFFFu}, true);
    sandbox_.WriteFile("program/model/hero/hero.png", std::string(png.begin(), png.end()));
    sandbox_.WriteFile("program/model/hero/hero.parts.json",
                       R"({"Parts": [{"Id": "body", "Texture": 0, "Rect": [-0.5, -0.5, 1.0, 1.0]}]})");
    ASSERT_EQ(sc::ShowPicture("", "", 0xFFFF0000u, -1, 64.0f, 48.0f), S_OK);
    auto* model = new sc::LAppModel;
    ASSERT_TRUE(model->LoadModel(ModelPath("hero"), false));
    model->UpdateModel(0.0);
    model->position_x = 32.0f, model->position_y = 24.0f;
    sc::DrawScene(1.0f);
    for (uint32_t type : {d3d::ss::kMinFilter, d3d::ss::kMagFilter})
        device->SetSamplerState(0, type, d3d::filter::kPoint);
    model->DrawModel();
    const d3d::ArgbImage picture = BackBuffer();
    uint32_t greys = 0, figure = 0;
    for (const uint32_t p : picture.pixels) {
        const uint32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        if (r != g || g != b) continue;  // the red ground
        ++figure;
        if (g > 0x20 && g < 0xE0) ++greys;
    }
    EXPECT_GT(figure, 100u) << "the figure is drawn";
    EXPECT_GT(greys, 10u) << "linear filtering blends the two texels";
    for (uint32_t type : {d3d::ss::kMinFilter, d3d::ss::kMagFilter}) {
        uint32_t filter = 0;
        device->GetSamplerState(0, type, &filter);
        EXPECT_EQ(filter, d3d::filter::kPoint) << type;
    }
}

// Ending a target's drawing: mode 0 touches nothing; a view without its sprite ends
// the drawing (and is rebuilt when flagged) but leaves the samplers alone, while a
// view with one sets them to clamp and back even when its mode draws no picture.
TEST_F(StandTest, TheTargetsEndLeavesTheSamplersWithoutASprite) {
    d3d::Device* device = D3DDevice();
    ASSERT_NE(device, nullptr);
    auto* model = new sc::LAppModel;
    ASSERT_TRUE(model->LoadModel(ModelPath("hero"), false));
    sc::live2d_view_record_t& view = sc::Live2DViewRecord();
    // The device's work for one begin and end of the model's target.
    auto finish = [&](int32_t mode, bool sprite, bool rebuild) {
        view.mode = mode;
        sc::BeginLive2DTarget(view, *model);
        view.has_sprite = sprite;
        view.rebuild = rebuild;
        const d3d::frame_counters_t before = d3d::DeviceCounters(*device);
        sc::FinishLive2DTargetDraw(view, *model);
        EXPECT_FALSE(view.mode == 2 ? view.target.drawing : model->own_target.drawing) << mode;
        return d3d::CountersSince(d3d::DeviceCounters(*device), before);
    };
    const d3d::frame_counters_t off = finish(0, true, false);
    EXPECT_EQ(off.state_changes + off.redundant_states + off.target_switches + off.draw_calls, 0u);
    const d3d::frame_counters_t bare = finish(2, false, false);
    EXPECT_GT(bare.target_switches, 0u);
    EXPECT_EQ(bare.draw_calls, 0u);
    const d3d::frame_counters_t none = finish(3, true, false);
    EXPECT_EQ(none.draw_calls, 0u);
    EXPECT_EQ(none.state_changes + none.redundant_states, bare.state_changes + bare.redundant_states + 4)
        << "two samplers set and put back";
    finish(2, false, true);
    EXPECT_TRUE(view.has_sprite) << "rebuilt from the visual area";
    EXPECT_FALSE(view.rebuild);
    sc::ReleaseAllModels();
    sc::FlushReleasedModels(true);
}

// A device that cannot make the full offscreen side: the figure's target falls back
// to the client's size, and that size is kept, so that the next drawing draws into
// the same target instead of trying the full side and making it again.
TEST_F(StandTest, ATargetThatFellBackToTheClientSizeIsKeptForTheNextDrawing) {
    d3d::Device* device = D3DDevice();
    ASSERT_NE(device, nullptr);
    struct limit_t {
        int& limit;
        const int kept = limit;
        ~limit_t() { limit = kept; }
    } limit{device->core()->max_texture_size};
    limit.limit = 1500;  // the client fits, the full 2048 does not
    sc::ResetOffscreenSize();
    ASSERT_EQ(sc::ShowPicture("", "", 0xFFFF0000u, -1, 64.0f, 48.0f), S_OK);
    sc::LAppModel* model = Load();
    ASSERT_NE(model, nullptr);
    model->UpdateModel(0.0);
    model->position_x = 32.0f, model->position_y = 24.0f;
    sc::live2d_view_record_t& view = sc::Live2DViewRecord();
    view.mode = 2;
    model->DrawModel();
    D3DTexture* first = view.target.texture.get();
    ASSERT_NE(first, nullptr) << "the fallback made a target";
    const auto client =
        static_cast<uint32_t>(std::max(sc::live2d_view.client_width, sc::live2d_view.client_height));
    ASSERT_LT(client, 1500u);
    EXPECT_EQ(view.target.size, client);
    EXPECT_EQ(sc::GetOffscreenSize(), client) << "the fallback replaces the kept size";
    first->AddRef();  // held, so that a target made anew cannot take its address
    model->DrawModel();
    EXPECT_EQ(view.target.texture.get(), first) << "the next drawing reuses the target";
    first->Release();
}

}  // namespace stands_test
