// Field maps: shader-lit 3D stages drawn subset group by subset group with
// reflection, refraction, background, glare and shadows.
//
// A `CFieldMap` loads one .x mesh as a field model (model.h) with its material
// extension (xfile_extend.h): every subset gets its material, blend mode, layer,
// flags and draw callbacks (subset_draw.h). All maps share one field state: the
// field flags (what the loaded subsets need, cleared feature by feature when a
// target, texture or effect cannot be made), the pass being drawn, the render
// targets "REFLECT", "UNDER", "SCENE" and "GLARE", the background and sky
// textures, the water record and plane, the pass hook and the focus point. The
// state is reset when the first map is made and released with the last one.
//
// `DrawField` draws the field once per frame (render_passes.cpp); the map is also
// the 3D layer's field (`core::field_map_i`): its draw calls the layer back at each
// stage through the pass hook. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/field_map.h"
#include "field/model.h"

namespace quenlow::field {

class CXFileExtend;

// Field flags: what the loaded subsets need has the bit of the material flag that asks for it.
namespace field_flag {
inline constexpr uint32_t kPocket = material_flag::kPocket;
inline constexpr uint32_t kClip = material_flag::kClip;
inline constexpr uint32_t kTranslucent = material_flag::kTranslucent;
inline constexpr uint32_t kWater = material_flag::kWater;
inline constexpr uint32_t kReflect = material_flag::kReflect;
inline constexpr uint32_t kSecondLayer = material_flag::kSecondLayer;
inline constexpr uint32_t kNormalMap = material_flag::kNormalMap;
inline constexpr uint32_t kCubeMap = material_flag::kCubeMap;
inline constexpr uint32_t kBackground = 0x1000000;
inline constexpr uint32_t kSky = 0x2000000;
inline constexpr uint32_t kRefraction = material_flag::kRefraction;
inline constexpr uint32_t kGlare = 0x8000000;
inline constexpr uint32_t kShadowCast = 0x10000000;
inline constexpr uint32_t kShadowReceive = 0x20000000;
inline constexpr uint32_t kEveryLoad = kBackground | kSky | kGlare | kShadowCast | kShadowReceive;
}  // namespace field_flag

// Pass flags.
namespace pass_flag {
inline constexpr uint32_t kMain = 0;
inline constexpr uint32_t kReflection = 0x20;
inline constexpr uint32_t kRefraction = 0x4000000;
inline constexpr uint32_t kShadowMap = 0x10000000;
inline constexpr uint32_t kShadowReceive = 0x20000000;
}  // namespace pass_flag

// (stage, pass flags, model) → non-zero to go on. Stages: 32 at the start of a
// field drawing, the blend modes 1, 5, 8, 12, 6, 14, 9, 10, 13, 11 after their
// groups, 15 at the end of `DrawField`.
using pass_hook_t = std::function<int32_t(int32_t stage, uint32_t pass_flags, CModel* model)>;

// The water record: two averaged water values, the averaged top, the water point and
// the water normal.
struct water_record_t {
    float values[3] = {0, 0, 0};
    d3d::Vector3 point;
    d3d::Vector3 normal;
};

struct SFieldState {
    uint32_t field_flags = 0;
    uint32_t pass_flags = 0;
    TextureRef reflect, under, scene, glare;  // render targets
    TextureRef background, sky;
    water_record_t water;
    d3d::Plane water_plane;
    pass_hook_t hook;
    // Unset (3.4028235e38): the camera's look-at point is the focus.
    d3d::Vector3 focus{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    uint32_t base_size = 0;  // the base size the targets were last made for
};

// The shared state; valid while a field map exists.
SFieldState& FieldState();
bool FieldStateExists();

class CFieldMap : public core::field_map_i {
public:
    CFieldMap();
    ~CFieldMap() override;
    CFieldMap(const CFieldMap&) = delete;
    CFieldMap& operator=(const CFieldMap&) = delete;

    // Loads the mesh of a data path as this map's model, its subsets prepared with
    // the extension (may be null). Null when the model cannot be loaded (the map
    // then holds none and the shared state is unchanged).
    std::shared_ptr<CModel> Load(const char* path, const CXFileExtend* extension, void* argument,
                                 const d3d::Matrix* matrix, bool private_copy);
    const std::shared_ptr<CModel>& model() const { return model_; }

    // ---- the 3D layer's field ----
    void advance(double step) override;
    // `DrawField` with this map's description; the layer's callback at every stage.
    void draw(const stage_callback_t& at_stage) override;
    std::vector<animation_failure_t> start_animations() override { return {}; }
    void release_objects() override;

    std::string name;
    // What `draw` hands to `DrawField` (background, sky, glare, shadow, fog).
    core::field_description_t description;

private:
    std::shared_ptr<CModel> model_;
};

// The first map whose model's mesh has that name (case ignored), or null.
CFieldMap* FindFieldMapByModel(const char* mesh_name);

// ---- the passes (render_passes.cpp) ---------------------------------------------------------------
// Draws the field into the target (null: the current one) within the rectangle (null:
// the target's size); without a model the first field model is the one whose time
// scrolls the sky.
HRESULT DrawField(D3DTexture* target, const core::field_description_t* description,
                  const d3d::Rect* rectangle, CModel* model);
// The ground of the landscape background: a screen quad (top left, top right, bottom
// left, bottom right) from the horizon row down over the viewport, textured with the
// background image and fading into the fog towards the horizon. False when the
// horizon lies at or below the viewport's bottom: nothing to draw.
struct landscape_vertex_t {
    float x, y, z, rhw;
    uint32_t diffuse, specular;  // the specular alpha is the fog factor (255: no fog)
    float u, v;
};
bool LandscapeGround(const core::field_background_t& background, const d3d::Viewport& viewport,
                     landscape_vertex_t quad[4]);
// Makes, remakes or releases the targets, textures and shader states the description
// and the settings ask for, clearing the feature bits of what cannot be made.
void PrepareTargets(const core::field_description_t& description);
// The smallest power of two at least 256 and at least the back buffer's smaller side.
uint32_t FieldBaseSize();
// The sides the targets would have now: reflect, under, glare, shadow map (0: none).
struct target_sizes_t {
    uint32_t reflect = 0, under = 0, glare = 0, shadow = 0;
};
target_sizes_t FieldTargetSizes();

}  // namespace quenlow::field

namespace quenlow::field {

// A file name from a text, to be joined to a data folder: false (with a log line
// naming the text's purpose) for an absolute path, a drive or a ".." part.
bool IsSafeDataName(const std::string& name, const char* purpose);

}  // namespace quenlow::field
