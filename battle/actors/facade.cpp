/*
 * Builds the command nodes through which the battle is presented, and answers some queries
 * directly. Most operations only pack their arguments into a node; the work happens when a driver
 * starts that node, by which time the battle may be gone, so the packed functions hold it weakly
 * and lock it on running. The facade itself owns the implement object, and the queries and
 * container accessors use it at once through the raw pointer. Barriers are placed on the main or
 * the second container and match nodes by unit.
 */
#include "battle/actors/facade.h"

#include <algorithm>
#include <cmath>

#include "battle/actors/actor.h"
#include "battle/actors/arrow.h"
#include "battle/actors/height_motions.h"
#include "battle/actors/motions.h"
#include "battle/actors/panel_commands.h"
#include "battle/actors/warp.h"
#include "battle/stratum/grid.h"
#include "battle/system/battle_options.h"
#include "engine/core.h"
#include "engine/holders.h"
#include "engine/script/has_adv.h"
#include "engine/suicider.h"
#include "graphics/draw_device.h"
#include "sound/sound_cache.h"

namespace quenlow::Interface {

namespace {

// Watches the main container and calls its function once that has nothing running.
class wait_drive_t : public suicider::node_t, public advancer::node_t {
public:
    wait_drive_t(std::weak_ptr<implement_t> owner, std::function<void()> f)
        : implement(std::move(owner)), function(std::move(f)) {
        // priority comes from a base class, so it cannot be set in the initializer list.
        priority = kDriveWatcherPriority;
    }
    void advance(const inputter::state_t&) override {
        // This owner is not the constructor's parameter, which is stored as implement. Until it is
        // set, the watcher neither runs its function nor removes itself.
        if (!owner) return;
        auto o = implement.lock();
        // While the main container still holds nodes, the watcher simply tries again on the next
        // step. If the battle has gone, it falls through and removes itself without calling the
        // function.
        if (o && o->main_driver && !o->main_driver->detail->empty()) return;
        if (o && function) {
            // The function is moved out and the member cleared before the call, so a nested
            // advance could not run it a second time.
            auto f = std::move(function);
            function = nullptr;
            f();
        }
        suicide();
    }
    std::weak_ptr<implement_t> implement;
    std::function<void()> function;
};

}  // namespace

// implement is read from owner, and members are initialised in the order of their declaration, so
// owner has to be declared before implement. The object passed as this is still under construction
// when make_implement receives it.
facade_t::facade_t(core::core_t* scene_core, core::has_adv_t* scene_adv)
    : owner(make_implement(scene_core, scene_adv, this)), implement(owner.get()), core(scene_core) {
    install_warp_steps();
}

std::unique_ptr<facade_t> make_facade(core::core_t* core, core::has_adv_t* scene_adv) {
    return std::make_unique<facade_t>(core, scene_adv);
}

// callback_t does not look at the battle before calling its function. A function that needs the
// battle must therefore lock a weak handle itself and cope with getting nothing.
node_ptr facade_t::callback(std::function<void()> f) const {
    return make_command<callback_t>(owner, std::move(f));
}

// The function is called only if the battle and the unit both exist when the node starts, so it
// may use the actor without a test. The node also carries the unit id, which lets the actor
// barriers match it.
node_ptr facade_t::on_actor(int32_t unit, std::function<void(actor_t&)> f) const {
    return make_command<actor_callback_t>(owner, unit, std::move(f));
}

node_ptr facade_t::on_cockpit(std::function<void(cockpit_i&)> f) const {
    // Captured weakly because a strong handle would let a queued node keep the battle alive after
    // the facade has let go of it.
    std::weak_ptr<implement_t> weak = owner;
    return callback([weak, f = std::move(f)] {
        if (auto o = weak.lock(); o && o->cockpit) f(*o->cockpit);
    });
}

// ---- containers and barriers -----------------------------------------------------------

std::shared_ptr<driver::container_t> facade_t::get_main_container() const {
    return implement->main_driver;
}
std::shared_ptr<driver::container_t> facade_t::get_sub_container() const {
    return implement->second_driver;
}

node_ptr facade_t::push_after_actor(int32_t unit) const {
    // The namespace is spelled out to reach the free predicate functions: inside the class the
    // member is_actors hides the free one of the same name.
    return implement->main_driver->after_all_if(Interface::is_actor(unit));
}
node_ptr facade_t::push_after_actors(const std::vector<int32_t>& units) const {
    // The predicate takes its own sorted copy of the units, so the caller's list may change or die
    // afterwards. With an empty list the barrier matches odd waits alone.
    return implement->main_driver->after_all_if(Interface::is_actors(units));
}
node_ptr facade_t::push_after_actor_sub(int32_t unit) const {
    return implement->second_driver->after_all_if(Interface::is_actor(unit));
}
node_ptr facade_t::push_after_actors_sub(int32_t unit, int32_t other) const {
    // If both ids are equal, the predicate reduces them to one.
    return implement->second_driver->after_all_if(Interface::is_actors({unit, other}));
}
node_ptr facade_t::push_after_actors_sub2(int32_t unit, int32_t other) const {
    // Takes the same pair of units as push_after_actors_sub, but places its barrier on the main
    // container.
    return implement->main_driver->after_all_if(Interface::is_actors({unit, other}));
}
driver::predicate_t facade_t::is_actors(std::vector<int32_t> units) const {
    // Without the qualification this would call itself.
    return Interface::is_actors(std::move(units));
}

// ---- waits and release points ------------------------------------------------------------

node_ptr facade_t::wait_time(double seconds) const {
    return make_command<wait_time_t>(owner, seconds);
}
node_ptr facade_t::make_wait_watch(std::weak_ptr<void> watched) const {
    return make_command<wait_watch_t>(owner, std::move(watched));
}
node_ptr facade_t::wait_watch(const node_ptr& node) const {
    // The wait ends when the node object is destroyed, not merely when it has ended: anyone who
    // still holds the node prolongs the wait.
    return make_command<wait_watch_t>(owner, std::weak_ptr<void>(node));
}
node_ptr facade_t::wait_watch_odd(std::weak_ptr<void> watched) const {
    // An odd wait matches every unit's predicate until it ends, so it holds back actor barriers
    // that have nothing to do with the watched object.
    return make_command<odd_t>(owner, std::move(watched));
}
node_ptr facade_t::discard(std::shared_ptr<void> held) const {
    // The reference sits in a shared slot because a std::function may be copied, and a directly
    // captured pointer would be copied with it. Resetting the slot drops the one reference behind
    // all copies, even if the node itself lives on.
    auto slot = std::make_shared<std::shared_ptr<void>>(std::move(held));
    return callback([slot] { slot->reset(); });
}
node_ptr facade_t::discard2(const std::shared_ptr<void>& held) const {
    // The argument is copied, so the caller keeps its own reference and the object lives at least
    // until that is dropped too.
    return discard(held);
}
node_ptr facade_t::discard_all(std::vector<std::shared_ptr<void>> held) const {
    auto slot = std::make_shared<std::vector<std::shared_ptr<void>>>(std::move(held));
    // Clearing the vector releases all held references in this one call; the emptied slot stays
    // with the function.
    return callback([slot] { slot->clear(); });
}
node_ptr facade_t::make_wait_adv() const {
    return make_command<wait_adv_t>(owner);
}

std::shared_ptr<void> facade_t::wait_drive(std::function<void()> function) const {
    auto watcher = std::make_shared<wait_drive_t>(owner, std::move(function));
    // Without a core the watcher is still returned, but nothing advances it and its function is
    // not run.
    if (core) {
        core->advancers.add(watcher);
        core->adopt(watcher);
        // The scene stays alive while a watcher waits to run its function.
        core->keep_alive(watcher);
    }
    return watcher;
}

node_ptr facade_t::wait_adv_sequence(const node_ptr& point) const {
    // The token ties two chains together. After this method returns, only the discard node pushed
    // on point owns it, so running that node destroys the token and ends the watch on the second
    // container. The watch also ends if the discard node is dropped without having run. point must
    // not be null.
    auto token = std::make_shared<int>(0);
    point->push(discard(token));
    return implement->second_driver->push(make_wait_watch(token));
}

node_ptr facade_t::push_order(counted_string_t name, std::function<void()> first,
                              std::function<void()> second) const {
    std::weak_ptr<implement_t> weak = owner;
    return callback([weak, name = std::move(name), first = std::move(first), second = std::move(second)] {
        auto o = weak.lock();
        // Without a scenario queue the order is dropped silently: neither first nor second is
        // called.
        if (!o || !o->scene_adv) return;
        core::ScriptCallEntry entry;
        // Name and functions are copied, not moved, because the captures of a non-mutable lambda
        // are const.
        entry.script = name;
        entry.before_call = first;
        entry.on_complete = second;
        o->scene_adv->push(std::move(entry));
    });
}

node_ptr facade_t::push_core_weak(std::weak_ptr<void> blocker) const {
    std::weak_ptr<implement_t> weak = owner;
    return callback([weak, blocker = std::move(blocker)] {
        auto o = weak.lock();
        // The skip setting is read when the node runs, so a change made after queueing still
        // counts. The blocker is held weakly and may have expired by then.
        if (!o || !o->core || !o->core->state || battle::BtlSkipEnable != 0) return;
        core::weak_queue_push(*o->core->state, blocker);
    });
}

// ---- the player and companion panels --------------------------------------------------------

node_ptr facade_t::set_pc_hp(double hp, double max_hp, bool at_once) const {
    // The panel commands receive the facade itself rather than the weak battle handle used by the
    // nodes built here.
    return make_set_pc_hp_command(*this, hp, max_hp, at_once);
}
node_ptr facade_t::set_pc_level(int32_t level) const {
    return make_set_pc_level_command(*this, level);
}
node_ptr facade_t::set_valet_hp(int32_t unit, double hp, double max_hp) const {
    return make_set_valet_hp_command(*this, unit, hp, max_hp);
}
node_ptr facade_t::set_valet_hp_by_valet(int32_t valet, double hp, double max_hp) const {
    // Here the companion is named by its valet id, whereas set_valet_hp goes by the unit id.
    return make_set_valet_hp_by_valet_command(*this, valet, hp, max_hp);
}
node_ptr facade_t::set_valet_level(int32_t unit, int32_t level) const {
    return make_set_valet_level_command(*this, unit, level);
}
node_ptr facade_t::add_valet_cockpit(int32_t unit, int32_t valet, int32_t level, double hp, double max_hp,
                                     int32_t rank, bool trailing) const {
    // rank and trailing travel together as one brace-initialised argument.
    return make_add_valet_cockpit_command(*this, unit, valet, level, hp, max_hp, {rank, trailing});
}
node_ptr facade_t::relocate_valets() const {
    return make_relocate_valets_command(*this);
}

// ---- subjects of other parts of the screen: they end at once -------------------------------

node_ptr facade_t::play_anime_state_tracked(int32_t unit, int32_t state, std::weak_ptr<void> slot,
                                            std::shared_ptr<void> kept) const {
    // The name is resolved now, while the actor and the slot are examined when the node starts.
    const std::string name = anime_state_name(state);
    // Copied to a local so that the lambda captures the pointer alone. Naming the member core
    // inside it would capture this and tie the node to the facade's lifetime.
    core::core_t* scene_core = core;
    return on_actor(unit, [=](actor_t& a) {
        if (a.figure && !name.empty() && !slot.expired())
            // The passive lasts as long as the slot: a watcher holds it until then.
            if (auto passive = a.figure->request_passive(name, state, 0); passive && scene_core)
                general::make_watcher(*scene_core, slot, {std::move(passive)});
        // Runs even when no passive was requested: what an earlier call kept is released in any
        // case, and a null kept leaves the list empty.
        a.anime_keep.clear();
        if (kept) a.anime_keep.push_back(kept);
    });
}
node_ptr facade_t::dead(int32_t unit, bool no_animation) const {
    return make_command<dead_t>(owner, unit, no_animation);
}
node_ptr facade_t::pop_exclamation(stratum::cell_t cell) const {
    std::weak_ptr<implement_t> weak = owner;
    return callback([weak, cell] {
        if (auto o = weak.lock(); o && o->cockpit) o->cockpit->pop_exclamation(cell);
    });
}
node_ptr facade_t::pop_kotodama_at(stratum::cell_t cell, int32_t word) const {
    std::weak_ptr<implement_t> weak = owner;
    return callback([weak, cell, word] {
        // Bits 20 to 23 of the word choose the picture: 0x00300000 gives 3 and so 1018. The mask
        // limits the result to 1015 through 1030.
        if (auto o = weak.lock(); o && o->cockpit) o->cockpit->pop_kotodama(cell, 1015 + ((word >> 20) & 15));
    });
}
node_ptr facade_t::pop_kotodama_at2(stratum::cell_t cell, int32_t) const {
    std::weak_ptr<implement_t> weak = owner;
    return callback([weak, cell] {
        // Uses one fixed number just below the range of pop_kotodama_at; the second argument is
        // ignored.
        if (auto o = weak.lock(); o && o->cockpit) o->cockpit->pop_kotodama(cell, 1014);
    });
}
std::shared_ptr<arrow_t> facade_t::make_arrow(const vec3& from, const vec3& to, float height) const {
    // Returns the arrow itself at once, not a node to be queued. The qualification keeps the call
    // from meaning this member.
    return Interface::make_arrow(implement->scene_3d, from, to, height);
}

// ---- actors ------------------------------------------------------------------------------------

node_ptr facade_t::keep_with_actor(int32_t unit, std::shared_ptr<void> object) const {
    // The function holds a reference of its own, so the object lives until both the actor and this
    // node have let go of it.
    return on_actor(unit, [object = std::move(object)](actor_t& a) {
        if (object) a.keep(object);
    });
}

double facade_t::get_anime_length(int32_t unit, const counted_string_t& name) const {
    auto a = implement->find_actor(unit);
    // Answered at the time of the call: an actor whose add_actor node has not run yet counts as
    // missing and gives 0.
    return a ? a->figure->anime_length(name.to_std_string()) : 0.0;
}

anime_record_t facade_t::find_anime(int32_t unit, const counted_string_t& name) const {
    auto a = implement->find_actor(unit);
    return a ? a->figure->anime_record(name.to_std_string()) : anime_record_t{};
}

anime_record_t facade_t::find_anime_by_race(int32_t key, const counted_string_t& name) const {
    // The returned pair stays in a local so that the figure outlives the reading of its record. No
    // actor on the field is needed.
    const implement_t::hidden_figure_t hidden = implement->make_hidden_puppet(key);
    return hidden.first ? hidden.first->anime_record(name.to_std_string()) : anime_record_t{};
}

node_ptr facade_t::add_actor(std::shared_ptr<actor_init_t> init) const {
    std::weak_ptr<implement_t> weak = owner;
    // The shared pointer keeps the description alive until the node runs, since add_actor is given
    // only a raw pointer to it.
    return callback([weak, init = std::move(init)] {
        if (auto o = weak.lock()) o->add_actor(init.get());
    });
}

node_ptr facade_t::erase_actor(int32_t unit) const {
    std::weak_ptr<implement_t> weak = owner;
    return callback([weak, unit] {
        if (auto o = weak.lock()) o->erase_actor(unit);
    });
}

std::array<float, 2> facade_t::get_actor_size(int32_t unit) const {
    auto a = implement->find_actor(unit);
    if (!a) return {0.0f, 0.0f};
    const float w = a->record_.width_factor(), h = a->record_.height_factor();
    // A factor of 2, a horizontal scale of 1 and a height_factor of 1.5 give a width of 15. A NaN
    // factor means plain 5 for the width and 1 for the height, with no scaling applied.
    const float width = std::isnan(w) ? 5.0f : w * 5.0f * a->figure->horizontal * a->height_factor;
    const float height = std::isnan(h) ? 1.0f : a->figure->vertical * h * a->height_factor;
    return {width, height};
}

node_ptr facade_t::set_direction(int32_t unit, int32_t direction, bool tilt_by_screen,
                                 int32_t refresh_flag) const {
    std::weak_ptr<implement_t> weak = owner;
    const bool refresh = refresh_flag != 0;
    return on_actor(unit, [=](actor_t& a) {
        float sign = 0.0f;
        bool tilt = false;
        vec3 screen{};
        auto o = weak.lock();
        // Projected when the node starts, with the camera and the drawn position of that moment.
        // If the projection fails, sign stays 0 and tilt stays false, and only the direction is
        // applied.
        if (tilt_by_screen && o && o->project_to_screen(a.drawn_position, screen)) {
            // The quarters are those of the configured screen, whatever the viewport.
            const graphic::draw_device_i* device = graphic::draw_device;
            const float width = device ? static_cast<float>(device->screen_width()) : 1280.0f;
            const float height = device ? static_cast<float>(device->screen_height()) : 720.0f;
            const bool left = width * 0.5f > screen.x;
            const bool upper = height * 0.5f > screen.y;
            // The upper left and lower right quarters give -1, the other two 1. On a 1280 by 720
            // screen, (200, 100) is left and upper and gives -1, while (1000, 100) gives 1. A
            // point exactly on a centre line counts as right or lower.
            sign = left == upper ? -1.0f : 1.0f;
            tilt = true;
        }
        a.set_direction(direction, sign, tilt, refresh);
    });
}

namespace {
void place(actor_t& a, stratum::cell_t cell, vec3 p) {
    // Both values are tested before anything is written, so a rejected point changes neither the
    // cell nor the position and the two stay in step. The height is not tested here.
    if (std::isnan(p.x) || std::isnan(p.z)) return;
    a.set_cell(cell);
    a.set_position(p);
}
}  // namespace

node_ptr facade_t::place_at_cell(int32_t unit, stratum::cell_t cell) const {
    return on_actor(unit, [cell](actor_t& a) {
        vec3 p = cell_world(cell);
        // The actor keeps its present ground height; only the horizontal place changes.
        p.y = a.ground.y;
        place(a, cell, p);
    });
}

node_ptr facade_t::make_place_at_cell_command(int32_t unit, stratum::cell_t cell) const {
    return place_at_cell(unit, cell);
}

node_ptr facade_t::place_at_cell_height(int32_t unit, int32_t x, int32_t y, float height) const {
    return on_actor(unit, [=](actor_t& a) {
        vec3 p = cell_world({x, y});
        // A NaN height puts the actor at 0, whereas set_height takes NaN as a request to change
        // nothing.
        p.y = std::isnan(height) ? 0.0f : height;
        place(a, {x, y}, p);
    });
}

node_ptr facade_t::place_at(int32_t unit, float x, float y, float height) const {
    return on_actor(unit, [=](actor_t& a) {
        const vec3 p = stratum::grid_to_world3({x, y}, height);
        // The position keeps the fraction of the grid point, while the cell is the one that
        // float2_to_cell derives from it.
        place(a, stratum::float2_to_cell({x, y}), p);
    });
}

node_ptr facade_t::set_height(int32_t unit, double height) const {
    return on_actor(unit, [height](actor_t& a) {
        if (std::isnan(height)) return;
        // x and z are taken from the ground position, and the actor's cell is left alone.
        a.set_position({a.ground.x, static_cast<float>(height), a.ground.z});
    });
}

node_ptr facade_t::scale_actor(int32_t unit, float target, double seconds) const {
    return on_actor(unit, [=](actor_t& a) { a.scale(target, seconds); });
}

node_ptr facade_t::set_alpha(int32_t unit, double alpha, double total, double fade_in,
                             double fade_out) const {
    return on_actor(unit, [=](actor_t& a) { a.time_alpha(alpha, total, fade_in, fade_out); });
}

node_ptr facade_t::set_actor_visible(int32_t unit, bool show, bool immediate) const {
    return on_actor(unit, [=](actor_t& a) { a.set_visible(show, immediate); });
}

node_ptr facade_t::show_actor(int32_t unit, std::weak_ptr<void> requester, bool instant_in, bool instant_out,
                              int32_t priority) const {
    return on_actor(unit,
                    [=](actor_t& a) { a.push_show(requester, instant_in, instant_out, priority, false); });
}

node_ptr facade_t::hide_actor(int32_t unit, std::weak_ptr<void> requester, bool instant_in, bool instant_out,
                              int32_t priority) const {
    return on_actor(unit,
                    [=](actor_t& a) { a.push_show(requester, instant_in, instant_out, priority, true); });
}

node_ptr facade_t::make_show_actor_command(int32_t unit, show_hide_request request) const {
    // at_once becomes instant_in, next_at_once becomes instant_out and fade_kind becomes the
    // priority. Only the owner is moved out of the request, so the other fields remain readable in
    // the same call.
    return show_actor(unit, std::move(request.owner), request.at_once, request.next_at_once,
                      request.fade_kind);
}

node_ptr facade_t::make_hide_actor_command(int32_t unit, show_hide_request request) const {
    return hide_actor(unit, std::move(request.owner), request.at_once, request.next_at_once,
                      request.fade_kind);
}

bool facade_t::has_actor(int32_t unit) const {
    return implement->find_actor(unit) != nullptr;
}

std::shared_ptr<puppet::locater_t> facade_t::find_actor_locater(int32_t unit) const {
    auto a = implement->find_actor(unit);
    return a ? std::shared_ptr<puppet::locater_t>(a->figure->make_locater(nullptr)) : nullptr;
}

bool facade_t::is_actor_hidden(int32_t unit) const {
    auto a = implement->find_actor(unit);
    // An unknown unit counts as not hidden, so ask has_actor as well where the difference matters.
    return a && a->hidden_by_requests();
}

node_ptr facade_t::hold_actor_parts(int32_t unit, std::shared_ptr<void> requester) const {
    std::weak_ptr<implement_t> weak = owner;
    // A plain callback rather than on_actor: the node carries no unit, so the actor barriers do
    // not match it. It holds the requester strongly for as long as the function exists.
    return callback([weak, unit, requester = std::move(requester)] {
        auto o = weak.lock();
        if (!o || !requester) return;
        auto it = o->actors.find(unit);
        if (it == o->actors.end()) return;
        // An actor without a pause group is passed over and nothing is held.
        if (it->second->pause_group) it->second->hold_invert_color(requester, false);
    });
}

// ---- motions ---------------------------------------------------------------------------------------

node_ptr facade_t::run(int32_t unit, stratum::cell_t cell, double seconds_per_cell) const {
    // The clamp comes before the negation, so run_t is never given a positive time: 0.25 arrives
    // as -0.25, and a negative argument as zero. fly passes its clamped time on unnegated.
    return make_command<run_t>(owner, unit, cell, -std::max(seconds_per_cell, 0.0), 1.0);
}

node_ptr facade_t::fly(int32_t unit, stratum::cell_t cell, double seconds) const {
    return make_command<fly_t>(owner, unit, cell, std::max(seconds, 0.0), 1.0);
}

node_ptr facade_t::move2(int32_t unit, bool, const stratum::both_edge_t& area, int32_t direction,
                         double seconds, bool smoke) const {
    // Only the begin corner of the area is used, and the unnamed bool has no effect.
    return make_command<move2_t>(owner, unit, area.begin, direction, seconds, smoke);
}

node_ptr facade_t::recipro(int32_t unit, const stratum::both_edge_t& home, stratum::float2_t point, double d1,
                           double d2, double d3) const {
    const std::array<float, 2> at{point.x, point.z};
    return make_command<recipro_t>(owner, unit, home.begin, at, d1, d2, d3);
}

node_ptr facade_t::step(int32_t unit, stratum::cell_t cell, int32_t direction, float out_height,
                        double out_time, double hold, double back_time, std::shared_ptr<void> warp,
                        float distance, float back_height) const {
    // The final null means that there is no target point, so the step is described by direction
    // and distance.
    return make_command<step_t>(owner, unit, cell, direction, out_height, out_time, hold, back_time,
                                std::move(warp), distance, back_height, nullptr);
}

node_ptr facade_t::step(int32_t unit, const stratum::both_edge_t& area, int32_t direction, float out_height,
                        double out_time, double hold, double back_time, std::shared_ptr<warp_t> warp,
                        float distance, float back_height) const {
    return make_command<step_t>(owner, unit, area.begin, direction, out_height, out_time, hold, back_time,
                                std::move(warp), distance, back_height, nullptr);
}

node_ptr facade_t::step_toward(int32_t unit, const stratum::both_edge_t& area, int32_t direction,
                               float out_height, double out_time, double hold, double back_time,
                               std::shared_ptr<warp_t> warp, stratum::float2_t point,
                               float back_height) const {
    const std::array<float, 2> at{point.x, point.z};
    // The distance is 0 here because the point takes its place. The pointer refers to a local
    // array and is valid only during this call.
    return make_command<step_t>(owner, unit, area.begin, direction, out_height, out_time, hold, back_time,
                                std::move(warp), 0.0f, back_height, &at);
}

node_ptr facade_t::step_blow(int32_t unit, stratum::cell_t cell, int32_t direction, float height,
                             double out_time, double hold, double back_time, float distance) const {
    // The height goes into the back height while the out height is 0, the reverse of a step that
    // rises on its way out. No warp is attached.
    return make_command<step_t>(owner, unit, cell, direction, 0.0f, out_time, hold, back_time, nullptr,
                                distance, height, nullptr);
}

node_ptr facade_t::dynamic(int32_t unit, int32_t partner, const std::string& point, double seconds,
                           float arc_height) const {
    return make_command<dynamic_t>(owner, unit, partner, point, seconds, arc_height);
}

node_ptr facade_t::dynamic_combine(int32_t unit, int32_t, int32_t, int32_t, int32_t partner, int32_t,
                                   double seconds, int32_t arc_height) const {
    // Only unit, partner, time and arc height are passed on; the other ids are ignored and the
    // point name is left empty.
    return dynamic(unit, partner, std::string(), seconds, static_cast<float>(arc_height));
}

node_ptr facade_t::unit_wait(int32_t unit, std::weak_ptr<void> token) const {
    return make_command<unit_wait_t>(owner, unit, std::move(token));
}

node_ptr facade_t::launch(int32_t unit) const {
    return make_command<launch_t>(owner, unit);
}

node_ptr facade_t::toss(int32_t unit, float height, float, double duration, double span, float) const {
    // The two unnamed float arguments do not reach the command.
    return make_command<toss_t>(owner, unit, height, duration, span);
}

node_ptr facade_t::subside(int32_t unit, double rate) const {
    return make_command<subside_t>(owner, unit, rate);
}

node_ptr facade_t::drop(int32_t unit, double rate) const {
    return make_command<drop_t>(owner, unit, rate);
}

node_ptr facade_t::hiscale(int32_t unit, std::shared_ptr<void> token, float reference_height,
                           float target_scale) const {
    // The token arrives as a strong pointer but is handed over weakly, so the command does not
    // prolong its life: the caller has to hold it for as long as the effect is wanted. blur works
    // the same way.
    return make_command<hiscale_t>(owner, unit, std::weak_ptr<void>(token), reference_height, target_scale);
}

node_ptr facade_t::blur(int32_t unit, std::shared_ptr<void> token) const {
    return make_command<blur_t>(owner, unit, std::weak_ptr<void>(token));
}

// ---- the log ------------------------------------------------------------------------------------------

node_ptr facade_t::log(uint64_t serial, counted_string_t text) const {
    std::weak_ptr<implement_t> weak = owner;
    return callback([weak, serial, text = std::move(text)] {
        // The text is stored in the node and reaches the log when the node runs, so lines appear
        // in step with the other queued commands. No guard is given.
        if (auto o = weak.lock(); o && o->cockpit) o->cockpit->add_log(serial, text, {});
    });
}

node_ptr facade_t::log_guarded(uint64_t serial, counted_string_t text, std::shared_ptr<bool> skip,
                               std::weak_ptr<void> guard) const {
    std::weak_ptr<implement_t> weak = owner;
    return callback([weak, serial, text = std::move(text), guard = std::move(guard), skip = std::move(skip)] {
        // Read when the node runs, so the caller can still cancel a queued line by setting the
        // shared flag. A null flag means the line is not skipped.
        if (skip && *skip) return;
        if (auto o = weak.lock(); o && o->cockpit) o->cockpit->add_log(serial, text, guard);
    });
}

void facade_t::log_history_text(std::ostream& out) const {
    // Writes at once, not through a node, so lines still waiting in a container are not included.
    if (implement->cockpit) implement->cockpit->log_history_text(out);
}

}  // namespace quenlow::Interface

namespace quenlow::Interface {

namespace {

std::vector<sound::voice_t> to_voices(const std::vector<voice_entry>& entries) {
    std::vector<sound::voice_t> voices;
    voices.reserve(entries.size());
    // The three numbers are copied in order and the sequence of the candidates is kept.
    for (const auto& e : entries) voices.push_back({e[0], e[1], e[2]});
    return voices;
}

follow_ups_t to_follow_ups(const std::set<voice_entry>& entries) {
    follow_ups_t map;
    // The first number becomes the key and the other two its value: {4, 7, 2} is stored as 4 with
    // (7, 2).
    for (const auto& e : entries) map.emplace(e[0], std::make_pair(e[1], e[2]));
    return map;
}

}  // namespace

// ---- camera, light and sound ---------------------------------------------------------------------

node_ptr facade_t::regard(int32_t unit) const {
    std::weak_ptr<implement_t> weak = owner;
    return callback([weak, unit] {
        if (auto o = weak.lock()) o->regard(unit);
    });
}

node_ptr facade_t::end_regard() const {
    std::weak_ptr<implement_t> weak = owner;
    return callback([weak] {
        // Only the regard target is cleared. The focus set by set_focus remains, and regard_focus
        // falls back to it.
        if (auto o = weak.lock()) o->camera.regard_target.reset();
    });
}

node_ptr facade_t::regard_focus() const {
    std::weak_ptr<implement_t> weak = owner;
    return callback([weak] {
        auto o = weak.lock();
        if (!o) return;
        // An active regard takes precedence; the focus is used only without one. It is locked
        // first, so a focused actor that has gone leaves the camera as it was.
        if (o->is_regarding()) {
            o->update_regard();
        } else if (auto f = o->camera.focus.lock()) {
            if (auto* layer = o->layer_3d()) layer->look_at(f->drawn_position, {0.0f, 0.0f, 0.0f});
        }
    });
}

node_ptr facade_t::set_focus(int32_t unit) const {
    std::weak_ptr<implement_t> weak = owner;
    return callback([weak, unit] {
        auto o = weak.lock();
        if (!o) return;
        // An unknown unit leaves the previous focus in place instead of clearing it.
        if (auto a = o->find_actor(unit)) o->camera.focus = a;
    });
}

node_ptr facade_t::reset_actor_motion() const {
    std::weak_ptr<implement_t> weak = owner;
    return callback([weak] {
        if (auto o = weak.lock())
            for (auto& [unit, a] : o->actors) a->motion_time = 0.0;
    });
}

node_ptr facade_t::look_at(int32_t, stratum::float2_t cell, float height) const {
    std::weak_ptr<implement_t> weak = owner;
    return callback([weak, cell, height] {
        const vec3 p = stratum::grid_to_world3(cell, height);
        // The speed is given as kNaN here and in look_at2, while look_at3 and look_at_world pass
        // on the caller's value. The leading integer argument is unused in all four.
        if (auto o = weak.lock()) o->look_at_point(p.x, p.y, p.z, kNaN);
    });
}

node_ptr facade_t::look_at2(int32_t, const stratum::both_edge_t& area, float height) const {
    std::weak_ptr<implement_t> weak = owner;
    return callback([weak, area, height] {
        vec3 p = stratum::grid_area_center_world(area);
        // A NaN height leaves the centre of the area at its own height; a number is added to that
        // height, not put in its place.
        if (!std::isnan(height)) p.y += height;
        if (auto o = weak.lock()) o->look_at_point(p.x, p.y, p.z, kNaN);
    });
}

node_ptr facade_t::look_at3(int32_t, stratum::cell_t cell, float height, float speed) const {
    std::weak_ptr<implement_t> weak = owner;
    return callback([weak, cell, height, speed] {
        const vec3 p = stratum::grid_to_world3(stratum::cell_to_float2(cell), height);
        if (auto o = weak.lock()) o->look_at_point(p.x, p.y, p.z, speed);
    });
}

node_ptr facade_t::look_at_world(int32_t, const vec3& point, float speed) const {
    std::weak_ptr<implement_t> weak = owner;
    return callback([weak, point, speed] {
        if (auto o = weak.lock()) o->look_at_point(point.x, point.y, point.z, speed);
    });
}

node_ptr facade_t::set_view(float yaw, float pitch, float distance, float speed) const {
    std::weak_ptr<implement_t> weak = owner;
    // All the names used inside are parameters or locals, so the capture by value does not take in
    // this. The same holds for set_camera and shake.
    return callback([=] {
        if (auto o = weak.lock()) o->set_view(yaw, pitch, distance, speed);
    });
}

node_ptr facade_t::set_camera(float fov, float aspect, float speed) const {
    std::weak_ptr<implement_t> weak = owner;
    return callback([=] {
        if (auto o = weak.lock()) o->set_perspective(fov, aspect, speed);
    });
}

node_ptr facade_t::shake(float amplitude, double duration) const {
    std::weak_ptr<implement_t> weak = owner;
    return callback([=] {
        auto o = weak.lock();
        // The battle may exist without a 3D layer, so both are tested before the shake is added.
        if (auto* layer = o ? o->layer_3d() : nullptr) layer->add_shake(amplitude, duration);
    });
}

node_ptr facade_t::light(std::shared_ptr<void> light_owner, const platform::d3d::Light& l, double fade_in,
                         double fade_out) const {
    std::weak_ptr<implement_t> weak = owner;
    // The command keeps the owner only weakly: the light lasts as long as the caller's.
    std::weak_ptr<void> watched = light_owner;
    const bool given = light_owner != nullptr;
    return callback([weak, watched, given, l, fade_in, fade_out] {
        auto o = weak.lock();
        // The owner is held strongly for the length of this call, so it cannot disappear while the
        // light is being made. If it died before the node ran, no light appears.
        auto held = watched.lock();
        if (!o || !given || !held || !o->core) return;
        auto node = o->light(held, l, fade_in, fade_out);
        // A light that got no valid slot is dropped here, before it is registered with the core.
        if (!node->slot_valid) return;
        o->core->advancers.add(node);
        o->core->adopt(node);
    });
}

namespace {

void play_sound(const char* name, float volume) {
    sound::play(name ? name : "", volume, 0.0f);
}

}  // namespace

node_ptr facade_t::play_se(counted_string_t name, float volume) const {
    // No battle handle is involved, so the sound plays whenever the node runs, even if the battle
    // has ended.
    return callback([name = std::move(name), volume] { play_sound(name.c_str(), volume); });
}

node_ptr facade_t::play_se2(counted_string_t name, float volume) const {
    return play_se(std::move(name), volume);
}

node_ptr facade_t::play_se_cstr(const char* name, float volume) const {
    // The text is copied now, because the caller's characters may be gone when the node runs. A
    // null name becomes an empty string.
    return callback([text = std::string(name ? name : ""), volume] { play_sound(text.c_str(), volume); });
}

node_ptr facade_t::music_control(int32_t mode) const {
    // Qualified so that the free function is called and not this member.
    return callback([mode] { Interface::music_control(mode); });
}

// ---- voices ---------------------------------------------------------------------------------------

node_ptr facade_t::voice(int32_t speaker, int32_t category, const follow_ups_t& follow_ups) const {
    std::weak_ptr<implement_t> weak = owner;
    return callback([weak, speaker, category, follow_ups] {
        if (auto o = weak.lock()) request_voice(o->core, {speaker, 0, category}, follow_ups);
    });
}

node_ptr facade_t::speak(const std::shared_ptr<std::vector<sound::voice_t>>& candidates,
                         const follow_ups_t& follow_ups) const {
    std::weak_ptr<implement_t> weak = owner;
    // The candidate list is shared, not copied, so changes made to it before the node runs are
    // heard. The follow-ups are copied.
    return callback([weak, candidates, follow_ups] {
        auto o = weak.lock();
        if (o && candidates) request_voices(o->core, *candidates, follow_ups);
    });
}

node_ptr facade_t::speak_voices(const std::vector<sound::voice_t>& candidates,
                                const follow_ups_t& follow_ups) const {
    // Makes a list of its own, so the caller's vector may change or die after the call.
    return speak(std::make_shared<std::vector<sound::voice_t>>(candidates), follow_ups);
}

node_ptr facade_t::speak_subject(const std::vector<voice_entry>& voices,
                                 const std::set<voice_entry>& follow_ups) const {
    return speak_voices(to_voices(voices), to_follow_ups(follow_ups));
}

node_ptr facade_t::make_voice_command(int32_t speaker, int32_t category,
                                      std::set<voice_entry> follow_ups) const {
    return voice(speaker, category, to_follow_ups(follow_ups));
}

node_ptr facade_t::speak(std::shared_ptr<const std::vector<voice_entry>> candidates,
                         std::set<int32_t>) const {
    // The category set carries no follow-up voices: the candidates speak without any.
    if (!candidates) return callback({});
    return speak_voices(to_voices(*candidates), {});
}

}  // namespace quenlow::Interface

namespace quenlow::Interface {

// ---- markers ----------------------------------------------------------------------------------------

node_ptr facade_t::set_markers(std::set<int32_t> in_view) const {
    std::weak_ptr<implement_t> weak = owner;
    return callback([weak, in_view = std::move(in_view)] {
        auto o = weak.lock();
        if (!o) return;
        for (auto& [unit, a] : o->actors) {
            // The set replaces the earlier view as a whole: an actor that is not in it is marked
            // as out of view, and each actor is evaluated again straight away.
            a->marker_in_view = in_view.count(unit) != 0;
            evaluate_marker(*a, o->markers);
        }
    });
}

node_ptr facade_t::reset_markers(std::set<int32_t> units) const {
    std::weak_ptr<implement_t> weak = owner;
    return callback([weak, units = std::move(units)] {
        auto o = weak.lock();
        if (!o) return;
        for (auto& [unit, a] : o->actors)
            if (units.count(unit)) reset_marker(*a, o->markers);
    });
}

node_ptr facade_t::update_markers() const {
    std::weak_ptr<implement_t> weak = owner;
    return callback([weak] {
        if (auto o = weak.lock()) o->update_markers();
    });
}

node_ptr facade_t::set_marker_value(int32_t word) const {
    std::weak_ptr<implement_t> weak = owner;
    return callback([weak, word] {
        // Stores the value and nothing more; no marker is evaluated again by this node.
        if (auto o = weak.lock()) o->markers.detection = word;
    });
}

node_ptr facade_t::touch_radar(std::vector<uint32_t> cells) const {
    std::weak_ptr<implement_t> weak = owner;
    return callback([weak, cells = std::move(cells)] {
        if (auto o = weak.lock(); o && o->cockpit) o->cockpit->touch_radar(cells);
    });
}

node_ptr facade_t::clear_radar_entry(int32_t kind) const {
    std::weak_ptr<implement_t> weak = owner;
    return callback([weak, kind] {
        if (auto o = weak.lock(); o && o->cockpit) o->cockpit->reset_radar_count(kind);
    });
}

node_ptr facade_t::set_marker_blind(bool blind) const {
    // The flag is reached through a function that returns a reference and does not belong to the
    // battle object, so it is set even after the battle has ended.
    return callback([blind] { marker_blind() = blind; });
}

node_ptr facade_t::hide_marker(int32_t unit, std::weak_ptr<void> concealer) const {
    std::weak_ptr<implement_t> weak = owner;
    return on_actor(unit, [weak, concealer = std::move(concealer)](actor_t& a) {
        // The actor comes from on_actor, but the marker state belongs to the battle, which
        // therefore has to be locked here as well.
        if (auto o = weak.lock()) conceal_marker(a, o->markers, concealer);
    });
}

node_ptr facade_t::attach_to_actor(int32_t unit, std::weak_ptr<void> suppressor) const {
    return on_actor(unit, [suppressor = std::move(suppressor)](actor_t& a) {
        if (suppressor.expired()) return;
        // Expired entries are removed from the back only: [live, dead, dead] becomes [live, new],
        // while a dead entry below a live one stays until it reaches the back.
        while (!a.radar_suppressors.empty() && a.radar_suppressors.back().expired())
            a.radar_suppressors.pop_back();
        a.radar_suppressors.push_back(suppressor);
    });
}

void facade_t::regate_markers(const std::set<int32_t>& in_view) const {
    // Acts at once, not through a node. The remembered markers are cleared before the loop so that
    // older ones play no part in it, and update_markers comes last so that it sees the new flags
    // of all actors.
    implement->markers.remembered.clear();
    implement->markers.serialized_current = false;
    for (auto& [unit, a] : implement->actors) {
        a->marker_in_view = in_view.count(unit) != 0;
        evaluate_marker(*a, implement->markers);
    }
    implement->update_markers();
}

void facade_t::backup_markers(tagged_writer_t& writer) const {
    implement->markers.backup(writer);
}

std::set<int32_t> facade_t::restore_markers(const tagged_node_t& document) const {
    // Returns the set of ids that restore gives and evaluates nothing itself. The set has the type
    // that regate_markers and set_markers take, so applying it is left to the caller.
    return implement->markers.restore(document);
}

}  // namespace quenlow::Interface
