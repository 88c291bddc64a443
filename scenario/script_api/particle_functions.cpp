// The particle scene's script functions: the scene behind the pictures of the title
// and some scenes (falling flakes, drifting lights, sparks or streaks), its settings,
// its box and its own camera.
#include <lua.hpp>

#include "battle/system/script_api.h"
#include "effects/runtime/particle_scene.h"
#include "scenario/script_api/script_families.h"

namespace quenlow::scenario {

namespace particle_functions_local {

constexpr float kDegree = 0.017453292f;

float Float(lua_State* state, int index) {
    return static_cast<float>(lua_tonumber(state, index));
}

bool Bool(lua_State* state, int index) {
    return lua_toboolean(state, index) != 0;
}

// _SceneExec(pre_run): makes the scene when there is none, then starts it.
int SceneExec(lua_State* state) {
    std::shared_ptr<CSceneMgr> scene = CSceneMgr::Current();
    if (!scene) scene = CSceneMgr::Create();
    if (scene) scene->Start(Bool(state, 1));
    return 0;
}

int SceneRelease(lua_State*) {
    CSceneMgr::Release();
    return 0;
}

int SceneIsActive(lua_State* state) {
    const std::shared_ptr<CSceneMgr> scene = CSceneMgr::Current();
    return battle::push_script_bool(state, scene && scene->active);
}

int SceneIsVisible(lua_State* state) {
    const std::shared_ptr<CSceneMgr> scene = CSceneMgr::Current();
    return battle::push_script_bool(state, scene && scene->visible);
}

int SceneSetActive(lua_State* state) {
    if (const std::shared_ptr<CSceneMgr> scene = CSceneMgr::Current()) scene->active = Bool(state, 1);
    return 0;
}

int SceneSetVisible(lua_State* state) {
    if (const std::shared_ptr<CSceneMgr> scene = CSceneMgr::Current()) scene->visible = Bool(state, 1);
    return 0;
}

// _SceneSetInfo(kind, speed, size, rate, texture)
int SceneSetInfo(lua_State* state) {
    const char* texture = battle::script_text(state, 5);
    SceneSettings::Get().SetInfo(battle::script_int(state, 1), Float(state, 2), Float(state, 3),
                                 lua_tonumber(state, 4), texture ? texture : "");
    return 0;
}

// _SceneSetArea(a, b, c): the box (a, b, a, c).
int SceneSetArea(lua_State* state) {
    SceneSettings::Get().SetArea(Float(state, 1), Float(state, 2), Float(state, 3));
    return 0;
}

// _SceneSetCamera(seconds, x, y, z), angles in degrees.
int SceneSetCamera(lua_State* state) {
    SceneCamera::Get().Set(Float(state, 2), Float(state, 3), Float(state, 4), lua_tonumber(state, 1));
    return 0;
}

int SceneSetFov(lua_State* state) {
    SceneCamera::Get().SetFov(Float(state, 1) * kDegree);
    return 0;
}

}  // namespace particle_functions_local

const luaL_Reg* ParticleScriptFunctions() {
    namespace l = particle_functions_local;
    static const luaL_Reg functions[] = {{"_SceneExec", l::SceneExec},
                                         {"_SceneRelease", l::SceneRelease},
                                         {"_SceneIsActive", l::SceneIsActive},
                                         {"_SceneIsVisible", l::SceneIsVisible},
                                         {"_SceneSetActive", l::SceneSetActive},
                                         {"_SceneSetVisible", l::SceneSetVisible},
                                         {"_SceneSetInfo", l::SceneSetInfo},
                                         {"_SceneSetArea", l::SceneSetArea},
                                         {"_SceneSetCamera", l::SceneSetCamera},
                                         {"_SceneSetFov", l::SceneSetFov},
                                         {nullptr, nullptr}};
    return functions;
}

}  // namespace quenlow::scenario
