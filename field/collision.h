// Collision meshes and movement on them.
//
// A `Collision` is a walkable surface built from a .x mesh: its triangles, the
// neighbour of every triangle edge, and the outline formed by the edges without a
// neighbour, which act as walls. Per face it keeps the normal, the inward wall
// normal of each edge, the plane, the centroid and a box in x and z; per outline
// vertex how the outline turns there (a negative corner value marks a convex corner
// that a mover keeps its radius away from).
//
// `Collision_Load` reads a mesh file, registers the object in the process-wide
// list and makes it the current collision; its owner releases it. A
// `GroundWalker` is a vertical cylinder moved over a collision: `PlaceOnCollision`
// sets it down, `MoveOnCollision` walks it in steps of at most 0.9 × its radius,
// sliding along walls and around corners, and lets it fall while it is in the air.
// Searches keep their visited flags and best distance in the collision, so one
// runs at a time. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/d3d_app.h"
#include "platform/d3d/mesh.h"
#include "platform/d3d/mesh_hierarchy.h"

namespace quenlow::field {

// Per face: the normal, then the inward wall normal of each edge (edge k runs from
// corner k to corner (k + 1) mod 3).
struct SCollisionFace {
    d3d::Vector3 normal;
    d3d::Vector3 wall[3];
};

// How the outline passes a vertex; all zero for vertices off the outline.
struct SOutlinePoint {
    float corner = 0;                   // negative: a convex corner
    float in_angle = 0, out_angle = 0;  // of the wall normals, in [0, 2π)
    d3d::Vector3 reversed_in;           // the incoming edge backwards, flat, unit
    d3d::Vector3 out_direction;         // towards the next outline vertex, flat, unit
    d3d::Vector3 in_normal, out_normal;
};

class Collision {
public:
    static constexpr uint32_t kNoFace = 0xFFFFFFFFu;
    // Faces whose normal's y exceeds this are ground: every face that faces up or
    // stands upright.
    static const float kGroundThreshold;

    Collision();
    ~Collision();
    Collision(const Collision&) = delete;
    Collision& operator=(const Collision&) = delete;

    void AddRef() { ++refcount; }
    // Decrements, or destroys the object at the last reference.
    void Release();

    // Rebuilds the object from a mesh and its materials (none: no face records).
    HRESULT SetCollisionFromMesh(const d3d::Mesh& mesh, const d3d::MeshMaterial* materials, uint32_t count);
    // Build steps; both report success even when they only log.
    HRESULT CreateFaceInfo();
    HRESULT CreatePointInfo();
    // The next boundary edge around `vertex`, walking from `face` away from its edge
    // `skip`: the face (its edge in `edge`), or -1.
    int32_t FindOutlineEdge(uint32_t face, int32_t skip, uint32_t vertex, int32_t* edge) const;

    uint32_t face_count() const { return static_cast<uint32_t>(faces.size() / 3); }
    uint32_t vertex(uint32_t face, uint32_t k) const { return faces[size_t{face} * 3 + k % 3]; }
    uint32_t neighbour(uint32_t face, uint32_t k) const { return adjacency[size_t{face} * 3 + k]; }
    bool is_wall(uint32_t face, uint32_t k) const { return neighbour(face, k) >= face_count(); }
    bool is_ground(uint32_t face) const { return records[face].normal.y > kGroundThreshold; }

    // Per-search state.
    void ClearVisited();
    bool visited(uint32_t face) const { return (visited_flags[face / 8] >> (face % 8)) & 1u; }
    bool edge_visited(uint32_t face, uint32_t k) const {
        return (visited_flags[face / 8] >> (face % 8 + 8 * (k + 1))) & 1u;
    }
    void mark(uint32_t face) { visited_flags[face / 8] |= 1u << (face % 8); }
    void mark_edge(uint32_t face, uint32_t k) { visited_flags[face / 8] |= 1u << (face % 8 + 8 * (k + 1)); }

    int32_t refcount = 1;
    std::string name;
    std::vector<d3d::AttributeRange> attribute_table;
    std::vector<d3d::MeshMaterial> materials;
    std::vector<uint32_t> faces;      // 3 vertex numbers per face
    std::vector<uint32_t> adjacency;  // 3 per face; not below the face count: no neighbour
    std::vector<d3d::Vector3> positions;
    std::vector<uint32_t> visited_flags;
    std::vector<d3d::Vector3> centroids;
    std::vector<d3d::Vector3> box_centres;
    std::vector<float> radii;  // half the x-z diagonal of the face's box
    std::vector<SCollisionFace> records;
    std::vector<d3d::Plane> planes;
    std::vector<SOutlinePoint> outline;
    std::vector<uint32_t> face_material;
    float best_distance = 0;
};

// Loads a mesh file (narrow path) into a new registered collision, which becomes
// the current one.
HRESULT Collision_Load(Collision** out, const char* path);
// The collision searches use when their caller names none; null when none is loaded.
Collision* CurrentCollision();

// A vertical cylinder that walks a collision.
struct GroundWalker {
    d3d::Vector3 position;
    d3d::Vector3 ground;  // where the last step met the ground
    float radius = 0.1f;
    float height = 4.0f;
    int32_t face = -1;                       // -1 (or any number not below the face count): none
    int32_t user[3] = {-1, -1, -1};          // the caller's; movement leaves them alone
    int32_t wall_face = -1, wall_edge = -1;  // the wall met in the last step
    uint32_t flags = 0;
    static constexpr uint32_t kInAir = 1;
};
static_assert(sizeof(GroundWalker) == 60, "a walker is 60 bytes, as its callers keep it");

// Sets the walker down at a point: its face, or -1 when the point is neither over
// the mesh nor near a wall (the walker is then unchanged).
int32_t PlaceOnCollision(Collision* collision, GroundWalker* walker, const d3d::Vector3& point);
// Walks the walker by a displacement (collision null: the current one); the result
// of the last step.
int32_t MoveOnCollision(Collision* collision, GroundWalker* walker, const d3d::Vector3& displacement);
// One step: the walker's face afterwards, or -1 when it cannot be put on the mesh.
int32_t StepOnCollision(Collision* collision, GroundWalker* walker, const d3d::Vector3& displacement);

// Geometry the searches share.
bool PointInTriangleXZ(const d3d::Vector3& p, const d3d::Vector3& a, const d3d::Vector3& b,
                       const d3d::Vector3& c);
// The closest points of the lines a0→a1 and b0→b1 with their parameters; 0 for
// parallel lines, 1 otherwise.
int32_t ClosestPointsOfLines(const d3d::Vector3& a0, const d3d::Vector3& a1, const d3d::Vector3& b0,
                             const d3d::Vector3& b1, d3d::Vector3* on_a, d3d::Vector3* on_b, float* s,
                             float* t);

}  // namespace quenlow::field
