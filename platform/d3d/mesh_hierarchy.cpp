/*
 * Turns the bytes of an X file into a tree of frames with mesh containers, plus an animation
 * controller when the file has animation sets. `LoadMeshHierarchyFromX` parses the document,
 * settles the tick rate, and then hands each top-level object to the `Loader`, which builds frames
 * recursively and reshapes each mesh for drawing. Frames and containers are made by the caller's
 * allocator, and data of other kinds goes to the caller's user-data loader. Partly built pieces
 * are linked into the tree before their result is checked, so that a failure can give everything
 * back through `DestroyMeshHierarchy`.
 */
#include "platform/d3d/mesh_hierarchy.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/d3d/xfile.h"

namespace platform::d3d {

namespace mesh_hierarchy_local {

// The material count is a bare number in the file, and the list is resized to it before any
// material is read; this cap bounds that allocation.
constexpr uint32_t kMaxMaterials = 65536;
// The same limit as the mesh layer's own, checked while faces are still being read so that a huge
// mesh stops early.
constexpr uint32_t kMaxTriangles = 1u << 24;
constexpr uint32_t kMaxAnimationSets = 4096;
// Used unless the file has an AnimTicksPerSecond object with a value above zero.
constexpr uint32_t kDefaultTicksPerSecond = 4800;

// The caller must have checked that reference `i` exists.
const std::string& RefName(const XObject& o, size_t i) {
    return o.reference_names()[i].first;
}

// Values come row by row: value 7 goes to row 1, column 3. On failure the rows read so far have
// already been overwritten.
bool ReadMatrix(XValueReader* r, Matrix* m) {
    for (int i = 0; i < 16; ++i)
        if (!r->Float(&m->m[i / 4][i % 4])) return false;
    return true;
}

// The values come in a fixed order: diffuse with alpha, power, then specular and emissive without
// alpha. Those two therefore start with an alpha of 1. Without a TextureFilename child the file
// name is left as it was; with several, the last one counts.
bool ReadMaterial(const XObject& o, MeshMaterial* out) {
    XValueReader r(o);
    Material& m = out->material;
    ColorValue spec{0, 0, 0, 1}, emissive{0, 0, 0, 1};
    if (!r.Float(&m.diffuse.r) || !r.Float(&m.diffuse.g) || !r.Float(&m.diffuse.b) ||
        !r.Float(&m.diffuse.a) || !r.Float(&m.power) || !r.Float(&spec.r) || !r.Float(&spec.g) ||
        !r.Float(&spec.b) || !r.Float(&emissive.r) || !r.Float(&emissive.g) || !r.Float(&emissive.b))
        return false;
    m.specular = spec;
    m.emissive = emissive;
    for (const auto& c : o.children()) {
        if (c->template_name() != "TextureFilename") continue;
        XValueReader t(*c);
        if (!t.String(&out->texture_filename)) return false;
    }
    return true;
}

// One element of a file's own vertex layout, its values per vertex of the file.
struct FileElement {
    DeclUsage usage;
    uint32_t index;
    uint32_t floats;  // 1 to 4; a colour is one 32-bit value
    // Holds vertices × `floats` entries, vertex after vertex. They are kept as raw bits, so floats
    // and packed colours can go into a vertex by the same memcpy.
    std::vector<uint32_t> values;
};

// Bytes per value of each declaration type (D3DDECLTYPE order); 0: not a type.
uint32_t DeclTypeSize(uint32_t type) {
    static constexpr uint32_t kSizes[17] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4, 8};
    // A zero makes `ReadDeclData` refuse the declaration: without a size, the offsets of all later
    // elements would be unknown.
    return type < 17 ? kSizes[type] : 0;
}

// Floats of texture-coordinate set `set` in a vertex format.
uint32_t TexFloats(uint32_t fvf, uint32_t set) {
    static constexpr uint32_t kDims[4] = {2, 3, 4, 1};
    return kDims[(fvf >> (16 + 2 * set)) & 3];
}

// The reverse of `TexFloats`: gives the format bits that make `set` hold `floats` floats, from 1
// to 4. Three floats in set 1 give 1 << 18. The result is meant to be OR-ed into a format whose
// bits for that set are still zero.
uint32_t TexSizeBits(uint32_t set, uint32_t floats) {
    static constexpr uint32_t kBits[5] = {0, 3, 0, 1, 2};
    return kBits[floats] << (16 + 2 * set);
}

// Adds (or replaces) an element whose values sit at `offset` of every record of
// `record` 32-bit values in `data`.
void KeepFileElement(std::vector<FileElement>* kept, DeclUsage usage, uint32_t index, uint32_t floats,
                     const std::vector<uint32_t>& data, uint32_t record, uint32_t offset, uint32_t vertices) {
    FileElement e{usage, index, floats, {}};
    e.values.reserve(size_t{vertices} * floats);
    // Picks the element out of the interleaved records. With 8 values per record and an offset of
    // 3, a single value for vertex 2 comes from data[2 × 8 + 3] = data[19].
    for (uint32_t v = 0; v < vertices; ++v)
        for (uint32_t k = 0; k < floats; ++k) e.values.push_back(data[size_t{v} * record + offset + k]);
    // An earlier element with the same usage and index is removed first, so the list has at most
    // one of each and the one read last wins.
    auto same = [&](const FileElement& o) { return o.usage == usage && o.index == index; };
    kept->erase(std::remove_if(kept->begin(), kept->end(), same), kept->end());
    kept->push_back(std::move(e));
}

// One mesh as the device draws it: vertices split where a position has several
// normals, faces fanned into triangles and sorted by material.
struct BuiltMesh {
    std::shared_ptr<Mesh> mesh;
    std::vector<MeshMaterial> materials;
    // Three entries per triangle, numbered as the faces stand after sorting by material.
    std::vector<uint32_t> adjacency;
    // Null when the mesh has no skin weights.
    std::shared_ptr<SkinInfo> skin;
    // Child objects the loader does not know, passed on once the container exists. They point into
    // the parsed document and do not own anything.
    std::vector<const XObject*> user_data;
};

// Holds what one load shares: options, the caller's two interfaces and the error text. It owns
// none of them, so they must outlive it. Its methods report failure by their result, and the tree
// under construction is cleaned up by the caller.
class Loader {
public:
    Loader(uint32_t options, HierarchyAllocator* allocator, HierarchyUserDataLoader* user_data,
           std::string* error)
        : options_(options), allocator_(allocator), user_data_(user_data), error_(error) {}

    // Only the first message is kept. The innermost failure reports first, so its precise reason
    // is not overwritten by the broader ones added on the way out; the result code is still the
    // one passed in here.
    Result Fail(const std::string& why, Result r = kInvalidData) {
        if (error_->empty()) *error_ = why;
        return r;
    }

    // The values of a DWORD array that must hold `record` values for each vertex.
    bool ReadRecords(XValueReader* r, uint32_t vertices, uint32_t record, std::vector<uint32_t>* data) {
        uint32_t n;
        // Compared in 64 bits, since vertices × record could wrap in 32 bits and match a wrong
        // count. The array is sized only after this check.
        if (!r->Count(1, &n) || uint64_t{n} != uint64_t{vertices} * record) return false;
        data->resize(n);
        for (uint32_t& d : *data)
            if (!r->Uint(&d)) return false;
        return true;
    }

    // FVFData: the vertices in a fixed format, less their position.
    Result ReadFvfData(const XObject& c, uint32_t vertices, std::vector<FileElement>* kept) {
        // Goes over the format twice: once to add up the size of a record, which is needed to read
        // the data, and once to cut the elements out of it.
        XValueReader r(c);
        uint32_t format;
        if (!r.Uint(&format)) return Fail("bad vertex format data");
        const uint32_t sets = std::min((format & fvf::kTexCountMask) >> fvf::kTexCountShift, 8u);
        // Counted in 32-bit values. A normal, a diffuse colour and one two-float set give 3 + 1 +
        // 2 = 6, with the normal at 0, the colour at 3 and the set at 4.
        uint32_t record = 0;
        if (format & fvf::kNormal) record += 3;
        if (format & fvf::kPSize) record += 1;
        if (format & fvf::kDiffuse) record += 1;
        if (format & fvf::kSpecular) record += 1;
        for (uint32_t t = 0; t < sets; ++t) record += TexFloats(format, t);
        std::vector<uint32_t> data;
        // A format with none of these elements has nothing to keep and is refused.
        if (record == 0 || !ReadRecords(&r, vertices, record, &data))
            return Fail("vertex format data do not match the vertices");
        uint32_t at = 0;
        auto keep = [&](DeclUsage usage, uint32_t index, uint32_t floats) {
            KeepFileElement(kept, usage, index, floats, data, record, at, vertices);
            at += floats;
        };
        // These calls must follow the order in which elements lie in a record, because each one
        // moves `at` past its own values.
        if (format & fvf::kNormal) keep(DeclUsage::Normal, 0, 3);
        if (format & fvf::kPSize) keep(DeclUsage::PSize, 0, 1);
        if (format & fvf::kDiffuse) keep(DeclUsage::Color, 0, 1);
        if (format & fvf::kSpecular) keep(DeclUsage::Color, 1, 1);
        for (uint32_t t = 0; t < sets; ++t) keep(DeclUsage::TexCoord, t, TexFloats(format, t));
        return kOk;
    }

    // DeclData: a vertex declaration and the vertices in it. What a fixed-format vertex
    // can hold is kept; other elements (blend weights, packed types) are passed over.
    Result ReadDeclData(const XObject& c, uint32_t vertices, std::vector<FileElement>* kept) {
        // Reads the element list first to learn each element's place and the record size, then the
        // data, and only then picks the elements a fixed-format vertex has room for.
        XValueReader r(c);
        uint32_t n;
        if (!r.Count(4, &n)) return Fail("bad vertex declaration");
        struct declared_t {
            uint32_t type, usage, index, at;
        };
        std::vector<declared_t> declared(n);
        uint32_t record = 0;
        for (declared_t& d : declared) {
            // Read only to step past it; the value is not used.
            uint32_t method;
            if (!r.Uint(&d.type) || !r.Uint(&method) || !r.Uint(&d.usage) || !r.Uint(&d.index))
                return Fail("bad vertex declaration");
            const uint32_t size = DeclTypeSize(d.type);
            if (size == 0) return Fail("bad vertex declaration type");
            // Offsets run on in 32-bit values. Elements that are passed over later still count
            // here, or everything behind them would be read from the wrong place.
            d.at = record;
            record += size / 4;
        }
        std::vector<uint32_t> data;
        if (record == 0 || !ReadRecords(&r, vertices, record, &data))
            return Fail("vertex declaration data do not match the vertices");
        constexpr uint32_t kFloat1 = 0, kFloat4 = 3, kColour = 4;
        // A tangent or binormal goes into its texture set only when the declaration has
        // no set of that number of its own: known once, not asked per element.
        bool declares_set[2] = {false, false};
        for (const declared_t& d : declared)
            if (d.usage == static_cast<uint32_t>(DeclUsage::TexCoord)) {
                if (d.index == kTangentTexSet) declares_set[0] = true;
                if (d.index == kBinormalTexSet) declares_set[1] = true;
            }
        for (const declared_t& d : declared) {
            // Types 0 to 3 are one to four floats, so type + 1 is the number of floats. `count`
            // means nothing for other types, which is why it is tested together with `floats`.
            const bool floats = d.type >= kFloat1 && d.type <= kFloat4;
            const uint32_t count = d.type + 1;
            switch (static_cast<DeclUsage>(d.usage)) {
                // Just three plain floats are taken as a normal; a packed normal is passed over
                // without an error.
                case DeclUsage::Normal:
                    if (d.index == 0 && count == 3 && floats)
                        KeepFileElement(kept, DeclUsage::Normal, 0, 3, data, record, d.at, vertices);
                    break;
                case DeclUsage::PSize:
                    if (d.index == 0 && d.type == kFloat1)
                        KeepFileElement(kept, DeclUsage::PSize, 0, 1, data, record, d.at, vertices);
                    break;
                case DeclUsage::Color:
                    // Index 0 becomes the diffuse colour and index 1 the specular one.
                    if (d.index <= 1 && d.type == kColour)
                        KeepFileElement(kept, DeclUsage::Color, d.index, 1, data, record, d.at, vertices);
                    break;
                case DeclUsage::TexCoord:
                    if (d.index < 8 && floats)
                        KeepFileElement(kept, DeclUsage::TexCoord, d.index, count, data, record, d.at,
                                        vertices);
                    break;
                case DeclUsage::Tangent:
                case DeclUsage::Binormal: {
                    const bool tangent = static_cast<DeclUsage>(d.usage) == DeclUsage::Tangent;
                    const uint32_t set = tangent ? kTangentTexSet : kBinormalTexSet;
                    // A tangent is stored as texture set 2 and a binormal as set 3, unless the
                    // declaration has a set of that number, which then keeps its place.
                    if (d.index == 0 && count == 3 && floats && !declares_set[tangent ? 0 : 1])
                        KeepFileElement(kept, DeclUsage::TexCoord, set, 3, data, record, d.at, vertices);
                    break;
                }
                default:
                    break;
            }
        }
        return kOk;
    }

    // Reads positions and polygons first, since every child is checked against their counts. It
    // then splits vertices, chooses the format from the data found, fills vertices and triangles,
    // sorts, finds neighbours and last adapts the skin to the split vertices.
    Result BuildMesh(const XObject& o, BuiltMesh* out) {
        XValueReader r(o);
        uint32_t n_vertices = 0, n_faces = 0;
        if (!r.Count(3, &n_vertices) || n_vertices == 0) return Fail("bad vertex count in mesh " + o.name());
        std::vector<Vector3> positions(n_vertices);
        for (Vector3& p : positions)
            if (!r.Float(&p.x) || !r.Float(&p.y) || !r.Float(&p.z)) return Fail("bad vertices");
        if (!r.Count(4, &n_faces) || n_faces == 0) return Fail("bad face count in mesh " + o.name());
        // One entry more than there are faces: the corners of face f run from face_start[f] up to,
        // not including, face_start[f + 1], and the extra entry closes the last face.
        std::vector<uint32_t> face_start(size_t{n_faces} + 1), corners;
        uint64_t triangles = 0;
        for (uint32_t f = 0; f < n_faces; ++f) {
            uint32_t n;
            if (!r.Count(1, &n) || n < 3) return Fail("bad face");
            face_start[f] = static_cast<uint32_t>(corners.size());
            for (uint32_t k = 0; k < n; ++k) {
                uint32_t v;
                if (!r.Uint(&v) || v >= n_vertices) return Fail("face index out of range");
                corners.push_back(v);
            }
            // A polygon of n corners fans into n - 2 triangles, so a quad counts as 2. The sum is
            // 64-bit and is checked after every face.
            triangles += n - 2;
            if (triangles > kMaxTriangles) return Fail("too many faces");
        }
        face_start[n_faces] = static_cast<uint32_t>(corners.size());

        std::vector<Vector3> normals;
        // Runs parallel to `corners`. Normals have numbers of their own in the file, so one
        // position can have a different normal in each face.
        std::vector<uint32_t> normal_of_corner;
        std::vector<Vector2> uvs;
        std::vector<uint32_t> colours;
        // Starts at 0, so faces use the first material when the file gives no material list or one
        // without indexes.
        std::vector<uint32_t> face_material(n_faces, 0);
        std::vector<SkinInfo::Bone> bones;
        std::vector<FileElement> layout;  // the file's own vertex layout, per file vertex
        for (const auto& child : o.children()) {
            const XObject& c = *child;
            const std::string& t = c.template_name();
            XValueReader cr(c);
            if (t == "MeshNormals") {
                uint32_t n, nf;
                if (!cr.Count(3, &n)) return Fail("bad normals");
                normals.resize(n);
                for (Vector3& v : normals)
                    if (!cr.Float(&v.x) || !cr.Float(&v.y) || !cr.Float(&v.z)) return Fail("bad normals");
                if (!cr.Count(4, &nf) || nf != n_faces) return Fail("normal faces do not match the faces");
                normal_of_corner.resize(corners.size());
                for (uint32_t f = 0; f < n_faces; ++f) {
                    uint32_t k;
                    // Each normal face must have as many corners as the face it belongs to;
                    // otherwise the normals would slide onto other corners.
                    if (!cr.Uint(&k) || k != face_start[f + 1] - face_start[f])
                        return Fail("bad normal face");
                    for (uint32_t i = face_start[f]; i < face_start[f + 1]; ++i)
                        if (!cr.Uint(&normal_of_corner[i]) || normal_of_corner[i] >= n)
                            return Fail("normal index out of range");
                }
            } else if (t == "MeshTextureCoords") {
                uint32_t n;
                if (!cr.Count(2, &n) || n != n_vertices)
                    return Fail("texture coordinates do not match the vertices");
                uvs.resize(n);
                for (Vector2& v : uvs)
                    if (!cr.Float(&v.x) || !cr.Float(&v.y)) return Fail("bad texture coordinates");
            } else if (t == "MeshVertexColors") {
                uint32_t n;
                if (!cr.Count(5, &n)) return Fail("bad vertex colours");
                // Colours come with a vertex number and need not cover all vertices. Those not
                // named stay opaque white, and a vertex named twice keeps the last colour.
                colours.assign(n_vertices, 0xFFFFFFFFu);
                for (uint32_t i = 0; i < n; ++i) {
                    uint32_t v;
                    float c4[4];
                    if (!cr.Uint(&v) || v >= n_vertices || !cr.Float(&c4[0]) || !cr.Float(&c4[1]) ||
                        !cr.Float(&c4[2]) || !cr.Float(&c4[3]))
                        return Fail("bad vertex colour");
                    auto byte = [](float x) {
                        if (!(x > 0.0f)) return 0u;  // NaN too
                        // Rounds to the nearest step: 0.5 gives 0.5 × 255 + 0.5 = 128. Values from
                        // 1 up are cut to 255, as they would otherwise spill into the neighbouring
                        // channel.
                        return x >= 1.0f ? 255u : static_cast<uint32_t>(x * 255.0f + 0.5f);
                    };
                    // The file gives red, green, blue, alpha; the vertex wants alpha in the top
                    // byte, then red, green, blue. Opaque red becomes 0xFFFF0000.
                    colours[v] = (byte(c4[3]) << 24) | (byte(c4[0]) << 16) | (byte(c4[1]) << 8) | byte(c4[2]);
                }
            } else if (t == "MeshMaterialList") {
                uint32_t n_materials, n_indexes;
                if (!cr.Uint(&n_materials) || n_materials > kMaxMaterials || !cr.Count(1, &n_indexes) ||
                    n_indexes > n_faces)
                    return Fail("bad material list");
                for (uint32_t f = 0; f < n_indexes; ++f)
                    if (!cr.Uint(&face_material[f]) || face_material[f] >= n_materials)
                        return Fail("material index out of range");
                // Fewer indexes than faces: the last one goes on.
                for (uint32_t f = n_indexes; f < n_faces && n_indexes > 0; ++f)
                    face_material[f] = face_material[n_indexes - 1];
                // Materials written inside the list come first and referenced ones after them, and
                // face indexes count in that order. A null reference is left out.
                std::vector<const XObject*> found;
                for (const auto& m : c.children())
                    if (m->template_name() == "Material") found.push_back(m.get());
                for (const XObject* ref : c.references())
                    if (ref && ref->template_name() == "Material") found.push_back(ref);
                out->materials.resize(n_materials);
                for (uint32_t i = 0; i < n_materials && i < found.size(); ++i)
                    if (!ReadMaterial(*found[i], &out->materials[i])) return Fail("bad material");
                // Materials that are counted but not found get a white diffuse colour, so every
                // face index still has an entry.
                for (uint32_t i = static_cast<uint32_t>(found.size()); i < n_materials; ++i)
                    out->materials[i].material.diffuse = {1, 1, 1, 1};
            } else if (t == "SkinWeights") {
                // One bone per SkinWeights object, in file order; that order is also the order of
                // the matrices given to `UpdateSkinnedMesh`. Its vertex numbers are those of the
                // file until the end of this method.
                SkinInfo::Bone bone;
                uint32_t n;
                if (!cr.String(&bone.name) || !cr.Count(2, &n)) return Fail("bad skin weights");
                bone.vertices.resize(n);
                bone.weights.resize(n);
                // The range check matters later too: these numbers index `first` when the weights
                // are spread over the split vertices.
                for (uint32_t& v : bone.vertices)
                    if (!cr.Uint(&v) || v >= n_vertices) return Fail("skin vertex out of range");
                for (float& w : bone.weights)
                    if (!cr.Float(&w)) return Fail("bad skin weights");
                if (!ReadMatrix(&cr, &bone.offset)) return Fail("bad skin offset");
                bones.push_back(std::move(bone));
            } else if (t == "FVFData") {
                const Result fr = ReadFvfData(c, n_vertices, &layout);
                if (Failed(fr)) return fr;
            } else if (t == "DeclData") {
                const Result dr = ReadDeclData(c, n_vertices, &layout);
                if (Failed(dr)) return dr;
            } else if (t == "XSkinMeshHeader") {
                // The counts it gives follow from the weights themselves.
            } else {
                out->user_data.push_back(&c);
            }
        }
        // Also reached when the list gives a count of 0. Faces then all carry material 0, so that
        // entry has to exist.
        if (out->materials.empty()) {
            out->materials.resize(1);
            out->materials[0].material.diffuse = {1, 1, 1, 1};
        }

        // Split vertices by (position, normal).
        std::unordered_map<uint64_t, uint32_t> split;
        // `source_of` leads from a new vertex to its file vertex, and `index_of_corner` from a
        // corner to its new vertex. File vertices that no corner uses get no new vertex and drop
        // out of the mesh.
        std::vector<uint32_t> source_of, index_of_corner(corners.size());
        for (size_t i = 0; i < corners.size(); ++i) {
            // Shifted by one so that 0 can mean no normals. File vertex 5 used with normals 2 and
            // 7 gets the lower key halves 3 and 8 and becomes two vertices. The normal's number is
            // compared, not its value.
            const uint64_t n = normal_of_corner.empty() ? 0 : uint64_t{normal_of_corner[i]} + 1;
            const uint64_t key = (uint64_t{corners[i]} << 32) | n;
            auto [it, added] = split.emplace(key, static_cast<uint32_t>(source_of.size()));
            if (added) source_of.push_back(corners[i]);
            index_of_corner[i] = it->second;
        }
        // The templates of their own (normals, colours, the first texture set) go before
        // what the file's vertex layout gives for the same element.
        const auto from_layout = [&](DeclUsage usage, uint32_t index) -> const FileElement* {
            for (const FileElement& e : layout)
                if (e.usage == usage && e.index == index) return &e;
            return nullptr;
        };
        // The format grows from what the file really holds, whichever source it came from, so no
        // space goes to absent elements other than gaps between texture sets.
        uint32_t fvf = fvf::kXyz;
        if (!normals.empty() || from_layout(DeclUsage::Normal, 0)) fvf |= fvf::kNormal;
        if (from_layout(DeclUsage::PSize, 0)) fvf |= fvf::kPSize;
        if (!colours.empty() || from_layout(DeclUsage::Color, 0)) fvf |= fvf::kDiffuse;
        if (from_layout(DeclUsage::Color, 1)) fvf |= fvf::kSpecular;
        // The highest set in use decides the count, as a format cannot skip sets. With plain
        // texture coordinates and a tangent in set 2 there are three sets, and set 1 is two floats
        // left at zero.
        uint32_t sets = uvs.empty() ? 0 : 1;
        for (const FileElement& e : layout)
            if (e.usage == DeclUsage::TexCoord) sets = std::max(sets, e.index + 1);
        for (uint32_t t = 0; t < sets; ++t) {
            // The MeshTextureCoords template always gives two floats, so when it is present the
            // layout's set 0 must not decide the size.
            const FileElement* e = t == 0 && !uvs.empty() ? nullptr : from_layout(DeclUsage::TexCoord, t);
            fvf |= TexSizeBits(t, e ? e->floats : 2);
        }
        fvf |= fvf::Tex(sets);
        const uint32_t out_vertices = static_cast<uint32_t>(source_of.size());
        Result res = Mesh::Create(static_cast<uint32_t>(triangles), out_vertices, options_, fvf, &out->mesh);
        // Splitting can raise the vertex count above that of the file, so the limit on vertices is
        // left to `Create`.
        if (Failed(res)) return Fail("mesh too large", res);
        Mesh& mesh = *out->mesh;
        const int32_t off_n = FvfElementOffset(fvf, DeclUsage::Normal, 0);
        const int32_t off_c = FvfElementOffset(fvf, DeclUsage::Color, 0);
        const int32_t off_t = FvfElementOffset(fvf, DeclUsage::TexCoord, 0);
        // Corners that share a new vertex also share the normal number, so writing the entry
        // several times gives the same value.
        std::vector<uint32_t> normal_of_vertex(out_vertices, 0);
        for (size_t i = 0; i < corners.size(); ++i)
            if (!normal_of_corner.empty()) normal_of_vertex[index_of_corner[i]] = normal_of_corner[i];
        // The layout's elements that no template of their own replaces.
        struct copied_t {
            const FileElement* element;
            int32_t at;
        };
        std::vector<copied_t> copied;
        // Offsets are looked up once here and not again for each vertex. Replaced elements are
        // left out because their sizes may differ from the room reserved: a four-float set 0 would
        // run over what follows a two-float one.
        for (const FileElement& e : layout) {
            const bool replaced = (e.usage == DeclUsage::Normal && !normals.empty()) ||
                                  (e.usage == DeclUsage::Color && e.index == 0 && !colours.empty()) ||
                                  (e.usage == DeclUsage::TexCoord && e.index == 0 && !uvs.empty());
            const int32_t at = FvfElementOffset(fvf, e.usage, e.index);
            if (!replaced && at >= 0) copied.push_back({&e, at});
        }
        // All data but the normal is taken through `source_of`, so vertices split from one file
        // vertex differ only in the normal.
        for (uint32_t v = 0; v < out_vertices; ++v) {
            uint8_t* dst = mesh.vertices() + size_t{v} * mesh.stride();
            std::memcpy(dst, &positions[source_of[v]], 12);
            for (const copied_t& c : copied)
                std::memcpy(dst + c.at, c.element->values.data() + size_t{source_of[v]} * c.element->floats,
                            size_t{c.element->floats} * 4);
            if (off_n >= 0 && !normals.empty()) std::memcpy(dst + off_n, &normals[normal_of_vertex[v]], 12);
            if (off_c >= 0 && !colours.empty()) std::memcpy(dst + off_c, &colours[source_of[v]], 4);
            if (off_t >= 0 && !uvs.empty()) std::memcpy(dst + off_t, &uvs[source_of[v]], 8);
        }
        uint32_t tri = 0;
        for (uint32_t f = 0; f < n_faces; ++f) {
            // Fans each polygon around its first corner: a, b, c, d becomes a, b, c and a, c, d,
            // which keeps the winding. Every triangle inherits the polygon's material.
            for (uint32_t k = face_start[f] + 1; k + 1 < face_start[f + 1]; ++k, ++tri) {
                mesh.indices()[size_t{tri} * 3 + 0] = index_of_corner[face_start[f]];
                mesh.indices()[size_t{tri} * 3 + 1] = index_of_corner[k];
                mesh.indices()[size_t{tri} * 3 + 2] = index_of_corner[k + 1];
                mesh.attributes()[tri] = face_material[f];
            }
        }
        // Must come before the adjacency, which is stored by face number, because sorting
        // renumbers the faces.
        mesh.SortByAttribute();
        out->adjacency.resize(size_t{mesh.face_count()} * 3);
        // With an epsilon of 0 only equal positions count as one, which is enough to join the
        // vertices split above.
        mesh.GenerateAdjacency(0.0f, out->adjacency.data());

        if (!bones.empty()) {
            // A file vertex's weights go to every vertex split from it.
            std::vector<uint32_t> first(size_t{n_vertices} + 1, 0), copies(out_vertices);
            // Groups the new vertices by file vertex with a counting sort. Counts are stored one
            // place up, so the running sum turns them into start positions. For source_of 0, 1, 0
            // the result is first = 0, 2, 3 and copies = 0, 2, 1.
            for (uint32_t v = 0; v < out_vertices; ++v) ++first[source_of[v] + 1];
            for (uint32_t i = 0; i < n_vertices; ++i) first[i + 1] += first[i];
            // A separate write position for each group, so `first` stays intact for the lookups
            // below.
            std::vector<uint32_t> fill(first.begin(), first.end() - 1);
            for (uint32_t v = 0; v < out_vertices; ++v) copies[fill[source_of[v]]++] = v;
            for (SkinInfo::Bone& b : bones) {
                SkinInfo::Bone expanded;
                for (size_t k = 0; k < b.vertices.size(); ++k) {
                    const uint32_t s = b.vertices[k];
                    // Each copy gets the full weight, so the copies move together and no seam
                    // opens. A file vertex that no face uses has an empty range, and its weight
                    // disappears.
                    for (uint32_t i = first[s]; i < first[s + 1]; ++i) {
                        expanded.vertices.push_back(copies[i]);
                        expanded.weights.push_back(b.weights[k]);
                    }
                }
                b.vertices = std::move(expanded.vertices);
                b.weights = std::move(expanded.weights);
            }
            // Given the new vertex count and format, because `UpdateSkinnedMesh` refuses a mesh
            // whose vertex count differs from the skin's.
            out->skin = std::make_shared<SkinInfo>(out_vertices, fvf, std::move(bones));
        }
        return kOk;
    }

    // `tail` is the last container of the frame, or null for none, and is moved on here, so that
    // containers keep file order without walking the list.
    Result AddContainer(const XObject& mesh_object, FrameBase* frame, MeshContainerBase** tail) {
        BuiltMesh built;
        Result r = BuildMesh(mesh_object, &built);
        if (Failed(r)) return r;
        std::unique_ptr<MeshContainerBase> container;
        // The material and adjacency pointers lead into `built`, which ends with this call. An
        // allocator that wants to keep them has to copy the arrays.
        r = allocator_->CreateMeshContainer(mesh_object.name(), built.mesh, built.materials.data(),
                                            static_cast<uint32_t>(built.materials.size()),
                                            built.adjacency.data(), built.skin, &container);
        // An allocator that reports success but gives no container counts as a failure too.
        if (Failed(r) || !container) return Fail("the mesh container was refused", Failed(r) ? r : kFail);
        MeshContainerBase* raw = container.get();
        if (*tail)
            (*tail)->next = std::move(container);
        else
            frame->mesh_container = std::move(container);
        *tail = raw;
        // Runs after linking, so a container whose extra data is refused already belongs to the
        // frame and is destroyed with the tree.
        for (const XObject* data : built.user_data) {
            r = user_data_->LoadMeshChildData(raw, *data);
            if (Failed(r)) return Fail("mesh data refused: " + data->template_name(), r);
        }
        return kOk;
    }

    // May fail with `*out` already set. The caller must then still link or destroy that frame,
    // since it holds whatever was built below it.
    Result BuildFrame(const XObject& o, std::unique_ptr<FrameBase>* out) {
        Result r = allocator_->CreateFrame(o.name(), out);
        if (Failed(r) || !*out) return Fail("the frame was refused", Failed(r) ? r : kFail);
        FrameBase* frame = out->get();
        FrameBase* last_child = nullptr;
        MeshContainerBase* last_container = nullptr;
        for (const auto& child : o.children()) {
            const XObject& c = *child;
            const std::string& t = c.template_name();
            if (t == "FrameTransformMatrix") {
                XValueReader cr(c);
                if (!ReadMatrix(&cr, &frame->transformation)) return Fail("bad frame matrix");
            } else if (t == "Frame") {
                std::unique_ptr<FrameBase> sub;
                r = BuildFrame(c, &sub);
                FrameBase* raw = sub.get();
                // Linked before the result is looked at: a child that failed halfway is then part
                // of the tree, and the cleanup at the top reaches it. It is null only when the
                // allocator gave no frame.
                if (sub) {
                    if (last_child)
                        last_child->sibling = std::move(sub);
                    else
                        frame->first_child = std::move(sub);
                    last_child = raw;
                }
                if (Failed(r)) return r;
            } else if (t == "Mesh") {
                r = AddContainer(c, frame, &last_container);
                if (Failed(r)) return r;
            } else {
                // Whatever is not a matrix, frame or mesh goes to the caller, who can stop the
                // load by returning a failure.
                r = user_data_->LoadFrameChildData(frame, c);
                if (Failed(r)) return Fail("frame data refused: " + t, r);
            }
        }
        // Referenced meshes come after those written inside the frame. Every reference builds a
        // container of its own, even when several frames name the same mesh.
        for (const XObject* ref : o.references()) {
            if (!ref || ref->template_name() != "Mesh") continue;
            r = AddContainer(*ref, frame, &last_container);
            if (Failed(r)) return r;
        }
        return kOk;
    }

    // Makes one channel per Animation child, with separate lists of rotation, scale and
    // translation keys. `tps` is stored with the set, and key times stay in ticks.
    Result BuildAnimationSet(const XObject& o, double tps, std::shared_ptr<AnimationSet>* out) {
        auto channels = std::make_shared<AnimationSet::Channels>();
        for (const auto& child : o.children()) {
            const XObject& a = *child;
            if (a.template_name() != "Animation") continue;
            AnimationChannel ch;
            // A reference by name decides first; a Frame written inside the animation is used only
            // when there is no such name.
            if (!a.reference_names().empty()) ch.frame = RefName(a, 0);
            for (const auto& k : a.children()) {
                if (k->template_name() == "Frame" && ch.frame.empty()) ch.frame = k->name();
                if (k->template_name() != "AnimationKey") continue;
                XValueReader kr(*k);
                uint32_t type, n;
                if (!kr.Uint(&type) || !kr.Count(3, &n)) return Fail("bad animation key");
                // Values expected per key type: 4 for a rotation, 3 for a scale, 3 for a
                // translation and 16 for a matrix. The type is checked before it is used as an
                // index.
                static const uint32_t kValues[5] = {4, 3, 3, 0, 16};
                if (type > 4 || type == 3) return Fail("unknown animation key type");
                for (uint32_t i = 0; i < n; ++i) {
                    uint32_t time, count;
                    // The count must be exactly that of the type. This keeps the reads within `v`
                    // and means the code below uses only values that were read.
                    if (!kr.Uint(&time) || !kr.Uint(&count) || count != kValues[type])
                        return Fail("bad animation key");
                    float v[16];
                    for (uint32_t j = 0; j < count; ++j)
                        if (!kr.Float(&v[j])) return Fail("bad animation key");
                    if (type == 0) {
                        // The file gives w first, while `Quaternion` holds it last.
                        ch.rotation.push_back({double(time), Quaternion{v[1], v[2], v[3], v[0]}});
                    } else if (type == 1) {
                        ch.scale.push_back({double(time), Vector3{v[0], v[1], v[2]}});
                    } else if (type == 2) {
                        ch.translation.push_back({double(time), Vector3{v[0], v[1], v[2]}});
                    } else {
                        // A matrix key is split into one key in each of the three lists at the
                        // same tick, so all channels have the same form whatever the file used.
                        Matrix m;
                        std::memcpy(m.m, v, sizeof m.m);
                        Vector3 s, tr;
                        Quaternion q;
                        if (!MatrixDecompose(&s, &q, &tr, m)) continue;  // a zero scale cannot be split
                        ch.scale.push_back({double(time), s});
                        ch.rotation.push_back({double(time), q});
                        ch.translation.push_back({double(time), tr});
                    }
                }
            }
            // Puts keys in time order even if the file does not, or if several key objects fed one
            // list. The stable sort leaves keys of equal tick in file order.
            auto by_tick = [](const auto& a, const auto& b) { return a.tick < b.tick; };
            std::stable_sort(ch.scale.begin(), ch.scale.end(), by_tick);
            std::stable_sort(ch.rotation.begin(), ch.rotation.end(), by_tick);
            std::stable_sort(ch.translation.begin(), ch.translation.end(), by_tick);
            // Channels find their frame by name, so one without a name could drive nothing and is
            // dropped.
            if (!ch.frame.empty()) channels->push_back(std::move(ch));
        }
        *out = std::make_shared<AnimationSet>(o.name(), tps, std::move(channels));
        return kOk;
    }

private:
    uint32_t options_;
    HierarchyAllocator* allocator_;
    HierarchyUserDataLoader* user_data_;
    // Not null: the entry function puts in a string of its own when the caller wants no message.
    std::string* error_;
};

// Gives the controller the address of each named frame's matrix, so the frames must stay alive
// while it writes to them. Handing the root to the caller later moves only a pointer and leaves
// those addresses valid. Siblings are looped over, children recursed into.
void RegisterOutputs(FrameBase* frame, AnimationController* controller) {
    for (; frame; frame = frame->sibling.get()) {
        if (!frame->name.empty()) controller->RegisterOutput(frame->name, &frame->transformation);
        RegisterOutputs(frame->first_child.get(), controller);
    }
}

// Counts `frame`, its siblings and everything below them. Frames without a name count as well, so
// the number is never less than the outputs `RegisterOutputs` adds.
uint32_t CountFrames(const FrameBase* frame) {
    uint32_t n = 0;
    for (; frame; frame = frame->sibling.get()) n += 1 + CountFrames(frame->first_child.get());
    return n;
}

}  // namespace mesh_hierarchy_local

Result LoadMeshHierarchyFromX(const void* bytes, size_t size, uint32_t options,
                              const std::vector<std::string>& extra_templates, HierarchyAllocator* allocator,
                              HierarchyUserDataLoader* user_data, std::unique_ptr<FrameBase>* root,
                              std::shared_ptr<AnimationController>* controller, std::string* error) {
    using namespace mesh_hierarchy_local;
    std::string local;
    std::string* why = error ? error : &local;
    why->clear();
    // Both results are cleared before the arguments are checked, so they are null after any
    // failure, and neither pointer itself may be null.
    root->reset();
    controller->reset();
    if (!bytes || !allocator || !user_data) return kInvalidCall;
    // Objects handed to the user-data loader live in this document and end with this call, so the
    // loader must copy what it wants to keep.
    XDocument doc;
    if (!doc.Parse(bytes, size, extra_templates, why)) return kInvalidData;

    Loader loader(options, allocator, user_data, why);
    // Looked up in a pass of its own, because the rate may stand behind the animation sets that
    // need it. The last value above zero wins.
    double tps = kDefaultTicksPerSecond;
    for (const auto& o : doc.objects()) {
        if (o->template_name() != "AnimTicksPerSecond") continue;
        XValueReader r(*o);
        uint32_t v;
        if (r.Uint(&v) && v > 0) tps = v;
    }
    // Top-level frames form a sibling chain: `first` owns it and `last` marks its end for adding.
    std::unique_ptr<FrameBase> first;
    FrameBase* last = nullptr;
    std::unique_ptr<FrameBase> loose;  // the frame of meshes outside any frame
    MeshContainerBase* loose_tail = nullptr;
    std::vector<std::shared_ptr<AnimationSet>> sets;
    Result r = kOk;
    // Cleans up after a failure in the loop below. The loose frame is hung onto the chain first,
    // so a single call gives back everything built so far.
    auto fail = [&](Result code) {
        if (loose) {
            if (last)
                last->sibling = std::move(loose);
            else
                first = std::move(loose);
        }
        DestroyMeshHierarchy(std::move(first), allocator);
        return code;
    };
    for (const auto& o : doc.objects()) {
        const std::string& t = o->template_name();
        if (t == "Frame") {
            std::unique_ptr<FrameBase> frame;
            r = loader.BuildFrame(*o, &frame);
            FrameBase* raw = frame.get();
            // As in `BuildFrame`, a frame that failed halfway is linked first so that `fail` can
            // reach it.
            if (frame) {
                if (last)
                    last->sibling = std::move(frame);
                else
                    first = std::move(frame);
                last = raw;
            }
            if (Failed(r)) return fail(r);
        } else if (t == "Mesh") {
            // The first mesh outside any frame creates one nameless frame, and later ones are
            // added to it.
            if (!loose) {
                r = allocator->CreateFrame("", &loose);
                if (Failed(r) || !loose) return fail(Failed(r) ? r : kFail);
            }
            r = loader.AddContainer(*o, loose.get(), &loose_tail);
            if (Failed(r)) return fail(r);
        } else if (t == "AnimationSet") {
            if (sets.size() >= kMaxAnimationSets) return fail(loader.Fail("too many animation sets"));
            std::shared_ptr<AnimationSet> set;
            r = loader.BuildAnimationSet(*o, tps, &set);
            if (Failed(r)) return fail(r);
            sets.push_back(std::move(set));
        } else if (t != "AnimTicksPerSecond" && t != "Header" && t != "Material") {
            r = user_data->LoadTopLevelData(*o);
            if (Failed(r)) return fail(loader.Fail("top-level data refused: " + t, r));
        }
    }
    // The loose frame goes last, so frames of the file come before it and the root is a real one
    // whenever the file has any.
    if (loose) {
        FrameBase* raw = loose.get();
        if (last)
            last->sibling = std::move(loose);
        else
            first = std::move(loose);
        last = raw;
    }
    // A file with nothing but animations ends here too, since there is no frame for them to move.
    if (!first) {
        *why = "the file holds no frame and no mesh";
        return kInvalidData;
    }
    // Without animation sets the caller gets a null controller along with a valid tree. The room
    // for outputs is taken from the finished tree, so this has to wait until the loose frame is
    // linked.
    if (!sets.empty()) {
        auto c = std::make_shared<AnimationController>(std::max(1u, CountFrames(first.get())),
                                                       static_cast<uint32_t>(sets.size()), 2, 64);
        for (auto& s : sets) c->RegisterAnimationSet(s);
        RegisterOutputs(first.get(), c.get());
        // The first set in file order is put on track 0 and switched on, so the controller has
        // something to play from the start.
        c->SetTrackAnimationSet(0, sets.front());
        c->SetTrackEnable(0, true);
        *controller = std::move(c);
    }
    *root = std::move(first);
    return kOk;
}

// Gives every container and frame back to the allocator one at a time, children before their
// parent. Without an allocator the pieces are simply deleted as their pointers are overwritten.
void DestroyMeshHierarchy(std::unique_ptr<FrameBase> root, HierarchyAllocator* allocator) {
    // Iterative over siblings, recursive over children (depth is bounded by the reader).
    while (root) {
        // Sibling, children and containers are taken out first, so the frame handed over owns
        // nothing more and deleting it cannot pull down the rest of the tree.
        std::unique_ptr<FrameBase> next = std::move(root->sibling);
        DestroyMeshHierarchy(std::move(root->first_child), allocator);
        std::unique_ptr<MeshContainerBase> c = std::move(root->mesh_container);
        while (c) {
            // Detached before the container is given away; otherwise the whole remaining list
            // would go with it.
            std::unique_ptr<MeshContainerBase> after = std::move(c->next);
            if (allocator) allocator->DestroyMeshContainer(std::move(c));
            c = std::move(after);
        }
        if (allocator) allocator->DestroyFrame(std::move(root));
        root = std::move(next);
    }
}

// Depth first: a frame, then everything below it, then its next sibling. If names repeat, the
// first in this order is found. The siblings of `root` are searched too, which matters because
// top-level frames are siblings. A null root gives null.
FrameBase* FindFrame(FrameBase* root, const std::string& name) {
    for (; root; root = root->sibling.get()) {
        if (root->name == name) return root;
        if (FrameBase* f = FindFrame(root->first_child.get(), name)) return f;
    }
    return nullptr;
}

}  // namespace platform::d3d
