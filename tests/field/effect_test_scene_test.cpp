// The effect-test scene and its stage: the process's place on the stack, leaving it,
// walking on the collision mesh, the special motions, the stage's passes and its
// picture.
#include "field/effect_test_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/effect_services.h"
#include "engine/process.h"
#include "engine/script/game_variables.h"
#include "field/camera_object.h"
#include "field/character_object.h"
#include "field/field_extend.h"
#include "field/field_map.h"
#include "field/stage_object.h"
#include "graphics/d3d_app.h"
#include "graphics/render_scopes.h"
#include "tests/field/field_input.h"
#include "tests/field/field_mesh_quads.h"
#include "tests/graphics/golden.h"
#include "tests/graphics/sprite_fixture.h"
#include "tests/support/log_capture.h"

namespace effect_test_scene_test {

namespace d3d = platform::d3d;
using field_test::Floor;

// Records the passes the stage draws effects in; category 8 paints a small yellow
// square at the top left, so that the picture shows that effects land.
class PassEffects : public quenlow::core::effect_services_i {
public:
    PassEffects() {
        quenlow::core::effect_services = this;
        mirabek::EffectTestHost().destroy_effects = [this] { ++destroyed; };
    }
    ~PassEffects() override {
        quenlow::core::effect_services = nullptr;
        mirabek::EffectTestHost() = {};
    }
    void store_view(const quenlow::core::effect_view_t&) override {}
    void refresh_view() override {}
    void apply_lights() override {}
    void update(double step, quenlow::core::effect_update_t) override { updated += step; }
    void clear_one_shot_request() override {}
    void draw_pass(int32_t category, uint32_t) override {
        categories.push_back(category);
        if (during) during(category);
        if (category == 8 && paint) {
            const d3d::Rect square{8, 8, 32, 24};
            D3D_ColorFillRect(&square, 0xFFFFE000u);
        }
    }
    std::vector<int32_t> categories;
    std::function<void(int32_t category)> during;  // called as each category draws
    double updated = 0;
    int destroyed = 0;
    bool paint = false;
};

// An object that notes the passes it is drawn in.
class NotedObject : public mirabek::CObject {
public:
    void DrawInPass(int32_t mode, bool) override { modes.push_back(mode); }
    void DrawShadow() override { modes.push_back(100); }
    std::vector<int32_t> modes;
};

std::string ReadGameFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class EffTestSceneTest : public graphics_test::SpriteTest {
protected:
    void SetUp() override {
        width_ = 160;
        height_ = 120;
        SpriteTest::SetUp();
        // A green meadow with a grey plinth, a 10 × 10 walkable square and a camera.
        std::vector<field_test::FreeQuad> quads{Floor(-30, -30, 30, 30, 0, 0.2f, 0.6f, 0.2f)};
        for (const auto& q : field_test::Pillar(-6, 6, -2, 10, 0, 3, 0.6f, 0.6f, 0.6f)) quads.push_back(q);
        sandbox_.WriteFile("program/mesh/meadow.x", field_test::FreeQuadMesh(quads));
        sandbox_.WriteFile("program/mesh/meadow_env.txt",
                           "@camera 0 0 0 0 30 40\r\n@ambient 120 120 120\r\n");
        sandbox_.WriteFile("program/mesh/meadowwayB.x",
                           field_test::FreeQuadMesh({Floor(-5, -5, 5, 5, 0, 1, 1, 1)}));
        // The heroine: two views of standing, running and casting (0.3 s).
        std::vector<graphics_test::SpriteFile::Animation> motions;
        for (const char* name : {"STAND_1", "STAND_3", "RUN_1", "RUN_3"})
            motions.push_back({name, "s100 p1-2"});
        for (const char* name : {"CAST0_1", "CAST0_3"}) motions.push_back({name, "s100 p1 s100 p2 s100 p1"});
        WriteSprite("hero", TwoCells(motions));
        script_ = std::make_unique<CProcess>("Script");
    }
    void TearDown() override {
        mirabek::EffectTestRelease();
        script_.reset();
        mirabek::EffectTestGlobals() = {};
        mirabek::FieldObjectEnvironment() = quenlow::field::SFieldExtend();
        SpriteTest::TearDown();
    }
    mirabek::CEffTest& Scene() { return *mirabek::EffectTestInstance()->scene; }
    // As the scripts make it: the old process dropped, a new one set up; a process
    // whose set-up failed stays.
    static bool Create(const char* field_name, const char* character_name) {
        std::unique_ptr<mirabek::CEffTestProc>& instance = mirabek::EffectTestInstance();
        instance.reset();
        instance = std::make_unique<mirabek::CEffTestProc>();
        return instance->scene && instance->scene->Setup(field_name, character_name);
    }
    // One frame of the stack's update (the top process only) with the input as set.
    void Frame(double step = 1.0 / 60) {
        if (CProcess* top = GetTopProcess()) top->Update(step);
        input.Next();
    }
    void Press(uint32_t key, bool down) { input.Key(key, down); }
    mirabek::Vector3 HeroAt() { return Scene().character.lock()->GetPosition(); }
    // Created and begun, with one idle frame.
    void Begin() {
        ASSERT_TRUE(Create("meadow", "hero"));
        ASSERT_TRUE(mirabek::EffectTestBegin());
        Frame();
    }

    field_test::FieldInput input;
    field_test::FieldShell shell;
    PassEffects effects;
    std::unique_ptr<CProcess> script_;
};

TEST_F(EffTestSceneTest, CreateWaitsBelowTheScriptAndBeginBringsItUp) {
    ASSERT_TRUE(Create("meadow", "hero"));
    ASSERT_GE(ProcessStack().size(), 2u);
    EXPECT_EQ(TopProcessName(), "Script");
    EXPECT_EQ(ProcessStack()[ProcessStack().size() - 2]->name, "EffTest");
    // One second of settling updates; the camera looks at the heroine standing on the mesh.
    EXPECT_NEAR(effects.updated, 1.0, 1e-9);
    mirabek::CEffTest& scene = Scene();
    EXPECT_TRUE(scene.sprite_character);
    EXPECT_NE(scene.collision, nullptr);
    EXPECT_EQ(scene.character.lock()->id, mirabek::CEffTest::kCharacterId);
    EXPECT_EQ(scene.character.lock()->description().direction_count, 4);
    EXPECT_NEAR(mirabek::FieldObjectEnvironment().camera.at.y, mirabek::CEffTest::kLookHeight, 1e-5);
    EXPECT_FLOAT_EQ(scene.camera.lock()->GetDistance(), 40.0f);
    EXPECT_TRUE(mirabek::EffectTestBegin());
    EXPECT_EQ(TopProcessName(), "EffTest");
    // Released, it takes its objects and effects with it.
    mirabek::EffectTestRelease();
    EXPECT_TRUE(mirabek::FieldObjectList().empty());
    EXPECT_EQ(effects.destroyed, 1);
    EXPECT_EQ(FindProcessByName("EffTest"), nullptr);
}

TEST_F(EffTestSceneTest, AStillRightClickHandsBackButADragDoesNot) {
    Begin();
    // A drag: down at 100, released 40 pixels on; the camera turns 10°.
    const float yaw = mirabek::FieldObjectEnvironment().camera.yaw;
    input.Button(1, true);
    Frame();
    shell.cursor_x = 140;
    Frame();
    input.Button(1, false);
    Frame();
    EXPECT_EQ(TopProcessName(), "EffTest");
    EXPECT_NEAR(mirabek::FieldObjectEnvironment().camera.yaw, yaw + 10 * 0.017453292f, 1e-4);
    // A still click.
    SetNamedVar("Result", 0);
    input.Button(1, true);
    Frame();
    input.Button(1, false);
    Frame();
    EXPECT_EQ(TopProcessName(), "Script");
    EXPECT_EQ(GetNamedVarInt("Result"), 1);
    EXPECT_EQ(shell.sounds, std::vector<std::string>{"se001"});
    EXPECT_TRUE(Scene().wait_for_idle);
}

TEST_F(EffTestSceneTest, EscapeEndsItWhereverTheCursorIsUnlessTheLeftButtonIsHeld) {
    Begin();
    input.Button(0, true);
    Frame();
    Press(0x01, true);
    Frame();
    EXPECT_EQ(TopProcessName(), "EffTest");
    Press(0x01, false);
    input.Button(0, false);
    Frame();
    shell.cursor_x = 5;
    Press(0x01, true);
    Frame();
    EXPECT_EQ(TopProcessName(), "Script");
    // Brought up again, it first waits for the keys to be let go.
    ASSERT_TRUE(mirabek::EffectTestBegin());
    Frame();
    EXPECT_TRUE(Scene().wait_for_idle);
    Press(0x01, false);
    Frame();
    EXPECT_FALSE(Scene().wait_for_idle);
}

TEST_F(EffTestSceneTest, ASceneWithoutItsCharacterStillHandsBack) {
    testing_support::LogCapture log;
    EXPECT_FALSE(Create("meadow", "nobody"));
    EXPECT_TRUE(log.contains("error: is not 3d-data. 0 -1")) << log.text();
    ASSERT_NE(mirabek::EffectTestInstance(), nullptr);
    ASSERT_TRUE(mirabek::EffectTestBegin());
    Frame();
    Press(0x01, true);
    Frame();
    EXPECT_EQ(TopProcessName(), "Script");
    EXPECT_FALSE(Create("nowhere", "hero"));
    EXPECT_TRUE(log.contains("error: is not 3d-data. -10 0")) << log.text();
    // A field without its walking mesh says so, and its character walks freely.
    EXPECT_TRUE(log.contains("Collision: Collision_Load: loading error.")) << log.text();
    EXPECT_EQ(mirabek::EffectTestInstance()->scene->collision, nullptr);
}

TEST_F(EffTestSceneTest, TheWalkerKeepsToTheMeshUnlessCIsHeld) {
    Begin();
    Press(0xCD, true);  // Right
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_LE(HeroAt().x, 5.0f);
    EXPECT_GT(HeroAt().x, 4.0f);
    EXPECT_NEAR(HeroAt().z, 0.0f, 1e-4);
    EXPECT_EQ(std::static_pointer_cast<mirabek::CSpriteObj>(Scene().character.lock())
                  ->current_motion()
                  .substr(0, 4),
              "RUN_");
    Press(0x2E, true);  // C
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_GT(HeroAt().x, 10.0f);
    // Ctrl hurries everything four times, a frame at most 1/12 s.
    Press(0x2E, false);
    Press(0xCD, false);
    Press(0xCB, true);  // Left, back from beyond the mesh: the walker is first put down again
    Frame();
    EXPECT_FALSE(Scene().place_walker);
    const float x = HeroAt().x;
    Press(0x1D, true);
    Frame(1.0 / 30);
    EXPECT_NEAR(x - HeroAt().x, 24.0f / 12, 0.05f);
}

// Walking into the marked exit hands the script back "Result" 2; the character
// stands. Brought up again inside it, she must step out and in again.
TEST_F(EffTestSceneTest, WalkingIntoTheExitHandsBackWithResultTwo) {
    EXPECT_FALSE(mirabek::EffectTestSetExit(3, 0, 1));
    Begin();
    ASSERT_TRUE(mirabek::EffectTestSetExit(3.5f, 0, 1));
    SetNamedVar("Result", 0);
    Press(0xCD, true);  // Right: 0.4 units a frame
    int frames = 0;
    while (TopProcessName() == "EffTest" && frames < 60) {
        Frame();
        ++frames;
    }
    ASSERT_EQ(TopProcessName(), "Script");
    EXPECT_EQ(GetNamedVarInt("Result"), mirabek::CEffTest::kResultExit);
    EXPECT_NEAR(HeroAt().x, 2.5f, 0.41f);  // stopped on the circle's edge
    EXPECT_EQ(std::static_pointer_cast<mirabek::CSpriteObj>(Scene().character.lock())
                  ->current_motion()
                  .substr(0, 6),
              "STAND_");
    EXPECT_TRUE(shell.sounds.empty());
    // Up again, standing inside: walking on inside does not end it, out and back in does.
    Press(0xCD, false);
    ASSERT_TRUE(mirabek::EffectTestBegin());
    Frame();
    Press(0xCD, true);
    Frame();
    EXPECT_EQ(TopProcessName(), "EffTest");
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(TopProcessName(), "EffTest");
    EXPECT_GT(HeroAt().x, 4.5f);
    Press(0xCD, false);
    Press(0xCB, true);  // Left, back in
    for (int i = 0; i < 5 && TopProcessName() == "EffTest"; ++i) Frame();
    EXPECT_EQ(TopProcessName(), "Script");
    // Without a radius there is no exit.
    Press(0xCB, false);
    ASSERT_TRUE(mirabek::EffectTestSetExit(0, 0, 0));
    ASSERT_TRUE(mirabek::EffectTestBegin());
    Frame();
    Press(0xCB, true);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(TopProcessName(), "EffTest");
}

TEST_F(EffTestSceneTest, ControlStopsTheCameraAndTheTypedWordFlipsTheSwitch) {
    Begin();
    const float yaw = mirabek::FieldObjectEnvironment().camera.yaw;
    Press(0x1D, true);
    input.Button(1, true);
    Frame();
    shell.cursor_x = 160;
    Frame();
    EXPECT_EQ(mirabek::FieldObjectEnvironment().camera.yaw, yaw);
    input.Button(1, false);  // released away from where it went down: no exit
    Press(0x1D, false);
    Frame();
    ASSERT_EQ(TopProcessName(), "EffTest");
    shell.typed = std::string("ab") + mirabek::CEffTest::kSwitchWord;
    Frame();
    EXPECT_TRUE(mirabek::EffectTestGlobals().test_switch);
    EXPECT_TRUE(shell.typed.empty());
    shell.typed = "EFFTESTX";  // case is ignored
    Frame();
    EXPECT_FALSE(mirabek::EffectTestGlobals().test_switch);
    EXPECT_EQ(shell.sounds, (std::vector<std::string>{"se001", "se002"}));
}

TEST_F(EffTestSceneTest, ShiftAndThreeCastsOnceAndHoldsTheCharacterForItsLength) {
    Begin();
    auto hero = std::static_pointer_cast<mirabek::CSpriteObj>(Scene().character.lock());
    Press(0x2A, true);
    Press(0x04, true);  // 3
    Frame();
    EXPECT_EQ(hero->current_motion().substr(0, 6), "CAST0_");
    EXPECT_NEAR(Scene().motion_lock, 0.3 - 1.0 / 60, 1e-9);  // the frame's own step already counted
    EXPECT_EQ(mirabek::EffectTestGlobals().special_motion, 0);
    // Held in place while the cast lasts, then free to run.
    Press(0x2A, false);
    Press(0x04, false);
    Press(0xCD, true);
    const float x = HeroAt().x;
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(HeroAt().x, x);
    EXPECT_EQ(hero->current_motion().substr(0, 6), "CAST0_");
    for (int i = 0; i < 12; ++i) Frame();
    EXPECT_GT(HeroAt().x, x);
    EXPECT_EQ(hero->current_motion().substr(0, 4), "RUN_");
    // With Z the cast loops until the character moves.
    Press(0xCD, false);
    Frame();
    Press(0x2A, true);
    Press(0x2C, true);
    Press(0x04, true);
    Frame();
    Press(0x2A, false);
    Press(0x2C, false);
    Press(0x04, false);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(hero->current_motion().substr(0, 6), "CAST0_");
    EXPECT_EQ(Scene().motion_lock, 0.0);
    Press(0xCB, true);
    Frame();
    EXPECT_EQ(mirabek::EffectTestGlobals().special_motion, 0);
    EXPECT_EQ(hero->current_motion().substr(0, 4), "RUN_");
}

// The sample game's glade (as make_glade_art.py wrote it) with the heroine's picture
// and an effect drawn in the last pass.
TEST_F(EffTestSceneTest, TheSampleGladeWithTheHeroineAndAnEffectGolden) {
    const std::filesystem::path game =
        std::filesystem::path(QUENLOW_GRAPHICS_FIXTURES) / ".." / ".." / ".." / "game";
    for (const char* name : {"glade.x", "glade.txt", "glade_env.txt", "gladewayB.x"})
        sandbox_.WriteFile(std::string("program/mesh/") + name, ReadGameFile(game / "mesh" / name));
    sandbox_.WriteFile("program/sprite/heroine.png", ReadGameFile(game / "sprite" / "UNIT" / "ch001.png"));
    graphics_test::SpriteFile heroine;
    heroine.magic = "SPA4";
    heroine.textures = {{"heroine.png", 0}};
    heroine.parts = {{0, 1, 0, 0, 32, 48, -16, -48}, {0, 2, 32, 0, 32, 48, -16, -48}};
    heroine.animations = {{"STAND_1", "s400 p1-2"}, {"STAND_3", "s400 p1-2"}};
    WriteSprite("heroine", heroine);

    ASSERT_TRUE(Create("glade", "heroine"));
    ASSERT_TRUE(mirabek::EffectTestBegin());
    mirabek::FieldObjectEnvironment().camera.distance = 12;  // close enough to see her
    effects.paint = true;
    // A placed mesh that is missing gives nothing; the stage still draws its own.
    const float values[9] = {0, 0, 0, 1, 1, 1, 0, 0, 0};
    EXPECT_FALSE(mirabek::EffectTestAddObject("missing", values));
    device()->BeginScene();
    mirabek::EffectTestDrawOnce();
    device()->EndScene();
    for (int category : {0, 1, 2, 4, 5, 6, 8})
        EXPECT_NE(std::find(effects.categories.begin(), effects.categories.end(), category),
                  effects.categories.end())
            << category;
    EXPECT_TRUE(graphics_test::MatchesGolden(BackBuffer(), "efftest_glade.png", 3, 80));

    // Without its draw flag the stage leaves the picture alone.
    auto stage = Scene().stage.lock();
    stage->flags &= static_cast<uint8_t>(~mirabek::object_flag::kDraw);
    device()->Clear(0, nullptr, d3d::kClearTarget, 0xFF102030u, 1.0f, 0);
    stage->Draw(nullptr, nullptr);
    EXPECT_EQ(At(BackBuffer(), 5, 5), 0xFF102030u);
}

TEST_F(EffTestSceneTest, TheShadowPassesDrawNeitherObjectsNorEffects) {
    auto noted = std::make_shared<NotedObject>();
    mirabek::FieldObjectList().push_back(noted);
    mirabek::CEffFieldObj stage;
    ASSERT_TRUE(stage.Load("meadow"));
    for (uint32_t flags : {quenlow::field::pass_flag::kShadowMap, quenlow::field::pass_flag::kShadowReceive})
        for (int pass : {8, 9, 12, 13, 14, 15})
            EXPECT_TRUE(mirabek::StageRenderPass(pass, flags, nullptr, stage));
    EXPECT_TRUE(noted->modes.empty());
    EXPECT_TRUE(effects.categories.empty());
    for (int pass : {8, 9, 12, 13, 14, 15}) mirabek::StageRenderPass(pass, 0, nullptr, stage);
    EXPECT_EQ(noted->modes, (std::vector<int32_t>{0, 1, 2, 3, 100}));
    EXPECT_EQ(effects.categories, (std::vector<int32_t>{1, 0, 2, 4, 5, 6, 8}));
    mirabek::FieldObjectList().clear();
}

// The render states a stage's last pass leaves for the effects drawn in it, and after
// its drawing: flat, translucent, without depth, fog or light.
struct flat_states_t {
    uint32_t alpha_test, blend, source, destination, fog, lighting, specular, depth, depth_writes;
    bool operator==(const flat_states_t&) const = default;
};
constexpr flat_states_t kFlatStates{0, 1, d3d::blend::kSrcAlpha, d3d::blend::kInvSrcAlpha, 0, 0, 0, 0, 0};

flat_states_t ReadStates(d3d::Device& device) {
    flat_states_t s{};
    device.GetRenderState(d3d::rs::kAlphaTestEnable, &s.alpha_test);
    device.GetRenderState(d3d::rs::kAlphaBlendEnable, &s.blend);
    device.GetRenderState(d3d::rs::kSrcBlend, &s.source);
    device.GetRenderState(d3d::rs::kDestBlend, &s.destination);
    device.GetRenderState(d3d::rs::kFogEnable, &s.fog);
    device.GetRenderState(d3d::rs::kLighting, &s.lighting);
    device.GetRenderState(d3d::rs::kSpecularEnable, &s.specular);
    device.GetRenderState(d3d::rs::kZEnable, &s.depth);
    device.GetRenderState(d3d::rs::kZWriteEnable, &s.depth_writes);
    return s;
}

// The effects of the last pass draw flat whatever the states before it; a stage drawn
// into a rectangle draws in a viewport of that rectangle's width and height, with the
// projection's aspect of them, and leaves it set with the flat states.
TEST_F(EffTestSceneTest, TheStagesLastPassDrawsEffectsFlatInsideItsViewport) {
    mirabek::CEffFieldObj stage;
    ASSERT_TRUE(stage.Load("meadow"));
    d3d::Device& dev = *device();
    std::vector<flat_states_t> at_eight;
    std::vector<d3d::Viewport> viewports;
    effects.during = [&](int32_t category) {
        if (category != 8) return;
        at_eight.push_back(ReadStates(dev));
        d3d::Viewport vp{};
        dev.GetViewport(&vp);
        viewports.push_back(vp);
    };
    for (const auto& [state, value] :
         {std::pair{d3d::rs::kAlphaTestEnable, 1u}, std::pair{d3d::rs::kAlphaBlendEnable, 0u},
          std::pair{d3d::rs::kSrcBlend, d3d::blend::kOne}, std::pair{d3d::rs::kDestBlend, d3d::blend::kOne},
          std::pair{d3d::rs::kFogEnable, 1u}, std::pair{d3d::rs::kLighting, 1u},
          std::pair{d3d::rs::kSpecularEnable, 1u}, std::pair{d3d::rs::kZEnable, 1u},
          std::pair{d3d::rs::kZWriteEnable, 1u}})
        dev.SetRenderState(state, value);
    mirabek::StageRenderPass(15, 0, nullptr, stage);
    ASSERT_EQ(at_eight.size(), 1u);
    EXPECT_EQ(at_eight[0], kFlatStates);

    at_eight.clear();
    viewports.clear();
    const d3d::Rect area{20, 10, 120, 90};
    stage.Draw(&area, nullptr);
    ASSERT_EQ(viewports.size(), 1u);
    EXPECT_EQ(viewports[0].x, 20u);
    EXPECT_EQ(viewports[0].y, 10u);
    EXPECT_EQ(viewports[0].width, 100u);
    EXPECT_EQ(viewports[0].height, 80u);
    EXPECT_EQ(at_eight[0], kFlatStates);
    EXPECT_FLOAT_EQ(mirabek::FieldObjectEnvironment().perspective.aspect, 1.25f);
    EXPECT_NEAR(g_d3d_app->projection.m[1][1] / g_d3d_app->projection.m[0][0], 1.25f, 1e-5f);
    d3d::Viewport after{};
    dev.GetViewport(&after);
    EXPECT_EQ(after.width, 100u);
    EXPECT_EQ(after.height, 80u);
    EXPECT_EQ(ReadStates(dev), kFlatStates);
}

TEST(StageEnvironmentTest, TheEnvironmentTextStandsBesideTheMesh) {
    struct row_t {
        const char* mesh;
        const char* text;
    };
    for (const row_t& row : {row_t{"room.x", "room_env.txt"}, row_t{"map\\room.x", "map\\room_env.txt"},
                             row_t{"glade", "glade_env.txt"}, row_t{"a.b\\room", "a.b\\room_env.txt"}})
        EXPECT_EQ(mirabek::FieldEnvironmentName(row.mesh), row.text) << row.mesh;
    // A missing text leaves the defaults.
    mirabek::FieldObjectEnvironment().camera.distance = 5;
    EXPECT_FALSE(mirabek::LoadFieldEnvironment("nothing_here"));
    EXPECT_FLOAT_EQ(mirabek::FieldObjectEnvironment().camera.distance, 80.0f);
}

// A process that notes its draws (and whether the scene was hidden meanwhile).
class DrawnProcess : public CProcess {
public:
    DrawnProcess(std::string name, std::vector<std::string>* log) : CProcess(std::move(name)), log_(log) {}
    int32_t Draw() override {
        log_->push_back(name);
        return 1;
    }

private:
    std::vector<std::string>* log_;
};

TEST(ProcessBeneathTest, TheScriptAndWhatStandsAboveItAreDrawnBeneathTheScene) {
    struct row_t {
        std::vector<const char*> stack;  // bottom first, below the scene
        std::vector<std::string> drawn;
    };
    const row_t rows[] = {
        {{"Title", "Script"}, {"Script"}},
        {{"Script", "Camp", "Battle"}, {"Camp", "Script"}},
        {{"Title", "Camp"}, {"Title"}},
        {{"Script", "SystemMenu"}, {"Script"}},
        {{}, {}},
    };
    for (const row_t& row : rows) {
        std::vector<std::string> drawn;
        std::vector<std::unique_ptr<DrawnProcess>> processes;
        for (const char* name : row.stack) processes.push_back(std::make_unique<DrawnProcess>(name, &drawn));
        DrawnProcess scene("EffTest", &drawn);
        mirabek::DrawProcessBeneath(scene);
        EXPECT_EQ(drawn, row.drawn) << row.stack.size();
        EXPECT_EQ(scene.visible, 1);
    }
}

}  // namespace effect_test_scene_test
