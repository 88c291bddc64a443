// The device record and the graphics lock.
//
// One `D3DApplication` owns the adapter object, the device, its present
// parameters, capabilities and identifier, and copies of the camera state that
// drawing code reads back. Start-up makes it (`D3DApplication::Create`) and calls
// `SetDevice`; the frame and the screen-mode switch call `Reset`, which releases
// every registered default-pool texture, plane surface and `D3DSurface`, resets
// the device and restores them, with the reset callbacks told before and after.
//
// The graphics lock is one recursive lock over the resource registries, the reset
// and teardown, and the image-file cache; ordinary drawing does not take it. Failures
// are logged ("%s: %s" with the label and the result's text) and returned.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "olib/critical_section.h"
#include "platform/d3d/device.h"

namespace d3d = platform::d3d;

// Result codes of the graphics layer (the device layer's numbers).
using HRESULT = d3d::Result;
inline constexpr HRESULT S_OK = d3d::kOk;
inline constexpr HRESULT E_FAIL = d3d::kFail;
inline constexpr HRESULT E_INVALIDARG = d3d::kInvalidArg;
inline constexpr HRESULT E_OUTOFMEMORY = d3d::kOutOfMemory;

// The graphics lock.
quenlow::critical_section_t& GraphicsLock();

// One log line "%s: %s" (label, result text), or "%s: %s \"%s\"" with a name.
void LogGraphicsFailure(const char* label, HRESULT result);
void LogGraphicsFailure(const char* label, HRESULT result, const char* name);

// Called with (0, 0, user) before a reset and (1, ok, user) after it.
using ResetCallback = void (*)(int phase, int ok, uintptr_t user);

class D3DSurface;

class D3DApplication {
public:
    // The record with its adapter object; null when the video system cannot start (logged).
    static std::unique_ptr<D3DApplication> Create();
    ~D3DApplication();
    D3DApplication(const D3DApplication&) = delete;
    D3DApplication& operator=(const D3DApplication&) = delete;

    // ---- lifecycle -----------------------------------------------------------------
    HRESULT CheckDevice(uint32_t adapter, d3d::DeviceType device_type);
    // Creates the device on `focus_window` (a hidden window of the device's own when null).
    HRESULT SetDevice(const d3d::PresentParameters* present_template, d3d::DeviceType device_type,
                      d3d::WindowHandle focus_window = nullptr);
    HRESULT Reset(const d3d::PresentParameters* new_parameters);
    void LogDisplayState();

    // ---- reset callbacks -------------------------------------------------------------
    // False ("list too long") only past a limit no program reaches.
    bool AddResetCallback(ResetCallback function, uintptr_t user);
    // 1 when a registration with both values was found and removed (the first one), else 0.
    int RemoveResetCallback(ResetCallback function, uintptr_t user);

    // ---- fields ------------------------------------------------------------------------
    std::unique_ptr<d3d::Direct3D> direct3d;
    std::shared_ptr<d3d::Device> device;
    uint32_t adapter = 0;
    d3d::PresentParameters present;
    d3d::DeviceType device_type = d3d::DeviceType::Hal;
    // Bit 0: full screen with X8R8G8B8; bit 1: a window on the desktop's format.
    uint32_t mode_support = 0;
    d3d::Caps caps;
    d3d::AdapterIdentifier identifier;
    float fov_y = 0, aspect = 0, z_near = 0, z_far = 0;
    d3d::Vector3 eye, at, up;
    d3d::Matrix world, view, projection;
    d3d::Viewport viewport;
    d3d::Vector3 view_dir;
    float pixels_per_unit = 0;
    d3d::Matrix viewport_matrix, view_proj, world_to_screen;
    // Points at screen_to_world when world_to_screen can be inverted, else null.
    const d3d::Matrix* screen_to_world_ptr = nullptr;
    d3d::Matrix screen_to_world;

private:
    D3DApplication() = default;
    struct CallbackEntry {
        ResetCallback function;
        uintptr_t user;
    };
    std::list<CallbackEntry> callbacks_;
};

// Hardware vertex processing (0x46) needs transform and lighting in hardware and a
// vertex shader version above 1.1; otherwise software (0x26).
uint32_t ChooseVertexProcessing(const d3d::Caps& caps, const char** text);

// The record (null before start-up made it and after shut-down).
extern std::unique_ptr<D3DApplication> g_d3d_app;
// The present parameters start-up passes to SetDevice and the settings edit.
extern d3d::PresentParameters g_present_template;
// z of every pre-transformed 2D vertex; the menu framework sets it.
extern float D3D_ScreenZ;

// The device when the record and its device exist.
d3d::Device* D3DDevice();

// ---- device helpers (E_FAIL without a device) ------------------------------------------
class D3DTexture;
HRESULT D3D_SetRenderTarget(D3DTexture* texture);
HRESULT D3D_SetViewport(const d3d::Viewport& viewport);
HRESULT D3D_SetTransform(uint32_t state, const d3d::Matrix& matrix);
HRESULT D3D_SetView(const d3d::Vector3& eye, const d3d::Vector3& at, const d3d::Vector3& up);
HRESULT D3D_SetProjection(float fov_y, float aspect, float z_near, float z_far);
void D3D_UpdateScreenTransform();
struct RectF {
    float left = 0, top = 0, right = 0, bottom = 0;
};
HRESULT D3D_ColorFill(const RectF* rect, uint32_t argb);
HRESULT D3D_ColorFillRect(const d3d::Rect* rect, uint32_t argb);

// The format's name without prefix ("X8R8G8B8") and its bits per pixel; "Unknown" and 0.
const char* FormatName(d3d::Format format, uint32_t* bits);
// Logs "%-24s: %s(free: %s)" with the label and the total and free bytes the driver
// reports for the memory kind (d3d::kVideoMemory* bits); both 0, after a line saying
// so, where it reports nothing.
void ReportVideoMemory(uint32_t caps, const char* label);

// A surface record that survives resets: the reset releases a default-pool surface
// and makes it again from these fields. Reference-counted; made with Make.
class D3DSurface {
public:
    // A new registered record with count 1.
    static D3DSurface* Make();
    // The new count; at 0 the record is unregistered and destroyed.
    int Release();
    void AddRef() { ++refcount; }

    int32_t refcount = 1;
    std::string name;  // empty: none
    std::shared_ptr<d3d::Surface> surface;
    d3d::SurfaceDesc desc;
    int32_t lockable = -1;  // -1: not a render target
    int32_t discard = -1;   // -1: not a depth-stencil surface

    // Fills desc from the surface.
    void Describe();
};

// Inside the graphics layer: the registries the reset walks (under the graphics lock).
std::list<std::unique_ptr<D3DSurface>>& SurfaceRegistry();
