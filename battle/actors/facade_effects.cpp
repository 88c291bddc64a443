// The facade's effect operations: pop-ups, the erase burst, single effects and
// effect orders. Positions and records are taken when an operation is called; the
// requests run when its command starts.
#include <bit>
#include <cmath>

#include "battle/actors/actor.h"
#include "battle/actors/actor_effects.h"
#include "battle/actors/auras.h"
#include "battle/actors/facade.h"
#include "battle/actors/time_stop.h"
#include "battle/stratum/grid.h"
#include "effects/basic/effect_request.h"
#include "puppet/model.h"
#include "sound/sound_cache.h"

namespace quenlow::Interface {

namespace {

// Above the unit's head: the area's world centre at the actor's height (0 without one).
vec3 popup_position(const facade_t& facade, stratum::float2_t cell, int32_t unit) {
    // The zero height is a placeholder: p.y is replaced just below, and only the ground position
    // is kept from this conversion.
    vec3 p = stratum::grid_to_world3(cell, 0.0f);
    const float height = facade.get_actor_size(unit)[1];
    // A NaN size means there is no height to use. Without this test the NaN would pass into the
    // position of the effect.
    p.y = std::isnan(height) ? 0.0f : height;
    return p;
}

EffectRequest popup_request(int32_t id, const vec3& position) {
    EffectRequest request;
    request.id = id;
    request.position = position;
    request.power = 1.0f;
    return request;
}

node_ptr number_popup(const facade_t& facade, const vec3& position, double amount, bool zero_as_damage) {
    // The sign picks the effect: -12 gives 687 and 12 gives 686. An amount of 0 gives 687 only
    // when zero_as_damage is set, otherwise 686.
    const bool damage = amount < 0.0 || (amount == 0.0 && zero_as_damage);
    EffectRequest request = popup_request(damage ? 687 : 686, position);
    // The bits of the number are stored in the float field unchanged, not converted to a float
    // value. Whatever reads param1 must cast the bits back, and arithmetic on it as a float would
    // be meaningless.
    request.param1 = std::bit_cast<float>(popup_number(amount));
    return make_command<callback_t>(facade.owner, [request] { play_interface_effect(request); });
}

}  // namespace

node_ptr facade_t::pop_subject_mark(const stratum::both_edge_t& area, int32_t unit) const {
    const EffectRequest request =
        popup_request(682, popup_position(*this, stratum::grid_area_center(area), unit));
    return callback([request] { play_interface_effect(request); });
}

node_ptr facade_t::pop_level_up(const stratum::both_edge_t& area, int32_t unit, bool with_sound) const {
    const EffectRequest request =
        popup_request(683, popup_position(*this, stratum::grid_area_center(area), unit));
    // Effect and sound share one command, so they start together; with_sound leaves out only the
    // sound.
    return callback([request, with_sound] {
        play_interface_effect(request);
        if (with_sound) sound::play("se076", 1.0f, 0.0f);
    });
}

node_ptr facade_t::pop_hp(const stratum::both_edge_t& area, int32_t unit, double amount,
                          bool zero_as_damage) const {
    return number_popup(*this, popup_position(*this, stratum::grid_area_center(area), unit), amount,
                        zero_as_damage);
}

node_ptr facade_t::pop_hp2(const stratum::both_edge_t& area, const stratum::both_edge_t& area2, int32_t unit,
                           double amount, int32_t zero_as_damage) const {
    // Differs from pop_hp only in the anchor, which is the joint centre of two areas, and in
    // taking the zero flag as an integer.
    return number_popup(*this, popup_position(*this, stratum::grid_area_pair_center(area, area2), unit),
                        amount, zero_as_damage != 0);
}

node_ptr facade_t::erase_actors_effect(int32_t unit, int32_t size) const {
    // The ground position is read from the actor when the command runs, so the puffs follow a unit
    // that has moved since the call. The pop-ups above keep the place they were given at the call.
    return on_actor(unit, [size](actor_t& a) { spawn_erase_puffs(a.ground, size); });
}

node_ptr facade_t::flash_unit(int32_t id, int32_t unit) const {
    std::weak_ptr<implement_t> weak = owner;
    return callback([weak, id, unit] {
        // The record is looked up when the command runs, not when it is made. An unknown id or a
        // vanished owner ends the command without any effect.
        const std::optional<singlyinf_t> record = find_singly(id);
        auto o = weak.lock();
        if (!record || !o) return;
        const vec3* at = o->actor_position(unit);
        // The position is copied before it is raised, so the actor's own position stays untouched.
        // A unit without an actor falls back to the world origin, still lifted by the record's
        // height.
        vec3 p = at ? *at : vec3{0, 0, 0};
        p.y += record->height();
        // Two effect ids are kept out of the general path: the bomb removal has its own player,
        // which takes the core and no position, and the flying item plays nothing here.
        if (record->effect_id() == kBombRemoveEffect)
            play_bomb_remove(o->core, false);
        else if (record->effect_id() != kFlyingItemEffect)
            play_interface_effect_toward(record->effect_id(), p, record->power());
    });
}

node_ptr facade_t::make_singly_command(int32_t id, const stratum::both_edge_t& source,
                                       std::vector<singly_entry> targets) const {
    std::vector<singly_target_t> list;
    list.reserve(targets.size());
    for (const singly_entry& t : targets) list.push_back({t.unit, t.area});
    implement_t* impl = implement;
    // The work is built during this call, from the source and target areas as they are now; only
    // running it is left to the command.
    auto work = make_singly_work(core, id, source, list,
                                 [impl](rs_volume_t& out, int32_t u) { return actor_volume(*impl, out, u); });
    return callback(std::move(work));
}

node_ptr facade_t::play_singly(int32_t id, const stratum::both_edge_t& source, int32_t unit,
                               const stratum::both_edge_t& target) const {
    // One target is a list of one, so single and multiple targets go through the same path.
    return make_singly_command(id, source, {{unit, target}});
}

std::array<double, 4> facade_t::effect_offsets(int32_t id, const stratum::both_edge_t& source,
                                               stratum::float2_t aim) const {
    return Interface::effect_offsets(id, source, aim);
}

node_ptr facade_t::play_effect(int32_t id, const stratum::both_edge_t& source, int32_t direction,
                               std::vector<stratum::float2_t> targets,
                               std::vector<stratum::float2_t> second_targets,
                               std::vector<stratum::cell_t> cells,
                               std::shared_ptr<puppet::locater_t> source_point) const {
    // Stays empty when no source point is given. Otherwise the lambda shares ownership of the
    // locater, so the point outlives the caller's handle, and it reads the position each time it
    // is called, not once here.
    source_adjuster_t adjuster;
    // The effect starts where the user's figure shows the point, not at its cell.
    if (source_point) adjuster = [source_point](vec3& p) { p = source_point->position(); };
    effect_order_targets_t lists{std::move(targets), std::move(second_targets), std::move(cells)};
    return callback(make_effect_order_work(owner, id, source, direction, lists, std::move(adjuster)));
}

node_ptr facade_t::change_aura(int32_t unit, int32_t code, float strength, bool on) const {
    return on_actor(unit, [=](actor_t& a) { set_aura(a, code, strength, on); });
}

node_ptr facade_t::the_world(std::function<void(std::shared_ptr<const void>)> keep) const {
    std::weak_ptr<implement_t> weak = owner;
    return callback([weak, keep = std::move(keep)] {
        auto o = weak.lock();
        if (!o) return;
        // The bundle must reach a holder: if keep is empty, this command's reference to it is
        // dropped as soon as the lambda returns.
        std::shared_ptr<const void> bundle = begin_time_stop(*o);
        if (keep) keep(std::move(bundle));
    });
}

node_ptr facade_t::show_dark(float level, int32_t key) const {
    return on_cockpit([level, key](cockpit_i& c) { c.show_dark(level, key); });
}

// ---- screen overlays: the cockpit keeps them --------------------------------------------------

node_ptr facade_t::show_scope(int32_t size_class, std::weak_ptr<void> scope_owner, bool visible) const {
    // The scope's owner is captured weakly and passed on weakly, so a waiting command does not
    // prolong its life.
    return on_cockpit([size_class, scope_owner = std::move(scope_owner), visible](cockpit_i& c) {
        c.show_scope(size_class, scope_owner, visible);
    });
}

node_ptr facade_t::show_loss(bool on, bool at_once) const {
    return on_cockpit([on, at_once](cockpit_i& c) { c.set_loss(on, at_once); });
}

// The second flag is accepted but has no influence on the command.
node_ptr facade_t::show_alert(bool on, bool) const {
    return on_cockpit([on](cockpit_i& c) { c.set_alert(on); });
}

node_ptr facade_t::set_miasma(int32_t level, bool at_once) const {
    return on_cockpit([level, at_once](cockpit_i& c) { c.set_miasma(level, at_once); });
}

node_ptr facade_t::fast_forward_auras() const {
    // The prefix selects the free function over this method of the same name. It takes no
    // arguments, so the call is not tied to a unit or to this facade.
    return callback([] { Interface::fast_forward_auras(); });
}

}  // namespace quenlow::Interface
