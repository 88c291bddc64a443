// What a scene core's 3D layer needs of a 3D field map, and the field description
// the map's loader fills.
//
// The 3D field scenes implement `field_map_i`; a scene hands a fresh, empty map and a
// loader to the layer (`has_3d_t::implement_t::load_field`), which lets the loader
// fill the description and then takes its view, lights and fog from it. The layer
// advances the map with the frame step and has it draw itself; the map calls the
// layer back at each of its stages (1 to 15). Tests use a fake map. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/shared_values.h"
#include "platform/d3d/types.h"

namespace quenlow::core {

struct light_slot_t {
    platform::d3d::Light light;
    int32_t enabled = 0;
};

struct fog_state_t {
    int32_t enabled = 0;
    uint32_t colour = 0;
    float start = 0, end = 0;
    // Fog start and end are moved by (camera distance − offset) when it is not 0.
    float distance_offset = 0;
};

// What a field shows behind its meshes: an image (or a plain colour) and a sky
// mirrored in its water.
struct field_background_t {
    std::string image;  // empty: none
    float scale_u = 1.0f, scale_v = 1.0f;
    uint32_t colour = 0;  // ARGB; 0: none
    int32_t form = 0;     // 0 flat, 1 pipe, 2 sphere, 3 landscape
    float landscape = 0;  // the ground height of the landscape form
};

struct field_sky_t {
    std::string image;  // empty: none
    float half_width = 1000.0f, height = 100.0f, half_depth = 1000.0f, repeat = 9.0f;
    float scroll_u = 0, scroll_v = 0;
};

// The glare composed over the scene: `streaks` below 2 grows the glare ring by ring.
struct field_glare_t {
    int32_t streaks = 0, steps = 0;  // both non-zero: glare on
    float spread = 0, level = 0, scene_alpha = 0;
};

// The camera's bounds, in the camera's order: target x, y, z, azimuth, elevation, distance.
struct camera_limits_t {
    float lower[6] = {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f, 0.0f, 0.34906584f, 80.0f};
    float upper[6] = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f, 6.2831855f, 0.6981317f, 240.0f};
};

struct field_shadow_t {
    float values[3] = {0.0f, 0.0f, 0.1f};  // kept for the owners
    float map_strength = 0;                // 0: no shadow map
    float map_bias = 0;
};

// The view state of a field: what the layer keeps and draws with. The field's
// description text fills the whole record (the 3D field scenes' loader); the layer
// glides its camera and perspective and applies its lights, ambient colour and fog,
// and the field map reads its background, sky, glare and shadow values.
struct field_description_t {
    platform::d3d::Vector3 target_offset;  // added to the look-at point for the eye's target
    float camera_follow[6] = {};           // frames of lag per camera field
    float perspective_follow[4] = {};      // frames of lag per perspective field
    graphic::raw_camera_t camera{};
    _FLDPERS perspective{};
    light_slot_t lights[8];
    uint32_t ambient = 0;
    float brightness = 1.0f;  // 1.0: the ambient colour as it stands
    int32_t specular = 0;
    fog_state_t fog;
    int32_t object_stage = 1;  // the stage (1 or 5) at which the game's objects draw
    field_background_t background;
    field_sky_t sky;
    field_glare_t glare;
    float shake = 0;  // camera shake amplitude (the layer's)
    camera_limits_t limits;
    field_shadow_t shadow;
};

// An object's part that the field switches on and off.
class field_part_i {
public:
    virtual ~field_part_i() = default;
    virtual void activate() = 0;
    virtual void deactivate() = 0;
    bool active = false;
};

class field_map_i {
public:
    // Called by the map's draw at each stage; the layer acts on flag 0 only.
    using stage_callback_t = std::function<void(int32_t stage, int32_t flag)>;
    struct animation_failure_t {
        std::string object_name;  // empty: the object has none
        std::string error_text;
    };

    virtual ~field_map_i() = default;
    virtual void advance(double step) = 0;
    virtual void draw(const stage_callback_t& at_stage) = 0;
    // Starts the animations of the field's objects; the failures come back for the log.
    virtual std::vector<animation_failure_t> start_animations() = 0;
    // Lets go of the field's objects (before the next field loads or the layer goes).
    virtual void release_objects() = 0;
};

// Fills the description of a fresh map; false when the field could not be read.
using field_loader_t = std::function<bool(field_map_i& map, field_description_t& description)>;

// The activation callback the layer gives the map for its objects: with `on` and one
// of the kinds 1, 2, 3, 8, 9, 10 or 11 the part is (re)activated, otherwise an
// active part is deactivated.
void activate_field_part(const std::weak_ptr<field_part_i>& part, bool on, int32_t kind);

}  // namespace quenlow::core
