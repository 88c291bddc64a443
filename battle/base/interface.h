// The dungeon screen's presentation facade as the battle code sees it.
//
// Every command operation packs its arguments into a driver command and returns it
// unstarted; the caller pushes it behind a node (it starts when that node ends) or
// into one of the two driver containers (it starts at once). The main container runs
// the screen's chains (actor motions, camera), the sub container the chains that run
// beside them. A command whose actor no longer exists ends without effect when it
// runs. Queries (`get_anime_length`, `is_actors`, the containers) answer at once.
//
// The HUD implements this interface and installs it with each battle; tests use a
// recording fake. Main thread only; the facade outlives every emission pass.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "battle/base/cells.h"
#include "olib/counted_string.h"

namespace platform::d3d {
struct Vector3;
struct Light;
}  // namespace platform::d3d

namespace quenlow::puppet {
class locater_t;
}

namespace quenlow::driver {
class node_t;
class container_t;
using predicate_t = std::function<bool(node_t&)>;
}  // namespace quenlow::driver

namespace quenlow::Interface {

using node_ptr = std::shared_ptr<driver::node_t>;
// A voice line of a unit: {race id, 0, voice kind}.
using voice_entry = std::array<int32_t, 3>;
// The warp record of an action (the warp logic fills it, the actor runs it).
struct warp_t;
// A show or hide request on an actor's fader queue: it lasts while its owner lives;
// `at_once` changes without a fade, `next_at_once` lets the change after it do so;
// fade_kind >= 0 fades over 0.15 s, < 0 over 0.25 s.
struct show_hide_request {
    std::weak_ptr<void> owner;
    bool at_once = false;
    bool next_at_once = false;
    int32_t fade_kind = 0;
};
// One unit of a single-effect sequence: its id and the rectangle it is shown at.
struct singly_entry {
    int32_t unit = 0;
    stratum::both_edge_t area{};
};

// The record of a puppet's named animation: its four marks (seconds) and eight
// further bytes; all zero when the animation is absent.
struct anime_record_t {
    std::array<double, 4> marks{};
    std::array<uint8_t, 8> tail{};
};

// Animation states by index; other indexes name no state.
inline constexpr int32_t kAnimeStand = 1;
inline constexpr int32_t kAnimeDead = 5;

class interface_t {
public:
    virtual ~interface_t() = default;

    // ---- containers and barriers ----
    virtual std::shared_ptr<driver::container_t> get_main_container() const = 0;
    virtual std::shared_ptr<driver::container_t> get_sub_container() const = 0;
    // A node of the main container that starts once every running chain whose
    // command concerns the unit (or any listed unit) has finished; at once when none.
    virtual node_ptr push_after_actor(int32_t unit) const = 0;
    virtual node_ptr push_after_actors(const std::vector<int32_t>& units) const = 0;
    // The same in the sub container.
    virtual node_ptr push_after_actor_sub(int32_t unit) const = 0;
    virtual node_ptr push_after_actors_sub(int32_t unit, int32_t other) const = 0;
    // The sub container's predicate over the main container.
    virtual node_ptr push_after_actors_sub2(int32_t unit, int32_t other) const = 0;
    // The chain predicate of the barriers: accepts commands that concern any of the
    // units (and every odd wait).
    virtual driver::predicate_t is_actors(std::vector<int32_t> units) const = 0;

    // ---- waits and release points ----
    virtual node_ptr wait_time(double seconds) const = 0;
    // Ends once the watched object has died.
    virtual node_ptr make_wait_watch(std::weak_ptr<void> watched) const = 0;
    virtual node_ptr wait_watch(const node_ptr& node) const = 0;
    // Releases the reference when it runs (moved in; discard2 copies).
    virtual node_ptr discard(std::shared_ptr<void> held) const = 0;
    virtual node_ptr discard2(const std::shared_ptr<void>& held) const = 0;
    // Ends once the scenario layer is idle.
    virtual node_ptr make_wait_adv() const = 0;
    // Queues the scenario request {name, first, second} when it runs.
    virtual node_ptr push_order(counted_string_t name, std::function<void()> first,
                                std::function<void()> second) const = 0;

    // ---- camera and warp ----
    virtual node_ptr end_regard() const = 0;
    // The camera looks at the rectangle's centre, raised by the offset (NaN: none).
    virtual node_ptr look_at2(int32_t arg, const stratum::both_edge_t& area, float height) const = 0;
    // Runs the warp on the unit's actor while the token lives.
    virtual node_ptr warp_execute(int32_t unit, std::shared_ptr<warp_t> warp,
                                  std::shared_ptr<int> token) const = 0;

    // ---- gauges, panels and pop-ups ----
    virtual node_ptr set_pc_hp(double hp, double max_hp, bool at_once) const = 0;
    virtual node_ptr set_valet_hp(int32_t unit, double hp, double max_hp) const = 0;
    // kind 1: HP low.
    virtual node_ptr set_footer_hp(int32_t unit, double hp, double max_hp, int32_t kind) const = 0;
    // Pops the HP number up between the two rectangles.
    virtual node_ptr pop_hp2(const stratum::both_edge_t& area, const stratum::both_edge_t& area2,
                             int32_t unit, double amount, int32_t style) const = 0;
    virtual node_ptr pop_subject_mark(const stratum::both_edge_t& area, int32_t unit) const = 0;
    virtual node_ptr set_mp(int32_t mp, int32_t max_mp, bool flag) const = 0;
    virtual node_ptr set_tp(int32_t tp, int32_t limit, int32_t unit) const = 0;
    virtual node_ptr set_dp(int32_t dp, bool flag) const = 0;

    // ---- actors ----
    virtual node_ptr speak_subject(const std::vector<voice_entry>& voices,
                                   const std::set<voice_entry>& follow_ups) const = 0;
    // Plays the state's animation while the slot lives; `kept` replaces the keep list.
    virtual node_ptr play_anime_state_tracked(int32_t unit, int32_t state, std::weak_ptr<void> slot,
                                              std::shared_ptr<void> kept) const = 0;
    // The object lives as long as the unit's actor.
    virtual node_ptr keep_with_actor(int32_t unit, std::shared_ptr<void> object) const = 0;
    // The death motion; `no_animation` skips the death animation.
    virtual node_ptr dead(int32_t unit, bool no_animation) const = 0;
    virtual node_ptr play_singly(int32_t id, const stratum::both_edge_t& source, int32_t unit,
                                 const stratum::both_edge_t& target) const = 0;
    // The length in seconds of the unit's named animation; 0 without one.
    virtual double get_anime_length(int32_t unit, const counted_string_t& name) const = 0;

    // ---- motion commands ----
    // What the motion parts of an action push. A facade that does not implement one
    // returns null, which a push turns into a node that ends at once.
    //
    // The unit steps out along the direction (`length` cells) or toward `point`, holds,
    // and steps back; a NaN back height is 3/4 of the go height, a NaN back time 0.1 s.
    virtual node_ptr step(int32_t, const stratum::both_edge_t&, int32_t /*direction*/, float /*go_height*/,
                          double /*go_time*/, double /*hold*/, double /*back_time*/, std::shared_ptr<warp_t>,
                          float /*length*/, float /*back_height*/) const {
        return nullptr;
    }
    virtual node_ptr step_toward(int32_t, const stratum::both_edge_t&, int32_t /*direction*/,
                                 float /*go_height*/, double /*go_time*/, double /*hold*/,
                                 double /*back_time*/, std::shared_ptr<warp_t>, stratum::float2_t /*point*/,
                                 float /*back_height*/) const {
        return nullptr;
    }
    // A knock-back jump to the cell: lands after `land`, ends after `end`.
    virtual node_ptr step_blow(int32_t, stratum::cell_t, int32_t /*direction*/, float /*height*/,
                               double /*land*/, double /*end*/, double /*back_time*/,
                               float /*factor*/) const {
        return nullptr;
    }
    // Moves the actor to the rectangle in `seconds`, turning to `direction` (-1 keeps it)
    // and puffing smoke on the way when `smoke`.
    virtual node_ptr move2(int32_t, bool /*run*/, const stratum::both_edge_t&, int32_t /*direction*/,
                           double /*seconds*/, bool /*smoke*/) const {
        return nullptr;
    }
    virtual node_ptr set_direction(int32_t, int32_t /*direction*/, bool /*mirror*/,
                                   int32_t /*refresh*/) const {
        return nullptr;
    }
    virtual node_ptr play_anime_state(int32_t, int32_t /*state*/, double /*length*/) const { return nullptr; }
    virtual node_ptr stop_anime(int32_t) const { return nullptr; }
    virtual node_ptr make_show_actor_command(int32_t, show_hide_request) const { return nullptr; }
    virtual node_ptr recipro(int32_t, const stratum::both_edge_t&, stratum::float2_t /*point*/, double /*go*/,
                             double /*hold*/, double /*back*/) const {
        return nullptr;
    }
    virtual node_ptr make_place_at_cell_command(int32_t, stratum::cell_t) const { return nullptr; }
    virtual node_ptr launch(int32_t) const { return nullptr; }
    // Falls to the ground; factors below 2.2e-16 are raised to it.
    virtual node_ptr subside(int32_t, double /*factor*/) const { return nullptr; }
    // {alpha, total, fade in, fade back}: the actor's timed alpha.
    virtual node_ptr set_alpha(int32_t, double /*alpha*/, double /*total*/, double /*fade_in*/,
                               double /*fade_back*/) const {
        return nullptr;
    }
    virtual node_ptr scale_actor(int32_t, float /*scale*/, double /*seconds*/) const { return nullptr; }
    // The flash effect of the info record at the unit.
    virtual node_ptr flash_unit(int32_t /*record*/, int32_t /*unit*/) const { return nullptr; }

    // Sounds and voices: an empty name plays the default cue.
    virtual node_ptr play_se(counted_string_t, float /*volume*/) const { return nullptr; }
    virtual node_ptr play_se_cstr(const char*, float /*volume*/) const { return nullptr; }
    virtual node_ptr play_se2(counted_string_t, float /*volume*/) const { return nullptr; }
    virtual node_ptr make_voice_command(int32_t /*race*/, int32_t /*voice*/, std::set<voice_entry>) const {
        return nullptr;
    }
    // 0 stores the music's number and fades it out, 1 stops it, 2 stops it and plays
    // the stored number again.
    virtual node_ptr music_control(int32_t /*mode*/) const { return nullptr; }

    // Effects.
    virtual node_ptr make_singly_command(int32_t /*id*/, const stratum::both_edge_t& /*source*/,
                                         std::vector<singly_entry>) const {
        return nullptr;
    }
    // {travel, hit, after, end} of an effect aimed from the rectangle at the point;
    // zeros for an effect without an info record.
    virtual std::array<double, 4> effect_offsets(int32_t /*id*/, const stratum::both_edge_t&,
                                                 stratum::float2_t /*aim*/) const {
        return {};
    }
    // Requests the effect at the aim nearest the source's centre (its centre without
    // aims); `source` is where it starts on the user's puppet (null: the rectangle).
    virtual node_ptr play_effect(int32_t /*id*/, const stratum::both_edge_t& /*from*/, int32_t /*direction*/,
                                 std::vector<stratum::float2_t> /*aims*/,
                                 std::vector<stratum::float2_t> /*hits*/,
                                 std::vector<stratum::cell_t> /*extra*/,
                                 std::shared_ptr<puppet::locater_t> /*source*/) const {
        return nullptr;
    }
    // A locater of the unit's puppet (its 3D model part); null without an actor.
    virtual std::shared_ptr<puppet::locater_t> find_actor_locater(int32_t) const { return nullptr; }

    // Camera and screen.
    virtual node_ptr regard(int32_t) const { return nullptr; }
    // NaN components keep the current value.
    virtual node_ptr look_at(int32_t /*unit*/, stratum::float2_t, float /*height*/) const { return nullptr; }
    virtual node_ptr shake(float /*power*/, double /*duration*/) const { return nullptr; }
    virtual node_ptr show_dark(float /*level*/, int32_t) const { return nullptr; }

    // ---- actors, markers, panels and log lines between and within actions ----
    // Like the motion commands, a facade that does not implement one returns null.
    //
    // Actors: a hide request joins the actor's fader queue as a show request does.
    virtual node_ptr make_hide_actor_command(int32_t, show_hide_request) const { return nullptr; }
    // Whether the unit's actor still has a live queued part; answered at once.
    virtual bool is_actor_busy(int32_t) const { return false; }
    virtual node_ptr set_actor_visible(int32_t, bool /*visible*/, bool /*immediate*/) const {
        return nullptr;
    }
    virtual node_ptr erase_actor(int32_t) const { return nullptr; }
    // The pieces-scattering erase presentation of the given kind.
    virtual node_ptr erase_actors_effect(int32_t, int32_t /*kind*/) const { return nullptr; }
    virtual node_ptr set_height(int32_t, double /*height*/) const { return nullptr; }
    virtual node_ptr play_anime(int32_t, counted_string_t /*name*/, bool /*loop*/, double) const {
        return nullptr;
    }
    virtual node_ptr begin_hug(int32_t, int32_t /*partner*/, bool) const { return nullptr; }
    virtual node_ptr end_hug(int32_t) const { return nullptr; }
    virtual node_ptr set_conditions(int32_t, std::vector<int32_t> /*ids*/,
                                    std::vector<std::pair<int32_t, float>> /*passive_entries*/) const {
        return nullptr;
    }
    virtual node_ptr change_aura(int32_t, int32_t /*kind*/, float /*scale*/, bool) const { return nullptr; }
    virtual node_ptr modify_actor(int32_t, int32_t /*value*/, float /*scale*/, bool /*flag*/,
                                  int32_t /*marker*/) const {
        return nullptr;
    }
    virtual node_ptr set_footer(int32_t, counted_string_t) const { return nullptr; }
    // The camera looks at the cell (NaN height: unchanged).
    virtual node_ptr look_at3(int32_t, stratum::cell_t, float /*height*/, float) const { return nullptr; }
    // Releases every reference when it runs.
    virtual node_ptr discard_all(std::vector<std::shared_ptr<void>>) const { return nullptr; }

    // Markers, scope and radar.
    virtual node_ptr set_markers(std::set<int32_t>) const { return nullptr; }
    virtual node_ptr reset_markers(std::set<int32_t>) const { return nullptr; }
    virtual node_ptr set_marker_blind(bool) const { return nullptr; }
    virtual node_ptr set_marker_value(int32_t) const { return nullptr; }
    virtual node_ptr update_markers() const { return nullptr; }
    virtual node_ptr hide_marker(int32_t, std::weak_ptr<void> /*owner*/) const { return nullptr; }
    // The scope overlay of the key lasts while any of its owners lives.
    virtual node_ptr show_scope(int32_t /*key*/, std::weak_ptr<void> /*owner*/, bool) const {
        return nullptr;
    }
    virtual node_ptr touch_radar(std::vector<uint32_t> /*cells*/) const { return nullptr; }

    // Panels, pop-ups, overlays and the log.
    // Pops |amount| over the area: the heal effect above 0, the damage one below, and
    // for 0 the damage one when `zero_as_damage`.
    virtual node_ptr pop_hp(const stratum::both_edge_t&, int32_t, double /*amount*/,
                            bool /*zero_as_damage*/) const {
        return nullptr;
    }
    virtual node_ptr set_pc_level(int32_t) const { return nullptr; }
    virtual node_ptr set_valet_level(int32_t, int32_t /*level*/) const { return nullptr; }
    virtual node_ptr pop_level_up(const stratum::both_edge_t&, int32_t, bool) const { return nullptr; }
    virtual node_ptr add_valet_cockpit(int32_t /*unit*/, int32_t /*race*/, int32_t /*level*/, double /*hp*/,
                                       double /*max_hp*/, int32_t, bool) const {
        return nullptr;
    }
    // Adds the line unless the skip flag is set and true; a line without text only
    // while the attachment lives.
    virtual node_ptr log_guarded(uint64_t /*serial*/, counted_string_t, std::shared_ptr<bool> /*skip*/,
                                 std::weak_ptr<void> /*attachment*/) const {
        return nullptr;
    }
    // The speaking motion of the event entries {data id, 0, kind}.
    virtual node_ptr speak(std::shared_ptr<const std::vector<voice_entry>>, std::set<int32_t>) const {
        return nullptr;
    }
    virtual node_ptr show_alert(bool, bool) const { return nullptr; }
    virtual node_ptr show_loss(bool, bool) const { return nullptr; }
    // Time stops; the presentation's handle goes to the callback.
    virtual node_ptr the_world(std::function<void(std::shared_ptr<const void>)>) const { return nullptr; }

    // ---- the action order, walks and combined attacks ----
    // Like the motion commands, a facade that does not implement one returns null.
    //
    // Queries, answered at once: the named animation of the unit's puppet, or of a
    // puppet by its id without an actor; whether the unit has an actor; the actor's
    // {width, height} in world units.
    virtual anime_record_t find_anime(int32_t /*unit*/, const counted_string_t& /*name*/) const { return {}; }
    virtual anime_record_t find_anime_by_race(int32_t /*puppet*/, const counted_string_t& /*name*/) const {
        return {};
    }
    virtual bool has_actor(int32_t /*unit*/) const { return true; }
    virtual std::array<float, 2> get_actor_size(int32_t /*unit*/) const { return {5.0f, 1.0f}; }
    // The scene core counts the presentation as running while the object lives.
    virtual node_ptr push_core_weak(std::weak_ptr<void> /*blocker*/) const { return nullptr; }
    // The unit counts as busy until the token is gone.
    virtual node_ptr unit_wait(int32_t, std::weak_ptr<void> /*token*/) const { return nullptr; }
    // A wait until the object is gone that every unit barrier counts as a command of
    // its units.
    virtual node_ptr wait_watch_odd(std::weak_ptr<void> /*watched*/) const { return nullptr; }
    virtual node_ptr log(uint64_t /*serial*/, counted_string_t) const { return nullptr; }
    // A walk to the cell at the given seconds per cell.
    virtual node_ptr run(int32_t, stratum::cell_t, double /*seconds_per_cell*/) const { return nullptr; }
    virtual node_ptr fly(int32_t, stratum::cell_t, double /*seconds*/) const { return nullptr; }
    // Places the actor at a fractional cell position and height.
    virtual node_ptr place_at(int32_t, float /*x*/, float /*y*/, float /*height*/) const { return nullptr; }
    virtual node_ptr place_at_cell_height(int32_t, int32_t /*x*/, int32_t /*y*/, float /*height*/) const {
        return nullptr;
    }
    // The actor's held parts apply while the requester lives.
    virtual node_ptr hold_actor_parts(int32_t, std::shared_ptr<void> /*requester*/) const { return nullptr; }
    // A throw arc: height, landing offset, duration, its parameter and the height the
    // actor starts from.
    virtual node_ptr toss(int32_t, float /*height*/, float /*landing*/, double /*duration*/, double /*param*/,
                          float /*start_height*/) const {
        return nullptr;
    }
    // After-images, and a scale-up with height, while the token lives.
    virtual node_ptr blur(int32_t, std::shared_ptr<void> /*token*/) const { return nullptr; }
    virtual node_ptr hiscale(int32_t, std::shared_ptr<void> /*token*/, float /*height*/, float /*scale*/) const {
        return nullptr;
    }
    // The combine's jump of one unit onto its partner.
    virtual node_ptr dynamic_combine(int32_t /*unit*/, int32_t /*race*/, int32_t /*direction*/,
                                     int32_t /*second_direction*/, int32_t /*partner*/, int32_t,
                                     double /*seconds*/, int32_t) const {
        return nullptr;
    }
    // Sets an entry of the radar's int table to 0 when it runs.
    virtual node_ptr clear_radar_entry(int32_t /*entry*/) const { return nullptr; }

    // ---- the scripts' camera, light and word pop-ups ----
    // Like the motion commands, a facade that does not implement one returns null.
    //
    // The camera looks at a world point at the speed (NaN: the far speeds).
    virtual node_ptr look_at_world(int32_t, const platform::d3d::Vector3&, float /*speed*/) const {
        return nullptr;
    }
    // NaN keeps a value of the view (yaw, pitch, distance) or of the perspective.
    virtual node_ptr set_view(float /*yaw*/, float /*pitch*/, float /*distance*/, float /*speed*/) const {
        return nullptr;
    }
    virtual node_ptr set_camera(float /*fov*/, float /*aspect*/, float /*speed*/) const { return nullptr; }
    // The light fades in, holds while its owner lives and fades out.
    virtual node_ptr light(std::shared_ptr<void> /*owner*/, const platform::d3d::Light&, double /*fade_in*/,
                           double /*fade_out*/) const {
        return nullptr;
    }
    // The word pop-up of a kotodama id over the cell, and the pop-up of a youkon count;
    // a cell of kUnsetCoord shows it without one.
    virtual node_ptr pop_kotodama_at(stratum::cell_t, int32_t /*id*/) const { return nullptr; }
    virtual node_ptr pop_kotodama_at2(stratum::cell_t, int32_t /*count*/) const { return nullptr; }
};

}  // namespace quenlow::Interface
