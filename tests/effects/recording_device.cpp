/*
 * Implements an in-memory effect device and the set-up and tear-down of the effect test fixture.
 * Setters store what they are given in public members, and many also append a line to `calls`;
 * getters answer from the same storage, so code that saves, changes and restores a state sees
 * consistent values. Draw calls copy the stored state into a RecordedDraw at that moment, so later
 * changes do not alter draws already recorded. The fixture installs the device and sink before it
 * resets the runtime, and on the way out empties the runtime before it detaches them.
 */
#include "tests/effects/recording_device.h"

#include <cstring>

#include "graphics/d3d_texture.h"
#include "olib/file_ids.h"
#include "sound/volume_settings.h"

namespace effects_test {

namespace d3d = platform::d3d;

// Writes the map directly instead of calling SetRenderState, so `calls` is still empty when a test
// begins.
RecordingDevice::RecordingDevice() {
    render_states[d3d::rs::kFogEnable] = 0;
    render_states[d3d::rs::kRangeFogEnable] = 0;
    render_states[d3d::rs::kFogTableMode] = 0;
    render_states[d3d::rs::kFogVertexMode] = 0;
    render_states[d3d::rs::kZEnable] = 1;
    render_states[d3d::rs::kLighting] = 1;
    LookAt({0, 0, -10}, {0, 0, 0});
}

// A failing read leaves `*value` untouched. A state that was never set reads as 0, and the lookup
// adds it to the map.
HRESULT RecordingDevice::GetRenderState(uint32_t state, uint32_t* value) {
    if (failing_render_reads.count(state)) return d3d::kInvalidCall;
    *value = render_states[state];
    return S_OK;
}
HRESULT RecordingDevice::SetRenderState(uint32_t state, uint32_t value) {
    render_states[state] = value;
    calls.push_back("rs " + std::to_string(state) + " " + std::to_string(value));
    return S_OK;
}
HRESULT RecordingDevice::GetSamplerState(uint32_t sampler, uint32_t type, uint32_t* value) {
    *value = sampler_states[{sampler, type}];
    return S_OK;
}
HRESULT RecordingDevice::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
    sampler_states[{sampler, type}] = value;
    calls.push_back("ss " + std::to_string(sampler) + " " + std::to_string(type) + " " +
                    std::to_string(value));
    return S_OK;
}
HRESULT RecordingDevice::GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value) {
    *value = stage_states[{stage, type}];
    return S_OK;
}
HRESULT RecordingDevice::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
    stage_states[{stage, type}] = value;
    calls.push_back("tss " + std::to_string(stage) + " " + std::to_string(type) + " " +
                    std::to_string(value));
    return S_OK;
}
// An unset transform reads as identity, and the read adds no entry, so `transforms` holds just
// what was set.
HRESULT RecordingDevice::GetTransform(uint32_t state, d3d::Matrix* out) {
    auto it = transforms.find(state);
    *out = it == transforms.end() ? d3d::Matrix::Identity() : it->second;
    return S_OK;
}
HRESULT RecordingDevice::SetTransform(uint32_t state, const d3d::Matrix& matrix) {
    transforms[state] = matrix;
    // Other transforms are stored without a line in `calls`.
    if (state == d3d::ts::kWorld) calls.push_back("world");
    return S_OK;
}
HRESULT RecordingDevice::GetViewport(d3d::Viewport* out) {
    *out = viewport;
    return S_OK;
}
HRESULT RecordingDevice::SetClipPlane(uint32_t index, const float plane[4]) {
    clip_planes[index].assign(plane, plane + 4);
    return S_OK;
}
HRESULT RecordingDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf_value,
                                            d3d::Pool pool, std::shared_ptr<d3d::VertexBuffer>* out) {
    // Cleared first, so a failed creation leaves the caller with a null pointer and not an older
    // buffer.
    out->reset();
    if (fail_buffers || length == 0) return E_FAIL;
    *out = std::make_shared<d3d::VertexBuffer>(nullptr, length, usage, fvf_value, pool);
    return S_OK;
}
HRESULT RecordingDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, d3d::Format format,
                                           d3d::Pool pool, std::shared_ptr<d3d::IndexBuffer>* out) {
    out->reset();
    if (fail_buffers || length == 0) return E_FAIL;
    *out = std::make_shared<d3d::IndexBuffer>(nullptr, length, usage, format, pool);
    return S_OK;
}
// The stream number and offset are dropped: there is one slot, and the last binding wins.
HRESULT RecordingDevice::SetStreamSource(uint32_t, std::shared_ptr<d3d::VertexBuffer> buffer, uint32_t,
                                         uint32_t stride) {
    stream = std::move(buffer);
    stream_stride = stride;
    return S_OK;
}
HRESULT RecordingDevice::SetIndices(std::shared_ptr<d3d::IndexBuffer> buffer) {
    indices = std::move(buffer);
    return S_OK;
}
// Rebuilds the view matrix along with the vectors, so a later Camera() call agrees with them. The
// projection is kept.
HRESULT RecordingDevice::SetView(const d3d::Vector3& eye, const d3d::Vector3& at, const d3d::Vector3& up) {
    camera.eye = eye;
    camera.at = at;
    camera.up = up;
    d3d::MatrixLookAtLH(&camera.view, eye, at, up);
    calls.push_back("view");
    return S_OK;
}
HRESULT RecordingDevice::SetFVF(uint32_t value) {
    fvf = value;
    return S_OK;
}
// The texture is stored even when `set_texture_result` is a failure, so following draws still
// report it.
HRESULT RecordingDevice::SetTexture(uint32_t, D3DTexture* t) {
    texture = t;
    return set_texture_result;
}

namespace {

// Shared by the three draw calls. It looks states up without inserting, so a state never set is
// recorded as 0.
RecordedDraw MakeDraw(const RecordingDevice& d, d3d::Primitive type, uint32_t primitives,
                      uint32_t vertex_count, const void* vertices) {
    RecordedDraw draw;
    draw.type = type;
    draw.fvf = d.fvf;
    draw.texture = d.texture ? d.texture->path : "";
    draw.primitives = primitives;
    draw.vertices = vertex_count;
    const auto state = [&](uint32_t s) {
        auto it = d.render_states.find(s);
        return it == d.render_states.end() ? 0u : it->second;
    };
    draw.z_enable = state(d3d::rs::kZEnable);
    draw.cull = state(d3d::rs::kCullMode);
    draw.clip_enable = state(d3d::rs::kClipPlaneEnable);
    draw.lighting = state(d3d::rs::kLighting);
    // Vertices are copied because the caller's memory need not outlive the draw call. Other vertex
    // formats leave `screen` empty, since the copy assumes the EffectScreenVertex layout.
    if (vertices && d.fvf == CBillboard::kFvfScreen) {
        draw.screen.resize(vertex_count);
        std::memcpy(draw.screen.data(), vertices, vertex_count * sizeof(EffectScreenVertex));
    }
    return draw;
}

}  // namespace

// This call carries no vertex count, so it is derived from the primitive type: two triangles take
// 6 vertices as a list but 4 as a strip.
HRESULT RecordingDevice::DrawPrimitiveUP(d3d::Primitive type, uint32_t primitive_count, const void* vertices,
                                         uint32_t) {
    draws.push_back(
        MakeDraw(*this, type, primitive_count, d3d::PrimitiveVertexCount(type, primitive_count), vertices));
    calls.push_back("draw");
    return S_OK;
}
HRESULT RecordingDevice::DrawIndexedPrimitiveUP(d3d::Primitive type, uint32_t, uint32_t vertex_count,
                                                uint32_t primitive_count, const void*, d3d::Format,
                                                const void* vertices, uint32_t) {
    draws.push_back(MakeDraw(*this, type, primitive_count, vertex_count, vertices));
    calls.push_back("draw");
    return S_OK;
}

// The attempt is logged before the forced failure is checked, so a refused light still shows in
// `calls` while its slot stays as it was.
HRESULT RecordingDevice::SetLight(uint32_t index, const d3d::Light& light) {
    calls.push_back("light " + std::to_string(index));
    if (set_light_result != S_OK) return set_light_result;
    lights[index].light = light;
    return S_OK;
}
HRESULT RecordingDevice::LightEnable(uint32_t index, bool enable) {
    // Creates the slot if no light was set there, after which GetLightEnable succeeds for it.
    lights[index].enabled = enable;
    calls.push_back("enable " + std::to_string(index) + " " + (enable ? "1" : "0"));
    return S_OK;
}
HRESULT RecordingDevice::GetLightEnable(uint32_t index, int32_t* enabled) {
    auto it = lights.find(index);
    if (it == lights.end()) return d3d::kInvalidCall;
    *enabled = it->second.enabled ? 1 : 0;
    return S_OK;
}
HRESULT RecordingDevice::ColorFill(const RectF*, uint32_t argb) {
    fills.push_back(argb);
    calls.push_back("fill");
    return S_OK;
}
// Unlike the two UP draws, this one needs a bound stream and index buffer. It passes no vertices
// on, so `screen` stays empty.
HRESULT RecordingDevice::DrawIndexedPrimitive(d3d::Primitive type, int32_t, uint32_t, uint32_t vertex_count,
                                              uint32_t start_index, uint32_t primitive_count) {
    if (!stream || !indices) return d3d::kInvalidCall;
    RecordedDraw draw = MakeDraw(*this, type, primitive_count, vertex_count, nullptr);
    const uint32_t count = d3d::PrimitiveVertexCount(type, primitive_count);
    // Indices are 2 bytes each: start 6 with two listed triangles needs (6 + 6) * 2 = 24 bytes.
    // Widening to size_t first keeps a large start from wrapping.
    if ((size_t{start_index} + count) * 2 > indices->length()) return d3d::kInvalidCall;
    draw.index_list.resize(count);
    std::memcpy(draw.index_list.data(), indices->data() + size_t{start_index} * 2, size_t{count} * 2);
    draws.push_back(std::move(draw));
    calls.push_back("draw");
    return S_OK;
}

// Places the camera without logging "view", so a test can set its scene up and keep `calls` for
// the code it exercises.
void RecordingDevice::LookAt(const d3d::Vector3& eye, const d3d::Vector3& at, float fov, float aspect) {
    camera.eye = eye;
    camera.at = at;
    camera.up = {0, 1, 0};
    d3d::MatrixLookAtLH(&camera.view, eye, at, camera.up);
    d3d::MatrixPerspectiveFovLH(&camera.projection, fov, aspect, 1.0f, 2000.0f);
}

void ResetEffectRuntime() {
    // Effects are destroyed first, and then the masks go back to all bits set.
    CEffect::DestroyAll();
    EffectRunMask = 0xFFFFFFFFu;
    InterfaceEffectFlag = false;
    EffectPassCategory = 16;
    EffectPassMask = 0xFFFFFFFFu;
}

void EffectTest::SetUp() {
    InstallFileIdTables();
    quenlow::sound::volume_settings() = {};
    SetEffectDevice(&device_);
    SetEffectSoundSink(&sound_);
    ResetEffectRuntime();
}

void EffectTest::TearDown() {
    // Runs while the device and sink are still attached, so effects destroyed here can still reach
    // them.
    ResetEffectRuntime();
    SetEffectDevice(nullptr);
    SetEffectSoundSink(nullptr);
}

}  // namespace effects_test
