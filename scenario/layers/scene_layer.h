// The scene's layers: one process-wide ordered list of named layers, each showing a
// picture plane (`CLayer`), a sprite (`CSprite`) or a Live2D model, with the action
// program that moves, fades, zooms or ends it (layer_actions.h).
//
// Scene commands create, replace and remove layers by name (compared without regard
// to case); a creator first removes every layer of its name and appends the new one.
// Each frame the "Script" process steps the list (`StepSceneLayers`) and draws it
// (scene_draw.h), sorting it by priority first.
//
// Ownership: the list holds every layer by a shared reference; a layer releases its
// plane, sprite, transition effect and rule texture when its last holder lets go. The step walks a copy
// of the list, so a layer removed while the layers are stepped (by its own end action
// or by another layer's program) stays alive until the walk has passed it and is not
// stepped again. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/d3d_plane.h"
#include "graphics/d3d_texture.h"
#include "scenario/layers/layer_action.h"

class ISprite;
class D3DEffect;
// The animated figure of a layer (scenario/live2d).
class CL2DModel;

// A picture plane of the scene: a textured plane (or a colour rectangle) with its
// action program, shake, texture scroll, rule-image state and mosaic size.
class CLayer : public D3DPlane {
public:
    uint8_t captured = 0;  // the texture was copied from the screen or another layer
    quenlow::scenario::action_program_t program;
    float tex_scale_u = 1.0f, tex_scale_v = 1.0f;  // the fraction of the texture shown
    float shake_x = 0.0f, shake_y = 0.0f;          // shake amplitude in pixels
    float base_x = 0.0f, base_y = 0.0f;            // where the layer rests when it does not shake
    double shake_clock = 0.0;
    float scroll_u = 0.0f, scroll_v = 0.0f;  // texture widths per second
    // 0 none; 1 a rule image was attached and the second texture set must be built; -1 built.
    int32_t rule_state = 0;
    int32_t mosaic = 0;  // block size; above 1 the layer shows what lies behind it pixelated
    float mosaic_ratio_x = 0.0f, mosaic_ratio_y = 0.0f;
    float drawn_width = 0.0f, drawn_height = 0.0f;
    int32_t stand_position = 0;  // a stand's position code; 1 once a move action was attached
    float base_scale = 1.0f;     // the zoom action's values are multiplied by it
};

// A sprite of the scene with its action program.
class CSprite {
public:
    std::shared_ptr<ISprite> sprite;
    std::string layer_name;
    quenlow::scenario::action_program_t program;
    bool placed = false;  // its actions move it
    float base_x = 0.0f, base_y = 0.0f;
    float shake_x = 0.0f, shake_y = 0.0f;
    double shake_clock = 0.0;
};

namespace quenlow::scenario {

// Layer kinds.
inline constexpr int32_t kLayerPicture = 0;  // picture, colour rectangle, copy, capture
inline constexpr int32_t kLayerStand = 1;    // stand picture: not enlarged by the layout scale
inline constexpr int32_t kLayerSprite = 2;   // priority always 110
inline constexpr int32_t kLayerL2DStand = 3;
inline constexpr int32_t kLayerL2D = 4;

struct SceneLayer {
    SceneLayer() = default;
    SceneLayer(const SceneLayer&) = delete;
    SceneLayer& operator=(const SceneLayer&) = delete;
    ~SceneLayer();

    int32_t kind = kLayerPicture;
    int32_t priority = 0;  // lower is drawn first
    std::string name;
    CLayer* plane = nullptr;  // one reference held
    std::unique_ptr<CSprite> sprite;
    CL2DModel* model = nullptr;  // owned by the Live2D model manager
    uint8_t thumbnail = 0;       // 0: running actions hold back the save thumbnail
    // The rule image of a transition and the softness of its edge. With the shared
    // "transition" effect (a positive smoothness on a device that runs shaders) the
    // wipe is soft-edged; without it a negative smoothness masks and any other runs
    // the alpha test.
    std::shared_ptr<D3DEffect> effect;  // one reference held
    std::string technique;
    TextureRef rule;
    float smoothness = 0.0f;
    bool removed = false;  // taken out of the list; a walk holding it passes it by
};

using layer_list_t = std::vector<std::shared_ptr<SceneLayer>>;
layer_list_t& SceneLayers();

// The name a command given an empty layer name acts on; every command that names a
// layer stores its name here.
std::string& CurrentLayerName();
// `name` when it is not empty (it becomes current), else the current layer name.
std::string ResolveLayerName(const char* name);

// ---- lookup ------------------------------------------------------------------------------
// The first layer whose name starts with `name` (case ignored over its length).
SceneLayer* FindLayer(const char* name);
// The plane, sprite or model of the first layer of that content named exactly `name`.
CLayer* FindLayerPlane(const char* name);
CSprite* FindLayerSprite(const char* name);
CL2DModel* FindLayerModel(const char* name);
// The layer that holds a plane, or null.
SceneLayer* LayerOfPlane(const D3DPlane* plane);

// ---- creating and removing ------------------------------------------------------------------
// Null removes every layer; otherwise each layer named `name`, and for "*X" every
// layer not named X.
void RemoveLayers(const char* name);
// Removes one layer (it is stepped no more).
void RemoveLayer(SceneLayer* layer);
// A flat rectangle of width × height design pixels times the layout scale at the
// visual area's top-left. Name null or empty: "BG".
HRESULT CreateColorLayer(const char* name, uint32_t argb, int32_t priority, int32_t width, int32_t height);
// A picture file (a path of file id 18), or with "#name" a copy of that picture layer,
// showing the fraction u × v of the picture. Name null or empty: "BG".
HRESULT CreatePictureLayer(const char* name, int32_t kind, const char* path, int32_t priority, float u,
                           float v);
// A copy of the back buffer (source null) or of the picture layer `source`, scaled.
// A missing source adds nothing and succeeds. Name null or empty: "BG".
HRESULT CaptureLayer(const char* name, const char* source, float scale, int32_t priority);
// A sprite file of file id 6, or with "#name" a copy of that sprite layer; null on failure.
CSprite* CreateSpriteLayer(const char* name, const char* file);
// An animated figure from a model description (a path of file id 17), centred on the
// visual area, or with "#name" a copy of that layer's figure where it stands; null
// when it does not load or there is no such layer. A figure layer (kind 4) without a
// name is "BG".
CL2DModel* CreateL2DLayer(const char* name, int32_t kind, const char* file, int32_t priority);

// Hands the scene's screen to the animated figures (they read no scene header).
void SyncLive2DView();

// ---- per frame --------------------------------------------------------------------------------
// Orders the list by priority; equal priorities keep their order, except that of two
// planes the one further right comes first.
void SortSceneLayers();
// Sorts the list and runs every layer's action program; a layer whose program reached
// its end action is removed.
void StepSceneLayers(double step);

// System flag 21: the layers step by the program clock instead of the frame's step.
void SetRealTimeStepping(bool on);

// A capture kept fresh: the back buffer is copied into the layer again each time the
// layer steps have added up `period` seconds, for as long as the layer lives (the
// scene's draw makes the copy, scene_draw.h).
struct periodic_capture_t {
    std::string layer;
    double period = 0.0;  // above 0 while it runs
    double elapsed = 0.0;
};
periodic_capture_t& PeriodicCapture();

}  // namespace quenlow::scenario
