// Draw-state scopes of the menu framework.
//
// The menus draw in the middle of a frame whose device state belongs to other parts
// of the game, so every state they change is changed through a scope: the
// constructor reads the current value and remembers whether the read worked, then
// sets the new value; the end writes the remembered value back only when the read
// had worked, and never throws. `menu_draw_state_scope_t` is the big scope around a
// whole menu pass; `clip_scope_t` limits drawing to a rectangle, by scissor where
// the device offers it and by viewport otherwise. Main thread only; the device lock,
// where one is needed, is the caller's.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/d3d/resources.h"
#include "platform/d3d/types.h"

namespace menu2 {

namespace d3d = platform::d3d;

// One render state. The one-argument form only restores (the caller sets it).
class rs_scope_t {
public:
    rs_scope_t(uint32_t state, uint32_t value);
    explicit rs_scope_t(uint32_t state);
    ~rs_scope_t() { restore(); }
    rs_scope_t(const rs_scope_t&) = delete;
    rs_scope_t& operator=(const rs_scope_t&) = delete;
    void restore();
    bool saved() const { return saved_; }

private:
    uint32_t state_;
    uint32_t value_ = 0;
    bool saved_ = false;
};

// One sampler state of stage 0. The one-argument form only restores.
class sampler_scope_t {
public:
    sampler_scope_t(uint32_t type, uint32_t value);
    ~sampler_scope_t() { restore(); }
    sampler_scope_t(const sampler_scope_t&) = delete;
    sampler_scope_t& operator=(const sampler_scope_t&) = delete;
    void restore();

private:
    uint32_t type_;
    uint32_t value_ = 0;
    bool saved_ = false;
};

// Minification and magnification filters of stage 0, both set to one value.
class filter_scope_t {
public:
    explicit filter_scope_t(uint32_t filter)
        : min_(d3d::ss::kMinFilter, filter), mag_(d3d::ss::kMagFilter, filter) {}
    void restore() {
        mag_.restore();
        min_.restore();
    }

private:
    sampler_scope_t min_, mag_;
};

// The stage-0 texture: saved (a reference held while saved), optionally replaced.
class texture_scope_t {
public:
    texture_scope_t();
    explicit texture_scope_t(std::shared_ptr<d3d::BaseTexture> texture);
    ~texture_scope_t() { restore(); }
    texture_scope_t(const texture_scope_t&) = delete;
    texture_scope_t& operator=(const texture_scope_t&) = delete;
    void restore();
    // The result of setting the new texture (kOk when none was set).
    d3d::Result set_result() const { return set_result_; }

private:
    std::shared_ptr<d3d::BaseTexture> texture_;
    bool saved_ = false;
    d3d::Result set_result_ = d3d::kOk;
};

// Stream source 0 with its offset and stride, set to none.
class stream_source_scope_t {
public:
    stream_source_scope_t();
    ~stream_source_scope_t() { restore(); }
    stream_source_scope_t(const stream_source_scope_t&) = delete;
    stream_source_scope_t& operator=(const stream_source_scope_t&) = delete;
    void restore();

private:
    std::shared_ptr<d3d::VertexBuffer> buffer_;
    uint32_t offset_ = 0, stride_ = 0;
    bool saved_ = false;
};

// The index buffer, set to none.
class index_buffer_scope_t {
public:
    index_buffer_scope_t();
    ~index_buffer_scope_t() { restore(); }
    index_buffer_scope_t(const index_buffer_scope_t&) = delete;
    index_buffer_scope_t& operator=(const index_buffer_scope_t&) = delete;
    void restore();

private:
    std::shared_ptr<d3d::IndexBuffer> buffer_;
    bool saved_ = false;
};

// The vertex format; the no-argument form only saves.
class fvf_scope_t {
public:
    fvf_scope_t();
    explicit fvf_scope_t(uint32_t fvf);
    ~fvf_scope_t() { restore(); }
    fvf_scope_t(const fvf_scope_t&) = delete;
    fvf_scope_t& operator=(const fvf_scope_t&) = delete;
    void restore();

private:
    uint32_t value_ = 0;
    bool saved_ = false;
};

// The graphics layer's texture-load size divisor, set to 1; 0 is restored as 1.
class texture_divisor_scope_t {
public:
    texture_divisor_scope_t();
    ~texture_divisor_scope_t() { restore(); }
    texture_divisor_scope_t(const texture_divisor_scope_t&) = delete;
    texture_divisor_scope_t& operator=(const texture_divisor_scope_t&) = delete;
    void restore();

private:
    uint32_t saved_ = 1;
    bool active_ = true;
};

// The graphics layer's z of 2D quads, restored as saved.
class depth_2d_scope_t {
public:
    explicit depth_2d_scope_t(float value);
    ~depth_2d_scope_t();
    depth_2d_scope_t(const depth_2d_scope_t&) = delete;
    depth_2d_scope_t& operator=(const depth_2d_scope_t&) = delete;

private:
    float saved_;
};

// The state of a whole menu pass: culling counter-clockwise, no lighting, depth
// test always passing without writes, alpha blending, no alpha test, scissor or
// stencil, wrap addressing, linear or point filters, no stream source or index
// buffer; the texture, the vertex format and the texture divisor are saved.
class menu_draw_state_scope_t {
public:
    explicit menu_draw_state_scope_t(bool linear_filter);
    ~menu_draw_state_scope_t() { restore(); }
    menu_draw_state_scope_t(const menu_draw_state_scope_t&) = delete;
    menu_draw_state_scope_t& operator=(const menu_draw_state_scope_t&) = delete;
    // Writes everything back in the reverse order of saving; a second call does nothing.
    void restore();

    static constexpr int kRenderStates = 21;

private:
    struct saved_t {
        uint32_t state = 0, value = 0;
        bool ok = false;
    };
    saved_t render_[kRenderStates];
    // Made in this order after the render states, restored in the reverse one.
    std::optional<sampler_scope_t> address_u_, address_v_;
    std::optional<filter_scope_t> filter_;
    std::optional<stream_source_scope_t> stream_;
    std::optional<index_buffer_scope_t> indices_;
    std::optional<texture_scope_t> texture_;
    std::optional<fvf_scope_t> fvf_;
    std::optional<texture_divisor_scope_t> divisor_;
    bool active_ = false;
};

// Limits drawing to a rectangle (left, top, right, bottom in target pixels).
class clip_scope_t {
public:
    explicit clip_scope_t(const d3d::Rect& rect);
    ~clip_scope_t() { restore(); }
    clip_scope_t(const clip_scope_t&) = delete;
    clip_scope_t& operator=(const clip_scope_t&) = delete;

    // Undoes what was applied and applies the new rectangle.
    void retarget(const d3d::Rect& rect);
    // Applies the rectangle given at construction, once.
    void apply_pending();
    void restore();

    bool scissor_applied() const { return scissor_applied_; }
    bool viewport_applied() const { return viewport_applied_; }

private:
    void apply();
    void undo_scissor();
    void undo_viewport();

    uint32_t scissor_enable_ = 0;
    bool scissor_enable_saved_ = false;
    bool scissor_applied_ = false;
    d3d::Rect scissor_rect_;
    bool scissor_rect_saved_ = false;
    bool viewport_applied_ = false;
    d3d::Viewport viewport_;
    bool viewport_saved_ = false;
    d3d::Rect target_;
    bool pending_ = false;
};

}  // namespace menu2
