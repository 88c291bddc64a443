// The scripts' EFFTEST functions through the shell's link into the field's
// "EffTest" scene, on the sample game's glade with the heroine's sprite.
#include "app/effect_test_link.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <lua.hpp>
#include <memory>
#include <string>

#include "battle/system/script_api.h"
#include "effects/runtime/billboard.h"
#include "effects/runtime/effect.h"
#include "effects/runtime/scene_link.h"
#include "engine/process.h"
#include "field/character_object.h"
#include "field/effect_test_scene.h"
#include "field/field_extend.h"
#include "field/stage_object.h"
#include "graphics/d3d_app.h"
#include "olib/file_ids.h"
#include "platform/d3d/image.h"
#include "platform/d3d/pixels.h"
#include "scenario/script_api/effect_test_services.h"
#include "tests/graphics/golden.h"
#include "tests/support/sandbox.h"

namespace effect_test_link_test {

// SetUp takes a step only when the assertions before it hold, but TearDown runs even after a
// failed one. state_ is therefore created with the fixture itself, so there is a Lua state to
// close however far SetUp came.
class EffectTestLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QUENLOW_PROGRAM_DIR", (std::string(QUENLOW_SAMPLE_GAME) + "/").c_str(), 1);
        InstallFileIdTables();
        g_d3d_app = D3DApplication::Create();
        ASSERT_TRUE(g_d3d_app);
        // A copy, so the shared template keeps its own size for other users. The golden picture is
        // read from this 160 by 90 back buffer.
        d3d::PresentParameters p = g_present_template;
        p.back_buffer_width = 160;
        p.back_buffer_height = 90;
        ASSERT_EQ(g_d3d_app->SetDevice(&p, d3d::DeviceType::Hal), S_OK);
        quenlow::effects::InstallSceneLink();
        quenlow::app::InstallEffectTestLink();
        luaL_openlibs(state_);
        quenlow::battle::add_script_functions(quenlow::scenario::EffectTestScriptFunctions());
        ASSERT_EQ(::OpenScriptApi(state_), 1);
        // Stands for the running script: the first test expects it to stay the top process after
        // EFFTEST_Create and to give way to "EffTest" after EFFTEST_Begin.
        script_ = std::make_unique<CProcess>("Script");
    }
    void TearDown() override {
        lua_close(state_);
        // The first test has already run EFFTEST_Release when this is called, while the golden
        // test leaves its scene to be ended here.
        quenlow::app::ReleaseEffectTest();
        script_.reset();
        quenlow::battle::clear_script_functions();
        quenlow::scenario::InstallEffectTestServices(nullptr);
        mirabek::EffectTestHost() = {};
        quenlow::effects::RemoveSceneLink();
        g_d3d_app.reset();
    }
    // Evaluates a Lua expression as a truth value, nil counting as false. A script error is
    // reported as a failure of its own, so an EXPECT_FALSE around a broken call cannot pass
    // unnoticed. Either way one value is popped.
    bool Bool(const std::string& expression) {
        if (luaL_dostring(state_, ("return " + expression).c_str()) != 0) {
            ADD_FAILURE() << lua_tostring(state_, -1);
            lua_pop(state_, 1);
            return false;
        }
        const bool value = lua_toboolean(state_, -1) != 0;
        lua_pop(state_, 1);
        return value;
    }

    testing_support::Sandbox sandbox_;
    lua_State* state_ = luaL_newstate();
    std::unique_ptr<CProcess> script_;
};

TEST_F(EffectTestLinkTest, TheScriptsWalkTheHeroineIntoTheGladeAndOutAgain) {
    // Begin has nothing to start until a Create has succeeded.
    EXPECT_FALSE(Bool("EFFTEST_Begin()"));
    // C++ turns the four backslashes into two and Lua turns those into one, so the sprite's name
    // arrives as UNIT\ch001.
    ASSERT_TRUE(Bool("EFFTEST_Create('glade', 'UNIT\\\\ch001')"));
    EXPECT_EQ(TopProcessName(), "Script");
    mirabek::CEffTest& scene = *mirabek::EffectTestInstance()->scene;
    auto heroine = std::dynamic_pointer_cast<mirabek::CSpriteObj>(scene.character.lock());
    ASSERT_NE(heroine, nullptr);
    // Only the prefix is compared, which leaves the rest of the motion's name open.
    EXPECT_EQ(heroine->current_motion().substr(0, 6), "STAND_");
    ASSERT_NE(scene.collision, nullptr);
    // A stone of the glade placed again beside her, then the scene on top.
    EXPECT_TRUE(Bool("_EFFTEST_AddObject('glade', 4, 0, 0, 0.1, 0.1, 0.1, 0, 1.5, 0)"));
    EXPECT_FALSE(Bool("_EFFTEST_AddObject('nothing', 4, 0, 0, 1, 1, 1, 0, 0, 0)"));
    // One map from EFFTEST_Create and one from the accepted AddObject; the refused 'nothing' must
    // leave no third entry.
    EXPECT_EQ(scene.stage.lock()->maps().size(), 2u);
    EXPECT_TRUE(Bool("EFFTEST_Begin()"));
    EXPECT_EQ(TopProcessName(), "EffTest");
    ASSERT_EQ(luaL_dostring(state_, "EFFTEST_SetEnable(false)"), 0);
    EXPECT_EQ(mirabek::EffectTestInstance()->active, 0);
    ASSERT_EQ(luaL_dostring(state_, "EFFTEST_Release()"), 0);
    EXPECT_EQ(FindProcessByName("EffTest"), nullptr);
    // heroine still holds a strong pointer here, so the list has to be empty even while that
    // object lives.
    EXPECT_TRUE(mirabek::FieldObjectList().empty());
}

// The picture of the glade: the meadow and its stones, the heroine, and a glowing
// ball of the effect runtime beside her, drawn in the stage's last pass.
TEST_F(EffectTestLinkTest, TheGladeShowsTheHeroineAndAnEffectGolden) {
    // Lua's "and" runs Begin only when Create returned true.
    ASSERT_TRUE(Bool("EFFTEST_Create('glade', 'UNIT\\\\ch001') and EFFTEST_Begin()"));
    mirabek::FieldObjectEnvironment().camera.distance = 12;
    BillboardDesc glow;
    const float uv[4] = {0, 0, 1, 1};
    glow.Set(platform::d3d::Vector3{1.5f, 1.5f, 0.0f}, 0.8f, 0.8f, 0xFFFFFFFFu, uv, 0.0f);
    ASSERT_NE(AddPrimitiveWithTexture("ball_02", std::make_shared<CBillboard>(10.0, glow, 8)), nullptr);
    g_d3d_app->device->BeginScene();
    mirabek::EffectTestDrawOnce();
    g_d3d_app->device->EndScene();
    std::shared_ptr<platform::d3d::Surface> back_buffer;
    // Nothing has been presented since the draw, so the back buffer still holds the picture just
    // made.
    ASSERT_EQ(g_d3d_app->device->GetBackBuffer(0, 0, &back_buffer), S_OK);
    platform::d3d::ArgbImage picture;
    ASSERT_EQ(platform::d3d::ReadSurfacePixels(back_buffer.get(), &picture), S_OK);
    EXPECT_TRUE(graphics_test::MatchesGolden(picture, "efftest_glade_effect.png", 3, 80));
    // The comparison above does not stop the test, so the ball is destroyed even when the picture
    // differs, and before TearDown lets the device go.
    CEffect::DestroyAll();
}

}  // namespace effect_test_link_test
