// The script functions of stands, faces and figures.
#include <lua.hpp>
#include <string>

#include "battle/system/script_api.h"
#include "scenario/commands/scene_commands.h"
#include "scenario/layers/l2d_layer.h"
#include "scenario/layers/scene_draw.h"
#include "scenario/layers/scene_layer.h"
#include "scenario/layers/scene_settings.h"
#include "scenario/layers/scene_state.h"
#include "scenario/script_api/script_api.h"
#include "scenario/script_api/title_services.h"
#include "scenario/stand_pictures.h"

namespace quenlow::scenario {

namespace stand_script_local {

std::string ArgText(lua_State* state, int index) {
    const char* text = battle::script_text(state, index);
    return text ? text : "";
}

// The fade of a stand: none with effects off, while fast-forwarding or skipping;
// 0.3 s when not given.
double StandFade(lua_State* state, int index) {
    if (!settings::adv_effect_enable || FastForwardActive() || SkipEffective()) return 0.0;
    const double t = lua_tonumber(state, index);
    return t >= 0.0 ? t : 0.3;
}

// Every layer of a kind removed after a cross-fade of the screen.
void ClearStandsOfKind(int32_t kind, double time) {
    FadeScreen(time);
    std::vector<SceneLayer*> doomed;
    for (const auto& layer : SceneLayers())
        if (layer->kind == kind) doomed.push_back(layer.get());
    for (SceneLayer* layer : doomed) RemoveLayer(layer);
}

// _stand(name, position, seconds, ease)
int Stand(lua_State* state) {
    const std::string name = ArgText(state, 1);
    const int32_t code = battle::script_int(state, 2);
    const double t = StandFade(state, 3);
    if (name.empty() && code == 1) {
        ClearStandsOfKind(kLayerStand, t);
        return 0;
    }
    ShowStand(name.c_str(), code, t, battle::script_int(state, 4));
    if (!name.empty()) CurrentLayerName() = name;
    return 0;
}

// _face(name)
int FaceFn(lua_State* state) {
    const std::string name = ArgText(state, 1);
    SetFace(name.empty() ? nullptr : name.c_str());
    return 0;
}

// _l2d_layer(model, layer, priority)
int L2DLayer(lua_State* state) {
    const std::string model = ArgText(state, 1);
    const std::string layer = ResolveLayerName(ArgText(state, 2).c_str());
    MarkSeenForTitle(model);
    CreateL2DLayer(layer.c_str(), kLayerL2D, model.c_str(), battle::script_int(state, 3));
    return 0;
}

// _l2d_motion(motion, layer, mode)
int L2DMotion(lua_State* state) {
    if (CL2DModel* model = FindLayerModel(ResolveLayerName(ArgText(state, 2).c_str()).c_str())) {
        model->StartMotionGroup(ArgText(state, 1), battle::script_int(state, 3));
        model->stand_position = 0;
    }
    return 0;
}

// _l2d_express(expression, layer)
int L2DExpress(lua_State* state) {
    if (CL2DModel* model = FindLayerModel(ResolveLayerName(ArgText(state, 2).c_str()).c_str())) {
        model->SetExpression(ArgText(state, 1));
        model->stand_position = 0;
    }
    return 0;
}

// _l2d_motion_memo(motion, layer): "" without a model, nil without a memo.
int L2DMotionMemo(lua_State* state) {
    CL2DModel* model = FindLayerModel(ResolveLayerName(ArgText(state, 2).c_str()).c_str());
    if (!model) {
        lua_pushstring(state, "");
        return 1;
    }
    const std::string memo = model->GetMotionMemo(ArgText(state, 1));
    if (memo.empty())
        lua_pushnil(state);
    else
        lua_pushstring(state, memo.c_str());
    return 1;
}

// _l2d_speed(speed, layer): "*" sets the shared clock's scale.
int L2DSpeed(lua_State* state) {
    const std::string layer = ArgText(state, 2);
    const double speed = lua_tonumber(state, 1);
    if (layer == "*")
        Live2DClock().time_scale = speed;
    else if (CL2DModel* model = FindLayerModel(ResolveLayerName(layer.c_str()).c_str()))
        model->speed = speed;
    return 0;
}

// _l2d_lipsync(on, layer)
int L2DLipSync(lua_State* state) {
    if (CL2DModel* model = FindLayerModel(ResolveLayerName(ArgText(state, 2).c_str()).c_str()))
        model->lip_sync = lua_toboolean(state, 1) != 0;
    return 0;
}

// _l2d_stand(model, position, seconds, ease)
int L2DStand(lua_State* state) {
    const std::string name = BoundedText("_l2d_stand", ArgText(state, 1).c_str(), 260);
    const int32_t code = battle::script_int(state, 2);
    const double t = StandFade(state, 3);
    if (name.empty() && code == 1) {
        ClearStandsOfKind(kLayerL2DStand, t);
        return 0;
    }
    ShowL2DStand(name.c_str(), code, t, battle::script_int(state, 4));
    if (!name.empty()) CurrentLayerName() = name;
    return 0;
}

}  // namespace stand_script_local

const luaL_Reg* StandScriptFunctions() {
    using namespace stand_script_local;
    static const luaL_Reg functions[] = {{"_stand", Stand},
                                         {"_face", FaceFn},
                                         {"_l2d_layer", L2DLayer},
                                         {"_l2d_motion", L2DMotion},
                                         {"_l2d_express", L2DExpress},
                                         {"_l2d_motion_memo", L2DMotionMemo},
                                         {"_l2d_speed", L2DSpeed},
                                         {"_l2d_lipsync", L2DLipSync},
                                         {"_l2d_stand", L2DStand},
                                         {nullptr, nullptr}};
    return functions;
}

}  // namespace quenlow::scenario
