// One mesh from a whole file, and the edge neighbours the hierarchy loader hands out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/d3d/mesh.h"
#include "platform/d3d/mesh_hierarchy.h"

namespace mesh_load_test {

namespace d3d = platform::d3d;

// A red quad in frame Outer (moved 10 along x), a green triangle in its child Inner
// (moved 5 up), both flat at y = 0 in their own frames.
const std::string kTwoFrames = R"(xof 0303txt 0032
Frame Outer {
 FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1;; }
 Mesh Quad {
  4; 0;0;0;, 0;0;1;, 1;0;1;, 1;0;0;;
  2; 3;0,1,2;, 3;0,2,3;;
  MeshNormals { 1; 0;1;0;; 2; 3;0,0,0;, 3;0,0,0;; }
  MeshMaterialList { 1; 2; 0,0;; Material { 1;0;0;1;; 0; 0;0;0;; 0;0;0;; } }
 }
 Frame Inner {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,5,0,1;; }
  Mesh Tri {
   3; 0;0;0;, 0;0;1;, 1;0;0;;
   1; 3;0,1,2;;
   MeshMaterialList { 1; 1; 0;; Material { 0;1;0;1;; 0; 0;0;0;; 0;0;0;; } }
  }
 }
}
)";

// Reads the position from the start of the vertex, stepping by the mesh's own stride because
// layouts differ in size. The index is widened before multiplying so the byte offset can't wrap at
// 32 bits. v must be below vertex_count().
d3d::Vector3 position_of(const d3d::Mesh& m, uint32_t v) {
    d3d::Vector3 p;
    std::memcpy(&p, m.vertices() + size_t{v} * m.stride(), sizeof p);
    return p;
}

TEST(MeshLoad, JoinsTheMeshesOfAllFramesInPlace) {
    std::shared_ptr<d3d::Mesh> mesh;
    std::vector<d3d::MeshMaterial> materials;
    std::string why;
    ASSERT_EQ(d3d::LoadMeshFromX(kTwoFrames.data(), kTwoFrames.size(), 0, &mesh, &materials, &why), d3d::kOk)
        << why;
    // Two quad faces and one triangle, with 4 + 3 vertices: nothing is merged between the two
    // meshes.
    ASSERT_EQ(mesh->face_count(), 3u);
    ASSERT_EQ(mesh->vertex_count(), 7u);
    ASSERT_EQ(materials.size(), 2u);
    // Materials follow the order of the meshes, so entry 1 is the triangle's green, and attribute
    // range 1 holds its single face.
    EXPECT_EQ(materials[1].material.diffuse.g, 1.0f);
    ASSERT_EQ(mesh->attribute_table().size(), 2u);
    EXPECT_EQ(mesh->attribute_table()[1].face_count, 1u);
    // Both start beyond any expected coordinate, so the first vertex replaces them.
    float low_x = 99, high_y = -99;
    for (uint32_t v = 0; v < 7; ++v) {
        low_x = std::min(low_x, position_of(*mesh, v).x);
        high_y = std::max(high_y, position_of(*mesh, v).y);
    }
    // Frame transforms end up in the vertices. The triangle must take Outer's move as well as its
    // own, or its x = 0 corners would pull the minimum below 10; Inner's move lifts it to y = 5.
    EXPECT_EQ(low_x, 10.0f);
    EXPECT_EQ(high_y, 5.0f);
    // The quad's two triangles meet along its diagonal; the triangle meets nothing.
    std::vector<uint32_t> adjacency(9);
    // Three faces have nine edge slots. The shared diagonal fills one slot in each quad face,
    // which leaves 9 - 2 = 7 without a neighbour. The triangle lies 5 above the quad, so none of
    // its edges coincide with the quad's.
    ASSERT_EQ(mesh->GenerateAdjacency(0.0f, adjacency.data()), d3d::kOk);
    EXPECT_EQ(std::count(adjacency.begin(), adjacency.end(), d3d::Mesh::kNoNeighbour), 7);

    // A well-formed file without a mesh is still an error. mesh holds the result of the first load
    // at this point, so the check below also proves that a failed load clears it.
    const std::string empty = "xof 0303txt 0032\nFrame Nothing { }\n";
    EXPECT_EQ(d3d::LoadMeshFromX(empty.data(), empty.size(), 0, &mesh, &materials, &why), d3d::kInvalidData);
    EXPECT_FALSE(mesh);
    EXPECT_EQ(why, "the file holds no mesh");
}

// Keeps the neighbours handed to each container.
struct AdjacencyKeeper : d3d::HierarchyAllocator {
    // One entry per container, in the order the loader creates them.
    std::vector<std::vector<uint32_t>> kept;
    d3d::Result CreateFrame(const std::string& name, std::unique_ptr<d3d::FrameBase>* out) override {
        *out = std::make_unique<d3d::FrameBase>();
        (*out)->name = name;
        return d3d::kOk;
    }
    d3d::Result CreateMeshContainer(const std::string&, const std::shared_ptr<d3d::Mesh>& mesh,
                                    const d3d::MeshMaterial*, uint32_t, const uint32_t* adjacency,
                                    const std::shared_ptr<d3d::SkinInfo>&,
                                    std::unique_ptr<d3d::MeshContainerBase>* out) override {
        // The neighbours come as three entries per face, in face order. They are copied so the
        // test can look at them after the load has returned.
        kept.emplace_back(adjacency, adjacency + size_t{mesh->face_count()} * 3);
        *out = std::make_unique<d3d::MeshContainerBase>();
        return d3d::kOk;
    }
    // The argument is taken by value, so the frame is freed when this returns; the container
    // method below works the same way.
    d3d::Result DestroyFrame(std::unique_ptr<d3d::FrameBase>) override { return d3d::kOk; }
    d3d::Result DestroyMeshContainer(std::unique_ptr<d3d::MeshContainerBase>) override { return d3d::kOk; }
};

// Accepts whatever user data it is offered and keeps none of it, as the test only looks at the
// containers.
struct NoUserData : d3d::HierarchyUserDataLoader {
    d3d::Result LoadTopLevelData(const d3d::XObject&) override { return d3d::kOk; }
    d3d::Result LoadFrameChildData(d3d::FrameBase*, const d3d::XObject&) override { return d3d::kOk; }
    d3d::Result LoadMeshChildData(d3d::MeshContainerBase*, const d3d::XObject&) override { return d3d::kOk; }
};

TEST(MeshLoad, HierarchyContainersGetTheirEdgeNeighbours) {
    AdjacencyKeeper keeper;
    NoUserData none;
    std::unique_ptr<d3d::FrameBase> root;
    std::shared_ptr<d3d::AnimationController> controller;
    ASSERT_EQ(d3d::LoadMeshHierarchyFromX(kTwoFrames.data(), kTwoFrames.size(), 0, {}, &keeper, &none, &root,
                                          &controller, nullptr),
              d3d::kOk);
    // The parent frame's quad comes before the child's triangle. Slot f * 3 + e belongs to edge e
    // of face f: slot 2 names face 1, and slot 3 names face 0 in return.
    ASSERT_EQ(keeper.kept.size(), 2u);
    // Quad: face 0's edge 2→0 and face 1's edge 0→2 are the diagonal.
    EXPECT_EQ(keeper.kept[0], (std::vector<uint32_t>{~0u, ~0u, 1u, 0u, ~0u, ~0u}));
    EXPECT_EQ(keeper.kept[1], (std::vector<uint32_t>{~0u, ~0u, ~0u}));
    // The tree goes back through the allocator that made its frames and containers, so keeper must
    // still be alive; root is empty afterwards.
    d3d::DestroyMeshHierarchy(std::move(root), &keeper);
}

// The bit patterns of floats, as a file's vertex data holds them.
std::string Bits(std::initializer_list<float> values) {
    // Writes each float as the decimal value of its 32 bits, so 1.0f becomes 1065353216. Commas go
    // only between values; the caller adds the separators around the list and its closing
    // semicolon.
    std::string out;
    for (const float f : values) {
        uint32_t u;
        // Copying the bytes avoids reading a float through an integer pointer, which the language
        // leaves undefined.
        std::memcpy(&u, &f, sizeof u);
        out += (out.empty() ? "" : ",") + std::to_string(u);
    }
    return out;
}

// Copies n floats that start at byte offset at within vertex v. The caller must keep the range
// inside the vertex's stride. Results are compared exactly, since the values should pass through
// the loader unchanged.
std::vector<float> Floats(const d3d::Mesh& m, uint32_t v, int32_t at, size_t n) {
    std::vector<float> out(n);
    std::memcpy(out.data(), m.vertices() + size_t{v} * m.stride() + at, n * sizeof(float));
    return out;
}

// A triangle's own vertex layout: the fixed-format data (a second texture set, the first
// given by its own template, which goes first) and a declaration (normals, a second set,
// a tangent frame; blend indices passed over).
TEST(MeshLoad, AMeshKeepsItsOwnVertexLayout) {
    // Leaves the Mesh block open: each case appends its own data and then the closing brace.
    const std::string head = "xof 0303txt 0032\nMesh Tri {\n 3; 0;0;0;, 0;0;1;, 1;0;0;;\n 1; 3;0,1,2;;\n";
    // Vertex 2 is the last one, so a wrong step through the data shows there. In the first case
    // its 9,9 gives way to (1,0) from MeshTextureCoords, at offset 12. The second has nine values
    // per vertex, 27 in all: the normal goes to 12, the set declared with index 1 to 32, the
    // tangent to 40 as a three-float set, and set 0, which the file lacks, is zero at 24. The 7s
    // are the values passed over. In the last case the skipped point size leaves no gap, so the
    // set starts at 12.
    const struct {
        std::string what, body;
        uint32_t fvf;
        std::vector<std::pair<int32_t, std::vector<float>>> vertex2;  // offset, floats
    } cases[] = {
        {"vertex format data",
         " MeshTextureCoords { 3; 0;0;, 0;1;, 1;0;; }\n FVFData { 512; 12; " +
             Bits({9, 9, 0.5f, 0.5f, 9, 9, 0.5f, 1, 9, 9, 0.25f, 0.75f}) + "; }\n",
         d3d::fvf::kXyz | d3d::fvf::Tex(2),
         {{12, {1, 0, 0.25f, 0.75f}}}},
        {"declaration data",
         " DeclData { 4; 2;0;3;0;, 1;0;5;1;, 2;0;6;0;, 5;0;2;0;; 27; " +
             Bits({0, 1, 0, 0.1f, 0.2f, 1, 0, 0}) + ",7," + Bits({0, 1, 0, 0.3f, 0.4f, 1, 0, 0}) + ",7," +
             Bits({0, 0, 1, 0.5f, 0.6f, 0, 0, 1}) + ",7; }\n",
         d3d::fvf::kXyz | d3d::fvf::kNormal | d3d::fvf::Tex(3) | d3d::fvf::TexCoordSize3(2),
         {{12, {0, 0, 1}}, {24, {0, 0}}, {32, {0.5f, 0.6f}}, {40, {0, 0, 1}}}},
        {"one-float declarations (a point size and a set)",
         " DeclData { 2; 0;0;4;0;, 0;0;5;0;; 6; " + Bits({1.5f, 0.25f, 2, 0.5f, 2.5f, 0.75f}) + "; }\n",
         d3d::fvf::kXyz | d3d::fvf::kPSize | d3d::fvf::Tex(1) | d3d::fvf::TexCoordSizeMask(0),
         {{12, {2.5f}}, {16, {0.75f}}}},
        {"a point size of two floats is passed over",
         " DeclData { 2; 1;0;4;0;, 0;0;5;0;; 9; " + Bits({1, 1, 0.25f, 2, 2, 0.5f, 3, 3, 0.75f}) + "; }\n",
         d3d::fvf::kXyz | d3d::fvf::Tex(1) | d3d::fvf::TexCoordSizeMask(0),
         {{12, {0.75f}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = head + c.body + "}\n";
        std::shared_ptr<d3d::Mesh> mesh;
        std::vector<d3d::MeshMaterial> materials;
        std::string why;
        ASSERT_EQ(d3d::LoadMeshFromX(file.data(), file.size(), 0, &mesh, &materials, &why), d3d::kOk) << why;
        // The format is compared whole, so an extra or missing element fails even if the floats
        // checked below are right.
        EXPECT_EQ(mesh->fvf(), c.fvf);
        ASSERT_EQ(mesh->vertex_count(), 3u);
        for (const auto& [at, values] : c.vertex2)
            EXPECT_EQ(Floats(*mesh, 2, at, values.size()), values) << at;
    }
    // Data that do not fill every vertex are a bad file.
    for (const std::string bad :
         {" FVFData { 512; 11; 1,2,3,4,5,6,7,8,9,10,11; }\n",
          " DeclData { 1; 2;0;3;0;; 8; 1,2,3,4,5,6,7,8; }\n", " DeclData { 1; 99;0;3;0;; 3; 1,2,3; }\n"}) {
        // The first body has 11 values where three vertices of four need 12, the second 8 where
        // three normals need 9. The third has three values but declares a type of 99.
        const std::string file = head + bad + "}\n";
        std::shared_ptr<d3d::Mesh> mesh;
        std::vector<d3d::MeshMaterial> materials;
        // Passing null for the message also checks that a load can fail without anywhere to put
        // its reason.
        EXPECT_EQ(d3d::LoadMeshFromX(file.data(), file.size(), 0, &mesh, &materials, nullptr),
                  d3d::kInvalidData)
            << bad;
    }
}

}  // namespace mesh_load_test
