// A floor's field shown as plain lit meshes: the load context the floor's field
// model fills, and the 3D field map the battle's 3D layer draws.
//
// Each piece file is loaded once as a mesh object and drawn at every place it was
// laid; the pieces are drawn first, then the layer is called at each of its stages,
// so that the floor marks and the game's objects draw over them. The field's
// description text gives the view (camera, perspective, lights, ambient colour,
// fog); a missing one takes the fallback view the field model sets.
// Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/stratum/field_model.h"
#include "battle/stratum/rogue_random.h"
#include "engine/field_map.h"

class D3DObject;

namespace quenlow::field {
class CXFileExtend;
}

namespace quenlow::core {
class has_3d_t;
}

namespace quenlow::stratum {

class floor_t;

class piece_field_t : public core::field_map_i, public field_load_context_i {
public:
    piece_field_t();
    ~piece_field_t() override;
    piece_field_t(const piece_field_t&) = delete;
    piece_field_t& operator=(const piece_field_t&) = delete;

    // ---- the load context ----
    bool read_description(const std::string& path) override;
    void default_description(float camera_angle, float camera_distance, float field_of_view) override;
    bool load_piece(const std::string& path, const platform::d3d::Matrix& transform) override;

    // ---- the field map ----
    void advance(double) override {}
    void draw(const stage_callback_t& at_stage) override;
    std::vector<animation_failure_t> start_animations() override { return {}; }
    void release_objects() override;

    size_t model_count() const { return models_.size(); }
    // The material text of a loaded piece, or null when it has none.
    const field::CXFileExtend* material_extension(const std::string& path) const;

    // The view the layer takes when the field loads: the default description (a
    // camera angle of 20 degrees, 80 units away, a field of view of pi / 16) with one
    // white light from above.
    core::field_description_t description;

private:
    struct model_t {
        D3DObject* object;  // held by pieces_
        platform::d3d::Matrix transform;
    };
    std::map<std::string, D3DObject*> pieces_;  // one reference each; null: failed to load
    std::vector<model_t> models_;
    std::map<std::string, std::unique_ptr<field::CXFileExtend>> extensions_;
};

// Lays the floor's field into a fresh piece field and hands it to the 3D layer,
// which takes its view. Answers the field model's result; the layer keeps the field
// even when a piece was missing.
bool show_floor_field(core::has_3d_t& layer, floor_t& floor, const ROGUE::floor_seed_t& seed,
                      int32_t variant_mode, const std::string& field_name);

}  // namespace quenlow::stratum
