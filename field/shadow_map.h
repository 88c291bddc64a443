// The field's shadow map: one light-space perspective shadow map for the whole field.
//
// `SShadowMap` holds the map ("SHADOWMAP", a float render target), its depth surface
// ("SHADOWDEPTH"), the "ShadowMap" effect (our GLSL program with the technique
// "RenderShadowScene": pass 0 writes depths from the light, pass 1 darkens the
// receivers already on screen) and the light matrices, focused on the part of the
// scene box the camera sees. The field passes own the state (made and released
// through `CreateShadowMap` / `ReleaseShadowMap`) and draw their subsets between
// the begin and end steps:
//   BeginShadowScene → BeginShadowMapPass … EndShadowMapPass
//                    → BeginShadowReceivePass … EndShadowReceivePass → EndShadowScene.
// Main thread only; beginning and ending the effect take the graphics lock.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/d3d_app.h"
#include "platform/d3d/glsl_effect.h"

class D3DEffect;
class D3DTexture;
class D3DSurface;

namespace quenlow::field {

struct SShadowMap {
    SShadowMap() = default;
    ~SShadowMap();
    SShadowMap(const SShadowMap&) = delete;
    SShadowMap& operator=(const SShadowMap&) = delete;

    D3DTexture* shadow_map = nullptr;  // one reference each
    D3DSurface* depth = nullptr;
    D3DEffect* effect = nullptr;
    float density = 0.7f;
    float bias = 0.01f;
    d3d::Light light;
    d3d::Vector3 box_min, box_max;  // the scene box; grows to hold the eye
    d3d::Matrix light_projection = d3d::Matrix::Identity();
    d3d::Matrix light_view = d3d::Matrix::Identity();
    d3d::Matrix pass_view = d3d::Matrix::Identity();
    d3d::Matrix pass_projection = d3d::Matrix::Identity();
    d3d::Matrix pass_view_projection = d3d::Matrix::Identity();
};

// The process's state, null while shadows are off.
SShadowMap* ShadowMap();
// A new state with the "ShadowMap" effect and square targets of that side, replacing
// any old one; null (and no state) when the effect or a target cannot be made.
SShadowMap* CreateShadowMap(uint32_t side);
void ReleaseShadowMap();

// The map in R16F (else R32F) and its depth surface; the check's failure when the
// device renders into neither format.
HRESULT CreateShadowMapTargets(SShadowMap& state, uint32_t width, uint32_t height);

HRESULT BeginShadowScene();
HRESULT BeginShadowMapPass();
// Per drawn subset, after its world transform: caster (true, false), receiver (false, true).
HRESULT SetShadowObjectMatrices(bool use_view_projection, bool set_light_matrix);
HRESULT EndShadowMapPass();
HRESULT BeginShadowReceivePass();
HRESULT EndShadowReceivePass();
HRESULT EndShadowScene();

// ---- the light's view (parts of BeginShadowScene, for tests) ----------------------------------
// Computes the record's light view and projection for a camera at `eye` looking at
// `target`, with the view-projection inverse giving the frustum corners. Grows the
// scene box by the eye. A camera along the light or a view that misses the box gets
// a plain orthographic projection of the box from the light.
void ComputeLightMatrices(SShadowMap& state, const d3d::Vector3& eye, const d3d::Vector3& target,
                          const d3d::Matrix& inverse_view_projection);

using body_polygon_t = std::vector<d3d::Vector3>;
// The frustum clipped by the box's planes, then each point's exit from the box
// towards the light (along −l).
std::vector<d3d::Vector3> FocusBodyPoints(const d3d::Matrix& inverse_view_projection,
                                          const d3d::Vector3& box_min, const d3d::Vector3& box_max,
                                          const d3d::Vector3& l);
// The point where the ray from `p` along `d` leaves the box; false when it misses.
bool RayBoxExit(const d3d::Vector3& p, const d3d::Vector3& d, const d3d::Vector3& box_min,
                const d3d::Vector3& box_max, d3d::Vector3* exit);

// "ShadowMap": our program, registered for "ShadowMap.fx" and "ShadowMap.fxo".
const platform::d3d::GlslProgram& ShadowMapProgram();
void RegisterShadowMapProgram();

}  // namespace quenlow::field
