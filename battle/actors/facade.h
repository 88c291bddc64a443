// The presentation facade of one battle: the dungeon screen's real `interface_t`.
//
// Every operation packs its arguments into a command node and returns it unpushed;
// nothing happens until a chain reaches it, and what it acts on (an actor, the
// cockpit) is looked up only then. The facade owns the implement object; the battle
// system makes one facade per battle through `make_facade`.
//
// Operations whose subject is drawn by HUD parts not built yet return commands that
// end at once; the HUD's panels, overlays and pop-ups are reached through the cockpit.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "battle/actors/commands.h"
#include "battle/actors/implement.h"
#include "battle/actors/voices.h"
#include "battle/base/interface.h"

namespace quenlow::Interface {

class arrow_t;

class facade_t : public interface_t {
public:
    facade_t(core::core_t* core, core::has_adv_t* scene_adv);
    facade_t(const facade_t&) = delete;
    facade_t& operator=(const facade_t&) = delete;

    // ---- the battle code's view
    std::shared_ptr<driver::container_t> get_main_container() const override;
    std::shared_ptr<driver::container_t> get_sub_container() const override;
    node_ptr push_after_actor(int32_t unit) const override;
    node_ptr push_after_actors(const std::vector<int32_t>& units) const override;
    node_ptr push_after_actor_sub(int32_t unit) const override;
    node_ptr push_after_actors_sub(int32_t unit, int32_t other) const override;
    node_ptr push_after_actors_sub2(int32_t unit, int32_t other) const override;
    driver::predicate_t is_actors(std::vector<int32_t> units) const override;
    node_ptr wait_time(double seconds) const override;
    node_ptr make_wait_watch(std::weak_ptr<void> watched) const override;
    node_ptr wait_watch(const node_ptr& node) const override;
    node_ptr discard(std::shared_ptr<void> held) const override;
    node_ptr discard2(const std::shared_ptr<void>& held) const override;
    node_ptr make_wait_adv() const override;
    node_ptr push_order(counted_string_t name, std::function<void()> first,
                        std::function<void()> second) const override;
    node_ptr end_regard() const override;
    node_ptr look_at2(int32_t arg, const stratum::both_edge_t& area, float height) const override;
    node_ptr warp_execute(int32_t unit, std::shared_ptr<warp_t> warp,
                          std::shared_ptr<int> token) const override;
    // The player and companion panels (panel_commands.h).
    node_ptr set_pc_hp(double hp, double max_hp, bool at_once) const override;
    node_ptr set_pc_level(int32_t level) const override;
    node_ptr set_valet_hp(int32_t unit, double hp, double max_hp) const override;
    node_ptr set_valet_hp_by_valet(int32_t valet, double hp, double max_hp) const;
    node_ptr set_valet_level(int32_t unit, int32_t level) const override;
    // The valet's panel (made when missing) bound to the unit, in the order {rank, trailing}.
    node_ptr add_valet_cockpit(int32_t unit, int32_t valet, int32_t level, double hp, double max_hp,
                               int32_t rank, bool trailing) const override;
    node_ptr relocate_valets() const;
    node_ptr pop_hp2(const stratum::both_edge_t& area, const stratum::both_edge_t& area2, int32_t unit,
                     double amount, int32_t style) const override;
    node_ptr pop_subject_mark(const stratum::both_edge_t& area, int32_t unit) const override;
    // The flag is not used: the number always rolls (see `make_set_mp_command`).
    node_ptr set_mp(int32_t mp, int32_t max_mp, bool flag) const override;
    node_ptr set_tp(int32_t tp, int32_t limit, int32_t unit) const override;
    node_ptr set_dp(int32_t dp, bool at_once) const override;
    node_ptr speak_subject(const std::vector<voice_entry>& voices,
                           const std::set<voice_entry>& follow_ups) const override;
    node_ptr play_anime_state_tracked(int32_t unit, int32_t state, std::weak_ptr<void> slot,
                                      std::shared_ptr<void> kept) const override;
    node_ptr keep_with_actor(int32_t unit, std::shared_ptr<void> object) const override;
    node_ptr dead(int32_t unit, bool no_animation) const override;
    node_ptr play_singly(int32_t id, const stratum::both_edge_t& source, int32_t unit,
                         const stratum::both_edge_t& target) const override;
    double get_anime_length(int32_t unit, const counted_string_t& name) const override;
    // The named animation's record of the unit's figure, and of a record key's figure
    // made hidden for the question (the kind's record); zeros without either.
    anime_record_t find_anime(int32_t unit, const counted_string_t& name) const override;
    anime_record_t find_anime_by_race(int32_t key, const counted_string_t& name) const override;

    // ---- waits and barriers
    node_ptr wait_watch_odd(std::weak_ptr<void> watched) const override;
    // Calls the function once, in the first sub-step in which the main container is idle.
    std::shared_ptr<void> wait_drive(std::function<void()> function) const;
    node_ptr discard_all(std::vector<std::shared_ptr<void>> held) const override;
    // A wait in the second container that ends once the chain behind `point` passed it.
    node_ptr wait_adv_sequence(const node_ptr& point) const;
    // Keeps fast-forward off while the object lives (unless skipping is always allowed).
    node_ptr push_core_weak(std::weak_ptr<void> blocker) const override;

    // ---- actors
    node_ptr add_actor(std::shared_ptr<actor_init_t> init) const;
    node_ptr erase_actor(int32_t unit) const override;
    // {width in world units, height factor}; {0, 0} without an actor.
    std::array<float, 2> get_actor_size(int32_t unit) const override;
    // A non-zero `refresh` makes the figure recompute its orientation at once.
    node_ptr set_direction(int32_t unit, int32_t direction, bool tilt_by_screen,
                           int32_t refresh) const override;
    node_ptr place_at_cell(int32_t unit, stratum::cell_t cell) const;
    node_ptr make_place_at_cell_command(int32_t unit, stratum::cell_t cell) const override;
    node_ptr place_at_cell_height(int32_t unit, int32_t x, int32_t y, float height) const override;
    node_ptr place_at(int32_t unit, float x, float y, float height) const override;
    // The ground height only; the actor keeps its x, z and cell.
    node_ptr set_height(int32_t unit, double height) const override;
    node_ptr scale_actor(int32_t unit, float target, double seconds) const override;
    node_ptr set_alpha(int32_t unit, double alpha, double total, double fade_in,
                       double fade_out) const override;
    node_ptr set_actor_visible(int32_t unit, bool show, bool immediate) const override;
    node_ptr show_actor(int32_t unit, std::weak_ptr<void> requester, bool instant_in, bool instant_out,
                        int32_t priority) const;
    node_ptr hide_actor(int32_t unit, std::weak_ptr<void> requester, bool instant_in, bool instant_out,
                        int32_t priority) const;
    // The battle code's forms: the request's two flags are the instant ones, its fade
    // kind the priority.
    node_ptr make_show_actor_command(int32_t unit, show_hide_request request) const override;
    node_ptr make_hide_actor_command(int32_t unit, show_hide_request request) const override;
    bool is_actor_hidden(int32_t unit) const;
    // A locater of the origin point of the unit's figure, the source of an effect that
    // starts on it; null without an actor or when the figure gives none.
    std::shared_ptr<puppet::locater_t> find_actor_locater(int32_t unit) const override;
    bool has_actor(int32_t unit) const override;
    node_ptr hold_actor_parts(int32_t unit, std::shared_ptr<void> requester) const override;

    // ---- carrying: the unit is the carried one
    // Carried by the carrier's actor (a running carry by the same carrier goes on).
    node_ptr begin_hug(int32_t unit, int32_t carrier, bool in_place) const override;
    // Carried at once, in the held place.
    node_ptr hug_actor(int32_t unit, int32_t carrier) const;
    // Lowers the carried figure onto the actor's own position.
    node_ptr end_hug(int32_t unit) const override;
    node_ptr end_hug_of(int32_t unit) const;

    // ---- animation requests and replacement
    // Each request empties the actor's animation keep list and keeps `kept` there; an
    // empty name plays nothing.
    node_ptr play_anime(int32_t unit, counted_string_t name, bool flag, std::shared_ptr<void> kept,
                        double time) const;
    node_ptr play_anime(int32_t unit, counted_string_t name, bool flag, double time) const override;
    // The "DAMAGE" animation of state 8.
    node_ptr play_anime_state(int32_t unit, double time, std::shared_ptr<void> kept) const;
    node_ptr play_anime_state(int32_t unit, int32_t state, double time) const override;
    // Stops the figure's animation once it has played to its end.
    node_ptr stop_anime(int32_t unit) const override;
    // Rebuilds the actor's figure from another record (marker kind 0: the creation kind).
    node_ptr modify_actor(int32_t unit, int32_t key, float size, int32_t kind) const;
    node_ptr modify_actor(int32_t unit, int32_t key, float size, bool flag, int32_t kind) const override;

    // ---- motions
    node_ptr run(int32_t unit, stratum::cell_t cell, double seconds_per_cell) const override;
    node_ptr fly(int32_t unit, stratum::cell_t cell, double seconds) const override;
    // To the rectangle's first cell; `run` does not change the motion.
    node_ptr move2(int32_t unit, bool run, const stratum::both_edge_t& area, int32_t direction,
                   double seconds, bool smoke) const override;
    // Out to the point (cells), back to the rectangle's first cell.
    node_ptr recipro(int32_t unit, const stratum::both_edge_t& home, stratum::float2_t point, double d1,
                     double d2, double d3) const override;
    node_ptr step(int32_t unit, stratum::cell_t cell, int32_t direction, float out_height, double out_time,
                  double hold, double back_time, std::shared_ptr<void> warp, float distance,
                  float back_height) const;
    // The battle code's forms: the step starts from the rectangle's first cell.
    node_ptr step(int32_t unit, const stratum::both_edge_t& area, int32_t direction, float out_height,
                  double out_time, double hold, double back_time, std::shared_ptr<warp_t> warp,
                  float distance, float back_height) const override;
    node_ptr step_toward(int32_t unit, const stratum::both_edge_t& area, int32_t direction, float out_height,
                         double out_time, double hold, double back_time, std::shared_ptr<warp_t> warp,
                         stratum::float2_t point, float back_height) const override;
    node_ptr step_blow(int32_t unit, stratum::cell_t cell, int32_t direction, float height, double out_time,
                       double hold, double back_time, float distance) const override;
    // A jump onto a named point of the partner's figure (its ground position when the
    // figure has no such point).
    node_ptr dynamic(int32_t unit, int32_t partner, const std::string& point, double seconds,
                     float arc_height) const;
    // The combined attack's jump onto the partner's own position (no named point); its
    // turns are commands of their own, so the race, directions and motion value are
    // not the motion's.
    node_ptr dynamic_combine(int32_t unit, int32_t race, int32_t direction, int32_t second_direction,
                             int32_t partner, int32_t motion, double seconds,
                             int32_t arc_height) const override;
    node_ptr unit_wait(int32_t unit, std::weak_ptr<void> token) const override;
    // Height, size and look over time.
    node_ptr launch(int32_t unit) const override;
    // A hop of `height` over `duration`, `span` of the arc (1 lands); the landing and
    // start heights of the battle code's form are not used by the motion.
    node_ptr toss(int32_t unit, float height, float landing, double duration, double span,
                  float start_height) const override;
    node_ptr subside(int32_t unit, double rate) const override;
    // A fall through the floor into a pit.
    node_ptr drop(int32_t unit, double rate) const;
    // Both last while the token lives; the callers release it with `discard`.
    node_ptr hiscale(int32_t unit, std::shared_ptr<void> token, float reference_height,
                     float target_scale) const override;
    node_ptr blur(int32_t unit, std::shared_ptr<void> token) const override;

    // ---- effects and pop-ups on actors (facade_effects.cpp)
    node_ptr pop_hp(const stratum::both_edge_t& area, int32_t unit, double amount,
                    bool zero_as_damage) const override;
    node_ptr pop_level_up(const stratum::both_edge_t& area, int32_t unit, bool with_sound) const override;
    node_ptr erase_actors_effect(int32_t unit, int32_t size) const override;
    node_ptr flash_unit(int32_t id, int32_t unit) const override;
    node_ptr make_singly_command(int32_t id, const stratum::both_edge_t& source,
                                 std::vector<singly_entry> targets) const override;
    std::array<double, 4> effect_offsets(int32_t id, const stratum::both_edge_t& source,
                                         stratum::float2_t aim) const override;
    node_ptr play_effect(int32_t id, const stratum::both_edge_t& source, int32_t direction,
                         std::vector<stratum::float2_t> targets,
                         std::vector<stratum::float2_t> second_targets, std::vector<stratum::cell_t> cells,
                         std::shared_ptr<puppet::locater_t> source_point) const override;
    // Auras: one code; the fast-forward runs pause-group auras one second ahead.
    node_ptr change_aura(int32_t unit, int32_t code, float strength, bool on) const override;
    node_ptr fast_forward_auras() const;

    // ---- condition icons and footers (facade_decorations.cpp)
    // The icons and every aura code from a condition list.
    node_ptr set_conditions(int32_t unit, std::vector<int32_t> ids,
                            std::vector<std::pair<int32_t, float>> auras) const override;
    // The icons alone: the controller's refresh between turns leaves the auras as they are.
    node_ptr set_conditions(int32_t unit, std::vector<int32_t> ids) const;
    node_ptr set_footer(int32_t unit, counted_string_t text) const override;
    // kind 1: the HP is low.
    node_ptr set_footer_hp(int32_t unit, double hp, double max_hp, int32_t kind) const override;
    node_ptr set_footer_value(int32_t unit, counted_string_t text, int32_t low, double hp,
                              double max_hp) const;
    // Holds the gauges of marker kinds 12 and 13 hidden while the holder lives. `keep`,
    // when given, is held until the command runs, so that a holder that lives only
    // briefly (a one-step walk) still registers.
    node_ptr make_suppress_footer_gauges_command(std::weak_ptr<void> holder,
                                                 std::shared_ptr<void> keep = nullptr) const;
    // The time stop (time_stop.h): the callback gets the bundle; without one the stop
    // ends again at once.
    node_ptr the_world(std::function<void(std::shared_ptr<const void>)> keep) const override;
    // A darkness request of the key (0 or less withdraws it), kept by the cockpit.
    node_ptr show_dark(float level, int32_t key) const override;

    // ---- the status panels (facade_panels.cpp); without a panel the work does nothing
    // The flag of `set_mp` is not used: its number always rolls.
    node_ptr flash_mp_pip(int32_t index) const;
    // Shows the text while the owner lives; the null text shows nothing.
    node_ptr show_caption(counted_string_t text, std::weak_ptr<void> owner, bool at_once) const;

    // ---- pop-ups, condition icons and overlays drawn by the HUD
    node_ptr pop_exclamation(stratum::cell_t cell) const;
    // Screen overlays kept by the cockpit: the scope of a size while its owner lives
    // (`visible` shows a new one at once), the loss of the panels' numbers, the
    // blinking alert (the second flag is not used) and the miasma of a level.
    node_ptr show_scope(int32_t size_class, std::weak_ptr<void> owner, bool visible) const override;
    node_ptr show_loss(bool on, bool at_once) const override;
    node_ptr show_alert(bool on, bool) const override;
    // The word pop-up of a word's image (1015 + bits 20 to 23), and the youkon pop-up
    // (image 1014; the count is not shown).
    node_ptr pop_kotodama_at(stratum::cell_t cell, int32_t word) const override;
    node_ptr pop_kotodama_at2(stratum::cell_t cell, int32_t count) const override;
    // The red direction arrow between two world points, arcing `height` above the
    // line; drawn while the caller holds it (null without a 3D layer).
    std::shared_ptr<arrow_t> make_arrow(const vec3& from, const vec3& to, float height) const;
    node_ptr set_miasma(int32_t level, bool at_once) const;

    // ---- camera, light and sound
    node_ptr regard(int32_t unit) const override;
    node_ptr regard_focus() const;
    node_ptr set_focus(int32_t unit) const;
    node_ptr reset_actor_motion() const;
    // A fractional cell; NaN height: 0.
    node_ptr look_at(int32_t arg, stratum::float2_t cell, float height) const override;
    // The cell's world point at the height (0 when NaN), at the speed (NaN: the far speeds).
    node_ptr look_at3(int32_t arg, stratum::cell_t cell, float height, float speed) const override;
    // A world point at the speed.
    node_ptr look_at_world(int32_t arg, const vec3& point, float speed) const override;
    node_ptr set_view(float yaw, float pitch, float distance, float speed) const override;
    node_ptr set_camera(float fov, float aspect, float speed) const override;
    node_ptr shake(float amplitude, double duration) const override;
    // Fades in, holds while the owner lives, fades out; nothing with an empty owner.
    node_ptr light(std::shared_ptr<void> owner, const platform::d3d::Light& light, double fade_in,
                   double fade_out) const override;
    node_ptr play_se(counted_string_t name, float volume) const override;
    node_ptr play_se2(counted_string_t name, float volume) const override;
    node_ptr play_se_cstr(const char* name, float volume) const override;
    node_ptr music_control(int32_t mode) const override;

    // ---- markers
    node_ptr set_markers(std::set<int32_t> in_view) const override;
    node_ptr reset_markers(std::set<int32_t> units) const override;
    node_ptr update_markers() const override;
    node_ptr set_marker_value(int32_t word) const override;
    node_ptr set_marker_blind(bool blind) const override;
    node_ptr hide_marker(int32_t unit, std::weak_ptr<void> concealer) const override;
    node_ptr attach_to_actor(int32_t unit, std::weak_ptr<void> suppressor) const;
    // The radar through the cockpit: cells marked on the floor's map, a kind's ring
    // counter set back to 0.
    node_ptr touch_radar(std::vector<uint32_t> cells) const override;
    node_ptr clear_radar_entry(int32_t kind) const override;
    // After a restore: the remembered set starts empty and the units in `in_view` are
    // evaluated as in view.
    void regate_markers(const std::set<int32_t>& in_view) const;
    void backup_markers(tagged_writer_t& writer) const;
    std::set<int32_t> restore_markers(const tagged_node_t& document) const;

    // ---- voices
    node_ptr voice(int32_t speaker, int32_t category, const follow_ups_t& follow_ups) const;
    // Shares the vector: after the command ran it holds the throttled candidates.
    node_ptr speak(const std::shared_ptr<std::vector<sound::voice_t>>& candidates,
                   const follow_ups_t& follow_ups) const;
    node_ptr speak_voices(const std::vector<sound::voice_t>& candidates,
                          const follow_ups_t& follow_ups) const;
    // The battle code's forms: voice entries {speaker, variant, category}; follow-up
    // entries {category, speaker, category}.
    node_ptr make_voice_command(int32_t speaker, int32_t category,
                                std::set<voice_entry> follow_ups) const override;
    node_ptr speak(std::shared_ptr<const std::vector<voice_entry>> candidates,
                   std::set<int32_t> follow_up_categories) const override;

    // ---- the log
    node_ptr log(uint64_t serial, counted_string_t text) const override;
    // Nothing when `skip` holds true; the line shows while the guard lives.
    node_ptr log_guarded(uint64_t serial, counted_string_t text, std::shared_ptr<bool> skip,
                         std::weak_ptr<void> guard) const override;
    void log_history_text(std::ostream& out) const;

    std::shared_ptr<implement_t> owner;
    implement_t* implement;
    core::core_t* core;

private:
    node_ptr callback(std::function<void()> f) const;
    node_ptr on_actor(int32_t unit, std::function<void(actor_t&)> f) const;
    // Runs the work on the cockpit when the command starts (nothing without one).
    node_ptr on_cockpit(std::function<void(cockpit_i&)> f) const;
};

std::unique_ptr<facade_t> make_facade(core::core_t* core, core::has_adv_t* scene_adv);

}  // namespace quenlow::Interface
