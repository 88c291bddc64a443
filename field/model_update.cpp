// The update of the field's models: the walk of UpdateModels over every model's record,
// and the advance of one model (AdvanceModel).
#include <algorithm>
#include <array>

#include "field/model.h"
#include "field/model_records.h"
#include "graphics/mesh_jobs.h"
#include "platform/d3d/mesh.h"

namespace quenlow::field {

using namespace model_local;

namespace {

namespace d3d = platform::d3d;

// Asks each ray that moved since the last pass of every piece's box at once (the
// answers are those the pieces would find one by one).
void ask_moved_rays(const fade_rays_t& rays) {
    fade_slots_t& t = models().fade;
    for (size_t k = 0; k < rays.rays.size() && k < fade_slots_t::kRaysKept; ++k) {
        const uint64_t id = rays.ids[k];
        if (t.asked[k] == id) continue;
        t.asked[k] = id;
        t.answers.resize(t.boxes.size());
        RayClearOfWorldBoxes(rays.rays[k], t.boxes, t.answers.data());
        for (size_t slot = 0; slot < t.boxes.size(); ++slot)
            if (t.answers[slot]) t.clear[slot][k] = id;
    }
}

// Advances the time in the model's record; the step its mesh's animation takes.
double advance_time(model_hot_t& record, double step) {
    if (record.flags & CModel::kGlobalTime) {
        const double previous = record.time;
        record.time = FieldTime();
        return std::max(0.0, record.time - previous);
    }
    record.time += step * record.speed;
    return step;
}

// The mesh neither animates nor moves by a placement of its own: its frames move only
// with the model's world.
bool frames_follow_world(const D3DObject* mesh) {
    return !mesh->controller && !(mesh->flags & D3DObject::kPlacementChanged);
}

// A model whose mesh neither animates nor has anything to walk: advancing it only
// moves its time and places its mesh, whose frames are recombined where they are read
// (and only when it stood elsewhere).
// Asked of every model at every update: the models' record comes from the caller.
inline bool is_still(const models_t& m, D3DObject* mesh, SMeshLayers* layers) {
    if (layers && layers->walks_at_callbacks != m.callbacks_set) [[unlikely]]
        work_out_walks(mesh, *layers);
    return layers && !layers->walked_on_advance && frames_follow_world(mesh);
}

// The mesh is walked only to fade its pieces and its frames follow the model's world: a
// model of it with every piece at full opacity, and the fade's rays clear of the whole
// mesh, has nothing to walk (each fade would find no hit and leave its piece as it is).
bool walked_only_to_fade(const D3DObject* mesh, const SMeshLayers* layers) {
    return layers && layers->walked_only_to_fade && frames_follow_world(mesh);
}

// Whether advance_model would find the model of the record opaque and the rays clear of
// its mesh where it stands, as it last did, from the record and the pieces' answers alone
// (false where it cannot tell).
bool still_clear_of_rays(const model_hot_t& record, const D3DObject* mesh, const SMeshLayers* layers,
                         const fade_rays_t& rays) {
    return walked_only_to_fade(mesh, layers) &&
           kept_clear_of_rays(record.clear_generation, record.fade_slot, rays);
}

// The fade's rays are taken once by the caller: a walk over every model hands them on,
// and hears in `clear` whether every piece stayed opaque and the rays clear of the mesh.
HRESULT advance_model(CModel& model, double step, void* argument, const fade_rays_t& rays,
                      bool* clear = nullptr) {
    step = advance_time(model_access_t::record(model), step);
    D3DObject* mesh = model.mesh();
    if (!mesh) return S_OK;
    models_t& m = models();
    // Another model of the same mesh was skinned in this batch: its workers read the
    // frames this one is about to move.
    if (std::find(m.skinning.begin(), m.skinning.end(), mesh) != m.skinning.end()) wait_for_jobs();
    mesh->world_matrix = model.World();
    SMeshLayers* layers = MeshLayers(mesh);
    if (is_still(m, mesh, layers)) return S_OK;
    // Every piece opaque and the rays clear of the whole mesh: nothing to walk (the
    // frames are recombined where they are read).
    if (walked_only_to_fade(mesh, layers) && !model.Fading() &&
        model.FadeRaysClearOfMesh(rays, layers->minimum, layers->maximum)) {
        if (clear) *clear = true;
        return S_OK;
    }
    const bool walked = !layers || layers->walked_on_advance;
    mesh->UpdateTransform(step);
    if (!walked) return S_OK;
    const double scaled = step * model.speed();
    return each_container(mesh->root_frame(), [&](MeshFrame* frame, MeshContainer* c) -> HRESULT {
        SSubsetTable* table = SubsetTable(c);
        if (c->skin_info) {
            const HRESULT r = QueueMeshJob(mesh, c);
            if (d3d::Failed(r)) return r;
            if (MeshJobBatchDepth() > 0) {
                if (std::find(m.skinning.begin(), m.skinning.end(), mesh) == m.skinning.end())
                    m.skinning.push_back(mesh);
                // The pieces' own updates read the skinned vertices (the fade's ray test).
                if (table && std::any_of(table->subsets.begin(), table->subsets.end(),
                                         [](const SSubset& s) { return !s.indices.empty() && s.update(); }))
                    wait_for_jobs();
            }
        }
        if (!table) return S_OK;
        bool placed = false;
        for (SSubset& s : table->subsets) {
            if (s.indices.empty() || !s.update()) continue;
            if (!placed) {
                set_container_world(frame, c);
                placed = true;
            }
            if (layers) mark_subsets_changed(mesh, *layers);
            s.update()(model, frame, c, s, argument, scaled);
        }
        return S_OK;
    });
}

}  // namespace

HRESULT AdvanceModel(CModel& model, double step, void* argument) {
    return advance_model(model, step, argument, FadeRays());
}

void UpdateModels(double step, void* argument) {
    models_t& m = models();
    m.time += step;
    ++m.depth;
    // A model's update may add or remove models: the walk goes over the records as they
    // stood when it began (handed a copy of them when one comes or goes). A model
    // destroyed meanwhile leaves its record empty, and no record is taken again before
    // the walks end.
    if (m.walks_by_depth.size() < static_cast<size_t>(m.depth))
        m.walks_by_depth.push_back(std::make_unique<model_walk_t>());
    model_walk_t& w = *m.walks_by_depth[static_cast<size_t>(m.depth) - 1];
    w.list = &m.hot;
    const size_t count = m.hot.size();
    std::vector<placing_t>& placings = w.placings;
    std::vector<still_run_t>& still_runs = w.still_runs;
    placings.clear();
    still_runs.clear();
    const uint64_t removals = m.removals, loads = m.loads;
    // The pass queues its skinning for the workers; the last pass to end waits for them.
    ++MeshJobBatchDepth();
    // The still models (most of a floor's pieces, sharing a few meshes) only move their
    // time here; each mesh is placed once, at the last of its models, as advancing
    // them one by one would have left it. The walk notes the last still model of each
    // mesh, and the runs of the list it found still with a mesh (for the rare walk
    // during which a model went or loaded), so that it writes to no record but the time.
    const uint64_t walk = ++m.walks;
    const fade_rays_t& rays = FadeRays();
    ask_moved_rays(rays);
    // The mesh of the last model found still, and its entry: most still models follow
    // another of their mesh, which nothing but a model's own update can have changed
    // since (it ran none).
    const D3DObject* last_still = nullptr;
    size_t last_entry = 0;
    // The run of the last model found still ends here (noted in `still_runs` as the next
    // begins); a run holds only models found still, so any other model ends it.
    size_t run_end = 0;
    for (size_t i = 0; i < count; ++i) {
        model_hot_t& record = *(*w.list)[i];
        if (!record.model || !(record.flags & CModel::kAnimated)) {
            last_still = nullptr;
            continue;
        }
        D3DObject* mesh = record.mesh;
        if (mesh == last_still && mesh != nullptr) {
            advance_time(record, step);
            placings[last_entry].model = record.model;
            run_end = i + 1;
            continue;
        }
        SMeshLayers* layers = mesh ? MeshLayers(mesh) : nullptr;
        if (is_still(m, mesh, layers)) {
            advance_time(record, step);
            if (!still_runs.empty()) still_runs.back().end = run_end;
            still_runs.push_back({i, i + 1, mesh});
            run_end = i + 1;
            // A walk inside a model's update may have taken the mesh's note meanwhile:
            // the mesh is then listed again, and its later entry is the one placed.
            if (layers->still_walk == walk) {
                placings[layers->still_entry].model = record.model;
            } else {
                layers->still_walk = walk;
                layers->still_entry = placings.size();
                placings.push_back({layers, mesh, record.model});
            }
            last_still = mesh;
            last_entry = layers->still_entry;
        } else if (still_clear_of_rays(record, mesh, layers, rays)) {
            // As advance_model would find it again: its mesh is placed from its world,
            // the one line of the model read here.
            last_still = nullptr;
            advance_time(record, step);
            mesh->world_matrix = record.model->world_;
            record.clear_generation = rays.generation;
        } else {
            last_still = nullptr;
            bool clear = false;
            CModel& model = *record.model;
            advance_model(model, step, argument, rays, &clear);
            if (clear) {
                record.clear_generation = rays.generation;
                record.fade_slot = model.fade_slot_;
            }
        }
    }
    if (!still_runs.empty()) still_runs.back().end = run_end;
    const uint64_t update = ++m.updates;
    const auto place = [update](SMeshLayers* layers, D3DObject* mesh, CModel* model) {
        if (!layers || layers->placed_update == update) return;
        layers->placed_update = update;
        mesh->world_matrix = model->World();
    };
    if (m.removals == removals && m.loads == loads) {
        // Each still model holds the mesh it was found still with.
        for (auto it = placings.rbegin(); it != placings.rend(); ++it) place(it->layers, it->mesh, it->model);
    } else {
        // The last still model of a mesh may have gone or let it go: the last of those
        // that still hold it is placed.
        for (auto run = still_runs.rbegin(); run != still_runs.rend(); ++run)
            for (size_t i = run->end; i-- > run->first;) {
                const model_hot_t& record = *(*w.list)[i];
                if (!record.model || record.mesh != run->mesh) continue;
                // A mesh that went meanwhile took its layers along.
                place(MeshLayers(record.mesh), record.mesh, record.model);
            }
    }
    w.list = nullptr;
    w.list_copy.clear();
    if (m.depth == 1) {
        // The walks are over: the records of the models that went are free again.
        m.records.free.insert(m.records.free.end(), m.records.parked.begin(), m.records.parked.end());
        m.records.parked.clear();
    }
    --m.depth;
    if (--MeshJobBatchDepth() == 0) wait_for_jobs();
    refresh_layers();
}

}  // namespace quenlow::field
