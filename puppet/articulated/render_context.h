// The device around articulated drawing: a view snapshot that places world-anchored
// figures, a snapshot of every device state the drawing changes, and the render
// context that the puppet drawing code makes around one or more Draw calls.
//
// Lifecycle: make a CExternalTransformRenderPreprocess3D on the stack (it saves the
// states and sets the base state), give it each figure's screen rectangle, call
// CArticulated::Draw for the figures, and let it go: its destructor puts back every
// saved state. While it lives nothing else may change the device, since its caches
// assume they know the device state. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/d3d/math.h"
#include "platform/d3d/types.h"

namespace platform::d3d {
class BaseTexture;
class IndexBuffer;
}  // namespace platform::d3d

namespace quenlow::articulated {

struct ViewSnapshot {
    platform::d3d::Viewport viewport;
    platform::d3d::Matrix view = platform::d3d::Matrix::Identity();
    platform::d3d::Matrix projection = platform::d3d::Matrix::Identity();
    platform::d3d::Matrix world = platform::d3d::Matrix::Identity();
    platform::d3d::Matrix combined = platform::d3d::Matrix::Identity();  // view × projection × world

    // Fills the snapshot from the device (kept as it is without one).
    void Capture();
    // Screen point (x, y pixels, z depth) of a world point, and back.
    platform::d3d::Vector3 Project(const platform::d3d::Vector3& world) const;
    platform::d3d::Vector3 Unproject(const platform::d3d::Vector3& screen) const;
};

class RenderStateSnapshot {
public:
    RenderStateSnapshot() = default;
    ~RenderStateSnapshot() { Release(); }
    RenderStateSnapshot(const RenderStateSnapshot&) = delete;
    RenderStateSnapshot& operator=(const RenderStateSnapshot&) = delete;

    // Reads the listed states; a state whose read fails is left out (never restored).
    void Capture();
    // Puts back stage, sampler and render states, the FVF, index buffer and texture.
    void Restore();
    void Release();
    // Sets the render state to its saved value, or to `fallback` when it was not saved.
    void ResetState(uint32_t state, uint32_t fallback);
    // The saved value of a render state, when it was saved.
    bool Saved(uint32_t state, uint32_t* value) const;

    bool active = true;
    std::vector<std::pair<uint32_t, std::shared_ptr<platform::d3d::BaseTexture>>> textures;
    std::shared_ptr<platform::d3d::IndexBuffer> index_buffer;
    bool fvf_valid = false;
    uint32_t fvf = 0;
    std::map<uint32_t, uint32_t> render_states;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> sampler_states;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> stage_states;
};

// The process-wide camera generation: moves whenever a context sees a new
// world-to-screen matrix (never 0).
uint32_t CameraGeneration();

class CRenderPreprocess {
public:
    // alpha_reference 0 draws each part once; otherwise twice around that reference.
    CRenderPreprocess(const ViewSnapshot* view, uint32_t alpha_reference);
    virtual ~CRenderPreprocess();
    CRenderPreprocess(const CRenderPreprocess&) = delete;
    CRenderPreprocess& operator=(const CRenderPreprocess&) = delete;

    // Called by Draw once per figure before its parts draw.
    virtual void BeginInstance() {}

    uint32_t stage0_constant = 1;
    uint32_t default_mag_filter = 1;
    uint32_t default_min_filter = 1;
    uint32_t alpha_reference = 0;
    const ViewSnapshot* view = nullptr;
    RenderStateSnapshot snapshot;
    int32_t current_blend = 5;              // none set yet
    int32_t stage1_mode = -1;               // 1 set up for mul, 0 disabled
    uint32_t current_address = 0x7FFFFFFF;  // none set yet
    uint32_t current_mag_filter = 1, current_min_filter = 1;
};

namespace detail {

class CRenderPreprocess3D : public CRenderPreprocess {
public:
    using CRenderPreprocess::CRenderPreprocess;
    // The figure's screen bounds, widened by 2 pixels and cut to the screen.
    void SetScreenRect(float left, float top, float right, float bottom);
    // Gives the figure its own stencil reference; clears the stencil on the first
    // figure and whenever the counter wraps.
    void BeginInstance() override;

    platform::d3d::Rect screen_rect;
    bool screen_rect_valid = false;
    bool stencil_initialised = false;
    uint32_t stencil_counter = 0;
};

}  // namespace detail

// The context the puppets make: exactly its base.
class CExternalTransformRenderPreprocess3D : public detail::CRenderPreprocess3D {
public:
    using detail::CRenderPreprocess3D::CRenderPreprocess3D;
};

// The stencil mask of a depth-stencil format: 0xFF for D24S8, 0x0F for D24X4S4, else 1.
uint32_t StencilMaskOf(platform::d3d::Format format);

}  // namespace quenlow::articulated
