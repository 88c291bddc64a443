/*
 * Wraps changes to the battle's panels as commands that can be queued and take effect when they
 * run. Each maker packs its arguments into a small function, and cockpit_command wraps that in a
 * callback which looks up the battle and its cockpit at run time. Nothing touches the cockpit
 * while a command is being made.
 */
#include "battle/actors/panel_commands.h"

#include <functional>
#include <utility>

#include "battle/actors/commands.h"
#include "battle/actors/facade.h"

namespace quenlow::Interface {

namespace {

// A callback command that runs `f` on the cockpit of the facade's battle.
node_ptr cockpit_command(const facade_t& facade, std::function<void(cockpit_i&)> f) {
    // The callback keeps this weak pointer and not the facade reference, which may no longer be
    // valid when the command runs. It also keeps a waiting command from holding the battle alive.
    std::weak_ptr<implement_t> weak = facade.owner;
    return make_command<callback_t>(weak, [weak, f = std::move(f)] {
        if (auto o = weak.lock(); o && o->cockpit) f(*o->cockpit);
    });
}

}  // namespace

node_ptr make_set_mp_command(const facade_t& facade, int32_t value, int32_t max_mp, bool immediate) {
    // The values are copied when the command is made, so later changes to the caller's variables
    // do not reach the panel. The other makers capture in the same way.
    return cockpit_command(facade, [=](cockpit_i& c) { c.set_mp(value, max_mp, immediate); });
}

node_ptr make_set_pc_hp_command(const facade_t& facade, double hp, double max_hp, bool at_once) {
    return cockpit_command(facade, [=](cockpit_i& c) { c.set_pc_hp(hp, max_hp, at_once); });
}

node_ptr make_set_pc_level_command(const facade_t& facade, int32_t level) {
    return cockpit_command(facade, [=](cockpit_i& c) { c.set_pc_level(level); });
}

node_ptr make_set_pc_face_command(const facade_t& facade, int32_t unit) {
    return cockpit_command(facade, [=](cockpit_i& c) { c.set_pc_face(unit); });
}

node_ptr make_add_valet_cockpit_command(const facade_t& facade, int32_t unit, int32_t valet, int32_t level,
                                        double hp, double max_hp, valet_order_t order) {
    return cockpit_command(facade, [=](cockpit_i& c) { c.add_valet(unit, valet, level, hp, max_hp, order); });
}

node_ptr make_relocate_valets_command(const facade_t& facade) {
    return cockpit_command(facade, [](cockpit_i& c) { c.relocate_valets_now(); });
}

node_ptr make_set_valet_hp_command(const facade_t& facade, int32_t unit, double hp, double max_hp) {
    return cockpit_command(facade, [=](cockpit_i& c) { c.set_valet_hp(unit, hp, max_hp); });
}

// Selects the panel by valet and not by unit; both are plain int32_t, so the compiler will not
// catch a mix-up.
node_ptr make_set_valet_hp_by_valet_command(const facade_t& facade, int32_t valet, double hp, double max_hp) {
    return cockpit_command(facade, [=](cockpit_i& c) { c.set_valet_hp_by_valet(valet, hp, max_hp); });
}

node_ptr make_set_valet_level_command(const facade_t& facade, int32_t unit, int32_t level) {
    return cockpit_command(facade, [=](cockpit_i& c) { c.set_valet_level(unit, level); });
}

node_ptr make_set_valet_level_by_valet_command(const facade_t& facade, int32_t valet, int32_t level) {
    return cockpit_command(facade, [=](cockpit_i& c) { c.set_valet_level_by_valet(valet, level); });
}

}  // namespace quenlow::Interface
