/*
 * Loads a stage's meshes and environment text, advances them by a scaled step and draws the field
 * with objects and effects slotted between its render passes. One shared environment record ties
 * the steps together: `LoadFieldEnvironment` replaces it whole, `LoadMap` hands it to each map,
 * `Update` writes the camera shake into it and `Draw` takes camera, lights, ambient and fog from
 * it. During `DrawField` the field state's hook leads to `StageRenderPass`, which picks the
 * drawings by pass number. Until a map has been loaded, `Update` and `Draw` return at once.
 */
#include "field/stage_object.h"

#include "engine/effect_services.h"
#include "field/field_extend.h"
#include "field/field_map.h"
#include "field/field_settings.h"
#include "field/model.h"
#include "field/xfile_extend.h"
#include "graphics/d3d_app.h"
#include "graphics/d3d_texture.h"
#include "graphics/render_scopes.h"
#include "graphics/sprite.h"
#include "olib/file_ids.h"

namespace mirabek {

namespace stage_object_local {

namespace d3d = platform::d3d;

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// Does nothing while there are no effect services, so the pass code calls it without a check.
void DrawEffects(int32_t category) {
    if (quenlow::core::effect_services) quenlow::core::effect_services->draw_pass(category, kAllLayers);
}

// Every listed object in its pass (a copy: a drawing may change the list).
void DrawObjects(int32_t mode, bool with_shadow) {
    const std::vector<ObjectRef> objects = FieldObjectList();
    for (const ObjectRef& object : objects) {
        if (!object) continue;
        // Each shadow follows its own object directly, so with shadows on the two alternate
        // through the list instead of forming a separate layer.
        object->DrawInPass(mode, true);
        if (with_shadow) object->DrawShadow();
    }
}

// What every stage leaves behind: flat alpha blending without depth, fog or light.
void SetFlatStates(d3d::Device& device) {
    device.SetRenderState(d3d::rs::kAlphaTestEnable, 0);
    device.SetRenderState(d3d::rs::kAlphaBlendEnable, 1);
    // Source × a + destination × (1 − a): a pixel with alpha 0.25 adds a quarter of its colour to
    // three quarters of what is there.
    device.SetRenderState(d3d::rs::kSrcBlend, d3d::blend::kSrcAlpha);
    device.SetRenderState(d3d::rs::kDestBlend, d3d::blend::kInvSrcAlpha);
    device.SetRenderState(d3d::rs::kFogEnable, 0);
    device.SetRenderState(d3d::rs::kLighting, 0);
    device.SetRenderState(d3d::rs::kSpecularEnable, 0);
    device.SetRenderState(d3d::rs::kZEnable, 0);
    device.SetRenderState(d3d::rs::kZWriteEnable, 0);
}

// The opaque pass: the objects' cut-out parts with depth, then their soft parts.
void DrawOpaquePass(d3d::Device& device) {
    // These five states are read back because the pass runs in the middle of the field's drawing,
    // which goes on with them afterwards.
    uint32_t z = 0, z_write = 0, alpha_test = 0, alpha_ref = 0, fog = 0;
    device.GetRenderState(d3d::rs::kZEnable, &z);
    device.GetRenderState(d3d::rs::kZWriteEnable, &z_write);
    device.GetRenderState(d3d::rs::kAlphaTestEnable, &alpha_test);
    device.GetRenderState(d3d::rs::kAlphaRef, &alpha_ref);
    device.GetRenderState(d3d::rs::kFogEnable, &fog);
    device.SetRenderState(d3d::rs::kFogEnable, 0);
    device.SetRenderState(d3d::rs::kZEnable, 1);
    device.SetRenderState(d3d::rs::kZWriteEnable, 1);
    device.SetRenderState(d3d::rs::kAlphaTestEnable, 0);
    DrawEffects(0);
    device.SetRenderState(d3d::rs::kAlphaTestEnable, 1);
    device.SetRenderState(d3d::rs::kAlphaFunc, d3d::cmp::kGreaterEqual);
    // With greater-or-equal, alpha 96 is drawn and 95 is dropped. Dropped pixels write no depth
    // either, so what lies behind a cut-out hole can still be drawn.
    device.SetRenderState(d3d::rs::kAlphaRef, 96);
    DrawObjects(0, false);
    device.SetRenderState(d3d::rs::kAlphaFunc, d3d::cmp::kLess);
    // Depth, alpha test and reference go back before the soft parts, which therefore run under the
    // caller's settings. Fog waits until the end, so nothing in this pass is fogged.
    device.SetRenderState(d3d::rs::kZEnable, z);
    device.SetRenderState(d3d::rs::kZWriteEnable, z_write);
    device.SetRenderState(d3d::rs::kAlphaTestEnable, alpha_test);
    device.SetRenderState(d3d::rs::kAlphaRef, alpha_ref);
    DrawObjects(1, false);
    DrawEffects(2);
    device.SetRenderState(d3d::rs::kFogEnable, fog);
}

// Sets the texture reduction for a load and puts it back to 1 afterwards.
struct StageReduction {
    explicit StageReduction(uint32_t divisor) { texture_reduction = divisor; }
    // Writes 1, not the value found on entry, so these scopes must not be nested: the inner one
    // would end the outer one's reduction.
    ~StageReduction() { texture_reduction = 1; }
    StageReduction(const StageReduction&) = delete;
    StageReduction& operator=(const StageReduction&) = delete;
};

}  // namespace stage_object_local

// ---- the environment text ----------------------------------------------------------------------

std::string FieldEnvironmentName(const std::string& mesh_path) {
    const size_t folder_end = mesh_path.find_last_of("\\/");
    const size_t name_start = folder_end == std::string::npos ? 0 : folder_end + 1;
    size_t dot = mesh_path.find_last_of('.');
    // A dot inside a folder name is not an extension. For "a.b/stage" the last dot is at 1 but the
    // name starts at 4, so the whole path is kept and gives "a.b/stage_env.txt"; "map/hill.x"
    // gives "map/hill_env.txt".
    if (dot == std::string::npos || dot < name_start) dot = mesh_path.size();
    return mesh_path.substr(0, dot) + "_env.txt";
}

bool LoadFieldEnvironment(const char* mesh_path) {
    quenlow::field::SFieldExtend& record = FieldObjectEnvironment();
    // Reset before the name is checked, so even a null or refused path leaves defaults and not the
    // previous stage's values.
    record = quenlow::field::SFieldExtend();
    if (!mesh_path || !quenlow::field::IsSafeDataName(mesh_path, "LoadFieldEnvironment")) return false;
    const std::string path = GetDataPathA(g_data_file_table, 21, FieldEnvironmentName(mesh_path).c_str());
    if (quenlow::field::LoadFieldDescription(record, path.c_str())) return true;
    // A failed read may have filled part of the record, so it is reset again.
    record = quenlow::field::SFieldExtend();
    return false;
}

// ---- the stage ---------------------------------------------------------------------------------

CFieldObj::CFieldObj() {
    ObjectDescription description;
    description.kind = object_kind::kStage;
    ApplyDescription(description);
}

CFieldObj::~CFieldObj() {
    Release();
}

std::shared_ptr<quenlow::field::CFieldMap> CFieldObj::LoadMap(const char* path, bool with_extension,
                                                              const platform::d3d::Matrix* placement) {
    namespace field = quenlow::field;
    if (!path || !field::IsSafeDataName(path, ClassName())) return nullptr;
    auto map = std::make_shared<field::CFieldMap>();
    // Must stay in scope across `map->Load`; its destructor ends the reduction on the failure
    // return as well.
    stage_object_local::StageReduction reduction(field::FieldReduceDivisor(field::FieldSettings()));
    const std::string resolved = GetDataPathA(g_data_file_table, 21, path);
    std::unique_ptr<field::CXFileExtend> extension;
    if (with_extension) extension = field::LoadMaterialExtension(resolved.c_str());
    if (!map->Load(resolved.c_str(), extension.get(), &FieldObjectEnvironment(), placement, false))
        return nullptr;
    return map;
}

bool CFieldObj::Load(const char* path) {
    // The old stage goes first, so a failed load does not bring it back.
    Release();
    std::shared_ptr<quenlow::field::CFieldMap> map = LoadMap(path, true, nullptr);
    if (!map) return false;
    D3DObject* mesh = map->model() ? map->model()->mesh() : nullptr;
    if (mesh && mesh->controller) mesh->SetAnimation(0, 0.0);
    maps_.push_back(std::move(map));
    return true;
}

// `maps_` keeps the model alive and the caller gets only a weak reference, which must be locked
// before each use. It is empty when the load fails.
std::weak_ptr<quenlow::field::CFieldMap> CFieldObj::AddModel(const char* path,
                                                             const platform::d3d::Matrix& placement) {
    std::shared_ptr<quenlow::field::CFieldMap> map = LoadMap(path, false, &placement);
    if (!map) return {};
    maps_.push_back(map);
    return map;
}

void CFieldObj::Update(double step) {
    if (!(flags & object_flag::kUpdate) || maps_.empty()) return;
    // One scaled step drives timeline, models and effects, keeping them in time with each other: a
    // step of 2 at scale 0.5 advances all three by 1.
    const double s = step * time_scale_;
    AdvanceTimeline(s);
    // Copied after the timeline has advanced, so the record gets the value this step leaves.
    FieldObjectEnvironment().shake = camera_shake;
    quenlow::field::UpdateModels(s, nullptr);
    if (quenlow::core::effect_services_i* effects = quenlow::core::effect_services) {
        effects->refresh_view();
        effects->apply_lights();
        effects->update(s, quenlow::core::effect_update_t::normal);
        effects->clear_one_shot_request();
    }
}

void CFieldObj::Draw(const platform::d3d::Rect* rectangle, D3DTexture* target) {
    namespace d3d = platform::d3d;
    namespace field = quenlow::field;
    using stage_object_local::kOpaqueBlack;
    if (!(flags & object_flag::kDraw) || maps_.empty()) return;
    d3d::Device* device = D3DDevice();
    if (!device || !g_d3d_app) return;
    quenlow::graphic::ApplyTextureFilters(0);

    d3d::Viewport viewport;
    if (rectangle) {
        viewport.x = static_cast<uint32_t>(std::max(0, rectangle->left));
        viewport.y = static_cast<uint32_t>(std::max(0, rectangle->top));
        // An inverted rectangle gives size 0 instead of wrapping to a huge unsigned number. Left
        // 100, top 50, right 740, bottom 530 gives 640 × 480 at (100, 50).
        viewport.width = static_cast<uint32_t>(std::max(0, rectangle->right - rectangle->left));
        viewport.height = static_cast<uint32_t>(std::max(0, rectangle->bottom - rectangle->top));
    } else {
        viewport.width = g_d3d_app->present.back_buffer_width;
        viewport.height = g_d3d_app->present.back_buffer_height;
    }
    D3D_SetViewport(viewport);

    field::SFieldExtend& record = FieldObjectEnvironment();
    record.ApplyCamera();
    // Follows `ApplyCamera` and precedes the projection, which reads this ratio: 640 × 480 gives
    // about 1.33. At height 0 the division is skipped and the old ratio stays.
    if (viewport.height > 0)
        record.perspective.aspect = static_cast<float>(viewport.width) / static_cast<float>(viewport.height);
    D3D_SetProjection(record.perspective.fov_y, record.perspective.aspect, record.perspective.z_near,
                      record.perspective.z_far);
    record.ApplyLights();
    record.ApplyAmbient();
    device->SetRenderState(d3d::rs::kSpecularEnable, record.specular ? 1 : 0);
    record.ApplyFog();
    D3D_UpdateScreenTransform();
    ISprite::AdvanceAll(0);  // a step of 0 only clears the sprites' drawn marks

    const d3d::Rect area{static_cast<int32_t>(viewport.x), static_cast<int32_t>(viewport.y),
                         static_cast<int32_t>(viewport.x + viewport.width),
                         static_cast<int32_t>(viewport.y + viewport.height)};
    // Clears colour only; without the depth flag the 1.0 has no effect.
    if (rectangle && (rectangle->left != 0 || rectangle->top != 0))
        device->Clear(1, &area, d3d::kClearTarget, kOpaqueBlack, 1.0f, 0);

    quenlow::core::effect_services_i* effects = quenlow::core::effect_services;
    if (!field::FieldModels().empty()) {
        if (effects) {
            effects->refresh_view();
            effects->apply_lights();
        }
        field::SFieldState& state = field::FieldState();
        // The previous hook is set aside and put back after `DrawField`. The replacement captures
        // `this`, so it must not outlast this call.
        field::pass_hook_t kept = std::move(state.hook);
        state.hook = [this](int32_t pass, uint32_t pass_flags, field::CModel* model) {
            return StageRenderPass(pass, pass_flags, model, *this) ? 1 : 0;
        };
        field::DrawField(target, &record, &area, nullptr);
        field::FieldState().hook = std::move(kept);
        if (effects) effects->clear_one_shot_request();
    } else {
        // `DrawField` does not run without models, so colour and depth are cleared here.
        D3D_SetRenderTarget(nullptr);
        device->Clear(1, &area, d3d::kClearTarget | d3d::kClearZBuffer, kOpaqueBlack, 1.0f, 0);
    }
    stage_object_local::SetFlatStates(*device);
    // In Direct3D 9 a change of render target resets the viewport to the full surface, so the
    // requested area is set again.
    D3D_SetViewport(viewport);
}

CEffFieldObj::~CEffFieldObj() = default;

// ---- the pass hook -----------------------------------------------------------------------------

bool StageRenderPass(int32_t pass, uint32_t pass_flags, quenlow::field::CModel* model, CFieldObj& stage) {
    namespace d3d = platform::d3d;
    namespace l = stage_object_local;
    namespace field = quenlow::field;
    // Shadow passes leave before `OnRenderPass`, so the stage's objects and effects are not drawn
    // in them.
    if (pass_flags & (field::pass_flag::kShadowMap | field::pass_flag::kShadowReceive)) return true;
    d3d::Device* device = D3DDevice();
    if (!device || !g_d3d_app) return true;
    device->SetTransform(d3d::ts::kWorld, d3d::Matrix::Identity());
    // A false from the stage skips only the drawings below. The world matrix is still put back,
    // and the hook still reports true, as it does on every path.
    if (stage.OnRenderPass(pass, pass_flags, model)) {
        switch (pass) {
            case 8:
                l::DrawEffects(1);
                break;
            case 9:
                l::DrawOpaquePass(*device);
                break;
            case 12:
                l::DrawEffects(4);
                break;
            case 13:
                l::DrawObjects(2, false);
                l::DrawEffects(5);
                break;
            case 14:
                l::DrawObjects(3, true);
                l::DrawEffects(6);
                break;
            case 15:
                // Not undone here: depth, fog and lighting stay off after this pass.
                l::SetFlatStates(*device);
                l::DrawEffects(8);
                break;
            default:
                break;
        }
    }
    device->SetTransform(d3d::ts::kWorld, g_d3d_app->world);
    return true;
}

}  // namespace mirabek
