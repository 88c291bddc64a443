/*
 * Builds, transforms and draws flat textured quads and offscreen surfaces whose lifetime is held
 * by one registry list. Texture calls end in CreateVB, which keeps an untransformed copy of the
 * vertices and has Transform write the moved ones into the device buffer. Changes to position or
 * colour raise dirty bits in flags, and Draw runs Transform for them before it issues the
 * primitives. UpdateAll and DrawAll walk the registry under GraphicsLock, which Register and
 * Release take as well, so the lock has to allow re-entry from an update callback on the same
 * thread.
 */
#include "graphics/d3d_plane.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <mutex>

#include "olib/file.h"
#include "olib/log.h"
#include "platform/d3d/image.h"

// The list owns the planes, so erasing an entry runs the destructor. Code that walks or changes it
// must hold GraphicsLock.
std::list<std::unique_ptr<D3DPlane>>& PlaneRegistry() {
    static std::list<std::unique_ptr<D3DPlane>> list;
    return list;
}

void D3DPlane::Register(std::unique_ptr<D3DPlane> plane) {
    std::lock_guard lock(GraphicsLock());
    PlaneRegistry().push_back(std::move(plane));
}

// Runs from inside the remove_if in Release. The texture has its own count, so it is released
// here, not deleted, and may live on in other planes.
D3DPlane::~D3DPlane() {
    surface.reset();
    surface_copy.reset();
    ReleaseTexture();
    vertex_buffer.reset();
    vertices.clear();
    flags &= ~(kHasTexture | kHasSurface | kHasVertexBuffer);
}

// The count is kept in a local because remove_if destroys this object once it reaches zero, and no
// member may be read after that. A caller that gets 0 or less back must drop its pointer.
int D3DPlane::Release() {
    const int count = --refcount;
    if (count <= 0) {
        std::lock_guard lock(GraphicsLock());
        PlaneRegistry().remove_if([this](const std::unique_ptr<D3DPlane>& p) { return p.get() == this; });
    }
    return count;
}

// Gives back the one reference the plane holds. Clearing the pointer makes a second call do
// nothing, as when the plane is destroyed after a failed load.
void D3DPlane::ReleaseTexture() {
    if (texture) texture->Release();
    texture = nullptr;
    flags &= ~kHasTexture;
}

HRESULT D3DPlane::SetName(const char* new_name) {
    if (!new_name) return E_OUTOFMEMORY;
    name = new_name;
    return S_OK;
}

// ---- surfaces ----------------------------------------------------------------------------

HRESULT D3DPlane::CreateSurface(uint32_t w, uint32_t h, d3d::Format format, d3d::Pool new_pool,
                                const char* name_for_log) {
    d3d::Device* device = D3DDevice();
    if (!device) return E_FAIL;
    // The old surfaces go first, so a failed call leaves the plane with none instead of the
    // previous picture.
    surface.reset();
    surface_copy.reset();
    HRESULT r = device->CreateOffscreenPlainSurface(w, h, format, new_pool, &surface);
    // Default-pool contents are lost on a device reset, and UpdateSurface uploads from system
    // memory. The copy made here serves both needs: LoadSurface decodes into it and RestoreSurface
    // uploads it again. Other pools get no copy.
    if (d3d::Succeeded(r) && new_pool == d3d::Pool::Default)
        r = device->CreateOffscreenPlainSurface(w, h, format, d3d::Pool::SystemMem, &surface_copy);
    if (d3d::Failed(r)) {
        surface.reset();
        surface_copy.reset();
        LogGraphicsFailure("D3DPlane::CreateSurface", r, name_for_log ? name_for_log : "(NULL)");
        return r;
    }
    flags |= kHasSurface;
    surface_width = w;
    surface_height = h;
    pool = new_pool;
    return S_OK;
}

HRESULT D3DPlane::LoadSurface(const char* path, d3d::Format format, d3d::Pool new_pool) {
    const char* log_path = path ? path : "(NULL)";
    if (!D3DDevice()) return E_FAIL;
    uint32_t size = 0;
    // A null path ends in the same branch as an unreadable file. Past that branch path is known to
    // be set.
    local_block_t bytes = path ? LoadFileToMemoryA(path, &size, 0) : nullptr;
    if (!bytes) {
        LogGraphicsFailure("D3DPlane::LoadSurface", E_FAIL, log_path);
        return E_FAIL;
    }
    // A managed surface is kept in video memory with a memory copy of its own.
    if (new_pool == d3d::Pool::Managed) new_pool = d3d::Pool::Default;
    HRESULT r = S_OK;
    // A surface already present is reused with its own size, format and pool, and the format and
    // new_pool arguments then have no effect. Only a plane without one takes its size from the
    // image header.
    if (!surface) {
        d3d::ImageInfo info;
        r = d3d::GetImageInfoFromMemory(bytes.get(), size, &info);
        if (d3d::Succeeded(r)) {
            // Format::Unknown asks for the picture's own format. Either choice then goes down the
            // fallback chain until the device accepts one, so the surface can end up in a
            // different format from the one requested.
            const d3d::Format f = TextureFormatFallback(format == d3d::Format::Unknown ? info.format : format,
                                                        d3d::ResourceType::Surface);
            if (f == d3d::Format::Unknown) {
                r = d3d::kNotAvailable;
            } else {
                r = CreateSurface(info.width, info.height, f, new_pool, path);
                // CreateSurface has already logged the failure and dropped both surfaces, so the
                // shared error branch below is bypassed.
                if (d3d::Failed(r)) return r;
            }
        }
    }
    if (d3d::Succeeded(r)) {
        if (surface_copy) {
            r = d3d::LoadSurfaceFromMemory(surface_copy.get(), nullptr, bytes.get(), size, nullptr,
                                           d3d::imgfilter::kNone, 0, nullptr);
            if (d3d::Succeeded(r))
                r = D3DDevice()->UpdateSurface(surface_copy.get(), nullptr, surface.get(), nullptr);
        } else {
            r = d3d::LoadSurfaceFromMemory(surface.get(), nullptr, bytes.get(), size, nullptr,
                                           d3d::imgfilter::kNone, 0, nullptr);
        }
    }
    if (d3d::Failed(r)) {
        surface.reset();
        surface_copy.reset();
        flags &= ~kHasSurface;
        LogGraphicsFailure("D3DPlane::LoadSurface", r, log_path);
        return r;
    }
    if (name.empty()) name = FileNamePart(path);
    return S_OK;
}

HRESULT D3DPlane::RestoreSurface() {
    if (pool != d3d::Pool::Default) return S_OK;
    d3d::Device* device = D3DDevice();
    HRESULT r = device && surface_copy ? S_OK : E_FAIL;
    // The main surface is made again only when it has been dropped. Its size and format come from
    // the system-memory copy, which outlives a reset; the upload below then brings the pixels
    // back.
    if (d3d::Succeeded(r) && !surface)
        r = device->CreateOffscreenPlainSurface(surface_copy->width(), surface_copy->height(),
                                                surface_copy->format(), pool, &surface);
    if (d3d::Succeeded(r)) r = device->UpdateSurface(surface_copy.get(), nullptr, surface.get(), nullptr);
    if (d3d::Failed(r)) LogGraphicsFailure("D3DPlane::RestoreSurface", r, label_name());
    return r;
}

// ---- vertices ------------------------------------------------------------------------------

HRESULT D3DPlane::CreateVB(d3d::Primitive type, uint32_t new_fvf, const void* new_vertices, uint32_t count,
                           uint32_t usage, d3d::Pool vb_pool) {
    d3d::Device* device = D3DDevice();
    if (!device) return E_FAIL;
    // This clears the vertices vector, so new_vertices must not point into the plane's own copy.
    ReleaseVB();
    uint32_t new_stride = 0;
    // The format decides the stride: 28 bytes for Vertex1 and 36 for Vertex2, which adds a second
    // pair of floats. Zero marks a format that matches neither.
    if (new_fvf == kFvfTex1)
        new_stride = sizeof(Vertex1);
    else if (new_fvf == kFvfTex2)
        new_stride = sizeof(Vertex2);
    if (new_stride == 0) {
        WriteLogLine("%s: invalid fvf format.", "D3DPlane::CreateVB");
        LogGraphicsFailure("D3DPlane::CreateVB", E_INVALIDARG, label_name());
        return E_INVALIDARG;
    }
    if (!new_vertices || count == 0) {
        LogGraphicsFailure("D3DPlane::CreateVB", E_INVALIDARG, label_name());
        return E_INVALIDARG;
    }
    vertices.assign(static_cast<const uint8_t*>(new_vertices),
                    static_cast<const uint8_t*>(new_vertices) + size_t{count} * new_stride);
    std::shared_ptr<d3d::VertexBuffer> vb;
    const HRESULT r = device->CreateVertexBuffer(count * new_stride, usage, new_fvf, vb_pool, &vb);
    if (d3d::Failed(r)) {
        LogGraphicsFailure("D3DPlane::CreateVB", r, label_name());
        return r;
    }
    vertex_buffer = std::move(vb);
    flags |= kHasVertexBuffer;
    primitive_type = type;
    fvf = new_fvf;
    stride = new_stride;
    vertex_count = count;
    // The new buffer has no contents until this full pass. Stride and vertex_count must be set
    // first, because Transform checks them against the size of the vertex copy.
    return Transform(true);
}

int D3DPlane::ReleaseVB() {
    vertex_buffer.reset();
    vertices.clear();
    flags &= ~kHasVertexBuffer;
    return 0;
}

HRESULT D3DPlane::RemakeVB_TVertex2() {
    if (vertices.empty()) {
        LogGraphicsFailure("D3DPlane::RemakeVB_TVertex2", E_FAIL, label_name());
        return E_FAIL;
    }
    if (fvf == kFvfTex2) return S_OK;
    if (fvf != kFvfTex1) {
        LogGraphicsFailure("D3DPlane::RemakeVB_TVertex2", E_FAIL, label_name());
        return E_FAIL;
    }
    // Starting from the untransformed copy keeps the transform from being applied twice, since
    // CreateVB ends in a full Transform. Both texture sets begin with the same coordinates.
    std::vector<Vertex2> two(vertex_count);
    for (uint32_t i = 0; i < vertex_count; ++i) {
        Vertex1 v;
        std::memcpy(&v, vertices.data() + size_t{i} * sizeof(Vertex1), sizeof v);
        two[i] = {v.x, v.y, v.z, v.rhw, v.colour, v.u, v.v, v.u, v.v};
    }
    // Read before CreateVB, which drops the buffer these come from.
    const uint32_t usage = vertex_buffer ? vertex_buffer->usage() : 0;
    const d3d::Pool vb_pool = vertex_buffer ? vertex_buffer->pool() : d3d::Pool::SystemMem;
    const HRESULT r = CreateVB(primitive_type, kFvfTex2, two.data(), vertex_count, usage, vb_pool);
    if (d3d::Failed(r)) LogGraphicsFailure("D3DPlane::RemakeVB_TVertex2", r, label_name());
    return r;
}

// Positions are computed from the untransformed copy on each pass, so repeated calls do not
// accumulate movement or rounding. With full false, only the parts whose dirty bit is set are
// rewritten and the rest stays as the previous pass left it.
HRESULT D3DPlane::Transform(bool full) {
    if (!vertex_buffer || vertices.size() < size_t{vertex_count} * stride) {
        LogGraphicsFailure("D3DPlane::Transform", E_FAIL, label_name());
        return E_FAIL;
    }
    d3d::Matrix m, t;
    // The leftmost matrix acts first: pivot to the origin, mirror, scale, rotate, move. With
    // pivot.x 8, scale.x -2, no rotation and position.x 100, a vertex at x = -0.5 goes to -8.5,
    // then 8.5, then 17, and ends at 117.
    d3d::MatrixTranslation(&m, -pivot.x, -pivot.y, 0);
    // A half turn about the Y axis negates x. The scaling below therefore uses the absolute value;
    // a negative factor there would cancel the mirroring.
    if (scale.x < 0) m = m * *d3d::MatrixRotationY(&t, d3d::kPi);
    if (scale.y < 0) m = m * *d3d::MatrixRotationX(&t, d3d::kPi);
    m = m * *d3d::MatrixScaling(&t, std::fabs(scale.x), std::fabs(scale.y), 1.0f);
    m = m * *d3d::MatrixRotationZ(&t, rotation);
    m = m * *d3d::MatrixTranslation(&t, position.x, position.y, position.z);
    // Inverted limits, so the first vertex replaces all four. The order is left, top, right,
    // bottom.
    bounds[0] = bounds[1] = FLT_MAX;
    bounds[2] = bounds[3] = -FLT_MAX;
    void* locked = nullptr;
    const HRESULT r = vertex_buffer->Lock(0, 0, &locked, 0);
    if (d3d::Failed(r)) {
        LogGraphicsFailure("D3DPlane::Transform", r, label_name());
        return r;
    }
    const bool move = full || (flags & kDirtyPosition);
    const bool half = (flags & kHalfPixelCentre) != 0;
    for (uint32_t i = 0; i < vertex_count; ++i) {
        const uint8_t* s = vertices.data() + size_t{i} * stride;
        uint8_t* d = static_cast<uint8_t*>(locked) + size_t{i} * stride;
        // x, y, z, rhw at 0..15, colour at 16, texture sets from 20.
        if (full) std::memcpy(d + 12, s + 12, stride - 12);
        if (move) {
            d3d::Vector2 in;
            std::memcpy(&in, s, sizeof in);
            // Takes the half-pixel offset of the quad corners out before the matrix and puts it
            // back afterwards, so that it is not scaled or rotated. In the example above -0.5
            // becomes 0, lands on 116 and is stored as 115.5 instead of 117.
            if (half) {
                in.x += 0.5f;
                in.y += 0.5f;
            }
            d3d::Vector4 out;
            d3d::Vec2Transform(&out, in, m);
            if (half) {
                out.x -= 0.5f;
                out.y -= 0.5f;
            }
            // Stores x, y and z only. The input is two-dimensional, so z comes from position.z,
            // and rhw keeps its source value.
            std::memcpy(d, &out, 12);
        }
        // A full rebuild copies the shadow vertices, which hold the colour the plane was
        // made with: the plane's colour goes on them again.
        if (full || (flags & kDirtyColour)) {
            std::memcpy(d + 16, &colour, 4);
        } else if (flags & kDirtyAlpha) {
            // RGB comes from the untransformed vertex and alpha from the plane: colour 0x80FF0000
            // over a source of 0xFFFFFFFF gives 0x80FFFFFF.
            uint32_t c;
            std::memcpy(&c, s + 16, 4);
            c = (colour & 0xFF000000u) | (c & 0x00FFFFFFu);
            std::memcpy(d + 16, &c, 4);
        }
        // Read back from the buffer because a colour-only pass does not compute positions, yet the
        // bounds were reset above.
        float xy[2];
        std::memcpy(xy, d, sizeof xy);
        bounds[0] = std::min(bounds[0], xy[0]);
        bounds[1] = std::min(bounds[1], xy[1]);
        bounds[2] = std::max(bounds[2], xy[0]);
        bounds[3] = std::max(bounds[3], xy[1]);
    }
    vertex_buffer->Unlock();
    // Cleared only after a complete pass. A failed Lock leaves the bits set, so the next Draw
    // tries again.
    flags &= ~(kDirtyPosition | kDirtyColour | kDirtyAlpha);
    return S_OK;
}

// ---- textures -----------------------------------------------------------------------------------

namespace {

// Corners are in strip order: top left, top right, bottom left, bottom right. Direct3D 9 puts
// pixel centres on whole coordinates, so the half-pixel shift lines texels up with pixels: a width
// of 640 runs from -0.5 to 639.5. Mirroring swaps u and leaves the positions alone.
void QuadVertices(D3DPlane::Vertex1 out[4], float w, float h, float u_max, float v_max, bool mirror) {
    const float ul = mirror ? u_max : 0.0f, ur = mirror ? 0.0f : u_max;
    out[0] = {-0.5f, -0.5f, 0, 1, 0xFFFFFFFFu, ul, 0};
    out[1] = {w - 0.5f, -0.5f, 0, 1, 0xFFFFFFFFu, ur, 0};
    out[2] = {-0.5f, h - 0.5f, 0, 1, 0xFFFFFFFFu, ul, v_max};
    out[3] = {w - 0.5f, h - 0.5f, 0, 1, 0xFFFFFFFFu, ur, v_max};
}

}  // namespace

HRESULT D3DPlane::CreateTexture(uint32_t w, uint32_t h, d3d::Format format) {
    if (!D3DDevice()) return E_FAIL;
    ReleaseTexture();
    ReleaseVB();
    D3DTexture* t = nullptr;
    HRESULT r = D3DTexture::New(w, h, d3d::kUsageRenderTarget, format, d3d::Pool::Default, &t);
    if (d3d::Succeeded(r)) {
        texture = t;
        flags |= kHasTexture;
        // The texture may be larger than requested, so u and v stop at the used part: 640 texels
        // in a 1024-wide texture give a u of 0.625.
        Vertex1 v[4];
        QuadVertices(v, static_cast<float>(w), static_cast<float>(h), static_cast<float>(w) / t->width,
                     static_cast<float>(h) / t->height, (flags & kMirrored) != 0);
        flags |= kRenderTexture;
        r = CreateVB(d3d::Primitive::TriangleStrip, kFvfTex1, v, 4, 0, d3d::Pool::SystemMem);
    }
    if (d3d::Failed(r)) LogGraphicsFailure("D3DPlane::CreateTexture", r);
    return r;
}

HRESULT D3DPlane::LoadTexture(const char* path, uint32_t options, d3d::Format format, d3d::Pool new_pool) {
    if (!D3DDevice()) return E_FAIL;
    const char* log_path = path ? path : "(NULL)";
    // The old reference goes before the lookup. If it was the last one, that texture is destroyed,
    // and loading the same path again creates a new one.
    ReleaseTexture();
    ReleaseVB();
    D3DTexture* t = nullptr;
    HRESULT r = D3DTexture::NewFromFile(path, options, 0, format, new_pool, &t);
    if (d3d::Failed(r)) {
        LogGraphicsFailure("D3DPlane::LoadTexture", r, log_path);
        return r;
    }
    texture = t;
    flags |= kHasTexture;
    if (name.empty()) name = FileNamePart(path);
    const uint32_t cw = t->content_width, ch = t->content_height;
    // NewFromFile also succeeds for a file that was read but did not decode, so the divisions are
    // guarded against a zero size.
    const float u_max = t->width ? static_cast<float>(cw) / t->width : 0.0f;
    const float v_max = t->height ? static_cast<float>(ch) / t->height : 0.0f;
    const bool mirror = (options & kOptionMirror) != 0;
    if (mirror)
        flags |= kMirrored;
    else
        flags &= ~kMirrored;
    Vertex1 v[4];
    QuadVertices(v, static_cast<float>(cw), static_cast<float>(ch), u_max, v_max, mirror);
    r = CreateVB(d3d::Primitive::TriangleStrip, kFvfTex1, v, 4, 0, d3d::Pool::SystemMem);
    if (d3d::Failed(r)) {
        LogGraphicsFailure("D3DPlane::LoadTexture", r, log_path);
        return r;
    }
    surface_width = cw;
    surface_height = ch;
    pool = new_pool;
    return S_OK;
}

// ---- frame ---------------------------------------------------------------------------------------

HRESULT D3DPlane::Draw(bool apply_blend) {
    d3d::Device* device = D3DDevice();
    if (!device) return E_FAIL;
    HRESULT r = S_OK;
    if (flags & (kDirtyPosition | kDirtyColour | kDirtyAlpha)) r = Transform(false);
    if (d3d::Succeeded(r) && !vertex_buffer) r = E_FAIL;
    if (d3d::Succeeded(r)) {
        // A filter of 0 leaves the sampler as the previous draw set it. In the same way, the blend
        // factors stay untouched when apply_blend is false.
        if (filter != 0) {
            device->SetSamplerState(0, d3d::ss::kMinFilter, filter);
            device->SetSamplerState(0, d3d::ss::kMagFilter, filter);
        }
        if (apply_blend) {
            device->SetRenderState(d3d::rs::kSrcBlend, src_blend);
            device->SetRenderState(d3d::rs::kDestBlend, dest_blend);
        }
        r = device->SetStreamSource(0, vertex_buffer, 0, stride);
    }
    if (d3d::Succeeded(r)) r = device->SetFVF(fvf);
    if (d3d::Succeeded(r)) {
        r = device->SetTexture(0, texture ? texture->texture : nullptr);
        if (d3d::Failed(r)) LogGraphicsFailure("D3D_SetTexture", r);
    }
    // The count is that of a strip or fan: 4 vertices give 2 triangles. The test also keeps the
    // unsigned subtraction from wrapping; with fewer than 3 vertices nothing is drawn and the call
    // succeeds.
    if (d3d::Succeeded(r) && vertex_count >= 3)
        r = device->DrawPrimitive(primitive_type, 0, vertex_count - 2);
    if (d3d::Failed(r)) LogGraphicsFailure("D3DPlane::Draw", r, label_name());
    return r;
}

HRESULT D3DPlane::Update(double step) {
    if (!update_callback) return S_OK;
    // A callback reports failure by returning 0.
    if (update_callback(this, step, update_user) == 0) {
        LogGraphicsFailure("D3DPlane::Update", E_FAIL, label_name());
        return E_FAIL;
    }
    return S_OK;
}

void D3DPlane::UpdateAll(double step) {
    std::lock_guard lock(GraphicsLock());
    auto& planes = PlaneRegistry();
    for (auto& p : planes)
        if (p->update_callback) p->flags |= kPendingUpdate;
    // Start from the head each time: callbacks may add or remove planes.
    for (;;) {
        D3DPlane* next = nullptr;
        for (auto& p : planes) {
            if (p->flags & kPendingUpdate) {
                next = p.get();
                break;
            }
        }
        if (!next) break;
        // Cleared while the plane is known to exist, since its callback may release it. Clearing
        // the bit is also what ends the outer loop. The result of Update is dropped, so one
        // failing callback does not stop the others.
        next->flags &= ~kPendingUpdate;
        next->Update(step);
    }
}

void D3DPlane::DrawAll() {
    std::lock_guard lock(GraphicsLock());
    for (auto& p : PlaneRegistry())
        if (p->flags & kFrameDraws) p->Draw(true);
}

HRESULT D3DPlane::NewFromFile(const char* path, bool as_texture, uint32_t options, d3d::Format format,
                              d3d::Pool pool, D3DPlane** out) {
    // The plane is handed out before the load is tried. After a failure the caller still holds a
    // registered plane with count 1 and has to Release it.
    D3DPlane* plane = Make();
    *out = plane;
    return as_texture ? plane->LoadTexture(path, options, format, pool)
                      : plane->LoadSurface(path, format, pool);
}
