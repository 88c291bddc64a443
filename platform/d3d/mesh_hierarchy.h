// Frame hierarchies with meshes and animation, loaded from .x files.
//
// `LoadMeshHierarchyFromX` reads a file (xfile.h) into a tree of frames, each
// with a chain of mesh containers, and an animation controller when the file has
// animation sets. The caller decides what a frame and a container are: it passes
// a `HierarchyAllocator` that makes them (types derived from `FrameBase` and
// `MeshContainerBase`) and a `HierarchyUserDataLoader` that receives the data
// objects the loader does not know: those at the top level, those inside frames
// and those inside meshes (after the mesh's container exists).
//
// The tree owns its frames and containers; `DestroyMeshHierarchy` hands each back
// to the allocator. The controller's outputs are the frames' own matrices, so it
// must not outlive the tree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d/animation.h"
#include "platform/d3d/mesh.h"
#include "platform/d3d/types.h"

namespace platform::d3d {

class XObject;

struct MeshMaterial {
    Material material;
    std::string texture_filename;  // empty: none
};

struct MeshContainerBase {
    virtual ~MeshContainerBase() = default;
    std::string name;
    std::shared_ptr<Mesh> mesh;
    std::vector<MeshMaterial> materials;
    std::vector<uint32_t> adjacency;  // 3 per face
    std::shared_ptr<SkinInfo> skin_info;
    std::unique_ptr<MeshContainerBase> next;
};

struct FrameBase {
    virtual ~FrameBase() = default;
    std::string name;
    Matrix transformation = Matrix::Identity();
    std::unique_ptr<MeshContainerBase> mesh_container;
    std::unique_ptr<FrameBase> sibling;
    std::unique_ptr<FrameBase> first_child;
};

class HierarchyAllocator {
public:
    virtual ~HierarchyAllocator() = default;
    virtual Result CreateFrame(const std::string& name, std::unique_ptr<FrameBase>* out) = 0;
    virtual Result CreateMeshContainer(const std::string& name, const std::shared_ptr<Mesh>& mesh,
                                       const MeshMaterial* materials, uint32_t material_count,
                                       const uint32_t* adjacency, const std::shared_ptr<SkinInfo>& skin,
                                       std::unique_ptr<MeshContainerBase>* out) = 0;
    virtual Result DestroyFrame(std::unique_ptr<FrameBase> frame) = 0;
    virtual Result DestroyMeshContainer(std::unique_ptr<MeshContainerBase> container) = 0;
};

class HierarchyUserDataLoader {
public:
    virtual ~HierarchyUserDataLoader() = default;
    virtual Result LoadTopLevelData(const XObject& data) = 0;
    virtual Result LoadFrameChildData(FrameBase* frame, const XObject& data) = 0;
    virtual Result LoadMeshChildData(MeshContainerBase* container, const XObject& data) = 0;
};

// Loads a file's frames, meshes and animation. `extra_templates` are template texts
// the caller's own data objects use. On failure nothing is returned, everything
// made so far is destroyed through the allocator, and `error` (may be null) tells
// why. Files without frames put their meshes into one unnamed frame.
Result LoadMeshHierarchyFromX(const void* bytes, size_t size, uint32_t options,
                              const std::vector<std::string>& extra_templates, HierarchyAllocator* allocator,
                              HierarchyUserDataLoader* user_data, std::unique_ptr<FrameBase>* root,
                              std::shared_ptr<AnimationController>* controller, std::string* error);

// The meshes of a file as one mesh: each placed by the matrices of its frames
// (positions and normals), in the vertex format of the first, their materials
// joined into one list and the faces sorted by material. Skins, animation and data
// objects of the caller's own are left out. On failure nothing is returned and
// `error` (may be null) tells why.
Result LoadMeshFromX(const void* bytes, size_t size, uint32_t options, std::shared_ptr<Mesh>* mesh,
                     std::vector<MeshMaterial>* materials, std::string* error);

// Hands every container and frame of the tree to the allocator.
void DestroyMeshHierarchy(std::unique_ptr<FrameBase> root, HierarchyAllocator* allocator);

// The frame of a name in the tree (root, its siblings and all children), or null.
FrameBase* FindFrame(FrameBase* root, const std::string& name);

}  // namespace platform::d3d
