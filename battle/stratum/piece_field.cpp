/*
 * Loads the pieces of one floor as models placed in the field and keeps them with the view they
 * are drawn under. show_floor_field creates the field, runs the floor's field model on it inside
 * the layer's callback, then copies out the view left in its description. Material texts and
 * failed loads are remembered by path, so a piece laid many times reads its text once;
 * release_objects forgets both.
 */
#include "battle/stratum/piece_field.h"

#include "battle/stratum/floor.h"
#include "engine/has_3d.h"
#include "field/field_extend.h"
#include "field/xfile_extend.h"
#include "olib/file_ids.h"

namespace quenlow::stratum {

namespace {

constexpr float kCameraAngle = 0.34906584f;  // 20 degrees
constexpr float kCameraDistance = 80.0f;
constexpr float kFieldOfView = d3d::kPi / 16.0f;

core::field_description_t default_view() {
    core::field_description_t d;
    d.camera.at = {0.0f, 0.0f, 0.0f};
    d.camera.yaw = 0.0f;
    d.camera.pitch = kCameraAngle;
    d.camera.distance = kCameraDistance;
    d.perspective = {kFieldOfView, 16.0f / 9.0f, 1.0f, 2000.0f};
    d.lights[0].enabled = 1;
    d.lights[0].light.type = d3d::LightType::Directional;
    d.lights[0].light.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    d.lights[0].light.direction = {0.3f, -1.0f, 0.4f};
    d.ambient = 0xFF606060u;
    d.object_stage = 1;
    return d;
}

}  // namespace

piece_field_t::piece_field_t() {
    description = default_view();
}

piece_field_t::~piece_field_t() {
    // Inside a destructor this virtual call runs this class's own release_objects, which in turn
    // calls the base one.
    release_objects();
}

bool piece_field_t::read_description(const std::string& path) {
    DataFindRecordA record;
    if (path.empty() || FileExistsA(path.c_str(), &record, nullptr) == 0) return false;
    // The text describes the whole view: it starts from the description's own
    // defaults, not from the fallback view. A text with an error (logged) gives
    // what was read before it.
    field::SFieldExtend read;
    // The fresh description knows nothing of the stage set by default_view, so it is carried over
    // before the text is read.
    read.object_stage = description.object_stage;
    field::LoadFieldDescription(read, path.c_str());
    description = read;
    return true;
}

void piece_field_t::default_description(float camera_angle, float camera_distance, float field_of_view) {
    description = default_view();
    description.camera.pitch = camera_angle;
    description.camera.distance = camera_distance;
    description.perspective.fov_y = field_of_view;
}

bool piece_field_t::load_piece(const std::string& path, const d3d::Matrix& transform) {
    if (missing_.count(path)) return false;
    auto extension = extensions_.find(path);
    if (extension == extensions_.end()) {
        // The material text beside the piece (errors go to the log); the field map's
        // subset preparation reads it.
        extension = extensions_.emplace(path, field::LoadMaterialExtension(path.c_str())).first;
    }
    // extensions_ keeps ownership of the material text and lends a plain pointer; map entries do
    // not move when other pieces are added.
    std::shared_ptr<field::CModel> model =
        Load(path.c_str(), extension->second.get(), nullptr, &transform, false);
    if (!model) {
        missing_[path] = true;
        return false;
    }
    models_.push_back(std::move(model));
    return true;
}

const field::CXFileExtend* piece_field_t::material_extension(const std::string& path) const {
    const auto found = extensions_.find(path);
    return found != extensions_.end() ? found->second.get() : nullptr;
}

void piece_field_t::release_objects() {
    // The models are dropped before the material texts that were lent to them on loading.
    CFieldMap::release_objects();
    models_.clear();
    extensions_.clear();
    missing_.clear();
}

bool show_floor_field(core::has_3d_t& layer, floor_t& floor, const ROGUE::floor_seed_t& seed,
                      int32_t variant_mode, const std::string& field_name) {
    auto field = std::make_shared<piece_field_t>();
    bool result = false;
    layer.layer().load_field(field, [&](core::field_map_i&, core::field_description_t& description) {
        // The callback answers true even when this gives false. If the callback never runs, the
        // function answers false.
        result = floor.load_field_model(*field, seed, variant_mode, field_name);
        description = field->description;
        return true;
    });
    return result;
}

}  // namespace quenlow::stratum
