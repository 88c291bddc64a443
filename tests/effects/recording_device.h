// Test doubles of the effect runtime's outputs: a device that records states,
// transforms and draws (with the path of the bound texture) and answers reads from
// what was set, and a sound sink that records plays. `EffectTest` installs both and
// leaves the runtime empty after each test. Later effect tests reuse them.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "effects/runtime/billboard.h"
#include "effects/runtime/effect.h"
#include "effects/runtime/effect_device.h"
#include "effects/runtime/effect_sound.h"

namespace effects_test {

struct RecordedDraw {
    platform::d3d::Primitive type{};
    uint32_t fvf = 0;
    std::string texture;  // the bound texture's path, "" for none
    uint32_t primitives = 0;
    uint32_t vertices = 0;
    uint32_t z_enable = 0;
    uint32_t cull = 0, clip_enable = 0, lighting = 0;
    std::vector<uint16_t> index_list;        // for indexed buffer draws (16-bit)
    std::vector<EffectScreenVertex> screen;  // for FVF 0x1C4
};

class RecordingDevice : public IEffectDevice {
public:
    RecordingDevice();

    HRESULT GetRenderState(uint32_t state, uint32_t* value) override;
    HRESULT SetRenderState(uint32_t state, uint32_t value) override;
    HRESULT GetSamplerState(uint32_t sampler, uint32_t type, uint32_t* value) override;
    HRESULT SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) override;
    HRESULT GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value) override;
    HRESULT SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override;
    HRESULT GetTransform(uint32_t state, platform::d3d::Matrix* out) override;
    HRESULT SetTransform(uint32_t state, const platform::d3d::Matrix& matrix) override;
    HRESULT GetViewport(platform::d3d::Viewport* out) override;
    HRESULT SetClipPlane(uint32_t index, const float plane[4]) override;
    HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, platform::d3d::Pool pool,
                               std::shared_ptr<platform::d3d::VertexBuffer>* out) override;
    HRESULT CreateIndexBuffer(uint32_t length, uint32_t usage, platform::d3d::Format format,
                              platform::d3d::Pool pool,
                              std::shared_ptr<platform::d3d::IndexBuffer>* out) override;
    HRESULT SetStreamSource(uint32_t stream, std::shared_ptr<platform::d3d::VertexBuffer> buffer,
                            uint32_t offset, uint32_t stride) override;
    HRESULT SetIndices(std::shared_ptr<platform::d3d::IndexBuffer> buffer) override;
    HRESULT DrawIndexedPrimitive(platform::d3d::Primitive type, int32_t base_vertex, uint32_t min_index,
                                 uint32_t vertex_count, uint32_t start_index,
                                 uint32_t primitive_count) override;
    EffectCameraRecord Camera() override { return camera; }
    HRESULT SetView(const platform::d3d::Vector3& eye, const platform::d3d::Vector3& at,
                    const platform::d3d::Vector3& up) override;
    HRESULT SetFVF(uint32_t fvf) override;
    HRESULT SetTexture(uint32_t stage, D3DTexture* texture) override;
    HRESULT DrawPrimitiveUP(platform::d3d::Primitive type, uint32_t primitive_count, const void* vertices,
                            uint32_t stride) override;
    HRESULT DrawIndexedPrimitiveUP(platform::d3d::Primitive type, uint32_t min_index, uint32_t vertex_count,
                                   uint32_t primitive_count, const void* indices,
                                   platform::d3d::Format index_format, const void* vertices,
                                   uint32_t stride) override;
    HRESULT SetLight(uint32_t index, const platform::d3d::Light& light) override;
    HRESULT LightEnable(uint32_t index, bool enable) override;
    HRESULT GetLightEnable(uint32_t index, int32_t* enabled) override;
    uint32_t MaxActiveLights() override { return max_active_lights; }
    HRESULT ColorFill(const RectF* rect, uint32_t argb) override;

    // A look-at camera and perspective (as the scene would set them).
    void LookAt(const platform::d3d::Vector3& eye, const platform::d3d::Vector3& at, float fov = 0.785398f,
                float aspect = 1280.0f / 720.0f);

    // What happened, in order: "rs 7 0", "ss 0 1 1", "tss 0 1 5", "world", "draw".
    std::vector<std::string> calls;
    std::vector<RecordedDraw> draws;
    std::map<uint32_t, uint32_t> render_states;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> sampler_states, stage_states;
    std::map<uint32_t, platform::d3d::Matrix> transforms;
    std::set<uint32_t> failing_render_reads;
    HRESULT set_texture_result = S_OK;
    EffectCameraRecord camera;
    platform::d3d::Viewport viewport{0, 0, 1280, 720, 0, 1};
    uint32_t fvf = 0;
    D3DTexture* texture = nullptr;
    // Light slots as set ("light 1", "enable 1 1"); a slot never set is absent.
    struct LightSlot {
        platform::d3d::Light light;
        bool enabled = false;
    };
    std::map<uint32_t, LightSlot> lights;
    uint32_t max_active_lights = 8;
    HRESULT set_light_result = S_OK;
    // Colours of ColorFill calls ("fill" in calls).
    std::vector<uint32_t> fills;
    // Buffers: made in memory (no GL); creation fails while fail_buffers is set.
    bool fail_buffers = false;
    std::shared_ptr<platform::d3d::VertexBuffer> stream;
    uint32_t stream_stride = 0;
    std::shared_ptr<platform::d3d::IndexBuffer> indices;
    std::map<uint32_t, std::vector<float>> clip_planes;
};

class RecordingSoundSink : public IEffectSoundSink {
public:
    struct Play {
        std::string path;
        int32_t attenuation;
        uint32_t flags;
    };
    int32_t PlayOneShot(const char* path, int32_t attenuation, uint32_t flags) override {
        plays.push_back({path, attenuation, flags});
        return 0;
    }
    std::vector<Play> plays;
};

// Installs both doubles, the file-id tables and a clean runtime; empties it afterwards.
class EffectTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    RecordingDevice device_;
    RecordingSoundSink sound_;
};

// Resets the runtime's process-wide state (list, masks, counters by destroying all).
void ResetEffectRuntime();

}  // namespace effects_test
