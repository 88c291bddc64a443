// The actor: the on-screen figure of one unit, item or trap, and the state the
// presentation commands change on it.
//
// The implement object's registry holds each actor; commands, modifiers and decorations
// hold weak references. An actor is made from a creation record through
// `implement_t::add_actor`, keeps its figure placed at its ground position plus its
// placement offset, and, when destroyed, leaves a residuum that still answers where
// the unit was. Show/hide requests, scale factors, inversion holders and kept objects
// last as long as their holders keep what they were given.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/actors/actor_record.h"
#include "battle/actors/figure.h"
#include "battle/base/actor.h"
#include "battle/base/cells.h"
#include "engine/advancer.h"
#include "engine/holders.h"
#include "engine/pre_shared.h"
#include "engine/suicider.h"

namespace quenlow::core {
class core_t;
}

namespace quenlow::Interface {

class implement_t;
class actor_t;
class aura_t;
class conditions_t;
class footer_t;
struct marker_book_t;

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Where a unit is, for effects: a live actor or what a destroyed one left.
class action_informer_t {
public:
    virtual ~action_informer_t() = default;
    virtual const actorinf_t* record() const = 0;
    virtual const vec3* position() const = 0;
    virtual const vec3* position2() const = 0;
    virtual const vec3* ground_position() const = 0;
    virtual const float* scale() const = 0;  // horizontal, vertical
    virtual float camera_pull() const = 0;
};

class residuum_t : public action_informer_t {
public:
    const actorinf_t* record() const override { return record_; }
    const vec3* position() const override { return &drawn_; }
    const vec3* position2() const override { return &drawn_; }
    const vec3* ground_position() const override { return &ground_; }
    const float* scale() const override { return scale_.data(); }
    float camera_pull() const override { return pull_; }

    const actorinf_t* record_ = nullptr;
    vec3 drawn_{}, ground_{};
    std::array<float, 2> scale_{1.0f, 1.0f};
    float pull_ = 0.0f;
    uint32_t word_ = 0;  // turns since the actor went (`implement_t::age_residua`)
};

class actor_init_t {
public:
    virtual ~actor_init_t() = default;
};

class unit_actor_init_t : public actor_init_t {
public:
    int32_t unused_a = 0;
    int32_t unit = 0;
    int32_t record_key = 0;
    int32_t marker_kind = 0;
    int32_t cells = 1;
    double shadow_value = 0.0;
    float size = 1.0f;
    bool can_hide = true;
    bool unused_b = false;
    int32_t aura_code = 0;
    float aura_strength = 0.0f;
    stratum::cell_t cell{stratum::kUnsetCoord, stratum::kUnsetCoord};
    int32_t direction = -1;
    bool other_byte = false;
    bool pause_group = false;
    bool lies_on_floor = false;  // a floor object: drawn beneath the figures on its cell
};

// The puppet animation name of an animation state; empty outside 0..9.
const std::string& anime_state_name(int32_t state);
// The figure of a record: a numbered model, a named model or a picture.
std::shared_ptr<figure_t> make_actor_puppet(const actor_record_t& record, bool pause_group, float size,
                                            bool other_byte, bool option,
                                            const std::shared_ptr<puppet::scene_i>& scene = nullptr);
// The placement a figure gets from its record at creation (and when it replaces the
// figure of a modified actor): pivot, floor clip, camera pull and shadow.
void set_up_figure(figure_t& figure, const actor_record_t& record, float size, double shadow_value);
// World position of a cell on the current floor; NaN for unset coordinates.
vec3 cell_world(stratum::cell_t cell);

class actor_t : public pre_shared::enable_pre_shared_from_this<actor_t>,
                public action_informer_t,
                public battle::actors::actor_t {
public:
    actor_t(const std::shared_ptr<actor_t>& self, implement_t& implement, const unit_actor_init_t& init,
            const actorinf_t* record, vec3 position, float angle);
    actor_t(const actor_t&) = delete;
    actor_t& operator=(const actor_t&) = delete;
    ~actor_t() override;

    // ---- informer
    const actorinf_t* record() const override { return record_.record; }
    const vec3* position() const override { return &drawn_position; }
    const vec3* position2() const override { return &drawn_position; }
    const vec3* ground_position() const override { return &ground; }
    const float* scale() const override;
    float camera_pull() const override { return figure->effective_pull(); }

    // ---- what the units ask of their actor
    void remove_attachment(const std::shared_ptr<void>& attachment) override;
    void adopt_pending_node(std::shared_ptr<void> node) override;

    // ---- placement
    void set_position(const vec3& p);
    void apply_offset();
    // A live carry holds the figure (see hug.h).
    bool is_carried() const;
    // Starts being carried by the carrier, or keeps a carry by the same carrier.
    void begin_hug(actor_t& carrier, bool in_place);
    // Starts being carried at once, ending any earlier carry first.
    void hug_actor(actor_t& carrier);
    // Lowers the carried figure (nothing without a carry).
    void end_hug();
    void set_cell(stratum::cell_t cell);
    // Direction 0..7 (others leave the facing); the tilt when asked for (+1 or -1).
    void set_direction(int32_t direction, float tilt_sign, bool set_tilt, bool refresh);

    // ---- scale
    void apply_scale();
    std::shared_ptr<float> add_scale_factor(float value);
    void scale(float target, double seconds);
    // The figure's vertical scale times the record's height value and the height factor.
    float height() const;

    // ---- alpha and visibility
    std::shared_ptr<double> make_alpha_token(double value) { return figure->add_alpha_modifier(value); }
    void time_alpha(double alpha, double total, double fade_in, double fade_out);
    void set_visible(bool show, bool immediate);
    void push_show(std::weak_ptr<void> requester, bool instant_in, bool instant_out, int32_t priority,
                   bool hide);
    bool hidden_by_requests();
    void set_floating(bool on);

    // ---- modifiers
    void hold_parts(const std::shared_ptr<void>& requester, bool freeze);
    void hold_invert_color(const std::shared_ptr<void>& requester, bool flag);
    void hold_stop_passive(const std::shared_ptr<void>& requester);
    void keep(std::shared_ptr<const void> object) { kept_objects.push_back(std::move(object)); }

    // ---- animation requests and replacement
    // Empties the animation keep list and keeps `kept` (when given) in it.
    void replace_anime_keep(std::shared_ptr<void> kept);
    // Rebuilds the figure from another record, carrying the old figure's place, facing,
    // modifiers and held tokens over; nothing without a record or a figure. Kind 0
    // keeps the creation marker kind; a kind outside 1..6 is forgotten by `book`.
    void modify(int32_t key, float size, int32_t kind, marker_book_t* book);

    class fader_t;
    class floating_t;
    class take_along_holder_t;

    std::weak_ptr<implement_t> implement;
    core::core_t* core;
    std::shared_ptr<figure_t> figure;
    bool other_byte;
    double shadow_value;
    vec3 ground{0, 0, 0};
    vec3 placement_offset;
    vec3 drawn_position;
    float yaw_base = 0.0f;
    float tilt = 0.0f;
    float direction_angle = 0.0f;
    std::weak_ptr<void> fade_node;
    std::shared_ptr<double> hide_token;
    bool can_hide;
    std::vector<std::shared_ptr<const void>> kept_objects;
    std::shared_ptr<floating_t> floating;
    int32_t record_key;
    actor_record_t record_;
    float size_at_creation, current_size;
    float base_scale = 1.0f;
    float height_factor = 1.0f;
    std::vector<std::weak_ptr<float>> scale_factors;
    std::weak_ptr<take_along_holder_t> stop_passive_holder, invert_holder;
    int32_t unit;
    int32_t cells;
    int32_t marker_kind;
    int32_t creation_marker_kind;
    std::vector<std::weak_ptr<void>> marker_concealers;
    bool marker_shown = false;
    bool marker_in_view = false;
    bool marker_remembered = false;
    // While a live suppressor exists the radar leaves the actor out.
    std::vector<std::weak_ptr<void>> radar_suppressors;
    // The radar shows the actor at the newest live override (carrying sets one).
    std::vector<std::weak_ptr<vec3>> radar_overrides;
    // {what keeps the chosen override alive (empty: none), the position to draw}.
    std::pair<std::shared_ptr<vec3>, vec3> radar_position();
    stratum::cell_t last_cell{stratum::kUnsetCoord, stratum::kUnsetCoord};
    int32_t cell_link = -2;
    std::vector<std::shared_ptr<void>> creation_keep;
    std::vector<std::weak_ptr<int>> moving_tokens;
    bool pause_group;
    double motion_time = 0.0;  // overshoot handed to the next horizontal move
    std::vector<std::shared_ptr<void>> anime_keep;
    std::shared_ptr<fader_t> fader;
    std::vector<std::shared_ptr<void>> attachments;
    class hug_t;
    std::weak_ptr<hug_t> hug;  // the carrying relation while this actor is carried
    // The aura of each code 0..12 (see auras.h), the strength of the last one switched
    // on, and the codes and strengths the last condition list asked for.
    std::array<std::shared_ptr<aura_t>, 13> auras;
    float aura_strength = 0.0f;
    std::map<int32_t, float> aura_map;
    // Figures of named models and unit pictures are drawn without the darkness: the
    // draw hook switches its light off and the ambient back to the scene's own around
    // them (phase 0 before, 1 after), restoring what it changed.
    bool dark_hook(int32_t phase);
    int32_t saved_light_slot = -1;
    bool light_switched_off = false;
    uint32_t saved_ambient = 0;
    bool ambient_changed = false;
    // The condition icons (none while the unit shows no condition), the footer and the
    // hunger look's animation handle (see decorations.h, footer.h).
    std::shared_ptr<conditions_t> conditions;
    std::shared_ptr<footer_t> footer;
    std::shared_ptr<void> hunger;

private:
    void write_position();
    mutable std::array<float, 2> scale_cache_{};
};

// The show/hide queue of an actor: a per-frame node kept by the actor while it works.
class actor_t::fader_t : public advancer::node_t {
public:
    struct request_t {
        std::weak_ptr<void> requester;
        int32_t priority = 0;
        bool hide = false, instant_in = false, instant_out = false;
    };
    fader_t(const std::shared_ptr<actor_t>& owner);
    void push(std::weak_ptr<void> requester, int32_t priority, bool hide, bool instant_in, bool instant_out);
    // The current request hides (expired requests at the front are dropped first).
    bool hides();
    void step(double dt);
    void advance(const inputter::state_t& state) override;

    std::weak_ptr<actor_t> actor;
    std::shared_ptr<double> alpha;
    std::deque<request_t> requests;
    bool instant_restore = false;
};

class actor_t::floating_t : public advancer::node_t {
public:
    explicit floating_t(std::weak_ptr<actor_t> owner) : actor(std::move(owner)) {}
    void advance(const inputter::state_t& state) override;
    std::weak_ptr<actor_t> actor;
    double t = 0.0;
};

// Entries {weak requester, flag, strong token}; pruned from the back while the last
// requester has expired, done when empty.
class actor_t::take_along_holder_t : public core::TAKE_ALONG_HOLDER::holder_i {
public:
    struct entry_t {
        std::weak_ptr<void> requester;
        bool flag = false;
        std::shared_ptr<void> token;
    };
    bool done() override { return entries.empty(); }
    void update() override;
    std::vector<entry_t> entries;
    std::weak_ptr<core::TAKE_ALONG_HOLDER::implement_t> registration;
};

}  // namespace quenlow::Interface
