/*
 * Creates, loads, shares, backs up and draws textures, which live in one registry list guarded by
 * GraphicsLock. The static New functions register an empty record, fill it through a Create method
 * and release it again if that fails; NewFromFile first looks for a record with the same path and
 * adds a reference to it. Each record keeps three sizes, for the device texture, the part in use
 * and the source image, and ScreenQuadOfRect converts between them. Around a device reset, Backup
 * copies the pixels to system memory and Restore puts them back into a texture rebuilt from the
 * recorded fields.
 */
#include "graphics/d3d_texture.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "graphics/image_cache.h"
#include "graphics/screen_quad.h"
#include "graphics/settings.h"
#include "platform/d3d/image.h"
#include "platform/os/text.h"

// Divisor for the size of loaded pictures, with 0 treated as 1. Like the mip level count below, it
// is read at load time, so a change affects later loads and not textures already made.
uint32_t texture_reduction = 1;
uint32_t texture_mip_levels = 1;

// Owns the textures: erasing an entry destroys the record. Code that walks or changes the list
// must hold GraphicsLock.
std::list<std::unique_ptr<D3DTexture>>& TextureRegistry() {
    static std::list<std::unique_ptr<D3DTexture>> list;
    return list;
}

// Both slash styles count as separators, even mixed: "a\b/c.png" gives "c.png". A path without one
// comes back whole, and one ending in a separator gives an empty string.
std::string FileNamePart(const char* path) {
    if (!path) return {};
    const char* start = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') start = p + 1;
    return start;
}

namespace {

// Formats tried in turn when the device refuses one.
d3d::Format NextFallback(d3d::Format f) {
    // The longest chain is A8R8G8B8, A4R4G4B4, X8R8G8B8, R5G6B5, Unknown, so alpha is given up
    // only after two formats that have it. A format not named here moves on to X8R8G8B8.
    switch (f) {
        case d3d::Format::A8R8G8B8:
            return d3d::Format::A4R4G4B4;
        case d3d::Format::X8R8G8B8:
            return d3d::Format::R5G6B5;
        case d3d::Format::R5G6B5:
            return d3d::Format::Unknown;
        default:
            return d3d::Format::X8R8G8B8;
    }
}

// The first format of the chain the device accepts for the resource; Unknown when none.
d3d::Format FallbackFormat(d3d::Format f, d3d::ResourceType resource) {
    // Needs g_d3d_app to be set; the loaders test D3DDevice() before they get here.
    const D3DApplication& app = *g_d3d_app;
    // Unknown as input comes straight back as Unknown. The longest chain takes four checks, so the
    // guard only matters if NextFallback is changed to form a loop.
    for (int guard = 0; f != d3d::Format::Unknown && guard < 8; ++guard) {
        if (d3d::Succeeded(app.direct3d->CheckDeviceFormat(app.adapter, d3d::DeviceType::Hal,
                                                           app.present.back_buffer_format, 0, resource, f)))
            return f;
        f = NextFallback(f);
    }
    return d3d::Format::Unknown;
}

}  // namespace

// Makes the file-local chain available to the plane code, which uses it for surfaces.
d3d::Format TextureFormatFallback(d3d::Format f, d3d::ResourceType resource) {
    return FallbackFormat(f, resource);
}

// Registers the record before it has any contents. The list owns it and the returned pointer is
// plain, so a caller whose setup fails must Release it or it stays in the registry.
D3DTexture* D3DTexture::Construct() {
    std::lock_guard lock(GraphicsLock());
    TextureRegistry().push_back(std::make_unique<D3DTexture>());
    return TextureRegistry().back().get();
}

// Guards the downcast, which is valid only for a texture that is not a cube. The null result makes
// Load, ColorFill and ColorFills return E_FAIL for cubes. The pointer carries no ownership.
d3d::Texture* D3DTexture::plain() const {
    if (!texture || (kind & kKindCube)) return nullptr;
    return static_cast<d3d::Texture*>(texture.get());
}

HRESULT D3DTexture::SetName(const char* new_name) {
    if (!new_name) return E_OUTOFMEMORY;
    name = new_name;
    return S_OK;
}

HRESULT D3DTexture::Create(uint32_t w, uint32_t h, uint32_t new_usage, d3d::Format new_format,
                           d3d::Pool new_pool) {
    d3d::Device* device = D3DDevice();
    if (!device) return E_FAIL;
    // The old device texture is given up before the new one is tried, so a failure leaves the
    // record without one. Assigning kind replaces the whole word, and the value stays after
    // success: Find uses it to skip textures that were not loaded from a picture.
    texture.reset();
    kind = kKindEmpty;
    if (new_format == d3d::Format::Unknown) new_format = g_d3d_app->present.back_buffer_format;
    std::shared_ptr<d3d::Texture> t;
    const HRESULT r = d3d::CreateTextureEx(device, w, h, 1, new_usage, new_format, new_pool, &t);
    if (d3d::Failed(r)) {
        LogGraphicsFailure("D3DTexture::Create", r);
        return r;
    }
    // The texture can come out larger than requested, so its real size is read back, while the
    // content and image sizes keep the request. A request for 640 that yields 1024 has width 1024
    // and content_width 640.
    width = t->width();
    height = t->height();
    content_width = image_width = w;
    content_height = image_height = h;
    usage = new_usage;
    format = new_format;
    pool = new_pool;
    texture = std::move(t);
    return S_OK;
}

// Fields are written only after the device texture exists, so a failure here leaves the record as
// it was. CreateFromFile drops the old texture itself before calling.
HRESULT D3DTexture::CreateFromMemory(const void* bytes, uint32_t count, uint32_t new_usage,
                                     d3d::Format new_format, d3d::Pool new_pool, const char* log_name) {
    d3d::Device* device = D3DDevice();
    if (!device) return E_FAIL;
    const char* label = "D3DTexture::Create(memory)";
    d3d::ImageInfo info;
    HRESULT r = d3d::GetImageInfoFromMemory(bytes, count, &info);
    if (d3d::Succeeded(r)) {
        d3d::Format f = new_format == d3d::Format::Unknown ? info.format : new_format;
        f = FallbackFormat(f, d3d::ResourceType::Texture);
        const uint32_t reduction = texture_reduction ? texture_reduction : 1;
        // Integer division can reach 0 for thin pictures, so each side is held to at least 1: 100
        // by 3 with a reduction of 4 becomes 25 by 1.
        const uint32_t w = std::max(1u, info.width / reduction), h = std::max(1u, info.height / reduction);
        // At full size the texels are copied without scaling; a reduced picture needs a filter to
        // be resampled.
        const uint32_t filter = reduction <= 1 ? d3d::imgfilter::kNone : d3d::imgfilter::kLinear;
        std::shared_ptr<d3d::Texture> t;
        r = f == d3d::Format::Unknown
                ? d3d::kNotAvailable
                : d3d::CreateTextureFromMemoryEx(device, bytes, count, w, h, texture_mip_levels, new_usage, f,
                                                 new_pool, filter, d3d::imgfilter::kDefault, 0, nullptr, &t);
        if (d3d::Succeeded(r)) {
            width = t->width();
            height = t->height();
            // The used part can exceed neither the texture nor the picture. A 640-wide picture in
            // a 1024-wide texture gives 640; a 1024-wide picture reduced by 2 into a 512-wide
            // texture gives 512, while image_width stays 1024.
            content_width = std::min(width, info.width);
            content_height = std::min(height, info.height);
            image_width = info.width;
            image_height = info.height;
            format = f;
            usage = new_usage;
            pool = new_pool;
            load_filter = filter;
            texture = std::move(t);
            return S_OK;
        }
    }
    LogGraphicsFailure(label, r, log_name ? log_name : "(NULL)");
    return r;
}

HRESULT D3DTexture::CreateFromFile(const char* file_path, uint32_t new_usage, d3d::Format new_format,
                                   d3d::Pool new_pool) {
    if (!D3DDevice()) return E_FAIL;
    const bool use_cache = quenlow::graphic::settings::enable_image_cache && image_cache_bypass == 0;
    ImageBytes bytes;
    LoadImageFile(&bytes, file_path, use_cache);
    // Nothing has been changed up to here, so an unreadable file leaves the earlier texture and
    // path in place.
    if (!bytes.data) {
        LogGraphicsFailure("D3DTexture::Create(file)", E_FAIL, file_path ? file_path : "(NULL)");
        return E_FAIL;
    }
    // S_OK from here on means only that the bytes were read. A caller that needs the picture must
    // test the texture field.
    texture.reset();
    path = file_path;
    // A picture that does not decode leaves the texture without a device texture; the
    // bytes were read, so the load still counts as done (the failure is logged).
    if (d3d::Succeeded(
            CreateFromMemory(bytes.data, bytes.size, new_usage, new_format, new_pool, file_path)) &&
        name.empty())
        name = FileNamePart(file_path);
    return S_OK;
}

namespace {

HRESULT MakeCube(D3DTexture& t, const void* bytes, uint32_t count, const char* label) {
    d3d::Device* device = D3DDevice();
    if (!device) return E_FAIL;
    d3d::ImageInfo info;
    HRESULT r = d3d::GetImageInfoFromMemory(bytes, count, &info);
    if (d3d::Succeeded(r)) {
        const d3d::Format f = FallbackFormat(info.format, d3d::ResourceType::CubeTexture);
        const uint32_t reduction = texture_reduction ? texture_reduction : 1;
        // The edge comes from the width of the picture alone, since cube faces are square.
        const uint32_t edge = std::max(1u, info.width / reduction);
        const uint32_t filter = reduction <= 1 ? d3d::imgfilter::kNone : d3d::imgfilter::kLinear;
        std::shared_ptr<d3d::CubeTexture> cube;
        r = f == d3d::Format::Unknown
                ? d3d::kNotAvailable
                : d3d::CreateCubeTextureFromMemoryEx(device, bytes, count, edge, texture_mip_levels, 0, f,
                                                     d3d::Pool::Managed, filter, d3d::imgfilter::kDefault, 0,
                                                     nullptr, &cube);
        if (d3d::Succeeded(r)) {
            t.width = t.height = cube->edge();
            t.content_width = std::min(t.width, info.width);
            t.content_height = std::min(t.height, info.height);
            t.image_width = info.width;
            t.image_height = info.height;
            t.format = f;
            t.usage = 0;
            // Managed textures are brought back by Direct3D after a device reset. The recorded
            // usage and pool are the values MakeLike needs to build a matching texture in Restore.
            t.pool = d3d::Pool::Managed;
            t.load_filter = filter;
            t.kind |= D3DTexture::kKindCube;
            t.texture = std::move(cube);
            return S_OK;
        }
    }
    LogGraphicsFailure(label, r);
    return r;
}

}  // namespace

// Follows the steps of CreateFromFile, including its result: a picture that was read but did not
// decode is logged by MakeCube and still returns S_OK.
HRESULT D3DTexture::CreateCubeTexFromFile(const char* file_path) {
    if (!D3DDevice()) return E_FAIL;
    const bool use_cache = quenlow::graphic::settings::enable_image_cache && image_cache_bypass == 0;
    ImageBytes bytes;
    LoadImageFile(&bytes, file_path, use_cache);
    if (!bytes.data) {
        LogGraphicsFailure("D3DTexture::CreateCubeTex(file)", E_FAIL, file_path ? file_path : "(NULL)");
        return E_FAIL;
    }
    texture.reset();
    path = file_path;
    if (d3d::Succeeded(MakeCube(*this, bytes.data, bytes.size, "D3DTexture::CreateCubeTex(file)")) &&
        name.empty())
        name = FileNamePart(file_path);
    return S_OK;
}

HRESULT D3DTexture::Load(const void* bytes, uint32_t count, const d3d::Rect* dest_rect) {
    d3d::Texture* t = plain();
    if (!D3DDevice() || !t) return E_FAIL;
    // Replaces level 0 only, so further mip levels keep their earlier pixels. The surface returned
    // by GetSurfaceLevel is a temporary that lives until the end of this statement, which covers
    // the call.
    const HRESULT r = d3d::LoadSurfaceFromMemory(t->GetSurfaceLevel(0).get(), dest_rect, bytes, count,
                                                 nullptr, d3d::imgfilter::kNone, 0, nullptr);
    if (d3d::Failed(r)) LogGraphicsFailure("D3DTexture::Load", r);
    return r;
}

namespace {

constexpr uint32_t kCubeFaces = 6;

// The picture of a texture's level 0 (of each face of a cube) copied between two
// textures of the same kind, size and format.
HRESULT CopyLevels(d3d::BaseTexture& dest, d3d::BaseTexture& source) {
    HRESULT r = S_OK;
    // Only dest is asked for its kind, and the casts of both depend on the answer. The caller must
    // pass a source of the same kind, as a texture from MakeLike is.
    if (!dest.is_cube()) {
        auto& d = static_cast<d3d::Texture&>(dest);
        auto& s = static_cast<d3d::Texture&>(source);
        return d3d::LoadSurfaceFromSurface(d.GetSurfaceLevel(0).get(), nullptr, s.GetSurfaceLevel(0).get(),
                                           nullptr, d3d::imgfilter::kNone, 0);
    }
    auto& d = static_cast<d3d::CubeTexture&>(dest);
    auto& s = static_cast<d3d::CubeTexture&>(source);
    // Stops at the first face that fails and returns its error; the faces before it have been
    // copied.
    for (uint32_t face = 0; face < kCubeFaces && d3d::Succeeded(r); ++face) {
        const auto f = static_cast<d3d::CubeFace>(face);
        r = d3d::LoadSurfaceFromSurface(d.GetCubeMapSurface(f, 0).get(), nullptr,
                                        s.GetCubeMapSurface(f, 0).get(), nullptr, d3d::imgfilter::kNone, 0);
    }
    return r;
}

// A texture of this record's kind, size and format in the pool.
HRESULT MakeLike(const D3DTexture& t, uint32_t usage, d3d::Pool pool,
                 std::shared_ptr<d3d::BaseTexture>* out) {
    // The size is that of the device texture and not of the used part, so the copies made between
    // the two need no scaling. One level is enough, because CopyLevels moves level 0 only.
    d3d::Device* device = D3DDevice();
    if (!device) return E_FAIL;
    HRESULT r;
    if (t.kind & D3DTexture::kKindCube) {
        std::shared_ptr<d3d::CubeTexture> cube;
        r = device->CreateCubeTexture(t.width, 1, usage, t.format, pool, &cube);
        *out = std::move(cube);
    } else {
        std::shared_ptr<d3d::Texture> plain;
        r = d3d::CreateTextureEx(device, t.width, t.height, 1, usage, t.format, pool, &plain);
        *out = std::move(plain);
    }
    return r;
}

}  // namespace

HRESULT D3DTexture::Backup() {
    if (!D3DDevice() || !texture) return E_FAIL;
    HRESULT r = S_OK;
    // An existing backup is reused, and calling this again just refreshes its pixels. System
    // memory is used because it keeps its contents when the device is reset.
    if (!backup) r = MakeLike(*this, 0, d3d::Pool::SystemMem, &backup);
    if (d3d::Succeeded(r)) r = CopyLevels(*backup, *texture);
    if (d3d::Failed(r)) LogGraphicsFailure("D3DTexture::Backup", r, label_name());
    return r;
}

HRESULT D3DTexture::Restore() {
    if (!D3DDevice()) return E_FAIL;
    HRESULT r = S_OK;
    // Rebuilds from the recorded size, usage, format and pool, so those fields must still describe
    // the texture that was dropped.
    if (!texture) r = MakeLike(*this, usage, pool, &texture);
    if (d3d::Succeeded(r)) {
        // Without a backup a plain texture is filled with opaque black so that it does not show
        // undefined contents. That happens to a texture that was never dropped as well. A cube
        // without a backup is left as it is.
        if (backup)
            r = CopyLevels(*texture, *backup);
        else if (!(kind & kKindCube))
            r = ColorFill(nullptr, 0xFF000000u);
    }
    if (d3d::Failed(r)) LogGraphicsFailure("D3DTexture::Restore", r, label_name());
    return r;
}

namespace {

// Cuts each edge on its own: {-10, 5, 700, 20} on a 512 by 512 texture becomes {0, 5, 512, 20}.
d3d::Rect ClampToTexture(const d3d::Rect& r, const D3DTexture& t) {
    return {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, static_cast<int32_t>(t.width)),
            std::min(r.bottom, static_cast<int32_t>(t.height))};
}

}  // namespace

HRESULT D3DTexture::ColorFill(const d3d::Rect* rect, uint32_t argb) {
    d3d::Device* device = D3DDevice();
    d3d::Texture* t = plain();
    if (!device || !t) return E_FAIL;
    // A null rect means the whole device texture, including any padding beyond the content size.
    const d3d::Rect whole{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    const d3d::Rect cut = ClampToTexture(rect ? *rect : whole, *this);
    const HRESULT res = device->ColorFill(t->GetSurfaceLevel(0).get(), &cut, argb);
    if (d3d::Failed(res)) LogGraphicsFailure("D3DTexture::ColorFill", res, label_name());
    return res;
}

HRESULT D3DTexture::ColorFills(const std::vector<d3d::FillRect>& fills) {
    d3d::Device* device = D3DDevice();
    d3d::Texture* t = plain();
    if (!device || !t) return E_FAIL;
    // Clamping works on a copy, so the caller's list is not changed. The device then gets all
    // rectangles in one call.
    std::vector<d3d::FillRect> cut = fills;
    for (d3d::FillRect& f : cut) f.rect = ClampToTexture(f.rect, *this);
    const HRESULT res =
        device->ColorFills(t->GetSurfaceLevel(0).get(), cut.data(), static_cast<uint32_t>(cut.size()));
    if (d3d::Failed(res)) LogGraphicsFailure("D3DTexture::ColorFill", res, label_name());
    return res;
}

// The primitive count is fixed at 2 in strip order, so vertices must hold four entries of stride
// bytes. A null texture is allowed and unbinds stage 0. Blend and filter states are not set here;
// whatever is current applies.
HRESULT D3DTexture::DrawPrimitive(D3DTexture* t, uint32_t fvf, const void* vertices, uint32_t stride) {
    d3d::Device* device = D3DDevice();
    if (!device) return E_FAIL;
    HRESULT r = device->SetTexture(0, t ? t->texture : nullptr);
    if (d3d::Failed(r)) LogGraphicsFailure("D3D_SetTexture", r);
    if (d3d::Succeeded(r)) r = device->SetFVF(fvf);
    if (d3d::Succeeded(r)) r = device->DrawPrimitiveUP(d3d::Primitive::TriangleStrip, 2, vertices, stride);
    if (d3d::Failed(r))
        LogGraphicsFailure("D3DTexture::DrawPrimitive", r,
                           t && !t->name.empty() ? t->name.c_str() : "no name");
    return r;
}

void ScreenQuadOfRect(const D3DTexture* t, const RectF& dest, const RectF* source, uint32_t argb, float angle,
                      TexturedScreenVertex v[4]) {
    // Without a source the quad shows the full 0 to 1 range of the texture, padding included. The
    // same range is used when there is no texture or its size is zero.
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (source && t && t->width && t->height) {
        RectF s = *source;
        // The source is given in pixels of the original image, so for a reduced texture it is
        // first scaled to content pixels. With image 1024, content 512 and texture 512, a source
        // from 256 to 512 becomes 128 to 256, and u runs from 0.25 to 0.5.
        if (t->content_width != t->image_width && t->image_width != 0) {
            s.left = static_cast<float>(t->content_width) * s.left / static_cast<float>(t->image_width);
            s.right = static_cast<float>(t->content_width) * s.right / static_cast<float>(t->image_width);
        }
        if (t->content_height != t->image_height && t->image_height != 0) {
            s.top = static_cast<float>(t->content_height) * s.top / static_cast<float>(t->image_height);
            s.bottom = static_cast<float>(t->content_height) * s.bottom / static_cast<float>(t->image_height);
        }
        u0 = s.left / static_cast<float>(t->width);
        u1 = s.right / static_cast<float>(t->width);
        v0 = s.top / static_cast<float>(t->height);
        v1 = s.bottom / static_cast<float>(t->height);
    }
    // The same half-pixel shift as for planes: a dest from 0 to 100 is drawn from -0.5 to 99.5.
    // The corners are in strip order, as DrawPrimitive expects.
    v[0] = {dest.left - 0.5f, dest.top - 0.5f, D3D_ScreenZ, 1.0f, argb, u0, v0};
    v[1] = {dest.right - 0.5f, dest.top - 0.5f, D3D_ScreenZ, 1.0f, argb, u1, v0};
    v[2] = {dest.left - 0.5f, dest.bottom - 0.5f, D3D_ScreenZ, 1.0f, argb, u0, v1};
    v[3] = {dest.right - 0.5f, dest.bottom - 0.5f, D3D_ScreenZ, 1.0f, argb, u1, v1};
    // Turns the corners about the middle of dest: move it to the origin, rotate by the angle in
    // radians, move back. The array is transformed in place and only x and y are written, so
    // depth, colour and texture coordinates keep their values.
    if (angle != 0) {
        const float cx = (dest.left + dest.right) * 0.5f, cy = (dest.top + dest.bottom) * 0.5f;
        d3d::Matrix a, rot, b;
        d3d::MatrixTranslation(&a, -cx, -cy, 0);
        d3d::MatrixRotationZ(&rot, angle);
        d3d::MatrixTranslation(&b, cx, cy, 0);
        d3d::Vec2TransformCoordArray(v, sizeof *v, v, sizeof *v, a * rot * b, 4);
    }
}

HRESULT D3DTexture::DrawRectF(D3DTexture* t, const RectF& dest, const RectF* source, uint32_t argb,
                              float angle) {
    d3d::Device* device = D3DDevice();
    if (!device) return E_FAIL;
    TexturedScreenVertex v[4];
    ScreenQuadOfRect(t, dest, source, argb, angle, v);
    const HRESULT r = device->SetTexture(0, t ? t->texture : nullptr);
    if (d3d::Failed(r)) {
        LogGraphicsFailure("D3D_SetTexture", r);
        return r;
    }
    // The format flags must describe TexturedScreenVertex field by field: position with rhw,
    // diffuse colour, one texture set. A change to that struct needs a matching change here.
    return DrawPrimitive(t, d3d::fvf::kXyzRhw | d3d::fvf::kDiffuse | d3d::fvf::Tex(1), v, sizeof *v);
}

HRESULT D3DTexture::DrawRect(D3DTexture* t, const d3d::Rect& dest, const d3d::Rect* source, uint32_t argb,
                             float angle) {
    // Widens the integer rectangles to float and leaves the rest to DrawRectF. With a null texture
    // the source plays no part, because ScreenQuadOfRect ignores it.
    const RectF d{static_cast<float>(dest.left), static_cast<float>(dest.top), static_cast<float>(dest.right),
                  static_cast<float>(dest.bottom)};
    RectF s{0, 0, t ? static_cast<float>(t->content_width) : 0.0f,
            t ? static_cast<float>(t->content_height) : 0.0f};
    if (source)
        s = {static_cast<float>(source->left), static_cast<float>(source->top),
             static_cast<float>(source->right), static_cast<float>(source->bottom)};
    return DrawRectF(t, d, &s, argb, angle);
}

// The result is held in a local since erasing the registry entry destroys this object. The pointer
// is dead once the result is 0 or less.
int D3DTexture::Release() {
    const int count = --refcount;
    if (count <= 0) {
        std::lock_guard lock(GraphicsLock());
        TextureRegistry().remove_if([this](const std::unique_ptr<D3DTexture>& t) { return t.get() == this; });
    }
    return count;
}

// Returns the first match in registry order without adding a reference, so the caller must AddRef
// to keep it. Paths are compared as text, ignoring case. Format::Unknown accepts any format, and
// records without a path never match.
D3DTexture* D3DTexture::Find(const char* find_path, bool skip_empty, d3d::Format find_format) {
    if (!find_path) return nullptr;
    std::lock_guard lock(GraphicsLock());
    for (const auto& t : TextureRegistry()) {
        if (skip_empty && (t->kind & kKindEmpty)) continue;
        if (find_format != d3d::Format::Unknown && t->format != find_format) continue;
        if (!t->path.empty() && platform::os::SameTextIgnoringCase(t->path, find_path)) return t.get();
    }
    return nullptr;
}

// On failure the half-made record is released and *out stays null, so the caller has nothing to
// clean up. On success the caller owns one reference.
HRESULT D3DTexture::New(uint32_t w, uint32_t h, uint32_t new_usage, d3d::Format new_format,
                        d3d::Pool new_pool, D3DTexture** out) {
    *out = nullptr;
    D3DTexture* t = Construct();
    const HRESULT r = t->Create(w, h, new_usage, new_format, new_pool);
    if (d3d::Failed(r)) {
        t->Release();
        return r;
    }
    *out = t;
    return S_OK;
}

HRESULT D3DTexture::NewFromFile(const char* file_path, uint32_t options, uint32_t new_usage,
                                d3d::Format new_format, d3d::Pool new_pool, D3DTexture** out) {
    *out = nullptr;
    // A match is returned with its own usage and pool, and the ones requested here are ignored.
    // Find takes GraphicsLock again while it is held, so the lock must be re-entrant. With
    // kOptionPrivateCopy the search is skipped and the file gets a record of its own.
    if (!(options & kOptionPrivateCopy)) {
        std::lock_guard lock(GraphicsLock());
        if (D3DTexture* found = Find(file_path, true, new_format)) {
            found->AddRef();
            *out = found;
            return S_OK;
        }
    }
    D3DTexture* t = Construct();
    // Fails only when the file cannot be read. For a picture that does not decode, the caller gets
    // S_OK and a record without a device texture.
    const HRESULT r = t->CreateFromFile(file_path, new_usage, new_format, new_pool);
    if (d3d::Failed(r)) {
        t->Release();
        return r;
    }
    *out = t;
    return S_OK;
}

// Stricter than the file version: bytes that do not decode are an error and leave *out null. No
// path is recorded, so Find cannot return the texture and it is not shared through NewFromFile.
HRESULT D3DTexture::NewFromMemory(const void* bytes, uint32_t count, d3d::Format new_format,
                                  D3DTexture** out) {
    *out = nullptr;
    D3DTexture* t = Construct();
    const HRESULT r = t->CreateFromMemory(bytes, count, 0, new_format, d3d::Pool::Managed, nullptr);
    if (d3d::Failed(r)) {
        t->Release();
        return r;
    }
    *out = t;
    return S_OK;
}
