/*
 * Gives widgets their vertex, colour and device state helpers. The two scopes read the current
 * state in the constructor, set the new one, and write the old one back in the destructor, so
 * nested scopes must close in reverse order of opening. Each keeps the device pointer it found at
 * construction, so restoring goes to the same device even if draw_device has changed since.
 */
#include "menu/draw/helpers.h"

#include <cmath>

#include "graphics/draw_device.h"

namespace quenlow::graphic {

namespace d3d = platform::d3d;

d3d::Vector2 transform_point(const draw::context_t& context, const d3d::Vector2& point) {
    // A null matrix counts as no transform, like the shared identity.
    if (!context.matrix || context.matrix == draw::identity_matrix()) return point;
    d3d::Vector2 out;
    d3d::Vec2TransformCoord(&out, point, *context.matrix);
    return out;
}

void half_pixel_offset(flat_vertex_t* vertices, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        vertices[i].x -= 0.5f;
        vertices[i].y -= 0.5f;
    }
}

void half_pixel_offset(flat_tex_vertex_t* vertices, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        vertices[i].x -= 0.5f;
        vertices[i].y -= 0.5f;
    }
}

uint32_t scale_alpha(const draw::context_t& context, uint32_t color, double node_alpha) {
    const double k = node_alpha * context.alpha;
    if (k == 1.0) return color;
    // The fraction is dropped: alpha 255 with a factor of 0.5 is 127.5 and becomes 127. The clamp
    // below comes before the conversion to an integer, which is undefined for NaN or values out of
    // range.
    const double scaled = std::trunc(static_cast<double>(color >> 24) * k);
    // NaN and negative factors give 0, large ones 255.
    const uint32_t a = scaled >= 255.0 ? 255u : (scaled > 0.0 ? static_cast<uint32_t>(scaled) : 0u);
    return (color & 0x00ffffffu) | (a << 24);
}

filter_scope_t::filter_scope_t(uint32_t filter) : device_(draw_device) {
    draw_device_i* device = device_;
    if (!device) return;
    // Both reads must come before the writes, or the scope would save its own filter.
    mag_ok_ = !d3d::Failed(device->GetSamplerState(0, d3d::ss::kMagFilter, &mag_));
    min_ok_ = !d3d::Failed(device->GetSamplerState(0, d3d::ss::kMinFilter, &min_));
    device->SetSamplerState(0, d3d::ss::kMagFilter, filter);
    device->SetSamplerState(0, d3d::ss::kMinFilter, filter);
}

filter_scope_t::~filter_scope_t() {
    draw_device_i* device = device_;
    if (!device) return;
    if (min_ok_) device->SetSamplerState(0, d3d::ss::kMinFilter, min_);
    if (mag_ok_) device->SetSamplerState(0, d3d::ss::kMagFilter, mag_);
}

namespace {
// The row number is the blend mode, so the order must match the enum in node.h. Row 3 leaves dest
// * (1 - source), row 5 dest * source, and row 6 dest - source * source alpha.
const blend_triple_t kPresets[7] = {
    {d3d::blend::kSrcAlpha, d3d::blend::kInvSrcAlpha, d3d::blendop::kAdd},
    {d3d::blend::kSrcAlpha, d3d::blend::kInvSrcAlpha, d3d::blendop::kAdd},
    {d3d::blend::kSrcAlpha, d3d::blend::kOne, d3d::blendop::kAdd},
    {d3d::blend::kZero, d3d::blend::kInvSrcColor, d3d::blendop::kAdd},
    {d3d::blend::kZero, d3d::blend::kInvDestColor, d3d::blendop::kAdd},
    {d3d::blend::kZero, d3d::blend::kSrcColor, d3d::blendop::kAdd},
    {d3d::blend::kSrcAlpha, d3d::blend::kOne, d3d::blendop::kRevSubtract},
};
// Same order as the slots of saved_, which the constructor and destructor both index through this
// table.
constexpr uint32_t kBlendStates[3] = {d3d::rs::kSrcBlend, d3d::rs::kDestBlend, d3d::rs::kBlendOp};
}  // namespace

const blend_triple_t* blend_preset(int32_t mode) {
    return mode >= 0 && mode < 7 ? &kPresets[mode] : nullptr;
}

blend_scope_t::blend_scope_t(int32_t mode) : device_(draw_device) {
    draw_device_i* device = device_;
    const blend_triple_t* preset = blend_preset(mode);
    // Mode -1 has no preset, so such a scope changes nothing and restores nothing.
    if (!device || !preset) return;
    // All or nothing: if one read fails, no state is set and captured_ stays false, so the
    // destructor never writes back a partly read triple.
    for (int i = 0; i < 3; ++i)
        if (d3d::Failed(device->GetRenderState(kBlendStates[i], &saved_[i]))) return;
    captured_ = true;
    device->SetRenderState(d3d::rs::kSrcBlend, preset->src);
    device->SetRenderState(d3d::rs::kDestBlend, preset->dest);
    device->SetRenderState(d3d::rs::kBlendOp, preset->op);
}

blend_scope_t::~blend_scope_t() {
    draw_device_i* device = device_;
    if (!device || !captured_) return;
    for (int i = 0; i < 3; ++i) device->SetRenderState(kBlendStates[i], saved_[i]);
}

}  // namespace quenlow::graphic
