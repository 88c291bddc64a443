/*
 * Builds walkable surfaces from mesh data and tracks the ones that exist. Loading parses the
 * file's bytes, then SetCollisionFromMesh copies corners, adjacency and positions, CreateFaceInfo
 * derives the per-face geometry, and CreatePointInfo follows the edges without a neighbour to
 * describe each outline vertex. That order matters, because the outline pass reads the wall
 * normals of the face pass. The visited flags are scratch space shared with the searches, so the
 * outline pass clears them before use. Constructor and destructor keep a process-wide list in
 * step, while only a successful load changes which surface is current.
 */
#include "field/collision.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "olib/file.h"
#include "olib/log.h"
#include "platform/d3d/math.h"

namespace quenlow::field {

namespace collision_local {

// Holds plain pointers and takes no references: an entry stays valid because the destructor
// removes it.
struct registry_t {
    std::vector<Collision*> list;  // newest first
    Collision* current = nullptr;
};

registry_t& registry() {
    static registry_t r;
    return r;
}

// The message goes through %s, so a percent sign in a file path is printed and not read as a
// format.
void log_collision(const char* operation, const char* message) {
    WriteLogLine("Collision: %s%s", operation, message);
}

// The angle of a direction in x and z, in [0, 2π).
float angle_xz(const d3d::Vector3& v) {
    constexpr float kTwoPi = 2.0f * d3d::kPi;
    float a = std::atan2(v.z, v.x);
    while (a < 0) a += kTwoPi;
    // A tiny negative angle plus 2π can round to exactly 2π; the remainder turns that into 0 and
    // keeps the range half open.
    return std::fmod(a, kTwoPi);
}

// Height is dropped before normalizing, so a sloping edge counts by its horizontal heading alone.
d3d::Vector3 flat_unit(const d3d::Vector3& v) {
    d3d::Vector3 out;
    d3d::Vec3Normalize(&out, {v.x, 0, v.z});
    return out;
}

}  // namespace collision_local

// In single precision the cosine comes out just below zero, about -4.4e-8, so an upright face with
// a normal y of exactly 0 still passes the strict comparison in is_ground.
const float Collision::kGroundThreshold = std::cos(d3d::kPi / 2.0f);

Collision::Collision() {
    auto& r = collision_local::registry();
    r.list.insert(r.list.begin(), this);
}

Collision::~Collision() {
    auto& r = collision_local::registry();
    r.list.erase(std::remove(r.list.begin(), r.list.end(), this), r.list.end());
    // The newest remaining collision takes over: with A loaded before B, destroying B makes A
    // current again.
    if (r.current == this) r.current = r.list.empty() ? nullptr : r.list.front();
}

// The count starts at 1 for the creator. The last call deletes the object, so it must come from
// new and the pointer is dead afterwards.
void Collision::Release() {
    if (refcount >= 2) {
        --refcount;
        return;
    }
    delete this;
}

// The pointer is borrowed: no reference is added, so a caller that keeps it needs its own AddRef.
Collision* CurrentCollision() {
    return collision_local::registry().current;
}

// Clears face marks and edge marks together, since they share words: the low byte holds eight
// faces, the upper three bytes their edges 0, 1 and 2. Edge 1 of face 10 is bit 18 of word 1, and
// 20 faces use 3 words.
void Collision::ClearVisited() {
    // Face f's bits lie in word f / 8: only the first eighth of the words is in use.
    const size_t used = std::min(visited_flags.size(), (size_t{face_count()} + 7) / 8);
    std::fill(visited_flags.begin(), visited_flags.begin() + static_cast<std::ptrdiff_t>(used), 0u);
}

HRESULT Collision_Load(Collision** out, const char* path) {
    using collision_local::log_collision;
    constexpr const char* kOp = "Collision_Load: ";
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    Collision* c = new (std::nothrow) Collision();
    if (!c) {
        log_collision(kOp, "out of memory.");
        return E_OUTOFMEMORY;
    }
    uint32_t size = 0;
    local_block_t bytes = path ? LoadFileToMemoryA(path, &size, 0) : nullptr;
    if (!bytes || size == 0) {
        char line[4096];
        std::snprintf(line, sizeof line, "loading error. %s", path ? path : "(NULL)");
        log_collision(kOp, line);
        delete c;
        return E_FAIL;
    }
    std::shared_ptr<d3d::Mesh> mesh;
    std::vector<d3d::MeshMaterial> materials;
    std::string why;
    HRESULT r = d3d::LoadMeshFromX(bytes.get(), size, 0, &mesh, &materials, &why);
    if (d3d::Succeeded(r))
        r = c->SetCollisionFromMesh(*mesh, materials.data(), static_cast<uint32_t>(materials.size()));
    if (d3d::Failed(r)) {
        log_collision(kOp, HResultText(static_cast<uint32_t>(r)));
        if (!why.empty()) log_collision(kOp, why.c_str());
        delete c;
        return r;
    }
    c->name = path;
    // Set only after every step has succeeded, so a failed load leaves the previous current
    // collision in place.
    collision_local::registry().current = c;
    *out = c;
    return S_OK;
}

HRESULT Collision::SetCollisionFromMesh(const d3d::Mesh& mesh, const d3d::MeshMaterial* from,
                                        uint32_t count) {
    using collision_local::log_collision;
    constexpr const char* kOp = "SetCollisionFromMesh: ";
    // Old tables go before any check, so a rejected mesh leaves a face count of 0 instead of
    // remains of the former one.
    attribute_table.clear();
    materials.clear();
    faces.clear();
    adjacency.clear();
    positions.clear();
    visited_flags.clear();
    centroids.clear();
    box_centres.clear();
    radii.clear();
    records.clear();
    planes.clear();
    outline.clear();
    face_material.clear();
    const uint32_t nv = mesh.vertex_count(), nf = mesh.face_count();
    attribute_table = mesh.attribute_table();
    // Checked up front because the indices are used below to address both the representatives and
    // the positions without further tests.
    bool indices_fit = mesh.indices().size() == size_t{nf} * 3;
    for (uint32_t i : mesh.indices()) indices_fit = indices_fit && i < nv;
    if (nv == 0 || nf == 0 || !indices_fit) {
        log_collision(kOp, "invalid mesh-data.");
        return E_FAIL;
    }
    if (from && count != 0) materials.assign(from, from + count);
    // Vertices split by their normals or texture coordinates are one point here, so
    // that the outline walks on across them.
    std::vector<uint32_t> rep(nv);
    mesh.GeneratePointReps(0.0f, rep.data());
    faces.resize(size_t{nf} * 3);
    for (size_t i = 0; i < faces.size(); ++i) faces[i] = rep[mesh.indices()[i]];
    adjacency.resize(size_t{nf} * 3);
    const HRESULT r = mesh.GenerateAdjacency(0.0f, adjacency.data());
    if (d3d::Failed(r)) {
        log_collision(kOp, HResultText(static_cast<uint32_t>(r)));
        return r;
    }
    visited_flags.assign(nf, 0u);
    // All vertices are kept under their original numbers, though faces name only representatives;
    // the outline entries of merged duplicates therefore stay zero.
    positions.resize(nv);
    for (uint32_t v = 0; v < nv; ++v)
        std::memcpy(&positions[v], mesh.vertices() + size_t{v} * mesh.stride(), sizeof(d3d::Vector3));
    // Must precede CreatePointInfo, which takes its wall normals from the records made here.
    // Neither result is looked at; the adjacency result is returned.
    CreateFaceInfo();
    CreatePointInfo();
    return r;
}

HRESULT Collision::CreateFaceInfo() {
    using collision_local::log_collision;
    constexpr const char* kOp = "CreateFaceInfo: ";
    const uint32_t nf = face_count();
    // With no materials the records stay empty, so CreatePointInfo logs as well and makes no
    // outline, yet the build still reports success.
    if (nf == 0 || positions.empty() || materials.empty()) {
        log_collision(kOp, "error.");
        return S_OK;
    }
    face_material.assign(nf, 0u);
    for (const d3d::AttributeRange& range : attribute_table) {
        if (range.attribute_id == 0xFFFFFFFFu) continue;
        // A number beyond the materials would read past them; such faces keep material 0.
        if (range.attribute_id >= materials.size()) {
            log_collision(kOp, "material id out of range.");
            continue;
        }
        // Comparing the difference avoids overflow in start + count; a range that runs past the
        // mesh ends at the last face.
        for (uint32_t f = range.face_start; f < nf && f - range.face_start < range.face_count; ++f)
            face_material[f] = range.attribute_id;
    }
    centroids.resize(nf);
    box_centres.resize(nf);
    radii.resize(nf);
    records.resize(nf);
    planes.resize(nf);
    for (uint32_t f = 0; f < nf; ++f) {
        const d3d::Vector3 p[3] = {positions[vertex(f, 0)], positions[vertex(f, 1)], positions[vertex(f, 2)]};
        centroids[f] = (p[0] + p[1] + p[2]) * 0.33333334f;
        d3d::Vector3 lo = p[0], hi = p[0];
        for (const d3d::Vector3& q : p) {
            lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
            hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
        }
        box_centres[f] = (lo + hi) * 0.5f;
        // A box 3 wide in x and 4 deep in z gives 2.5; height plays no part.
        radii[f] = 0.5f * std::sqrt((hi.x - lo.x) * (hi.x - lo.x) + (hi.z - lo.z) * (hi.z - lo.z));
        d3d::Vector3 e[3];
        // Edge vectors point backwards, from corner k + 1 to corner k; the signs of both the face
        // normal and the wall normals rely on this.
        for (int k = 0; k < 3; ++k) d3d::Vec3Normalize(&e[k], p[k] - p[(k + 1) % 3]);
        SCollisionFace& rec = records[f];
        d3d::Vec3Cross(&rec.normal, e[0], e[1]);
        // The cross product of two unit edges has the sine of their angle as its length, hence the
        // second normalization.
        d3d::Vec3Normalize(&rec.normal, rec.normal);
        // A quarter turn in x and z. For corners (0,0), (0,1), (1,0) in (x,z), whose normal points
        // up, edge 0 backwards is (0,-1) and its wall normal (1,0), towards the third corner.
        for (int k = 0; k < 3; ++k) d3d::Vec3Normalize(&rec.wall[k], {-e[k].z, 0, e[k].x});
        d3d::PlaneFromPoints(&planes[f], p[0], p[1], p[2]);
    }
    return S_OK;
}

// Turns about the vertex from face to face, crossing shared edges until one has no neighbour. A
// skip of -1 rules out no edge.
int32_t Collision::FindOutlineEdge(uint32_t face, int32_t skip, uint32_t vertex_number, int32_t* edge) const {
    const uint32_t nf = face_count();
    if (face >= nf) return -1;
    const uint32_t first = face;
    // Around one vertex a walk meets each face at most once.
    for (uint32_t step = 0; step < nf; ++step) {
        bool moved = false;
        for (uint32_t i = 0; i < 3 && !moved; ++i) {
            if (static_cast<int32_t>(i) == skip) continue;
            if (vertex(face, i) != vertex_number && vertex(face, i + 1) != vertex_number) continue;
            if (is_wall(face, i)) {
                if (edge) *edge = static_cast<int32_t>(i);
                return static_cast<int32_t>(face);
            }
            const uint32_t g = neighbour(face, i);
            // Finds the edge of g that was just crossed, so the next step does not go straight
            // back. It must also touch the vertex, as two faces can share more than one edge.
            int32_t back = -1;
            for (uint32_t j = 0; j < 3 && back < 0; ++j)
                if (neighbour(g, j) == face &&
                    (vertex(g, j) == vertex_number || vertex(g, j + 1) == vertex_number))
                    back = static_cast<int32_t>(j);
            if (back < 0) return -1;
            face = g;
            skip = back;
            moved = true;
        }
        // Back at the first face means the faces close around the vertex and no wall touches it.
        if (!moved || face == first) return -1;
    }
    return -1;
}

HRESULT Collision::CreatePointInfo() {
    using collision_local::flat_unit;
    using collision_local::log_collision;
    constexpr const char* kOp = "CreatePointInfo: ";
    const uint32_t nf = face_count();
    if (positions.empty() || nf == 0 || adjacency.size() != faces.size() || records.size() != nf) {
        log_collision(kOp, "error.");
        return S_OK;
    }
    outline.assign(positions.size(), SOutlinePoint{});
    ClearVisited();
    // The point `at` reached from `before` along the wall of (face, k) behind it.
    const auto arrive = [this](uint32_t at, uint32_t before) {
        SOutlinePoint& p = outline[at];
        const SOutlinePoint& b = outline[before];
        p.in_angle = b.out_angle;
        p.in_normal = b.out_normal;
        p.reversed_in = flat_unit(positions[before] - positions[at]);
        // Negative where the wall juts into the walkable area: a right-angled pillar corner gives
        // -1, the inner corner of a square room +1. It needs out_normal, so leave must run for a
        // point before arrive.
        p.corner = d3d::Vec3Dot(p.out_normal, p.reversed_in);
        // The second product can only lower the value here, never make it positive.
        if (p.corner == 0) p.corner = std::min(0.0f, d3d::Vec3Dot(p.reversed_in, p.in_normal));
    };
    const auto leave = [this](uint32_t at, uint32_t face, uint32_t k, uint32_t to) {
        SOutlinePoint& p = outline[at];
        p.out_normal = records[face].wall[k];
        p.out_angle = collision_local::angle_xz(p.out_normal);
        p.out_direction = flat_unit(positions[to] - positions[at]);
    };
    for (uint32_t f = 0; f < nf; ++f) {
        for (uint32_t k = 0; k < 3; ++k) {
            // The edge marks ensure that each wall starts or joins an outline once, however many
            // outlines the mesh has.
            if (!is_wall(f, k) || edge_visited(f, k)) continue;
            mark_edge(f, k);
            const uint32_t start = vertex(f, k);
            uint32_t before = start, end = vertex(f, k + 1);
            leave(start, f, k, end);
            uint32_t face = f;
            int32_t edge = static_cast<int32_t>(k);
            bool ran_out = false;
            for (;;) {
                int32_t next_edge = -1;
                const int32_t g = FindOutlineEdge(face, edge, end, &next_edge);
                if (g < 0) {
                    ran_out = true;
                    break;
                }
                const uint32_t ug = static_cast<uint32_t>(g), uk = static_cast<uint32_t>(next_edge);
                // On a closed outline this is the starting edge met again. A lone triangle ABC
                // walks AB, BC, CA, then finds AB marked and stops with end back at A.
                if (edge_visited(ug, uk)) break;
                mark_edge(ug, uk);
                // The edge may be stored in either direction, so the far end is whichever corner
                // is not the current one.
                const uint32_t to = vertex(ug, uk) == end ? vertex(ug, uk + 1) : vertex(ug, uk);
                // This order is needed: arrive reads the outgoing normal of this point and that of
                // the point before it.
                leave(end, ug, uk, to);
                arrive(end, before);
                before = end;
                end = to;
                face = ug;
                edge = next_edge;
            }
            if (end != start) log_collision(kOp, "warning: The outline is not going around.");
            if (ran_out) log_collision(kOp, "warning: The outline has run out.");
            // An outline that does not close has no edge coming into its start.
            if (end == start) arrive(start, before);
        }
    }
    return S_OK;
}

}  // namespace quenlow::field
