// 3D effect models: procedural grid meshes bent into spheres and cylinders.
//
// Rings, domes, pillars and shock waves are small meshes rather than billboards.
// `C3DModel` builds a grid of slices × stacks quads in device buffers and bends it
// (`BuildSphere`, `BuildCylinder`); rows can be coloured and faded from the first row to
// the last. `CEffectModel` is the effect that owns one: it places the model (position,
// scale, spin about an axis, optionally turned towards the camera), animates it with
// billboard-style channels and draws it in its category's pass. `C3DModel::Shatter`
// breaks a grid into free-flying triangles handed to a billboard batcher.
//
// A recipe makes the effect, builds its grid and, when building fails, drops the effect.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "effects/runtime/easing.h"
#include "effects/runtime/effect.h"
#include "effects/runtime/effect_texture.h"
#include "effects/runtime/mesh_buffers.h"
#include "graphics/d3d_texture.h"

class C3DModel {
public:
    C3DModel() = default;
    virtual ~C3DModel() = default;
    C3DModel(const C3DModel&) = delete;
    C3DModel& operator=(const C3DModel&) = delete;

    // (slices + 1) × (stacks + 1) vertices (left for a builder) and slices × stacks × 6
    // indices: per quad (a, a + 1, b) and (a + 1, b + 1, b), b = a + slices + 1.
    // False when the buffers cannot be made or 16-bit indices cannot reach every vertex.
    bool CreateGrid(uint32_t slices, uint32_t stacks);
    // Rows from angle start + π/2 to end + π/2 (ring radius cos φ, height sin φ); columns
    // around the y axis starting at −π/2.
    bool BuildSphere(uint32_t slices, uint32_t stacks, float start, float end);
    // One stack from height 1 (top radius) down to 0 (bottom radius).
    bool BuildCylinder(uint32_t slices, float top_radius, float bottom_radius);

    // Row r gets lerp(first, last, ease(r / stacks)) (RGBA floats 0..1, rounded).
    void SetColorGradient(const float first[4], const float last[4], EaseFn ease);
    // Row r's alpha = first + truncate(ease(r / stacks) × (last − first)), 0..255.
    void SetAlphaGradient(int32_t first, int32_t last, EaseFn ease);
    // One colour, or one alpha, for every vertex (the model colour follows).
    void SetColor(uint32_t argb);
    void SetAlpha(uint32_t alpha);

    // Draws the grid with the device's states (lighting off for the call: no normals).
    void Draw();

    // Breaks the grid into triangles on a billboard layer (see effect_model.cpp). The
    // matrices, when given, move the positions and the UVs first. False without a grid.
    bool Shatter(const char* texture_name, int32_t layer, const d3d::Matrix* position_matrix,
                 const d3d::Matrix* uv_matrix, double life, float speed);

    std::optional<MeshBuffers> buffers;
    uint32_t slices = 0;
    uint32_t stacks = 0;
    uint32_t colour = 0xFFFFFFFFu;  // written into new vertices
    // How often the vertices were rewritten since the grid was made.
    uint32_t vertex_writes = 0;
};

struct ModelDesc {
    float position[3] = {0, 0, 0};
    float scale[3] = {1, 1, 1};
    float rotation = 0;  // radians
    uint32_t first_colour = 0xFFFFFFFFu;
    uint32_t last_colour = 0xFFFFFFFFu;
    float uv[4] = {0, 0, 1, 1};  // left u, top v, right u, bottom v
};

class CEffectModel : public CEffect {
public:
    enum Channel { kPosition, kScale, kRotation, kUv, kFirstColour, kLastColour, kAlpha, kChannelCount };

    CEffectModel(double life, const ModelDesc& desc, int32_t category);

    bool Update(double dt) override;
    bool Draw() override;

    void SetChannel(Channel c, ChannelFn function, EaseFn ease, const float* a, const float* b);
    // Scaling, then the spin and turns, then the translation.
    void WorldMatrix(d3d::Matrix* out) const;

    ModelDesc start;
    double life;
    C3DModel model;
    EffectTexture texture;
    // Current state.
    float position[3];
    float scale[3];
    d3d::Vector3 axis{0, 1, 0};
    float rotation;
    uint32_t first_colour, last_colour;
    float uv[4];
    EaseFn colour_ease = EaseLinear;
    EaseFn alpha_ease = EaseLinear;
    bool face_camera = false;
    bool align_axis = false;
    bool cull = false;
    bool depth_test = true;
    bool clip = false;
    float clip_plane[4] = {0, 0, 0, 0};
    uint32_t address_mode = 1;  // WRAP
    // What Update returns once the life is over (false without one).
    std::function<bool()> end_function;
    BillboardChannel channels[kChannelCount];
};
