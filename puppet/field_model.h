// The field-model service: loaded field maps as the puppets and effects see them.
//
// A field map is a loaded field model (mesh hierarchy with its material extension)
// shared by path. The 3D field scenes implement this service and install it at
// start-up; until they do, nothing loads and callers go on without a model. Tests
// install a fake. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/d3d/math.h"

class D3DObject;
struct MeshContainer;

namespace puppet {

class field_map_i {
public:
    virtual ~field_map_i() = default;
    // The model's mesh object (null: none).
    virtual D3DObject* mesh_object() = 0;
    // Widens the two corners by the vertices of the model's meshes.
    virtual void compute_bounding_box(platform::d3d::Vector3* min, platform::d3d::Vector3* max) = 0;
    // Calls the function for every mesh container of the model's frame tree.
    virtual void walk_mesh_containers(const std::function<void(MeshContainer*)>& visit) = 0;
    // The model's local matrix, combined with its base matrix on its next update and draw.
    virtual void set_matrix(const platform::d3d::Matrix&) {}
    // Advances the map's animation clock and every model whose flags let it animate;
    // effects call it with 0 right after they set a new matrix.
    virtual void advance(double) {}
    // The model's flag byte: bit 0 draws it, bit 1 lets `advance` animate it.
    static constexpr uint8_t kDrawn = 1, kAnimated = 2;
    virtual uint8_t model_flags() const { return kDrawn | kAnimated; }
    virtual void set_model_flags(uint8_t) {}
};

class field_model_service_i {
public:
    virtual ~field_model_service_i() = default;
    // An already loaded field map of that path, or null.
    virtual std::shared_ptr<field_map_i> find_by_path(const char* path) = 0;
    // A new field map loaded from the path with its material extension; null on failure.
    virtual std::shared_ptr<field_map_i> load(const char* path) = 0;
};

// The installed service, null while none.
inline field_model_service_i* field_model_service = nullptr;

}  // namespace puppet
