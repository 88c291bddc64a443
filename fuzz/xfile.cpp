// .x model files: the reader, and the hierarchy built from what it read.
#include "platform/d3d/xfile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/d3d/mesh_hierarchy.h"

namespace {

namespace d3d = platform::d3d;

// Gives the loader plain base nodes holding just the name, mesh and skin that SkinAll walks;
// materials, effects and adjacency are dropped.
struct Allocator : d3d::HierarchyAllocator {
    d3d::Result CreateFrame(const std::string& name, std::unique_ptr<d3d::FrameBase>* out) override {
        *out = std::make_unique<d3d::FrameBase>();
        (*out)->name = name;
        return d3d::kOk;
    }
    d3d::Result CreateMeshContainer(const std::string& name, const std::shared_ptr<d3d::Mesh>& mesh,
                                    const d3d::MeshMaterial*, uint32_t, const uint32_t*,
                                    const std::shared_ptr<d3d::SkinInfo>& skin,
                                    std::unique_ptr<d3d::MeshContainerBase>* out) override {
        auto c = std::make_unique<d3d::MeshContainerBase>();
        c->name = name;
        c->mesh = mesh;
        c->skin_info = skin;
        *out = std::move(c);
        return d3d::kOk;
    }
    // The node arrives by value, so it is freed when the parameter goes out of scope; the empty
    // body loses nothing.
    d3d::Result DestroyFrame(std::unique_ptr<d3d::FrameBase>) override { return d3d::kOk; }
    d3d::Result DestroyMeshContainer(std::unique_ptr<d3d::MeshContainerBase>) override { return d3d::kOk; }
};

// Packs every data object by its template, as the game's own data objects are read.
struct UserData : d3d::HierarchyUserDataLoader {
    // One buffer serves the three loaders below, so what it holds does not outlast the next data
    // object.
    std::vector<uint8_t> bytes;
    d3d::Result LoadTopLevelData(const d3d::XObject& o) override {
        o.PackedData(&bytes);
        return d3d::kOk;
    }
    d3d::Result LoadFrameChildData(d3d::FrameBase*, const d3d::XObject& o) override {
        o.PackedData(&bytes);
        return d3d::kOk;
    }
    d3d::Result LoadMeshChildData(d3d::MeshContainerBase*, const d3d::XObject& o) override {
        o.PackedData(&bytes);
        return d3d::kOk;
    }
};

// Skins every container once with identity bones.
void SkinAll(d3d::FrameBase* frame) {
    // Siblings are looped over and only children recurse, so the stack grows with the depth of the
    // tree, not with its width.
    for (; frame; frame = frame->sibling.get()) {
        for (d3d::MeshContainerBase* c = frame->mesh_container.get(); c; c = c->next.get()) {
            if (!c->skin_info || !c->mesh) continue;
            std::shared_ptr<d3d::Mesh> out;
            // The clone has the same vertex format as its source, and skinning writes into it,
            // leaving the container's own mesh as the unskinned input.
            if (d3d::Failed(c->mesh->CloneFvf(0, c->mesh->fvf(), &out))) continue;
            // One matrix per bone, since UpdateSkinnedMesh gets a bare pointer with no count.
            std::vector<d3d::Matrix> bones(c->skin_info->bone_count(), d3d::Matrix::Identity());
            d3d::SkinBuffer buffer;
            c->skin_info->UpdateSkinnedMesh(bones.data(), *c->mesh, out.get(), &buffer);
        }
        SkinAll(frame->first_child.get());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Allocator allocator;
    UserData user;
    std::unique_ptr<d3d::FrameBase> root;
    std::shared_ptr<d3d::AnimationController> controller;
    std::string why;
    // Template text handed to the loader beside the input, so that material name objects are known
    // even when the input does not declare them.
    const char* material_names =
        "template MeshMaterialName { <DC475F64-B932-4f21-95D2-9254B8D0157D> DWORD nMaterials; array STRING "
        "names[nMaterials]; }";
    if (d3d::Succeeded(d3d::LoadMeshHierarchyFromX(data, size, d3d::kMeshManaged, {material_names},
                                                   &allocator, &user, &root, &controller, &why))) {
        SkinAll(root.get());
        // Loading can succeed without animation, which leaves the controller null.
        if (controller) controller->AdvanceTime(0.5, nullptr);
        // The controller is let go before the frames it may animate are destroyed.
        controller.reset();
        // The tree goes back through the allocator that built it, so the allocator must still be
        // alive here.
        d3d::DestroyMeshHierarchy(std::move(root), &allocator);
    }
    return 0;
}
