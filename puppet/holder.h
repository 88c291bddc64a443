// The part a puppet draws through, and its kinds: a sprite sheet with direction
// variants, an articulated project, a 3D model (model.h), or an effect started by
// number. The puppet owns its one part, plays the parts of its animation timeline on
// it, steps it and draws it; the owner writes the facing angle and the mirror base.
//
// Lifecycle: made by `make_part` with its puppet; play / play_from / play_count set
// the visible-playing flag, stop clears it; destroyed with the puppet. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "olib/counted_string.h"
#include "olib/xorshift.h"
#include "platform/d3d/math.h"
#include "puppet/articulated/articulated.h"
#include "puppet/render_node.h"
#include "puppet/services.h"

class ISprite;

namespace quenlow::puppet {

class implement_t;
class locater_t;

// The alternative placement of the late pass (implemented by the puppet).
struct placement_t {
    platform::d3d::Vector3 position;
    float horizontal = 1, vertical = 1;
};
class render_param_t {
public:
    virtual ~render_param_t() = default;
    virtual bool has_override() const = 0;
    virtual void get_override(placement_t* out) = 0;
};

// Whether the figure draws in inverted colours (implemented by the puppet).
class check_invert_t {
public:
    virtual ~check_invert_t() = default;
    virtual bool is_inverted() = 0;
};

class holder_t {
public:
    holder_t() = default;
    holder_t(const holder_t&) = delete;
    holder_t& operator=(const holder_t&) = delete;
    virtual ~holder_t() = default;

    // Appends a shared handle to the part's loaded data, so that the owner keeps it.
    virtual void collect(std::vector<std::shared_ptr<void>>& list) = 0;
    virtual void reset_turn() {}
    virtual bool late_pass() const { return false; }
    virtual void set_late_pass(bool) {}
    virtual void render_callback_changed() {}
    virtual std::unique_ptr<holder_t> clone() const { return nullptr; }
    virtual std::unique_ptr<locater_t> make_locater(const std::weak_ptr<implement_t>&, const char*) {
        return nullptr;
    }
    virtual double variant_length(const counted_string_t& name) = 0;
    virtual double exact_length(const counted_string_t& name) = 0;
    virtual bool play(const counted_string_t& name, bool random_phase) = 0;
    virtual bool play_from(const counted_string_t& name, double start) = 0;
    virtual bool play_count(const counted_string_t& name, double start, int32_t count) = 0;
    virtual void stop() = 0;
    virtual bool is_3d() const { return false; }
    virtual void update(double dt) = 0;
    // Colour's alpha is the drawn alpha; context null outside a frame's draw.
    virtual void draw(const render::draw_context_t* context, const platform::d3d::Vector3& position, float h,
                      float v, int32_t, int32_t, float ground_height, uint32_t colour) = 0;
    virtual void draw_pass(const render::pass_t& pass, int32_t drawn_alpha, render_param_t* param) = 0;

    // ---- direction selection (sprite and articulated parts)
    // Recomputes mode, index and mirror from the variants that `exists` reports.
    void select_direction(const std::function<bool(const counted_string_t&)>& exists,
                          const counted_string_t& name);
    // The direction variant of a name: the suffix style's "%s_0" / "%s_00" with the
    // last character replaced by the digit.
    counted_string_t variant(const counted_string_t& name, int digit) const;
    // The name a play resolves to: the variant of the direction index, or the exact name.
    counted_string_t resolved(const counted_string_t& name) const;
    // True when the selection's inputs changed since the last run.
    bool selection_due() const;
    void note_selection_inputs();

    bool playing = false;
    int32_t direction_mode = 0;
    float reference_angle = 0;
    int32_t direction_index = -1;
    bool selection_mirror = false;
    counted_string_t current;
    float last_inputs[3] = {-std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::max()};
    float facing = 0;
    float angle_offset = 0.0174533f;
    bool mirror_base = false;
    bool final_mirror = false;
    int32_t suffix_style = 0;
    check_invert_t* invert = nullptr;  // the puppet, for inverted-colour draws
};

// Normalises (start, count) of a counted play against the length.
void normalise_count(double length, double* start, int32_t* count);
// start modulo the length for play-from (0 for an unusable length).
double wrap_start(double length, double start);
// The random start of a play with random phase (75 % of the length at most).
double random_phase_start(double length);

// Sprite and articulated parts: animations with direction variants, played through
// the direction selection, with random phases, start offsets and counts.
class variant_part_t : public holder_t {
public:
    bool late_pass() const override { return late_pass_; }
    void set_late_pass(bool on) override { late_pass_ = on; }
    double variant_length(const counted_string_t& name) override;
    double exact_length(const counted_string_t& name) override { return length_of(name); }
    bool play(const counted_string_t& name, bool random_phase) override;
    bool play_from(const counted_string_t& name, double start) override;
    bool play_count(const counted_string_t& name, double start, int32_t count) override;

    int32_t remaining = 0;  // plays left of a counted play

protected:
    // Whether the part has an animation of exactly that name, and its length.
    virtual bool has(const counted_string_t& name) = 0;
    virtual double length_of(const counted_string_t& name) = 0;
    // Starts the animation at `at` (counted: with the end callback of counted plays).
    virtual bool begin(const counted_string_t& name, double at, bool loop, bool counted) = 0;
    // The direction selection at draw time; true when the index changed while playing.
    bool reselect();
    // The name a play resolves to after a new selection; empty when the part lacks it.
    counted_string_t choose(const counted_string_t& name);

    bool late_pass_ = false;
};

class sprite_t : public variant_part_t {
public:
    sprite_t(std::shared_ptr<ISprite> sprite, int32_t style);
    ~sprite_t() override;

    void collect(std::vector<std::shared_ptr<void>>& list) override;
    std::unique_ptr<holder_t> clone() const override;
    void stop() override;
    void update(double dt) override;
    void draw(const render::draw_context_t* context, const platform::d3d::Vector3& position, float h, float v,
              int32_t, int32_t, float ground_height, uint32_t colour) override;
    void draw_pass(const render::pass_t& pass, int32_t drawn_alpha, render_param_t* param) override;

    ISprite* sprite() const { return sprite_.get(); }

private:
    bool has(const counted_string_t& name) override;
    double length_of(const counted_string_t& name) override;
    bool begin(const counted_string_t& name, double at, bool loop, bool counted) override;
    void main_draw();
    static int on_end(ISprite* sprite, double overflow, uintptr_t user);
    std::shared_ptr<ISprite> sprite_;
};

class articulated_t : public variant_part_t {
public:
    articulated_t(std::shared_ptr<articulated::CArticulated> instance, int32_t style);
    ~articulated_t() override;

    void collect(std::vector<std::shared_ptr<void>>& list) override;
    void stop() override;
    void update(double dt) override;
    void draw(const render::draw_context_t* context, const platform::d3d::Vector3& position, float h, float v,
              int32_t, int32_t, float ground_height, uint32_t colour) override;
    void draw_pass(const render::pass_t& pass, int32_t drawn_alpha, render_param_t* param) override;

    articulated::CArticulated* instance() const { return instance_.get(); }
    const articulated::Bounds& bounds() const { return bounds_; }

private:
    bool has(const counted_string_t& name) override;
    double length_of(const counted_string_t& name) override;
    bool begin(const counted_string_t& name, double at, bool loop, bool counted) override;
    void main_draw(const articulated::DrawFilter& filter);
    std::shared_ptr<articulated::CArticulated> instance_;
    articulated::AnimationRef reference_;
    articulated::Bounds bounds_;
    articulated::ViewSnapshot view_;
};

class effect_t : public holder_t {
public:
    effect_t(int32_t number, bool world, int32_t element, float param1, float param2);
    ~effect_t() override;

    void collect(std::vector<std::shared_ptr<void>>&) override {}
    double variant_length(const counted_string_t&) override { return 0; }
    double exact_length(const counted_string_t&) override { return 0; }
    bool play(const counted_string_t&, bool) override { return false; }
    bool play_from(const counted_string_t&, double) override { return false; }
    bool play_count(const counted_string_t&, double, int32_t) override { return false; }
    void stop() override {}
    void update(double) override {}
    void draw(const render::draw_context_t* context, const platform::d3d::Vector3& position, float h, float v,
              int32_t, int32_t, float ground_height, uint32_t colour) override;
    void draw_pass(const render::pass_t&, int32_t, render_param_t*) override {}

    const effect_request_t& request() const { return request_; }
    bool holds_effect() const { return effect_ != nullptr; }

private:
    effect_request_t request_;
    int32_t number_ = 0;
    std::unique_ptr<effect_i> effect_;
    platform::d3d::Vector3 position_;
    float scale_ = std::numeric_limits<float>::quiet_NaN();
    bool world_ = true;
};

// The part for a type letter (A articulated, S sprite, M model, other: empty sprite).
std::unique_ptr<holder_t> make_part(char letter, const counted_string_t& name, bool fast_turn,
                                    uint32_t model_flag, uint32_t style, implement_t* puppet);

}  // namespace quenlow::puppet
