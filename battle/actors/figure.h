// The drawn figure an actor carries, as the actors drive it.
//
// The actor writes placement, facing, scales and alpha modifiers into its figure and
// asks it for animation lengths, one-shot plays and passive animations. The figure
// keeps these values; a figure made over a puppet (installed through `figure_maker`)
// also hands them to its drawing part in `apply`. Modifiers and passive handles live
// as long as their holders keep the shared value; the figure keeps weak references.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/base/interface.h"
#include "platform/d3d/math.h"
#include "puppet/model.h"
#include "puppet/render_node.h"

namespace quenlow::Interface {

using vec3 = platform::d3d::Vector3;

class figure_t {
public:
    virtual ~figure_t() = default;

    // ---- placement (written by the actor, then `apply`)
    vec3 position{};
    vec3 pivot{};
    float floor_clip = std::numeric_limits<float>::quiet_NaN();
    float facing = 0.0f;
    float tilt = 0.0f;
    float horizontal = 1.0f, vertical = 1.0f;
    // A factor of the figure's own under the horizontal and vertical scales, 1 unless
    // set: not the size it was made at, which the sprites give in world units.
    float size = 1.0f;
    float camera_pull = 0.0f;
    float shadow_size = 0.0f, shadow_value = 0.0f;
    vec3 shadow_offset{};
    char kind = 'm';
    std::string path;  // the picture or model the figure shows; empty for a numbered model
    int32_t model_number = 0;
    // A floor object's figure: drawn before the figures standing at the same depth.
    bool lies_on_floor = false;
    // Called with 0 before and 1 after the figure draws itself.
    std::function<bool(int32_t phase)> draw_hook;

    // Hands the placement to the drawing part.
    virtual void apply() {}
    // The drawing part recomputes its orientation from facing and tilt.
    virtual void refresh() { ++refresh_count; }
    int32_t refresh_count = 0;

    // A locater of a named point (null name: the figure's own origin point); null when
    // the figure has no such point (only model figures give them).
    virtual std::unique_ptr<puppet::locater_t> make_locater(const char* /*point_name*/) { return nullptr; }

    // ---- modifiers: every live alpha modifier multiplies the opacity
    virtual std::shared_ptr<double> add_alpha_modifier(double value);
    double alpha();
    // An RGBA colour modifier: live ones combine by the least of each colour channel
    // and the product of their alphas.
    virtual std::shared_ptr<std::array<float, 4>> add_colour_modifier(const std::array<float, 4>& rgba);
    // A camera-pull request: the largest live one replaces the figure's own pull.
    virtual std::shared_ptr<float> add_pull_request(float value);
    // The pull in effect: the largest live request, else `camera_pull`.
    float effective_pull();

    // A copy in the same pose and place, for after-images; null when the figure
    // cannot be copied. The copy shares the modifiers the original had.
    virtual std::shared_ptr<figure_t> copy() const;
    // The newest live inversion token's flag is the one that counts.
    virtual std::shared_ptr<bool> add_invert_token(bool value);
    // The live alpha and colour modifiers; `share_*` makes a modifier held elsewhere act
    // on this figure too (a replacement figure takes over what acted on the old one).
    std::vector<std::shared_ptr<double>> alpha_modifiers() const;
    std::vector<std::shared_ptr<std::array<float, 4>>> colour_modifiers() const;
    virtual void share_alpha_modifier(const std::shared_ptr<double>& modifier);
    virtual void share_colour_modifier(const std::shared_ptr<std::array<float, 4>>& modifier);

    // ---- animations
    virtual double anime_length(const std::string& name) const;
    // The named animation's record (its four marks and further bytes); zeros without it.
    virtual anime_record_t anime_record(const std::string& name) const;
    virtual bool play_once(const std::string& name, double seconds);
    virtual bool playing_once() const { return !once_name.empty(); }
    virtual void stop_once() { once_name.clear(); }
    // A handle that keeps the passive animation playing while it lives.
    virtual std::shared_ptr<void> request_passive(const std::string& name, int32_t option_a,
                                                  int32_t option_b);
    // Makes the named animation the current one; `flag` picks the play mode, `time`
    // where it starts. The plain figure only records the request.
    virtual bool play(const std::string& name, bool flag, double time);
    // The current animation was started by `play` and has passed its last key.
    virtual bool anime_finished() const { return anime_active && anime_at_end; }
    virtual void stop_anime() { anime_active = false; }
    std::string played_name;
    bool played_flag = false;
    double played_time = 0.0;
    bool anime_active = false, anime_at_end = false;

    std::map<std::string, double> lengths;  // the animations the figure has
    std::map<std::string, anime_record_t> records;
    std::string once_name;
    double once_seconds = 0.0;

private:
    // The tests' reader of the live requests (what a drawing part would show).
    friend struct figure_probe_t;
    struct passive_t {
        std::string name;
    };
    std::vector<std::weak_ptr<double>> alpha_mods_;
    std::vector<std::weak_ptr<std::array<float, 4>>> colour_mods_;
    std::vector<std::weak_ptr<float>> pull_requests_;
    std::vector<std::weak_ptr<bool>> invert_tokens_;
    std::vector<std::weak_ptr<passive_t>> passives_;
};

// What the actors ask for when they make a figure.
struct figure_request_t {
    char kind = 'm';
    std::string path;  // kinds other than 'E'
    int32_t model_number = 0;
    float size = 1.0f;
    float model_a = 0.0f, model_b = 0.0f;
    bool pause_group = false;
    bool flag_a = false, flag_b = false;
    std::weak_ptr<puppet::scene_i> scene;  // where a puppet figure joins; none: the plain figure
};

// Makes the figure of a request; the plain figure when nothing is installed.
using figure_maker_t = std::function<std::shared_ptr<figure_t>(const figure_request_t&)>;
figure_maker_t& figure_maker();
std::shared_ptr<figure_t> make_figure(const figure_request_t& request);

}  // namespace quenlow::Interface
