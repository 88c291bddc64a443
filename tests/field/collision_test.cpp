#include "field/collision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/field/field_mesh_quads.h"
#include "tests/support/log_capture.h"
#include "tests/support/sandbox.h"

namespace collision_test {

namespace d3d = platform::d3d;
using quenlow::field::Collision;
using quenlow::field::GroundWalker;

// Floors of unit cells, each cell with vertices of its own (so that only equal
// positions join the cells), two triangles wound clockwise seen from above.
struct cells_t {
    std::vector<d3d::Vector3> points;
    std::vector<uint32_t> indices, attributes;

    void cell(float x, float z, float y, uint32_t material = 0, float size = 1) {
        const uint32_t b = static_cast<uint32_t>(points.size());
        points.push_back({x, y, z});
        points.push_back({x, y, z + size});
        points.push_back({x + size, y, z + size});
        points.push_back({x + size, y, z});
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(b + i);
        attributes.push_back(material);
        attributes.push_back(material);
    }
    void triangle(const d3d::Vector3& a, const d3d::Vector3& b, const d3d::Vector3& c,
                  uint32_t material = 0) {
        const uint32_t base = static_cast<uint32_t>(points.size());
        points.insert(points.end(), {a, b, c});
        indices.insert(indices.end(), {base, base + 1, base + 2});
        attributes.push_back(material);
    }
    std::shared_ptr<d3d::Mesh> mesh() const {
        std::shared_ptr<d3d::Mesh> m;
        EXPECT_EQ(d3d::Mesh::Create(static_cast<uint32_t>(attributes.size()),
                                    static_cast<uint32_t>(points.size()), 0, d3d::fvf::kXyz, &m),
                  d3d::kOk);
        std::copy(points.begin(), points.end(), reinterpret_cast<d3d::Vector3*>(m->vertices()));
        m->indices() = indices;
        m->attributes() = attributes;
        m->SortByAttribute();
        return m;
    }
};

d3d::MeshMaterial colour(float r, float g, float b) {
    d3d::MeshMaterial m;
    m.material.diffuse = {r, g, b, 1};
    return m;
}

// A room of 3 × 3 cells, the middle one left out when `hole`.
cells_t room(bool hole) {
    cells_t c;
    for (int x = 0; x < 3; ++x)
        for (int z = 0; z < 3; ++z)
            if (!hole || x != 1 || z != 1) c.cell(static_cast<float>(x), static_cast<float>(z), 0);
    return c;
}

std::unique_ptr<Collision, void (*)(Collision*)> build(const cells_t& cells,
                                                       std::vector<d3d::MeshMaterial> materials) {
    std::unique_ptr<Collision, void (*)(Collision*)> c(new Collision(), [](Collision* p) { p->Release(); });
    EXPECT_EQ(
        c->SetCollisionFromMesh(*cells.mesh(), materials.data(), static_cast<uint32_t>(materials.size())),
        S_OK);
    return c;
}

// The walker's face after it was set down at a point at ground level.
GroundWalker walker_at(Collision& c, float x, float z, float radius = 0.1f) {
    GroundWalker w;
    w.radius = radius;
    EXPECT_GE(quenlow::field::PlaceOnCollision(&c, &w, {x, 0, z}), 0);
    return w;
}

TEST(MeshAdjacency, JoinsFacesAtEqualPositionsOnly) {
    cells_t cells;
    cells.cell(0, 0, 0);
    cells.cell(1, 0, 0);
    cells.cell(2, 0, 0.001f);  // a step up: no neighbour to the second cell
    const auto mesh = cells.mesh();
    std::vector<uint32_t> adjacency(mesh->face_count() * 3);
    ASSERT_EQ(mesh->GenerateAdjacency(0.0f, adjacency.data()), d3d::kOk);
    const auto shared = [&](uint32_t f) {
        return 3 -
               std::count(adjacency.begin() + f * 3, adjacency.begin() + f * 3 + 3, d3d::Mesh::kNoNeighbour);
    };
    // Per cell the diagonal joins its triangles; the first two cells meet at x = 1.
    EXPECT_EQ(shared(0) + shared(1), 3);
    EXPECT_EQ(shared(2) + shared(3), 3);
    EXPECT_EQ(shared(4) + shared(5), 2);
    for (uint32_t f = 0; f < mesh->face_count(); ++f)
        for (uint32_t k = 0; k < 3; ++k) {
            const uint32_t g = adjacency[f * 3 + k];
            if (g == d3d::Mesh::kNoNeighbour) continue;
            EXPECT_EQ(std::count(adjacency.begin() + g * 3, adjacency.begin() + g * 3 + 3, f), 1) << f;
        }
    // Within a tolerance the step joins too.
    ASSERT_EQ(mesh->GenerateAdjacency(0.01f, adjacency.data()), d3d::kOk);
    EXPECT_EQ(shared(4) + shared(5), 3);
}

TEST(CollisionMesh, OutlineMarksConvexAndInnerCorners) {
    testing_support::LogCapture log;
    auto c = build(room(true), {colour(1, 1, 1)});
    EXPECT_FALSE(log.contains("warning")) << log.text();
    ASSERT_EQ(c->face_count(), 16u);
    uint32_t walls = 0;
    for (uint32_t f = 0; f < 16; ++f)
        for (uint32_t k = 0; k < 3; ++k) walls += c->is_wall(f, k);
    EXPECT_EQ(walls, 16u);  // 12 unit edges around the room, 4 around the hole
    // Every outline vertex is joined to the one at its position.
    const auto corner_at = [&](float x, float z) {
        for (uint32_t f = 0; f < c->face_count(); ++f)
            for (uint32_t k = 0; k < 3; ++k) {
                const d3d::Vector3& p = c->positions[c->vertex(f, k)];
                if (p.x == x && p.z == z) return c->outline[c->vertex(f, k)].corner;
            }
        return 99.0f;
    };
    EXPECT_FLOAT_EQ(corner_at(0, 0), 1.0f);  // the room's corners turn inwards
    EXPECT_FLOAT_EQ(corner_at(3, 3), 1.0f);
    EXPECT_FLOAT_EQ(corner_at(1, 1), -1.0f);  // the hole's stick out
    EXPECT_FLOAT_EQ(corner_at(2, 1), -1.0f);
    EXPECT_FLOAT_EQ(corner_at(1, 0), 0.0f);  // straight on
    // Wall normals point into the floor; a floor's normal points up.
    for (uint32_t f = 0; f < 16; ++f) EXPECT_NEAR(c->records[f].normal.y, 1.0f, 1e-6f);
}

TEST(CollisionMesh, FacesAndMaterials) {
    testing_support::LogCapture log;
    cells_t cells;
    cells.cell(0, 0, 0, 0);
    cells.cell(1, 0, 0, 1);
    cells.triangle({0, 0, 2}, {0, 1, 2}, {1, 0, 2}, 2);  // upright, facing -z
    {
        // Without materials the faces get no records and nothing is found on them.
        auto bare = build(cells, {});
        EXPECT_TRUE(log.contains("Collision: CreateFaceInfo: error.")) << log.text();
        EXPECT_EQ(bare->adjacency.size(), 15u);
        EXPECT_EQ(bare->positions.size(), 11u);
        EXPECT_TRUE(bare->records.empty());
        GroundWalker w;
        EXPECT_EQ(quenlow::field::PlaceOnCollision(bare.get(), &w, {0.5f, 0, 0.5f}), -1);
    }
    log.clear();
    // Material 2 is beyond the two given: its face keeps material 0.
    auto c = build(cells, {colour(1, 1, 1), colour(1, 0, 0)});
    EXPECT_TRUE(log.contains("material id out of range")) << log.text();
    std::vector<uint32_t> count(3, 0);
    for (uint32_t m : c->face_material) ++count[m];
    EXPECT_EQ(count, (std::vector<uint32_t>{3, 2, 0}));
    // The upright face is ground, its normal level.
    uint32_t upright = 0;
    while (upright < c->face_count() && c->records[upright].normal.y > 0.5f) ++upright;
    ASSERT_LT(upright, c->face_count());
    EXPECT_EQ(c->records[upright].normal.y, 0.0f);
    EXPECT_TRUE(c->is_ground(upright));
    EXPECT_NEAR(c->records[upright].normal.z, -1.0f, 1e-6f);
    // Box centre and radius in x and z only.
    EXPECT_NEAR(c->radii[upright], 0.5f, 1e-6f);
    EXPECT_NEAR(c->box_centres[upright].y, 0.5f, 1e-6f);
}

TEST(CollisionMesh, AttributeRangeWithoutIdKeepsMaterialZero) {
    cells_t cells;
    cells.cell(0, 0, 0, 1);
    auto c = build(cells, {colour(1, 1, 1), colour(1, 0, 0)});
    EXPECT_EQ(c->face_material, (std::vector<uint32_t>{1, 1}));
    c->attribute_table[0].attribute_id = 0xFFFFFFFFu;
    c->CreateFaceInfo();
    EXPECT_EQ(c->face_material, (std::vector<uint32_t>{0, 0}));
}

TEST(CollisionMesh, LoadsAFileAndBecomesCurrent) {
    testing_support::Sandbox sandbox;
    testing_support::LogCapture log;
    using field_test::Floor;
    sandbox.WriteFile("program/mesh/gladewayB.x", field_test::FreeQuadMesh({Floor(0, 0, 1, 1, 0, 1, 1, 1),
                                                                            Floor(1, 0, 2, 1, 0, 1, 1, 1)}));
    Collision* c = nullptr;
    ASSERT_EQ(quenlow::field::Collision_Load(&c, "mesh\\gladewayB.x"), S_OK);
    EXPECT_EQ(quenlow::field::CurrentCollision(), c);
    EXPECT_EQ(c->name, "mesh\\gladewayB.x");
    EXPECT_EQ(c->face_count(), 4u);
    EXPECT_FALSE(log.contains("warning")) << log.text();
    uint32_t walls = 0;
    for (uint32_t f = 0; f < 4; ++f)
        for (uint32_t k = 0; k < 3; ++k) walls += c->is_wall(f, k);
    EXPECT_EQ(walls, 6u);

    Collision* missing = c;
    EXPECT_EQ(quenlow::field::Collision_Load(&missing, "mesh\\nothing.x"), E_FAIL);
    EXPECT_EQ(missing, nullptr);
    EXPECT_TRUE(log.contains("Collision: Collision_Load: loading error. mesh\\nothing.x")) << log.text();
    sandbox.WriteFile("program/mesh/broken.x", "xof 0303txt 0032\nMesh { 1;");
    EXPECT_TRUE(d3d::Failed(quenlow::field::Collision_Load(&missing, "mesh\\broken.x")));
    EXPECT_EQ(quenlow::field::CurrentCollision(), c);

    c->AddRef();
    c->Release();
    EXPECT_EQ(quenlow::field::CurrentCollision(), c);
    c->Release();
    EXPECT_EQ(quenlow::field::CurrentCollision(), nullptr);
}

TEST(CollisionMove, WalksIntoAWallAndStopsAtItsRadius) {
    auto c = build(room(false), {colour(1, 1, 1)});
    GroundWalker w = walker_at(*c, 1.5f, 1.5f);
    EXPECT_NEAR(w.position.x, 1.5f, 1e-6f);
    EXPECT_GE(quenlow::field::MoveOnCollision(c.get(), &w, {5, 0, 0}), 0);
    EXPECT_NEAR(w.position.x, 2.9f, 1e-4f);
    EXPECT_NEAR(w.position.z, 1.5f, 1e-4f);
    EXPECT_GE(w.wall_face, 0);
    // Sliding: a slanted push into the wall runs along it.
    EXPECT_GE(quenlow::field::MoveOnCollision(c.get(), &w, {0.5f, 0, 0.5f}), 0);
    EXPECT_NEAR(w.position.x, 2.9f, 1e-4f);
    EXPECT_NEAR(w.position.z, 2.0f, 1e-3f);
    // Off the mesh a point snaps to the nearest wall line.
    GroundWalker outside;
    EXPECT_GE(quenlow::field::PlaceOnCollision(c.get(), &outside, {-1, 0, 1.5f}), 0);
    EXPECT_NEAR(outside.position.x, 0.1f, 1e-4f);
}

TEST(CollisionMove, InnerCornerPushesAlongTheWall) {
    auto c = build(room(false), {colour(1, 1, 1)});
    GroundWalker w = walker_at(*c, 2.3f, 2.7f);
    // Beyond the line of the far wall, heading into the near one and away from the far one.
    w.position = {2.85f, 0, 2.98f};
    EXPECT_GE(quenlow::field::StepOnCollision(c.get(), &w, {0.08f, 0, -0.008f}), 0);
    EXPECT_NEAR(w.position.x, 2.9f, 1e-4f);
    EXPECT_NEAR(w.position.z, 2.9f - 0.17f, 1e-4f);
}

// Distance in x and z from a point to the square [1, 2] × [1, 2].
float to_hole(const d3d::Vector3& p) {
    const float dx = std::max({1.0f - p.x, 0.0f, p.x - 2.0f}), dz = std::max({1.0f - p.z, 0.0f, p.z - 2.0f});
    return std::sqrt(dx * dx + dz * dz);
}

TEST(CollisionMove, KeepsItsRadiusFromWallsAndCorners) {
    auto c = build(room(true), {colour(1, 1, 1)});
    GroundWalker w = walker_at(*c, 0.5f, 0.5f);
    // A long wander of pushes in changing directions, along the hole and into the room's corners.
    uint32_t state = 12345;
    for (int i = 0; i < 600; ++i) {
        state = state * 1103515245u + 12345u;
        const float angle = static_cast<float>((state >> 8) % 3600) * (d3d::kPi / 1800.0f);
        const float length = 0.02f + static_cast<float>((state >> 4) % 16) * 0.02f;
        ASSERT_GE(quenlow::field::MoveOnCollision(c.get(), &w,
                                                  {std::cos(angle) * length, 0, std::sin(angle) * length}),
                  0)
            << i;
        ASSERT_GE(to_hole(w.position), 0.1f - 2e-3f) << i << ": " << w.position.x << ", " << w.position.z;
        ASSERT_GE(std::min({w.position.x, w.position.z, 3 - w.position.x, 3 - w.position.z}), 0.1f - 2e-3f)
            << i;
        ASSERT_EQ(w.position.y, 0.0f);
    }
    // Along the hole's lower side and past its corner: the walker rounds it.
    w = walker_at(*c, 0.5f, 0.95f);
    EXPECT_NEAR(w.position.z, 0.95f, 1e-6f);
    for (int i = 0; i < 20; ++i) {
        quenlow::field::MoveOnCollision(c.get(), &w, {0.05f, 0, 0});
        EXPECT_GE(to_hole(w.position), 0.1f - 2e-3f) << i;
    }
    EXPECT_GT(w.position.x, 1.2f);
    EXPECT_NEAR(w.position.z, 0.9f, 1e-3f);
}

TEST(CollisionMove, FallsThroughPureRedAndLandsOnOtherGround) {
    cells_t cells;
    cells.cell(0, 0, 0, 0, 2);
    cells.cell(0.5f, 0.5f, 1, 1);
    auto red = build(cells, {colour(1, 1, 1), colour(1, 0, 0)});
    auto white = build(cells, {colour(1, 1, 1), colour(1, 0.1f, 0)});
    for (Collision* c : {red.get(), white.get()}) {
        GroundWalker w = walker_at(*c, 1, 1, 1.0f);
        w.position.y = 0.95f;
        w.flags |= GroundWalker::kInAir;
        // 0.9 × the radius: one step through the upper floor, or onto it.
        quenlow::field::MoveOnCollision(c, &w, {0, -0.9f, 0});
        if (c == white.get()) {
            EXPECT_EQ(w.flags & GroundWalker::kInAir, 0u);
            EXPECT_EQ(w.position.y, 1.0f);
            continue;
        }
        EXPECT_EQ(w.flags & GroundWalker::kInAir, GroundWalker::kInAir);
        EXPECT_NEAR(w.position.y, 0.05f, 1e-6f);
        // A little more is a full step and a short one; the short one lands below.
        w.position.y = 0.95f;
        quenlow::field::MoveOnCollision(c, &w, {0, -0.96f, 0});
        EXPECT_EQ(w.flags & GroundWalker::kInAir, 0u);
        EXPECT_EQ(w.position.y, 0.0f);
    }
}

TEST(CollisionMove, NoRadiusMovesNothing) {
    auto c = build(room(false), {colour(1, 1, 1)});
    GroundWalker w = walker_at(*c, 1.5f, 1.5f);
    w.radius = 0;
    const d3d::Vector3 before = w.position;
    quenlow::field::MoveOnCollision(c.get(), &w, {1, 0, 0});
    EXPECT_EQ(w.position.x, before.x);
    w.radius = 0.1f;
    quenlow::field::MoveOnCollision(c.get(), &w, {std::nanf(""), 0, 0});
    EXPECT_EQ(w.position.x, before.x);
}

}  // namespace collision_test

namespace collision_test {

// Rough ground: random heights, missing cells, turned-over and upright triangles, a
// vertex shared by faces that do not meet. Walking it in any direction, in the air or
// not, keeps the walker's face a face of the mesh or -1.
TEST(CollisionMove, RoughGroundKeepsFacesInRange) {
    uint32_t state = 777;
    const auto next = [&state](uint32_t range) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % range;
    };
    for (int round = 0; round < 6; ++round) {
        cells_t cells;
        for (int x = 0; x < 6; ++x)
            for (int z = 0; z < 6; ++z) {
                if (next(5) == 0) continue;
                const float y = static_cast<float>(next(3)) * 0.05f;
                const float fx = static_cast<float>(x), fz = static_cast<float>(z);
                switch (next(6)) {
                    case 0:  // turned over
                        cells.triangle({fx, y, fz}, {fx + 1, y, fz}, {fx, y, fz + 1});
                        break;
                    case 1:  // upright
                        cells.triangle({fx, y, fz}, {fx, y + 1, fz}, {fx + 1, y, fz});
                        break;
                    case 2:  // a fan around one corner
                        cells.triangle({fx, y, fz}, {fx, y, fz + 1}, {fx + 1, y, fz + 1});
                        cells.triangle({fx, y, fz}, {fx - 1, y, fz - 1}, {fx - 1, y, fz});
                        break;
                    default:
                        cells.cell(fx, fz, y, next(2));
                }
            }
        if (cells.attributes.empty()) continue;
        auto c = build(cells, {colour(1, 1, 1), colour(1, 0, 0)});
        GroundWalker w;
        w.radius = 0.05f + static_cast<float>(next(4)) * 0.05f;
        quenlow::field::PlaceOnCollision(c.get(), &w, {3, 0, 3});
        for (int i = 0; i < 300; ++i) {
            if (next(20) == 0) w.flags |= GroundWalker::kInAir;
            const float angle = static_cast<float>(next(360)) * (d3d::kPi / 180.0f);
            const float length = static_cast<float>(next(40)) * 0.02f;
            const float rise = (static_cast<float>(next(5)) - 2.0f) * 0.1f;
            const int32_t f = quenlow::field::MoveOnCollision(
                c.get(), &w, {std::cos(angle) * length, rise, std::sin(angle) * length});
            ASSERT_TRUE(f == -1 || (f >= 0 && static_cast<uint32_t>(f) < c->face_count())) << f;
            ASSERT_TRUE(w.face == -1 || static_cast<uint32_t>(w.face) < c->face_count());
        }
    }
}

}  // namespace collision_test

namespace collision_test {

// Neighbours that lead round in a ring which misses the starting face (the second face
// touches the vertex with all three edges): the walk around the vertex gives up.
TEST(CollisionMesh, OutlineWalkEndsOnARingOfNeighbours) {
    cells_t cells;
    cells.cell(0, 0, 0);
    cells.triangle({5, 0, 5}, {5, 0, 6}, {6, 0, 6});
    auto c = build(cells, {colour(1, 1, 1)});
    constexpr uint32_t kNone = Collision::kNoFace;
    c->faces = {0, 1, 2, 0, 0, 3, 0, 4, 5};
    c->adjacency = {kNone, kNone, 1, 2, 2, 0, 1, kNone, 1};
    int32_t edge = 7;
    EXPECT_EQ(c->FindOutlineEdge(0, 0, 0, &edge), -1);
    EXPECT_EQ(edge, 7);
    // Without the ring the walk finds the wall beyond: edge 2 of face 2.
    c->adjacency = {kNone, kNone, 1, 2, kNone, 0, 1, kNone, kNone};
    EXPECT_EQ(c->FindOutlineEdge(0, 0, 0, &edge), 2);
    EXPECT_EQ(edge, 2);
}

}  // namespace collision_test
