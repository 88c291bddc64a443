// The 3D world of a scene core: a camera and a perspective that glide towards their
// targets, the field map with its lights, fog and ambient colour, rendered functions
// drawn in fixed layers between the effect passes, camera shake and batched blob
// shadows.
//
// A core that shows a 3D world derives from `has_3d_t` beside its core class and
// hands itself to the core's constructor as its 3D layer; `attach` then registers the
// layer object (`has_3d_t::implement_t`) in the core's per-frame and input containers
// and in its debug overlay (such a core says `using core_t::attach; using
// core_t::draw;`, since both bases name them). Scene code writes the target camera and perspective
// (copy on write), registers rendered functions and shadow batches (held weakly),
// and the layer draws them each frame. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/advancer.h"
#include "engine/core_parts.h"
#include "engine/debugdraw.h"
#include "engine/effect_services.h"
#include "engine/field_map.h"
#include "engine/inputter.h"
#include "graphics/shared_values.h"
#include "olib/xorshift.h"
#include "platform/d3d/types.h"

namespace quenlow::graphic {
class texture_t;
}

namespace quenlow::core {

namespace SHADOW {

// A batch of shadow quads drawn once per frame by the layer's shadow pass.
class shadow_t {
public:
    virtual void draw(uint32_t frame) = 0;
    virtual ~shadow_t() = default;
};

// Indexed lit, textured vertices (position, diffuse, one texture set: 24 bytes).
struct indexed_vertices_t {
    struct vertex_t {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    std::vector<vertex_t> vertices;
    std::vector<uint16_t> indices;
};

}  // namespace SHADOW

namespace ROUND_SHADOW {

// Blob shadows: the owner fills the arrays each frame, the draw empties them.
class shadow_t : public SHADOW::shadow_t, public SHADOW::indexed_vertices_t {
public:
    void draw(uint32_t frame) override;

    uint32_t draw_counter = 0;
    std::shared_ptr<graphic::texture_t> texture;
    uint32_t last_frame = 0xFFFFFFFFu;  // none yet
};

}  // namespace ROUND_SHADOW

// Something drawn in one of the layer's eight layers (0 to 7).
class rendered_t {
public:
    virtual ~rendered_t() = default;
    // Told at each draw before anything draws.
    virtual void on_frame(uint32_t /*frame*/) {}
    virtual void render() = 0;

    int32_t layer = 0;
};

// A camera shake: the power falls linearly from `start` to 0 over `duration`.
struct shake_t {
    float power = 0;
    float start = 0;
    double elapsed = 0;
    double duration = 0;
};

class has_3d_t : public layer_3d_i {
public:
    class implement_t;

    has_3d_t();
    ~has_3d_t() override;
    has_3d_t(const has_3d_t&) = delete;
    has_3d_t& operator=(const has_3d_t&) = delete;

    void attach(core_t& core) override;
    void draw(core_t& core, const draw_request_t& request) override;

    implement_t& layer() { return *implement_; }

private:
    std::shared_ptr<implement_t> implement_;
};

class has_3d_t::implement_t : public advancer::node_t,
                              public inputter::node_t,
                              public debugdraw::supplier_t,
                              public std::enable_shared_from_this<has_3d_t::implement_t> {
public:
    static constexpr int32_t kAdvanceOrder = 0x7FFFFFFE;
    static constexpr int32_t kInputOrder = static_cast<int32_t>(0x80000001u);
    static constexpr int32_t kShadowBlendMode = 6;

    implement_t();
    ~implement_t() override;

    // ---- lifecycle ------------------------------------------------------------------
    void attach(core_t& core);
    // Lets go of the previous field, has the loader fill the description of `map` and
    // takes the view from it; the layer becomes the current one. False when the loader
    // failed (the map is not kept).
    bool load_field(std::shared_ptr<field_map_i> map, const field_loader_t& loader);

    // ---- camera and perspective --------------------------------------------------------
    void look_at(const d3d::Vector3& point, float factor);
    void look_at(const d3d::Vector3& point, const std::array<float, 3>& factors);
    graphic::raw_camera_t& writable_camera();
    _FLDPERS& writable_perspective();
    void add_shake(float power, double duration) { shakes.push_back({power, power, 0.0, duration}); }

    // ---- lights ------------------------------------------------------------------------
    // The first light slot not enabled, or -1 when all eight are.
    int32_t first_free_light() const;
    bool set_light(uint32_t index, const light_slot_t& light);

    // ---- drawing ---------------------------------------------------------------------------
    static void select_blend_mode(int32_t mode);
    void add_rendered(const std::shared_ptr<rendered_t>& rendered);
    // Takes a rendered function out of the layers (found by its address).
    void remove_rendered(const rendered_t* rendered);
    // Whether the layers still hold it (the tests look).
    bool holds_rendered(const rendered_t* rendered) const {
        for (const auto& r : rendered_)
            if (r.lock().get() == rendered) return true;
        return false;
    }
    void add_shadow(const std::shared_ptr<SHADOW::shadow_t>& shadow);
    // The field map's call at one of its stages.
    void on_stage(int32_t stage, int32_t flag);

    // ---- node slots -----------------------------------------------------------------------
    void advance(const inputter::state_t& state) override;
    void on_input(inputter::state_t&) override {}
    // Line 0: the camera; line 1: the perspective.
    const char* line(int32_t index) override;
    void draw(core_t& core, const draw_request_t& request);

    // ---- scene projection --------------------------------------------------------------
    // The viewport and the combined view-projection matrix of the last view applied;
    // `projection_known` is false until the first draw applies one.
    struct projection_t {
        d3d::Matrix view_projection = d3d::Matrix::Identity();
        d3d::Viewport viewport{0, 0, 1280, 720, 0.0f, 1.0f};
        bool projection_known = false;
    };
    const projection_t& scene_projection() const { return projection_; }
    void set_scene_projection(const projection_t& projection) { projection_ = projection; }

    // ---- state --------------------------------------------------------------------------------
    core_t* core = nullptr;
    std::shared_ptr<field_map_i> field;
    std::shared_ptr<graphic::raw_camera_t> target_camera;
    graphic::raw_camera_t second_camera;
    std::shared_ptr<_FLDPERS> target_perspective;
    _FLDPERS second_perspective;
    field_description_t view;
    std::vector<shake_t> shakes;
    float shake_power = 0;
    std::vector<std::weak_ptr<SHADOW::shadow_t>> shadows;
    int32_t object_stage = 1;
    uint32_t frame = 0;
    bool fog_on = false;              // read back from the device at the last draw
    std::weak_ptr<void> effect_hold;  // while alive the field stands and effects advance group 2 only
    // Told at each stage the field reports (and with stage 0 after the field has drawn),
    // while the owner lives; the time stop inverts the field's colours through it.
    std::function<void(int32_t stage, int32_t flag)> stage_hook;
    std::weak_ptr<void> stage_hook_owner;
    bool camera_moving = false;          // some camera field moved more than 0.01 last advance
    xorshift128_state_t shake_random{};  // swapped in for the shake draws

private:
    void render_layer(int32_t layer);
    void layer_pass(int32_t layer, int32_t category);
    void shadow_pass();
    void draw_effects(int32_t category);
    void apply_view();

    std::vector<std::weak_ptr<rendered_t>> rendered_;
    projection_t projection_;
    const draw_request_t* request_ = nullptr;  // during a draw
    std::string lines_[2];
};

// The eye of a camera: the look-at point plus (0, 0, −distance) turned by the
// elevation about x, then by the axis angle about y.
d3d::Vector3 camera_eye(const graphic::raw_camera_t& camera);
// The follow rule for one value: factor ≤ 1 jumps; otherwise it closes
// 1 / (factor / (dt × 60) + 1) of the distance when dt > 0.
float follow(float current, float target, float factor, double dt);
// The field of view shown on a screen of the aspect ratio (widened below 16:9).
float fit_field_of_view(float fov, double screen_aspect);
// The ambient colour with the brightness factor applied (channels clamped, rounded).
uint32_t scale_ambient(uint32_t argb, float brightness);

}  // namespace quenlow::core
