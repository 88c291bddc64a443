/*
 * Loads X files into trees of frames and mesh containers, animates them on two alternating tracks,
 * and draws or copies them. A load parses the file twice: once for material names, then for the
 * hierarchy, whose callbacks fill the containers, the base transform and the event lists. After
 * that, bones are tied to frames and callback keys are built from the events. Per frame,
 * `UpdateTransform` advances the controller and rebuilds the combined matrices, which `Render` and
 * the skinning read. One global list owns the objects, and a lock taken again by the same thread
 * guards it. Mesh jobs must be finished before a tree is replaced, copied or drawn.
 */
#include "graphics/d3d_object.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <list>

#include "graphics/mesh_jobs.h"
#include "graphics/sprite_sounds.h"
#include "olib/critical_section.h"
#include "olib/file.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "olib/logged_path.h"
#include "platform/d3d/xfile.h"

// Both parses of a file receive this template: the scan for material names and the hierarchy load.
// Its GUID must stay equal to `kMaterialNameGuid`, by which `LoadMeshChildData` recognises the
// data.
const char* const kMeshMaterialNameTemplate =
    "xof 0303txt 0032\ntemplate MeshMaterialName {\n <DC475F64-B932-4f21-95D2-9254B8D0157D>\n DWORD "
    "nMaterials;\n "
    "array STRING names[nMaterials];\n}";

namespace {

// Templates are told apart by GUID, so the name a file gives its template does not matter.
bool IsTemplate(const d3d::XObject& data, const char* guid_text) {
    d3d::XGuid guid;
    d3d::XGuid::FromText(guid_text, &guid);
    return data.template_guid() == guid;
}
constexpr const char* kMaterialNameGuid = "DC475F64-B932-4f21-95D2-9254B8D0157D";
constexpr const char* kBaseTransformGuid = "DC2BED6E-02A4-41C5-98E9-A38269DE0459";
constexpr const char* kEventListGuid = "46787183-A277-4CCB-B4FB-FA4ECA5676F6";

// Objects whose last reference a worker dropped, waiting for the main thread.
std::vector<D3DObject*>& ReleasedObjects() {
    // These are plain pointers: an object waiting here has no references left but is still owned
    // by `MeshObjectList`.
    static std::vector<D3DObject*> list;
    return list;
}

}  // namespace

// The lock has to be one that its holder can take again: `DestroyObject` and `ShutdownMeshObjects`
// hold it while the destructors of objects and containers lock it once more.
quenlow::critical_section_t& MeshObjectLock() {
    static quenlow::critical_section_t lock;
    return lock;
}

// A register of live containers that owns nothing; the constructor and destructor of
// `MeshContainer` keep it up to date.
std::list<MeshContainer*>& MeshContainerList() {
    static std::list<MeshContainer*> list;
    return list;
}

// Objects still alive at exit are destroyed with this list, and their destructors
// use the lock and the lists above: those are made first, so that they are
// destroyed after it.
std::list<std::unique_ptr<D3DObject>>& MeshObjectList() {
    static std::list<std::unique_ptr<D3DObject>> list = [] {
        MeshObjectLock();
        MeshContainerList();
        ReleasedObjects();
        return std::list<std::unique_ptr<D3DObject>>();
    }();
    return list;
}

namespace {

// Does nothing when the object is not in the list; the pointer is only compared until a match is
// found.
void DestroyObject(D3DObject* object) {
    quenlow::critical_section_guard_t guard(&MeshObjectLock());
    auto& list = MeshObjectList();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() != object) continue;
        // The object leaves the list before its destructor runs, so an `on_destroy` callback that
        // searches by name cannot find the half-dead object, and the list is not being changed
        // while the destructor is at work.
        std::unique_ptr<D3DObject> doomed = std::move(*it);
        list.erase(it);
        doomed.reset();
        return;
    }
}

// Folds ASCII letters only, byte by byte. The keys of `animation_index` and the argument of
// `FindAnimation` both pass through here, which is what makes that lookup ignore case.
std::string Upper(const std::string& s) {
    std::string u = s;
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return u;
}

// Keeps the separator so that a file name can be appended directly: "mesh/a.x" gives "mesh/", and
// "a.x" gives an empty string.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Copies the bytes because fields of packed data may lie at odd addresses, for example after a
// name of arbitrary length.
float ReadFloat(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
}
uint32_t ReadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Frames in the order drawing and searching visit them: the frame, its siblings'
// trees, then its own children.
template <typename Visit>
bool WalkFrames(MeshFrame* frame, Visit&& visit) {
    // The whole sibling chain is visited before any child, then the children of the last sibling
    // come first. Siblings A and B with children a and b give A, B, b, a. A visitor that returns
    // false ends the entire walk, and the false travels up through the recursion.
    std::vector<MeshFrame*> chain;
    for (MeshFrame* f = frame; f; f = f->sibling_frame()) chain.push_back(f);
    for (MeshFrame* f : chain)
        if (!visit(f)) return false;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (!WalkFrames((*it)->child_frame(), visit)) return false;
    return true;
}

// Ties animation outputs to frames by name, handing the controller the address of each named
// frame's matrix. The frames must therefore outlive the controller, which is why it is reset
// before a tree is destroyed. Unnamed frames are skipped, as no name could lead to them.
void RegisterFrameOutputs(d3d::FrameBase* frame, d3d::AnimationController* controller) {
    for (; frame; frame = frame->sibling.get()) {
        if (!frame->name.empty()) controller->RegisterOutput(frame->name, &frame->transformation);
        RegisterFrameOutputs(frame->first_child.get(), controller);
    }
}

}  // namespace

// ---- frames and containers ------------------------------------------------------------

MeshContainer* MeshFrame::container() const {
    // The cast holds because both `CreateMeshContainer` and `CloneContainer` make containers of
    // the derived type.
    return static_cast<MeshContainer*>(mesh_container.get());
}

// Takes the lock itself, so containers may be made with or without the lock already held.
MeshContainer::MeshContainer() {
    quenlow::critical_section_guard_t guard(&MeshObjectLock());
    MeshContainerList().push_back(this);
}

MeshContainer::~MeshContainer() {
    quenlow::critical_section_guard_t guard(&MeshObjectLock());
    MeshContainerList().remove(this);
}

// ---- the hierarchy loader's customisations ---------------------------------------------

class AllocateHierarchy : public d3d::HierarchyAllocator {
public:
    explicit AllocateHierarchy(D3DObject* object) : object_(object) {}

    d3d::Result CreateFrame(const std::string& name, std::unique_ptr<d3d::FrameBase>* out) override {
        auto frame = std::make_unique<MeshFrame>();
        frame->name = name;
        *out = std::move(frame);
        return S_OK;
    }

    d3d::Result CreateMeshContainer(const std::string& name, const std::shared_ptr<d3d::Mesh>& mesh,
                                    const d3d::MeshMaterial* materials, uint32_t material_count,
                                    const uint32_t* adjacency, const std::shared_ptr<d3d::SkinInfo>& skin,
                                    std::unique_ptr<d3d::MeshContainerBase>* out) override {
        // Logs and passes the code on, so that each failing exit is a single return.
        auto fail = [&](HRESULT r) {
            LogGraphicsFailure("AllocateHierarchy::CreateMeshContainer", r);
            return r;
        };
        if (!mesh) return fail(E_FAIL);
        auto c = std::make_unique<MeshContainer>();
        c->name = name;
        // Textures are sought in the folder of the model being loaded, so `path` must be set
        // before the hierarchy is read. Without an object or a path, the container's own default
        // folder is used.
        const std::string folder =
            object_ && !object_->path.empty() ? FolderOf(object_->path) : c->texture_folder;
        c->materials.resize(material_count);
        c->textures.resize(material_count);
        c->second_textures.resize(material_count);
        c->material_flags.assign(material_count, 0);
        c->material_names.assign(material_count, std::string());
        for (uint32_t i = 0; i < material_count; ++i) {
            c->materials[i] = materials[i];
            // Replaces whatever ambient colour the loader supplied, so that ambient light shows
            // the material in its diffuse colour.
            c->materials[i].material.ambient = materials[i].material.diffuse;
            const std::string& texture = materials[i].texture_filename;
            if (texture.empty()) continue;
            std::string file = FileNamePart(texture.c_str());
            const size_t hash = file.find('#');
            if (hash != std::string::npos) {
                // "name#material.ext": the texture "name.ext", the material "material".
                const size_t dot = file.find_last_of('.');
                // For "body#skin.png" the hash is at 4 and the dot at 9: the extension is ".png",
                // the material is "skin" (9 - 4 - 1 = 4 characters) and the file becomes
                // "body.png". A dot in front of the hash does not count as an extension: "a.b#c"
                // gives material "c" and file "a.b".
                const std::string ext =
                    dot != std::string::npos && dot > hash ? file.substr(dot) : std::string();
                const std::string material = file.substr(
                    hash + 1, dot != std::string::npos && dot > hash ? dot - hash - 1 : std::string::npos);
                c->material_names[i] = material;
                file = hash == 0 ? std::string() : file.substr(0, hash) + ext;
            }
            // A name that starts with the hash, such as "#skin.png", names the material without
            // giving it a texture.
            if (file.empty()) continue;
            D3DTexture* t = nullptr;
            const std::string full = folder + file;
            // A texture that cannot be loaded does not fail the mesh: its slot stays empty, and
            // `Render` then draws that material with no texture bound.
            if (d3d::Succeeded(D3DTexture::NewFromFile(full.c_str(), 0, 0, d3d::Format::Unknown,
                                                       d3d::Pool::Managed, &t)) &&
                t) {
                c->textures[i] = TextureRef::Adopt(t);
                // The mark is looked for in the name after the material part was cut out, and the
                // flag is set only when the texture was loaded.
                if (file[0] == '@') c->material_flags[i] = 1;
            }
        }
        // Names from the file's material list, when they match in number.
        const Record* record = records_.empty() ? nullptr : &records_.front();
        // The first record whose mesh name matches, ignoring case, wins. With no match, the first
        // record stays chosen, which holds the materials outside any mesh; an unnamed mesh arrives
        // there too, since that record's mesh name is empty.
        for (const Record& r : records_)
            if (strcasecmp(r.mesh.c_str(), name.c_str()) == 0) {
                record = &r;
                break;
            }
        // An unnamed material in the list keeps the name its texture file gave it.
        if (record && record->names.size() == material_count)
            for (uint32_t i = 0; i < material_count; ++i)
                if (!record->names[i].empty()) c->material_names[i] = record->names[i];
        // Adjacency has three entries per face, one for each edge.
        if (adjacency) c->adjacency.assign(adjacency, adjacency + size_t{mesh->face_count()} * 3);
        if (skin) {
            // A skinned container keeps two meshes: the loaded one stays untouched as the bind
            // pose, and a clone of it becomes the working mesh that skinning writes. An unskinned
            // container uses the loaded mesh directly.
            c->skin_info = skin;
            c->bind_mesh = mesh;
            HRESULT r = mesh->CloneFvf(mesh->options(), mesh->fvf(), &c->mesh);
            if (d3d::Failed(r)) return fail(r);
            // `Render` takes the subsets of a skinned mesh from this table instead of counting
            // through the materials.
            c->attribute_table = c->mesh->attribute_table();
            c->attribute_count = static_cast<uint32_t>(c->attribute_table.size());
        } else {
            c->mesh = mesh;
        }
        *out = std::move(c);
        return S_OK;
    }

    d3d::Result DestroyFrame(std::unique_ptr<d3d::FrameBase> frame) override {
        frame.reset();
        return S_OK;
    }

    d3d::Result DestroyMeshContainer(std::unique_ptr<d3d::MeshContainerBase> container) override {
        // The container's destructor takes the lock as well; here it is held from before the first
        // member goes.
        quenlow::critical_section_guard_t guard(&MeshObjectLock());
        container.reset();
        return S_OK;
    }

    // The material names of every mesh, in file order; the first record holds the
    // materials outside any mesh.
    void LoadMaterialNames(const void* bytes, size_t size) {
        // The empty first record must exist before the walk, which reads both the front and the
        // back of the list. When the parse fails it is all that remains, so materials keep the
        // names from their texture files and the load itself goes on.
        records_.assign(1, Record{});
        d3d::XDocument doc;
        std::string why;
        if (!doc.Parse(bytes, size, {kMeshMaterialNameTemplate}, &why)) {
            WriteLogLine("%s: %s", "AllocateHierarchy::LoadMaterialNames", why.c_str());
            return;
        }
        for (const auto& o : doc.objects()) Walk(*o);
    }

private:
    struct Record {
        std::string mesh;
        std::vector<std::string> names;
    };
    // Goes depth first in file order. A mesh opens a new record, and materials met afterwards are
    // added to the newest one. Anything other than frames, meshes, material lists and materials is
    // passed over together with its children.
    void Walk(const d3d::XObject& o) {
        const std::string& t = o.template_name();
        if (t == "Mesh") {
            records_.push_back({o.name(), {}});
        } else if (t == "Material") {
            std::string name = o.name();
            const size_t at = records_.back().names.size();
            // An unnamed material borrows the name at the same position among those outside any
            // mesh. If these are "skin" and "hair", the second unnamed material of a mesh (`at` =
            // 1) becomes "hair". In the first record itself `at` equals the size, so nothing is
            // borrowed.
            if (name.empty() && at < records_.front().names.size()) name = records_.front().names[at];
            records_.back().names.push_back(name);
            return;
        } else if (t != "Frame" && t != "MeshMaterialList") {
            return;
        }
        for (const auto& c : o.children()) Walk(*c);
    }

    D3DObject* object_;
    std::vector<Record> records_;
};

// Takes the custom data out of the file while the hierarchy is built: the base transform and event
// lists go to the object, material names to the container just made. Data of other templates is
// accepted and ignored; malformed data of a known template fails the whole load.
class D3DObjLoadUserData : public d3d::HierarchyUserDataLoader {
public:
    explicit D3DObjLoadUserData(D3DObject* object) : object_(object) {}

    d3d::Result LoadTopLevelData(const d3d::XObject& data) override {
        std::vector<uint8_t> bytes;
        if (IsTemplate(data, kBaseTransformGuid)) {
            if (!data.PackedData(&bytes) || bytes.size() < 36)
                return Fail("D3DObjLoadUserData::LoadTopLevelData");
            // Nine floats, 36 bytes: scale x, y, z, then rotation about x, y, z in degrees, then
            // translation x, y, z.
            float v[9];
            for (int i = 0; i < 9; ++i) v[i] = ReadFloat(&bytes[4 * size_t(i)]);
            constexpr float kRadians = 0.017453292f;
            d3d::Matrix s, ry, rx, rz, t;
            d3d::MatrixScaling(&s, v[0], v[1], v[2]);
            d3d::MatrixRotationY(&ry, v[4] * kRadians);
            d3d::MatrixRotationX(&rx, v[3] * kRadians);
            d3d::MatrixRotationZ(&rz, v[5] * kRadians);
            d3d::MatrixTranslation(&t, v[6], v[7], v[8]);
            // With row vectors the leftmost matrix acts first: scale, turn about Y, then X, then
            // Z, and finally move. `UpdateTransform` uses the same order for the object's own
            // placement.
            object_->base_matrix = s * ry * rx * rz * t;
            return S_OK;
        }
        if (IsTemplate(data, kEventListGuid)) {
            if (!data.PackedData(&bytes)) return Fail("D3DObjLoadUserData::LoadTopLevelData");
            const uint8_t* end = bytes.data() + bytes.size();
            // Layout: the set's name with its zero, a 32-bit hold value, a 32-bit count, then 12
            // bytes per event. For "walk" the hold value is at byte 5, the count at 9 and the
            // first event at 13. A missing zero, or fewer than 8 bytes after it, fails the load.
            const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(bytes.data(), 0, bytes.size()));
            if (!zero || end - (zero + 1) < 8) return Fail("D3DObjLoadUserData::LoadTopLevelData");
            const std::string set(reinterpret_cast<const char*>(bytes.data()),
                                  static_cast<size_t>(zero - bytes.data()));
            const uint8_t* p = zero + 1;
            MeshEventBlock block;
            block.hold = static_cast<int32_t>(ReadU32(p));
            const uint32_t count = ReadU32(p + 4);
            p += 8;
            // Dividing the bytes left, rather than multiplying the count, cannot overflow, and it
            // stops a bad count before it sizes the vector. With 30 bytes left, at most two events
            // are accepted.
            if (count > static_cast<size_t>(end - p) / 12)
                return Fail("D3DObjLoadUserData::LoadTopLevelData");
            block.entries.resize(count);
            for (MeshEvent& e : block.entries) {
                e.time = static_cast<int32_t>(ReadU32(p));
                e.kind = static_cast<int32_t>(ReadU32(p + 4));
                e.value = static_cast<int32_t>(ReadU32(p + 8));
                p += 12;
                // For kind 0 the value is a sound number. The sound is loaded now, so that
                // playback only has to start it.
                if (e.kind == 0) e.sound = LoadSound(e.value);
            }
            // The map is created only when a file has an event list. Its mere presence matters:
            // `ResetAnimation` then decides from the lists, not from the object's flags, whether
            // an animation holds at its end.
            if (!object_->events) object_->events = std::make_unique<std::map<std::string, MeshEventBlock>>();
            (*object_->events)[set] = std::move(block);
        }
        return S_OK;
    }

    d3d::Result LoadFrameChildData(d3d::FrameBase*, const d3d::XObject&) override { return S_OK; }

    d3d::Result LoadMeshChildData(d3d::MeshContainerBase* base, const d3d::XObject& data) override {
        if (!IsTemplate(data, kMaterialNameGuid)) return S_OK;
        // The container has already been through `CreateMeshContainer`, so its materials are
        // sized, and the names read here overwrite those found earlier.
        auto* container = static_cast<MeshContainer*>(base);
        std::vector<uint8_t> bytes;
        if (!data.PackedData(&bytes) || bytes.size() < 4)
            return Fail("D3DObjLoadUserData::LoadMeshChildData");
        // The stored count is capped at the number of materials, which keeps the index into
        // `material_names` in range.
        const uint32_t count =
            std::min<uint32_t>(ReadU32(bytes.data()), static_cast<uint32_t>(container->materials.size()));
        if (container->material_names.size() < container->materials.size())
            container->material_names.resize(container->materials.size());
        size_t at = 4;
        for (uint32_t i = 0; i < count && at < bytes.size(); ++i) {
            const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(&bytes[at], 0, bytes.size() - at));
            // A name without its closing zero ends the reading; the names already taken stay, and
            // the load still succeeds.
            if (!zero) break;
            container->material_names[i].assign(reinterpret_cast<const char*>(&bytes[at]),
                                                static_cast<size_t>(zero - &bytes[at]));
            at = static_cast<size_t>(zero - bytes.data()) + 1;
        }
        return S_OK;
    }

private:
    static HRESULT Fail(const char* label) {
        LogGraphicsFailure(label, E_FAIL);
        return E_FAIL;
    }
    // Returns null without a sound service or a path for the number. The event is kept all the
    // same, and `ResetAnimation` passes such an event to the callback instead of playing it.
    // Number 7 is looked up as "se007".
    static std::shared_ptr<quenlow::graphic::sprite_sound_i> LoadSound(int32_t number) {
        auto* service = quenlow::graphic::sprite_sound_service();
        if (!service) return nullptr;
        char name[32];
        std::snprintf(name, sizeof name, "se%03d", number);
        const char* path = GetDataPathA(g_data_file_table, 9, name);
        if (!path) return nullptr;
        return std::shared_ptr<quenlow::graphic::sprite_sound_i>(service->load(path));
    }

    D3DObject* object_;
};

// ---- lifecycle ------------------------------------------------------------------------------

D3DObject* D3DObject::Construct() {
    // The global list owns the new object; callers get a plain pointer and give it up through
    // `Release`, never through delete.
    quenlow::critical_section_guard_t guard(&MeshObjectLock());
    MeshObjectList().push_back(std::unique_ptr<D3DObject>(new D3DObject()));
    return MeshObjectList().back().get();
}

// On failure *out stays null and the half-loaded object is released here, so the caller has
// nothing to clean up.
HRESULT D3DObject::NewFromFile(D3DObject** out, const char* file_path) {
    *out = nullptr;
    D3DObject* o = Construct();
    const HRESULT r = o->Load(file_path);
    if (d3d::Failed(r)) {
        o->Release();
        return r;
    }
    *out = o;
    return S_OK;
}

HRESULT D3DObject::Load(const char* file_path) {
    HRESULT r = LoadObject(file_path);
    // An object without a controller has no animation to carry events, and its load is complete
    // without this step.
    if (d3d::Succeeded(r) && controller) r = AssignEvent();
    if (d3d::Failed(r)) LogGraphicsFailure("D3DObject::Load", r, file_path ? file_path : "(NULL)");
    return r;
}

// Stores for each bone the address of its frame's combined matrix, so skinning sees new poses
// without binding again. The addresses are valid only as long as this tree lives, and a copied
// tree needs its own binding. The search starts at the root even when a lower frame is passed.
// `result` is written only on failure, at the first bone without a frame.
void D3DObject::BindBones(MeshFrame* frame, HRESULT* result) {
    MeshFrame* top = root_frame();
    WalkFrames(frame, [&](MeshFrame* f) {
        for (MeshContainer* c = f->container(); c; c = c->next_container()) {
            if (!c->skin_info) continue;
            c->bone_matrices.assign(c->skin_info->bone_count(), nullptr);
            for (uint32_t i = 0; i < c->skin_info->bone_count(); ++i) {
                auto* bone = static_cast<MeshFrame*>(d3d::FindFrame(top, c->skin_info->bone(i).name));
                if (!bone) {
                    *result = E_FAIL;
                    return false;
                }
                c->bone_matrices[i] = &bone->combined;
            }
        }
        return true;
    });
}

// `emplace` keeps the first of equal keys: with sets "Walk" at 0 and "WALK" at 1, a search finds
// 0. The index holds positions in the controller, so it must be rebuilt whenever sets are
// registered anew.
void D3DObject::IndexAnimations() {
    animation_index.clear();
    const uint32_t n = controller ? controller->animation_set_count() : 0;
    for (uint32_t i = 0; i < n; ++i)
        animation_index.emplace(Upper(controller->GetAnimationSet(i)->name()), static_cast<int32_t>(i));
    animation_count = static_cast<int32_t>(n);
}

HRESULT D3DObject::LoadObject(const char* file_path) {
    // Workers may still be writing meshes of the tree that is about to be replaced.
    if (MeshJobsRunning()) WaitMeshJobs();
    const std::string logged = LoggedPath(file_path);
    const char* shown = logged.c_str();
    uint32_t size = 0;
    // The file is read before anything is torn down, so an unreadable file leaves the object as it
    // was.
    local_block_t bytes = file_path ? LoadFileToMemoryA(file_path, &size, 0) : nullptr;
    if (!bytes) {
        LogGraphicsFailure("D3DObject::LoadObject", E_FAIL, shown);
        return E_FAIL;
    }
    path = file_path;
    if (root) {
        AllocateHierarchy old(this);
        // The controller goes first, since it holds addresses inside the frames destroyed on the
        // next line.
        controller.reset();
        d3d::DestroyMeshHierarchy(std::move(root), &old);
    }
    AllocateHierarchy allocator(this);
    // Must run before the hierarchy load, whose `CreateMeshContainer` calls look the names up in
    // the records gathered here.
    allocator.LoadMaterialNames(bytes.get(), size);
    D3DObjLoadUserData user_data(this);
    std::string why;
    HRESULT r = d3d::LoadMeshHierarchyFromX(bytes.get(), size, d3d::kMeshManaged, {kMeshMaterialNameTemplate},
                                            &allocator, &user_data, &root, &controller, &why);
    if (d3d::Succeeded(r)) {
        // Binding needs the finished tree, because a mesh may name bones in frames that come later
        // in the file. If it fails, controller and tree are dropped again so that no half-bound
        // skin remains.
        BindBones(root_frame(), &r);
        if (d3d::Failed(r)) {
            why = "a bone has no frame";
            controller.reset();
            d3d::DestroyMeshHierarchy(std::move(root), &allocator);
        }
    }
    if (d3d::Failed(r)) {
        LogGraphicsFailure("D3DObject::LoadObject", r, shown);
        if (!why.empty()) WriteLogLine("%s: %s \"%s\"", "D3DObject::LoadObject", why.c_str(), shown);
        return r;
    }
    // A name set earlier survives the load; otherwise the file name serves for `FindByName`.
    if (name.empty()) name = FileNamePart(file_path);
    if (controller && animation_index.empty()) IndexAnimations();
    return S_OK;
}

D3DObject::~D3DObject() {
    quenlow::critical_section_guard_t guard(&MeshObjectLock());
    // The callback runs first, while the frames, the controller and the events are still there to
    // be looked at.
    if (on_destroy) on_destroy(this, on_destroy_user);
    // Same order as in `LoadObject`: the controller before the frames it points into.
    controller.reset();
    if (root) {
        AllocateHierarchy allocator(this);
        d3d::DestroyMeshHierarchy(std::move(root), &allocator);
    }
    animation_index.clear();
    events.reset();
    handler.reset();
    owner_buffer.reset();
}

int32_t D3DObject::Release() {
    // `fetch_sub` returns the count before the decrease, so exactly one caller sees zero, and only
    // that one goes on to destroy the object.
    const int32_t left = refcount.fetch_sub(1) - 1;
    if (left != 0) return left;
    if (OnMeshWorker()) {
        // Textures and the rest go on the main thread only.
        quenlow::critical_section_guard_t guard(&MeshObjectLock());
        // The object stays alive in `MeshObjectList` until `DestroyReleasedMeshObjects` runs.
        ReleasedObjects().push_back(this);
        return 0;
    }
    DestroyObject(this);
    return 0;
}

void DestroyReleasedMeshObjects() {
    std::vector<D3DObject*> doomed;
    {
        quenlow::critical_section_guard_t guard(&MeshObjectLock());
        // Swapping empties the shared list in one step, so workers can add further objects while
        // the loop below destroys this batch without iterating over a changing vector.
        doomed.swap(ReleasedObjects());
    }
    for (D3DObject* o : doomed) DestroyObject(o);
}

// Ignores case and returns the oldest match when names repeat, as new objects are added at the
// end. No reference is added: a caller that keeps the pointer has to take one itself.
D3DObject* D3DObject::FindByName(const char* find) {
    if (!find) return nullptr;
    quenlow::critical_section_guard_t guard(&MeshObjectLock());
    for (const auto& o : MeshObjectList())
        if (strcasecmp(o->name.c_str(), find) == 0) return o.get();
    return nullptr;
}

void ShutdownMeshObjects() {
    // Comes before the lock is taken, because a worker releasing an object needs the same lock.
    StopMeshJobs();
    quenlow::critical_section_guard_t guard(&MeshObjectLock());
    // The waiting objects are still in the main list and die in the loop below; clearing first
    // leaves no pointers to them behind.
    ReleasedObjects().clear();
    auto& list = MeshObjectList();
    while (!list.empty()) {
        // Objects are destroyed however many references remain. Each is taken off the list first
        // and dies at the end of the pass.
        std::unique_ptr<D3DObject> doomed = std::move(list.front());
        list.pop_front();
    }
    // Containers live in their objects' trees; none is left here.
}

// ---- duplication -----------------------------------------------------------------------------

namespace {

// Vertex data and skin info are duplicated, while textures are shared by reference. The alpha
// level travels with the original colours because the cloned vertices already carry the faded
// values. `bone_matrices` is left empty on purpose: its pointers would lead into the source's
// tree, so `BindBones` fills it. Returns null with the failure in *r.
std::unique_ptr<MeshContainer> CloneContainer(const MeshContainer& s, HRESULT* r) {
    auto c = std::make_unique<MeshContainer>();
    c->name = s.name;
    if (s.mesh && d3d::Failed(*r = s.mesh->CloneFvf(s.mesh->options(), s.mesh->fvf(), &c->mesh)))
        return nullptr;
    if (s.bind_mesh &&
        d3d::Failed(*r = s.bind_mesh->CloneFvf(s.bind_mesh->options(), s.bind_mesh->fvf(), &c->bind_mesh)))
        return nullptr;
    if (s.skin_info) c->skin_info = s.skin_info->Clone();
    c->materials = s.materials;
    c->adjacency = s.adjacency;
    c->texture_folder = s.texture_folder;
    c->alpha = s.alpha;
    c->original_colours = s.original_colours;
    c->material_names = s.material_names;
    c->textures = s.textures;
    c->second_textures = s.second_textures;
    c->material_flags = s.material_flags;
    if (c->skin_info && c->mesh) {
        c->attribute_table = c->mesh->attribute_table();
        c->attribute_count = static_cast<uint32_t>(c->attribute_table.size());
    }
    return c;
}

// Copies siblings in a loop and children by recursion, keeping the order of both. A failure in *r
// ends the loops at every level and returns the part built so far, so the caller must check *r and
// not the pointer.
std::unique_ptr<d3d::FrameBase> CloneFrames(const MeshFrame* source, HRESULT* r) {
    std::unique_ptr<d3d::FrameBase> head;
    d3d::FrameBase* tail = nullptr;
    for (const MeshFrame* s = source; s && d3d::Succeeded(*r); s = s->sibling_frame()) {
        auto f = std::make_unique<MeshFrame>();
        f->name = s->name;
        f->transformation = s->transformation;
        f->combined = s->combined;
        d3d::MeshContainerBase* last = nullptr;
        for (const MeshContainer* c = s->container(); c; c = c->next_container()) {
            std::unique_ptr<MeshContainer> copy = CloneContainer(*c, r);
            if (!copy) break;
            // The plain pointer is taken before the move empties `copy`; it is where the next
            // container gets attached.
            d3d::MeshContainerBase* raw = copy.get();
            if (last)
                last->next = std::move(copy);
            else
                f->mesh_container = std::move(copy);
            last = raw;
        }
        f->first_child = CloneFrames(s->child_frame(), r);
        d3d::FrameBase* raw = f.get();
        if (tail)
            tail->sibling = std::move(f);
        else
            head = std::move(f);
        tail = raw;
    }
    return head;
}

}  // namespace

D3DObject* D3DObject::Duplicate() {
    D3DObject* copy = Construct();
    // The working meshes are cloned below, so the workers must have finished writing them.
    if (MeshJobsRunning()) WaitMeshJobs();
    copy->flags = flags;
    copy->name = name;
    copy->path = path;
    HRESULT r = S_OK;
    copy->root = CloneFrames(root_frame(), &r);
    // Bones are looked up again by name, now in the copy's tree.
    if (d3d::Succeeded(r)) copy->BindBones(copy->root_frame(), &r);
    if (d3d::Failed(r)) {
        LogGraphicsFailure("D3DObject::Duplicate", r);
        copy->Release();
        return nullptr;
    }
    if (controller) {
        copy->controller = controller->Clone();
        // Directs the cloned controller's outputs to the copy's frames, so that it moves them and
        // not the source's.
        RegisterFrameOutputs(copy->root.get(), copy->controller.get());
    }
    copy->elapsed = elapsed;
    copy->track = track;
    copy->animation_count = animation_count;
    copy->animation_index = animation_index;
    copy->position = position;
    copy->scale = scale;
    copy->rotation_x = rotation_x;
    copy->rotation_y = rotation_y;
    copy->rotation_z = rotation_z;
    if (events) copy->events = std::make_unique<std::map<std::string, MeshEventBlock>>(*events);
    // The handler keeps a pointer to its object, so the copy needs one of its own.
    if (handler) copy->handler = std::make_unique<D3DObjectHandler>(copy);
    // The callback keys point at the event entries: the copy's keys must point at its own.
    if (copy->controller && (flags & kEventsAssigned)) copy->BuildCallbackSets();
    // The copy starts in the source's pose with its tracks switched off; `SetAnimation` switches
    // one on.
    if (copy->controller)
        for (uint32_t t = 0; t < copy->controller->max_tracks(); ++t)
            copy->controller->SetTrackEnable(t, false);
    copy->event_callback = event_callback;
    copy->event_user = event_user;
    copy->current_animation = current_animation;
    copy->current_period = current_period;
    copy->base_matrix = base_matrix;
    copy->world_matrix = world_matrix;
    copy->frames_world = frames_world;  // the combined matrices were copied with the frames
    return copy;
}

// ---- animation --------------------------------------------------------------------------------

namespace {

// Each frame's matrix is its own transformation times its parent's combined one. The top frames
// get the world matrix as parent, so every combined matrix leads straight to world space.
void UpdateFrames(MeshFrame* frame, const d3d::Matrix& parent) {
    for (MeshFrame* f = frame; f; f = f->sibling_frame()) {
        d3d::MatrixMultiply(&f->combined, f->transformation, parent);
        UpdateFrames(f->child_frame(), f->combined);
    }
}

}  // namespace

HRESULT D3DObject::UpdateTransform(double step) {
    // `SetAnimation` and `AssignEvent` set the flag so that the new pose is worked out even when
    // the step is 0.
    if (controller && (step > 0 || (flags & kAnimationChanged))) {
        AdvanceTime(step);
        flags &= ~kAnimationChanged;
        flags |= kFramesChanged;
    }
    if (flags & kPlacementChanged) {
        d3d::Matrix s, ry, rx, rz, t;
        d3d::MatrixScaling(&s, scale.x, scale.y, scale.z);
        d3d::MatrixRotationY(&ry, rotation_y);
        d3d::MatrixRotationX(&rx, rotation_x);
        d3d::MatrixRotationZ(&rz, rotation_z);
        d3d::MatrixTranslation(&t, position.x, position.y, position.z);
        // The file's base transform acts first, in model space, and the object's scale, rotation
        // and position follow. The angles are used here as radians, unlike the degrees stored in
        // the file.
        world_matrix = base_matrix * s * ry * rx * rz * t;
        flags &= ~kPlacementChanged;
        flags |= kFramesChanged;
    }
    CombineFrames();
    return S_OK;
}

// Comparing with the matrix last used also catches a `world_matrix` that was changed without a
// flag. `Render` calls this as well, so such a change shows even without an `UpdateTransform` in
// between.
void D3DObject::CombineFrames() {
    // The frames change only with the animation (which marks them) or the world matrix:
    // an object standing still keeps its combined matrices.
    if ((flags & kFramesChanged) || !(frames_world == world_matrix)) {
        UpdateFrames(root_frame(), world_matrix);
        frames_world = world_matrix;
        flags &= ~kFramesChanged;
    }
}

void D3DObject::AdvanceTime(double step) {
    // Negative, infinite and NaN steps are dropped before they can reach `elapsed`.
    if (!controller || !std::isfinite(step) || step < 0) return;
    elapsed += step;
    const double r = std::fmod(step, kStep);
    // A step is a frame's time (at most 1/15 s); the bound only keeps a wild value finite.
    const double n = std::min(std::trunc((step - r) / kStep), 65536.0);
    // A step of 2.5 `kStep` becomes two full pieces and a rest of 0.5. Callbacks are handled
    // within each piece, so a hold at the end of an animation takes effect before the next piece
    // could carry the track past it.
    for (double i = 0; i < n; ++i) controller->AdvanceTime(kStep, handler.get());
    // Runs even when the rest is 0, which is how a step of 0 still brings the pose up to date.
    controller->AdvanceTime(r, handler.get());
}

HRESULT D3DObject::SetAnimation(int32_t number, double transition) {
    auto fail = [&](HRESULT r) {
        char label[1024];
        std::snprintf(label, sizeof label, "%s:%d", name.empty() ? "(no name)" : name.c_str(), number);
        LogGraphicsFailure("D3DObject::SetAnimation", r, label);
        return r;
    };
    if (!controller) return fail(E_FAIL);
    const double t = controller->GetTime();
    const uint32_t old_track = static_cast<uint32_t>(track);
    // The two tracks take turns: the current one fades out or stops while the other takes the new
    // set.
    const uint32_t new_track = old_track ^ 1u;
    std::shared_ptr<d3d::AnimationSet> set =
        number >= 0 ? controller->GetAnimationSet(static_cast<uint32_t>(number)) : nullptr;
    // A negative or unknown number ends here, before anything about the running animation has been
    // touched.
    if (!set) return fail(E_INVALIDARG);
    HRESULT r = controller->SetTrackAnimationSet(new_track, set);
    if (d3d::Failed(r)) return fail(r);
    const double period = set->period();
    // The blend is no longer than the new set: asking for 2 s with a set of 0.5 s gives 0.5 s.
    transition = std::min(transition, period);
    // There is nothing to blend from before the first animation. The negated test also turns a NaN
    // into an immediate switch.
    if (current_animation == -1 || !(transition > 0)) transition = 0;
    // Events keyed by a blend still in progress would otherwise fire later and fade or disable a
    // track that has been given a new role.
    controller->UnkeyAllTrackEvents(old_track);
    controller->UnkeyAllTrackEvents(new_track);
    if (transition == 0) {
        controller->SetTrackEnable(old_track, false);
        controller->SetTrackSpeed(old_track, 0);
        controller->SetTrackWeight(old_track, 0);
        controller->SetTrackEnable(new_track, true);
        controller->SetTrackPosition(new_track, 0);
        controller->SetTrackSpeed(new_track, 1);
        controller->SetTrackWeight(new_track, 1);
    } else {
        d3d::TrackDesc desc;
        controller->GetTrackDesc(old_track, &desc);
        // The old track may stand at or past its end, either because it loops or because
        // `ResetAnimation` left it held there. A looping track at 5 s in a set of 2 s shows the
        // pose at 1 s.
        if (desc.position >= current_period) {
            if (desc.enable) {
                // Still looping: freeze on the pose it shows, not on the set's last pose.
                auto old_set = controller->GetTrackAnimationSet(old_track);
                desc.position = old_set ? old_set->PeriodicPosition(desc.position) : 0;
            } else {
                // A held track is disabled and stands exactly at the period, which in a looping
                // set is the start again. The largest value below the period keeps the last pose.
                desc.position = std::max(0.0, std::nextafter(current_period, 0.0));
            }
            controller->SetTrackPosition(old_track, desc.position);
        }
        // The old track is enabled at speed 0, so its frozen pose still counts in the mix while
        // its weight falls to 0; the keyed event switches it off when the blend ends.
        controller->SetTrackEnable(old_track, true);
        controller->SetTrackSpeed(old_track, 0);
        if (d3d::Failed(r = controller->KeyTrackEnable(old_track, false, t + transition)) ||
            d3d::Failed(r = controller->KeyTrackWeight(old_track, 0, t, transition)))
            return fail(r);
        controller->SetTrackEnable(new_track, true);
        controller->SetTrackPosition(new_track, 0);
        controller->SetTrackSpeed(new_track, 1);
        // Starts at weight 0 and rises over the same span in which the old track's weight falls.
        controller->SetTrackWeight(new_track, 0);
        if (d3d::Failed(r = controller->KeyTrackWeight(new_track, 1, t, transition))) return fail(r);
    }
    current_animation = number;
    current_period = period;
    elapsed = 0;
    // From here on `ResetAnimation` ignores callbacks of the old track, even while it is still
    // fading out.
    track_active[old_track] = 0;
    track_active[new_track] = 1;
    // Makes the next `UpdateTransform` work out the new pose even with a step of 0.
    flags |= kAnimationChanged;
    track = static_cast<int32_t>(new_track);
    return S_OK;
}

// Returns the set's number for `SetAnimation`, or -1 for a null or unknown name.
int32_t D3DObject::FindAnimation(const char* find) const {
    if (!find) return -1;
    auto it = animation_index.find(Upper(find));
    return it == animation_index.end() ? -1 : it->second;
}

double D3DObject::GetAnimationLength(int32_t number) const {
    // A negative number asks for the current animation's length and is answered without the
    // controller. Otherwise -1 means that there is no such set.
    if (number < 0) return current_period;
    if (!controller) return -1;
    auto set = controller->GetAnimationSet(static_cast<uint32_t>(number));
    return set ? set->period() : -1;
}

// Replaces every animation set by one with the same channels plus callback keys: one per event of
// the list with the set's name, and one marking the end. The keys hold addresses of the event
// entries, so the entries must stay in place as long as the sets are in use. Needs a controller.
HRESULT D3DObject::BuildCallbackSets() {
    const uint32_t n = controller->animation_set_count();
    std::vector<std::shared_ptr<d3d::AnimationSet>> old, made;
    for (uint32_t i = 0; i < n; ++i) {
        std::shared_ptr<d3d::AnimationSet> set = controller->GetAnimationSet(i);
        std::vector<d3d::CallbackKey> keys;
        if (events) {
            // This match is exact, including case, unlike the lookup in `FindAnimation`.
            auto it = events->find(set->name());
            if (it != events->end())
                for (const MeshEvent& e : it->second.entries) keys.push_back({double(e.time), &e});
        }
        const double tps = set->ticks_per_second();
        // The end key carries null instead of an event. Key times are in ticks: with a period of 2
        // s and 30 ticks a second it lies 30 times `kStep` before tick 60. A set shorter than
        // `kStep` gets it at 0.
        keys.push_back({std::max(0.0, (set->period() - kStep) * tps), nullptr});
        // The key data is shared with the old set: only the callback keys are new.
        made.push_back(
            std::make_shared<d3d::AnimationSet>(set->name(), tps, set->channels(), std::move(keys)));
        old.push_back(std::move(set));
    }
    // Sets are exchanged only after the first loop is done, so its numbering does not shift while
    // it reads them.
    for (size_t i = 0; i < old.size(); ++i) {
        // Noted before the old set is unregistered, so that a track playing it can be given its
        // replacement.
        std::shared_ptr<d3d::AnimationSet> on_track[2] = {controller->GetTrackAnimationSet(0),
                                                          controller->GetTrackAnimationSet(1)};
        controller->UnregisterAnimationSet(old[i].get());
        controller->RegisterAnimationSet(made[i]);
        for (uint32_t t = 0; t < 2; ++t)
            if (on_track[t] == old[i]) controller->SetTrackAnimationSet(t, made[i]);
    }
    return S_OK;
}

HRESULT D3DObject::AssignEvent() {
    if (!controller) {
        LogGraphicsFailure("D3DObject::AssignEvent", E_FAIL);
        return E_FAIL;
    }
    BuildCallbackSets();
    flags |= kEventsAssigned | kAnimationChanged;
    elapsed = 0;
    controller->ResetTime();
    if (!handler) handler = std::make_unique<D3DObjectHandler>(this);
    // Comes after the sets were registered anew, as their numbers are what the index stores.
    IndexAnimations();
    return S_OK;
}

d3d::Result D3DObjectHandler::HandleCallback(uint32_t track, const void* data) {
    return object_->ResetAnimation(track, data);
}

// Receives the keys built by `BuildCallbackSets`: null data is the end mark, other data is a
// `MeshEvent`. Keys of tracks marked inactive are dropped, so an animation that is fading out
// plays no sounds and reports nothing.
HRESULT D3DObject::ResetAnimation(uint32_t key_track, const void* data) {
    if (key_track > 1 || track_active[key_track] == 0) return S_OK;
    auto set = controller->GetTrackAnimationSet(key_track);
    const std::string set_name = set ? set->name() : std::string();
    if (!data) {
        bool hold = false;
        // With event lists present, a set holds only if its own list says 1, and a set without a
        // list loops. Without any lists, the top four bits of the object's flags decide.
        if (events) {
            auto it = events->find(set_name);
            hold = it != events->end() && it->second.hold == 1;
        } else {
            hold = (flags & 0xF0000000u) == kHoldAtEnd;
        }
        if (hold) {
            const uint32_t t = static_cast<uint32_t>(track);
            // Puts the current track exactly on its end and then disables it. `SetAnimation`
            // recognises this state, disabled with the position at the period, when it blends away
            // from a held pose. Marking the track inactive stops further callbacks from it.
            const HRESULT r = controller->SetTrackEnable(t, true);
            controller->SetTrackPosition(t, current_period);
            controller->SetTrackSpeed(t, 1);
            controller->SetTrackWeight(t, 1);
            controller->SetTrackEnable(t, false);
            if (d3d::Failed(r)) LogGraphicsFailure("D3DObject::ResetAnimation", r);
            track_active[t] = 0;
        }
    }
    if (key_track != static_cast<uint32_t>(track)) track_active[key_track] = 0;
    const auto* event = static_cast<const MeshEvent*>(data);
    // A loaded sound is played here and not reported. Everything else goes to the callback,
    // including the end mark, for which the event pointer is null.
    if (event && event->kind == 0 && event->sound) {
        event->sound->play();
    } else if (event_callback) {
        event_callback(this, set_name, event, event_user);
    }
    return S_OK;
}

// ---- drawing ----------------------------------------------------------------------------------

HRESULT D3DObject::Render() {
    // The workers must have finished the skinned vertices before these are drawn.
    if (MeshJobsRunning())
        WaitMeshJobs();
    else
        TouchMeshJobLock();
    d3d::Device* device = D3DDevice();
    if (!device) {
        LogGraphicsFailure("D3DObject::Render", E_FAIL);
        return E_FAIL;
    }
    CombineFrames();
    HRESULT result = S_OK;
    WalkFrames(root_frame(), [&](MeshFrame* f) {
        for (MeshContainer* c = f->container(); c; c = c->next_container()) {
            const bool skinned = c->skin_info != nullptr;
            // The bones' combined matrices already contain the world matrix, so skinned vertices
            // come out in world space; applying a frame's matrix again would place them twice.
            HRESULT r = D3D_SetTransform(d3d::ts::kWorld, skinned ? d3d::Matrix::Identity() : f->combined);
            if (d3d::Succeeded(r) && skinned) r = UpdateSkinnedMeshNow(c);
            // One failing container does not stop the others; the last failure is what the caller
            // gets.
            if (d3d::Failed(r)) {
                result = r;
                continue;
            }
            std::vector<uint32_t> subsets;
            if (skinned) {
                for (const d3d::AttributeRange& a : c->attribute_table) subsets.push_back(a.attribute_id);
            } else {
                for (uint32_t i = 0; i < c->materials.size(); ++i) subsets.push_back(i);
            }
            for (uint32_t id : subsets) {
                // A subset whose number has no material is left out.
                if (id >= c->materials.size()) continue;
                r = device->SetMaterial(c->materials[id].material);
                if (d3d::Succeeded(r)) {
                    // Stays null for a material without a texture and is set all the same;
                    // otherwise the texture of the subset drawn before would remain bound.
                    std::shared_ptr<d3d::BaseTexture> texture;
                    if (id < c->textures.size() && c->textures[id]) texture = c->textures[id]->texture;
                    r = device->SetTexture(0, texture);
                    if (d3d::Failed(r)) LogGraphicsFailure("D3D_SetTexture", r);
                }
                if (d3d::Succeeded(r)) r = c->mesh->DrawSubset(device, id);
                if (d3d::Failed(r)) {
                    LogGraphicsFailure("D3DMesh::Draw", r);
                    result = r;
                    // Leaves only this container's subsets; the walk goes on with the next
                    // container.
                    break;
                }
            }
        }
        return true;
    });
    if (d3d::Failed(result)) LogGraphicsFailure("D3DObject::Render", result);
    return result;
}

// Stops at the first failure, and containers already visited keep the new level. A tree without
// containers succeeds.
HRESULT D3DObject::SetFrameAlpha(MeshFrame* frame, int32_t level) {
    HRESULT result = S_OK;
    WalkFrames(frame, [&](MeshFrame* f) {
        for (MeshContainer* c = f->container(); c; c = c->next_container()) {
            result = SetContainerAlpha(c, level);
            if (d3d::Failed(result)) return false;
        }
        return true;
    });
    return result;
}

// ---- helpers ----------------------------------------------------------------------------------

int32_t GetVertexElementOffset(const d3d::Mesh* mesh, d3d::DeclUsage usage, uint32_t usage_index) {
    // Gives the byte offset within a vertex, or -1 for a null mesh; callers take a negative value
    // as "no such element".
    return mesh ? d3d::FvfElementOffset(mesh->fvf(), usage, usage_index) : -1;
}

HRESULT SetContainerAlpha(MeshContainer* c, int32_t level) {
    if (!c || !c->mesh) return E_INVALIDARG;
    const bool skinned = c->skin_info != nullptr;
    // Workers write skinned working meshes; nothing may be replaced under them.
    if (skinned && MeshJobsRunning()) WaitMeshJobs();
    // Evaluated anew on each call because the meshes are replaced below. For a skinned container
    // the colours are kept in the bind mesh, as the working mesh is rewritten by skinning.
    auto target = [&]() { return skinned && c->bind_mesh ? c->bind_mesh : c->mesh; };
    if (GetVertexElementOffset(target().get(), d3d::DeclUsage::Color, 0) < 0) {
        const uint32_t fvf = target()->fvf() | d3d::fvf::kDiffuse;
        std::shared_ptr<d3d::Mesh> with_colour, working;
        // Both clones are made before anything is replaced, so a failure leaves the container
        // unchanged.
        HRESULT r = target()->CloneFvf(target()->options(), fvf, &with_colour);
        if (d3d::Succeeded(r) && skinned) r = c->mesh->CloneFvf(c->mesh->options(), fvf, &working);
        if (d3d::Failed(r)) {
            LogGraphicsFailure("SetContainerAlpha", r);
            return r;
        }
        if (skinned) {
            // Skin info, bind mesh and working mesh must agree on the vertex layout, which the
            // added colour changes.
            c->skin_info->SetFvf(fvf);
            if (c->bind_mesh) c->bind_mesh = with_colour;
            c->mesh = c->bind_mesh ? working : with_colour;
        } else {
            c->mesh = with_colour;
        }
        for (const auto& m : {c->mesh, c->bind_mesh}) {
            if (!m) continue;
            const int32_t off = GetVertexElementOffset(m.get(), d3d::DeclUsage::Color, 0);
            for (uint32_t v = 0; v < m->vertex_count(); ++v) {
                const uint32_t white = 0xFFFFFFFFu;
                // The added colour starts as opaque white, which becomes the original that later
                // levels are scaled from.
                std::memcpy(m->vertices() + size_t{v} * m->stride() + off, &white, 4);
            }
        }
        c->original_colours.assign(target()->vertex_count(), 0xFFFFFFFFu);
    }
    level = std::clamp(level, 0, 255);
    d3d::Mesh* m = target().get();
    const int32_t off = GetVertexElementOffset(m, d3d::DeclUsage::Color, 0);
    // The vertices already show this level, or there is no colour to change; in the second case
    // the level is only noted.
    if (level == c->alpha || off < 0) {
        c->alpha = level;
        return S_OK;
    }
    void* data = nullptr;
    m->LockVertexBuffer(0, &data);
    auto* bytes = static_cast<uint8_t*>(data);
    // Taken once, before the first change to the vertices. Scaling always starts from these
    // values, so repeated fades do not add up and level 255 restores the original alpha.
    if (c->original_colours.size() != m->vertex_count()) {
        c->original_colours.resize(m->vertex_count());
        for (uint32_t v = 0; v < m->vertex_count(); ++v)
            std::memcpy(&c->original_colours[v], bytes + size_t{v} * m->stride() + off, 4);
    }
    for (uint32_t v = 0; v < m->vertex_count(); ++v) {
        const uint32_t initial = c->original_colours[v];
        // An original alpha of 200 at level 128 gives 200 * 128 / 255 = 100, rounded down. The
        // colour bits below are left alone.
        const uint32_t a = (initial >> 24) * static_cast<uint32_t>(level) / 255u;
        const uint32_t colour = (a << 24) | (initial & 0xFFFFFFu);
        std::memcpy(bytes + size_t{v} * m->stride() + off, &colour, 4);
    }
    m->UnlockVertexBuffer();
    c->alpha = level;
    return S_OK;
}
