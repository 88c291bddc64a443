/*
 * Changes device and drawing state for the length of a scope and then puts back what was there.
 * The scopes for single device states share one pattern: the constructor records in saved_ whether
 * reading the old value worked, and restore() writes it back just in that case and clears the
 * flag, so a second call changes nothing. The device is looked up anew in each call and the work
 * is skipped when it is null. The menu pass scope bundles many such states, while the clip scope
 * captures first and clips later, on apply_pending or retarget.
 */
#include "menu/draw_scopes.h"

#include "graphics/d3d_app.h"
#include "graphics/d3d_texture.h"

namespace menu2 {

namespace {

namespace rs = d3d::rs;

d3d::Device* Dev() {
    return D3DDevice();
}

}  // namespace

// ---- single states ------------------------------------------------------------------------

rs_scope_t::rs_scope_t(uint32_t state, uint32_t value) : state_(state) {
    d3d::Device* device = Dev();
    if (!device) return;
    // The read has to come before the write. If it fails the new value is still set, but restore()
    // then leaves it in place.
    saved_ = d3d::Succeeded(device->GetRenderState(state, &value_));
    device->SetRenderState(state, value);
}

// Saves without setting, for code that changes the state itself and wants it put back.
rs_scope_t::rs_scope_t(uint32_t state) : state_(state) {
    if (d3d::Device* device = Dev()) saved_ = d3d::Succeeded(device->GetRenderState(state, &value_));
}

void rs_scope_t::restore() {
    if (saved_)
        if (d3d::Device* device = Dev()) device->SetRenderState(state_, value_);
    saved_ = false;
}

sampler_scope_t::sampler_scope_t(uint32_t type, uint32_t value) : type_(type) {
    d3d::Device* device = Dev();
    if (!device) return;
    saved_ = d3d::Succeeded(device->GetSamplerState(0, type, &value_));
    device->SetSamplerState(0, type, value);
}

void sampler_scope_t::restore() {
    if (saved_)
        if (d3d::Device* device = Dev()) device->SetSamplerState(0, type_, value_);
    saved_ = false;
}

texture_scope_t::texture_scope_t() {
    if (d3d::Device* device = Dev()) saved_ = d3d::Succeeded(device->GetTexture(0, &texture_));
}

// The delegated constructor saves the bound texture first; this body then binds the new one and
// keeps the outcome in set_result_.
texture_scope_t::texture_scope_t(std::shared_ptr<d3d::BaseTexture> texture) : texture_scope_t() {
    if (d3d::Device* device = Dev()) set_result_ = device->SetTexture(0, std::move(texture));
}

void texture_scope_t::restore() {
    if (saved_)
        if (d3d::Device* device = Dev()) device->SetTexture(0, texture_);
    // Drops the reference to the saved texture, so a restored scope does not keep it alive. The
    // buffer scopes below do the same.
    texture_.reset();
    saved_ = false;
}

stream_source_scope_t::stream_source_scope_t() {
    d3d::Device* device = Dev();
    if (!device) return;
    saved_ = d3d::Succeeded(device->GetStreamSource(0, &buffer_, &offset_, &stride_));
    // Leaves no vertex buffer bound while the scope lasts; the old one returns with its offset and
    // stride.
    device->SetStreamSource(0, nullptr, 0, 0);
}

void stream_source_scope_t::restore() {
    if (saved_)
        if (d3d::Device* device = Dev()) device->SetStreamSource(0, buffer_, offset_, stride_);
    buffer_.reset();
    saved_ = false;
}

index_buffer_scope_t::index_buffer_scope_t() {
    d3d::Device* device = Dev();
    if (!device) return;
    saved_ = d3d::Succeeded(device->GetIndices(&buffer_));
    device->SetIndices(nullptr);
}

void index_buffer_scope_t::restore() {
    if (saved_)
        if (d3d::Device* device = Dev()) device->SetIndices(buffer_);
    buffer_.reset();
    saved_ = false;
}

fvf_scope_t::fvf_scope_t() {
    if (d3d::Device* device = Dev()) saved_ = d3d::Succeeded(device->GetFVF(&value_));
}

fvf_scope_t::fvf_scope_t(uint32_t fvf) : fvf_scope_t() {
    if (d3d::Device* device = Dev()) device->SetFVF(fvf);
}

void fvf_scope_t::restore() {
    if (saved_)
        if (d3d::Device* device = Dev()) device->SetFVF(value_);
    saved_ = false;
}

texture_divisor_scope_t::texture_divisor_scope_t() : saved_(texture_reduction) {
    texture_reduction = 1;
}

void texture_divisor_scope_t::restore() {
    // A saved 0 comes back as 1, so the divisor is never left at 0 by this scope. A saved 4 reads
    // 1 inside the scope and 4 after it.
    if (active_) texture_reduction = saved_ == 0 ? 1 : saved_;
    active_ = false;
}

// Swaps a global rather than a device state, so it works without a device.
depth_2d_scope_t::depth_2d_scope_t(float value) : saved_(D3D_ScreenZ) {
    D3D_ScreenZ = value;
}

depth_2d_scope_t::~depth_2d_scope_t() {
    D3D_ScreenZ = saved_;
}

// ---- the menu pass --------------------------------------------------------------------------

menu_draw_state_scope_t::menu_draw_state_scope_t(bool linear_filter) {
    // The state of a menu pass: ordinary alpha blending, source * alpha + dest * (1 - alpha), with
    // a depth test that passes for every pixel and writes no depth, so draw order alone decides
    // what lies on top. Alpha, scissor and stencil tests are off. The table needs exactly
    // kRenderStates rows, since a missing row would be zero-filled and set state 0 to 0.
    const std::pair<uint32_t, uint32_t> states[kRenderStates] = {
        {rs::kCullMode, d3d::cull::kCounterClockwise},
        {rs::kLighting, 0},
        {rs::kZEnable, 1},
        {rs::kZWriteEnable, 0},
        {rs::kZFunc, d3d::cmp::kAlways},
        {rs::kSrcBlend, d3d::blend::kSrcAlpha},
        {rs::kDestBlend, d3d::blend::kInvSrcAlpha},
        {rs::kBlendOp, d3d::blendop::kAdd},
        {rs::kAlphaBlendEnable, 1},
        {rs::kAlphaTestEnable, 0},
        {rs::kAlphaFunc, d3d::cmp::kGreaterEqual},
        {rs::kAlphaRef, 0},
        {rs::kScissorTestEnable, 0},
        {rs::kStencilEnable, 0},
        {rs::kStencilRef, 0},
        {rs::kStencilMask, 0xFFFFFFFFu},
        {rs::kStencilWriteMask, 0xFFFFFFFFu},
        {rs::kStencilFunc, d3d::cmp::kAlways},
        {rs::kStencilFail, d3d::stencilop::kKeep},
        {rs::kStencilZFail, d3d::stencilop::kKeep},
        {rs::kStencilPass, d3d::stencilop::kKeep},
    };
    d3d::Device* device = Dev();
    if (!device) return;
    // Set after the device check, so without a device restore() has nothing to undo.
    active_ = true;
    for (int i = 0; i < kRenderStates; ++i) {
        saved_t& s = render_[i];
        s.state = states[i].first;
        // Success is noted per state, so one failed read does not stop the others from being
        // restored.
        s.ok = d3d::Succeeded(device->GetRenderState(s.state, &s.value));
        device->SetRenderState(s.state, states[i].second);
    }
    address_u_.emplace(d3d::ss::kAddressU, d3d::address::kWrap);
    address_v_.emplace(d3d::ss::kAddressV, d3d::address::kWrap);
    filter_.emplace(linear_filter ? d3d::filter::kLinear : d3d::filter::kPoint);
    stream_.emplace();
    indices_.emplace();
    texture_.emplace();
    fvf_.emplace();
    divisor_.emplace();
}

// Takes everything down in the reverse order of the constructor: the member scopes first, last
// made to first made, then the render states from the last row to the first.
void menu_draw_state_scope_t::restore() {
    if (!active_) return;
    // Cleared before the work, so a repeated call returns at once.
    active_ = false;
    divisor_.reset();
    fvf_.reset();
    texture_.reset();
    indices_.reset();
    stream_.reset();
    filter_.reset();
    address_v_.reset();
    address_u_.reset();
    d3d::Device* device = Dev();
    if (!device) return;
    for (int i = kRenderStates - 1; i >= 0; --i)
        if (render_[i].ok) device->SetRenderState(render_[i].state, render_[i].value);
}

// ---- clipping -------------------------------------------------------------------------------------

clip_scope_t::clip_scope_t(const d3d::Rect& rect) : target_(rect) {
    d3d::Device* device = Dev();
    if (!device) return;
    d3d::Caps caps;
    if (d3d::Succeeded(device->GetDeviceCaps(&caps)) && (caps.raster_caps & d3d::kRasterCapsScissorTest)) {
        scissor_enable_saved_ =
            d3d::Succeeded(device->GetRenderState(rs::kScissorTestEnable, &scissor_enable_));
        // Read only after the enable flag was, so a saved rectangle implies a saved flag. apply()
        // can therefore test scissor_rect_saved_ alone before it chooses the scissor path.
        if (scissor_enable_saved_)
            scissor_rect_saved_ = d3d::Succeeded(device->GetScissorRect(&scissor_rect_));
    }
    viewport_saved_ = d3d::Succeeded(device->GetViewport(&viewport_));
    pending_ = true;
}

// Prefers the scissor test, which cuts pixels and leaves the viewport alone. Where the device has
// none, or its state could not be read, it narrows the viewport instead. With neither captured it
// does nothing.
void clip_scope_t::apply() {
    d3d::Device* device = Dev();
    if (!device) return;
    const d3d::Rect& r = target_;
    if (scissor_rect_saved_) {
        if (d3d::Succeeded(device->SetScissorRect(r)) &&
            d3d::Succeeded(device->SetRenderState(rs::kScissorTestEnable, 1))) {
            undo_viewport();
            scissor_applied_ = true;
        }
    } else if (viewport_saved_) {
        d3d::Viewport vp;
        vp.x = static_cast<uint32_t>(r.left);
        vp.y = static_cast<uint32_t>(r.top);
        // The rectangle holds edges while the viewport wants a size: left 100, top 50, right 300,
        // bottom 200 gives width 200 and height 150.
        vp.width = static_cast<uint32_t>(r.right - r.left);
        vp.height = static_cast<uint32_t>(r.bottom - r.top);
        vp.min_z = 0.0f;
        vp.max_z = 1000.0f;
        if (d3d::Succeeded(device->SetViewport(vp))) {
            undo_scissor();
            viewport_applied_ = true;
        }
    }
}

void clip_scope_t::undo_scissor() {
    if (!scissor_applied_) return;
    // The flag is cleared before the device check, so an undo with no device is not tried again
    // later.
    scissor_applied_ = false;
    d3d::Device* device = Dev();
    if (!device) return;
    if (scissor_rect_saved_) device->SetScissorRect(scissor_rect_);
    if (scissor_enable_saved_) device->SetRenderState(rs::kScissorTestEnable, scissor_enable_);
}

void clip_scope_t::undo_viewport() {
    if (!viewport_applied_) return;
    viewport_applied_ = false;
    if (viewport_saved_)
        if (d3d::Device* device = Dev()) device->SetViewport(viewport_);
}

void clip_scope_t::retarget(const d3d::Rect& rect) {
    // Returns to the captured state before clipping anew, so the new rectangle replaces the old
    // one and is not limited by it.
    undo_scissor();
    undo_viewport();
    target_ = rect;
    // The new rectangle is applied at once, so a later apply_pending must not do it a second time.
    pending_ = false;
    apply();
}

void clip_scope_t::apply_pending() {
    if (!pending_) return;
    pending_ = false;
    apply();
}

void clip_scope_t::restore() {
    d3d::Device* device = Dev();
    if (device) {
        // Writes back whatever was captured, whether or not this scope applied a clip, so changes
        // made by code inside the scope are undone too.
        if (scissor_rect_saved_) device->SetScissorRect(scissor_rect_);
        if (scissor_enable_saved_) device->SetRenderState(rs::kScissorTestEnable, scissor_enable_);
        if (viewport_saved_) device->SetViewport(viewport_);
    }
    // With the capture flags gone, a later apply() finds neither path open, so the scope cannot
    // clip again after being restored.
    scissor_rect_saved_ = scissor_enable_saved_ = viewport_saved_ = false;
    scissor_applied_ = viewport_applied_ = false;
    pending_ = false;
}

}  // namespace menu2
