// The field's material shader and its small geometric helpers.
//
// Field subsets are drawn with one shared effect, "NormalMap" (our GLSL program,
// normal_map_program.h), whose techniques cover plain, second-layer, normal-mapped,
// parallax, reflecting and water surfaces. `BeginFieldTechnique` selects one by
// type, `SetFieldShaderParameters` feeds it the device's state of the moment
// (transforms, lights in the mesh's space, material, fog, texture transforms) and
// the maps, `EndFieldTechnique` ends it; per subset: begin, set, draw, end, with the
// world transform and texture stages set before the parameters.
//
// The picking ray and the bounding boxes serve the field map and the field models.
// Main thread only; begin and end take the graphics lock (through D3DEffect).
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/d3d_app.h"

class D3DEffect;
class D3DTexture;

namespace platform::d3d {
class Mesh;
}

namespace quenlow::field {

// Technique types.
enum field_technique_t : int32_t {
    kDefaultMap = 0,
    kDefaultMap2 = 1,
    kNormalMapTechnique = 2,
    kParallaxMap = 3,
    kReflectMap = 4,
    kWaterMap = 5,
    kUnderMap = 6,
    kWaterUnderMap = 7,
};

const char* FieldTechniqueName(int32_t type);  // null outside 0..7

// The process-wide shader state.
struct SFieldShader {
    D3DEffect* effect = nullptr;  // one reference
    int32_t type = kNormalMapTechnique;
    uint32_t width = 0, height = 0;  // the viewport "Aspect" is taken from (0: the device's)
};

// The state, made on first call with the effect "NormalMap" (shared when loaded);
// null when the effect cannot be loaded (logged by the loader).
SFieldShader* CreateFieldShader();
SFieldShader* FieldShader();  // null when none
void ReleaseFieldShader();

HRESULT BeginFieldTechnique(int32_t type);
HRESULT SetFieldShaderParameters(D3DTexture* diffuse, D3DTexture* normal_map, D3DTexture* reflect_map,
                                 D3DTexture* cube_map, D3DTexture* under_map, float water_wave,
                                 float under_wave, float height_scale);
HRESULT EndFieldTechnique();

// The ray through a screen point (relative to the rectangle's size, default the back
// buffer) in the space of the current world and view; always 1.
int32_t PickRay(int32_t x, int32_t y, const d3d::Rect* rectangle, d3d::Vector3* origin,
                d3d::Vector3* direction);
// The box of a mesh's vertex positions, transformed as points by the matrix when one
// is given (an empty mesh then leaves ±3.4028235e38).
HRESULT MeshBoundingBox(d3d::Mesh* mesh, const d3d::Matrix* matrix, d3d::Vector3* minimum,
                        d3d::Vector3* maximum);
// The box of the listed vertices (an empty list leaves ±3.4028235e38).
HRESULT IndexedBoundingBox(d3d::Mesh* mesh, const std::vector<uint16_t>& indices, d3d::Vector3* minimum,
                           d3d::Vector3* maximum);

}  // namespace quenlow::field
