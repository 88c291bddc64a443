// A Lua state with the script interface open over the rules' test bench, for the
// tests of the script function families: chunks run as the game's scripts run them,
// and a table of assertion steps runs one step after another on the same state.
#pragma once

#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "battle/system/battle_lifecycle.h"
#include "battle/system/battle_services.h"
#include "battle/system/battle_system.h"
#include "battle/system/script_api.h"
#include "data/items.h"
#include "tests/battle/logic_fixture.h"

namespace quenlow::battle_testing {

class ScriptFamilyTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        state = luaL_newstate();
        luaL_openlibs(state);
        OpenScriptApi(state);
    }
    void TearDown() override {
        lua_close(state);
        battle::clear_script_functions();
        battle::btl_release();
        battle::battle_services() = {};
        data::clear_selected_item();
        LogicTest::TearDown();
    }
    // Runs a chunk; "" when it succeeded, else the error text.
    std::string Run(const std::string& chunk) {
        if (luaL_dostring(state, chunk.c_str()) == 0) return "";
        std::string error = lua_tostring(state, -1);
        lua_pop(state, 1);
        return error;
    }
    // Each step is a chunk of statements or an expression that must hold; they run in
    // order on the same data.
    void Steps(const std::vector<std::string>& steps) {
        for (const std::string& step : steps) {
            const bool statement = step.rfind("do ", 0) == 0;
            EXPECT_EQ(Run(statement ? step : "assert(" + step + ")"), "") << step;
        }
    }
    battle::battle_system_t* StartBattle() {
        EXPECT_TRUE(battle::btl_initialize(false, true));
        return battle::battle_system();
    }

    lua_State* state = nullptr;
};

}  // namespace quenlow::battle_testing
