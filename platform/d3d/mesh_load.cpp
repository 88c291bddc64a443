// One mesh from a whole .x file: the hierarchy reader's meshes, placed and joined.
#include <algorithm>
#include <cstring>

#include "platform/d3d/mesh_hierarchy.h"

namespace platform::d3d {

namespace mesh_load_local {

// Plain frames and containers; the joined mesh keeps nothing of them.
class PlainAllocator : public HierarchyAllocator {
public:
    Result CreateFrame(const std::string& name, std::unique_ptr<FrameBase>* out) override {
        *out = std::make_unique<FrameBase>();
        (*out)->name = name;
        return kOk;
    }
    Result CreateMeshContainer(const std::string& name, const std::shared_ptr<Mesh>& mesh,
                               const MeshMaterial* materials, uint32_t material_count, const uint32_t*,
                               const std::shared_ptr<SkinInfo>&,
                               std::unique_ptr<MeshContainerBase>* out) override {
        // The adjacency and skin arguments are unnamed and dropped, so a skinned mesh is joined in
        // the pose its frames give it. The mesh itself is shared, not copied.
        auto c = std::make_unique<MeshContainerBase>();
        c->name = name;
        c->mesh = mesh;
        // Null materials leave the list empty, which the join below treats as a mesh without
        // materials of its own.
        if (materials) c->materials.assign(materials, materials + material_count);
        *out = std::move(c);
        return kOk;
    }
    // The frame arrives by value, so it is freed when the parameter goes out of scope.
    Result DestroyFrame(std::unique_ptr<FrameBase>) override { return kOk; }
    Result DestroyMeshContainer(std::unique_ptr<MeshContainerBase>) override { return kOk; }
};

class IgnoreUserData : public HierarchyUserDataLoader {
public:
    Result LoadTopLevelData(const XObject&) override { return kOk; }
    Result LoadFrameChildData(FrameBase*, const XObject&) override { return kOk; }
    Result LoadMeshChildData(MeshContainerBase*, const XObject&) override { return kOk; }
};

// One mesh with the matrix that places it. The container pointer does not own: the frame tree must
// outlive the list.
struct Placed {
    const MeshContainerBase* container;
    Matrix world;
};

// Walks siblings in a loop and children by recursion, so the depth of the stack follows the depth
// of the tree and not the number of siblings. Siblings share the same parent matrix. A null frame
// ends the walk, so leaves need no test.
void CollectPlaced(const FrameBase* frame, const Matrix& parent, std::vector<Placed>* out) {
    for (; frame; frame = frame->sibling.get()) {
        // The frame's own matrix stands on the left because vectors are rows here: a point goes
        // through the frame first and its parents after.
        const Matrix world = frame->transformation * parent;
        for (const MeshContainerBase* c = frame->mesh_container.get(); c; c = c->next.get())
            if (c->mesh) out->push_back({c, world});
        CollectPlaced(frame->first_child.get(), world, out);
    }
}

}  // namespace mesh_load_local

Result LoadMeshFromX(const void* bytes, size_t size, uint32_t options, std::shared_ptr<Mesh>* mesh,
                     std::vector<MeshMaterial>* materials, std::string* error) {
    using namespace mesh_load_local;
    std::string local;
    // Gives the messages below a place to go when the caller passed no error string.
    std::string* why = error ? error : &local;
    if (!mesh || !materials) return kInvalidCall;
    // Both outputs are emptied before anything can fail, so a failed load leaves no mesh from an
    // earlier call.
    mesh->reset();
    materials->clear();
    PlainAllocator allocator;
    IgnoreUserData user_data;
    std::unique_ptr<FrameBase> root;
    std::shared_ptr<AnimationController> controller;
    Result r =
        LoadMeshHierarchyFromX(bytes, size, options, {}, &allocator, &user_data, &root, &controller, why);
    if (Failed(r)) return r;
    std::vector<Placed> placed;
    CollectPlaced(root.get(), Matrix::Identity(), &placed);
    if (placed.empty()) {
        *why = "the file holds no mesh";
        return kInvalidData;
    }
    // The first mesh sets the vertex format of the result; the others are converted to it.
    const uint32_t fvf = placed.front().container->mesh->fvf();
    // Summed in 64 bits so that totals beyond the 32-bit counts are seen below instead of
    // wrapping.
    uint64_t faces = 0, vertices = 0;
    for (const Placed& p : placed) {
        faces += p.container->mesh->face_count();
        vertices += p.container->mesh->vertex_count();
    }
    if (faces > UINT32_MAX || vertices > UINT32_MAX) {
        *why = "the meshes are too large together";
        return kInvalidData;
    }
    std::shared_ptr<Mesh> joined;
    r = Mesh::Create(static_cast<uint32_t>(faces), static_cast<uint32_t>(vertices), options, fvf, &joined);
    if (Failed(r)) {
        *why = "the meshes are too large together";
        return r;
    }
    const int32_t normal = FvfElementOffset(fvf, DeclUsage::Normal, 0);
    uint32_t first_face = 0, first_vertex = 0, first_material = 0;
    for (const Placed& p : placed) {
        std::shared_ptr<Mesh> part = p.container->mesh;
        // Equal formats make the strides equal, which the block copy below relies on. The clone
        // replaces only the local pointer, so the container keeps its own mesh.
        if (part->fvf() != fvf) {
            r = p.container->mesh->CloneFvf(options, fvf, &part);
            if (Failed(r)) {
                *why = "a mesh could not take the vertex format of the first";
                return r;
            }
        }
        const uint32_t nv = part->vertex_count(), nf = part->face_count();
        std::memcpy(joined->vertices() + size_t{first_vertex} * joined->stride(), part->vertices(),
                    size_t{nv} * part->stride());
        // Works on the joined copy, so a mesh shared by two containers is placed twice from
        // unchanged vertices. The position is read from offset 0 of the vertex; memcpy avoids any
        // demand on alignment.
        for (uint32_t v = 0; v < nv; ++v) {
            uint8_t* at = joined->vertices() + size_t{first_vertex + v} * joined->stride();
            Vector3 q;
            std::memcpy(&q, at, sizeof q);
            Vec3TransformCoord(&q, q, p.world);
            std::memcpy(at, &q, sizeof q);
            if (normal < 0) continue;
            std::memcpy(&q, at + normal, sizeof q);
            Vec3TransformNormal(&q, q, p.world);
            // The matrix may scale, so the normal is brought back to unit length.
            Vec3Normalize(&q, q);
            std::memcpy(at + normal, &q, sizeof q);
        }
        for (size_t i = 0; i < size_t{nf} * 3; ++i)
            joined->indices()[size_t{first_face} * 3 + i] = part->indices()[i] + first_vertex;
        // Each mesh's material numbers follow those of the meshes before it.
        const uint32_t own = static_cast<uint32_t>(p.container->materials.size());
        // If the first mesh has 2 materials, number 1 of the second becomes 2 + 1 = 3. Numbers
        // past a mesh's own list are held to its last entry: 7 with 3 materials becomes 2. A mesh
        // without materials keeps its numbers, shifted by first_material.
        for (uint32_t f = 0; f < nf; ++f)
            joined->attributes()[first_face + f] =
                first_material + (own ? std::min(part->attributes()[f], own - 1) : part->attributes()[f]);
        materials->insert(materials->end(), p.container->materials.begin(), p.container->materials.end());
        first_face += nf;
        first_vertex += nv;
        first_material += own;
    }
    // Sorting waits until all faces have their final numbers and indices.
    joined->SortByAttribute();
    *mesh = std::move(joined);
    return kOk;
}

}  // namespace platform::d3d
