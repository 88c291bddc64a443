// 3D models loaded from .x files: `D3DObject`, its frames and mesh containers.
//
// A `D3DObject` is a tree of `MeshFrame`s, each with a chain of `MeshContainer`s
// (meshes with materials and textures, some skinned by bones), an optional
// animation controller with two tracks for cross-fades, and the object's
// placement on top of the base transform the file may carry. Owners place it,
// call `UpdateTransform` each frame (which advances the animation in 1/30 s
// steps and recomputes the frame matrices) and `Render` it.
//
// Lifecycle: `NewFromFile` (or `Construct` + `Load`, or `Duplicate`) hands out
// one reference; sharers `AddRef`; every holder calls `Release` once. Every object
// is registered in one list under the mesh-object lock; `ShutdownMeshObjects`
// destroys what is left. An object released last on a skinning worker is
// destroyed later on the main thread (mesh_jobs.h). Everything else here runs on
// the main thread.
//
// Files may carry three data objects of the game's own: `MeshMaterialName` (the
// names of a mesh's materials), `ObjectBaseTransform` (scale, rotation in
// degrees, translation) and `AnimationEventList` (per animation set: hold flag
// and timed events, kind 0 being a sound "se%03d").
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "graphics/d3d_app.h"
#include "graphics/d3d_texture.h"
#include "platform/d3d/mesh_hierarchy.h"

namespace quenlow::graphic {
class sprite_sound_i;
}

struct MeshContainer;

struct MeshFrame : d3d::FrameBase {
    // This frame's matrix × the parent's combined matrix (the root's parent is the
    // object's world matrix).
    d3d::Matrix combined = d3d::Matrix::Identity();
    MeshContainer* container() const;
    MeshFrame* sibling_frame() const { return static_cast<MeshFrame*>(sibling.get()); }
    MeshFrame* child_frame() const { return static_cast<MeshFrame*>(first_child.get()); }
};

struct MeshContainer : d3d::MeshContainerBase {
    MeshContainer();
    ~MeshContainer() override;
    MeshContainer* next_container() const { return static_cast<MeshContainer*>(next.get()); }

    std::string texture_folder;  // used when the object has no path
    int32_t alpha = 255;
    std::vector<uint32_t> original_colours;         // vertex colours before any alpha
    std::vector<std::string> material_names;        // empty: none set
    std::vector<TextureRef> textures;               // one per material, may be empty
    std::vector<TextureRef> second_textures;        // set by the users of the mesh
    std::shared_ptr<void> field_subsets;            // the field models' subset table (not copied)
    std::vector<int32_t> material_flags;            // 1: the texture's file name starts with "@"
    std::vector<const d3d::Matrix*> bone_matrices;  // combined matrices of the bones' frames
    std::shared_ptr<d3d::Mesh> bind_mesh;           // skinned: the mesh as loaded
    uint32_t attribute_count = 0;
    std::vector<d3d::AttributeRange> attribute_table;
};

// An event of an animation set: kind 0 plays `sound`, other kinds go to the owner.
struct MeshEvent {
    int32_t time = 0;  // in the set's ticks
    int32_t kind = 0;
    int32_t value = 0;
    std::shared_ptr<quenlow::graphic::sprite_sound_i> sound;
};
struct MeshEventBlock {
    int32_t hold = 0;  // 1: the animation stops on its last pose
    std::vector<MeshEvent> entries;
};

class D3DObject;
// (object, animation-set name, event or null for the end of a pass, user value)
using MeshEventCallback = std::function<void(D3DObject*, const std::string&, const MeshEvent*, uint32_t)>;
using MeshDestroyCallback = std::function<void(D3DObject*, uint32_t)>;

class D3DObjectHandler;

class D3DObject {
public:
    static constexpr uint32_t kPlacementChanged = 0x1;
    static constexpr uint32_t kAnimationChanged = 0x2;
    static constexpr uint32_t kFramesChanged = 0x4;
    static constexpr uint32_t kEventsAssigned = 0x1000000;
    static constexpr uint32_t kHoldAtEnd = 0x10000000;  // alone in the top four bits
    static constexpr double kStep = 1.0 / 30.0;

    // ---- lifecycle ------------------------------------------------------------------------
    // A new registered object with one reference.
    static D3DObject* Construct();
    static HRESULT NewFromFile(D3DObject** out, const char* path);
    HRESULT Load(const char* path);
    HRESULT LoadObject(const char* path);
    // A copy sharing nothing mutable (textures are shared); null on failure.
    D3DObject* Duplicate();
    static D3DObject* FindByName(const char* name);
    void AddRef() { refcount.fetch_add(1); }
    // The count left; at 0 the object is destroyed (on a worker: later, on the main thread).
    int32_t Release();
    ~D3DObject();

    // ---- animation and placement --------------------------------------------------------------
    HRESULT UpdateTransform(double step);
    // Recombines the frames' matrices when they were marked or made from another world
    // matrix; every reader of the combined matrices calls it (or UpdateTransform) first.
    void CombineFrames();
    void AdvanceTime(double step);
    HRESULT SetAnimation(int32_t number, double transition);
    int32_t FindAnimation(const char* name) const;
    double GetAnimationLength(int32_t number) const;
    HRESULT AssignEvent();
    HRESULT ResetAnimation(uint32_t track, const void* data);

    // ---- drawing ----------------------------------------------------------------------------------
    HRESULT Render();
    HRESULT SetFrameAlpha(MeshFrame* frame, int32_t level);

    MeshFrame* root_frame() const { return static_cast<MeshFrame*>(root.get()); }

    // ---- fields -------------------------------------------------------------------------------------
    std::atomic<int32_t> refcount{1};
    uint32_t flags = kAnimationChanged | kFramesChanged;
    std::string name;
    std::string path;
    std::shared_ptr<d3d::AnimationController> controller;
    double elapsed = 0;
    int32_t track = 0;
    int32_t animation_count = 0;
    std::unordered_map<std::string, int32_t> animation_index;
    int32_t track_active[2] = {0, 0};
    d3d::Vector3 position;
    d3d::Vector3 scale{1, 1, 1};
    float rotation_x = 0, rotation_y = 0, rotation_z = 0;
    std::unique_ptr<std::map<std::string, MeshEventBlock>> events;
    std::unique_ptr<D3DObjectHandler> handler;
    MeshEventCallback event_callback;
    uint32_t event_user = 0;
    int32_t current_animation = -1;
    double current_period = 0;
    std::unique_ptr<d3d::FrameBase> root;
    d3d::Matrix base_matrix = d3d::Matrix::Identity();
    d3d::Matrix world_matrix = d3d::Matrix::Identity();
    // The world matrix the frames' combined matrices were last made from: a new world
    // recombines them on the next update without being marked.
    d3d::Matrix frames_world = d3d::Matrix::Identity();
    std::shared_ptr<void> owner_buffer;
    MeshDestroyCallback on_destroy;
    uint32_t on_destroy_user = 0;

private:
    D3DObject() = default;
    void BindBones(MeshFrame* frame, HRESULT* result);
    HRESULT BuildCallbackSets();
    void IndexAnimations();
    friend class AllocateHierarchy;
};

// The controller's callback-key handler: forwards to D3DObject::ResetAnimation.
class D3DObjectHandler : public d3d::AnimationCallbackHandler {
public:
    explicit D3DObjectHandler(D3DObject* object) : object_(object) {}
    d3d::Result HandleCallback(uint32_t track, const void* data) override;

private:
    D3DObject* object_;
};

// ---- helpers --------------------------------------------------------------------------------------
// Destroys every object and container left (the worker pool is stopped first).
void ShutdownMeshObjects();
// Inside the graphics layer: destroys the objects whose last reference a worker dropped (main thread).
void DestroyReleasedMeshObjects();
// The registry, under the mesh-object lock: every live object, and every container
// of their trees.
quenlow::critical_section_t& MeshObjectLock();
std::list<std::unique_ptr<D3DObject>>& MeshObjectList();
std::list<MeshContainer*>& MeshContainerList();
int32_t GetVertexElementOffset(const d3d::Mesh* mesh, d3d::DeclUsage usage, uint32_t usage_index);
// Sets a container's vertex alpha (0..255) over the colours it had before.
HRESULT SetContainerAlpha(MeshContainer* container, int32_t level);

// The template of the material-name data object, as files declare it.
extern const char* const kMeshMaterialNameTemplate;
