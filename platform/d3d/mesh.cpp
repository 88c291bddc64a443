/*
 * Keeps triangle meshes in plain memory and does the work on them: laying out vertices, grouping
 * faces by material, finding neighbours, changing format, drawing and skinning. `Mesh::Create`
 * gives zeroed arrays that callers fill through the accessors. `SortByAttribute` must then run,
 * because drawing reads only the range table it builds. Element access goes through
 * `FvfElementOffset`, which turns a format word into byte offsets, while the position is taken to
 * be the first 12 bytes of a vertex. Adjacency rests on the point representatives, so vertices
 * that differ only in normal or texture still join.
 */
#include "platform/d3d/mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "platform/d3d/device.h"
#include "platform/d3d/math.h"

namespace platform::d3d {

namespace mesh_local {
// The largest mesh the layer makes; files can ask for no more.
constexpr uint32_t kMaxElements = 1u << 24;
}  // namespace mesh_local

// Walks the elements in the order they lie in a vertex, adding the size of each one present until
// the wanted one is reached. With a plain position, a normal, a diffuse colour and one two-float
// texture set, the normal is at 12, the colour at 24 and the set at 28.
int32_t FvfElementOffset(uint32_t fvf, DeclUsage usage, uint32_t usage_index) {
    uint32_t off = 0;
    // Blended positions take 12 bytes plus 4 for each blend value: a position code of 6 gives 12 +
    // 4 × 1 = 16, and 14 gives 12 + 4 × 5 = 32. A code outside the known ones has no layout, so
    // every lookup in it gives -1.
    const uint32_t pos = fvf & fvf::kPositionMask;
    if (pos == fvf::kXyz)
        off = 12;
    else if (pos == fvf::kXyzRhw || pos == fvf::kXyzW)
        off = 16;
    else if (pos >= fvf::kXyzB1 && pos <= fvf::kXyzB5)
        off = 12 + 4 * ((pos - 4) / 2);
    else
        return -1;
    if (usage == DeclUsage::Position) return usage_index == 0 ? 0 : -1;
    if (fvf & fvf::kNormal) {
        if (usage == DeclUsage::Normal && usage_index == 0) return static_cast<int32_t>(off);
        off += 12;
    }
    if (fvf & fvf::kPSize) {
        if (usage == DeclUsage::PSize && usage_index == 0) return static_cast<int32_t>(off);
        off += 4;
    }
    if (fvf & fvf::kDiffuse) {
        if (usage == DeclUsage::Color && usage_index == 0) return static_cast<int32_t>(off);
        off += 4;
    }
    if (fvf & fvf::kSpecular) {
        if (usage == DeclUsage::Color && usage_index == 1) return static_cast<int32_t>(off);
        off += 4;
    }
    // Capped at 8 because each set has a two-bit size code from bit 16 up: set 7 uses bits 30 and
    // 31, and a ninth would shift past the word.
    const uint32_t sets = std::min((fvf & fvf::kTexCountMask) >> fvf::kTexCountShift, 8u);
    for (uint32_t i = 0; i < sets; ++i) {
        if (usage == DeclUsage::TexCoord && usage_index == i) return static_cast<int32_t>(off);
        // Indexed by the size code, which does not run in order of size: 0 means two floats, 1
        // three, 2 four and 3 one. A set whose bits are left at zero therefore has two floats.
        static const uint32_t kDims[4] = {2, 3, 4, 1};
        off += 4 * kDims[(fvf >> (16 + 2 * i)) & 3];
    }
    return -1;
}

Result Mesh::Create(uint32_t faces, uint32_t vertices, uint32_t options, uint32_t fvf,
                    std::shared_ptr<Mesh>* out) {
    // Cleared before the checks, so a refused call leaves the caller with null and not with an
    // earlier mesh.
    out->reset();
    const uint32_t stride = FvfStride(fvf);
    if (stride == 0 || faces == 0 || vertices == 0 || faces > mesh_local::kMaxElements ||
        vertices > mesh_local::kMaxElements)
        return kInvalidCall;
    auto m = std::make_shared<Mesh>();
    m->fvf_ = fvf;
    m->options_ = options;
    m->stride_ = stride;
    m->vertex_count_ = vertices;
    m->face_count_ = faces;
    m->vertices_.assign(size_t{vertices} * stride, 0);
    m->indices_.assign(size_t{faces} * 3, 0);
    // The attribute table stays empty here: until `SortByAttribute` has run, `DrawSubset` finds no
    // range and draws nothing.
    m->attributes_.assign(faces, 0);
    *out = std::move(m);
    return kOk;
}

// Gives the address of the mesh's own storage. No copy is made and no mutex is taken, so writes
// show at once and threads must keep to separate vertices. Unlocking has nothing to hand back.
Result Mesh::LockVertexBuffer(uint32_t /*flags*/, void** data) {
    *data = vertices_.data();
    return kOk;
}

Result Mesh::UnlockVertexBuffer() {
    return kOk;
}

// Sorts a list of face numbers first, then moves indices and attributes by it, so both arrays stay
// in step. Faces get new numbers: adjacency made earlier no longer fits, and a later change to the
// attributes needs another call.
void Mesh::SortByAttribute() {
    std::vector<uint32_t> order(face_count_);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return attributes_[a] < attributes_[b]; });
    std::vector<uint32_t> indices(indices_.size()), attributes(attributes_.size());
    for (uint32_t i = 0; i < face_count_; ++i) {
        attributes[i] = attributes_[order[i]];
        // The three corners move as one block, which keeps each triangle's winding.
        std::memcpy(&indices[size_t{i} * 3], &indices_[size_t{order[i]} * 3], 3 * sizeof(uint32_t));
    }
    indices_.swap(indices);
    attributes_.swap(attributes);
    table_.clear();
    for (uint32_t f = 0; f < face_count_; ++f) {
        // A new range opens wherever the attribute changes. Attributes 2, 0, 2, 0 sort to 0, 0, 2,
        // 2 and give two ranges: id 0 from face 0 with 2 faces, id 2 from face 2 with 2 faces.
        if (table_.empty() || table_.back().attribute_id != attributes_[f]) {
            AttributeRange r;
            r.attribute_id = attributes_[f];
            r.face_start = f;
            table_.push_back(r);
        }
        ++table_.back().face_count;
    }
    // The vertex span runs from the lowest to the highest index used, including vertices between
    // them that the range does not touch: indices 5, 9, 7 give start 5 and count 5.
    for (AttributeRange& r : table_) {
        uint32_t lo = UINT32_MAX, hi = 0;
        for (size_t i = size_t{r.face_start} * 3; i < size_t{r.face_start + r.face_count} * 3; ++i) {
            lo = std::min(lo, indices_[i]);
            hi = std::max(hi, indices_[i]);
        }
        r.vertex_start = lo;
        r.vertex_count = hi - lo + 1;
    }
}

Result Mesh::GeneratePointReps(float epsilon, uint32_t* rep) const {
    if (!rep) return kInvalidCall;
    const uint32_t n = vertex_count_;
    // Every vertex starts as its own representative, which is also what those left out of `order`
    // below keep.
    std::iota(rep, rep + n, 0u);
    std::vector<Vector3> at(n);
    std::vector<uint32_t> order;
    order.reserve(n);
    for (uint32_t v = 0; v < n; ++v) {
        // Vertices are raw bytes, so the position is copied out instead of being read through a
        // cast pointer. Leaving NaN out of `order` also keeps the sorts valid, since NaN has no
        // place in an ordering.
        std::memcpy(&at[v], vertices_.data() + size_t{v} * stride_, sizeof(Vector3));
        // A position that is not a number stays apart from every other.
        if (std::isnan(at[v].x) || std::isnan(at[v].y) || std::isnan(at[v].z)) continue;
        order.push_back(v);
    }
    const auto same = [&](uint32_t a, uint32_t b) {
        const Vector3 d = at[a] - at[b];
        if (epsilon <= 0) return d.x == 0 && d.y == 0 && d.z == 0;
        return d.x * d.x + d.y * d.y + d.z * d.z <= epsilon * epsilon;
    };
    if (epsilon <= 0) {
        // Equal positions become neighbours in the order, lowest vertex number first. Passing the
        // representative along the run then gives all of them that number: vertices 0, 3 and 5 at
        // one point all get 0.
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            const Vector3 &p = at[a], &q = at[b];
            if (p.x != q.x) return p.x < q.x;
            if (p.y != q.y) return p.y < q.y;
            if (p.z != q.z) return p.z < q.z;
            return a < b;
        });
        for (size_t i = 1; i < order.size(); ++i)
            if (same(order[i - 1], order[i])) rep[order[i]] = rep[order[i - 1]];
        return kOk;
    }
    // Sorted along x, a vertex meets only those within epsilon in x.
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return at[a].x != at[b].x ? at[a].x < at[b].x : a < b; });
    for (size_t i = 0; i < order.size(); ++i) {
        const uint32_t v = order[i];
        for (size_t j = i; j-- > 0 && at[v].x - at[order[j]].x <= epsilon;)
            if (same(v, order[j])) rep[v] = std::min(rep[v], rep[order[j]]);
    }
    return kOk;
}

// Turns every face edge into a record keyed by its two representatives, sorts the records so that
// equal edges lie together, and pairs them within each run.
Result Mesh::GenerateAdjacency(float epsilon, uint32_t* adjacency) const {
    if (!adjacency) return kInvalidCall;
    std::vector<uint32_t> rep(vertex_count_);
    GeneratePointReps(epsilon, rep.data());
    struct Edge {
        uint32_t low, high, id;  // id: face × 3 + edge
        bool forward;            // runs from low to high
    };
    std::vector<Edge> edges;
    edges.reserve(size_t{face_count_} * 3);
    for (uint32_t f = 0; f < face_count_; ++f) {
        for (uint32_t k = 0; k < 3; ++k) {
            adjacency[size_t{f} * 3 + k] = kNoNeighbour;
            const uint32_t a = indices_[size_t{f} * 3 + k], b = indices_[size_t{f} * 3 + (k + 1) % 3];
            // Edges with an index out of range, or whose ends fall on one point, take no part and
            // keep the `kNoNeighbour` just written.
            if (a >= vertex_count_ || b >= vertex_count_ || rep[a] == rep[b]) continue;
            edges.push_back({std::min(rep[a], rep[b]), std::max(rep[a], rep[b]), f * 3 + k, rep[a] < rep[b]});
        }
    }
    // The edge id breaks ties, so the pairing comes out the same on every run.
    std::sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) {
        if (x.low != y.low) return x.low < y.low;
        return x.high != y.high ? x.high < y.high : x.id < y.id;
    });
    // Within a run of one edge, each pairs with the first free one the other way round
    // on another face.
    for (size_t i = 0; i < edges.size();) {
        size_t end = i + 1;
        while (end < edges.size() && edges[end].low == edges[i].low && edges[end].high == edges[i].high)
            ++end;
        for (size_t a = i; a < end; ++a) {
            if (adjacency[edges[a].id] != kNoNeighbour) continue;
            for (size_t b = a + 1; b < end; ++b) {
                // An entry that is already set also marks its edge as taken. If faces 0, 1 and 2
                // share an edge and only face 0 runs forward, 0 and 1 pair up and face 2 stays
                // without a neighbour.
                if (edges[b].forward == edges[a].forward || edges[b].id / 3 == edges[a].id / 3 ||
                    adjacency[edges[b].id] != kNoNeighbour)
                    continue;
                adjacency[edges[a].id] = edges[b].id / 3;
                adjacency[edges[b].id] = edges[a].id / 3;
                break;
            }
        }
        i = end;
    }
    return kOk;
}

Result Mesh::CloneFvf(uint32_t options, uint32_t fvf, std::shared_ptr<Mesh>* out) const {
    const Result r = Create(face_count_, vertex_count_, options, fvf, out);
    if (Failed(r)) return r;
    Mesh& m = **out;
    // Faces and their order do not depend on the vertex format, so the table is copied too and the
    // clone can be drawn without sorting again.
    m.indices_ = indices_;
    m.attributes_ = attributes_;
    m.table_ = table_;
    struct Element {
        DeclUsage usage;
        uint32_t index, size;
    };
    std::vector<Element> common;
    const Element kAll[] = {{DeclUsage::Position, 0, 12},
                            {DeclUsage::Normal, 0, 12},
                            {DeclUsage::PSize, 0, 4},
                            {DeclUsage::Color, 0, 4},
                            {DeclUsage::Color, 1, 4}};
    for (const Element& e : kAll)
        if (FvfElementOffset(fvf_, e.usage, e.index) >= 0 && FvfElementOffset(fvf, e.usage, e.index) >= 0)
            common.push_back(e);
    for (uint32_t t = 0; t < 8; ++t) {
        const int32_t a = FvfElementOffset(fvf_, DeclUsage::TexCoord, t);
        const int32_t b = FvfElementOffset(fvf, DeclUsage::TexCoord, t);
        // Sets are numbered without gaps from 0, so the first one missing from either format ends
        // the search.
        if (a < 0 || b < 0) break;
        static const uint32_t kDims[4] = {2, 3, 4, 1};
        // Only the floats both formats have are copied: three into two drops the last, two into
        // three leaves the third at zero.
        const uint32_t size =
            4 * std::min(kDims[(fvf_ >> (16 + 2 * t)) & 3], kDims[(fvf >> (16 + 2 * t)) & 3]);
        common.push_back({DeclUsage::TexCoord, t, size});
    }
    for (uint32_t v = 0; v < vertex_count_; ++v) {
        const uint8_t* src = vertices_.data() + size_t{v} * stride_;
        uint8_t* dst = m.vertices_.data() + size_t{v} * m.stride_;
        for (const Element& e : common)
            std::memcpy(dst + FvfElementOffset(fvf, e.usage, e.index),
                        src + FvfElementOffset(fvf_, e.usage, e.index), e.size);
    }
    return kOk;
}

// Draws straight from memory, one call per matching range. The whole vertex array goes along each
// time, so the indices need no rebasing. An id that is not in the table draws nothing and still
// returns kOk.
Result Mesh::DrawSubset(Device* device, uint32_t attribute_id) const {
    if (!device) return kInvalidCall;
    Result r = device->SetFVF(fvf_);
    if (Failed(r)) return r;
    for (const AttributeRange& range : table_) {
        if (range.attribute_id != attribute_id || range.face_count == 0) continue;
        r = device->DrawIndexedPrimitiveUP(Primitive::TriangleList, 0, vertex_count_, range.face_count,
                                           indices_.data() + size_t{range.face_start} * 3, Format::Index32,
                                           vertices_.data(), stride_);
        if (Failed(r)) return r;
    }
    return kOk;
}

// Adds up weighted positions and normals in `buffer`, then writes them over a plain copy of the
// source. `transforms` needs one matrix per bone, in bone order. `bone.offset` is not read here,
// so the caller must already have multiplied it in.
Result SkinInfo::UpdateSkinnedMesh(const Matrix* transforms, const Mesh& source, Mesh* dest,
                                   SkinBuffer* buffer) const {
    if (!transforms || !dest || !buffer || source.vertex_count() != vertex_count_ ||
        dest->vertex_count() != vertex_count_ || source.fvf() != dest->fvf())
        return kInvalidCall;
    const uint32_t stride = source.stride();
    const int32_t normal = FvfElementOffset(source.fvf(), DeclUsage::Normal, 0);
    // The full copy brings over colours and texture coordinates, and is also the result for
    // vertices no bone reaches.
    std::memcpy(dest->vertices(), source.vertices(), size_t{vertex_count_} * stride);
    // Six floats per vertex: position in 0 to 2, normal in 3 to 5. `assign` clears them but can
    // reuse the memory of an earlier call.
    buffer->sums.assign(size_t{vertex_count_} * 6, 0.0f);
    buffer->weight.assign(vertex_count_, 0.0f);
    for (uint32_t b = 0; b < bones_.size(); ++b) {
        const Bone& bone = bones_[b];
        const Matrix& m = transforms[b];
        const size_t n = std::min(bone.vertices.size(), bone.weights.size());
        for (size_t k = 0; k < n; ++k) {
            const uint32_t v = bone.vertices[k];
            if (v >= vertex_count_) continue;
            const float w = bone.weights[k];
            const uint8_t* src = source.vertices() + size_t{v} * stride;
            float p[3];
            std::memcpy(p, src, sizeof p);
            float* sum = &buffer->sums[size_t{v} * 6];
            // The translation row counts for positions only. A vertex at x = 1 with weight 0.5 on
            // each of two bones that move it by 2 and by 4 lands at 0.5 × 3 + 0.5 × 5 = 4.
            for (int c = 0; c < 3; ++c)
                sum[c] += w * (p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c]);
            if (normal >= 0) {
                float q[3];
                std::memcpy(q, src + normal, sizeof q);
                for (int c = 0; c < 3; ++c)
                    sum[3 + c] += w * (q[0] * m.m[0][c] + q[1] * m.m[1][c] + q[2] * m.m[2][c]);
            }
            buffer->weight[v] += w;
        }
    }
    for (uint32_t v = 0; v < vertex_count_; ++v) {
        // The total weight only tells whether a vertex was reached; the sum is not divided by it.
        // Weights that add up to less than 1 therefore pull the vertex toward the origin.
        if (buffer->weight[v] == 0.0f) continue;
        uint8_t* dst = dest->vertices() + size_t{v} * stride;
        const float* sum = &buffer->sums[size_t{v} * 6];
        std::memcpy(dst, sum, 3 * sizeof(float));
        if (normal >= 0) {
            float q[3] = {sum[3], sum[4], sum[5]};
            // Blending and scaling change a normal's length, so it is brought back to 1. One that
            // sums to zero stays zero instead of being divided by zero.
            const float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
            if (len > 0) {
                for (float& c : q) c /= len;
            }
            std::memcpy(dst + normal, q, sizeof q);
        }
    }
    return kOk;
}

}  // namespace platform::d3d
