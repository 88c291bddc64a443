#include "field/field_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "field/field_extend.h"
#include "field/field_settings.h"
#include "field/field_shader.h"
#include "field/normal_map_program.h"
#include "field/shadow_map.h"
#include "field/subset_draw.h"
#include "field/xfile_extend.h"
#include "graphics/d3d_texture.h"
#include "graphics/mesh_jobs.h"
#include "platform/d3d/counters.h"
#include "platform/d3d/device.h"
#include "platform/d3d/image.h"
#include "tests/field/field_mesh_quads.h"
#include "tests/graphics/d3d/device_probe.h"
#include "tests/graphics/golden.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/graphics/mesh_probe.h"
#include "tests/graphics/x_writer.h"
#include "tests/support/log_capture.h"

namespace field_map_test {

namespace d3d = platform::d3d;
namespace field = quenlow::field;
using field_test::FreeQuad;

class FieldMapTest : public graphics_test::GraphicsTest {
protected:
    void SetUp() override {
        if (width_ == kWidth) {
            width_ = 128;
            height_ = 72;
        }
        g_present_template.enable_auto_depth_stencil = 1;
        g_present_template.auto_depth_stencil_format = stencil_ ? d3d::Format::D24S8 : d3d::Format::D16;
        GraphicsTest::SetUp();
        sandbox_.WriteFile("program/shader/NormalMap.fx", "our program");
        sandbox_.WriteFile("program/shader/ShadowMap.fx", "our program");
        field::RegisterNormalMapProgram();
        field::RegisterShadowMapProgram();
        settings.pixel_shaders = settings.vertex_shaders = true;
        field::SetFieldSettingsSource([this] { return settings; });
    }
    void TearDown() override {
        maps.clear();
        models.clear();
        field::SetFieldSettingsSource(nullptr);
        GraphicsTest::TearDown();
        g_present_template.auto_depth_stencil_format = d3d::Format::D16;
    }

    // Writes the mesh (and its material text when given) and loads it into a new map.
    field::CFieldMap& Load(const std::string& name, const std::vector<FreeQuad>& quads,
                           const std::string& text = "", const d3d::Matrix* at = nullptr) {
        sandbox_.WriteFile("program/mesh/map/" + name + ".x", field_test::FreeQuadMesh(quads));
        const std::string path = "mesh\\map\\" + name + ".x";
        if (!text.empty()) sandbox_.WriteFile("program/mesh/map/" + name + ".txt", text);
        auto extension = field::LoadMaterialExtension(path.c_str());
        maps.push_back(std::make_unique<field::CFieldMap>());
        auto model = maps.back()->Load(path.c_str(), extension.get(), nullptr, at, false);
        EXPECT_NE(model, nullptr) << name;
        if (model) models.push_back(model);
        return *maps.back();
    }

    static std::vector<field::SSubset*> Subsets(field::CModel& model) {
        std::vector<field::SSubset*> out;
        MeshContainer* c = model.mesh()->root_frame()->container();
        if (!c) c = model.mesh()->root_frame()->child_frame()->container();
        for (auto& s : field::SubsetTable(c)->subsets) out.push_back(&s);
        return out;
    }

    void Picture(const std::string& name, uint32_t argb) {
        const std::vector<uint32_t> pixels(16, argb);
        const std::vector<uint8_t> png = Png(4, 4, pixels, true);
        sandbox_.WriteFile("program/mesh/map/" + name, std::string(png.begin(), png.end()));
    }

    void Camera(const d3d::Vector3& eye, const d3d::Vector3& at) {
        D3D_SetView(eye, at, {0, 1, 0});
        D3D_SetProjection(0.9f, static_cast<float>(width_) / static_cast<float>(height_), 1.0f, 200.0f);
        D3D_SetTransform(d3d::ts::kWorld, d3d::Matrix::Identity());
    }

    // Draws the field with a hook that records the stages; `stop` ends the drawing there.
    std::vector<int32_t> DrawStages(const quenlow::core::field_description_t& d, int32_t stop = -1) {
        std::vector<int32_t> stages;
        field::FieldState().hook = [&](int32_t stage, uint32_t pass, field::CModel*) {
            if (pass == field::pass_flag::kMain) stages.push_back(stage);
            return stage == stop ? 0 : 1;
        };
        device()->BeginScene();
        EXPECT_EQ(field::DrawField(nullptr, &d, nullptr, nullptr), S_OK);
        device()->EndScene();
        field::FieldState().hook = nullptr;
        return stages;
    }

    bool stencil_ = true;
    field::field_settings_t settings;
    std::vector<std::unique_ptr<field::CFieldMap>> maps;
    std::vector<std::shared_ptr<field::CModel>> models;
};

class FieldMapNoStencilTest : public FieldMapTest {
protected:
    void SetUp() override {
        stencil_ = false;
        FieldMapTest::SetUp();
    }
};

class FieldMapScreenTest : public FieldMapTest {
protected:
    void SetUp() override {
        width_ = 1280;
        height_ = 720;
        FieldMapTest::SetUp();
    }
};

// ---- loading ------------------------------------------------------------------------------------

TEST_F(FieldMapTest, MaterialNameEntryWinsOverTheTextureEntry) {
    Picture("wall.png", 0xFF808080u);
    field::CFieldMap& map =
        Load("named",
             {field_test::Wall(-1, -1, 0, 1, 0, 1, 1, 1, "Metal"), field_test::Wall(0, -1, 1, 1, 0, 1, 1, 1)},
             "@texture wall.png\r\n@layer 3\r\n@material Metal\r\n@layer 5\r\n");
    // Both quads name the texture in their material: give them one.
    auto subsets = Subsets(*map.model());
    ASSERT_EQ(subsets.size(), 2u);
    EXPECT_EQ(subsets[0]->layer, 5);
    // Without a texture or a known name the default entry holds: copy, layer 0, opaque, casting and
    // receiving.
    EXPECT_EQ(subsets[1]->layer, 0);
    EXPECT_EQ(subsets[1]->blend, field::kBlendCopy);
    EXPECT_EQ(subsets[1]->flags, 0x3001u);
    ASSERT_NE(subsets[1]->material, nullptr);
}

TEST_F(FieldMapTest, SecondMapOfAMeshKeepsTheFlagsAndTwoWatersAverage) {
    const std::string water = "@texture pool.png\r\n@water 0.1 0\r\n";
    Picture("pool.png", 0xFF2040A0u);
    Load("pool_a", {field_test::Floor(-2, -2, 2, 2, 0, 1, 1, 1, "pool.png")}, water);
    field::SFieldState& state = field::FieldState();
    EXPECT_EQ(state.field_flags & (field::field_flag::kWater | field::field_flag::kEveryLoad),
              field::field_flag::kWater | field::field_flag::kEveryLoad);
    EXPECT_FLOAT_EQ(state.water.point.y, 0.0f);
    EXPECT_FLOAT_EQ(state.water.normal.y, 1.0f);
    state.field_flags = 0;
    Load("pool_a", {field_test::Floor(-2, -2, 2, 2, 0, 1, 1, 1, "pool.png")}, water);
    EXPECT_EQ(state.field_flags, 0u);
    EXPECT_FLOAT_EQ(state.water.point.y, 0.0f);
    Load("pool_b", {field_test::Floor(-2, -2, 2, 2, 2, 1, 1, 1, "pool.png")}, water);
    EXPECT_FLOAT_EQ(state.water.point.y, 1.0f);
    EXPECT_FLOAT_EQ(state.water.values[1], 1.0f);
    EXPECT_NEAR(state.water_plane.b * 1.0f + state.water_plane.d, 0.0f, 1e-5f);
}

TEST_F(FieldMapTest, AnimationFramesFollowTheDigitsOfTheTextureName) {
    for (const char* name :
         {"wave08.png", "wave09.png", "wave10.png", "wave.png", "wave0.png", "wave1.png", "wave2.png"})
        Picture(name, 0xFF0000FFu);
    field::CFieldMap& numbered = Load("numbered", {field_test::Floor(-1, -1, 1, 1, 0, 1, 1, 1, "wave08.png")},
                                      "@texture wave08.png\r\n@anime 3 1.5\r\n");
    field::CFieldMap& plain = Load("plain", {field_test::Floor(-1, -1, 1, 1, 0, 1, 1, 1, "wave.png")},
                                   "@texture wave.png\r\n@anime 3 1.5\r\n");
    const auto names = [](field::CFieldMap& map) {
        std::vector<std::string> out;
        for (const TextureRef& t : Subsets(*map.model())[0]->material->frames)
            out.push_back(t ? FileNamePart(t->path.c_str()) : "(none)");
        return out;
    };
    EXPECT_EQ(names(numbered), (std::vector<std::string>{"wave08.png", "wave09.png", "wave10.png"}));
    EXPECT_EQ(names(plain), (std::vector<std::string>{"wave0.png", "wave1.png", "wave2.png"}));
}

TEST_F(FieldMapTest, NamesThatLeaveTheDataFolderAreRefused) {
    graphics_test::LogCapture log;
    EXPECT_TRUE(field::IsSafeDataName("sky\\clouds.png", "sky"));
    for (const char* bad : {"..\\secret.png", "a/../../b.png", "\\root.png", "/etc/x.png", "c:\\x.png"})
        EXPECT_FALSE(field::IsSafeDataName(bad, "sky")) << bad;
    EXPECT_EQ(log.count_containing("leaves the data folder"), 5u);
    Load("ground", {field_test::Floor(-1, -1, 1, 1, 0, 1, 1, 1)});
    quenlow::core::field_description_t d;
    d.background.image = "..\\..\\outside.png";
    field::PrepareTargets(d);
    EXPECT_EQ(field::FieldState().field_flags & field::field_flag::kBackground, 0u);
}

TEST_F(FieldMapNoStencilTest, PocketsAndClipsBecomeOrdinaryWithoutAStencil) {
    field::CFieldMap& map = Load("holes",
                                 {field_test::Wall(-1, -1, 0, 1, 0, 1, 1, 1, "Hole"),
                                  field_test::Wall(0, -1, 1, 1, 0, 1, 1, 1, "Cut")},
                                 "@material Hole\r\n@poket\r\n@material Cut\r\n@clip\r\n");
    for (field::SSubset* s : Subsets(*map.model())) {
        EXPECT_EQ(s->flags & (field::material_flag::kPocket | field::material_flag::kClip), 0u);
        EXPECT_EQ(
            *s->draw.target<bool (*)(field::CModel&, MeshFrame*, MeshContainer*, field::SSubset&, void*)>(),
            &field::StandardDraw);
    }
    EXPECT_EQ(field::FieldState().field_flags & (field::field_flag::kPocket | field::field_flag::kClip), 0u);
}

// ---- subsets --------------------------------------------------------------------------------------

TEST(FieldSubsetMath, AnimationFrameAndScroll) {
    EXPECT_EQ(field::AnimationFrame(4, 2.0, 1.25), 2u);
    EXPECT_EQ(field::AnimationFrame(4, 2.0, 2.0), 0u);
    EXPECT_EQ(field::AnimationFrame(4, 0.0, 1.25), 0u);
    EXPECT_FLOAT_EQ(field::ScrollOffset(0.5f, field::ScrollPhase(0.0, 2.5)), 0.25f);
    // With a period the phase swings back and forth.
    EXPECT_NEAR(field::ScrollPhase(4.0, 2.0), -1.0, 1e-12);
    EXPECT_NEAR(field::ScrollPhase(4.0, 4.0), 1.0, 1e-12);
}

// Two pieces of one wall mesh, as a floor places them: only the piece between the
// camera's target and the eye fades, the other stays opaque.
TEST_F(FieldMapTest, TheWallPieceBetweenTargetAndEyeFadesAndComesBack) {
    const std::vector<FreeQuad> glass{field_test::Wall(-5, -5, 5, 5, 0, 1, 1, 1, "Glass")};
    const std::string text = "@material Glass\r\n@trans 2 51\r\n";
    d3d::Matrix aside;
    d3d::MatrixTranslation(&aside, 20, 0, 0);
    field::CModel& hiding = *Load("glass", glass, text).model();
    field::CModel& beside = *Load("glass", glass, text, &aside).model();
    ASSERT_EQ(hiding.mesh(), beside.mesh());
    field::SSubset& s = *Subsets(hiding)[0];
    ASSERT_NE(s.update(), nullptr);
    Camera({0, 0, -10}, {0, 0, 10});
    // (1 − 0.2) / 2 = 0.4 s to the translucency alpha.
    for (int i = 0; i < 3; ++i) field::UpdateModels(0.1, nullptr);
    EXPECT_NEAR(hiding.SubsetFade(s), 0.4f, 1e-5f);
    EXPECT_EQ(hiding.SubsetBlend(s), field::kBlendAlpha);
    EXPECT_EQ(beside.SubsetFade(s), 1.0f);
    EXPECT_EQ(beside.SubsetBlend(s), field::kBlendCopy);
    EXPECT_EQ(field::HighestLayer(field::kBlendAlpha), 0);
    field::UpdateModels(0.1, nullptr);
    field::UpdateModels(0.1, nullptr);
    EXPECT_NEAR(hiding.SubsetFade(s), 0.2f, 1e-5f);
    // A clear view: back to opaque in the same time.
    Camera({0, 0, -10}, {0, 0, -5});
    for (int i = 0; i < 4; ++i) field::UpdateModels(0.1, nullptr);
    EXPECT_NEAR(hiding.SubsetFade(s), 1.0f, 1e-5f);
    EXPECT_EQ(hiding.SubsetBlend(s), field::kBlendCopy);
    EXPECT_EQ(field::HighestLayer(field::kBlendAlpha), -1);
}

// Whether a piece lies clear of the ray is kept from frame to frame; a piece that
// moves into a ray that stays where it was fades all the same.
TEST_F(FieldMapTest, APieceMovedIntoTheRayFadesThoughTheRayStayed) {
    const std::vector<FreeQuad> glass{field_test::Wall(-5, -5, 5, 5, 0, 1, 1, 1, "Glass")};
    d3d::Matrix aside;
    d3d::MatrixTranslation(&aside, 20, 0, 0);
    field::CModel& piece = *Load("glass", glass, "@material Glass\r\n@trans 2 51\r\n", &aside).model();
    field::SSubset& s = *Subsets(piece)[0];
    Camera({0, 0, -10}, {0, 0, 10});
    for (int i = 0; i < 3; ++i) field::UpdateModels(0.1, nullptr);
    EXPECT_EQ(piece.SubsetFade(s), 1.0f);
    d3d::Matrix back;
    d3d::MatrixTranslation(&back, -20, 0, 0);
    piece.SetMatrix(back);
    for (int i = 0; i < 3; ++i) field::UpdateModels(0.1, nullptr);
    EXPECT_NEAR(piece.SubsetFade(s), 0.4f, 1e-5f);
}

// A piece found clear of every ray for updates on end fades as soon as a figure's ray
// comes to meet it, the focus and the eye staying where they were, and comes back once
// the figure steps out again; the piece beside it, which no ray meets, stays opaque.
TEST_F(FieldMapTest, APieceAFiguresRayComesToMeetFadesThoughTheFocusStayed) {
    const std::vector<FreeQuad> glass{field_test::Wall(-5, -5, 5, 5, 0, 1, 1, 1, "Glass")};
    const std::string text = "@material Glass\r\n@trans 2 51\r\n";
    d3d::Matrix aside, beyond;
    d3d::MatrixTranslation(&aside, 20, 0, 0);
    d3d::MatrixTranslation(&beyond, 60, 0, 0);
    field::CModel& piece = *Load("glass", glass, text, &aside).model();
    field::CModel& other = *Load("glass", glass, text, &beyond).model();
    field::SSubset& s = *Subsets(piece)[0];
    Camera({0, 0, -10}, {0, 0, 10});
    // The figure's ray to the eye crosses the pieces' plane at x = 10, then at x = 20.
    const d3d::Vector3 clear_of_it{20, 0, 10}, behind_it{40, 0, 10};
    field::FadeFigures() = {clear_of_it};
    for (int i = 0; i < 3; ++i) field::UpdateModels(0.1, nullptr);
    EXPECT_EQ(piece.SubsetFade(s), 1.0f);
    field::FadeFigures() = {behind_it};
    for (int i = 0; i < 3; ++i) field::UpdateModels(0.1, nullptr);
    EXPECT_NEAR(piece.SubsetFade(s), 0.4f, 1e-5f);
    EXPECT_EQ(other.SubsetFade(s), 1.0f);
    field::FadeFigures() = {clear_of_it};
    for (int i = 0; i < 3; ++i) field::UpdateModels(0.1, nullptr);
    EXPECT_NEAR(piece.SubsetFade(s), 1.0f, 1e-5f);
    EXPECT_EQ(other.SubsetFade(s), 1.0f);
    field::FadeFigures().clear();
}

// What shows the mirrored or the under-water view is left out of those passes; a water
// without an under-water view is drawn into them as any surface is.
TEST_F(FieldMapTest, OnlyTheSurfacesShowingTheViewsAreLeftOutOfThem) {
    struct case_t {
        const char* name;
        const char* text;
        bool in_views;  // drawn into the reflection and the refraction
    };
    const case_t cases[] = {
        {"refracting water", "@material Lake\r\n@water 0.1\r\n", false},
        {"mirror", "@material Lake\r\n@reflect\r\n", false},
        {"still water", "@material Lake\r\n@water 0.1 0\r\n", true},
        {"plain", "@material Lake\r\n", true},
    };
    Camera({0, 0, -10}, {0, 0, 0});
    device()->SetRenderState(d3d::rs::kLighting, 0);
    device()->SetRenderState(d3d::rs::kCullMode, d3d::cull::kNone);
    const auto centre_after = [&](uint32_t pass) {
        device()->Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer, 0xFF000000u, 1.0f, 0);
        field::FieldState().pass_flags = pass;
        device()->BeginScene();
        field::DrawModels(field::kBlendCopy, field::kAllLayers, ~0u, nullptr);
        device()->EndScene();
        field::FieldState().pass_flags = 0;
        return At(BackBuffer(), width_ / 2, height_ / 2) != 0xFF000000u;
    };
    int n = 0;
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        Load("lake" + std::to_string(n++), {field_test::Wall(-5, -5, 5, 5, 0, 1, 0, 0, "Lake")}, c.text);
        EXPECT_EQ(centre_after(field::pass_flag::kReflection), c.in_views);
        EXPECT_EQ(centre_after(field::pass_flag::kRefraction), c.in_views);
        EXPECT_TRUE(centre_after(field::pass_flag::kMain));
        maps.clear();
        models.clear();
    }
}

// ---- the passes ---------------------------------------------------------------------------------

TEST_F(FieldMapTest, TheHookSeesEveryStageInOrderAndAZeroEndsTheDrawing) {
    Load("ground", {field_test::Floor(-5, -5, 5, 5, 0, 1, 1, 1)});
    Camera({0, 5, -10}, {0, 0, 0});
    quenlow::core::field_description_t d;
    EXPECT_EQ(DrawStages(d), (std::vector<int32_t>{32, 1, 5, 8, 12, 6, 14, 9, 10, 13, 11, 15}));
    EXPECT_EQ(DrawStages(d, 1), (std::vector<int32_t>{32, 1, 15}));
}

// The layer's objects draw at the stages with the states the layer set before the
// field (blended sprites), not with the field's group states.
TEST_F(FieldMapTest, TheLayerDrawsAtItsStagesWithItsOwnStates) {
    field::CFieldMap& map = Load("ground", {field_test::Floor(-5, -5, 5, 5, 0, 1, 1, 1)});
    Camera({0, 5, -10}, {0, 0, 0});
    device()->SetRenderState(d3d::rs::kSrcBlend, d3d::blend::kSrcAlpha);
    device()->SetRenderState(d3d::rs::kDestBlend, d3d::blend::kInvSrcAlpha);
    device()->SetRenderState(d3d::rs::kZWriteEnable, 0);
    std::vector<uint32_t> seen;
    device()->BeginScene();
    map.draw([&](int32_t stage, int32_t flag) {
        if (stage != 1 || flag != 0) return;
        uint32_t source = 0, destination = 0, z_write = 0;
        device()->GetRenderState(d3d::rs::kSrcBlend, &source);
        device()->GetRenderState(d3d::rs::kDestBlend, &destination);
        device()->GetRenderState(d3d::rs::kZWriteEnable, &z_write);
        seen = {source, destination, z_write};
    });
    device()->EndScene();
    EXPECT_EQ(seen, (std::vector<uint32_t>{d3d::blend::kSrcAlpha, d3d::blend::kInvSrcAlpha, 0}));
}

TEST_F(FieldMapTest, SwitchedOffFeaturesClearTheirBitsAndDrawingGoesOn) {
    Picture("pool.png", 0xFF2040A0u);
    Load("ground", {field_test::Floor(-5, -5, 5, 5, 0, 1, 1, 1)});
    Load("mirror", {field_test::Floor(-2, -2, 2, 2, 0.1f, 1, 1, 1, "pool.png")},
         "@texture pool.png\r\n@reflect\r\n");
    Camera({0, 5, -10}, {0, 0, 0});
    quenlow::core::field_description_t d;
    d.glare = {1, 2, 0.1f, 0.5f, 0};
    d.shadow.map_strength = 0.5f;
    d.shadow.map_bias = 0.01f;
    const uint32_t all =
        field::field_flag::kReflect | field::field_flag::kGlare | field::field_flag::kShadowCast;
    struct case_t {
        const char* name;
        void (*change)(field::field_settings_t&, quenlow::core::field_description_t&);
        uint32_t cleared;
        bool reflect;  // whether "REFLECT" is made
    };
    const case_t cases[] = {
        {"ShaderEnable", [](auto& s, auto&) { s.pixel_shaders = s.vertex_shaders = false; },
         field::field_flag::kReflect | field::field_flag::kShadowCast, false},
        // The setting releases the target and keeps the bit, so that it can come back.
        {"ReflectLevel", [](auto& s, auto&) { s.reflect_level = 0; }, 0, false},
        {"BumpEnable", [](auto& s, auto&) { s.bump_enable = 0; }, 0, false},
        {"GlareEnable", [](auto& s, auto&) { s.glare_enable = 0; }, field::field_flag::kGlare, true},
        {"glare integers", [](auto&, auto& desc) { desc.glare.streaks = desc.glare.steps = 0; },
         field::field_flag::kGlare, true},
        {"ShadowEnable", [](auto& s, auto&) { s.shadow_enable = 0; }, 0, true},
        {"shadow strength", [](auto&, auto& desc) { desc.shadow.map_strength = 0; },
         field::field_flag::kShadowCast, true},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        field::field_settings_t saved = settings;
        quenlow::core::field_description_t changed = d;
        field::FieldState().field_flags |= all | field::field_flag::kShadowReceive;
        c.change(settings, changed);
        EXPECT_EQ(DrawStages(changed).back(), 15);
        EXPECT_EQ(field::FieldState().field_flags & c.cleared, 0u);
        EXPECT_EQ(field::FieldState().field_flags & (all & ~c.cleared), all & ~c.cleared);
        EXPECT_EQ(static_cast<bool>(field::FieldState().reflect), c.reflect);
        EXPECT_EQ(field::ShadowMap() != nullptr, std::string(c.name) != "ShaderEnable" &&
                                                     std::string(c.name) != "ShadowEnable" &&
                                                     std::string(c.name) != "shadow strength");
        settings = saved;
    }
    // The reflection switched off and on again while the field is shown comes back.
    settings.reflect_level = 0;
    DrawStages(d);
    EXPECT_FALSE(field::FieldState().reflect);
    settings.reflect_level = 1;
    DrawStages(d);
    EXPECT_TRUE(field::FieldState().reflect);
}

TEST_F(FieldMapScreenTest, TargetSizesFollowTheScreenAndTheReduction) {
    Load("ground", {field_test::Floor(-5, -5, 5, 5, 0, 1, 1, 1)});
    field::target_sizes_t sizes = field::FieldTargetSizes();
    EXPECT_EQ(sizes.reflect, 256u);
    EXPECT_EQ(sizes.under, 512u);
    EXPECT_EQ(sizes.glare, 128u);
    EXPECT_EQ(sizes.shadow, 1024u);
    settings.field_reduce = 1;
    EXPECT_EQ(field::FieldTargetSizes().shadow, 512u);
    settings.field_reduce = 0;
    // A resize within the same base size makes only the scene copy again.
    quenlow::core::field_description_t d;
    d.glare = {1, 2, 0.1f, 0.5f, 0};
    field::FieldState().field_flags |= field::field_flag::kGlare;
    field::PrepareTargets(d);
    ASSERT_TRUE(field::FieldState().scene && field::FieldState().glare);
    const D3DTexture* glare = field::FieldState().glare.get();
    g_d3d_app->present.back_buffer_width = 1200;
    field::PrepareTargets(d);
    EXPECT_EQ(field::FieldState().scene->width, 1200u);
    EXPECT_EQ(field::FieldState().glare.get(), glare);
    g_d3d_app->present.back_buffer_width = 1280;
}

TEST(FieldTargetSizesSmall, AScreenUnder256StillGets256) {
    EXPECT_EQ(field::FieldBaseSize(), 256u);  // no device: the smallest base
}

// The mirrored view flips the projection's y, so front faces turn round on screen:
// the reflection pass culls the other way and a one-sided wall shows in the mirror.
TEST_F(FieldMapTest, TheReflectionShowsTheFrontOfAOneSidedWall) {
    Picture("pool.png", 0xFF3050A0u);
    Load("mirror", {field_test::Floor(-6, -6, 6, 6, 0, 1, 1, 1, "pool.png")},
         "@texture pool.png\r\n@reflect\r\n");
    Load("wall", {field_test::Wall(-2, 0.5f, 2, 3, 2, 0, 1, 0)});
    Camera({0, 4, -10}, {0, 0, 2});
    // Lit by a white ambient colour alone: every face shows its material's colour.
    device()->SetRenderState(d3d::rs::kLighting, 1);
    device()->SetRenderState(d3d::rs::kAmbient, 0xFFFFFFFFu);
    quenlow::core::field_description_t d;
    d.background.colour = 0xFF000000u;
    device()->BeginScene();
    ASSERT_EQ(field::DrawField(nullptr, &d, nullptr, nullptr), S_OK);
    device()->EndScene();
    ASSERT_TRUE(field::FieldState().reflect);
    d3d::ArgbImage mirror;
    ASSERT_EQ(d3d::ReadSurfacePixels(field::FieldState().reflect->plain()->GetSurfaceLevel(0).get(), &mirror),
              S_OK);
    size_t green = 0;
    for (uint32_t p : mirror.pixels)
        if (((p >> 8) & 0xFF) > 200 && ((p >> 16) & 0xFF) < 60) ++green;
    EXPECT_GT(green, mirror.pixels.size() / 50);
    // The screen shows its front too, in the main pass.
    const d3d::ArgbImage screen = BackBuffer();
    EXPECT_GT(std::count_if(screen.pixels.begin(), screen.pixels.end(),
                            [](uint32_t p) { return ((p >> 8) & 0xFF) > 200 && ((p >> 16) & 0xFF) < 60; }),
              0);
}

// A normal-mapped mesh without normals gets them computed from its faces.
TEST_F(FieldMapTest, ANormalMappedMeshWithoutNormalsGetsThemFromItsFaces) {
    Picture("bumps.png", 0xFF8080FFu);
    std::string mesh = field_test::FreeQuadMesh({field_test::Floor(-2, -2, 2, 2, 0, 1, 1, 1, "bumps.png")});
    const size_t from = mesh.find("MeshNormals"), to = mesh.find("MeshTextureCoords");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
    mesh.erase(from, to - from);
    sandbox_.WriteFile("program/mesh/map/bare.x", mesh);
    sandbox_.WriteFile("program/mesh/map/bare.txt", "@texture bumps.png\r\n@normalmap bumps.png\r\n");
    auto extension = field::LoadMaterialExtension("mesh\\map\\bare.x");
    maps.push_back(std::make_unique<field::CFieldMap>());
    auto model = maps.back()->Load("mesh\\map\\bare.x", extension.get(), nullptr, nullptr, false);
    ASSERT_NE(model, nullptr);
    MeshContainer* c = model->mesh()->root_frame()->container();
    if (!c) c = model->mesh()->root_frame()->child_frame()->container();
    ASSERT_TRUE(c && c->mesh);
    const int32_t at = d3d::FvfElementOffset(c->mesh->fvf(), d3d::DeclUsage::Normal, 0);
    ASSERT_GE(at, 0);
    for (uint32_t v = 0; v < c->mesh->vertex_count(); ++v) {
        float n[3];
        std::memcpy(n, c->mesh->vertices() + size_t{v} * c->mesh->stride() + at, sizeof n);
        EXPECT_NEAR(n[1], 1.0f, 1e-5f) << v;  // the floor faces up
    }
}

// A normal-mapped mesh keeps a tangent frame per vertex, written as the normal-map
// program reads it: T × N in the tangent set (2), T turned about N by atan2(−N.z, N.x)
// in the binormal set (3); set 1 stays free for the second layer.
TEST_F(FieldMapTest, NormalMappedVerticesHoldTheRewrittenTangentFrame) {
    Picture("bumps.png", 0xFF8080FFu);
    struct Case {
        const char* name;
        FreeQuad quad;
        d3d::Vector3 tangent, binormal;
    };
    // u grows along +x on the floor, along −x on the wall facing +z (its back).
    const Case cases[] = {
        {"floor", field_test::Floor(-2, -2, 2, 2, 0, 1, 1, 1, "bumps.png"), {0, 0, 1}, {1, 0, 0}},
        {"wall",
         {{{2, 2, 1}, {-2, 2, 1}, {-2, 0, 1}, {2, 0, 1}}, {0, 0, 1}, 1, 1, 1, 1, "bumps.png", ""},
         {0, 1, 0},
         {0, 1, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        testing_support::LogCapture log;
        field::CFieldMap& map = Load(k.name, {k.quad}, "@texture bumps.png\r\n@normalmap bumps.png\r\n");
        ASSERT_NE(map.model(), nullptr);
        MeshContainer* c = map.model()->mesh()->root_frame()->container();
        if (!c) c = map.model()->mesh()->root_frame()->child_frame()->container();
        ASSERT_TRUE(c && c->mesh);
        const d3d::Mesh& mesh = *c->mesh;
        EXPECT_FALSE(log.contains("D3DXComputeTangent")) << log.text();
        EXPECT_GE(d3d::FvfElementOffset(mesh.fvf(), d3d::DeclUsage::TexCoord, 1), 0);
        const int32_t tangent = d3d::FvfElementOffset(mesh.fvf(), d3d::DeclUsage::TexCoord, 2);
        const int32_t binormal = d3d::FvfElementOffset(mesh.fvf(), d3d::DeclUsage::TexCoord, 3);
        ASSERT_GE(tangent, 0);
        ASSERT_EQ(binormal, tangent + 12);  // three floats each
        for (uint32_t v = 0; v < mesh.vertex_count(); ++v) {
            float t[3], b[3];
            std::memcpy(t, mesh.vertices() + size_t{v} * mesh.stride() + tangent, sizeof t);
            std::memcpy(b, mesh.vertices() + size_t{v} * mesh.stride() + binormal, sizeof b);
            EXPECT_NEAR(t[0], k.tangent.x, 1e-5f) << v;
            EXPECT_NEAR(t[1], k.tangent.y, 1e-5f) << v;
            EXPECT_NEAR(t[2], k.tangent.z, 1e-5f) << v;
            EXPECT_NEAR(b[0], k.binormal.x, 1e-5f) << v;
            EXPECT_NEAR(b[1], k.binormal.y, 1e-5f) << v;
            EXPECT_NEAR(b[2], k.binormal.z, 1e-5f) << v;
        }
    }
}

// A normal-mapped mesh whose file brings a tangent frame keeps it: only a missing frame
// is made.
TEST_F(FieldMapTest, ANormalMappedMeshKeepsTheFilesTangentFrame) {
    Picture("bumps.png", 0xFF8080FFu);
    std::string mesh = field_test::FreeQuadMesh({field_test::Floor(-2, -2, 2, 2, 0, 1, 1, 1, "bumps.png")});
    const size_t at = mesh.find("MeshTextureCoords");
    ASSERT_NE(at, std::string::npos);
    // A tangent and a binormal of (9, 9, 9) at each of the four corners.
    std::string frame = "DeclData { 2; 2;0;6;0;, 2;0;7;0;; 24; ";
    for (int i = 0; i < 24; ++i) frame += (i ? "," : "") + std::to_string(0x41100000);
    mesh.insert(at, frame + "; }\n");
    sandbox_.WriteFile("program/mesh/map/framed.x", mesh);
    sandbox_.WriteFile("program/mesh/map/framed.txt", "@texture bumps.png\r\n@normalmap bumps.png\r\n");
    auto extension = field::LoadMaterialExtension("mesh\\map\\framed.x");
    maps.push_back(std::make_unique<field::CFieldMap>());
    auto model = maps.back()->Load("mesh\\map\\framed.x", extension.get(), nullptr, nullptr, false);
    ASSERT_NE(model, nullptr);
    MeshContainer* c = model->mesh()->root_frame()->container();
    if (!c) c = model->mesh()->root_frame()->child_frame()->container();
    ASSERT_TRUE(c && c->mesh);
    const d3d::Mesh& m = *c->mesh;
    const int32_t tangent = d3d::FvfElementOffset(m.fvf(), d3d::DeclUsage::TexCoord, 2);
    ASSERT_GE(tangent, 0);
    for (uint32_t v = 0; v < m.vertex_count(); ++v) {
        float t[6];
        std::memcpy(t, m.vertices() + size_t{v} * m.stride() + tangent, sizeof t);
        for (const float f : t) EXPECT_EQ(f, 9.0f) << v;
    }
}

// A mesh without texture coordinates has no direction for the frame: the failure is
// logged and the mesh still loads (the program derives a frame where none is stored).
TEST_F(FieldMapTest, AMeshWithoutTextureCoordinatesLogsTheTangentFailure) {
    Picture("bumps.png", 0xFF8080FFu);
    std::string mesh = field_test::FreeQuadMesh({field_test::Floor(-2, -2, 2, 2, 0, 1, 1, 1, "bumps.png")});
    const size_t from = mesh.find("MeshTextureCoords"), to = mesh.find("MeshMaterialList");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
    mesh.erase(from, to - from);
    sandbox_.WriteFile("program/mesh/map/flat.x", mesh);
    sandbox_.WriteFile("program/mesh/map/flat.txt", "@texture bumps.png\r\n@normalmap bumps.png\r\n");
    testing_support::LogCapture log;
    auto extension = field::LoadMaterialExtension("mesh\\map\\flat.x");
    maps.push_back(std::make_unique<field::CFieldMap>());
    EXPECT_NE(maps.back()->Load("mesh\\map\\flat.x", extension.get(), nullptr, nullptr, false), nullptr);
    EXPECT_EQ(log.count("D3DXComputeTangent: error."), 1u) << log.text();
}

// The normal map is loaded on its first draw at the reduction of the field's targets.
TEST_F(FieldMapTest, TheNormalMapIsLoadedAtTheFieldsReduction) {
    Picture("plain.png", 0xFFC0C0C0u);
    const std::vector<uint8_t> png = Png(8, 8, std::vector<uint32_t>(64, 0xFF8080FFu), true);
    sandbox_.WriteFile("program/mesh/map/flat8.png", std::string(png.begin(), png.end()));
    settings.field_reduce = 1;
    field::CFieldMap& map = Load("reduced", {field_test::Floor(-4, -4, 4, 4, 0, 1, 1, 1, "plain.png")},
                                 "@texture plain.png\r\n@normalmap flat8.png\r\n");
    ASSERT_NE(map.model(), nullptr);
    Camera({0, 4, -6}, {0, 0, 0});
    quenlow::core::field_description_t d;
    device()->BeginScene();
    EXPECT_EQ(field::DrawField(nullptr, &d, nullptr, nullptr), S_OK);
    device()->EndScene();
    MeshContainer* c = map.model()->mesh()->root_frame()->container();
    if (!c) c = map.model()->mesh()->root_frame()->child_frame()->container();
    const uint32_t attribute = Subsets(*map.model()).front()->attribute;
    ASSERT_TRUE(c && attribute < c->second_textures.size() && c->second_textures[attribute]);
    EXPECT_EQ(c->second_textures[attribute]->image_width, 8u);
    EXPECT_EQ(c->second_textures[attribute]->width, 4u);
    EXPECT_EQ(texture_reduction, 1u);
}

// The stored frame lights a normal map as the frame the program derives per pixel
// does: a floor and a wall drawn with their frames, then with the frames cleared (the
// program then derives its own), look the same, and the map's quarters differ.
TEST_F(FieldMapTest, TheStoredTangentFrameLightsLikeTheDerivedOne) {
    Picture("plain.png", 0xFFC0C0C0u);
    // Normals leaning −u, +u, −v and +v in the four quarters.
    std::vector<uint32_t> normals(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            normals[size_t(y * 8 + x)] =
                y < 4 ? (x < 4 ? 0xFF2880C0u : 0xFFD880C0u) : (x < 4 ? 0xFF8028C0u : 0xFF80D8C0u);
    const std::vector<uint8_t> png = Png(8, 8, normals, true);
    sandbox_.WriteFile("program/mesh/map/quarters.png", std::string(png.begin(), png.end()));
    field::CFieldMap& map =
        Load("bumpy",
             {field_test::Floor(-4, -1, -0.5f, 3, 0, 1, 1, 1, "plain.png"),
              {{{0.5f, 3, 3}, {4, 3, 3}, {4, 0, 3}, {0.5f, 0, 3}}, {0, 0, -1}, 1, 1, 1, 1, "plain.png", ""}},
             "@texture plain.png\r\n@normalmap quarters.png\r\n");
    ASSERT_NE(map.model(), nullptr);
    Camera({0, 4, -6}, {0, 1, 1});
    device()->SetRenderState(d3d::rs::kLighting, 1);
    device()->SetRenderState(d3d::rs::kAmbient, 0xFF202020u);
    d3d::Light light;
    light.type = d3d::LightType::Directional;
    light.diffuse = {1, 1, 1, 1};
    light.direction = {0.5f, -0.6f, 0.6f};
    device()->SetLight(0, light);
    device()->LightEnable(0, true);
    quenlow::core::field_description_t d;
    d.background.colour = 0xFF000000u;
    const auto draw = [&] {
        device()->BeginScene();
        EXPECT_EQ(field::DrawField(nullptr, &d, nullptr, nullptr), S_OK);
        device()->EndScene();
        return BackBuffer();
    };
    const d3d::ArgbImage stored = draw();
    MeshContainer* c = map.model()->mesh()->root_frame()->container();
    if (!c) c = map.model()->mesh()->root_frame()->child_frame()->container();
    ASSERT_TRUE(c && c->mesh);
    const int32_t tangent = d3d::FvfElementOffset(c->mesh->fvf(), d3d::DeclUsage::TexCoord, 2);
    ASSERT_GE(tangent, 0);
    const auto rewrite = [&](float scale) {
        for (uint32_t v = 0; v < c->mesh->vertex_count(); ++v) {
            float t[3];
            uint8_t* at = c->mesh->vertices() + size_t{v} * c->mesh->stride() + tangent;
            std::memcpy(t, at, sizeof t);
            for (float& f : t) f *= scale;
            std::memcpy(at, t, sizeof t);
        }
    };
    const auto pixels_apart = [](const d3d::ArgbImage& a, const d3d::ArgbImage& b) {
        size_t apart = 0;
        for (size_t i = 0; i < a.pixels.size(); ++i) {
            int gap = 0;
            for (int shift = 0; shift < 24; shift += 8)
                gap = std::max(
                    gap, std::abs(int((a.pixels[i] >> shift) & 0xFF) - int((b.pixels[i] >> shift) & 0xFF)));
            apart += gap > 8;
        }
        return apart;
    };
    // The frame is read: turned over, it lights the quarters the other way.
    rewrite(-1.0f);
    EXPECT_GT(pixels_apart(stored, draw()), stored.pixels.size() / 20);
    rewrite(0.0f);
    const d3d::ArgbImage derived = draw();
    EXPECT_LE(pixels_apart(stored, derived), stored.pixels.size() / 100);
    // The quarters are lit apart: the background and at least four shades.
    std::vector<uint32_t> seen(stored.pixels);
    std::sort(seen.begin(), seen.end());
    EXPECT_GE(std::unique(seen.begin(), seen.end()) - seen.begin(), 5);
}

namespace {

// The sample's skinned model as a map, and its skinned container.
std::shared_ptr<field::CModel> LoadSkinnedMap(testing_support::Sandbox& sandbox,
                                              std::vector<std::unique_ptr<field::CFieldMap>>& maps,
                                              MeshContainer** skinned) {
    const std::vector<uint8_t> bytes = xwriter::SampleModel().Write(xwriter::Encoding::Text, false);
    sandbox.WriteFile("program/mesh/map/skinned.x", std::string(bytes.begin(), bytes.end()));
    maps.push_back(std::make_unique<field::CFieldMap>());
    auto model = maps.back()->Load("mesh\\map\\skinned.x", nullptr, nullptr, nullptr, false);
    if (!model) return nullptr;
    MeshContainer* c = nullptr;
    std::function<void(MeshFrame*)> find = [&](MeshFrame* f) {
        for (; f && !c; f = f->sibling_frame()) {
            if (f->container() && f->container()->skin_info) c = f->container();
            find(f->child_frame());
        }
    };
    find(model->mesh()->root_frame());
    *skinned = c;
    return model;
}

// The height of the top of the arm's quad in the drawn mesh.
float ArmTop(const MeshContainer* c) {
    float top_y = -10;
    for (uint32_t v = 4; v < 8; ++v) {
        float p[3];
        std::memcpy(p, c->mesh->vertices() + size_t{v} * c->mesh->stride(), sizeof p);
        top_y = std::max(top_y, p[1]);
    }
    return top_y;
}

}  // namespace

// A skinned mesh grows in its bind pose: the skin reads the grown mesh and writes the
// drawn one in the same format, so the colour added stays and the bones still move it.
TEST_F(FieldMapTest, ASkinnedMeshGrowsInItsBindPoseAndStillMoves) {
    MeshContainer* c = nullptr;
    auto model = LoadSkinnedMap(sandbox_, maps, &c);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->bind_mesh && c->mesh);
    EXPECT_TRUE(c->bind_mesh->fvf() & d3d::fvf::kDiffuse);
    EXPECT_EQ(c->mesh->fvf(), c->bind_mesh->fvf());
    EXPECT_EQ(c->skin_info->fvf(), c->bind_mesh->fvf());
    const int32_t colour = d3d::FvfElementOffset(c->mesh->fvf(), d3d::DeclUsage::Color, 0);
    uint32_t white = 0;
    std::memcpy(&white, c->bind_mesh->vertices() + colour, sizeof white);
    EXPECT_EQ(white, 0xFFFFFFFFu);
    // Half-way through "Walk" the arm's quad is lifted by half.
    ASSERT_EQ(model->mesh()->SetAnimation(model->mesh()->FindAnimation("Walk"), 0), S_OK);
    ASSERT_EQ(field::AdvanceModel(*model, 0.5, nullptr), S_OK);
    WaitMeshJobs();
    EXPECT_NEAR(ArmTop(c), 1.5f, 0.05f);
}

// The update of every model hands the skinning to the workers, and has waited for them
// when it returns: the arm stands where skinning at once puts it.
TEST_F(FieldMapTest, TheUpdateOfTheModelsSkinsOnTheWorkers) {
    MeshContainer* c = nullptr;
    auto model = LoadSkinnedMap(sandbox_, maps, &c);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(c, nullptr);
    StopMeshJobs();
    ASSERT_EQ(MeshWorkerCount(), 0u);
    ASSERT_EQ(model->mesh()->SetAnimation(model->mesh()->FindAnimation("Walk"), 0), S_OK);
    field::UpdateModels(0.5, nullptr);
    EXPECT_GT(MeshWorkerCount(), 0u) << "skinned on the main thread";
    EXPECT_FALSE(MeshJobsRunning());
    EXPECT_EQ(MeshJobBatchDepth(), 0);
    EXPECT_NEAR(ArmTop(c), 1.5f, 0.05f);
}

// ---- the landscape background ----------------------------------------------------------------------

class LandscapeTest : public FieldMapTest {
protected:
    void Fog(float start, float end, uint32_t colour) {
        const auto bits = [](float f) {
            uint32_t u;
            std::memcpy(&u, &f, sizeof u);
            return u;
        };
        device()->SetRenderState(d3d::rs::kFogEnable, 1);
        device()->SetRenderState(d3d::rs::kFogVertexMode, d3d::fog::kLinear);
        device()->SetRenderState(d3d::rs::kFogStart, bits(start));
        device()->SetRenderState(d3d::rs::kFogEnd, bits(end));
        device()->SetRenderState(d3d::rs::kFogColor, colour);
    }
};

// The horizon row, the fog at the horizon and a view with no ground in it.
TEST_F(LandscapeTest, TheGroundMeetsTheHorizonInTheFog) {
    quenlow::core::field_background_t b;
    b.scale_u = b.scale_v = 4;
    const d3d::Viewport vp{0, 0, static_cast<uint32_t>(width_), static_cast<uint32_t>(height_), 0, 1};
    field::landscape_vertex_t q[4];
    Fog(5, 40, 0xFF8090A0u);
    Camera({0, 3, -10}, {0, 3, 0});  // level: the horizon a little below the middle
    ASSERT_TRUE(field::LandscapeGround(b, vp, q));
    EXPECT_GE(q[0].y, height_ / 2 - 1.0f);
    EXPECT_LT(q[0].y, height_ / 2 + 8.0f);
    EXPECT_FLOAT_EQ(q[2].y, height_ - 0.5f);
    EXPECT_EQ(q[0].specular >> 24, 0u);  // the far edge lies in the full fog
    EXPECT_GT(q[2].specular >> 24, 100u);
    for (const auto& v : q) {
        EXPECT_TRUE(std::isfinite(v.z) && std::isfinite(v.rhw) && std::isfinite(v.u) && std::isfinite(v.v));
        EXPECT_GT(v.rhw, 0.0f);
    }
    // Without fog the horizon is the ground's vanishing point, no overflowing distance.
    device()->SetRenderState(d3d::rs::kFogEnable, 0);
    ASSERT_TRUE(field::LandscapeGround(b, vp, q));
    EXPECT_NEAR(q[0].y, height_ / 2 - 0.5f, 1.0f);
    for (const auto& v : q) EXPECT_TRUE(std::isfinite(v.z) && std::isfinite(v.rhw) && std::isfinite(v.u));
    // Looking down the ground fills the view; looking up, the horizon is below it.
    Camera({0, 3, -10}, {0, -20, 0});
    ASSERT_TRUE(field::LandscapeGround(b, vp, q));
    EXPECT_FLOAT_EQ(q[0].y, -0.5f);
    Camera({0, 3, -10}, {0, 30, 0});
    EXPECT_FALSE(field::LandscapeGround(b, vp, q));
}

// A chequered plain under a level camera fades into the fog colour at the horizon.
TEST_F(LandscapeTest, AChequeredPlainFadesIntoTheFogGolden) {
    std::vector<uint32_t> checker(64);
    for (uint32_t i = 0; i < 64; ++i) checker[i] = ((i % 8) / 4 + (i / 32)) % 2 ? 0xFF307040u : 0xFFC0B070u;
    const std::vector<uint8_t> png = Png(8, 8, checker, false);
    sandbox_.WriteFile("program/mesh/map/plain.png", std::string(png.begin(), png.end()));
    Load("post", field_test::Pillar(-0.5f, 4, 0.5f, 5, 0, 3, 0.9f, 0.2f, 0.2f));
    Camera({0, 3, -10}, {0, 2, 0});
    device()->SetRenderState(d3d::rs::kLighting, 1);
    device()->SetRenderState(d3d::rs::kAmbient, 0xFFFFFFFFu);
    Fog(5, 60, 0xFF8090A0u);
    quenlow::core::field_description_t d;
    d.background.image = "plain.png";
    d.background.form = 3;
    d.background.scale_u = d.background.scale_v = 6;
    field::FieldState().field_flags |= field::field_flag::kBackground;
    device()->BeginScene();
    ASSERT_EQ(field::DrawField(nullptr, &d, nullptr, nullptr), S_OK);
    device()->EndScene();
    const d3d::ArgbImage screen = BackBuffer();
    EXPECT_EQ(At(screen, 4, 2) & 0xFFFFFFu, 0x8090A0u);  // the sky is the fog
    const uint32_t near = At(screen, 4, static_cast<uint32_t>(height_) - 2);
    EXPECT_NE(near & 0xFFFFFFu, 0x8090A0u);  // the ground near the eye shows its picture
    EXPECT_TRUE(graphics_test::MatchesGolden(screen, "landscape_plain_fog.png", 3, 40));
}

// ---- the shadow map -------------------------------------------------------------------------------

TEST(FieldShadowLight, ACameraAlongTheLightOrMissingTheBoxGetsFiniteMatrices) {
    field::SShadowMap record;
    record.light.direction = {0, -1, 0};
    record.box_min = {-10, -1, -10};
    record.box_max = {10, 5, 10};
    d3d::Matrix view, projection, inverse;
    const auto finite = [](const d3d::Matrix& m) {
        for (const auto& row : m.m)
            for (float v : row)
                if (!std::isfinite(v)) return false;
        return true;
    };
    struct case_t {
        d3d::Vector3 eye, at, up;
    };
    const case_t cases[] = {{{0, 20, 0}, {0, 0, 0}, {0, 0, 1}},     // along the light
                            {{0, 2, -5}, {0, 2, -100}, {0, 1, 0}},  // looking away from the box
                            {{3, 8, -14}, {0, 0, 0}, {0, 1, 0}}};   // an ordinary view
    for (const case_t& c : cases) {
        d3d::MatrixLookAtLH(&view, c.eye, c.at, c.up);
        d3d::MatrixPerspectiveFovLH(&projection, 0.8f, 1.5f, 1.0f, 60.0f);
        d3d::MatrixInverse(&inverse, nullptr, view * projection);
        field::ComputeLightMatrices(record, c.eye, c.at, inverse);
        EXPECT_TRUE(finite(record.light_view));
        EXPECT_TRUE(finite(record.light_projection));
    }
    // The eyes outside the first box widened it for good.
    EXPECT_FLOAT_EQ(record.box_max.y, 20.0f);
    EXPECT_FLOAT_EQ(record.box_min.z, -14.0f);
}

TEST(FieldShadowLight, TheRayLeavesTheBoxTowardsTheLight) {
    d3d::Vector3 exit;
    ASSERT_TRUE(field::RayBoxExit({0, 0, 0}, {0, 1, 0}, {-1, -1, -1}, {1, 2, 1}, &exit));
    EXPECT_FLOAT_EQ(exit.y, 2.0f);
    EXPECT_FALSE(field::RayBoxExit({0, 5, 0}, {0, 1, 0}, {-1, -1, -1}, {1, 2, 1}, &exit));
}

// The fade's quick answer for pieces far from the ray: whenever it calls the ray clear
// of a box, the test in the piece's own space (inverse matrix, box) finds no hit, for
// turned, scaled, shifted and mirrored pieces; rays through or grazing a box are never
// called clear; singular and projective matrices are left to the full test.
TEST(FieldTranslucentFade, ARayCalledClearOfABoxNeverMeetsItInThePiecesOwnSpace) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1, 1);
    const auto point = [&](float spread) {
        return d3d::Vector3{unit(random) * spread, unit(random) * spread, unit(random) * spread};
    };
    const float lo[3] = {-0.5f, 0.0f, -0.25f}, hi[3] = {0.5f, 4.0f, 0.25f};
    int clear = 0, met = 0;
    for (int i = 0; i < 20000; ++i) {
        d3d::Matrix turn, scale, world;
        d3d::MatrixRotationYawPitchRoll(&turn, unit(random) * 3, unit(random) * 3, unit(random) * 3);
        d3d::MatrixScaling(&scale, 0.2f + std::fabs(unit(random)) * 3,
                           (i % 7 ? 1.0f : -1.0f) * (0.5f + std::fabs(unit(random))),
                           1.0f + unit(random) * 0.5f);
        world = scale * turn;
        const d3d::Vector3 shift = point(40);
        world.m[3][0] = shift.x, world.m[3][1] = shift.y, world.m[3][2] = shift.z;
        // Rays anywhere, rays aimed near the piece (through it or grazing it), and
        // rays with the eye at the focus.
        const d3d::Vector3 focus = point(40);
        const d3d::Vector3 eye = i % 3 == 0   ? point(40)
                                 : i % 3 == 1 ? shift + point(4)
                                              : focus + point(0.001f);
        d3d::Matrix inverse;
        ASSERT_TRUE(d3d::MatrixInverse(&inverse, nullptr, world));
        d3d::Vector3 origin, far, exit;
        d3d::Vec3TransformCoord(&origin, focus, inverse);
        d3d::Vec3TransformCoord(&far, eye, inverse);
        const bool meets =
            field::RayBoxExit(origin, far - origin, {lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}, &exit);
        const bool called_clear = field::RayClearOfBox(focus, eye, world, lo, hi);
        EXPECT_FALSE(called_clear && meets) << "case " << i;
        clear += called_clear;
        met += meets;
    }
    EXPECT_GT(clear, 5000);  // the quick answer is the common one
    EXPECT_GT(met, 300);

    d3d::Matrix flat = d3d::Matrix::Identity(), projective = d3d::Matrix::Identity();
    flat.m[1][1] = 0;
    projective.m[2][3] = 1;
    EXPECT_FALSE(field::RayClearOfBox({50, 0, 0}, {60, 0, 0}, flat, lo, hi));
    EXPECT_FALSE(field::RayClearOfBox({50, 0, 0}, {60, 0, 0}, projective, lo, hi));
    EXPECT_TRUE(field::RayClearOfBox({50, 0, 0}, {60, 0, 0}, d3d::Matrix::Identity(), lo, hi));
    // Behind the focus does not count: the ray is a half-line.
    EXPECT_TRUE(field::RayClearOfBox({0, 2, 5}, {0, 2, 10}, d3d::Matrix::Identity(), lo, hi));
    EXPECT_FALSE(field::RayClearOfBox({0, 2, 5}, {0, 2, 1}, d3d::Matrix::Identity(), lo, hi));
}

TEST_F(FieldMapTest, TheShadowMapIsClearedToWhite) {
    Load("ground", {field_test::Floor(-5, -5, 5, 5, 0, 1, 1, 1)});
    Camera({0, 5, -10}, {0, 0, 0});
    field::SShadowMap* shadow = field::CreateShadowMap(256);
    ASSERT_NE(shadow, nullptr);
    shadow->light.direction = {0.3f, -1, 0.2f};
    shadow->box_min = {-5, 0, -5};
    shadow->box_max = {5, 1, 5};
    device()->BeginScene();
    ASSERT_EQ(field::BeginShadowScene(), S_OK);
    ASSERT_EQ(field::BeginShadowMapPass(), S_OK);
    EXPECT_EQ(field::EndShadowMapPass(), S_OK);
    EXPECT_EQ(field::EndShadowMapPass(), E_FAIL);  // none open
    field::EndShadowScene();
    device()->EndScene();
    // Shown on the screen, the map's red channel is its depth: 1, the farthest.
    Prepare2D();
    device()->Clear(0, nullptr, d3d::kClearTarget, 0xFF000000u, 1.0f, 0);
    device()->BeginScene();
    D3DTexture::DrawRectF(shadow->shadow_map, RectF{0, 0, 32, 32}, nullptr, 0xFFFFFFFFu, 0);
    device()->EndScene();
    EXPECT_EQ(At(BackBuffer(), 16, 16) & 0x00FF0000u, 0x00FF0000u);
    field::ReleaseShadowMap();
}

// ---- the picture --------------------------------------------------------------------------------

// A pool reflects a red pillar that casts its shadow on the floor, under a soft glare.
TEST_F(FieldMapTest, PoolReflectsAPillarWithShadowAndGlareGolden) {
    Picture("stone.png", 0xFFB0A080u);
    Picture("pool.png", 0xFF3050A0u);
    Load("floor", {field_test::Floor(-8, -2, 8, 14, 0, 1, 1, 1, "stone.png")});
    Load("pillar", field_test::Pillar(-1.5f, 6, 1.5f, 9, 0, 6, 0.9f, 0.2f, 0.2f));
    Load("pool", {field_test::Floor(-6, -1, 6, 5, 0.05f, 1, 1, 1, "pool.png", "Pool")},
         "@material Pool\r\n@reflect\r\n@water 0.05 0\r\n@normalmap pool.png\r\n@caster 0\r\n");
    Camera({0, 7, -9}, {0, 1, 6});
    device()->SetRenderState(d3d::rs::kLighting, 1);
    device()->SetRenderState(d3d::rs::kAmbient, 0xFF505050u);
    d3d::Light light;
    light.type = d3d::LightType::Directional;
    light.diffuse = {1, 1, 1, 1};
    light.direction = {0.5f, -1.0f, -0.6f};
    device()->SetLight(0, light);
    device()->LightEnable(0, true);
    quenlow::core::field_description_t d;
    d.background.colour = 0xFF203040u;
    d.glare = {1, 3, 0.05f, 0.6f, 0};
    d.shadow.map_strength = 0.6f;
    d.shadow.map_bias = 0.002f;
    device()->BeginScene();
    ASSERT_EQ(field::DrawField(nullptr, &d, nullptr, nullptr), S_OK);
    device()->EndScene();
    const uint32_t flags = field::FieldState().field_flags;
    EXPECT_TRUE(flags & field::field_flag::kReflect);
    EXPECT_TRUE(flags & field::field_flag::kGlare);
    EXPECT_TRUE(flags & field::field_flag::kShadowCast);
    EXPECT_TRUE(graphics_test::MatchesGolden(BackBuffer(), "pool_pillar_shadow_glare.png", 3, 40));
}

// A pool's reflection and a cube-mapped wall look as they did once the device was
// reset (the full-screen switch): the reflection's targets and the cube texture come back.
TEST_F(FieldMapTest, AReflectionAndACubeMapLookTheSameAfterAReset) {
    Picture("stone.png", 0xFFB0A080u);
    Picture("pool.png", 0xFF3050A0u);
    Picture("wall.png", 0xFF707070u);
    Picture("sky.png", 0xFFE08020u);
    Load("floor", {field_test::Floor(-8, -2, 8, 14, 0, 1, 1, 1, "stone.png")});
    Load("pillar", field_test::Pillar(-1.5f, 6, 1.5f, 9, 0, 6, 0.9f, 0.2f, 0.2f));
    Load("pool", {field_test::Floor(-6, -1, 6, 5, 0.05f, 1, 1, 1, "pool.png", "Pool")},
         "@material Pool\r\n@reflect\r\n@caster 0\r\n");
    Load("wall",
         {{{{4, 6, 10}, {8, 6, 10}, {8, 0, 10}, {4, 0, 10}}, {0, 0, -1}, 1, 1, 1, 1, "wall.png", "Chrome"}},
         "@material Chrome\r\n@normalmap wall.png\r\n@cubemap sky.png\r\n");
    quenlow::core::field_description_t d;
    d.background.colour = 0xFF203040u;
    // The camera and the light are set every frame, as the game's frames do.
    const auto draw = [&] {
        Camera({0, 7, -9}, {0, 1, 6});
        device()->SetRenderState(d3d::rs::kLighting, 1);
        device()->SetRenderState(d3d::rs::kAmbient, 0xFF505050u);
        d3d::Light light;
        light.type = d3d::LightType::Directional;
        light.diffuse = {1, 1, 1, 1};
        light.direction = {0.5f, -1.0f, -0.6f};
        device()->SetLight(0, light);
        device()->LightEnable(0, true);
        device()->BeginScene();
        EXPECT_EQ(field::DrawField(nullptr, &d, nullptr, nullptr), S_OK);
        device()->EndScene();
        return BackBuffer();
    };
    const d3d::ArgbImage before = draw();
    EXPECT_TRUE(field::FieldState().field_flags & field::field_flag::kReflect);
    ASSERT_EQ(g_d3d_app->Reset(nullptr), S_OK);
    const d3d::ArgbImage after = draw();
    ASSERT_EQ(before.pixels.size(), after.pixels.size());
    int largest = 0;
    for (size_t i = 0; i < before.pixels.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
            largest = std::max(largest, std::abs(static_cast<int>((before.pixels[i] >> shift) & 0xFF) -
                                                 static_cast<int>((after.pixels[i] >> shift) & 0xFF)));
    EXPECT_LE(largest, 1);
}

// The scene and up to three glare layers go down in one draw that adds the layers as
// blending them would; a device that cannot add a product in a stage blends them.
TEST_F(FieldMapTest, GlareLayersAddInOneDrawAsBlendedLayersWould) {
    Picture("stone.png", 0xFFB0A080u);
    Load("floor", {field_test::Floor(-8, -2, 8, 14, 0, 1, 1, 1, "stone.png")});
    Load("pillar", field_test::Pillar(-1.5f, 6, 1.5f, 9, 0, 6, 0.9f, 0.9f, 0.7f));
    Camera({0, 7, -9}, {0, 1, 6});
    quenlow::core::field_description_t d;
    d.background.colour = 0xFF203040u;
    d.glare = {1, 3, 0.05f, 0.9f, 0};
    d3d::ArgbImage pictures[2];
    uint64_t draws[2] = {};
    for (int blended = 0; blended < 2; ++blended) {
        if (blended) d3d::SetTextureOpCaps(*device(), 0);
        device()->BeginScene();
        const uint64_t before = d3d::DeviceCounters(*device()).draw_calls;
        ASSERT_EQ(field::DrawField(nullptr, &d, nullptr, nullptr), S_OK);
        draws[blended] = d3d::DeviceCounters(*device()).draw_calls - before;
        device()->EndScene();
        pictures[blended] = BackBuffer();
    }
    EXPECT_EQ(draws[1] - draws[0], 3u);
    ASSERT_EQ(pictures[0].pixels.size(), pictures[1].pixels.size());
    int largest = 0;
    for (size_t i = 0; i < pictures[0].pixels.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8) {
            const int a = static_cast<int>((pictures[0].pixels[i] >> shift) & 0xFF),
                      b = static_cast<int>((pictures[1].pixels[i] >> shift) & 0xFF);
            largest = std::max(largest, std::abs(a - b));
        }
    // One rounding instead of one per layer.
    EXPECT_LE(largest, 2);
}

class SampleCaveTest : public FieldMapTest {
protected:
    void SetUp() override {
        width_ = 320;
        height_ = 180;
        FieldMapTest::SetUp();
        // The sample game's cave, as make_floor_art.py wrote it.
        const std::filesystem::path cave = std::filesystem::path(QUENLOW_GRAPHICS_FIXTURES) / ".." / ".." /
                                           ".." / "game" / "mesh" / "map" / "cave";
        for (const auto& entry : std::filesystem::directory_iterator(cave)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            sandbox_.WriteFile("program/mesh/map/cave/" + entry.path().filename().string(), bytes);
        }
    }
};

// A room of the sample cave: stone and pool tiles in a ring of walls, with the
// description's light, fog, shadow map and glare.
TEST_F(SampleCaveTest, TheCaveRoomGolden) {
    auto map = std::make_unique<field::CFieldMap>();
    field::SFieldExtend description;
    ASSERT_TRUE(field::LoadFieldDescription(description, "mesh\\map\\cave\\cave_env.txt"));
    map->description = description;
    for (int z = -3; z <= 3; ++z)
        for (int x = -4; x <= 4; ++x) {
            const bool wall = z == -3 || z == 3 || x == -4 || x == 4;
            const std::string piece = wall ? "cave_01a" : ((x + z) % 3 == 0 ? "cave_05b" : "cave_05a");
            const std::string path = "mesh\\map\\cave\\" + piece + ".x";
            const auto text = field::LoadMaterialExtension(path.c_str());
            d3d::Matrix at;
            d3d::MatrixTranslation(&at, 5.0f * static_cast<float>(x), 0, -5.0f * static_cast<float>(z));
            auto model = map->Load(path.c_str(), text.get(), nullptr, &at, false);
            ASSERT_NE(model, nullptr) << piece;
            models.push_back(model);
        }
    D3D_SetView({0, 45, -40}, {0, 0, 0}, {0, 1, 0});
    D3D_SetProjection(0.45f, 16.0f / 9.0f, 1.0f, 2000.0f);
    description.ApplyLights();
    description.ApplyAmbient();
    description.ApplyFog();
    device()->BeginScene();
    map->draw([](int32_t, int32_t) {});
    device()->EndScene();
    EXPECT_NE(field::ShadowMap(), nullptr);
    EXPECT_TRUE(field::FieldState().reflect);
    EXPECT_TRUE(field::FieldState().glare);
    EXPECT_TRUE(graphics_test::MatchesGolden(BackBuffer(), "sample_cave_room.png", 3, 200));
    models.clear();
    map.reset();
}

// A corridor of the sample cave seen from the game's camera, walls south and north of
// a row of floor, with figures (red body, blue legs, a dark shadow) drawn at the
// objects' stage on that row: the camera looks at the one at x = 0.
class SampleCaveCorridorTest : public SampleCaveTest {
protected:
    void TearDown() override {
        field::FadeFigures().clear();
        models.clear();
        map.reset();
        SampleCaveTest::TearDown();
    }
    void LayCorridor() {
        map = std::make_unique<field::CFieldMap>();
        ASSERT_TRUE(field::LoadFieldDescription(description, "mesh\\map\\cave\\cave_env.txt"));
        map->description = description;
        for (int row = -2; row <= 2; ++row)
            for (int x = -4; x <= 4; ++x) {
                const std::string piece =
                    row == 0 ? "cave_05a" : (row == 1 || row == -1 ? "cave_01a" : "cave_14a");
                const std::string path = "mesh\\map\\cave\\" + piece + ".x";
                const auto text = field::LoadMaterialExtension(path.c_str());
                d3d::Matrix at;
                d3d::MatrixTranslation(&at, 5.0f * static_cast<float>(x), 0, 5.0f * static_cast<float>(row));
                auto model = map->Load(path.c_str(), text.get(), nullptr, &at, false);
                ASSERT_NE(model, nullptr) << piece;
                models.push_back(model);
            }
        // The description's camera: 70 units away at 50 degrees, looking at the feet of
        // the figure at x = 0.
        const float elevation = 50.0f * 3.14159265f / 180.0f;
        D3D_SetView({0, 70.0f * std::sin(elevation), -70.0f * std::cos(elevation)}, {0, 0, 0}, {0, 1, 0});
        D3D_SetProjection(25.0f * 3.14159265f / 180.0f, 16.0f / 9.0f, 1.0f, 2000.0f);
        description.ApplyLights();
        description.ApplyAmbient();
        description.ApplyFog();
    }
    // Advances the fades for a second, then draws the figures standing at these x.
    d3d::ArgbImage DrawFigures(const std::vector<float>& xs) {
        for (int i = 0; i < 10; ++i) field::UpdateModels(0.1, nullptr);
        struct vertex_t {
            float x, y, z;
            uint32_t colour;
        };
        const auto quad = [this](const vertex_t(&v)[4]) {
            device()->DrawPrimitiveUP(d3d::Primitive::TriangleStrip, 2, v, sizeof(vertex_t));
        };
        const auto figures = [&](int32_t stage, int32_t flag) {
            if (stage != 1 || flag != 0) return;
            D3D_SetTransform(d3d::ts::kWorld, d3d::Matrix::Identity());
            device()->SetRenderState(d3d::rs::kLighting, 0);
            device()->SetRenderState(d3d::rs::kFogEnable, 0);
            device()->SetRenderState(d3d::rs::kCullMode, d3d::cull::kNone);
            device()->SetRenderState(d3d::rs::kZEnable, 1);
            device()->SetRenderState(d3d::rs::kZWriteEnable, 1);
            device()->SetRenderState(d3d::rs::kAlphaBlendEnable, 1);
            device()->SetRenderState(d3d::rs::kSrcBlend, d3d::blend::kSrcAlpha);
            device()->SetRenderState(d3d::rs::kDestBlend, d3d::blend::kInvSrcAlpha);
            device()->SetTexture(0, nullptr);
            device()->SetFVF(d3d::fvf::kXyz | d3d::fvf::kDiffuse);
            for (const float x : xs) {
                quad({{x - 1.6f, 0.02f, 1.2f, 0xC0000000u},
                      {x + 1.6f, 0.02f, 1.2f, 0xC0000000u},
                      {x - 1.6f, 0.02f, -1.2f, 0xC0000000u},
                      {x + 1.6f, 0.02f, -1.2f, 0xC0000000u}});
                quad({{x - 1.0f, 1.5f, 0, 0xFF2040F0u},
                      {x + 1.0f, 1.5f, 0, 0xFF2040F0u},
                      {x - 1.0f, 0, 0, 0xFF2040F0u},
                      {x + 1.0f, 0, 0, 0xFF2040F0u}});
                quad({{x - 1.4f, 6.0f, 0, 0xFFE02020u},
                      {x + 1.4f, 6.0f, 0, 0xFFE02020u},
                      {x - 1.4f, 1.5f, 0, 0xFFE02020u},
                      {x + 1.4f, 1.5f, 0, 0xFFE02020u}});
            }
        };
        device()->BeginScene();
        map->draw(figures);
        device()->EndScene();
        return BackBuffer();
    }
    // The red, green and blue of the picture where the world point lands.
    std::array<int, 3> Channels(const d3d::ArgbImage& image, const d3d::Vector3& p) {
        d3d::Matrix view, projection;
        device()->GetTransform(d3d::ts::kView, &view);
        device()->GetTransform(d3d::ts::kProjection, &projection);
        d3d::Vector3 s;
        d3d::Vec3TransformCoord(&s, p, view * projection);
        const uint32_t c = At(image, static_cast<uint32_t>((s.x + 1) * 0.5f * static_cast<float>(width_)),
                              static_cast<uint32_t>((1 - s.y) * 0.5f * static_cast<float>(height_)));
        return {static_cast<int>(c >> 16 & 0xFF), static_cast<int>(c >> 8 & 0xFF),
                static_cast<int>(c & 0xFF)};
    }
    // Legs shown: blue over red; the shadow beside them darker than the floor beside it.
    void ExpectLegsAndShadow(const d3d::ArgbImage& image, float x) {
        const auto legs = Channels(image, {x, 0.6f, 0});
        EXPECT_GT(legs[2], legs[0] + 40) << "the legs at x " << x << " are hidden";
        const auto body = Channels(image, {x, 4.5f, 0});
        EXPECT_GT(body[0], body[2] + 80);
        const auto shadow = Channels(image, {x + 1.3f, 0.02f, -1.0f});
        const auto floor = Channels(image, {x + 2.2f, 0.02f, -1.0f});
        EXPECT_LT(shadow[0] + shadow[1] + shadow[2], floor[0] + floor[1] + floor[2] - 30) << "at x " << x;
    }

    field::SFieldExtend description;
    std::unique_ptr<field::CFieldMap> map;
};

// The figure the camera looks at, in the cell just north of a wall: that wall piece
// fades while it hides the figure, so the legs and the shadow show through it, and its
// neighbours stay opaque.
TEST_F(SampleCaveCorridorTest, AFigureKeepsItsLegsBehindTheWallSouthOfIt) {
    LayCorridor();
    const d3d::ArgbImage image = DrawFigures({0});
    ExpectLegsAndShadow(image, 0);
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "sample_cave_figure_behind_wall.png", 3, 200));
}

// A companion a cell east of the figure the camera looks at, behind the next wall piece:
// as one of the figures the player leads, that piece fades for her too.
TEST_F(SampleCaveCorridorTest, ACompanionBesideTheFocusKeepsHerLegsBehindHerOwnWallPiece) {
    LayCorridor();
    field::FadeFigures() = {{0, 0, 0}, {5, 0, 0}};
    const d3d::ArgbImage image = DrawFigures({0, 5});
    ExpectLegsAndShadow(image, 0);
    ExpectLegsAndShadow(image, 5);
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "sample_cave_companion_behind_wall.png", 3, 200));
}

}  // namespace field_map_test
