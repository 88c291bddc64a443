// The stage of a field scene: the field meshes with the scene's environment.
//
// `CFieldObj` loads the main field mesh (the first map) and its "_env" text into
// `FieldObjectEnvironment`, takes further placed meshes, advances the field models,
// the lights and the effects each frame, and draws the scene: viewport, camera,
// projection, lights, ambient colour and fog from the environment, then the field's
// passes, in which its pass hook draws the other field objects and the effects
// (through `core::effect_services`). `CEffFieldObj` is the effect test's stage.
// The scene creates, updates and draws it. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "field/field_object.h"
#include "platform/d3d/types.h"

class D3DTexture;

namespace quenlow::field {
class CFieldMap;
class CModel;
}  // namespace quenlow::field

namespace mirabek {

class CFieldObj : public CObject {
public:
    CFieldObj();
    ~CFieldObj() override;

    void Release() override { maps_.clear(); }
    // The main field mesh of a mesh-folder path (its material text beside it).
    bool Load(const char* path) override;
    const char* ClassName() const override { return "CFieldObj"; }
    void Update(double step) override;

    // Asked at every pass hook point before the stage's own work; false skips it.
    virtual bool OnRenderPass(int32_t /*pass*/, uint32_t /*pass_flags*/, quenlow::field::CModel* /*model*/) {
        return true;
    }
    // Draws the scene into the viewport rectangle (null: the whole back buffer) of the
    // target (null: the current render target).
    virtual void Draw(const platform::d3d::Rect* rectangle, D3DTexture* target);

    // A placed mesh with its placement matrix, after the others; empty when it cannot
    // be loaded.
    std::weak_ptr<quenlow::field::CFieldMap> AddModel(const char* path,
                                                      const platform::d3d::Matrix& placement);
    const std::vector<std::shared_ptr<quenlow::field::CFieldMap>>& maps() const { return maps_; }

    float camera_shake = 0;  // copied into the environment every update

private:
    std::shared_ptr<quenlow::field::CFieldMap> LoadMap(const char* path, bool with_extension,
                                                       const platform::d3d::Matrix* placement);
    std::vector<std::shared_ptr<quenlow::field::CFieldMap>> maps_;
};

// The effect test's stage: every pass is the stage's, with the states as it found them.
class CEffFieldObj : public CFieldObj {
public:
    ~CEffFieldObj() override;
    const char* ClassName() const override { return "CEffFieldObj"; }
    bool OnRenderPass(int32_t, uint32_t, quenlow::field::CModel*) override { return true; }
};

// The environment text beside a mesh ("room" or "room.x" → "room_env.txt" in the same
// folder of the mesh folder) into `FieldObjectEnvironment`, which starts from the
// defaults; false (the defaults kept) when it is missing or faulty.
bool LoadFieldEnvironment(const char* mesh_path);
// The environment text's path of a mesh path, before the mesh folder is put in front.
std::string FieldEnvironmentName(const std::string& mesh_path);

// The stage's hook at a field pass hook point: draws the objects and effects that
// belong to the pass. True lets the field drawing go on.
bool StageRenderPass(int32_t pass, uint32_t pass_flags, quenlow::field::CModel* model, CFieldObj& stage);

}  // namespace mirabek
