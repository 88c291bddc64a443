// The script functions `_layer` and `_effect`: their arguments reach the picture and
// layer-action commands in the right places.
#include "scenario/layer_script.h"

#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "battle/system/script_api.h"
#include "tests/scenario/scene_fixture.h"

namespace layer_script_test {

namespace sc = quenlow::scenario;

class LayerScriptTest : public scenario_test::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        quenlow::battle::add_script_functions(sc::LayerScriptFunctions());
        state_ = luaL_newstate();
        luaL_openlibs(state_);
        OpenScriptApi(state_);
    }
    void TearDown() override {
        lua_close(state_);
        quenlow::battle::clear_script_functions();
        SceneTest::TearDown();
    }
    std::string Run(const std::string& chunk) {
        if (luaL_dostring(state_, chunk.c_str()) == 0) return "";
        std::string error = lua_tostring(state_, -1);
        lua_pop(state_, 1);
        return error;
    }
    lua_State* state_ = nullptr;
};

TEST_F(LayerScriptTest, LayerAndEffectPassTheirArguments) {
    // Each colour channel is taken modulo 256.
    ASSERT_EQ(Run("_layer('', 'box', 511, 1, 2, 3, 4, 16, 8)"), "");
    const sc::SceneLayer* box = sc::FindLayer("box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->plane->colour, 0xFF010203u);
    EXPECT_EQ(box->priority, 4);
    EXPECT_EQ(box->plane->drawn_width, 16.0f);
    // A move to the middle of the design screen, at once, handed to "box".
    ASSERT_EQ(Run("_effect(2, 0.5, 0.25, 0, 0, 0, 0, '', 1000, 1000)"), "");
    ASSERT_EQ(Run("_effect(0, 0, 0, 0, 0, 0, 0, 'box', 0, 1000)"), "");
    EXPECT_EQ(box->plane->position.x, 640.0f);
    EXPECT_EQ(box->plane->position.y, 180.0f);
    EXPECT_NE(Run("_effect(2, 0.5)"), "") << "a missing argument is the binding's error";
}

}  // namespace layer_script_test
