/*
 * Holds the process's models, loads the meshes they share and draws their subsets by blend mode
 * and layer. Load hangs a layer record on the mesh and a subset table on each of its containers,
 * so models of one mesh share both, while matrix and fades belong to the model. The highest layer
 * of each blend mode is gathered from subsets into the mesh's record and from there into a
 * process-wide table, which bounds the layer loop of DrawModels. Both draw calls wait for the mesh
 * jobs first and then place the mesh for each model, because a shared mesh stands at one place at
 * a time.
 */
#include "field/model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>

#include "field/field_shader.h"
#include "field/model_records.h"
#include "field/subset_draw.h"
#include "graphics/mesh_jobs.h"
#include "olib/log.h"
#include "platform/d3d/math.h"
#include "platform/d3d/mesh.h"

namespace quenlow::field {

namespace {

namespace d3d = platform::d3d;

}  // namespace

using namespace model_local;

// With constinit the state is ready before the constructor of any static object runs, and the
// compiler rejects a change that would need run-time initialization.
constinit models_t model_local::g_models;

// A skinned container draws with the identity because its vertices are already placed by the
// skinning. The same choice is repeated wherever this file measures or sorts a container, and the
// places must agree.
HRESULT model_local::set_container_world(MeshFrame* frame, MeshContainer* container) {
    return D3D_SetTransform(d3d::ts::kWorld,
                            container->skin_info ? d3d::Matrix::Identity() : frame->combined);
}

namespace {

// The mesh's frames placed at the model's world matrix (recombined only when the mesh
// last stood elsewhere or animated).
void place_frames(const CModel& model) {
    D3DObject* mesh = model.mesh();
    mesh->world_matrix = model.World();
    mesh->UpdateTransform(0.0);
}

}  // namespace

void model_local::mark_subsets_changed(D3DObject* mesh, SMeshLayers& layers) {
    if (layers.subsets_changed) return;  // listed already
    layers.subsets_changed = true;
    // The mesh is listed by plain pointer together with its layer record, which refresh_layers
    // locks to learn whether the mesh's record still exists.
    models().changed.emplace_back(mesh, mesh->owner_buffer);
}

namespace {

// Called only when a model starts or stops fading, so a model stands in the list at most once.
void note_fading(const CModel* model, bool fading) {
    std::vector<const CModel*>& list = models().fading;
    if (fading)
        list.push_back(model);
    else
        std::erase(list, model);
}

// Rebuilds a mesh's highest layer per blend mode from its subsets, and "alpha" where
// one of its models (among `fading`) fades a piece; true when it changed.
bool rebuild_highest(D3DObject* mesh, SMeshLayers& layers, const std::vector<const CModel*>& fading) {
    int32_t highest[kBlendModes];
    // -1 means that no subset uses the blend mode, which differs from 0, a subset at the lowest
    // layer.
    std::fill(std::begin(highest), std::end(highest), -1);
    const auto raise = [&](const CModel* model) {
        each_container(mesh->root_frame(), [&](MeshFrame*, MeshContainer* c) {
            if (SSubsetTable* t = SubsetTable(c))
                for (const SSubset& s : t->subsets) {
                    const int32_t blend = model ? model->SubsetBlend(s) : s.blend;
                    if (!s.indices.empty() && blend >= 0 && blend < kBlendModes)
                        highest[blend] = std::max(highest[blend], s.layer);
                }
            return S_OK;
        });
    };
    // The subsets count once with their own blend mode and again as each fading model of this mesh
    // sees them. A piece at layer 2 that one model fades raises its own mode and "alpha" to 2,
    // since another model may still draw it unfaded.
    raise(nullptr);
    for (const CModel* model : fading)
        if (model->mesh() == mesh) raise(model);
    layers.subsets_changed = false;
    if (std::equal(std::begin(highest), std::end(highest), std::begin(layers.highest))) return false;
    std::copy(std::begin(highest), std::end(highest), std::begin(layers.highest));
    return true;
}

// Takes both corners for both limits, so a pair that a transform has turned round still widens the
// box correctly.
void widen(d3d::Vector3& minimum, d3d::Vector3& maximum, const d3d::Vector3& a, const d3d::Vector3& b) {
    minimum = {std::min({minimum.x, a.x, b.x}), std::min({minimum.y, a.y, b.y}),
               std::min({minimum.z, a.z, b.z})};
    maximum = {std::max({maximum.x, a.x, b.x}), std::max({maximum.y, a.y, b.y}),
               std::max({maximum.z, a.z, b.z})};
}

// Lists the vertices of one attribute, sorted and without duplicates, which the set takes care of.
// Face f owns indices 3f to 3f + 2, so face 2 reads 6, 7 and 8. Vertices beyond 0xFFFF are left
// out because the result is 16 bits wide.
std::vector<uint16_t> attribute_vertices(d3d::Mesh& mesh, uint32_t attribute) {
    std::set<uint16_t> used;
    const auto& faces = mesh.attributes();
    const auto& indices = mesh.indices();
    for (size_t f = 0; f < faces.size() && f * 3 + 2 < indices.size(); ++f) {
        if (faces[f] != attribute) continue;
        for (size_t k = 0; k < 3; ++k)
            if (indices[f * 3 + k] < mesh.vertex_count() && indices[f * 3 + k] <= 0xFFFF)
                used.insert(static_cast<uint16_t>(indices[f * 3 + k]));
    }
    return {used.begin(), used.end()};
}

HRESULT build_tables(D3DObject* mesh, SMeshLayers& layers, const subset_preparer_t& prepare) {
    return each_container(mesh->root_frame(), [&](MeshFrame* frame, MeshContainer* c) -> HRESULT {
        if (c->field_subsets || !c->mesh) return S_OK;
        auto table = std::make_shared<SSubsetTable>();
        c->field_subsets = table;
        c->second_textures.resize(c->materials.size());
        set_container_world(frame, c);
        // Skinned vertices must be brought up to date before the box is measured from them.
        if (c->skin_info) UpdateSkinnedMeshNow(c);
        d3d::Vector3 lo, hi;
        const d3d::Matrix world = c->skin_info ? d3d::Matrix::Identity() : frame->combined;
        // An empty mesh must stay out: its inverted box passed to widen would stretch the limits
        // to the largest floats.
        if (d3d::Succeeded(MeshBoundingBox(c->mesh.get(), &world, &lo, &hi)) && c->mesh->vertex_count() > 0)
            widen(layers.minimum, layers.maximum, lo, hi);
        // Sized once, before any subset is handed out, because fades and draw entries refer to
        // subsets by address.
        table->subsets.resize(c->materials.size());
        for (uint32_t i = 0; i < table->subsets.size(); ++i) {
            SSubset& s = table->subsets[i];
            s.attribute = i;
            s.indices = attribute_vertices(*c->mesh, i);
            if (s.indices.empty()) continue;
            // The centre stays in the container's own space; DrawSorted applies the frame's matrix
            // to it at each draw.
            if (d3d::Succeeded(IndexedBoundingBox(c->mesh.get(), s.indices, &lo, &hi)))
                s.centre = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
            if (prepare) {
                const HRESULT r = prepare(frame, c, s);
                if (d3d::Failed(r)) return r;
            }
        }
        // Read after prepare has seen the subsets, so that blend modes and layers are taken as it
        // leaves them.
        for (const SSubset& s : table->subsets)
            if (s.blend >= 0 && s.blend < kBlendModes)
                layers.highest[s.blend] = std::max(layers.highest[s.blend], s.layer);
        return S_OK;
    });
}

// The table over all models, from each mesh's highest layers.
void recompute_layers() {
    models_t& m = models();
    std::fill(std::begin(m.layers), std::end(m.layers), -1);
    // From the models' records, each mesh once where its models follow one another.
    const D3DObject* last = nullptr;
    for (const model_hot_t* record : m.hot) {
        if (record->mesh == last) continue;
        last = record->mesh;
        const SMeshLayers* layers = MeshLayers(record->mesh);
        if (!layers) continue;
        for (int32_t b = 0; b < kBlendModes; ++b) m.layers[b] = std::max(m.layers[b], layers->highest[b]);
    }
    m.layers_stale = false;
}

}  // namespace

// The meshes whose subsets changed get their highest layers rebuilt, and the table is
// rebuilt when one of them moved (or a model went). The subsets change only when built
// and through their update callbacks, so the meshes of a still floor cost nothing here.
void model_local::refresh_layers() {
    models_t& m = models();
    bool moved = false;
    const auto changed = std::move(m.changed);
    // A moved-from vector may still hold something, so it is cleared before new changes are listed
    // in it.
    m.changed.clear();
    const std::vector<const CModel*>& fading = m.fading;
    for (const auto& [mesh, record] : changed) {
        // The lock also keeps the layer record alive until the rebuild below is done with it.
        const std::shared_ptr<void> held = record.lock();
        if (!held || !static_cast<SMeshLayers*>(held.get())->subsets_changed) continue;
        // The rebuild stands to the left of the "or" on purpose: the other way round, the first
        // mesh that moved would stop the later ones from being rebuilt.
        moved = rebuild_highest(mesh, *static_cast<SMeshLayers*>(held.get()), fading) || moved;
    }
    if (moved || m.layers_stale || m.mesh_replaced) recompute_layers();
    m.mesh_replaced = false;
}

namespace {

// A model added can only raise the table: loading a floor of many pieces stays linear.
void raise_layers(const SMeshLayers& layers) {
    models_t& m = models();
    if (m.layers_stale) return;  // rebuilt whole when next asked
    for (int32_t b = 0; b < kBlendModes; ++b) m.layers[b] = std::max(m.layers[b], layers.highest[b]);
}

// Compares the blend mode as the model sees it, so a fading subset leaves its own pass and turns
// up in the "alpha" pass. A negative layer matches every layer.
bool subset_matches(const CModel& model, const SSubset& s, int32_t blend, int32_t layer, uint32_t kinds) {
    return !s.indices.empty() && (s.flags & kinds) != 0 && model.SubsetBlend(s) == blend &&
           (layer < 0 || s.layer == layer);
}

HRESULT standard_draw(MeshContainer* c, const SSubset& s) {
    d3d::Device* device = D3DDevice();
    if (!device || s.attribute >= c->materials.size()) return E_FAIL;
    device->SetMaterial(c->materials[s.attribute].material);
    std::shared_ptr<d3d::BaseTexture> texture;
    if (s.attribute < c->textures.size() && c->textures[s.attribute])
        texture = c->textures[s.attribute]->texture;
    // Set even when the subset has no texture, so that the texture of the subset drawn before does
    // not remain on the stage.
    device->SetTexture(0, texture);
    return c->mesh->DrawSubset(device, s.attribute);
}

HRESULT draw_subset(CModel& model, MeshFrame* frame, MeshContainer* c, SSubset& s, void* context) {
    // A subset's own draw function answers true when it has drawn; false falls back to the
    // standard draw.
    if (s.draw && s.draw(model, frame, c, s, context)) return S_OK;
    return standard_draw(c, s);
}

// Swaps clockwise and counter-clockwise culling while a mirrored model draws.
class mirror_guard_t {
public:
    // A mirrored matrix reverses the winding of the triangles, so the old cull mode would drop the
    // front faces. Where nothing is culled the state is left alone.
    explicit mirror_guard_t(bool mirrored) {
        d3d::Device* device = D3DDevice();
        if (!mirrored || !device || d3d::Failed(device->GetRenderState(d3d::rs::kCullMode, &saved_))) return;
        active_ = true;
        if (saved_ == d3d::cull::kClockwise)
            device->SetRenderState(d3d::rs::kCullMode, d3d::cull::kCounterClockwise);
        // Tests the saved mode, not the one just set, so this cannot undo the swap above.
        if (saved_ == d3d::cull::kCounterClockwise)
            device->SetRenderState(d3d::rs::kCullMode, d3d::cull::kClockwise);
    }
    ~mirror_guard_t() {
        if (active_) D3DDevice()->SetRenderState(d3d::rs::kCullMode, saved_);
    }
    mirror_guard_t(const mirror_guard_t&) = delete;
    mirror_guard_t& operator=(const mirror_guard_t&) = delete;

private:
    uint32_t saved_ = 0;
    bool active_ = false;
};

// True when the model's mesh holds no subset of the blend mode at that layer or above
// (-1: at any layer); most models have only one blend mode, and a group of another
// need not ask where they are.
bool lacks_blend(const CModel& model, int32_t blend, int32_t layer) {
    // With a highest layer of 2, layer 3 is lacking and layer 1 is not; layer -1 counts as 0, so
    // it is lacking only when the mode has no subset at all. A mesh without a layer record answers
    // false and is then looked at in full.
    const SMeshLayers* layers = model.mesh() ? MeshLayers(model.mesh()) : nullptr;
    return layers && blend >= 0 && blend < kBlendModes && layers->highest[blend] < std::max(layer, 0);
}

// `seen` is the model's visibility in this call once asked (-1 before); `hooked` is set
// when the model's hook ran.
HRESULT draw_model_layer(CModel& model, int32_t blend, int32_t layer, uint32_t kinds, void* context,
                         int8_t& seen, bool& hooked) {
    // A model with a hook hears of every layer, subsets or not.
    if (!model.mesh() || (!model.hook && lacks_blend(model, blend, layer))) return S_OK;
    if (seen < 0) seen = IsModelVisible(model) ? 1 : 0;
    if (!seen) return S_OK;
    place_frames(model);
    hooked = hooked || model.hook;
    // The hook gets 1 before the subsets and 0 after them. A non-zero answer to the first call
    // replaces the drawing, and the second call is then left out.
    if (model.hook && model.hook(model, 1, blend, layer, kinds, context) != 0) return S_OK;
    HRESULT result;
    {
        // The inner scope puts the cull mode back before the closing hook call.
        mirror_guard_t mirror((model.flags() & CModel::kMirrored) != 0);
        result =
            each_container(model.mesh()->root_frame(), [&](MeshFrame* frame, MeshContainer* c) -> HRESULT {
                SSubsetTable* table = SubsetTable(c);
                if (!table) return S_OK;
                bool placed = false;
                for (SSubset& s : table->subsets) {
                    if (!subset_matches(model, s, blend, layer, kinds)) continue;
                    // The world transform is set at the first matching subset, so a container
                    // without one costs no device call.
                    if (!placed) {
                        set_container_world(frame, c);
                        placed = true;
                    }
                    const HRESULT r = draw_subset(model, frame, c, s, context);
                    if (d3d::Failed(r)) return r;
                }
                return S_OK;
            });
    }
    if (model.hook) model.hook(model, 0, blend, layer, kinds, context);
    return result;
}

}  // namespace

void model_local::wait_for_jobs() {
    // The jobs work on meshes, so loading and drawing wait for them before touching any.
    if (MeshJobsRunning()) WaitMeshJobs();
    models().skinning.clear();
}

namespace {

// A slot number indexes the boxes and the cleared ray ids alike, so both grow together; a returned
// slot is used again before either grows.
uint32_t take_fade_slot() {
    fade_slots_t& t = models().fade;
    if (!t.free.empty()) {
        const uint32_t slot = t.free.back();
        t.free.pop_back();
        return slot;
    }
    t.boxes.push_back({});
    t.clear.emplace_back();
    return static_cast<uint32_t>(t.boxes.size() - 1);
}

}  // namespace

// Walked for a skin or an update callback; only to fade when every callback only fades.
void model_local::work_out_walks(D3DObject* mesh, SMeshLayers& layers) {
    bool walked = false, other_walk = false;
    each_container(mesh->root_frame(), [&](MeshFrame*, MeshContainer* c) {
        walked = walked || c->skin_info;
        other_walk = other_walk || c->skin_info;
        if (const SSubsetTable* table = SubsetTable(c))
            for (const SSubset& s : table->subsets) {
                if (s.indices.empty() || !s.update()) continue;
                walked = true;
                other_walk = other_walk || !s.updates_only_to_fade();
            }
        return S_OK;
    });
    layers.walked_on_advance = walked;
    // The fade test needs a box to hold against the rays, so a mesh whose box is still inverted
    // does not count as walked only to fade.
    layers.walked_only_to_fade = walked && !other_walk && layers.minimum.x <= layers.maximum.x;
    // SetUpdate raises this count at each call, so a callback set later makes the stored number
    // differ.
    layers.walks_at_callbacks = models().callbacks_set;
}

SMeshLayers::SMeshLayers() {
    std::fill(std::begin(highest), std::end(highest), -1);
}

void SSubset::SetUpdate(subset_update_t update, bool only_fades) {
    update_ = std::move(update);
    // An empty callback never counts as fading, whatever the caller passes.
    only_fades_ = update_ && only_fades;
    ++models().callbacks_set;
}

// ---- the model ------------------------------------------------------------------------------------

namespace {

// Records live in fixed blocks, so their addresses hold while models come and go; models and lists
// keep pointers to them. A used record is reset before it goes out again.
model_hot_t* take_record() {
    model_records_t& r = models().records;
    model_hot_t* record;
    if (!r.free.empty()) {
        record = r.free.back();
        r.free.pop_back();
    } else {
        if (r.used_in_last_block == model_records_t::kBlock) {
            r.blocks.push_back(std::make_unique<model_hot_t[]>(model_records_t::kBlock));
            r.used_in_last_block = 0;
        }
        record = &r.blocks.back()[r.used_in_last_block++];
    }
    *record = {};
    return record;
}

// The models' list is about to change: the walks under way that read it in place go
// on over a copy of it as it stood.
void keep_walks_lists(models_t& m) {
    for (int32_t d = 0; d < m.depth; ++d) {
        model_walk_t& w = *m.walks_by_depth[static_cast<size_t>(d)];
        // A walk that already reads its own copy keeps it; copying again would lose the list as it
        // stood when that walk needed it.
        if (w.list != &m.hot) continue;
        w.list_copy = m.hot;
        w.list = &w.list_copy;
    }
}

}  // namespace

// The mesh member is set up from the record, so the record must be taken first. The two lists grow
// together, so one position means the same model in both, which the destructor relies on.
CModel::CModel() : hot_(take_record()), mesh_(hot_->mesh) {
    hot_->model = this;
    models_t& m = models();
    keep_walks_lists(m);
    m.list.push_back(this);
    m.hot.push_back(hot_);
}

CModel::~CModel() {
    models_t& m = models();
    // Listed once; a floor's pieces go first to last, so the search ends at once.
    const auto it = std::find(m.list.begin(), m.list.end(), this);
    if (it != m.list.end()) {
        keep_walks_lists(m);
        // The position found in the model list is used for the record list, so this must happen
        // before the model itself is erased.
        m.hot.erase(m.hot.begin() + (it - m.list.begin()));
        m.list.erase(it);
    }
    ++m.removals;
    ReleaseMesh();
    if (fade_slot_ != kNoFadeSlot) m.fade.free.push_back(fade_slot_);
    // Marks the record as gone for walks that still hold it in their copied list. While any walk
    // is under way the record is parked and not reused, or such a walk would meet another model in
    // it.
    hot_->model = nullptr;
    (m.depth > 0 ? m.records.parked : m.records.free).push_back(hot_);
    // Rebuilt when next asked, not once per model: a floor's teardown stays linear.
    models().layers_stale = true;
}

// Fades refer to subsets of the mesh by address, so they go with it; the model leaves the fading
// list while it still counts as fading.
void CModel::ReleaseMesh() {
    if (mesh_) mesh_->Release();
    mesh_ = nullptr;
    if (Fading()) note_fading(this, false);
    fades_.clear();
    fading_ = false;
    // The next mesh may be made where this one was: what was found of this one goes with it.
    ForgetFadeAnswers();
}

float CModel::SubsetFade(const SSubset& s) const {
    for (const auto& [subset, alpha] : fades_)
        if (subset == &s) return alpha;
    // A subset without an entry is fully opaque.
    return 1.0f;
}

// Only values below 1 are stored: 0.4 adds or changes an entry, 1.0 removes it. The process's
// fading list is touched only when the model gets its first entry or loses its last.
void CModel::SetSubsetFade(const SSubset& s, float alpha) {
    // Zero stands for "no answer known", so the next fade test cannot rely on an earlier
    // generation.
    hot_->clear_generation = 0;
    const bool was_fading = Fading();
    const auto it = std::find_if(fades_.begin(), fades_.end(), [&s](const auto& f) { return f.first == &s; });
    if (alpha >= 1.0f) {
        if (it != fades_.end()) fades_.erase(it);
    } else if (it != fades_.end()) {
        it->second = alpha;
    } else {
        fades_.emplace_back(&s, alpha);
    }
    fading_ = !fades_.empty();
    if (fading_ != was_fading) note_fading(this, fading_);
}

int32_t CModel::SubsetBlend(const SSubset& s) const {
    return SubsetFade(s) < 1.0f ? kBlendAlpha : s.blend;
}

// Lets the old mesh go, then shares, copies or loads the new one and drops what was worked out
// from the old placement. A null path is refused only after that release, so the model is then
// left without a mesh.
HRESULT CModel::Load(const char* path, const subset_preparer_t& prepare, const d3d::Matrix* matrix,
                     bool private_copy) {
    ++models().loads;
    // The mesh let go may have held the highest layer of some blend mode.
    if (mesh_) models().mesh_replaced = true;
    ReleaseMesh();
    wait_for_jobs();
    if (!path) return E_INVALIDARG;
    D3DObject* found = D3DObject::FindByName(FileNamePart(path).c_str());
    // A mesh with an animation controller is never shared, since its frames hold one pose at a
    // time; such a mesh is duplicated, as it is when the caller asks for a private copy.
    if (found && !private_copy && !found->controller) {
        found->AddRef();
        mesh_ = found;
    } else if (found) {
        mesh_ = found->Duplicate();
        if (!mesh_) return E_OUTOFMEMORY;
    } else {
        D3DObject* loaded = nullptr;
        const HRESULT r = D3DObject::NewFromFile(&loaded, path);
        if (d3d::Failed(r) || !loaded) return d3d::Failed(r) ? r : E_FAIL;
        mesh_ = loaded;
    }
    base_ = matrix ? mesh_->base_matrix * *matrix : mesh_->base_matrix;
    world_known_ = false;
    centre_known_ = false;
    hot_->clear_generation = 0;
    // Tables are built, and prepare is called, only for a mesh without a layer record. A model
    // that shares a finished mesh takes the subsets as its first loader prepared them.
    if (!mesh_->owner_buffer) {
        auto layers = std::make_shared<SMeshLayers>();
        mesh_->owner_buffer = layers;
        // The box and the subset tables are built in the mesh's own space.
        mesh_->world_matrix = d3d::Matrix::Identity();
        mesh_->flags |= D3DObject::kFramesChanged;
        mesh_->UpdateTransform(0.0);
        const HRESULT r = build_tables(mesh_, *layers, prepare);
        // An inverted box means that no vertex was measured; centre and radius then stay
        // untouched.
        if (layers->minimum.x <= layers->maximum.x) {
            const d3d::Vector3 lo = layers->minimum, hi = layers->maximum;
            layers->centre = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
            const d3d::Vector3 half{(hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, (hi.z - lo.z) * 0.5f};
            // Half the box's diagonal, so the sphere reaches every corner: half sizes 3, 4 and 12
            // give a radius of 13.
            layers->radius = std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z);
            centre_known_ = false;
        }
        // Must follow the building of the tables, because prepare may have installed the update
        // callbacks it looks for.
        work_out_walks(mesh_, *layers);
        raise_layers(*layers);
        mark_subsets_changed(mesh_, *layers);
        if (d3d::Failed(r)) return r;
    } else if (const SMeshLayers* layers = MeshLayers(mesh_)) {
        raise_layers(*layers);
    }
    return S_OK;
}

// Worked out on demand and kept until a matrix changes. The base matrix acts on the mesh first,
// then the model's own. A new placement makes earlier ray answers worthless, so they are dropped
// here.
const d3d::Matrix& CModel::World() const {
    if (!world_known_) {
        world_ = base_ * local_;
        world_known_ = true;
        ForgetFadeAnswers();
    }
    return world_;
}

// The slot itself stays with the model; only its box and ray ids are emptied.
void CModel::ForgetFadeAnswers() const {
    fade_box_known_ = false;
    fade_clear_generation_ = 0;
    hot_->clear_generation = 0;
    if (fade_slot_ == kNoFadeSlot) return;
    fade_slots_t& t = models().fade;
    t.boxes.set(fade_slot_, {});
    t.clear[fade_slot_] = {};
}

double CModel::time() const {
    return hot_->time;
}

double CModel::speed() const {
    return hot_->speed;
}

uint8_t CModel::flags() const {
    return hot_->flags;
}

void CModel::SetFlags(uint8_t flags) {
    hot_->flags = flags;
}

// Tells whether all the rays miss the mesh's box in the world, testing as few as it can. False
// means that at least one ray was not found clear.
bool CModel::FadeRaysClearOfMesh(const fade_rays_t& rays, const d3d::Vector3& minimum,
                                 const d3d::Vector3& maximum) const {
    // Asked for first because it may forget the fade answers, which the test of fade_box_known_
    // below has to see.
    const d3d::Matrix& world = World();
    if (!fade_box_known_ || std::memcmp(&fade_minimum_, &minimum, sizeof minimum) != 0 ||
        std::memcmp(&fade_maximum_, &maximum, sizeof maximum) != 0) {
        if (fade_slot_ == kNoFadeSlot) fade_slot_ = take_fade_slot();
        // Ray ids kept for the old box say nothing about the new one, so they go before the new
        // box is stored.
        ForgetFadeAnswers();
        const float lo[3] = {minimum.x, minimum.y, minimum.z}, hi[3] = {maximum.x, maximum.y, maximum.z};
        models().fade.boxes.set(fade_slot_, FadeWorldBox(world, lo, hi));
        fade_minimum_ = minimum;
        fade_maximum_ = maximum;
        fade_box_known_ = true;
    }
    if (kept_clear_of_rays(fade_clear_generation_, fade_slot_, rays)) {
        fade_clear_generation_ = rays.generation;
        return true;
    }
    fade_slots_t& t = models().fade;
    std::array<uint64_t, fade_slots_t::kRaysKept>& clear = t.clear[fade_slot_];
    for (size_t k = 0; k < rays.rays.size(); ++k) {
        const bool kept = k < fade_slots_t::kRaysKept;
        // An id stored at position k means that this very ray already missed the box. With stored
        // ids {7, 5} and rays {7, 8}, only the second ray is tested.
        if (kept && clear[k] == rays.ids[k]) continue;
        // Stops at the first ray that is not clear; the ids stored before it remain and spare
        // those tests next time.
        if (!RayClearOfWorldBox(rays.rays[k], t.boxes.get(fade_slot_))) return false;
        if (kept) clear[k] = rays.ids[k];
    }
    fade_clear_generation_ = rays.generation;
    return true;
}

// Generation 0 on either side means no answer. Equal generations settle it at once; otherwise
// every ray id must match the stored one. More rays than are kept cannot be vouched for and give
// false.
bool model_local::kept_clear_of_rays(uint64_t clear_generation, uint32_t slot, const fade_rays_t& rays) {
    if (clear_generation == 0 || rays.generation == 0) return false;
    if (clear_generation == rays.generation) return true;
    if (rays.rays.size() > fade_slots_t::kRaysKept) return false;
    const std::array<uint64_t, fade_slots_t::kRaysKept>& clear = models().fade.clear[slot];
    for (size_t k = 0; k < rays.rays.size(); ++k)
        if (clear[k] != rays.ids[k]) return false;
    return true;
}

void CModel::SetMatrix(const d3d::Matrix& m) {
    // Owners that place a still piece again where it stood keep what was found of it.
    if (std::memcmp(&local_, &m, sizeof m) != 0) {
        local_ = m;
        world_known_ = false;
        centre_known_ = false;
        hot_->clear_generation = 0;
    }
    // Done even when the matrix is unchanged, because another model of the same mesh may have
    // moved it since.
    if (mesh_) {
        mesh_->world_matrix = World();
        mesh_->flags |= D3DObject::kFramesChanged;
    }
}

// ---- the process's models -----------------------------------------------------------------------

const std::vector<CModel*>& FieldModels() {
    return models().list;
}

int32_t HighestLayer(int32_t blend) {
    if (models().layers_stale) recompute_layers();
    return blend >= 0 && blend < kBlendModes ? models().layers[blend] : -1;
}

double FieldTime() {
    return models().time;
}

// The container holds the table as an untyped pointer, so this cast is right only as long as
// nothing but an SSubsetTable is stored there.
SSubsetTable* SubsetTable(MeshContainer* container) {
    return container ? static_cast<SSubsetTable*>(container->field_subsets.get()) : nullptr;
}

SMeshLayers* MeshLayers(D3DObject* mesh) {
    return mesh ? static_cast<SMeshLayers*>(mesh->owner_buffer.get()) : nullptr;
}

// ---- drawing --------------------------------------------------------------------------------------

bool IsModelVisible(const CModel& model) {
    SMeshLayers* layers = model.mesh() ? MeshLayers(model.mesh()) : nullptr;
    if (!layers || !g_d3d_app) return layers != nullptr;
    const d3d::Vector3& centre = model_access_t::centre_in_world(model, *layers);
    d3d::Vector3 in_view;
    d3d::Vec3TransformCoord(&in_view, centre, g_d3d_app->view);
    const float depth = in_view.z, radius = layers->radius;
    // The sphere must lie wholly outside: with a near plane of 1 and a radius of 2, depth -4 is
    // out (-2 < 1) and depth 0 stays in.
    if (depth + radius < g_d3d_app->z_near || depth - radius > g_d3d_app->z_far) return false;
    if (d3d::Device* device = D3DDevice()) {
        uint32_t fog = 0, end_bits = 0;
        if (d3d::Succeeded(device->GetRenderState(d3d::rs::kFogEnable, &fog)) && fog &&
            d3d::Succeeded(device->GetRenderState(d3d::rs::kFogEnd, &end_bits))) {
            float end;
            std::memcpy(&end, &end_bits, 4);
            // A sphere whose nearest point lies past the fog's end is wholly covered by fog.
            if (end < depth - radius) return false;
        }
    }
    const d3d::Viewport& vp = g_d3d_app->viewport;
    // With its centre at or behind the camera the sphere has no useful projection, so it is kept.
    if (depth <= 0.0f || vp.width == 0 || vp.height == 0) return true;
    d3d::Vector3 clip;
    d3d::Vec3TransformCoord(&clip, in_view, g_d3d_app->projection);
    const float x = vp.x + (clip.x + 1.0f) * 0.5f * vp.width;
    const float y = vp.y + (1.0f - clip.y) * 0.5f * vp.height;
    // Widens the radius by half the projection's vertical scale plus 1. For a scale of 1 that
    // gives 1.5, so radius 2 at depth 10 in a viewport 600 high covers 90 pixels.
    const float scale = std::fabs(g_d3d_app->projection.m[1][1]) / 2.0f + 1.0f;
    const float r = radius * scale * 0.5f * vp.height / depth;
    return !(x + r < vp.x || x - r > vp.x + vp.width || y + r < vp.y || y - r > vp.y + vp.height);
}

HRESULT DrawModels(int32_t blend, int32_t layer, uint32_t kinds, void* context) {
    wait_for_jobs();
    // A copy, so that positions in it and in `seen` stay in step if a hook changes the model list.
    const std::vector<CModel*> list = models().list;
    const int32_t first = layer < 0 ? 0 : layer;
    // A blend mode that nothing uses gives -1 here, and the loop does not run.
    const int32_t last = layer < 0 ? HighestLayer(blend) : layer;
    HRESULT result = S_OK;
    // A model's visibility holds through the call (what a subset's drawing changes, it
    // puts back), so it is asked once, not at each of the model's layers; a model's hook
    // may change anything, and after one ran every model is asked again.
    std::vector<int8_t> seen(list.size(), -1);
    // Layers form the outer loop, so every model's layer 0 is drawn before any model's layer 1.
    for (int32_t l = first; l <= last; ++l)
        for (size_t i = 0; i < list.size(); ++i) {
            CModel& model = *list[i];
            if (!(model.flags() & CModel::kVisible)) continue;
            bool hooked = false;
            const HRESULT r = draw_model_layer(model, blend, l, kinds, context, seen[i], hooked);
            // A failure does not stop the other models; the last one is returned.
            if (d3d::Failed(r)) result = r;
            if (hooked) std::fill(seen.begin(), seen.end(), int8_t{-1});
        }
    return result;
}

// Collects the matching subsets of all visible models, then draws them layer by layer and from far
// to near within a layer, as blending needs. Models are therefore mixed, and the hook runs around
// each subset instead of each layer.
HRESULT DrawSorted(int32_t blend, int32_t layer, uint32_t kinds, void* context) {
    wait_for_jobs();
    struct entry_t {
        float depth;
        CModel* model;
        MeshFrame* frame;
        MeshContainer* container;
        SSubset* subset;
    };
    std::vector<entry_t> entries;
    const d3d::Matrix view = g_d3d_app ? g_d3d_app->view : d3d::Matrix::Identity();
    for (CModel* model : models().list) {
        if (!(model->flags() & CModel::kVisible) || !model->mesh() || lacks_blend(*model, blend, layer) ||
            !IsModelVisible(*model))
            continue;
        place_frames(*model);
        each_container(model->mesh()->root_frame(), [&](MeshFrame* frame, MeshContainer* c) -> HRESULT {
            if (SSubsetTable* table = SubsetTable(c))
                for (SSubset& s : table->subsets) {
                    if (!subset_matches(*model, s, blend, layer, kinds)) continue;
                    d3d::Vector3 p;
                    d3d::Vec3TransformCoord(
                        &p, s.centre, (c->skin_info ? d3d::Matrix::Identity() : frame->combined) * view);
                    entries.push_back({p.z, model, frame, c, &s});
                }
            return S_OK;
        });
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const entry_t& a, const entry_t& b) { return a.depth > b.depth; });
    // The sort is stable, so the depth order survives inside each layer. Depths 9 and 3 at layer 0
    // and 5 at layer 1 come out as 9, 3, 5.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const entry_t& a, const entry_t& b) { return a.subset->layer < b.subset->layer; });
    const CModel* placed_model = nullptr;
    const MeshContainer* placed_container = nullptr;
    HRESULT result = S_OK;
    for (const entry_t& e : entries) {
        CModel& model = *e.model;
        if (&model != placed_model) {
            place_frames(model);
            placed_model = &model;
            // Two models may share a mesh and so the same container; its frame has just moved, and
            // the world transform must be set again.
            placed_container = nullptr;
        }
        if (model.hook && model.hook(model, 1, blend, e.subset->layer, kinds, context) != 0) continue;
        if (e.container != placed_container) {
            set_container_world(e.frame, e.container);
            placed_container = e.container;
        }
        {
            mirror_guard_t mirror((model.flags() & CModel::kMirrored) != 0);
            const HRESULT r = draw_subset(model, e.frame, e.container, *e.subset, context);
            if (d3d::Failed(r)) result = r;
        }
        if (model.hook) model.hook(model, 0, blend, e.subset->layer, kinds, context);
    }
    return result;
}

// Widens the box passed in and does not start a new one, so the caller must set both corners
// beforehand.
HRESULT ComputeBoundingBoxMesh(D3DObject* mesh, MeshFrame* frame, d3d::Vector3* minimum,
                               d3d::Vector3* maximum) {
    if (!mesh || !minimum || !maximum) return E_INVALIDARG;
    return each_container(frame, [&](MeshFrame* f, MeshContainer* c) -> HRESULT {
        if (!c->mesh) return S_OK;
        d3d::Vector3 lo, hi;
        const HRESULT r = MeshBoundingBox(c->mesh.get(), nullptr, &lo, &hi);
        if (d3d::Failed(r)) return r;
        HRESULT placed = set_container_world(f, c);
        if (d3d::Succeeded(placed) && c->skin_info) placed = UpdateSkinnedMeshNow(c);
        // A container that cannot be placed still counts, with its box left in its own space.
        if (d3d::Failed(placed)) {
            WriteLogLine("ComputeBoundingBoxMesh: warning.");
        } else {
            const d3d::Matrix world = c->skin_info ? d3d::Matrix::Identity() : f->combined;
            d3d::Vec3TransformCoord(&lo, lo, world);
            d3d::Vec3TransformCoord(&hi, hi, world);
        }
        widen(*minimum, *maximum, lo, hi);
        return S_OK;
    });
}

}  // namespace quenlow::field
