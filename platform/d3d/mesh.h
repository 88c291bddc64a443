// Triangle meshes and their skin.
//
// A `Mesh` holds its vertices (one fixed-function vertex format), 32-bit
// indices, one attribute (material number) per face, and an attribute table of
// face ranges per material, faces sorted by attribute. Vertices live in memory:
// any thread may lock and write them (the skinning workers do), drawing hands
// them to the device on the main thread.
//
// A `SkinInfo` names the bones that move a mesh: per bone its frame name, the
// offset matrix from the bind pose into the bone's space, and the vertices it
// moves with their weights. `UpdateSkinnedMesh` writes the skinned copy of a
// bind-pose mesh: the same function whether called at once or by a worker, so
// both give the same bits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d/types.h"

namespace platform::d3d {

class Device;

struct AttributeRange {
    uint32_t attribute_id = 0;
    uint32_t face_start = 0, face_count = 0;
    uint32_t vertex_start = 0, vertex_count = 0;
};

// Vertex element usages, for element lookups.
enum class DeclUsage : uint8_t {
    Position = 0,
    BlendWeight = 1,
    BlendIndices = 2,
    Normal = 3,
    PSize = 4,
    TexCoord = 5,
    Tangent = 6,
    Binormal = 7,
    Color = 10
};

// A fixed-format vertex has no place of its own for a tangent frame: a file's tangent
// and binormal are kept in these texture-coordinate sets, three floats each, where the
// normal-mapping programs read their frame.
inline constexpr uint32_t kTangentTexSet = 2, kBinormalTexSet = 3;

inline constexpr uint32_t kMeshManaged = 0x220;  // the option set models are loaded with

class Mesh {
public:
    // Zeroed vertices and indices; every face attribute 0.
    static Result Create(uint32_t faces, uint32_t vertices, uint32_t options, uint32_t fvf,
                         std::shared_ptr<Mesh>* out);
    uint32_t fvf() const { return fvf_; }
    uint32_t options() const { return options_; }
    uint32_t stride() const { return stride_; }
    uint32_t vertex_count() const { return vertex_count_; }
    uint32_t face_count() const { return face_count_; }

    // ---- contents -----------------------------------------------------------------------
    Result LockVertexBuffer(uint32_t flags, void** data);
    Result UnlockVertexBuffer();
    uint8_t* vertices() { return vertices_.data(); }
    const uint8_t* vertices() const { return vertices_.data(); }
    std::vector<uint32_t>& indices() { return indices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    std::vector<uint32_t>& attributes() { return attributes_; }
    // Sorts faces by attribute (stable) and rebuilds the attribute table.
    void SortByAttribute();
    const std::vector<AttributeRange>& attribute_table() const { return table_; }

    // The neighbour of every face edge, 3 per face into `adjacency` (face count × 3):
    // edge k runs from corner k to corner (k + 1) mod 3, and its neighbour is the
    // face that has the same edge the other way round. Vertices count as one where
    // their positions lie within `epsilon` of each other (0: equal positions).
    // kNoNeighbour where an edge is shared by no other face.
    static constexpr uint32_t kNoNeighbour = 0xFFFFFFFFu;
    Result GenerateAdjacency(float epsilon, uint32_t* adjacency) const;
    // Per vertex into `reps` (vertex count): the first vertex at its position, within
    // `epsilon` (0: equal positions). A position that is not a number stands alone.
    Result GeneratePointReps(float epsilon, uint32_t* reps) const;

    // A copy with another vertex format: elements both formats have are copied,
    // new ones are zero.
    Result CloneFvf(uint32_t options, uint32_t fvf, std::shared_ptr<Mesh>* out) const;

    // ---- drawing (main thread) ---------------------------------------------------------------
    Result DrawSubset(Device* device, uint32_t attribute_id) const;

private:
    uint32_t fvf_ = 0, options_ = 0, stride_ = 0, vertex_count_ = 0, face_count_ = 0;
    std::vector<uint8_t> vertices_;
    std::vector<uint32_t> indices_;     // 3 per face
    std::vector<uint32_t> attributes_;  // 1 per face
    std::vector<AttributeRange> table_;
};

// Byte offset of an element in a vertex of the format, or -1.
int32_t FvfElementOffset(uint32_t fvf, DeclUsage usage, uint32_t usage_index);

// Matrices and sums a skinning call works in; a caller keeps one per thread and
// reuses it.
struct SkinBuffer {
    std::vector<Matrix> matrices;
    std::vector<float> sums;  // position and normal per vertex
    std::vector<float> weight;
};

class SkinInfo {
public:
    struct Bone {
        std::string name;
        Matrix offset;
        std::vector<uint32_t> vertices;
        std::vector<float> weights;
    };

    SkinInfo(uint32_t vertex_count, uint32_t fvf, std::vector<Bone> bones)
        : vertex_count_(vertex_count), fvf_(fvf), bones_(std::move(bones)) {}
    uint32_t bone_count() const { return static_cast<uint32_t>(bones_.size()); }
    const Bone& bone(uint32_t i) const { return bones_[i]; }
    uint32_t fvf() const { return fvf_; }
    void SetFvf(uint32_t fvf) { fvf_ = fvf; }
    uint32_t vertex_count() const { return vertex_count_; }
    std::shared_ptr<SkinInfo> Clone() const { return std::make_shared<SkinInfo>(*this); }

    // dest = source with positions and normals moved by the bones: each vertex a
    // bone reaches becomes the weighted sum of (vertex × transforms[bone]); others
    // stay as in the source. Both meshes must have this skin's vertex count and
    // one format.
    Result UpdateSkinnedMesh(const Matrix* transforms, const Mesh& source, Mesh* dest,
                             SkinBuffer* buffer) const;

private:
    uint32_t vertex_count_;
    uint32_t fvf_;
    std::vector<Bone> bones_;
};

}  // namespace platform::d3d
