// A scene on a 480 × 270 back buffer with a 12-pixel message font (lines 13 pixels
// high), the scene's script functions in a Lua state, and every message setting at
// its default before and after each test.
#pragma once

#include <lua.hpp>
#include <string>

#include "battle/system/script_api.h"
#include "scenario/commands/scene_commands.h"
#include "scenario/layers/scene_state.h"
#include "scenario/message/message_fonts.h"
#include "scenario/message/message_page.h"
#include "scenario/script_api/script_api.h"
#include "scenario/windows/backlog.h"
#include "scenario/windows/message_window.h"
#include "tests/scenario/scene_fixture.h"

namespace scenario_test {

class MessageTest : public SceneTest {
protected:
    MessageTest() {
        width_ = 480;
        height_ = 270;
    }
    void SetUp() override {
        SceneTest::SetUp();
        Defaults();
        quenlow::battle::add_script_functions(quenlow::scenario::VariableScriptFunctions());
        quenlow::battle::add_script_functions(quenlow::scenario::SceneScriptFunctions());
        state_ = luaL_newstate();
        luaL_openlibs(state_);
        OpenScriptApi(state_);
    }
    void TearDown() override {
        lua_close(state_);
        quenlow::battle::clear_script_functions();
        Defaults();
        SceneTest::TearDown();
    }
    static void Defaults() {
        namespace sc = quenlow::scenario;
        sc::ResetMessageWindows();
        sc::ClearFontCache();
        sc::SceneState() = {};
        sc::MessagePage() = {};
        sc::settings::text_speed = 12;
        sc::settings::msg_auto_unit = 60;
        sc::settings::msg_auto_interval = 1000;
        sc::settings::msg_auto_no_voice_to_skip = 0;
        sc::settings::msg_use_ruby = 1;
        sc::settings::window_colour = 0x99FFFFFFu;
        sc::settings::message_font_size = 12;
        sc::store_memory_variables = nullptr;
    }
    // Runs a chunk; the error text, or "".
    std::string Run(const std::string& chunk) {
        if (luaL_dostring(state_, chunk.c_str()) == 0) return "";
        std::string error = lua_tostring(state_, -1);
        lua_pop(state_, 1);
        return error;
    }
    // The chunk's single result as a number.
    double Number(const std::string& expression) {
        EXPECT_EQ(luaL_dostring(state_, ("return " + expression).c_str()), 0) << expression;
        const double v = lua_tonumber(state_, -1);
        lua_settop(state_, 0);
        return v;
    }
    bool Bool(const std::string& expression) {
        EXPECT_EQ(luaL_dostring(state_, ("return " + expression).c_str()), 0) << expression;
        const bool v = lua_toboolean(state_, -1) != 0;
        lua_settop(state_, 0);
        return v;
    }
    // What the "Script" process draws: the typed pieces, then the scene, the backlog
    // view and the windows.
    d3d::ArgbImage Frame() {
        namespace sc = quenlow::scenario;
        if (sc::PrepareMessageTextLayers()) {
            sc::DrawDuePieces();
            sc::FinishMessageTextLayers();
        }
        D3D_SetRenderTarget(nullptr);
        sc::DrawScene(1.0f);
        sc::GetBacklog().Draw();
        sc::DrawMessageWindows();
        return BackBuffer();
    }
    lua_State* state_ = nullptr;
};

}  // namespace scenario_test
