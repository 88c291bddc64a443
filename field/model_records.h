// The field models' records behind model.h, shared by the model's own code (model.cpp)
// and the update walk (model_update.cpp); nothing else includes it.
//
// Every model has a small record that the walk reads in place of the model (`model_hot_t`);
// the process's models, their records, the walks under way and what the fade found of the
// pieces that may fade stand in one process-wide `models_t`. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "field/fade_rays.h"
#include "field/model.h"
#include "graphics/d3d_object.h"
#include "platform/d3d/math.h"

namespace quenlow::field {

// What every update reads of a model, in a record of its own: a floor's records stand
// side by side in the order of its models, as small as they can be, since an update
// reads every one of them (thousands on a floor).
struct model_hot_t {
    double time = 0;
    double speed = 1;
    D3DObject* mesh = nullptr;
    CModel* model = nullptr;  // none once the model went
    // A cache of what the model found, so that the walk need not read the model: the
    // rays' generation in which the walk last found every piece at full opacity and the
    // rays clear of the whole mesh (0: none), with the model's `fade_slot_` beside it.
    // While the rays stay, or those that moved were found clear of the slot's box, the
    // walk places the mesh from here. It is set only by UpdateModels, from what
    // advance_model or the kept answers found; it is cleared wherever the answer may no
    // longer hold: the world, the mesh or the box changed (CModel::ForgetFadeAnswers, Load,
    // SetMatrix) or a piece's fade did (SetSubsetFade).
    uint64_t clear_generation = 0;
    uint32_t fade_slot = 0;
    uint8_t flags = CModel::kVisible | CModel::kAnimated;
};
static_assert(sizeof(model_hot_t) <= 48);

// The record of a model that the walks read directly.
struct model_access_t {
    static model_hot_t& record(CModel& model) { return *model.hot_; }
    // The centre of the model's mesh (of `layers`) placed in its world, worked out once
    // after the world or the mesh changed.
    static const d3d::Vector3& centre_in_world(const CModel& model, const SMeshLayers& layers) {
        if (!model.centre_known_) {
            d3d::Vec3TransformCoord(&model.centre_in_world_, layers.centre, model.World());
            model.centre_known_ = true;
        }
        return model.centre_in_world_;
    }
};

namespace model_local {

// What the fade found of the pieces that may fade, one slot a model, side by side: a
// ray that moved is asked of every piece in one pass over a few pages at the start of
// an update, instead of one line of each model as the walk reaches it.
struct fade_slots_t {
    static constexpr size_t kRaysKept = 4;  // the focus's and a few figures'
    fade_box_columns_t boxes;               // placed in the world; unusable until found
    std::vector<uint8_t> answers;           // of the last pass
    // The ids of the first rays found clear of the box (0: none).
    std::vector<std::array<uint64_t, kRaysKept>> clear;
    std::vector<uint32_t> free;
    uint64_t asked[kRaysKept] = {};  // the ray ids the last pass asked of every box
};

// The models' records, made in blocks so that they keep their places.
struct model_records_t {
    static constexpr size_t kBlock = 256;
    std::vector<std::unique_ptr<model_hot_t[]>> blocks;
    std::vector<model_hot_t*> free;
    // Let go during a walk of UpdateModels: kept out of use until the walks end, so
    // that a walk's copy of the list never finds another model in a record it holds.
    std::vector<model_hot_t*> parked;
    size_t used_in_last_block = kBlock;
};

// What a walk of UpdateModels notes as it goes: the mesh of each still model's run
// to place, and the runs of its list found still with a mesh.
struct placing_t {
    SMeshLayers* layers;
    D3DObject* mesh;
    CModel* model;
};
struct still_run_t {
    size_t first, end;  // of the walk's list
    const D3DObject* mesh;
};
// A walk of UpdateModels, kept for the next walk at its depth (no allocation a walk).
// It reads the models' records in place until a model comes or goes meanwhile, which
// first hands it a copy of them as they stood.
struct model_walk_t {
    const std::vector<model_hot_t*>* list = nullptr;  // none once the walk ended
    std::vector<model_hot_t*> list_copy;
    std::vector<placing_t> placings;
    std::vector<still_run_t> still_runs;
};

struct models_t {
    std::vector<CModel*> list;
    std::vector<model_hot_t*> hot;  // the records of `list`, in its order
    // A walk of UpdateModels for each depth one has run at: those below `depth` are under
    // way, the others ended and are kept for the next walk at their depth.
    std::vector<std::unique_ptr<model_walk_t>> walks_by_depth;
    model_records_t records;
    int32_t layers[kBlendModes];
    double time = 0;
    int32_t depth = 0;
    uint64_t removals = 0;       // models destroyed so far: a walk over a copy checks only after one
    bool layers_stale = false;   // a model went: the table is rebuilt when next asked
    uint64_t updates = 0;        // calls of UpdateModels so far
    uint64_t walks = 0;          // walks of UpdateModels begun so far (one may run inside another)
    uint64_t callbacks_set = 0;  // subset update callbacks set so far (SSubset::SetUpdate)
    uint64_t loads = 0;          // calls of CModel::Load so far
    bool mesh_replaced = false;  // a model let its mesh go for another: the next update rebuilds the table
    // The meshes whose subsets changed since the last update (their layer records are
    // held, the mesh need not be: a mesh gone since is passed over).
    std::vector<std::pair<D3DObject*, std::weak_ptr<void>>> changed;
    // The models that fade a piece (few: those between the eye and the focus or a
    // figure), kept as they start and stop, so no update walks every model for them.
    std::vector<const CModel*> fading;
    fade_slots_t fade;
    // The meshes whose skinning is queued in the open batch: their frames must not move
    // again, and their working meshes not be read, until the workers are done.
    std::vector<const D3DObject*> skinning;
    constexpr models_t() { std::fill(std::begin(layers), std::end(layers), -1); }
};

// Made before any code runs (no guard at every ask: the update asks for every model)
// and gone after every model of the process.
extern constinit models_t g_models;

inline models_t& models() {
    return g_models;
}

// Visits the containers of a frame tree: a frame's containers, its children, then its siblings.
template <class Visit>
HRESULT each_container(MeshFrame* frame, Visit&& visit) {
    for (MeshFrame* f = frame; f; f = f->sibling_frame()) {
        for (MeshContainer* c = f->container(); c; c = c->next_container()) {
            const HRESULT r = visit(f, c);
            if (platform::d3d::Failed(r)) return r;
        }
        const HRESULT r = each_container(f->child_frame(), visit);
        if (platform::d3d::Failed(r)) return r;
    }
    return S_OK;
}

// The device's world transform for a container: its frame's, or none for a skinned one,
// whose vertices are skinned in the world.
HRESULT set_container_world(MeshFrame* frame, MeshContainer* container);
// Notes that the mesh's subsets may have changed their blend modes or layers.
void mark_subsets_changed(D3DObject* mesh, SMeshLayers& layers);
// Waits for the skinning pool when it runs: the meshes noted in `skinning` are then free.
void wait_for_jobs();
// Works out the mesh's walk flags (SMeshLayers::walked_on_advance, walked_only_to_fade).
void work_out_walks(D3DObject* mesh, SMeshLayers& layers);
// The end of an update: rebuilds the highest layers of the meshes whose subsets changed.
void refresh_layers();
// Whether the answers kept for the fade slot hold the rays clear of its box without asking
// any ray again: found clear in this generation of the rays (`clear_generation`, 0: not
// since they were last forgotten), or each ray found clear since it last moved.
bool kept_clear_of_rays(uint64_t clear_generation, uint32_t slot, const fade_rays_t& rays);

}  // namespace model_local

}  // namespace quenlow::field
