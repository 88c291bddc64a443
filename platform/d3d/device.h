// The adapter object and the rendering device.
//
// `Direct3D` answers questions about the adapter (display modes, formats,
// capabilities) and creates the `Device`. The device renders through OpenGL into
// a back buffer of its own, which `Present` shows in the window. It keeps a copy
// of every render, texture-stage and sampler state, transform, light and
// material, so that everything set can be read back.
//
// Lifecycle: create → draw frames (Clear, draws, Present) → Reset (new present
// parameters, or after TestCooperativeLevel reported the device lost) → drop.
// Reset resets every state to its default and fails while a default-pool resource
// made by this device is still held: callers release those first and make them
// again afterwards (the release-and-restore protocol). Tests can make the device
// report a lost device.
//
// Everything here runs on the main thread, except locking vertex and index buffers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/d3d/resources.h"
#include "platform/d3d/types.h"

namespace platform::d3d {

class Device;

// Memory kinds of a video-memory query, by the bits the game passes.
inline constexpr uint32_t kVideoMemoryTexture = 0x1000;
inline constexpr uint32_t kVideoMemoryVideo = 0x4000;
inline constexpr uint32_t kVideoMemoryLocal = 0x10000000;
inline constexpr uint32_t kVideoMemoryNonLocal = 0x20000000;

// What a driver tells of its memory, in KiB; -1 where it tells nothing. NVIDIA-style
// drivers give the dedicated size, the total available (dedicated plus shared) and
// the dedicated memory still free; AMD-style drivers give free figures per pool
// ({free in the pool, largest free block, free auxiliary memory, largest auxiliary}).
struct driver_memory_t {
    int64_t dedicated_kib = -1;
    int64_t total_available_kib = -1;
    int64_t current_available_kib = -1;
    int64_t texture_free_kib[4] = {-1, -1, -1, -1};
};

// Total and free bytes of one memory kind from the driver's figures; a figure the
// driver does not tell is 0. False when it tells nothing about that kind.
bool VideoMemoryFromDriver(uint32_t caps, const driver_memory_t& driver, uint64_t* total, uint64_t* free);

// Physical memory of the machine in bytes (0 when unknown).
uint64_t PhysicalMemoryBytes();

class Direct3D {
public:
    // Starts the video subsystem; null when it cannot start (logged).
    static std::unique_ptr<Direct3D> Create();
    ~Direct3D();
    Direct3D(const Direct3D&) = delete;
    Direct3D& operator=(const Direct3D&) = delete;

    // ---- adapter questions ------------------------------------------------------
    uint32_t GetAdapterCount() const;
    Result GetAdapterIdentifier(uint32_t adapter, uint32_t flags, AdapterIdentifier* out) const;
    Result GetAdapterDisplayMode(uint32_t adapter, DisplayMode* out) const;
    uint32_t GetAdapterModeCount(uint32_t adapter, Format format) const;
    Result EnumAdapterModes(uint32_t adapter, Format format, uint32_t index, DisplayMode* out) const;
    Result GetDeviceCaps(uint32_t adapter, DeviceType type, Caps* out) const;
    Result CheckDeviceType(uint32_t adapter, DeviceType type, Format display, Format back_buffer,
                           bool windowed) const;
    Result CheckDeviceFormat(uint32_t adapter, DeviceType type, Format adapter_format, uint32_t usage,
                             ResourceType resource, Format format) const;

    // ---- device -----------------------------------------------------------------------
    // Creates the device on `focus_window` (or on the parameters' window; with neither,
    // on a hidden window of its own). The parameters receive the values actually used.
    Result CreateDevice(uint32_t adapter, DeviceType type, WindowHandle focus_window, uint32_t behaviour,
                        PresentParameters* params, std::shared_ptr<Device>* out);

private:
    Direct3D() = default;
    // Formats that CheckDeviceFormat refuses, for every use (empty: none); tests set it
    // to meet a driver without them.
    std::set<Format> refused_;
    friend class Device;
    friend struct device_probe_t;
};

// Sampler, stage, light and transform limits follow types.h.
class Device : public std::enable_shared_from_this<Device> {
public:
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // ---- lifecycle --------------------------------------------------------------------
    // kOk, kDeviceLost while lost, kDeviceNotReset when it can be reset again.
    Result TestCooperativeLevel() const;
    Result Reset(PresentParameters* params);
    Result Present(const Rect* source, const Rect* dest, WindowHandle window, const void* dirty);
    // The device's window was made anew (its OpenGL context already current on the new
    // one): the device presents into it and leaves full screen there from now on.
    void FollowWindow(WindowHandle window);
    Result GetDisplayMode(uint32_t swap_chain, DisplayMode* out) const;
    uint32_t GetAvailableTextureMem() const;
    // Total and free bytes of a memory kind (kVideoMemory* bits); kNotAvailable, with
    // both 0, when the driver tells nothing about it.
    Result GetVideoMemory(uint32_t caps, uint64_t* total, uint64_t* free) const;
    Result GetDeviceCaps(Caps* out) const;
    const PresentParameters& present_parameters() const { return params_; }
    // State reads that fail (kInvalidCall), as on a driver that cannot report them.
    struct read_failures_t {
        std::set<uint32_t> render_states;
        bool scissor_rect = false;
        bool viewport = false;
        bool depth_stencil_surface = false;
    };

    // ---- resources ----------------------------------------------------------------------
    // levels 0 asks for the whole chain down to 1×1.
    Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                         Pool pool, std::shared_ptr<Texture>* out);
    Result CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, Format format, Pool pool,
                             std::shared_ptr<CubeTexture>* out);
    Result CreateOffscreenPlainSurface(uint32_t width, uint32_t height, Format format, Pool pool,
                                       std::shared_ptr<Surface>* out);
    Result CreateRenderTarget(uint32_t width, uint32_t height, Format format, uint32_t multisample,
                              uint32_t quality, bool lockable, std::shared_ptr<Surface>* out);
    Result CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format, uint32_t multisample,
                                     uint32_t quality, bool discard, std::shared_ptr<Surface>* out);
    Result CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool,
                              std::shared_ptr<VertexBuffer>* out);
    Result CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool,
                             std::shared_ptr<IndexBuffer>* out);

    // ---- surfaces ---------------------------------------------------------------------------
    Result GetBackBuffer(uint32_t swap_chain, uint32_t index, std::shared_ptr<Surface>* out) const;
    Result SetRenderTarget(uint32_t index, std::shared_ptr<Surface> surface);  // resets the viewport
    Result GetRenderTarget(uint32_t index, std::shared_ptr<Surface>* out) const;
    Result SetDepthStencilSurface(std::shared_ptr<Surface> surface);
    Result GetDepthStencilSurface(std::shared_ptr<Surface>* out) const;
    // Copies a memory surface into a default-pool one at a point.
    Result UpdateSurface(Surface* source, const Rect* source_rect, Surface* dest, const int32_t* dest_point);
    Result StretchRect(Surface* source, const Rect* source_rect, Surface* dest, const Rect* dest_rect,
                       uint32_t filter);
    Result ColorFill(Surface* surface, const Rect* rect, uint32_t argb);
    // The fills one after the other, as that many ColorFill calls would leave the
    // surface (a rectangle that ColorFill refuses is left out). Fails when none
    // could be made.
    Result ColorFills(Surface* surface, const FillRect* fills, uint32_t count);

    // ---- frame ----------------------------------------------------------------------------------
    Result BeginScene();
    Result EndScene();
    // Clears within the viewport (and the scissor rectangle while that test is on).
    Result Clear(uint32_t rect_count, const Rect* rects, uint32_t flags, uint32_t argb, float z,
                 uint32_t stencil);

    // ---- states ---------------------------------------------------------------------------------
    Result SetRenderState(uint32_t state, uint32_t value);
    Result GetRenderState(uint32_t state, uint32_t* value) const;
    Result SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
    Result GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value) const;
    Result SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value);
    Result GetSamplerState(uint32_t sampler, uint32_t type, uint32_t* value) const;
    Result SetTexture(uint32_t stage, std::shared_ptr<BaseTexture> texture);
    Result GetTexture(uint32_t stage, std::shared_ptr<BaseTexture>* out) const;
    Result SetTransform(uint32_t state, const Matrix& m);
    Result GetTransform(uint32_t state, Matrix* out) const;
    Result SetViewport(const Viewport& vp);
    Result GetViewport(Viewport* out) const;
    Result SetScissorRect(const Rect& r);
    Result GetScissorRect(Rect* out) const;
    // A user clip plane in world space (a, b, c, d); points with a·x + b·y + c·z + d < 0
    // are cut away while its bit of rs::kClipPlaneEnable is set. Pre-transformed
    // vertices are never clipped by them.
    Result SetClipPlane(uint32_t index, const float plane[4]);
    Result SetLight(uint32_t index, const Light& light);
    Result GetLight(uint32_t index, Light* out) const;  // kInvalidCall for a light never set
    Result LightEnable(uint32_t index, bool enable);
    Result GetLightEnable(uint32_t index, int32_t* out) const;
    Result SetMaterial(const Material& m);
    Result GetMaterial(Material* out) const;
    Result SetFVF(uint32_t fvf);
    Result GetFVF(uint32_t* out) const;
    Result SetStreamSource(uint32_t stream, std::shared_ptr<VertexBuffer> buffer, uint32_t offset,
                           uint32_t stride);
    Result GetStreamSource(uint32_t stream, std::shared_ptr<VertexBuffer>* out, uint32_t* offset,
                           uint32_t* stride) const;
    Result SetIndices(std::shared_ptr<IndexBuffer> buffer);
    Result GetIndices(std::shared_ptr<IndexBuffer>* out) const;

    // ---- drawing -----------------------------------------------------------------------------------
    Result DrawPrimitive(Primitive type, uint32_t start_vertex, uint32_t primitive_count);
    Result DrawIndexedPrimitive(Primitive type, int32_t base_vertex, uint32_t min_index,
                                uint32_t vertex_count, uint32_t start_index, uint32_t primitive_count);
    Result DrawPrimitiveUP(Primitive type, uint32_t primitive_count, const void* vertices, uint32_t stride);
    Result DrawIndexedPrimitiveUP(Primitive type, uint32_t min_index, uint32_t vertex_count,
                                  uint32_t primitive_count, const void* indices, Format index_format,
                                  const void* vertices, uint32_t stride);

    // Inside the layer: the shared OpenGL state holder.
    const std::shared_ptr<DeviceCore>& core() const { return core_; }
    Direct3D* direct3d() const { return d3d_; }

private:
    friend class Direct3D;
    // Tests meet what some drivers do through it: resets that fail, state reads that
    // fail, fewer raster and stage-operation capabilities.
    friend struct device_probe_t;
    Device() = default;
    bool Init(Direct3D* d3d, uint32_t adapter, DeviceType type, WindowHandle window, uint32_t behaviour,
              PresentParameters* params);
    void SetDefaultStates();
    bool MakeBackBuffer();
    void Track(const std::shared_ptr<Resource>& r);
    void BindFramebuffer();
    void ApplyCommonState();
    void ApplyStages(bool pretransformed, uint32_t fvf);
    void ApplyFixedFunction(uint32_t fvf);
    void ApplyClipPlanes(bool pretransformed);
    Result Draw(Primitive type, const uint8_t* vertices, uint32_t stride, uint32_t vertex_count,
                const void* indices, Format index_format, uint32_t index_count, int32_t base_vertex);
    uint32_t TargetWidth() const;
    uint32_t TargetHeight() const;

    bool fbo_dirty_ = true;
    int active_units_ = 0;

    Direct3D* d3d_ = nullptr;
    std::shared_ptr<DeviceCore> core_;
    uint32_t adapter_ = 0;
    DeviceType type_ = DeviceType::Hal;
    uint32_t behaviour_ = 0;
    WindowHandle focus_ = nullptr;
    PresentParameters params_;
    read_failures_t read_failures_;
    std::optional<uint32_t> raster_caps_override_, texture_op_caps_override_;
    int failing_resets_ = 0;

    std::shared_ptr<Surface> back_buffer_, auto_depth_;
    std::shared_ptr<Surface> render_target_, depth_stencil_;
    std::vector<std::weak_ptr<Resource>> default_pool_;

    uint32_t render_states_[rs::kCount] = {};
    uint32_t stage_states_[kMaxStages][tss::kCount] = {};
    uint32_t sampler_states_[kMaxSamplers][ss::kCount] = {};
    std::shared_ptr<BaseTexture> textures_[kMaxSamplers];
    Matrix world_, view_, projection_, texture_transforms_[kMaxStages];
    Viewport viewport_;
    Rect scissor_;
    float clip_planes_[kMaxClipPlanes][4] = {};
    struct LightSlot {
        bool set = false, enabled = false;
        Light light;
    };
    std::vector<LightSlot> lights_;
    Material material_;
    uint32_t fvf_ = 0;
    std::shared_ptr<VertexBuffer> stream_;
    uint32_t stream_offset_ = 0, stream_stride_ = 0;
    std::shared_ptr<IndexBuffer> indices_;
    std::vector<float> scratch_positions_, scratch_fog_;  // a draw's converted vertices, kept for the next
};

}  // namespace platform::d3d
