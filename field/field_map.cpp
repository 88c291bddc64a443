/*
 * Loads field meshes, prepares their subsets for drawing and draws the field with a caller's
 * objects mixed in between its stages. CFieldMap::Load passes prepare_subset to the model loader
 * as a callback; that function picks the material and draw function, loads extra textures, extends
 * the vertex format and gathers flags and water data in a load_context_t, which Load then merges
 * into the SFieldState common to all maps. The first map creates that state and the last one
 * destroyed releases it together with the shadow map and shader. Drawing lends the state a hook
 * for the length of one call. Nothing here locks, so the maps have to be used from one thread.
 */
#include "field/field_map.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "field/field_extend.h"
#include "field/field_settings.h"
#include "field/field_shader.h"
#include "field/shadow_map.h"
#include "field/subset_draw.h"
#include "field/xfile_extend.h"
#include "graphics/d3d_effect.h"
#include "olib/log.h"
#include "platform/d3d/device.h"
#include "platform/d3d/mesh.h"

namespace quenlow::field {

namespace field_map_local {

// The list holds plain pointers that the CFieldMap constructor adds and the destructor removes; it
// owns none of them. The state is owned here and lives as long as at least one map exists, or from
// an earlier FieldState call.
struct maps_t {
    std::vector<CFieldMap*> list;
    std::unique_ptr<SFieldState> state;
};

maps_t& maps() {
    // A local static is built on first use, so a map made during static initialisation already
    // finds the list.
    static maps_t m;
    return m;
}

// What one load gathers from its subsets.
struct load_context_t {
    // The extension is borrowed for the length of one load and may be null, in which case the
    // subsets get the default material entry.
    const CXFileExtend* extension = nullptr;
    void* argument = nullptr;
    uint32_t flags = 0;
    float sums[6] = {};  // x sum, highest top, z sum, x sum, lowest bottom, z sum
    d3d::Vector3 water_normal;
    int32_t count = 0;
};

// The final slash is kept so that a file name can be appended directly; a path without a folder
// gives an empty string.
std::string folder_of(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The path of a texture that has really been loaded wins over the name in the material; an
// attribute beyond both lists gives an empty string, which callers treat as no texture.
std::string texture_path(MeshContainer* c, uint32_t attribute) {
    if (attribute < c->textures.size() && c->textures[attribute] && !c->textures[attribute]->path.empty())
        return c->textures[attribute]->path;
    return attribute < c->materials.size() ? c->materials[attribute].texture_filename : std::string();
}

TextureRef load_texture(const std::string& path) {
    D3DTexture* t = nullptr;
    if (d3d::Failed(
            D3DTexture::NewFromFile(path.c_str(), 0, 0, d3d::Format::Unknown, d3d::Pool::Managed, &t)))
        return {};
    // Adopt takes over the reference made by the load. A failed load returns an empty reference
    // instead, so callers store the result without a test.
    return TextureRef::Adopt(t);
}

// The frame files of an animated texture: the digits at the end of the name are the
// first number and its width ("wave08.png" → wave08, wave09, wave10).
std::vector<std::string> frame_names(const std::string& file, size_t frames) {
    const size_t dot = file.find_last_of('.');
    const std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : file.substr(dot);
    // At most nine digits are taken, so the number, up to 999999999, fits a 32-bit long and stol
    // cannot overflow.
    size_t digits = 0;
    while (digits < stem.size() && digits < 9 &&
           std::isdigit(static_cast<unsigned char>(stem[stem.size() - 1 - digits])))
        ++digits;
    const std::string head = stem.substr(0, stem.size() - digits);
    const long first = digits ? std::stol(stem.substr(stem.size() - digits)) : 0;
    std::vector<std::string> names;
    for (size_t k = 0; k < frames; ++k) {
        std::string number = std::to_string(first + static_cast<long>(k));
        // Zeros keep the original width, but a number may outgrow it: wave98 with three frames
        // gives wave98, wave99, wave100. A name without digits counts from 0, so wave.png becomes
        // wave0.png, wave1.png and so on.
        if (number.size() < digits) number.insert(0, digits - number.size(), '0');
        names.push_back(head + number + extension);
    }
    return names;
}

// Face normals summed per vertex (so larger faces weigh more), normalised: for meshes
// without normals that a normal-mapped subset lights.
void compute_normals(d3d::Mesh& mesh) {
    const int32_t at = d3d::FvfElementOffset(mesh.fvf(), d3d::DeclUsage::Normal, 0);
    if (at < 0) return;
    const uint32_t count = mesh.vertex_count(), stride = mesh.stride();
    std::vector<d3d::Vector3> sums(count, d3d::Vector3{0, 0, 0});
    const auto position = [&](uint32_t v) {
        d3d::Vector3 p;
        // The position is the first element of a vertex in this format, so it is read at offset 0.
        std::memcpy(&p, mesh.vertices() + size_t{v} * stride, sizeof p);
        return p;
    };
    const std::vector<uint32_t>& indices = mesh.indices();
    for (size_t f = 0; f + 2 < indices.size(); f += 3) {
        const uint32_t a = indices[f], b = indices[f + 1], c = indices[f + 2];
        // A face pointing past the vertex buffer is left out, since its corners would be read and
        // its sums written out of bounds.
        if (a >= count || b >= count || c >= count) continue;
        d3d::Vector3 n;
        // The cross product is twice as long as the face's area, and adding it without normalising
        // is what gives the larger faces their weight.
        d3d::Vec3Cross(&n, position(b) - position(a), position(c) - position(a));
        sums[a] = sums[a] + n;
        sums[b] = sums[b] + n;
        sums[c] = sums[c] + n;
    }
    for (uint32_t v = 0; v < count; ++v) {
        const float length = d3d::Vec3Length(sums[v]);
        // A vertex that no face uses, or whose face normals cancel out, has no direction to
        // normalise and gets straight up.
        const d3d::Vector3 n = length > 0 ? sums[v] * (1.0f / length) : d3d::Vector3{0, 1, 0};
        std::memcpy(mesh.vertices() + size_t{v} * stride + static_cast<size_t>(at), &n, sizeof n);
    }
}

// A normal-mapped mesh keeps its tangent frame in two sets of three texture coordinates
// past the second layer's set 1.
constexpr uint32_t kTangentSet = d3d::kTangentTexSet, kBinormalSet = d3d::kBinormalTexSet;
// The format stores the component count of each coordinate set in its own bits; masking both frame
// sets and comparing with kFrameSizes tests in one step that each holds three floats.
constexpr uint32_t kFrameSizeMask =
    d3d::fvf::TexCoordSizeMask(kTangentSet) | d3d::fvf::TexCoordSizeMask(kBinormalSet);
constexpr uint32_t kFrameSizes = d3d::fvf::TexCoordSize3(kTangentSet) | d3d::fvf::TexCoordSize3(kBinormalSet);

uint32_t texture_sets(uint32_t fvf) {
    return (fvf & d3d::fvf::kTexCountMask) >> d3d::fvf::kTexCountShift;
}

// The offset must be one that FvfElementOffset found: a -1 cast to size_t would address memory far
// outside the buffer. The same holds for write_vector.
d3d::Vector3 read_vector(const d3d::Mesh& mesh, uint32_t v, int32_t at) {
    d3d::Vector3 out;
    std::memcpy(&out, mesh.vertices() + size_t{v} * mesh.stride() + static_cast<size_t>(at), sizeof out);
    return out;
}

void write_vector(d3d::Mesh& mesh, uint32_t v, int32_t at, const d3d::Vector3& value) {
    std::memcpy(mesh.vertices() + size_t{v} * mesh.stride() + static_cast<size_t>(at), &value, sizeof value);
}

// The tangent of every vertex (where texture coordinate u grows, from the faces around
// it weighted by their area), made square to the normal, then stored as the normal-map
// program reads it: T × N in the tangent set, T turned about N by atan2(−N.z, N.x) in
// the binormal set. False when the mesh lacks a part the frame needs.
bool compute_tangent_frame(d3d::Mesh& mesh) {
    const uint32_t fvf = mesh.fvf();
    const int32_t normal_at = d3d::FvfElementOffset(fvf, d3d::DeclUsage::Normal, 0);
    const int32_t uv_at = d3d::FvfElementOffset(fvf, d3d::DeclUsage::TexCoord, 0);
    const int32_t tangent_at = d3d::FvfElementOffset(fvf, d3d::DeclUsage::TexCoord, kTangentSet);
    const int32_t binormal_at = d3d::FvfElementOffset(fvf, d3d::DeclUsage::TexCoord, kBinormalSet);
    // Everything the frame needs is checked before the first write, so a false result leaves the
    // mesh unchanged.
    if (normal_at < 0 || uv_at < 0 || tangent_at < 0 || binormal_at < 0 ||
        (fvf & kFrameSizeMask) != kFrameSizes)
        return false;
    const uint32_t count = mesh.vertex_count();
    const auto uv = [&](uint32_t v) {
        float out[2];
        std::memcpy(out, mesh.vertices() + size_t{v} * mesh.stride() + static_cast<size_t>(uv_at),
                    sizeof out);
        return std::pair<float, float>{out[0], out[1]};
    };
    std::vector<d3d::Vector3> sums(count, d3d::Vector3{0, 0, 0});
    const std::vector<uint32_t>& indices = mesh.indices();
    for (size_t f = 0; f + 2 < indices.size(); f += 3) {
        const uint32_t a = indices[f], b = indices[f + 1], c = indices[f + 2];
        if (a >= count || b >= count || c >= count) continue;
        const d3d::Vector3 pa = read_vector(mesh, a, 0);
        const d3d::Vector3 e1 = read_vector(mesh, b, 0) - pa, e2 = read_vector(mesh, c, 0) - pa;
        const auto [ua, va] = uv(a);
        const auto [ub, vb] = uv(b);
        const auto [uc, vc] = uv(c);
        const float du1 = ub - ua, dv1 = vb - va, du2 = uc - ua, dv2 = vc - va;
        // The two edges are combined so that the change in v cancels and the direction of growing
        // u remains. With edges (2, 0, 0) and (0, 0, 2) and uv steps (1, 0) and (0, 1), r is 1 and
        // t is (2, 0, 0).
        const float r = du1 * dv2 - du2 * dv1;
        // r is 0 when the three texture coordinates lie on one line; such a face has no u
        // direction and adds nothing.
        if (r == 0.0f || !std::isfinite(r)) continue;
        d3d::Vector3 t = (e1 * dv2 - e2 * dv1) * (1.0f / r), area;
        const float length = d3d::Vec3Length(t);
        if (!(length > 0.0f) || !std::isfinite(length)) continue;
        d3d::Vec3Cross(&area, e1, e2);
        // The length of t depends on how the texture is stretched, so it is replaced by twice the
        // face's area. In the example above the cross product has length 4, and t becomes (4, 0,
        // 0).
        t = t * (d3d::Vec3Length(area) / length);
        sums[a] = sums[a] + t;
        sums[b] = sums[b] + t;
        sums[c] = sums[c] + t;
    }
    for (uint32_t v = 0; v < count; ++v) {
        d3d::Vector3 n = read_vector(mesh, v, normal_at);
        const float n_length = d3d::Vec3Length(n);
        if (!(n_length > 0.0f) || !std::isfinite(n_length)) continue;  // no frame: the program derives one
        n = n * (1.0f / n_length);
        // Subtracting the part along the normal leaves the part in the surface: for n (0, 1, 0) a
        // sum of (3, 4, 0) becomes (3, 0, 0).
        d3d::Vector3 t = sums[v] - n * d3d::Vec3Dot(n, sums[v]);
        // The limit is relative to the sum, so a remainder made of rounding noise counts as no
        // direction at any mesh scale; the tiny added term covers a sum of exactly zero, and the
        // negation also catches NaN. The substitute crosses n with the y axis, or with x when n is
        // nearly vertical, because nearly parallel vectors give a useless product.
        if (!(d3d::Vec3Length(t) > 1e-6f * (d3d::Vec3Length(sums[v]) + 1e-20f))) {
            // No texture direction here: any direction along the surface.
            d3d::Vec3Cross(&t, n, std::fabs(n.y) < 0.9f ? d3d::Vector3{0, 1, 0} : d3d::Vector3{1, 0, 0});
        }
        d3d::Vec3Normalize(&t, t);
        d3d::Vector3 tangent, binormal;
        d3d::Vec3Cross(&tangent, t, n);
        d3d::Matrix turn;
        // The turn is about the normal itself, so the result stays in the surface. For a normal
        // along +x the angle is 0 and the vector is unchanged; for one along +z it is -90 degrees.
        d3d::MatrixRotationAxis(&turn, n, std::atan2(-n.z, n.x));
        d3d::Vec3TransformNormal(&binormal, t, turn);
        write_vector(mesh, v, tangent_at, tangent);
        write_vector(mesh, v, binormal_at, binormal);
    }
    return true;
}

// Grows the mesh's vertex format by a diffuse colour (filled white), for a second layer
// by a second set of texture coordinates and for normal mapping by normals (computed
// when the mesh had none) and a tangent frame. The clone replaces the container's mesh;
// for a skinned container it replaces the bind-pose mesh the skin reads, and the drawn
// mesh is made again from it.
void grow_vertex_format(MeshContainer* c, bool second_layer, bool normal_map) {
    const bool skinned = c->skin_info && c->bind_mesh;
    // This is a reference to the container's own pointer, not a copy: once bind_mesh or mesh is
    // assigned below, it names the new mesh. Anything needed from the old one has to be read
    // before that.
    const std::shared_ptr<d3d::Mesh>& source = skinned ? c->bind_mesh : c->mesh;
    if (!source) return;
    uint32_t fvf = source->fvf();
    const uint32_t source_sets = texture_sets(fvf);
    const bool add_colour = !(fvf & d3d::fvf::kDiffuse);
    const bool add_normals = normal_map && !(fvf & d3d::fvf::kNormal);
    const bool add_frame =
        normal_map && (source_sets <= kBinormalSet || (fvf & kFrameSizeMask) != kFrameSizes);
    fvf |= d3d::fvf::kDiffuse;
    if (add_normals) fvf |= d3d::fvf::kNormal;
    uint32_t sets = source_sets;
    // The format stores a count and not a list, so reaching a high set means declaring all the
    // sets below it too. Taking the maximum keeps sets the mesh already has.
    if (second_layer) sets = std::max(sets, 2u);
    if (add_frame) {
        sets = std::max(sets, kBinormalSet + 1);
        fvf = (fvf & ~kFrameSizeMask) | kFrameSizes;
    }
    fvf = (fvf & ~d3d::fvf::kTexCountMask) | d3d::fvf::Tex(sets);
    // A container is visited once for each of its subsets, so later ones usually find the format
    // in place and stop here. A skinned container also needs its drawn mesh in that format before
    // it may stop.
    if (fvf == source->fvf() && (!skinned || (c->mesh && c->mesh->fvf() == fvf))) return;
    std::shared_ptr<d3d::Mesh> clone, drawn;
    // The work is done on the clone and the container is changed at the end, so a failure here
    // leaves the old mesh in use.
    if (d3d::Failed(source->CloneFvf(source->options(), fvf, &clone)) || !clone) {
        WriteLogLine("CFieldMap::Load: the mesh of \"%s\" cannot be cloned.", c->name.c_str());
        return;
    }
    // White is neutral where the vertex colour is multiplied with the texture, so adding the
    // element does not tint the mesh.
    if (add_colour) {
        const int32_t at = d3d::FvfElementOffset(fvf, d3d::DeclUsage::Color, 0);
        const uint32_t white = 0xFFFFFFFFu;
        for (uint32_t v = 0; at >= 0 && v < clone->vertex_count(); ++v)
            std::memcpy(clone->vertices() + size_t{v} * clone->stride() + static_cast<size_t>(at), &white, 4);
    }
    // Normals have to be in place before the tangent frame, which is built square to them.
    if (add_normals) compute_normals(*clone);
    // A mesh without texture coordinates has no direction for the frame.
    if (add_frame && (source_sets == 0 || !compute_tangent_frame(*clone)))
        WriteLogLine("D3DXComputeTangent: error.");
    if (skinned) {
        // The second clone is made before anything in the container changes. The skin, the
        // bind-pose mesh and the drawn mesh then switch format together, because skinning reads
        // one mesh and writes the other.
        if (d3d::Failed(clone->CloneFvf(clone->options(), fvf, &drawn)) || !drawn) {
            WriteLogLine("CFieldMap::Load: the mesh of \"%s\" cannot be cloned.", c->name.c_str());
            return;
        }
        c->skin_info->SetFvf(fvf);
        c->bind_mesh = clone;
        c->mesh = drawn;
    } else {
        c->mesh = clone;
    }
}

void set_second_coordinates(MeshContainer* c, const SSubset& s, float su, float sv) {
    d3d::Mesh& mesh = *c->mesh;
    const int32_t t0 = d3d::FvfElementOffset(mesh.fvf(), d3d::DeclUsage::TexCoord, 0);
    const int32_t t1 = d3d::FvfElementOffset(mesh.fvf(), d3d::DeclUsage::TexCoord, 1);
    // Set 1 can be absent, for instance when growing the format failed; the subset then goes
    // without second coordinates.
    if (t0 < 0 || t1 < 0) return;
    for (const uint16_t i : s.indices) {
        if (i >= mesh.vertex_count()) continue;
        uint8_t* v = mesh.vertices() + size_t{i} * mesh.stride();
        float uv[2];
        std::memcpy(uv, v + t0, sizeof uv);
        // The source is always set 0 and the target set 1, so an index that occurs several times
        // is not scaled twice: (0.5, 0.25) with scales 4 and 2 gives (2, 0.5) each time. A vertex
        // used by two subsets keeps the scale of the one prepared last.
        uv[0] *= su;
        uv[1] *= sv;
        std::memcpy(v + t1, uv, sizeof uv);
    }
}

void add_water(load_context_t& context, MeshContainer* c, const SSubset& s) {
    d3d::Vector3 lo, hi;
    // A box with lo above hi means that the subset has no usable vertex, so it is not counted.
    if (d3d::Failed(IndexedBoundingBox(c->mesh.get(), s.indices, &lo, &hi)) || lo.x > hi.x) return;
    context.sums[0] += s.centre.x;
    context.sums[2] += s.centre.z;
    context.sums[3] += s.centre.x;
    context.sums[5] += s.centre.z;
    context.sums[1] = std::max(context.sums[1] + s.centre.y, hi.y);
    context.sums[4] = std::min(context.sums[4] + s.centre.y, lo.y);
    ++context.count;
    const d3d::Mesh& mesh = *c->mesh;
    const int32_t at = d3d::FvfElementOffset(mesh.fvf(), d3d::DeclUsage::Normal, 0);
    if (at < 0) return;
    for (const uint16_t i : s.indices) {
        if (i >= mesh.vertex_count()) continue;
        d3d::Vector3 n;
        std::memcpy(&n, mesh.vertices() + size_t{i} * mesh.stride() + static_cast<size_t>(at), sizeof n);
        // Of all the vertices in the load's water and reflecting subsets, the normal with the
        // largest y is kept, the one with the greatest upward part.
        if (n.y > context.water_normal.y) context.water_normal = n;
    }
}

HRESULT prepare_subset(load_context_t& context, MeshContainer* c, SSubset& s) {
    namespace mf = material_flag;
    // A subset with a draw function or material has been prepared already. It is left as it is and
    // adds neither flags nor water data to this load's context.
    if (s.draw || s.material || !c->mesh) return S_OK;
    const uint32_t a = s.attribute;
    const std::string texture = texture_path(c, a);
    const SMaterialEntry* entry = nullptr;
    if (context.extension) {
        // The material's own name is tried before the texture's file name, so an entry for one
        // material can differ from the general entry for its texture. If neither matches, the
        // default entry applies.
        if (a < c->material_names.size() && !c->material_names[a].empty())
            entry = context.extension->FindEntry(SMaterialEntry::kMaterial, c->material_names[a].c_str());
        if (!entry && !texture.empty())
            entry =
                context.extension->FindEntry(SMaterialEntry::kTexture, FileNamePart(texture.c_str()).c_str());
    }
    static const SMaterialEntry kDefaultEntry;
    if (!entry) entry = &kDefaultEntry;

    auto material = std::make_unique<SFieldMaterialExtend>();
    // The common part is copied into a material owned by this subset, so changes made below, such
    // as loading the frames, do not reach the entry, which other subsets may use as well.
    static_cast<SCommonMaterialExtend&>(*material) = *entry;
    s.blend = entry->blend;
    s.layer = entry->layer;
    s.flags = entry->flags;

    const field_settings_t settings = FieldSettings();
    // Effects the settings or the depth buffer cannot support are removed before the flags are
    // examined, so the load does not report them either. Water with refraction, for example, is
    // then handled as plain water.
    if (!settings.pixel_shaders || !settings.vertex_shaders)
        s.flags &= ~(mf::kReflect | mf::kNormalMap | mf::kCubeMap | mf::kRefraction);
    if (!DepthHasStencil()) s.flags &= ~(mf::kPocket | mf::kClip);

    s.draw = StandardDraw;
    // The four kinds exclude one another and the first match wins: a subset marked both
    // translucent and water is treated as translucent and does not raise the water flag.
    // Reflection is tested apart and can join any of them.
    if (s.flags & mf::kTranslucent) {
        context.flags |= field_flag::kTranslucent;
        s.SetUpdate(TranslucentFade, true);
        s.draw = TranslucentDraw;
        if (a < c->materials.size()) material->material_alpha = c->materials[a].material.diffuse.a;
    } else if (s.flags & mf::kPocket) {
        context.flags |= field_flag::kPocket;
        s.blend = kBlendCopy;
    } else if (s.flags & mf::kClip) {
        context.flags |= field_flag::kClip;
        s.blend = kBlendCopy;
        s.draw = ClipDraw;
    } else if (s.flags & mf::kWater) {
        context.flags |= field_flag::kWater;
        if ((s.flags & mf::kRefraction) && (s.flags & mf::kNormalMap))
            context.flags |= field_flag::kRefraction;
    }
    if (s.flags & mf::kReflect) context.flags |= field_flag::kReflect;

    // The second layer, the cube map and the animation frames are all looked for in the folder of
    // the main texture.
    const std::string folder = folder_of(texture);
    if (s.flags & mf::kSecondLayer) {
        context.flags |= field_flag::kSecondLayer;
        // The name comes from the material data, so one that leads out of the data folder is
        // refused. The second texture is then not loaded, though the subset keeps its flag.
        if (IsSafeDataName(material->second_texture, "@multi") && a < c->second_textures.size())
            c->second_textures[a] = load_texture(folder + material->second_texture);
    }
    if (s.flags & mf::kNormalMap) context.flags |= field_flag::kNormalMap;
    if (s.flags & mf::kCubeMap) {
        context.flags |= field_flag::kCubeMap;
        if (IsSafeDataName(material->cube_map, "@cubemap")) {
            const std::string path = folder + material->cube_map;
            // A cube map that is already loaded is shared; otherwise a new texture is built and
            // its first reference adopted.
            if (D3DTexture* found = D3DTexture::Find(path.c_str(), true, d3d::Format::Unknown)) {
                material->cube_texture = TextureRef::Share(found);
            } else {
                // Until Adopt succeeds this function holds the reference itself, so the failure
                // branch has to release it.
                D3DTexture* cube = D3DTexture::Construct();
                if (d3d::Succeeded(cube->CreateCubeTexFromFile(path.c_str())))
                    material->cube_texture = TextureRef::Adopt(cube);
                else
                    cube->Release();
            }
        }
    }
    // The entry sets the number of frames by the size of the list; the files are named after the
    // main texture, so without one there is nothing to load. A frame that fails to load stays as
    // an empty reference.
    if (!material->frames.empty() && !texture.empty()) {
        const std::vector<std::string> names =
            frame_names(FileNamePart(texture.c_str()), material->frames.size());
        for (size_t k = 0; k < names.size(); ++k) material->frames[k] = load_texture(folder + names[k]);
    }
    // Copied again because the pocket and clip branches may have changed the blend since the entry
    // was taken over.
    material->blend = s.blend;

    // This may replace c->mesh, and it adds the colours, second coordinates and normals that the
    // steps below read or write, so it has to run before them.
    grow_vertex_format(c, (s.flags & mf::kSecondLayer) != 0, (s.flags & mf::kNormalMap) != 0);
    // The colours of the whole mesh are kept, not just those of this subset, so that the list can
    // be indexed by vertex number.
    if ((s.flags & mf::kBump) && material->saved_colours.empty()) {
        const int32_t at = d3d::FvfElementOffset(c->mesh->fvf(), d3d::DeclUsage::Color, 0);
        for (uint32_t v = 0; at >= 0 && v < c->mesh->vertex_count(); ++v) {
            uint32_t colour;
            std::memcpy(&colour,
                        c->mesh->vertices() + size_t{v} * c->mesh->stride() + static_cast<size_t>(at), 4);
            material->saved_colours.push_back(colour);
        }
    }
    if (s.flags & mf::kSecondLayer)
        set_second_coordinates(c, s, material->second_scale_u, material->second_scale_v);
    if (s.flags & (mf::kWater | mf::kReflect)) add_water(context, c, s);
    if (s.flags & mf::kTranslucent) {
        d3d::Vector3 lo, hi;
        if (d3d::Succeeded(IndexedBoundingBox(c->mesh.get(), s.indices, &lo, &hi)) && lo.x <= hi.x) {
            material->translucency_int = 2;
            std::memcpy(material->box_min, &lo, sizeof material->box_min);
            std::memcpy(material->box_max, &hi, sizeof material->box_max);
        } else {
            // The flag, the update function and the draw function were set together above, so they
            // are taken back together when the subset has no box.
            s.flags &= ~mf::kTranslucent;
            s.SetUpdate(nullptr);
            s.draw = StandardDraw;
        }
    }
    // Storing the material comes last; from then on the test at the top regards the subset as
    // prepared.
    s.material = std::move(material);
    return S_OK;
}

// The render and sampler states the field passes change.
struct layer_states_t {
    // The values are stored by position in these lists. A state that a pass changes has to be
    // listed here, or it will carry over between the field and the layer's objects. Samplers are
    // covered for stage 0 alone.
    static constexpr uint32_t kStates[] = {
        d3d::rs::kAlphaBlendEnable, d3d::rs::kSrcBlend,        d3d::rs::kDestBlend,
        d3d::rs::kAlphaTestEnable,  d3d::rs::kAlphaFunc,       d3d::rs::kAlphaRef,
        d3d::rs::kZEnable,          d3d::rs::kZWriteEnable,    d3d::rs::kZFunc,
        d3d::rs::kCullMode,         d3d::rs::kFogEnable,       d3d::rs::kFogColor,
        d3d::rs::kLighting,         d3d::rs::kSpecularEnable,  d3d::rs::kStencilEnable,
        d3d::rs::kShadeMode,        d3d::rs::kClipPlaneEnable, d3d::rs::kDiffuseMaterialSource};
    static constexpr uint32_t kSamplerStates[] = {d3d::ss::kAddressU, d3d::ss::kAddressV, d3d::ss::kMinFilter,
                                                  d3d::ss::kMagFilter, d3d::ss::kMaxAnisotropy};
    uint32_t values[std::size(kStates)] = {};
    uint32_t samplers[std::size(kSamplerStates)] = {};

    void capture() {
        d3d::Device* device = D3DDevice();
        if (!device) return;
        for (size_t i = 0; i < std::size(kStates); ++i) device->GetRenderState(kStates[i], &values[i]);
        for (size_t i = 0; i < std::size(kSamplerStates); ++i)
            device->GetSamplerState(0, kSamplerStates[i], &samplers[i]);
    }
    void apply() const {
        d3d::Device* device = D3DDevice();
        if (!device) return;
        for (size_t i = 0; i < std::size(kStates); ++i) device->SetRenderState(kStates[i], values[i]);
        for (size_t i = 0; i < std::size(kSamplerStates); ++i)
            device->SetSamplerState(0, kSamplerStates[i], samplers[i]);
    }
};

void release_state() {
    maps_t& m = maps();
    // With the pointer reset, FieldStateExists answers false until FieldState or the next first
    // map makes a new state.
    m.state.reset();
    ReleaseShadowMap();
    ReleaseFieldShader();
}

}  // namespace field_map_local

// Creates the state on demand, so it can be called before any map exists; FieldStateExists asks
// without creating. Do not keep the reference: the state is replaced when the first map is
// constructed and freed when the last one goes.
SFieldState& FieldState() {
    auto& m = field_map_local::maps();
    if (!m.state) m.state = std::make_unique<SFieldState>();
    return *m.state;
}

bool FieldStateExists() {
    return field_map_local::maps().state != nullptr;
}

bool IsSafeDataName(const std::string& name, const char* purpose) {
    // An empty name simply means that none was given, so it is turned down without a log line.
    if (name.empty()) return false;
    // A leading slash or a colon would make the path absolute or name a drive, and the folder put
    // in front would no longer confine it.
    bool safe = name[0] != '\\' && name[0] != '/' && name.find(':') == std::string::npos;
    size_t start = 0;
    while (safe && start <= name.size()) {
        const size_t end = name.find_first_of("\\/", start);
        const std::string part =
            name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Whole path parts are compared, so `a/../b.png` is refused while `a..b.png` passes.
        if (part == "..") safe = false;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (!safe)
        WriteLogLine("CFieldMap: %s \"%s\" is refused: it leaves the data folder.", purpose, name.c_str());
    return safe;
}

CFieldMap::CFieldMap() {
    auto& m = field_map_local::maps();
    // The first map starts with a fresh state, even if an earlier FieldState call had already made
    // one.
    if (m.list.empty()) m.state = std::make_unique<SFieldState>();
    m.list.push_back(this);
}

CFieldMap::~CFieldMap() {
    // The model is let go while the shared state, shadow map and shader still exist; they may be
    // released a few lines below.
    model_.reset();
    auto& m = field_map_local::maps();
    m.list.erase(std::remove(m.list.begin(), m.list.end(), this), m.list.end());
    if (m.list.empty()) field_map_local::release_state();
}

std::shared_ptr<CModel> CFieldMap::Load(const char* path, const CXFileExtend* extension, void* argument,
                                        const d3d::Matrix* matrix, bool private_copy) {
    using field_map_local::load_context_t;
    load_context_t context;
    context.extension = extension;
    context.argument = argument;
    // Dropping the old model first means a failed load leaves the map empty. It also keeps the
    // search below from finding this map itself when the same mesh is loaded again.
    model_.reset();
    if (!path) return nullptr;
    const std::string mesh_name = FileNamePart(path);
    // Asked before loading: if another map already holds this mesh, its flags and water have been
    // merged, and merging them again would count the same surface twice.
    const bool shared_elsewhere = FindFieldMapByModel(mesh_name.c_str()) != nullptr;
    auto model = std::make_shared<CModel>();
    // The callback holds the context by reference, so it may be used just during this call, which
    // is also when the context is filled.
    const HRESULT r = model->Load(
        path,
        [&context](MeshFrame*, MeshContainer* c, SSubset& s) {
            return field_map_local::prepare_subset(context, c, s);
        },
        matrix, private_copy);
    if (d3d::Failed(r) || !model->mesh()) return nullptr;
    model_ = model;
    if (!shared_elsewhere) {
        SFieldState& state = FieldState();
        // Flags are added and not taken away, so they describe everything loaded since the state
        // was made, including models released since.
        state.field_flags |= context.flags | field_flag::kEveryLoad;
        if (context.count != 0) {
            // The x and z sums become means over the counted subsets: centres at x 10 and 30 give
            // 20.
            const float n = static_cast<float>(context.count);
            water_record_t w;
            w.values[0] = context.sums[0] / n;
            w.values[1] = context.sums[1];
            w.values[2] = context.sums[2] / n;
            w.point = {context.sums[3] / n, context.sums[4], context.sums[5] / n};
            d3d::Vec3Normalize(&w.normal, context.water_normal);
            water_record_t& old = state.water;
            // A stored normal with a length shows that an earlier load left water, and the two
            // records are averaged. Each new load weighs as much as all earlier ones together: x
            // values of 0, 10 and 20 give 5 and then 12.5, so the order of loading matters.
            if (d3d::Vec3Dot(old.normal, old.normal) > 0.0f) {
                for (int i = 0; i < 3; ++i) w.values[i] = (w.values[i] + old.values[i]) * 0.5f;
                w.point = (w.point + old.point) * 0.5f;
                w.normal = (w.normal + old.normal) * 0.5f;
            }
            old = w;
            // The plane is derived from the merged record, so it has to be computed after the
            // averaging.
            d3d::PlaneFromPointNormal(&state.water_plane, w.point, w.normal);
        }
    }
    return model_;
}

void CFieldMap::advance(double step) {
    UpdateModels(step, nullptr);
}

void CFieldMap::draw(const stage_callback_t& at_stage) {
    SFieldState& state = FieldState();
    // The layer draws its objects at the stages with the states it set before the
    // field; the field's own states come back after each stage.
    field_map_local::layer_states_t layer;
    // Taken before DrawField changes anything, so these are the states the layer's objects expect.
    layer.capture();
    // The hook refers to the caller's callback and to a local of this method, so it is valid just
    // for the DrawField call below.
    state.hook = [&at_stage, &layer](int32_t stage, uint32_t pass_flags, CModel*) {
        if (!at_stage) return 1;
        // Outside the main pass the objects are drawn with the states that pass has set, so
        // nothing is swapped.
        if (pass_flags != pass_flag::kMain) {
            at_stage(stage, static_cast<int32_t>(pass_flags));
            return 1;
        }
        // The field's states are captured anew at each stage, since they differ from one stage to
        // the next, and are put back once the layer's objects are drawn.
        field_map_local::layer_states_t field;
        field.capture();
        layer.apply();
        at_stage(stage, static_cast<int32_t>(pass_flags));
        field.apply();
        return 1;
    };
    DrawField(nullptr, &description, nullptr, model_.get());
    // Cleared before the locals it refers to go out of scope; a later call through it would use
    // dead references.
    state.hook = nullptr;
}

void CFieldMap::release_objects() {
    // This drops the map's own share: a model held elsewhere lives on, and the shared field state
    // stays until the last map is destroyed.
    model_.reset();
}

CFieldMap* FindFieldMapByModel(const char* mesh_name) {
    if (!mesh_name) return nullptr;
    // Maps are searched in the order they were constructed and the first match is returned; those
    // without a loaded model are passed over. Case is ignored, so Field.x and field.X are the same
    // mesh.
    for (CFieldMap* map : field_map_local::maps().list) {
        const CModel* model = map->model().get();
        if (model && model->mesh() && strcasecmp(model->mesh()->name.c_str(), mesh_name) == 0) return map;
    }
    return nullptr;
}

}  // namespace quenlow::field
