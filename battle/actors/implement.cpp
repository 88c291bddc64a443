/*
 * Keeps the battle's actors by unit id, together with what depends on them: the lookup cache, the
 * residua, the markers and the list of figures that walls fade for. `make_implement` builds the
 * object, asks the installed maker for a cockpit and adds the object to the core's advancers; each
 * advance then updates the camera's follow and rebuilds the fade list. An erased actor may live on
 * with other holders, so the registry, not the actor's lifetime, decides what a lookup finds.
 */
#include "battle/actors/implement.h"

#include <cmath>
#include <vector>

#include "battle/actors/auras.h"
#include "battle/actors/footer_gauges.h"
#include "battle/actors/time_stop.h"
#include "battle/stratum/grid.h"
#include "engine/core.h"
#include "field/subset_draw.h"
#include "puppet/core_scene.h"

namespace quenlow::Interface {

cockpit_maker_t& cockpit_maker() {
    // One slot for the whole process; a maker has to be in it before `make_implement` runs for
    // that battle to get a cockpit.
    static cockpit_maker_t maker;
    return maker;
}

footer_gauge_suppression_t& footer_gauge_suppression() {
    static footer_gauge_suppression_t slot;
    return slot;
}

namespace {

// The marker kinds the battle gives the player's actor and the other party members'.
constexpr int32_t kPlayerMarker = 13, kPartyMarker = 12;

// Hands the field the feet of the figure the camera follows and of the party's figures,
// so that a wall piece hiding one of them fades, wherever the look-at point leads.
void keep_led_figures_in_view(const std::map<int32_t, std::shared_ptr<actor_t>>& actors,
                              const std::shared_ptr<actor_t>& regarded) {
    // The list belongs to the field and is rebuilt from empty each time, so an erased actor drops
    // out at the next advance.
    std::vector<vec3>& figures = field::FadeFigures();
    figures.clear();
    for (const auto& [unit, actor] : actors) {
        if (!actor) continue;
        const bool led =
            actor->creation_marker_kind == kPlayerMarker || actor->creation_marker_kind == kPartyMarker;
        // The feet on the ground: a floating figure's bob would move its ray every frame and
        // have every wall tested again for a height that changes nothing a player sees.
        vec3 p = actor->drawn_position;
        p.y -= actor->placement_offset.y;
        // The regarded actor counts whatever its marker kind. A position with a NaN part is left
        // out, since no ray can be aimed at it.
        if ((led || actor == regarded) && !std::isnan(p.x) && !std::isnan(p.y) && !std::isnan(p.z))
            figures.push_back(p);
    }
}

}  // namespace

implement_t::implement_t(core::core_t* scene_core, core::has_adv_t* adv, const interface_t* owner_facade)
    : core(scene_core), scene_adv(adv), facade(owner_facade) {
    priority = kImplementPriority;
    if (core) scene_3d = dynamic_cast<core::has_3d_t*>(core->has_3d);
    // Without a core both drivers and the puppet scene stay null, while the residua map below is
    // made in either case.
    if (core) {
        main_driver = driver::make_driver_container(core->advancers, kMainDriverPriority);
        second_driver = driver::make_driver_container(core->advancers, kSecondDriverPriority);
        puppet_scene = puppet::core_scene_t::attach(*core);
    }
    residua = std::make_shared<std::map<int32_t, residuum_t>>();
}

implement_t::~implement_t() {
    // Actors go while the residua map still takes what they leave; the running
    // chains go last.
    actor_cache[0] = actor_cache[1] = {};
    actors.clear();
    // The field's list outlives this object, so it is emptied here; otherwise walls could go on
    // fading for figures of a finished battle.
    field::FadeFigures().clear();
}

void implement_t::advance(const inputter::state_t&) {
    // Every pass, running or not: the camera follows even while the scene is paused.
    update_regard();
    keep_led_figures_in_view(actors, camera.regard_target.lock());
}

int32_t implement_t::cell_link_at(stratum::cell_t cell) const {
    if (cell_link) return cell_link(cell);
    return static_cast<int32_t>(stratum::cell_to_grid_no(cell));
}

const core::has_3d_t::implement_t::projection_t* implement_t::screen_projection() const {
    if (!scene_3d) return nullptr;
    const auto& projection = scene_3d->layer().scene_projection();
    // Points into the 3D layer's own projection, not at a copy.
    return projection.projection_known ? &projection : nullptr;
}

bool implement_t::project_to_screen(const vec3& world, vec3& screen) const {
    const auto* projection = screen_projection();
    if (!projection) return false;
    // The matrix already combines view and projection, so it takes the last slot and the two
    // separate ones stay null.
    platform::d3d::Vec3Project(&screen, world, &projection->viewport, nullptr, nullptr,
                               &projection->view_projection);
    return true;
}

std::shared_ptr<actor_t> implement_t::add_actor(const actor_init_t* init) {
    auto* unit_init = dynamic_cast<const unit_actor_init_t*>(init);
    // A null `init` ends here too, because the cast of a null pointer gives null.
    if (!unit_init || unit_init->unit == 0) return nullptr;
    const actorinf_t* record = find_actorinf(unit_init->record_key);
    if (!record) return nullptr;
    // The unsigned cast sends negative directions out of range as well, so one test covers both
    // ends. Direction 2 gives 2 * 6.2831855 / 8 = 1.5708, a quarter turn; -1 or 8 gives NaN,
    // meaning no angle.
    const float angle = static_cast<uint32_t>(unit_init->direction) < 8u
                            ? static_cast<float>(unit_init->direction) * 6.2831855f * 0.125f
                            : std::numeric_limits<float>::quiet_NaN();
    const vec3 position = cell_world(unit_init->cell);
    auto actor = pre_shared::make_pre_shared<actor_t>(*this, *unit_init, record, position, angle);
    ++actor_serial;
    // A second actor for the same unit takes the first one's place in the registry.
    actors[unit_init->unit] = actor;
    if (actor_cache[0].unit != 0) actor_cache[1] = actor_cache[0];
    actor_cache[0] = {unit_init->unit, actor};
    // The creation's aura, whose strength is also the one the record's own auras take,
    // then those, then a running time stop.
    actor->aura_strength = unit_init->aura_strength;
    if (unit_init->aura_code != 0) set_aura(*actor, unit_init->aura_code, unit_init->aura_strength, true);
    constexpr std::pair<actor_flag, int32_t> kRecordAuras[] = {
        {kAuraOne, 1}, {kAuraThree, 3}, {kAuraFour, 4}};
    for (const auto& [flag, code] : kRecordAuras)
        if (actor->record_.has(flag)) set_aura_code(*actor, code, true);
    join_time_stop(*this, *actor);
    return actor;
}

void implement_t::erase_actor(int32_t unit) {
    if (unit == 0) return;
    if (auto it = actors.find(unit); it != actors.end()) {
        std::shared_ptr<actor_t> actor = std::move(it->second);
        // The actor holds its own zero-alpha token, so it stays hidden for as long as another
        // holder keeps it alive.
        actor->creation_keep.push_back(actor->make_alpha_token(0.0));
        actors.erase(it);
    }
    // Clearing the unit is needed because the weak pointer of an erased actor still locks while
    // someone holds it, and `find_actor` would return it.
    for (auto& entry : actor_cache)
        if (entry.unit == unit) entry.unit = 0;
    if (cockpit) cockpit->remove_valet_cockpit(unit, false);
}

std::shared_ptr<actor_t> implement_t::find_actor(int32_t unit) {
    if (unit == 0) return nullptr;
    if (actor_cache[0].unit == unit)
        if (auto a = actor_cache[0].actor.lock()) return a;
    if (actor_cache[1].unit == unit)
        if (auto a = actor_cache[1].actor.lock()) {
            // The latest hit moves to the front, so lookups that alternate between two units stay
            // in the cache.
            std::swap(actor_cache[0], actor_cache[1]);
            return a;
        }
    ++registry_searches;
    auto it = actors.find(unit);
    if (it == actors.end()) return nullptr;
    // The front entry moves back and the older one is lost: with units 5 and 7 cached, a search
    // that finds 9 leaves 9 and 5.
    if (actor_cache[0].unit != 0) actor_cache[1] = actor_cache[0];
    actor_cache[0] = {unit, it->second};
    return it->second;
}

const action_informer_t* implement_t::find_informer(int32_t unit) {
    if (unit == 0) return nullptr;
    // A live actor hides a residuum of the same unit. The pointer owns nothing, so it must not be
    // kept past the actor's end or the residuum's removal.
    if (auto a = find_actor(unit)) return a.get();
    if (residua)
        if (auto it = residua->find(unit); it != residua->end()) return &it->second;
    return nullptr;
}

void implement_t::age_residua() {
    if (!residua) return;
    for (auto it = residua->begin(); it != residua->end();) {
        // The age grows before the test, so a residuum at 0 survives two calls and goes at the
        // third.
        if (++it->second.word_ >= kResiduumTurns)
            it = residua->erase(it);
        else
            ++it;
    }
}

// The result is never null: a unit without an actor gives a shared zero vector. For a live actor
// it points at the position itself, so later moves show through it.
const vec3* implement_t::actor_position(int32_t unit) {
    static const vec3 zero{0, 0, 0};
    if (auto a = find_actor(unit)) return &a->drawn_position;
    return &zero;
}

std::shared_ptr<implement_t> make_implement(core::core_t* core, core::has_adv_t* scene_adv,
                                            const interface_t* facade) {
    auto implement = pre_shared::make_pre_shared<implement_t>(core, scene_adv, facade);
    // The maker gets the finished object, and the cockpit is in place before the first advance can
    // run.
    if (cockpit_maker()) implement->cockpit = cockpit_maker()(*implement);
    if (core) core->advancers.add(implement);
    return implement;
}

}  // namespace quenlow::Interface

namespace quenlow::Interface {

void implement_t::update_markers() {
    for (auto& [unit, actor] : actors) evaluate_marker(*actor, markers);
    const bool reveal = (markers.detection & 1) != 0;
    if (reveal == markers.last_floor_reveal) return;
    // Stored before the callbacks, so they run once per change of bit 0: detection 2 to 3 reveals,
    // 3 to 2 hides, 2 to 4 calls neither.
    markers.last_floor_reveal = reveal;
    if (markers.floor_reveal) markers.floor_reveal(reveal);
    if (markers.redraw_radar) markers.redraw_radar();
}

}  // namespace quenlow::Interface
