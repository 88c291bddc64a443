// What the scene cores, the process stack and the draw tree ask of the graphics
// layer: a few device calls (clear, the world transform, the render and sampler
// states their scopes save and restore), the standard 2D draw state, the screen
// values the layer keeps, and notice of device loss.
//
// The graphics layer installs its implementation in `draw_device` once the device
// exists and removes it before the device goes; while none is installed, drawing
// code draws nothing. Tests install a recording fake. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/d3d/types.h"

namespace quenlow::graphic {

class draw_device_i {
public:
    virtual ~draw_device_i() = default;

    // ---- device calls (Direct3D numbering, platform/d3d/types.h) ----------------
    virtual platform::d3d::Result Clear(uint32_t rect_count, const platform::d3d::Rect* rects, uint32_t flags,
                                        uint32_t argb, float z, uint32_t stencil) = 0;
    virtual platform::d3d::Result SetTransform(uint32_t state, const platform::d3d::Matrix& matrix) = 0;
    virtual platform::d3d::Result GetRenderState(uint32_t state, uint32_t* value) = 0;
    virtual platform::d3d::Result SetRenderState(uint32_t state, uint32_t value) = 0;
    virtual platform::d3d::Result GetSamplerState(uint32_t sampler, uint32_t type, uint32_t* value) = 0;
    virtual platform::d3d::Result SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) = 0;

    // ---- the standard 2D state (begin_flat_draw / end_flat_draw) --------------------
    // Saves and sets the state for pre-transformed 2D drawing; the end restores it.
    virtual void begin_flat_draw() = 0;
    virtual void end_flat_draw() = 0;

    // ---- screen values ------------------------------------------------------------------
    // The design area in back-buffer pixels (the letterbox rectangle the shell placed;
    // the whole back buffer before it did): where the 2D output stands, whatever
    // viewport a pass has set.
    virtual platform::d3d::Rect design_area_rect() const = 0;
    // The back buffer's size (the configured screen size before a device exists).
    virtual uint32_t screen_width() const = 0;
    virtual uint32_t screen_height() const = 0;
    // 1 (point) when the screen scale is exactly 1, else 2 (linear).
    virtual uint32_t default_texture_filter() const = 0;
    // kPresentIntervalImmediate when vertical sync is off.
    virtual uint32_t present_interval() const = 0;

    // ---- device loss ------------------------------------------------------------------
    // The function is called with true when the device is lost and with false after it
    // has been restored. Returns an id for the removal.
    virtual int32_t add_reset_callback(std::function<void(bool lost)> callback) = 0;
    virtual void remove_reset_callback(int32_t id) = 0;
};

// The installed implementation, null while none.
inline draw_device_i* draw_device = nullptr;

}  // namespace quenlow::graphic
