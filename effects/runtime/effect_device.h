// The device calls of the effect runtime.
//
// Effects set render, sampler and texture-stage states, transforms and textures and
// draw vertex arrays; they read the camera the graphics layer keeps. All of it goes
// through `IEffectDevice`, so that tests can install a recording device and check
// states, draws and texture paths without a window. Without an installed device the
// graphics layer's device is used; every call fails with E_FAIL while there is none.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/d3d_app.h"

class D3DTexture;

// The camera record of the graphics layer as the effect view reads it.
struct EffectCameraRecord {
    d3d::Vector3 eye, at, up;
    d3d::Matrix view = d3d::Matrix::Identity();
    d3d::Matrix projection = d3d::Matrix::Identity();
};

class IEffectDevice {
public:
    virtual ~IEffectDevice() = default;

    // ---- states (Direct3D numbering) ------------------------------------------------
    virtual HRESULT GetRenderState(uint32_t state, uint32_t* value) = 0;
    virtual HRESULT SetRenderState(uint32_t state, uint32_t value) = 0;
    virtual HRESULT GetSamplerState(uint32_t sampler, uint32_t type, uint32_t* value) = 0;
    virtual HRESULT SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) = 0;
    virtual HRESULT GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value) = 0;
    virtual HRESULT SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) = 0;
    // Setting the world, view or projection also writes the graphics layer's copy.
    virtual HRESULT GetTransform(uint32_t state, d3d::Matrix* out) = 0;
    virtual HRESULT SetTransform(uint32_t state, const d3d::Matrix& matrix) = 0;
    virtual HRESULT GetViewport(d3d::Viewport* out) = 0;
    virtual HRESULT SetClipPlane(uint32_t, const float[4]) { return E_FAIL; }

    // ---- buffers (procedural meshes) ------------------------------------------------
    // A device that never draws meshes (a counting double) may leave these failing.
    virtual HRESULT CreateVertexBuffer(uint32_t, uint32_t, uint32_t, d3d::Pool,
                                       std::shared_ptr<d3d::VertexBuffer>* out) {
        out->reset();
        return E_FAIL;
    }
    virtual HRESULT CreateIndexBuffer(uint32_t, uint32_t, d3d::Format, d3d::Pool,
                                      std::shared_ptr<d3d::IndexBuffer>* out) {
        out->reset();
        return E_FAIL;
    }
    virtual HRESULT SetStreamSource(uint32_t, std::shared_ptr<d3d::VertexBuffer>, uint32_t, uint32_t) {
        return E_FAIL;
    }
    virtual HRESULT SetIndices(std::shared_ptr<d3d::IndexBuffer>) { return E_FAIL; }
    virtual HRESULT DrawIndexedPrimitive(d3d::Primitive, int32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
        return E_FAIL;
    }

    // ---- camera record --------------------------------------------------------------
    virtual EffectCameraRecord Camera() = 0;
    // Stores eye, look-at point and up and sets the look-at view.
    virtual HRESULT SetView(const d3d::Vector3& eye, const d3d::Vector3& at, const d3d::Vector3& up) = 0;

    // ---- drawing -------------------------------------------------------------------
    virtual HRESULT SetFVF(uint32_t fvf) = 0;
    // Null unbinds the stage.
    virtual HRESULT SetTexture(uint32_t stage, D3DTexture* texture) = 0;
    virtual HRESULT DrawPrimitiveUP(d3d::Primitive type, uint32_t primitive_count, const void* vertices,
                                    uint32_t stride) = 0;
    virtual HRESULT DrawIndexedPrimitiveUP(d3d::Primitive type, uint32_t min_index, uint32_t vertex_count,
                                           uint32_t primitive_count, const void* indices,
                                           d3d::Format index_format, const void* vertices,
                                           uint32_t stride) = 0;

    // ---- fixed-function lights and fills -------------------------------------------
    virtual HRESULT SetLight(uint32_t index, const d3d::Light& light) = 0;
    virtual HRESULT LightEnable(uint32_t index, bool enable) = 0;
    // D3DERR_INVALIDCALL (d3d::kInvalidCall) for a slot never set.
    virtual HRESULT GetLightEnable(uint32_t index, int32_t* enabled) = 0;
    // The capabilities' number of active lights (0 without a device).
    virtual uint32_t MaxActiveLights() = 0;
    // One untextured quad of pre-transformed vertices; null fills the back buffer.
    virtual HRESULT ColorFill(const RectF* rect, uint32_t argb) = 0;
};

// The installed device, else the graphics layer's.
IEffectDevice& EffectDevice();
// Installs a device (a recording one in tests); null goes back to the graphics layer's.
void SetEffectDevice(IEffectDevice* device);
// The game's start-up installs the graphics layer's device.
void InstallGraphicsEffectDevice();
