/*
 * Carries the commands through their life: registration with the scene core, the moment work, the
 * actor lookup and the waits, plus the predicates by which barriers pick nodes. A sustained
 * command enters the core's containers in on_start, and its advance then counts down or polls
 * until it calls finish. Actor commands resolve their unit at the start and then follow that one
 * actor. The battle is reached by locking the weak implement pointer afresh whenever it is needed.
 */
#include "battle/actors/commands.h"

#include <algorithm>

#include "battle/actors/actor.h"
#include "battle/actors/implement.h"
#include "engine/core.h"
#include "engine/has_3d.h"
#include "engine/script/has_adv.h"
#include "menu/draw/container.h"
#include "menu/draw/node.h"

namespace quenlow::Interface {

// ---- registration ------------------------------------------------------------------

void sustained_command_t::register_by_type() {
    auto owner = implement.lock();
    if (!owner || !owner->core) return;
    // The pointers made below share ownership with the whole command but point at its base of the
    // wanted kind. The casts are dynamic because sustained_command_t itself has none of those
    // bases; a derived class brings them in.
    std::shared_ptr<driver::node_t> self(_weak_this);
    if (auto* a = dynamic_cast<advancer::node_t*>(this))
        owner->core->advancers.add(std::shared_ptr<advancer::node_t>(self, a));
    if (auto* d = dynamic_cast<draw::node_t*>(this))
        owner->core->draw_nodes.add(std::shared_ptr<draw::node_t>(self, d));
    if (auto* r = dynamic_cast<core::rendered_t*>(this); r && owner->scene_3d)
        owner->scene_3d->layer().add_rendered(std::shared_ptr<core::rendered_t>(self, r));
}

void sustained_command_t::unregister_by_type() {
    auto owner = implement.lock();
    if (!owner || !owner->core) return;
    if (auto* a = dynamic_cast<advancer::node_t*>(this)) owner->core->advancers.expire(a);
    if (auto* d = dynamic_cast<draw::node_t*>(this)) owner->core->draw_nodes.expire(d);
    if (auto* r = dynamic_cast<core::rendered_t*>(this); r && owner->scene_3d)
        owner->scene_3d->layer().remove_rendered(r);
}

// ---- callbacks -----------------------------------------------------------------------

void callback_t::on_start() {
    run();
    finish();
}

void callback_t::run() {
    if (function) function();
}

void actor_callback_t::on_start() {
    run();
    finish();
}

void actor_callback_t::run() {
    auto owner = implement.lock();
    if (!owner) return;
    if (auto a = owner->find_actor(unit)) run_on(*a);
}

void actor_callback_t::run_on(actor_t& a) {
    if (function) function(a);
}

// ---- sustained actor commands ----------------------------------------------------------

void sustained_actor_command_t::on_start() {
    auto owner = implement.lock();
    auto a = owner ? owner->find_actor(unit) : nullptr;
    if (!a) {
        // The cached pointer is emptied before finish, so an end hook that asks for the actor
        // finds none.
        actor.reset();
        finish();
        return;
    }
    register_by_type();
    actor = a;
    on_actor_start(*a);
}

void sustained_actor_command_t::on_end() {
    std::shared_ptr<actor_t> a = current_actor();
    on_actor_end(a.get());
}

std::shared_ptr<actor_t> sustained_actor_command_t::current_actor() {
    // Once started, the command sticks to the actor it began with: another actor that takes over
    // the same unit id is not picked up.
    if (started()) return actor.lock();
    auto owner = implement.lock();
    return owner ? owner->find_actor(unit) : nullptr;
}

std::shared_ptr<actor_t> sustained_actor_command_t::actor_to_move(const inputter::state_t& state) {
    if (ended() || !state.running) return nullptr;
    auto a = current_actor();
    if (!a) finish();
    return a;
}

// ---- waits ----------------------------------------------------------------------------

void wait_time_t::advance(const inputter::state_t& state) {
    if (ended() || !state.running) return;
    remaining -= state.step;
    // A wait of 0.05 with steps of 0.02 leaves 0.03, 0.01 and then -0.01, so it ends on the third
    // running step. A zero wait still lasts until the first running step.
    if (remaining > 0.0) return;
    finish();
}

void wait_watch_t::advance(const inputter::state_t& state) {
    if (ended() || !state.running) return;
    if (watched.expired()) finish();
}

void wait_adv_t::advance(const inputter::state_t& state) {
    // A step whose is_top is zero is passed over, so the wait goes on there even if the queue is
    // already empty.
    if (ended() || !foremost(state)) return;
    auto owner = implement.lock();
    if (!owner || !owner->scene_adv || owner->scene_adv->entries.empty()) finish();
}

// ---- predicates --------------------------------------------------------------------------

has_actors_t::has_actors_t(std::vector<int32_t> unit_ids) : units(std::move(unit_ids)) {
    // contains searches by bisection, so units has to stay ascending if it is changed later.
    std::sort(units.begin(), units.end());
}

namespace {
bool contains(const std::vector<int32_t>& sorted, int32_t unit) {
    return std::binary_search(sorted.begin(), sorted.end(), unit);
}
}  // namespace

bool node_concerns(driver::node_t& node, int32_t unit) {
    if (node.ended()) return false;
    if (dynamic_cast<odd_t*>(&node)) return true;
    if (auto* one = dynamic_cast<has_actor_t*>(&node)) return one->unit == unit;
    if (auto* many = dynamic_cast<has_actors_t*>(&node)) return contains(many->units, unit);
    // A node of neither kind, such as a plain callback_t, concerns no unit.
    return false;
}

bool node_concerns_any(driver::node_t& node, const std::vector<int32_t>& sorted_units) {
    if (node.ended()) return false;
    if (dynamic_cast<odd_t*>(&node)) return true;
    if (auto* one = dynamic_cast<has_actor_t*>(&node)) return contains(sorted_units, one->unit);
    if (auto* many = dynamic_cast<has_actors_t*>(&node))
        return std::any_of(many->units.begin(), many->units.end(),
                           [&](int32_t u) { return contains(sorted_units, u); });
    return false;
}

driver::predicate_t is_actor(int32_t unit) {
    return [unit](driver::node_t& node) { return node_concerns(node, unit); };
}

driver::predicate_t is_actors(std::vector<int32_t> units) {
    // node_concerns_any bisects this list, hence the order: {7, 3, 7} becomes {3, 7}. An empty
    // list leaves odd waits as the only match.
    std::sort(units.begin(), units.end());
    units.erase(std::unique(units.begin(), units.end()), units.end());
    return [units = std::move(units)](driver::node_t& node) { return node_concerns_any(node, units); };
}

}  // namespace quenlow::Interface
