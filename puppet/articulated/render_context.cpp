// Saving and restoring the device around articulated drawing, the base state of the
// drawing and the per-figure stencil set-up.
#include "puppet/articulated/render_context.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "graphics/d3d_app.h"
#include "graphics/settings.h"
#include "olib/float_utils.h"
#include "platform/d3d/device.h"
#include "platform/d3d/resources.h"

namespace quenlow::articulated {

namespace d3d = platform::d3d;

namespace {

// Capture and Restore both work from these lists. A state that drawing changes has to be listed
// here, or its new value stays on the device after the context ends.
constexpr std::array<uint32_t, 25> kRenderStates = {
    d3d::rs::kZWriteEnable,
    d3d::rs::kZEnable,
    d3d::rs::kZFunc,
    d3d::rs::kSrcBlend,
    d3d::rs::kDestBlend,
    d3d::rs::kBlendOp,
    d3d::rs::kSrcBlendAlpha,
    d3d::rs::kDestBlendAlpha,
    d3d::rs::kBlendOpAlpha,
    d3d::rs::kAlphaBlendEnable,
    d3d::rs::kSeparateAlphaBlendEnable,
    d3d::rs::kAlphaTestEnable,
    d3d::rs::kAlphaRef,
    d3d::rs::kTextureFactor,
    d3d::rs::kCullMode,
    d3d::rs::kScissorTestEnable,
    d3d::rs::kStencilEnable,
    d3d::rs::kStencilRef,
    d3d::rs::kStencilFunc,
    d3d::rs::kStencilPass,
    d3d::rs::kStencilZFail,
    d3d::rs::kStencilFail,
    d3d::rs::kStencilMask,
    d3d::rs::kStencilWriteMask,
    d3d::rs::kColorWriteEnable,
};
constexpr std::array<uint32_t, 5> kSamplerStates = {
    d3d::ss::kAddressU, d3d::ss::kAddressV, d3d::ss::kMagFilter, d3d::ss::kMinFilter, d3d::ss::kMipFilter};
// Pairs of texture stage and state type.
constexpr std::array<std::pair<uint32_t, uint32_t>, 10> kStageStates = {{
    {0, d3d::tss::kColorArg1},
    {0, d3d::tss::kAlphaArg1},
    {1, d3d::tss::kConstant},
    {1, d3d::tss::kColorOp},
    {1, d3d::tss::kColorArg1},
    {1, d3d::tss::kColorArg2},
    {1, d3d::tss::kAlphaOp},
    {1, d3d::tss::kAlphaArg1},
    {2, d3d::tss::kColorOp},
    {2, d3d::tss::kAlphaOp},
}};

// 0 until a screen matrix has been seen; every change after that gives another nonzero number.
uint32_t g_camera_generation = 0;
bool g_screen_matrix_seen = false;
d3d::Matrix g_screen_matrix;

// The fallback covers both a missing device and a failed query.
uint32_t ReadStage(d3d::Device* device, uint32_t stage, uint32_t type, uint32_t fallback) {
    uint32_t value = 0;
    return device && d3d::Succeeded(device->GetTextureStageState(stage, type, &value)) ? value : fallback;
}
uint32_t ReadSampler(d3d::Device* device, uint32_t type, uint32_t fallback) {
    uint32_t value = 0;
    return device && d3d::Succeeded(device->GetSamplerState(0, type, &value)) ? value : fallback;
}

// Moves the camera generation when the world-to-screen matrix differs from the one
// seen at the previous context.
void NoteScreenMatrix() {
    if (!g_d3d_app) return;
    const d3d::Matrix& m = g_d3d_app->world_to_screen;
    // Compares bits, not numbers, so 0 and -0 count as a change. At worst that moves the
    // generation once too often.
    if (g_screen_matrix_seen && std::memcmp(m.m, g_screen_matrix.m, sizeof m.m) == 0) return;
    g_screen_matrix_seen = true;
    g_screen_matrix = m;
    // Skips 0 on wraparound, since 0 stands for no matrix seen yet.
    if (++g_camera_generation == 0) g_camera_generation = 1;
}

}  // namespace

// ---- view snapshot ------------------------------------------------------------------------

void ViewSnapshot::Capture() {
    d3d::Device* device = D3DDevice();
    // Without a device the snapshot keeps what it held before.
    if (!device) return;
    device->GetViewport(&viewport);
    device->GetTransform(d3d::ts::kView, &view);
    device->GetTransform(d3d::ts::kProjection, &projection);
    world = d3d::Matrix::Identity();
    // world is the identity, so its place in the product has no effect.
    combined = view * projection * world;
}

d3d::Vector3 ViewSnapshot::Project(const d3d::Vector3& p) const {
    const d3d::Matrix identity = d3d::Matrix::Identity();
    d3d::Vector3 out;
    // combined already holds view and projection, so it goes in as the world matrix and the other
    // two are identities. Unproject does the same, which makes the two inverse to each other.
    d3d::Vec3Project(&out, p, &viewport, &identity, &identity, &combined);
    return out;
}

d3d::Vector3 ViewSnapshot::Unproject(const d3d::Vector3& s) const {
    const d3d::Matrix identity = d3d::Matrix::Identity();
    d3d::Vector3 out;
    d3d::Vec3Unproject(&out, s, &viewport, &identity, &identity, &combined);
    return out;
}

// ---- state snapshot -----------------------------------------------------------------------

void RenderStateSnapshot::Capture() {
    active = true;
    d3d::Device* device = D3DDevice();
    if (!device) return;
    std::shared_ptr<d3d::BaseTexture> texture;
    // A successful query may return no texture. That is recorded too, and Restore then unbinds
    // whatever was set meanwhile.
    if (d3d::Succeeded(device->GetTexture(0, &texture))) textures.emplace_back(0, std::move(texture));
    std::shared_ptr<d3d::IndexBuffer> indices;
    if (d3d::Succeeded(device->GetIndices(&indices))) index_buffer = std::move(indices);
    fvf_valid = d3d::Succeeded(device->GetFVF(&fvf));
    for (uint32_t state : kRenderStates) {
        uint32_t value = 0;
        // Only states that could be read are stored, so Restore never writes a made-up value.
        if (d3d::Succeeded(device->GetRenderState(state, &value))) render_states[state] = value;
    }
    for (uint32_t type : kSamplerStates) {
        uint32_t value = 0;
        if (d3d::Succeeded(device->GetSamplerState(0, type, &value))) sampler_states[{0, type}] = value;
    }
    for (const auto& [stage, type] : kStageStates) {
        uint32_t value = 0;
        if (d3d::Succeeded(device->GetTextureStageState(stage, type, &value)))
            stage_states[{stage, type}] = value;
    }
}

void RenderStateSnapshot::Restore() {
    d3d::Device* device = D3DDevice();
    // Does nothing unless Capture ran before it.
    if (!active || !device) return;
    for (const auto& [key, value] : stage_states) device->SetTextureStageState(key.first, key.second, value);
    for (const auto& [key, value] : sampler_states) device->SetSamplerState(key.first, key.second, value);
    for (const auto& [state, value] : render_states) device->SetRenderState(state, value);
    if (fvf_valid) device->SetFVF(fvf);
    // Set even when no buffer was saved, which unbinds the one used by the drawing.
    device->SetIndices(index_buffer);
    for (const auto& [stage, texture] : textures) device->SetTexture(stage, texture);
}

// Drops the saved values and the references to the texture and index buffer. Call it after
// Restore, which needs them.
void RenderStateSnapshot::Release() {
    render_states.clear();
    sampler_states.clear();
    stage_states.clear();
    textures.clear();
    index_buffer.reset();
}

// Leaves *value untouched when the state was not saved; ResetState relies on this.
bool RenderStateSnapshot::Saved(uint32_t state, uint32_t* value) const {
    const auto it = render_states.find(state);
    if (it == render_states.end()) return false;
    *value = it->second;
    return true;
}

// Puts one state back in the middle of drawing, to its saved value if there is one and to the
// fallback otherwise.
void RenderStateSnapshot::ResetState(uint32_t state, uint32_t fallback) {
    uint32_t value = fallback;
    Saved(state, &value);
    if (d3d::Device* device = D3DDevice()) device->SetRenderState(state, value);
}

uint32_t CameraGeneration() {
    return g_camera_generation;
}

// ---- render context ------------------------------------------------------------------------

CRenderPreprocess::CRenderPreprocess(const ViewSnapshot* v, uint32_t reference)
    : alpha_reference(reference), view(v) {
    d3d::Device* device = D3DDevice();
    stage0_constant = ReadStage(device, 0, d3d::tss::kConstant, 1);
    default_mag_filter = ReadSampler(device, d3d::ss::kMagFilter, d3d::filter::kPoint);
    default_min_filter = ReadSampler(device, d3d::ss::kMinFilter, d3d::filter::kPoint);
    // Has to run before the first Set call below, or the drawing's own states would be saved as
    // the caller's.
    snapshot.Capture();
    // The current filters start equal to the device's, as this constructor leaves both unchanged.
    current_mag_filter = default_mag_filter;
    current_min_filter = default_min_filter;
    if (device) {
        device->SetFVF(d3d::fvf::kXyzRhw | d3d::fvf::kDiffuse | d3d::fvf::Tex(1));
        device->SetRenderState(d3d::rs::kZEnable, 1);
        device->SetRenderState(d3d::rs::kZWriteEnable, 1);
        device->SetRenderState(d3d::rs::kAlphaBlendEnable, 1);
        device->SetRenderState(d3d::rs::kCullMode, d3d::cull::kNone);
        // Mip levels are used only if the setting is on and the device was already minifying with
        // something better than point sampling.
        const bool mip = graphic::settings::mip_map != 0 && default_min_filter > d3d::filter::kPoint;
        device->SetSamplerState(0, d3d::ss::kMipFilter, mip ? d3d::filter::kLinear : d3d::filter::kNone);
    }
    NoteScreenMatrix();
}

CRenderPreprocess::~CRenderPreprocess() {
    // Restore first: Release empties the maps it reads. Contexts that nest must therefore end in
    // reverse order, each putting back what it found.
    snapshot.Restore();
    snapshot.Release();
}

// The largest stencil value of the format: 8 bits give 255, 4 bits give 15, and all other formats
// are treated as having one bit.
uint32_t StencilMaskOf(d3d::Format format) {
    if (format == d3d::Format::D24S8) return 0xFF;
    if (format == d3d::Format::D24X4S4) return 0x0F;
    return 1;
}

namespace detail {

// Grows the rectangle by 2 pixels on each side and cuts it to the back buffer. With a width of
// 640, l = 1 gives -1 and so 0, and r = 639 gives 641 and so 640. Without the application object
// the size is 0.
void CRenderPreprocess3D::SetScreenRect(float l, float t, float r, float b) {
    int32_t width = 0, height = 0;
    if (g_d3d_app) {
        width = static_cast<int32_t>(g_d3d_app->present.back_buffer_width);
        height = static_cast<int32_t>(g_d3d_app->present.back_buffer_height);
    }
    // In 64 bits, so that the margin cannot overflow at the ends of the range.
    auto widen = [](float v, int64_t margin) { return static_cast<int64_t>(float_to_i32(v)) + margin; };
    screen_rect.left = static_cast<int32_t>(std::max<int64_t>(widen(l, -2), 0));
    screen_rect.top = static_cast<int32_t>(std::max<int64_t>(widen(t, -2), 0));
    screen_rect.right = static_cast<int32_t>(std::min<int64_t>(widen(r, 2), width));
    screen_rect.bottom = static_cast<int32_t>(std::min<int64_t>(widen(b, 2), height));
    screen_rect_valid = true;
}

// Gives each figure its own stencil reference, so marks left by earlier figures differ from its
// own and the buffer need not be cleared every time.
void CRenderPreprocess3D::BeginInstance() {
    d3d::Device* device = D3DDevice();
    if (!device) return;
    device->SetRenderState(d3d::rs::kStencilEnable, 1);
    device->SetRenderState(d3d::rs::kStencilMask, 0xFFFFFFFFu);
    device->SetRenderState(d3d::rs::kStencilWriteMask, 0xFFFFFFFFu);
    device->SetRenderState(d3d::rs::kStencilFail, d3d::stencilop::kKeep);
    device->SetRenderState(d3d::rs::kStencilZFail, d3d::stencilop::kKeep);
    // The format does not change while the program runs.
    static const uint32_t mask =
        StencilMaskOf(g_d3d_app ? g_d3d_app->present.auto_depth_stencil_format : d3d::Format::Unknown);
    if (stencil_initialised) {
        // With mask 0xFF the counter runs from 1 to 255, and 255 + 1 wraps to 0. 0 is the cleared
        // value and cannot serve as a reference, so the code falls through to clear and start
        // again at 1. With a one-bit mask that happens for every figure.
        stencil_counter = (stencil_counter + 1) & mask;
        if (stencil_counter != 0) {
            device->SetRenderState(d3d::rs::kStencilRef, stencil_counter);
            return;
        }
    }
    stencil_initialised = true;
    stencil_counter = 1;
    device->SetRenderState(d3d::rs::kStencilRef, 1);
    // Only the stencil is cleared, depth and colour stay. The rectangle must cover what the
    // following figures draw, because pixels outside it keep old marks. Without a valid rectangle,
    // or if that clear fails, the whole surface is cleared.
    if (!screen_rect_valid || d3d::Failed(device->Clear(1, &screen_rect, d3d::kClearStencil, 0, 1.0f, 0)))
        device->Clear(0, nullptr, d3d::kClearStencil, 0, 1.0f, 0);
}

}  // namespace detail

}  // namespace quenlow::articulated
