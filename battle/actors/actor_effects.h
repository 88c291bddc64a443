// Effects the presentation plays on actors: pop-ups, the erase burst, single effects
// ("btSingly" records) played on target cells and effect orders ("btEffect" records)
// played from a unit toward its targets, the full-screen white flash and the flying
// item.
//
// Nothing here makes effect objects itself: a request goes to the effect runtime's
// dispatcher with the interface-effect flag set (so that it joins the interface run
// group), and when several copies of one effect start together all but one start
// muted (`muted_start_t`), so that only one copy sounds. Record lookups copy the
// record, so that a command keeps what it read even when the tables are reset.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "battle/base/cells.h"
#include "data/record_types.h"
#include "engine/advancer.h"
#include "engine/suicider.h"
#include "platform/d3d/math.h"

struct EffectRequest;
class CEffect;

namespace quenlow::core {
class core_t;
}
namespace quenlow::puppet {
class scene_i;
}
namespace quenlow::widget {
class solid_box_t;
}

namespace quenlow::Interface {

class implement_t;
class figure_t;
using vec3 = platform::d3d::Vector3;

inline constexpr int32_t kBombRemoveEffect = 0x10000;
inline constexpr int32_t kFlyingItemEffect = 0x10001;

// ---- records -----------------------------------------------------------------------
std::optional<singlyinf_t> find_singly(int32_t id);
std::optional<effectinf_t> find_effect_order(int32_t id);

// ---- requests ----------------------------------------------------------------------
// Sets the interface-effect flag for its lifetime and puts the saved value back.
class interface_effect_scope {
public:
    explicit interface_effect_scope(bool value = true);
    ~interface_effect_scope();
    interface_effect_scope(const interface_effect_scope&) = delete;
    interface_effect_scope& operator=(const interface_effect_scope&) = delete;

private:
    bool saved_;
};

// The three ways of asking the runtime, each with the interface-effect flag set.
std::shared_ptr<CEffect> play_interface_effect(const EffectRequest& request);
void play_interface_effect_at(int32_t id, const vec3& position);
void play_interface_effect_toward(int32_t id, const vec3& position, float power);

// Several copies starting together: while it lives the sound-effect and voice levels
// are those of `factor` times the configured loudness (0 mutes); at its end the new effects get one zero-length
// update, so that their first sounds fire while still muted, then the levels return.
class muted_start_t {
public:
    explicit muted_start_t(double factor = 0.0);
    ~muted_start_t();
    muted_start_t(const muted_start_t&) = delete;
    muted_start_t& operator=(const muted_start_t&) = delete;

private:
    int32_t sound_level_, voice_level_;
};

// The erase burst's puffs: eight grey smoke puffs around the ground position.
void spawn_erase_puffs(const vec3& ground, int32_t size);

// ---- helpers -------------------------------------------------------------------------
// (d cos p sin y, -d sin p, d cos p cos y).
vec3 orbit_offset(float yaw, float pitch, float distance);
// a + (b - a) t; exactly a when the points are equal.
vec3 lerp3(float t, const vec3& a, const vec3& b);
bool area_differs(const stratum::both_edge_t& a, const stratum::both_edge_t& b);
// Moves the point toward the camera eye by d (never nearer than 5), shrinking the
// scale by the same ratio; false when nothing moved.
bool pull_toward_camera(const vec3& eye, vec3& point, float& scale, float d);
// The pop-up value of a number: |number| truncated, clamped to the int range.
int32_t popup_number(double number);

// ---- the white flash and the flying item ----------------------------------------------
// The screen turns white over 0.1 s, stays 0.1 s (long: 0.3 s) and clears over 0.3 s
// (long: 0.8 s); the core keeps it until it ends.
void play_bomb_remove(core::core_t* core, bool long_flash);

class white_t : public suicider::node_t, public advancer::node_t {
public:
    white_t(core::core_t* core, bool long_flash);
    ~white_t() override;
    void advance(const inputter::state_t& state) override;

    bool long_flash;
    int32_t state = 0;
    double elapsed = 0, duration = 0;
    std::shared_ptr<widget::solid_box_t> box;
};

// The item the flying-item effect throws: a sprite on an arc from the request's
// position to its target over value1 seconds.
class fly_appearance_t : public suicider::node_t, public advancer::node_t {
public:
    fly_appearance_t(core::core_t* core, const std::shared_ptr<puppet::scene_i>& scene,
                     const EffectRequest& request, const char* animation);
    ~fly_appearance_t() override;
    void advance(const inputter::state_t& state) override;
    void place(double k);

    vec3 from, to;
    float yaw;
    double duration;
    std::array<float, 4> height_curve, scale_curve;
    double elapsed = 0;
    std::shared_ptr<figure_t> puppet;
    std::shared_ptr<void> passive;
};
void make_fly_appearance(core::core_t* core, const std::shared_ptr<puppet::scene_i>& scene,
                         const EffectRequest& request, const char* animation);

// ---- single effects ---------------------------------------------------------------------
// Width and height of a target in world units.
struct rs_volume_t {
    float width = 2.5f, height = 7.5f;
};
using size_function_t = std::function<bool(rs_volume_t&, int32_t unit)>;
struct singly_target_t {
    int32_t unit = 0;
    stratum::both_edge_t area{};
};
// Computes every effect point now and returns the work that requests them.
std::function<void()> make_singly_work(core::core_t* core, int32_t id, const stratum::both_edge_t& source,
                                       const std::vector<singly_target_t>& targets,
                                       const size_function_t& size);
// The size of a unit's actor (or its residuum) from its record and scale.
bool actor_volume(implement_t& implement, rs_volume_t& out, int32_t unit);

// ---- effect orders ------------------------------------------------------------------------
// {travel, hit, after, end}; zeros without a record.
std::array<double, 4> effect_offsets(int32_t id, const stratum::both_edge_t& source, stratum::float2_t aim);
using source_adjuster_t = std::function<void(vec3&)>;
struct effect_order_targets_t {
    std::vector<stratum::float2_t> targets, second_targets;
    std::vector<stratum::cell_t> cells;
};
// Null without a record; else the work that plays the order once.
std::function<void()> make_effect_order_work(std::weak_ptr<implement_t> implement, int32_t id,
                                             const stratum::both_edge_t& source, int32_t direction,
                                             const effect_order_targets_t& targets,
                                             source_adjuster_t adjuster);
// The race of the active player for the value rule (0 without one).
std::function<int32_t()>& active_player_race();

}  // namespace quenlow::Interface
