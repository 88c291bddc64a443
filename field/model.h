// Field models: placed instances of a .x mesh hierarchy, drawn together by blend
// mode and layer.
//
// A `CModel` holds one `D3DObject` (shared with the other models of the same file
// unless a private copy is asked for or the mesh animates), its base and local
// matrices (world = base × local), its time and its flags. Every mesh container of a
// model's mesh carries a subset table, one record per material, built once per mesh
// object and prepared by the loader's subset preparer (the field map's material
// set-up); every mesh object carries its layer record (box, sphere, highest layer
// per blend mode). All models of the process are listed, so that the field passes
// draw layer by layer across models (`DrawModels`) or depth-sorted (`DrawSorted`).
//
// Lifecycle: make_shared → Load → SetMatrix / advance each frame (`UpdateModels`) →
// drawn by the passes → released by its owners. Main thread only; the mesh job pool
// is waited for before loading and after advancing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "field/fade_rays.h"
#include "field/xfile_extend.h"
#include "graphics/d3d_object.h"

namespace quenlow::field {

class CModel;
struct SSubset;
struct model_hot_t;

// (model, frame, container, subset, draw context, scaled step)
using subset_update_t = std::function<void(CModel&, MeshFrame*, MeshContainer*, SSubset&, void*, double)>;
// (model, frame, container, subset, draw context) → drew or skipped it
using subset_draw_t = std::function<bool(CModel&, MeshFrame*, MeshContainer*, SSubset&, void*)>;
// (model, before (1) or after (0), blend mode, layer, kind mask, draw context): before a
// group, non-zero skips the model for it.
using subset_hook_t = std::function<int32_t(CModel&, int32_t, int32_t, int32_t, uint32_t, void*)>;
// Prepares a new subset (material, blend mode, layer, flags, callbacks); negative ends the build.
using subset_preparer_t = std::function<HRESULT(MeshFrame*, MeshContainer*, SSubset&)>;

struct SSubset {
    uint32_t attribute = 0;
    int32_t blend = kBlendCopy;
    int32_t layer = 0;
    uint32_t flags = material_flag::kDefault;
    std::vector<uint16_t> indices;  // sorted, distinct vertices of the attribute's faces
    d3d::Vector3 centre;            // of the indices' box
    subset_draw_t draw;
    d3d::Vector3 light_direction;
    std::unique_ptr<SFieldMaterialExtend> material;

    // Run as the model advances. Set through SetUpdate only, whenever it is: the walk
    // flags of the meshes (SMeshLayers) follow it.
    const subset_update_t& update() const { return update_; }
    // `only_fades`: the callback does nothing but fade the piece (the translucent fade).
    void SetUpdate(subset_update_t update, bool only_fades = false);
    bool updates_only_to_fade() const { return only_fades_; }

private:
    subset_update_t update_;
    bool only_fades_ = false;
};

struct SSubsetTable {
    std::vector<SSubset> subsets;  // one per material
};

inline constexpr int32_t kBlendModes = 32;
inline constexpr int32_t kAllLayers = -1;

// Per mesh object: its box in its own space, the sphere around it, and the highest
// layer of each blend mode (-1: none).
struct SMeshLayers {
    d3d::Vector3 minimum{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    d3d::Vector3 maximum{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    d3d::Vector3 centre;
    float radius = 0;
    int32_t highest[kBlendModes];
    // A skinned container or a subset with an update callback: advancing walks the mesh.
    bool walked_on_advance = false;
    // The walk only fades translucent pieces (no skin, no other update): a model none of
    // whose pieces is faded, far from the ray of the fade, has nothing to walk.
    bool walked_only_to_fade = false;
    // How many subset callbacks had been set when the two above were worked out: they
    // are worked out again once one was set since.
    uint64_t walks_at_callbacks = 0;
    // The subsets may have changed their blend modes or layers (they were built, or their
    // update callbacks ran): the highest layers are rebuilt at the end of the next update.
    bool subsets_changed = false;
    uint64_t placed_update = 0;  // the update that last placed the mesh at one of its still models
    // The walk of UpdateModels that last found one of its models still, and where in
    // that walk's list of meshes to place it stands.
    uint64_t still_walk = 0;
    size_t still_entry = 0;
    SMeshLayers();
};

class alignas(64) CModel {
public:
    static constexpr uint8_t kVisible = 0x1;
    static constexpr uint8_t kAnimated = 0x2;
    static constexpr uint8_t kGlobalTime = 0x4;
    static constexpr uint8_t kMirrored = 0x8;

    CModel();
    virtual ~CModel();
    CModel(const CModel&) = delete;
    CModel& operator=(const CModel&) = delete;

    // Loads (or shares) the mesh of a data path; a new mesh object gets its subset
    // tables built with `prepare` (may be empty). Negative on failure: the model is
    // then empty.
    HRESULT Load(const char* path, const subset_preparer_t& prepare, const d3d::Matrix* matrix,
                 bool private_copy);
    // Sets the local matrix (the base one is set by Load only).
    void SetMatrix(const d3d::Matrix& m);
    const d3d::Matrix& Local() const { return local_; }
    const d3d::Matrix& Base() const { return base_; }
    // base × local, worked out once after either was set (every update asks it of each
    // piece that may fade, and every draw of every blend group of each model).
    const d3d::Matrix& World() const;
    D3DObject* mesh() const { return mesh_; }
    // A translucent subset fades piece by piece: the pieces of a floor share their
    // mesh, and only the one that hides the view may fade. 1 (opaque) until faded.
    float SubsetFade(const SSubset& s) const;
    void SetSubsetFade(const SSubset& s, float alpha);
    // The blend group the subset is drawn in on this model: "alpha" while it fades.
    int32_t SubsetBlend(const SSubset& s) const;
    bool Fading() const { return fading_; }
    // Whether the fade's rays (FadeRays(), taken once by a walk over every model) pass
    // clear of the box of the whole mesh (`minimum` to `maximum`, in the mesh's space)
    // where the model stands. A clear answer is kept while the rays, the model's world
    // and the mesh held stay as they were; the box placed in the world is kept while the
    // world, the mesh and the box do, so a ray that moved costs each model one comparison
    // per axis.
    bool FadeRaysClearOfMesh(const fade_rays_t& rays, const d3d::Vector3& minimum,
                             const d3d::Vector3& maximum) const;

    // The model's clock in seconds (the field's own with kGlobalTime), the rate it runs
    // at (1: no owner changes it), and its k* flags, which the owners set.
    double time() const;
    double speed() const;
    uint8_t flags() const;
    void SetFlags(uint8_t flags);

private:
    friend struct model_access_t;
    // What every update reads of every model stands in a record of its own, the records
    // of a floor side by side in the order of the models (a floor has thousands of
    // models, lying apart in memory): a still model's update reads nothing else.
    model_hot_t* hot_;

    // The update places a mesh from its world where the model's record tells it may.
    friend void UpdateModels(double step, void* argument);
    void ReleaseMesh();
    void ForgetFadeAnswers() const;

    D3DObject*& mesh_;  // one reference
    // A piece that may fade reads its first lines too: this one, its world, and what
    // the fade found of it.
    mutable bool world_known_ = false;
    mutable bool fade_box_known_ = false;
    bool fading_ = false;  // `fades_` holds a subset
    // Every draw of every blend group asks whether the model is in view, and finds it
    // in this line: the mesh's centre placed in the world, and whether the model has a
    // hook (the test reads a word of the hook that lies in this line).
    mutable bool centre_known_ = false;
    mutable d3d::Vector3 centre_in_world_{};

public:
    subset_hook_t hook;

private:
    alignas(64) mutable d3d::Matrix world_;
    // What the fade found of the mesh held where the model stands: the box it was found
    // for (`fade_minimum_`..`fade_maximum_`, in the mesh's space), the rays' generation
    // found clear of it (0: none), and its slot among the fading pieces' records, which
    // hold its box placed in the world and the rays found clear of it. The model's record
    // keeps a copy of both for the update's walk (model_hot_t, in model_records.h).
    mutable d3d::Vector3 fade_minimum_{}, fade_maximum_{};
    mutable uint64_t fade_clear_generation_ = 0;
    static constexpr uint32_t kNoFadeSlot = ~0u;
    mutable uint32_t fade_slot_ = kNoFadeSlot;
    std::vector<std::pair<const SSubset*, float>> fades_;  // only the subsets below 1

    d3d::Matrix local_ = d3d::Matrix::Identity();
    d3d::Matrix base_ = d3d::Matrix::Identity();
};

// ---- the process's models -------------------------------------------------------------------
const std::vector<CModel*>& FieldModels();
// The highest layer of a blend mode over all models (-1: none).
int32_t HighestLayer(int32_t blend);
double FieldTime();
SSubsetTable* SubsetTable(MeshContainer* container);
SMeshLayers* MeshLayers(D3DObject* mesh);

// ---- advancing ---------------------------------------------------------------------------------
HRESULT AdvanceModel(CModel& model, double step, void* argument);
// Advances the field time and every animated model, then recomputes the layer table.
void UpdateModels(double step, void* argument);

// ---- drawing -------------------------------------------------------------------------------------
bool IsModelVisible(const CModel& model);
// The subsets of one blend mode whose flags share a bit with `kinds`: one layer, or
// all layers lowest first, each layer across all visible models.
HRESULT DrawModels(int32_t blend, int32_t layer, uint32_t kinds, void* context);
// The same subsets, far to near, lower layers first.
HRESULT DrawSorted(int32_t blend, int32_t layer, uint32_t kinds, void* context);
// Widens the box by every mesh container of the frame tree, in world space.
HRESULT ComputeBoundingBoxMesh(D3DObject* mesh, MeshFrame* frame, d3d::Vector3* minimum,
                               d3d::Vector3* maximum);

}  // namespace quenlow::field
