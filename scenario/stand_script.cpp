// The script functions of stands, faces and figures.
#include <lua.hpp>
#include <string>

#include "battle/system/script_api.h"
#include "engine/script/script_name.h"
#include "graphics/image_cache.h"
#include "graphics/shell_services.h"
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

// _l2d_layer(model, layer, priority): the model "<model>\\<model>" (each in a folder of
// its own name) or a copy "#<layer>" ("#" alone copies "BG"); the layer "BG" by
// default, at priority 1 when named and 0 otherwise unless one is given.
int L2DLayer(lua_State* state) {
    const std::string model = ArgText(state, 1);
    const std::string given = ArgText(state, 2);
    const std::string layer = given.empty() ? "BG" : given;
    int32_t priority = battle::script_int(state, 3);
    if (priority < 0) priority = given.empty() ? 0 : 1;
    std::string file;
    if (!model.empty() && model[0] == '#') {
        file = model.size() > 1 ? model : "#BG";
    } else {
        MarkSeenForTitle(model);
        file = model + "\\" + model;
    }
    {
        // A figure's textures are its own: they are not kept in the image cache.
        const image_cache_bypass_t uncached;
        CreateL2DLayer(layer.c_str(), kLayerL2D, file.c_str(), priority);
    }
    CurrentLayerName() = layer;
    return 0;
}

// The name a figure's motions and expressions are marked seen under: its model file's
// name without ".model3.json".
std::string ModelName(const CL2DModel& model) {
    std::string name = model.model_path;
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const std::string suffix = ".model3.json";
    if (name.size() > suffix.size() &&
        script::equal_ignoring_case(name.substr(name.size() - suffix.size()), suffix))
        name.erase(name.size() - suffix.size());
    return name;
}

// _l2d_motion(motion, layer, mode)
int L2DMotion(lua_State* state) {
    if (CL2DModel* model = FindLayerModel(ResolveLayerName(ArgText(state, 2).c_str()).c_str())) {
        MarkSeenForTitle(ModelName(*model) + "_" + ArgText(state, 1));
        model->StartMotionGroup(ArgText(state, 1), battle::script_int(state, 3));
        model->stand_position = 0;
    }
    return 0;
}

// _l2d_express(expression, layer)
int L2DExpress(lua_State* state) {
    if (CL2DModel* model = FindLayerModel(ResolveLayerName(ArgText(state, 2).c_str()).c_str())) {
        MarkSeenForTitle(ModelName(*model) + "_" + ArgText(state, 1));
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
    // Loading a figure takes time: its fade starts with the frames after it.
    if (t > 1.0 / 30.0 && app::shell_services) app::shell_services->RaiseForcedFrames(2);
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
