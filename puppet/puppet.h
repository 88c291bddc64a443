// The puppet: one drawn figure (a unit, an enemy model, an item, a trap, a viewer
// figure or an effect placed like a figure). It owns one part (holder.h), finds its
// definition in the shared puppet table, plays animations on the part along their
// timelines with their sound, smoke and callback events, keeps prioritised passive
// animations that run whenever nothing active plays, and carries the placement,
// scales, colour modifiers and shadow with which it is drawn.
//
// Owners hold a puppet through `puppet_t`. Modifiers, front-offset overrides, invert
// flags and passives live as long as their holders: the caller keeps the shared value
// (or the handle request_passive returns) and the puppet only a weak reference.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/advancer.h"
#include "engine/has_3d.h"
#include "platform/d3d/math.h"
#include "puppet/holder.h"
#include "puppet/model.h"
#include "puppet/puppet_table.h"
#include "puppet/render_node.h"

namespace quenlow::graphic {
class negative_scope_t;
}

namespace quenlow::puppet {

class implement_t;

// The handle owners keep.
struct puppet_t {
    std::shared_ptr<implement_t> shared;
    implement_t* pointer = nullptr;
    implement_t* operator->() const { return pointer; }
    explicit operator bool() const { return pointer != nullptr; }
};

// Parameters handed to a render callback.
struct render_callback_param_t {
    virtual ~render_callback_param_t() = default;
};
struct model_render_callback_param_t : render_callback_param_t {
    puppet_t* owner = nullptr;
    bool flag = false;
    int32_t kind = 0;
    int32_t a = 0, b = 0;
};

// What a passive request may carry; the puppet only tests whether one is present.
class passive_callback_i {
public:
    virtual ~passive_callback_i() = default;
    virtual std::unique_ptr<passive_callback_i> clone() const = 0;
};

// A prioritised passive animation; lives while its requester holds the handle.
struct passive_t {
    name_t name;
    std::unique_ptr<passive_callback_i> callback;
    int32_t priority = 0;
    bool random_phase = false;
    bool restart = false;
};

// The running timeline of one animation.
struct anime_state_t {
    std::map<double, const anime_part_t*> parts;  // null: the end marker
    std::multimap<double, const event_t*> events;
    double elapsed = 0;
    double end_time = 0;
    bool random_phase = false;
    bool finished = false;
    bool active = false;
    std::shared_ptr<passive_t> passive;
    bool restart = false;
};

// The round shadow under a puppet (or under the locaters of its shadow points).
class shadow_t {
public:
    shadow_t(const std::shared_ptr<core::ROUND_SHADOW::shadow_t>& batch, const platform::d3d::Vector3& offset,
             std::vector<std::unique_ptr<locater_t>> locaters, float darkness, float size);
    virtual ~shadow_t() = default;

    // Recomputes the vertex colour and layer count from the drawn alpha.
    void set_alpha(int32_t drawn_alpha);
    // Places the quad and appends it to the batch once per batch frame.
    void draw();

    std::shared_ptr<core::ROUND_SHADOW::shadow_t> batch;
    std::vector<std::unique_ptr<locater_t>> locaters;
    float darkness = 0;
    int32_t alpha_input = 0;
    float opacity = 0;
    uint32_t colour = 0;
    int32_t layers = 1;
    platform::d3d::Vector3 last_position{std::numeric_limits<float>::quiet_NaN(), 0, 0};
    platform::d3d::Vector3 offset;
    bool offset_used = false;
    float last_scale = std::numeric_limits<float>::quiet_NaN();
    float size = 0;
    platform::d3d::Matrix transform;
    std::array<core::SHADOW::indexed_vertices_t::vertex_t, 4> vertices{};
    uint32_t appended_frame = 0xFFFFFFFFu;
    platform::d3d::Vector3 follow_position;
    float follow_scale = 1;
};

// The scene's shadow batch: one per scene while any shadow holds it.
std::shared_ptr<core::ROUND_SHADOW::shadow_t> shadow_batch(scene_i* scene);

class implement_t : public advancer::node_t,
                    public render::node_t,
                    public render_param_t,
                    public virtual check_invert_t,
                    public std::enable_shared_from_this<implement_t> {
public:
    using event_sink_t = std::function<void(puppet_t* context, const int& number, const double& value)>;
    using render_callback_t = std::function<bool(render_callback_param_t&)>;
    static constexpr int32_t kStandPriority = static_cast<int32_t>(0x80000001u);
    static constexpr int32_t kBasicPriority = static_cast<int32_t>(0x80000000u);

    // ---- making
    // A puppet of a unit kind, registered with the scene unless no_register. `part`
    // replaces the part the factory would make (null: the factory's).
    static puppet_t create(puppet_t* owner, const std::shared_ptr<scene_i>& scene, char letter,
                           const counted_string_t& name, float scale, bool fast_turn, bool no_register,
                           std::unique_ptr<holder_t> part = nullptr);
    // A puppet whose part is an effect by number (letter E, no standing passives).
    static puppet_t create_effect(puppet_t* owner, const std::shared_ptr<scene_i>& scene, int32_t number,
                                  bool world, int32_t element, float scale, float param1, float param2,
                                  bool no_register);
    // A copy for after-images; an empty handle when the part cannot be cloned.
    puppet_t duplicate(puppet_t* owner);

    implement_t(puppet_t* owner, const std::shared_ptr<scene_i>& scene, char letter,
                const counted_string_t& name, float scale, bool fast_turn, std::unique_ptr<holder_t> part);
    ~implement_t() override;

    // ---- animations
    anime_inf_t& find_anime(const name_t& name, bool passive);
    // Starts an active animation; the record of the resolved animation comes back.
    std::pair<bool, const anime_inf_t::record_t*> play(const name_t& name, bool flag, double minimum_length);
    double get_anime_length(const name_t& name);
    std::shared_ptr<passive_t> request_passive(const name_t& name, const passive_callback_i* callback,
                                               int32_t priority, bool flag);
    std::shared_ptr<passive_t> request_passive(const name_t& name, int32_t priority, bool flag) {
        return request_passive(name, nullptr, priority, flag);
    }
    void update_passive(bool force);
    // Stops an active animation (a passive takes over).
    void stop_current();
    bool active_playing() const { return state_ && state_->active; }
    // An active animation that has passed its last key and is still held.
    bool active_finished() const { return state_ && state_->active && state_->finished; }

    // ---- locaters, offsets, modifiers
    std::unique_ptr<locater_t> make_locater(const char* name);
    std::unique_ptr<locater_t> make_locater(int32_t index);
    void set_front_offset(float default_value, float extra_value);
    void add_front_offset_override(const std::shared_ptr<float>& value);
    void add_colour_modifier(const std::shared_ptr<std::array<float, 4>>& rgba);
    void add_brightness_modifier(const std::shared_ptr<float>& value);
    void add_alpha_modifier(const std::shared_ptr<double>& value);
    void add_invert_flag(const std::shared_ptr<bool>& value);
    void set_render_callback(render_callback_t callback);
    // Called with 0 before and 1 after the part draws itself; empty removes it.
    void set_draw_hook(std::function<bool(int32_t phase)> hook) { draw_hook_ = std::move(hook); }
    void set_shadow(float size, const platform::d3d::Vector3& offset, float darkness);

    // ---- node slots
    void advance(const inputter::state_t& state) override;
    void draw(const render::draw_context_t& context) override;
    void draw_pass(const render::pass_t& pass) override;
    bool has_override() const override { return alternative_.has_value(); }
    void get_override(placement_t* out) override;
    bool is_inverted() override;
    // The model part's mesh hook: true when the mesh was drawn by the render callback.
    bool model_render_hook(bool flag, int32_t kind, int32_t a, int32_t b);

    // One step of dt seconds outside a scene (what advance does with a running step).
    void step(double dt);

    // ---- read access
    holder_t& part() { return *part_; }
    char letter() const { return letter_; }
    const definition_t& definition() const { return *definition_; }
    const anime_state_t* state() const { return state_.get(); }
    std::shared_ptr<passive_t> current_passive() const { return current_passive_.lock(); }
    bool visible() const { return visible_; }
    int32_t drawn_alpha() const { return drawn_alpha_; }
    uint32_t drawn_colour() const { return drawn_colour_; }
    float front_offset_in_effect() const { return front_in_effect_; }
    const platform::d3d::Vector3& drawn_position() const { return drawn_position_; }
    float drawn_horizontal() const { return drawn_h_; }
    float drawn_vertical() const { return drawn_v_; }
    const std::shared_ptr<shadow_t>& shadow() const { return shadow_; }
    bool has_follow_hold() const { return follow_.has_value(); }

    // ---- written by the owner
    event_sink_t event_sink;
    platform::d3d::Vector3 base_position;
    platform::d3d::Vector3 local_offset;
    float scale = 1;
    float horizontal_scale = 1, vertical_scale = 1;
    uint32_t colour = 0xFFFFFFFFu;
    float brightness = 1;
    float alpha_factor = 1;
    float ground_height = std::numeric_limits<float>::quiet_NaN();

private:
    struct follow_t {
        std::shared_ptr<passive_t> passive;
        double remaining = 0;
    };

    bool start(anime_inf_t& anime, std::unique_ptr<anime_state_t> state);
    void set_state(std::unique_ptr<anime_state_t> state);
    bool advance_state(double dt);
    bool apply_part(const anime_part_t* part);
    void fire(const event_t& event);
    void recompute_front_offset();
    std::unique_ptr<anime_state_t> make_state(anime_inf_t& anime, double minimum_length) const;
    void apply_modifiers();
    void pull(platform::d3d::Vector3* p, float* h, float* v, float d) const;

    std::weak_ptr<scene_i> scene_;
    char letter_ = 'S';
    puppet_t* owner_ = nullptr;
    render_callback_t render_callback_;
    std::function<bool(int32_t phase)> draw_hook_;
    std::unique_ptr<graphic::negative_scope_t> pending_negative_;
    std::shared_ptr<shared_t> table_;
    definition_t* definition_ = nullptr;
    std::unique_ptr<holder_t> part_;
    std::shared_ptr<shadow_t> shadow_;
    bool visible_ = false;
    std::unique_ptr<anime_state_t> state_;
    uint32_t state_serial_ = 0;  // moves whenever the state is replaced or dropped
    int32_t passive_depth_ = 0;  // nesting of update_passive
    std::optional<follow_t> follow_;
    std::weak_ptr<passive_t> current_passive_;
    std::deque<std::weak_ptr<passive_t>> passives_;
    bool passives_dirty_ = false;
    std::optional<std::vector<std::weak_ptr<std::array<float, 4>>>> colour_mods_;
    std::optional<std::vector<std::weak_ptr<float>>> brightness_mods_;
    std::optional<std::vector<std::weak_ptr<double>>> alpha_mods_;
    int32_t drawn_alpha_ = 0;
    uint32_t drawn_colour_ = 0;
    std::vector<std::weak_ptr<bool>> invert_flags_;
    platform::d3d::Vector3 drawn_position_;
    float drawn_v_ = 1, drawn_h_ = 1;
    float front_in_effect_ = 1;
    std::vector<std::weak_ptr<float>> front_overrides_;
    float current_front_ = 1, default_front_ = 1;
    float anime_front_ = std::numeric_limits<float>::quiet_NaN();
    float extra_front_ = 0;
    struct alternative_t {
        float vertical_offset = 0, h = 1, v = 1;
        platform::d3d::Vector3 position;
    };
    std::optional<alternative_t> alternative_;
    std::shared_ptr<passive_t> stand_, basic_;
};

}  // namespace quenlow::puppet
