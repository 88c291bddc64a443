// The effect test's script functions: make, load, fill, capture and start the
// developer's "EffTest" scene through its service, and mark the exit that ends a walk.
#include <lua.hpp>

#include "battle/system/script_api.h"
#include "scenario/layers/scene_layer.h"
#include "scenario/script_api/effect_test_services.h"
#include "scenario/script_api/script_families.h"

namespace quenlow::scenario {

namespace effect_test_functions_local {

// Null until a service is installed, so each script function tests it before use.
effect_test_services_i* g_test = nullptr;

// The old scene is released first, as create() expects. A failed set-up can leave a scene behind,
// so that is released too.
int Create(lua_State* state) {
    const std::string a = ArgumentText(state, 1), b = ArgumentText(state, 2);
    if (!g_test) return battle::push_script_bool(state, false);
    if (g_test->exists()) g_test->release();
    if (!g_test->create()) {
        g_test->release();
        return battle::push_script_bool(state, false);
    }
    // When only the load fails, the script gets false but the new scene still exists until it is
    // released.
    return battle::push_script_bool(state, g_test->load(a, b));
}

int Release(lua_State*) {
    if (g_test && g_test->exists()) g_test->release();
    return 0;
}

// Follows Lua's idea of truth: nil, false or a missing argument switches off, while the number 0
// switches on.
int SetEnable(lua_State* state) {
    if (g_test && g_test->exists()) g_test->set_enable(lua_toboolean(state, 1) != 0);
    return 0;
}

int AddObject(lua_State* state) {
    const std::string name = ArgumentText(state, 1);
    float values[9];
    // The nine values sit at arguments 2 to 10, after the name; one that is missing or not a
    // number is read as 0.
    for (int i = 0; i < 9; ++i) values[i] = static_cast<float>(lua_tonumber(state, 2 + i));
    return battle::push_script_bool(state, g_test && g_test->exists() && g_test->add_object(name, values));
}

// Where the walk ends: walking into the circle hands the script back "Result" 2.
int SetExit(lua_State* state) {
    // A left-out radius reads as 0, which removes the exit.
    const float x = static_cast<float>(lua_tonumber(state, 1)), z = static_cast<float>(lua_tonumber(state, 2)),
                radius = static_cast<float>(lua_tonumber(state, 3));
    return battle::push_script_bool(state, g_test && g_test->exists() && g_test->set_exit(x, z, radius));
}

// The scene drawn once and captured into a layer named after it.
int Capture(lua_State*) {
    if (!g_test || !g_test->exists()) return 0;
    // Drawn before the capture so that the layer has a picture of the scene; the step of 0 keeps
    // the scene from advancing.
    g_test->draw_once();
    CaptureLayer("EffTest", nullptr, 1.0f, 0);
    return 0;
}

int Begin(lua_State* state) {
    return battle::push_script_bool(state, g_test && g_test->exists() && g_test->begin());
}

}  // namespace effect_test_functions_local

// Keeps the bare pointer and takes no ownership, so the service must stay alive until null or
// another service is installed.
void InstallEffectTestServices(effect_test_services_i* services) {
    effect_test_functions_local::g_test = services;
}

// Can be null; TeardownGame tests for that before asking whether a scene exists.
effect_test_services_i* EffectTestServices() {
    return effect_test_functions_local::g_test;
}

const luaL_Reg* EffectTestScriptFunctions() {
    namespace l = effect_test_functions_local;
    // Static because the caller gets a pointer to the table; the null pair at the end marks where
    // it stops, so new entries go before it.
    static const luaL_Reg functions[] = {{"EFFTEST_Create", l::Create},
                                         {"EFFTEST_Release", l::Release},
                                         {"EFFTEST_SetEnable", l::SetEnable},
                                         {"_EFFTEST_AddObject", l::AddObject},
                                         {"EFFTEST_Capture", l::Capture},
                                         {"EFFTEST_Begin", l::Begin},
                                         {"EFFTEST_SetExit", l::SetExit},
                                         {nullptr, nullptr}};
    return functions;
}

}  // namespace quenlow::scenario
