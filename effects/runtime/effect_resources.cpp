/*
 * Resolves effect names to file paths and loads textures, meshes and field maps from them.
 * LoadEffectTexture looks among the loaded textures, then in a set of failed paths, and only then
 * reads the file; PreloadTexture shares that set but creates a new texture in a format chosen for
 * the display. Texture and mesh files are read inside a ReductionScope, which holds the global
 * load divisor for that one load. Map meshes come from the field-model service, and ApplyAll
 * rewrites their vertex alphas whenever an EffectMapMesh gets a new alpha or gradient.
 */
#include "effects/runtime/effect_resources.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "graphics/d3d_object.h"
#include "olib/file.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "platform/d3d/image.h"
#include "puppet/field_model.h"

namespace effect_settings {
int32_t field_reduce = 0;
}

namespace {

// Sets the load divisor for one load and puts 1 back, also after a failure.
class ReductionScope {
public:
    ReductionScope() { texture_reduction = EffectReductionDivisor(); }
    // Writes 1, not the earlier value, so scopes must not nest: an inner one would end the outer
    // one's divisor early.
    ~ReductionScope() { texture_reduction = 1; }
    ReductionScope(const ReductionScope&) = delete;
    ReductionScope& operator=(const ReductionScope&) = delete;
};

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// No drive, no "..": the rest of a "\..." name stays below the program folder.
bool Confined(const char* rest) {
    if (std::strchr(rest, ':')) return false;
    const char* component = rest;
    for (const char* p = rest;; ++p) {
        if (*p == '\0' || IsSeparator(*p)) {
            // Tested before the end-of-string return, so a trailing ".." is refused too. Only a
            // component of exactly two dots counts: "a\..\b" fails at its second component, while
            // "a..b" passes.
            if (p - component == 2 && component[0] == '.' && component[1] == '.') return false;
            if (*p == '\0') return true;
            component = p + 1;
        }
    }
}

bool FileFound(const char* path) {
    DataFindRecordA record;
    int where = 0;
    return FileExistsA(path, &record, &where) != 0;
}

// Pictures that did not load: an effect spawns its pieces many times a second, and
// each would look for the file again and log it again.
std::set<std::string>& MissingPictures() {
    static std::set<std::string> paths;
    return paths;
}

}  // namespace

uint32_t EffectReductionDivisor() {
    const int32_t n = effect_settings::field_reduce;
    if (n <= 0) return 1;
    // A setting of 3 gives 8. From 31 on the result stays at 2^31, because shifting a 32-bit value
    // by 32 or more is undefined.
    return n >= 31 ? 0x80000000u : (1u << n);
}

// Adds no reference of its own, so a caller with a borrowed pointer must call AddRef first. The
// object held before is released.
void EffectMeshRef::adopt(D3DObject* object) {
    reset();
    object_ = object;
}
void EffectMeshRef::reset() {
    if (object_) object_->Release();
    object_ = nullptr;
}

std::string EffectTexturePath(const char* name) {
    if (!name || !*name || !g_data_file_table) return {};
    const bool path_form = name[0] == '\\' || (name[0] != '\0' && name[1] == ':');
    if (!path_form) return GetDataPathA(g_data_file_table, 20, name);
    // Drops all leading separators, so "\tex\a" becomes "tex\a" and is resolved relative to the
    // folder of file id 0.
    const char* rest = name;
    while (IsSeparator(*rest)) ++rest;
    // A name with a colon in second place is refused outright, even if it would lead into the
    // program folder.
    if (name[1] == ':' || !Confined(rest)) {
        WriteLogLine("%s: refused path \"%s\"", "LoadEffectTexture", name);
        return {};
    }
    return GetDataPathA(g_data_file_table, 0, rest);
}

bool LoadEffectTexture(TextureRef& out, const char* name) {
    out.reset();
    const std::string path = EffectTexturePath(name);
    if (path.empty()) return false;
    // Comes before the check for failed paths, so a texture that has since been loaded elsewhere
    // is found although its path is in that set.
    if (D3DTexture* found = D3DTexture::Find(path.c_str(), false, d3d::Format::Unknown)) {
        out = TextureRef::Share(found);
        return true;
    }
    if (MissingPictures().count(path)) return false;
    ReductionScope scope;
    D3DTexture* made = nullptr;
    const HRESULT r =
        D3DTexture::NewFromFile(path.c_str(), 0, 0, d3d::Format::Unknown, d3d::Pool::Managed, &made);
    if (r != S_OK || !made) {
        MissingPictures().insert(path);
        return false;
    }
    out = TextureRef::Adopt(made);
    return true;
}

bool LoadEffectTexture(EffectTexture& out, const char* name) {
    // The cast selects the TextureRef overload; without it this function would call itself without
    // end. A null or empty name fails as well but does not count as missing, since no picture was
    // asked for.
    const bool loaded = LoadEffectTexture(static_cast<TextureRef&>(out), name);
    out.missing = !loaded && name != nullptr && *name != '\0';
    return loaded;
}

// Returns the image's own format unless the display's group lists it for conversion. With an
// R5G6B5 display, an X8R8G8B8 image becomes R5G6B5, while A8R8G8B8 becomes A4R4G4B4, giving up
// colour bits to keep several levels of alpha. An A8R8G8B8 display leaves both as they are.
d3d::Format ChooseEffectTextureFormatFor(d3d::Format display, d3d::Format image) {
    using F = d3d::Format;
    auto in = [image](std::initializer_list<F> set) {
        return std::find(set.begin(), set.end(), image) != set.end();
    };
    switch (display) {
        case F::R8G8B8:
        case F::A8R8G8B8:
        case F::X8R8G8B8:
        case F::A8B8G8R8:
        case F::X8B8G8R8:
            if (in({F::A2B10G10R10, F::A2R10G10B10, F::A16B16G16R16, static_cast<F>(40), static_cast<F>(41)}))
                return F::A8R8G8B8;
            return image;
        case F::R5G6B5:
        case F::X1R5G5B5:
        case F::A1R5G5B5:
        case F::A4R4G4B4:
        case F::X4R4G4B4:
            if (in({F::R8G8B8, F::X8R8G8B8, F::X8B8G8R8})) return F::R5G6B5;
            if (in({F::A8R8G8B8, F::A2B10G10R10, F::A8B8G8R8, F::A2R10G10B10, F::A16B16G16R16,
                    static_cast<F>(40)}))
                return F::A4R4G4B4;
            if (image == static_cast<F>(41)) return F::A1R5G5B5;
            return image;
        default:
            if (in({static_cast<F>(40), static_cast<F>(41)})) return F::A8R8G8B8;
            return image;
    }
}

d3d::Format ChooseEffectTextureFormat(const char* path) {
    uint32_t size = 0;
    const local_block_t bytes = LoadFileToMemoryA(path, &size, 0);
    if (!bytes) return d3d::Format::Unknown;
    d3d::ImageInfo info;
    // Tries the first 2048 bytes, or the whole of a smaller file, and parses the full data only
    // when that gives no format.
    bool ok = d3d::GetImageInfoFromMemory(bytes.get(), std::min<uint32_t>(size, 2048), &info) == S_OK &&
              info.format != d3d::Format::Unknown;
    if (!ok) ok = d3d::GetImageInfoFromMemory(bytes.get(), size, &info) == S_OK;
    if (!ok) return d3d::Format::Unknown;
    // Without a running graphics app the display is taken to be X8R8G8B8.
    const d3d::Format display = g_d3d_app ? g_d3d_app->present.back_buffer_format : d3d::Format::X8R8G8B8;
    return ChooseEffectTextureFormatFor(display, info.format);
}

bool EffectResourceCache::PreloadTexture(const char* name) {
    const std::string path = EffectTexturePath(name);
    if (path.empty()) return false;
    if (MissingPictures().count(path)) return false;
    // An unreadable file gives Unknown here and does not stop the function; the load below then
    // decides, and its failure records the path.
    const d3d::Format format = ChooseEffectTextureFormat(path.c_str());
    ReductionScope scope;
    D3DTexture* made = nullptr;
    if (D3DTexture::NewFromFile(path.c_str(), 0, 0, format, d3d::Pool::Managed, &made) != S_OK || !made) {
        MissingPictures().insert(path);
        return false;
    }
    // Nothing checks for an earlier entry, so preloading the same name twice keeps two references
    // until Clear.
    textures.push_back(TextureRef::Adopt(made));
    return true;
}

void EffectResourceCache::Clear() {
    textures.clear();
    meshes.clear();
}

void ForgetMissingEffectPictures() {
    MissingPictures().clear();
}

EffectResourceCache& EffectResourceCache::Global() {
    static EffectResourceCache cache;
    return cache;
}

bool LoadEffectMesh(EffectMeshRef& out, const char* file_name, const char* sharing_name) {
    out.reset();
    const bool shared = sharing_name && *sharing_name;
    if (shared) {
        if (D3DObject* found = D3DObject::FindByName(sharing_name)) {
            // The holder will release one reference, so the found object needs an extra one;
            // otherwise reset would give up a reference belonging to someone else.
            found->AddRef();
            out.adopt(found);
            return true;
        }
    }
    if (!file_name || !g_data_file_table) return false;
    std::string path = GetDataPathA(g_data_file_table, 25, file_name);
    // The second folder is not probed: if the file is absent there too, the load below fails.
    if (!FileFound(path.c_str())) path = GetDataPathA(g_data_file_table, 26, file_name);
    ReductionScope scope;
    D3DObject* made = nullptr;
    if (D3DObject::NewFromFile(&made, path.c_str()) != S_OK || !made) {
        // A failed call may still have set the pointer, so the object is released here.
        if (made) made->Release();
        return false;
    }
    // Named only after a successful load. Without a sharing name the mesh stays unnamed and each
    // call loads its own.
    if (shared) made->name = sharing_name;
    out.adopt(made);
    return true;
}

void SetMeshAnimation(D3DObject* mesh, int32_t set, double blend) {
    if (!mesh) return;
    const double period = mesh->GetAnimationLength(set);
    // Caps the blend at the length of the new set: 0.5 with a set of 0.3 blends over 0.3. A length
    // of zero or less leaves the blend as given.
    mesh->SetAnimation(set, period > 0 ? std::min(blend, period) : blend);
}

bool LoadEffectMapMesh(EffectMapMesh& mesh, const char* name, int file_id, bool private_copy) {
    mesh.Release();
    puppet::field_model_service_i* service = puppet::field_model_service;
    if (!service || !name || !g_data_file_table) return false;
    const char* path = GetDataPathA(g_data_file_table, file_id, name);
    // ApplyAll writes into the map's own vertices, so everyone holding a found map sees the same
    // fade. A private copy skips the lookup and goes straight to load.
    if (!private_copy) mesh.map = service->find_by_path(path);
    if (!mesh.map) mesh.map = service->load(path);
    if (!mesh.map) return false;
    // The box starts inside out, with the minimum at the largest float and the maximum at the
    // lowest, so that the first point it is extended by sets both ends.
    mesh.box_min = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    mesh.box_max = {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    mesh.map->compute_bounding_box(&mesh.box_min, &mesh.box_max);
    return true;
}

void EffectMapMesh::SetAlpha(float alpha) {
    // Avoids rewriting all vertices for an unchanged value. Both ends start at 1, so SetAlpha(1)
    // on a fresh object writes nothing; after a gradient with different ends no single alpha
    // matches both, and the write goes ahead.
    if (alpha == low && alpha == high) return;
    low = high = alpha;
    // A null ease makes ApplyAll take the uniform branch.
    ease = nullptr;
    ApplyAll();
}

void EffectMapMesh::SetAlphaGradient(float low_alpha, float high_alpha) {
    if (low_alpha == low && high_alpha == high) return;
    low = low_alpha;
    high = high_alpha;
    // The gradient runs along y whatever axis was set before, with the low alpha at the bottom of
    // the box.
    axis = 1;
    ease = EaseLinear;
    ApplyAll();
}

namespace {

float Axis(const d3d::Vector3& v, int32_t axis) {
    return axis == 0 ? v.x : axis == 2 ? v.z : v.y;
}

int32_t AlphaLevel(float f) {
    // Written as a negated comparison so that NaN also gives 0 instead of reaching the integer
    // cast. The cast truncates: 0.5 gives 127.
    if (!(f > 0)) return 0;
    return std::min(255, static_cast<int32_t>(f * 255.0f));
}

}  // namespace

void EffectMapMesh::ApplyAll() {
    if (!map) return;
    map->walk_mesh_containers([this](MeshContainer* c) {
        if (!c) return;
        if (!ease) {
            SetContainerAlpha(c, AlphaLevel(low));
            return;
        }
        // Full alpha first: the container then has a colour element and its loaded colours.
        SetContainerAlpha(c, 255);
        d3d::Mesh* m = (c->skin_info && c->bind_mesh ? c->bind_mesh : c->mesh).get();
        if (!m) return;
        const int32_t colour_at = GetVertexElementOffset(m, d3d::DeclUsage::Color, 0);
        const int32_t position_at = GetVertexElementOffset(m, d3d::DeclUsage::Position, 0);
        // Leaves only this container unchanged; the return is from the lambda, and the walk is not
        // told to stop.
        if (colour_at < 0 || position_at < 0) return;
        const float lo = Axis(box_min, axis), span = Axis(box_max, axis) - lo;
        void* data = nullptr;
        if (m->LockVertexBuffer(0, &data) != S_OK || !data) return;
        auto* bytes = static_cast<uint8_t*>(data);
        // The smaller count keeps the loop inside both the vertex buffer and the stored colours.
        const size_t n = std::min<size_t>(m->vertex_count(), c->original_colours.size());
        for (size_t v = 0; v < n; ++v) {
            uint8_t* vertex = bytes + v * m->stride();
            d3d::Vector3 p;
            std::memcpy(&p, vertex + position_at, sizeof p);
            // A box with no extent along the axis would divide by zero; its vertices all count as
            // position 0.
            const float at = span != 0 ? (Axis(p, axis) - lo) / span : 0.0f;
            const float f = std::clamp(ease(at) * (high - low) + low, 0.0f, 1.0f);
            const uint32_t loaded = c->original_colours[v];
            // Scales the alpha stored at load, not the one now in the buffer, so repeated calls do
            // not compound. With a linear ease, low 0, high 1 and a box from 0 to 10, a vertex at
            // 5 gets f = 0.5, and a loaded alpha of 200 becomes 100.
            const int32_t a = std::clamp(static_cast<int32_t>(static_cast<float>(loaded >> 24) * f), 0, 255);
            const uint32_t colour = (static_cast<uint32_t>(a) << 24) | (loaded & 0xFFFFFF);
            std::memcpy(vertex + colour_at, &colour, 4);
        }
        m->UnlockVertexBuffer();
    });
}
