// Collision meshes: a .x file's meshes joined, built into a collision and walked on.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "field/collision.h"
#include "platform/d3d/mesh_hierarchy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace d3d = platform::d3d;
    namespace field = quenlow::field;
    std::shared_ptr<d3d::Mesh> mesh;
    std::vector<d3d::MeshMaterial> materials;
    std::string why;
    if (d3d::Failed(d3d::LoadMeshFromX(data, size, 0, &mesh, &materials, &why))) return 0;
    field::Collision collision;
    if (d3d::Failed(
            collision.SetCollisionFromMesh(*mesh, materials.data(), static_cast<uint32_t>(materials.size()))))
        return 0;
    // A walker set down near the first vertex, then walked round a circle and dropped.
    d3d::Vector3 start;
    if (!collision.positions.empty()) start = collision.positions.front();
    field::GroundWalker walker;
    field::PlaceOnCollision(&collision, &walker, start);
    for (int i = 0; i < 16; ++i) {
        const float angle = static_cast<float>(i) * 0.4f;
        if (i == 12) walker.flags |= field::GroundWalker::kInAir;
        field::MoveOnCollision(&collision, &walker,
                               {std::cos(angle) * 0.3f, i >= 12 ? -0.5f : 0.0f, std::sin(angle) * 0.3f});
    }
    return 0;
}
