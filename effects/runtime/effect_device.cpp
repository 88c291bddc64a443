/*
 * Relays the effect runtime's device calls to the graphics layer's Direct3D device, or to another
 * device installed in its place. Effects fetch their target through EffectDevice(), which prefers
 * the installed pointer and falls back to the built-in forwarder. The forwarder stores no device
 * pointer: the methods that talk to the device look it up anew through D3DDevice(), so they follow
 * a device that appears, goes away or is replaced while the program runs. Camera data comes from
 * the g_d3d_app record instead and needs no device.
 */
#include "effects/runtime/effect_device.h"

#include "graphics/d3d_texture.h"

namespace {

// Forwards to the graphics layer's device and record.
class GraphicsEffectDevice final : public IEffectDevice {
public:
    // Without a device nothing is written to value, so a caller must test the HRESULT before using
    // the result. The same holds for the other getters here that answer E_FAIL.
    HRESULT GetRenderState(uint32_t state, uint32_t* value) override {
        d3d::Device* d = D3DDevice();
        return d ? d->GetRenderState(state, value) : E_FAIL;
    }
    HRESULT SetRenderState(uint32_t state, uint32_t value) override {
        d3d::Device* d = D3DDevice();
        return d ? d->SetRenderState(state, value) : E_FAIL;
    }
    HRESULT GetSamplerState(uint32_t sampler, uint32_t type, uint32_t* value) override {
        d3d::Device* d = D3DDevice();
        return d ? d->GetSamplerState(sampler, type, value) : E_FAIL;
    }
    HRESULT SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) override {
        d3d::Device* d = D3DDevice();
        return d ? d->SetSamplerState(sampler, type, value) : E_FAIL;
    }
    HRESULT GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value) override {
        d3d::Device* d = D3DDevice();
        return d ? d->GetTextureStageState(stage, type, value) : E_FAIL;
    }
    HRESULT SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override {
        d3d::Device* d = D3DDevice();
        return d ? d->SetTextureStageState(stage, type, value) : E_FAIL;
    }
    HRESULT GetTransform(uint32_t state, d3d::Matrix* out) override {
        d3d::Device* d = D3DDevice();
        return d ? d->GetTransform(state, out) : E_FAIL;
    }
    // Goes through the graphics layer's helper and not straight to the device, because Camera()
    // reads view and projection from that layer's record; a direct device call would leave the
    // record behind the real state.
    HRESULT SetTransform(uint32_t state, const d3d::Matrix& matrix) override {
        return D3D_SetTransform(state, matrix);
    }
    HRESULT GetViewport(d3d::Viewport* out) override {
        d3d::Device* d = D3DDevice();
        return d ? d->GetViewport(out) : E_FAIL;
    }
    HRESULT SetClipPlane(uint32_t index, const float plane[4]) override {
        d3d::Device* d = D3DDevice();
        return d ? d->SetClipPlane(index, plane) : E_FAIL;
    }
    // With no device, out keeps whatever it held, while the interface's default body resets it.
    // Callers therefore judge success by the HRESULT and not by out.
    HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, d3d::Pool pool,
                               std::shared_ptr<d3d::VertexBuffer>* out) override {
        d3d::Device* d = D3DDevice();
        return d ? d->CreateVertexBuffer(length, usage, fvf, pool, out) : E_FAIL;
    }
    HRESULT CreateIndexBuffer(uint32_t length, uint32_t usage, d3d::Format format, d3d::Pool pool,
                              std::shared_ptr<d3d::IndexBuffer>* out) override {
        d3d::Device* d = D3DDevice();
        return d ? d->CreateIndexBuffer(length, usage, format, pool, out) : E_FAIL;
    }
    HRESULT SetStreamSource(uint32_t stream, std::shared_ptr<d3d::VertexBuffer> buffer, uint32_t offset,
                            uint32_t stride) override {
        d3d::Device* d = D3DDevice();
        // The buffer comes in by value and is moved on, which spares a reference count change;
        // with no device the parameter just drops its reference on return.
        return d ? d->SetStreamSource(stream, std::move(buffer), offset, stride) : E_FAIL;
    }
    HRESULT SetIndices(std::shared_ptr<d3d::IndexBuffer> buffer) override {
        d3d::Device* d = D3DDevice();
        return d ? d->SetIndices(std::move(buffer)) : E_FAIL;
    }
    HRESULT DrawIndexedPrimitive(d3d::Primitive type, int32_t base_vertex, uint32_t min_index,
                                 uint32_t vertex_count, uint32_t start_index,
                                 uint32_t primitive_count) override {
        d3d::Device* d = D3DDevice();
        return d ? d->DrawIndexedPrimitive(type, base_vertex, min_index, vertex_count, start_index,
                                           primitive_count)
                 : E_FAIL;
    }
    // Returns a copy, so a record taken earlier does not follow later camera changes. Before the
    // application record exists, the matrices are the identity defaults of the struct.
    EffectCameraRecord Camera() override {
        EffectCameraRecord r;
        if (!g_d3d_app) return r;
        r.eye = g_d3d_app->eye;
        r.at = g_d3d_app->at;
        r.up = g_d3d_app->up;
        r.view = g_d3d_app->view;
        r.projection = g_d3d_app->projection;
        return r;
    }
    HRESULT SetView(const d3d::Vector3& eye, const d3d::Vector3& at, const d3d::Vector3& up) override {
        return D3D_SetView(eye, at, up);
    }
    HRESULT SetFVF(uint32_t fvf) override {
        d3d::Device* d = D3DDevice();
        return d ? d->SetFVF(fvf) : E_FAIL;
    }
    // Two cases pass null on and so unbind the stage: a null wrapper, and a wrapper whose inner
    // texture is null.
    HRESULT SetTexture(uint32_t stage, D3DTexture* texture) override {
        d3d::Device* d = D3DDevice();
        if (!d) return E_FAIL;
        return d->SetTexture(stage, texture ? texture->texture : nullptr);
    }
    HRESULT DrawPrimitiveUP(d3d::Primitive type, uint32_t primitive_count, const void* vertices,
                            uint32_t stride) override {
        d3d::Device* d = D3DDevice();
        return d ? d->DrawPrimitiveUP(type, primitive_count, vertices, stride) : E_FAIL;
    }
    HRESULT DrawIndexedPrimitiveUP(d3d::Primitive type, uint32_t min_index, uint32_t vertex_count,
                                   uint32_t primitive_count, const void* indices, d3d::Format index_format,
                                   const void* vertices, uint32_t stride) override {
        d3d::Device* d = D3DDevice();
        return d ? d->DrawIndexedPrimitiveUP(type, min_index, vertex_count, primitive_count, indices,
                                             index_format, vertices, stride)
                 : E_FAIL;
    }
    HRESULT SetLight(uint32_t index, const d3d::Light& light) override {
        d3d::Device* d = D3DDevice();
        return d ? d->SetLight(index, light) : E_FAIL;
    }
    HRESULT LightEnable(uint32_t index, bool enable) override {
        d3d::Device* d = D3DDevice();
        return d ? d->LightEnable(index, enable) : E_FAIL;
    }
    HRESULT GetLightEnable(uint32_t index, int32_t* enabled) override {
        d3d::Device* d = D3DDevice();
        return d ? d->GetLightEnable(index, enabled) : E_FAIL;
    }
    // The stored capabilities count only while a device exists too; otherwise the answer is 0, and
    // a loop over the light slots does nothing.
    uint32_t MaxActiveLights() override {
        return g_d3d_app && D3DDevice() ? g_d3d_app->caps.max_active_lights : 0;
    }
    HRESULT ColorFill(const RectF* rect, uint32_t argb) override { return D3D_ColorFill(rect, argb); }
};

GraphicsEffectDevice g_graphics_device;
// Not owned: whoever installs a device must keep it alive until another device or null replaces it
// here.
IEffectDevice* g_installed = nullptr;

}  // namespace

// The choice is made at each call. A reference kept across SetEffectDevice still names the former
// device, so fetch it again after a switch.
IEffectDevice& EffectDevice() {
    return g_installed ? *g_installed : g_graphics_device;
}

void SetEffectDevice(IEffectDevice* device) {
    g_installed = device;
}

// Selects the same target as installing null would, and likewise displaces a device installed
// before.
void InstallGraphicsEffectDevice() {
    SetEffectDevice(&g_graphics_device);
}
