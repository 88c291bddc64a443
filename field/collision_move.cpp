// Moving a vertical cylinder over a collision mesh: ground searches, walls, corners
// and falling.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "field/collision.h"
#include "platform/d3d/math.h"

namespace quenlow::field {

namespace collision_move_local {

using d3d::Vector3;

// Start value of each search's best distance. Candidates must be strictly smaller, so it also
// stands for "nothing found" when a search returns its distance.
constexpr float kFar = 3.4028235e38f;
constexpr float kTwoPi = 2.0f * d3d::kPi;
constexpr float kInnerCornerPush = 0.17f;

// The working copy of a walker during one step, with the move it is making.
struct search_t {
    GroundWalker w;
    float radius2 = 0, half_height = 0;
    Vector3 target, move, direction;
    float length = 0, length2 = 0, reach = 0;

    // Derives the move from `w.position`, so the position has to be set first, and it has to run
    // again whenever the target changes: pruning and ground searches read `target` and `reach`.
    void prepare(const Vector3& to) {
        radius2 = w.radius * w.radius;
        half_height = w.height * 0.5f;
        target = to;
        move = to - w.position;
        d3d::Vec3Normalize(&direction, move);
        length2 = d3d::Vec3Dot(move, move);
        length = std::sqrt(length2);
        // Horizontal length of the move plus the radius and a margin of 1. A move of (3, 0, 4)
        // with radius 0.5 gives 5 + 0.5 + 1 = 6.5.
        reach = std::sqrt(move.x * move.x + move.z * move.z) + w.radius + 1.0f;
    }
};

float distance2(const Vector3& a, const Vector3& b) {
    const Vector3 d = a - b;
    return d3d::Vec3Dot(d, d);
}

float distance2_xz(const Vector3& a, const Vector3& b) {
    return (a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z);
}

Vector3 flat(const Vector3& v) {
    return {v.x, 0, v.z};
}

Vector3 lerp(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * t;
}

// A face of -1 marks a walker that stands on nothing. The sign test comes before the cast, which
// would turn -1 into a huge index.
bool valid_face(const Collision& c, int32_t face) {
    return face >= 0 && static_cast<uint32_t>(face) < c.face_count() && !c.records.empty();
}

// Compares in plan only, from the target and not from the start. `reach` includes the whole
// horizontal move, so faces around the start are still kept.
bool pruned(const Collision& c, const search_t& s, uint32_t f) {
    return std::sqrt(distance2_xz(c.box_centres[f], s.target)) > c.radii[f] + s.reach;
}

Vector3 corner_of(const Collision& c, uint32_t f, uint32_t k) {
    return c.positions[c.vertex(f, k)];
}

// The greatest distance two points may have across a wall on a face of this normal.
float wall_reach(const Collision& c, uint32_t f, float radius) {
    const float y = c.records[f].normal.y;
    // On level ground (y = 1) this is the radius itself; on a slope with y = 0.5 it is twice the
    // radius. A vertical or downward face gives infinity, so the callers' distance test rejects
    // nothing there.
    return y > 0 ? radius / y : std::numeric_limits<float>::infinity();
}

// Where the vertical line through the point meets the face's plane.
bool ground_hit(const Collision& c, uint32_t f, const Vector3& p, Vector3* hit) {
    // The line runs both ways, so a hit may lie above or below the point. It fails for a vertical
    // face, whose plane is parallel to the line.
    return d3d::PlaneIntersectLine(hit, c.planes[f], p, p + Vector3{0, 1, 0}) != nullptr;
}

bool over_face(const Collision& c, uint32_t f, const Vector3& p) {
    return PointInTriangleXZ(p, corner_of(c, f, 0), corner_of(c, f, 1), corner_of(c, f, 2));
}

// Walks the faces reachable from `start` through the adjacency, each once, in the
// order a recursive walk takes them; `visit` sees the faces not pruned. The walk
// keeps its own stack: a large mesh cannot exhaust the thread's.
template <class Visit>
void walk_faces(Collision& c, const search_t& s, uint32_t start, Visit&& visit) {
    // Also catches a face of -1 cast to unsigned, which becomes the largest index. The walk then
    // visits nothing and the caller's result stays "not found".
    if (start >= c.face_count()) return;
    std::vector<uint32_t> stack{start};
    while (!stack.empty()) {
        const uint32_t f = stack.back();
        stack.pop_back();
        // The test is made on leaving the stack, since several neighbours may have pushed the same
        // face before its turn came.
        if (c.visited(f)) continue;
        c.mark(f);
        // A pruned face stays marked and its neighbours are not pushed, so the walk ends there.
        // Faces beyond it are reached only by another way round.
        if (pruned(c, s, f)) continue;
        visit(f);
        // Pushed from edge 2 down to edge 0, so that the neighbour across edge 0 is taken first.
        // Wall edges are not crossed, which keeps a search on the walker's side of a wall.
        for (uint32_t k = 3; k-- > 0;)
            if (!c.is_wall(f, k)) stack.push_back(c.neighbour(f, k));
    }
}

// The marks and the best distance live in the mesh, not in the caller. Each search must begin
// here, and a second one must not start before the first is finished.
void start_search(Collision& c) {
    c.ClearVisited();
    c.best_distance = kFar;
}

// Keeps a candidate that lies nearer than the best so far: its face and point.
void offer(Collision& c, float d2, uint32_t f, const Vector3& at, int32_t* found, Vector3* point) {
    // Strictly nearer: on a tie the earlier face stays. Written as a negation so that a distance
    // that is not a number is refused too.
    if (!(d2 < c.best_distance)) return;
    c.best_distance = d2;
    *found = static_cast<int32_t>(f);
    if (point) *point = at;
}

// Over all faces: the ground face under (or over) the point nearest to it.
int32_t find_ground_face_at(Collision& c, const Vector3& p, Vector3* hit, float* d2) {
    start_search(c);
    int32_t found = -1;
    for (uint32_t f = 0; f < c.face_count(); ++f) {
        Vector3 h;
        if (!c.is_ground(f) || !over_face(c, f, p) || !ground_hit(c, f, p, &h)) continue;
        offer(c, distance2(p, h), f, h, &found, hit);
    }
    if (d2) *d2 = c.best_distance;
    return found;
}

// Over all walls moved in by the radius: the nearest point to p.
int32_t find_nearest_wall_point(Collision& c, const Vector3& p, float radius, Vector3* point, float* d2) {
    start_search(c);
    int32_t found = -1;
    for (uint32_t f = 0; f < c.face_count(); ++f) {
        for (uint32_t k = 0; k < 3; ++k) {
            if (!c.is_wall(f, k)) continue;
            const Vector3 shift = c.records[f].wall[k] * radius;
            // Both ends move by the same shift, so the line stays parallel to its edge. For the
            // last edge `k + 1` is 3, and `vertex` is relied on to wrap it to 0.
            const Vector3 a = corner_of(c, f, k) + shift, ab = corner_of(c, f, k + 1) + shift - a;
            const float len2 = d3d::Vec3Dot(ab, ab);
            // Clamped so that the nearest point stays between the ends. With a at 0, b at 10 on
            // the x axis and p at (12, 0, 3), t = 1.2 becomes 1 and the squared distance is 4 + 9
            // = 13. An edge without length uses its first end.
            const float t = len2 > 0 ? std::clamp(d3d::Vec3Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
            const Vector3 q = a + ab * t;
            offer(c, distance2(p, q), f, q, &found, point);
        }
    }
    if (d2) *d2 = c.best_distance;
    return found;
}

// Brings the walker's point onto the mesh: over the ground under it, or onto the
// nearest wall line when that lies nearer, then off its face's walls and the convex
// corners by the radius. Its face, or -1 when the mesh has neither.
int32_t snap_to_collision(Collision& c, GroundWalker* w) {
    Vector3 hit, wall_point;
    float ground_d2 = kFar, wall_d2 = kFar;
    const int32_t a = find_ground_face_at(c, w->position, &hit, &ground_d2);
    const int32_t b = find_nearest_wall_point(c, w->position, w->radius, &wall_point, &wall_d2);
    if (a < 0 && b < 0) return -1;
    int32_t face = a;
    // A search without a result leaves its distance at kFar, so a mesh without walls keeps the
    // ground face. On a tie the ground wins as well.
    if (a < 0 || ground_d2 > wall_d2) {
        w->position = wall_point;
        face = b;
    }
    const uint32_t f = static_cast<uint32_t>(face);
    const float r = w->radius;
    for (uint32_t k = 0; k < 3; ++k) {
        if (!c.is_wall(f, k)) continue;
        const Vector3 shift = c.records[f].wall[k] * r;
        // The segment runs from one radius inside the position to the position itself. It crosses
        // the moved wall line just when the walker is nearer to the wall than the radius. With
        // radius 0.5 and a distance of 0.2 the crossing is at s = 0.4, and the walker ends 0.5
        // from the wall.
        const Vector3 from = w->position + shift, to = w->position;
        Vector3 on_move, on_wall;
        float s = 0, t = 0;
        if (ClosestPointsOfLines(flat(from), flat(to), flat(corner_of(c, f, k) + shift),
                                 flat(corner_of(c, f, k + 1) + shift), &on_move, &on_wall, &s, &t) == 0)
            continue;
        if (s < 0 || s > 1 || t < 0 || t > 1) continue;
        if (std::sqrt(distance2(on_move, on_wall)) > wall_reach(c, f, r)) continue;
        // The crossing was computed on flattened points and has no height, so y is taken from the
        // unflattened segment.
        w->position = {on_move.x, lerp(from, to, s).y, on_move.z};
    }
    for (uint32_t v = 0; v < c.outline.size(); ++v) {
        // A negative `corner` marks a convex corner. The outline is indexed by vertex number, in
        // step with `positions`.
        if (!(c.outline[v].corner < 0)) continue;
        const Vector3& corner = c.positions[v];
        const float d2 = distance2_xz(w->position, corner);
        if (d2 >= r * r) continue;
        Vector3 away = flat(w->position - corner);
        d3d::Vec3Normalize(&away, away);
        // Puts the walker exactly one radius from the corner, in the direction it already lay. The
        // height stays, and the loop ends after the first corner corrected.
        w->position.x = corner.x + away.x * r;
        w->position.z = corner.z + away.z * r;
        break;
    }
    return face;
}

// The ground face nearest under the target among those reachable from `start`; its
// hit into `point` (may be null).
int32_t find_ground_point_near(Collision& c, const search_t& s, uint32_t start, Vector3* point) {
    start_search(c);
    int32_t found = -1;
    walk_faces(c, s, start, [&](uint32_t f) {
        Vector3 h;
        if (!c.is_ground(f) || !over_face(c, f, s.target) || !ground_hit(c, f, s.target, &h)) return;
        offer(c, distance2(s.target, h), f, h, &found, point);
    });
    return found;
}

struct wall_hit_t {
    int32_t face = -1, edge = -1;
};

// The wall, moved in by the radius, whose crossing lies nearest to the move S → T.
wall_hit_t find_wall_crossing(Collision& c, const search_t& s, const Vector3& from, const Vector3& to,
                              const Vector3& heading, uint32_t start) {
    start_search(c);
    wall_hit_t found;
    const float r = s.w.radius;
    walk_faces(c, s, start, [&](uint32_t f) {
        for (uint32_t k = 0; k < 3; ++k) {
            // Each edge is tried once per search, marked before the other tests so that a rejected
            // edge is not tried again.
            if (c.edge_visited(f, k)) continue;
            c.mark_edge(f, k);
            const Vector3& n = c.records[f].wall[k];
            // A wall counts only when the move heads against its inward normal. One that the
            // walker leaves or runs parallel to is passed over, so a walker touching a wall can
            // still walk away from it.
            if (!c.is_wall(f, k) || d3d::Vec3Dot(n, heading) >= 0) continue;
            const Vector3 a = corner_of(c, f, k) + n * r, b = corner_of(c, f, k + 1) + n * r;
            Vector3 on_move, on_wall;
            float sm = 0, tw = 0;
            if (ClosestPointsOfLines(flat(from), flat(to), flat(a), flat(b), &on_move, &on_wall, &sm, &tw) ==
                0)
                continue;
            // The crossing is that of endless lines, so it must fall within both the move and the
            // wall.
            if (sm < 0 || sm > 1 || tw < 0 || tw > 1) continue;
            // In plan the two points coincide, so this is in effect the height between the move
            // and the wall line at the crossing. It separates walls on floors above one another,
            // and the wall with the smallest gap is kept.
            const float d2 = distance2(lerp(from, to, sm), lerp(a, b, tw));
            if (std::sqrt(d2) > wall_reach(c, f, r) || !(d2 < c.best_distance)) continue;
            c.best_distance = d2;
            found = {static_cast<int32_t>(f), static_cast<int32_t>(k)};
        }
    });
    return found;
}

struct corner_hit_t {
    int32_t face = -1, edge = -1;
    Vector3 point;
};

// The convex outline corner nearest to the move S → T within the radius.
corner_hit_t find_corner_near(Collision& c, const search_t& s, const Vector3& from, const Vector3& to,
                              uint32_t start) {
    start_search(c);
    corner_hit_t found;
    const Vector3 along = flat(to - from);
    const float along2 = d3d::Vec3Dot(along, along);
    walk_faces(c, s, start, [&](uint32_t f) {
        for (uint32_t k = 0; k < 3; ++k) {
            if (c.edge_visited(f, k)) continue;
            c.mark_edge(f, k);
            const uint32_t v = c.vertex(f, k);
            if (!(c.outline[v].corner < 0)) continue;
            const Vector3& corner = c.positions[v];
            // Fraction of the move at which it passes nearest to the corner in plan. A move
            // without horizontal length is tested at its start.
            const float t =
                along2 > 0 ? std::clamp(d3d::Vec3Dot(flat(corner - from), along) / along2, 0.0f, 1.0f) : 0.0f;
            const Vector3 p = lerp(from, to, t);
            // Strictly inside the radius: a walker resting exactly one radius from the corner does
            // not hit it. The limit is measured in plan, while the choice between corners below
            // includes height.
            if (!(distance2_xz(p, corner) < s.radius2)) continue;
            const float d2 = distance2(p, corner);
            if (!(d2 < c.best_distance)) continue;
            c.best_distance = d2;
            found = {static_cast<int32_t>(f), static_cast<int32_t>(k), p};
        }
    });
    return found;
}

// Brings an angle into the range from 0 up to but not including a full turn; -90 degrees becomes
// 270.
float wrap_angle(float a) {
    while (a < 0) a += kTwoPi;
    return std::fmod(a, kTwoPi);
}

// The shorter way between two angles, in either order and at most half a turn. For 10 and 350
// degrees, d is 340 and the result 20.
float angular_distance(float a, float b) {
    a = wrap_angle(a);
    b = wrap_angle(b);
    if (b < a) b += kTwoPi;
    const float d = b - a;
    return d > d3d::kPi ? kTwoPi - d : d;
}

// The target of a move that meets a convex corner: around it on the arc of the
// radius, or along the wall beyond it.
Vector3 around_corner(const Collision& c, const search_t& s, uint32_t vertex_number) {
    const SOutlinePoint& o = c.outline[vertex_number];
    const Vector3& v = c.positions[vertex_number];
    const float r = s.w.radius;
    Vector3 towards;
    d3d::Vec3Normalize(&towards, s.target - v);
    float theta = wrap_angle(std::atan2(towards.z, towards.x));
    const float a_in = wrap_angle(o.in_angle);
    float a_out = wrap_angle(o.out_angle);
    // The arc passes through angle 0, so its end is unrolled by a turn. From 300 to 60 degrees it
    // becomes 300 to 420, and a target at 20 becomes 380, inside the arc.
    if (a_in > a_out) {
        if (theta < a_out) theta += kTwoPi;
        a_out += kTwoPi;
    }
    // Outside the arc, theta is turned to lie beside its nearer end, or the sign of f would choose
    // the wrong wall. For an arc from 10 to 100 degrees and theta 350, the in end is 20 away and
    // the out end 110, so theta becomes -10 and f = -20 / 90, below 0.
    if (theta < a_in || theta > a_out) {
        const bool nearer_in = angular_distance(a_in, theta) < angular_distance(a_out, theta);
        if (nearer_in && std::fabs(a_in - theta) > std::fabs(a_out - theta))
            theta -= kTwoPi;
        else if (!nearer_in && std::fabs(a_out - theta) > std::fabs(a_in - theta))
            theta += kTwoPi;
    }
    const float phi = std::clamp(theta, a_in, a_out);
    const Vector3 arc = {v.x + r * std::cos(phi), v.y, v.z + r * std::sin(phi)};
    const float span = a_out - a_in;
    // Position on the arc: 0 at its in end, 1 at its out end, outside that range beyond them. An
    // arc without width gets fixed values that choose the same three cases.
    const float f = span > 0 ? (theta - a_in) / span : (theta < a_in ? -1.0f : theta > a_out ? 2.0f : 0.5f);
    const Vector3* along = nullptr;
    const Vector3* normal = nullptr;
    if (f < 0) {
        along = &o.reversed_in;
        normal = &o.in_normal;
    } else if (f > 1) {
        along = &o.out_direction;
        normal = &o.out_normal;
    }
    // Stays on the arc when the target lies within it, or when the move runs against the wall it
    // would have to follow.
    if (!along || d3d::Vec3Dot(s.direction, *along) < 0) return arc;
    const float reach = std::sqrt(distance2_xz(arc, s.target));
    const Vector3 ahead = arc + *along * reach;
    // Projects the point ahead onto the wall's line moved out by the radius, so the walker keeps
    // that distance while leaving the corner.
    const Vector3 q = v + *normal * r;
    const Vector3 w = flat(*along);
    const float w2 = d3d::Vec3Dot(w, w);
    const float g = w2 > 0 ? d3d::Vec3Dot(flat(ahead - q), w) / w2 : 0.0f;
    return q + *along * g;
}

// The target of a move into a wall: slid along the wall line moved in by the radius,
// and kept off an inner corner it runs into.
Vector3 along_wall(const Collision& c, const search_t& s, uint32_t face, uint32_t edge) {
    const float r = s.w.radius;
    const Vector3& n = c.records[face].wall[edge];
    const Vector3 a = corner_of(c, face, edge) + n * r, b = corner_of(c, face, edge + 1) + n * r;
    const Vector3 ab = flat(b - a);
    const float ab2 = d3d::Vec3Dot(ab, ab);
    // Not clamped: below 0 or above 1 the projection lies beyond the wall's ends, and the corner
    // loop or the later ground search deals with it.
    const float g = ab2 > 0 ? d3d::Vec3Dot(flat(s.target - a), ab) / ab2 : 0.0f;
    const Vector3 projection = lerp(a, b, g);
    for (uint32_t end = 0; end < 2; ++end) {
        const uint32_t v = c.vertex(face, edge + end);
        int32_t k2 = -1;
        const int32_t f2 = c.FindOutlineEdge(face, static_cast<int32_t>(edge), v, &k2);
        // A positive `corner` marks an inner corner. The small threshold leaves out walls that
        // continue almost straight.
        if (f2 < 0 || !(c.outline[v].corner > 0.001f)) continue;
        const uint32_t uf = static_cast<uint32_t>(f2), uk = static_cast<uint32_t>(k2);
        const Vector3& n2 = c.records[uf].wall[uk];
        const Vector3 a2 = corner_of(c, uf, uk) + n2 * r, b2 = corner_of(c, uf, uk + 1) + n2 * r;
        Vector3 on_wall, on_other;
        float sw = 0, t2 = 0;
        if (ClosestPointsOfLines(flat(a), flat(b), flat(a2), flat(b2), &on_wall, &on_other, &sw, &t2) == 0)
            continue;
        // The corner matters only if the slide would pass it. For a wall from 0 to 10 and a square
        // corner at 10 with radius 1, the moved lines cross at sw = 0.9: g = 0.97 stops at the
        // corner, g = 0.8 keeps the projection.
        if (end == 0 ? !(sw > g) : !(sw < g)) continue;
        const SOutlinePoint& o = c.outline[v];
        Vector3 target = (on_wall + on_other) * 0.5f;
        target.y = lerp(a, b, sw).y;
        // Moves the point a little off the crossing, along whichever adjoining wall agrees with
        // the move. `reversed_in` is asked first; if neither agrees the crossing itself is the
        // target.
        if (d3d::Vec3Dot(s.direction, o.reversed_in) >= 0)
            target = target + o.reversed_in * kInnerCornerPush;
        else if (d3d::Vec3Dot(s.direction, o.out_direction) >= 0)
            target = target + o.out_direction * kInnerCornerPush;
        return target;
    }
    return projection;
}

// Puts the working copy on the ground under the context's target, searching from its
// face; without ground there it stands at the target with no face.
void settle(Collision& c, search_t& s) {
    // Preset with the target because the search writes the hit only on success. Requires `prepare`
    // to have run for this target.
    Vector3 hit = s.target;
    const int32_t f = find_ground_point_near(c, s, static_cast<uint32_t>(s.w.face), &hit);
    s.w.face = f;
    s.w.position = hit;
}

// A falling walker does not land on such a face. A face without a valid material is not red.
bool pure_red(const Collision& c, uint32_t f) {
    if (f >= c.face_material.size() || c.face_material[f] >= c.materials.size()) return false;
    const d3d::ColorValue& d = c.materials[c.face_material[f]].material.diffuse;
    const auto byte = [](float x) -> uint32_t {
        if (x >= 1) return 255;
        if (x <= 0) return 0;
        return static_cast<uint32_t>(x * 255.0f + 0.5f);
    };
    // Compared after rounding to bytes, so red from about 0.998 up passes as full. Alpha is fixed
    // to 255 on both sides and the material's own alpha has no influence.
    return (0xFF000000u | byte(d.r) << 16 | byte(d.g) << 8 | byte(d.b)) == 0xFFFF0000u;
}

}  // namespace collision_move_local

bool PointInTriangleXZ(const d3d::Vector3& p, const d3d::Vector3& a, const d3d::Vector3& b,
                       const d3d::Vector3& c) {
    const float v0x = c.x - a.x, v0z = c.z - a.z, v1x = b.x - a.x, v1z = b.z - a.z;
    const float v2x = p.x - a.x, v2z = p.z - a.z;
    const float d00 = v0x * v0x + v0z * v0z, d01 = v0x * v1x + v0z * v1z, d02 = v0x * v2x + v0z * v2z;
    const float d11 = v1x * v1x + v1z * v1z, d12 = v1x * v2x + v1z * v2z;
    const float denom = d00 * d11 - d01 * d01;
    // The triangle has no area in plan, as with a vertical face. Such a face is never over a
    // point.
    if (denom == 0) return false;
    const float u = (d11 * d02 - d01 * d12) / denom;
    const float v = (d00 * d12 - d01 * d02) / denom;
    // Points on the border are inside, and the winding does not matter. For a = (0, 0), b = (4,
    // 0), c = (0, 4) and p = (1, 1), u = v = 16 * 4 / 256 = 0.25, which is inside.
    return u >= 0 && v >= 0 && u + v <= 1;
}

// Treats both as endless lines: `s` and `t` are not clamped, and callers check the range
// themselves. The line from (0, 0, 0) to (10, 0, 0) and the one from (4, 0, -1) to (4, 0, 1) give
// s = 160 / 400 = 0.4 and t = 200 / 400 = 0.5.
int32_t ClosestPointsOfLines(const d3d::Vector3& a0, const d3d::Vector3& a1, const d3d::Vector3& b0,
                             const d3d::Vector3& b1, d3d::Vector3* on_a, d3d::Vector3* on_b, float* s,
                             float* t) {
    const d3d::Vector3 d1 = a1 - a0, d2 = b1 - b0, r = a0 - b0;
    const float a = d3d::Vec3Dot(d1, d1), b = d3d::Vec3Dot(d1, d2), e = d3d::Vec3Dot(d2, d2);
    const float c = d3d::Vec3Dot(d1, r), f = d3d::Vec3Dot(d2, r);
    const float cross2 = a * e - b * b;
    // Parallel lines, or a line without length, have no single answer. The outputs then hold the
    // start points and the result 0 tells callers to skip the pair.
    if (!(cross2 > FLT_MIN)) {
        *s = 0;
        *t = 0;
        *on_a = a0;
        *on_b = b0;
        return 0;
    }
    *s = (b * f - c * e) / cross2;
    *t = (a * f - b * c) / cross2;
    *on_a = a0 + d1 * *s;
    *on_b = b0 + d2 * *t;
    return 1;
}

int32_t StepOnCollision(Collision* collision, GroundWalker* walker, const d3d::Vector3& d) {
    using namespace collision_move_local;
    if (!collision || !walker || collision->records.empty()) return -1;
    Collision& c = *collision;
    search_t s;
    // All work is done on a copy, so an early -1 leaves the caller's walker unchanged.
    s.w = *walker;
    s.w.wall_face = -1;
    s.w.wall_edge = -1;
    s.w.flags &= ~6u;
    if (!valid_face(c, s.w.face)) {
        Vector3 hit;
        const int32_t f = find_ground_face_at(c, s.w.position, &hit, nullptr);
        if (f < 0) return -1;
        s.w.face = f;
        // The walker restarts from the middle of the face, not from the hit. The target is
        // computed after this because the position may have jumped.
        s.w.position = c.centroids[static_cast<uint32_t>(f)];
    }
    Vector3 target = s.w.position + d;
    s.prepare(target);
    if (s.w.flags & GroundWalker::kInAir) {
        Vector3 hit;
        int32_t g = find_ground_face_at(c, s.w.position, &hit, nullptr);
        if (g < 0) {
            // Probes with a copy: no ground lies under the walker, but the nearest place on the
            // mesh may still serve as ground without moving the walker there.
            GroundWalker probe = s.w;
            g = snap_to_collision(c, &probe);
            hit = probe.position;
        }
        // Lands when the step goes from above the ground to it or below, with 0.1 of tolerance at
        // the start. With ground at 5, a fall from 4.95 to 4.5 still lands, while one from 4.8
        // falls on.
        if (g >= 0 && s.w.position.y + 0.1f > hit.y && target.y <= hit.y &&
            !pure_red(c, static_cast<uint32_t>(g))) {
            s.w.flags &= ~GroundWalker::kInAir;
            s.w.face = g;
        }
        s.w.ground = hit;
        if (s.w.flags & GroundWalker::kInAir) {
            // Still falling: the walker takes the full move without any wall or corner test.
            s.w.position = target;
            *walker = s.w;
            return s.w.face;
        }
    }
    Vector3 u;
    d3d::Vec3Normalize(&u, target - s.w.position);
    Vector3 heading;
    d3d::Vec3Normalize(&heading, {u.x, 0, u.z});
    // Starts one radius behind the walker, so a wall line it already rests on or has slightly
    // passed is still crossed by the segment.
    const Vector3 from = s.w.position - u * s.w.radius;
    const wall_hit_t wall = find_wall_crossing(c, s, from, target, heading, static_cast<uint32_t>(s.w.face));
    // Corners are looked for only when no wall stops the move, so a wall takes precedence.
    if (wall.face < 0) {
        const corner_hit_t corner =
            find_corner_near(c, s, s.w.position, target, static_cast<uint32_t>(s.w.face));
        if (corner.face >= 0) {
            s.prepare(around_corner(c, s, c.vertex(static_cast<uint32_t>(corner.face), corner.edge)));
            settle(c, s);
        }
    } else {
        s.w.wall_face = wall.face;
        s.w.wall_edge = wall.edge;
        // The argument is computed from the old target before `prepare` stores the new one.
        // `settle` must follow, as it searches at the new target.
        s.prepare(along_wall(c, s, static_cast<uint32_t>(wall.face), static_cast<uint32_t>(wall.edge)));
        settle(c, s);
    }
    // `settle` may have left no face; the walker then stays at the target with -1. Otherwise the
    // ground is searched from the current face, which for an unhindered move is the first time the
    // walker is moved.
    if (valid_face(c, s.w.face)) {
        Vector3 hit;
        const int32_t e = find_ground_point_near(c, s, static_cast<uint32_t>(s.w.face), &hit);
        if (e >= 0) {
            s.w.face = e;
            s.w.position = hit;
            s.w.ground = hit;
        } else {
            // Walked off the mesh. The next step finds no valid face and begins by looking for
            // ground again.
            s.w.face = -1;
            s.w.position = s.target;
        }
    }
    *walker = s.w;
    return s.w.face;
}

int32_t MoveOnCollision(Collision* collision, GroundWalker* walker, const d3d::Vector3& d) {
    Collision* c = collision ? collision : CurrentCollision();
    if (!c || !walker) return -1;
    // Long moves are cut so that no single step exceeds 0.9 of the radius, since each step handles
    // one wall or one corner.
    const float step = walker->radius * 0.9f;
    const float length = d3d::Vec3Length(d);
    // Without a radius no step would advance; a length that is no number goes nowhere.
    if (!(step > 0) || !std::isfinite(length)) return walker->face;
    if (length <= step) return StepOnCollision(c, walker, d);
    d3d::Vector3 u;
    d3d::Vec3Normalize(&u, d);
    const float rest = std::fmod(length, step);
    // With radius 1 and length 2, step is 0.9, rest 0.2 and count 2. The steps' results are
    // ignored; the last step, which also runs for a rest of 0, gives the face returned.
    const double count = std::floor((length - rest) / step);
    for (double i = 0; i < count; ++i) StepOnCollision(c, walker, u * step);
    return StepOnCollision(c, walker, u * rest);
}

int32_t PlaceOnCollision(Collision* collision, GroundWalker* walker, const d3d::Vector3& point) {
    using namespace collision_move_local;
    if (!collision || !walker || collision->records.empty()) return -1;
    Collision& c = *collision;
    search_t s;
    s.w = *walker;
    s.w.position = point;
    const int32_t f = snap_to_collision(c, &s.w);
    if (f < 0) return -1;
    const Vector3 snapped = s.w.position;
    s.w.face = f;
    // Position and target are equal here, so the move is zero and `reach` is just the radius plus
    // 1: the search stays close to the snapped place.
    s.prepare(snapped);
    const int32_t g = find_ground_point_near(c, s, static_cast<uint32_t>(f), nullptr);
    if (g >= 0) {
        s.w.face = g;
    } else {
        s.w.position = c.centroids[static_cast<uint32_t>(f)];
    }
    GroundWalker placed = s.w;
    // A step without movement sets the height, ground point and wall fields as any other step
    // does. The caller's walker is written only if that succeeds.
    if (StepOnCollision(&c, &placed, {0, 0, 0}) < 0) return -1;
    *walker = placed;
    return placed.face;
}

}  // namespace quenlow::field
