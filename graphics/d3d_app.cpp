/*
 * Runs the life of the Direct3D device: a capability check, creation with a log report, reset
 * after a loss, and an ordered teardown. The application object sits in g_d3d_app, and the D3D_
 * helpers reach the device through it, returning E_FAIL while there is none. The viewport and
 * matrix setters also store what they send, and D3D_UpdateScreenTransform combines those stored
 * values, so it has to run after them. Surfaces, planes and textures are found through global
 * registries, which Reset walks under GraphicsLock to drop default-pool resources and build them
 * again.
 */
#include "graphics/d3d_app.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "graphics/d3d_effect.h"
#include "graphics/d3d_font.h"
#include "graphics/d3d_object.h"
#include "graphics/d3d_plane.h"
#include "graphics/d3d_texture.h"
#include "graphics/draw_device_impl.h"
#include "graphics/image_cache.h"
#include "olib/log.h"
#include "olib/system_report.h"

std::unique_ptr<D3DApplication> g_d3d_app;
// Depth given to the four corners that D3D_ColorFill draws.
float D3D_ScreenZ = 0.0f;

namespace {

d3d::PresentParameters MakePresentTemplate() {
    d3d::PresentParameters p;
    p.back_buffer_width = 1280;  // "ScreenWidth"
    p.back_buffer_height = 720;  // "ScreenHeight"
    // In windowed mode an unknown format makes Direct3D take the desktop's current one.
    p.back_buffer_format = d3d::Format::Unknown;
    p.back_buffer_count = 1;
    p.swap_effect = d3d::kSwapDiscard;
    p.windowed = 1;
    p.enable_auto_depth_stencil = 1;
    p.auto_depth_stencil_format = d3d::Format::D16;
    // The first flag lets the back buffer be locked; the second lets the depth contents become
    // undefined after a present, so they must not be relied on in the next frame.
    p.flags = d3d::kPresentFlagLockableBackBuffer | d3d::kPresentFlagDiscardDepthStencil;
    p.presentation_interval = d3d::kPresentIntervalDefault;
    return p;
}

constexpr size_t kMaxCallbacks = 0x0FFFFFFF;

}  // namespace

d3d::PresentParameters g_present_template = MakePresentTemplate();

// The lock must allow re-entry by the thread that holds it: the application's destructor holds it
// while D3DSurface::Release takes it again. Being a local static, it is built on first use,
// whatever the order of static initialisation.
quenlow::critical_section_t& GraphicsLock() {
    static quenlow::critical_section_t lock;
    return lock;
}

void LogGraphicsFailure(const char* label, HRESULT result) {
    WriteLogLine("%s: %s", label, HResultText(result));
}

void LogGraphicsFailure(const char* label, HRESULT result, const char* name) {
    WriteLogLine("%s: %s \"%s\"", label, HResultText(result), name);
}

// Null in two cases: no application object, or one whose device was never made or was dropped by a
// failed SetDevice.
d3d::Device* D3DDevice() {
    return g_d3d_app ? g_d3d_app->device.get() : nullptr;
}

// The list owns the surface records; pointers from D3DSurface::Make are borrowed and end with the
// last Release.
std::list<std::unique_ptr<D3DSurface>>& SurfaceRegistry() {
    static std::list<std::unique_ptr<D3DSurface>> list;
    return list;
}

// ---- D3DSurface ----------------------------------------------------------------------

D3DSurface* D3DSurface::Make() {
    std::lock_guard lock(GraphicsLock());
    SurfaceRegistry().push_back(std::make_unique<D3DSurface>());
    return SurfaceRegistry().back().get();
}

int D3DSurface::Release() {
    // The count is copied to a local because the removal below destroys this object, after which
    // no member may be read.
    const int count = --refcount;
    if (count <= 0) {
        std::lock_guard lock(GraphicsLock());
        SurfaceRegistry().remove_if([this](const std::unique_ptr<D3DSurface>& s) { return s.get() == this; });
    }
    return count;
}

// The description outlives the surface: Reset drops the surface but reads desc to create an equal
// one.
void D3DSurface::Describe() {
    if (surface) surface->GetDesc(&desc);
}

// ---- D3DApplication --------------------------------------------------------------------

std::unique_ptr<D3DApplication> D3DApplication::Create() {
    auto direct3d = d3d::Direct3D::Create();
    if (!direct3d) {
        LogGraphicsFailure("D3DApplication::Create", E_FAIL);
        return nullptr;
    }
    std::unique_ptr<D3DApplication> app(new D3DApplication());
    app->direct3d = std::move(direct3d);
    return app;
}

// Hardware processing needs both the transform-and-light bit and a vertex shader version strictly
// above 1.1. A card reporting exactly 1.1 gets software, one reporting 2.0 with the bit gets
// hardware.
uint32_t ChooseVertexProcessing(const d3d::Caps& caps, const char** text) {
    const bool hardware = (caps.dev_caps & d3d::kDevCapsHwTransformAndLight) &&
                          caps.vertex_shader_version > d3d::VertexShaderVersion(1, 1);
    if (text) *text = hardware ? "Hardware vp" : "Software vp";
    // The multithreaded flag makes Direct3D serialise calls from several threads, and the FPU flag
    // stops it from lowering the caller's floating-point precision.
    return (hardware ? d3d::kCreateHardwareVertexProcessing : d3d::kCreateSoftwareVertexProcessing) |
           d3d::kCreateMultithreaded | d3d::kCreateFpuPreserve;
}

// Fills caps, adapter and device_type for SetDevice. Of the two format tests only the windowed one
// decides the result.
HRESULT D3DApplication::CheckDevice(uint32_t adapter_index, d3d::DeviceType type) {
    HRESULT r = direct3d->GetDeviceCaps(adapter_index, type, &caps);
    if (d3d::Failed(r)) {
        LogGraphicsFailure("", r);
        return r;
    }
    d3d::DisplayMode mode;
    r = direct3d->GetAdapterDisplayMode(adapter_index, &mode);
    if (d3d::Failed(r)) {
        LogGraphicsFailure("", r);
        return r;
    }
    // Full-screen support in X8R8G8B8 sets bit 1 of mode_support; failing here is not an error,
    // since the windowed test follows.
    if (d3d::Succeeded(direct3d->CheckDeviceType(adapter_index, type, d3d::Format::X8R8G8B8,
                                                 d3d::Format::X8R8G8B8, false)))
        mode_support |= 1;
    // Windowed use is tested in the desktop's own format and sets bit 2, so a card that passes
    // both tests has the value 3.
    r = direct3d->CheckDeviceType(adapter_index, type, mode.format, mode.format, true);
    adapter = adapter_index;
    device_type = type;
    if (d3d::Failed(r)) {
        LogGraphicsFailure("", r);
        return r;
    }
    mode_support |= 2;
    return r;
}

HRESULT D3DApplication::SetDevice(const d3d::PresentParameters* present_template, d3d::DeviceType type,
                                  d3d::WindowHandle focus_window) {
    // With a null template the parameters of the previous call, or of the last Reset, stay in
    // force.
    if (present_template) present = *present_template;
    // The old device goes before the new one is made, so a failure in the check or in creation
    // leaves no device at all.
    device.reset();
    HRESULT r = CheckDevice(0, type);
    if (d3d::Failed(r)) {
        LogGraphicsFailure("D3DApp::SetDevice", r);
        return r;
    }
    const char* behaviour_text = nullptr;
    const uint32_t behaviour = ChooseVertexProcessing(caps, &behaviour_text);
    // The parameters are passed by address and Direct3D may fill in fields, so the viewport set
    // below uses the sizes as they stand after this call.
    r = direct3d->CreateDevice(adapter, type, focus_window, behaviour, &present, &device);
    if (d3d::Failed(r)) {
        LogGraphicsFailure("D3DApp::SetDevice", r);
        return r;
    }
    direct3d->GetAdapterIdentifier(adapter, 0, &identifier);
    // Four 16-bit parts, highest first: 0x001F000F000E1234 is logged as 31.15.14.4660.
    const uint64_t v = identifier.driver_version;
    WriteLogLine("Display Driver Name: %s", identifier.description);
    WriteLogLine("Driver File Name: %s", identifier.driver);
    WriteLogLine("Driver Version: %d.%02d.%02d.%04d", static_cast<int>((v >> 48) & 0xFFFF),
                 static_cast<int>((v >> 32) & 0xFFFF), static_cast<int>((v >> 16) & 0xFFFF),
                 static_cast<int>(v & 0xFFFF));
    if (identifier.whql_level) WriteLogLine("WHQL Certified.");
    const char* type_name = type == d3d::DeviceType::Hal             ? "HAL"
                            : type == d3d::DeviceType::Reference     ? "REF"
                            : type == d3d::DeviceType::NullReference ? "NULLREF"
                                                                     : "Unknown";
    WriteLogLine("Device Type: %s", type_name);
    WriteLogLine("Behavior: %s", behaviour_text);
    // The low word holds the major version in its high byte and the minor in its low byte:
    // 0xFFFF0300 is logged as 3.0.
    WriteLogLine("Pixel Shader: %d.%d", static_cast<int>((caps.pixel_shader_version >> 8) & 0xFF),
                 static_cast<int>(caps.pixel_shader_version & 0xFF));
    WriteLogLine("Vertex Shader: %d.%d", static_cast<int>((caps.vertex_shader_version >> 8) & 0xFF),
                 static_cast<int>(caps.vertex_shader_version & 0xFF));
    d3d::DisplayMode mode;
    r = direct3d->GetAdapterDisplayMode(adapter, &mode);
    if (d3d::Failed(r)) {
        LogGraphicsFailure("D3DApp::SetDevice", r);
        return r;
    }
    uint32_t bits = 0;
    FormatName(mode.format, &bits);
    // A refresh rate of 0 means the rate is not known, so it is left out of the line.
    if (mode.refresh_rate)
        WriteLogLine("Desktop: %dx%dx%d(%dHz)", static_cast<int>(mode.width), static_cast<int>(mode.height),
                     static_cast<int>(bits), static_cast<int>(mode.refresh_rate));
    else
        WriteLogLine("Desktop: %dx%dx%d", static_cast<int>(mode.width), static_cast<int>(mode.height),
                     static_cast<int>(bits));
    // D3D_SetViewport works through g_d3d_app, not through this object, so the object must already
    // be stored there when SetDevice is called.
    r = D3D_SetViewport({0, 0, present.back_buffer_width, present.back_buffer_height, 0.0f, 1.0f});
    if (d3d::Failed(r)) {
        LogGraphicsFailure("D3DApp::SetDevice", r);
        return r;
    }
    LogDisplayState();
    // Reached only when each checked step has succeeded; the destructor removes it again.
    quenlow::graphic::install_draw_device();
    return S_OK;
}

void D3DApplication::LogDisplayState() {
    if (!device) return;
    d3d::DisplayMode mode;
    device->GetDisplayMode(0, &mode);
    uint32_t bits = 0;
    FormatName(mode.format, &bits);
    WriteLogLine(present.windowed ? "\r\nChanged windowed mode: %dx%dx%d:%dHz"
                                  : "\r\nChanged fullscreen mode: %dx%dx%d:%dHz",
                 static_cast<int>(present.back_buffer_width), static_cast<int>(present.back_buffer_height),
                 static_cast<int>(bits), static_cast<int>(mode.refresh_rate));
    // The reference is held only to the end of this function. One kept longer would count as a
    // live default-pool resource and make a later device reset fail.
    std::shared_ptr<d3d::Surface> target;
    if (d3d::Succeeded(device->GetRenderTarget(0, &target)) && target) {
        d3d::SurfaceDesc desc;
        target->GetDesc(&desc);
        WriteLogLine("Back Buffer:  %dx%d(%s)", static_cast<int>(desc.width), static_cast<int>(desc.height),
                     FormatName(desc.format, nullptr));
    }
    std::shared_ptr<d3d::Surface> depth;
    // A depth surface is asked for only if the device was told to create one itself.
    if (present.enable_auto_depth_stencil && d3d::Succeeded(device->GetDepthStencilSurface(&depth)) &&
        depth) {
        d3d::SurfaceDesc desc;
        depth->GetDesc(&desc);
        WriteLogLine("Depth Buffer: %dx%d(%s)", static_cast<int>(desc.width), static_cast<int>(desc.height),
                     FormatName(desc.format, nullptr));
    }
}

// Direct3D refuses to reset a device while default-pool resources are alive, so these are dropped
// first and rebuilt afterwards. Managed resources are left alone.
HRESULT D3DApplication::Reset(const d3d::PresentParameters* new_parameters) {
    std::lock_guard lock(GraphicsLock());
    if (!device) return E_FAIL;
    HRESULT r = device->TestCooperativeLevel();
    // A device still lost cannot be reset yet. Returning here, before any callback, means
    // callbacks see neither phase, and the caller has to try again later.
    if (r == d3d::kDeviceLost) {
        LogGraphicsFailure("D3DApplication::Reset", r);
        return r;
    }
    // Phase 0 runs while the resources still exist, so users can let go of theirs. A callback must
    // not add or remove callbacks, as that would disturb this loop; the lock does not stop the
    // same thread.
    for (const CallbackEntry& c : callbacks_) c.function(0, 0, c.user);
    EffectsOnLostDevice();
    for (auto& s : SurfaceRegistry())
        if (s->surface && s->desc.pool == d3d::Pool::Default) s->surface.reset();
    for (auto& p : PlaneRegistry())
        if ((p->flags & D3DPlane::kHasSurface) && p->surface && p->pool == d3d::Pool::Default)
            p->surface.reset();
    // Backup has to come before the texture is dropped, because Restore needs the contents it
    // saved.
    for (auto& t : TextureRegistry()) {
        if (t->texture && t->pool == d3d::Pool::Default) {
            t->Backup();
            t->texture.reset();
        }
    }
    // The new parameters are stored even if the reset then fails, so a later call with null tries
    // again with the same ones.
    if (new_parameters) present = *new_parameters;
    r = device->Reset(&present);
    // The restores run in order and stop at the first failure; a later reset does the rest.
    if (d3d::Succeeded(r)) r = EffectsOnResetDevice();
    if (d3d::Succeeded(r)) {
        for (auto& t : TextureRegistry()) {
            if (t->pool != d3d::Pool::Default) continue;
            r = t->Restore();
            if (d3d::Failed(r)) break;
        }
    }
    if (d3d::Succeeded(r)) {
        for (auto& p : PlaneRegistry()) {
            // Only planes with a saved copy are rebuilt; the others have nothing to restore from.
            if (!(p->flags & D3DPlane::kHasSurface) || !p->surface_copy) continue;
            r = p->RestoreSurface();
            if (d3d::Failed(r)) break;
        }
    }
    if (d3d::Succeeded(r)) {
        for (auto& s : SurfaceRegistry()) {
            // A surface that already exists is passed over, so one restored before a failure is
            // not made twice.
            if (s->desc.pool != d3d::Pool::Default || s->surface) continue;
            const d3d::SurfaceDesc& d = s->desc;
            // The value -1 in lockable and discard marks a surface as not of that kind. Lockable 0
            // or 1 gives a render target; lockable -1 with discard 0 or 1 gives a depth surface;
            // -1 in both gives a plain off-screen surface.
            if (s->lockable != -1)
                r = device->CreateRenderTarget(d.width, d.height, d.format, d.multisample,
                                               d.multisample_quality, s->lockable != 0, &s->surface);
            else if (s->discard != -1)
                r = device->CreateDepthStencilSurface(d.width, d.height, d.format, d.multisample,
                                                      d.multisample_quality, s->discard != 0, &s->surface);
            else
                r = device->CreateOffscreenPlainSurface(d.width, d.height, d.format, d3d::Pool::Default,
                                                        &s->surface);
            if (d3d::Failed(r)) {
                LogGraphicsFailure("D3DSurface::Restore", r, s->name.empty() ? "no name" : s->name.c_str());
                break;
            }
        }
    }
    int ok = 0;
    if (d3d::Succeeded(r)) {
        LogDisplayState();
        ok = 1;
    } else {
        LogGraphicsFailure("D3DApplication::Reset", r);
    }
    // Phase 1 follows phase 0 on failure too, with ok as 0, so a callback must check ok before it
    // rebuilds anything.
    for (const CallbackEntry& c : callbacks_) c.function(1, ok, c.user);
    return r;
}

// Duplicates are accepted: a pair added twice is called twice per phase and needs two removals.
bool D3DApplication::AddResetCallback(ResetCallback function, uintptr_t user) {
    std::lock_guard lock(GraphicsLock());
    if (callbacks_.size() >= kMaxCallbacks) {
        WriteLogLine("list too long");
        return false;
    }
    callbacks_.push_back({function, user});
    return true;
}

int D3DApplication::RemoveResetCallback(ResetCallback function, uintptr_t user) {
    std::lock_guard lock(GraphicsLock());
    for (auto it = callbacks_.begin(); it != callbacks_.end(); ++it) {
        // Both function and user must match, so one function can serve several objects; only the
        // first match is erased.
        if (it->function == function && it->user == user) {
            callbacks_.erase(it);
            return 1;
        }
    }
    return 0;
}

D3DApplication::~D3DApplication() {
    // Fonts and models hold textures of the lists below: they go first, so that none
    // is left pointing at a texture freed here (shut-down has freed them already; a
    // record replaced without it has not). The models go before the graphics lock is
    // taken: each takes the mesh-object lock and then the graphics lock, and the two
    // are never to be taken the other way round.
    ShutdownMeshObjects();
    std::lock_guard lock(GraphicsLock());
    // Through g_d3d_app.reset() the global is already null while this destructor runs, so
    // D3DDevice() returns null to whatever is called from here.
    quenlow::graphic::remove_draw_device();
    FreeAllFonts();
    // Every remaining reference is dropped, so each record goes in turn.
    ReleaseAllEffects();
    // Release is repeated on the front record until its count reaches 0 and it leaves the list: a
    // surface with three references takes three rounds.
    auto& surfaces = SurfaceRegistry();
    while (!surfaces.empty()) surfaces.front()->Release();
    auto& planes = PlaneRegistry();
    while (!planes.empty()) planes.front()->Release();
    auto& textures = TextureRegistry();
    while (!textures.empty()) textures.front()->Release();
    ClearImageFileCache();
    // The device goes after the resources made from it, and the Direct3D object that created it
    // goes last.
    device.reset();
    direct3d.reset();
}

// ---- device helpers ---------------------------------------------------------------------

HRESULT D3D_SetRenderTarget(D3DTexture* texture) {
    d3d::Device* device = D3DDevice();
    if (!device) return E_FAIL;
    std::shared_ptr<d3d::Surface> surface;
    // A null texture selects the back buffer; a texture without a plain 2D form is refused before
    // the device is touched.
    if (texture) {
        d3d::Texture* plain = texture->plain();
        if (!plain) return E_FAIL;
        surface = plain->GetSurfaceLevel(0);
    } else {
        device->GetBackBuffer(0, 0, &surface);
    }
    const HRESULT r = device->SetRenderTarget(0, std::move(surface));
    if (d3d::Failed(r)) return r;
    // Setting render target 0 makes Direct3D reset the viewport to the whole target, so the stored
    // copy is read back to stay equal to the device's.
    return device->GetViewport(&g_d3d_app->viewport);
}

HRESULT D3D_SetViewport(const d3d::Viewport& viewport) {
    d3d::Device* device = D3DDevice();
    if (!device) return E_FAIL;
    // Stored before the device answers, so the copy keeps the requested value even if the device
    // rejects it.
    g_d3d_app->viewport = viewport;
    return device->SetViewport(viewport);
}

HRESULT D3D_SetTransform(uint32_t state, const d3d::Matrix& matrix) {
    d3d::Device* device = D3DDevice();
    if (!device) return E_FAIL;
    // Only view, projection and world have a stored copy; other states, such as texture matrices,
    // go to the device alone.
    if (state == d3d::ts::kView)
        g_d3d_app->view = matrix;
    else if (state == d3d::ts::kProjection)
        g_d3d_app->projection = matrix;
    else if (state == d3d::ts::kWorld)
        g_d3d_app->world = matrix;
    return device->SetTransform(state, matrix);
}

HRESULT D3D_SetView(const d3d::Vector3& eye, const d3d::Vector3& at, const d3d::Vector3& up) {
    if (!D3DDevice()) return E_FAIL;
    // Eye and target are kept because D3D_UpdateScreenTransform takes the view direction from
    // them, not from the matrix.
    g_d3d_app->eye = eye;
    g_d3d_app->at = at;
    g_d3d_app->up = up;
    d3d::Matrix view;
    d3d::MatrixLookAtLH(&view, eye, at, up);
    return D3D_SetTransform(d3d::ts::kView, view);
}

HRESULT D3D_SetProjection(float fov_y, float aspect, float z_near, float z_far) {
    if (!D3DDevice()) return E_FAIL;
    D3DApplication& app = *g_d3d_app;
    app.fov_y = fov_y;
    app.aspect = aspect;
    app.z_near = z_near;
    app.z_far = z_far;
    d3d::Matrix projection;
    d3d::MatrixPerspectiveFovLH(&projection, fov_y, aspect, z_near, z_far);
    return D3D_SetTransform(d3d::ts::kProjection, projection);
}

// Nothing in the setters calls this, so the derived matrices stay stale after a change of camera,
// projection or viewport until it is run again.
void D3D_UpdateScreenTransform() {
    if (!g_d3d_app) return;
    D3DApplication& app = *g_d3d_app;
    const d3d::Matrix& p = app.projection;
    const d3d::Viewport& vp = app.viewport;
    const float hw = static_cast<float>(vp.width) * 0.5f, hh = static_cast<float>(vp.height) * 0.5f;
    d3d::Vec3Normalize(&app.view_dir, app.at - app.eye);
    d3d::Matrix m = d3d::Matrix::Identity();
    m(0, 0) = hw;
    // Negative because clip-space y points up and screen y down. For a 1280 x 720 viewport at the
    // origin, (1, 1) maps to x = 640 + 640 = 1280 and y = -360 + 360 = 0, the top right corner.
    m(1, 1) = -hh;
    m(2, 2) = vp.max_z - vp.min_z;
    m(3, 0) = static_cast<float>(vp.x) + hw;
    m(3, 1) = static_cast<float>(vp.y) + hh;
    m(3, 2) = vp.min_z;
    app.viewport_matrix = m;
    // The screen x, from the centre, of the view-space point (1, 1, 1 / P34).
    app.pixels_per_unit =
        hw * (p(0, 0) + p(1, 0) + p(2, 0) / p(2, 3) + p(3, 0)) / (p(0, 3) + p(1, 3) + 1 + p(3, 3));
    // Vectors are rows here, so the transform applied first stands on the left.
    app.view_proj = app.view * app.projection;
    // The world matrix is not included: points must be in world space already, and the result
    // still needs its division by w.
    app.world_to_screen = app.view_proj * app.viewport_matrix;
    // The returned pointer is kept beside the matrix; it is null when the product has no inverse,
    // so test it before using screen_to_world.
    app.screen_to_world_ptr = d3d::MatrixInverse(&app.screen_to_world, nullptr, app.world_to_screen);
}

HRESULT D3D_ColorFill(const RectF* rect, uint32_t argb) {
    d3d::Device* device = D3DDevice();
    if (!device) return E_FAIL;
    RectF r;
    if (rect) {
        r = *rect;
    } else {
        // The default area is the size of the back buffer, even while a texture is the render
        // target.
        std::shared_ptr<d3d::Surface> back;
        d3d::SurfaceDesc desc;
        HRESULT res = device->GetBackBuffer(0, 0, &back);
        if (d3d::Succeeded(res)) res = back->GetDesc(&desc);
        if (d3d::Failed(res)) {
            LogGraphicsFailure("D3D_ColorFill", res);
            return res;
        }
        r = {0, 0, static_cast<float>(desc.width), static_cast<float>(desc.height)};
    }
    struct Vertex {
        // Positions are already in pixels, and rhw 1 makes the device skip the matrices. The order
        // of the fields has to match the vertex format set below, position first and then colour.
        float x, y, z, rhw;
        uint32_t colour;
    };
    // Strip order: top left, top right, bottom left, then bottom right, which makes two triangles
    // sharing a diagonal.
    const Vertex v[4] = {{r.left, r.top, D3D_ScreenZ, 1.0f, argb},
                         {r.right, r.top, D3D_ScreenZ, 1.0f, argb},
                         {r.left, r.bottom, D3D_ScreenZ, 1.0f, argb},
                         {r.right, r.bottom, D3D_ScreenZ, 1.0f, argb}};
    HRESULT res = device->SetFVF(d3d::fvf::kXyzRhw | d3d::fvf::kDiffuse);
    if (d3d::Succeeded(res)) {
        // With a texture still bound the fill could be tinted by it. The vertex format and the
        // empty stage are not put back, so later drawing must set its own; blending and depth
        // states are used as they stand.
        res = device->SetTexture(0, nullptr);
        if (d3d::Failed(res)) LogGraphicsFailure("D3D_SetTexture", res);
    }
    if (d3d::Succeeded(res))
        res = device->DrawPrimitiveUP(d3d::Primitive::TriangleStrip, 2, v, sizeof(Vertex));
    if (d3d::Failed(res)) LogGraphicsFailure("D3D_ColorFill", res);
    return res;
}

HRESULT D3D_ColorFillRect(const d3d::Rect* rect, uint32_t argb) {
    // Null is passed on before the conversion, which would otherwise read through it.
    if (!rect) return D3D_ColorFill(nullptr, argb);
    const RectF r{static_cast<float>(rect->left), static_cast<float>(rect->top),
                  static_cast<float>(rect->right), static_cast<float>(rect->bottom)};
    return D3D_ColorFill(&r, argb);
}

// ---- format names -------------------------------------------------------------------------

namespace {

struct FormatEntry {
    uint32_t value;
    const char* name;
    // Bits per pixel, with 0 where the table gives no figure, as for the DXT formats.
    uint32_t bits;
};

constexpr uint32_t FourCc(char a, char b, char c, char d) {
    // The first character lands in the lowest byte: D, X, T, 1 gives 0x31545844. The step through
    // uint8_t stops a negative char from filling the higher bytes with ones.
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

// The formats from 20 to 117 and the four-character ones.
constexpr FormatEntry kFormats[] = {
    {20, "R8G8B8", 24},
    {21, "A8R8G8B8", 32},
    {22, "X8R8G8B8", 32},
    {23, "R5G6B5", 16},
    {24, "X1R5G5B5", 16},
    {25, "A1R5G5B5", 16},
    {26, "A4R4G4B4", 16},
    {27, "R3G3B2", 8},
    {28, "A8", 8},
    {29, "A8R3G3B2", 16},
    {30, "X4R4G4B4", 16},
    {31, "A2B10G10R10", 32},
    {32, "A8B8G8R8", 32},
    {33, "X8B8G8R8", 32},
    {34, "G16R16", 32},
    {35, "A2R10G10B10", 32},
    {36, "A16B16G16R16", 64},
    {40, "A8P8", 16},
    {41, "P8", 8},
    {50, "L8", 8},
    {51, "A8L8", 16},
    {52, "A4L4", 8},
    {60, "V8U8", 16},
    {61, "L6V5U5", 16},
    {62, "X8L8V8U8", 32},
    {63, "Q8W8V8U8", 32},
    {64, "V16U16", 32},
    {67, "A2W10V10U10", 32},
    {70, "D16_LOCKABLE", 16},
    {71, "D32", 32},
    {73, "D15S1", 16},
    {75, "D24S8", 32},
    {77, "D24X8", 32},
    {79, "D24X4S4", 32},
    {80, "D16", 16},
    {81, "L16", 16},
    {82, "D32F_LOCKABLE", 32},
    {83, "D24FS8", 32},
    {100, "VERTEXDATA", 0},
    {101, "INDEX16", 16},
    {102, "INDEX32", 32},
    {110, "Q16W16V16U16", 64},
    {111, "R16F", 16},
    {112, "G16R16F", 32},
    {113, "A16B16G16R16F", 64},
    {114, "R32F", 32},
    {115, "G32R32F", 64},
    {116, "A32B32G32R32F", 128},
    {117, "CxV8U8", 16},
    {FourCc('M', 'E', 'T', '1'), "MULTI2_ARGB8", 0},
    {FourCc('D', 'X', 'T', '1'), "DXT1", 0},
    {FourCc('D', 'X', 'T', '2'), "DXT2", 0},
    {FourCc('D', 'X', 'T', '3'), "DXT3", 0},
    {FourCc('D', 'X', 'T', '4'), "DXT4", 0},
    {FourCc('D', 'X', 'T', '5'), "DXT5", 0},
    {FourCc('Y', 'U', 'Y', '2'), "YUY2", 0},
    {FourCc('U', 'Y', 'V', 'Y'), "UYVY", 0},
    {FourCc('G', 'R', 'G', 'B'), "G8R8_G8B8", 32},
    {FourCc('R', 'G', 'B', 'G'), "R8G8_B8G8", 32},
};

}  // namespace

// The names are string literals, so the caller frees nothing. A format outside the table gives
// "Unknown" and 0 bits, and bits may be null when only the name is wanted.
const char* FormatName(d3d::Format format, uint32_t* bits) {
    for (const FormatEntry& e : kFormats) {
        if (e.value == static_cast<uint32_t>(format)) {
            if (bits) *bits = e.bits;
            return e.name;
        }
    }
    if (bits) *bits = 0;
    return "Unknown";
}

void ReportVideoMemory(uint32_t caps, const char* label) {
    uint64_t total = 0, free = 0;
    // Without a device this counts as a failed query, and both figures stay 0.
    const d3d::Result r = D3DDevice() ? D3DDevice()->GetVideoMemory(caps, &total, &free) : d3d::kNotAvailable;
    // Named like every failed call, with the memory it was asked about.
    if (d3d::Failed(r))
        WriteLogLine("%s: the driver reports no figures for %s", "D3DApplication::ReportVideoMemory", label);
    // Written after a failure as well, then with zeros. Both formatted sizes are read in one call,
    // so the second must not overwrite the first.
    WriteLogLine("%-24s: %s(free: %s)", label, FormatByteSizeTemp(static_cast<int64_t>(total)),
                 FormatByteSizeTemp(static_cast<int64_t>(free)));
}
