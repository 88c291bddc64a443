// A floor's field: the load context the floor's field model fills, and the 3D field
// map the battle's 3D layer draws.
//
// Every piece laid on the floor is loaded through the field map as a field model at
// its place, its subsets prepared from the material text beside the piece; the
// field map draws them with its passes (reflection, shadows, glare) and calls the
// layer at each of its stages, so that the floor marks and the game's objects draw
// in between. The field's description text gives the view (camera, perspective,
// lights, ambient colour, fog) and the passes' values; a missing one takes the
// fallback view the field model sets. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/stratum/field_model.h"
#include "battle/stratum/rogue_random.h"
#include "engine/field_map.h"
#include "field/field_map.h"

namespace quenlow::field {
class CXFileExtend;
}

namespace quenlow::core {
class has_3d_t;
}

namespace quenlow::stratum {

class floor_t;

class piece_field_t : public field::CFieldMap, public field_load_context_i {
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
    void release_objects() override;

    size_t model_count() const { return models_.size(); }
    const std::vector<std::shared_ptr<field::CModel>>& models() const { return models_; }
    // The material text of a loaded piece, or null when it has none.
    const field::CXFileExtend* material_extension(const std::string& path) const;

private:
    std::vector<std::shared_ptr<field::CModel>> models_;  // every piece laid, at its place
    std::map<std::string, std::unique_ptr<field::CXFileExtend>> extensions_;
    std::map<std::string, bool> missing_;  // pieces that failed to load, not tried again
};

// Lays the floor's field into a fresh piece field and hands it to the 3D layer,
// which takes its view. Answers the field model's result; the layer keeps the field
// even when a piece was missing.
bool show_floor_field(core::has_3d_t& layer, floor_t& floor, const ROGUE::floor_seed_t& seed,
                      int32_t variant_mode, const std::string& field_name);

}  // namespace quenlow::stratum
