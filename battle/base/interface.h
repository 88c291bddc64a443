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
#include <vector>

#include "battle/base/cells.h"
#include "olib/counted_string.h"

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
};

}  // namespace quenlow::Interface
